/*
 * Computes field-of-view figures and the layout of a two-panel schematic. Sensores builds its
 * presets from modCamara's formats and adds a custom entry of size 0. CalcularCampoVision derives
 * three angles and the scene covered at 100 m, and Textos formats them. For drawing,
 * EsquemaDibujable says whether both panels fit, ConoDibujable decides each angle, and Cono shapes
 * a cone inside the panel from GeometriaPanel.
 */
#include "calculators/modCalcCdV.h"

#include "engine/modAstro.h"
#include "map/modCamara.h"
#include "platform/Numeros.h"

#include <algorithm>
#include <cmath>

namespace modCalcCdV {

namespace {

using modAstro::PI;
const QString GUIONES = QStringLiteral("--");

bool Positivo(double v) { return std::isfinite(v) && v > 0; }

// A preset: the list's name for one of the program's formats.
constexpr Sensor Preset(const char* nombre, modCamara::Formato f) {
    // Only the label belongs to the preset; the width and height are copied from
    // modCamara::SENSORES at index f.
    return {nombre, modCamara::SENSORES[f].anchoMm, modCamara::SENSORES[f].altoMm};
}

}  // namespace

const std::array<Sensor, NUM_SENSORES>& Sensores() {
    static constexpr std::array<Sensor, NUM_SENSORES> tabla{{
        Preset("Full Frame (36 x 24)", modCamara::FULL_FRAME),
        Preset("APS-C Canon (22.3 x 14.9)", modCamara::APSC_CANON),
        Preset("APS-C Nikon/Sony (23.5 x 15.6)", modCamara::APSC_NIKON_SONY),
        Preset("Micro 4/3 (17.3 x 13)", modCamara::MICRO_CUATRO_TERCIOS),
        Preset("1\" (13.2 x 8.8)", modCamara::UNA_PULGADA),
        Preset("Formato medio (44 x 33)", modCamara::FORMATO_MEDIO),
        {"Personalizado", 0, 0},
    }};
    return tabla;
}

ResultadoCdV CalcularCampoVision(double focalMm, double anchoMm, double altoMm) {
    ResultadoCdV r;
    if (!Positivo(focalMm) || !Positivo(anchoMm) || !Positivo(altoMm)) return r;
    const double diagonal = std::hypot(anchoMm, altoMm);
    // The calculator's figures turn radians into degrees by · 180 / π, which decides the coverage's
    // last decimal where it falls on a tie (18.75 m shows 18,8).
    constexpr auto conversion = modAstro::ConversionGrados::POR_180_ENTRE_PI;
    r.angH = modCamara::AnguloVision(anchoMm, focalMm, conversion);
    r.angV = modCamara::AnguloVision(altoMm, focalMm, conversion);
    r.angD = modCamara::AnguloVision(diagonal, focalMm, conversion);
    // Twice 100 m times the tangent of the half angle is the full width seen 100 m away. For
    // example, an angle of 39.6° gives 200 · tan(19.8°) = 72.0 m.
    r.cobAnchoM = 200 * std::tan(r.angH / 2 * PI / 180);
    r.cobAltoM = 200 * std::tan(r.angV / 2 * PI / 180);
    r.valido = std::isfinite(r.angH) && std::isfinite(r.angV) && std::isfinite(r.angD) &&
               std::isfinite(r.cobAnchoM) && std::isfinite(r.cobAltoM);
    return r;
}

TextosCdV Textos(const ResultadoCdV& r) {
    if (!r.valido) return {GUIONES, GUIONES, GUIONES, GUIONES};
    const auto grados = [](double v) { return FormatoComaDecimal(v, u"0.00") + QChar(0xB0); };
    return {grados(r.angH), grados(r.angV), grados(r.angD),
            FormatoComaDecimal(r.cobAnchoM, u"0.0") + QStringLiteral(" x ") + FormatoComaDecimal(r.cobAltoM, u"0.0") +
                QStringLiteral(" m")};
}

QString TextoMedidaSensor(double mm) {
    QString t = FormatoComaDecimal(mm, u"0.##");
    // A whole value formats with no comma (36 gives "36"), so the comma is added here to give
    // "36,".
    if (!t.contains(u',')) t += u',';
    return t;
}

PanelCdV GeometriaPanel(double x0, double w, double h, bool lateral) {
    PanelCdV p;
    // In the top view the camera sits centred 22 px above the bottom and looks up the panel. For w
    // = 200 and h = 150 this gives L0 = 92 and m = 84.
    if (!lateral) {
        p.O = QPointF(x0 + w / 2, h - 22);
        p.eje = QPointF(0, -1);
        p.traves = QPointF(1, 0);
        p.L0 = (h - 22) - 36;
        p.m = w / 2 - 16;
        p.anguloEjeGrados = -90;
    } else {
        // In the side view the camera sits 30 px in from the panel's left edge and looks right;
        // the axis stops 18 px short of the right edge.
        p.O = QPointF(x0 + 30, h / 2 + 8);
        p.eje = QPointF(1, 0);
        p.traves = QPointF(0, -1);
        p.L0 = x0 + w - 18 - (x0 + 30);
        p.m = h / 2 - 26;
        p.anguloEjeGrados = 0;
    }
    return p;
}

bool EsquemaDibujable(int w, int h) {
    if (w < LADO_MINIMO || h < LADO_MINIMO) return false;
    // The left half holds the top view and the right half the side view; if either half gives a
    // non-positive axis length or spread, nothing is drawn.
    const double mitad = w / 2.0;
    for (const bool lateral : {false, true}) {
        const PanelCdV p = GeometriaPanel(lateral ? mitad : 0, mitad, h, lateral);
        if (p.L0 <= 0 || p.m <= 0) return false;
    }
    return true;
}

bool ConoDibujable(bool datosValidos, double anguloGrados) {
    // Angles from 179° up are rejected, as are NaN and values of 0 or less.
    return datosValidos && std::isfinite(anguloGrados) && anguloGrados > 0 && anguloGrados < ANGULO_MAXIMO_CONO;
}

ConoCdV Cono(const PanelCdV& p, double anguloGrados) {
    ConoCdV c;
    c.a = anguloGrados / 2 * PI / 180;
    const double s0 = static_cast<double>(static_cast<float>(std::tan(c.a))) * p.L0;
    // When the far spread would pass m, the axis and the spread shrink by the same factor, so the
    // cone keeps its angle. For example, with L0 = 92, m = 84 and 120°: s0 = 159.3, k = 0.527, L =
    // 48.5 and s = 84.
    const double k = s0 > p.m ? p.m / s0 : 1;
    c.L = k * p.L0;
    c.s = k * s0;
    c.E = p.O + p.eje * c.L;
    c.A = c.E + p.traves * c.s;
    c.B = c.E - p.traves * c.s;
    // The angle arc takes 40% of the axis length but never more than 36 px.
    c.radioArco = std::min(0.4 * c.L, 36.0);
    return c;
}

}  // namespace modCalcCdV
