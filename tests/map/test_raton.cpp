// The mouse control of the map and the globe, driven through a fake main window and a fake
// clock for the click and inertia timers.
#include "map/RatonMapa.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

using namespace RatonMapa;

namespace {

// The globe fields of the main window, as the mouse code sees them.
struct GloboPrueba {
    float GloboInclinacion = 0, GloboGiro = 0, GloboDistancia = 2.5f;
    bool CapaSol = true, CapaLuna = true, CapaObservador = true, CapaObjetivo = true, CapaViaLactea = false,
         CapaEstrellas = true, CapaInfoEstrellas = true, CapaConstelaciones = false, CapaInfoConstel = false,
         CapaNombresConstel = false, CapaPlanetas = false;
    int GloboUltimoX = 0, GloboUltimoY = 0;
    bool GloboArrastrando = false;
    float GloboVelInclinacion = 0, GloboVelGiro = 0;
    int UltimaEstrellaHover = -1, UltimaConstelHover = -1;

    bool Capa(int i) const { return *const_cast<GloboPrueba*>(this)->Capas()[i]; }
    void EstablecerCapa(int i, bool valor) { *Capas()[i] = valor; }

private:
    std::array<bool*, 11> Capas() {
        return {&CapaSol,       &CapaLuna,           &CapaObservador,    &CapaObjetivo,
                &CapaViaLactea, &CapaEstrellas,      &CapaInfoEstrellas, &CapaConstelaciones,
                &CapaInfoConstel, &CapaNombresConstel, &CapaPlanetas};
    }
};

// A main window that records what it is asked, with a clock for its two timers.
class VentanaFalsa : public VentanaRaton {
public:
    // ---- fake state
    bool ocupado = false, cerrando = false, globo = false;
    int zoom = 6;
    std::int32_t ancho = 800, alto = 600;
    bool tieneObs = false, tieneTgt = false;
    std::int32_t obsX = -100, obsY = -100, tgtX = -100, tgtY = -100;  // marker pixels
    double centroLon = 0;  // the pixel x = 400 shows this longitude; 0.5 degree per pixel
    double obsLat = 0, obsLon = 0, tgtLat = 0, tgtLon = 0;
    double obsLonMapa = 0, tgtLonMapa = 0;  // the longitude under the pointer, unwrapped
    bool mostrarObjetivo = false;
    std::int32_t punteroX = 100, punteroY = 100;
    int indicePanel = -1, estrella = -1, constelacion = -1;
    std::vector<std::string> log;
    std::vector<std::pair<float, float>> busquedasEstrella;  // where the stars were looked for

    // ---- the clock
    int ahora = 0;
    std::optional<int> clicVence;
    int intervaloClic = 0;
    bool inercia = false;

    // ---- VentanaRaton
    bool Ocupado() const override { return ocupado; }
    bool Cerrando() const override { return cerrando; }
    bool GloboDisponible() const override { return globo; }
    int Zoom() const override { return zoom; }
    std::int32_t AnchoPx() const override { return ancho; }
    std::int32_t AltoPx() const override { return alto; }
    bool TieneObs() const override { return tieneObs; }
    bool TieneTgt() const override { return tieneTgt; }
    bool CercaDeObservador(std::int32_t x, std::int32_t y) const override {
        return GeometriaMapa::DentroDeMarcador(x - obsX, y - obsY);
    }
    bool CercaDeObjetivo(std::int32_t x, std::int32_t y) const override {
        return GeometriaMapa::DentroDeMarcador(x - tgtX, y - tgtY);
    }
    void PixelALatLon(std::int32_t x, std::int32_t y, double& lon, double& lat) const override {
        lon = centroLon + (x - 400) * 0.5;
        lat = (300 - y) * 0.1;
    }
    void EstablecerObservador(double lat, double lon, double lonMapa) override {
        obsLat = lat, obsLon = lon, obsLonMapa = lonMapa, tieneObs = true;
        log.push_back("observador");
    }
    void EstablecerObjetivo(double lat, double lon, double lonMapa) override {
        tgtLat = lat, tgtLon = lon, tgtLonMapa = lonMapa, tieneTgt = true;
        log.push_back("objetivo");
    }
    void MostrarObjetivo() override {
        mostrarObjetivo = true;
        log.push_back("mostrarObjetivo");
    }
    void ApagarHorizonteReal() override { log.push_back("horizonteReal0"); }
    void MoverVista(std::int32_t dx, std::int32_t dy) override {
        centroLon -= dx * 0.5;
        log.push_back("mover " + std::to_string(dx) + "," + std::to_string(dy));
    }
    void ZoomVistaEnPunto(std::int32_t x, std::int32_t y, int d) override {
        log.push_back("zoom " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(d));
    }
    void ZoomVistaEnCentro(int d) override { log.push_back("zoom centro," + std::to_string(d)); }
    void ActualizarPanelInfo(bool rapido) override { log.push_back(rapido ? "panelRapido" : "panel"); }
    void RedibujarMapa() override { log.push_back("repintar"); }
    void RefrescarTodo() override { log.push_back("refrescarTodo"); }
    void SincronizarVista3D(bool obs) override { log.push_back(obs ? "vista3D obs" : "vista3D tgt"); }
    void PrecargarTexturasVisibles() override { log.push_back("precargar"); }
    void ProgramarDescargas(bool vaciar) override { log.push_back(vaciar ? "descargas vaciar" : "descargas"); }
    void CargarCapaLPSiActiva() override { log.push_back("capaLP"); }
    void EscribirCursor(const QString&) override {}
    void EscribirCoordObservador(const QString& t) override { log.push_back("lblObs " + t.toStdString()); }
    void EscribirCoordObjetivo(const QString& t) override { log.push_back("lblTgt " + t.toStdString()); }
    int IndiceControlGloboEn(float, float) override { return indicePanel; }
    int BuscarEstrellaEn(float x, float y) override {
        busquedasEstrella.emplace_back(x, y);
        return estrella;
    }
    int BuscarConstelacionEn(float, float) override { return constelacion; }
    void OlvidarHoverCielo() override { log.push_back("olvidarHover"); }
    int TiempoDobleClic() const override { return 500; }
    void ArmarClic(int ms) override {
        intervaloClic = ms;
        clicVence = ahora + ms;
    }
    void DesarmarClic() override { clicVence.reset(); }
    void IniciarInercia() override { inercia = true; }
    void DetenerInercia() override { inercia = false; }
    bool PunteroEnMapa(std::int32_t& x, std::int32_t& y) const override {
        x = punteroX, y = punteroY;
        return true;
    }
};

class Raton : public ::testing::Test {
protected:
    // Moves the fake clock on, firing the click timer and the inertia ticks that fall due.
    void Avanzar(int ms) {
        for (int t = 0; t < ms; ++t) {
            ++v.ahora;
            if (v.clicVence && v.ahora >= *v.clicVence) c.tmrClick_Timer();
            if (v.inercia && v.ahora % INTERVALO_INERCIA_MS == 0) c.tmrInercia_Timer();
        }
    }
    bool Registro(const std::string& s) const { return std::find(v.log.begin(), v.log.end(), s) != v.log.end(); }

    VentanaFalsa v;
    GloboPrueba g;
    ControlRaton<GloboPrueba> c{v, g};
};

// ---- clicks, pans and double clicks on the map ----------------------------------------

TEST_F(Raton, AThreePixelJitterIsAClickThatPlacesTheObserverAfterTheTimer) {
    c.MouseDown(BOTON_IZQUIERDO, 0, 100, 100);
    c.MouseMove(BOTON_IZQUIERDO, 0, 103, 100);
    c.MouseUp(BOTON_IZQUIERDO, 0, 103, 100);
    EXPECT_EQ(v.intervaloClic, 145);  // 500 / 4 + 20
    EXPECT_FALSE(Registro("mover 3,0"));
    Avanzar(144);
    EXPECT_FALSE(v.tieneObs);
    Avanzar(1);
    ASSERT_TRUE(v.tieneObs);
    EXPECT_DOUBLE_EQ(v.obsLon, (103 - 400) * 0.5);
    EXPECT_DOUBLE_EQ(v.obsLat, 20.0);
    EXPECT_EQ(v.log, (std::vector<std::string>{"observador", "horizonteReal0", "panel", "repintar", "vista3D obs"}));
    EXPECT_FALSE(v.clicVence);
    EXPECT_FALSE(Registro("descargas vaciar"));  // a click schedules no download
}

TEST_F(Raton, FourPixelsPanAndPlaceNothing) {
    c.MouseDown(BOTON_IZQUIERDO, 0, 100, 100);
    c.MouseMove(BOTON_IZQUIERDO, 0, 102, 101);  // gathers
    EXPECT_TRUE(v.log.empty());
    c.MouseMove(BOTON_IZQUIERDO, 0, 104, 101);
    EXPECT_EQ(v.log, (std::vector<std::string>{"mover 4,1", "precargar", "descargas vaciar", "repintar"}));
    c.MouseMove(BOTON_IZQUIERDO, 0, 106, 101);  // 2 px from the new anchor
    EXPECT_EQ(v.log.size(), 4u);
    v.log.clear();
    c.MouseUp(BOTON_IZQUIERDO, 0, 106, 101);
    EXPECT_EQ(v.log, (std::vector<std::string>{"descargas vaciar", "capaLP"}));
    Avanzar(1000);
    EXPECT_FALSE(v.tieneObs);
    EXPECT_EQ(c.Estado().ModoArrastre, NADA);
}

TEST_F(Raton, ADoubleClickDropsTheClickAndZoomsAboutThePressPoint) {
    c.MouseDown(BOTON_IZQUIERDO, 0, 200.4f, 150.6f);
    c.MouseUp(BOTON_IZQUIERDO, 0, 201, 151);
    Avanzar(80);
    c.DblClick();
    c.MouseUp(BOTON_IZQUIERDO, 0, 201, 151);
    Avanzar(1000);
    EXPECT_FALSE(v.tieneObs);
    EXPECT_EQ(v.log, (std::vector<std::string>{"zoom 200,151,1", "refrescarTodo"}));
}

TEST_F(Raton, ASlowSecondClickPlacesTheObserverThenZooms) {
    c.MouseDown(BOTON_IZQUIERDO, 0, 200, 150);
    c.MouseUp(BOTON_IZQUIERDO, 0, 200, 150);
    Avanzar(200);
    EXPECT_TRUE(v.tieneObs);
    c.DblClick();
    EXPECT_TRUE(Registro("zoom 200,150,1"));
}

TEST_F(Raton, ClickedLongitudesComeBackWithinAHalfTurn) {
    v.centroLon = 350;  // a view panned far east
    c.MouseDown(BOTON_IZQUIERDO, 0, 80, 300);  // 190 degrees east
    c.MouseUp(BOTON_IZQUIERDO, 0, 80, 300);
    Avanzar(200);
    EXPECT_DOUBLE_EQ(v.obsLon, -170);
    c.MouseDown(BOTON_DERECHO, 0, 400, 300);
    EXPECT_DOUBLE_EQ(v.tgtLon, -10);
}

// ---- markers, Shift and the right button ----------------------------------------------

TEST_F(Raton, TheObserverMarkerWinsOverTheTargetAndOverShift) {
    v.tieneObs = v.tieneTgt = true;
    v.obsX = 300, v.obsY = 300;
    v.tgtX = 304, v.tgtY = 300;
    c.MouseDown(BOTON_IZQUIERDO, TECLA_SHIFT, 302, 300);
    EXPECT_EQ(c.Estado().ModoArrastre, OBSERVADOR);
    EXPECT_TRUE(v.log.empty());
    c.MouseMove(BOTON_IZQUIERDO, TECLA_SHIFT, 320, 290);
    EXPECT_EQ(v.log, (std::vector<std::string>{"observador", "repintar", "lblObs " + TextoCoordenadas(1, -40).toStdString()}));
    v.log.clear();
    c.MouseUp(BOTON_IZQUIERDO, TECLA_SHIFT, 320, 290);
    EXPECT_EQ(v.log, (std::vector<std::string>{"horizonteReal0", "panel", "repintar", "vista3D obs"}));
    EXPECT_EQ(c.Estado().ModoArrastre, NADA);
}

TEST_F(Raton, TheTargetMarkerDragsAndFollowsThe3DView) {
    v.tieneTgt = true;
    v.tgtX = 500, v.tgtY = 200;
    c.MouseDown(BOTON_IZQUIERDO, 0, 510, 205);
    EXPECT_EQ(c.Estado().ModoArrastre, OBJETIVO);
    c.MouseMove(BOTON_IZQUIERDO, 0, 520, 200);
    EXPECT_EQ(v.log, (std::vector<std::string>{"objetivo", "repintar", "lblTgt " + TextoCoordenadas(10, 60).toStdString(), "vista3D tgt"}));
    v.log.clear();
    c.MouseUp(BOTON_IZQUIERDO, 0, 520, 200);
    EXPECT_EQ(v.log, (std::vector<std::string>{"horizonteReal0", "panel", "repintar", "vista3D tgt"}));
}

TEST_F(Raton, ShiftClickPlacesTheObserverAtOnce) {
    c.MouseDown(BOTON_IZQUIERDO, TECLA_SHIFT, 400, 300);
    EXPECT_TRUE(v.tieneObs);
    EXPECT_EQ(c.Estado().ModoArrastre, NADA);
    c.MouseUp(BOTON_IZQUIERDO, TECLA_SHIFT, 400, 300);
    EXPECT_FALSE(v.clicVence);
}

TEST_F(Raton, ARightClickPlacesAndShowsTheTarget) {
    c.MouseDown(BOTON_DERECHO, 0, 420, 280);
    EXPECT_TRUE(v.tieneTgt);
    EXPECT_TRUE(v.mostrarObjetivo);
    EXPECT_EQ(v.log, (std::vector<std::string>{"objetivo", "mostrarObjetivo", "panel", "repintar", "vista3D tgt"}));
    c.MouseUp(BOTON_DERECHO, 0, 420, 280);
    EXPECT_FALSE(v.clicVence);
    c.MouseDown(BOTON_CENTRAL, 0, 420, 280);
    EXPECT_EQ(v.log.size(), 5u);
}

// ---- the globe ------------------------------------------------------------------------

class RatonGlobo : public Raton {
protected:
    void SetUp() override {
        v.globo = true;
        v.zoom = 1;
    }
    void Arrastrar(float x0, float y0, float x1, float y1) {
        c.MouseDown(BOTON_IZQUIERDO, 0, x0, y0);
        c.MouseMove(BOTON_IZQUIERDO, 0, x1, y1);
    }
};

TEST_F(RatonGlobo, TenPixelsDownTiltFourDegreesAndPastNinetyTheSpinReverses) {
    Arrastrar(100, 100, 100, 110);
    EXPECT_FLOAT_EQ(g.GloboInclinacion, 4.0f);
    c.MouseMove(BOTON_IZQUIERDO, 0, 110, 110);
    EXPECT_FLOAT_EQ(g.GloboGiro, 4.0f);
    c.MouseUp(BOTON_IZQUIERDO, 0, 110, 110);

    g.GloboInclinacion = 89;
    g.GloboGiro = 0;
    Arrastrar(100, 100, 110, 105);  // tilt 91: upside down
    EXPECT_FLOAT_EQ(g.GloboInclinacion, 91.0f);
    EXPECT_FLOAT_EQ(g.GloboGiro, -4.0f);
}

TEST_F(RatonGlobo, TiltWrapsAtPlusMinus180) {
    g.GloboInclinacion = 179;
    Arrastrar(0, 0, 0, 5);
    EXPECT_FLOAT_EQ(g.GloboInclinacion, -179.0f);
    g.GloboInclinacion = -179;
    c.MouseMove(BOTON_IZQUIERDO, 0, 0, 0);
    EXPECT_FLOAT_EQ(g.GloboInclinacion, 179.0f);
}

TEST_F(RatonGlobo, InertiaStartsAbovePointOneDecaysAndStopsBelowPointZeroFive) {
    Arrastrar(100, 100, 100, 100);
    g.GloboVelInclinacion = 0.1f;
    g.GloboVelGiro = -0.1f;
    c.MouseUp(BOTON_IZQUIERDO, 0, 100, 100);
    EXPECT_FALSE(v.inercia);
    EXPECT_FLOAT_EQ(g.GloboVelGiro, 0.0f);

    Arrastrar(100, 100, 100, 100);
    g.GloboVelInclinacion = 0.2f;
    c.MouseUp(BOTON_IZQUIERDO, 0, 100, 100);
    ASSERT_TRUE(v.inercia);
    v.log.clear();
    Avanzar(INTERVALO_INERCIA_MS);
    EXPECT_FLOAT_EQ(g.GloboVelInclinacion, 0.2f * 0.88f);
    EXPECT_FLOAT_EQ(g.GloboInclinacion, 0.2f * 0.88f);
    Avanzar(INTERVALO_INERCIA_MS * 9);  // ten ticks: 0.2 x 0.88^10 = 0.056
    EXPECT_TRUE(v.inercia);
    EXPECT_EQ(v.log.size(), 10u);
    Avanzar(INTERVALO_INERCIA_MS);  // 0.049: stops without a repaint
    EXPECT_FALSE(v.inercia);
    EXPECT_FLOAT_EQ(g.GloboVelInclinacion, 0.0f);
    EXPECT_EQ(v.log.size(), 10u);
}

TEST_F(RatonGlobo, ANewPressStopsTheInertia) {
    v.inercia = true;
    g.GloboVelGiro = 3;
    c.MouseDown(BOTON_IZQUIERDO, 0, 10, 10);
    EXPECT_FALSE(v.inercia);
    EXPECT_FLOAT_EQ(g.GloboVelGiro, 0.0f);
    EXPECT_TRUE(g.GloboArrastrando);
}

TEST_F(RatonGlobo, LayerPanelClicksSwitchLayersWithAnyButton) {
    v.indicePanel = 7;
    c.MouseDown(BOTON_DERECHO, 0, 20, 20);
    EXPECT_TRUE(g.CapaConstelaciones);
    EXPECT_FALSE(g.GloboArrastrando);
    EXPECT_EQ(v.log, (std::vector<std::string>{"refrescarTodo"}));
    c.MouseDown(BOTON_IZQUIERDO, 0, 20, 20);
    EXPECT_FALSE(g.CapaConstelaciones);
}

TEST_F(RatonGlobo, HoverRepaintsOnlyWhenThePickChanges) {
    v.estrella = 12;
    c.MouseMove(0, 0, 50, 50);
    EXPECT_EQ(g.UltimaEstrellaHover, 12);
    EXPECT_EQ(v.log.size(), 1u);
    c.MouseMove(0, 0, 51, 50);
    EXPECT_EQ(v.log.size(), 1u);
    g.CapaInfoEstrellas = false;  // star labels off: no star is picked
    c.MouseMove(0, 0, 52, 50);
    EXPECT_EQ(g.UltimaEstrellaHover, -1);
    EXPECT_EQ(v.log.size(), 2u);
}

// The sky or the camera moves under a still pointer (an hour, a zoom step): the frame about to
// be drawn picks again at the pointer's last position; once the pointer has left the picture
// the labels go and nothing brings them back until it returns.
TEST_F(RatonGlobo, TheLabelsFollowThePointersLastPlaceAndGoWhenItLeaves) {
    v.estrella = 12;
    c.MouseMove(0, 0, 50, 40);
    ASSERT_EQ(g.UltimaEstrellaHover, 12);
    v.log.clear();
    v.busquedasEstrella.clear();
    v.punteroX = 300, v.punteroY = 200;  // the system's pointer does not count here
    v.estrella = 30;                     // the sky turned: another star there now
    EXPECT_TRUE(c.Repicar());
    EXPECT_EQ(v.busquedasEstrella, (std::vector<std::pair<float, float>>{{50, 40}}));
    EXPECT_EQ(g.UltimaEstrellaHover, 30);
    EXPECT_FALSE(c.Repicar());  // the same star: nothing changed
    EXPECT_TRUE(v.log.empty());  // the frame asking is about to draw: no repaint of its own

    c.MouseLeave();
    EXPECT_EQ(g.UltimaEstrellaHover, -1);
    EXPECT_EQ(v.log, (std::vector<std::string>{"olvidarHover", "repintar"}));
    v.log.clear();
    v.busquedasEstrella.clear();
    c.MouseLeave();
    EXPECT_FALSE(Registro("repintar"));
    EXPECT_FALSE(c.Repicar());
    v.inercia = true;  // a coasting globe under no pointer
    g.GloboVelGiro = 3;
    Avanzar(INTERVALO_INERCIA_MS);
    EXPECT_TRUE(v.busquedasEstrella.empty());
    EXPECT_EQ(g.UltimaEstrellaHover, -1);

    c.MouseMove(0, 0, 60, 60);  // back on the picture
    EXPECT_EQ(g.UltimaEstrellaHover, 30);
}

TEST_F(Raton, LeavingTheMapOrAskingAgainOnTheMapDoesNothing) {
    c.MouseMove(0, 0, 50, 40);
    v.log.clear();
    c.MouseLeave();
    EXPECT_FALSE(c.Repicar());
    EXPECT_TRUE(v.log.empty());
    EXPECT_TRUE(v.busquedasEstrella.empty());
}

// While the globe coasts the sky moves under a still pointer: each inertia step picks again
// there before it repaints, so a label follows its star or goes.
TEST_F(RatonGlobo, EveryInertiaStepPicksAgainUnderThePointer) {
    v.estrella = 12;
    c.MouseDown(BOTON_IZQUIERDO, 0, 100, 100);
    c.MouseMove(BOTON_IZQUIERDO, 0, 160, 100);
    c.MouseUp(BOTON_IZQUIERDO, 0, 160, 100);
    ASSERT_TRUE(v.inercia);
    v.busquedasEstrella.clear();
    v.log.clear();
    v.punteroX = 300, v.punteroY = 200;
    v.estrella = -1;  // the star has moved away from the pointer
    Avanzar(INTERVALO_INERCIA_MS);
    ASSERT_EQ(v.busquedasEstrella.size(), 1u);
    EXPECT_EQ(v.busquedasEstrella[0], (std::pair<float, float>(300, 200)));
    EXPECT_EQ(g.UltimaEstrellaHover, -1);
    EXPECT_EQ(v.log, (std::vector<std::string>{"repintar"}));  // one repaint for the step and the pick
}

TEST_F(RatonGlobo, CameraStaysBetween135And5EarthRadii) {
    for (int i = 0; i < 20; ++i) c.cmdZoomIn_Click();
    EXPECT_FLOAT_EQ(g.GloboDistancia, DISTANCIA_MINIMA);
    for (int i = 0; i < 30; ++i) c.RuedaEvento(-120);
    EXPECT_FLOAT_EQ(g.GloboDistancia, DISTANCIA_MAXIMA);
    c.DblClick();
    EXPECT_FLOAT_EQ(g.GloboDistancia, 5.0f - 0.22f);
}

TEST_F(Raton, WithoutAnEarthTextureZoomOneIsAMapForThePointerAndAGlobeForTheWheel) {
    v.zoom = 1;
    c.MouseDown(BOTON_IZQUIERDO, 0, 100, 100);
    c.MouseMove(BOTON_IZQUIERDO, 0, 110, 100);
    EXPECT_TRUE(Registro("mover 10,0"));
    c.MouseUp(BOTON_IZQUIERDO, 0, 110, 100);
    c.RuedaEvento(120);
    EXPECT_FLOAT_EQ(g.GloboDistancia, 2.5f - 0.22f);
}

// ---- wheel and buttons ----------------------------------------------------------------

struct CasoRueda {
    int zoom;
    int delta;
    std::int32_t x, y;
    bool ocupado;
    std::vector<std::string> esperado;
};

TEST_F(Raton, WheelZoomsAboutThePointerWithinTheMapOnly) {
    const CasoRueda casos[] = {
        {6, 120, 100, 80, false, {"zoom 100,80,1", "refrescarTodo"}},
        {6, -120, 100, 80, false, {"zoom 100,80,-1", "refrescarTodo"}},
        {6, 1, 100, 80, false, {"zoom 100,80,1", "refrescarTodo"}},
        {2, -120, 100, 80, false, {}},        // never opens the globe
        {3, -120, 100, 80, false, {"zoom 100,80,-1", "refrescarTodo"}},
        {6, 120, 800, 80, false, {}},         // right of the picture
        {6, 120, 100, -1, false, {}},         // above it (the timeline, the panel...)
        {6, 120, 100, 80, true, {}},          // a full refresh runs
        {6, 0, 100, 80, false, {}},           // no rotation
    };
    for (const auto& k : casos) {
        v.log.clear();
        v.zoom = k.zoom;
        v.punteroX = k.x, v.punteroY = k.y;
        v.ocupado = k.ocupado;
        c.RuedaEvento(k.delta);
        EXPECT_EQ(v.log, k.esperado) << "zoom " << k.zoom << " delta " << k.delta << " at " << k.x << "," << k.y;
    }
}

TEST_F(Raton, ZoomButtonsWorkAboutTheCentreAndZoomOutStopsAtTwo) {
    c.cmdZoomIn_Click();
    c.cmdZoomOut_Click();
    EXPECT_EQ(v.log, (std::vector<std::string>{"zoom centro,1", "refrescarTodo", "zoom centro,-1", "refrescarTodo"}));
    v.log.clear();
    v.zoom = 2;
    c.cmdZoomOut_Click();
    EXPECT_TRUE(v.log.empty());
}

TEST(CambioGloboMapa, TheButtonRemembersTheMapZoom) {
    const CambioGloboMapa aGlobo = CalcularCambioGloboMapa(11, 6);
    EXPECT_EQ(aGlobo.zoom, 1);
    EXPECT_EQ(aGlobo.zoomGuardado, 11);
    EXPECT_EQ(aGlobo.claveTitulo, QStringLiteral("main.btn.mapa"));
    const CambioGloboMapa aMapa = CalcularCambioGloboMapa(1, 11);
    EXPECT_EQ(aMapa.zoom, 11);
    EXPECT_EQ(aMapa.zoomGuardado, 11);
    EXPECT_EQ(aMapa.claveTitulo, QStringLiteral("main.btn.globo_mapa"));
}

}  // namespace
