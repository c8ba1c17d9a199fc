// modTrayectorias: the sky around the observer drawn in map pixels, centred on the observer.
//
// Day paths: the Sun's and the Moon's day curves (144 samples, one every 10 minutes of the
// local day) as a polar plot, each sample in its azimuth at 180 px x cos(altitude) from the
// observer (the horizon on the 180 px circle, the zenith on the observer), with hour dots and
// the 00:00, 06:00, 12:00 and 18:00 labels while the body is up.
// Milky Way: the galactic equator every 3 degrees of galactic longitude, turned into azimuth
// and altitude for the observer at the instant, in a stereographic projection from the nadir
// whose horizon circle is 0.35 x the smaller side of the picture; a marker and a label for the
// galactic centre.
#pragma once

#include "map/GeometriaMapa.h"
#include "platform/Color.h"

#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace modTrayectorias {

using GeometriaMapa::Punto2D;

// ---- constants ------------------------------------------------------------------------

inline constexpr float RADIO_HORIZONTE = 180.0f;  // pixels, day paths
inline constexpr double UMBRAL_ARRIBA = -0.833;   // degrees: samples at or above count as up
inline constexpr ColorVB COLOR_SOL_ARRIBA = ColorRGB(255, 215, 60);
inline constexpr ColorVB COLOR_SOL_ABAJO = ColorRGB(120, 90, 0);
inline constexpr ColorVB COLOR_LUNA_ARRIBA = ColorRGB(220, 230, 255);
inline constexpr ColorVB COLOR_LUNA_ABAJO = ColorRGB(110, 120, 150);
inline constexpr float ANCHO_ARRIBA = 1.5f;       // pixels, a segment with both ends up
inline constexpr float ANCHO_ABAJO = 1.0f;
inline constexpr float RADIO_PUNTO_ABAJO = 2.0f;  // pixels, hour dot of a body down
inline constexpr int TAMANO_HORA = 8;             // points, clock labels
inline constexpr ColorVB COLOR_BORDE = ColorRGB(0, 0, 0);

inline constexpr double FACTOR_VIA_LACTEA = 0.35;  // of the picture's smaller side
inline constexpr double PASO_GALACTICO = 3.0;      // degrees of galactic longitude
inline constexpr int MUESTRAS_GALACTICAS = 120;    // 0, 3, ..., 357
inline constexpr double CORTE_VIA_LACTEA = -3.0;   // degrees: lower samples are not drawn
inline constexpr ColorVB COLOR_VIA_LACTEA = ColorRGB(255, 204, 100);
inline constexpr float ANCHO_VIA_LACTEA = 2.0f;
inline constexpr float RADIO_CENTRO_GALACTICO = 12.0f;
inline constexpr ColorVB COLOR_CG_ARRIBA = ColorRGB(255, 153, 0);
inline constexpr ColorVB COLOR_ETIQUETA_CG_ARRIBA = ColorRGB(255, 230, 140);
inline constexpr ColorVB COLOR_CG_ABAJO = ColorRGB(120, 70, 30);
inline constexpr ColorVB COLOR_ETIQUETA_CG_ABAJO = ColorRGB(180, 140, 80);
inline constexpr int TAMANO_ETIQUETA_CG = 10;      // points, bold

// ---- records --------------------------------------------------------------------------

// One hour dot of a day path.
struct PuntoHora {
    Punto2D centro;
    float radio = 0;
    bool arriba = false;  // fill with the up colour
};

// One sample of the galactic equator: where it goes, or not drawn (below -3 degrees).
struct MuestraGalactica {
    bool visible = false;
    Punto2D p;
};

// The galactic centre's marker and label.
struct CentroGalactico {
    Punto2D p;
    double alt = 0;  // degrees
    ColorVB relleno = 0;
    ColorVB colorEtiqueta = 0;
    QString etiqueta;  // "GC +30°"
};

// ---- day paths ------------------------------------------------------------------------

// The polar point of a sample: x = cx + R sin a cos h, y = cy - R cos a cos h.
Punto2D PuntoPolar(float cx, float cy, float radio, double alt, double az);

// A sample counts as up from -0.833 degrees.
bool Arriba(double alt);

// Hour-dot radius: up 2.5 + 7 max(sin alt, 0); down 2.
float RadioPuntoHora(double alt);

// The clock label of a local hour: "06:00".
QString EtiquetaHora(int hora);

// The 24 hour dots (samples 0, 6, ..., 138) of a path.
std::vector<PuntoHora> PuntosHora(std::span<const double> alt, std::span<const double> az, float cx, float cy,
                                  float radio);

// ---- Milky Way ------------------------------------------------------------------------

// Horizon radius of the projection for a picture: 0.35 x the smaller side.
float RadioViaLactea(std::int32_t anchoPx, std::int32_t altoPx);

// Stereographic distance from the observer: R cos h / (1 + sin h).
float RadioEstereografico(float radio, double alt);

// The 120 samples of the galactic equator for the instant jd (UT) and the observer (degrees),
// around the pixel (ox, oy) with horizon radius R.
std::vector<MuestraGalactica> MuestrasViaLactea(double jd, double lat, double lon, float ox, float oy, float radio);

// The label "GC " + the altitude with its sign and no decimals + "°".
QString EtiquetaCentroGalactico(double alt);

// Marker of the galactic centre at azimuth az and altitude alt (degrees): projected when
// alt > -1, else pinned at 1.05 R; bright colours from alt >= 0.
CentroGalactico UbicarCentroGalactico(double az, double alt, float ox, float oy, float radio);

// The galactic centre for the instant and observer.
CentroGalactico CalcularCentroGalactico(double jd, double lat, double lon, float ox, float oy, float radio);

// ---- drawing (map surface) ------------------------------------------------------------

// One body's path around the observer's pixel (cx, cy).
void DibujarTrayectoriaPolar(std::span<const double> altitudes, std::span<const double> azimuts, std::int32_t cx,
                             std::int32_t cy, float radio, ColorVB colorDia, ColorVB colorNoche);

// Both day paths from the engine's day curves (nothing before their first computation),
// around the observer's pixel.
void DibujarTrayectoriasMapa(std::int32_t ox, std::int32_t oy);

// The Milky Way line and the galactic centre for the instant jd (UT), the observer (degrees)
// and its pixel, on a picture of anchoPx x altoPx.
void DibujarViaLacteaMapa(double jd, double lat, double lon, std::int32_t ox, std::int32_t oy,
                          std::int32_t anchoPx, std::int32_t altoPx);

}  // namespace modTrayectorias
