// The map repaint on a real OpenGL surface (xvfb-run with Mesa): a click places the observer
// whose marker lies over the azimuth lines, the eclipse shadow and the scale bar. Without a
// ready context the whole frame leaves the surface as it was.
#include "apoyo_gl.h"
#include "apoyo_raton.h"
#include "ayuda_tiles.h"
#include "map/RatonMapa.h"
#include "map/RepintadoMapa.h"
#include "map/modDescargas.h"
#include "map/modEclipse.h"
#include "map/modHTTP.h"
#include "map/modOpenGL.h"
#include "platform/Rutas.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using namespace GeometriaMapa;

// Compares only the red, green and blue channels, so alpha never counts, and each may differ by at
// most the tolerance, inclusive; a default of 6 absorbs rounding in the GL blend.
bool Parecido(QRgb a, QRgb b, int tolerancia = 6) {
    return std::abs(qRed(a) - qRed(b)) <= tolerancia && std::abs(qGreen(a) - qGreen(b)) <= tolerancia &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerancia;
}

// Turns a ColorVB into a QRgb through its three channel accessors, so the map's colour constants
// can be compared with grabbed pixels.
QRgb Rgb(ColorVB c) { return qRgb(RojoDe(c), VerdeDe(c), AzulDe(c)); }

// A map window reduced to its view, its observer and the repaint.
class MapaDePrueba : public RatonMapa::VentanaRaton {
public:
    // Every piece of window state lives in this repaint input: the mouse control writes the
    // observer, target and view here, and RedibujarMapa reads the same object, so what a click
    // sets is exactly what gets drawn.
    RepintadoMapa::EntradaRepintado e;
    // Holds the delay passed to ArmarClic and is emptied by DesarmarClic, so a test can check that
    // a click was deferred and with what delay.
    std::optional<int> clicArmado;

    // Never busy and never closing, so ControlRaton always acts on the events it is given.
    bool Ocupado() const override { return false; }
    bool Cerrando() const override { return false; }
    int Zoom() const override { return e.vista.Zoom; }
    std::int32_t AnchoPx() const override { return e.vista.AnchoPx; }
    std::int32_t AltoPx() const override { return e.vista.AltoPx; }
    bool TieneObs() const override { return e.tieneObs; }
    bool TieneTgt() const override { return e.tieneTgt; }
    // Hit tests pass the map longitude copy as well, so a marker drawn on a wrapped copy of the
    // world can still be grabbed.
    bool CercaDeObservador(std::int32_t x, std::int32_t y) const override {
        return PuntoCercaDe(e.vista, x, y, e.obsLat, e.obsLon, e.obsLonMapa);
    }
    bool CercaDeObjetivo(std::int32_t x, std::int32_t y) const override {
        return PuntoCercaDe(e.vista, x, y, e.tgtLat, e.tgtLon, e.tgtLonMapa);
    }
    // Unlike the setters below, the output order here is longitude before latitude.
    void PixelALatLon(std::int32_t x, std::int32_t y, double& lon, double& lat) const override {
        modMap::PixelVistaALatLon(e.vista, x, y, lon, lat);
    }
    // The comma operator sets all four fields in one statement; tieneObs is set last, so the
    // observer counts only once its position is stored.
    void EstablecerObservador(double lat, double lon, double lonMapa) override {
        e.obsLat = lat, e.obsLon = lon, e.obsLonMapa = lonMapa, e.tieneObs = true;
    }
    void EstablecerObjetivo(double lat, double lon, double lonMapa) override {
        e.tgtLat = lat, e.tgtLon = lon, e.tgtLonMapa = lonMapa, e.tieneTgt = true;
    }
    void MostrarObjetivo() override { e.opciones.mostrarObjetivo = true; }
    void ApagarHorizonteReal() override {}
    void MoverVista(std::int32_t dx, std::int32_t dy) override { modMap::MoverVista(e.vista, dx, dy); }
    void ZoomVistaEnPunto(std::int32_t x, std::int32_t y, int d) override {
        modMap::ZoomVistaEnPunto(e.vista, x, y, static_cast<std::int16_t>(d));
    }
    void ZoomVistaEnCentro(int d) override { modMap::ZoomVistaEnCentro(e.vista, static_cast<std::int16_t>(d)); }
    void ActualizarPanelInfo(bool) override {}
    // Draws straight into the current GL context, so the framebuffer grabbed afterwards is this
    // repaint; RefrescarTodo only redraws.
    void RedibujarMapa() override { RepintadoMapa::RedibujarMapa(e); }
    void RefrescarTodo() override { RedibujarMapa(); }
    void SincronizarVista3D(bool) override {}
    void PrecargarTexturasVisibles() override {}
    void ProgramarDescargas(bool) override {}
    void CargarCapaLPSiActiva() override {}
    void EscribirCursor(const QString&) override {}
    void EscribirCoordObservador(const QString&) override {}
    void EscribirCoordObjetivo(const QString&) override {}
    int TiempoDobleClic() const override { return 400; }
    void ArmarClic(int ms) override { clicArmado = ms; }
    void DesarmarClic() override { clicArmado.reset(); }
    void IniciarInercia() override {}
    void DetenerInercia() override {}
    // The pointer is never reported over the map, so no hover state enters the tests.
    bool PunteroEnMapa(std::int32_t&, std::int32_t&) const override { return false; }
};

class RepintadoGL : public PruebaSuperficieGL {
protected:
    // The program folder and tile cache sit in a fresh temporary directory, so no tile or setting
    // from another run reaches the picture; the test is skipped, not failed, when the display has
    // no OpenGL.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        EstablecerCarpetaPrograma(dir_.path());
        modHTTP::InicializarHTTP(dir_.path() + "/cache_tiles");
        modHTTP::EstablecerProveedor(0);
        if (superficie_ == nullptr) GTEST_SKIP() << "no OpenGL on this display";
        if (!modOpenGL::CrearContextoGL(superficie_)) GTEST_SKIP() << "no OpenGL context";
        // No download left by an earlier test: its notice would cover the middle of the map.
        modDescargas::VaciarColaDescargas();
        // Freeing every slot as well as the queue makes HayDescargasPendientes false, which the
        // assertion below requires.
        for (int i = 0; i < modDescargas::NUM_SLOTS; ++i) modDescargas::LiberarSlotDescarga(i);
        ASSERT_FALSE(modDescargas::HayDescargasPendientes());
        auto& v = mapa_.e.vista;
        v.CentroLon = 0;
        v.CentroLat = 0;
        v.Zoom = 5;
        // The view takes the surface's size, so view pixels and grabbed pixels share coordinates.
        v.AnchoPx = superficie_->width();
        v.AltoPx = superficie_->height();
        mapa_.e.jd = modAstro::DiaJuliano(2026, 3, 1, 0.5);
    }
    // Closes the HTTP session and clears the program folder before dir_ is removed with the
    // fixture.
    void TearDown() override {
        modHTTP::CerrarHTTP();
        EstablecerCarpetaPrograma(QString());
    }
    // RGB32 gives every pixel full alpha, so pixel() compares equal with qRgb values.
    QImage Cuadro() { return superficie_->grabFramebuffer().convertToFormat(QImage::Format_RGB32); }

    QTemporaryDir dir_;
    MapaDePrueba mapa_;
    GloboAusente globo_;
};

TEST_F(RepintadoGL, AClickPlacesTheObserverWhoseMarkerLiesOverItsSunriseLine) {
    auto& a = mapa_.e.astro;
    a.SolOrtoAz = 60;  // only the sunrise line: every other direction is absent
    mapa_.e.opciones.terminadorActivo = true;  // the night shading lies under the lines and the marker
    RatonMapa::ControlRaton raton(mapa_, globo_);
    // A press and release on one spot is a click; it is deferred, not applied at once.
    raton.MouseDown(RatonMapa::BOTON_IZQUIERDO, 0, 200, 150);
    raton.MouseUp(RatonMapa::BOTON_IZQUIERDO, 0, 200, 150);
    ASSERT_TRUE(mapa_.clicArmado);
    EXPECT_EQ(*mapa_.clicArmado, 120);
    // Firing the armed timer by hand stands in for the wait, and it is what places the observer
    // and repaints.
    raton.tmrClick_Timer();
    ASSERT_TRUE(mapa_.e.tieneObs);

    const QImage img = Cuadro();
    EXPECT_TRUE(Parecido(img.pixel(200, 150), Rgb(COLOR_OBSERVADOR)));
    const double a60 = 60 * modAstro::GRAD_A_RAD;
    for (const double d : {30.0, 60.0, 120.0}) {
        // Azimuth is measured clockwise from north with y growing downwards: at 60 px this gives
        // (252, 120).
        const int x = static_cast<int>(std::lround(200 + d * std::sin(a60)));
        const int y = static_cast<int>(std::lround(150 - d * std::cos(a60)));
        EXPECT_TRUE(Parecido(img.pixel(x, y), Rgb(COLOR_ORTO_SOL), 20)) << "at " << d << " px";
    }
    // Nothing towards the opposite direction.
    EXPECT_FALSE(Parecido(img.pixel(200 - 52, 150 + 30), Rgb(COLOR_ORTO_SOL), 40));
}

TEST_F(RepintadoGL, TargetMarkerOverTheObserverTargetLine) {
    mapa_.e.tieneObs = true;
    mapa_.e.tieneTgt = true;
    mapa_.e.opciones.mostrarObjetivo = true;
    // The outputs land directly in the longitude and latitude fields; both points sit on row 200,
    // so the line between them is horizontal, with its midpoint at x = 250.
    modMap::PixelVistaALatLon(mapa_.e.vista, 100, 200, mapa_.e.obsLon, mapa_.e.obsLat);
    modMap::PixelVistaALatLon(mapa_.e.vista, 400, 200, mapa_.e.tgtLon, mapa_.e.tgtLat);
    RepintadoMapa::RedibujarMapa(mapa_.e);
    const QImage img = Cuadro();
    EXPECT_TRUE(Parecido(img.pixel(100, 200), Rgb(COLOR_OBSERVADOR)));
    EXPECT_TRUE(Parecido(img.pixel(400, 200), Rgb(COLOR_OBJETIVO)));
    // A one-pixel line on a pixel edge: tinted blue on one of the two rows.
    auto azulado = [](QRgb p) { return qBlue(p) > qRed(p) + 30; };
    EXPECT_TRUE(azulado(img.pixel(250, 199)) || azulado(img.pixel(250, 200)));
    // Hidden target: neither the line nor the marker.
    mapa_.e.opciones.mostrarObjetivo = false;
    RepintadoMapa::RedibujarMapa(mapa_.e);
    const QImage sin = Cuadro();
    EXPECT_FALSE(Parecido(sin.pixel(400, 200), Rgb(COLOR_OBJETIVO), 40));
    EXPECT_FALSE(azulado(sin.pixel(250, 199)) || azulado(sin.pixel(250, 200)));
}

TEST_F(RepintadoGL, ObserverAcrossTheAntimeridianIsDrawnOnTheVisibleCopy) {
    auto& v = mapa_.e.vista;
    v.CentroLon = 179;
    mapa_.e.tieneObs = true;
    mapa_.e.obsLat = 0;
    mapa_.e.obsLon = -179;  // 2 degrees east of the centre
    std::int32_t px = 0, py = 0;
    PixelSuperposicion(v, mapa_.e.obsLon, 0, px, py);
    // At zoom 5 the world is 8192 px wide, so 2 degrees east is about 45.5 px right of the centre,
    // not a world away on the other side.
    EXPECT_NEAR(px, v.AnchoPx / 2 + 2 * 8192 / 360.0, 1);
    RepintadoMapa::RedibujarMapa(mapa_.e);
    EXPECT_TRUE(Parecido(Cuadro().pixel(px, py), Rgb(COLOR_OBSERVADOR)));
    // A point 8 px right and down from the drawn marker still counts as near it, so the copy that
    // is drawn is also the copy that can be grabbed.
    EXPECT_TRUE(PuntoCercaDe(v, px + 8, py + 8, 0, -179));
}

TEST_F(RepintadoGL, OnAPictureWiderThanTheWorldTheMarkerIsWhereTheUserClicked) {
    auto& v = mapa_.e.vista;
    v.Zoom = 1;  // a 512-pixel world in a 600-pixel picture
    v.CentroLon = 0;
    ASSERT_GT(v.AnchoPx, 512);
    mapa_.e.astro.SolOrtoAz = 90;  // one line, eastwards from the observer
    RatonMapa::ControlRaton raton(mapa_, globo_);
    const int cy = v.AltoPx / 2;
    // 280 px is more than the 256 px of half a world, so the click lands past the antimeridian of
    // the central copy.
    const int clic = v.AnchoPx / 2 + 280;  // more than half a world right of the centre
    raton.MouseDown(RatonMapa::BOTON_IZQUIERDO, RatonMapa::TECLA_SHIFT, clic, cy);
    raton.MouseUp(RatonMapa::BOTON_IZQUIERDO, RatonMapa::TECLA_SHIFT, clic, cy);
    ASSERT_TRUE(mapa_.e.tieneObs);
    // 280 / 512 * 360 = 196.9 degrees, wrapped to -163.1 so it stays within the panel's range.
    EXPECT_NEAR(mapa_.e.obsLon, 280.0 / 512 * 360 - 360, 1.0);  // the panel's longitude stays in range
    QImage img = Cuadro();
    EXPECT_TRUE(Parecido(img.pixel(clic, cy), Rgb(COLOR_OBSERVADOR)));
    // Pixel clic - 512 is the same longitude on the copy one world to the left; only the clicked
    // copy is marked.
    EXPECT_FALSE(Parecido(img.pixel(clic - 512, cy), Rgb(COLOR_OBSERVADOR), 40));  // not a world away
    EXPECT_TRUE(Parecido(img.pixel(clic + 12, cy), Rgb(COLOR_ORTO_SOL), 40));  // its sunrise line

    // Dragged on, it follows the pointer without a jump.
    raton.MouseDown(RatonMapa::BOTON_IZQUIERDO, 0, clic, cy);
    ASSERT_EQ(raton.Estado().ModoArrastre, RatonMapa::OBSERVADOR);
    raton.MouseMove(RatonMapa::BOTON_IZQUIERDO, 0, clic + 6, cy + 30);
    raton.MouseUp(RatonMapa::BOTON_IZQUIERDO, 0, clic + 6, cy + 30);
    img = Cuadro();
    EXPECT_TRUE(Parecido(img.pixel(clic + 6, cy + 30), Rgb(COLOR_OBSERVADOR)));
    EXPECT_FALSE(Parecido(img.pixel(clic + 6 - 512, cy + 30), Rgb(COLOR_OBSERVADOR), 40));

    // A right click there puts the target under the pointer too.
    mapa_.e.opciones.mostrarObjetivo = true;
    // The right press alone places the target and repaints; no release is needed.
    raton.MouseDown(RatonMapa::BOTON_DERECHO, 0, clic - 20, cy - 60);
    img = Cuadro();
    EXPECT_TRUE(Parecido(img.pixel(clic - 20, cy - 60), Rgb(COLOR_OBJETIVO)));
}

TEST_F(RepintadoGL, EclipseShadowDarkensTheMapAtItsInstant) {
    auto& v = mapa_.e.vista;
    v.CentroLat = 58.2717;
    v.CentroLon = -21.5733;
    mapa_.e.jd = modAstro::DiaJuliano(2026, 8, 12, 18.0 / 24);
    RepintadoMapa::RedibujarMapa(mapa_.e);
    const QImage img = Cuadro();
    const QRgb centro = img.pixel(v.AnchoPx / 2, v.AltoPx / 2);
    // 128 * 0.90 * 0.82 * 0.55 is about 52, the grey after three nested discs each darken it.
    EXPECT_NEAR(qRed(centro), 128 * 0.90 * 0.82 * 0.55, 4);  // three discs over grey
    const QRgb esquina = img.pixel(v.AnchoPx - 5, 5);      // inside the widest disc only
    // Only the widest disc's factor applies: 128 * 0.90 is about 115.
    EXPECT_NEAR(qRed(esquina), 128 * 0.90, 4);

    mapa_.e.jd = modAstro::DiaJuliano(2026, 8, 12, 18.6 / 24);  // 18:36 UT: over
    RepintadoMapa::RedibujarMapa(mapa_.e);
    // Once the shadow has passed, the centre is plain grey again, exactly 128.
    EXPECT_EQ(qRed(Cuadro().pixel(v.AnchoPx / 2, v.AltoPx / 2)), 128);
}

TEST_F(RepintadoGL, NightShadingAndTwilightCellsOverTheTiles) {
    auto& v = mapa_.e.vista;
    v.Zoom = 2;
    v.CentroLon = 180;  // midnight at the centre; noon 105 degrees west lies in daylight
    mapa_.e.jd = modAstro::DiaJuliano(2026, 3, 20, 0.5);
    mapa_.e.opciones.terminadorActivo = true;
    const int cx = v.AnchoPx / 2, cy = v.AltoPx / 2;
    std::int32_t dx = 0, dy = 0;
    // A point on the daylight side of the terminator; ASSERT_GE keeps it inside the picture before
    // it is sampled.
    modMap::LatLonAPixelVista(v, 80, 0, dx, dy);  // the Sun 10 degrees high
    ASSERT_GE(dx, 0);

    RepintadoMapa::RedibujarMapa(mapa_.e);
    const QImage noche = Cuadro();
    // Black tinted blue at alpha 0.32 over 128: red and green 128 * 0.68 = 87, blue 87 + 0.15 *
    // 255 * 0.32 = 99.
    EXPECT_TRUE(Parecido(noche.pixel(cx, cy), qRgb(87, 87, 99), 3));  // (0, 0, 0.15) at 0.32 over grey
    EXPECT_EQ(noche.pixel(dx, cy), qRgb(128, 128, 128));

    mapa_.e.opciones.terminadorFases = true;
    RepintadoMapa::RedibujarMapa(mapa_.e);
    const QImage fases = Cuadro();
    // With phases on, alpha 0.34 and blue 0.12 give 84.5 and 94.9; the test at y = 20 checks that
    // the darkest cell covers the top of the map too.
    EXPECT_TRUE(Parecido(fases.pixel(cx, cy), qRgb(84, 84, 95), 3));  // (0, 0, 0.12) at 0.34
    EXPECT_TRUE(Parecido(fases.pixel(cx, 20), qRgb(84, 84, 95), 3));
    EXPECT_EQ(fases.pixel(dx, cy), qRgb(128, 128, 128));
}

TEST_F(RepintadoGL, PendingDownloadsShowTheNoticeInTheMiddle) {
    modDescargas::EncolarDescarga(QStringLiteral("http://127.0.0.1:9/1/0/0.png"), dir_.path() + "/espera.png");
    RepintadoMapa::RedibujarMapa(mapa_.e);
    // Emptied straight after the repaint, so the queued download cannot outlive this test.
    modDescargas::VaciarColaDescargas();
    const QImage img = Cuadro();
    const auto& v = mapa_.e.vista;
    // The box: (0.04, 0.055, 0.085) at 0.82 over grey; its amber rule along the top edge.
    EXPECT_TRUE(Parecido(img.pixel(v.AnchoPx / 2 - 90, v.AltoPx / 2 + 2), qRgb(31, 34, 41), 4));
    // 40 px above the centre lies outside the box, so it is untouched grey.
    EXPECT_EQ(img.pixel(v.AnchoPx / 2, v.AltoPx / 2 - 40), qRgb(128, 128, 128));
}

TEST_F(RepintadoGL, ScaleBarInTheBottomLeftCorner) {
    RepintadoMapa::RedibujarMapa(mapa_.e);
    const QImage img = Cuadro();
    const int h = mapa_.e.vista.AltoPx;
    EXPECT_TRUE(Parecido(img.pixel(16, h - 12), qRgb(255, 255, 255), 2));  // the bar
    EXPECT_TRUE(Parecido(img.pixel(9, h - 6), qRgb(20, 20, 20), 2));       // the box
    EXPECT_EQ(img.pixel(5, h - 60), qRgb(128, 128, 128));                   // above it
}

TEST_F(RepintadoGL, WithoutAReadyContextEveryOverlayLeavesTheFrameAlone) {
    // The reference frame is taken while a context exists; everything after is drawn without one.
    RepintadoMapa::RedibujarMapa(mapa_.e);  // grey with the scale bar
    const QImage antes = Cuadro();
    modOpenGL::DestruirContextoGL();
    RepintadoMapa::EntradaRepintado e = mapa_.e;
    e.vista.CentroLon = 10;
    e.vista.CentroLat = 45;
    e.vista.Zoom = 2;
    e.jd = modAstro::DiaJuliano(2026, 8, 12, 18.0 / 24);
    e.tieneObs = e.tieneTgt = e.opciones.mostrarObjetivo = e.opciones.trayectorias = true;
    e.opciones.terminadorActivo = e.opciones.terminadorFases = e.opciones.viaLactea = true;
    e.astro = {100, 250, 10, -20, 80, 280, 70, 290};
    // Every overlay is switched on and the view moved, so any drawing that ignores the missing
    // context would change the frame.
    RepintadoMapa::RedibujarMapa(e);
    modEclipse::DibujarDisco(10, 10, 5, 0, 0, 0, 0.5f);
    // The context is recreated only so the framebuffer can be grabbed; the result must match the
    // frame taken before it was destroyed, pixel for pixel.
    ASSERT_TRUE(modOpenGL::CrearContextoGL(superficie_));
    EXPECT_EQ(Cuadro(), antes);
}

}  // namespace
