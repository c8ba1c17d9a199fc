// The shadow-length calculator: length and ratio against h / tan(altitude), the states at and
// beyond the horizon and the zenith, the endless shadow of a Sun a hair above the horizon,
// the schematic's scale and pixels, and the window following the Sun of each panel refresh.
#include "calculators/frmCalcSombra.h"
#include "calculators/modCalcSombra.h"
#include "apoyo_calculadoras.h"
#include "engine/modAstro.h"
#include "engine/modAstroEstado.h"
#include "platform/Numeros.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace modCalcSombra;

// The cotangents of the altitudes, worked by hand: cot 30° = √3 = 1.7320508075689, cot 45° = 1,
// cot 60° = 1/√3, and from the tables cot 10° = 5.6712818196177, cot 0.5° = 114.58865012931,
// cot 89.9° = tan 0.1° = 0.0017453310242.
constexpr double COT_30 = 1.7320508075689, COT_10 = 5.6712818196177, COT_05 = 114.58865012931,
                 COT_899 = 0.0017453310242;

TEST(CalculoSombra, LongitudYFactor) {
    struct Caso {
        double h, a;
        const char *sombra, *factor;
        double largo;  // m: h cot(a)
    };
    const Caso casos[] = {
        {1.70, 30, "2,94 m", "1,73 x", 1.70 * COT_30},       {1.70, 45, "1,70 m", "1,00 x", 1.70},
        {1.70, 60, "0,98 m", "0,58 x", 1.70 / COT_30},       {1.70, 10, "9,64 m", "5,67 x", 1.70 * COT_10},
        {1.70, 0.5, "194,80 m", "114,59 x", 1.70 * COT_05},  {10, 30, "17,32 m", "1,73 x", 10 * COT_30},
        {1.70, 89.9, "0,00 m", "0,00 x", 1.70 * COT_899},
    };
    for (const Caso& c : casos) {
        const ResultadoSombra r = CalcularSombra(c.h, c.a);
        EXPECT_EQ(r.estado, SOMBRA_FINITA) << c.a;
        EXPECT_EQ(r.textoSombra, c.sombra) << c.h << " " << c.a;
        EXPECT_EQ(r.textoFactor, c.factor) << c.h << " " << c.a;
        EXPECT_NEAR(r.longitudSombra, c.largo, 1e-9 * c.largo) << c.h << " " << c.a;
    }
}

TEST(CalculoSombra, EstadosSinLongitud) {
    struct Caso {
        double h, a;
        int estado;
        const char *sombra, *factor;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Caso casos[] = {
        {1.7, 0, SOL_BAJO_HORIZONTE, "Sol bajo horizonte", "infinito"},
        {1.7, -5, SOL_BAJO_HORIZONTE, "Sol bajo horizonte", "infinito"},
        {1.7, 90, SOL_EN_CENIT, "0,00 m  (cenit)", "0,00"},
        {1.7, 95, SOL_EN_CENIT, "0,00 m  (cenit)", "0,00"},
        {0, 30, ALTURA_NO_VALIDA, "--", "--"},
        {-2, 30, ALTURA_NO_VALIDA, "--", "--"},
        {0, -5, ALTURA_NO_VALIDA, "--", "--"},  // the altitude does not matter
        {inf, 30, ALTURA_NO_VALIDA, "--", "--"},
        {1.7, inf, ALTURA_NO_VALIDA, "--", "--"},
        {1.7, NAN, ALTURA_NO_VALIDA, "--", "--"},
        // A Sun a hair above the horizon: the length overflows and shows as endless.
        {1.7, 1e-310, SOMBRA_SIN_FIN, "infinito", "infinito"},
        {1e308, 1, SOMBRA_SIN_FIN, "infinito", "infinito"},
    };
    for (const Caso& c : casos) {
        const ResultadoSombra r = CalcularSombra(c.h, c.a);
        EXPECT_EQ(r.estado, c.estado) << c.h << " " << c.a;
        EXPECT_EQ(r.textoSombra, c.sombra) << c.h << " " << c.a;
        EXPECT_EQ(r.textoFactor, c.factor) << c.h << " " << c.a;
        EXPECT_EQ(r.longitudSombra, 0);
    }
}

TEST(CalculoSombra, AltitudEscritaPorElPrograma) {
    EXPECT_EQ(TextoAltitudSol(12.345, QLocale::c()), "12.35");  // nearest, not truncated: 12.345 is above
    EXPECT_EQ(TextoAltitudSol(-3.2, QLocale(QLocale::Spanish, QLocale::Spain)), "-3,20");
    EXPECT_EQ(TextoAltitudSol(-179.99, QLocale::c()), "-179.99");
    EXPECT_TRUE(TextoAltitudSol(-180, QLocale::c()).isEmpty());
    EXPECT_TRUE(TextoAltitudSol(-999, QLocale::c()).isEmpty());
    EXPECT_TRUE(TextoAltitudSol(NAN, QLocale::c()).isEmpty());
}

TEST(EsquemaSombra, EscalaDeLaFiguraYLaSombra) {
    // 544 × 208: ground at 182, full figure height 142, room for 444 pixels of shadow.
    struct Caso {
        double a, cot;   // degrees, and the cotangent that sets the shadow's length
        double hPx, shPx, xEnd;
    };
    const Caso casos[] = {
        {30, COT_30, 142, 142 * COT_30, 84 + 142 * COT_30},      // fits: full height
        {10, COT_10, 444 / COT_10, 444, 528},                    // too long: the shadow fills its room
        {0.5, COT_05, 30, 30 * COT_05, 538},                     // the figure's minimum; the wedge stops at W - 6
        {89.9, COT_899, 142, 142 * COT_899, 84 + 142 * COT_899},  // a fraction of a pixel of shadow
    };
    for (const Caso& c : casos) {
        const double L = 1.7 * c.cot;
        const EscenaSombra e = Escena(544, 208, c.a, L, 1.7);
        EXPECT_NEAR(e.hPx, c.hPx, 1e-6) << c.a;
        EXPECT_NEAR(e.shPx, c.shPx, 1e-6) << c.a;
        EXPECT_NEAR(e.xEnd, c.xEnd, 1e-6) << c.a;
        EXPECT_NEAR(e.yTop, 182 - c.hPx, 1e-6) << c.a;
        EXPECT_NEAR(e.xTip, 84 + c.shPx, 1e-6) << c.a;
        EXPECT_GE(e.sol.x(), 0) << c.a;  // the Sun stays inside, up and to the left
        EXPECT_LT(e.sol.x(), 84) << c.a;
        EXPECT_LT(e.sol.y(), e.yTop) << c.a;
    }
    // At 30°, 36 pixels from the top of the object along the light: 36 cos 30° = 18√3 to the left,
    // 36 sin 30° = 18 up.
    const EscenaSombra e = Escena(544, 208, 30, 1.7 * COT_30, 1.7);
    EXPECT_NEAR(e.sol.x(), 84 - 18 * COT_30, 1e-5);
    EXPECT_NEAR(e.sol.y(), 40 - 18, 1e-5);
}

TEST(EsquemaSombra, SuperficiesSinSitio) {
    EXPECT_TRUE(EsquemaDibujable(544, 208));
    EXPECT_FALSE(EsquemaDibujable(39, 208));
    EXPECT_FALSE(EsquemaDibujable(544, 39));
    EXPECT_FALSE(EsquemaDibujable(100, 208));  // no room left for a shadow beside the object
    EXPECT_TRUE(EsquemaDibujable(101, 208));
}

TEST(EsquemaSombra, FiguraDeUnaPersona) {
    const auto& f = FiguraPersona();
    EXPECT_EQ(std::string(f[0]), "00000110");
    EXPECT_EQ(std::string(f[15]), "01110111");
    for (const char* fila : f) EXPECT_EQ(std::strlen(fila), 8u);
    EXPECT_DOUBLE_EQ(AlturaFigura(208), 104);  // 182 - 46, at most 104
    EXPECT_DOUBLE_EQ(AlturaFigura(60), 30);    // at least 30
}

// ---------------------------------------------------------------- the window

namespace {

const QColor FONDO(20, 40, 64);
const QColor SOMBRA(20, 28, 20);
const QColor SUELO(30, 42, 30);

class VentanaSombra : public ::testing::Test {
protected:
    void SetUp() override { modAstroEstado::Estado = {}; }
    void TearDown() override { modAstroEstado::Estado = {}; }
};

}  // namespace

TEST_F(VentanaSombra, SinSolConocidoUsaLosValoresDeDiseno) {
    frmCalcSombra v;
    EXPECT_EQ(v.txtAltura->text(), "1,70");
    EXPECT_EQ(v.txtAltSol->text(), "30,00");
    EXPECT_EQ(v.lblSombraVal->text(), "2,94 m");
    EXPECT_EQ(v.lblFactorVal->text(), "1,73 x");
    EXPECT_TRUE(v.lblSombraVal->font().bold());
}

TEST_F(VentanaSombra, SigueAlSolDeCadaRefresco) {
    modAstroEstado::Estado.SolAlt = 45.0;
    frmCalcSombra v;  // the Sun at load
    EXPECT_DOUBLE_EQ(ValorNumero(v.txtAltSol->text()), 45.0);
    EXPECT_EQ(v.lblSombraVal->text(), "1,70 m");

    // A typed altitude lasts until the next refresh; the height is never written.
    apoyo::Escribir(v.txtAltSol, "10");
    apoyo::Escribir(v.txtAltura, "2");
    EXPECT_EQ(v.lblSombraVal->text(), "11,34 m");
    modAstroEstado::Estado.SolAlt = 30.0;
    v.ActualizarDesdeSol();
    EXPECT_DOUBLE_EQ(ValorNumero(v.txtAltSol->text()), 30.0);
    EXPECT_EQ(v.txtAltura->text(), "2");
    EXPECT_EQ(v.lblSombraVal->text(), "3,46 m");

    // Hidden, it keeps following; without a known altitude the box is left alone.
    v.hide();
    modAstroEstado::Estado.SolAlt = -12.5;
    v.ActualizarDesdeSol();
    EXPECT_EQ(v.lblSombraVal->text(), "Sol bajo horizonte");
    apoyo::Escribir(v.txtAltSol, "60");
    modAstroEstado::Estado.SolAlt = -999;
    v.ActualizarDesdeSol();
    EXPECT_EQ(v.txtAltSol->text(), "60");
}

TEST_F(VentanaSombra, EntradasLeidasConLaReglaDeNumeros) {
    frmCalcSombra v;
    for (const char* h : {"1.70", "1,70", "1,7 m", " 1.7"}) {
        apoyo::Escribir(v.txtAltura, h);
        EXPECT_EQ(v.lblSombraVal->text(), "2,94 m") << h;
    }
    for (const char* h : {"0", "", "abc", "-1", "1e999"}) {
        apoyo::Escribir(v.txtAltura, h);
        EXPECT_EQ(v.lblSombraVal->text(), "--") << h;
        EXPECT_EQ(v.lblFactorVal->text(), "--") << h;
        EXPECT_EQ(v.Resultado().estado, ALTURA_NO_VALIDA);
        EXPECT_EQ(apoyo::Pixel(v.picEsq, 150, 185), SUELO) << h;
    }
    apoyo::Escribir(v.txtAltura, "1,70");
    apoyo::Escribir(v.txtAltSol, "1e-310");
    EXPECT_EQ(v.lblSombraVal->text(), "infinito");
    EXPECT_EQ(v.lblFactorVal->text(), "infinito");
    EXPECT_EQ(apoyo::Pixel(v.picEsq, 300, 185), SOMBRA);  // the endless shadow
}

TEST_F(VentanaSombra, EsquemaDeCadaEstado) {
    frmCalcSombra v;
    const PictureBox* p = v.picEsq;
    ASSERT_EQ(p->ScaleWidth(), 544);
    ASSERT_EQ(p->ScaleHeight(), 208);
    // 30°: the wedge under the ground line, thick near the object, gone beyond its tip.
    EXPECT_EQ(apoyo::Pixel(p, 150, 185), SOMBRA);
    EXPECT_EQ(apoyo::Pixel(p, 400, 185), SUELO);
    EXPECT_EQ(apoyo::Pixel(p, 400, 100), FONDO);
    // The person: row 9 "01111110" is filled in the middle, above the ground.
    EXPECT_EQ(apoyo::Pixel(p, 84, 182 - 142 + 9 * 142 / 16 + 4), QColor(240, 240, 240));

    apoyo::Escribir(v.txtAltSol, "-5");  // endless shadow and the setting Sun
    EXPECT_EQ(apoyo::Pixel(p, 400, 185), SOMBRA);
    EXPECT_EQ(apoyo::Pixel(p, 34, 186), QColor(180, 80, 28));

    apoyo::Escribir(v.txtAltSol, "90");  // the zenith: a small shadow under the feet
    EXPECT_EQ(apoyo::Pixel(p, 272, 185), SOMBRA);
    EXPECT_EQ(apoyo::Pixel(p, 150, 185), SUELO);
    EXPECT_EQ(apoyo::Pixel(p, 272, 22), QColor(228, 168, 42));

    apoyo::Escribir(v.txtAltSol, "0,5");  // the shadow runs out of the picture
    EXPECT_EQ(v.lblSombraVal->text(), "194,80 m");
    EXPECT_EQ(apoyo::Pixel(p, 535, 184), SOMBRA);
}
