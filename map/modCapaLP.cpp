/*
 * Maps views onto light-pollution layer tiles and keeps this session's failed tiles in a set keyed
 * by zoom, column and row. Loading runs from CargarCapaLP through RangoCargaLP and
 * ContarTilesLPPendientes: when tiles are pending, the caller's descargar fetches them, and
 * CargarTexturasLP then loads their textures. Drawing runs from PiezasCapaLP to DibujarCapaLP and
 * only uses textures already loaded. The failure set is shared by the loader, the progress window
 * and ObtenerTileLPRecordando, and it is emptied only by OlvidarFallosLP.
 */
#include "map/modCapaLP.h"

#include "map/modGeo.h"
#include "map/modHTTP.h"
#include "map/modOpenGL.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace modCapaLP {
namespace {

using ClaveTile = std::tuple<std::int16_t, std::int32_t, std::int32_t>;
std::set<ClaveTile> gFallidos;

ClaveTile Clave(const TileLP& t) {
    return {t.z, t.x, t.y};
}

}  // namespace

// ---- zoom -----------------------------------------------------------------------------

std::int16_t ZoomLP(std::int16_t zoom) {
    // Zooms at or below the layer's maximum pass through unchanged.
    return std::min<std::int16_t>(zoom, modHTTP::ZOOM_MAXIMO_LP);
}

double AumentoLP(std::int16_t zoom) {
    // For example, view zoom 10 with layer zoom 8 gives ldexp(1, 2) = 4. At or below the cap it
    // gives 1.
    return std::ldexp(1.0, zoom - ZoomLP(zoom));
}

// ---- failures -------------------------------------------------------------------------

void OlvidarFallosLP() {
    gFallidos.clear();
}

bool TileLPFallido(const TileLP& t) {
    return gFallidos.count(Clave(t)) != 0;
}

void AnotarFalloLP(const TileLP& t) {
    gFallidos.insert(Clave(t));
}

std::size_t NumFallosLP() {
    return gFallidos.size();
}

bool ObtenerTileLPRecordando(const TileLP& t) {
    // A known failure returns false without any download. A new failure is recorded only when the
    // download itself returns false.
    if (TileLPFallido(t)) return false;
    if (modHTTP::ObtenerTileLP(t.z, t.x, t.y)) return true;
    AnotarFalloLP(t);
    return false;
}

// ---- loading --------------------------------------------------------------------------

RangoLP RangoCargaLP(const VistaMapa& vista) {
    VistaMapa v = vista;
    // The visible range is computed at the capped zoom, with the same centre and the same picture
    // size.
    v.Zoom = ZoomLP(vista.Zoom);
    RangoLP r;
    r.z = v.Zoom;
    modMap::RangoTilesVisibles(v, r.x0, r.y0, r.x1, r.y1, r.n);
    return r;
}

std::vector<TileLP> TilesRangoLP(const RangoLP& rango) {
    std::vector<TileLP> tiles;
    // Rows do not wrap, so they are clamped to 0..n-1. Columns outside the world are wrapped to
    // stored columns, so a range wider than the world lists the same column more than once.
    const std::int64_t fila0 = std::max<std::int64_t>(rango.y0, 0);
    const std::int64_t fila1 = std::min<std::int64_t>(rango.y1, std::int64_t{rango.n} - 1);
    for (std::int64_t y = fila0; y <= fila1; ++y)
        for (std::int64_t x = rango.x0; x <= rango.x1; ++x)
            tiles.push_back(TileLP{rango.z, modMap::ColumnaAlmacenada(x, rango.n), static_cast<std::int32_t>(y)});
    return tiles;
}

std::int32_t ContarTilesLPPendientes(const RangoLP& rango) {
    std::int32_t pendientes = 0;
    for (const TileLP& t : TilesRangoLP(rango))
        if (!modHTTP::TileLPEnCache(t.z, t.x, t.y) && !TileLPFallido(t)) ++pendientes;
    return pendientes;
}

bool CargarTexturasLP(const RangoLP& rango) {
    bool cargada = false;
    for (const TileLP& t : TilesRangoLP(rango)) {
        const QString ruta = modHTTP::RutaTileLP(t.z, t.x, t.y);
        // A tile is loaded only when it has no texture yet and its file is usable. The result is
        // true only when a new texture was created.
        if (modOpenGL::BuscarTexturaTile(ruta) == 0 && modHTTP::TileLPEnCache(t.z, t.x, t.y) &&
            modOpenGL::ObtenerTexturaTile(ruta) != 0)
            cargada = true;
    }
    return cargada;
}

bool CargarCapaLP(const VistaMapa& vista, const std::function<void(const RangoLP&)>& descargar) {
    const RangoLP rango = RangoCargaLP(vista);
    // With an empty descargar, only the tiles already on disk get textures.
    if (ContarTilesLPPendientes(rango) > 0 && descargar) descargar(rango);
    return CargarTexturasLP(rango);
}

// ---- drawing --------------------------------------------------------------------------

std::vector<PiezaLP> PiezasCapaLP(const VistaMapa& vista) {
    std::vector<PiezaLP> piezas;
    const std::int16_t z = ZoomLP(vista.Zoom);
    const double e = AumentoLP(vista.Zoom);
    double cx = 0, cy = 0;
    modGeo::LatLonAPixelMundo(vista.CentroLon, vista.CentroLat, z, cx, cy);
    // left and top are in world pixels at the layer zoom, where the picture spans AnchoPx / e
    // pixels. For example, 1024 px with e = 4 spans 256, one tile.
    const double left = cx - vista.AnchoPx / (2.0 * e);
    const double top = cy - vista.AltoPx / (2.0 * e);
    if (!std::isfinite(left) || !std::isfinite(top)) return piezas;
    const auto tx0 = static_cast<std::int64_t>(std::floor(left / 256.0));
    const auto ty0 = static_cast<std::int64_t>(std::floor(top / 256.0));
    const auto tx1 = static_cast<std::int64_t>(std::floor((vista.AnchoPx / e + left) / 256.0));
    const auto ty1 = static_cast<std::int64_t>(std::floor((vista.AltoPx / e + top) / 256.0));
    // n = 2^z, with the shift clamped to 30 to stay within int32.
    const std::int32_t n = std::int32_t{1} << std::clamp<int>(z, 0, 30);
    const float lado = static_cast<float>(256.0 * e);
    // Positions use the unwrapped column, while the stored column is wrapped. Each tile is drawn
    // 256·e pixels wide at (tile origin - left)·e.
    for (std::int64_t ty = std::max<std::int64_t>(ty0, 0); ty <= std::min<std::int64_t>(ty1, n - 1); ++ty)
        for (std::int64_t tx = tx0; tx <= tx1; ++tx)
            piezas.push_back(PiezaLP{modMap::ColumnaAlmacenada(tx, n), static_cast<std::int32_t>(ty),
                                     static_cast<float>((tx * 256.0 - left) * e), static_cast<float>((ty * 256.0 - top) * e),
                                     lado});
    return piezas;
}

void DibujarCapaLP(const VistaMapa& vista, float opacidad) {
    // Written as !(> 0), this also rejects a NaN opacity.
    if (!(opacidad > 0)) return;
    const std::int16_t z = ZoomLP(vista.Zoom);
    for (const PiezaLP& p : PiezasCapaLP(vista)) {
        const std::uint32_t tex = modOpenGL::BuscarTexturaTile(modHTTP::RutaTileLP(z, p.x, p.y));
        // Tiles without a texture are skipped. Nothing is loaded here.
        if (tex != 0) modOpenGL::DibujarIcono(tex, p.sx, p.sy, p.lado, opacidad);
    }
}

}  // namespace modCapaLP
