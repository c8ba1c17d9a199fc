// Time scales and angle utilities of modAstro.
#include <cmath>
#include <cstdio>

#include "engine/modAstro.h"

namespace modAstro {

namespace {
constexpr double MINUTOS_DIA = 1440.0;
constexpr double DELTA_T_DIAS = 69.0 / 86400.0;  // terrestrial minus universal time, 69 s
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
    // Each term to whole minutes (half to even), then both reduced modulo a day before adding,
    // so that no offset, however large, overflows an integer. fmod of whole numbers is exact.
    const double minutosUT = std::fmod(std::nearbyint(fraccionUT * MINUTOS_DIA), MINUTOS_DIA);
    const double minutosTz = std::fmod(std::nearbyint(tzHoras * 60.0), MINUTOS_DIA);
    double m = std::fmod(minutosUT + minutosTz, MINUTOS_DIA);
    if (m < 0) m += MINUTOS_DIA;
    const int minutos = static_cast<int>(m);
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02d:%02d", minutos / 60, minutos % 60);
    return texto;
}

double DeltaT(double /*jd*/) { return DELTA_T_DIAS; }

}  // namespace modAstro
