// modHTTP: where every tile comes from and where it lives on disk.
//
// Sources: the base maps osm, topo and esri (fetched by the download queue, modDescargas), the
// light-pollution layer lp and the terrain tiles dem (fetched here: one tile per blocking call,
// or a zone's tiles six at a time).
// Each source's base address (scheme, host, optional port) is read from section Servidores of
// the settings file; the paths below it are fixed.
//
// Cache: <RaizCache><key>/<z>/<x>/<y>.png, column folder inside zoom folder whatever the
// service's own order and extension. A cached tile is usable when it is an ordinary file of
// more than 100 bytes (more than 50 for lp). Nothing expires.
//
// Life of a blocking download: refused without a session (or lp above zoom 8, or once the
// program's exit stopped the downloads) -> column folder created -> GET on the session's worker
// thread (the user-interface thread waits; its event loop does not run) -> accepted only with
// status 200, complete, at most 512 KiB, a PNG whose chunks all lie within the body and a
// plausible image size -> written to a temporary file beside the tile and renamed into place
// (never synced to disk: a damaged tile is refused when read, and fetched again).
// Anything else leaves the cache as it was and answers false. A zone goes the same way, six
// requests at once, either without a wait (IniciarLote: the caller is told by its event loop) or
// while the calling thread's event loop runs (DescargarLote, written on top of it).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkReply;
class QNetworkRequest;

namespace modHTTP {

// ---- constants ------------------------------------------------------------------------

inline constexpr char AGENTE_USUARIO[] = "VelmoraKestrune/1.0 (QX7 desktop, contacto: usuario)";
inline constexpr std::int64_t TAMANO_MAXIMO_CUERPO = 524288;  // bytes, both download paths
inline constexpr int ESPERA_MS = 4000;            // connect and transfer inactivity time-out
inline constexpr int ESPERA_TOTAL_MS = 15000;     // whole blocking download, however slow the drip
inline constexpr int LADO_MAXIMO_TILE = 512;      // pixels; larger images are refused undecoded
inline constexpr int LADO_TILE_DEM = 256;         // pixels; terrain tiles are exactly this size
inline constexpr std::int16_t ZOOM_MAXIMO_LP = 8; // light-pollution tiles exist up to this zoom
inline constexpr std::int64_t USABLE_MAPA = 100;  // a base-map or terrain file is usable above this
inline constexpr std::int64_t USABLE_LP = 50;     // a light-pollution file is usable above this
inline constexpr int DESCARGAS_LOTE = 6;          // tiles of a zone fetched at once

enum class Fuente { Osm, Topo, Esri, Lp, Dem };

// ---- records --------------------------------------------------------------------------

// Base address of each source: "https://host" or "scheme://host:port", no path.
struct ServidoresTiles {
    QString osm = QStringLiteral("https://tile.openstreetmap.org");
    QString topo = QStringLiteral("https://tile.opentopomap.org");
    QString esri = QStringLiteral("https://server.arcgisonline.com");
    QString lp = QStringLiteral("https://gibs.earthdata.nasa.gov");
    QString dem = QStringLiteral("https://s3.amazonaws.com");

    bool operator==(const ServidoresTiles&) const = default;
};

// ---- servers --------------------------------------------------------------------------

// Section Servidores (keys osm, topo, esri, lp, dem) of an INI file; a missing key, or a value
// that is not an http or https address made only of scheme, host and port, keeps the default.
ServidoresTiles LeerServidores(const QString& rutaIni);
// The base address a setting stands for, or nothing when it is not one.
std::optional<QString> BaseServidor(const QString& valor);
void EstablecerServidores(const ServidoresTiles& servidores);
const ServidoresTiles& Servidores();
// Servers that InicializarHTTP takes instead of the settings file's, for the rest of the process
// (a test points every source at 127.0.0.1); nothing goes back to the settings file.
void FijarServidores(const std::optional<ServidoresTiles>& fijos);

// ---- session and base map -------------------------------------------------------------

// Sets the cache root (a final "/" added when missing), reads the servers from the settings
// file beside the program and opens the download session when none is open.
void InicializarHTTP(const QString& ruta);
// Closes the session (waiting for a running download): its worker thread and network manager
// end here. The main window's unload calls it, before the application object goes (nothing closes
// it later); later blocking downloads refuse.
void CerrarHTTP();
bool SesionAbierta();
// The module as at start-up (a test starts from there): no session, no cache root, the default
// servers with none fixed, provider 0, downloads not stopped, the time-outs of the constants.
void ReiniciarHTTP();

// The time-outs the blocking and batch downloads run with: ESPERA_MS and ESPERA_TOTAL_MS, unless
// a test lengthened them so that a request to a server that never answers stays open until the
// test acts, however slow the machine.
struct Esperas {
    int inactividadMs = ESPERA_MS;
    int totalMs = ESPERA_TOTAL_MS;
};
void EstablecerEsperas(Esperas esperas);

// 0 OpenStreetMap, 1 OpenTopoMap, 2 Esri World Imagery; any other value behaves as 0.
void EstablecerProveedor(std::int16_t p);
std::int16_t Proveedor();
QString CarpetaProveedor();  // "osm", "topo" or "esri"

// ---- addresses and paths --------------------------------------------------------------

QString URLFuente(Fuente fuente, std::int16_t z, std::int32_t x, std::int32_t y);
QString URLTile(std::int16_t z, std::int32_t x, std::int32_t y);  // current base map

QString RutaCache();  // RaizCache, ending in "/"
QString RutaTileCache(std::int16_t z, std::int32_t x, std::int32_t y);
QString RutaTileLP(std::int16_t z, std::int32_t x, std::int32_t y);
QString RutaTileDEM(std::int16_t z, std::int32_t x, std::int32_t y);

// An ordinary file longer than minimo bytes.
bool ArchivoUsable(const QString& ruta, std::int64_t minimo);
bool TileEnCache(std::int16_t z, std::int32_t x, std::int32_t y);
bool TileLPEnCache(std::int16_t z, std::int32_t x, std::int32_t y);
bool TileDEMEnCache(std::int16_t z, std::int32_t x, std::int32_t y);

// Creates every missing folder along a folder path, ignoring errors.
void CrearCarpetas(const QString& ruta);

// ---- blocking downloads ---------------------------------------------------------------

// Blocking downloads refuse from now on and a running batch stops at once (the program is
// closing); InicializarHTTP lifts it.
void DetenerDescargas();
bool DescargasDetenidas();

bool ObtenerTileLP(std::int16_t z, std::int32_t x, std::int32_t y);   // false above zoom 8
bool DescargarTileLP(std::int16_t z, std::int32_t x, std::int32_t y);
bool ObtenerTileDEM(std::int16_t z, std::int32_t x, std::int32_t y);
bool DescargarTileDEM(std::int16_t z, std::int32_t x, std::int32_t y);

// One tile of a zone (light pollution or terrain) at zoom z.
struct TileLote {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// How a batch ended: tile by tile whether it is in the cache now, and whether a stop cut it short
// (its own, DetenerDescargas, the session closed): a tile a stop left unfetched is no failure of
// its server.
struct FinLote {
    std::vector<bool> bien;
    bool detenido = false;
};

// A zone's tiles fetched without waiting (IniciarLote). Life: started -> the tiles not in the
// cache fetched on the session's thread, up to DESCARGAS_LOTE at once, each kept as a blocking
// download keeps it -> its reports come on the thread that started it, from that thread's event
// loop, never from inside IniciarLote: alTerminarTile(hechos) once per tile in the order tiles
// finish, then alAcabar once. DetenerDescargas, or closing the session, stops it (alAcabar still
// comes, detenido). Destroying the handle stops it at once, its requests aborted at their
// connections, and nothing is reported after, whatever the session's thread is doing meanwhile;
// it may be destroyed from inside its own reports. A handle belongs to the thread that started
// it; that thread must be the one that runs the session's calls (the user-interface thread).
class LoteEnCurso {
public:
    ~LoteEnCurso();
    LoteEnCurso(const LoteEnCurso&) = delete;
    LoteEnCurso& operator=(const LoteEnCurso&) = delete;

    // Stops at once: what runs is aborted, what was not sent is not; alAcabar comes, detenido.
    void Detener();
    // Stops and blocks the calling thread until the batch has ended, then makes the reports left
    // at once (for a caller whose event loop cannot run any more: an application quitting).
    void DetenerYEsperar();

    struct Datos;

private:
    explicit LoteEnCurso(std::unique_ptr<Datos> datos);
    friend std::unique_ptr<LoteEnCurso> IniciarLote(Fuente, std::int16_t, std::vector<TileLote>,
                                                    std::function<void(const FinLote&)>,
                                                    std::function<void(std::int32_t)>);
    std::unique_ptr<Datos> d_;
};

std::unique_ptr<LoteEnCurso> IniciarLote(Fuente fuente, std::int16_t z, std::vector<TileLote> tiles,
                                         std::function<void(const FinLote& fin)> alAcabar,
                                         std::function<void(std::int32_t hechos)> alTerminarTile = {});

// A zone's tiles fetched as IniciarLote fetches them, waited for here; answers, tile by tile,
// whether it is in the cache now. The calling thread runs its event loop meanwhile, without user
// input; alTerminarTile is called there once per tile, in the order tiles finish, with the count
// done so far (the tiles already in the cache first, before any loop runs). When *detener turns
// true, or DetenerDescargas is called, what runs is aborted and every tile not fetched counts as
// failed. Nothing to fetch, nothing waited for: no loop runs. For the horizon's computation only
// (whose zone its progress window has fetched already, without a wait): a window's thread never
// waits for the network in a nested loop.
std::vector<bool> DescargarLote(Fuente fuente, std::int16_t z, const std::vector<TileLote>& tiles,
                                const std::atomic<bool>* detener = nullptr,
                                const std::function<void(std::int32_t hechos)>& alTerminarTile = {});

// ---- shared by both download paths ----------------------------------------------------

// A GET of a tile: the User-Agent, optionally "Accept: image/png", no redirect to a less safe
// scheme, TLS verified.
QNetworkRequest PeticionTile(const QUrl& url, const QByteArray& agente, bool soloPng);
// Bounds the reply's read buffer to TAMANO_MAXIMO_CUERPO + 1 bytes (Qt's network thread reads no
// further ahead of it), takes the body out of the reply as it comes, and aborts the reply as soon
// as it announces or has brought more than TAMANO_MAXIMO_CUERPO bytes: its connection is closed
// at once, whatever the server goes on sending. Called before the event loop runs after the
// request is made.
void LimitarCuerpo(QNetworkReply* respuesta);
// The body of a finished reply when it is complete: status 200, no transfer error, the length
// announced by Content-Length (when given), at most TAMANO_MAXIMO_CUERPO bytes. Under
// LimitarCuerpo, what it took out of the reply comes first.
std::optional<QByteArray> CuerpoCompleto(QNetworkReply* respuesta);

// A PNG whose chunks all lie within the bytes, IHDR first and valid, IEND reached, enough
// compressed data for its rows, and metadata within the limits of services/CabeceraImagen: no
// decoder is shown one whose declared lengths run past its end (a decoder would allocate what
// they claim) or whose text inflates past them. ancho and alto receive the IHDR's size.
bool PngBienFormado(const QByteArray& bytes, int* ancho = nullptr, int* alto = nullptr);

// A tile body worth keeping: at least minimo bytes, a well-formed PNG (or, when admiteJpeg, a
// complete JPEG of a kind the system's decoder reads: arithmetic-coded ones where it reads them,
// as modGDIPlus::LeeJpegAritmetico answers), and an image of at most 512 pixels a side (exactly
// ladoExacto when not 0).
bool CuerpoTileAceptable(const QByteArray& cuerpo, std::int64_t minimo, bool admiteJpeg, int ladoExacto = 0);
// The image of a tile body that CuerpoTileAceptable accepts, or a null image. A PNG is read up
// to its last row by services/LectorPng (what its pixel data holds after it is never inflated)
// into an RGBA8888 picture, not premultiplied: the bytes Qt's decoder gives once converted to
// that format, which is what every caller converts a tile to; a damaged one gives nothing. A
// JPEG goes through Qt's decoder, its memory bounded by the 512-pixel side.
QImage DecodificarTile(const QByteArray& cuerpo, bool admiteJpeg);
// The same for a tile file (a regular file only; at most TAMANO_MAXIMO_CUERPO + 1 bytes read).
QImage DecodificarArchivoTile(const QString& ruta, bool admiteJpeg);

// Writes bytes to a temporary file in the destination's folder and renames it into place
// (platform/ArchivoSeguro, as a cache): a failed write leaves the old file, a link there is
// replaced, never written through. Nothing waits for the disk: a tile a power cut damages is
// refused by its reader and fetched again.
bool EscribirArchivoAtomico(const QString& ruta, const QByteArray& bytes);

}  // namespace modHTTP
