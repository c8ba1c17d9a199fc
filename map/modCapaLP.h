// modCapaLP: the light-pollution layer (NASA GIBS "VIIRS_Black_Marble" tiles) laid
// semi-transparently over the base map.
//
// Its tiles exist up to zoom 8: at zoom z the layer uses zLP = min(z, 8) and magnifies each tile
// e = 2^(z - zLP) times. Life of a layer tile: counted as missing (file not usable, not failed in
// this session of the layer) -> fetched by the progress window frmProgresoLP (blocking, one by
// one) -> usable on disk -> its texture loaded into the map surface's table (keyed by the file
// path) -> drawn by every repaint while the layer is on. A tile that cannot be fetched is
// remembered as failed and not asked for again until the layer is switched off and on.
#pragma once

#include "map/modMap.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace modCapaLP {

// ---- constants ------------------------------------------------------------------------

inline constexpr float OPACIDAD_CAPA_LP = 0.65f;

// ---- records --------------------------------------------------------------------------

// One layer tile: zoom, stored column (0..n - 1) and row.
struct TileLP {
    std::int16_t z = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const TileLP&) const = default;
};

// The tile range the loader fetches: columns possibly outside the world, n tiles a side.
struct RangoLP {
    std::int16_t z = 0;
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::int32_t n = 1;
    bool operator==(const RangoLP&) const = default;
};

// A tile as drawn: stored column and row, top left corner in picture pixels, side in pixels.
struct PiezaLP {
    std::int32_t x = 0;
    std::int32_t y = 0;
    float sx = 0;
    float sy = 0;
    float lado = 256;
};

// ---- zoom -----------------------------------------------------------------------------

std::int16_t ZoomLP(std::int16_t zoom);       // min(zoom, 8)
double AumentoLP(std::int16_t zoom);          // 2^(zoom - ZoomLP(zoom))

// ---- failures of this session of the layer --------------------------------------------

void OlvidarFallosLP();
bool TileLPFallido(const TileLP& t);
void AnotarFalloLP(const TileLP& t);
std::size_t NumFallosLP();
// The tile usable in the cache, downloading it unless it failed before; a new failure is
// remembered.
bool ObtenerTileLPRecordando(const TileLP& t);

// ---- loading --------------------------------------------------------------------------

// The range a zoom-zLP view of the same centre and picture size covers.
RangoLP RangoCargaLP(const VistaMapa& vista);
// Its tiles: rows outside the world skipped, columns wrapped, rows top to bottom.
std::vector<TileLP> TilesRangoLP(const RangoLP& rango);
// Tiles of the range not usable on disk and not failed: what the progress window would fetch.
std::int32_t ContarTilesLPPendientes(const RangoLP& rango);
// The textures of the range's usable tiles that the map surface does not hold yet; true when one
// was loaded.
bool CargarTexturasLP(const RangoLP& rango);

// The loader of the main window: when tiles are pending, descargar(rango) (the progress window)
// fetches them; then the textures are loaded. True when a texture was loaded (the caller then
// preloads the base map and repaints).
bool CargarCapaLP(const VistaMapa& vista, const std::function<void(const RangoLP&)>& descargar);

// ---- drawing --------------------------------------------------------------------------

// The tiles that meet the picture, at their unwrapped screen positions.
std::vector<PiezaLP> PiezasCapaLP(const VistaMapa& vista);
// Draws the layer's tiles that have a texture, at that opacity; nothing when opacidad <= 0.
// Never loads nor downloads.
void DibujarCapaLP(const VistaMapa& vista, float opacidad);

}  // namespace modCapaLP
