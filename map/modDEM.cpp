// modDEM, terrain part: Terrarium tiles at zoom 12, the list of decoded tiles and the heights
// read from it. The horizon profile is in modDEM_Horizonte.cpp.
#include "map/modDEM.h"

#include "services/modGDIPlus.h"
#include "map/modDescargas.h"
#include "map/modHTTP.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QThreadPool>

#include <cstring>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace modDEM {
namespace {

// The decoded tiles: entries 0 .. gNumTiles - 1 of gTiles are in use; gTiles.size() is the
// allocated array (0, 8, 16, 32...). gIndice finds an entry by its tile.
std::vector<TileDEM> gTiles;
std::int32_t gNumTiles = 0;
std::int32_t gUltimo = -1;
std::unordered_map<std::int64_t, std::int32_t> gIndice;

// The builds' hold on the tiles: how many live reservations name each tile, and the number of
// the last reservation that named each entry (entries made outside any take the latest number).
std::unordered_map<std::int64_t, std::int32_t> gReservas;
std::unordered_map<std::int64_t, std::uint64_t> gUso;
std::uint64_t gUltimaReserva = 0;

constexpr std::int32_t ANCHO_MUNDO_PX = 1048576;

std::int64_t Clave(std::int32_t tx, std::int32_t ty) {
    return (static_cast<std::int64_t>(tx) << 32) | static_cast<std::uint32_t>(ty);
}

// The entry of a tile when it is in the list, else -1. recordar makes it the entry used last.
std::int32_t BuscarEntrada(std::int32_t tx, std::int32_t ty, bool recordar) {
    if (gUltimo >= 0 && gUltimo < gNumTiles && gTiles[gUltimo].Tx == tx && gTiles[gUltimo].Ty == ty) return gUltimo;
    const auto it = gIndice.find(Clave(tx, ty));
    if (it == gIndice.end()) return -1;
    if (recordar) gUltimo = it->second;
    return it->second;
}

// Appends an entry for the tile (not loaded), growing the array 8, 16, 32...
std::int32_t NuevaEntrada(std::int32_t tx, std::int32_t ty) {
    if (gNumTiles == static_cast<std::int32_t>(gTiles.size())) gTiles.resize(gTiles.empty() ? 8 : gTiles.size() * 2);
    const std::int32_t i = gNumTiles++;
    gTiles[i] = TileDEM{tx, ty, false, {}};
    gIndice[Clave(tx, ty)] = i;
    gUso[Clave(tx, ty)] = gUltimaReserva;
    return i;
}

bool Reservado(std::int64_t clave) {
    return gReservas.count(clave) != 0;
}

// Drops the entries for which soltar(entry) is true, keeping the others in their order.
template <class F>
void QuitarEntradas(F&& soltar) {
    std::int32_t quedan = 0;
    for (std::int32_t i = 0; i < gNumTiles; ++i) {
        const std::int64_t clave = Clave(gTiles[i].Tx, gTiles[i].Ty);
        if (soltar(gTiles[i])) {
            gIndice.erase(clave);
            gUso.erase(clave);
            continue;
        }
        if (quedan != i) gTiles[quedan] = std::move(gTiles[i]);
        gIndice[clave] = quedan++;
    }
    for (std::int32_t i = quedan; i < gNumTiles; ++i) gTiles[i] = TileDEM{};
    gNumTiles = quedan;
    gUltimo = -1;
}

// Room for a new reservation: the entries no build holds are dropped, the least recently
// reserved first, until they are at most MAX_TILES_DEM_MEMORIA less the tiles held.
void AjustarMemoria() {
    const auto libres = static_cast<std::size_t>(std::max<std::int64_t>(
        0, std::int64_t{MAX_TILES_DEM_MEMORIA} - static_cast<std::int64_t>(gReservas.size())));
    std::vector<std::pair<std::uint64_t, std::int64_t>> sueltas;  // (reservation number, tile)
    for (std::int32_t i = 0; i < gNumTiles; ++i) {
        const std::int64_t clave = Clave(gTiles[i].Tx, gTiles[i].Ty);
        if (!Reservado(clave)) sueltas.emplace_back(gUso[clave], clave);
    }
    if (sueltas.size() <= libres) return;
    std::sort(sueltas.begin(), sueltas.end());
    std::unordered_set<std::int64_t> fuera;
    for (std::size_t k = 0; k < sueltas.size() - libres; ++k) fuera.insert(sueltas[k].second);
    QuitarEntradas([&fuera](const TileDEM& t) { return fuera.count(Clave(t.Tx, t.Ty)) != 0; });
}

// The heights of a tile's cached file. A file that is there but is not a 256 x 256 image that
// decodes is deleted, so that the next request downloads it again. Touches no state of the
// module (the image services' decode of a tile keeps none either): any thread may call it.
bool LeerAlturasTile(const QString& ruta, std::vector<float>& alturas) {
    if (!QFileInfo(ruta).isFile()) return false;
    const QImage imagen = modHTTP::DecodificarArchivoTile(ruta, false).convertToFormat(QImage::Format_RGBA8888);
    bool bueno = !imagen.isNull() && imagen.width() == LADO_TILE_DEM && imagen.height() == LADO_TILE_DEM;
    if (bueno) {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(LADO_TILE_DEM) * LADO_TILE_DEM * 4);
        for (int y = 0; y < LADO_TILE_DEM; ++y)
            std::memcpy(rgba.data() + static_cast<std::size_t>(y) * LADO_TILE_DEM * 4, imagen.constScanLine(y),
                        static_cast<std::size_t>(LADO_TILE_DEM) * 4);
        bueno = DecodificarTerrarium(rgba, LADO_TILE_DEM, LADO_TILE_DEM, alturas);
    }
    if (!bueno) {
        alturas.clear();
        QFile::remove(ruta);
    }
    return bueno;
}

// Entry i takes the heights read (decoded), or is left empty.
void PonerAlturas(std::int32_t i, bool cargado, std::vector<float>&& alturas) {
    TileDEM& tile = gTiles[i];
    tile.Cargado = cargado;
    tile.Alturas = cargado ? std::move(alturas) : std::vector<float>{};
}

// Decodes the cached file of a tile into entry i (see LeerAlturasTile).
bool DecodificarArchivoTile(std::int32_t i, std::int32_t tx, std::int32_t ty) {
    PonerAlturas(i, false, {});
    if (modGDIPlus::TokenGDIP == 0) return false;  // no image services: nothing can be judged
    std::vector<float> alturas;
    if (!LeerAlturasTile(modHTTP::RutaTileDEM(ZOOM_DEM, tx, ty), alturas)) return false;
    PonerAlturas(i, true, std::move(alturas));
    return true;
}

// A pixel's column wrapped into the world and its row clamped to it.
void NormalizarPixel(std::int64_t& px, std::int64_t& py) {
    px %= ANCHO_MUNDO_PX;
    if (px < 0) px += ANCHO_MUNDO_PX;
    py = std::clamp<std::int64_t>(py, 0, ANCHO_MUNDO_PX - 1);
}

// Height of a pixel from the tiles in memory; false when its tile is not decoded.
bool PixelEnMemoria(std::int64_t px, std::int64_t py, float& h) {
    NormalizarPixel(px, py);
    const std::int32_t i = BuscarEntrada(static_cast<std::int32_t>(px >> 8), static_cast<std::int32_t>(py >> 8), true);
    if (i < 0 || !gTiles[i].Cargado) return false;
    h = gTiles[i].Altura(static_cast<std::int32_t>(px & 255), static_cast<std::int32_t>(py & 255));
    return true;
}

// The pixel at the upper left of the four around a point, and the point's offsets from it.
struct Celda {
    std::int64_t px = 0, py = 0;
    double tx = 0, ty = 0;
};

// The cell of a world pixel (x, y) at zoom 12.
bool CeldaDePixel(double x, double y, Celda& celda) {
    const double fx = x - 0.5, fy = y - 0.5;
    if (!(std::abs(fx) < 1e15 && std::abs(fy) < 1e15)) return false;
    const double bx = std::floor(fx), by = std::floor(fy);
    celda = Celda{static_cast<std::int64_t>(bx), static_cast<std::int64_t>(by), fx - bx, fy - by};
    return true;
}

bool CeldaDe(double lat, double lon, Celda& celda) {
    double x = 0, y = 0;
    LatLonAPixelDEM(lon, lat, x, y);
    return CeldaDePixel(x, y, celda);
}

// World y at zoom 12 of latitudes on a grid of 1e-4 degree, blended linearly in between (the
// error stays below 1e-6 pixel): a horizon asks for half a million latitudes, all within half a
// degree of the observer's, and the logarithm of each would cost more than its pixels.
class TablaYMercator {
public:
    static constexpr double PASO = 1e-4;      // degrees
    static constexpr double MARGEN = 0.5;     // degrees kept beyond the latitudes asked for
    static constexpr double TRAMO_MAXIMO = 10.0;

    bool Cubre(double latMin, double latMax) const {
        return !y_.empty() && latMin >= lat0_ && latMax <= lat0_ + (static_cast<double>(y_.size()) - 2) * PASO;
    }
    void Preparar(double latMin, double latMax) {
        lat0_ = std::floor((latMin - MARGEN) / PASO) * PASO;
        const auto n = static_cast<std::size_t>(std::ceil((latMax + MARGEN - lat0_) / PASO)) + 2;
        y_.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            double x = 0;
            LatLonAPixelDEM(0.0, lat0_ + static_cast<double>(i) * PASO, x, y_[i]);
        }
    }
    double Y(double lat) const {
        const double p = (lat - lat0_) / PASO;
        const auto i = static_cast<std::size_t>(p);
        return y_[i] + (y_[i + 1] - y_[i]) * (p - static_cast<double>(i));
    }

private:
    double lat0_ = 0;
    std::vector<double> y_;
};

TablaYMercator gTablaY;

double Mezclar(const Celda& c, double h00, double h10, double h01, double h11) {
    const double arriba = h00 + (h10 - h00) * c.tx;
    const double abajo = h01 + (h11 - h01) * c.tx;
    return arriba + (abajo - arriba) * c.ty;
}

// The bilinear blend of the four pixels around a point, each given by altura(px, py), asked
// in the order (px, py), (px + 1, py), (px, py + 1), (px + 1, py + 1).
template <class F>
double Bilineal(const Celda& c, F&& altura) {
    const double h00 = altura(c.px, c.py);
    const double h10 = altura(c.px + 1, c.py);
    const double h01 = altura(c.px, c.py + 1);
    const double h11 = altura(c.px + 1, c.py + 1);
    return Mezclar(c, h00, h10, h01, h11);
}

template <class F>
double Bilineal(double lat, double lon, F&& altura) {
    Celda c;
    return CeldaDe(lat, lon, c) ? Bilineal(c, altura) : 0.0;
}

bool CoordenadaFinita(double lat, double lon) {
    return std::isfinite(lat) && std::isfinite(lon);
}

}  // namespace

// ---- projection -----------------------------------------------------------------------

void LatLonAPixelDEM(double lon, double lat, double& x, double& y) {
    lat = std::clamp(lat, -LATITUD_LIMITE_DEM, LATITUD_LIMITE_DEM);
    const double fi = lat * PI / 180.0;
    x = (lon + 180.0) / 360.0 * ANCHO_MUNDO_DEM;
    // ln(tan fi + 1 / cos fi), written as artanh(sin fi): the same value with one
    // trigonometric call instead of two (the horizon asks for it half a million times).
    const double s = std::sin(fi);
    y = (1.0 - 0.5 * std::log((1.0 + s) / (1.0 - s)) / PI) / 2.0 * ANCHO_MUNDO_DEM;
}

void PixelDEMALatLon(double x, double y, double& lon, double& lat) {
    lon = x / ANCHO_MUNDO_DEM * 360.0 - 180.0;
    const double n = (1.0 - 2.0 * y / ANCHO_MUNDO_DEM) * PI;
    lat = std::atan((std::exp(n) - std::exp(-n)) / 2.0) * 180.0 / PI;
}

// ---- decoding -------------------------------------------------------------------------

float AlturaTerrarium(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<float>(r * 256.0 + g + b / 256.0 - 32768.0);
}

bool DecodificarTerrarium(const std::vector<std::uint8_t>& rgba, int ancho, int alto, std::vector<float>& alturas) {
    constexpr std::size_t pixeles = LADO_TILE_DEM * LADO_TILE_DEM;
    if (ancho != LADO_TILE_DEM || alto != LADO_TILE_DEM || rgba.size() < pixeles * 4) return false;
    alturas.resize(pixeles);
    for (std::size_t i = 0; i < pixeles; ++i)
        alturas[i] = AlturaTerrarium(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]);
    return true;
}

// ---- terrain tiles in memory ----------------------------------------------------------

std::int32_t IndiceTileDEM(std::int32_t tx, std::int32_t ty) {
    std::int32_t i = BuscarEntrada(tx, ty, true);
    if (i >= 0) return i;
    i = NuevaEntrada(tx, ty);
    gTiles[i].Cargado = CargarTileDEM(i, tx, ty);
    gUltimo = i;
    return i;
}

bool CargarTileDEM(std::int32_t indice, std::int32_t tx, std::int32_t ty) {
    if (indice < 0 || indice >= gNumTiles) return false;
    if (!modHTTP::ObtenerTileDEM(ZOOM_DEM, tx, ty)) {
        gTiles[indice].Cargado = false;
        gTiles[indice].Alturas.clear();
        return false;
    }
    return DecodificarArchivoTile(indice, tx, ty);
}

float AlturaPixelDEM(std::int32_t px, std::int32_t py) {
    std::int64_t x = px, y = py;
    NormalizarPixel(x, y);
    const std::int32_t i = IndiceTileDEM(static_cast<std::int32_t>(x >> 8), static_cast<std::int32_t>(y >> 8));
    if (!gTiles[i].Cargado) return 0.0f;
    return gTiles[i].Altura(static_cast<std::int32_t>(x & 255), static_cast<std::int32_t>(y & 255));
}

double AlturaBilineal(double lat, double lon) {
    if (!CoordenadaFinita(lat, lon)) return 0.0;
    return Bilineal(lat, lon, [](std::int64_t px, std::int64_t py) {
        NormalizarPixel(px, py);
        return static_cast<double>(AlturaPixelDEM(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py)));
    });
}

namespace {

// The four pixels of a cell when they share one decoded tile: a pointer to the upper left one.
// Null, with lento set, when they straddle tiles; null alone when their tile is not decoded.
const float* CuatroPixeles(const Celda& c, bool& lento) {
    lento = false;
    std::int64_t px = c.px, py = c.py;
    NormalizarPixel(px, py);
    if (py != c.py || (px & 255) == 255 || (py & 255) == 255) {
        lento = true;
        return nullptr;
    }
    const std::int32_t i = BuscarEntrada(static_cast<std::int32_t>(px >> 8), static_cast<std::int32_t>(py >> 8), true);
    if (i < 0 || !gTiles[i].Cargado) return nullptr;
    return gTiles[i].Alturas.data() + (py & 255) * LADO_TILE_DEM + (px & 255);
}

double AlturaLentaEnMemoria(const Celda& c) {
    return Bilineal(c, [](std::int64_t qx, std::int64_t qy) {
        float h = 0.0f;
        return PixelEnMemoria(qx, qy, h) ? static_cast<double>(h) : 0.0;
    });
}

double MezclarCuatro(const Celda& c, const float* h) {
    return Mezclar(c, h[0], h[1], h[LADO_TILE_DEM], h[LADO_TILE_DEM + 1]);
}

double AlturaDeCelda(const Celda& c) {
    bool lento = false;
    const float* h = CuatroPixeles(c, lento);
    if (lento) return AlturaLentaEnMemoria(c);
    return h ? MezclarCuatro(c, h) : 0.0;
}

}  // namespace

double AlturaEnMemoria(double lat, double lon) {
    Celda c;
    if (!CoordenadaFinita(lat, lon) || !CeldaDe(lat, lon, c)) return 0.0;
    return AlturaDeCelda(c);
}

void AlturasEnMemoria(const double* lats, const double* lons, int n, double* alturas) {
    double latMin = HUGE_VAL, latMax = -HUGE_VAL;
    for (int k = 0; k < n; ++k)
        if (std::isfinite(lats[k])) {
            latMin = std::min(latMin, lats[k]);
            latMax = std::max(latMax, lats[k]);
        }
    const bool tabla = latMax - latMin <= TablaYMercator::TRAMO_MAXIMO;
    if (tabla && !gTablaY.Cubre(latMin, latMax)) gTablaY.Preparar(latMin, latMax);

    // In batches: every cell's pixels asked of the memory first, then blended.
    constexpr int LOTE = 64;
    Celda celdas[LOTE];
    const float* pixeles[LOTE];
    bool validas[LOTE], lentas[LOTE];
    for (int base = 0; base < n; base += LOTE) {
        const int m = std::min(LOTE, n - base);
        for (int k = 0; k < m; ++k) {
            const double lat = lats[base + k], lon = lons[base + k];
            pixeles[k] = nullptr;
            lentas[k] = false;
            validas[k] = CoordenadaFinita(lat, lon) &&
                         (tabla ? CeldaDePixel((lon + 180.0) / 360.0 * ANCHO_MUNDO_DEM, gTablaY.Y(lat), celdas[k])
                                : CeldaDe(lat, lon, celdas[k]));
            if (!validas[k]) continue;
            pixeles[k] = CuatroPixeles(celdas[k], lentas[k]);
            if (pixeles[k]) {
                __builtin_prefetch(pixeles[k]);
                __builtin_prefetch(pixeles[k] + LADO_TILE_DEM);
            }
        }
        for (int k = 0; k < m; ++k) {
            if (!validas[k])
                alturas[base + k] = 0.0;
            else if (lentas[k])
                alturas[base + k] = AlturaLentaEnMemoria(celdas[k]);
            else
                alturas[base + k] = pixeles[k] ? MezclarCuatro(celdas[k], pixeles[k]) : 0.0;
        }
    }
}

double AlturaSiCargada(double lat, double lon) {
    if (!CoordenadaFinita(lat, lon)) return 0.0;
    double x = 0, y = 0;
    LatLonAPixelDEM(lon, lat, x, y);
    const auto px = static_cast<std::int64_t>(std::floor(x - 0.5));
    const auto py = static_cast<std::int64_t>(std::floor(y - 0.5));
    const auto tx = static_cast<std::int32_t>(px / LADO_TILE_DEM);  // quotient toward zero, as found
    const auto ty = static_cast<std::int32_t>(py / LADO_TILE_DEM);
    const std::int32_t i = BuscarEntrada(tx, ty, false);
    if (i < 0 || !gTiles[i].Cargado) return 0.0;
    const TileDEM& propio = gTiles[i];
    return Bilineal(lat, lon, [&propio](std::int64_t qx, std::int64_t qy) {
        float h = 0.0f;
        if (PixelEnMemoria(qx, qy, h)) return static_cast<double>(h);
        // The neighbour is not in memory: the nearest pixel of the point's own tile.
        const auto c = std::clamp<std::int64_t>(qx - std::int64_t{propio.Tx} * LADO_TILE_DEM, 0, LADO_TILE_DEM - 1);
        const auto f = std::clamp<std::int64_t>(qy - std::int64_t{propio.Ty} * LADO_TILE_DEM, 0, LADO_TILE_DEM - 1);
        return static_cast<double>(propio.Altura(static_cast<std::int32_t>(c), static_cast<std::int32_t>(f)));
    });
}

void LiberarTilesDEM() {
    if (!gReservas.empty()) {
        // A build still running keeps its tiles.
        QuitarEntradas([](const TileDEM& t) { return !Reservado(Clave(t.Tx, t.Ty)); });
        return;
    }
    std::vector<TileDEM>().swap(gTiles);
    gIndice.clear();
    gUso.clear();
    gUltimaReserva = 0;
    gNumTiles = 0;
    gUltimo = -1;
}

std::int32_t NumTilesDEM() {
    return gNumTiles;
}

std::int32_t CapacidadTilesDEM() {
    return static_cast<std::int32_t>(gTiles.size());
}

std::int32_t UltimoTileDEM() {
    return gUltimo;
}

const TileDEM& TileDEMEn(std::int32_t indice) {
    return gTiles.at(static_cast<std::size_t>(indice));
}

bool DecodificarTileDEMDeDisco(std::int32_t tx, std::int32_t ty) {
    std::int32_t i = BuscarEntrada(tx, ty, false);
    if (i >= 0 && gTiles[i].Cargado) return true;
    if (i < 0) i = NuevaEntrada(tx, ty);
    return DecodificarArchivoTile(i, tx, ty);
}

// ---- zones ----------------------------------------------------------------------------

std::int32_t ListaTilesDEMZona(double lat, double lon, double radioM, std::vector<std::int32_t>& txs,
                               std::vector<std::int32_t>& tys) {
    txs.clear();
    tys.clear();
    if (!CoordenadaFinita(lat, lon) || !std::isfinite(radioM) || radioM < 0) return 0;
    const double c = std::max(std::cos(lat * PI / 180.0), 1e-6);
    const double dLat = radioM / METROS_POR_GRADO;
    const double dLon = radioM / (c * METROS_POR_GRADO);
    double xa = 0, ya = 0, xb = 0, yb = 0;
    LatLonAPixelDEM(lon - dLon, lat + dLat, xa, ya);
    LatLonAPixelDEM(lon + dLon, lat - dLat, xb, yb);
    if (!std::isfinite(xa) || !std::isfinite(xb)) return 0;
    std::int64_t tx0 = static_cast<std::int64_t>(std::floor(xa / LADO_TILE_DEM));
    std::int64_t tx1 = static_cast<std::int64_t>(std::floor(xb / LADO_TILE_DEM));
    const auto ty0 = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(ya / LADO_TILE_DEM)), 0);
    const auto ty1 = std::min<std::int64_t>(static_cast<std::int64_t>(std::floor(yb / LADO_TILE_DEM)), TILES_POR_EJE_DEM - 1);
    if (tx1 - tx0 + 1 > TILES_POR_EJE_DEM) {
        // Wider than the world: each column once, centred on the observer's.
        double xo = 0, yo = 0;
        LatLonAPixelDEM(lon, lat, xo, yo);
        tx0 = static_cast<std::int64_t>(std::floor(xo / LADO_TILE_DEM)) - TILES_POR_EJE_DEM / 2;
        tx1 = tx0 + TILES_POR_EJE_DEM - 1;
    }
    const double limite = radioM + MARGEN_ZONA_M;
    for (std::int64_t ty = ty0; ty <= ty1; ++ty) {
        for (std::int64_t tx = tx0; tx <= tx1; ++tx) {
            double lonC = 0, latC = 0;
            PixelDEMALatLon((static_cast<double>(tx) + 0.5) * LADO_TILE_DEM, (static_cast<double>(ty) + 0.5) * LADO_TILE_DEM,
                            lonC, latC);
            const double norte = (latC - lat) * METROS_POR_GRADO;
            const double este = (lonC - lon) * METROS_POR_GRADO * c;
            if (std::sqrt(norte * norte + este * este) > limite) continue;
            txs.push_back(static_cast<std::int32_t>(((tx % TILES_POR_EJE_DEM) + TILES_POR_EJE_DEM) % TILES_POR_EJE_DEM));
            tys.push_back(static_cast<std::int32_t>(ty));
        }
    }
    return static_cast<std::int32_t>(txs.size());
}

// ---- the tiles of a build ---------------------------------------------------------------

ReservaZonaDEM::~ReservaZonaDEM() {
    Soltar();
}

void ReservaZonaDEM::Reservar(double lat, double lon, double radioM) {
    Soltar();
    std::vector<std::int32_t> txs, tys;
    const std::int32_t n = ListaTilesDEMZona(lat, lon, radioM, txs, tys);
    ++gUltimaReserva;
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int64_t clave = Clave(txs[k], tys[k]);
        claves_.push_back(clave);
        ++gReservas[clave];
        if (gIndice.count(clave) != 0) gUso[clave] = gUltimaReserva;
    }
    AjustarMemoria();
}

void ReservaZonaDEM::Soltar() {
    for (const std::int64_t clave : claves_) {
        const auto it = gReservas.find(clave);
        if (it != gReservas.end() && --it->second <= 0) gReservas.erase(it);
    }
    claves_.clear();
}

std::int32_t DecodificarZonaDEM(double lat, double lon, double radioM) {
    std::vector<std::int32_t> txs, tys;
    const std::int32_t n = ListaTilesDEMZona(lat, lon, radioM, txs, tys);
    std::int32_t faltan = 0;
    for (std::int32_t k = 0; k < n; ++k)
        if (!DecodificarTileDEMDeDisco(txs[k], tys[k])) ++faltan;
    return faltan;
}

ConjuntoTiles TilesFallidosRecientes(double lat, double lon, double radioM) {
    std::vector<std::int32_t> txs, tys;
    const std::int32_t n = ListaTilesDEMZona(lat, lon, radioM, txs, tys);
    ConjuntoTiles recientes;
    for (std::int32_t k = 0; k < n; ++k)
        if (!modHTTP::TileDEMEnCache(ZOOM_DEM, txs[k], tys[k]) &&
            modDescargas::TileFallidoReciente(modHTTP::RutaTileDEM(ZOOM_DEM, txs[k], tys[k])))
            recientes.insert({txs[k], tys[k]});
    return recientes;
}

bool ObtenerTileDEMRecordando(std::int32_t tx, std::int32_t ty, ConjuntoTiles& fallidos) {
    if (fallidos.count({tx, ty}) != 0) return false;
    if (modHTTP::ObtenerTileDEM(ZOOM_DEM, tx, ty)) return true;
    fallidos.insert({tx, ty});
    return false;
}

namespace {

// The tiles of a batch it did not bring: remembered in memoria, and each refused or unanswered one
// noted as a failed map tile is (it waits as long before it is asked for again by a build that
// keeps that wait), unless a stop cut the batch short. Returns how many.
std::int32_t AnotarNoObtenidos(const std::vector<modHTTP::TileLote>& lote, const std::vector<bool>& bien, bool detenida,
                               ConjuntoTiles& memoria) {
    std::int32_t faltan = 0;
    for (std::size_t k = 0; k < lote.size(); ++k) {
        if (k < bien.size() && bien[k]) continue;
        memoria.insert({lote[k].x, lote[k].y});
        if (!detenida) modDescargas::AnotarFallo(modHTTP::RutaTileDEM(ZOOM_DEM, lote[k].x, lote[k].y));
        ++faltan;
    }
    return faltan;
}

}  // namespace

namespace {

// The tiles of a zone to ask for: every one not in memoria (failed earlier in the job), those
// counted at once as done and missing.
struct ZonaAPedir {
    std::int32_t n = 0;                     // tiles of the zone
    std::int32_t saltados = 0;              // in memoria: not asked for again
    std::vector<modHTTP::TileLote> lote;    // the others, in the zone's order
};

ZonaAPedir TilesAPedir(double lat, double lon, double radioM, const ConjuntoTiles& memoria,
                       const std::function<void(std::int32_t k, std::int32_t n)>& progreso) {
    std::vector<std::int32_t> txs, tys;
    ZonaAPedir zona;
    zona.n = ListaTilesDEMZona(lat, lon, radioM, txs, tys);
    for (std::int32_t k = 0; k < zona.n; ++k) {
        if (memoria.count({txs[k], tys[k]}) != 0) {
            ++zona.saltados;
            if (progreso) progreso(zona.saltados, zona.n);
        } else {
            zona.lote.push_back({txs[k], tys[k]});
        }
    }
    return zona;
}

}  // namespace

std::int32_t DescargarTilesDEMZona(double lat, double lon, double radioM, ConjuntoTiles* fallidos,
                                   const std::function<void(std::int32_t k, std::int32_t n)>& progreso,
                                   const std::atomic<bool>* detener) {
    ConjuntoTiles propios;
    ConjuntoTiles& memoria = fallidos ? *fallidos : propios;
    const ZonaAPedir zona = TilesAPedir(lat, lon, radioM, memoria, progreso);
    std::function<void(std::int32_t)> alTerminarTile;
    if (progreso)
        alTerminarTile = [&progreso, &zona](std::int32_t hechos) { progreso(zona.saltados + hechos, zona.n); };
    const std::vector<bool> bien = modHTTP::DescargarLote(modHTTP::Fuente::Dem, ZOOM_DEM, zona.lote, detener, alTerminarTile);
    const bool detenida = (detener != nullptr && *detener) || modHTTP::DescargasDetenidas() || !modHTTP::SesionAbierta();
    return zona.saltados + AnotarNoObtenidos(zona.lote, bien, detenida, memoria);
}

std::unique_ptr<modHTTP::LoteEnCurso> IniciarTilesDEMZona(double lat, double lon, double radioM, ConjuntoTiles* fallidos,
                                                          std::function<void(const FinZonaDEM& fin)> alAcabar,
                                                          std::function<void(std::int32_t k, std::int32_t n)> progreso) {
    // Without the caller's set the failures are remembered for the batch only.
    std::shared_ptr<ConjuntoTiles> propios = fallidos ? nullptr : std::make_shared<ConjuntoTiles>();
    ConjuntoTiles* memoria = fallidos ? fallidos : propios.get();
    auto zona = std::make_shared<const ZonaAPedir>(TilesAPedir(lat, lon, radioM, *memoria, progreso));
    std::function<void(std::int32_t)> alTerminarTile;
    if (progreso)
        alTerminarTile = [progreso = std::move(progreso), zona](std::int32_t hechos) {
            progreso(zona->saltados + hechos, zona->n);
        };
    return modHTTP::IniciarLote(
        modHTTP::Fuente::Dem, ZOOM_DEM, zona->lote,
        [alAcabar = std::move(alAcabar), zona, memoria, propios](const modHTTP::FinLote& fin) {
            const std::int32_t faltan = zona->saltados + AnotarNoObtenidos(zona->lote, fin.bien, fin.detenido, *memoria);
            alAcabar(FinZonaDEM{faltan, fin.detenido});
        },
        std::move(alTerminarTile));
}

// ---- a zone prepared without waiting ----------------------------------------------------

// What the reading thread gives back of one tile.
struct PreparacionZonaDEM::AlturasLeidas {
    std::int32_t tx = 0, ty = 0;
    bool cargado = false;
    std::vector<float> alturas;
};

namespace {

// A tile to read: its place and its cached file (the path taken on the calling thread).
struct TileALeer {
    std::int32_t tx = 0, ty = 0;
    QString ruta;
};

// The zone's tiles whose entry is missing or not decoded.
std::vector<TileALeer> TilesSinLeer(double lat, double lon, double radioM) {
    std::vector<std::int32_t> txs, tys;
    const std::int32_t n = ListaTilesDEMZona(lat, lon, radioM, txs, tys);
    std::vector<TileALeer> leer;
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t i = BuscarEntrada(txs[k], tys[k], false);
        if (i < 0 || !gTiles[i].Cargado)
            leer.push_back({txs[k], tys[k], modHTTP::RutaTileDEM(ZOOM_DEM, txs[k], tys[k])});
    }
    return leer;
}

std::int32_t ContarSinLeer(double lat, double lon, double radioM) {
    std::vector<std::int32_t> txs, tys;
    const std::int32_t n = ListaTilesDEMZona(lat, lon, radioM, txs, tys);
    std::int32_t faltan = 0;
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t i = BuscarEntrada(txs[k], tys[k], false);
        if (i < 0 || !gTiles[i].Cargado) ++faltan;
    }
    return faltan;
}

// What the reading thread shares with the preparation: whom to hand its heights to, under the
// mutex, so that once the preparation has gone (destino null) nothing more is posted to it.
struct LecturaCompartida {
    QMutex mutex;
    PreparacionZonaDEM* destino = nullptr;
    std::atomic<bool> cancelada{false};
};

}  // namespace

struct PreparacionZonaDEM::Datos {
    double lat = 0, lon = 0, radio = 0;
    ReservaZonaDEM reserva;
    std::vector<modHTTP::TileLote> pedidos;
    std::unique_ptr<modHTTP::LoteEnCurso> lote;
    std::shared_ptr<LecturaCompartida> lectura = std::make_shared<LecturaCompartida>();
    std::function<void(std::int32_t)> listo;
};

PreparacionZonaDEM::PreparacionZonaDEM(double lat, double lon, double radioM,
                                       std::function<void(std::int32_t faltan)> listo)
    : d_(std::make_unique<Datos>()) {
    d_->lat = lat;
    d_->lon = lon;
    d_->radio = radioM;
    d_->listo = std::move(listo);
    d_->lectura->destino = this;
    d_->reserva.Reservar(lat, lon, radioM);
    // Failed lately: not asked for (they count as missing when read).
    const ConjuntoTiles recientes = TilesFallidosRecientes(lat, lon, radioM);
    std::vector<std::int32_t> txs, tys;
    const std::int32_t n = ListaTilesDEMZona(lat, lon, radioM, txs, tys);
    for (std::int32_t k = 0; k < n; ++k)
        if (recientes.count({txs[k], tys[k]}) == 0) d_->pedidos.push_back({txs[k], tys[k]});
    d_->lote = modHTTP::IniciarLote(modHTTP::Fuente::Dem, ZOOM_DEM, d_->pedidos,
                                    [this](const modHTTP::FinLote& fin) { AlDescargar(fin); });
}

PreparacionZonaDEM::~PreparacionZonaDEM() {
    // The batch stops now; the reading thread stops at its next tile and posts nothing here.
    d_->lote.reset();
    LecturaCompartida& lectura = *d_->lectura;
    QMutexLocker bloqueo(&lectura.mutex);
    lectura.destino = nullptr;
    lectura.cancelada.store(true);
}

void PreparacionZonaDEM::AlDescargar(const modHTTP::FinLote& fin) {
    ConjuntoTiles fallidos;
    AnotarNoObtenidos(d_->pedidos, fin.bien, fin.detenido, fallidos);
    // The files are read and decoded on a worker thread, from what it is handed only; the
    // heights come back to this thread, which alone touches the list of tiles.
    std::vector<TileALeer> leer = TilesSinLeer(d_->lat, d_->lon, d_->radio);
    const bool servicios = modGDIPlus::TokenGDIP != 0;  // without them nothing can be judged
    QThreadPool::globalInstance()->start([compartida = d_->lectura, leer = std::move(leer), servicios] {
        auto leidas = std::make_shared<std::vector<AlturasLeidas>>();
        for (const TileALeer& t : leer) {
            if (compartida->cancelada) return;
            AlturasLeidas a{t.tx, t.ty, false, {}};
            a.cargado = servicios && LeerAlturasTile(t.ruta, a.alturas);
            leidas->push_back(std::move(a));
        }
        QMutexLocker bloqueo(&compartida->mutex);
        if (PreparacionZonaDEM* destino = compartida->destino)
            QMetaObject::invokeMethod(destino, [destino, leidas] { destino->AlLeer(std::move(*leidas)); },
                                      Qt::QueuedConnection);
    });
}

void PreparacionZonaDEM::AlLeer(std::vector<AlturasLeidas>&& leidas) {
    for (AlturasLeidas& a : leidas) {
        std::int32_t i = BuscarEntrada(a.tx, a.ty, false);
        if (i >= 0 && gTiles[i].Cargado) continue;  // decoded meanwhile by another build
        if (i < 0) i = NuevaEntrada(a.tx, a.ty);
        PonerAlturas(i, a.cargado, std::move(a.alturas));
    }
    const std::int32_t faltan = ContarSinLeer(d_->lat, d_->lon, d_->radio);
    d_->listo(faltan);  // last: it may let this object go (with deleteLater)
}

}  // namespace modDEM
