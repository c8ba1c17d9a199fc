/*
 * Shades the tile map with night and twilight and draws the day-night line over it.
 * DibujarTerminador gets the subsolar point of a Julian day from modAstro and widens the visible
 * longitudes by a margin. It then either fills night strips, running from the terminator to the
 * dark pole, in one colour, or hands over to DibujarCrepusculos, which tints a grid of cells by
 * the Sun's altitude at their corners. Geometry is kept in degrees until modMap's view projection
 * turns it into picture pixels. Quads go to modOpenGL in one batch per call.
 */
#include "map/modTerminador.h"

#include "engine/modAstro.h"
#include "map/modMap.h"
#include "map/modOpenGL.h"

#include <algorithm>
#include <cmath>

namespace modTerminador {
namespace {

constexpr double RAD = modAstro::GRAD_A_RAD;

// One twilight band: h from -inicio down to -(inicio + 6), tint from superior to inferior.
struct Banda {
    double inicio;
    Tinte superior;
    Tinte inferior;
};

// Alpha 0: daylight leaves the map untouched.
constexpr Tinte TINTE_DIA{0.16f, 0.24f, 0.42f, 0.0f};
// The darkest tint, reached 24 degrees below the horizon and kept below that.
constexpr Tinte TINTE_NOCHE{0.0f, 0.0f, 0.12f, 0.34f};
// Each band's inferior is the next band's superior, the first superior is TINTE_DIA and the last
// inferior is TINTE_NOCHE, so the tint changes continuously from 0 down to -24 degrees.
constexpr std::array<Banda, 4> BANDAS{{
    {0, {0.16f, 0.24f, 0.42f, 0.00f}, {0.16f, 0.24f, 0.42f, 0.16f}},   // civil
    {6, {0.16f, 0.24f, 0.42f, 0.16f}, {0.07f, 0.13f, 0.30f, 0.23f}},   // nautical
    {12, {0.07f, 0.13f, 0.30f, 0.23f}, {0.03f, 0.07f, 0.20f, 0.29f}},  // astronomical
    {18, {0.03f, 0.07f, 0.20f, 0.29f}, {0.00f, 0.00f, 0.12f, 0.34f}},  // into full night
}};

// The Sun's altitude in degrees from its sine; nothing (daylight) when the sine reaches 1.
double AlturaDeSeno(double s) {
    // At -1 the Sun is straight below; below -1 the square root would have no real value.
    if (s <= -1) return -90.0;
    // atan(s / sqrt(1 - s^2)) is asin(s); callers take s >= 1 out first, where the divisor would
    // be zero.
    return std::atan(s / std::sqrt(1 - s * s)) * modAstro::RAD_A_GRAD;
}

// Sine of the Sun's altitude from precomputed sines and cosines, so the grid code can reuse them
// per row and column.
double SenoAltura(double senLat, double cosLat, double senDec, double cosDec, double cosDifLon) {
    return senLat * senDec + cosLat * cosDec * cosDifLon;
}

}  // namespace

// Bands are tried from the shallowest; the first whose lower end -(inicio + 6) is at or above h
// holds it, and t is how far h lies through its 6 degrees. Example: h = -9 falls in the nautical
// band with t = (9 - 6) / 6 = 0.5, so alpha = 0.16 + (0.23 - 0.16) x 0.5 = 0.195.
Tinte TinteDeSeno(double s) {
    if (s >= 1) return TINTE_DIA;
    const double h = AlturaDeSeno(s);
    if (h >= 0) return TINTE_DIA;
    for (const Banda& banda : BANDAS) {
        if (h >= -(banda.inicio + 6)) {
            const float t = static_cast<float>((-h - banda.inicio) / 6);
            const Tinte& s0 = banda.superior;
            const Tinte& s1 = banda.inferior;
            return {s0.r + (s1.r - s0.r) * t, s0.g + (s1.g - s0.g) * t, s0.b + (s1.b - s0.b) * t,
                    s0.a + (s1.a - s0.a) * t};
        }
    }
    // More than 24 degrees below the horizon: the constant itself, which DibujarCrepusculos
    // compares exactly.
    return TINTE_NOCHE;
}

Tinte ColorCrepusculo(double lat, double lon, double dec, double subLon) {
    return TinteDeSeno(SenoAltura(std::sin(lat * RAD), std::cos(lat * RAD), std::sin(dec * RAD),
                                  std::cos(dec * RAD), std::cos((lon - subLon) * RAD)));
}

// The same tint split into four components for callers that take them by reference.
void ColorCrepusculo(double lat, double lon, double dec, double subLon, float& r, float& g, float& b,
                     float& a) {
    const Tinte t = ColorCrepusculo(lat, lon, dec, subLon);
    r = t.r;
    g = t.g;
    b = t.b;
    a = t.a;
}

double AlturaSolar(double lat, double lon, double dec, double subLon) {
    const double s = SenoAltura(std::sin(lat * RAD), std::cos(lat * RAD), std::sin(dec * RAD),
                                std::cos(dec * RAD), std::cos((lon - subLon) * RAD));
    return s >= 1 ? 90.0 : AlturaDeSeno(s);
}

// A world at zoom z is 256 x 2^z pixels wide, so anchoPx pixels span anchoPx x 360 / that many
// degrees. Example: zoom 2 and 1024 pixels give 360 degrees, then MARGEN_LON is added on each
// side. The range is not wrapped and may pass -180 or 180.
RangoLon RangoLongitudes(double centroLon, int zoom, std::int32_t anchoPx) {
    const double w = std::pow(2.0, zoom) * 256;
    const double span = anchoPx * 360.0 / w;
    return {centroLon - span / 2 - MARGEN_LON, centroLon + span / 2 + MARGEN_LON};
}

// Near zero declination tan(dec) tends to zero and LatitudTerminador loses meaning; callers then
// treat the terminator as meridians 90 degrees from the Sun.
bool CercaEquinoccio(double decRad) { return std::abs(decRad) < LIMITE_EQUINOCCIO_RAD; }

// Setting the altitude sine to zero gives tan lat = -cos(lon - subLon) / tan dec.
double LatitudTerminador(double lon, double subLon, double decRad) {
    return std::atan(-std::cos((lon - subLon) * RAD) / std::tan(decRad)) * modAstro::RAD_A_GRAD;
}

// Strips are PASO_FRANJA wide from lonMin, and the last must end by lonMax, so a remainder
// narrower than a step is left out; each strip gives four corners in order around its quad.
std::vector<CuadroGeo> FranjasNoche(double dec, double subLon, const RangoLon& rango) {
    const double decRad = dec * RAD;
    // With the Sun south of the equator the north pole is in night, and the reverse.
    const double latPolo = dec < 0 ? LAT_SOMBRA : -LAT_SOMBRA;
    const bool equinoccio = CercaEquinoccio(decRad);
    std::vector<CuadroGeo> franjas;
    for (int i = 0;; ++i) {
        const double lon = rango.lonMin + PASO_FRANJA * i;
        if (!(lon <= rango.lonMax - PASO_FRANJA)) break;
        const double lon2 = lon + PASO_FRANJA;
        if (equinoccio) {
            // Offset of the strip's centre from the subsolar meridian, wrapped into (-180, 180];
            // past 90 either way the whole strip is night. Example: -100 becomes 260, then -100
            // again, so it is filled.
            double d = lon + PASO_FRANJA / 2 - subLon;
            d -= 360 * std::floor(d / 360);
            if (d > 180) d -= 360;
            if (std::abs(d) > 90) {
                franjas.push_back({{{lon, LAT_SOMBRA}, {lon2, LAT_SOMBRA}, {lon2, -LAT_SOMBRA}, {lon, -LAT_SOMBRA}}});
            }
        } else {
            // Clamped so that a terminator running near a pole stays within the shaded latitudes.
            const double f1 = std::clamp(LatitudTerminador(lon, subLon, decRad), -LAT_SOMBRA, LAT_SOMBRA);
            const double f2 = std::clamp(LatitudTerminador(lon2, subLon, decRad), -LAT_SOMBRA, LAT_SOMBRA);
            franjas.push_back({{{lon, f1}, {lon2, f2}, {lon2, latPolo}, {lon, latPolo}}});
        }
    }
    return franjas;
}

// Near the equinox the points come in pairs, one meridian each, and meridianos tells the drawing
// to join them two by two. Otherwise they form one polyline sampled every PASO_FRANJA up to and
// including lonMax.
LineaTerminador CalcularLineaTerminador(double dec, double subLon, const RangoLon& rango) {
    const double decRad = dec * RAD;
    LineaTerminador linea;
    if (CercaEquinoccio(decRad)) {
        linea.meridianos = true;
        // k0 and k1 bracket the meridians subLon + 90 + 180k with one extra on each side, and the
        // range test keeps those inside. Example: subLon 0 and range -180..180 give k from -3 to
        // 1, keeping -90 and 90.
        const double k0 = std::nearbyint((rango.lonMin - subLon - 90) / 180) - 1;
        const double k1 = std::nearbyint((rango.lonMax - subLon - 90) / 180) + 1;
        for (double k = k0; k <= k1; ++k) {
            const double l = subLon + 90 + 180 * k;
            if (rango.lonMin <= l && l <= rango.lonMax) {
                linea.puntos.push_back({l, LAT_LINEA});
                linea.puntos.push_back({l, -LAT_LINEA});
            }
        }
        return linea;
    }
    for (int i = 0;; ++i) {
        const double lon = rango.lonMin + PASO_FRANJA * i;
        if (!(lon <= rango.lonMax)) break;
        linea.puntos.push_back({lon, std::clamp(LatitudTerminador(lon, subLon, decRad), -LAT_LINEA, LAT_LINEA)});
    }
    return linea;
}

// ---- drawing --------------------------------------------------------------------------

namespace {

// modMap returns whole pixels, so every shape here snaps to integer positions.
void Proyectar(const VistaMapa& vista, const PuntoGeo& p, float& x, float& y) {
    std::int32_t px = 0, py = 0;
    modMap::LatLonAPixelVista(vista, p.lon, p.lat, px, py);
    x = static_cast<float>(px);
    y = static_cast<float>(py);
}

}  // namespace

void DibujarTerminador(const VistaMapa& vista, double jd, bool fases) {
    double dec = 0, subLon = 0;
    modAstro::PuntoSubsolar(jd, dec, subLon);
    const RangoLon rango = RangoLongitudes(vista.CentroLon, vista.Zoom, vista.AnchoPx);

    // In both branches the terminator line below is drawn over the shading.
    if (fases) {
        DibujarCrepusculos(vista, jd, rango.lonMin, rango.lonMax);
    } else {
        // One batch of quads of one colour: the same picture as one filled quad per strip.
        modOpenGL::IniciarLoteQuads();
        for (const CuadroGeo& q : FranjasNoche(dec, subLon, rango)) {
            for (const PuntoGeo& p : q) {
                float x = 0, y = 0;
                Proyectar(vista, p, x, y);
                modOpenGL::VerticeColor(x, y, COLOR_NOCHE[0], COLOR_NOCHE[1], COLOR_NOCHE[2], COLOR_NOCHE[3]);
            }
        }
        modOpenGL::TerminarLoteQuads();
    }

    const LineaTerminador linea = CalcularLineaTerminador(dec, subLon, rango);
    // Meridian pairs are separate segments: stepping by 2 draws points 0-1, 2-3 and so on, never
    // joining one meridian to the next.
    const std::size_t paso = linea.meridianos ? 2 : 1;
    for (std::size_t i = 1; i < linea.puntos.size(); i += paso) {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        Proyectar(vista, linea.puntos[i - 1], x1, y1);
        Proyectar(vista, linea.puntos[i], x2, y2);
        modOpenGL::DibujarLinea2D(x1, y1, x2, y2, COLOR_LINEA, ANCHO_LINEA);
    }
}

// Tints cells PASO_CELDA degrees square from latitude -87, with the tint at each corner set by the
// Sun's altitude there.
void DibujarCrepusculos(const VistaMapa& vista, double jd, double lonMin, double lonMax) {
    double dec = 0, subLon = 0;
    modAstro::PuntoSubsolar(jd, dec, subLon);
    constexpr double LAT_INICIO = -87;
    constexpr double LAT_ULTIMA = 84;  // last lower edge of a row
    constexpr int FILAS = static_cast<int>((LAT_ULTIMA - LAT_INICIO) / PASO_CELDA) + 1;  // 58

    // Web Mercator: x depends on the longitude only, y on the latitude only. Corners are
    // shared between neighbouring cells; each is computed once.
    int columnas = 0;
    while (lonMin + PASO_CELDA * columnas <= lonMax - PASO_CELDA) ++columnas;
    // A range narrower than one cell draws nothing, and returns before the batch is opened.
    if (columnas == 0) return;
    std::vector<float> xs(columnas + 1), ys(FILAS + 1);
    std::vector<double> cosDifLon(columnas + 1), senLat(FILAS + 1), cosLat(FILAS + 1);
    for (int i = 0; i <= columnas; ++i) {
        const double lon = lonMin + PASO_CELDA * i;
        std::int32_t px = 0, py = 0;
        modMap::LatLonAPixelVista(vista, lon, 0, px, py);
        xs[i] = static_cast<float>(px);
        cosDifLon[i] = std::cos((lon - subLon) * RAD);
    }
    for (int j = 0; j <= FILAS; ++j) {
        const double lat = LAT_INICIO + PASO_CELDA * j;
        std::int32_t px = 0, py = 0;
        modMap::LatLonAPixelVista(vista, vista.CentroLon, lat, px, py);
        ys[j] = static_cast<float>(py);
        senLat[j] = std::sin(lat * RAD);
        cosLat[j] = std::cos(lat * RAD);
    }
    const double senDec = std::sin(dec * RAD), cosDec = std::cos(dec * RAD);
    // Corner tints are stored in rows of columnas + 1, with tinte(i, j) at j x (columnas + 1) + i.
    std::vector<Tinte> tintes((columnas + 1) * (FILAS + 1));
    auto tinte = [&](int i, int j) -> Tinte& { return tintes[j * (columnas + 1) + i]; };
    for (int j = 0; j <= FILAS; ++j) {
        for (int i = 0; i <= columnas; ++i) {
            tinte(i, j) = TinteDeSeno(SenoAltura(senLat[j], cosLat[j], senDec, cosDec, cosDifLon[i]));
        }
    }

    // A run of cells of one column whose corners are all in full night has one colour: it goes
    // out as one quad, the same picture as the cells one by one.
    auto nocheCerrada = [&](int i, int j) {
        // Exact comparison works because TinteDeSeno returns TINTE_NOCHE itself below -24 degrees,
        // not an interpolated copy.
        for (const auto& [a, b] : {std::pair{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}}) {
            const Tinte& t = tinte(a, b);
            if (t.r != TINTE_NOCHE.r || t.g != TINTE_NOCHE.g || t.b != TINTE_NOCHE.b || t.a != TINTE_NOCHE.a) return false;
        }
        return true;
    };
    const Tinte& n = TINTE_NOCHE;
    modOpenGL::IniciarLoteQuads();
    for (int i = 0; i < columnas; ++i) {
        for (int j = 0; j < FILAS; ++j) {
            if (nocheCerrada(i, j)) {
                // fin ends as the first row past the run, and setting j to fin - 1 lets the loop's
                // ++j resume at fin. Example: night cells 5, 6 and 7 give fin 8 and one quad from
                // ys[5] to ys[8].
                int fin = j + 1;
                while (fin < FILAS && nocheCerrada(i, fin)) ++fin;
                modOpenGL::VerticeColor(xs[i], ys[j], n.r, n.g, n.b, n.a);
                modOpenGL::VerticeColor(xs[i + 1], ys[j], n.r, n.g, n.b, n.a);
                modOpenGL::VerticeColor(xs[i + 1], ys[fin], n.r, n.g, n.b, n.a);
                modOpenGL::VerticeColor(xs[i], ys[fin], n.r, n.g, n.b, n.a);
                j = fin - 1;
                continue;
            }
            const std::array<std::pair<int, int>, 4> esquinas{{{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}}};
            bool alguna = false;
            for (const auto& [a, b] : esquinas) alguna = alguna || tinte(a, b).a > 0;
            // Cells whose four corners all have alpha 0 are daylight and are skipped.
            if (!alguna) continue;
            // Any other cell goes out as one quad, each corner with its own tint.
            for (const auto& [a, b] : esquinas) {
                const Tinte& t = tinte(a, b);
                modOpenGL::VerticeColor(xs[a], ys[b], t.r, t.g, t.b, t.a);
            }
        }
    }
    modOpenGL::TerminarLoteQuads();
}

}  // namespace modTerminador
