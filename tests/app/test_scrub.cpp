// The scrub bar: colours, marker and label rules, the mouse, and the buffer's rebuilds.
#include <gtest/gtest.h>

#include "app/BarraScrub.h"
#include "services/modGDIPlus.h"
#include "platform/PictureBox.h"
#include "test_timeline_comun.h"

using namespace BarraScrub;


// ---------------------------------------------------------------- rules

TEST(ScrubColor, RampaDeLaBarra) {
    // Each case pairs a solar altitude with the colour the bar expects for it. Above 6° the colour
    // holds at (100, 160, 230). Between 6° and 0° it is interpolated: 3° lies halfway, giving
    // (160, 130, 125). Just below -6° and -12° the blue channel jumps, from 10 to 70 and from 30
    // to 56. From -18° down the colour stays at (13, 8, 26).
    struct Caso {
        double alt;
        RGB color;
    } casos[] = {
        {30, {100, 160, 230}},  {6, {100, 160, 230}},    {3, {160, 130, 125}},
        {0, {220, 100, 20}},    {-6, {80, 30, 10}},      {-6.0001, {80, 30, 70}},
        {-12, {40, 15, 30}},    {-12.0001, {40, 15, 56}}, {-18, {13, 8, 26}},
        {-30, {13, 8, 26}},
    };
    // Each colour is turned into an RGB triple before comparing, and a failure reports the
    // altitude.
    for (const auto& c : casos) EXPECT_EQ(DeColor(ColorScrubPorAltitud(c.alt)), c.color) << c.alt;
}

// The pixel packs a full 0xFF alpha byte above red, green and blue. For example, (255, 0, 128)
// becomes 0xFFFF0080.
TEST(ScrubColor, PixelOpacoARGB) {
    EXPECT_EQ(PixelARGB(ColorRGB(1, 2, 3)), 0xFF010203u);
    EXPECT_EQ(PixelARGB(ColorRGB(255, 0, 128)), 0xFFFF0080u);
}

TEST(ScrubReglas, MarcadorYEtiqueta) {
    // The marker column is minute × width / 1440 rounded down, with the width as its ceiling. So
    // 720 × 500 / 1440 = 250, and 5000 minutes still stops at 500.
    EXPECT_EQ(XMarcadorScrub(0, 500), 0);
    EXPECT_EQ(XMarcadorScrub(720, 500), 250);
    EXPECT_EQ(XMarcadorScrub(1439, 500), 499);  // 499.65 rounds down
    EXPECT_EQ(XMarcadorScrub(1440, 500), 500);  // just outside the bar
    EXPECT_EQ(XMarcadorScrub(5000, 500), 500);

    // The label is HH:MM between double angle brackets; 465 minutes is 7 h 45 min, and 1440 prints
    // as 24:00 rather than wrapping.
    EXPECT_EQ(TextoEtiquetaScrub(465), QStringLiteral("<<07:45>>"));
    EXPECT_EQ(TextoEtiquetaScrub(0), QStringLiteral("<<00:00>>"));
    EXPECT_EQ(TextoEtiquetaScrub(1440), QStringLiteral("<<24:00>>"));

    // The label starts at the marker minus half the text width in integer division, clamped to [0,
    // bar width − text width]. So 250 − 30 = 220, 10 − 30 clamps to 0, and 500 clamps to 440.
    EXPECT_EQ(XEtiquetaScrub(250, 61, 500), 220);  // centred: 61 \ 2 = 30
    EXPECT_EQ(XEtiquetaScrub(0, 60, 500), 0);
    EXPECT_EQ(XEtiquetaScrub(500, 60, 500), 440);  // ends at the right edge
    EXPECT_EQ(XEtiquetaScrub(10, 60, 500), 0);
}

// The minute is x × 1440 / width, rounded half to even and clamped to [0, 1440]. So 1 × 1440 /
// 2880 = 0.5 gives 0, 3 gives 1.5 → 2, and infinities clamp to the ends.
TEST(ScrubReglas, MinutoDeLaColumna) {
    struct Caso {
        double x;
        int ancho, minuto;
    } casos[] = {
        {0, 500, 0},     {250, 500, 720},  {500, 500, 1440},  {-40, 500, 0},
        {900, 500, 1440}, {1, 2880, 0},    {3, 2880, 2},      // 0.5 and 1.5: halves to even
        {1e300, 500, 1440}, {-INFINITY, 500, 0},
    };
    for (const auto& c : casos) EXPECT_EQ(MinutoEnX(c.x, c.ancho), c.minuto) << c.x;
}

// ---------------------------------------------------------------- mouse

TEST(ScrubRaton, ArrastreConElBotonIzquierdo) {
    // Buttons are bit flags, so the left flag can be combined with the right one, as in the move
    // that follows.
    const int izq = PictureBox::BotonIzquierdo, der = PictureBox::BotonDerecho;
    EstadoScrub e;
    EXPECT_FALSE(ScrubMouseMove(e, izq, 100, 500));  // no drag yet
    EXPECT_FALSE(ScrubMouseDown(e, der, 100, 500));
    EXPECT_FALSE(e.ArrastrandoScrub);

    // A left press starts the drag and returns its minute: 125 × 1440 / 500 = 360.
    EXPECT_EQ(ScrubMouseDown(e, izq, 125, 500), 360);
    EXPECT_TRUE(e.ArrastrandoScrub);
    // While dragging, any mask holding the left bit keeps moving, and the minute is clamped to the
    // bar.
    EXPECT_EQ(ScrubMouseMove(e, izq, 600, 500), 1440);  // right of the bar
    EXPECT_EQ(ScrubMouseMove(e, izq | der, -3, 500), 0);
    EXPECT_FALSE(ScrubMouseMove(e, der, 100, 500));      // left button no longer held

    // Releasing after a drag returns true and ends it, so later moves are ignored until the next
    // left press.
    EXPECT_TRUE(ScrubMouseUp(e, 500));  // refresh and repaint follow
    EXPECT_FALSE(e.ArrastrandoScrub);
    EXPECT_FALSE(ScrubMouseMove(e, izq, 100, 500));
}

// A bar of zero or negative width never starts a drag, and releasing over it returns false.
TEST(ScrubRaton, BarraSinAnchoIgnoraElRaton) {
    const int izq = PictureBox::BotonIzquierdo;
    EstadoScrub e;
    EXPECT_FALSE(ScrubMouseDown(e, izq, 10, 0));
    EXPECT_FALSE(e.ArrastrandoScrub);
    EXPECT_FALSE(ScrubMouseUp(e, 0));
    EXPECT_FALSE(ScrubMouseDown(e, izq, 10, -5));
}

// ---------------------------------------------------------------- buffer and drawing

class ScrubDibujo : public ::testing::Test {
protected:
    // The bar is 288×20 with every sample at −30° (night). The curves are marked valid and the
    // buffer dirty, so the first draw builds the buffer.
    void SetUp() override {
        ASSERT_TRUE(modGDIPlus::IniciarGDIPlus());
        pic.resize(288, 20);
        curvas.CurvaSolAlt.fill(-30);
        curvas.CurvasValidas = true;
        estado.BufferScrubSucio = true;
    }

    RGB Pixel(int x, int y) const { return PixelEn(pic, x, y); }

    PictureBox pic;
    modAstroEstado::CurvasDia curvas;
    EstadoScrub estado;
};

TEST_F(ScrubDibujo, PintaColoresMarcadorYEtiqueta) {
    // Day from sample 72 on (12:00): column 144 and to its right.
    for (int i = 72; i < modAstroEstado::MUESTRAS_CURVA; ++i) curvas.CurvaSolAlt[i] = 40;
    // Minute 360 on a 288-pixel bar puts the marker at 360 × 288 / 1440 = column 72.
    DibujarScrub(pic, estado, curvas, 360);  // marker at 06:00, column 72
    // A draw clears the dirty flag and records the size the buffer was built for.
    EXPECT_FALSE(estado.BufferScrubSucio);
    EXPECT_EQ(estado.BufferScrubAncho, 288);
    EXPECT_EQ(estado.BufferScrubAlto, 20);
    ASSERT_EQ(estado.BufferScrub.size(), 288u * 20u);
    // The buffer is row-major, so index 19 × 288 + 10 is row 19, column 10, holding the night
    // colour.
    EXPECT_EQ(estado.BufferScrub[19 * 288 + 10], PixelARGB(ColorScrubPorAltitud(-30)));

    EXPECT_EQ(Pixel(10, 18), DeColor(ColorScrubPorAltitud(-30)));
    EXPECT_EQ(Pixel(250, 18), DeColor(ColorScrubPorAltitud(40)));
    EXPECT_EQ(Pixel(72, 19), (RGB{255, 255, 255}));  // marker, below the label
    // Drawing leaves the box's font at 7 points and not bold.
    EXPECT_FALSE(pic.FontBold());
    EXPECT_DOUBLE_EQ(pic.FontSize(), 7);
}

TEST_F(ScrubDibujo, ElBufferSoloSeReconstruyeSucioOConOtroTamano) {
    DibujarScrub(pic, estado, curvas, 0);
    const auto noche = PixelARGB(ColorScrubPorAltitud(-30));
    ASSERT_EQ(estado.BufferScrub[100], noche);

    // The hour changes, the curves do not: the buffer is reused as it is.
    curvas.CurvaSolAlt.fill(40);
    // Neither the size nor the dirty flag changed, so the old night buffer is painted even though
    // the curves now say day.
    DibujarScrub(pic, estado, curvas, 700);
    EXPECT_EQ(estado.BufferScrub[100], noche);
    EXPECT_EQ(Pixel(100, 18), DeColor(ColorScrubPorAltitud(-30)));

    // A resize rebuilds it.
    pic.resize(300, 20);
    // A new width rebuilds the buffer without the dirty flag, and that picks up the 40° curves.
    DibujarScrub(pic, estado, curvas, 700);
    EXPECT_EQ(estado.BufferScrubAncho, 300);
    EXPECT_EQ(estado.BufferScrub[100], PixelARGB(ColorScrubPorAltitud(40)));

    // New curves marked dirty by the panel refresh rebuild it too.
    curvas.CurvaSolAlt.fill(-9);
    estado.BufferScrubSucio = true;
    DibujarScrub(pic, estado, curvas, 700);
    EXPECT_FALSE(estado.BufferScrubSucio);
    EXPECT_EQ(estado.BufferScrub[100], PixelARGB(ColorScrubPorAltitud(-9)));
    EXPECT_EQ(Pixel(100, 18), DeColor(ColorScrubPorAltitud(-9)));
}

TEST_F(ScrubDibujo, SinCurvasOSinTamanoNoDibuja) {
    // With invalid curves nothing is built and the dirty flag stays set, so a later valid draw
    // still rebuilds.
    curvas.CurvasValidas = false;
    DibujarScrub(pic, estado, curvas, 0);
    EXPECT_TRUE(estado.BufferScrub.empty());
    EXPECT_TRUE(estado.BufferScrubSucio);

    curvas.CurvasValidas = true;
    // A zero-width box builds nothing and leaves the recorded width at 0.
    pic.resize(0, 20);
    DibujarScrub(pic, estado, curvas, 0);
    EXPECT_TRUE(estado.BufferScrub.empty());
    EXPECT_EQ(estado.BufferScrubAncho, 0);
}

TEST(ScrubBuffer, ColumnasInterpoladasDeLaCurva) {
    std::array<double, modAstroEstado::MUESTRAS_CURVA> curva{};
    // A step from −30° to 30° between samples 71 and 72 shows how neighbouring samples are
    // blended.
    for (int i = 0; i < modAstroEstado::MUESTRAS_CURVA; ++i) curva[i] = i < 72 ? -30 : 30;
    EstadoScrub e;
    ReconstruirBufferScrub(e, curva, 1439, 2);
    // Column x reads sample x × 143.9 / 1439 = x / 10.
    EXPECT_EQ(e.BufferScrub[710], PixelARGB(ColorScrubPorAltitud(-30)));  // sample 71
    // Column 715 falls at sample 71.5, halfway between −30° and 30°, so it gets the 0° colour;
    // columns interpolate linearly between samples.
    EXPECT_EQ(e.BufferScrub[715], PixelARGB(ColorScrubPorAltitud(0)));    // 71.5: halfway
    // Row 1 begins at index 1439 and repeats row 0 column for column.
    EXPECT_EQ(e.BufferScrub[1439 + 715], e.BufferScrub[715]);             // every row alike
    EXPECT_EQ(e.BufferScrub[1438], PixelARGB(ColorScrubPorAltitud(30)));
}
