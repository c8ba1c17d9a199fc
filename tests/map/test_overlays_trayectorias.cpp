// Day paths and the Milky Way around the observer: polar points, hour dots, labels, the
// stereographic radius and the galactic centre.
#include "map/modTrayectorias.h"

#include "engine/modAstro.h"

#include <gtest/gtest.h>
#include <array>
#include <cmath>

using namespace modTrayectorias;

namespace {

// Altitude and azimuth in degrees and the expected picture point.
struct CasoPolar {
    double alt, az;
    float x, y;
};

// The distance from the observer is the horizon radius times the cosine of the altitude. The
// horizon radius here is 180, so east is x 280 and north is y -80. The zenith falls on the centre
// whatever the azimuth. At -30 the point lands at 180 × cos 30 = 155.8846, back inside the circle.
TEST(TrayectoriaPolar, HorizonOnTheCircleZenithOnTheObserver) {
    const CasoPolar casos[] = {
        {0, 90, 280, 100},                  // horizon, east
        {0, 0, 100, -80},                   // horizon, north
        {90, 123, 100, 100},                // zenith
        {-30, 0, 100, 100 - 155.8846f},     // below the horizon comes back inside
        {-30, 180, 100, 100 + 155.8846f},
    };
    for (const auto& c : casos) {
        const Punto2D p = PuntoPolar(100, 100, RADIO_HORIZONTE, c.alt, c.az);
        EXPECT_NEAR(p.x, c.x, 1e-3) << c.alt << " " << c.az;
        EXPECT_NEAR(p.y, c.y, 1e-3) << c.alt << " " << c.az;
    }
}

TEST(TrayectoriaPolar, HourDotsAndUpThreshold) {
    // The threshold -0.833 itself counts as up.
    EXPECT_TRUE(Arriba(-0.833));
    EXPECT_TRUE(Arriba(-0.8));
    EXPECT_FALSE(Arriba(-0.9));
    // Dots that are up measure 2.5 + 7 × max(0, sin alt): 30 gives 6 and 90 gives 9.5. At -0.5 the
    // sine is negative, so the dot stays at 2.5. Dots below the threshold measure 2.
    EXPECT_FLOAT_EQ(RadioPuntoHora(30), 6.0f);
    EXPECT_FLOAT_EQ(RadioPuntoHora(-0.5), 2.5f);  // up, but the sine is negative
    EXPECT_FLOAT_EQ(RadioPuntoHora(90), 9.5f);
    EXPECT_FLOAT_EQ(RadioPuntoHora(-0.9), 2.0f);
    EXPECT_EQ(EtiquetaHora(0), QStringLiteral("00:00"));
    EXPECT_EQ(EtiquetaHora(6), QStringLiteral("06:00"));
    EXPECT_EQ(EtiquetaHora(18), QStringLiteral("18:00"));
}

TEST(TrayectoriaPolar, TwentyFourDotsOnTheFullHours) {
    // 144 samples, one every ten minutes: the first half below the horizon, the second half at 30
    // degrees, with the azimuth rising 2.5 degrees per sample.
    std::array<double, 144> alt{}, az{};
    for (int i = 0; i < 144; ++i) {
        alt[i] = i < 72 ? -10 : 30;
        az[i] = 2.5 * i;
    }
    const auto puntos = PuntosHora(alt, az, 0, 0, RADIO_HORIZONTE);
    // One dot per six samples, so dot 12 is sample 72 and dot 23 is sample 138.
    ASSERT_EQ(puntos.size(), 24u);
    EXPECT_FALSE(puntos[0].arriba);
    EXPECT_FLOAT_EQ(puntos[0].radio, 2.0f);
    EXPECT_TRUE(puntos[12].arriba);  // sample 72
    EXPECT_FLOAT_EQ(puntos[12].radio, 6.0f);
    const Punto2D esperado = PuntoPolar(0, 0, RADIO_HORIZONTE, alt[138], az[138]);
    EXPECT_EQ(puntos[23].centro, esperado);
}

TEST(ViaLactea, ProjectionRadiusScalesWithThePicture) {
    // The stereographic radius is R × tan((90 - alt)/2). At 45 this gives 210 × tan 22.5 = 86.98,
    // and at -3 it gives tan 46.5 = 1.054, just outside the horizon.
    EXPECT_FLOAT_EQ(RadioViaLactea(800, 600), 210.0f);
    EXPECT_FLOAT_EQ(RadioEstereografico(210, 0), 210.0f);
    EXPECT_NEAR(RadioEstereografico(210, 45), 86.98, 0.01);
    EXPECT_NEAR(RadioEstereografico(210, 90), 0, 1e-4);
    EXPECT_NEAR(RadioEstereografico(210, -3) / 210, 1.054, 0.001);
}

// Altitude, expected label, fill and label colours, and the distance from the observer in units of
// R.
struct CasoCentro {
    double alt;
    QString etiqueta;
    ColorVB relleno;
    ColorVB etiquetaColor;
    float distancia;  // from the observer, in R
};

// The label rounds the altitude to a whole degree, with halves going away from zero: 2.5 gives +3,
// -2.5 gives -3 and -0.6 gives -1. An altitude of 0 counts as above the horizon. At -0.6 the point
// is projected, but -2.5 and -20 sit at 1.05 R.
TEST(ViaLactea, GalacticCentreAboveAndBelowTheHorizon) {
    const float R = 210;
    const CasoCentro casos[] = {
        {30.4, QStringLiteral("GC +30\u00B0"), COLOR_CG_ARRIBA, COLOR_ETIQUETA_CG_ARRIBA,
         RadioEstereografico(R, 30.4) / R},
        {0, QStringLiteral("GC +0\u00B0"), COLOR_CG_ARRIBA, COLOR_ETIQUETA_CG_ARRIBA, 1.0f},
        {-0.6, QStringLiteral("GC -1\u00B0"), COLOR_CG_ABAJO, COLOR_ETIQUETA_CG_ABAJO,
         RadioEstereografico(R, -0.6) / R},  // projected, just outside the horizon
        {-20, QStringLiteral("GC -20\u00B0"), COLOR_CG_ABAJO, COLOR_ETIQUETA_CG_ABAJO, 1.05f},  // pinned
        {2.5, QStringLiteral("GC +3\u00B0"), COLOR_CG_ARRIBA, COLOR_ETIQUETA_CG_ARRIBA,
         RadioEstereografico(R, 2.5) / R},  // a half rounds away from zero
        {-2.5, QStringLiteral("GC -3\u00B0"), COLOR_CG_ABAJO, COLOR_ETIQUETA_CG_ABAJO, 1.05f},
    };
    for (const auto& c : casos) {
        // Azimuth 90 puts the centre due east, so it lies on the row y 300 to the right of x 400.
        const CentroGalactico g = UbicarCentroGalactico(90, c.alt, 400, 300, R);
        EXPECT_EQ(g.etiqueta, c.etiqueta) << c.alt;
        EXPECT_EQ(g.relleno, c.relleno) << c.alt;
        EXPECT_EQ(g.colorEtiqueta, c.etiquetaColor) << c.alt;
        EXPECT_NEAR(g.p.x - 400, c.distancia * R, 1e-3) << c.alt;  // due east
        EXPECT_NEAR(g.p.y, 300, 1e-3) << c.alt;
    }
}

TEST(ViaLactea, SamplesBelowMinusThreeAreLeftOut) {
    const double jd = modAstro::DiaJuliano(2026, 7, 15, 22.0 / 24);
    const float R = 210;
    // The Milky Way is sampled at 120 points for a 22:00 instant in July at latitude 40.4 and
    // longitude -3.7.
    const auto muestras = MuestrasViaLactea(jd, 40.4, -3.7, 400, 300, R);
    ASSERT_EQ(muestras.size(), 120u);
    int visibles = 0;
    for (const auto& m : muestras) {
        if (!m.visible) continue;
        ++visibles;
        // Every kept sample lies within the stereographic radius for -3 degrees.
        EXPECT_LE(std::hypot(m.p.x - 400, m.p.y - 300), RadioEstereografico(R, -3) + 1e-3);
    }
    EXPECT_GT(visibles, 30);   // about half the galactic equator is up
    EXPECT_LT(visibles, 100);
    // The galactic centre of a July evening in Madrid: low in the south.
    const CentroGalactico cg = CalcularCentroGalactico(jd, 40.4, -3.7, 400, 300, R);
    // With north up, a centre low in the south falls below the observer's row.
    EXPECT_GT(cg.p.y, 300);
}

}  // namespace
