/*
 * Computes the length of an object's shadow from its height and the Sun's altitude, giving a state
 * and two ready texts. Escena scales the object and its shadow to a surface and places the Sun
 * along the altitude direction. It divides by the height and uses the shadow length, so it needs
 * the result of a SOMBRA_FINITA computation. EsquemaDibujable gates all drawing.
 */
#include "calculators/modCalcSombra.h"

#include "engine/modAstro.h"
#include "platform/Numeros.h"

#include <algorithm>
#include <cmath>

namespace modCalcSombra {

namespace {

using modAstro::PI;
const QString GUIONES = QStringLiteral("--");
const QString INFINITO = QStringLiteral("infinito");

}  // namespace

QString TextoDosDecimales(double v) { return FormatoComaDecimal(v, u"0.00"); }

ResultadoSombra CalcularSombra(double alturaM, double altitudGrados) {
    ResultadoSombra r;
    r.alturaObjeto = alturaM;
    r.altitudSol = altitudGrados;
    // A height or altitude that is not a finite number (such as "1e999") is no datum.
    if (!std::isfinite(alturaM) || alturaM <= 0 || !std::isfinite(altitudGrados)) {
        r.estado = ALTURA_NO_VALIDA;
        r.textoSombra = r.textoFactor = GUIONES;
    } else if (altitudGrados <= 0) {
        r.estado = SOL_BAJO_HORIZONTE;
        r.textoSombra = QStringLiteral("Sol bajo horizonte");
        r.textoFactor = INFINITO;
    } else if (altitudGrados < 90) {
        // For example, a 10 m object with the Sun at 30° gives 10 / 0.5774 = 17.32 m and a factor
        // of 1.73.
        const double L = alturaM / std::tan(altitudGrados * PI / 180);
        const double factor = L / alturaM;
        if (!std::isfinite(L) || !std::isfinite(factor)) {
            // A Sun a hair above the horizon: the shadow is endless for every purpose.
            r.estado = SOMBRA_SIN_FIN;
            r.textoSombra = r.textoFactor = INFINITO;
        } else {
            r.estado = SOMBRA_FINITA;
            r.longitudSombra = L;
            r.textoSombra = TextoDosDecimales(L) + QStringLiteral(" m");
            r.textoFactor = TextoDosDecimales(factor) + QStringLiteral(" x");
        }
    } else {
        r.estado = SOL_EN_CENIT;
        r.textoSombra = QStringLiteral("0,00 m  (cenit)");
        r.textoFactor = QStringLiteral("0,00");
    }
    return r;
}

QString TextoAltitudSol(double solAltGrados, const QLocale& locale) {
    // NaN fails the comparison too, so it also gives an empty text.
    if (!(solAltGrados > -180) || !std::isfinite(solAltGrados)) return {};
    return TextoNumeroCaja(solAltGrados, u"0.00", locale);
}

// Requiring w - 100 > 0 keeps Escena's room for the shadow positive.
bool EsquemaDibujable(int w, int h) { return w >= LADO_MINIMO && h >= LADO_MINIMO && w - 100 > 0; }

const std::array<const char*, 16>& FiguraPersona() {
    static const std::array<const char*, 16> filas{
        "00000110", "00111110", "01111100", "00110100", "00111110", "00111100", "00011000", "00111100",
        "01111110", "01111110", "11110111", "11111011", "00111100", "01110110", "01101110", "01110111",
    };
    return filas;
}

// The figure stands 46 px less than the ground line's height, held between 30 and 104 px.
double AlturaFigura(double h) { return std::clamp(SueloY(h) - 46, 30.0, 104.0); }

EscenaSombra Escena(double w, double h, double altitudGrados, double longitudM, double alturaM) {
    EscenaSombra e;
    const double yG = SueloY(h);
    const double r = altitudGrados * PI / 180;
    e.c = static_cast<float>(std::cos(r));
    e.s = static_cast<float>(std::sin(r));

    const double hMax = std::max(yG - 40, 24.0);
    const double shMax = w - 100;
    const double k = longitudM / alturaM;
    e.hPx = hMax;
    e.shPx = e.hPx * k;
    // For example, at w = 400 and h = 200 the limits are hMax = 134 and shMax = 300; a ratio of 5
    // would give 670 px, so the shadow becomes 300 and the object 60.
    if (e.shPx > shMax) {
        e.shPx = shMax;
        e.hPx = e.shPx / k;
    }
    // A floor of 30 px for the object can push the shadow past the surface, which is why xEnd is
    // clamped to w - 6.
    if (e.hPx < 30) {
        e.hPx = 30;
        e.shPx = 30 * k;
    }
    e.yTop = yG - e.hPx;
    e.xTip = X_OBJETO + e.shPx;
    e.xEnd = std::min(e.xTip, w - 6);

    // The Sun sits up to 36 px from the object's top. It moves closer so it stays 16 px inside the
    // left and top edges, but never closer than 9 px.
    double d = 36;
    if (e.c > 0.001) d = std::min(d, (X_OBJETO - 16) / e.c);
    if (e.s > 0.001) d = std::min(d, (e.yTop - 16) / e.s);
    d = std::max(d, 9.0);
    e.sol = QPointF(X_OBJETO - e.c * d, e.yTop - e.s * d);
    return e;
}

}  // namespace modCalcSombra
