// The Moon-phase disc: lit spans per row, the panel geometry, and pixels drawn on a picture.
#include "engine/modAstro.h"
#include "services/DiscoLunar.h"
#include "platform/PictureBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace DiscoLunar;

namespace {

// The lit span of the row through the centre (cy whole), or none.
std::optional<TramoLuna> TramoCentral(double phase) {
    for (const TramoLuna& t : TramosLuna(50, 50, 20, phase))
        if (t.y == 50) return t;
    return std::nullopt;
}

}  // namespace

TEST(DiscoLunarTramos, FasesPrincipales) {
    struct Caso {
        double phase;
        float x1, x2;  // lit span of the central row, absolute
    } casos[] = {
        {0.5, 30, 70},    // full: the whole row
        {0.25, 50, 70},   // first quarter: the right half
        {0.75, 30, 50},   // last quarter: the left half
        {1.75, 30, 50},   // only the fractional part counts
        {-0.25, 30, 50},
    };
    for (const Caso& c : casos) {
        const auto t = TramoCentral(c.phase);
        ASSERT_TRUE(t) << c.phase;
        EXPECT_NEAR(t->x1, c.x1, 1e-3) << c.phase;
        EXPECT_NEAR(t->x2, c.x2, 1e-3) << c.phase;
    }
}

TEST(DiscoLunarTramos, LunaNuevaSinLuz) {
    for (double p : {0.0, 1.0, 2.0, -1.0, 0.001}) EXPECT_TRUE(TramosLuna(50, 50, 20, p).empty()) << p;
}

TEST(DiscoLunarTramos, CrecienteFino) {
    // A thin waxing crescent: lit on the right limb only, and the polar rows stay dark.
    const auto tramos = TramosLuna(50, 50, 20, 0.05);
    ASSERT_FALSE(tramos.empty());
    for (const TramoLuna& t : tramos) {
        EXPECT_GT(t.x1, 50) << t.y;
        EXPECT_GT(t.x2 - t.x1, 0.6f);
    }
    EXPECT_GT(tramos.front().y, 30);  // the top row (y = 30) is not lit
    EXPECT_LT(tramos.back().y, 70);
    const auto central = TramoCentral(0.05);
    ASSERT_TRUE(central);
    const double k = std::cos((1 - 2 * 0.05) * modAstro::PI);
    EXPECT_NEAR(central->x2 - central->x1, 20 * (1 + k), 1e-3);
}

// One row's lit span from the terminator: the object window's sketch draws its Moon with it.
TEST(DiscoLunarTramos, TramoIluminadoDeUnaFila) {
    struct Caso {
        double k;
        bool creciente;
        double x1, x2;
    } casos[] = {
        {1, true, -10, 10},  {1, false, -10, 10},   // full: the whole row
        {0, true, 0, 10},    {0, false, -10, 0},    // quarters: one half
        {-1, true, 10, 10},  {-1, false, -10, -10}, // new: nothing
        {0.5, true, -5, 10}, {-0.5, false, -10, -5},
    };
    for (const Caso& c : casos) {
        const auto [x1, x2] = TramoIluminado(10, c.k, c.creciente);
        EXPECT_DOUBLE_EQ(x1 + 0.0, c.x1) << c.k << " " << c.creciente;
        EXPECT_DOUBLE_EQ(x2 + 0.0, c.x2) << c.k << " " << c.creciente;
    }
}

TEST(DiscoLunarTramos, GeometriaDelPanel) {
    const GeometriaDisco g = GeometriaPanel(60, 50);
    EXPECT_TRUE(g.dibujar);
    EXPECT_FLOAT_EQ(g.cx, 29.5f);
    EXPECT_FLOAT_EQ(g.cy, 24.5f);
    EXPECT_FLOAT_EQ(g.r, 23.0f);
    EXPECT_FALSE(GeometriaPanel(4, 40).dibujar);
    EXPECT_FALSE(GeometriaPanel(40, 4).dibujar);
}

TEST(DiscoLunarDibujo, PixelesDelDisco) {
    PictureBox pic;
    pic.resize(100, 100);
    pic.SetBackColor(COLOR_FONDO_PANEL);
    pic.SetFillStyle(PictureBox::EstiloRelleno::DiagonalAscendente);
    pic.SetFillColor(ColorRGB(1, 2, 3));
    auto pixel = [&](int x, int y) { return DeQColor(pic.Imagen().pixelColor(x, y)); };

    DibujarLunaEn(pic, 50, 50, 30, 0.25);
    EXPECT_EQ(pixel(65, 50), COLOR_ILUMINADO);  // right half lit
    EXPECT_EQ(pixel(65, 40), COLOR_ILUMINADO);
    EXPECT_EQ(pixel(35, 50), COLOR_CUERPO);     // left half dark
    EXPECT_EQ(pixel(5, 5), COLOR_FONDO_PANEL);  // outside untouched
    // The picture's own fill is given back.
    EXPECT_EQ(pic.FillStyle(), PictureBox::EstiloRelleno::DiagonalAscendente);
    EXPECT_EQ(pic.FillColor(), ColorRGB(1, 2, 3));

    pic.Cls();
    DibujarLunaEn(pic, 50, 50, 30, 0.0);
    EXPECT_EQ(pixel(50, 50), COLOR_CUERPO);
    EXPECT_EQ(pixel(65, 50), COLOR_CUERPO);

    pic.Cls();
    DibujarLunaEn(pic, 50, 50, 30, 0.75);
    EXPECT_EQ(pixel(35, 50), COLOR_ILUMINADO);
    EXPECT_EQ(pixel(65, 50), COLOR_CUERPO);
}
