// The map in the main window: the surface replaces the placeholder, the first full refresh
// queues the visible tiles, the pump downloads them from a server on 127.0.0.1 and the map
// shows them; the exit releases the surface.
#include "apoyo_bomba.h"
#include "apoyo_ventana.h"
#include "app/frmMain.h"
#include "map/SuperficieMapa.h"
#include "map/modDescargas.h"
#include "map/modHTTP.h"
#include "map/modOpenGL.h"
#include "services/modI18n.h"
#include "servidor_prueba.h"
#include "tests/support/apoyo_espera.h"

#include <cstdlib>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMap>
#include <QStatusBar>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

class MapaEnLaVentana : public PruebaVentanaConServidor {
protected:
    void SetUp() override {
        if (!SuperficieMapa::OpenGLDisponible()) GTEST_SKIP() << "no OpenGL on this display";
        PrepararEntorno(QColor(200, 40, 90));
        FijarReloj();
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
    // Runs the event loop while the condition holds; false when the safety net ran out first.
    static bool EsperarMientras(const std::function<bool()>& condicion) {
        const bool hecho = apoyo_espera::Hasta([&] { return !condicion(); });
        EXPECT_TRUE(hecho) << "the map never settled";
        return hecho;
    }
    // The window's download pump, taken over by the test: its timer must be what drives it, and
    // from now on the test plays that timer's ticks at the pace of the server's answers
    // (apoyo_bomba), so that no request runs out of its polls while a busy machine answers slowly.
    static void TomarLaBomba(frmMain& v) {
        ASSERT_TRUE(QObject::disconnect(v.tmrDescargas, &QTimer::timeout, &v, &frmMain::tmrDescargas_Timer))
            << "the window's timer does not drive its pump";
    }
    static bool BombearHastaApagar(frmMain& v) {
        const bool hecho = apoyo_bomba::HastaQueSeApague([&v] { return v.tmrDescargas->isActive(); },
                                                         [&v] { v.tmrDescargas_Timer(); });
        EXPECT_TRUE(hecho) << "the pump never stopped";
        return hecho;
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

    ASSERT_NO_FATAL_FAILURE(TomarLaBomba(v));
    BombearHastaApagar(v);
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

// A faulty server: tiles whose answer is refused (404, a cut body, a PNG whose chunk runs past
// its end) alternate with good ones.
void ServidorDefectuoso(ServidorPrueba& servidor) {
    using R = ServidorPrueba::Respuesta;
    servidor.ResponderPorDefecto(R::Con(404, QByteArray("no")));
    const R bueno = R::Con(200, ayuda::PngSolido(256, 256, Qt::darkCyan));
    const R cortado = R::Cortada(ayuda::PngSolido(256, 256, Qt::red), 5000, 100);
    const R desmedido = R::Con(200, ayuda::PngTrozoDesmedido());
    for (int z = 5; z <= 7; ++z) {
        const int n = 1 << z;
        for (int x = 0; x < n; ++x) {
            for (int y = 0; y < n; ++y) {
                const QString ruta = QStringLiteral("/%1/%2/%3.png").arg(z).arg(x).arg(y);
                switch ((x + y) % 4) {
                case 0: servidor.Responder(ruta, bueno); break;
                case 1: servidor.Responder(ruta, cortado); break;
                case 2: servidor.Responder(ruta, desmedido); break;
                default: break;  // 404
                }
            }
        }
    }
}

void Arrastrar(QWidget* w, QPoint desde, QPoint hasta) {
    QMouseEvent abajo(QEvent::MouseButtonPress, desde, w->mapToGlobal(desde), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &abajo);
    for (int k = 1; k <= 5; ++k) {
        const QPoint p = desde + (hasta - desde) * k / 5;
        QMouseEvent mover(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &mover);
    }
    QMouseEvent arriba(QEvent::MouseButtonRelease, hasta, w->mapToGlobal(hasta), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
    QCoreApplication::sendEvent(w, &arriba);
}

TEST_F(MapaEnLaVentana, TrasFallosConNadaPendienteLaBombaSeApagaYNoRepinta) {
    ServidorDefectuoso(servidor_);
    // The failed tiles' wait runs on a clock the test holds still: however long a busy machine
    // takes, none of them comes due again during the test.
    modDescargas::EstablecerReloj([] { return std::int64_t{0}; });
    frmMain& v = Iniciar();
    ASSERT_TRUE(v.GLListo);
    // Pans and zooms while tiles fail.
    for (int paso = 0; paso < 4; ++paso) {
        Arrastrar(v.picMap, QPoint(300, 200), QPoint(300 + 150 * (paso % 2 ? -1 : 1), 260));
        apoyo_espera::Pausa(150);
        if (paso % 2)
            v.cmdZoomOut_Click();
        else
            v.cmdZoomIn_Click();
        apoyo_espera::Pausa(150);
    }
    ASSERT_TRUE(EsperarMientras([&] { return v.tmrDescargas->isActive(); }));
    EXPECT_FALSE(modDescargas::HayDescargasPendientes());

    // Idle: no tick, no repaint, no request. Nothing of the window's can act on the map by itself
    // any more (its timers are all off, nothing is pending); a while in which a tick, a repaint or
    // a request would show (a busy machine can only shorten what it sees).
    for (const QTimer* t : {v.tmrDescargas, v.tmrAnimDia, v.tmrInercia, v.findChild<QTimer*>(QStringLiteral("tmrClick"))}) {
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
    }
    v.ReiniciarContadores();
    const int pedidos = servidor_.Rutas().size();
    apoyo_espera::Pausa(1500);
    EXPECT_FALSE(v.tmrDescargas->isActive());
    EXPECT_EQ(v.Contadores().repintados, 0);
    EXPECT_EQ(servidor_.Rutas().size(), pedidos);

    // A view change asks for none of the failed tiles again: their wait is not over.
    v.RefrescarTodo();
    EsperarMientras([&] { return v.tmrDescargas->isActive(); });
    QMap<QString, int> veces;
    for (const QString& r : servidor_.Rutas()) ++veces[r];
    for (auto it = veces.cbegin(); it != veces.cend(); ++it) EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}

TEST_F(MapaEnLaVentana, ElPintadoPropioDeLaSuperficieMuestraElCuadroEntero) {
    frmMain& v = Iniciar();
    ASSERT_TRUE(v.GLListo);
    // The window on the screen: the display has shown it and its first full paint is done, so
    // no paint of the start-up is still to come when the paints are counted below.
    ASSERT_TRUE(apoyo_espera::Hasta([&v] { return v.windowHandle() != nullptr && v.windowHandle()->isExposed(); }))
        << "the window was never shown";
    EsperarMientras([&] { return v.tmrDescargas->isActive(); });
    v.EstablecerObservador(v.Vista.CentroLat, v.Vista.CentroLon);
    v.RedibujarMapa();
    auto* superficie = static_cast<SuperficieMapa*>(v.picMap);
    const QPoint centro(v.Vista.AnchoPx / 2, v.Vista.AltoPx / 2);
    const auto rojoMarcador = [](QRgb p) { return qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80; };
    ASSERT_TRUE(rojoMarcador(superficie->grabFramebuffer().pixel(centro)));

    // Qt hands the surface a new framebuffer (a resize) with no refresh of the window behind it.
    const QSize tamano = superficie->size();
    superficie->resize(tamano + QSize(0, 16));
    QCoreApplication::processEvents();
    superficie->resize(tamano);
    QCoreApplication::processEvents();
    EXPECT_TRUE(rojoMarcador(superficie->grabFramebuffer().pixel(centro)));

    // Painting scheduled no further paint: the paints asked for so far were delivered above, and
    // a while follows in which one more would show (a busy machine can only shorten what it sees).
    int pintados = 0;
    struct Contador : QObject {
        int* n;
        explicit Contador(int* n) : n(n) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint || e->type() == QEvent::UpdateRequest) ++*n;
            return false;
        }
    } contador(&pintados);
    superficie->installEventFilter(&contador);
    apoyo_espera::Pausa(300);
    superficie->removeEventFilter(&contador);
    EXPECT_EQ(pintados, 0);
}

TEST_F(MapaEnLaVentana, SinCacheEscribibleElMapaSeVeYLaLineaDeEstadoLoDiceUnaVez) {
    // An ordinary file where the cache folder goes: nothing can be written there, whoever runs this.
    ASSERT_TRUE(ayuda::Escribir(dir_.path() + "/cache_tiles", "x"));
    frmMain& v = Iniciar();
    ASSERT_TRUE(v.GLListo);
    ASSERT_NO_FATAL_FAILURE(TomarLaBomba(v));
    BombearHastaApagar(v);
    EXPECT_EQ(v.statusBar()->currentMessage(), QStringLiteral("No se puede escribir en la carpeta de la caché de teselas: los mapas descargados se ven, pero no se guardan."));
    int delTile = 0;
    modMap::RecorrerTilesVisibles(v.Vista, [&](const modMap::TileVisible& t) {
        EXPECT_FALSE(modHTTP::TileEnCache(v.Vista.Zoom, t.x, t.y));
        if (modOpenGL::BuscarTexturaTile(modHTTP::RutaTileCache(v.Vista.Zoom, t.x, t.y)) != 0) ++delTile;
    });
    EXPECT_GT(delTile, 0);
    const QImage cuadro = static_cast<SuperficieMapa*>(v.picMap)->grabFramebuffer();
    const QRgb p = cuadro.pixel(cuadro.width() / 7, cuadro.height() / 7);
    EXPECT_EQ(QColor(p), QColor(200, 40, 90));  // the server's tiles, from memory
    // Said once: a later refresh that saves nothing new does not say it again.
    v.statusBar()->clearMessage();
    v.RefrescarTodo();
    BombearHastaApagar(v);
    EXPECT_TRUE(v.statusBar()->currentMessage().isEmpty());
}

}  // namespace
