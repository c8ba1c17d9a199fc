// modDescargas: the queue of base-map tile downloads and its pump.
//
// Life of a request: EncolarDescarga(address, cache path) -> pending in ColaDescargas (a path,
// compared without regard to case, is never pending twice nor pending while it runs) -> a pump
// step (ProcesarDescargas, every 140 ms while the pump runs) moves the newest pending entry into
// a free slot of six and sends it -> later steps poll the reply: finished -> saved into the
// cache when complete, status 200, at most 512 KiB and a PNG or JPEG image of at most 512
// pixels a side, else dropped; unanswered after 90 polls -> aborted; either way the slot is
// free again and takes the next entry in the same step (an aborted request is cancelled at its
// connection, which closes at once). VaciarColaDescargas drops what is pending and leaves running
// requests to finish. A dropped tile is queued again at the next view change, except a tile
// whose answer was refused or never came: it waits ESPERA_FALLIDO_MS before it is asked for
// again (the servers' usage policies forbid hammering). When the cache cannot be written, an
// accepted tile goes straight into the map's textures. The slots' replies belong to this module;
// its network manager is closed by CerrarDescargas.
//
// The main window's side: EncolarTilesVisibles and ProgramarDescargas feed the queue with the
// visible tiles that have neither a texture nor a usable file; tmrDescargas_Timer is the pump,
// which loads the new tiles as textures, repaints, and switches itself off when nothing is
// pending or the globe is shown.
#pragma once

#include "map/modMap.h"

#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QNetworkReply;
class QTimer;

namespace modDescargas {

// ---- constants ------------------------------------------------------------------------

inline constexpr int NUM_SLOTS = 6;                 // requests running at once
inline constexpr std::int32_t TICKS_MAXIMOS = 90;   // polls a request is given (about 12.6 s)
inline constexpr std::int32_t BLOQUE_COLA = 512;    // the queue's arrays grow by this many entries
inline constexpr int INTERVALO_BOMBA_MS = 140;      // tmrDescargas
inline constexpr std::int64_t MINIMO_CUERPO = 101;  // bytes a saved tile holds at least
inline constexpr char AGENTE_COLA[] = "VelmoraFotoQuintel/1.0 (QX7 desktop tile loader)";
inline constexpr std::int64_t ESPERA_FALLIDO_MS = 60000;  // a failed tile is not asked for sooner

// ---- records --------------------------------------------------------------------------

struct EstadoColaDescargas {
    std::vector<QString> ColaURL;      // address of each pending request (index 0..)
    std::vector<QString> ColaDestino;  // cache path of each pending request
    std::int32_t ColaCuenta = 0;       // entries 0..ColaCuenta-1 are pending; the last is served first
    bool ColaIniciada = false;         // the arrays exist
    std::array<QPointer<QNetworkReply>, NUM_SLOTS> SlotHTTP{};  // running request, owned here
    std::array<QString, NUM_SLOTS> SlotDestino{};               // its cache path
    std::array<bool, NUM_SLOTS> SlotOcupado{};                  // the slot runs a request
    std::array<std::int32_t, NUM_SLOTS> SlotTicks{};            // polls since it was sent
};

extern EstadoColaDescargas ColaDescargas;

// ---- the queue ------------------------------------------------------------------------

void InicializarColaDescargas();
void VaciarColaDescargas();
void EncolarDescarga(const QString& url, const QString& destino);
bool HayDescargasPendientes();
std::int32_t NumDescargasEnCurso();
// One pump step: polls the slots, saves finished tiles, fills free slots; tiles saved.
std::int32_t ProcesarDescargas();
void LiberarSlotDescarga(int i);
bool GuardarTileDescargado(const QString& destino, const QByteArray& bytes);
void CrearCarpetasDeArchivo(const QString& ruta);
// A tile refused or unanswered (by cache path): not asked for again for ESPERA_FALLIDO_MS.
// The queue notes its own; the terrain builds note theirs here too (modDEM).
void AnotarFallo(const QString& destino);
// Tiles refused or unanswered lately (by cache path), not queued again before their time.
bool TileFallidoReciente(const QString& destino);
void OlvidarFallos();
// A downloaded tile could not be written into the cache (since the last reset).
bool CacheNoEscribible();
void ReiniciarAvisoCache();
// The clock of the failure memory, milliseconds (a test sets its own; empty: the steady clock).
void EstablecerReloj(std::function<std::int64_t()> ahoraMs);
// Closes the queue's network: every running request cancelled at its connection, the pending
// ones dropped, the network manager deleted and its thread joined. The main window's unload
// calls it, before the application object goes; a later request opens a new manager.
void CerrarDescargas();
bool RedDescargasAbierta();  // the queue's network manager exists
// The module as at start-up (a test starts from there): the network closed (CerrarDescargas),
// the queue empty and not yet made, no failure remembered, no cache notice, the steady clock,
// and the pump's hourglass taken away when it is shown.
void ReiniciarDescargas();

// The pump's timer as the pump sees it (the main window's tmrDescargas, or a test's fake).
struct TemporizadorBomba {
    std::function<bool()> activo;
    std::function<void(int intervaloMs)> arrancar;
    std::function<void()> parar;
};
TemporizadorBomba TemporizadorDe(QTimer* tmr);

// ---- the main window's pump -----------------------------------------------------------

// What the pump uses of the main window.
struct BombaDescargas {
    const VistaMapa* vista = nullptr;     // the map view
    TemporizadorBomba tmrDescargas;       // 140 ms, off until ProgramarDescargas
    const bool* Cerrando = nullptr;       // the main window is closing
    bool* Ocupado = nullptr;              // a refresh or the pump's reload is running
    std::function<void()> RedibujarMapa;  // the map repaint
    std::function<void()> ActualizarTitulo;  // the window title, ActualizarTitulo("")
    std::function<void()> AvisarCacheNoEscribible;  // the status line, once per run
};

// Queues every visible tile of the current base map with no texture and no usable file.
void EncolarTilesVisibles(const VistaMapa& vista);
// Optionally empties the queue, queues the visible tiles and switches the pump on when anything
// is pending. Nothing at the globe.
void ProgramarDescargas(BombaDescargas& bomba, bool vaciar);
// The pump: one tick of tmrDescargas. It shows the hourglass while it works (unless one is
// shown already) and takes its own hourglass away when the queue runs dry or the globe shows.
void tmrDescargas_Timer(BombaDescargas& bomba);

}  // namespace modDescargas
