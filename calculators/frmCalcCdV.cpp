/*
 * Builds the field-of-view calculator and keeps its results and schematic in step with the focal
 * length and sensor size. Choosing a preset writes its width and height into the two boxes and
 * recomputes. Editing any box recomputes through CalcularCampoVision, which takes the texts and
 * angles from modCalcCdV, keeps the last valid horizontal and vertical angles and redraws. The
 * schematic splits the surface into a plan panel for the horizontal angle and a side panel for the
 * vertical one. DibujarPanelAngulo draws each panel from the geometry modCalcCdV computes.
 */
#include "calculators/frmCalcCdV.h"

#include "calculators/AspectoCalculadora.h"
#include "calculators/modCalcCdV.h"
#include "engine/modAstro.h"
#include "platform/Numeros.h"
#include "platform/PictureBox.h"
#include "services/NombresHerramientas.h"
#include "services/modGrafico.h"
#include "services/modI18n.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

using modI18n::T;
namespace A = AspectoCalculadora;

namespace {

using modAstro::PI;
// The schematic is split into two halves, 164 px wide each at this width.
constexpr int ANCHO_ESQUEMA = 328;  // pixels
constexpr int ALTO_ESQUEMA = 152;

}  // namespace

frmCalcCdV::frmCalcCdV(QWidget* propietario) : QDialog(propietario) {
    setObjectName(NombresHerramientas::CALC_CDV);
    CrearControles();
    Form_Load();
}

void frmCalcCdV::CrearControles() {
    A::PrepararVentana(this);
    setWindowTitle(QStringLiteral("Calculadora de campo de visión"));

    frDatos = A::Marco(this, "frDatos", QStringLiteral("Datos"));
    lblFocal = A::Etiqueta(frDatos, "lblFocal", QStringLiteral("Distancia focal (mm):"));
    txtFocal = A::Caja(frDatos, "txtFocal", QStringLiteral("50"));
    lblSensor = A::Etiqueta(frDatos, "lblSensor", QStringLiteral("Sensor:"));
    cmbSensor = new QComboBox(frDatos);
    cmbSensor->setObjectName(QStringLiteral("cmbSensor"));
    lblSensorW = A::Etiqueta(frDatos, "lblSensorW", QStringLiteral("Ancho sensor (mm):"));
    txtSensorW = A::Caja(frDatos, "txtSensorW", QStringLiteral("36"));
    lblSensorH = A::Etiqueta(frDatos, "lblSensorH", QStringLiteral("Alto sensor (mm):"));
    txtSensorH = A::Caja(frDatos, "txtSensorH", QStringLiteral("24"));
    lblAuto = A::Etiqueta(frDatos, "lblAuto", QStringLiteral("(elige un preset o pon medidas a mano)"), A::NOTA);
    lblAuto->setWordWrap(true);
    A::Filas(frDatos, {{lblFocal, txtFocal}, {lblSensor, cmbSensor}, {lblSensorW, txtSensorW}, {lblSensorH, txtSensorH},
                       {lblAuto, nullptr}});

    frResult = A::Marco(this, "frResult", QStringLiteral("Ángulos de visión"));
    lblAngHN = A::Etiqueta(frResult, "lblAngHN", QStringLiteral("Horizontal:"));
    lblAngH = A::EtiquetaValor(frResult, "lblAngH");
    lblAngVN = A::Etiqueta(frResult, "lblAngVN", QStringLiteral("Vertical:"));
    lblAngV = A::EtiquetaValor(frResult, "lblAngV");
    lblAngDN = A::Etiqueta(frResult, "lblAngDN", QStringLiteral("Diagonal:"));
    lblAngD = A::EtiquetaValor(frResult, "lblAngD");
    lblCobN = A::Etiqueta(frResult, "lblCobN", QStringLiteral("Cobertura a 100 m:"));
    lblCob = A::EtiquetaValor(frResult, "lblCob");
    A::Filas(frResult, {{lblAngHN, lblAngH}, {lblAngVN, lblAngV}, {lblAngDN, lblAngD}, {lblCobN, lblCob}});

    frEsquema = A::Marco(this, "frEsquema", QStringLiteral("Esquema gráfico"));
    picEsquema = A::Superficie(frEsquema, "picEsquema", ANCHO_ESQUEMA, ALTO_ESQUEMA, ColorRGB(20, 26, 32));

    cmdCerrar = A::Boton(this, "cmdCerrar", QStringLiteral("Cerrar"));

    A::Disponer(this, frDatos, frResult, frEsquema, cmdCerrar, false);

    connect(cmbSensor, &QComboBox::currentIndexChanged, this, &frmCalcCdV::cmbSensor_Click);
    connect(txtFocal, &QLineEdit::textChanged, this, &frmCalcCdV::CalcularCampoVision);
    // The sensor boxes go through txtSensor_Change so the cargando flag can filter them; the focal
    // box recomputes directly.
    connect(txtSensorW, &QLineEdit::textChanged, this, &frmCalcCdV::txtSensor_Change);
    connect(txtSensorH, &QLineEdit::textChanged, this, &frmCalcCdV::txtSensor_Change);
}

void frmCalcCdV::Form_Load() {
    Retraducir();
    modGrafico::ModernizarFuentes(this);
    // Filling the empty combo emits currentIndexChanged; the flag makes cmbSensor_Click ignore it,
    // so the preset does not overwrite the boxes' starting texts.
    cargando = true;
    for (const modCalcCdV::Sensor& s : modCalcCdV::Sensores()) cmbSensor->addItem(QString::fromUtf8(s.nombre));
    cmbSensor->setCurrentIndex(0);
    cargando = false;
    CalcularCampoVision();
}

void frmCalcCdV::Retraducir() {
    A::PonerTexto(this, T("calccdv.titulo"));
    A::PonerTexto(frDatos, T("calccdv.fr.datos"));
    A::PonerTexto(lblFocal, T("calccdv.lbl.focal"));
    A::PonerTexto(lblSensor, T("calccdv.lbl.sensor"));
    A::PonerTexto(lblSensorW, T("calccdv.lbl.sensor_w"));
    A::PonerTexto(lblSensorH, T("calccdv.lbl.sensor_h"));
    A::PonerTexto(lblAuto, T("calccdv.lbl.auto"));
    A::PonerTexto(frResult, T("calccdv.fr.result"));
    A::PonerTexto(lblAngHN, T("calccdv.lbl.h"));
    A::PonerTexto(lblAngVN, T("calccdv.lbl.v"));
    A::PonerTexto(lblAngDN, T("calccdv.lbl.d"));
    A::PonerTexto(lblCobN, T("calccdv.lbl.cob"));
    A::PonerTexto(frEsquema, T("calccdv.fr.esquema"));
    A::PonerTexto(cmdCerrar, T("calccdv.btn.cerrar"));
}

void frmCalcCdV::cmbSensor_Click() {
    if (cargando) return;
    const int i = cmbSensor->currentIndex();
    // No selection (−1), or any index from SENSOR_PERSONALIZADO on, leaves the boxes as the user
    // typed them.
    if (i < 0 || i >= modCalcCdV::SENSOR_PERSONALIZADO) return;
    const modCalcCdV::Sensor& s = modCalcCdV::Sensores()[static_cast<std::size_t>(i)];
    // Each setText that changes a box emits textChanged. txtSensor_Change therefore recomputes
    // after the width alone and again after the height. The explicit call below also covers the
    // case where neither text changed.
    txtSensorW->setText(modCalcCdV::TextoMedidaSensor(s.anchoMm));
    txtSensorH->setText(modCalcCdV::TextoMedidaSensor(s.altoMm));
    CalcularCampoVision();
}

void frmCalcCdV::txtSensor_Change() {
    if (!cargando) CalcularCampoVision();
}

void frmCalcCdV::CalcularCampoVision() {
    const modCalcCdV::ResultadoCdV r = modCalcCdV::CalcularCampoVision(
        ValorNumero(txtFocal->text()), ValorNumero(txtSensorW->text()), ValorNumero(txtSensorH->text()));
    const modCalcCdV::TextosCdV t = modCalcCdV::Textos(r);
    lblAngH->setText(t.angH);
    lblAngV->setText(t.angV);
    lblAngD->setText(t.angD);
    lblCob->setText(t.cob);
    datosValidos = r.valido;
    // Invalid input keeps the previous angles; datosValidos makes each panel show "--" instead of
    // a cone.
    if (r.valido) {
        angH = r.angH;
        angV = r.angV;
    }
    DibujarEsquemaCdV();
}

void frmCalcCdV::DibujarEsquemaCdV() {
    PictureBox& p = *picEsquema;
    p.Cls();
    const int w = p.ScaleWidth(), h = p.ScaleHeight();
    // A surface too small for the schematic is left cleared.
    if (modCalcCdV::EsquemaDibujable(w, h)) {
        // Each panel gets half the width. At 328 px the panels start at x = 0 and x = 164, and the
        // divider runs down x = 164 with 4 px left at each end.
        DibujarPanelAngulo(0, w / 2.0, h, angH, QStringLiteral("Horizontal (planta)"), false);
        DibujarPanelAngulo(w / 2.0, w / 2.0, h, angV, QStringLiteral("Vertical (perfil)"), true);
        p.Line(w / 2.0, 4, w / 2.0, h - 4, ColorRGB(80, 80, 80));
    }
    p.update();
}

void frmCalcCdV::DibujarPanelAngulo(double x0, double w, double h, double angulo, const QString& titulo,
                                    bool lateral) {
    PictureBox& p = *picEsquema;
    p.SetForeColor(ColorRGB(176, 176, 176));
    p.DrawText(x0 + 8, 5, titulo);

    const modCalcCdV::PanelCdV g = modCalcCdV::GeometriaPanel(x0, w, h, lateral);
    if (!modCalcCdV::ConoDibujable(datosValidos, angulo)) {
        // The "--" sits halfway along the axis, shifted up and left by (9, 7) so the short text
        // lands roughly centred on that point.
        const QPointF t = g.O + g.eje * (g.L0 / 2) - QPointF(9, 7);
        p.SetForeColor(ColorRGB(128, 128, 128));
        p.DrawText(t.x(), t.y(), QStringLiteral("--"));
        return;
    }
    const modCalcCdV::ConoCdV c = modCalcCdV::Cono(g, angulo);
    const QPointF O = g.O;

    // Seven faint rays run from O to points across the far edge. They are centred on c.E and
    // spaced c.s × 0.25 apart along the cross direction, from −0.75 to +0.75 times c.s.
    for (int i = -3; i <= 3; ++i) {
        const QPointF f = c.E + g.traves * (c.s * 0.25 * i);
        p.Line(O.x(), O.y(), f.x(), f.y(), ColorRGB(24, 74, 58));
    }
    const ColorVB naranja = ColorRGB(255, 192, 48);
    // The cone outline is drawn 2 px wide, then the width goes back to 1 so the arc and the camera
    // boxes stay thin.
    p.SetDrawWidth(2);
    p.Line(O.x(), O.y(), c.A.x(), c.A.y(), naranja);
    p.Line(O.x(), O.y(), c.B.x(), c.B.y(), naranja);
    p.Line(c.A.x(), c.A.y(), c.B.x(), c.B.y(), naranja);
    p.SetDrawWidth(1);

    // The axis angle is converted to radians. The arc then sweeps from eje − c.a to eje + c.a on a
    // circle of radius c.radioArco.
    const double eje = g.anguloEjeGrados * PI / 180;
    const double rho = c.radioArco;
    QPointF previo;
    // There are 25 points and 24 segments; the first point is only stored so each later point
    // joins its predecessor.
    for (int k = 0; k <= 24; ++k) {
        const double th = eje - c.a + 2 * c.a * k / 24;
        const QPointF q = O + QPointF(static_cast<float>(std::cos(th)), static_cast<float>(std::sin(th))) * rho;
        if (k > 0) p.Line(previo.x(), previo.y(), q.x(), q.y(), ColorRGB(255, 255, 255));
        previo = q;
    }
    const QString texto = FormatoComaDecimal(angulo, u"0.0") + QChar(0xB0);
    // The label is centred on a point 10 px beyond the arc along the axis, by subtracting half the
    // text's width and height.
    const QPointF centro = O + QPointF(std::cos(eje), std::sin(eje)) * (rho + 10);
    p.SetForeColor(ColorRGB(255, 255, 255));
    p.DrawText(centro.x() - p.TextWidth(texto) / 2, centro.y() - p.TextHeight(texto) / 2, texto);

    // A small camera glyph at O: in plan a body with a narrower box above it, in profile a body
    // with a box sticking out to the right.
    if (!lateral) {
        p.FilledBox(O.x() - 3, O.y() - 9, O.x() + 3, O.y() - 4, ColorRGB(208, 208, 208));
        p.FilledBox(O.x() - 7, O.y() - 4, O.x() + 7, O.y() + 6, ColorRGB(144, 144, 144));
    } else {
        p.FilledBox(O.x() - 6, O.y() - 7, O.x() + 4, O.y() + 7, ColorRGB(144, 144, 144));
        p.FilledBox(O.x() + 4, O.y() - 3, O.x() + 9, O.y() + 3, ColorRGB(208, 208, 208));
    }
}

// Closing only hides the window, so its inputs and results remain for the next opening.
void frmCalcCdV::closeEvent(QCloseEvent* e) { A::CerrarOcultando(this, e); }
