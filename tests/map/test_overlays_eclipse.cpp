// The eclipse of 12 August 2026: the path table, the interpolation, the activity test on the
// instant and the disc radii.
#include "map/modEclipse.h"

#include "engine/modAstro.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace modEclipse;

namespace {

// UT Julian day of 12 August 2026 at hh:mm UT (minutes may run past 60).
double JdUT(int hh, double mm) { return modAstro::DiaJuliano(2026, 8, 12, (hh * 60 + mm) / 1440.0); }

TEST(TablaEclipse, FortyEightRowsEveryTwoMinutesWithTheirColumnSums) {
    const auto t = TablaEclipse2026();
    ASSERT_EQ(t.size(), 48u);
    double lat = 0, lon = 0, ancho = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_DOUBLE_EQ(t[i].minuto, 1020 + 2.0 * i) << "row " << i + 1;
        lat += t[i].lat;
        lon += t[i].lon;
        ancho += t[i].anchoKm;
    }
    // Sums of the printed columns: a mistyped digit changes them.
    EXPECT_NEAR(lat, 3105.79, 1e-9);
    EXPECT_NEAR(lon, -389.3884, 1e-9);
    EXPECT_NEAR(ancho, 14074, 1e-9);
}

TEST(PosicionEclipse, RowsAndHalfwayBetweenThem) {
    EXPECT_NEAR(MinutoEclipse(JdUT(18, 0)), 1080, 1e-6);
    const auto fila31 = PosicionEclipse(1080);
    ASSERT_TRUE(fila31);
    EXPECT_NEAR(fila31->lat, 58.2717, 1e-9);
    EXPECT_NEAR(fila31->lon, -21.5733, 1e-9);
    EXPECT_NEAR(fila31->anchoKm, 307, 1e-9);
    const auto medio = PosicionEclipse(1081);
    ASSERT_TRUE(medio);
    EXPECT_NEAR(medio->lat, 57.7842, 1e-9);
    EXPECT_NEAR(medio->lon, -21.26, 1e-9);
    EXPECT_NEAR(medio->anchoKm, 308, 1e-9);
    const auto primera = PosicionEclipse(1020);
    ASSERT_TRUE(primera);
    EXPECT_NEAR(primera->lat, 75.0783, 1e-9);
    const auto ultima = PosicionEclipse(1114);
    ASSERT_TRUE(ultima);
    EXPECT_NEAR(ultima->lat, 38.68, 1e-9);
    EXPECT_NEAR(ultima->lon, 5.415, 1e-9);
    EXPECT_NEAR(ultima->anchoKm, 262, 1e-9);
}

TEST(PosicionEclipse, NothingOutsideTheTable) {
    EXPECT_FALSE(PosicionEclipse(1019.9));
    EXPECT_FALSE(PosicionEclipse(1114.01));
    EXPECT_FALSE(PosicionEclipse(NAN));
}

struct CasoVisible {
    int hh;
    double mm;
    int zoom;
    bool visible;
};

TEST(SombraVisible, OnlyTheInstantInUniversalTimeAndTheZoomDecide) {
    const CasoVisible casos[] = {
        {16, 59, 5, false},  // before the table
        {17, 0, 5, false},   // row 1 lies at 75 N: beyond 66 degrees
        {17, 44, 5, false},  // 66.185 N
        {17, 45, 5, true},   // 65.68 N
        {18, 0, 5, true},
        {18, 34, 5, true},   // the last row
        {18, 35, 5, false},
        {18, 0, 2, true},
        {18, 0, 1, false},   // the flat map shown in place of the globe
    };
    for (const auto& c : casos) {
        EXPECT_EQ(SombraVisible(JdUT(c.hh, c.mm), c.zoom).has_value(), c.visible)
            << c.hh << ":" << c.mm << " zoom " << c.zoom;
    }
    // 18:00 UT is 13 August 04:00 local time at UTC+10: the instant still shows the shadow.
    EXPECT_TRUE(SombraVisible(modAstro::DiaJuliano(2026, 8, 13, 4.0 / 24) - 10.0 / 24, 5));
}

TEST(RadiosSombra, RowThirtyOneAtZoomFive) {
    EXPECT_NEAR(PixelesPorKm(58.2717, 5), 0.3887, 1e-4);
    const RadiosSombra r = CalcularRadios(58.2717, 307, 5);
    EXPECT_NEAR(r.interior, 59.67, 0.01);
    EXPECT_NEAR(r.exterior, 252.66, 0.01);
    EXPECT_NEAR(1.8f * r.exterior, 454.8, 0.1);
    EXPECT_NEAR(3 * r.interior, 179.0, 0.05);
}

TEST(RadiosSombra, OuterGrowsToThreeHalfWidthsOfAWidePath) {
    const RadiosSombra r = CalcularRadios(0, 500, 3);  // 3 x 250 km > 650 km
    EXPECT_FLOAT_EQ(r.exterior, 3 * r.interior);
}

}  // namespace
