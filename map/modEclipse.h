// modEclipse: the total solar eclipse of 12 August 2026 on the flat map.
//
// A built-in table follows the central line of the Moon's shadow every 2 minutes from 17:00 to
// 18:34 UT. While the program's instant lies in that interval, and the interpolated point lies
// within 66 degrees of the equator, three concentric dark discs mark the shadow: the inner one
// as wide as the path, then three half-widths, then 1.8 times 650 km. The overlay has no
// switch; only the instant (universal time) and the zoom decide.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

struct VistaMapa;

namespace modEclipse {

// ---- constants ------------------------------------------------------------------------

inline constexpr int FILAS_TABLA = 48;
inline constexpr double MINUTO_INICIO = 1020;      // 17:00 UT, minutes after 0 h UT of the day
inline constexpr double MINUTO_FIN = 1114;         // 18:34 UT
inline constexpr double LATITUD_MAXIMA = 66;       // degrees: beyond, nothing is drawn
inline constexpr double CIRCUNFERENCIA_KM = 40075.016686;  // the equator
inline constexpr double RADIO_PENUMBRA_KM = 650;   // ground radius of the outer reference disc
inline constexpr int SEGMENTOS_DISCO = 72;         // rim vertices 5 degrees apart
inline constexpr float ALFA_EXTERIOR = 0.10f;      // disc of 1.8 x outer
inline constexpr float ALFA_MEDIO = 0.18f;         // disc of 3 x inner
inline constexpr float ALFA_INTERIOR = 0.45f;      // disc of the inner radius

// ---- records --------------------------------------------------------------------------

// One row of the path: minute after 0 h UT of 12 August 2026, central line (degrees, east
// positive) and width of the path on the ground (km).
struct FilaEclipse {
    double minuto;
    double lat;
    double lon;
    double anchoKm;
};

// Point of the central line at an instant.
struct PuntoEclipse {
    double lat = 0;
    double lon = 0;
    double anchoKm = 0;
};

// The radii of the shadow, pixels: outer reference and inner (half the path width).
struct RadiosSombra {
    float exterior = 0;
    float interior = 0;
};

// ---- plain functions ------------------------------------------------------------------

// The 48 rows, 17:00 to 18:34 UT.
std::span<const FilaEclipse> TablaEclipse2026();

// Minutes of universal time since 0 h UT on 12 August 2026 of a UT Julian day.
double MinutoEclipse(double jd);

// The point of the central line at a minute (linear between rows, the longitude as a plain
// number); nothing outside 1020..1114 or for a non-finite minute. No latitude cut here.
std::optional<PuntoEclipse> PosicionEclipse(double minuto);

// Pixels per km of the Web Mercator map at a latitude and zoom.
double PixelesPorKm(double lat, int zoom);

// Radii for a point of the path: inner = width / 2 in pixels; outer = 650 km in pixels, or
// 3 x inner when that is larger.
RadiosSombra CalcularRadios(double lat, double anchoKm, int zoom);

// What the map shows at an instant and zoom: the point when the zoom is 2 or more, the minute
// lies in 1020..1114 and |lat| <= 66; else nothing.
std::optional<PuntoEclipse> SombraVisible(double jd, int zoom);

// ---- drawing (map surface) ------------------------------------------------------------

// The shadow for the instant jd (UT) on the view, on the copy of the world nearest its centre.
void DibujarEclipse2026(const VistaMapa& vista, double jd);

// The three discs at (x, y) for the outer and inner radii.
void DibujarSombraLunar(float x, float y, float exterior, float interior);

// One filled disc of 72 rim segments; nothing without a map surface or with alpha <= 0.
void DibujarDisco(float x, float y, float radio, float r, float g, float b, float a);

}  // namespace modEclipse
