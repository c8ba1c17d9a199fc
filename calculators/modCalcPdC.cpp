/*
 * Computes depth of field with the hyperfocal formulas, working in millimetres and reporting in
 * metres. Textos formats the result and writes "infinito" for an endless far limit. Escala places
 * the limits, the focus and the hyperfocal on a horizontal axis that starts at X_CAMARA.
 * ColocarRotulosLimites then keeps the two limit labels apart and on the surface.
 */
#include "calculators/modCalcPdC.h"

#include "platform/Numeros.h"

#include <algorithm>
#include <cmath>

namespace modCalcPdC {

namespace {

const QString GUIONES = QStringLiteral("--");
const QString INFINITO = QStringLiteral("infinito");

bool Positivo(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

ResultadoPdC CalcularProfundidadCampo(double focalMm, double numeroF, double distanciaM, double cocMm) {
    ResultadoPdC r;
    if (!Positivo(focalMm) || !Positivo(numeroF) || !Positivo(distanciaM) || !Positivo(cocMm)) return r;
    const double f = focalMm;
    const double d = 1000 * distanciaM;  // mm
    // Focused no farther than the focal length there is no real image: the formulas would give a
    // near limit beyond the far one.
    if (!(d > f)) return r;
    // For example, f = 50, N = 8 and c = 0.03 give H = 2500 / 0.24 + 50 = 10466.7 mm.
    const double H = f * f / (cocMm * numeroF) + f;
    // With that H and a focus of 5 m, the near limit is 52083333 / 15366.7 ≈ 3389 mm, or 3.39 m.
    const double nc = (H - f) * d / (H + d - 2 * f);
    const double d1 = 1000 * (distanciaM + 1);
    // The same formula at a focus one metre farther; its difference from nc is avanceM.
    const double nc1 = (H - f) * d1 / (H + d1 - 2 * f);

    ResultadoPdC v;
    v.distanciaM = distanciaM;
    v.hiperfocalM = H / 1000;
    v.cercanoM = nc / 1000;
    v.avanceM = (nc1 - nc) / 1000;
    // At or beyond the hyperfocal the far limit is infinite; lejanoM and totalM then stay 0, so
    // they still pass the finiteness check.
    v.lejanoInfinito = !(d < H);
    if (!v.lejanoInfinito) {
        // Continuing the example: 52083333 / 5466.7 ≈ 9527 mm, which gives a total depth of 6.14
        // m.
        const double lejano = (H - f) * d / (H - d);
        v.lejanoM = lejano / 1000;
        v.totalM = (lejano - nc) / 1000;
    }
    const bool finitos = std::isfinite(v.hiperfocalM) && std::isfinite(v.cercanoM) && std::isfinite(v.avanceM) &&
                         std::isfinite(v.lejanoM) && std::isfinite(v.totalM) && std::isfinite(d1);
    v.valido = finitos;
    // If any figure is not finite, the untouched invalid result is returned instead of partial
    // values.
    return finitos ? v : r;
}

QString TextoLongitud(double m) { return FormatoComaDecimal(m, u"0.00") + QStringLiteral(" m"); }

TextosPdC Textos(const ResultadoPdC& r) {
    if (!r.valido) return {GUIONES, GUIONES, GUIONES, GUIONES, GUIONES};
    TextosPdC t;
    t.hiperfocal = TextoLongitud(r.hiperfocalM);
    t.cercano = TextoLongitud(r.cercanoM);
    t.lejano = r.lejanoInfinito ? INFINITO : TextoLongitud(r.lejanoM);
    t.total = r.lejanoInfinito ? INFINITO : TextoLongitud(r.totalM);
    // A sign before a shift that shows as non-zero.
    const QString cifra = FormatoComaDecimal(std::fabs(r.avanceM), u"0.00");
    // The sign is chosen from the formatted digits, so a shift of -0.001 shows "0,00" with no
    // sign.
    const bool cero = cifra == u"0,00";
    const QString signo = cero ? QString() : r.avanceM > 0 ? QStringLiteral("+") : QStringLiteral("-");
    t.avance = signo + cifra + QStringLiteral(" m  (límite cercano)");
    return t;
}

QString TextoCoc(double mm) { return FormatoComaDecimal(mm, u"0.000"); }

EscalaPdC Escala(double w, const ResultadoPdC& r) {
    EscalaPdC e;
    e.a = w - 46;
    e.xEnd = w - 16;
    e.q = 42 / e.a;
    // The axis covers 2.6 times the focus when the far limit is infinite, otherwise 1.14 times the
    // far limit. It never covers less than 1.3 times the focus, and falls back to 1 if the range
    // is not positive.
    double R = r.lejanoInfinito ? 2.6 * r.distanciaM : 1.14 * r.lejanoM;
    R = std::max(R, 1.3 * r.distanciaM);
    if (!(R > 0)) R = 1;
    e.rangoM = R;
    const auto x = [&e, R](double v) { return X_CAMARA + e.a * static_cast<float>(v / R); };
    e.xN = std::max(x(r.cercanoM), X_CAMARA);
    e.xS = std::min(x(r.distanciaM), e.xEnd);
    e.xL = r.lejanoInfinito ? e.xEnd : std::min(x(r.lejanoM), e.xEnd);
    // The hyperfocal mark is left empty when it lies beyond the range shown.
    if (r.hiperfocalM > 0 && r.hiperfocalM <= R) e.xH = x(r.hiperfocalM);
    return e;
}

RotulosLimites ColocarRotulosLimites(double xN, double anchoCercano, double xL, double anchoLejano, double w) {
    constexpr double MARGEN = 2, HUECO = 6;  // pixels
    RotulosLimites r;
    r.xLejano = xL - anchoLejano / 2;
    if (r.xLejano + anchoLejano > w - MARGEN) r.xLejano = w - MARGEN - anchoLejano;
    r.xLejano = std::max(r.xLejano, MARGEN);
    r.xCercano = std::max(xN - anchoCercano / 2, MARGEN);
    // If the near label would come within 6 px of the far one, it moves left of it, but never past
    // the 2 px margin, where the two may still overlap.
    if (r.xCercano + anchoCercano + HUECO > r.xLejano)
        r.xCercano = std::max(r.xLejano - HUECO - anchoCercano, MARGEN);
    return r;
}

}  // namespace modCalcPdC
