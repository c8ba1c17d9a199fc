// The globe's gestures and picking (GestosGlobo) as the map's pointer control drives them, through
// a fake main window and a fake clock for the click and inertia timers; the last frame's scene
// (the layer panel, the stars, the constellations) is the fake window's answers.
#include "apoyo_raton.h"
#include "map/modMap.h"
#include "views3d/GestosGlobo.h"
#include "views3d/modGlobo.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace RatonMapa;
using namespace GestosGlobo;

namespace {

class GloboDePrueba : public ControlGlobo {
public:
    GloboDePrueba(modGlobo::EstadoGlobo& g, const VistaMapa& vista, VentanaFalsa& v) : ControlGlobo(g, vista), v_(v) {}
    bool Disponible() const override { return v_.globo; }

protected:
    int IndiceControlGloboEn(float, float) override { return v_.indicePanel; }
    int BuscarEstrellaEn(float x, float y) override {
        v_.busquedasEstrella.emplace_back(x, y);
        return v_.estrella;
    }
    int BuscarConstelacionEn(float, float) override { return v_.constelacion; }
    void OlvidarHoverCielo() override { v_.log.push_back("olvidarHover"); }

private:
    VentanaFalsa& v_;
};

class Raton : public ::testing::Test {
protected:
    void Avanzar(int ms) { AvanzarReloj(v, c, ms); }
    bool Registro(const std::string& s) const { return std::find(v.log.begin(), v.log.end(), s) != v.log.end(); }

    VentanaFalsa v;
    modGlobo::EstadoGlobo g;
    VistaMapa vista;
    GloboDePrueba globo{g, vista, v};
    ControlRaton c{v, globo};
};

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

}  // namespace
