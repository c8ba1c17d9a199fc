// Shared by the terrain and horizon suites: a temporary tile cache, generated Terrarium tiles,
// the tiles of a zone served by the test server on 127.0.0.1, and the tile each of its requests
// asked for.
#pragma once

#include "services/modGDIPlus.h"
#include "ayuda_tiles.h"
#include "map/modDEM.h"
#include "map/modDescargas.h"
#include "map/modHTTP.h"
#include "servidor_prueba.h"

#include <QBuffer>
#include <QMap>
#include <QDir>
#include <QStringList>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace apoyo_dem {

// A ground height in metres of a world pixel (px, py) at zoom 12.
using AlturaMundo = std::function<double(std::int64_t px, std::int64_t py)>;

// Terrarium bytes of a height.
inline void CodificarTerrarium(double h, int& r, int& g, int& b) {
    const double v = h + 32768.0;
    const double entero = std::floor(v);
    r = static_cast<int>(entero) / 256;
    g = static_cast<int>(entero) % 256;
    b = static_cast<int>((v - entero) * 256.0);
}

// A tile image (ancho x alto) whose pixel (c, f) holds altura(tx * 256 + c, ty * 256 + f).
inline QImage ImagenTile(std::int32_t tx, std::int32_t ty, const AlturaMundo& altura, int ancho = 256, int alto = 256) {
    QImage img(ancho, alto, QImage::Format_RGB32);
    for (int f = 0; f < alto; ++f)
        for (int c = 0; c < ancho; ++c) {
            int r = 0, g = 0, b = 0;
            CodificarTerrarium(altura(std::int64_t{tx} * 256 + c, std::int64_t{ty} * 256 + f), r, g, b);
            img.setPixel(c, f, qRgb(r, g, b));
        }
    return img;
}

inline QByteArray Png(const QImage& img) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

inline void GuardarTile(std::int32_t tx, std::int32_t ty, const QByteArray& png) {
    ASSERT_TRUE(ayuda::Escribir(modHTTP::RutaTileDEM(modDEM::ZOOM_DEM, tx, ty), png));
}

// Where the server's paths of the terrain tiles begin.
inline QString PrefijoRutaDEM() { return QStringLiteral("/elevation-tiles-prod/terrarium/12/"); }

// The path a terrain tile is asked for on the server.
inline QString RutaServidorDEM(std::int32_t tx, std::int32_t ty) {
    return PrefijoRutaDEM() + QStringLiteral("%1/%2.png").arg(tx).arg(ty);
}

// The terrain tile a server path asks for (the path as RutaServidorDEM writes it); nothing for any
// other path.
inline std::optional<std::pair<std::int32_t, std::int32_t>> TileDeRuta(const QString& ruta) {
    const QString prefijo = PrefijoRutaDEM();
    if (!ruta.startsWith(prefijo) || !ruta.endsWith(QStringLiteral(".png"))) return std::nullopt;
    const QStringList xy = ruta.mid(prefijo.size()).chopped(4).split(u'/');
    bool bienX = false, bienY = false;
    const std::int32_t tx = xy.value(0).toInt(&bienX), ty = xy.value(1).toInt(&bienY);
    if (xy.size() != 2 || !bienX || !bienY) return std::nullopt;
    return std::pair{tx, ty};
}

// The terrain tile asked for at a server path is not noted as failed lately (so it is not left out
// of the next builds for the wait of a failed tile): what a stopped download leaves.
inline ::testing::AssertionResult PedidaSinFalloAnotado(const QString& ruta) {
    const auto tile = TileDeRuta(ruta);
    if (!tile) return ::testing::AssertionFailure() << ruta.toStdString() << " asks for no terrain tile";
    if (modDescargas::TileFallidoReciente(modHTTP::RutaTileDEM(modDEM::ZOOM_DEM, tile->first, tile->second)))
        return ::testing::AssertionFailure() << ruta.toStdString() << " noted as failed";
    return ::testing::AssertionSuccess() << ruta.toStdString() << " not noted as failed";
}

// A temporary cache root for modHTTP, with the terrain server pointed at a closed port, the image
// services started and no tile nor profile in memory.
class CacheTemporal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(modGDIPlus::IniciarGDIPlus());
        modHTTP::InicializarHTTP(dir_.path());
        servidoresPrevios_ = modHTTP::Servidores();
        // A closed port: downloads fail at once, never reaching the Internet.
        ApuntarServidorDEM(QStringLiteral("http://127.0.0.1:%1").arg(ServidorPrueba::PuertoCerrado()));
        modDEM::LiberarTilesDEM();
        modDEM::OlvidarPerfil();
    }
    void TearDown() override {
        modDEM::LiberarTilesDEM();
        modDEM::OlvidarPerfil();
        modHTTP::EstablecerServidores(servidoresPrevios_);
    }
    static void ApuntarServidorDEM(const QString& base) {
        modHTTP::ServidoresTiles s = modHTTP::Servidores();
        s.dem = base;
        modHTTP::EstablecerServidores(s);
    }
    QString Raiz() const { return modHTTP::RutaCache(); }

    QTemporaryDir dir_;
    modHTTP::ServidoresTiles servidoresPrevios_;
};


// Flat ground at 0 m with a north-south ridge of alturaM metres between the world pixel columns
// desdePx and hastaPx (zoom 12), and every tile of the 50 km zone of (lat, lon) written into the
// cache except those in omitir.
struct Cresta {
    std::int64_t desdePx = 0, hastaPx = 0;
    double alturaM = 0;
    double operator()(std::int64_t px, std::int64_t) const { return px >= desdePx && px <= hastaPx ? alturaM : 0.0; }
};

// A ridge from kmDesde to kmHasta east of the point (approximate: the pixel size at its latitude).
inline Cresta CrestaAlEste(double lat, double lon, double kmDesde, double kmHasta, double alturaM) {
    double x = 0, y = 0;
    modDEM::LatLonAPixelDEM(lon, lat, x, y);
    const double mPorPixel = 40075016.686 * std::cos(lat * modDEM::PI / 180.0) / modDEM::ANCHO_MUNDO_DEM;
    return Cresta{static_cast<std::int64_t>(x + kmDesde * 1000.0 / mPorPixel),
                  static_cast<std::int64_t>(x + kmHasta * 1000.0 / mPorPixel), alturaM};
}

// Calls destino(tx, ty, png) for every tile of the 50 km zone of (lat, lon) but those in omitir.
inline void RecorrerZona(double lat, double lon, const Cresta& cresta,
                         const std::set<std::pair<std::int32_t, std::int32_t>>& omitir,
                         const std::function<void(std::int32_t, std::int32_t, const QByteArray&)>& destino) {
    std::vector<std::int32_t> txs, tys;
    const int n = modDEM::ListaTilesDEMZona(lat, lon, modDEM::RADIO_HORIZONTE_M, txs, tys);
    const QByteArray llano = Png(ImagenTile(0, 0, [](std::int64_t, std::int64_t) { return 0.0; }));
    for (int k = 0; k < n; ++k) {
        if (omitir.count({txs[k], tys[k]})) continue;
        const std::int64_t x0 = std::int64_t{txs[k]} * 256, x1 = x0 + 255;
        const bool toca = x1 >= cresta.desdePx && x0 <= cresta.hastaPx;
        destino(txs[k], tys[k], toca ? Png(ImagenTile(txs[k], tys[k], cresta)) : llano);
    }
}

// The zone's tiles written into the cache.
inline void GuardarZona(double lat, double lon, const Cresta& cresta,
                        const std::set<std::pair<std::int32_t, std::int32_t>>& omitir = {}) {
    RecorrerZona(lat, lon, cresta, omitir, [](std::int32_t tx, std::int32_t ty, const QByteArray& png) { GuardarTile(tx, ty, png); });
}

// The zone's tiles answered by the server.
inline void ServirZona(ServidorPrueba& servidor, double lat, double lon, const Cresta& cresta,
                       const std::set<std::pair<std::int32_t, std::int32_t>>& omitir = {}) {
    RecorrerZona(lat, lon, cresta, omitir, [&servidor](std::int32_t tx, std::int32_t ty, const QByteArray& png) {
        ServidorPrueba::Respuesta r;
        r.cuerpo = png;
        servidor.Responder(RutaServidorDEM(tx, ty), r);
    });
}

// Calls destino(tx, ty, png) for every tile of the zone of radius radioM around (lat, lon) but
// those in omitir, each of flat ground at alturaM metres.
inline void RecorrerZonaLlana(double lat, double lon, double radioM, double alturaM,
                              const std::set<std::pair<std::int32_t, std::int32_t>>& omitir,
                              const std::function<void(std::int32_t, std::int32_t, const QByteArray&)>& destino) {
    std::vector<std::int32_t> txs, tys;
    const int n = modDEM::ListaTilesDEMZona(lat, lon, radioM, txs, tys);
    const QByteArray llano = Png(ImagenTile(0, 0, [alturaM](std::int64_t, std::int64_t) { return alturaM; }));
    for (int k = 0; k < n; ++k)
        if (!omitir.count({txs[k], tys[k]})) destino(txs[k], tys[k], llano);
}

inline void GuardarZonaLlana(double lat, double lon, double radioM, double alturaM,
                             const std::set<std::pair<std::int32_t, std::int32_t>>& omitir = {}) {
    RecorrerZonaLlana(lat, lon, radioM, alturaM, omitir,
                      [](std::int32_t tx, std::int32_t ty, const QByteArray& png) { GuardarTile(tx, ty, png); });
}

inline void ServirZonaLlana(ServidorPrueba& servidor, double lat, double lon, double radioM, double alturaM,
                            const std::set<std::pair<std::int32_t, std::int32_t>>& omitir = {}) {
    RecorrerZonaLlana(lat, lon, radioM, alturaM, omitir, [&servidor](std::int32_t tx, std::int32_t ty, const QByteArray& png) {
        servidor.Responder(RutaServidorDEM(tx, ty), ServidorPrueba::Respuesta::Con(200, png));
    });
}

// The tile under a point.
inline std::pair<std::int32_t, std::int32_t> TileDe(double lat, double lon) {
    double x = 0, y = 0;
    modDEM::LatLonAPixelDEM(lon, lat, x, y);
    return {static_cast<std::int32_t>(std::floor(x / 256)), static_cast<std::int32_t>(std::floor(y / 256))};
}

// How many times the server was asked for each terrain tile path (paths asked twice show up).
inline QMap<QString, int> PeticionesPorTile(const ServidorPrueba& servidor) {
    QMap<QString, int> veces;
    for (const QString& r : servidor.Rutas())
        if (r.startsWith(QStringLiteral("/elevation-tiles-prod/"))) ++veces[r];
    return veces;
}

// Every one of these requests (a path asked for twice, twice) has been given up by the client at its
// connection before its answer was complete.
inline bool TodasCerradasPorElCliente(const ServidorPrueba& servidor, const QStringList& rutas) {
    QMap<QString, int> abiertas;
    for (const QString& r : rutas) ++abiertas[r];
    for (const QString& r : servidor.CerradasPorElCliente()) --abiertas[r];
    return std::all_of(abiertas.cbegin(), abiertas.cend(), [](int n) { return n <= 0; });
}

}  // namespace apoyo_dem
