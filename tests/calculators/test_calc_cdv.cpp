// The field-of-view calculator: angles of view and coverage against the standard formulas, the
// sensor presets, invalid input, the schematic's panels and its window.
#include "calculators/frmCalcCdV.h"
#include "calculators/modCalcCdV.h"
#include "apoyo_calculadoras.h"
#include "engine/modAstro.h"
#include "map/modCamara.h"
#include "tests/support/apoyo_cifras.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>

using namespace modCalcCdV;

namespace {

const QString GRADO = QString(QChar(0xB0));

struct CasoCdV {
    double focal, ancho, alto;
    const char *h, *v, *d, *cob;
};

}  // namespace

// Worked values: 2 atan(S / 2f) for the width, height and diagonal; 200 tan(angle / 2) at 100 m.
TEST(CalculoCdV, ValoresDeReferencia) {
    const CasoCdV casos[] = {
        {50, 36, 24, "39,60", "26,99", "46,79", "72,0 x 48,0 m"},
        {24, 36, 24, "73,74", "53,13", "84,06", "150,0 x 100,0 m"},
        {18, 23.5, 15.6, "66,27", "46,86", "76,16", "130,6 x 86,7 m"},
        {100, 23.5, 15.6, "13,40", "8,92", "16,06", "23,5 x 15,6 m"},
        {35, 23.5, 15.6, "37,12", "25,13", "43,89", "67,1 x 44,6 m"},
        {12, 17.3, 13, "71,57", "56,89", "84,08", "144,2 x 108,3 m"},
        {14, 36, 24, "104,25", "81,20", "114,18", "257,1 x 171,4 m"},
    };
    for (const CasoCdV& c : casos) {
        const ResultadoCdV r = CalcularCampoVision(c.focal, c.ancho, c.alto);
        ASSERT_TRUE(r.valido) << c.focal;
        const TextosCdV t = Textos(r);
        EXPECT_EQ(t.angH, QString::fromLatin1(c.h) + GRADO) << c.focal;
        EXPECT_EQ(t.angV, QString::fromLatin1(c.v) + GRADO) << c.focal;
        EXPECT_EQ(t.angD, QString::fromLatin1(c.d) + GRADO) << c.focal;
        EXPECT_EQ(t.cob, QString::fromLatin1(c.cob)) << c.focal;
    }
}

TEST(CalculoCdV, EntradasNoValidas) {
    const double inf = std::numeric_limits<double>::infinity();
    const double casos[][3] = {{0, 36, 24}, {-50, 36, 24}, {50, 0, 24}, {50, 36, 0}, {50, 36, -1},
                               {inf, 36, 24}, {50, inf, 24}, {50, 36, NAN}};
    for (const auto& c : casos) {
        const ResultadoCdV r = CalcularCampoVision(c[0], c[1], c[2]);
        EXPECT_FALSE(r.valido) << c[0] << " " << c[1] << " " << c[2];
        const TextosCdV t = Textos(r);
        EXPECT_EQ(t.angH, "--");
        EXPECT_EQ(t.angV, "--");
        EXPECT_EQ(t.angD, "--");
        EXPECT_EQ(t.cob, "--");
    }
}

TEST(CalculoCdV, FocalDiminutaDaAngulosSinCono) {
    const ResultadoCdV r = CalcularCampoVision(0.1, 36, 24);
    ASSERT_TRUE(r.valido);
    EXPECT_EQ(Textos(r).angH, "179,36" + GRADO);
    EXPECT_EQ(Textos(r).angV, "179,05" + GRADO);
    EXPECT_FALSE(ConoDibujable(true, r.angH));
    EXPECT_FALSE(ConoDibujable(true, r.angV));
    EXPECT_TRUE(ConoDibujable(true, 178.9));
    EXPECT_FALSE(ConoDibujable(false, 40));
    EXPECT_FALSE(ConoDibujable(true, 0));
}

TEST(CalculoCdV, MedidasDePreset) {
    EXPECT_EQ(TextoMedidaSensor(23.5), "23,5");
    EXPECT_EQ(TextoMedidaSensor(15.6), "15,6");
    EXPECT_EQ(TextoMedidaSensor(22.3), "22,3");
    EXPECT_EQ(TextoMedidaSensor(36), "36,");  // the reading rule takes it as 36
    EXPECT_EQ(Sensores()[4].nombre, std::string("1\" (13.2 x 8.8)"));
    EXPECT_EQ(Sensores()[SENSOR_PERSONALIZADO].nombre, std::string("Personalizado"));
}

// "APS-C Nikon/Sony (23.5 x 15.6)": the sizes a preset's text states are the program's table's.
TEST(CalculoCdV, LosTextosDePresetDicenLasMedidasDeLaTabla) {
    const QRegularExpression medidas(QStringLiteral(R"(\(([\d.]+) x ([\d.]+)\)$)"));
    int conMedidas = 0;
    for (const Sensor& s : Sensores()) {
        const QRegularExpressionMatch m = medidas.match(QString::fromUtf8(s.nombre));
        if (!m.hasMatch()) continue;  // the custom entry
        ++conMedidas;
        EXPECT_DOUBLE_EQ(m.captured(1).toDouble(), s.anchoMm) << s.nombre;
        EXPECT_DOUBLE_EQ(m.captured(2).toDouble(), s.altoMm) << s.nombre;
    }
    EXPECT_EQ(conMedidas, modCamara::NUM_FORMATOS);
}

namespace {

// The four texts as the calculator's formulas write them: angle = 2 · atan((S/2) / f) · 180 / π
// for the width, the height and the diagonal √(H² + W²); coverage at 100 m = 200 · tan(angle / 2
// · π / 180); π = 3.14159265358979; angles with two decimals, coverage with one.
TextosCdV TextosDeLaFormula(double f, double W, double H) {
    const double pi = apoyo::PI_FORMULAS;
    const auto angulo = [&](double S) { return 2 * std::atan((S / 2) / f) * 180 / pi; };
    const double angH = angulo(W), angV = angulo(H), angD = angulo(std::sqrt(H * H + W * W));
    const double ancho = 200 * std::tan(angH / 2 * pi / 180);
    const double alto = 200 * std::tan(angV / 2 * pi / 180);
    return {apoyo::Cifra(angH, 2) + GRADO, apoyo::Cifra(angV, 2) + GRADO, apoyo::Cifra(angD, 2) + GRADO,
            apoyo::Cifra(ancho, 1) + " x " + apoyo::Cifra(alto, 1) + " m"};
}

}  // namespace

// The true coverage falls on an exact tie (36 / 192 · 100 = 18.75 m); the last bit of the angle
// decides its rounding, and the formula's · 180 / π puts it above the tie.
TEST(CoberturaCdV, EmpatesExactosDanLasCifrasDeLaFormula) {
    struct Caso {
        double focal, ancho, alto;
        const char* cob;
    };
    const Caso casos[] = {
        {192, 36, 24, "18,8 x 12,5 m"},
        {128, 36, 24, "28,1 x 18,8 m"},
        {40, 22.3, 14.9, "55,8 x 37,3 m"},
        {200, 22.3, 14.9, "11,2 x 7,5 m"},
        {96, 23.5, 15.6, "24,5 x 16,3 m"},
        {32, 13.2, 8.8, "41,3 x 27,5 m"},
        {176, 44, 33, "25,0 x 18,8 m"},
    };
    for (const Caso& c : casos) {
        const ResultadoCdV r = CalcularCampoVision(c.focal, c.ancho, c.alto);
        ASSERT_TRUE(r.valido) << c.focal;
        EXPECT_EQ(Textos(r).cob.toStdString(), c.cob) << c.ancho << " x " << c.alto << ", " << c.focal << " mm";
    }
}

// Every preset behind every whole focal length from 1 to 1200 mm: the four texts are the
// formula's own figures.
TEST(CoberturaCdV, BarridoDePresetsYFocalesDaLasCifrasDeLaFormula) {
    struct Preset {
        const char* nombre;
        double ancho, alto;
    };
    const Preset presets[] = {
        {"36 x 24", 36, 24},     {"22.3 x 14.9", 22.3, 14.9}, {"23.5 x 15.6", 23.5, 15.6},
        {"17.3 x 13", 17.3, 13}, {"13.2 x 8.8", 13.2, 8.8},   {"44 x 33", 44, 33},
    };
    apoyo::Diferencias dif;
    for (const Preset& p : presets) {
        for (int f = 1; f <= 1200; ++f) {
            const TextosCdV programa = Textos(CalcularCampoVision(f, p.ancho, p.alto));
            const TextosCdV formula = TextosDeLaFormula(f, p.ancho, p.alto);
            const std::string caso = std::string(p.nombre) + ", " + std::to_string(f) + " mm";
            dif.Comparar(programa.angH, formula.angH, caso + ", horizontal");
            dif.Comparar(programa.angV, formula.angV, caso + ", vertical");
            dif.Comparar(programa.angD, formula.angD, caso + ", diagonal");
            dif.Comparar(programa.cob, formula.cob, caso + ", coverage");
        }
    }
    EXPECT_EQ(dif.total, 0) << dif.Texto();
}

TEST(EsquemaCdV, ConoAnchoSeAcortaYConservaSuAngulo) {
    // 14 mm on full frame, left panel 164 × 152: tan(52.1°) · 94 exceeds the half spread of 66.
    const PanelCdV p = GeometriaPanel(0, 164, 152, false);
    EXPECT_DOUBLE_EQ(p.L0, 94);
    EXPECT_DOUBLE_EQ(p.m, 66);
    const double ang = CalcularCampoVision(14, 36, 24).angH;
    const ConoCdV c = Cono(p, ang);
    EXPECT_NEAR(c.s, p.m, 1e-9);
    EXPECT_LT(c.L, p.L0);
    EXPECT_NEAR(std::atan(c.s / c.L) * 2 * modAstro::RAD_A_GRAD, ang, 1e-4);

    // A narrow angle keeps the full axis.
    const ConoCdV n = Cono(p, 39.6);
    EXPECT_DOUBLE_EQ(n.L, 94);
    EXPECT_NEAR(n.s, std::tan(19.8 * modAstro::GRAD_A_RAD) * 94, 1e-4);
}

TEST(EsquemaCdV, SuperficiesDemasiadoPequenas) {
    EXPECT_TRUE(EsquemaDibujable(328, 152));
    EXPECT_FALSE(EsquemaDibujable(19, 152));
    EXPECT_FALSE(EsquemaDibujable(328, 19));
    // Room enough for the size rule, not for the layout: the axis or the spread would be negative.
    EXPECT_FALSE(EsquemaDibujable(60, 152));
    EXPECT_FALSE(EsquemaDibujable(328, 40));
}

// ---------------------------------------------------------------- the window

class VentanaCdV : public ::testing::Test {
protected:
    frmCalcCdV v;
};

TEST_F(VentanaCdV, CargaConLosValoresIniciales) {
    EXPECT_EQ(v.txtFocal->text(), "50");
    EXPECT_EQ(v.txtSensorW->text(), "36");  // the first preset's click stays quiet while loading
    EXPECT_EQ(v.txtSensorH->text(), "24");
    EXPECT_EQ(v.cmbSensor->count(), NUM_SENSORES);
    EXPECT_EQ(v.cmbSensor->currentIndex(), 0);
    EXPECT_EQ(v.lblAngH->text(), "39,60" + GRADO);
    EXPECT_EQ(v.lblCob->text(), "72,0 x 48,0 m");
}

TEST_F(VentanaCdV, PresetsEscribenLasCajasYRecalculan) {
    v.cmbSensor->setCurrentIndex(2);
    EXPECT_EQ(v.txtSensorW->text(), "23,5");
    EXPECT_EQ(v.txtSensorH->text(), "15,6");
    EXPECT_EQ(v.lblAngH->text(), "26,45" + GRADO);  // 2 atan(11.75 / 50)

    v.cmbSensor->setCurrentIndex(0);
    EXPECT_EQ(v.txtSensorW->text(), "36,");
    EXPECT_EQ(v.lblAngH->text(), "39,60" + GRADO);

    // "Personalizado" leaves typed sizes and results alone.
    apoyo::Escribir(v.txtSensorW, "30");
    const QString antes = v.lblAngH->text();
    v.cmbSensor->setCurrentIndex(SENSOR_PERSONALIZADO);
    EXPECT_EQ(v.txtSensorW->text(), "30");
    EXPECT_EQ(v.txtSensorH->text(), "24,");
    EXPECT_EQ(v.lblAngH->text(), antes);
}

TEST_F(VentanaCdV, EntradaNoValidaMuestraGuionesYPanelesVacios) {
    for (const char* texto : {"0", "", "abc", "1e999", "-5"}) {
        apoyo::Escribir(v.txtFocal, texto);
        EXPECT_EQ(v.lblAngH->text(), "--") << texto;
        EXPECT_EQ(v.lblAngV->text(), "--") << texto;
        EXPECT_EQ(v.lblAngD->text(), "--") << texto;
        EXPECT_EQ(v.lblCob->text(), "--") << texto;
        EXPECT_FALSE(v.DatosValidos());
        EXPECT_NEAR(v.AnguloH(), 39.6, 0.01);  // the last valid angle stays
        // No cone: the fill ray on the axis of the top view is background.
        EXPECT_EQ(apoyo::Pixel(v.picEsquema, 82, 55), QColor(20, 26, 32)) << texto;
    }
    apoyo::Escribir(v.txtFocal, "50.0");  // a point reads like a comma
    EXPECT_EQ(v.lblAngH->text(), "39,60" + GRADO);
}

TEST_F(VentanaCdV, EsquemaDibujaLosConos) {
    const PictureBox* p = v.picEsquema;
    ASSERT_EQ(p->ScaleWidth(), 328);
    ASSERT_EQ(p->ScaleHeight(), 152);
    // Top view: camera at (82, 130), the middle fill ray runs straight up the panel.
    EXPECT_EQ(apoyo::Pixel(p, 82, 55), QColor(24, 74, 58));
    // Side view: camera at (194, 84), the middle fill ray runs right.
    EXPECT_EQ(apoyo::Pixel(p, 280, 84), QColor(24, 74, 58));
    // The camera body of the top view.
    EXPECT_EQ(apoyo::Pixel(p, 82, 133), QColor(144, 144, 144));
    // The divider.
    EXPECT_EQ(apoyo::Pixel(p, 164, 76), QColor(80, 80, 80));
}

TEST_F(VentanaCdV, AngulosCasiLlanosSinCono) {
    apoyo::Escribir(v.txtFocal, "0,1");
    EXPECT_EQ(v.lblAngH->text(), "179,36" + GRADO);
    EXPECT_EQ(v.lblAngV->text(), "179,05" + GRADO);
    EXPECT_TRUE(v.DatosValidos());
    // Both panels show "--" instead of a cone: the fill ray and the camera body are gone.
    EXPECT_EQ(apoyo::Pixel(v.picEsquema, 82, 55), QColor(20, 26, 32));
    EXPECT_EQ(apoyo::Pixel(v.picEsquema, 82, 133), QColor(20, 26, 32));
    EXPECT_EQ(apoyo::Pixel(v.picEsquema, 164, 76), QColor(80, 80, 80));  // the divider stays
}

