#include "map/modHTTP.h"

#include "services/CabeceraImagen.h"
#include "services/LectorPng.h"
#include "services/modGDIPlus.h"
#include "services/modConfig.h"
#include "platform/ArchivoRegular.h"
#include "platform/ArchivoSeguro.h"
#include "platform/IniFile.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <QMutex>
#include <QPointer>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace modHTTP {
namespace {

// The downloads' time-outs (EstablecerEsperas), read on the download threads.
std::atomic<int> gEsperaMs{ESPERA_MS};
std::atomic<int> gEsperaTotalMs{ESPERA_TOTAL_MS};

// The blocking session: one worker thread with its own network manager. The user-interface
// thread hands it a request and waits (a blocking queued call), so the user-interface event loop
// never runs inside a blocking download.
class SesionHTTP {
public:
    SesionHTTP() {
        hilo_.setObjectName(QStringLiteral("modHTTP"));
        contexto_ = new QObject;
        contexto_->moveToThread(&hilo_);
        QObject::connect(&hilo_, &QThread::finished, contexto_, &QObject::deleteLater);
        hilo_.start();
    }

    ~SesionHTTP();

    std::optional<QByteArray> Descargar(const QUrl& url, const QByteArray& agente, bool soloPng) {
        std::optional<QByteArray> cuerpo;
        QMetaObject::invokeMethod(
            contexto_, [&] { cuerpo = DescargarEnHilo(url, agente, soloPng); }, Qt::BlockingQueuedConnection);
        return cuerpo;
    }

    QNetworkAccessManager& Red() {  // on the worker thread
        if (!red_) red_ = std::make_unique<QNetworkAccessManager>();
        return *red_;
    }
    QObject* Contexto() const { return contexto_; }

private:
    // Runs on the worker thread.
    std::optional<QByteArray> DescargarEnHilo(const QUrl& url, const QByteArray& agente, bool soloPng) {
        QNetworkRequest peticion = PeticionTile(url, agente, soloPng);
        peticion.setTransferTimeout(gEsperaMs);
        std::unique_ptr<QNetworkReply> respuesta(Red().get(peticion));
        LimitarCuerpo(respuesta.get());
        QEventLoop bucle;
        QTimer tope;
        tope.setSingleShot(true);
        QObject::connect(&tope, &QTimer::timeout, respuesta.get(), &QNetworkReply::abort);
        QObject::connect(respuesta.get(), &QNetworkReply::finished, &bucle, &QEventLoop::quit);
        tope.start(gEsperaTotalMs);
        if (!respuesta->isFinished()) bucle.exec();
        return CuerpoCompleto(respuesta.get());
    }

    QThread hilo_;
    QObject* contexto_ = nullptr;                 // lives in hilo_
    std::unique_ptr<QNetworkAccessManager> red_;  // created and deleted in hilo_
};

std::int16_t gProveedor = 0;
QString gRaizCache;
QByteArray gAgente = AGENTE_USUARIO;
ServidoresTiles gServidores;
std::optional<ServidoresTiles> gServidoresFijos;
std::unique_ptr<SesionHTTP> gSesion;
std::uint64_t gGeneracionSesion = 0;  // grows with every session opened
std::atomic<bool> gDetenidas{false};

std::filesystem::path RutaFS(const QString& ruta) {
    return std::filesystem::path(QFile::encodeName(ruta).toStdString());
}

QString Num(std::int64_t v) {
    return QString::number(v);
}

const QString& BaseDe(Fuente fuente) {
    switch (fuente) {
    case Fuente::Topo: return gServidores.topo;
    case Fuente::Esri: return gServidores.esri;
    case Fuente::Lp: return gServidores.lp;
    case Fuente::Dem: return gServidores.dem;
    case Fuente::Osm: break;
    }
    return gServidores.osm;
}

QString RutaTileDe(const QString& clave, std::int16_t z, std::int32_t x, std::int32_t y) {
    return gRaizCache + clave + u'/' + Num(z) + u'/' + Num(x) + u'/' + Num(y) + QStringLiteral(".png");
}

QString CarpetaColumna(const QString& clave, std::int16_t z, std::int32_t x) {
    return gRaizCache + clave + u'/' + Num(z) + u'/' + Num(x);
}

QString ClaveFuente(Fuente fuente) {
    return fuente == Fuente::Lp ? QStringLiteral("lp") : QStringLiteral("dem");
}

// A downloaded light-pollution or terrain body kept in the cache when acceptable.
bool GuardarCuerpoSincrono(Fuente fuente, std::int16_t z, std::int32_t x, std::int32_t y,
                           const std::optional<QByteArray>& cuerpo) {
    const int lado = fuente == Fuente::Lp ? 0 : LADO_TILE_DEM;
    if (!cuerpo || !CuerpoTileAceptable(*cuerpo, 100, false, lado)) return false;
    return EscribirArchivoAtomico(RutaTileDe(ClaveFuente(fuente), z, x, y), *cuerpo);
}

// One blocking download of a light-pollution or terrain tile into the cache.
bool DescargarSincrono(Fuente fuente, std::int16_t z, std::int32_t x, std::int32_t y) {
    if (!gSesion || gDetenidas) return false;
    CrearCarpetas(CarpetaColumna(ClaveFuente(fuente), z, x));
    return GuardarCuerpoSincrono(fuente, z, x, y, gSesion->Descargar(QUrl(URLFuente(fuente, z, x, y)), gAgente, true));
}

class ReceptorLote;
class TrabajoLote;

// What a batch shares between the calling thread and the session's thread.
struct EstadoLote {
    QMutex mutex;
    std::vector<std::int32_t> terminados;  // indices in the order they finished, not yet reported
    std::vector<bool> bien;                // written by the session's thread only
    bool acabado = false;
    bool detenido = false;                 // the session's thread saw a stop before the end
    std::atomic<bool> detener{false};
    // On the calling thread, until the handle lets it go (both under mutex): whatever the session's
    // thread posts to it is posted under the mutex, so once it is null nothing more reaches it.
    ReceptorLote* receptor = nullptr;
    TrabajoLote* trabajo = nullptr;        // read and written on the session's thread only

    // Under mutex: the calling thread collects what is new.
    void AvisarBloqueado();
};

// The calling thread's side of a batch: collects what the session's thread reports and calls the
// caller back.
class ReceptorLote : public QObject {
public:
    ReceptorLote(std::shared_ptr<EstadoLote> estado, std::function<void(const FinLote&)> alAcabar,
                 std::function<void(std::int32_t)> alTerminarTile)
        : estado_(std::move(estado)), alAcabar_(std::move(alAcabar)), alTerminarTile_(std::move(alTerminarTile)) {}

    void Recoger() {
        if (suelto_ || avisado_) return;
        std::vector<std::int32_t> nuevos;
        bool acabado = false;
        {
            QMutexLocker bloqueo(&estado_->mutex);
            nuevos.swap(estado_->terminados);
            acabado = estado_->acabado;
        }
        ++dentro_;
        for (std::size_t k = 0; k < nuevos.size() && !suelto_; ++k)
            if (alTerminarTile_) alTerminarTile_(++hechos_);
        if (acabado && !suelto_) {
            avisado_ = true;
            FinLote fin;
            {
                QMutexLocker bloqueo(&estado_->mutex);
                fin.bien = estado_->bien;
                fin.detenido = estado_->detenido;
            }
            fin.detenido = fin.detenido || estado_->detener || gDetenidas || !gSesion;
            alAcabar_(fin);
        }
        --dentro_;
    }

    // The handle goes: nothing more is reported. Deleted now, or later when the handle goes from
    // inside one of its own reports.
    void Soltar() {
        suelto_ = true;
        if (dentro_ > 0)
            deleteLater();
        else
            delete this;
    }

private:
    std::shared_ptr<EstadoLote> estado_;
    std::function<void(const FinLote&)> alAcabar_;
    std::function<void(std::int32_t)> alTerminarTile_;
    std::int32_t hechos_ = 0;
    int dentro_ = 0;  // reports running on the stack
    bool avisado_ = false;
    bool suelto_ = false;
};

void EstadoLote::AvisarBloqueado() {
    if (receptor != nullptr)
        QMetaObject::invokeMethod(receptor, [r = receptor] { r->Recoger(); }, Qt::QueuedConnection);
}

// A batch on the session's thread, a child of its context (closing the session ends it): up to
// DESCARGAS_LOTE requests at once; each finished one is kept or dropped as a blocking download
// would, and the next one sent.
class TrabajoLote : public QObject {
public:
    TrabajoLote(SesionHTTP& sesion, Fuente fuente, std::int16_t z, std::vector<TileLote> tiles,
                std::vector<std::int32_t> pendientes, std::shared_ptr<EstadoLote> estado)
        : QObject(sesion.Contexto()), sesion_(sesion), fuente_(fuente), z_(z), tiles_(std::move(tiles)),
          pendientes_(std::move(pendientes)), anotado_(tiles_.size(), false), estado_(std::move(estado)),
          vivo_(std::make_shared<Vivo>()) {
        vivo_->trabajo = this;
        estado_->trabajo = this;
    }

    // The session closes under it: what runs is aborted and the end reported.
    ~TrabajoLote() override {
        {
            QMutexLocker bloqueo(&vivo_->mutex);
            vivo_->trabajo = nullptr;
        }
        estado_->trabajo = nullptr;
        if (acabado_) return;
        AbortarEnCurso();
        Acabar(true);  // the files being written count as not fetched: their answers will not come back
    }

    void Iniciar() {
        connect(&vigia_, &QTimer::timeout, this, &TrabajoLote::Vigilar);
        vigia_.start(50);
        Llenar();
        ComprobarFin();
    }

    // A stop asked for: what runs is aborted at its connection now, the end reported once the
    // files being written are done.
    void Parar() {
        if (acabado_) return;
        AbortarEnCurso();
        ComprobarFin();
    }

private:
    void AbortarEnCurso() {
        // Aborting emits finished, which must not send anything more.
        std::vector<EnCurso> corriendo;
        corriendo.swap(corriendo_);
        for (const EnCurso& e : corriendo) {
            e.respuesta->disconnect(this);
            e.respuesta->abort();
            e.respuesta->deleteLater();
            Anotar(e.indice, false);
        }
    }

    struct EnCurso {
        std::int32_t indice = 0;
        QNetworkReply* respuesta = nullptr;
        QTimer* tope = nullptr;
    };
    // Whether this object still lives, for the pool's threads (under mutex).
    struct Vivo {
        QMutex mutex;
        TrabajoLote* trabajo = nullptr;
    };

    bool Detenido() const { return estado_->detener || gDetenidas; }

    void Llenar() {
        while (!Detenido() && corriendo_.size() < static_cast<std::size_t>(DESCARGAS_LOTE) &&
               siguiente_ < pendientes_.size()) {
            const std::int32_t i = pendientes_[siguiente_++];
            const TileLote& t = tiles_[i];
            CrearCarpetas(CarpetaColumna(ClaveFuente(fuente_), z_, t.x));
            QNetworkRequest peticion = PeticionTile(QUrl(URLFuente(fuente_, z_, t.x, t.y)), gAgente, true);
            peticion.setTransferTimeout(gEsperaMs);
            QNetworkReply* r = sesion_.Red().get(peticion);
            LimitarCuerpo(r);
            auto* tope = new QTimer(r);
            tope->setSingleShot(true);
            connect(tope, &QTimer::timeout, r, &QNetworkReply::abort);
            tope->start(gEsperaTotalMs);
            corriendo_.push_back({i, r, tope});
            connect(r, &QNetworkReply::finished, this, [this, r] { AlTerminar(r); });
        }
    }

    void ComprobarFin() {
        if (corriendo_.empty() && escribiendo_ == 0 && (siguiente_ >= pendientes_.size() || Detenido())) {
            Acabar(Detenido());
            deleteLater();
        }
    }

    void AlTerminar(QNetworkReply* r) {
        const auto it = std::find_if(corriendo_.begin(), corriendo_.end(), [r](const EnCurso& e) { return e.respuesta == r; });
        if (it == corriendo_.end()) return;
        const std::int32_t i = it->indice;
        corriendo_.erase(it);
        const TileLote& t = tiles_[i];
        const std::optional<QByteArray> cuerpo = CuerpoCompleto(r);
        r->deleteLater();
        Llenar();
        if (!cuerpo || Detenido()) {
            Anotar(i, false);
            ComprobarFin();
            return;
        }
        // Checking the image and writing the file: done on the pool, so that this thread goes on
        // sending and receiving meanwhile. Its answer comes back only while this object lives.
        ++escribiendo_;
        const Fuente fuente = fuente_;
        const std::int16_t z = z_;
        const TileLote tile = t;
        QThreadPool::globalInstance()->start([vivo = vivo_, i, fuente, z, tile, cuerpo] {
            const bool ok = GuardarCuerpoSincrono(fuente, z, tile.x, tile.y, cuerpo);
            QMutexLocker bloqueo(&vivo->mutex);
            if (vivo->trabajo == nullptr) return;
            TrabajoLote* trabajo = vivo->trabajo;
            QMetaObject::invokeMethod(trabajo, [trabajo, i, ok] {
                --trabajo->escribiendo_;
                trabajo->Anotar(i, ok);
                trabajo->ComprobarFin();
            }, Qt::QueuedConnection);
        });
    }

    void Vigilar() {
        if (Detenido()) Parar();
    }

    void Anotar(std::int32_t i, bool ok) {
        if (anotado_[static_cast<std::size_t>(i)]) return;
        anotado_[static_cast<std::size_t>(i)] = true;
        QMutexLocker bloqueo(&estado_->mutex);
        estado_->bien[static_cast<std::size_t>(i)] = ok;
        estado_->terminados.push_back(i);
        estado_->AvisarBloqueado();
    }

    void Acabar(bool detenido) {
        if (acabado_) return;
        acabado_ = true;
        vigia_.stop();
        QMutexLocker bloqueo(&estado_->mutex);
        // Tiles never sent, or whose file was still being written, count as failed and as done.
        for (const std::int32_t i : pendientes_)
            if (!anotado_[static_cast<std::size_t>(i)]) {
                anotado_[static_cast<std::size_t>(i)] = true;
                estado_->terminados.push_back(i);
            }
        estado_->detenido = detenido;
        estado_->acabado = true;
        estado_->AvisarBloqueado();
    }

    SesionHTTP& sesion_;
    Fuente fuente_;
    std::int16_t z_;
    std::vector<TileLote> tiles_;
    std::vector<std::int32_t> pendientes_;  // indices of tiles_ to fetch
    std::size_t siguiente_ = 0;             // next entry of pendientes_ to send
    std::vector<bool> anotado_;             // by index of tiles_: its end reported
    std::vector<EnCurso> corriendo_;
    std::shared_ptr<EstadoLote> estado_;
    std::shared_ptr<Vivo> vivo_;
    QTimer vigia_;  // lives in the session's thread with this object
    int escribiendo_ = 0;  // tiles being written on the pool
    bool acabado_ = false;
};

SesionHTTP::~SesionHTTP() {
    QMetaObject::invokeMethod(contexto_, [this] {
        // The batches still running end here, their replies aborted, before their manager goes.
        for (TrabajoLote* trabajo : contexto_->findChildren<TrabajoLote*>(Qt::FindDirectChildrenOnly)) delete trabajo;
        red_.reset();
    }, Qt::BlockingQueuedConnection);
    hilo_.quit();
    hilo_.wait();
}

}  // namespace

// ---- servers --------------------------------------------------------------------------

std::optional<QString> BaseServidor(const QString& valor) {
    const QUrl url(valor.trimmed(), QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || (esquema != u"http" && esquema != u"https") || url.host().isEmpty()) return std::nullopt;
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) return std::nullopt;
    if (!url.path().isEmpty() && url.path() != u"/") return std::nullopt;
    QUrl base;
    base.setScheme(esquema);
    base.setHost(url.host());
    base.setPort(url.port());
    return base.toString();
}

ServidoresTiles LeerServidores(const QString& rutaIni) {
    ServidoresTiles s;
    IniFile ini(rutaIni);
    if (!ini.load()) return s;
    const auto leer = [&ini](const char* clave, QString& campo) {
        if (const std::optional<QString> valor = ini.value(u"Servidores", QString::fromLatin1(clave))) {
            if (const std::optional<QString> base = BaseServidor(*valor)) campo = *base;
        }
    };
    leer("osm", s.osm);
    leer("topo", s.topo);
    leer("esri", s.esri);
    leer("lp", s.lp);
    leer("dem", s.dem);
    return s;
}

void EstablecerServidores(const ServidoresTiles& servidores) {
    gServidores = servidores;
}

const ServidoresTiles& Servidores() {
    return gServidores;
}

void FijarServidores(const std::optional<ServidoresTiles>& fijos) {
    gServidoresFijos = fijos;
    if (fijos) gServidores = *fijos;
}

// ---- session and base map -------------------------------------------------------------

void InicializarHTTP(const QString& ruta) {
    gRaizCache = ruta.endsWith(u'/') ? ruta : ruta + u'/';
    gAgente = AGENTE_USUARIO;
    gServidores = gServidoresFijos ? *gServidoresFijos : LeerServidores(modConfig::RutaINI());
    gDetenidas = false;
    if (!gSesion) {
        gSesion = std::make_unique<SesionHTTP>();
        ++gGeneracionSesion;
    }
}

void DetenerDescargas() {
    gDetenidas = true;
}

bool DescargasDetenidas() {
    return gDetenidas;
}

void CerrarHTTP() {
    gSesion.reset();
}

bool SesionAbierta() {
    return gSesion != nullptr;
}

void ReiniciarHTTP() {
    CerrarHTTP();
    gProveedor = 0;
    gRaizCache.clear();
    gAgente = AGENTE_USUARIO;
    gServidores = ServidoresTiles{};
    gServidoresFijos.reset();
    gDetenidas = false;
    EstablecerEsperas(Esperas{});
}

void EstablecerEsperas(Esperas esperas) {
    gEsperaMs = esperas.inactividadMs;
    gEsperaTotalMs = esperas.totalMs;
}

void EstablecerProveedor(std::int16_t p) {
    gProveedor = p;
}

std::int16_t Proveedor() {
    return gProveedor;
}

QString CarpetaProveedor() {
    switch (gProveedor) {
    case 1: return QStringLiteral("topo");
    case 2: return QStringLiteral("esri");
    default: return QStringLiteral("osm");
    }
}

// ---- addresses and paths --------------------------------------------------------------

QString URLFuente(Fuente fuente, std::int16_t z, std::int32_t x, std::int32_t y) {
    const QString zs = Num(z), xs = Num(x), ys = Num(y);
    switch (fuente) {
    case Fuente::Esri:
        return BaseDe(fuente) + QStringLiteral("/ArcGIS/rest/services/World_Imagery/MapServer/tile/") + zs + u'/' + ys +
               u'/' + xs;
    case Fuente::Lp:
        return BaseDe(fuente) +
               QStringLiteral("/wmts/epsg3857/best/VIIRS_Black_Marble/default/2016-01-01/GoogleMapsCompatible_Level8/") +
               zs + u'/' + ys + u'/' + xs + QStringLiteral(".png");
    case Fuente::Dem:
        return BaseDe(fuente) + QStringLiteral("/elevation-tiles-prod/terrarium/") + zs + u'/' + xs + u'/' + ys +
               QStringLiteral(".png");
    case Fuente::Osm:
    case Fuente::Topo:
        break;
    }
    return BaseDe(fuente) + u'/' + zs + u'/' + xs + u'/' + ys + QStringLiteral(".png");
}

QString URLTile(std::int16_t z, std::int32_t x, std::int32_t y) {
    const Fuente fuente = gProveedor == 1 ? Fuente::Topo : gProveedor == 2 ? Fuente::Esri : Fuente::Osm;
    return URLFuente(fuente, z, x, y);
}

QString RutaCache() {
    return gRaizCache;
}

QString RutaTileCache(std::int16_t z, std::int32_t x, std::int32_t y) {
    return RutaTileDe(CarpetaProveedor(), z, x, y);
}

QString RutaTileLP(std::int16_t z, std::int32_t x, std::int32_t y) {
    return RutaTileDe(QStringLiteral("lp"), z, x, y);
}

QString RutaTileDEM(std::int16_t z, std::int32_t x, std::int32_t y) {
    return RutaTileDe(QStringLiteral("dem"), z, x, y);
}

bool ArchivoUsable(const QString& ruta, std::int64_t minimo) {
    std::error_code ec;
    const std::filesystem::path p = RutaFS(ruta);
    if (!std::filesystem::is_regular_file(p, ec)) return false;
    const std::uintmax_t tamano = std::filesystem::file_size(p, ec);
    return !ec && tamano > static_cast<std::uintmax_t>(minimo);
}

bool TileEnCache(std::int16_t z, std::int32_t x, std::int32_t y) {
    return ArchivoUsable(RutaTileCache(z, x, y), USABLE_MAPA);
}

bool TileLPEnCache(std::int16_t z, std::int32_t x, std::int32_t y) {
    return ArchivoUsable(RutaTileLP(z, x, y), USABLE_LP);
}

bool TileDEMEnCache(std::int16_t z, std::int32_t x, std::int32_t y) {
    return ArchivoUsable(RutaTileDEM(z, x, y), USABLE_MAPA);
}

void CrearCarpetas(const QString& ruta) {
    if (ruta.isEmpty()) return;
    std::error_code ec;
    std::filesystem::create_directories(RutaFS(ruta), ec);
}

// ---- blocking downloads ---------------------------------------------------------------

bool ObtenerTileLP(std::int16_t z, std::int32_t x, std::int32_t y) {
    if (z > ZOOM_MAXIMO_LP) return false;
    return TileLPEnCache(z, x, y) || DescargarTileLP(z, x, y);
}

bool DescargarTileLP(std::int16_t z, std::int32_t x, std::int32_t y) {
    if (z > ZOOM_MAXIMO_LP) return false;
    return DescargarSincrono(Fuente::Lp, z, x, y);
}

bool ObtenerTileDEM(std::int16_t z, std::int32_t x, std::int32_t y) {
    return TileDEMEnCache(z, x, y) || DescargarTileDEM(z, x, y);
}

bool DescargarTileDEM(std::int16_t z, std::int32_t x, std::int32_t y) {
    return DescargarSincrono(Fuente::Dem, z, x, y);
}

std::vector<bool> DescargarLote(Fuente fuente, std::int16_t z, const std::vector<TileLote>& tiles,
                                const std::atomic<bool>* detener,
                                const std::function<void(std::int32_t hechos)>& alTerminarTile) {
    const auto n = static_cast<std::int32_t>(tiles.size());
    std::vector<bool> bien(tiles.size(), false);
    std::int32_t hechos = 0;
    std::vector<std::int32_t> pendientes;
    const bool esLP = fuente == Fuente::Lp;
    for (std::int32_t i = 0; i < n; ++i) {
        const TileLote& t = tiles[static_cast<std::size_t>(i)];
        const bool enCache = esLP ? TileLPEnCache(z, t.x, t.y) : TileDEMEnCache(z, t.x, t.y);
        if (enCache) {
            bien[static_cast<std::size_t>(i)] = true;
            if (alTerminarTile) alTerminarTile(++hechos);
        } else {
            pendientes.push_back(i);
        }
    }
    if (pendientes.empty()) return bien;
    const auto detenido = [detener] { return gDetenidas || (detener != nullptr && *detener); };
    if (!gSesion || (esLP && z > ZOOM_MAXIMO_LP) || detenido()) {
        if (alTerminarTile)
            for (std::size_t k = 0; k < pendientes.size(); ++k) alTerminarTile(++hechos);
        return bien;
    }

    // The tiles to fetch as a batch of their own, waited for here.
    std::vector<TileLote> pedir;
    pedir.reserve(pendientes.size());
    for (const std::int32_t i : pendientes) pedir.push_back(tiles[static_cast<std::size_t>(i)]);
    std::optional<FinLote> fin;
    QEventLoop bucle;
    std::function<void(std::int32_t)> progreso;
    if (alTerminarTile) progreso = [&alTerminarTile, antes = hechos](std::int32_t k) { alTerminarTile(antes + k); };
    const std::unique_ptr<LoteEnCurso> lote = IniciarLote(
        fuente, z, std::move(pedir),
        [&](const FinLote& f) {
            fin = f;
            bucle.quit();
        },
        progreso);
    // The caller's stop flag, passed on to the batch.
    QTimer vigia;
    bool parado = false;
    QObject::connect(&vigia, &QTimer::timeout, &vigia, [&] {
        if (parado || !detenido()) return;
        parado = true;
        lote->Detener();
    });
    vigia.start(25);
    // Nothing of the user's may run in between.
    if (!fin) bucle.exec(QEventLoop::ExcludeUserInputEvents);
    // Normally the batch has reported its end. An application quitting ends every loop at once:
    // then stop the batch and wait for its end here.
    if (!fin) lote->DetenerYEsperar();
    for (std::size_t k = 0; k < pendientes.size(); ++k)
        bien[static_cast<std::size_t>(pendientes[k])] = fin && fin->bien[k];
    return bien;
}

// ---- batches without a wait -----------------------------------------------------------

struct LoteEnCurso::Datos {
    std::shared_ptr<EstadoLote> estado;
    ReceptorLote* receptor = nullptr;  // on the calling thread
    std::uint64_t sesion = 0;          // gGeneracionSesion of the session it runs on
};

LoteEnCurso::LoteEnCurso(std::unique_ptr<Datos> datos) : d_(std::move(datos)) {}

LoteEnCurso::~LoteEnCurso() {
    {
        QMutexLocker bloqueo(&d_->estado->mutex);
        d_->estado->receptor = nullptr;
    }
    Detener();
    d_->receptor->Soltar();
}

void LoteEnCurso::Detener() {
    d_->estado->detener = true;
    // The session's thread aborts what runs as soon as it reads this, not at its next look.
    if (gSesion && gGeneracionSesion == d_->sesion)
        QMetaObject::invokeMethod(gSesion->Contexto(), [estado = d_->estado] {
            if (estado->trabajo != nullptr) estado->trabajo->Parar();
        }, Qt::QueuedConnection);
}

void LoteEnCurso::DetenerYEsperar() {
    Detener();
    while (true) {
        {
            QMutexLocker bloqueo(&d_->estado->mutex);
            if (d_->estado->acabado) break;
        }
        QThread::msleep(5);
    }
    d_->receptor->Recoger();
}

std::unique_ptr<LoteEnCurso> IniciarLote(Fuente fuente, std::int16_t z, std::vector<TileLote> tiles,
                                         std::function<void(const FinLote&)> alAcabar,
                                         std::function<void(std::int32_t hechos)> alTerminarTile) {
    auto estado = std::make_shared<EstadoLote>();
    estado->bien.assign(tiles.size(), false);
    auto datos = std::make_unique<LoteEnCurso::Datos>();
    datos->estado = estado;
    datos->receptor = new ReceptorLote(estado, std::move(alAcabar), std::move(alTerminarTile));
    datos->sesion = gGeneracionSesion;
    std::unique_ptr<LoteEnCurso> lote(new LoteEnCurso(std::move(datos)));
    const bool esLP = fuente == Fuente::Lp;
    std::vector<std::int32_t> pendientes;
    QMutexLocker bloqueo(&estado->mutex);
    estado->receptor = lote->d_->receptor;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const TileLote& t = tiles[i];
        if (esLP ? TileLPEnCache(z, t.x, t.y) : TileDEMEnCache(z, t.x, t.y)) {
            estado->bien[i] = true;
            estado->terminados.push_back(static_cast<std::int32_t>(i));
        } else {
            pendientes.push_back(static_cast<std::int32_t>(i));
        }
    }
    if (pendientes.empty() || !gSesion || (esLP && z > ZOOM_MAXIMO_LP) || gDetenidas) {
        // Nothing to fetch, or nothing can be: the end is reported all the same, from the loop.
        estado->terminados.insert(estado->terminados.end(), pendientes.begin(), pendientes.end());
        estado->detenido = !pendientes.empty() && (!gSesion || gDetenidas);
        estado->acabado = true;
        estado->AvisarBloqueado();
        return lote;
    }
    if (!estado->terminados.empty()) estado->AvisarBloqueado();
    bloqueo.unlock();
    SesionHTTP& sesion = *gSesion;
    // Runs before anything the session's closing sends its thread, so the session outlives it.
    QMetaObject::invokeMethod(sesion.Contexto(), [&sesion, fuente, z, tiles = std::move(tiles),
                                                  pendientes = std::move(pendientes), estado] {
        auto* trabajo = new TrabajoLote(sesion, fuente, z, tiles, pendientes, estado);
        trabajo->Iniciar();
    }, Qt::QueuedConnection);
    return lote;
}

// ---- shared by both download paths ----------------------------------------------------

QNetworkRequest PeticionTile(const QUrl& url, const QByteArray& agente, bool soloPng) {
    QNetworkRequest peticion(url);
    peticion.setHeader(QNetworkRequest::UserAgentHeader, agente);
    if (soloPng) peticion.setRawHeader("Accept", "image/png");
    peticion.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    peticion.setMaximumRedirectsAllowed(5);
    peticion.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    peticion.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return peticion;
}

namespace {

// The body of a reply under LimitarCuerpo, taken out of the reply at each readyRead. Qt's network
// thread reads ahead of a reply only while the reply's read buffer has room, and gets the room
// back only as the reply is read: a reply left unread with a full buffer would stall, neither
// refused nor finished. A child of the reply, it goes with it.
class CuerpoLeido : public QObject {
public:
    explicit CuerpoLeido(QNetworkReply* respuesta) : QObject(respuesta) {
        setObjectName(QStringLiteral("CuerpoLeido"));
    }
    QByteArray bytes;
};

CuerpoLeido* CuerpoLeidoDe(const QNetworkReply* respuesta) {
    // Only LimitarCuerpo makes a child of that name.
    return static_cast<CuerpoLeido*>(
        respuesta->findChild<QObject*>(QStringLiteral("CuerpoLeido"), Qt::FindDirectChildrenOnly));
}

}  // namespace

void LimitarCuerpo(QNetworkReply* respuesta) {
    // Qt's network thread reads no more than this ahead of the reply, so a server that never ends
    // its answer waits on its socket while the body is counted here. Unbounded, the thread buffers
    // tens of megabytes before the first readyRead, and keeps reading until the abort reaches it.
    respuesta->setReadBufferSize(TAMANO_MAXIMO_CUERPO + 1);
    auto* leido = new CuerpoLeido(respuesta);
    QObject::connect(respuesta, &QNetworkReply::metaDataChanged, respuesta, [respuesta] {
        const QVariant anunciado = respuesta->header(QNetworkRequest::ContentLengthHeader);
        if (anunciado.isValid() && anunciado.toLongLong() > TAMANO_MAXIMO_CUERPO) respuesta->abort();
    });
    QObject::connect(respuesta, &QNetworkReply::readyRead, leido, [respuesta, leido] {
        if (leido->bytes.size() + respuesta->bytesAvailable() > TAMANO_MAXIMO_CUERPO) {
            respuesta->abort();
            return;
        }
        leido->bytes += respuesta->readAll();
    });
}

std::optional<QByteArray> CuerpoCompleto(QNetworkReply* respuesta) {
    if (!respuesta->isFinished() || respuesta->error() != QNetworkReply::NoError) return std::nullopt;
    if (respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) return std::nullopt;
    CuerpoLeido* leido = CuerpoLeidoDe(respuesta);
    const qint64 yaLeidos = leido != nullptr ? leido->bytes.size() : 0;
    if (yaLeidos + respuesta->bytesAvailable() > TAMANO_MAXIMO_CUERPO) return std::nullopt;
    QByteArray cuerpo;
    if (leido != nullptr) {
        leido->bytes += respuesta->readAll();
        cuerpo = leido->bytes;
    } else {
        cuerpo = respuesta->readAll();
    }
    if (cuerpo.size() > TAMANO_MAXIMO_CUERPO) return std::nullopt;
    // Content-Length counts the bytes on the wire; a compressed answer arrives inflated.
    const QByteArray codificacion = respuesta->rawHeader("Content-Encoding").trimmed().toLower();
    const QVariant anunciado = respuesta->header(QNetworkRequest::ContentLengthHeader);
    if (anunciado.isValid() && (codificacion.isEmpty() || codificacion == "identity") &&
        anunciado.toLongLong() != cuerpo.size())
        return std::nullopt;
    return cuerpo;
}

namespace {

// The size a body declares when its structure can fill it: a PNG or (when admiteJpeg) a JPEG,
// arithmetic-coded too where the system's decoder reads those.
QSize TamanoDeclarado(const QByteArray& cuerpo, bool admiteJpeg) {
    int ancho = 0, alto = 0;
    if (PngBienFormado(cuerpo, &ancho, &alto)) return {ancho, alto};
    if (!admiteJpeg || CabeceraImagen::FormatoPorFirma(cuerpo) != CabeceraImagen::Formato::Jpeg) return {};
    QBuffer buffer;
    buffer.setData(cuerpo);
    buffer.open(QIODevice::ReadOnly);
    CabeceraImagen::InfoJpeg jpeg;
    if (CabeceraImagen::ExaminarJpeg(buffer, &jpeg, modGDIPlus::LeeJpegAritmetico()) != CabeceraImagen::Estructura::Completa)
        return {};
    return jpeg.Tamano;
}

// The size of a tile body CuerpoTileAceptable accepts; an empty size for any other.
QSize TamanoAceptable(const QByteArray& cuerpo, std::int64_t minimo, bool admiteJpeg, int ladoExacto) {
    if (cuerpo.size() < minimo || cuerpo.size() > TAMANO_MAXIMO_CUERPO) return {};
    const QSize tamano = TamanoDeclarado(cuerpo, admiteJpeg);
    if (tamano.width() < 1 || tamano.height() < 1) return {};
    if (tamano.width() > LADO_MAXIMO_TILE || tamano.height() > LADO_MAXIMO_TILE) return {};
    if (ladoExacto != 0 && (tamano.width() != ladoExacto || tamano.height() != ladoExacto)) return {};
    return tamano;
}

// A PNG tile of tamano read up to its last row (services/LectorPng): a zlib stream that goes
// on after it, with hundreds of megabytes of zeros in 512 KiB, costs nothing, where Qt's
// decoder would inflate it all on the window's thread. Its bytes are those Qt's decoder gives
// once converted to RGBA, the form every caller converts a tile to.
QImage PngDeTile(QBuffer& buffer, QSize tamano) {
    std::vector<std::uint8_t> rgba;
    QString error;
    if (!LectorPng::LeerRGBA(buffer, tamano, rgba, error)) return {};
    QImage imagen(tamano, QImage::Format_RGBA8888);
    if (imagen.isNull()) return {};
    const auto bytesFila = static_cast<std::size_t>(tamano.width()) * 4;
    for (int y = 0; y < tamano.height(); ++y)
        std::memcpy(imagen.scanLine(y), rgba.data() + static_cast<std::size_t>(y) * bytesFila, bytesFila);
    return imagen;
}

}  // namespace

bool PngBienFormado(const QByteArray& bytes, int* ancho, int* alto) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CabeceraImagen::InfoPng png;
    if (CabeceraImagen::ExaminarPng(buffer, &png) != CabeceraImagen::Estructura::Completa) return false;
    if (ancho != nullptr) *ancho = png.Tamano.width();
    if (alto != nullptr) *alto = png.Tamano.height();
    return true;
}

bool CuerpoTileAceptable(const QByteArray& cuerpo, std::int64_t minimo, bool admiteJpeg, int ladoExacto) {
    return !TamanoAceptable(cuerpo, minimo, admiteJpeg, ladoExacto).isEmpty();
}

QImage DecodificarTile(const QByteArray& cuerpo, bool admiteJpeg) {
    // Every chunk or segment inside the body and at most 512 pixels a side: the decoder's memory
    // is bounded by the picture's 1 MiB, its time by the body's 512 KiB (a PNG's by its rows).
    const QSize tamano = TamanoAceptable(cuerpo, 1, admiteJpeg, 0);
    if (tamano.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(cuerpo);
    buffer.open(QIODevice::ReadOnly);
    if (CabeceraImagen::FormatoPorFirma(cuerpo) == CabeceraImagen::Formato::Png) return PngDeTile(buffer, tamano);
    QImageReader lector(&buffer, "jpeg");
    QImage imagen;
    if (!lector.read(&imagen)) return {};
    if (imagen.width() > LADO_MAXIMO_TILE || imagen.height() > LADO_MAXIMO_TILE) return {};
    return imagen;
}

QImage DecodificarArchivoTile(const QString& ruta, bool admiteJpeg) {
    QByteArray bytes;
    if (LeerArchivoRegular(ruta, TAMANO_MAXIMO_CUERPO + 1, bytes) != AperturaArchivo::Abierto) return {};
    return DecodificarTile(bytes, admiteJpeg);
}

bool EscribirArchivoAtomico(const QString& ruta, const QByteArray& bytes) {
    return ReemplazarArchivo(ruta, {bytes}, ModoReemplazo::Cache) == ReemplazoArchivo::Hecho;
}

}  // namespace modHTTP
