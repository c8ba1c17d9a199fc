// modTerminador: the day/night situation of the program's instant on the flat map.
//
// Plain mode darkens the night side of the terminator (where the Sun's centre stands on the
// geometric horizon) in strips 2 degrees of longitude wide; twilight mode tints 3-degree cells
// by the Sun's altitude at each corner, in 6-degree bands down to -24 degrees. Both draw the
// terminator as an orange line on top. Everything is recomputed from the instant and the view
// on every repaint. Longitudes are not wrapped: only cosines of longitude differences are
// used, so a view wider than the world repeats the overlay on every copy.
#pragma once

#include "platform/Color.h"

#include <array>
#include <cstdint>
#include <vector>

struct VistaMapa;

namespace modTerminador {

// ---- constants ------------------------------------------------------------------------

inline constexpr double LIMITE_EQUINOCCIO_RAD = 0.0015;  // |declination| below this: meridians
inline constexpr double LAT_SOMBRA = 89.9;               // degrees, edge of the night shading
inline constexpr double LAT_LINEA = 85.0;                // degrees, edge of the terminator line
inline constexpr double PASO_FRANJA = 2.0;               // degrees of longitude per night strip
inline constexpr double PASO_CELDA = 3.0;                // degrees, twilight cell side
inline constexpr double MARGEN_LON = 2.0;                // degrees beyond each side of the view
inline constexpr ColorVB COLOR_LINEA = ColorRGB(255, 200, 100);
inline constexpr float ANCHO_LINEA = 1.5f;                       // pixels
inline constexpr std::array<float, 4> COLOR_NOCHE{0.0f, 0.0f, 0.15f, 0.32f};  // R, G, B, A

// ---- records --------------------------------------------------------------------------

// A colour with alpha, each channel 0..1.
struct Tinte {
    float r = 0, g = 0, b = 0, a = 0;
};

// Longitudes (degrees, not wrapped) covered by a view, with the margins.
struct RangoLon {
    double lonMin = 0;
    double lonMax = 0;
};

// A point in degrees.
struct PuntoGeo {
    double lon = 0;
    double lat = 0;
};

// A quadrilateral of the night shading, corners in drawing order.
using CuadroGeo = std::array<PuntoGeo, 4>;

// ---- plain geometry -------------------------------------------------------------------

// Tint of a place for the Sun's declination and sub-solar longitude (degrees): daylight is
// (0.16, 0.24, 0.42, 0); deeper twilight bands darken and grow opaque down to (0, 0, 0.12,
// 0.34) at -24 degrees and below. A band limit belongs to the band above it.
void ColorCrepusculo(double lat, double lon, double dec, double subLon, float& r, float& g, float& b,
                     float& a);
Tinte ColorCrepusculo(double lat, double lon, double dec, double subLon);

// The same tint from the sine of the Sun's altitude at the place.
Tinte TinteDeSeno(double senoAltura);

// The Sun's geometric altitude, degrees, at a place (from the sine formula of the tint).
double AlturaSolar(double lat, double lon, double dec, double subLon);

// The visible longitudes of a view centred on centroLon, with 2 degrees of margin each side.
RangoLon RangoLongitudes(double centroLon, int zoom, std::int32_t anchoPx);

// |decRad| < 0.0015: the terminator is taken as two meridians.
bool CercaEquinoccio(double decRad);

// Latitude of the terminator at a longitude, degrees: atan(-cos(lon - subLon) / tan(decRad)),
// not clamped. Not for near-equinox declinations.
double LatitudTerminador(double lon, double subLon, double decRad);

// The night shading's quads for the range: 2-degree strips from lonMin while lon <= lonMax - 2.
std::vector<CuadroGeo> FranjasNoche(double dec, double subLon, const RangoLon& rango);

// The terminator line: near the equinox, segments of meridians (pairs of points); otherwise a
// polyline every 2 degrees (consecutive points joined).
struct LineaTerminador {
    bool meridianos = false;
    std::vector<PuntoGeo> puntos;
};
LineaTerminador CalcularLineaTerminador(double dec, double subLon, const RangoLon& rango);

// ---- drawing (map surface) ------------------------------------------------------------

// The overlay for the instant jd (universal time): the twilight cells when fases, else the
// night shading; then the line.
void DibujarTerminador(const VistaMapa& vista, double jd, bool fases);

// The twilight cells over lonMin..lonMax as one batch of coloured quads.
void DibujarCrepusculos(const VistaMapa& vista, double jd, double lonMin, double lonMax);

}  // namespace modTerminador
