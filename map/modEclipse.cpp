/*
 * Places the Moon's shadow of the 2026 eclipse on the flat map. The shadow's position is
 * interpolated from a fixed table of central-line rows. Its width and latitude are turned into
 * pixel radii with the Mercator scale. The result is drawn as three overlapping translucent black
 * discs, each a fan of quads. SombraVisible is the one gate: zoom, time window and latitude cut.
 */
#include "map/modEclipse.h"

#include "engine/modAstro.h"
#include "map/GeometriaMapa.h"
#include "map/modMap.h"
#include "map/modOpenGL.h"

#include <array>
#include <cmath>

namespace modEclipse {
namespace {

constexpr std::array<FilaEclipse, FILAS_TABLA> TABLA{{
    {1020, 75.0783, 113.4517, 269},
    {1022, 82.275, 112.4867, 273},
    {1024, 85.295, 104.215, 274},
    {1026, 87.2783, 81.525, 274},
    {1028, 87.8233, 33, 275},
    {1030, 86.835, -1.6383, 275},
    {1032, 85.4033, -15.1817, 275},
    {1034, 83.9317, -21.1867, 276},
    {1036, 82.495, -24.2717, 276},
    {1038, 81.11, -25.9917, 277},
    {1040, 79.7733, -26.9817, 278},
    {1042, 78.4833, -27.54, 278},
    {1044, 77.2333, -27.825, 279},
    {1046, 76.0183, -27.9283, 280},
    {1048, 74.8367, -27.905, 281},
    {1050, 73.6833, -27.7883, 282},
    {1052, 72.5567, -27.6033, 283},
    {1054, 71.45, -27.3617, 285},
    {1056, 70.365, -27.0783, 286},
    {1058, 69.2983, -26.76, 288},
    {1060, 68.2467, -26.41, 289},
    {1062, 67.21, -26.0317, 291},
    {1064, 66.185, -25.63, 292},
    {1066, 65.1717, -25.205, 294},
    {1068, 64.1683, -24.7567, 296},
    {1070, 63.1717, -24.2867, 298},
    {1072, 62.1833, -23.7933, 300},
    {1074, 61.2, -23.2767, 302},
    {1076, 60.2217, -22.7367, 304},
    {1078, 59.245, -22.17, 305},
    {1080, 58.2717, -21.5733, 307},
    {1082, 57.2967, -20.9467, 309},
    {1084, 56.3217, -20.2867, 311},
    {1086, 55.3433, -19.5883, 313},
    {1088, 54.3617, -18.8467, 315},
    {1090, 53.3717, -18.0567, 316},
    {1092, 52.3717, -17.2117, 318},
    {1094, 51.36, -16.3033, 319},
    {1096, 50.3333, -15.3167, 319},
    {1098, 49.285, -14.2383, 319},
    {1100, 48.2117, -13.0483, 319},
    {1102, 47.1017, -11.715, 318},
    {1104, 45.9433, -10.19, 315},
    {1106, 44.7133, -8.3983, 311},
    {1108, 43.3717, -6.1883, 304},
    {1110, 41.8167, -3.185, 294},
    {1112, 39.4083, 2.95, 270},
    {1114, 38.68, 5.415, 262},
}};

}  // namespace

std::span<const FilaEclipse> TablaEclipse2026() { return TABLA; }

// The Julian-day difference is in days, so multiplying by 1440 minutes a day gives the minute that
// the table rows use.
double MinutoEclipse(double jd) { return (jd - modAstro::DiaJuliano(2026, 8, 12, 0)) * 1440; }

std::optional<PuntoEclipse> PosicionEclipse(double minuto) {
    // Written as a negated range test so that a NaN minute, which fails both comparisons, is
    // rejected too.
    if (!(minuto >= MINUTO_INICIO && minuto <= MINUTO_FIN)) return std::nullopt;
    std::size_t i = 0;
    while (i + 2 < TABLA.size() && minuto > TABLA[i + 1].minuto) ++i;
    const FilaEclipse& a = TABLA[i];
    const FilaEclipse& b = TABLA[i + 1];
    // Rows are 2 minutes apart; minute 1021 gives i = 0, f = 0.5, lat = 75.0783 + 7.1967 x 0.5 =
    // 78.67665.
    const double f = (minuto - a.minuto) / (b.minuto - a.minuto);
    return PuntoEclipse{a.lat + (b.lat - a.lat) * f, a.lon + (b.lon - a.lon) * f,
                        a.anchoKm + (b.anchoKm - a.anchoKm) * f};
}

double PixelesPorKm(double lat, int zoom) {
    // The world width of 256 x 2^zoom pixels spans the equator, and the ground shrinks by cos(lat)
    // northward; zoom 2 gives about 0.0256 px/km at the equator and 0.0511 at 60 degrees.
    return std::pow(2.0, zoom) * 256 / (std::cos(lat * modAstro::GRAD_A_RAD) * CIRCUNFERENCIA_KM);
}

RadiosSombra CalcularRadios(double lat, double anchoKm, int zoom) {
    const double k = PixelesPorKm(lat, zoom);
    RadiosSombra r;
    r.interior = static_cast<float>(anchoKm / 2 * k);
    r.exterior = static_cast<float>(RADIO_PENUMBRA_KM * k);
    // Keeps the outer disc (1.8 x exterior) wider than the middle one (3 x interior); a 300 km
    // path at zoom 2 on the equator gives inner 3.8 px, outer 16.6 px, left as is.
    if (3 * r.interior > r.exterior) r.exterior = 3 * r.interior;
    return r;
}

std::optional<PuntoEclipse> SombraVisible(double jd, int zoom) {
    if (zoom < 2) return std::nullopt;
    const auto p = PosicionEclipse(MinutoEclipse(jd));
    if (!p || std::abs(p->lat) > LATITUD_MAXIMA) return std::nullopt;
    return p;
}

// ---- drawing --------------------------------------------------------------------------

void DibujarEclipse2026(const VistaMapa& vista, double jd) {
    const auto p = SombraVisible(jd, vista.Zoom);
    if (!p) return;
    std::int32_t px = 0, py = 0;
    GeometriaMapa::PixelSuperposicion(vista, p->lon, p->lat, px, py);
    const RadiosSombra r = CalcularRadios(p->lat, p->anchoKm, vista.Zoom);
    DibujarSombraLunar(static_cast<float>(px), static_cast<float>(py), r.exterior, r.interior);
}

void DibujarSombraLunar(float x, float y, float exterior, float interior) {
    // Drawn widest and faintest first, so the narrower darker discs blend on top and the alpha
    // builds toward the centre.
    DibujarDisco(x, y, 1.8f * exterior, 0, 0, 0, ALFA_EXTERIOR);
    DibujarDisco(x, y, 3 * interior, 0, 0, 0, ALFA_MEDIO);
    DibujarDisco(x, y, interior, 0, 0, 0, ALFA_INTERIOR);
}

void DibujarDisco(float x, float y, float radio, float r, float g, float b, float a) {
    // The negated test also rejects a NaN alpha.
    if (!(a > 0) || !modOpenGL::GLListo()) return;
    // A fan of 72 slices as quads whose last corner repeats the centre.
    constexpr double PASO = modAstro::DOS_PI / SEGMENTOS_DISCO;
    // The rim starts at angle 0; at i = 72 the last rim vertex comes back to angle 2 pi and closes
    // the disc.
    float xa = x + radio, ya = y;
    modOpenGL::IniciarLoteQuads();
    for (int i = 1; i <= SEGMENTOS_DISCO; ++i) {
        const float xb = x + static_cast<float>(std::cos(i * PASO)) * radio;
        const float yb = y + static_cast<float>(std::sin(i * PASO)) * radio;
        modOpenGL::VerticeColor(x, y, r, g, b, a);
        modOpenGL::VerticeColor(xa, ya, r, g, b, a);
        modOpenGL::VerticeColor(xb, yb, r, g, b, a);
        modOpenGL::VerticeColor(x, y, r, g, b, a);
        xa = xb;
        ya = yb;
    }
    modOpenGL::TerminarLoteQuads();
}

}  // namespace modEclipse
