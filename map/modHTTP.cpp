#include "map/modHTTP.h"

#include "services/modConfig.h"
#include "platform/IniFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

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

private:
    // Runs on the worker thread.
    std::optional<QByteArray> DescargarEnHilo(const QUrl& url, const QByteArray& agente, bool soloPng) {
        if (!red_) red_ = std::make_unique<QNetworkAccessManager>();
        QNetworkRequest peticion = PeticionTile(url, agente, soloPng);
        peticion.setTransferTimeout(ESPERA_MS);
        std::unique_ptr<QNetworkReply> respuesta(red_->get(peticion));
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

// One blocking download of a light-pollution or terrain tile into the cache.
bool DescargarSincrono(Fuente fuente, std::int16_t z, std::int32_t x, std::int32_t y) {
    if (!gSesion) return false;
    const bool esLP = fuente == Fuente::Lp;
    const QString clave = esLP ? QStringLiteral("lp") : QStringLiteral("dem");
    CrearCarpetas(CarpetaColumna(clave, z, x));
    const std::optional<QByteArray> cuerpo = gSesion->Descargar(QUrl(URLFuente(fuente, z, x, y)), gAgente, true);
    if (!cuerpo || !CuerpoTileAceptable(*cuerpo, 100, false, esLP ? 0 : LADO_TILE_DEM)) return false;
    return EscribirArchivoAtomico(RutaTileDe(clave, z, x, y), *cuerpo);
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
    if (!gSesion) {
        gSesion = std::make_unique<SesionHTTP>();
        // A session still open when the application object goes is closed with it.
        static const bool registrado = [] {
            qAddPostRoutine(CerrarHTTP);
            return true;
        }();
        (void)registrado;
    }
}

void CerrarHTTP() {
    gSesion.reset();
}

bool SesionAbierta() {
    return gSesion != nullptr;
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

void LimitarCuerpo(QNetworkReply* respuesta) {
    QObject::connect(respuesta, &QNetworkReply::metaDataChanged, respuesta, [respuesta] {
        const QVariant anunciado = respuesta->header(QNetworkRequest::ContentLengthHeader);
        if (anunciado.isValid() && anunciado.toLongLong() > TAMANO_MAXIMO_CUERPO) respuesta->abort();
    });
    QObject::connect(respuesta, &QNetworkReply::readyRead, respuesta, [respuesta] {
        if (respuesta->bytesAvailable() > TAMANO_MAXIMO_CUERPO) respuesta->abort();
    });
}

std::optional<QByteArray> CuerpoCompleto(QNetworkReply* respuesta) {
    if (!respuesta->isFinished() || respuesta->error() != QNetworkReply::NoError) return std::nullopt;
    if (respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) return std::nullopt;
    if (respuesta->bytesAvailable() > TAMANO_MAXIMO_CUERPO) return std::nullopt;
    QByteArray cuerpo = respuesta->readAll();
    if (cuerpo.size() > TAMANO_MAXIMO_CUERPO) return std::nullopt;
    // Content-Length counts the bytes on the wire; a compressed answer arrives inflated.
    const QByteArray codificacion = respuesta->rawHeader("Content-Encoding").trimmed().toLower();
    const QVariant anunciado = respuesta->header(QNetworkRequest::ContentLengthHeader);
    if (anunciado.isValid() && (codificacion.isEmpty() || codificacion == "identity") &&
        anunciado.toLongLong() != cuerpo.size())
        return std::nullopt;
    return cuerpo;
}

bool CuerpoTileAceptable(const QByteArray& cuerpo, std::int64_t minimo, bool admiteJpeg, int ladoExacto) {
    if (cuerpo.size() < minimo) return false;
    const bool png = cuerpo.startsWith("\x89PNG");
    const bool jpeg = cuerpo.startsWith("\xFF\xD8\xFF");
    if (!png && !(admiteJpeg && jpeg)) return false;
    QBuffer buffer;
    buffer.setData(cuerpo);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer, png ? "png" : "jpeg");
    const QSize tamano = lector.size();
    if (tamano.width() < 1 || tamano.height() < 1) return false;
    if (tamano.width() > LADO_MAXIMO_TILE || tamano.height() > LADO_MAXIMO_TILE) return false;
    if (ladoExacto != 0 && (tamano.width() != ladoExacto || tamano.height() != ladoExacto)) return false;
    return true;
}

bool EscribirArchivoAtomico(const QString& ruta, const QByteArray& bytes) {
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly)) return false;
    if (archivo.write(bytes) != bytes.size()) {
        archivo.cancelWriting();
        return false;
    }
    return archivo.commit();
}

}  // namespace modHTTP
