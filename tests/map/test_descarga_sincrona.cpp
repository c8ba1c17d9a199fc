// Blocking downloads of light-pollution and terrain tiles against a server on 127.0.0.1.
#include "ayuda_tiles.h"
#include "map/modHTTP.h"
#include "platform/Rutas.h"
#include "servidor_prueba.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Respuesta = ServidorPrueba::Respuesta;

class DescargaSincrona : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        EstablecerCarpetaPrograma(dir_.path());
        modHTTP::InicializarHTTP(dir_.path() + "/cache_tiles");
        modHTTP::ServidoresTiles s;
        s.lp = servidor_.Base();
        s.dem = servidor_.Base();
        modHTTP::EstablecerServidores(s);
    }
    void TearDown() override {
        modHTTP::CerrarHTTP();
        modHTTP::EstablecerServidores({});
        EstablecerCarpetaPrograma(QString());
    }
    static QString RutaDEM(int x, int y) {
        return QStringLiteral("/elevation-tiles-prod/terrarium/12/%1/%2.png").arg(x).arg(y);
    }
    static Respuesta Con(int estado, QByteArray cuerpo, QByteArray tipo = "image/png") {
        Respuesta r;
        r.estado = estado;
        r.cuerpo = std::move(cuerpo);
        r.tipo = std::move(tipo);
        return r;
    }

    QTemporaryDir dir_;
    ServidorPrueba servidor_;
};

TEST_F(DescargaSincrona, SoloSeGuardanTilesBuenos) {
    const QByteArray png = ayuda::PngSolido(256, 256, QColor(1, 134, 160));
    const QByteArray relleno = ayuda::CabeceraPng(256, 256, 600 * 1024);
    Respuesta cortada = Con(200, ayuda::CabeceraPng(256, 256, 5000));
    cortada.modo = Respuesta::Modo::Cortado;
    cortada.longitudAnunciada = 5000;
    cortada.enviar = 2000;
    struct Caso {
        const char* nombre;
        Respuesta respuesta;
        bool guardado;
    };
    const Caso casos[] = {
        {"good png", Con(200, png), true},
        {"404 with a png body", Con(404, png), false},
        {"500 with html", Con(500, QByteArray("<html>error</html>").repeated(20), "text/html"), false},
        {"200 with html", Con(200, QByteArray("<html>hola</html>").repeated(20), "text/html"), false},
        {"jpeg", Con(200, ayuda::JpegSolido(256, 256, Qt::green), "image/jpeg"), false},
        {"99-byte png", Con(200, ayuda::CabeceraPng(256, 256, 99)), false},
        {"100-byte png", Con(200, ayuda::CabeceraPng(256, 256, 100)), true},
        {"Content-Length 5000 closed at 2000", cortada, false},
        {"600 KiB", Con(200, relleno), false},
        {"30000 x 30000 png header", Con(200, ayuda::CabeceraPng(30000, 30000)), false},
        {"512 x 512 terrain", Con(200, ayuda::PngSolido(512, 512, Qt::black)), false},
    };
    int x = 100;
    for (const Caso& c : casos) {
        ++x;
        servidor_.Responder(RutaDEM(x, 7), c.respuesta);
        const QString ruta = modHTTP::RutaTileDEM(12, x, 7);
        EXPECT_EQ(modHTTP::DescargarTileDEM(12, x, 7), c.guardado) << c.nombre;
        EXPECT_EQ(QFile::exists(ruta), c.guardado) << c.nombre;
        if (c.guardado) {
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.respuesta.cuerpo) << c.nombre;
        }
        // The column folder exists either way; no temporary file is left behind.
        EXPECT_EQ(QDir(dir_.path() + "/cache_tiles/dem/12/" + QString::number(x)).entryList(QDir::Files | QDir::Hidden).size(),
                  c.guardado ? 1 : 0)
            << c.nombre;
    }
    // A saved 100-byte tile still does not count as usable.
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
    servidor_.Responder(RutaDEM(5, 5), Con(200, QByteArray("<html>x</html>").repeated(20), "text/html"));
    EXPECT_FALSE(modHTTP::ObtenerTileDEM(12, 5, 5));
    EXPECT_EQ(ayuda::Tamano(ruta), 40);
    // A short file is fetched again and replaced whole.
    const QByteArray png = ayuda::PngSolido(256, 256, Qt::white);
    servidor_.Responder(RutaDEM(5, 5), Con(200, png));
    EXPECT_TRUE(modHTTP::ObtenerTileDEM(12, 5, 5));
    EXPECT_EQ(ayuda::Tamano(ruta), png.size());
}

TEST_F(DescargaSincrona, LuzNocturnaSeDescargaUnaVez) {
    const QByteArray png = ayuda::PngSolido(256, 256, Qt::yellow);
    servidor_.Responder(
        "/wmts/epsg3857/best/VIIRS_Black_Marble/default/2016-01-01/GoogleMapsCompatible_Level8/6/20/33.png",
        Con(200, png));
    EXPECT_TRUE(modHTTP::ObtenerTileLP(6, 33, 20));
    EXPECT_TRUE(modHTTP::TileLPEnCache(6, 33, 20));
    EXPECT_TRUE(modHTTP::ObtenerTileLP(6, 33, 20));
    EXPECT_EQ(servidor_.Rutas().size(), 1);
}

TEST_F(DescargaSincrona, NoCorreElBucleDeLaInterfaz) {
    servidor_.Responder(RutaDEM(9, 9), Con(200, ayuda::PngSolido(256, 256, Qt::gray)));
    bool corrio = false;
    QTimer::singleShot(0, [&corrio] { corrio = true; });
    EXPECT_TRUE(modHTTP::DescargarTileDEM(12, 9, 9));
    EXPECT_FALSE(corrio);
    QCoreApplication::processEvents();
    EXPECT_TRUE(corrio);
}

TEST_F(DescargaSincrona, ServidorQueNoContestaOInalcanzable) {
    Respuesta muda;
    muda.modo = Respuesta::Modo::Mudo;
    servidor_.Responder(RutaDEM(3, 3), muda);
    EXPECT_FALSE(modHTTP::DescargarTileDEM(12, 3, 3));  // after the 4 s time-out
    EXPECT_FALSE(QFile::exists(modHTTP::RutaTileDEM(12, 3, 3)));

    modHTTP::ServidoresTiles s = modHTTP::Servidores();
    s.dem = QStringLiteral("http://127.0.0.1:%1").arg(ServidorPrueba::PuertoCerrado());
    modHTTP::EstablecerServidores(s);
    EXPECT_FALSE(modHTTP::DescargarTileDEM(12, 4, 4));
    EXPECT_TRUE(QDir(dir_.path() + "/cache_tiles/dem/12/4").exists());
    EXPECT_FALSE(QFile::exists(modHTTP::RutaTileDEM(12, 4, 4)));
}

}  // namespace
