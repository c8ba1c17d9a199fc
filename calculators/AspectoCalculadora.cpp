#include "calculators/AspectoCalculadora.h"

#include "platform/PictureBox.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace AspectoCalculadora {

namespace {

void ColorTexto(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

}  // namespace

void PrepararVentana(QWidget* ventana) {
    ventana->setAutoFillBackground(true);
    QPalette p = ventana->palette();
    p.setColor(QPalette::Window, FONDO);
    ventana->setPalette(p);
    QFont f(QStringLiteral("Verdana"));
    f.setPointSizeF(8.25);
    ventana->setFont(f);
}

QLabel* Etiqueta(QWidget* padre, const char* nombre, const QString& texto, const QColor& color) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    ColorTexto(l, color);
    return l;
}

QLabel* EtiquetaValor(QWidget* padre, const char* nombre, bool negrita) {
    QLabel* l = Etiqueta(padre, nombre, QStringLiteral("--"));
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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
    ColorTexto(g, TEXTO);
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
    b->setAutoDefault(false);
    return b;
}

PictureBox* Superficie(QWidget* padre, const char* nombre, int ancho, int alto, ColorVB fondo) {
    auto* p = new PictureBox(padre);
    p->setObjectName(QString::fromLatin1(nombre));
    p->setFixedSize(ancho, alto);
    p->SetFontName(QStringLiteral("Verdana"));
    p->SetFontSize(8.25);
    p->SetBackColor(fondo);
    return p;
}

void PonerTexto(QWidget* control, const QString& texto) {
    if (!control) return;
    try {
        if (auto* l = qobject_cast<QLabel*>(control)) l->setText(texto);
        else if (auto* g = qobject_cast<QGroupBox*>(control)) g->setTitle(texto);
        else if (auto* b = qobject_cast<QAbstractButton*>(control)) b->setText(texto);
        else control->setWindowTitle(texto);
    } catch (...) {
    }
}

void CerrarOcultando(QWidget* ventana, QCloseEvent* e) {
    e->ignore();
    ventana->hide();
}

}  // namespace AspectoCalculadora
