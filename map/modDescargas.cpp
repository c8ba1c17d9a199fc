#include "map/modDescargas.h"

#include "map/modHTTP.h"
#include "map/modOpenGL.h"
#include "platform/Intentar.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <chrono>
#include <memory>
#include <unordered_map>

namespace modDescargas {

EstadoColaDescargas ColaDescargas;

namespace {

// The queue's network manager, made at the first request sent. It runs a thread of Qt's that
// delivers socket events: CerrarDescargas deletes it (and joins that thread) while the
// application object still exists, never the application's destructor.
std::unique_ptr<QNetworkAccessManager> gRed;

QNetworkAccessManager* Red() {
    if (!gRed) gRed = std::make_unique<QNetworkAccessManager>();
    return gRed.get();
}

bool MismoDestino(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool gRelojPuesto = false;  // the pump showed the hourglass and has not taken it away
bool gCacheNoEscribible = false;  // a tile could not be written into the cache
bool gAvisoCacheDado = false;     // and the status line has said so

// Failed tiles by lower-case cache path: when they may be asked for again (ms of the clock).
std::unordered_map<QString, std::int64_t> gFallidos;
std::function<std::int64_t()> gReloj;

std::int64_t AhoraMs() {
    if (gReloj) return gReloj();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A tile accepted and kept: on disk, or in the map's textures when the cache cannot be written.
bool GuardarOMostrar(const QString& destino, const QByteArray& cuerpo) {
    if (!modHTTP::CuerpoTileAceptable(cuerpo, MINIMO_CUERPO, true)) return false;
    CrearCarpetasDeArchivo(destino);
    if (modHTTP::EscribirArchivoAtomico(destino, cuerpo)) return true;
    gCacheNoEscribible = true;
    return modOpenGL::TexturaTileDeBytes(destino, cuerpo) != 0;
}

void PonerReloj() {
    const QCursor* actual = QGuiApplication::overrideCursor();
    if (actual != nullptr && actual->shape() == Qt::WaitCursor) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    gRelojPuesto = true;
}

void QuitarReloj() {
    if (!gRelojPuesto) return;
    QGuiApplication::restoreOverrideCursor();
    gRelojPuesto = false;
}

}  // namespace

// ---- the queue ------------------------------------------------------------------------

void InicializarColaDescargas() {
    if (ColaDescargas.ColaIniciada) return;
    ColaDescargas.ColaURL.assign(BLOQUE_COLA, QString());
    ColaDescargas.ColaDestino.assign(BLOQUE_COLA, QString());
    ColaDescargas.ColaCuenta = 0;
    ColaDescargas.ColaIniciada = true;
}

void VaciarColaDescargas() {
    ColaDescargas.ColaCuenta = 0;
}

void EncolarDescarga(const QString& url, const QString& destino) {
    InicializarColaDescargas();
    if (TileFallidoReciente(destino)) return;
    EstadoColaDescargas& c = ColaDescargas;
    for (int i = 0; i < NUM_SLOTS; ++i)
        if (c.SlotOcupado[i] && MismoDestino(c.SlotDestino[i], destino)) return;
    for (std::int32_t k = 0; k < c.ColaCuenta; ++k)
        if (MismoDestino(c.ColaDestino[k], destino)) return;
    if (static_cast<std::size_t>(c.ColaCuenta) >= c.ColaURL.size()) {
        c.ColaURL.resize(c.ColaURL.size() + BLOQUE_COLA);
        c.ColaDestino.resize(c.ColaDestino.size() + BLOQUE_COLA);
    }
    c.ColaURL[c.ColaCuenta] = url;
    c.ColaDestino[c.ColaCuenta] = destino;
    ++c.ColaCuenta;
}

bool HayDescargasPendientes() {
    return NumDescargasEnCurso() > 0;
}

std::int32_t NumDescargasEnCurso() {
    std::int32_t n = ColaDescargas.ColaCuenta;
    for (const bool ocupado : ColaDescargas.SlotOcupado) n += ocupado ? 1 : 0;
    return n;
}

std::int32_t ProcesarDescargas() {
    EstadoColaDescargas& c = ColaDescargas;
    std::int32_t guardados = 0;
    for (int i = 0; i < NUM_SLOTS; ++i) {
        if (!c.SlotOcupado[i]) continue;
        ++c.SlotTicks[i];
        QNetworkReply* r = c.SlotHTTP[i];
        if (r == nullptr) {
            LiberarSlotDescarga(i);
        } else if (r->isFinished()) {
            bool guardado = false;
            // A body from the network, written to the cache folder.
            Intentar("modDescargas::ProcesarDescargas: saving a tile", [&] {
                if (const std::optional<QByteArray> cuerpo = modHTTP::CuerpoCompleto(r))
                    guardado = GuardarOMostrar(c.SlotDestino[i], *cuerpo);
            });
            if (guardado)
                ++guardados;
            else
                AnotarFallo(c.SlotDestino[i]);
            LiberarSlotDescarga(i);
        } else if (c.SlotTicks[i] > TICKS_MAXIMOS) {
            AnotarFallo(c.SlotDestino[i]);
            LiberarSlotDescarga(i);
        }
    }
    for (int i = 0; i < NUM_SLOTS; ++i) {
        if (c.SlotOcupado[i] || c.ColaCuenta < 1) continue;
        --c.ColaCuenta;
        const std::int32_t k = c.ColaCuenta;
        const QUrl url(c.ColaURL[k]);
        if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http")) continue;
        QNetworkReply* r = Red()->get(modHTTP::PeticionTile(url, AGENTE_COLA, false));
        if (r == nullptr) continue;
        modHTTP::LimitarCuerpo(r);
        c.SlotHTTP[i] = r;
        c.SlotDestino[i] = c.ColaDestino[k];
        c.SlotOcupado[i] = true;
        c.SlotTicks[i] = 0;
    }
    return guardados;
}

void LiberarSlotDescarga(int i) {
    if (i < 0 || i >= NUM_SLOTS) return;
    EstadoColaDescargas& c = ColaDescargas;
    if (QNetworkReply* r = c.SlotHTTP[i]) {
        // Nothing is disconnected from the reply first: Qt's own connections to its network
        // thread carry the abort there, and only there is the connection closed and a request
        // still waiting for one dropped (else it holds one of the six connections to the server
        // for good, or is sent later all the same).
        if (!r->isFinished()) r->abort();
        r->deleteLater();
    }
    c.SlotHTTP[i] = nullptr;
    c.SlotOcupado[i] = false;
    c.SlotDestino[i].clear();
}

bool GuardarTileDescargado(const QString& destino, const QByteArray& bytes) {
    if (!modHTTP::CuerpoTileAceptable(bytes, MINIMO_CUERPO, true)) return false;
    CrearCarpetasDeArchivo(destino);
    return modHTTP::EscribirArchivoAtomico(destino, bytes);
}

void CrearCarpetasDeArchivo(const QString& ruta) {
    const qsizetype corte = ruta.lastIndexOf(u'/');
    if (corte <= 0) return;
    modHTTP::CrearCarpetas(ruta.left(corte));
}

void AnotarFallo(const QString& destino) {
    if (destino.isEmpty()) return;
    gFallidos[destino.toLower()] = AhoraMs() + ESPERA_FALLIDO_MS;
}

bool TileFallidoReciente(const QString& destino) {
    const auto it = gFallidos.find(destino.toLower());
    if (it == gFallidos.end()) return false;
    if (AhoraMs() < it->second) return true;
    gFallidos.erase(it);
    return false;
}

void OlvidarFallos() {
    gFallidos.clear();
}

bool CacheNoEscribible() {
    return gCacheNoEscribible;
}

void ReiniciarAvisoCache() {
    gCacheNoEscribible = false;
    gAvisoCacheDado = false;
}

bool RedDescargasAbierta() {
    return gRed != nullptr;
}

void CerrarDescargas() {
    for (int i = 0; i < NUM_SLOTS; ++i) LiberarSlotDescarga(i);
    VaciarColaDescargas();
    // The replies are the manager's children and go with it (a reply given up earlier and not yet
    // deleted too); its destructor ends its network thread and waits for it.
    gRed.reset();
}

void ReiniciarDescargas() {
    CerrarDescargas();
    ColaDescargas = EstadoColaDescargas{};
    OlvidarFallos();
    ReiniciarAvisoCache();
    gReloj = {};
    QuitarReloj();
}

void EstablecerReloj(std::function<std::int64_t()> ahoraMs) {
    gReloj = std::move(ahoraMs);
}

TemporizadorBomba TemporizadorDe(QTimer* tmr) {
    TemporizadorBomba t;
    if (tmr == nullptr) return t;
    QPointer<QTimer> p(tmr);
    t.activo = [p] { return p && p->isActive(); };
    t.arrancar = [p](int ms) {
        if (p) p->start(ms);
    };
    t.parar = [p] {
        if (p) p->stop();
    };
    return t;
}

// ---- the main window's pump -----------------------------------------------------------

void EncolarTilesVisibles(const VistaMapa& vista) {
    if (vista.Zoom < 2) return;
    modMap::RecorrerTilesVisibles(vista, [&vista](const modMap::TileVisible& t) {
        const QString ruta = modHTTP::RutaTileCache(vista.Zoom, t.x, t.y);
        if (modOpenGL::BuscarTexturaTile(ruta) == 0 && !modHTTP::TileEnCache(vista.Zoom, t.x, t.y))
            EncolarDescarga(modHTTP::URLTile(vista.Zoom, t.x, t.y), ruta);
    });
}

void ProgramarDescargas(BombaDescargas& bomba, bool vaciar) {
    if (bomba.vista == nullptr || bomba.vista->Zoom < 2) return;
    if (vaciar) VaciarColaDescargas();
    EncolarTilesVisibles(*bomba.vista);
    const TemporizadorBomba& t = bomba.tmrDescargas;
    if (!t.activo || !t.arrancar || !t.parar) return;
    // Switching on a running timer would postpone its next tick at every pan step.
    if (!HayDescargasPendientes())
        t.parar();
    else if (!t.activo())
        t.arrancar(INTERVALO_BOMBA_MS);
}

void tmrDescargas_Timer(BombaDescargas& bomba) {
    const auto apagar = [&bomba] {
        if (bomba.tmrDescargas.parar) bomba.tmrDescargas.parar();
    };
    if (bomba.Cerrando != nullptr && *bomba.Cerrando) {
        apagar();
        return;
    }
    if (bomba.vista == nullptr || bomba.vista->Zoom <= 1) {
        VaciarColaDescargas();
        apagar();
        QuitarReloj();
        return;
    }
    PonerReloj();
    const std::int32_t guardados = ProcesarDescargas();
    if (gCacheNoEscribible && !gAvisoCacheDado && bomba.AvisarCacheNoEscribible) {
        gAvisoCacheDado = true;
        bomba.AvisarCacheNoEscribible();
    }
    bool libre = false;
    bool* ocupado = bomba.Ocupado != nullptr ? bomba.Ocupado : &libre;
    if (guardados >= 1 && !*ocupado) {
        *ocupado = true;
        // Decoding the saved tiles and redrawing with them (the redraw reads the globe's pictures
        // too) can fail on a file; the title follows all the same.
        Intentar("modDescargas: decoding the saved tiles", [&] { modMap::PrecargarTexturasVisibles(*bomba.vista); });
        Intentar("modDescargas: redraw with the saved tiles", [&] {
            if (bomba.RedibujarMapa) bomba.RedibujarMapa();
        });
        if (bomba.ActualizarTitulo) bomba.ActualizarTitulo();
        *ocupado = false;
    }
    if (!HayDescargasPendientes()) {
        apagar();
        QuitarReloj();
        // Tiles saved while a refresh held Ocupado were not turned into textures above.
        Intentar("modDescargas: decoding the saved tiles", [&] { modMap::PrecargarTexturasVisibles(*bomba.vista); });
        Intentar("modDescargas: redraw with the saved tiles", [&] {
            if (bomba.RedibujarMapa) bomba.RedibujarMapa();
        });
    }
}

}  // namespace modDescargas
