/*
 * Builds the shadow-length dialog: height and Sun-altitude boxes feed S::CalcularSombra, whose
 * result fills two labels and selects, through its estado, one of four schematics on picEsq.
 * Retraducir writes every caption through T, and Form_Load runs it before prefilling the altitude
 * from modAstroEstado::Estado.SolAlt and computing once. The last result lives in resultado, which
 * DibujarEsquemaSombra reads alone. DibujarSol and DibujarPersona paint onto the same surface, so
 * the order of calls in each branch decides what covers what.
 */
#include "calculators/frmCalcSombra.h"

#include "calculators/AspectoCalculadora.h"
#include "engine/modAstro.h"
#include "engine/modAstroEstado.h"
#include "platform/Numeros.h"
#include "platform/PictureBox.h"
#include "services/NombresHerramientas.h"
#include "services/modGrafico.h"
#include "services/modI18n.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

using modI18n::T;
namespace A = AspectoCalculadora;
namespace S = modCalcSombra;

namespace {

using modAstro::PI;
// Colours shared by several drawing branches.
const ColorVB SOMBRA = ColorRGB(20, 28, 20);
const ColorVB AMARILLO = ColorRGB(255, 224, 64);
const ColorVB BLANCO = ColorRGB(255, 255, 255);
const ColorVB ROTULO = ColorRGB(218, 218, 218);

}  // namespace

frmCalcSombra::frmCalcSombra(QWidget* propietario) : QDialog(propietario) {
    setObjectName(NombresHerramientas::CALC_SOMBRA);
    CrearControles();
    Form_Load();
}

void frmCalcSombra::CrearControles() {
    A::PrepararVentana(this);
    setWindowTitle(QStringLiteral("Calculadora longitud de sombra"));

    frDatos = A::Marco(this, "frDatos", QStringLiteral("Datos"));
    lblAltura = A::Etiqueta(frDatos, "lblAltura", QStringLiteral("Altura del objeto (m):"));
    txtAltura = A::Caja(frDatos, "txtAltura", QStringLiteral("1,70"));
    lblAltSol = A::Etiqueta(frDatos, "lblAltSol", QStringLiteral("Altitud del Sol (°):"));
    txtAltSol = A::Caja(frDatos, "txtAltSol", QStringLiteral("30,00"));
    lblAuto = A::Etiqueta(frDatos, "lblAuto", QStringLiteral("(se autocompleta con la altitud actual del Sol)"),
                          A::NOTA);
    lblAuto->setWordWrap(true);
    A::Filas(frDatos, {{lblAltura, txtAltura}, {lblAltSol, txtAltSol}, {lblAuto, nullptr}});

    frResult = A::Marco(this, "frResult", QStringLiteral("Resultado"));
    lblSombraNombre = A::Etiqueta(frResult, "lblSombraNombre", QStringLiteral("Longitud de sombra:"));
    lblSombraVal = A::EtiquetaValor(frResult, "lblSombraVal", true);
    lblFactorNombre = A::Etiqueta(frResult, "lblFactorNombre", QStringLiteral("Factor (sombra/altura):"));
    lblFactorVal = A::EtiquetaValor(frResult, "lblFactorVal");
    A::Filas(frResult, {{lblSombraNombre, lblSombraVal}, {lblFactorNombre, lblFactorVal}});

    frEsq = A::Marco(this, "frEsq", QStringLiteral("Esquema gráfico"));
    picEsq = A::Superficie(frEsq, "picEsq", 544, 208, ColorRGB(20, 40, 64));

    cmdCerrar = A::Boton(this, "cmdCerrar", QStringLiteral("Cerrar"));

    A::Disponer(this, frDatos, frResult, frEsq, cmdCerrar, true);

    connect(txtAltura, &QLineEdit::textChanged, this, &frmCalcSombra::CalcularSombra);
    connect(txtAltSol, &QLineEdit::textChanged, this, &frmCalcSombra::CalcularSombra);
}

void frmCalcSombra::Form_Load() {
    Retraducir();
    modGrafico::ModernizarFuentes(this);
    // When TextoAltitudSol returns an empty text, the box keeps its default 30,00.
    const QString alt = S::TextoAltitudSol(modAstroEstado::Estado.SolAlt);
    if (!alt.isEmpty()) {
        const QSignalBlocker quieto(txtAltSol);  // one computation below, whatever the box holds
        txtAltSol->setText(alt);
    }
    CalcularSombra();
}

void frmCalcSombra::Retraducir() {
    A::PonerTexto(this, T("calcsombra.titulo"));
    A::PonerTexto(frDatos, T("calcsombra.fr.datos"));
    A::PonerTexto(lblAltura, T("calcsombra.lbl.altura"));
    A::PonerTexto(lblAltSol, T("calcsombra.lbl.alt_sol"));
    A::PonerTexto(lblAuto, T("calcsombra.lbl.auto"));
    A::PonerTexto(frResult, T("calcsombra.fr.result"));
    A::PonerTexto(lblSombraNombre, T("calcsombra.lbl.sombra"));
    A::PonerTexto(lblFactorNombre, T("calcsombra.lbl.factor"));
    A::PonerTexto(frEsq, T("calcsombra.fr.esquema"));
    A::PonerTexto(cmdCerrar, T("calcsombra.btn.cerrar"));
}

void frmCalcSombra::ActualizarDesdeSol() {
    const QString alt = S::TextoAltitudSol(modAstroEstado::Estado.SolAlt);
    // Unlike Form_Load nothing blocks the signal, so the new text recomputes and redraws; an empty
    // text leaves a typed altitude in place.
    if (!alt.isEmpty()) txtAltSol->setText(alt);
}

void frmCalcSombra::CalcularSombra() {
    // Only .valor is read from each box; sorting the inputs into estado and the result texts is
    // left to S::CalcularSombra.
    resultado = S::CalcularSombra(LeerNumeroCaja(txtAltura->text()).valor, LeerNumeroCaja(txtAltSol->text()).valor);
    lblSombraVal->setText(resultado.textoSombra);
    lblFactorVal->setText(resultado.textoFactor);
    DibujarEsquemaSombra();
}

void frmCalcSombra::DibujarSol(const QPointF& centro, double radio, double rayoDesde, double rayoHasta) {
    PictureBox& p = *picEsq;
    const ColorVB borde = ColorRGB(255, 208, 48);
    p.SetFillStyle(PictureBox::EstiloRelleno::Solido);
    p.SetFillColor(ColorRGB(228, 168, 42));
    p.Circle(centro.x(), centro.y(), radio, borde);
    p.SetFillStyle(PictureBox::EstiloRelleno::Transparente);
    // Eight rays at 45° steps, each from rayoDesde to rayoHasta px from the centre, drawn after
    // the fill style is reset.
    for (int k = 0; k < 8; ++k) {
        const double t = k * PI / 4;
        p.Line(centro.x() + rayoDesde * std::cos(t), centro.y() + rayoDesde * std::sin(t),
               centro.x() + rayoHasta * std::cos(t), centro.y() + rayoHasta * std::sin(t), borde);
    }
}

void frmCalcSombra::DibujarPersona(double x, double y, double alto) {
    // The figure is the 16-row, 8-column pattern from FiguraPersona, each '1' a square of side
    // alto/16, centred on x with its feet on y: alto = 64 gives 4 px squares from x - 16 to x + 16
    // and a top at y - 64.
    const double px = alto / 16;
    const double izquierda = x - 4 * px, arriba = y - alto;
    const auto& filas = S::FiguraPersona();
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 8; ++j)
            if (filas[static_cast<std::size_t>(i)][j] == '1')
                picEsq->FilledBox(izquierda + j * px, arriba + i * px, izquierda + (j + 1) * px,
                                  arriba + (i + 1) * px, ColorRGB(240, 240, 240));
}

void frmCalcSombra::DibujarEsquemaSombra() {
    PictureBox& p = *picEsq;
    p.Cls();
    const double W = p.ScaleWidth(), H = p.ScaleHeight();
    if (!S::EsquemaDibujable(p.ScaleWidth(), p.ScaleHeight())) {
        p.update();
        return;
    }
    // Ground band from yG to the bottom, topped by a 2 px line.
    const double yG = S::SueloY(H);
    p.FilledBox(0, yG, W, H, ColorRGB(30, 42, 30));
    p.SetDrawWidth(2);
    p.Line(0, yG, W, yG, ColorRGB(80, 112, 76));
    p.SetDrawWidth(1);

    const int estado = resultado.estado;
    const double hFig = S::AlturaFigura(H);
    if (estado == S::ALTURA_NO_VALIDA) {
        A::TextoCentrado(p, yG / 2, QStringLiteral("Introduce una altura válida"), ColorRGB(160, 144, 144));
    } else if (estado == S::SOL_BAJO_HORIZONTE || estado == S::SOMBRA_SIN_FIN) {
        // Both endless cases share one picture: a 4 px shadow strip from the figure's x to the
        // right edge, a yellow arrow pointing right, and an orange disc centred 3 px below the
        // ground line at x 34; only SOL_BAJO_HORIZONTE adds the subtitle.
        for (double x = S::X_PERSONA_SIN_FIN; x <= W - 1; x += 1) p.Line(x, yG + 1, x, yG + 4, SOMBRA);
        p.Line(W - 12, yG + 3, W - 2, yG + 3, AMARILLO);
        p.Line(W - 6, yG, W - 2, yG + 3, AMARILLO);
        p.Line(W - 6, yG + 6, W - 2, yG + 3, AMARILLO);
        p.SetFillStyle(PictureBox::EstiloRelleno::Solido);
        p.SetFillColor(ColorRGB(180, 80, 28));
        p.Circle(34, yG + 3, 11, ColorRGB(204, 116, 44));
        p.SetFillStyle(PictureBox::EstiloRelleno::Transparente);
        DibujarPersona(S::X_PERSONA_SIN_FIN, yG, hFig);
        A::TextoCentrado(p, 10, QStringLiteral("Sombra infinita"), BLANCO);
        if (estado == S::SOL_BAJO_HORIZONTE)
            A::TextoCentrado(p, 26, QStringLiteral("(Sol bajo el horizonte)"), ColorRGB(176, 176, 176));
    } else if (estado == S::SOL_EN_CENIT) {
        // Zenith case: the ray falls vertically from y 34 to the top of the figure, and a small
        // disc under the feet stands for the shadow.
        const double xC = W / 2;
        p.SetDrawWidth(2);
        p.Line(xC, 34, xC, yG - hFig, AMARILLO);
        p.SetDrawWidth(1);
        p.SetFillStyle(PictureBox::EstiloRelleno::Solido);
        p.SetFillColor(SOMBRA);
        p.Circle(xC, yG + 3, 9, SOMBRA, 0.35);
        p.SetFillStyle(PictureBox::EstiloRelleno::Transparente);
        DibujarPersona(xC, yG, hFig);
        DibujarSol(QPointF(xC, 22), 8, 10, 14);
        A::TextoCentrado(p, yG + 9, QStringLiteral("Sin sombra (Sol en el cenit)"), BLANCO);
    } else {
        const S::EscenaSombra e =
            S::Escena(W, H, resultado.altitudSol, resultado.longitudSombra, resultado.alturaObjeto);
        const double x0 = S::X_OBJETO;
        for (double x = x0; x <= e.xEnd; x += 1) {
            // The shadow tapers from 5.3 px thick at the base to 0.8 px at shPx pixels out and
            // stays 0.8 beyond; halfway, t = 0.5 gives 2.25 + 0.8 = 3.05 px.
            const double t = std::min((x - x0) / e.shPx, 1.0);
            p.Line(x, yG + 1, x, yG + 1 + (1 - t) * 4.5 + 0.8, SOMBRA);
        }
        const QPointF& sol = e.sol;
        // Two shorter parallel rays, each starting 5 px along (c, s) from the Sun and shifted 7 k
        // px along (s, −c), perpendicular to it.
        for (int k = 1; k <= 2; ++k) {
            const QPointF a(sol.x() + 5 * e.c + 7 * k * e.s, sol.y() + 5 * e.s - 7 * k * e.c);
            p.Line(a.x(), a.y(), a.x() + 40 * e.c, a.y() + 40 * e.s, ColorRGB(162, 130, 42));
        }
        p.SetDrawWidth(2);
        // The main ray runs to the shadow's tip on the ground and is then drawn over by the figure
        // and the Sun.
        p.Line(sol.x(), sol.y(), e.xTip, yG, AMARILLO);
        p.SetDrawWidth(1);
        DibujarPersona(x0, yG, e.hPx);
        DibujarSol(sol, 7, 9, 13);

        // The altitude angle at the Sun.
        const double r = resultado.altitudSol * PI / 180;
        p.Line(sol.x(), sol.y(), sol.x() + 46, sol.y(), ColorRGB(144, 135, 128));
        // The arc of radius 30 px sweeps from the horizontal reference to the altitude angle in 22
        // chords; at 30° each chord spans about 1.36°.
        QPointF previo = sol + QPointF(30, 0);
        for (int k = 1; k <= 22; ++k) {
            const double t = r * k / 22;
            const QPointF q = sol + QPointF(static_cast<float>(std::cos(t)), static_cast<float>(std::sin(t))) * 30;
            p.Line(previo.x(), previo.y(), q.x(), q.y(), BLANCO);
            previo = q;
        }
        const QString grados = FormatoComaDecimal(resultado.altitudSol, u"0.0") + QChar(0xB0);
        // The value is centred on the angle's bisector, 43 px out, beyond the 30 px arc; at 30° it
        // sits along 15°.
        const QPointF centro = sol + QPointF(std::cos(r / 2), std::sin(r / 2)) * 43;
        p.SetForeColor(BLANCO);
        p.DrawText(centro.x() - p.TextWidth(grados) / 2, centro.y() - p.TextHeight(grados) / 2, grados);

        // The object's height.
        const double xDim = std::max(x0 - e.hPx / 4 - 9, 16.0);
        const ColorVB cota = ColorRGB(160, 152, 144);
        p.Line(xDim, e.yTop, xDim, yG, cota);
        p.Line(xDim - 3, e.yTop, xDim + 3, e.yTop, cota);
        p.Line(xDim - 3, yG, xDim + 3, yG, cota);
        const QString alto = S::TextoDosDecimales(resultado.alturaObjeto) + QStringLiteral(" m");
        p.SetForeColor(ROTULO);
        // The height text ends 5 px left of the line, not past x 1, centred vertically between the
        // top and the ground.
        p.DrawText(std::max(xDim - 5 - p.TextWidth(alto), 1.0), (e.yTop + yG) / 2 - p.TextHeight(alto) / 2, alto);

        // The shadow's length.
        const QString largo =
            QStringLiteral("Sombra ") + S::TextoDosDecimales(resultado.longitudSombra) + QStringLiteral(" m");
        const double ancho = p.TextWidth(largo);
        // Centred under the shadow, then clamped 2 px inside both edges, the right clamp last.
        double x = std::max((x0 + e.xEnd) / 2 - ancho / 2, 2.0);
        if (x + ancho > W - 2) x = W - 2 - ancho;
        p.DrawText(x, yG + 10, largo);
    }
    p.update();
}

void frmCalcSombra::closeEvent(QCloseEvent* e) { A::CerrarOcultando(this, e); }
