// A server whose answer never ends (Transfer-Encoding: chunked, no last chunk), on every download
// path: the base map's queue, the blocking light-pollution and terrain tiles, and the zones of
// both. Qt's network thread reads at most the body limit ahead of the reply, so the body past the
// limit is refused and its connection closed by the program at once: the server, sending at the
// pace of a fast real link, gets to write little more than the limit and the sockets' buffers,
// where a program that read on until its time-outs would take in hundreds of megabytes.
#include "ayuda_tiles.h"
#include "map/modDescargas.h"
#include "map/modHTTP.h"
#include "servidor_prueba.h"
#include "tests/support/apoyo_espera.h"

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

// The pace of the endless answer: a 64 KiB chunk every 4 ms, 16 MiB/s (a 130 Mbit/s link). A
// program that reads on past its limit takes in that much a second until its time-outs give up
// (12.6 s in the queue, 15 s for a blocking download): well over 190 MiB.
constexpr int PAUSA_MS = 4;

// What the server may write before a program that keeps to its limit closes the connection: the
// limit itself, what the loopback's socket buffers hold (the system's largest, tcp_rmem and
// tcp_wmem: tens of megabytes at most), and what comes at that pace while the limit is on its way
// to Qt's network thread on a loaded machine (seconds of it). Far below what a program that reads
// on takes in.
constexpr qint64 ESCRITO_MAXIMO = 128LL * 1024 * 1024;

class CuerpoSinFin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta_.valida());
        modHTTP::ServidoresTiles s;
        s.osm = s.lp = s.dem = servidor_.Base();
        modHTTP::EstablecerServidores(s);
        servidor_.ResponderPorDefecto(Respuesta::SinFinPausado(PAUSA_MS));
    }

    // Until the program has closed the connection of ruta, or the server has written more than
    // hasta to it (a program that reads on).
    void EsperarCierreOTope(const QString& ruta, qint64 hasta) {
        apoyo_espera::Hasta([&] { return servidor_.CerradasPorElCliente().contains(ruta) || servidor_.Enviados(ruta) > hasta; });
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
         [this] {
             modDescargas::EncolarDescarga(modHTTP::URLTile(5, 7, 3), modHTTP::RutaTileCache(5, 7, 3));
             // One pump step sends it; the next comes only once the program has closed its
             // connection: refused for its body as it came in, never given up for want of an end,
             // which takes the queue TICKS_MAXIMOS steps.
             modDescargas::ProcesarDescargas();
             EsperarCierreOTope(QStringLiteral("/5/7/3.png"), ESCRITO_MAXIMO);
             EXPECT_TRUE(servidor_.CerradasPorElCliente().contains(QStringLiteral("/5/7/3.png")))
                 << "not closed while the queue had taken one step";
             modDescargas::ProcesarDescargas();
             EXPECT_FALSE(modDescargas::HayDescargasPendientes());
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
        EsperarCierreOTope(c.ruta, ESCRITO_MAXIMO);
        EXPECT_TRUE(servidor_.CerradasPorElCliente().contains(c.ruta));
        EXPECT_LE(servidor_.Enviados(c.ruta), ESCRITO_MAXIMO);
        EXPECT_EQ(servidor_.Rutas().count(c.ruta), 1);
    }
}

// The reply itself never holds more than the limit and one byte: what Qt buffers ahead of it is
// bounded whatever the server sends, and the body is refused once past the limit. The body comes
// as fast as the client takes it, once the limit is set, while the thread that asked runs no event
// loop: Qt's network thread reads the limit ahead and stops, and the server sees the client's
// window shut (read on, it would take in everything the server writes). Then the body is refused.
// The limit is set right after the request is made, before this thread's loop runs: Qt queues it to
// its network thread behind the request's start and ahead of the request's sending, so the request
// seen at the server says the limit is there before a byte of the body leaves.
TEST_F(CuerpoSinFin, LaRespuestaNuncaGuardaMasQueElLimite) {
    servidor_.ResponderPorDefecto(Respuesta::SinFin());
    QNetworkAccessManager red;
    const QString ruta = QStringLiteral("/9/9/9.png");
    servidor_.RetenerCuerpos();
    QNetworkReply* r = red.get(modHTTP::PeticionTile(QUrl(servidor_.Base() + ruta), "Prueba/1", false));
    qint64 maximo = 0;
    // Connected before the limit's own handler: it sees what the reply holds before an abort.
    QObject::connect(r, &QNetworkReply::readyRead, r, [r, &maximo] { maximo = std::max(maximo, r->bytesAvailable()); });
    modHTTP::LimitarCuerpo(r);
    // The request goes out from this thread's loop; the server answers its headers and holds the body.
    ASSERT_TRUE(apoyo_espera::Hasta([&] { return servidor_.Rutas().contains(ruta); }));
    if (!servidor_.ClienteSinLeer(ruta).has_value()) {
        delete r;
        GTEST_SKIP() << "this system does not tell the window a connection's client announces";
    }
    servidor_.SoltarCuerpos();
    // The look that ends the wait is the verdict: a second look may find the window open again, as
    // the network thread may still be taking in what its limit lets it (the window shuts first when
    // the socket's buffers fill faster than that thread reads).
    bool sinLeer = false;
    apoyo_espera::HastaSinBucle([&] {
        sinLeer = servidor_.ClienteSinLeer(ruta) == true;
        return sinLeer || servidor_.Enviados(ruta) >= ServidorPrueba::TOPE_SIN_FIN;
    });
    EXPECT_TRUE(sinLeer) << "the client read on past its limit: " << servidor_.Enviados(ruta) << " bytes written";
    ASSERT_TRUE(apoyo_espera::Hasta([r] { return r->isFinished(); }));
    EXPECT_EQ(r->error(), QNetworkReply::OperationCanceledError);
    EXPECT_FALSE(modHTTP::CuerpoCompleto(r).has_value());
    EXPECT_GT(maximo, 0);
    EXPECT_LE(maximo, modHTTP::TAMANO_MAXIMO_CUERPO + 1);
    EsperarCierreOTope(ruta, ServidorPrueba::TOPE_SIN_FIN - 1);
    EXPECT_TRUE(servidor_.CerradasPorElCliente().contains(ruta));
    delete r;
}

}  // namespace
