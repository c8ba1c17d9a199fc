// The mouse control of the map, driven through a fake main window and a fake clock for the
// click and inertia timers. The globe's gestures are tested with the globe
// (tests/views3d/test_gestos_globo.cpp).
#include "apoyo_raton.h"
#include "map/RatonMapa.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

using namespace RatonMapa;

namespace {

// Each test gets a fresh fake window, globe and control; v and g are declared before c because
// members are built in declaration order and c is built from them.
class Raton : public ::testing::Test {
protected:
    // Moves the fake clock forward by ms milliseconds, so any click or inertia timer that falls
    // due in that span fires.
    void Avanzar(int ms) { AvanzarReloj(v, c, ms); }
    // True when the exact entry appears anywhere in the log, whatever its position; the whole-log
    // EXPECT_EQ checks are the ones that fix order.
    bool Registro(const std::string& s) const { return std::find(v.log.begin(), v.log.end(), s) != v.log.end(); }

    VentanaFalsa v;
    GloboAusente g;
    ControlRaton c{v, g};
};

// ---- clicks, pans and double clicks on the map ----------------------------------------

TEST_F(Raton, AThreePixelJitterIsAClickThatPlacesTheObserverAfterTheTimer) {
    c.MouseDown(BOTON_IZQUIERDO, 0, 100, 100);
    c.MouseMove(BOTON_IZQUIERDO, 0, 103, 100);
    c.MouseUp(BOTON_IZQUIERDO, 0, 103, 100);
    EXPECT_EQ(v.intervaloClic, 145);  // 500 / 4 + 20
    EXPECT_FALSE(Registro("mover 3,0"));
    // The click timer fires exactly at 145 ms: 144 ms leaves no observer and one more millisecond
    // places it.
    Avanzar(144);
    EXPECT_FALSE(v.tieneObs);
    Avanzar(1);
    ASSERT_TRUE(v.tieneObs);
    // The longitude comes from the release x of 103, not the press x of 100: (103 - 400) * 0.5 =
    // -148.5.
    EXPECT_DOUBLE_EQ(v.obsLon, (103 - 400) * 0.5);
    EXPECT_DOUBLE_EQ(v.obsLat, 20.0);
    EXPECT_EQ(v.log, (std::vector<std::string>{"observador", "horizonteReal0", "panel", "repintar", "vista3D obs"}));
    EXPECT_FALSE(v.clicVence);
    EXPECT_FALSE(Registro("descargas vaciar"));  // a click schedules no download
}

TEST_F(Raton, FourPixelsPanAndPlaceNothing) {
    // Moves shorter than 4 pixels from the anchor gather without panning; at 4 pixels the pan
    // fires with the full offset and the anchor moves to the new point.
    c.MouseDown(BOTON_IZQUIERDO, 0, 100, 100);
    c.MouseMove(BOTON_IZQUIERDO, 0, 102, 101);  // gathers
    EXPECT_TRUE(v.log.empty());
    c.MouseMove(BOTON_IZQUIERDO, 0, 104, 101);
    EXPECT_EQ(v.log, (std::vector<std::string>{"mover 4,1", "precargar", "descargas vaciar", "repintar"}));
    c.MouseMove(BOTON_IZQUIERDO, 0, 106, 101);  // 2 px from the new anchor
    EXPECT_EQ(v.log.size(), 4u);
    v.log.clear();
    // Releasing after a pan only flushes downloads and redraws a layer; it arms no click, so the
    // observer stays unplaced even after 1000 ms.
    c.MouseUp(BOTON_IZQUIERDO, 0, 106, 101);
    EXPECT_EQ(v.log, (std::vector<std::string>{"descargas vaciar", "capaLP"}));
    Avanzar(1000);
    EXPECT_FALSE(v.tieneObs);
    EXPECT_EQ(c.Estado().ModoArrastre, NADA);
}

TEST_F(Raton, ADoubleClickDropsTheClickAndZoomsAboutThePressPoint) {
    // The zoom is centred on the press point rounded to whole pixels: 200.4 gives 200 and 150.6
    // gives 151, while the release at 201 is ignored.
    c.MouseDown(BOTON_IZQUIERDO, 0, 200.4f, 150.6f);
    c.MouseUp(BOTON_IZQUIERDO, 0, 201, 151);
    Avanzar(80);
    // A double click 80 ms after the release, before the 145 ms timer, cancels the pending click,
    // and the second release adds nothing to the log.
    c.DblClick();
    c.MouseUp(BOTON_IZQUIERDO, 0, 201, 151);
    Avanzar(1000);
    EXPECT_FALSE(v.tieneObs);
    EXPECT_EQ(v.log, (std::vector<std::string>{"zoom 200,151,1", "refrescarTodo"}));
}

TEST_F(Raton, ASlowSecondClickPlacesTheObserverThenZooms) {
    c.MouseDown(BOTON_IZQUIERDO, 0, 200, 150);
    c.MouseUp(BOTON_IZQUIERDO, 0, 200, 150);
    // After 200 ms the first click has already placed the observer, and the later double click
    // still zooms.
    Avanzar(200);
    EXPECT_TRUE(v.tieneObs);
    c.DblClick();
    EXPECT_TRUE(Registro("zoom 200,150,1"));
}

TEST_F(Raton, ClickedLongitudesComeBackWithinAHalfTurn) {
    v.centroLon = 350;  // a view panned far east
    // With the centre at 350, x = 80 lies 320 pixels left of 400, so 350 - 160 = 190, which comes
    // back as -170; the right press at x = 400 gives 350, which comes back as -10.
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
    // The press is 2 pixels from both markers: the observer is taken and Shift does not place it
    // at once; nothing is logged until the pointer moves.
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
    // A press 10 and 5 pixels off the target still grabs it, and each move also updates the 3D
    // view.
    c.MouseDown(BOTON_IZQUIERDO, 0, 510, 205);
    EXPECT_EQ(c.Estado().ModoArrastre, OBJETIVO);
    c.MouseMove(BOTON_IZQUIERDO, 0, 520, 200);
    EXPECT_EQ(v.log, (std::vector<std::string>{"objetivo", "repintar", "lblTgt " + TextoCoordenadas(10, 60).toStdString(), "vista3D tgt"}));
    v.log.clear();
    c.MouseUp(BOTON_IZQUIERDO, 0, 520, 200);
    EXPECT_EQ(v.log, (std::vector<std::string>{"horizonteReal0", "panel", "repintar", "vista3D tgt"}));
}

TEST_F(Raton, ShiftClickPlacesTheObserverAtOnce) {
    // With Shift the observer is placed on the press itself, no drag starts and the release arms
    // no click timer.
    c.MouseDown(BOTON_IZQUIERDO, TECLA_SHIFT, 400, 300);
    EXPECT_TRUE(v.tieneObs);
    EXPECT_EQ(c.Estado().ModoArrastre, NADA);
    c.MouseUp(BOTON_IZQUIERDO, TECLA_SHIFT, 400, 300);
    EXPECT_FALSE(v.clicVence);
}

TEST_F(Raton, ARightClickPlacesAndShowsTheTarget) {
    // The right button places the target on the press; the middle button afterwards logs nothing,
    // so the log keeps its 5 entries.
    c.MouseDown(BOTON_DERECHO, 0, 420, 280);
    EXPECT_TRUE(v.tieneTgt);
    EXPECT_TRUE(v.mostrarObjetivo);
    EXPECT_EQ(v.log, (std::vector<std::string>{"objetivo", "mostrarObjetivo", "panel", "repintar", "vista3D tgt"}));
    c.MouseUp(BOTON_DERECHO, 0, 420, 280);
    EXPECT_FALSE(v.clicVence);
    c.MouseDown(BOTON_CENTRAL, 0, 420, 280);
    EXPECT_EQ(v.log.size(), 5u);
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
    // Only the sign of delta counts, so 1 zooms like 120; zooming out is refused at zoom 2 but
    // allowed at 3; points outside the picture, a busy refresh and a zero delta do nothing.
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
    // Going to the globe saves the map zoom 11 and uses zoom 1; going back restores 11, and the
    // saved value 6 passed in the first call is replaced by the current zoom.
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
