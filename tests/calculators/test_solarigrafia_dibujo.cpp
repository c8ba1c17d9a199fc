// The solargraphy window's drawings: the elevation and roll gauges and the empty film, checked at
// a few pixels (never against whole images).
#include "calculators/modSolarigrafia.h"
#include "engine/modAstro.h"
#include "platform/PictureBox.h"
#include "tests/support/apoyo_ventanas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace modSolarigrafia;

namespace {

constexpr ColorVB FONDO = ColorRGB(24, 24, 24);
constexpr ColorVB GRIS = ColorRGB(170, 170, 170);
constexpr ColorVB AMARILLO = ColorRGB(255, 210, 90);
constexpr ColorVB VACIO = ColorRGB(1, 2, 3);  // the surface's own back colour

ColorVB Pixel(const PictureBox& p, int x, int y) { return DeQColor(p.Imagen().pixelColor(x, y)); }

// The colour within one pixel of (x, y), the drawn lines' rounding aside.
bool HayCerca(const PictureBox& p, int x, int y, ColorVB c) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (Pixel(p, x + dx, y + dy) == c) return true;
    return false;
}

std::unique_ptr<PictureBox> Superficie(int w, int h) {
    auto p = std::make_unique<PictureBox>();
    p->resize(w, h);
    p->SetBackColor(VACIO);
    return p;
}

}  // namespace

TEST(IndicadoresSolarigrafia, AngleTexts) {
    EXPECT_EQ(TextoAnguloIndicador(15.26), QString::fromUtf8("15,3º"));
    EXPECT_EQ(TextoAnguloIndicador(ParsearNumero("abc")), QString::fromUtf8("0,0º"));
    EXPECT_EQ(TextoAnguloIndicador(ParsearNumero(" -7,04 ")), QString::fromUtf8("-7,0º"));
    EXPECT_EQ(TextoAnguloIndicador(-0.01), QString::fromUtf8("0,0º"));
    EXPECT_EQ(TextoAnguloIndicador(ParsearNumero("1e999")), QString::fromUtf8("0,0º"));
}

TEST(IndicadoresSolarigrafia, RotatePoint) {
    const auto [x, y] = RotarPunto(16, -10, modAstro::PI / 2);
    EXPECT_NEAR(x, 10, 1e-6);
    EXPECT_NEAR(y, 16, 1e-6);
    const auto [x0, y0] = RotarPunto(16, -10, 0);
    EXPECT_FLOAT_EQ(x0, 16);
    EXPECT_FLOAT_EQ(y0, -10);
}

TEST(IndicadoresSolarigrafia, ElevationLine) {
    auto p = Superficie(90, 56);
    const int yLinea = 56 - 12 - 6;  // the viewing line starts at (20, H − 18)
    DibujarIndicadorElevacion(*p, 0);
    EXPECT_EQ(Pixel(*p, 85, 50), FONDO);
    EXPECT_TRUE(HayCerca(*p, 40, yLinea, AMARILLO));
    EXPECT_TRUE(HayCerca(*p, 47, yLinea, AMARILLO));  // 28 pixels long: ends at x = 48
    EXPECT_FALSE(HayCerca(*p, 52, yLinea, AMARILLO));
    EXPECT_TRUE(HayCerca(*p, 6, 56 - 8, ColorRGB(70, 70, 70)));  // the ground
    EXPECT_TRUE(HayCerca(*p, 10, 56 - 14, GRIS));                 // the camera body

    DibujarIndicadorElevacion(*p, 90);  // straight up
    EXPECT_FALSE(HayCerca(*p, 40, yLinea, AMARILLO));
    EXPECT_TRUE(HayCerca(*p, 20, yLinea - 20, AMARILLO));

    DibujarIndicadorElevacion(*p, -30);  // down towards the ground
    EXPECT_TRUE(HayCerca(*p, 20 + 20 * std::cos(modAstro::PI / 6), yLinea + 20 * std::sin(modAstro::PI / 6), AMARILLO));
}

TEST(IndicadoresSolarigrafia, RollFrame) {
    auto p = Superficie(90, 56);
    const int cx = 45, cy = 28;
    // Level: 32 wide and 20 high around the centre.
    DibujarIndicadorGiro(*p, 0);
    EXPECT_TRUE(HayCerca(*p, cx + 16, cy - 6, GRIS));
    EXPECT_TRUE(HayCerca(*p, cx - 10, cy - 10, GRIS));
    EXPECT_FALSE(HayCerca(*p, cx + 10, cy - 15, GRIS));
    EXPECT_TRUE(HayCerca(*p, cx + 20, cy, ColorRGB(60, 60, 60)));  // the level cross
    // Rolled 90°: on its short side, 20 wide and 32 high.
    DibujarIndicadorGiro(*p, 90);
    EXPECT_TRUE(HayCerca(*p, cx + 10, cy - 15, GRIS));
    EXPECT_TRUE(HayCerca(*p, cx - 6, cy + 16, GRIS));
    EXPECT_FALSE(HayCerca(*p, cx + 16, cy - 6, GRIS));
    EXPECT_TRUE(HayCerca(*p, cx + 20, cy, ColorRGB(60, 60, 60)));
}

// A surface without area keeps the one row or column of pixels it is given untouched.
TEST(IndicadoresSolarigrafia, EmptySurfacesDrawNothing) {
    const std::pair<const char*, std::function<void(PictureBox&)>> dibujos[] = {
        {"elevation", [](PictureBox& p) { DibujarIndicadorElevacion(p, 10); }},
        {"roll", [](PictureBox& p) { DibujarIndicadorGiro(p, 10); }},
        {"film", [](PictureBox& p) { DibujarFondoPreview(p); }},
    };
    for (auto [w, h] : {std::pair{0, 20}, std::pair{20, 0}})
        for (const auto& [nombre, dibujar] : dibujos) {
            auto p = Superficie(w, h);
            dibujar(*p);
            EXPECT_TRUE(apoyo::SoloFondo(p.get(), AQColor(VACIO))) << nombre << " " << w << "x" << h;
        }
}

TEST(FondoSolarigrafia, EmptyFilm) {
    auto p = Superficie(560, 280);
    DibujarFondoPreview(*p);
    EXPECT_EQ(Pixel(*p, 5, 5), FONDO);
    EXPECT_EQ(Pixel(*p, 18, 100), ColorRGB(55, 55, 55));   // outline
    EXPECT_EQ(Pixel(*p, 300, 18), ColorRGB(55, 55, 55));
    EXPECT_EQ(Pixel(*p, 100, 140), ColorRGB(45, 45, 45));  // centre lines
    EXPECT_EQ(Pixel(*p, 280, 60), ColorRGB(45, 45, 45));
    EXPECT_EQ(Pixel(*p, 149, 200), ColorRGB(36, 36, 36));  // quarter lines: 18 + 524 / 4
    EXPECT_EQ(Pixel(*p, 300, 79), ColorRGB(36, 36, 36));   // 18 + 244 / 4
    EXPECT_EQ(Pixel(*p, 100, 100), FONDO);
}

TEST(FondoSolarigrafia, SmallSurfaces) {
    // Below 20 pixels only cleared; at 20 filled and outlined.
    for (auto [w, h] : {std::pair{19, 100}, std::pair{100, 19}}) {
        auto p = Superficie(w, h);
        p->Line(0, 0, w, h, GRIS);
        DibujarFondoPreview(*p);
        for (int y = 0; y < h; y += 3)
            for (int x = 0; x < w; x += 3) ASSERT_EQ(Pixel(*p, x, y), VACIO) << w << "x" << h << " at " << x << "," << y;
    }
    auto p = Superficie(20, 20);
    DibujarFondoPreview(*p);
    EXPECT_EQ(Pixel(*p, 0, 0), FONDO);
    EXPECT_EQ(Pixel(*p, 18, 18), ColorRGB(55, 55, 55));
}

TEST(FondoSolarigrafia, SegmentsOverTheFilm) {
    auto p = Superficie(560, 280);
    DibujarFondoPreview(*p);
    DibujarSegmentos(*p, {{100.f, 100.f, 200.f, 100.f, ColorRGB(180, 90, 85)}});
    EXPECT_TRUE(HayCerca(*p, 150, 100, ColorRGB(180, 90, 85)));
    EXPECT_EQ(Pixel(*p, 150, 110), FONDO);
}
