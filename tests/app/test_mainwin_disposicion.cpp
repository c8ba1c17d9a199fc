// Layout of the main window's client area (twips).
#include "app/DisposicionMain.h"

#include <gtest/gtest.h>

using namespace DisposicionMain;

TEST(DisposicionMain, AreaPequenaNoSeDispone) {
    for (auto [w, h] : {std::pair{7999.0, 5000.0}, std::pair{9000.0, 2999.0}}) {
        const Disposicion d = CalcularDisposicion(w, h, 4695, 4695, 2880);
        EXPECT_FALSE(d.marcos) << w << "x" << h;
        EXPECT_FALSE(d.superficies);
    }
}

TEST(DisposicionMain, MapaDemasiadoBajo) {
    // 199 twips of map: both frames are placed, the surfaces are not and nothing refreshes.
    const Disposicion d = CalcularDisposicion(15000, 199 + 3090 + 293, 4695, 4695, 2880);
    EXPECT_TRUE(d.marcos);
    EXPECT_FALSE(d.superficies);
    EXPECT_EQ(d.frame1.top, 2880);
}

TEST(DisposicionMain, AreaNormal) {
    const Disposicion d = CalcularDisposicion(18000, 12000, 4695, 4000, 2880);
    ASSERT_TRUE(d.superficies);
    EXPECT_EQ(d.frameGeneral, (Rect{13305, 0, 4695, 2880}));
    EXPECT_EQ(d.frame1, (Rect{13305, 2880, 4695, 12000 - 2880}));
    EXPECT_EQ(d.picMap, (Rect{0, 0, 13245, 12000 - 3383}));
    EXPECT_EQ(d.picTimeline, (Rect{0, 8617, 13245, 3090}));
    EXPECT_EQ(d.picScrub, (Rect{0, 8617 + 3090, 13245, 293}));
}

TEST(DisposicionMain, PanelTomaElMarcoMasAncho) {
    const Disposicion d = CalcularDisposicion(18000, 12000, 4000, 5000, 2880);
    EXPECT_EQ(d.frame1.width, 5000);
    EXPECT_EQ(d.frameGeneral.left, 13000);
}

TEST(DisposicionMain, TwipsYPixeles) {
    EXPECT_EQ(TwipsAPixeles(4695), 313);
    EXPECT_EQ(TwipsAPixeles(3090), 206);
    EXPECT_EQ(PixelesATwips(313), 4695);
}

TEST(DisposicionMain, TamanoInicialCabeEnLaPantalla) {
    const struct {
        TamanoPx disponible, esperado;
    } casos[] = {
        {{1920, 1040}, {1280, 860}},  // a desktop: the design size
        {{1366, 688}, {1280, 688}},   // a laptop: as tall as the screen allows
        {{800, 560}, {800, 560}},
        {{0, 0}, {1280, 860}},        // no screen known
        {{-5, 700}, {1280, 700}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TamanoInicial(c.disponible), c.esperado) << c.disponible.ancho << "x" << c.disponible.alto;
}

// The client area's minimum height: the whole side panel while the screen has room for it, the
// room otherwise (the panel scrolls), never below a scrolled panel's few lines nor below what
// the layout needs to place the map column (3583 twips: 239 px).
TEST(DisposicionMain, AltoMinimoDelClienteSegunLaPantalla) {
    const struct {
        int panel, cabe, minimo, esperado;
    } casos[] = {
        {652, 900, 200, 652},  // a desktop: the whole panel
        {652, 654, 200, 652},  // 1366 x 720 under a thin frame: still whole
        {652, 639, 200, 639},  // a thicker frame: the last lines scroll
        {652, 495, 200, 495},  // 1024 x 600
        {652, 180, 200, 239},  // a tiny screen: the map column still gets laid out
        {652, 300, 320, 320},  // the upper frame and a few of the panel's lines stay
        {200, 900, 100, 239},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AltoMinimoCliente(c.panel, c.cabe, c.minimo), c.esperado) << c.panel << " in " << c.cabe;
    // 239 px is the least the layout places the three surfaces in.
    EXPECT_TRUE(CalcularDisposicion(8000, PixelesATwips(239), 4695, 4695, 1860).superficies);
    EXPECT_FALSE(CalcularDisposicion(8000, PixelesATwips(238), 4695, 4695, 1860).superficies);
}
