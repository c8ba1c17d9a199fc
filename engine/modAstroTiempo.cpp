// Time scales and angle utilities of modAstro.
#include <cmath>
#include <cstdio>

#include "engine/modAstro.h"

namespace modAstro {

namespace {
constexpr double MINUTOS_DIA = 1440.0;
constexpr double DELTA_T_DIAS = 69.0 / 86400.0;  // terrestrial minus universal time, 69 s
constexpr double ENTERO_SEGURO = 4503599627370496.0;  // 2^52: every double this large is whole

// x units of minutosPorUnidad minutes each, taken to whole minutes (half to even) and reduced
// modulo a day, in (-1440, 1440). Kept in doubles, where fmod of whole numbers is exact, so that
// no value, however large, overflows an integer.
double MinutosDelDia(double x, double minutosPorUnidad) {
    // A whole x is reduced before the product, which could otherwise overflow to infinity.
    const double minutos = std::fabs(x) >= ENTERO_SEGURO ? std::fmod(x, MINUTOS_DIA) * minutosPorUnidad
                                                         : std::nearbyint(x * minutosPorUnidad);
    return std::fmod(minutos, MINUTOS_DIA);
}
}  // namespace

double DiaJuliano(int anio, int mes, int dia, double fraccionDia) {
    // Meeus, Astronomical Algorithms, 7.1, with the Gregorian correction always applied.
    double y = anio;
    double m = mes;
    if (m <= 2) {
        y -= 1;
        m += 12;
    }
    const double a = std::floor(y / 100.0);
    const double b = 2.0 - a + std::floor(a / 4.0);
    return std::floor(365.25 * (y + 4716.0)) + std::floor(30.6001 * (m + 1.0)) + dia + fraccionDia + b
           - 1524.5;
}

double SiglosJ2000(double jd) { return (jd - JD_J2000) / DIAS_SIGLO_JULIANO; }

double Normalizar360(double grados) {
    double r = grados - std::floor(grados / 360.0) * 360.0;
    if (r < 0) r += 360.0;
    return r;
}

double Normalizar2Pi(double radianes) {
    double r = radianes - std::floor(radianes / DOS_PI) * DOS_PI;
    if (r < 0) r += DOS_PI;
    return r;
}

double Atan2(double y, double x) {
    if (x > 0) return std::atan(y / x);
    if (x < 0) return y >= 0 ? std::atan(y / x) + PI : std::atan(y / x) - PI;
    if (y > 0) return PI / 2;
    if (y < 0) return -PI / 2;
    return 0.0;
}

double ArcoSeno(double x) {
    if (x >= 1) return PI / 2;
    if (x <= -1) return -PI / 2;
    return std::atan(x / std::sqrt(1.0 - x * x));
}

double ArcoCoseno(double x) {
    if (x >= 1) return 0.0;
    if (x <= -1) return PI;
    return PI / 2 - ArcoSeno(x);
}

double FraccionDiaUT(double t, double tzHoras) {
    if (t < 0) return t;
    // Wrap with floor arithmetic: a huge offset must not turn into a long loop.
    double u = t - tzHoras / 24.0;
    u -= std::floor(u);
    if (u >= 1.0) u = 0.0;  // a tiny negative u rounds up to exactly 1
    return u;
}

std::string FormatearHoraLocal(double fraccionUT, double tzHoras) {
    if (fraccionUT < 0 || !std::isfinite(fraccionUT) || !std::isfinite(tzHoras)) return "--:--";
    const double minutosUT = MinutosDelDia(fraccionUT, MINUTOS_DIA);
    const double minutosTz = MinutosDelDia(tzHoras, 60.0);
    double m = std::fmod(minutosUT + minutosTz, MINUTOS_DIA);
    if (m < 0) m += MINUTOS_DIA;
    const int minutos = static_cast<int>(m);
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02d:%02d", minutos / 60, minutos % 60);
    return texto;
}

double DeltaT(double /*jd*/) { return DELTA_T_DIAS; }

}  // namespace modAstro
