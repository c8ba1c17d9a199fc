// A server whose answer never ends (Transfer-Encoding: chunked, no last chunk), on every download
// path: the base map's queue, the blocking light-pollution and terrain tiles, and the zones of
// both. Qt's network thread reads at most the body limit ahead of the reply, so the body past the
// limit is refused and its connection closed by the program at once; the server never gets to
// write more than its socket buffers hold past that.
#include "ayuda_tiles.h"
#include "map/modDescargas.h"
#include "map/modHTTP.h"
#include "servidor_prueba.h"
#include "tests/support/apoyo_espera.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Respuesta = ServidorPrueba::Respuesta;

class CuerpoSinFin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta_.valida());
        modHTTP::ServidoresTiles s;
        s.osm = s.lp = s.dem = servidor_.Base();
        modHTTP::EstablecerServidores(s);
        servidor_.ResponderPorDefecto(Respuesta::SinFin());
    }

    // Until the program has closed the connection of ruta, or the server has written all it ever
    // writes to one answer (a program that reads without limit); the time is only a safety net.
    void EsperarCierreOTope(const QString& ruta) {
        const QDeadlineTimer tope(60000);
        while (!servidor_.CerradasPorElCliente().contains(ruta) &&
               servidor_.Enviados(ruta) < ServidorPrueba::TOPE_SIN_FIN && !tope.hasExpired())
            apoyo_espera::Pausa(10);
    }

    ServidorPrueba servidor_;
    ayuda::CarpetaTemporal carpeta_;
};

QString RutaLP(int z, int x, int y) {
    return QStringLiteral("/wmts/epsg3857/best/VIIRS_Black_Marble/default/2016-01-01/"
                          "GoogleMapsCompatible_Level8/%1/%2/%3.png")
        .arg(z)
        .arg(y)
        .arg(x);
}

QString RutaDEM(int x, int y) {
    return QStringLiteral("/elevation-tiles-prod/terrarium/12/%1/%2.png").arg(x).arg(y);
}

TEST_F(CuerpoSinFin, CadaCaminoRechazaElCuerpoYCierraLaConexion) {
    struct Caso {
        const char* nombre;
        QString ruta;     // asked of the server
        QString archivo;  // the tile's file in the cache
        std::function<bool()> descargar;  // whether the tile was kept
    };
    const Caso casos[] = {
        {"base map (the queue)", QStringLiteral("/5/7/3.png"), modHTTP::RutaTileCache(5, 7, 3),
         [] {
             modDescargas::EncolarDescarga(modHTTP::URLTile(5, 7, 3), modHTTP::RutaTileCache(5, 7, 3));
             const QDeadlineTimer tope(60000);
             int sondeos = 0;
             while (modDescargas::HayDescargasPendientes() && !tope.hasExpired()) {
                 modDescargas::ProcesarDescargas();
                 ++sondeos;
                 apoyo_espera::Pausa(modDescargas::INTERVALO_BOMBA_MS);
             }
             // Refused for its body, not given up for want of an end.
             EXPECT_LE(sondeos, modDescargas::TICKS_MAXIMOS);
             return modHTTP::TileEnCache(5, 7, 3);
         }},
        {"light-pollution tile", RutaLP(4, 3, 5), modHTTP::RutaTileLP(4, 3, 5),
         [] { return modHTTP::DescargarTileLP(4, 3, 5); }},
        {"terrain tile", RutaDEM(2001, 1540), modHTTP::RutaTileDEM(12, 2001, 1540),
         [] { return modHTTP::DescargarTileDEM(12, 2001, 1540); }},
        {"light-pollution zone", RutaLP(4, 6, 5), modHTTP::RutaTileLP(4, 6, 5),
         []() -> bool { return modHTTP::DescargarLote(modHTTP::Fuente::Lp, 4, {{6, 5}}).at(0); }},
        {"terrain zone", RutaDEM(2002, 1541), modHTTP::RutaTileDEM(12, 2002, 1541),
         []() -> bool { return modHTTP::DescargarLote(modHTTP::Fuente::Dem, 12, {{2002, 1541}}).at(0); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_FALSE(c.descargar());
        EXPECT_FALSE(QFile::exists(c.archivo));
        EsperarCierreOTope(c.ruta);
        EXPECT_TRUE(servidor_.CerradasPorElCliente().contains(c.ruta));
        EXPECT_LT(servidor_.Enviados(c.ruta), ServidorPrueba::TOPE_SIN_FIN);
        EXPECT_EQ(servidor_.Rutas().count(c.ruta), 1);
    }
}

// The reply itself never holds more than the limit and one byte: what Qt buffers ahead of it is
// bounded whatever the server sends, and the body is refused once past the limit. The body comes
// once the limit is set, as it does whenever the thread that asks is not held up between the two.
TEST_F(CuerpoSinFin, LaRespuestaNuncaGuardaMasQueElLimite) {
    QNetworkAccessManager red;
    const QString ruta = QStringLiteral("/9/9/9.png");
    servidor_.RetenerCuerpos();
    QNetworkReply* r = red.get(modHTTP::PeticionTile(QUrl(servidor_.Base() + ruta), "Prueba/1", false));
    qint64 maximo = 0;
    // Connected before the limit's own handler: it sees what the reply holds before an abort.
    QObject::connect(r, &QNetworkReply::readyRead, r, [r, &maximo] { maximo = std::max(maximo, r->bytesAvailable()); });
    modHTTP::LimitarCuerpo(r);
    servidor_.SoltarCuerpos();
    EXPECT_EQ(r->readBufferSize(), modHTTP::TAMANO_MAXIMO_CUERPO + 1);
    const QDeadlineTimer tope(60000);
    while (!r->isFinished() && !tope.hasExpired()) apoyo_espera::Pausa(10);
    ASSERT_TRUE(r->isFinished());
    EXPECT_EQ(r->error(), QNetworkReply::OperationCanceledError);
    EXPECT_FALSE(modHTTP::CuerpoCompleto(r).has_value());
    EXPECT_GT(maximo, 0);
    EXPECT_LE(maximo, modHTTP::TAMANO_MAXIMO_CUERPO + 1);
    EsperarCierreOTope(ruta);
    EXPECT_TRUE(servidor_.CerradasPorElCliente().contains(ruta));
    delete r;
}

}  // namespace
