/*
 * Builds the About dialog, a fixed-size window with a vertical gradient as its background,
 * repainted on every paint event, an emblem drawn once into a pixmap, and five mouse-selectable
 * labels stacked in a vertical layout. The constructor registers the window, then creates and
 * places the controls, leaving every label empty. Form_Load must run afterwards to set the caption
 * through Retraducir and to write the texts passed in.
 */
#include "app/frmAcercaDe.h"

#include "services/modI18n.h"
#include "services/modPantalla.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// The dialog's fixed size starts from these two, passed through CabeEnPantalla, and the gradient
// in paintEvent stretches over whatever height results.
constexpr int ANCHO = 800;  // pixels, the window's background picture
constexpr int ALTO = 553;
constexpr int LADO_ICONO = 45;

// The small emblem: a low Sun over the horizon under a crescent Moon.
QPixmap Emblema() {
    // Drawing order matters. The Sun disc, centred at row 30 with radius 11, reaches row 41, and
    // the dark rectangle from row 31 covers its lower part to leave a low Sun on the horizon. The
    // dark disc, 3 pixels right and 2 up from the pale 7-pixel disc, covers most of it and leaves
    // a crescent. The transparent fill keeps the corners see-through over the gradient.
    QPixmap p(LADO_ICONO, LADO_ICONO);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(255, 200, 0));
    g.drawEllipse(QPointF(22.5, 30), 11, 11);
    g.setBrush(QColor(20, 28, 48));
    g.drawRect(0, 31, LADO_ICONO, LADO_ICONO - 31);
    g.setBrush(QColor(235, 235, 220));
    g.drawEllipse(QPointF(34, 11), 7, 7);
    g.setBrush(QColor(20, 28, 48));
    g.drawEllipse(QPointF(37, 9), 6, 6);
    return p;
}

// The label is owned by padre through Qt's parent. Its light text colour comes from a copied and
// reassigned palette, so it stands out on the dark background, and mouse selection lets the texts
// be copied.
QLabel* Texto(QWidget* padre, const char* nombre, int puntos, bool negrita) {
    auto* l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    QFont f = l->font();
    f.setPointSize(puntos);
    f.setBold(negrita);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(235, 238, 245));
    l->setPalette(p);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

}  // namespace

frmAcercaDe::frmAcercaDe(QWidget* propietario) : QDialog(propietario) {
    setObjectName(QStringLiteral("frmAcercaDe"));
    RegistroVentanas::Registrar(this);
    // The picture's size, or what the screen leaves of it.
    setFixedSize(modPantalla::CabeEnPantalla(QSize(ANCHO, ALTO), this));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(LADO_ICONO, LADO_ICONO);
    Image1->setPixmap(Emblema());
    lblNombrePrograma = Texto(this, "lblNombrePrograma", 20, true);
    lblVersion = Texto(this, "lblVersion", 11, false);
    lblCopyright = Texto(this, "lblCopyright", 10, false);
    lblWeb = Texto(this, "lblWeb", 10, false);
    lblEmail = Texto(this, "lblEmail", 10, false);

    // With margins of 48, the stretch between the version and the author lines pushes the last
    // three labels to the bottom of whatever height setFixedSize gave the window.
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(48, 48, 48, 48);
    v->addWidget(Image1);
    v->addSpacing(12);
    v->addWidget(lblNombrePrograma);
    v->addWidget(lblVersion);
    v->addStretch(1);
    v->addWidget(lblCopyright);
    v->addWidget(lblWeb);
    v->addWidget(lblEmail);
}

void frmAcercaDe::Form_Load(const TextosPrograma& t) {
    // Retraducir sets only the caption; the label texts are shown as given, so a later
    // retranslation leaves them as written here.
    Retraducir();
    lblNombrePrograma->setText(t.NombrePrograma);
    lblVersion->setText(QStringLiteral("Vers. ") + t.VersionPrograma);
    lblCopyright->setText(t.Copyright);
    lblWeb->setText(t.Web);
    lblEmail->setText(t.email);
}

void frmAcercaDe::Retraducir() {
    setWindowTitle(modI18n::T(QStringLiteral("acercade.titulo")));
}

void frmAcercaDe::paintEvent(QPaintEvent*) {
    // The background: a night sky fading into dusk at the horizon.
    QPainter g(this);
    // The gradient runs from top to bottom over the current height, so the dusk colour always
    // meets the bottom edge, and the stop at 0.7 keeps the change towards it in the lowest 30
    // percent.
    QLinearGradient cielo(0, 0, 0, height());
    cielo.setColorAt(0.0, QColor(12, 18, 38));
    cielo.setColorAt(0.7, QColor(38, 52, 92));
    cielo.setColorAt(1.0, QColor(150, 90, 60));
    g.fillRect(rect(), cielo);
}
