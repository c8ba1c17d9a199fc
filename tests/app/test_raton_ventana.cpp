// The map's pointer in the main window under Xvfb: a click places the observer after the
// click timer and the repaint shows its marker at the clicked pixel, over its sunrise line; a
// drag pans without placing anything.
#include "apoyo_ventana.h"
#include "app/frmMain.h"
#include "engine/modAstroEstado.h"
#include "map/GeometriaMapa.h"
#include "map/SuperficieMapa.h"
#include "map/modOpenGL.h"
#include "tests/support/apoyo_espera.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

class RatonEnLaVentana : public PruebaVentanaConServidor {
protected:
    void SetUp() override {
        if (!SuperficieMapa::OpenGLDisponible()) GTEST_SKIP() << "no OpenGL on this display";
        ASSERT_NO_FATAL_FAILURE(PrepararEntorno(QColor(90, 140, 90)));
        ventana_ = std::make_unique<frmMain>();
        ventana_->EstablecerAviso([](const QString&, const QString&) {});
        ventana_->EstablecerPregunta([](const QString&, const QString&, QMessageBox::StandardButton) {
            return QMessageBox::Yes;
        });
        ventana_->Form_Load();
        ventana_->ConectarSuperposiciones();
        ventana_->ConectarRatonMapa();
        if (!ventana_->GLListo) GTEST_SKIP() << "no OpenGL context";
        ventana_->IrAFechaHora(2026, 6, 29, 12, 0);  // full Moon: its rise far from the sunrise
    }
    void TearDown() override {
        if (ventana_) ventana_->close();
        PruebaVentanaConServidor::TearDown();
    }
    // Lets the event loop run until the condition holds.
    static void EsperarHasta(const std::function<bool()>& condicion) {
        EXPECT_TRUE(apoyo_espera::Hasta(condicion)) << "the window never got there";
    }
    void Raton(QEvent::Type tipo, QPointF p, Qt::MouseButton boton, Qt::MouseButtons botones) {
        QMouseEvent e(tipo, p, ventana_->picMap->mapToGlobal(p), boton, botones, Qt::NoModifier);
        QApplication::sendEvent(ventana_->picMap, &e);
    }
    QImage Cuadro() { return static_cast<SuperficieMapa*>(ventana_->picMap)->grabFramebuffer(); }
};

TEST_F(RatonEnLaVentana, AClickPlacesTheObserverAndItsMarkerLiesOverTheSunriseLine) {
    frmMain& v = *ventana_;
    const QPointF clic(200, 150);
    Raton(QEvent::MouseButtonPress, clic, Qt::LeftButton, Qt::LeftButton);
    Raton(QEvent::MouseButtonRelease, clic, Qt::LeftButton, Qt::NoButton);
    double lon = 0, lat = 0;
    modMap::PixelVistaALatLon(v.Vista, 200, 150, lon, lat);
    // The release armed the click timer; the click is taken when it fires (no double click came).
    const QTimer* tmrClick = v.findChild<QTimer*>(QStringLiteral("tmrClick"));
    ASSERT_NE(tmrClick, nullptr);
    ASSERT_TRUE(tmrClick->isActive());
    EsperarHasta([&] { return !tmrClick->isActive(); });
    ASSERT_TRUE(v.TieneObs());
    EXPECT_NEAR(v.obsLat(), lat, 1e-9);

    const double azOrto = modAstroEstado::Estado.SolOrtoAz;
    ASSERT_GE(azOrto, 0);
    v.RedibujarMapa();
    const QImage img = Cuadro();
    const QRgb marcador = img.pixel(200, 150);
    EXPECT_NEAR(qRed(marcador), 220, 6);
    EXPECT_NEAR(qGreen(marcador), 30, 6);
    EXPECT_NEAR(qBlue(marcador), 30, 6);
    const double a = azOrto * modAstro::GRAD_A_RAD;
    const QRgb linea = img.pixel(static_cast<int>(std::lround(200 + 60 * std::sin(a))),
                                 static_cast<int>(std::lround(150 - 60 * std::cos(a))));
    EXPECT_NEAR(qRed(linea), 255, 20);
    EXPECT_NEAR(qGreen(linea), 215, 20);
    EXPECT_NEAR(qBlue(linea), 0, 20);
}

TEST_F(RatonEnLaVentana, ADragPansAndPlacesNothing) {
    frmMain& v = *ventana_;
    const double latObs = v.obsLat(), lonObs = v.obsLon();
    const double centro = v.Vista.CentroLon;
    Raton(QEvent::MouseButtonPress, QPointF(300, 200), Qt::LeftButton, Qt::LeftButton);
    Raton(QEvent::MouseMove, QPointF(320, 200), Qt::NoButton, Qt::LeftButton);
    Raton(QEvent::MouseMove, QPointF(340, 200), Qt::NoButton, Qt::LeftButton);
    Raton(QEvent::MouseButtonRelease, QPointF(340, 200), Qt::LeftButton, Qt::NoButton);
    // Longer than the click timer's interval (a quarter of the double-click time and 20 ms): had
    // the drag armed it, it falls due first and this thread fires its timers in that order, so
    // its click is taken before the while ends, however busy the machine.
    apoyo_espera::Pausa(QApplication::doubleClickInterval() / 4 + 120);
    EXPECT_NEAR(v.Vista.CentroLon, centro - 40 * 360.0 / (256 * 64), 1e-9);
    EXPECT_EQ(v.obsLat(), latObs);
    EXPECT_EQ(v.obsLon(), lonObs);
}

TEST_F(RatonEnLaVentana, PanningAcrossTheAntimeridianKeepsTheCentreWithinAHalfTurn) {
    frmMain& v = *ventana_;
    v.Vista.CentroLon = 179.9;
    Raton(QEvent::MouseButtonPress, QPointF(340, 200), Qt::LeftButton, Qt::LeftButton);
    Raton(QEvent::MouseMove, QPointF(300, 200), Qt::NoButton, Qt::LeftButton);  // the map moves west
    Raton(QEvent::MouseButtonRelease, QPointF(300, 200), Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(v.Vista.CentroLon, 179.9 + 40 * 360.0 / (256 * 64) - 360, 1e-9);
}

// On a map of odd width and height the centre lies between two pixels; the "+" and "-"
// buttons keep that point, so the observer centred by "Centrar" stays in the middle however
// many steps are taken.
TEST_F(RatonEnLaVentana, TheZoomButtonsKeepTheCentreOfAMapOfOddSize) {
    frmMain& v = *ventana_;
    v.picMap->resize(801, 451);
    v.Vista.AnchoPx = 801;
    v.Vista.AltoPx = 451;
    ASSERT_TRUE(v.TieneObs());
    v.cmdCentrar_Click();
    const double lon = v.Vista.CentroLon, lat = v.Vista.CentroLat;
    const int zoom = v.Vista.Zoom;
    const auto observadorEnElCentro = [&](const char* paso) {
        std::int32_t px = 0, py = 0;
        modMap::LatLonAPixelVista(v.Vista, v.obsLon(), v.obsLat(), px, py);
        EXPECT_LE(std::abs(px - 801 / 2.0), 0.5) << paso << " zoom " << v.Vista.Zoom;
        EXPECT_LE(std::abs(py - 451 / 2.0), 0.5) << paso << " zoom " << v.Vista.Zoom;
        EXPECT_NEAR(v.Vista.CentroLon, lon, 1e-9) << paso << " zoom " << v.Vista.Zoom;
        EXPECT_NEAR(v.Vista.CentroLat, lat, 1e-9) << paso << " zoom " << v.Vista.Zoom;
    };
    for (int k = 0; k < 7; ++k) {
        v.cmdZoomIn_Click();
        observadorEnElCentro("+");
    }
    EXPECT_EQ(v.Vista.Zoom, zoom + 7);
    for (int k = 0; k < 7; ++k) {
        v.cmdZoomOut_Click();
        observadorEnElCentro("-");
    }
    EXPECT_EQ(v.Vista.Zoom, zoom);
}

TEST_F(RatonEnLaVentana, ARightClickPlacesAndShowsTheTarget) {
    frmMain& v = *ventana_;
    auto* mostrar = v.findChild<QCheckBox*>(QStringLiteral("chkMostrarObjetivo"));
    ASSERT_NE(mostrar, nullptr);
    ASSERT_FALSE(mostrar->isChecked());
    Raton(QEvent::MouseButtonPress, QPointF(420, 260), Qt::RightButton, Qt::RightButton);
    Raton(QEvent::MouseButtonRelease, QPointF(420, 260), Qt::RightButton, Qt::NoButton);
    EXPECT_TRUE(v.TieneTgt());
    EXPECT_TRUE(mostrar->isChecked());
    EXPECT_TRUE(v.OpcionesMapa.mostrarObjetivo);
    v.RedibujarMapa();
    const QRgb p = Cuadro().pixel(420, 260);
    EXPECT_NEAR(qRed(p), 30, 6);
    EXPECT_NEAR(qGreen(p), 90, 6);
    EXPECT_NEAR(qBlue(p), 220, 6);
}

}  // namespace
