// RepintadoMapa: one complete frame of the tile map with its overlays, in a fixed order:
//   tiles, light-pollution layer, eclipse shadow, terminator or twilight bands, Milky Way,
//   field of view, observer-target line, Sun and Moon glows, current azimuth lines and the
//   rise and set lines, day paths, observer marker, target marker, pending-download notice,
//   scale bar; then the frame is presented.
// The globe (zoom 1 with an Earth texture) is drawn instead when the window supplies it. The
// frame reads everything from a record the main window fills; nothing is kept between frames.
// Overlay points are drawn on the copy of the world nearest the view centre; the observer and
// the target (with their lines and glows) on the copy the user put them on while it is shown.
#pragma once

#include "engine/modAstroEstado.h"
#include "map/GeometriaMapa.h"
#include "map/modMap.h"

#include <functional>
#include <limits>

namespace RepintadoMapa {

using GeometriaMapa::Punto2D;

// ---- records --------------------------------------------------------------------------

// The display switches of the map, as the main window's check boxes set them.
struct OpcionesMapa {
    bool mostrarObjetivo = false;   // chkMostrarObjetivo: the target and its line
    bool viaLactea = false;         // chkViaLactea
    bool campoVision = false;       // chkCdV
    bool trayectorias = false;      // chkTrayectoriaCeleste: the day paths
    bool terminadorActivo = false;  // chkTerminador
    bool terminadorFases = false;   // chkTerminadorFases: twilight bands instead of night
    bool capaLPActiva = false;      // the light-pollution layer is shown
    bool operator==(const OpcionesMapa&) const = default;
};

// What one frame reads.
struct EntradaRepintado {
    VistaMapa vista;
    double jd = 0;  // the program's instant, UT Julian day

    double obsLat = 0, obsLon = 0;  // degrees
    bool tieneObs = false;
    double tgtLat = 0, tgtLon = 0;
    bool tieneTgt = false;
    // Where the user put each on the map (a copy of its longitude; NaN: not put there).
    double obsLonMapa = std::numeric_limits<double>::quiet_NaN();
    double tgtLonMapa = std::numeric_limits<double>::quiet_NaN();
    modAstroEstado::EstadoAstroActual astro;  // Sun and Moon now, rise and set azimuths

    OpcionesMapa opciones;
    bool cerrando = false;  // the main window is closing

    // Supplied by the parts that own them; an empty one is skipped.
    std::function<bool()> globoDisponible;          // the globe has its Earth texture
    std::function<void()> dibujarGlobo;             // prepares, draws and presents the globe
    std::function<void(const VistaMapa&)> dibujarCapaLP;  // at opacity 0.65
    std::function<void()> dibujarCampoVision;       // the field-of-view footprint
};

// ---- procedures -----------------------------------------------------------------------

// One frame. Nothing while closing; the globe instead of the map at zoom 1 when available.
// Otherwise the tiles, DibujarSuperposiciones and the presentation of the frame.
void RedibujarMapa(const EntradaRepintado& e);

// Everything over the tiles of a frame already started, from the light-pollution layer to the
// scale bar, leaving the vector layer closed; the caller presents the frame.
void DibujarSuperposiciones(const EntradaRepintado& e);

// The line from the observer's pixel towards az (nothing when az < 0), L pixels long.
void DibujarLineaAzimut(Punto2D observador, double az, ColorVB color, float ancho, std::int32_t L);

// The current direction of the Sun or the Moon: width by altitude, and a thin line the other
// way while the body is below the horizon.
void DibujarLineaAstro(Punto2D observador, double az, double alt, ColorVB color, std::int32_t L);

// The pending-download notice, centred on the picture.
void DibujarAvisoDescarga(std::int32_t anchoPx, std::int32_t altoPx);

// The scale bar in the bottom left corner of a picture alto pixels high.
void DibujarEscala(const VistaMapa& vista, std::int32_t alto);

}  // namespace RepintadoMapa
