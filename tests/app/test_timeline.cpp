// The timeline: pixel rules, sky colours, info-box texts and what the strip draws.
#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>
#include <cmath>

#include "app/LineaTiempo.h"
#include "platform/PictureBox.h"
#include "test_timeline_comun.h"

using namespace LineaTiempo;

namespace {

// Starts from a day with no events and places the Sun 20° above and the Moon 10° below the
// horizon, so the info-box lines have real altitudes and azimuths to show.
modAstro::DatosDia DiaConAstrosVisibles() {
    modAstro::DatosDia d = DiaSinEventos();
    d.SolAz = 180;
    d.SolAlt = 20;
    d.LunaAz = 90;
    d.LunaAlt = -10;
    return d;
}

}  // namespace

// ---------------------------------------------------------------- geometry

TEST(TimelineGeometria, AltitudAPixelYConTramoImpar) {
    // A 61-pixel graph: the horizon lies at 30.5 rows and rounds to the even 30.
    struct Caso {
        double alt;
        int y;
    } casos[] = {{90, 76}, {-90, 137}, {0, 106}, {45, 91}, {120, 76}, {-400, 137}};
    // Altitudes beyond ±90 clamp to the graph's top and bottom rows (120 → 76, -400 → 137). Inside
    // that range the mapping is linear: 45° lies halfway between the horizon row 106 and the top
    // row 76, which is 91.
    for (const auto& c : casos) EXPECT_EQ(AltitudAPixelY(c.alt, 76, 137), c.y) << c.alt;
    // With an even 60-pixel span (76 to 136) the horizon falls exactly on row 106, with no
    // rounding at all.
    EXPECT_EQ(AltitudAPixelY(0, 76, 136), 106);
}

TEST(TimelineGeometria, HoraAPixelX) {
    struct Caso {
        double hora;
        int ancho, x;
    } casos[] = {{0, 700, 0}, {24, 700, 700}, {12, 700, 350}, {3, 700, 88},  // 87.5 → 88
                 {9, 700, 262},                                              // 262.5 → 262
                 {30, 700, 700}, {-2, 700, 0}, {NAN, 700, 0}};
    // The pixel is hora / 24 × ancho, rounded. Hours past 24 clamp to the right edge, negative
    // hours clamp to 0, and NaN also lands on 0.
    for (const auto& c : casos) EXPECT_EQ(HoraAPixelX(c.hora, c.ancho), c.x) << c.hora;
}

TEST(TimelineGeometria, GraficoDesde154Pixeles) {
    EXPECT_FALSE(HayGrafico(153));
    EXPECT_TRUE(HayGrafico(154));
    // 154 is the smallest height with a graph, and it gives a 60-pixel band below Y_TOP_GRAFICO.
    EXPECT_EQ(YBottomGrafico(154) - Y_TOP_GRAFICO, 60);
    EXPECT_FALSE(HayGrafico(0));
}

TEST(TimelineGeometria, CajaInfoCambiaDeLadoCercaDelBorde) {
    const int W = 1000;
    // The box is 175 pixels wide and sits 6 pixels from the marker. It stays on the right while x
    // + 6 + 175 ≤ W, and here that sum equals W exactly.
    EXPECT_EQ(XCajaInfo(W - 181, W), W - 181 + 6);        // ends exactly at the right edge
    EXPECT_EQ(XCajaInfo(W - 180, W), W - 180 - 175 - 6);  // one pixel more: to the left
    // Placed on the left, the box starts at x − 181, so a marker at W gives W − 181.
    EXPECT_EQ(XCajaInfo(W, W), W - 181);                  // marker at 24:00
    EXPECT_EQ(XCajaInfo(0, W), 6);
}

// ---------------------------------------------------------------- colours

TEST(TimelineColor, MezclarColorAcotaYRedondeaAlPar) {
    const ColorVB a = ColorRGB(0, 0, 0), b = ColorRGB(1, 3, 5);
    EXPECT_EQ(DeColor(MezclarColor(a, b, 0.5)), (RGB{0, 2, 2}));  // 0.5, 1.5, 2.5
    // The blend factor is clamped to 0..1, so -1 returns a and 7 returns b unchanged.
    EXPECT_EQ(MezclarColor(a, b, -1), a);
    EXPECT_EQ(MezclarColor(a, b, 7), b);
    EXPECT_EQ(DeColor(MezclarColor(ColorRGB(255, 0, 10), ColorRGB(0, 255, 20), 0.25)),
              (RGB{191, 64, 12}));  // 191.25, 63.75, 12.5
}

TEST(TimelineColor, RampaDelCielo) {
    struct Caso {
        double alt;
        RGB color;
    } casos[] = {
        {-30, {8, 12, 28}},        {-18.0001, {8, 12, 28}},   {-18, {8, 12, 28}},
        {-15, {14, 22, 50}},       {-12, {20, 32, 72}},       {-9, {32, 51, 96}},
        {-6, {45, 70, 120}},       {-3, {70, 92, 142}},       {0, {95, 115, 165}},
        {3, {171, 145, 132}},      {5.9999, {182, 150, 127}}, {6, {220, 165, 110}},
        {13, {185, 175, 168}},     {20, {150, 185, 225}},     {75, {150, 185, 225}},
    };
    // The ramp is flat at or below -18° and at or above 20°. Between 5.9999° and 6° the colour
    // jumps from (182, 150, 127) to (220, 165, 110), so the ramp is not continuous at 6°.
    for (const auto& c : casos) EXPECT_EQ(DeColor(ColorCieloPorAltitud(c.alt)), c.color) << c.alt;
}

TEST(TimelineColor, InterpolarCurvaEntreMuestras) {
    std::array<double, modAstroEstado::MUESTRAS_CURVA> curva{};
    for (int i = 0; i < modAstroEstado::MUESTRAS_CURVA; ++i) curva[i] = i;
    // Between samples the value is interpolated linearly. Past the last index it holds the last
    // sample, and a negative position clamps to the first.
    EXPECT_DOUBLE_EQ(InterpolarCurva(curva, 10.25), 10.25);
    EXPECT_DOUBLE_EQ(InterpolarCurva(curva, 143), 143);
    EXPECT_DOUBLE_EQ(InterpolarCurva(curva, 143.9), 143);  // the last sample holds
    EXPECT_DOUBLE_EQ(InterpolarCurva(curva, -5), 0);
}

// ---------------------------------------------------------------- texts

TEST(TimelineTextos, HoraDeLaCajaInfo) {
    struct Caso {
        double hora;
        const char* texto;
    } casos[] = {{0, "00:00"},           {7.75, "07:45"},       {1439.0 / 60, "23:59"},
                 {24, "24:00"},          {605.0 / 60, "10:05"}, {1.9999, "02:00"}};
    // Minutes are rounded, not truncated: 1.9999 h is 119.994 min, which rounds to 120 and shows
    // as 02:00. A full 24 h shows as 24:00 rather than wrapping to 00:00.
    for (const auto& c : casos) EXPECT_EQ(TextoHoraInfo(c.hora), QString(c.texto)) << c.hora;
}

TEST(TimelineTextos, LineasDelSolYLaLuna) {
    // Two decimals with the user's decimal separator.
    const QString c = QLocale::system().decimalPoint();
    EXPECT_EQ(TextoSolInfo(123.456, -5.5), "Sol  123" + c + "46°  -5" + c + "50°");
    EXPECT_EQ(TextoLunaInfo(0, 45), "Luna 0" + c + "00°  45" + c + "00°");
}

TEST(TimelineTextos, Etiquetas) {
    EXPECT_EQ(TextoEtiquetaAltitud(-90), QStringLiteral("-90°"));
    EXPECT_EQ(TextoEtiquetaAltitud(0), QStringLiteral("0°"));
    EXPECT_EQ(TextoEtiquetaHora(2), QStringLiteral("02:00"));
    EXPECT_EQ(TextoEtiquetaHora(23), QStringLiteral("23:00"));
}

// ---------------------------------------------------------------- drawing

class TimelineDibujo : public ::testing::Test {
protected:
    // The 250-pixel height leaves room for the graph. The Moon's curve is held at -80°, below
    // every row the tests look at.
    void SetUp() override {
        pic.resize(720, 250);
        // A day whose Sun climbs steadily: sample i at -72 + i degrees.
        for (int i = 0; i < modAstroEstado::MUESTRAS_CURVA; ++i) {
            curvas.CurvaSolAlt[i] = -72 + i;
            curvas.CurvaLunaAlt[i] = -80;
        }
        curvas.CurvasValidas = true;
        colores.Sol = ColorRGB(255, 200, 0);
        colores.Luna = ColorRGB(235, 235, 220);
    }

    int YBottom() const { return YBottomGrafico(pic.ScaleHeight()); }

    PictureBox pic;
    modAstroEstado::CurvasDia curvas;
    ColoresCurvas colores;
    TarjetasEvento::EstadoTarjetas tarjetas;
    modAstro::DatosDia dia = DiaConAstrosVisibles();
};

TEST_F(TimelineDibujo, FondoDelCieloSigueAlSol) {
    DibujarLineaTiempo(pic, dia, 0, 12, curvas, colores, tarjetas);
    // Interior points of the band, away from the grid, the curves and the labels.
    const int y = 150;  // between the 0 and -30 grid rows (row 153 for -30 degrees)
    for (int x : {40, 200, 600}) {
        // This maps column x to the same fractional sample the strip uses. For example, x = 200
        // gives 200 / 720 × 143 ≈ 39.72, and the Sun's altitude there is about -32.3°.
        const double alt = InterpolarCurva(curvas.CurvaSolAlt, static_cast<double>(x) / 720 * 143);
        EXPECT_EQ(PixelEn(pic, x, y), DeColor(ColorCieloPorAltitud(alt))) << x;
    }
}

TEST_F(TimelineDibujo, SinCurvasQuedaElRelleno) {
    curvas.CurvasValidas = false;
    DibujarLineaTiempo(pic, dia, 0, 12, curvas, colores, tarjetas);
    EXPECT_EQ(PixelEn(pic, 40, 150), DeColor(COLOR_FONDO_TIMELINE));
}

TEST_F(TimelineDibujo, MarcadorDeLaHoraYCajaInfo) {
    DibujarLineaTiempo(pic, dia, 0, 12, curvas, colores, tarjetas);
    const int xh = HoraAPixelX(12, 720);
    // The marker is a white vertical line. At 12 h on 720 pixels it stands at x = 360.
    EXPECT_EQ(PixelEn(pic, xh, 200), (RGB{255, 255, 255}));
    // Box right of the marker, filled dark, outlined white.
    const int bx = XCajaInfo(xh, 720);
    // Because 366 + 175 ≤ 720, the box starts at 366, to the right of the marker. Row 82 is its
    // top border, and 60 rows below that is its dark interior.
    EXPECT_EQ(PixelEn(pic, bx + 150, 82 + 60), (RGB{20, 24, 34}));
    EXPECT_EQ(PixelEn(pic, bx + 100, 82), (RGB{255, 255, 255}));
}

TEST_F(TimelineDibujo, MarcadorA24HorasConCajaALaIzquierda) {
    DibujarLineaTiempo(pic, dia, 0, 24, curvas, colores, tarjetas);
    // The marker stands at x = W, just outside the surface, as on the scrub bar.
    EXPECT_NE(PixelEn(pic, 719, 200), (RGB{255, 255, 255}));
    // At 24 h the marker is at 720, so the box goes to the left and starts at 539.
    const int bx = XCajaInfo(720, 720);
    EXPECT_EQ(PixelEn(pic, bx + 150, 82 + 60), (RGB{20, 24, 34}));
}

TEST_F(TimelineDibujo, SuperficieBajaSoloTarjetas) {
    pic.resize(720, 153);
    curvas.CurvaSolAlt.fill(30);  // day blue, far from the fill colour
    DibujarLineaTiempo(pic, dia, 0, 12, curvas, colores, tarjetas);
    // At 153 pixels there is no graph and no marker: row 110 keeps the fill colour even where the
    // Sun's day blue or the marker would be.
    EXPECT_EQ(PixelEn(pic, 40, 110), DeColor(COLOR_FONDO_TIMELINE));
    EXPECT_EQ(PixelEn(pic, HoraAPixelX(12, 720), 110), DeColor(COLOR_FONDO_TIMELINE));

    pic.resize(720, 154);
    DibujarLineaTiempo(pic, dia, 0, 12, curvas, colores, tarjetas);
    // One pixel more in height brings the graph back, and the sky colour follows the 30° curve.
    EXPECT_EQ(PixelEn(pic, 40, 110), DeColor(ColorCieloPorAltitud(30)));
}

TEST_F(TimelineDibujo, CurvaDelSolEnSuColor) {
    curvas.CurvaSolAlt.fill(45);
    DibujarLineaTiempo(pic, dia, 0, 12, curvas, colores, tarjetas);
    // A flat curve at 45° lies on a single row, which makes the check at both ends exact.
    const int y = AltitudAPixelY(45, Y_TOP_GRAFICO, YBottom());
    EXPECT_EQ(PixelEn(pic, 100, y), DeColor(colores.Sol));
    EXPECT_EQ(PixelEn(pic, 719, y), DeColor(colores.Sol));  // flat end to the right edge
}

TEST_F(TimelineDibujo, SuperficieSinTamanoNoDibujaNiDejaTarjetas) {
    tarjetas.NumTarjetas = 3;
    pic.resize(0, 250);
    // A zero-width surface draws nothing, yet the card count left over from before is still reset
    // to 0.
    DibujarLineaTiempo(pic, dia, 0, 12, curvas, colores, tarjetas);
    EXPECT_EQ(tarjetas.NumTarjetas, 0);
}
