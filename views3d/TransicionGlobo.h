// TransicionGlobo: the switch between the tile map (zoom 2..18) and the globe (zoom 1) — the
// place carried across, and the transition effect played over the map surface.
//
// Life of a switch (the globe/map button): new zoom set -> SincronizarVistaGloboMapa (the
// observer, or the place in view, to the other side) -> AnimarTransicion: a cross-fade (the old
// picture captured into a texture and laid over the new view 16 times with falling opacity) or
// an opening black frame (the new view uncovered from the centre in 16 steps) -> SinSwap off,
// the capture deleted -> the caller's full refresh. The message loop runs between frames; the
// caller keeps its input away from the switch while AnimarTransicion runs.
#pragma once

#include "map/modMap.h"
#include "views3d/modGlobo.h"

#include <QRect>
#include <cstdint>
#include <functional>
#include <vector>

namespace modGlobo {

// ---------------------------------------------------------------- constants

inline constexpr int PASOS_TRANSICION = 16;      // frames 16..0 (fade) or 0..16 (black frame)
inline constexpr int PAUSA_FUNDIDO_MS = 25;      // per cross-fade frame
inline constexpr double LATITUD_MAXIMA_MAPA = 85.05;  // degrees

enum TipoTransicion : std::int32_t { TRANSICION_NINGUNA = 0, TRANSICION_FUNDIDO = 1, TRANSICION_MARCO_NEGRO = 2 };

// ---------------------------------------------------------------- records

// What the transition needs of the main window.
struct AccionesTransicion {
    std::function<void()> redibujar;        // the map repaint (the new view)
    std::function<void()> procesarEventos;  // the message loop, once
    std::function<bool()> cerrando;         // the window is closing
    std::function<void(int ms)> dormir;     // pause
};

// ---------------------------------------------------------------- plain functions

// The zoom crossed between the globe (1 or less) and the map.
bool CruzaGloboMapa(int zoomAnterior, int zoom);

// Carries the place in view across a switch: map -> globe turns the camera to the observer
// (or the map centre); globe -> map centres the map on the observer (or on the point at the
// centre of the globe's picture, latitude clamped to 85.05). No crossing: nothing.
void SincronizarVistaGloboMapa(int zoomAnterior, VistaMapa& vista, EstadoGlobo& g, bool tieneObs, double obsLat,
                               double obsLon);

// The opacity of the old picture at cross-fade frame k (16 opaque .. 0 gone).
float AlfaFundido(int k);

// The black boxes of frame k (0..16) of the opening black frame on an ancho x alto picture, as
// rectangles from (left, top) to (right, bottom) exclusive.
std::vector<QRect> RectangulosMarcoNegro(int k, std::int32_t ancho, std::int32_t alto);

// ---------------------------------------------------------------- map surface

// The picture now on the map surface as a texture of ancho x alto (rows bottom up); 0 without a
// context, for an empty size or when the driver refuses. The caller has the context current.
std::uint32_t CapturarPantallaATextura(std::int32_t ancho, std::int32_t alto);
// The capture over the whole surface with opacity alfa.
void DibujarTexturaPantalla(std::uint32_t textura, float ancho, float alto, float alfa);
void LiberarTextura(std::uint32_t textura);
// Black boxes over the frame just drawn (picture pixels).
void DibujarRectangulosNegros(const std::vector<QRect>& cajas, std::int32_t ancho, std::int32_t alto);

// Plays the effect of `transicion` for a switch from zoomAnterior to zoom on an ancho x alto
// surface. Stops early when the window is closing; always leaves SinSwap off and the capture
// deleted.
void AnimarTransicion(int zoomAnterior, int zoom, std::int32_t transicion, std::int32_t ancho, std::int32_t alto,
                      const AccionesTransicion& a);

}  // namespace modGlobo
