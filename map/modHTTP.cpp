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

    ~SesionHTTP() {
        QMetaObject::invokeMethod(contexto_, [this] { red_.reset(); }, Qt::BlockingQueuedConnection);
        hilo_.quit();
        hilo_.wait();
    }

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
        peticion.setTransferTimeout(ESPERA_MS);
        std::unique_ptr<QNetworkReply> respuesta(Red().get(peticion));
        LimitarCuerpo(respuesta.get());
        QEventLoop bucle;
        QTimer tope;
        tope.setSingleShot(true);
        QObject::connect(&tope, &QTimer::timeout, respuesta.get(), &QNetworkReply::abort);
        QObject::connect(respuesta.get(), &QNetworkReply::finished, &bucle, &QEventLoop::quit);
        tope.start(ESPERA_TOTAL_MS);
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

// What a batch shares between the calling thread and the worker.
struct EstadoLote {
    QMutex mutex;
    std::vector<std::int32_t> terminados;  // indices in the order they finished, not yet reported
    std::vector<bool> bien;                // written by the worker only
    bool acabado = false;
    std::atomic<bool> detener{false};
};

// A batch on the worker thread: up to DESCARGAS_LOTE requests at once; each finished one is
// kept or dropped as a blocking download would, and the next one sent.
class TrabajoLote : public QObject {
public:
    TrabajoLote(SesionHTTP& sesion, Fuente fuente, std::int16_t z, std::vector<TileLote> tiles,
                std::vector<std::int32_t> pendientes, std::shared_ptr<EstadoLote> estado, QObject* receptor,
                std::function<void()> avisar)
        : sesion_(sesion), fuente_(fuente), z_(z), tiles_(std::move(tiles)), pendientes_(std::move(pendientes)),
          estado_(std::move(estado)), receptor_(receptor), avisar_(std::move(avisar)) {}

    void Iniciar() {
        connect(&vigia_, &QTimer::timeout, this, &TrabajoLote::Vigilar);
        vigia_.start(50);
        Llenar();
        ComprobarFin();
    }

private:
    struct EnCurso {
        std::int32_t indice = 0;
        QNetworkReply* respuesta = nullptr;
        QTimer* tope = nullptr;
    };

    bool Detenido() const { return estado_->detener || gDetenidas; }

    void Llenar() {
        while (!Detenido() && corriendo_.size() < static_cast<std::size_t>(DESCARGAS_LOTE) &&
               siguiente_ < pendientes_.size()) {
            const std::int32_t i = pendientes_[siguiente_++];
            const TileLote& t = tiles_[i];
            CrearCarpetas(CarpetaColumna(ClaveFuente(fuente_), z_, t.x));
            QNetworkRequest peticion = PeticionTile(QUrl(URLFuente(fuente_, z_, t.x, t.y)), gAgente, true);
            peticion.setTransferTimeout(ESPERA_MS);
            QNetworkReply* r = sesion_.Red().get(peticion);
            LimitarCuerpo(r);
            auto* tope = new QTimer(r);
            tope->setSingleShot(true);
            connect(tope, &QTimer::timeout, r, &QNetworkReply::abort);
            tope->start(ESPERA_TOTAL_MS);
            corriendo_.push_back({i, r, tope});
            connect(r, &QNetworkReply::finished, this, [this, r] { AlTerminar(r); });
        }
    }

    void ComprobarFin() {
        if (corriendo_.empty() && escribiendo_ == 0 && (siguiente_ >= pendientes_.size() || Detenido())) Acabar();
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
        // sending and receiving meanwhile.
        ++escribiendo_;
        const Fuente fuente = fuente_;
        const std::int16_t z = z_;
        const TileLote tile = t;
        QThreadPool::globalInstance()->start([this, i, fuente, z, tile, cuerpo] {
            const bool ok = GuardarCuerpoSincrono(fuente, z, tile.x, tile.y, cuerpo);
            QMetaObject::invokeMethod(this, [this, i, ok] {
                --escribiendo_;
                Anotar(i, ok);
                ComprobarFin();
            }, Qt::QueuedConnection);
        });
    }

    void Vigilar() {
        if (!Detenido() || acabado_) return;
        // Aborting emits finished, which must not send anything more.
        std::vector<EnCurso> corriendo;
        corriendo.swap(corriendo_);
        for (const EnCurso& e : corriendo) {
            e.respuesta->disconnect(this);
            e.respuesta->abort();
            e.respuesta->deleteLater();
            Anotar(e.indice, false);
        }
        ComprobarFin();  // once the files being written are done
    }

    void Anotar(std::int32_t i, bool ok) {
        {
            QMutexLocker bloqueo(&estado_->mutex);
            estado_->bien[static_cast<std::size_t>(i)] = ok;
            estado_->terminados.push_back(i);
        }
        QMetaObject::invokeMethod(receptor_, avisar_, Qt::QueuedConnection);
    }

    void Acabar() {
        if (acabado_) return;
        acabado_ = true;
        vigia_.stop();
        {
            QMutexLocker bloqueo(&estado_->mutex);
            // Tiles never sent count as failed and as done.
            for (std::size_t k = siguiente_; k < pendientes_.size(); ++k) estado_->terminados.push_back(pendientes_[k]);
            estado_->acabado = true;
            // Posted under the lock: once the caller has seen acabado and taken the lock, nothing
            // more reaches its receiver.
            QMetaObject::invokeMethod(receptor_, avisar_, Qt::QueuedConnection);
        }
        deleteLater();
    }

    SesionHTTP& sesion_;
    Fuente fuente_;
    std::int16_t z_;
    std::vector<TileLote> tiles_;
    std::vector<std::int32_t> pendientes_;  // indices of tiles_ to fetch
    std::size_t siguiente_ = 0;             // next entry of pendientes_ to send
    std::vector<EnCurso> corriendo_;
    std::shared_ptr<EstadoLote> estado_;
    QObject* receptor_;  // lives in the calling thread until the batch is over
    std::function<void()> avisar_;
    QTimer vigia_;  // lives in the worker thread with this object
    int escribiendo_ = 0;  // tiles being written on the pool
    bool acabado_ = false;
};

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
    if (!gSesion) gSesion = std::make_unique<SesionHTTP>();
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

    auto estado = std::make_shared<EstadoLote>();
    estado->bien.assign(tiles.size(), false);
    QObject receptor;
    QEventLoop bucle;
    const auto avisar = [&] {
        std::vector<std::int32_t> nuevos;
        bool acabado = false;
        {
            QMutexLocker bloqueo(&estado->mutex);
            nuevos.swap(estado->terminados);
            acabado = estado->acabado;
        }
        if (alTerminarTile)
            for (std::size_t k = 0; k < nuevos.size(); ++k) alTerminarTile(++hechos);
        if (acabado) bucle.quit();
    };
    // The caller's stop flag, passed on to the worker.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, &vigia, [&] {
        if (detenido()) estado->detener = true;
    });
    vigia.start(25);
    SesionHTTP& sesion = *gSesion;
    QMetaObject::invokeMethod(sesion.Contexto(), [&sesion, fuente, z, tiles, pendientes, estado, &receptor, avisar] {
        auto* trabajo = new TrabajoLote(sesion, fuente, z, tiles, pendientes, estado, &receptor, avisar);
        trabajo->Iniciar();
    }, Qt::QueuedConnection);
    // Without a progress window nothing of the user's may run in between.
    bucle.exec(alTerminarTile ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    // Normally the worker has reported the end. An application quitting ends every loop at
    // once: then stop the batch and wait for its end (the worker aborts within 50 ms).
    estado->detener = true;
    while (true) {
        {
            QMutexLocker bloqueo(&estado->mutex);
            if (estado->acabado) break;
        }
        QThread::msleep(5);
    }
    avisar();
    {
        QMutexLocker bloqueo(&estado->mutex);
        for (const std::int32_t i : pendientes) bien[static_cast<std::size_t>(i)] = estado->bien[static_cast<std::size_t>(i)];
    }
    return bien;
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
