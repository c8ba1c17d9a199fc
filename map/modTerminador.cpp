#include "map/modTerminador.h"

#include "engine/modAstro.h"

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

constexpr Tinte TINTE_DIA{0.16f, 0.24f, 0.42f, 0.0f};
constexpr Tinte TINTE_NOCHE{0.0f, 0.0f, 0.12f, 0.34f};
constexpr std::array<Banda, 4> BANDAS{{
    {0, {0.16f, 0.24f, 0.42f, 0.00f}, {0.16f, 0.24f, 0.42f, 0.16f}},   // civil
    {6, {0.16f, 0.24f, 0.42f, 0.16f}, {0.07f, 0.13f, 0.30f, 0.23f}},   // nautical
    {12, {0.07f, 0.13f, 0.30f, 0.23f}, {0.03f, 0.07f, 0.20f, 0.29f}},  // astronomical
    {18, {0.03f, 0.07f, 0.20f, 0.29f}, {0.00f, 0.00f, 0.12f, 0.34f}},  // into full night
}};

// The Sun's altitude in degrees from its sine; nothing (daylight) when the sine reaches 1.
double AlturaDeSeno(double s) {
    if (s <= -1) return -90.0;
    return std::atan(s / std::sqrt(1 - s * s)) * modAstro::RAD_A_GRAD;
}

double SenoAltura(double senLat, double cosLat, double senDec, double cosDec, double cosDifLon) {
    return senLat * senDec + cosLat * cosDec * cosDifLon;
}

}  // namespace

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
    return TINTE_NOCHE;
}

Tinte ColorCrepusculo(double lat, double lon, double dec, double subLon) {
    return TinteDeSeno(SenoAltura(std::sin(lat * RAD), std::cos(lat * RAD), std::sin(dec * RAD),
                                  std::cos(dec * RAD), std::cos((lon - subLon) * RAD)));
}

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

RangoLon RangoLongitudes(double centroLon, int zoom, std::int32_t anchoPx) {
    const double w = std::pow(2.0, zoom) * 256;
    const double span = anchoPx * 360.0 / w;
    return {centroLon - span / 2 - MARGEN_LON, centroLon + span / 2 + MARGEN_LON};
}

bool CercaEquinoccio(double decRad) { return std::abs(decRad) < LIMITE_EQUINOCCIO_RAD; }

double LatitudTerminador(double lon, double subLon, double decRad) {
    return std::atan(-std::cos((lon - subLon) * RAD) / std::tan(decRad)) * modAstro::RAD_A_GRAD;
}

std::vector<CuadroGeo> FranjasNoche(double dec, double subLon, const RangoLon& rango) {
    const double decRad = dec * RAD;
    const double latPolo = dec < 0 ? LAT_SOMBRA : -LAT_SOMBRA;
    const bool equinoccio = CercaEquinoccio(decRad);
    std::vector<CuadroGeo> franjas;
    for (int i = 0;; ++i) {
        const double lon = rango.lonMin + PASO_FRANJA * i;
        if (!(lon <= rango.lonMax - PASO_FRANJA)) break;
        const double lon2 = lon + PASO_FRANJA;
        if (equinoccio) {
            double d = lon + PASO_FRANJA / 2 - subLon;
            d -= 360 * std::floor(d / 360);
            if (d > 180) d -= 360;
            if (std::abs(d) > 90) {
                franjas.push_back({{{lon, LAT_SOMBRA}, {lon2, LAT_SOMBRA}, {lon2, -LAT_SOMBRA}, {lon, -LAT_SOMBRA}}});
            }
        } else {
            const double f1 = std::clamp(LatitudTerminador(lon, subLon, decRad), -LAT_SOMBRA, LAT_SOMBRA);
            const double f2 = std::clamp(LatitudTerminador(lon2, subLon, decRad), -LAT_SOMBRA, LAT_SOMBRA);
            franjas.push_back({{{lon, f1}, {lon2, f2}, {lon2, latPolo}, {lon, latPolo}}});
        }
    }
    return franjas;
}

LineaTerminador CalcularLineaTerminador(double dec, double subLon, const RangoLon& rango) {
    const double decRad = dec * RAD;
    LineaTerminador linea;
    if (CercaEquinoccio(decRad)) {
        linea.meridianos = true;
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

}  // namespace modTerminador
