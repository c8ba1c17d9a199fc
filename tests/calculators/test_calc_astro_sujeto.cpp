// The subject-size calculator: the subject's angle against the Sun or the Moon from the standard
// formulas, the sentence of the schematic, vanishing angles, the scene to scale and the window.
#include "calculators/frmCalcAstroSujeto.h"
#include "calculators/modCalcAstroSujeto.h"
#include "apoyo_calculadoras.h"
#include "engine/modAstro.h"
#include "tests/support/apoyo_cifras.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cmath>

using namespace modCalcAstroSujeto;

namespace {
const QString GRADO = QString(QChar(0xB0));
}

// angle = 2 atan(h / 2d); ratio = body / angle; equal distance = (h / 2) / tan(body / 2).
// The subject's angles worked by hand with the series atan x = x - x³/3 + x⁵/5:
// 20 m at 500 m: 2 atan 0.02 = 0.0399946679463 rad = 2.29152567635021°;
// 2 m at 500 m: 2 atan 0.002 = 0.00399999466668 rad = 0.229182812475572°;
// 1.8 m at 200 m: 2 atan 0.0045 = 0.00899993925074 rad = 0.515658534941426°.
TEST(CalculoAstroSujeto, ValoresDeReferencia) {
    struct Caso {
        double h, d;
        int astro;
        const char *ang, *astroTxt, *rel, *deq, *frase;
        double angulo;  // degrees, the subject's angle worked above
    };
    const Caso casos[] = {
        {20, 500, 0, "2,292", "0,52", "0,23 x", "2204 m", "El sujeto se ve 4,4 x el astro", 2.29152567635021},
        {2, 500, 0, "0,229", "0,52", "2,27 x", "220 m", "La Luna se ve 2,3 x el sujeto", 0.229182812475572},
        {20, 500, 2, "2,292", "0,53", "0,23 x", "2162 m", "El sujeto se ve 4,3 x el astro", 2.29152567635021},
        {20, 500, 1, "2,292", "0,56", "0,24 x", "2046 m", "El sujeto se ve 4,1 x el astro", 2.29152567635021},
        {2, 500, 1, "0,229", "0,56", "2,44 x", "205 m", "La Luna se ve 2,4 x el sujeto", 0.229182812475572},
        {1.8, 200, 0, "0,516", "0,52", "1,01 x", "198 m", "La Luna se ve 1,0 x el sujeto", 0.515658534941426},
        {2, 500, 2, "0,229", "0,53", "2,31 x", "216 m", "El Sol se ve 2,3 x el sujeto", 0.229182812475572},
    };
    for (const Caso& c : casos) {
        const ResultadoAstroSujeto r = Calcular(c.h, c.d, c.astro);
        ASSERT_TRUE(r.valido) << c.h << " " << c.d;
        const TextosAstroSujeto t = Textos(r);
        EXPECT_EQ(t.angSujeto, c.ang + GRADO) << c.h << " " << c.d << " " << c.astro;
        EXPECT_EQ(t.angAstro, c.astroTxt + GRADO) << c.astro;
        EXPECT_EQ(t.relacion, c.rel) << c.h << " " << c.d << " " << c.astro;
        EXPECT_EQ(t.distanciaIgual, c.deq) << c.h << " " << c.d << " " << c.astro;
        EXPECT_EQ(Frase(r.angSujetoGrados, r.diamAstroGrados, QString::fromUtf8(Astros()[c.astro].nombre)), c.frase)
            << c.h << " " << c.d << " " << c.astro;
        EXPECT_NEAR(r.angSujetoGrados, c.angulo, 1e-12) << c.h << " " << c.d;
    }
    // A ratio of exactly 1 speaks of the body.
    EXPECT_EQ(Frase(0.5, 0.5, "La Luna"), "La Luna se ve 1,0 x el sujeto");
}

TEST(CalculoAstroSujeto, EntradasNoValidas) {
    const double inf = std::numeric_limits<double>::infinity();
    const double casos[][2] = {{0, 500}, {20, 0}, {-20, 500}, {20, -1}, {inf, 500}, {20, inf}, {NAN, 500},
                               // the subject's angle underflows to 0
                               {1e-300, 1e300}, {5e-324, 1}};
    for (const auto& c : casos) {
        const ResultadoAstroSujeto r = Calcular(c[0], c[1], 0);
        EXPECT_FALSE(r.valido) << c[0] << " " << c[1];
        const TextosAstroSujeto t = Textos(r);
        for (const QString& x : {t.angSujeto, t.angAstro, t.relacion, t.distanciaIgual}) EXPECT_EQ(x, "--");
    }
    // A tiny angle that is still a number works.
    EXPECT_TRUE(Calcular(1e-3, 1e6, 0).valido);
}

namespace {

// The texts as the calculator's formulas write them: angle = 2 · atan(h / 2 / d) · 180 / π,
// ratio q = body / angle, equal distance (h / 2) / tan(body / 2 · π / 180), π = 3.14159265358979;
// shown "0.000", "0.00", "0.00" and "0", and the sentence's ratio "0.0".
struct TextosFormula {
    TextosAstroSujeto t;
    QString frase;
};
TextosFormula TextosDeLaFormula(double h, double d, double diam, const QString& nombre) {
    const double pi = apoyo::PI_FORMULAS;
    const double ang = 2 * std::atan(h / 2 / d) * 180 / pi;
    const double q = diam / ang;
    const double e = (h / 2) / std::tan(diam / 2 * pi / 180);
    const QString frase = q < 1 ? "El sujeto se ve " + apoyo::Cifra(1 / q, 1) + " x el astro"
                                : nombre + " se ve " + apoyo::Cifra(q, 1) + " x el sujeto";
    return {{apoyo::Cifra(ang, 3) + GRADO, apoyo::Cifra(diam, 2) + GRADO, apoyo::Cifra(q, 2) + " x",
             apoyo::Cifra(e, 0) + " m"},
            frase};
}

}  // namespace

// Subjects as tall as the sensor presets' sides and some buildings, 1 to 1200 m away, behind each
// body: the four values and the sentence are the formula's own figures.
TEST(CalculoAstroSujeto, BarridoDeAlturasYDistanciasDaLasCifrasDeLaFormula) {
    const double alturas[] = {36, 24, 22.3, 14.9, 23.5, 15.6, 17.3, 13, 13.2, 8.8, 44, 33,
                              1.8, 2, 10, 20, 30, 50, 100, 324};
    struct Astro {
        int indice;
        double diam;
        const char* nombre;
    };
    const Astro astros[] = {{0, 0.52, "La Luna"}, {1, 0.56, "La Luna"}, {2, 0.53, "El Sol"}};
    apoyo::Diferencias dif;
    for (const Astro& a : astros) {
        for (const double h : alturas) {
            for (int d = 1; d <= 1200; ++d) {
                const ResultadoAstroSujeto r = Calcular(h, d, a.indice);
                const TextosAstroSujeto programa = Textos(r);
                const TextosFormula formula = TextosDeLaFormula(h, d, a.diam, QString::fromUtf8(a.nombre));
                const std::string caso = std::to_string(h) + " m at " + std::to_string(d) + " m, " + a.nombre;
                dif.Comparar(programa.angSujeto, formula.t.angSujeto, caso + ", subject");
                dif.Comparar(programa.angAstro, formula.t.angAstro, caso + ", body");
                dif.Comparar(programa.relacion, formula.t.relacion, caso + ", ratio");
                dif.Comparar(programa.distanciaIgual, formula.t.distanciaIgual, caso + ", equal distance");
                dif.Comparar(Frase(r.angSujetoGrados, r.diamAstroGrados, QString::fromUtf8(a.nombre)), formula.frase,
                             caso + ", sentence");
            }
        }
    }
    EXPECT_EQ(dif.total, 0) << dif.Texto();
}

TEST(EsquemaAstroSujeto, EscalaComun) {
    // 360 × 200: horizon at 184, 158 pixels of sky; the larger of the two takes 82 % of it.
    const ResultadoAstroSujeto r = Calcular(2, 500, 0);
    const std::optional<EscenaAstro> e = Escena(360, 200, r.angSujetoGrados, r.diamAstroGrados);
    ASSERT_TRUE(e.has_value());
    EXPECT_NEAR(e->dPx, 158 * 0.82, 1e-3);
    EXPECT_NEAR(e->hPx / e->dPx, r.angSujetoGrados / r.diamAstroGrados, 1e-5);
    EXPECT_NEAR(e->yc + e->r, 184, 1e-9);  // the disc rests on the horizon
    EXPECT_DOUBLE_EQ(e->c, 180);

    EXPECT_FALSE(Escena(39, 200, 2, 0.5).has_value());
    EXPECT_FALSE(Escena(360, 41, 2, 0.5).has_value());  // no sky left above the ground
    EXPECT_TRUE(Escena(360, 43, 2, 0.5).has_value());
}

// ---------------------------------------------------------------- the window

namespace {
const QColor LUNA(226, 227, 233);
const QColor SILUETA(13, 14, 19);
}  // namespace

TEST(VentanaAstroSujeto, CargaConLosValoresDeDiseno) {
    frmCalcAstroSujeto v;
    EXPECT_EQ(v.txtAltura->text(), "20");
    EXPECT_EQ(v.txtDist->text(), "500");
    EXPECT_EQ(v.cmbAstro->count(), NUM_ASTROS);
    EXPECT_EQ(v.cmbAstro->currentIndex(), 0);
    EXPECT_EQ(v.lblAngSubVal->text(), "2,292" + GRADO);
    EXPECT_EQ(v.lblAngAstroVal->text(), "0,52" + GRADO);
    EXPECT_EQ(v.lblRelVal->text(), "0,23 x");
    EXPECT_EQ(v.lblDeqVal->text(), "2204 m");
    EXPECT_EQ(v.windowTitle(), QString::fromUtf8("Sol / Luna detrás de un sujeto"));
}

TEST(VentanaAstroSujeto, CadaCambioRecalculaYDibuja) {
    frmCalcAstroSujeto v;
    const PictureBox* p = v.picEsq;
    apoyo::Escribir(v.txtAltura, "2");
    EXPECT_EQ(v.lblRelVal->text(), "2,27 x");
    // The Moon's disc (radius about 65 px around (180, 119)) away from its patches, the subject in front.
    EXPECT_EQ(apoyo::Pixel(p, 220, 119), LUNA);
    EXPECT_EQ(apoyo::Pixel(p, 180, 180), SILUETA);

    v.cmbAstro->setCurrentIndex(2);
    EXPECT_EQ(v.lblAngAstroVal->text(), "0,53" + GRADO);
    EXPECT_EQ(apoyo::Pixel(p, 220, 119), QColor(255, 244, 200));
    EXPECT_EQ(apoyo::Pixel(p, 250, 119), QColor(143, 123, 62));  // the innermost ring of the glow

    for (const char* d : {"0", "", "abc", "1e999"}) {
        apoyo::Escribir(v.txtDist, d);
        EXPECT_EQ(v.lblAngSubVal->text(), "--") << d;
        EXPECT_EQ(v.lblDeqVal->text(), "--") << d;
        EXPECT_FALSE(v.DatosValidos());
        EXPECT_EQ(apoyo::Pixel(p, 220, 119), QColor(0, 0, 0)) << d;
    }
    apoyo::Escribir(v.txtDist, "500.0");
    EXPECT_TRUE(v.DatosValidos());
}

