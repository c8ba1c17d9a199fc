/*
 * Builds the depth-of-field dialog and keeps its result panel and schematic in step with focal
 * length, aperture, distance, sensor and circle of confusion. Every numeric box ends in
 * CalcularProfundidadCampo, which passes the parsed texts to modCalcPdC, writes the five value
 * labels, stores the result only when it is valid and then repaints. The sensor list only rewrites
 * the circle-of-confusion box and recomputes. The cargando flag mutes that path and the box's own
 * handler while Form_Load fills the list. DibujarEsquemaPdC reads nothing but datosValidos and
 * resultado, so it can repaint without recomputing.
 */
#include "calculators/frmCalcPdC.h"

#include "calculators/AspectoCalculadora.h"
#include "platform/Numeros.h"
#include "platform/PictureBox.h"
#include "services/NombresHerramientas.h"
#include "services/modGrafico.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace A = AspectoCalculadora;
namespace P = modCalcPdC;

frmCalcPdC::frmCalcPdC(QWidget* propietario) : QDialog(propietario) {
    setObjectName(NombresHerramientas::CALC_PDC);
    CrearControles();
    Form_Load();
}

void frmCalcPdC::CrearControles() {
    A::PrepararVentana(this);
    setWindowTitle(QStringLiteral("Profundidad de campo"));

    frDatos = A::Marco(this, "frDatos", QStringLiteral("Datos"));
    lblFocal = A::Etiqueta(frDatos, "lblFocal", QStringLiteral("Distancia focal (mm):"));
    txtFocal = A::Caja(frDatos, "txtFocal", QStringLiteral("50"));
    lblApertura = A::Etiqueta(frDatos, "lblApertura", QStringLiteral("Apertura f/ :"));
    txtApertura = A::Caja(frDatos, "txtApertura", QStringLiteral("5,6"));
    lblDist = A::Etiqueta(frDatos, "lblDist", QStringLiteral("Distancia al sujeto (m):"));
    txtDist = A::Caja(frDatos, "txtDist", QStringLiteral("5"));
    lblSensor = A::Etiqueta(frDatos, "lblSensor", QStringLiteral("Sensor:"));
    cmbSensor = new QComboBox(frDatos);
    cmbSensor->setObjectName(QStringLiteral("cmbSensor"));
    lblCoc = A::Etiqueta(frDatos, "lblCoc", QStringLiteral("Círculo de confusión (mm):"));
    txtCoc = A::Caja(frDatos, "txtCoc", QStringLiteral("0,030"));
    lblNota = A::Etiqueta(frDatos, "lblNota", QStringLiteral("(CoC tipicamente = diagonal del sensor / 1500)"), A::NOTA);
    lblNota->setWordWrap(true);
    A::Filas(frDatos, {{lblFocal, txtFocal}, {lblApertura, txtApertura}, {lblDist, txtDist}, {lblSensor, cmbSensor},
                       {lblCoc, txtCoc}, {lblNota, nullptr}});

    frResult = A::Marco(this, "frResult", QStringLiteral("Resultados"));
    lblHfN = A::Etiqueta(frResult, "lblHfN", QStringLiteral("Hiperfocal:"));
    lblHfVal = A::EtiquetaValor(frResult, "lblHfVal", true);
    lblNearN = A::Etiqueta(frResult, "lblNearN", QStringLiteral("Límite cercano:"));
    lblNearVal = A::EtiquetaValor(frResult, "lblNearVal");
    lblFarN = A::Etiqueta(frResult, "lblFarN", QStringLiteral("Límite lejano:"));
    lblFarVal = A::EtiquetaValor(frResult, "lblFarVal");
    lblDofN = A::Etiqueta(frResult, "lblDofN", QStringLiteral("Profundidad total:"));
    lblDofVal = A::EtiquetaValor(frResult, "lblDofVal", true);
    lblFovEffN = A::Etiqueta(frResult, "lblFovEffN", QStringLiteral("Avance/recogida 1 m:"));
    lblFovEffVal = A::EtiquetaValor(frResult, "lblFovEffVal");
    lblFovEffVal->setMinimumWidth(200);
    A::Filas(frResult, {{lblHfN, lblHfVal}, {lblNearN, lblNearVal}, {lblFarN, lblFarVal}, {lblDofN, lblDofVal},
                        {lblFovEffN, lblFovEffVal}});

    frEsq = A::Marco(this, "frEsq", QStringLiteral("Esquema gráfico"));
    picEsq = A::Superficie(frEsq, "picEsq", 336, 168, ColorRGB(20, 26, 32));

    cmdCerrar = A::Boton(this, "cmdCerrar", QStringLiteral("Cerrar"));

    A::Disponer(this, frDatos, frResult, frEsq, cmdCerrar, true);

    // Focal length, aperture and distance compute directly; the sensor list and the CoC box go
    // through handlers that check cargando first.
    connect(cmbSensor, &QComboBox::currentIndexChanged, this, &frmCalcPdC::cmbSensor_Click);
    connect(txtFocal, &QLineEdit::textChanged, this, &frmCalcPdC::CalcularProfundidadCampo);
    connect(txtApertura, &QLineEdit::textChanged, this, &frmCalcPdC::CalcularProfundidadCampo);
    connect(txtDist, &QLineEdit::textChanged, this, &frmCalcPdC::CalcularProfundidadCampo);
    connect(txtCoc, &QLineEdit::textChanged, this, &frmCalcPdC::txtCoc_Change);
}

void frmCalcPdC::Form_Load() {
    modGrafico::ModernizarFuentes(this);
    // Adding the first item moves the empty list's index from -1 to 0 and emits
    // currentIndexChanged; with this flag set cmbSensor_Click ignores it, so txtCoc keeps its
    // default text rather than the first sensor's value, and setCurrentIndex(0) then changes
    // nothing.
    cargando = true;
    for (const modCamara::Sensor& s : P::Sensores()) cmbSensor->addItem(QString::fromUtf8(s.nombre));
    cmbSensor->setCurrentIndex(0);
    cargando = false;
    // One computation after every box and the list are filled, so the labels and the schematic
    // start populated.
    CalcularProfundidadCampo();
}

void frmCalcPdC::cmbSensor_Click() {
    if (cargando) return;
    const int i = cmbSensor->currentIndex();
    // Rejects -1 (no selection) and any index past the sensor table before it becomes a size_t
    // subscript.
    if (i < 0 || i >= P::NUM_SENSORES) return;
    // When this changes txtCoc's text, its textChanged signal already computes through
    // txtCoc_Change; the call below computes once more from the same boxes, so the panel is
    // current whether or not that signal fired.
    txtCoc->setText(P::TextoCoc(P::Sensores()[static_cast<std::size_t>(i)].cocMm));
    CalcularProfundidadCampo();
}

void frmCalcPdC::txtCoc_Change() {
    if (!cargando) CalcularProfundidadCampo();
}

void frmCalcPdC::CalcularProfundidadCampo() {
    const P::ResultadoPdC r = P::CalcularProfundidadCampo(ValorNumero(txtFocal->text()), ValorNumero(txtApertura->text()),
                                                          ValorNumero(txtDist->text()), ValorNumero(txtCoc->text()));
    // The labels get texts for every result, valid or not, so a bad input never leaves old numbers
    // on screen.
    const P::TextosPdC t = P::Textos(r);
    lblHfVal->setText(t.hiperfocal);
    lblNearVal->setText(t.cercano);
    lblFarVal->setText(t.lejano);
    lblDofVal->setText(t.total);
    lblFovEffVal->setText(t.avance);
    // On an invalid r, resultado keeps the last valid numbers and Resultado() still returns them;
    // the drawing ignores them while datosValidos is false.
    datosValidos = r.valido;
    if (r.valido) resultado = r;
    DibujarEsquemaPdC();
}

void frmCalcPdC::DibujarEsquemaPdC() {
    PictureBox& p = *picEsq;
    // Clearing comes first so each early return below leaves a blank surface; a side smaller than
    // LADO_MINIMO gets only a repaint.
    p.Cls();
    const double W = p.ScaleWidth(), H = p.ScaleHeight();
    if (W < P::LADO_MINIMO || H < P::LADO_MINIMO) {
        p.update();
        return;
    }
    // Sets the foreground colour right before each string, since DrawText uses the surface's
    // current one.
    const auto texto = [&p](double x, double y, ColorVB color, const QString& t) {
        p.SetForeColor(color);
        p.DrawText(x, y, t);
    };
    if (!datosValidos) {
        A::TextoCentrado(p, H / 2, QStringLiteral("Introduce datos válidos"), ColorRGB(160, 144, 144));
        p.update();
        return;
    }
    const P::ResultadoPdC& r = resultado;
    const P::EscalaPdC e = P::Escala(W, r);
    const double x0 = P::X_CAMARA, y = P::Y_EJE, xEnd = e.xEnd;
    // Escala gives pixel positions for the near limit xN, far limit xL, subject xS, end xEnd,
    // optional hyperfocal xH and the slope q; the half height grows linearly from zero at the
    // camera, so 50 px past x0 with q = 0.4 gives 20 px, a bar 40 px tall.
    const auto semialto = [&e, x0](double x) { return (x - x0) * e.q; };

    // The cone is filled one pixel column at a time; columns from xN to xL inclusive get the
    // sharp-zone green, the rest dark grey.
    for (double x = x0; x <= xEnd; x += 1) {
        const bool nitido = x >= e.xN && x <= e.xL;
        p.Line(x, y - semialto(x), x, y + semialto(x), nitido ? ColorRGB(62, 138, 51) : ColorRGB(44, 48, 51));
    }
    p.Line(x0, y, xEnd, y - 42, ColorRGB(102, 110, 110));
    p.Line(x0, y, xEnd, y + 42, ColorRGB(102, 110, 110));
    for (double x = x0; x <= xEnd; x += 7) p.Line(x, y, x + 3.5, y, ColorRGB(72, 80, 85));

    const ColorVB circulo = ColorRGB(62, 72, 78);
    // Three blur circles per side, radii 3.6, 5.2 and 6.8 px, a quarter, half and three quarters
    // of the way outward from each limit; front ones at x 34 or less are skipped because the
    // camera body below reaches x 34, rear ones within 4 px of xEnd are skipped, and all rear ones
    // are omitted when the far limit is infinite.
    for (int k = 1; k <= 3; ++k) {
        const double radio = 1.6 * k + 2;
        const double delante = e.xN - (e.xN - x0) * k / 4;
        if (delante > 34) p.Circle(delante, y, radio, circulo);
        if (!r.lejanoInfinito) {
            const double detras = e.xL + (xEnd - e.xL) * k / 4;
            if (detras < xEnd - 4) p.Circle(detras, y, radio, circulo);
        }
    }
    const ColorVB gris = ColorRGB(200, 200, 200);
    p.Line(e.xN, y - semialto(e.xN), e.xN, y + semialto(e.xN), gris);
    p.Line(e.xL, y - semialto(e.xL), e.xL, y + semialto(e.xL), gris);

    const ColorVB oro = ColorRGB(255, 224, 48);
    const double xS = e.xS;
    // Each of the four sign pairs draws an L-shaped corner 7 px from the focus point with 4 px
    // arms; for sx = 1, sy = -1 the arms run from (xS+7, y-7) to (xS+3, y-7) and to (xS+7, y-3).
    p.SetDrawWidth(2);
    p.Line(xS, y - semialto(xS), xS, y + semialto(xS), oro);
    p.SetDrawWidth(1);
    for (const double sx : {-1.0, 1.0})
        for (const double sy : {-1.0, 1.0}) {
            p.Line(xS + 7 * sx, y + 7 * sy, xS + 3 * sx, y + 7 * sy, oro);
            p.Line(xS + 7 * sx, y + 7 * sy, xS + 7 * sx, y + 3 * sy, oro);
        }
    // Fill is on only for the focus dot and set back to transparent so later Circle calls on this
    // surface draw outlines.
    p.SetFillStyle(PictureBox::EstiloRelleno::Solido);
    p.SetFillColor(oro);
    p.Circle(xS, y, 2.4, oro);
    p.SetFillStyle(PictureBox::EstiloRelleno::Transparente);

    const ColorVB verde = ColorRGB(96, 200, 80);
    if (r.lejanoInfinito) {
        p.Line(xEnd - 10, y, xEnd - 1, y, verde);
        p.Line(xEnd - 5, y - 3, xEnd - 1, y, verde);
        p.Line(xEnd - 5, y + 3, xEnd - 1, y, verde);
    }
    p.FilledBox(13, 62, 27, 78, ColorRGB(192, 192, 192));
    p.FilledBox(27, 66, 34, 74, ColorRGB(218, 218, 218));

    const double ye = P::Y_ESCALA;
    // The scale strip repeats the positions on one line: grey full axis, a 3 px green sharp
    // segment, short ticks at the limits, a taller gold tick at the subject and, when Escala gives
    // one, an orange H tick.
    p.Line(x0, ye, xEnd, ye, ColorRGB(120, 128, 136));
    p.SetDrawWidth(3);
    p.Line(e.xN, ye, e.xL, ye, verde);
    p.SetDrawWidth(1);
    p.Line(e.xN, ye - 4, e.xN, ye + 4, ColorRGB(180, 180, 180));
    p.Line(e.xL, ye - 4, e.xL, ye + 4, ColorRGB(180, 180, 180));
    p.Line(xS, ye - 6, xS, ye + 6, oro);
    if (e.xH) {
        const ColorVB naranja = ColorRGB(224, 160, 60);
        p.Line(*e.xH, ye - 4, *e.xH, ye + 4, naranja);
        texto(*e.xH - p.TextWidth(QStringLiteral("H")) / 2, 123, naranja, QStringLiteral("H"));
    }

    const QString enfoque = QStringLiteral("Enfoque  ") + P::TextoLongitud(r.distanciaM);
    // Centred over the subject, then kept 2 px inside both edges with the right clamp last, so it
    // wins on a narrow surface: W = 336, a 100 px label and xS = 320 give x = 270, ending at 370 >
    // 334, so x becomes 234.
    double x = std::max(xS - p.TextWidth(enfoque) / 2, 2.0);
    if (x + p.TextWidth(enfoque) > W - 2) x = W - 2 - p.TextWidth(enfoque);
    texto(x, 4, oro, enfoque);
    const QString cercano = QStringLiteral("Cercano  ") + P::TextoLongitud(r.cercanoM);
    const QString lejano = r.lejanoInfinito ? QStringLiteral("Lejano  infinito")
                                            : QStringLiteral("Lejano  ") + P::TextoLongitud(r.lejanoM);
    // ColocarRotulosLimites places both limit labels from their widths, the limit positions and
    // the surface width; both share the baseline y 148.
    const P::RotulosLimites l = P::ColocarRotulosLimites(e.xN, p.TextWidth(cercano), e.xL, p.TextWidth(lejano), W);
    texto(l.xCercano, 148, gris, cercano);
    texto(l.xLejano, 148, gris, lejano);
    p.update();
}

void frmCalcPdC::closeEvent(QCloseEvent* e) { A::CerrarOcultando(this, e); }
