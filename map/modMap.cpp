/*
 * Turns a VistaMapa into world pixels through modGeo and back, pans and zooms it, and walks the
 * tiles that cover the picture. Every projection goes through the picture's top-left world corner,
 * so picture pixel (0, 0) is that corner and the centre sits at half the width and height.
 * RecorrerTilesVisibles feeds both PrecargarTexturasVisibles, which decodes cached files into
 * textures, and DibujarMapaTiles, which only looks textures up. The preload must therefore run
 * before a frame for a tile to appear instead of its substitute.
 */
#include "map/modMap.h"

#include "map/modGeo.h"
#include "map/modHTTP.h"
#include "map/modOpenGL.h"
#include "platform/Numeros.h"

#include <algorithm>
#include <cmath>

namespace modMap {
namespace {

// Tile number of a world coordinate: rounded down, saturated to 32 bits.
std::int32_t NumeroTile(double mundo) {
    // Rounds toward minus infinity, so a world coordinate just left of 0 gives tile -1, not 0, and
    // the column then wraps to the world's last one.
    return SaturarAEntero(std::floor(mundo / modGeo::PIXELES_TILE));
}

// 2^zoom as a 32-bit count of columns (zoom taken within 0..30).
std::int32_t TilesPorLado(std::int16_t zoom) {
    // The clamp keeps the shift within 32 bits: zoom 30 gives 1073741824, while 31 would overflow
    // int32.
    return std::int32_t{1} << std::clamp<int>(zoom, 0, 30);
}

// A screen coordinate as a float that stays finite for any view.
float Pantalla(double v) {
    // NaN becomes 0 and anything beyond ±1e9 is clamped, so the float cast never yields infinity.
    if (std::isnan(v)) return 0.0f;
    return static_cast<float>(std::clamp(v, -1.0e9, 1.0e9));
}

// World pixel of the picture's top left corner.
void EsquinaMundo(const VistaMapa& vista, double& left, double& top) {
    double cx = 0, cy = 0;
    modGeo::LatLonAPixelMundo(vista.CentroLon, vista.CentroLat, vista.Zoom, cx, cy);
    // On an odd width the corner falls on a half pixel: width 5 puts left at cx - 2.5.
    left = cx - vista.AnchoPx / 2.0;
    top = cy - vista.AltoPx / 2.0;
}

}  // namespace

// ---- projection -----------------------------------------------------------------------

void PixelVistaALatLon(const VistaMapa& vista, std::int32_t px, std::int32_t py, double& lon, double& lat) {
    double left = 0, top = 0;
    EsquinaMundo(vista, left, top);
    modGeo::PixelMundoALatLon(left + px, top + py, vista.Zoom, lon, lat);
}

void LatLonAPixelVista(const VistaMapa& vista, double lon, double lat, std::int32_t& px, std::int32_t& py) {
    double cx = 0, cy = 0, x = 0, y = 0;
    modGeo::LatLonAPixelMundo(vista.CentroLon, vista.CentroLat, vista.Zoom, cx, cy);
    modGeo::LatLonAPixelMundo(lon, lat, vista.Zoom, x, y);
    // The same corner as EsquinaMundo, written as an offset from the centre: the centre point
    // itself lands on (AnchoPx/2, AltoPx/2).
    px = RedondearAEntero(vista.AnchoPx / 2.0 + (x - cx));
    py = RedondearAEntero(vista.AltoPx / 2.0 + (y - cy));
}

void MoverVista(VistaMapa& vista, std::int32_t dx, std::int32_t dy) {
    double cx = 0, cy = 0;
    modGeo::LatLonAPixelMundo(vista.CentroLon, vista.CentroLat, vista.Zoom, cx, cy);
    // Subtracted because the map follows the mouse: a drag of 10 pixels to the right moves the
    // centre 10 world pixels west.
    cx -= dx;
    cy -= dy;
    const double w = modGeo::AnchoMundo(vista.Zoom);
    // Only y is clamped, to 0..AnchoMundo(Zoom); x may leave the world, and CentroLon then leaves
    // -180..180.
    if (cy < 0) cy = 0;
    if (cy > w) cy = w;
    modGeo::PixelMundoALatLon(cx, cy, vista.Zoom, vista.CentroLon, vista.CentroLat);
}

void ZoomVistaEnPunto(VistaMapa& vista, std::int32_t px, std::int32_t py, std::int16_t delta) {
    double lon = 0, lat = 0;
    // The point under the cursor is taken at the old zoom, before the level changes.
    PixelVistaALatLon(vista, px, py, lon, lat);
    ZoomVistaEnCentro(vista, delta);
    double wx = 0, wy = 0;
    modGeo::LatLonAPixelMundo(lon, lat, vista.Zoom, wx, wy);
    // New centre = the point's world pixel minus its offset from the picture centre, so the point
    // lands back on (px, py); with px = AnchoPx/2 the centre becomes the point itself.
    modGeo::PixelMundoALatLon(wx - px + vista.AnchoPx / 2.0, wy - py + vista.AltoPx / 2.0, vista.Zoom,
                              vista.CentroLon, vista.CentroLat);
}

void ZoomVistaEnCentro(VistaMapa& vista, std::int16_t delta) {
    // Only the level changes; the centre's lon/lat stays, which keeps the central point fixed.
    // Example: zoom 17 with delta 3 gives 18.
    vista.Zoom = static_cast<std::int16_t>(std::clamp<int>(vista.Zoom + delta, ZOOM_MINIMO, ZOOM_MAXIMO));
}

void RangoTilesVisibles(const VistaMapa& vista, std::int32_t& tx0, std::int32_t& ty0, std::int32_t& tx1,
                        std::int32_t& ty1, std::int32_t& n) {
    double left = 0, top = 0;
    EsquinaMundo(vista, left, top);
    tx0 = NumeroTile(left);
    ty0 = NumeroTile(top);
    // Inclusive end: a tile starting exactly at the right edge is counted too.
    tx1 = NumeroTile(left + vista.AnchoPx);
    ty1 = NumeroTile(top + vista.AltoPx);
    n = TilesPorLado(vista.Zoom);
}

std::int32_t ColumnaAlmacenada(std::int64_t tx, std::int32_t n) {
    // Guards the modulo against n = 0.
    if (n <= 0) return 0;
    // Works for negatives: tx = -1, n = 4 gives (-1 % 4 + 4) % 4 = 3; the 64-bit tx keeps the
    // addition from overflowing.
    return static_cast<std::int32_t>(((tx % n) + n) % n);
}

void RecorrerTilesVisibles(const VistaMapa& vista, const std::function<void(const TileVisible&)>& visita) {
    double left = 0, top = 0;
    EsquinaMundo(vista, left, top);
    std::int32_t tx0 = 0, ty0 = 0, tx1 = 0, ty1 = 0, n = 0;
    RangoTilesVisibles(vista, tx0, ty0, tx1, ty1, n);
    // 64-bit counters: a range saturated at the 32-bit limit still ends.
    const std::int64_t fila0 = std::max<std::int64_t>(ty0, 0);
    const std::int64_t fila1 = std::min<std::int64_t>(ty1, std::int64_t{n} - 1);
    for (std::int64_t ty = fila0; ty <= fila1; ++ty) {
        // Columns are only wrapped, never clipped, so a picture wider than the world repeats it.
        for (std::int64_t tx = tx0; tx <= tx1; ++tx) {
            TileVisible t;
            t.x = ColumnaAlmacenada(tx, n);
            t.y = static_cast<std::int32_t>(ty);
            // The screen corner uses the unwrapped column, so repeated copies of the world sit
            // side by side.
            t.sx = Pantalla(static_cast<double>(tx) * modGeo::PIXELES_TILE - left);
            t.sy = Pantalla(static_cast<double>(ty) * modGeo::PIXELES_TILE - top);
            visita(t);
        }
    }
}

// ---- drawing --------------------------------------------------------------------------

void PrecargarTexturasVisibles(const VistaMapa& vista) {
    RecorrerTilesVisibles(vista, [&vista](const TileVisible& t) {
        // Only usable cache files reach the decoder; a missing tile leaves its slot to the
        // substitute.
        if (modHTTP::TileEnCache(vista.Zoom, t.x, t.y))
            modOpenGL::ObtenerTexturaTile(modHTTP::RutaTileCache(vista.Zoom, t.x, t.y));
    });
}

void DibujarMapaTiles(const VistaMapa& vista) {
    // Without the map's own context current, nothing is drawn into whichever context is.
    if (!modOpenGL::PrepararViewport(vista.AnchoPx, vista.AltoPx)) return;
    RecorrerTilesVisibles(vista, [&vista](const TileVisible& t) {
        // Look-up only, no decoding; it also marks the texture as recently used, so visible tiles
        // are the last ones evicted.
        const std::uint32_t tex = modOpenGL::BuscarTexturaTile(modHTTP::RutaTileCache(vista.Zoom, t.x, t.y));
        if (tex != 0)
            modOpenGL::DibujarTile(tex, t.sx, t.sy);
        else
            DibujarTileSustituto(vista.Zoom, t.x, t.y, t.sx, t.sy);
    });
}

void DibujarTileSustituto(std::int16_t z, std::int32_t x, std::int32_t y, float sx, float sy) {
    // Searches parents one level at a time and stops at zoom 0 even when fewer than
    // NIVELES_ANCESTRO levels remain.
    for (int k = 1; k <= NIVELES_ANCESTRO && z - k >= 0; ++k) {
        const std::int32_t f = std::int32_t{1} << k;
        const std::uint32_t tex =
            modOpenGL::BuscarTexturaTile(modHTTP::RutaTileCache(static_cast<std::int16_t>(z - k), x / f, y / f));
        if (tex == 0) continue;
        const float s = 1.0f / static_cast<float>(f);
        const float s0 = static_cast<float>(x % f) * s;
        // Example: z = 10, x = 5, y = 3, k = 1 gives parent (9, 2, 1), s = 0.5 and s0 = t0 = 0.5:
        // the parent's lower-right quarter, stretched to 256 pixels.
        const float t0 = static_cast<float>(y % f) * s;
        modOpenGL::DibujarTileParcial(tex, sx, sy, 256.0f, 256.0f, s0, t0, s0 + s, t0 + s);
        // The first ancestor found wins; children are tried only when none is in memory.
        return;
    }
    // From zoom 30 on, doubling the coordinates for the children could overflow 32 bits.
    if (z >= 30) return;
    const std::int64_t hx = 2 * static_cast<std::int64_t>(x), hy = 2 * static_cast<std::int64_t>(y);
    for (int dy = 0; dy <= 1; ++dy) {
        for (int dx = 0; dx <= 1; ++dx) {
            const std::uint32_t tex = modOpenGL::BuscarTexturaTile(modHTTP::RutaTileCache(
                static_cast<std::int16_t>(z + 1), static_cast<std::int32_t>(hx + dx), static_cast<std::int32_t>(hy + dy)));
            // Each child present fills its 128-pixel quadrant; a missing child leaves the frame's
            // gray clear colour.
            if (tex != 0) modOpenGL::DibujarTileParcial(tex, sx + 128.0f * dx, sy + 128.0f * dy, 128.0f, 128.0f, 0, 0, 1, 1);
        }
    }
}

void LiberarTexturasMapa() {
    modOpenGL::LiberarTexturasTiles();
}

}  // namespace modMap
