/*
 * Runs the field-of-view options window and draws its wedge sketch. Construction only builds and
 * connects the controls; Form_Load must run afterwards to fill the three lists and set up the
 * focal scroll bar. Every setting change ends in Refrescar, which calls the main window's
 * RefrescarFOV; that callback reads the settings through Ajustes and can ask for DibujarPreview.
 * The bloqueo flag, shared by the focal text box and the scroll bar handlers, stops each from
 * echoing the other's update back.
 */
#include "map/frmCdV.h"
#include "engine/modAstro.h"

#include "services/EstiloOscuro.h"
#include "services/modGrafico.h"
#include "services/modI18n.h"
#include "platform/Numeros.h"
#include "platform/PictureBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

using modI18n::T;

namespace PreviewCdV {

// Worked case: 190 x 265 pixels at 60 degrees gives cx 95 and yObs 237, a 30 degree half angle, kx
// = 87 / 0.5 = 174 and ky = 227 / 0.866 ≈ 262. L is therefore 174, so dx = 87 and dy ≈ 151.
std::optional<Geometria> CalcularGeometria(int w, int h, double hFOVdeg) {
    if (w < LADO_MINIMO || h < LADO_MINIMO) return std::nullopt;
    Geometria g;
    g.cx = w / 2;
    g.yObs = h - MARGEN_OBSERVADOR;
    double a = hFOVdeg * 0.5 * modAstro::GRAD_A_RAD;
    // Non-finite input becomes 0 and is then raised to 0.5 degrees. Capping at 88 degrees keeps
    // the wedge from flattening into the observer's row.
    a = std::clamp(std::isfinite(a) ? a : 0.0, 0.5 * modAstro::GRAD_A_RAD, 88 * modAstro::GRAD_A_RAD);
    g.semiangulo = a;
    const double s = std::sin(a), c = std::cos(a);
    const double kx = s <= 0.001 ? 1000000.0 : (g.cx - 8) / s;
    const double ky = c <= 0.001 ? 1000000.0 : (g.yObs - 10) / c;
    // The smaller scale keeps both ends of the wedge's top edge 8 pixels inside the sides and at
    // least 10 pixels below the top.
    const double L = std::min(kx, ky);
    g.dx = RedondearAEntero(L * s);
    g.dy = RedondearAEntero(L * c);
    return g;
}

QString TextoPreview(double hFOVdeg, const QLocale& locale) {
    // QChar 0xB0 is the degree sign appended after the number.
    return QStringLiteral("FOV ") + FormatoNumero(hFOVdeg, u"0.0", locale) + QChar(0xB0);
}

}  // namespace PreviewCdV

namespace {

using EstiloOscuro::Colorear;
using EstiloOscuro::Etiqueta;

QComboBox* Lista(QWidget* padre, const char* nombre) {
    auto* c = new QComboBox(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    return c;
}

}  // namespace

frmCdV::frmCdV(QWidget* propietario, Retrollamadas r) : QDialog(propietario), r_(std::move(r)) {
    setObjectName(QStringLiteral("frmCdV"));
    setWindowTitle(QStringLiteral("Campo de visión"));
    // Modeless, so the map stays usable while the window is open.
    setModal(false);
    RegistroVentanas::Registrar(this);
    CrearControles();
}

void frmCdV::CrearControles() {
    EstiloOscuro::AplicarFondo(this);

    HScrollFocal = new QScrollBar(Qt::Horizontal, this);
    HScrollFocal->setObjectName(QStringLiteral("HScrollFocal"));
    cmdCerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cmdCerrar->setObjectName(QStringLiteral("cmdCerrar"));
    cmbSensor = Lista(this, "cmbSensor");
    txtFocal = new QLineEdit(QStringLiteral("24"), this);
    txtFocal->setObjectName(QStringLiteral("txtFocal"));
    chkOrient = new QCheckBox(QStringLiteral("Vertical"), this);
    chkOrient->setObjectName(QStringLiteral("chkOrient"));
    Colorear(chkOrient, QPalette::WindowText, EstiloOscuro::TEXTO);
    Colorear(chkOrient, QPalette::Window, EstiloOscuro::FONDO);
    cmbApuntar = Lista(this, "cmbApuntar");
    txtAzManual = new QLineEdit(QStringLiteral("0"), this);
    txtAzManual->setObjectName(QStringLiteral("txtAzManual"));
    // Enabled only while the aim list shows "Manual"; see cmbApuntar_Click.
    txtAzManual->setEnabled(false);
    cmbRadio = Lista(this, "cmbRadio");
    picPreview = new PictureBox(this);
    picPreview->setObjectName(QStringLiteral("picPreview"));
    picPreview->setFixedSize(190, 265);
    picPreview->SetBackColor(ColorRGB(40, 40, 40));
    lblSensor = Etiqueta(this, "lblSensor", QStringLiteral("Sensor:"));
    lblFocal = Etiqueta(this, "lblFocal", QStringLiteral("Focal (mm):"));
    lblApuntar = Etiqueta(this, "lblApuntar", QStringLiteral("Apuntar a:"));
    lblAzManual = Etiqueta(this, "lblAzManual", QStringLiteral("Azimuth (Manual):"));
    lblRadio = Etiqueta(this, "lblRadio", QStringLiteral("Radio:"));
    lblFOVInfo = Etiqueta(this, "lblFOVInfo", QStringLiteral("FOV: --"));
    QFont negrita = lblFOVInfo->font();
    negrita.setBold(true);
    lblFOVInfo->setFont(negrita);
    Colorear(lblFOVInfo, QPalette::WindowText, QColor(128, 213, 255));

    auto* g = new QGridLayout(this);
    g->addWidget(lblSensor, 0, 0);
    g->addWidget(cmbSensor, 0, 1);
    g->addWidget(lblFocal, 1, 0);
    g->addWidget(txtFocal, 1, 1);
    g->addWidget(HScrollFocal, 2, 0, 1, 2);
    g->addWidget(chkOrient, 3, 0, 1, 2);
    g->addWidget(lblApuntar, 4, 0);
    g->addWidget(cmbApuntar, 4, 1);
    g->addWidget(lblAzManual, 5, 0);
    g->addWidget(txtAzManual, 5, 1);
    g->addWidget(lblRadio, 6, 0);
    g->addWidget(cmbRadio, 6, 1);
    g->addWidget(lblFOVInfo, 7, 0, 1, 2);
    g->addWidget(cmdCerrar, 8, 0, 1, 2);
    g->addWidget(picPreview, 0, 2, 9, 1);

    connect(cmdCerrar, &QPushButton::clicked, this, &frmCdV::cmdCerrar_Click);
    // These handlers are connected before any list has items, which is why Llenar must fill the
    // lists with signals blocked.
    connect(cmbSensor, &QComboBox::currentIndexChanged, this, &frmCdV::Refrescar);
    connect(txtFocal, &QLineEdit::textChanged, this, &frmCdV::txtFocal_Change);
    connect(chkOrient, &QCheckBox::toggled, this, &frmCdV::Refrescar);
    connect(cmbApuntar, &QComboBox::currentIndexChanged, this, &frmCdV::cmbApuntar_Click);
    connect(txtAzManual, &QLineEdit::textChanged, this, &frmCdV::Refrescar);
    connect(cmbRadio, &QComboBox::currentIndexChanged, this, &frmCdV::Refrescar);
    // Dragging the thumb and setting the value both copy the value into the text box.
    connect(HScrollFocal, &QScrollBar::valueChanged, this, &frmCdV::SincronizarFocalDesdeScroll);
}

// Any earlier selection is discarded and replaced by indice.
void frmCdV::Llenar(QComboBox* lista, const QStringList& textos, int indice) {
    // One selection, one click handler: filling stays quiet, the selection speaks.
    lista->blockSignals(true);
    lista->clear();
    lista->addItems(textos);
    // Forcing -1 makes the final setCurrentIndex a real change even for indice 0, which addItems
    // would otherwise select silently. The list therefore emits exactly one change and runs its
    // handler once.
    lista->setCurrentIndex(-1);
    lista->blockSignals(false);
    lista->setCurrentIndex(indice);
}

void frmCdV::Form_Load() {
    Retraducir();
    modGrafico::ModernizarFuentes(this);

    Llenar(cmbSensor,
           {QStringLiteral("Full Frame (36x24)"), QStringLiteral("APS-C Canon (22.3x14.9)"),
            QStringLiteral("APS-C Sony/Nikon (23.6x15.6)"), QStringLiteral("MFT (17.3x13)"),
            QStringLiteral("1\" (13.2x8.8)")},
           0);
    Llenar(cmbApuntar,
           {QStringLiteral("Centro Galáctico"), QStringLiteral("Sol"), QStringLiteral("Luna"),
            QStringLiteral("Objetivo"), QStringLiteral("Norte"), QStringLiteral("Este"), QStringLiteral("Sur"),
            QStringLiteral("Oeste"), QStringLiteral("Manual")},
           modCampoVision::APUNTAR_CENTRO_GALACTICO);
    Llenar(cmbRadio,
           {QStringLiteral("Hasta borde mapa"), QStringLiteral("1 km"), QStringLiteral("2 km"),
            QStringLiteral("5 km"), QStringLiteral("10 km"), QStringLiteral("50 km"), QStringLiteral("100 km")},
           4);

    // Text that cannot be read as a number gives a value below 8 and is raised to 8; the default
    // "24" gives 24.
    const std::int32_t n = std::clamp(RedondearAEntero(ValorNumero(txtFocal->text())), 8, 800);
    // With bloqueo set, the valueChanged from setValue is ignored by SincronizarFocalDesdeScroll,
    // so the text box keeps what the user typed.
    bloqueo = true;
    HScrollFocal->setRange(8, 800);
    HScrollFocal->setSingleStep(1);
    HScrollFocal->setPageStep(10);
    HScrollFocal->setValue(n);
    bloqueo = false;
}

void frmCdV::Retraducir() {
    auto poner = [](auto* control, const char* clave) {
        // Skips controls that do not exist yet.
        if (control) control->setText(T(QString::fromLatin1(clave)));
    };
    setWindowTitle(T(QStringLiteral("cdv.titulo")));
    poner(cmdCerrar, "cdv.btn.cerrar");
    poner(chkOrient, "cdv.chk.vertical");
    poner(lblSensor, "cdv.lbl.sensor");
    poner(lblFocal, "cdv.lbl.focal");
    poner(lblApuntar, "cdv.lbl.apuntar");
    poner(lblAzManual, "cdv.lbl.az_manual");
    poner(lblRadio, "cdv.lbl.radio");
    // Before the lists are filled there is no angle yet; afterwards the main window writes the
    // label from the current settings, so a language switch keeps the value.
    if (cmbSensor != nullptr && cmbSensor->currentIndex() >= 0)
        Refrescar();
    else
        poner(lblFOVInfo, "cdv.lbl.fov_info");
}

modCampoVision::AjustesCdV frmCdV::Ajustes() const {
    modCampoVision::AjustesCdV a;
    // Focal length and manual azimuth go out as raw text; parsing them is up to the reader. Before
    // Form_Load the list indices are -1.
    a.focal = txtFocal->text();
    a.sensor = cmbSensor->currentIndex();
    a.vertical = chkOrient->isChecked();
    a.apuntar = cmbApuntar->currentIndex();
    a.textoApuntar = cmbApuntar->currentText();
    a.azManual = txtAzManual->text();
    a.radio = cmbRadio->currentIndex();
    return a;
}

void frmCdV::Refrescar() {
    if (r_.RefrescarFOV) r_.RefrescarFOV();
}

void frmCdV::txtFocal_Change() {
    if (!bloqueo) {
        const LecturaNumero l = LeerNumero(txtFocal->text());
        // Unreadable text gives 0. Values outside the bar's 8..800 range, such as 5 or 1000, leave
        // the bar where it is but still refresh.
        const std::int32_t n = RedondearAEntero(l.valido() ? l.valor : 0);
        if (n >= HScrollFocal->minimum() && n <= HScrollFocal->maximum()) {
            // The flag makes the valueChanged caused by setValue a no-op, avoiding a text, bar,
            // text loop.
            bloqueo = true;
            HScrollFocal->setValue(n);
            bloqueo = false;
        }
    }
    // Refreshes even when bloqueo is set, so a scroll-bar change is refreshed through the text
    // change it causes.
    Refrescar();
}

void frmCdV::SincronizarFocalDesdeScroll() {
    if (bloqueo) return;
    bloqueo = true;
    // No refresh here: setText fires textChanged, and txtFocal_Change does the refresh with
    // bloqueo still set.
    txtFocal->setText(QString::number(HScrollFocal->value()));
    bloqueo = false;
}

void frmCdV::cmbApuntar_Click() {
    const int i = cmbApuntar->currentIndex();
    txtAzManual->setEnabled(i == modCampoVision::APUNTAR_MANUAL);
    // The target is activated before the refresh, so the refresh already sees it active.
    if (i == modCampoVision::APUNTAR_OBJETIVO && r_.ActivarDestino) r_.ActivarDestino();
    Refrescar();
}

void frmCdV::cmdCerrar_Click() { hide(); }

void frmCdV::closeEvent(QCloseEvent* e) {
    // The user's close only hides: the settings stay for the rest of the run.
    e->ignore();
    hide();
}

void frmCdV::DibujarPreview(double hFOVdeg) {
    PictureBox& p = *picPreview;
    const std::optional<PreviewCdV::Geometria> g = PreviewCdV::CalcularGeometria(p.ScaleWidth(), p.ScaleHeight(), hFOVdeg);
    // Below the minimum size nothing is cleared, so the previous sketch stays visible.
    if (!g) return;
    const int cx = g->cx, yObs = g->yObs, dx = g->dx, dy = g->dy;
    const int h = p.ScaleHeight();
    p.Cls();

    p.SetDrawStyle(PictureBox::EstiloLinea::Punteado);
    // Dashed axis from the target's row down to the observer; the style goes back to solid for the
    // wedge.
    p.Line(cx, PreviewCdV::Y_DESTINO, cx, yObs, ColorRGB(110, 110, 120));
    p.SetDrawStyle(PictureBox::EstiloLinea::Solido);

    // The two wedge sides start at the observer; the top edge closing the wedge uses a dimmer
    // yellow.
    p.Line(cx, yObs, cx - dx, yObs - dy, ColorRGB(255, 220, 40));
    p.Line(cx, yObs, cx + dx, yObs - dy, ColorRGB(255, 220, 40));
    p.Line(cx - dx, yObs - dy, cx + dx, yObs - dy, ColorRGB(165, 145, 35));

    p.SetFillStyle(PictureBox::EstiloRelleno::Solido);
    p.SetFillColor(ColorRGB(70, 150, 240));
    p.Circle(cx, PreviewCdV::Y_DESTINO, 5, ColorRGB(70, 150, 240));
    p.SetFillColor(ColorRGB(255, 130, 40));
    p.Circle(cx, yObs, 5, ColorRGB(255, 130, 40));
    // The fill goes back to transparent, so any later shapes are not filled by default.
    p.SetFillStyle(PictureBox::EstiloRelleno::Transparente);

    auto texto = [&p](double x, double y, ColorVB color, const QString& t) {
        p.SetForeColor(color);
        p.DrawText(x, y, t);
    };
    texto(4, 3, ColorRGB(210, 210, 215), QStringLiteral("Esquema orientativo"));
    texto(cx + 10, 23, ColorRGB(150, 180, 240), QStringLiteral("Destino"));
    texto(cx + 10, yObs - 7, ColorRGB(255, 165, 95), QStringLiteral("Observador"));
    // The FOV caption sits 16 pixels above the bottom edge, under the observer's dot.
    texto(4, h - 16, ColorRGB(255, 220, 40), PreviewCdV::TextoPreview(hFOVdeg));
    p.update();
}
