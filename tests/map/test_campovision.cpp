// The field-of-view footprint: angles of view and their text, the aim, the radius in pixels,
// the outline with the altitude clipping, the options window's sketch and its controls.
#include "engine/modAstro.h"
#include "map/frmCdV.h"
#include "map/modCampoVision.h"
#include "map/modMap.h"
#include "platform/PictureBox.h"
#include "tests/support/apoyo_ventanas.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <cmath>

using namespace modCampoVision;

namespace {

const QLocale ES(QLocale::Spanish, QLocale::Spain);

AjustesCdV Ajustes(const char* focal, int sensor = 0, bool vertical = false) {
    AjustesCdV a;
    a.focal = QString::fromLatin1(focal);
    a.sensor = sensor;
    a.vertical = vertical;
    return a;
}

double Normalizar(double grados) {
    double r = std::fmod(grados, 360.0);
    return r < 0 ? r + 360 : r;
}

// Azimuth of an outline sample seen from the origin, degrees in [0, 360).
double AzimutDe(const Contorno& c, int k) {
    return Normalizar(std::atan2(c.puntos[k].x - c.origen.x, -(c.puntos[k].y - c.origen.y)) * modAstro::RAD_A_GRAD);
}

VistaMapa Vista(double lat, double lon, int zoom, int ancho = 800, int alto = 600) {
    VistaMapa v;
    v.CentroLat = lat;
    v.CentroLon = lon;
    v.Zoom = static_cast<std::int16_t>(zoom);
    v.AnchoPx = ancho;
    v.AltoPx = alto;
    return v;
}

}  // namespace

// ---------------------------------------------------------------- angles of view and text

TEST(CampoVisionFOV, AngulosYTextoPorSensorFocalYOrientacion) {
    struct Caso {
        const char* focal;
        int sensor;
        bool vertical;
        const char* texto;
    };
    const Caso casos[] = {
        {"24", 0, false, "FOV: 73,7° × 53,1°"},
        {"24", 0, true, "FOV: 53,1° × 73,7°"},
        {"50", 0, false, "FOV: 39,6° × 27,0°"},
        {"1", 0, false, "FOV: 173,6° × 170,5°"},   // the text is not capped
        {"24,5", 0, false, "FOV: 72,6° × 52,2°"},  // decimal comma read as 24.5 mm
        {"50", 2, false, "FOV: 26,4° × 17,7°"},    // APS-C Sony/Nikon: 23.5 mm wide (23.6 would give 26,6°)
        {"50", -1, false, "FOV: 39,6° × 27,0°"},   // nothing selected: full frame
        {"50", 9, false, "FOV: 39,6° × 27,0°"},
        {"abc", 0, false, "FOV: focal inválida"},
        {"", 0, false, "FOV: focal inválida"},
        {"-35", 0, false, "FOV: focal inválida"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TextoFOV(CalcularFOV(Ajustes(c.focal, c.sensor, c.vertical)), false, ES), QString::fromUtf8(c.texto))
            << c.focal << " sensor " << c.sensor;
    EXPECT_EQ(TextoFOV({73.74, 53.13}, true, ES), QString::fromUtf8("FOV: 73,7° × 53,1°  (recortado en cenit)"));
    EXPECT_EQ(TextoFOV({73.74, 53.13}, false, QLocale::c()), QString::fromUtf8("FOV: 73.7° × 53.1°"));
}

TEST(CampoVisionFOV, TextoADobleLeeElTextoEnteroOCero) {
    const std::pair<const char*, double> casos[] = {
        {"24", 24}, {"24,5", 24.5}, {" 45.5 ", 45.5}, {"", 0}, {"abc", 0}, {"24mm", 0}, {"1e999", 0}, {"inf", 0},
    };
    for (const auto& [texto, valor] : casos) EXPECT_DOUBLE_EQ(TextoADoble(QString::fromLatin1(texto)), valor) << texto;
}

// ---------------------------------------------------------------- aim

TEST(CampoVisionApuntado, DireccionesFijasObjetivoYManual) {
    ContextoApuntado c;
    c.obsLat = 40;
    c.obsLon = -3;
    struct Caso {
        int indice;
        const char* manual;
        bool tieneTgt;
        double az;
    };
    const Caso casos[] = {
        {APUNTAR_NORTE, "0", false, 0}, {APUNTAR_ESTE, "0", false, 90},   {APUNTAR_SUR, "0", false, 180},
        {APUNTAR_OESTE, "0", false, 270}, {APUNTAR_MANUAL, "45,5", false, 45.5}, {APUNTAR_MANUAL, "", false, 0},
        {APUNTAR_OBJETIVO, "0", false, 0}, {APUNTAR_OBJETIVO, "0", true, 90}, {12, "0", false, 0},
    };
    for (const Caso& k : casos) {
        AjustesCdV a;
        a.apuntar = k.indice;
        a.azManual = QString::fromLatin1(k.manual);
        c.tieneTgt = k.tieneTgt;
        c.tgtLat = 0;
        c.tgtLon = 10;
        ContextoApuntado ctx = c;
        if (k.tieneTgt) ctx.obsLat = 0;  // both on the equator: the target lies due east
        const std::optional<Direccion> d = DireccionApuntado(a, ctx);
        ASSERT_TRUE(d) << k.indice;
        EXPECT_NEAR(d->az, k.az, 1e-9) << k.indice;
        EXPECT_DOUBLE_EQ(d->alt, 0) << k.indice;
    }
}

TEST(CampoVisionApuntado, SolYLunaSinPosicionNoDanDireccion) {
    ContextoApuntado c;  // before the first sky refresh: -1 and -999
    AjustesCdV a;
    for (int i : {APUNTAR_SOL, APUNTAR_LUNA}) {
        a.apuntar = i;
        EXPECT_FALSE(DireccionApuntado(a, c)) << i;
    }
    c.solAz = 120;
    c.solAlt = 60;
    a.apuntar = APUNTAR_SOL;
    const std::optional<Direccion> d = DireccionApuntado(a, c);
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->az, 120);
    EXPECT_DOUBLE_EQ(d->alt, 60);

    // Without an aim there is no footprint, whatever else is set.
    c = {};
    a.apuntar = APUNTAR_LUNA;
    EXPECT_FALSE(CalcularContorno(a, c, true, Vista(0, 0, 10)));
}

TEST(CampoVisionApuntado, CentroGalacticoEnElCieloDelObservador) {
    // At the southern tropic the galactic centre (declination about -29°) culminates near the
    // zenith; whatever the instant its altitude stays within 90° - |lat - dec| of the horizon.
    ContextoApuntado c;
    c.obsLat = -29;
    c.obsLon = 0;
    AjustesCdV a;
    double maxima = -90;
    for (int h = 0; h < 24; ++h) {
        c.jd = 2461000.5 + h / 24.0;
        const std::optional<Direccion> d = DireccionApuntado(a, c);
        ASSERT_TRUE(d);
        EXPECT_GE(d->az, 0);
        EXPECT_LT(d->az, 360);
        maxima = std::max(maxima, d->alt);
    }
    EXPECT_GT(maxima, 80);
}

// ---------------------------------------------------------------- radius

TEST(CampoVisionRadio, DiezKilometrosEnPixelesYMinimoDeOcho) {
    // At the equator and zoom 10 a degree is 256 * 2^10 / 360 ≈ 728.2 px: 10 km ≈ 65.4 px on
    // each axis (rounded pixels).
    const VistaMapa v = Vista(0, 0, 10);
    AjustesCdV a;
    a.radio = 4;
    EXPECT_NEAR(RadioContorno(a, v, 0, 0), 65.0, 1.0);
    EXPECT_NEAR(RadioPixelesObservador(v, 0, 0, 10), 65.0, 1.0);
    a.radio = 42;  // unknown index: 10 km
    EXPECT_NEAR(RadioContorno(a, v, 0, 0), 65.0, 1.0);

    a.radio = 1;  // 1 km at zoom 3 is a fraction of a pixel
    EXPECT_DOUBLE_EQ(RadioContorno(a, Vista(0, 0, 3), 0, 0), 8.0);

    a.radio = RADIO_HASTA_BORDE;
    EXPECT_DOUBLE_EQ(RadioContorno(a, Vista(0, 0, 10, 800, 600), 0, 0), 1400.0);
}

TEST(CampoVisionRadio, CercaDelPoloElCosenoSeLimita) {
    // At 89.9° the east extent uses cos = 0.01: 10 km east is 100 × 10 / 111.32 = 8.983 degrees,
    // 102.2 pixels of a 4096-pixel world (x from -622.9 to -520.7, rounded to -623 and -521).
    // 10 km north is 0.0898 degrees: Mercator y (1 - asinh(tan lat) / pi) / 2 x 4096 goes from
    // -2543.9 at 89.9° to -4034.1 at 89.9898°, 1490 pixels once rounded. (102 + 1490) / 2.
    const VistaMapa v = Vista(89.9, 0, 4);
    EXPECT_DOUBLE_EQ(RadioPixelesObservador(v, 89.9, 0, 10), 796.0);
}

// ---------------------------------------------------------------- outline

TEST(CampoVisionContorno, ALaAlturaCeroCadaMuestraEstaEnAzimutMasP) {
    const CampoVision fov{73.7398, 53.1301};
    const double A = 200;
    const Contorno c = ContornoCampoVision({400, 300}, 100, fov, {A, 0});
    EXPECT_FALSE(c.recortado);
    const double hH = fov.h / 2;
    for (int k = 0; k < MUESTRAS_CONTORNO; ++k) {
        const int lado = k / MUESTRAS_POR_LADO, i = k % MUESTRAS_POR_LADO;
        double p = 0;
        switch (lado) {
            case 0: p = -hH + 2 * hH * i / 10; break;
            case 1: p = hH; break;
            case 2: p = hH - 2 * hH * i / 10; break;
            default: p = -hH; break;
        }
        EXPECT_NEAR(AzimutDe(c, k), Normalizar(A + p), 1e-6) << "sample " << k;
        EXPECT_NEAR(std::hypot(c.puntos[k].x - 400, c.puntos[k].y - 300), 100, 1e-9) << "sample " << k;
    }
}

TEST(CampoVisionContorno, RecorteEnCenit) {
    const CampoVision fov{73.7398, 53.1301};
    struct Caso {
        double alt;
        bool recortado;
    };
    // The Sun at 60° with 53.1° of vertical field: 60 + 26.6 > 85, clipped to 25°; at 85° or
    // above the half-angle becomes 0.05 rad; at -60° the lower limit clips it.
    const Caso casos[] = {{0, false}, {30, false}, {60, true}, {85, true}, {89, true}, {-60, true}};
    for (const Caso& k : casos) EXPECT_EQ(ContornoCampoVision({0, 0}, 50, fov, {90, k.alt}).recortado, k.recortado) << k.alt;

    // With the Sun at 60° the upper corners are those of a 25° half-angle: a camera tilted up by
    // 60° sees its upper edge (q = +25°) at tan(p) / cos(85°)-wide azimuth spans.
    const Contorno c = ContornoCampoVision({0, 0}, 50, fov, {0, 60});
    // The corner ray of a camera facing north, tilted up 60°: forward (0, cos 60°, sin 60°),
    // right (1, 0, 0), up (0, -sin 60°, cos 60°); the ray is forward + tan(36.87°) right +
    // tan(25°) up = (0.75, 0.5 - 0.46631 x 0.86603, ...) = (0.75, 0.09617, ...): azimuth 82.6933°.
    EXPECT_NEAR(AzimutDe(c, 20), 82.6933, 1e-3);  // upper right corner
}

TEST(CampoVisionContorno, CampoMayorDe170SeLimitaAlDibujar) {
    const CampoVision fov = CalcularFOV(Ajustes("1"));
    const Contorno c = ContornoCampoVision({0, 0}, 10, fov, {0, 0});
    EXPECT_NEAR(AzimutDe(c, 0), Normalizar(-85), 1e-6);
    EXPECT_NEAR(AzimutDe(c, 10), 85, 1e-6);
}

TEST(CampoVisionContorno, SinObservadorOFocalNoHayContorno) {
    AjustesCdV a;  // galactic centre, 24 mm
    const ContextoApuntado c;
    const VistaMapa v = Vista(0, 0, 10);
    EXPECT_FALSE(CalcularContorno(a, c, false, v));
    a.focal = "abc";
    EXPECT_FALSE(CalcularContorno(a, c, true, v));
    a.focal = "24";
    a.apuntar = APUNTAR_NORTE;
    const std::optional<Contorno> r = CalcularContorno(a, c, true, v);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->origen.x, 400);
    EXPECT_DOUBLE_EQ(r->origen.y, 300);
}

// ---------------------------------------------------------------- sketch

TEST(CampoVisionPreview, GeometriaDelEsquema) {
    const std::optional<PreviewCdV::Geometria> g = PreviewCdV::CalcularGeometria(190, 265, 73.7);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->cx, 95);
    EXPECT_EQ(g->yObs, 237);
    EXPECT_EQ(g->dx, 87);
    EXPECT_EQ(g->dy, 116);

    // 0.2° is drawn as a 1° wedge reaching the top margin; above 176° the wedge stops at 176°.
    const std::optional<PreviewCdV::Geometria> fino = PreviewCdV::CalcularGeometria(190, 265, 0.2);
    ASSERT_TRUE(fino);
    EXPECT_NEAR(fino->semiangulo, 0.5 * modAstro::GRAD_A_RAD, 1e-12);
    EXPECT_EQ(fino->dy, 227);
    EXPECT_NEAR(PreviewCdV::CalcularGeometria(190, 265, 179)->semiangulo, 88 * modAstro::GRAD_A_RAD, 1e-12);

    EXPECT_FALSE(PreviewCdV::CalcularGeometria(19, 265, 50));
    EXPECT_FALSE(PreviewCdV::CalcularGeometria(190, 19, 50));
    EXPECT_EQ(PreviewCdV::TextoPreview(0.2, ES), QString::fromUtf8("FOV 0,2°"));
}

// ---------------------------------------------------------------- options window

namespace {

class VentanaCdV : public ::testing::Test {
protected:
    void SetUp() override {
        ventana_ = std::make_unique<frmCdV>(nullptr, frmCdV::Retrollamadas{
                                                         [this] { ++refrescos_; registro_ << "refrescar"; },
                                                         [this] { registro_ << "activar"; }});
        ventana_->Form_Load();
    }
    std::unique_ptr<frmCdV> ventana_;
    int refrescos_ = 0;
    QStringList registro_;
};

}  // namespace

TEST_F(VentanaCdV, CargaConLosValoresIniciales) {
    frmCdV& v = *ventana_;
    EXPECT_EQ(refrescos_, 3);  // one per list selection
    EXPECT_EQ(v.txtFocal->text(), "24");
    EXPECT_EQ(v.HScrollFocal->value(), 24);
    EXPECT_EQ(v.HScrollFocal->minimum(), 8);
    EXPECT_EQ(v.HScrollFocal->maximum(), 800);
    EXPECT_EQ(v.cmbSensor->currentText(), "Full Frame (36x24)");
    EXPECT_EQ(v.cmbSensor->itemText(4), "1\" (13.2x8.8)");
    EXPECT_EQ(v.cmbApuntar->currentText(), QString::fromUtf8("Centro Galáctico"));
    EXPECT_EQ(v.cmbRadio->currentText(), "10 km");
    EXPECT_FALSE(v.txtAzManual->isEnabled());
    EXPECT_FALSE(v.isVisible());
    const AjustesCdV a = v.Ajustes();
    EXPECT_EQ(a.apuntar, APUNTAR_CENTRO_GALACTICO);
    EXPECT_EQ(a.radio, 4);
}

TEST_F(VentanaCdV, FocalYBarraSeSiguen) {
    frmCdV& v = *ventana_;
    struct Caso {
        const char* texto;
        int barra;
    };
    const Caso casos[] = {{"135", 135}, {"5", 135}, {"1200", 135}, {"24,5", 24}, {"abc", 24}};
    for (const Caso& c : casos) {
        refrescos_ = 0;
        v.txtFocal->setText(QString::fromLatin1(c.texto));
        EXPECT_EQ(v.HScrollFocal->value(), c.barra) << c.texto;
        EXPECT_EQ(refrescos_, 1) << c.texto;
    }
    // Moving the bar writes its value into the box and refreshes once per step.
    refrescos_ = 0;
    v.HScrollFocal->setValue(200);
    EXPECT_EQ(v.txtFocal->text(), "200");
    EXPECT_EQ(refrescos_, 1);
    v.HScrollFocal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(v.txtFocal->text(), "201");
    EXPECT_EQ(refrescos_, 2);
}

TEST_F(VentanaCdV, ApuntadoManualYObjetivo) {
    frmCdV& v = *ventana_;
    v.cmbApuntar->setCurrentIndex(APUNTAR_MANUAL);
    EXPECT_TRUE(v.txtAzManual->isEnabled());
    v.txtAzManual->setText("45,5");
    v.cmbApuntar->setCurrentIndex(APUNTAR_SUR);
    EXPECT_FALSE(v.txtAzManual->isEnabled());
    EXPECT_EQ(v.txtAzManual->text(), "45,5");

    registro_.clear();
    v.cmbApuntar->setCurrentIndex(APUNTAR_OBJETIVO);
    EXPECT_EQ(registro_, (QStringList{"activar", "refrescar"}));
}

TEST_F(VentanaCdV, CerrarSoloOcultaYConservaLosAjustes) {
    frmCdV& v = *ventana_;
    apoyo::ComprobarCierreSoloOculta(
        v, [&v] { v.txtFocal->setText("85"); }, [&v] { return v.txtFocal->text() == "85"; });
}

TEST_F(VentanaCdV, ElEsquemaSeDibujaEnLaImagen) {
    frmCdV& v = *ventana_;
    v.DibujarPreview(73.7);
    const QImage& img = v.picPreview->Imagen();
    // The observer dot at (95, 237) and the target dot at (95, 30), filled.
    EXPECT_EQ(img.pixelColor(95, 237), QColor(255, 130, 40));
    EXPECT_EQ(img.pixelColor(95, 30), QColor(70, 150, 240));
    EXPECT_EQ(img.pixelColor(150, 150), QColor(40, 40, 40));  // background away from every stroke
}
