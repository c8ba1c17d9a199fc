// modDEM: terrain heights from Terrarium elevation tiles, and the real-horizon profile built from
// them.
//
// Terrain is always read at zoom 12 of the Web Mercator pyramid: W = 2^12 x 256 = 1,048,576
// pixels a side; pixel (px, py) lies in tile (px div 256, py div 256). A Terrarium pixel with
// bytes R, G, B stands for R x 256 + G + B / 256 - 32768 metres.
//
// Life of a terrain tile: asked for (a height in it, or the zone of a build: a horizon or the 3D
// view's terrain) -> its file fetched into the disk cache (a zone six at a time on the download
// session's thread: the 3D view's and the horizon progress window's without any wait,
// PreparacionZonaDEM and IniciarTilesDEMZona; the horizon computation's own while its thread's
// event loop runs; a single height's tile blocking) unless the caller only
// reads the disk -> an entry in the list, decoded into 256 x 256 heights (Cargado) or left empty
// when it cannot be, counting as 0 m and not tried again by single heights (the 3D view's tiles
// are read and decoded on a worker thread and put into the list on the user-interface thread,
// which alone touches the list) -> tried again, from the disk, by the next build whose zone holds
// it; a download that failed is not asked for again by the 3D view's builds before the wait of a
// failed map tile (modDescargas::ESPERA_FALLIDO_MS), and a fetch stopped (the view closed, the
// program ending) notes no failure -> forgotten by LiberarTilesDEM at the end of a horizon
// computation, or dropped, least recently reserved first, when a new build needs room beyond
// MAX_TILES_DEM_MEMORIA; a build's own tiles are held (ReservaZonaDEM) until it ends, from
// before its tiles are fetched. The list is module state, used by the horizon and by the 3D view.
//
// Life of the horizon profile: none at start -> CalcularHorizonte loads it from its file
// "h_<lat>_<lon>.dat" in the cache folder "horizonte", or computes it (720 azimuths, 666
// samples each, up to 50 km) from the zone's tiles, which it fetches first, only when every tile
// of the zone was had, and writes the file -> it stays loaded, for one position, until the next
// CalcularHorizonte; HorizonteVigente tells whether it belongs to a position. The engine's rise
// and set scan reads it through AlturaHorizonte (the hook is set when a profile is loaded).
#pragma once

#include "engine/modAstro.h"
#include "map/modHTTP.h"

#include <QObject>
#include <QString>
#include <QStringView>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace modDEM {

// ---- constants ------------------------------------------------------------------------

using modAstro::PI;  // radians of a half turn, defined once in the engine
inline constexpr std::int16_t ZOOM_DEM = 12;
inline constexpr std::int32_t LADO_TILE_DEM = 256;             // pixels a side
inline constexpr std::int32_t TILES_POR_EJE_DEM = 4096;        // 2^12
inline constexpr double ANCHO_MUNDO_DEM = 1048576.0;           // W, pixels a side at zoom 12
inline constexpr double LATITUD_LIMITE_DEM = 85.05112878;      // degrees, Mercator edge
inline constexpr double METROS_POR_GRADO = 111320.0;           // metres per degree of latitude
inline constexpr double MARGEN_ZONA_M = 10000.0;               // zone circle beyond the radius, m
inline constexpr double RADIO_HORIZONTE_M = 50000.0;           // zone and reach of the horizon, m
inline constexpr double RADIO_VISTA3D_M = 22300.0;             // zone of the 3D horizon view, m
// Decoded tiles kept (256 KiB each) besides those the running builds hold: a new build drops the
// least recently reserved beyond it; a build's own zone is never cut, whatever its size.
inline constexpr std::int32_t MAX_TILES_DEM_MEMORIA = 128;

inline constexpr int AZIMUTS_HORIZONTE = 720;                  // one every 0.5 degree
inline constexpr double ALTURA_OJO_M = 1.6;                    // eye above the ground, m
inline constexpr double PRIMER_PASO_M = 15.0;                  // first sample and base step, m
inline constexpr double CRECIMIENTO_PASO = 0.004;              // step growth per metre of distance
inline constexpr double LATITUD_MAXIMA_HORIZONTE = 85.0;       // degrees; beyond it no real horizon
inline constexpr char FIRMA_HORIZONTE[] = "ZIZIVOZE2";         // first line of a profile file
inline constexpr std::int64_t MAX_BYTES_ARCHIVO_HORIZONTE = 1 << 20;  // bytes of a profile file read, 50 x what is written

// ---- records --------------------------------------------------------------------------

// One decoded terrain tile.
struct TileDEM {
    std::int32_t Tx = 0;          // column at zoom 12
    std::int32_t Ty = 0;          // row at zoom 12
    bool Cargado = false;         // the heights were decoded
    std::vector<float> Alturas;   // metres, row by row: (columna, fila) at fila x 256 + columna; empty unless Cargado

    float Altura(std::int32_t columna, std::int32_t fila) const { return Alturas[fila * LADO_TILE_DEM + columna]; }
};

// Tiles of one job, as (column, row) at zoom 12.
using ConjuntoTiles = std::set<std::pair<std::int32_t, std::int32_t>>;

// The horizon profile of one position.
struct PerfilHorizonte {
    std::array<double, AZIMUTS_HORIZONTE> AlturasHorizonte{};  // degrees, at azimuth index x 0.5 deg
    bool HorizonteCargado = false;                            // a profile is loaded
    double HorizonteLat = 0;                                  // degrees, the position it was asked for
    double HorizonteLon = 0;
};

// A ground height in metres at (lat, lon) in degrees.
using FuncionAltura = std::function<double(double lat, double lon)>;
// The ground heights of n points at once: alturas[k] at (lats[k], lons[k]).
using FuncionAlturas = std::function<void(const double* lats, const double* lons, int n, double* alturas)>;

// ---- projection -----------------------------------------------------------------------

// World pixel at zoom 12 (longitude first; latitude clamped to the Mercator edge, longitude
// not wrapped).
void LatLonAPixelDEM(double lon, double lat, double& x, double& y);
void PixelDEMALatLon(double x, double y, double& lon, double& lat);

// ---- decoding -------------------------------------------------------------------------

float AlturaTerrarium(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// RGBA bytes (rows top to bottom, 4 per pixel) of a 256 x 256 image into 65,536 heights; false,
// alturas untouched, for any other size or a short buffer.
bool DecodificarTerrarium(const std::vector<std::uint8_t>& rgba, int ancho, int alto, std::vector<float>& alturas);

// ---- terrain tiles in memory ----------------------------------------------------------

// Height of one pixel (the column wraps, the row is clamped), loading its tile on demand.
float AlturaPixelDEM(std::int32_t px, std::int32_t py);
// Index of the tile's entry, created and loaded (downloading when missing) on demand.
std::int32_t IndiceTileDEM(std::int32_t tx, std::int32_t ty);
// Obtains (downloading when missing) and decodes one tile into its entry.
bool CargarTileDEM(std::int32_t indice, std::int32_t tx, std::int32_t ty);
// Bilinear ground height (a pixel's height belongs to its centre); loads and downloads tiles as
// needed; tiles that cannot be had count as 0 m.
double AlturaBilineal(double lat, double lon);
// The ground height when the point's tile is already decoded, else 0. Never reads the disk or
// the network: a neighbouring tile that is not in memory lends the nearest pixel of the point's
// own tile.
double AlturaSiCargada(double lat, double lon);
// Bilinear height from the tiles in memory only; pixels of tiles not in memory (or not decoded)
// count as 0 m. What the horizon samples.
double AlturaEnMemoria(double lat, double lon);
// AlturaEnMemoria of n points, fetching the pixels of all of them before blending any (the
// samples of a horizon ray lie in different cache lines) and reading the Mercator y of nearby
// latitudes from a table, good to 1e-7 pixel.
void AlturasEnMemoria(const double* lats, const double* lons, int n, double* alturas);
// Decodes a tile from its cached file only, never downloading; an entry already decoded is
// kept. A cached file that does not decode to 256 x 256 is deleted (fetched again next time).
bool DecodificarTileDEMDeDisco(std::int32_t tx, std::int32_t ty);

void LiberarTilesDEM();
std::int32_t NumTilesDEM();
std::int32_t CapacidadTilesDEM();  // entries allocated: 0, then 8, 16, 32...
std::int32_t UltimoTileDEM();      // -1 when none
const TileDEM& TileDEMEn(std::int32_t indice);

// ---- zones ----------------------------------------------------------------------------

// The zoom-12 tiles whose centres lie within radioM + 10 km of the point, out of the bounding
// rectangle of radius radioM; rows outside the world are skipped, columns wrapped into
// 0..4095 (each at most once). txs and tys are replaced. Returns the count.
std::int32_t ListaTilesDEMZona(double lat, double lon, double radioM, std::vector<std::int32_t>& txs,
                               std::vector<std::int32_t>& tys);

// Puts one zone tile into the disk cache unless it already failed in this job (fallidos); a new
// failure is added to fallidos.
bool ObtenerTileDEMRecordando(std::int32_t tx, std::int32_t ty, ConjuntoTiles& fallidos);

// Makes sure the zone's tiles are in the disk cache, fetching up to six at once, skipping the
// tiles already in fallidos (when given) and adding the new failures to it; progreso(k, n) runs
// after each tile, k counting the tiles done (the tiles skipped first). When *detener turns true
// the fetch stops at once and every tile not fetched counts as failed. A tile refused or
// unanswered is remembered as a failed map tile is (modDescargas::AnotarFallo), unless the fetch
// was stopped. Returns how many tiles of the zone could not be obtained. Nothing is decoded. The
// calling thread waits, its event loop running without user input (modHTTP::DescargarLote): for
// the horizon's computation only, whose tiles a progress window has fetched already.
std::int32_t DescargarTilesDEMZona(double lat, double lon, double radioM, ConjuntoTiles* fallidos = nullptr,
                                   const std::function<void(std::int32_t k, std::int32_t n)>& progreso = {},
                                   const std::atomic<bool>* detener = nullptr);

// How a zone's fetch without a wait ended: how many of its tiles could not be obtained, and
// whether a stop cut it short (its own, modHTTP::DetenerDescargas, the session closed).
struct FinZonaDEM {
    std::int32_t faltan = 0;
    bool detenida = false;
};

// The same fetch without any wait (modHTTP::IniciarLote), same rules: the tiles in fallidos are
// not asked for again, and progreso(k, n) counts them first, at once from inside this call; the
// others are counted from the calling thread's event loop as they finish; then the failures are
// added to fallidos and noted (unless stopped) and alAcabar comes once. fallidos, when given,
// must outlive the handle. Stopping the handle ends the fetch, alAcabar still coming (detenida);
// destroying it stops it at once and nothing is told, or noted, after.
std::unique_ptr<modHTTP::LoteEnCurso> IniciarTilesDEMZona(
    double lat, double lon, double radioM, ConjuntoTiles* fallidos, std::function<void(const FinZonaDEM& fin)> alAcabar,
    std::function<void(std::int32_t k, std::int32_t n)> progreso = {});

// ---- the tiles of a build ---------------------------------------------------------------

// The tiles of a zone held in memory for one build (the 3D view's terrain, a horizon): while it
// lives, neither a new build's room nor LiberarTilesDEM drops them. Several may live at once
// (a horizon computed while a 3D view waits for its tiles).
class ReservaZonaDEM {
public:
    ReservaZonaDEM() = default;
    ~ReservaZonaDEM();
    ReservaZonaDEM(const ReservaZonaDEM&) = delete;
    ReservaZonaDEM& operator=(const ReservaZonaDEM&) = delete;

    // Holds the zone's tiles (letting go of those held before) and makes room for them: the
    // entries no build holds are dropped, the least recently reserved first, until at most
    // MAX_TILES_DEM_MEMORIA less the tiles held remain.
    void Reservar(double lat, double lon, double radioM);
    void Soltar();

private:
    std::vector<std::int64_t> claves_;
};

// Decodes every tile of the zone from the disk cache (again for an entry not decoded before);
// never downloads. Returns how many could not be had.
std::int32_t DecodificarZonaDEM(double lat, double lon, double radioM);

// The zone's tiles not in the disk cache whose download failed less than the wait of a failed
// map tile ago (modDescargas::TileFallidoReciente).
ConjuntoTiles TilesFallidosRecientes(double lat, double lon, double radioM);

// The zone of a build that keeps the wait of a failed tile (the 3D view), prepared without any
// wait on the calling thread. Life: created -> the zone held (as a ReservaZonaDEM) -> its tiles
// fetched into the disk cache but for those failed lately (modHTTP::IniciarLote, on the
// session's thread; a tile refused or unanswered noted as failed unless the fetch was stopped)
// -> the files of the tiles not yet in memory read and decoded on a worker thread, from their
// paths alone -> their heights put into the list on the calling thread (a tile another build
// decoded meanwhile is kept) -> listo(faltan) there, with how many of the zone's tiles are not in
// memory; the heights are then read with AlturaEnMemoria while it lives -> destroyed: the zone
// let go. Destroying it earlier stops it at once: the batch's requests aborted, the decoding's
// answer dropped, listo never called. It lives on the thread that created it (the user-interface
// thread); listo may let it go only with deleteLater.
class PreparacionZonaDEM : public QObject {
public:
    PreparacionZonaDEM(double lat, double lon, double radioM, std::function<void(std::int32_t faltan)> listo);
    ~PreparacionZonaDEM() override;

    struct AlturasLeidas;  // of one tile, from the reading thread

private:
    void AlDescargar(const modHTTP::FinLote& fin);
    void AlLeer(std::vector<AlturasLeidas>&& leidas);

    struct Datos;
    std::unique_ptr<Datos> d_;
};

// ---- horizon profile ------------------------------------------------------------------

// The real horizon can be worked out here: finite coordinates, |lat| <= 85 degrees.
bool HorizontePermitido(double lat, double lon);

// Number of samples of one azimuth and the distance of the last one, metres.
std::int32_t MuestrasPorAzimut(double* ultimaDistanciaM = nullptr);

// The profile seen from alturaOjoM above the ground at (lat, lon), from a height function (the
// observer's ground first, then each azimuth's samples outwards), or from one asked for the
// samples of a whole azimuth at a time.
std::array<double, AZIMUTS_HORIZONTE> CalcularPerfil(double lat, double lon, double alturaOjoM,
                                                     const FuncionAltura& altura);
std::array<double, AZIMUTS_HORIZONTE> CalcularPerfilPorAzimuts(double lat, double lon, double alturaOjoM,
                                                               const FuncionAlturas& alturas);

// Horizon altitude in degrees at any azimuth (wrapped), interpolated; 0 without a profile or
// for a non-finite azimuth.
double AlturaHorizonte(double azimut);
// A profile is loaded for this position (both differences below 0.0001 degree).
bool HorizonteVigente(double lat, double lon);
const PerfilHorizonte& Perfil();
// Replaces the loaded profile, values and position together, and points the engine's horizon
// hook at AlturaHorizonte.
void EstablecerPerfil(double lat, double lon, const std::array<double, AZIMUTS_HORIZONTE>& alturas);
// Unloads the profile (tests).
void OlvidarPerfil();

// Loads the profile of the position from its file or computes it from the zone's tiles, and
// writes its file. False, the loaded profile unchanged and no file written, for a position where
// the real horizon is not allowed, when the computation fails, or when a tile of the zone could
// not be had (downloaded or decoded): then *tilesFaltan, when given, receives how many (else 0).
// Tiles in fallidosPrevios (failed earlier in the same job) are not fetched again and count as
// missing.
bool CalcularHorizonte(double lat, double lon, double alturaOjoM, const ConjuntoTiles* fallidosPrevios = nullptr,
                       std::int32_t* tilesFaltan = nullptr);

// ---- profile file ---------------------------------------------------------------------

// "h_<lat>_<lon>.dat" with four decimals and a point, longitude brought into (-180, 180];
// empty for a non-finite coordinate or a latitude beyond +-90.
QString NombreArchivoHorizonte(double lat, double lon);
// RutaCache() + "horizonte/" + the name; empty when the name is.
QString RutaArchivoHorizonte(double lat, double lon);
bool ExisteArchivoHorizonte(double lat, double lon);

// A profile value as the file holds it: a blank or a minus sign, no 0 before the point of a
// pure fraction, up to 15 significant digits (" .35", "-.5", " 12.5", " 1E-05").
QString TextoValorHorizonte(double v);
// A value line: leading blanks skipped, the leading decimal number (point, exponent) read, 0 when
// there is none. False for a non-finite value.
bool LeerValorHorizonte(QStringView linea, double& valor);
// The whole file text for a profile and an eye height.
QByteArray TextoArchivoHorizonte(const std::array<double, AZIMUTS_HORIZONTE>& alturas, double alturaOjoM);
// Checks and reads a file text; false when it is not a profile for this eye height.
bool LeerTextoArchivoHorizonte(const QByteArray& texto, double alturaOjoM,
                               std::array<double, AZIMUTS_HORIZONTE>& alturas);

// Writes the loaded profile to its file (atomically, as a cache: not synced to disk, since a
// damaged file is refused when read and the profile computed again); nothing when it cannot.
void GuardarHorizonte(double lat, double lon, double alturaOjoM);
// Reads and checks the file; when it is good it becomes the loaded profile of the position.
// False, the loaded profile unchanged, when the file is absent or invalid, is not a regular
// file, or is longer than MAX_BYTES_ARCHIVO_HORIZONTE (then it is computed and written again).
bool CargarHorizonteArchivo(double lat, double lon, double alturaOjoM);

}  // namespace modDEM
