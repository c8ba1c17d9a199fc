/*
 * Builds and arranges the pieces the calculator windows share. Each factory creates a control
 * parented to the widget it is given and sets its object name; labels and frames also get the dark
 * style's text colour. Filas and Superficie each install a new grid layout on the frame they
 * receive, and Disponer installs one on the window itself. A Qt widget holds only one layout, so
 * each container goes through exactly one of them. PonerTexto chooses which caption property to
 * set from the control's runtime type.
 */
#include "calculators/AspectoCalculadora.h"

#include "platform/PictureBox.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace AspectoCalculadora {

namespace {

// A label that asks its layout for its minimum width only: a longer text never widens the
// window, and the window (of a fixed size) still makes room for that minimum.
class EtiquetaAnchoMinimo : public QLabel {
public:
    using QLabel::QLabel;
    // The width comes from minimumWidth (150, set by EtiquetaValor), so the hint ignores the text
    // length. The height stays QLabel's own, so a larger bold font still gives a taller row.
    QSize sizeHint() const override { return {minimumWidth(), QLabel::sizeHint().height()}; }
};

}  // namespace

void PrepararVentana(QWidget* ventana) {
    EstiloOscuro::AplicarFondo(ventana);
    QFont f(QStringLiteral("Verdana"));
    f.setPointSizeF(8.25);
    ventana->setFont(f);
}

QLabel* EtiquetaValor(QWidget* padre, const char* nombre, bool negrita) {
    QLabel* l = new EtiquetaAnchoMinimo(QStringLiteral("--"), padre);
    l->setObjectName(QString::fromLatin1(nombre));
    EstiloOscuro::Colorear(l, QPalette::WindowText, TEXTO);
    // This width is the hint reported above, so every value column is at least 150 px wide and
    // never wider.
    l->setMinimumWidth(150);
    if (negrita) {
        QFont f(QStringLiteral("Verdana"));
        f.setPointSizeF(9.75);
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QGroupBox* Marco(QWidget* padre, const char* nombre, const QString& titulo) {
    auto* g = new QGroupBox(titulo, padre);
    g->setObjectName(QString::fromLatin1(nombre));
    EstiloOscuro::Colorear(g, QPalette::WindowText, TEXTO);
    return g;
}

QLineEdit* Caja(QWidget* padre, const char* nombre, const QString& texto) {
    auto* c = new QLineEdit(texto, padre);
    c->setObjectName(QString::fromLatin1(nombre));
    return c;
}

QPushButton* Boton(QWidget* padre, const char* nombre, const QString& texto) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    // In a QDialog an auto-default button becomes the default when focused, and Enter presses it.
    // Turning this off keeps Enter in a box from pressing the button.
    b->setAutoDefault(false);
    return b;
}

QGridLayout* Filas(QWidget* marco, std::initializer_list<Fila> filas) {
    auto* g = new QGridLayout(marco);
    int fila = 0;
    // Rows are numbered from 0 in the order given, one pair per row.
    for (const auto& [titulo, control] : filas) {
        if (control) {
            g->addWidget(titulo, fila, 0);
            g->addWidget(control, fila, 1);
        } else {
            g->addWidget(titulo, fila, 0, 1, 2);
        }
        ++fila;
    }
    return g;
}

PictureBox* Superficie(QGroupBox* marco, const char* nombre, int ancho, int alto, ColorVB fondo) {
    auto* p = new PictureBox(marco);
    p->setObjectName(QString::fromLatin1(nombre));
    p->setFixedSize(ancho, alto);
    p->SetFontName(QStringLiteral("Verdana"));
    p->SetFontSize(8.25);
    p->SetBackColor(fondo);
    (new QGridLayout(marco))->addWidget(p, 0, 0);
    return p;
}

void Disponer(QWidget* ventana, QWidget* datos, QWidget* resultado, QWidget* esquema, QPushButton* cerrar,
              bool esquemaDebajo) {
    auto* g = new QGridLayout(ventana);
    g->addWidget(datos, 0, 0);
    if (esquemaDebajo) {
        g->addWidget(resultado, 0, 1);
        g->addWidget(esquema, 1, 0, 1, 2, Qt::AlignHCenter);
    } else {
        g->addWidget(resultado, 1, 0);
        g->addWidget(esquema, 0, 1, 2, 1);
    }
    g->addWidget(cerrar, 2, 1, Qt::AlignRight);
    // The window is held at its layout's size hint, which EtiquetaAnchoMinimo keeps independent of
    // result texts, so recomputing never resizes it.
    g->setSizeConstraint(QLayout::SetFixedSize);
    QObject::connect(cerrar, &QPushButton::clicked, ventana, &QWidget::hide);
}

void TextoCentrado(PictureBox& p, double y, const QString& texto, ColorVB color) {
    p.SetForeColor(color);
    // Centring example: a surface 360 wide and a text 100 wide start the text at x = 180 − 50 =
    // 130.
    p.DrawText(p.ScaleWidth() / 2.0 - p.TextWidth(texto) / 2, y, texto);
}

void PonerTexto(QWidget* control, const QString& texto) {
    if (!control) return;
    // The checks run from the most specific type down. Anything that is not a label, frame or
    // button, such as the dialog itself, gets its window title set.
    if (auto* l = qobject_cast<QLabel*>(control)) l->setText(texto);
    else if (auto* g = qobject_cast<QGroupBox*>(control)) g->setTitle(texto);
    else if (auto* b = qobject_cast<QAbstractButton*>(control)) b->setText(texto);
    else control->setWindowTitle(texto);
}

void CerrarOcultando(QWidget* ventana, QCloseEvent* e) {
    // Ignoring the event stops Qt from closing the widget; hiding it afterwards keeps its state
    // for the next showing.
    e->ignore();
    ventana->hide();
}

}  // namespace AspectoCalculadora
