// The depth-of-field calculator: hyperfocal distance and limits against the thin-lens formulas,
// the far limit at and beyond the hyperfocal distance, a focus not beyond the focal length, the
// circle-of-confusion presets, the schematic's scale and pixels, and the window.
#include "calculators/frmCalcPdC.h"
#include "calculators/modCalcPdC.h"
#include "apoyo_calculadoras.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cmath>

using namespace modCalcPdC;

TEST(CalculoPdC, ValoresDeReferencia) {
    struct Caso {
        double f, N, s, c;
        const char *hf, *cerca, *lejos, *total, *avance;
        double hM, cercaM, lejosM;  // 0: the far limit is infinite
    };
    // The thin-lens depth of field worked by hand in exact fractions (f focal length, N f-number,
    // c circle of confusion, s focus distance, in mm): hyperfocal H = f² / (N c) + f, near limit
    // (H - f) s / (H + s - 2f), far limit (H - f) s / (H - s). For 50 mm, f/5.6, 0.030 mm:
    // H = 2500 / 0.168 + 50 = 313550/21 mm = 6271/420 m; focused at 5 m the near limit is
    // 31250/8329 m and the far one 31250/4171 m.
    const Caso casos[] = {
        {50, 5.6, 5, 0.030, "14,93 m", "3,75 m", "7,49 m", "3,74 m", "+0,53 m  (límite cercano)",
         6271.0 / 420, 31250.0 / 8329, 31250.0 / 4171},
        {50, 5.6, 20, 0.030, "14,93 m", "8,54 m", "infinito", "infinito", "+0,18 m  (límite cercano)",
         6271.0 / 420, 125000.0 / 14629, 0},
        {50, 8, 10, 0.030, "10,47 m", "5,11 m", "223,21 m", "218,10 m", "+0,25 m  (límite cercano)",
         157.0 / 15, 3125.0 / 611, 3125.0 / 14},
        // The total comes from the unrounded limits: 3,44 - 2,66 would give 0,78.
        {35, 2.8, 3, 0.019, "23,06 m", "2,66 m", "3,44 m", "0,79 m", "+0,75 m  (límite cercano)",
         87633.0 / 3800, 262500.0 / 98767, 87500.0 / 25411},
    };
    for (const Caso& c : casos) {
        const ResultadoPdC r = CalcularProfundidadCampo(c.f, c.N, c.s, c.c);
        ASSERT_TRUE(r.valido) << c.f << " " << c.s;
        const TextosPdC t = Textos(r);
        EXPECT_EQ(t.hiperfocal, c.hf) << c.f << " " << c.s;
        EXPECT_EQ(t.cercano, QString::fromUtf8(c.cerca)) << c.f << " " << c.s;
        EXPECT_EQ(t.lejano, c.lejos) << c.f << " " << c.s;
        EXPECT_EQ(t.total, c.total) << c.f << " " << c.s;
        EXPECT_EQ(t.avance, QString::fromUtf8(c.avance)) << c.f << " " << c.s;
        EXPECT_NEAR(r.hiperfocalM, c.hM, 1e-9);
        EXPECT_NEAR(r.cercanoM, c.cercaM, 1e-9);
        EXPECT_EQ(r.lejanoInfinito, c.lejosM == 0);
        if (!r.lejanoInfinito) {
            EXPECT_NEAR(r.lejanoM, c.lejosM, 1e-6);
            EXPECT_NEAR(r.totalM, c.lejosM - c.cercaM, 1e-6);
        }
    }
}

TEST(CalculoPdC, EnfoqueEnLaHiperfocalDaInfinito) {
    const double H = 50.0 * 50.0 / (0.030 * 5.6) + 50;  // mm
    const double s = H / 1000;
    ASSERT_EQ(1000 * s, H);  // the focus lands exactly on the hyperfocal distance
    const ResultadoPdC r = CalcularProfundidadCampo(50, 5.6, s, 0.030);
    ASSERT_TRUE(r.valido);
    EXPECT_TRUE(r.lejanoInfinito);
    EXPECT_EQ(Textos(r).lejano, "infinito");
    EXPECT_EQ(Textos(r).total, "infinito");
    EXPECT_EQ(Textos(r).cercano, "7,47 m");  // half the hyperfocal distance

    // A hair closer, the far limit is finite and huge.
    const ResultadoPdC antes = CalcularProfundidadCampo(50, 5.6, std::nextafter(s, 0.0), 0.030);
    ASSERT_TRUE(antes.valido);
    EXPECT_FALSE(antes.lejanoInfinito);
    EXPECT_GT(antes.lejanoM, 1e6);
}

TEST(CalculoPdC, EntradasNoValidas) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Caso {
        double f, N, s, c;
    };
    const Caso casos[] = {
        {0, 5.6, 5, 0.03},   {50, 0, 5, 0.03},   {50, 5.6, 0, 0.03},   {50, 5.6, 5, 0},
        {-50, 5.6, 5, 0.03}, {50, 5.6, -5, 0.03}, {inf, 5.6, 5, 0.03}, {50, 5.6, inf, 0.03},
        {50, 5.6, 1e307, 0.03},  // the distance overflows in millimetres
        {50, 5.6, 5, 1e-320},    // the hyperfocal distance overflows
        // The focus no farther than the focal length: no real image (the limits would cross).
        {50, 5.6, 0.04, 0.03},   {50, 5.6, 0.05, 0.03},
    };
    for (const Caso& c : casos) {
        const ResultadoPdC r = CalcularProfundidadCampo(c.f, c.N, c.s, c.c);
        EXPECT_FALSE(r.valido) << c.f << " " << c.N << " " << c.s << " " << c.c;
        const TextosPdC t = Textos(r);
        for (const QString& x : {t.hiperfocal, t.cercano, t.lejano, t.total, t.avance}) EXPECT_EQ(x, "--");
    }
    // Just beyond the focal length the limits are in order.
    const ResultadoPdC r = CalcularProfundidadCampo(50, 5.6, 0.051, 0.03);
    ASSERT_TRUE(r.valido);
    EXPECT_LT(r.cercanoM, r.distanciaM);
    EXPECT_GT(r.lejanoM, r.distanciaM);
    EXPECT_GT(r.totalM, 0);
}

TEST(CalculoPdC, PresetsDelCirculoDeConfusion) {
    EXPECT_EQ(TextoCoc(Sensores()[1].cocMm), "0,018");
    EXPECT_EQ(TextoCoc(Sensores()[0].cocMm), "0,030");
    EXPECT_EQ(std::string(Sensores()[4].nombre), "1 pulgada");
}

TEST(EsquemaPdC, EscalaDelEje) {
    // 336 wide: the axis runs from 30 to 320 (290 pixels).
    const ResultadoPdC r = CalcularProfundidadCampo(50, 5.6, 5, 0.03);
    const EscalaPdC e = Escala(336, r);
    EXPECT_DOUBLE_EQ(e.xEnd, 320);
    EXPECT_NEAR(e.rangoM, 1.14 * r.lejanoM, 1e-12);  // 8,54 m, above 1.3 × 5 m
    EXPECT_FALSE(e.xH.has_value());                  // the hyperfocal distance is beyond the range
    EXPECT_NEAR(e.xS, 30 + 290 * 5 / e.rangoM, 1e-3);
    EXPECT_NEAR(e.xL, 30 + 290 / 1.14, 1e-3);

    const ResultadoPdC lejos = CalcularProfundidadCampo(50, 5.6, 20, 0.03);
    const EscalaPdC el = Escala(336, lejos);
    EXPECT_DOUBLE_EQ(el.rangoM, 52);
    EXPECT_DOUBLE_EQ(el.xL, 320);
    ASSERT_TRUE(el.xH.has_value());
    EXPECT_NEAR((*el.xH - 30) / 290, 14.93 / 52, 1e-3);  // about 29 % of the axis
}

TEST(EsquemaPdC, RotulosDeLosLimitesNoSeSolapan) {
    // Far apart: each label centred on its limit.
    RotulosLimites r = ColocarRotulosLimites(100, 80, 250, 70, 336);
    EXPECT_DOUBLE_EQ(r.xCercano, 60);
    EXPECT_DOUBLE_EQ(r.xLejano, 215);
    // A shallow depth of field: the near label steps left of the far one.
    r = ColocarRotulosLimites(230, 90, 260, 90, 336);
    EXPECT_DOUBLE_EQ(r.xLejano, 215);
    EXPECT_LE(r.xCercano + 90, r.xLejano - 6);
    // Against the right edge, and with no room at all the near label stops at the left margin.
    r = ColocarRotulosLimites(320, 90, 320, 100, 336);
    EXPECT_DOUBLE_EQ(r.xLejano, 234);
    EXPECT_DOUBLE_EQ(r.xCercano, 138);
    r = ColocarRotulosLimites(40, 90, 40, 100, 150);
    EXPECT_DOUBLE_EQ(r.xLejano, 2);
    EXPECT_DOUBLE_EQ(r.xCercano, 2);
}

// ---------------------------------------------------------------- the window

namespace {

const QColor FONDO(20, 26, 32);
const QColor NITIDO(62, 138, 51);
const QColor DESENFOCADO(44, 48, 51);

}  // namespace

TEST(VentanaPdC, CargaYCalcula) {
    frmCalcPdC v;
    EXPECT_EQ(v.txtCoc->text(), "0,030");  // the first preset stays quiet while loading
    EXPECT_EQ(v.cmbSensor->count(), NUM_SENSORES);
    EXPECT_EQ(v.lblHfVal->text(), "14,93 m");
    EXPECT_EQ(v.lblNearVal->text(), "3,75 m");
    EXPECT_EQ(v.lblFarVal->text(), "7,49 m");
    EXPECT_EQ(v.lblDofVal->text(), "3,74 m");
    EXPECT_EQ(v.lblFovEffVal->text(), QString::fromUtf8("+0,53 m  (límite cercano)"));
    EXPECT_EQ(v.windowTitle(), "Profundidad de campo");

    apoyo::Escribir(v.txtApertura, "5.6");
    EXPECT_EQ(v.lblHfVal->text(), "14,93 m");
}

TEST(VentanaPdC, PresetEscribeElCirculoYRecalcula) {
    frmCalcPdC v;
    v.cmbSensor->setCurrentIndex(1);
    EXPECT_EQ(v.txtCoc->text(), "0,018");
    EXPECT_EQ(v.lblHfVal->text(), "24,85 m");  // 2500 / (0.018 · 5.6) + 50 mm
    apoyo::Escribir(v.txtCoc, "0,02");
    EXPECT_EQ(v.cmbSensor->currentIndex(), 1);
}

TEST(VentanaPdC, EntradaNoValidaYEsquema) {
    frmCalcPdC v;
    const PictureBox* p = v.picEsq;
    // 5 m: sharp from 3,75 to 7,49 m over 8,54 m of axis, the cone around y 70.
    const double xN = 30 + 290 * 3.752 / 8.541, xL = 30 + 290 * 7.492 / 8.541;
    EXPECT_EQ(apoyo::Pixel(p, int(xN + xL) / 2 + 10, 60), NITIDO);
    EXPECT_EQ(apoyo::Pixel(p, int(xL) + 8, 60), DESENFOCADO);
    EXPECT_EQ(apoyo::Pixel(p, 20, 70), QColor(192, 192, 192));  // the camera

    for (const char* d : {"0", "", "abc", "0,04", "1e999"}) {
        apoyo::Escribir(v.txtDist, d);
        EXPECT_EQ(v.lblNearVal->text(), "--") << d;
        EXPECT_EQ(v.lblFovEffVal->text(), "--") << d;
        EXPECT_FALSE(v.DatosValidos());
        EXPECT_EQ(apoyo::Pixel(p, int(xN + xL) / 2 + 10, 60), FONDO) << d;
    }

    apoyo::Escribir(v.txtDist, "20");  // the sharp zone reaches the end of the axis
    EXPECT_EQ(v.lblFarVal->text(), "infinito");
    EXPECT_EQ(apoyo::Pixel(p, 300, 60), NITIDO);
}
