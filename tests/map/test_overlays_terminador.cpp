// Day/night terminator and twilight bands: the tint by the Sun's altitude, the terminator
// latitude, the night strips and the line, near the equinox too.
#include "map/modTerminador.h"

#include "engine/modAstro.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace modTerminador;

namespace {

// With the Sun over (0, 0) the altitude at (0, lon) is 90 - lon.
Tinte TinteAAltura(double h) { return ColorCrepusculo(0, 90 - h, 0, 0); }

// The Sun's altitude in degrees and the expected RGBA tint.
struct CasoTinte {
    double h;
    Tinte esperado;
};

// The tint moves through the bands in straight lines. From 0 to -6 only the alpha rises, from 0 to
// 0.16, so -1 gives 0.16/6. Between -6 and -12 every channel moves halfway by -9: red is 0.115,
// the mean of 0.16 and 0.07, and alpha is 0.195. Further stops follow at -18 and -24. At -24 and
// below the tint stays fixed.
TEST(ColorCrepusculo, TintByTheSunsAltitude) {
    const CasoTinte casos[] = {
        {0, {0.16f, 0.24f, 0.42f, 0.0f}},       // daylight
        {10, {0.16f, 0.24f, 0.42f, 0.0f}},
        {-1, {0.16f, 0.24f, 0.42f, 0.16f / 6}}, // a sixth into civil twilight
        {-6, {0.16f, 0.24f, 0.42f, 0.16f}},     // end of civil
        {-9, {0.115f, 0.185f, 0.36f, 0.195f}},  // halfway through nautical
        {-12, {0.07f, 0.13f, 0.30f, 0.23f}},
        {-18, {0.03f, 0.07f, 0.20f, 0.29f}},
        {-24, {0.0f, 0.0f, 0.12f, 0.34f}},
        {-30, {0.0f, 0.0f, 0.12f, 0.34f}},      // full night
        {-90, {0.0f, 0.0f, 0.12f, 0.34f}},
    };
    for (const auto& c : casos) {
        float r = 0, g = 0, b = 0, a = 0;
        // This checks the overload that writes four float outputs, while TinteAAltura exercises
        // the one that returns a Tinte.
        ColorCrepusculo(0, 90 - c.h, 0, 0, r, g, b, a);
        EXPECT_NEAR(r, c.esperado.r, 1e-5) << "h " << c.h;
        EXPECT_NEAR(g, c.esperado.g, 1e-5) << "h " << c.h;
        EXPECT_NEAR(b, c.esperado.b, 1e-5) << "h " << c.h;
        EXPECT_NEAR(a, c.esperado.a, 1e-5) << "h " << c.h;
    }
}

// Just above and just below each band edge, alpha and blue must differ by less than 1e-5.
TEST(ColorCrepusculo, BandsJoinWithoutAStep) {
    for (const double limite : {-6.0, -12.0, -18.0, -24.0}) {
        const Tinte arriba = TinteAAltura(limite + 1e-7);
        const Tinte abajo = TinteAAltura(limite - 1e-7);
        EXPECT_NEAR(arriba.a, abajo.a, 1e-5) << limite;
        EXPECT_NEAR(arriba.b, abajo.b, 1e-5) << limite;
    }
}

TEST(LatitudTerminador, TheSunStandsOnTheHorizonAlongIt) {
    for (const double dec : {23.4, 5.0, -0.2, -17.0}) {
        const double decRad = dec * modAstro::GRAD_A_RAD;
        for (double lon = -180; lon <= 180; lon += 7.5) {
            const double lat = LatitudTerminador(lon, 40, decRad);
            EXPECT_NEAR(AlturaSolar(lat, lon, dec, 40), 0, 1e-9) << "dec " << dec << " lon " << lon;
        }
    }
}

// The subsolar point comes from the engine for the same instant. The engine's own altitude at each
// terminator point must lie within 0.02 degrees of the horizon.
TEST(LatitudTerminador, MatchesTheEnginesSunAltitude) {
    const double jd = modAstro::DiaJuliano(2026, 6, 21, 0.4);
    double dec = 0, subLon = 0;
    modAstro::PuntoSubsolar(jd, dec, subLon);
    for (double lon = -170; lon <= 170; lon += 20) {
        const double lat = LatitudTerminador(lon, subLon, dec * modAstro::GRAD_A_RAD);
        double alt = 0, az = 0;
        modAstro::AltAzCuerpo(jd, lat, lon, 0, alt, az);
        EXPECT_NEAR(alt, 0, 0.02) << "lon " << lon;
    }
}

TEST(RangoLongitudes, TwoDegreeMarginsKeepDeepZoomsCovered) {
    // At zoom 18 the world is 67108864 pixels wide, so 800 pixels span 0.0043 degrees. Half of
    // that is 0.0021, and a 2-degree margin on each side gives ±2.0021.
    const RangoLon r = RangoLongitudes(0, 18, 800);
    EXPECT_NEAR(r.lonMin, -2.0021, 1e-4);
    EXPECT_NEAR(r.lonMax, 2.0021, 1e-4);
    EXPECT_GE(FranjasNoche(10, 0, r).size(), 1u);
    EXPECT_LE(r.lonMin, r.lonMax - PASO_CELDA);  // one twilight column at least
    // At zoom 2, 1920 pixels over a 1024-pixel world span 675 degrees. The range keeps this width
    // plus both margins and is not cut to 360.
    const RangoLon ancho = RangoLongitudes(170, 2, 1920);  // wider than the world
    EXPECT_NEAR(ancho.lonMax - ancho.lonMin, 675 + 4, 1e-9);
}

// With declination 20 and the Sun on meridian 0, 2-degree strips across 360 degrees give 180
// strips. Each strip's lower corners, q[2] and q[3], reach -LAT_SOMBRA.
TEST(FranjasNoche, NightReachesThePoleAwayFromTheSun) {
    const RangoLon r{-180, 180};
    const auto norte = FranjasNoche(20, 0, r);  // northern summer: night runs down to the south pole
    ASSERT_EQ(norte.size(), 180u);
    for (const auto& q : norte) {
        EXPECT_DOUBLE_EQ(q[2].lat, -LAT_SOMBRA);
        EXPECT_DOUBLE_EQ(q[3].lat, -LAT_SOMBRA);
        EXPECT_DOUBLE_EQ(q[1].lon - q[0].lon, 2);
    }
    // A negative declination sends the night to the north pole instead.
    const auto sur = FranjasNoche(-20, 0, r);
    EXPECT_DOUBLE_EQ(sur.front()[2].lat, LAT_SOMBRA);
    // At the anti-solar meridian the night edge lies at 90 - dec.
    EXPECT_NEAR(norte.front()[0].lat, 70, 1e-9);
}

TEST(FranjasNoche, NearTheEquinoxWholeStripsFarFromTheSubSolarMeridian) {
    // 0.05 degrees is close enough to the equinox that each strip fills the full latitude span
    // instead of following a curve.
    const double dec = 0.05;  // 0.00087 rad
    ASSERT_TRUE(CercaEquinoccio(dec * modAstro::GRAD_A_RAD));
    const auto franjas = FranjasNoche(dec, 0, {89, 181});
    // Strips [89,91] (middle 90: not shaded), [91,93] ... [177,179] shaded.
    ASSERT_FALSE(franjas.empty());
    EXPECT_DOUBLE_EQ(franjas.front()[0].lon, 91);
    // 89 to 181 holds 46 strips. The one centred on 90, exactly a quarter turn from the Sun, is
    // skipped, which leaves 45.
    EXPECT_EQ(franjas.size(), 45u);
    for (const auto& q : franjas) {
        EXPECT_DOUBLE_EQ(q[0].lat, LAT_SOMBRA);
        EXPECT_DOUBLE_EQ(q[2].lat, -LAT_SOMBRA);
    }
}

TEST(LineaTerminador, NearTheEquinoxMeridiansNinetyDegreesFromTheSun) {
    // With the Sun on meridian 10, the meridians 90 degrees away are 100 and -80. Copies shifted
    // by 360 inside -400 to 400 add 280 and -260.
    const LineaTerminador l = CalcularLineaTerminador(0.05, 10, {-400, 400});
    ASSERT_TRUE(l.meridianos);
    std::vector<double> meridianos;
    // The points come in pairs, a top point at 85 and a bottom point at -85 on the same meridian.
    for (std::size_t i = 0; i < l.puntos.size(); i += 2) {
        EXPECT_DOUBLE_EQ(l.puntos[i].lat, 85);
        EXPECT_DOUBLE_EQ(l.puntos[i + 1].lat, -85);
        meridianos.push_back(l.puntos[i].lon);
    }
    EXPECT_EQ(meridianos, (std::vector<double>{-260, -80, 100, 280}));
}

TEST(LineaTerminador, PolylineEveryTwoDegreesClampedAt85) {
    // From -180 to 180 in 2-degree steps gives 181 points. On the anti-solar meridian the line
    // would lie at 90 - 1 = 89, which is clamped to 85.
    const LineaTerminador l = CalcularLineaTerminador(1, 0, {-180, 180});  // a flat Sun: steep line
    ASSERT_FALSE(l.meridianos);
    EXPECT_EQ(l.puntos.size(), 181u);
    for (const auto& p : l.puntos) {
        EXPECT_LE(std::abs(p.lat), 85.0);
    }
    EXPECT_DOUBLE_EQ(l.puntos.front().lat, 85.0);  // anti-solar meridian, clamped
}

}  // namespace
