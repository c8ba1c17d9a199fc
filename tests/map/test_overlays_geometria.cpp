// The geometry of the map repaint: azimuth lines, glows, marker hits, copies of the world, the
// scale bar and the pending-download notice.
#include "map/GeometriaMapa.h"

#include "services/modI18n.h"

#include <gtest/gtest.h>

using namespace GeometriaMapa;

namespace {

// One case per row: the current azimuth, the rise azimuth, the set azimuth and the expected
// distance in degrees; -1 marks an azimuth that does not exist.
struct CasoDistancia {
    double az, orto, ocaso, esperado;
};

// The distance is the smaller gap to either azimuth, measured around the circle: 359 against a
// rise at 2 gives 3, and 10 against a set at 350 gives 20. A missing current azimuth, or no rise
// and no set at all, gives 999.
TEST(DistanciaASalidaPuesta, NearestRiseOrSetAzimuthAcrossNorth) {
    const CasoDistancia casos[] = {
        {89, 92, 268, 3},     // near the rise azimuth
        {359, 2, -1, 3},      // across north, no set
        {265, 92, 268, 3},    // near the set azimuth
        {10, -1, 350, 20},    // only a set, across north
        {180, 90, 270, 90},
        {-1, 92, 268, 999},   // no current azimuth
        {100, -1, -1, 999},   // neither rise nor set
    };
    for (const auto& c : casos) {
        EXPECT_NEAR(DistanciaASalidaPuesta(c.az, c.orto, c.ocaso), c.esperado, 1e-12)
            << "az " << c.az << " rise " << c.orto << " set " << c.ocaso;
    }
}

// The glow falls in a straight line with distance: 0.45 on the azimuth, 0.225 at 3 degrees (half
// of 6) and 0 at 6. The no-distance marker also gives 0.
TEST(DistanciaASalidaPuesta, GlowFadesFromFullOnTheAzimuthToNothingAtSixDegrees) {
    EXPECT_FLOAT_EQ(OpacidadBrillo(0), 0.45f);
    EXPECT_FLOAT_EQ(OpacidadBrillo(DistanciaASalidaPuesta(89, 92, 268)), 0.225f);
    EXPECT_FLOAT_EQ(OpacidadBrillo(6), 0.0f);
    EXPECT_FLOAT_EQ(OpacidadBrillo(SIN_DISTANCIA), 0.0f);
}

// Sun altitude, expected line width and whether the line on the opposite side is drawn.
struct CasoAncho {
    double alt;
    float ancho;
    bool opuesta;
};

// The cases mark the band edges. Altitudes from -6 up to below 0 give 2.5 with the opposite line.
// Lower ones, such as -20, give 1.5 with it. 0 and 2 give 4, and 6 and 10 give 3. The -999 case
// keeps the thin width but drops the opposite line.
TEST(LineaAstro, WidthAndOppositeLineByAltitude) {
    const CasoAncho casos[] = {
        {-20, 1.5f, true}, {-6, 2.5f, true}, {-3, 2.5f, true}, {0, 4.0f, false},
        {2, 4.0f, false},  {6, 3.0f, false}, {10, 3.0f, false}, {-999, 1.5f, false},
    };
    for (const auto& c : casos) {
        EXPECT_FLOAT_EQ(AnchoLineaAstro(c.alt), c.ancho) << "alt " << c.alt;
        EXPECT_EQ(TieneLineaOpuesta(c.alt), c.opuesta) << "alt " << c.alt;
    }
}

TEST(LineaAzimut, LeavesThePictureNorthUpEastRight) {
    // 1500 is longer than the 1000-pixel diagonal of an 800 by 600 picture.
    EXPECT_EQ(LongitudLineaAzimut(800, 600), 1500);
    // Azimuth 90 adds to x, azimuth 0 subtracts from y and azimuth 180 adds to y, because screen y
    // grows downwards.
    const Punto2D este = ExtremoAzimut(100, 100, 90, 50);
    EXPECT_NEAR(este.x, 150, 1e-4);
    EXPECT_NEAR(este.y, 100, 1e-4);
    const Punto2D norte = ExtremoAzimut(100, 100, 0, 50);
    EXPECT_NEAR(norte.x, 100, 1e-4);
    EXPECT_NEAR(norte.y, 50, 1e-4);
    const Punto2D sur = ExtremoAzimut(100, 100, 180, 50);
    EXPECT_NEAR(sur.y, 150, 1e-4);
}

// The hit test compares squared offsets. 8,8 gives 128 and -12,0 gives 144, and both are inside.
// 9,8 gives 145 and 13,0 gives 169, and both are outside.
TEST(Marcador, GrabDiscOfAboutTwelvePixels) {
    EXPECT_TRUE(DentroDeMarcador(8, 8));    // 128 < 145
    EXPECT_FALSE(DentroDeMarcador(9, 8));   // 145
    EXPECT_TRUE(DentroDeMarcador(-12, 0));
    EXPECT_FALSE(DentroDeMarcador(13, 0));
    EXPECT_TRUE(DentroDeMarcador(0, 0));
}

// Results fall in (-180, 180]: 180 stays, -180 and 540 both become 180, and 725 loses two whole
// turns to become 5.
TEST(CopiasDelMundo, LongitudesComeBackWithinAHalfTurn) {
    const std::pair<double, double> casos[] = {{190, -170}, {-190, 170}, {180, 180}, {-180, 180},
                                               {540, 180},  {725, 5},    {0, 0},     {-0.5, -0.5}};
    for (const auto& [lon, esperado] : casos) EXPECT_DOUBLE_EQ(NormalizarLongitud(lon), esperado) << lon;
}

// The point moves by whole world widths to the copy closest to x 400. -1000 + 1024 gives 24, which
// is 376 away, and 1500 - 1024 gives 476.
TEST(CopiasDelMundo, OverlayPointGoesToTheCopyNearestTheViewCentre) {
    // Zoom 2: the world is 1024 px wide; a picture 800 px wide has its centre at 400.
    EXPECT_EQ(CopiaMasCercana(-1000, 1024, 400), 24);
    EXPECT_EQ(CopiaMasCercana(1500, 1024, 400), 476);
    EXPECT_EQ(CopiaMasCercana(400, 1024, 400), 400);
    // Deep zoom: a point one world away comes back.
    EXPECT_EQ(CopiaMasCercana(300 - 67108864, 67108864.0, 400), 300);
}

// At the equator and zoom 2 one pixel spans 39135.76 m. The round length below that scale's reach
// is 2000 km, and 2000000 / 39135.76 = 51.1, which becomes 51 pixels. 2000 km is 1242.74 miles.
TEST(Escala, EquatorAtZoomTwoIsTwoThousandKilometres) {
    EXPECT_NEAR(MetrosPorPixel(0, 2), 39135.76, 0.01);
    const auto e = CalcularEscala(0, 2, QLocale(QLocale::Spanish, QLocale::Spain));
    ASSERT_TRUE(e.has_value());
    EXPECT_DOUBLE_EQ(e->metros, 2000000);
    EXPECT_EQ(e->barraPx, 51);
    EXPECT_EQ(e->metrica, QStringLiteral("2000 km"));
    // The Spanish locale writes the decimal comma, while the C locale below writes a point.
    EXPECT_EQ(e->imperial, QStringLiteral("1242,74 mi"));
    const auto c = CalcularEscala(0, 2, QLocale::c());
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->imperial, QStringLiteral("1242.74 mi"));
}

TEST(Escala, MetresAndFeetBelowAKilometreAndAMile) {
    // At zoom 18 the 50 m bar spans 50 / 0.597 = 83.8 pixels, which gives 84. Below a kilometre
    // and a mile the labels switch to metres and feet (50 m is 164 ft).
    const auto e = CalcularEscala(0, 18, QLocale::c());  // 0.597 m per pixel
    ASSERT_TRUE(e.has_value());
    EXPECT_DOUBLE_EQ(e->metros, 50);
    EXPECT_EQ(e->barraPx, 84);
    EXPECT_EQ(e->metrica, QStringLiteral("50 m"));
    EXPECT_EQ(e->imperial, QStringLiteral("164 ft"));
}

// The first four cases give the largest of 1, 2 or 5 times a power of ten not above the input:
// 3913576 gives 2e6, 999 gives 500, 1000 stays and 4999 gives 2000.
TEST(Escala, RoundLengthsAreOneTwoOrFiveTimesAPowerOfTen) {
    const std::pair<double, double> casos[] = {{3913576, 2000000}, {999, 500}, {1000, 1000},
                                               {4999, 2000},       {0.5, 1},   {7e9, 5e8}};
    for (const auto& [g, l] : casos) EXPECT_DOUBLE_EQ(LongitudRedonda(g), l) << g;
}

TEST(Escala, NoBarWhereTheScaleCannotBeTold) {
    EXPECT_FALSE(CalcularEscala(90, 10).has_value());   // cos 90 ~ 0: the bar would be endless
    EXPECT_FALSE(CalcularEscala(100, 10).has_value());  // negative scale
    // Just short of the pole, zoom 2 still yields a bar.
    EXPECT_TRUE(CalcularEscala(89.9, 2).has_value());
}

TEST(Escala, BoxEnclosesBarAndBothLabels) {
    // Both labels centre on x 37.5 (17.5 + 40/2 and 12.5 + 50/2), and the box runs from 8 to 67.
    const CajaEscala c = GeometriaEscala(51, 40, 50);
    EXPECT_FLOAT_EQ(c.xMetrica, 17.5f);
    EXPECT_FLOAT_EQ(c.xImperial, 12.5f);
    EXPECT_FLOAT_EQ(c.izquierda, 8.0f);
    EXPECT_FLOAT_EQ(c.derecha, 67.0f);
    // A label wider than the bar stretches the box to 2 through 75, which is 73 wide.
    const CajaEscala ancha = GeometriaEscala(20, 100, 30);  // a label wider than the bar
    EXPECT_FLOAT_EQ(ancha.izquierda, 2.0f);
    EXPECT_FLOAT_EQ(ancha.derecha, 75.0f);
}

// The width never drops below 210. When the wider text is 300, the width grows to 342. In both
// cases the box is centred horizontally: (800 - 210) / 2 = 295 and (800 - 342) / 2 = 229.
TEST(AvisoDescarga, CentredBoxAtLeast210Wide) {
    const CajaAviso a = GeometriaAviso(800, 600, 100, 50);
    EXPECT_FLOAT_EQ(a.ancho, 210);
    EXPECT_FLOAT_EQ(a.x, 295);
    EXPECT_FLOAT_EQ(a.y, 271);
    const CajaAviso b = GeometriaAviso(800, 600, 120, 300);
    EXPECT_FLOAT_EQ(b.ancho, 342);
    EXPECT_FLOAT_EQ(b.x, 229);
}

TEST(AvisoDescarga, SingularAndPluralSubtitle) {
    // The expected strings are Spanish, so the Spanish language is loaded before the texts are
    // built.
    modI18n::CargarIdioma(QStringLiteral("es"));
    const TextosAviso uno = TextosAvisoDescarga(1);
    EXPECT_EQ(uno.titulo, QStringLiteral("Descargando mapas..."));
    EXPECT_EQ(uno.subtitulo, QStringLiteral("Queda 1 tesela"));
    const TextosAviso siete = TextosAvisoDescarga(7);
    EXPECT_EQ(siete.subtitulo, QStringLiteral("Quedan 7 teselas"));
    EXPECT_TRUE(siete.subtitulo.contains(QStringLiteral("7")));
    // No tiles left gives no subtitle.
    EXPECT_TRUE(TextosAvisoDescarga(0).subtitulo.isEmpty());
}

}  // namespace
