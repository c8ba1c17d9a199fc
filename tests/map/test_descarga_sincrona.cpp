// Blocking downloads of light-pollution and terrain tiles against a server on 127.0.0.1.
#include "ayuda_tiles.h"
#include "map/modHTTP.h"
#include "servidor_prueba.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Respuesta = ServidorPrueba::Respuesta;

class DescargaSincrona : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta_.valida());
        modHTTP::ServidoresTiles s;
        s.lp = servidor_.Base();
        s.dem = servidor_.Base();
        modHTTP::EstablecerServidores(s);
    }
    static QString RutaDEM(int x, int y) {
        return QStringLiteral("/elevation-tiles-prod/terrarium/12/%1/%2.png").arg(x).arg(y);
    }

    ServidorPrueba servidor_;
    ayuda::CarpetaTemporal carpeta_;
};

TEST_F(DescargaSincrona, SoloSeGuardanTilesBuenos) {
    const std::vector<ServidorPrueba::Caso> casos = ServidorPrueba::CasosDeRespuesta();
    int x = 100;
    for (const ServidorPrueba::Caso& c : casos) {
        ++x;
        servidor_.Responder(RutaDEM(x, 7), c.respuesta);
        const QString ruta = modHTTP::RutaTileDEM(12, x, 7);
        EXPECT_EQ(modHTTP::DescargarTileDEM(12, x, 7), c.guardaSincrona) << c.nombre;
        EXPECT_EQ(QFile::exists(ruta), c.guardaSincrona) << c.nombre;
        if (c.guardaSincrona) {
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.respuesta.cuerpo) << c.nombre;
        }
        // The column folder exists either way; no temporary file is left behind.
        EXPECT_EQ(QDir(carpeta_.raiz() + "dem/12/" + QString::number(x)).entryList(QDir::Files | QDir::Hidden).size(),
                  c.guardaSincrona ? 1 : 0)
            << c.nombre;
    }
    // A saved 100-byte tile (the seventh case) still does not count as usable.
    ASSERT_STREQ(casos[6].nombre, "100-byte png");
    EXPECT_TRUE(QFile::exists(modHTTP::RutaTileDEM(12, 107, 7)));
    EXPECT_FALSE(modHTTP::TileDEMEnCache(12, 107, 7));
    EXPECT_TRUE(modHTTP::TileDEMEnCache(12, 101, 7));
    const QList<QByteArray> agentes = servidor_.Agentes();
    ASSERT_FALSE(agentes.isEmpty());
    EXPECT_EQ(agentes.first(), modHTTP::AGENTE_USUARIO);
    EXPECT_EQ(servidor_.Aceptan().first(), "image/png");
}

TEST_F(DescargaSincrona, UnFalloDejaElArchivoComoEstaba) {
    const QString ruta = modHTTP::RutaTileDEM(12, 5, 5);
    ASSERT_TRUE(ayuda::Escribir(ruta, QByteArray(40, 'v')));
    servidor_.Responder(RutaDEM(5, 5), Respuesta::Con(200, QByteArray("<html>x</html>").repeated(20), "text/html"));
    EXPECT_FALSE(modHTTP::ObtenerTileDEM(12, 5, 5));
    EXPECT_EQ(ayuda::Tamano(ruta), 40);
    // A short file is fetched again and replaced whole.
    const QByteArray png = ayuda::PngSolido(256, 256, Qt::white);
    servidor_.Responder(RutaDEM(5, 5), Respuesta::Con(200, png));
    EXPECT_TRUE(modHTTP::ObtenerTileDEM(12, 5, 5));
    EXPECT_EQ(ayuda::Tamano(ruta), png.size());
}

TEST_F(DescargaSincrona, LuzNocturnaSeDescargaUnaVez) {
    const QByteArray png = ayuda::PngSolido(256, 256, Qt::yellow);
    servidor_.Responder(
        "/wmts/epsg3857/best/VIIRS_Black_Marble/default/2016-01-01/GoogleMapsCompatible_Level8/6/20/33.png",
        Respuesta::Con(200, png));
    EXPECT_TRUE(modHTTP::ObtenerTileLP(6, 33, 20));
    EXPECT_TRUE(modHTTP::TileLPEnCache(6, 33, 20));
    EXPECT_TRUE(modHTTP::ObtenerTileLP(6, 33, 20));
    EXPECT_EQ(servidor_.Rutas().size(), 1);
}

TEST_F(DescargaSincrona, NoCorreElBucleDeLaInterfaz) {
    servidor_.Responder(RutaDEM(9, 9), Respuesta::Con(200, ayuda::PngSolido(256, 256, Qt::gray)));
    bool corrio = false;
    QTimer::singleShot(0, [&corrio] { corrio = true; });
    EXPECT_TRUE(modHTTP::DescargarTileDEM(12, 9, 9));
    EXPECT_FALSE(corrio);
    QCoreApplication::processEvents();
    EXPECT_TRUE(corrio);
}

TEST_F(DescargaSincrona, ServidorQueNoContestaOInalcanzable) {
    servidor_.Responder(RutaDEM(3, 3), Respuesta::Muda());
    EXPECT_FALSE(modHTTP::DescargarTileDEM(12, 3, 3));  // after the 4 s time-out
    EXPECT_FALSE(QFile::exists(modHTTP::RutaTileDEM(12, 3, 3)));

    modHTTP::ServidoresTiles s = modHTTP::Servidores();
    s.dem = QStringLiteral("http://127.0.0.1:%1").arg(ServidorPrueba::PuertoCerrado());
    modHTTP::EstablecerServidores(s);
    EXPECT_FALSE(modHTTP::DescargarTileDEM(12, 4, 4));
    EXPECT_TRUE(QDir(carpeta_.raiz() + "dem/12/4").exists());
    EXPECT_FALSE(QFile::exists(modHTTP::RutaTileDEM(12, 4, 4)));
}

}  // namespace
