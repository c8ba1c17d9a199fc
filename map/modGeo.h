// modGeo, Web Mercator part: a geographic point and its world pixel in the pyramid of
// 256-pixel tiles. At zoom z the world is a square of W = 256 x 2^z pixels; world x grows
// eastwards from longitude -180, world y southwards from the northern edge (latitude
// 85.0511287798). Nothing here clamps or wraps. The distance and bearing part of modGeo lives
// in the engine.
#pragma once

#include "engine/modGeo.h"

#include <cstdint>

namespace modGeo {

// ---- constants ------------------------------------------------------------------------

inline constexpr double LATITUD_LIMITE_MERCATOR = 85.0511287798;  // degrees, world y 0 and W
inline constexpr double PIXELES_TILE = 256.0;                       // pixels on a tile's side

// ---- procedures -----------------------------------------------------------------------

// W = 256 x 2^zoom pixels (2^zoom as a floating power).
double AnchoMundo(std::int16_t zoom);

// World pixel (x, y) of the point (lon, lat degrees) at that zoom.
void LatLonAPixelMundo(double lon, double lat, std::int16_t zoom, double& x, double& y);

// Point (lon, lat degrees) of the world pixel (x, y) at that zoom.
void PixelMundoALatLon(double x, double y, std::int16_t zoom, double& lon, double& lat);

// (e^x - e^-x) / 2.
double SenoHiperbolico(double x);

}  // namespace modGeo
