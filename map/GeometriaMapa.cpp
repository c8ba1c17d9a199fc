/*
 * Pure functions that turn view and astronomy values into the pixel geometry of map overlays, with
 * no state shared between calls. A marker hit test goes PuntoCercaDe, then PixelMarcador, then
 * PixelSuperposicion, then CopiaMasCercana, so overlays land on the world copy nearest the picture
 * centre. A scale bar takes metres per pixel (MetrosPorPixel), rounds about 100 pixels of ground
 * to a round length (LongitudRedonda), and lets the caller measure the labels for GeometriaEscala.
 * The notice texts and box are built the same way.
 */
#include "map/GeometriaMapa.h"

#include "services/modI18n.h"
#include "engine/modAstro.h"
#include "map/modGeo.h"
#include "map/modMap.h"
#include "platform/Numeros.h"

#include <algorithm>
#include <cmath>

namespace GeometriaMapa {

// ---- azimuth lines and glows ----------------------------------------------------------

double DistanciaASalidaPuesta(double az, double azOrto, double azOcaso) {
    if (az < 0) return SIN_DISTANCIA;
    double d = SIN_DISTANCIA;
    for (const double valor : {azOrto, azOcaso}) {
        // Skips negative (absent) and NaN azimuths alike.
        if (!(valor >= 0)) continue;
        double t = std::abs(az - valor);
        // Across north: az 350 and rise 10 give 340, taken as 20.
        if (t > 180) t = 360 - t;
        d = std::min(d, t);
    }
    return d;
}

float OpacidadBrillo(double distancia) {
    if (!(distancia < LIMITE_BRILLO)) return 0.0f;
    // Distance 3 gives (6 − 3) / 6 × 0.45 = 0.225.
    return static_cast<float>((LIMITE_BRILLO - distancia) / LIMITE_BRILLO * OPACIDAD_BRILLO_MAX);
}

float AnchoLineaAstro(double alt) {
    if (alt <= -998 || alt < -6) return 1.5f;
    if (alt < 0) return 2.5f;
    if (alt < 6) return 4.0f;
    return 3.0f;
}

bool TieneLineaOpuesta(double alt) { return alt > -998 && alt < 0; }

std::int32_t LongitudLineaAzimut(std::int32_t anchoPx, std::int32_t altoPx) {
    // The sum is formed in double, so it cannot overflow int32 before rounding.
    return RedondearAEntero(static_cast<double>(anchoPx) + altoPx + 100);
}

Punto2D ExtremoAzimut(float px, float py, double az, double L) {
    const double a = az * modAstro::GRAD_A_RAD;
    // y is subtracted because picture y grows downward; az 90 gives (px + L, py).
    return {static_cast<float>(px + L * std::sin(a)), static_cast<float>(py - L * std::cos(a))};
}

// ---- markers and copies of the world --------------------------------------------------

bool DentroDeMarcador(std::int32_t dx, std::int32_t dy) {
    // The box test keeps the squares small. With 145 as the bound, (12, 0) is inside and (12, 1)
    // is not.
    if (dx < -RADIO_AGARRE || dx > RADIO_AGARRE || dy < -RADIO_AGARRE || dy > RADIO_AGARRE) return false;
    return dx * dx + dy * dy < AGARRE_CUADRADO;
}

double NormalizarLongitud(double lon) {
    if (!std::isfinite(lon)) return lon;
    // −190 gives 170. −180 gives 180, and 180 stays.
    double l = lon - 360.0 * std::floor(lon / 360.0);  // [0, 360)
    if (l > 180) l -= 360;
    return l;
}

std::int32_t CopiaMasCercana(std::int32_t px, double anchoMundo, double centroX) {
    if (!(anchoMundo > 0)) return px;
    // W = 1024 and centre 400: px 1500 gives round(−1.07) = −1 turn, so 476.
    const double vueltas = std::nearbyint((centroX - px) / anchoMundo);
    return SaturarAEntero(px + vueltas * anchoMundo);
}

void PixelSuperposicion(const VistaMapa& vista, double lon, double lat, std::int32_t& px, std::int32_t& py) {
    modMap::LatLonAPixelVista(vista, lon, lat, px, py);
    px = CopiaMasCercana(px, modGeo::AnchoMundo(vista.Zoom), vista.AnchoPx / 2.0);
}

void PixelMarcador(const VistaMapa& vista, double lon, double lat, double lonMapa, std::int32_t& px,
                   std::int32_t& py) {
    // Both longitudes are normalised before comparing, so lonMapa counts only as a whole-turn copy
    // of lon; a NaN lonMapa fails isfinite.
    if (std::isfinite(lonMapa) && std::abs(NormalizarLongitud(lonMapa) - NormalizarLongitud(lon)) < 1e-9) {
        modMap::LatLonAPixelVista(vista, lonMapa, lat, px, py);
        // The copy the user pointed at is kept only while it lies across the picture's width.
        if (px >= 0 && px < vista.AnchoPx) return;
    }
    PixelSuperposicion(vista, lon, lat, px, py);
}

bool PuntoCercaDe(const VistaMapa& vista, std::int32_t x, std::int32_t y, double lat, double lon, double lonMapa) {
    std::int32_t px = 0, py = 0;
    PixelMarcador(vista, lon, lat, lonMapa, px, py);
    // The offsets are taken in double and saturated, so far-off pixels cannot overflow.
    return DentroDeMarcador(SaturarAEntero(static_cast<double>(x) - px), SaturarAEntero(static_cast<double>(y) - py));
}

// ---- scale bar ------------------------------------------------------------------------

double MetrosPorPixel(double lat, int zoom) {
    // Latitude 0, zoom 0: 40075016.686 / 256 = 156543 m per pixel.
    return std::cos(lat * modAstro::GRAD_A_RAD) * CIRCUNFERENCIA_M / (std::pow(2.0, zoom) * 256.0);
}

double LongitudRedonda(double g) {
    double l = 1;
    double potencia = 1;
    // g = 3500 goes l = 5, 50, 500, then 2000, since 5000 exceeds g.
    for (int e = 0; e <= 8; ++e, potencia *= 10) {
        if (5 * potencia <= g) {
            l = 5 * potencia;
        } else if (2 * potencia <= g && 2 * potencia > l) {
            l = 2 * potencia;
        } else if (potencia <= g && potencia > l) {
            l = potencia;
        }
    }
    return l;
}

std::optional<Escala> CalcularEscala(double centroLat, int zoom, const QLocale& locale) {
    const double k = MetrosPorPixel(centroLat, zoom);
    if (!(k > 0)) return std::nullopt;
    // Targets about 100 pixels: latitude 0, zoom 10 gives k = 152.9, g = 15287, l = 10000 and b =
    // 65.
    const double l = LongitudRedonda(100 * k);
    const std::int32_t b = RedondearAEntero(l / k);
    if (b < 20 || b > 300) return std::nullopt;

    Escala e;
    e.metros = l;
    e.barraPx = b;
    e.metrica = l < 1000 ? FormatoNumero(l, u"0", locale) + QStringLiteral(" m")
                         : FormatoNumero(l / 1000, u"0.###", locale) + QStringLiteral(" km");
    // 10000 m gives 6.21 mi; below one mile the label is in feet (5280 per mile).
    const double millas = l / 1000 * 0.621371;
    e.imperial = millas < 1 ? FormatoNumero(millas * 5280, u"0", locale) + QStringLiteral(" ft")
                            : FormatoNumero(millas, u"0.##", locale) + QStringLiteral(" mi");
    return e;
}

CajaEscala GeometriaEscala(std::int32_t barraPx, std::int32_t anchoMetrica, std::int32_t anchoImperial) {
    const float b = static_cast<float>(barraPx);
    const float wM = static_cast<float>(anchoMetrica);
    const float wI = static_cast<float>(anchoImperial);
    CajaEscala c;
    // Both labels are centred on this x.
    const float centro = b / 2 + 12;
    c.xMetrica = centro - wM / 2;
    c.xImperial = centro - wI / 2;
    // The left edge is at most 8, sits 3 px left of either label, and is never below 2.
    c.izquierda = std::max(2.0f, std::min({8.0f, c.xMetrica - 3, c.xImperial - 3}));
    c.derecha = std::max({b + 16, c.xMetrica + wM + 3, c.xImperial + wI + 3});
    return c;
}

// ---- pending-download notice ----------------------------------------------------------

TextosAviso TextosAvisoDescarga(std::int32_t n) {
    TextosAviso t;
    t.titulo = modI18n::T(QStringLiteral("descarga.aviso_0"));
    // n of 0 or less leaves the subtitle empty.
    if (n == 1) {
        t.subtitulo = modI18n::T(QStringLiteral("descarga.aviso_1"));
    } else if (n >= 2) {
        t.subtitulo = modI18n::TF(QStringLiteral("descarga.aviso_n"), n);
    }
    return t;
}

CajaAviso GeometriaAviso(std::int32_t anchoPx, std::int32_t altoPx, std::int32_t anchoTitulo,
                         std::int32_t anchoSubtitulo) {
    CajaAviso c;
    // 42 px of padding beyond the wider text, never under 210.
    c.ancho = std::max(static_cast<float>(std::max(anchoTitulo, anchoSubtitulo)) + 42, ANCHO_MINIMO_AVISO);
    // This goes negative when the picture is narrower than the box.
    c.x = (static_cast<float>(anchoPx) - c.ancho) / 2;
    c.y = (static_cast<float>(altoPx) - ALTO_AVISO) / 2;
    return c;
}

}  // namespace GeometriaMapa
