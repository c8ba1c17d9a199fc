// modMap: the map view record, the conversions between picture pixels and points, pan and
// zoom, the range of visible tiles, and the drawing of the base map from the tile textures of
// the map surface (with substitutes while a tile is not in memory).
//
// Picture pixels have their origin at the top left corner of the map picture. Conversions to
// integer pixels and tile numbers saturate at the 32-bit limits (a latitude of +-90 or a huge
// typed coordinate never overflows); visible columns wrap modulo 2^Zoom and rows outside the
// world are skipped.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

// ---- records --------------------------------------------------------------------------

struct VistaMapa {
    double CentroLon = 0;      // degrees east at the picture's centre; may leave -180..180 after a pan
    double CentroLat = 0;      // degrees north at the picture's centre
    std::int16_t Zoom = 6;     // 1 = globe (when available), 2..18 = tile map
    std::int32_t AnchoPx = 0;  // width of the map picture, pixels
    std::int32_t AltoPx = 0;   // height of the map picture, pixels

    bool operator==(const VistaMapa&) const = default;
};

namespace modMap {

// ---- constants ------------------------------------------------------------------------

inline constexpr std::int16_t ZOOM_MINIMO = 1;   // the globe
inline constexpr std::int16_t ZOOM_MAXIMO = 18;  // deepest tile level
inline constexpr int NIVELES_ANCESTRO = 6;       // ancestors searched for a substitute

// ---- projection -----------------------------------------------------------------------

// Picture pixel (px, py) to a point (lon, lat degrees).
void PixelVistaALatLon(const VistaMapa& vista, std::int32_t px, std::int32_t py, double& lon, double& lat);

// Point (lon, lat degrees) to the nearest picture pixel (halves to even, saturated).
void LatLonAPixelVista(const VistaMapa& vista, double lon, double lat, std::int32_t& px, std::int32_t& py);

// Pan: the map follows a mouse movement of (dx, dy) pixels. The centre's world y stays within
// the world; the longitude is never wrapped.
void MoverVista(VistaMapa& vista, std::int32_t dx, std::int32_t dy);

// Zoom by delta levels (clamped to 1..18) keeping the point under (px, py) where it is.
void ZoomVistaEnPunto(VistaMapa& vista, std::int32_t px, std::int32_t py, std::int16_t delta);

// Zoom by delta levels (clamped to 1..18) keeping the point at the picture's centre where it is.
// On a picture of odd width or height the centre lies between two pixels: a zoom about the
// pixel next to it would move the map half a pixel, doubled at every later step.
void ZoomVistaEnCentro(VistaMapa& vista, std::int16_t delta);

// Inclusive column and row ranges that cover the picture (they may run past the world on every
// side) and n = 2^Zoom.
void RangoTilesVisibles(const VistaMapa& vista, std::int32_t& tx0, std::int32_t& ty0, std::int32_t& tx1,
                        std::int32_t& ty1, std::int32_t& n);

// The stored column of a visible column: ((tx mod n) + n) mod n.
std::int32_t ColumnaAlmacenada(std::int64_t tx, std::int32_t n);

// One visible tile: its stored column x and row y, and the screen corner of its unwrapped
// column (sx, sy, picture pixels).
struct TileVisible {
    std::int32_t x = 0;
    std::int32_t y = 0;
    float sx = 0;
    float sy = 0;
};

// Calls visita for every visible tile of the world, rows from top to bottom in the outer loop,
// columns from left to right in the inner one; rows outside the world are skipped, a picture
// wider than the world visits a column more than once.
void RecorrerTilesVisibles(const VistaMapa& vista, const std::function<void(const TileVisible&)>& visita);

// ---- drawing --------------------------------------------------------------------------

// Makes sure every visible tile of the current zoom whose file is usable in the disk cache has
// its texture in the map surface's table (decoding only what is missing).
void PrecargarTexturasVisibles(const VistaMapa& vista);

// Starts a frame of AnchoPx x AltoPx and draws every visible tile, or its substitute, from the
// textures already in memory. Never decodes a file.
void DibujarMapaTiles(const VistaMapa& vista);

// The best substitute in memory for tile (z, x, y) at screen corner (sx, sy): the matching
// piece of the nearest ancestor up to six levels up, else the children present at half size.
void DibujarTileSustituto(std::int16_t z, std::int32_t x, std::int32_t y, float sx, float sy);

// Deletes every tile texture (base-map change, cache cleaning, exit).
void LiberarTexturasMapa();

}  // namespace modMap
