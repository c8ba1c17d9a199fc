// The object window's sketch without its window: where the body stands, the words of the two
// status bands (in the frame or out of it, behind the object or how far above or below it, the
// minutes behind it) and the bands drawn across the picture.
#include "planners/EsquemaObjeto.h"
#include "platform/PictureBox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace AO = AlineacionObjeto;
namespace EO = EsquemaObjeto;

namespace {

// An object 0.3 degrees either side of its bearing, from -0.1 to 1.6 degrees of elevation.
EO::Escena EscenaDe(bool luna) {
    EO::Escena e;
    e.geo.valida = true;
    e.geo.distM = 1000;
    e.geo.azObj = 90;
    e.geo.elevBase = -0.1;
    e.geo.elevCima = 1.6;
    e.geo.semiAncho = 0.3;
    e.luna = luna;
    e.diametro = luna ? 0.52 : 0.533;
    return e;
}

// An instant given by its offsets from the object (no Julian day: no track).
AO::Instante En(double difAz, double alt) {
    AO::Instante s;
    s.valida = true;
    s.difAz = difAz;
    s.alt = alt;
    s.diam = 0.533;
    return s;
}

// A 400 x 300 camera frame from (50, 40), 300 x 200 pixels.
AO::Disposicion Camara() {
    AO::Disposicion o;
    o.camara = true;
    o.fx0 = 50, o.fy0 = 40, o.fw = 300, o.fh = 200;
    return o;
}

}  // namespace

TEST(EsquemaObjeto, SinInstanteElCuerpoVaJuntoAlObjetoAMediaAltura) {
    for (const bool luna : {false, true}) {
        const EO::Cuerpo c = EO::CuerpoDe(EscenaDe(luna));
        const double D = luna ? 0.52 : 0.533;
        EXPECT_DOUBLE_EQ(c.D, D);
        EXPECT_DOUBLE_EQ(c.d, 0.6 + D);  // clear of the object's right edge by one diameter
        EXPECT_DOUBLE_EQ(c.a, 0.75);     // half-way between -0.1 and 1.6
        EXPECT_EQ(c.esSol, !luna);
    }
}

TEST(EsquemaObjeto, ElCuerpoDeUnInstante) {
    EO::Escena e = EscenaDe(true);
    e.sim = En(-0.2, 3.5);
    e.sim.esSol = false;
    e.sim.diam = 0.55;
    EO::Cuerpo c = EO::CuerpoDe(e);
    EXPECT_DOUBLE_EQ(c.d, -0.2);
    EXPECT_DOUBLE_EQ(c.a, 3.5);
    EXPECT_DOUBLE_EQ(c.D, 0.55);
    EXPECT_FALSE(c.esSol);
    // A computed instant takes the body's apparent place then, against the object's bearing:
    // geometric 10 degrees up at azimuth 95, raised by the refraction there (Saemundsson:
    // 1.02' / tan(10 + 10.3 / 15.11 degrees) = 5.408' = 0.0901 degrees).
    e.sim.jd = 2461100.5;
    e.fuente.en = [](double, double& alt, double& az) {
        alt = 10;
        az = 95;
    };
    c = EO::CuerpoDe(e);
    EXPECT_DOUBLE_EQ(c.d, 5);
    EXPECT_NEAR(c.a, 10.0901, 0.0001);
}

TEST(EsquemaObjeto, TextosDeLasBandas) {
    struct Caso {
        const char* que;
        bool luna, camara;
        bool valida;
        double difAz, alt;  // the instant's offsets (fitted view)
        double bx, by;      // the body's centre (camera view)
        const char* texto;
    };
    const Caso casos[] = {
        {"no instant", false, true, false, 0, 0, 200, 140, "Calcula o elige una fila de la lista"},
        {"no instant, fitted", true, false, false, 0, 0, 0, 0, "Calcula o elige una fila de la lista"},
        {"in the frame", false, true, true, 0, 0, 200, 140, "El Sol en el encuadre"},
        {"on its left edge", true, true, true, 0, 0, 50, 140, "La Luna en el encuadre"},
        {"on its bottom edge", true, true, true, 0, 0, 200, 240, "La Luna en el encuadre"},
        {"left of it", false, true, true, 0, 0, 49.9, 140, "El Sol FUERA del encuadre"},
        {"right of it", true, true, true, 0, 0, 350.1, 140, "La Luna FUERA del encuadre"},
        {"above it", false, true, true, 0, 0, 200, 39.9, "El Sol FUERA del encuadre"},
        {"below it", false, true, true, 0, 0, 200, 240.1, "El Sol FUERA del encuadre"},
        {"behind the object", false, false, true, 0.1, 0.5, 0, 0, "El Sol TRAS el objeto"},
        {"behind its corner", true, false, true, -0.3, 1.6, 0, 0, "La Luna TRAS el objeto"},
        {"above the object", true, false, true, 0, 3.9, 0, 0, "La Luna: 2,3° por encima"},
        {"below the object", false, false, true, 0.1, -2.45, 0, 0, "El Sol: 2,4° por debajo"},
        // Beside the object at its height: only the altitude decides the words after the colon.
        {"beside the object", false, false, true, 0.5, 0.5, 0, 0, "El Sol: tras el objeto"},
    };
    for (const Caso& c : casos) {
        EO::Escena e = EscenaDe(c.luna);
        e.sim = En(c.difAz, c.alt);
        e.sim.valida = c.valida;
        const AO::Disposicion o = c.camara ? Camara() : AO::Disposicion{};
        EXPECT_EQ(EO::TextoBandaSuperior(e, o, c.bx, c.by), QString::fromUtf8(c.texto)) << c.que;
    }
}

TEST(EsquemaObjeto, LaBandaInferiorSoloConMinutosTrasElObjeto) {
    AO::Instante s = En(0, 0.5);
    EXPECT_TRUE(EO::TextoBandaInferior(s).isEmpty());  // no minutes behind the object
    s.trasIni = 445;
    s.trasFin = 448;
    EXPECT_EQ(EO::TextoBandaInferior(s), "07:25 - 07:28  (4 min)");
    s.valida = false;
    EXPECT_TRUE(EO::TextoBandaInferior(s).isEmpty());
}

// The top band runs across the picture, black behind white words; the bottom band sits on the
// picture's last row, black behind green words; an empty bottom text draws nothing.
TEST(EsquemaObjeto, LasBandasSeDibujanDeLadoALado) {
    PictureBox p;
    p.resize(400, 300);
    p.SetBackColor(ColorRGB(1, 2, 3));
    const QRgb fondo = qRgb(1, 2, 3), negro = qRgb(0, 0, 0);
    EO::DibujarBandaInferior(p, QString());
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 400; x += 7) ASSERT_EQ(p.Imagen().pixel(x, y), fondo) << x << "," << y;

    EO::DibujarBandaSuperior(p, QStringLiteral("El Sol FUERA del encuadre"));
    EO::DibujarBandaInferior(p, QStringLiteral("07:25 - 07:28  (4 min)"));
    const QImage& img = p.Imagen();
    const int h = static_cast<int>(p.TextHeight(QStringLiteral("El Sol")));
    for (const int x : {0, 200, 399}) {
        EXPECT_EQ(img.pixel(x, 1), negro) << x;
        EXPECT_EQ(img.pixel(x, 298), negro) << x;
    }
    EXPECT_EQ(img.pixel(200, h + 8), fondo);    // below the top band
    EXPECT_EQ(img.pixel(200, 300 - h - 8), fondo);  // above the bottom band
    int blancos = 0, verdes = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const QColor c = img.pixelColor(x, y);
            blancos += y < h + 4 && c.red() > 200 && c.green() > 200 && c.blue() > 200;
            verdes += y > 300 - h - 4 && c.green() > 200 && c.red() < 160 && c.blue() < 180;
        }
    EXPECT_GT(blancos, 20);
    EXPECT_GT(verdes, 20);
}
