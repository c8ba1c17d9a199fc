// The map in the main window: the surface replaces the placeholder, the first full refresh
// queues the visible tiles, the pump downloads them from a server on 127.0.0.1 and the map
// shows them; the exit releases the surface.
#include "apoyo_ventana.h"
#include "app/frmMain.h"
#include "map/SuperficieMapa.h"
#include "map/modDescargas.h"
#include "map/modHTTP.h"
#include "map/modOpenGL.h"
#include "servidor_prueba.h"

#include <cstdlib>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

class MapaEnLaVentana : public PruebaVentanaConServidor {
protected:
    void SetUp() override {
        if (!SuperficieMapa::OpenGLDisponible()) GTEST_SKIP() << "no OpenGL on this display";
        PrepararEntorno(QColor(200, 40, 90));
    }
    frmMain& Iniciar() {
        ventana_ = std::make_unique<frmMain>();
        ventana_->EstablecerAviso([this](const QString& t, const QString&) { avisos_ << t; });
        ventana_->EstablecerPregunta([](const QString&, const QString&, QMessageBox::StandardButton) {
            return QMessageBox::Yes;
        });
        ventana_->Form_Load();
        return *ventana_;
    }
    static void EsperarMientras(const std::function<bool()>& condicion, int maxMs = 15000) {
        const QDeadlineTimer tope(maxMs);
        while (condicion() && !tope.hasExpired()) {
            QEventLoop bucle;
            QTimer::singleShot(20, &bucle, &QEventLoop::quit);
            bucle.exec();
        }
    }

    QStringList avisos_;
};

TEST_F(MapaEnLaVentana, DescargaYMuestraLosTilesVisibles) {
    frmMain& v = Iniciar();
    ASSERT_NE(qobject_cast<SuperficieMapa*>(v.picMap), nullptr);
    EXPECT_TRUE(v.GLListo);
    EXPECT_TRUE(avisos_.isEmpty());
    ASSERT_NE(v.tmrDescargas, nullptr);
    EXPECT_EQ(v.Vista.Zoom, 6);

    EsperarMientras([&] { return v.tmrDescargas->isActive(); });
    EXPECT_FALSE(modDescargas::HayDescargasPendientes());
    int enDisco = 0, vistos = 0;
    modMap::RecorrerTilesVisibles(v.Vista, [&](const modMap::TileVisible& t) {
        ++vistos;
        if (modHTTP::TileEnCache(v.Vista.Zoom, t.x, t.y)) ++enDisco;
    });
    EXPECT_GT(vistos, 0);
    EXPECT_EQ(enDisco, vistos);
    EXPECT_FALSE(servidor_.Rutas().isEmpty());
    EXPECT_TRUE(servidor_.Rutas().first().startsWith("/6/"));

    // The map shows the downloaded tiles.
    v.RedibujarMapa();
    auto* superficie = static_cast<SuperficieMapa*>(v.picMap);
    const QImage cuadro = superficie->grabFramebuffer();
    ASSERT_FALSE(cuadro.isNull());
    // The overlays (observer marker, azimuth lines, scale bar) cover a few of the sampled
    // points; the tiles' colour must show at nearly all of the others.
    int delTile = 0, muestras = 0;
    for (int i = 1; i <= 6; ++i) {
        for (int j = 1; j <= 6; ++j) {
            const QRgb p = cuadro.pixel(cuadro.width() * i / 7, cuadro.height() * j / 7);
            ++muestras;
            if (std::abs(qRed(p) - 200) <= 3 && std::abs(qGreen(p) - 40) <= 3 && std::abs(qBlue(p) - 90) <= 3)
                ++delTile;
        }
    }
    EXPECT_GE(delTile, muestras - 6) << delTile << " of " << muestras;

    // A second full refresh finds everything on disk and leaves the pump off.
    const int pedidos = servidor_.Rutas().size();
    v.RefrescarTodo();
    EXPECT_FALSE(v.tmrDescargas->isActive());
    EXPECT_EQ(servidor_.Rutas().size(), pedidos);

    v.close();
    EXPECT_FALSE(v.GLListo);
    EXPECT_FALSE(modOpenGL::GLListo());
    EXPECT_FALSE(modHTTP::SesionAbierta());
}

}  // namespace
