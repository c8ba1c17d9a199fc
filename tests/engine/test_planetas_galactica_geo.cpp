// Planets, the galactic frame, and great-circle distance and bearing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/modAstro.h"
#include "engine/modGeo.h"

using namespace modAstro;

namespace {

TEST(Planetas, PosicionesPublicadas) {
    struct Caso {
        const char* nombre;
        double jd;
        int planeta;
        double ra, dec;
    };
    const double ene2024 = DiaJuliano(2024, 1, 1, 0);
    const Caso casos[] = {
        {"Mercurio J2000", 2451545.0, 1, 272.094, -24.421}, {"Venus J2000", 2451545.0, 2, 239.905, -18.453},
        {"Marte J2000", 2451545.0, 3, 330.529, -13.179},    {"Jupiter J2000", 2451545.0, 4, 23.962, 8.632},
        {"Saturno J2000", 2451545.0, 5, 38.614, 12.565},    {"Marte 2024", ene2024, 3, 266.693, -23.952},
        {"Jupiter 2024", ene2024, 4, 33.294, 12.127},
        {"indice 6: el Sol", 2451545.0, 6, 281.291, -23.033},
    };
    for (const Caso& c : casos) {
        double ra, dec;
        PosicionPlaneta(c.jd, c.planeta, ra, dec);
        EXPECT_NEAR(ra, c.ra, 0.0005) << c.nombre;
        EXPECT_NEAR(dec, c.dec, 0.0005) << c.nombre;
    }
}

TEST(Planetas, AscensionRectaEnCeroATrescientosSesenta) {
    for (int p = 1; p <= 5; ++p) {
        for (double jd = 2415020.0; jd < 2488070.0; jd += 3652.5) {
            double ra, dec;
            PosicionPlaneta(jd, p, ra, dec);
            EXPECT_GE(ra, 0.0);
            EXPECT_LT(ra, 360.0);
            EXPECT_LE(std::fabs(dec), 30.0);
        }
    }
}

TEST(Planetas, IndiceFueraDeTablaEsElOrigen) {
    double x, y, z;
    PosicionHeliocentrica(2451545.0, 9, x, y, z);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 0.0);
    PosicionHeliocentrica(2451545.0, 0, x, y, z);  // the Earth-Moon barycentre, about 1 AU out
    EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 0.983, 0.002);
}

TEST(Galactica, PuntosDeReferencia) {
    struct Caso {
        double l, b, ra, dec;
    };
    const Caso casos[] = {{0, 0, 266.405, -28.936}, {0, 90, 192.859, 27.128}, {180, 0, 86.405, 28.936}};
    for (const Caso& c : casos) {
        double ra, dec;
        GalacticaAEcuatorial(c.l, c.b, ra, dec);
        EXPECT_NEAR(ra * RAD_A_GRAD, c.ra, 0.0005) << c.l << ", " << c.b;
        EXPECT_NEAR(dec * RAD_A_GRAD, c.dec, 0.0005) << c.l << ", " << c.b;
        EXPECT_GE(ra, 0.0);
        EXPECT_LT(ra, DOS_PI);
    }
}

TEST(Galactica, IdaYVueltaConLaMatriz) {
    static constexpr double R[3][3] = {{-0.054875560416, -0.873437090235, -0.483835015882},
                                       {0.494109427875, -0.444829630703, 0.746982244497},
                                       {-0.867666149206, -0.198076373427, 0.455983776175}};
    double ra, dec;
    GalacticaAEcuatorial(30, 10, ra, dec);
    const double e[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
    double g[3];
    for (int i = 0; i < 3; ++i) g[i] = R[i][0] * e[0] + R[i][1] * e[1] + R[i][2] * e[2];
    EXPECT_NEAR(std::atan2(g[1], g[0]) * RAD_A_GRAD, 30.0, 1e-6);  // the printed matrix is orthogonal to about 1e-10
    EXPECT_NEAR(std::asin(g[2]) * RAD_A_GRAD, 10.0, 1e-6);
}

TEST(Geo, DistanciasYRumbosPublicados) {
    EXPECT_NEAR(modGeo::DistanciaKm(40.4168, -3.7038, 48.8566, 2.3522), 1052.89, 0.005);
    EXPECT_NEAR(modGeo::RumboInicial(40.4168, -3.7038, 48.8566, 2.3522), 24.96, 0.005);
    EXPECT_NEAR(modGeo::DistanciaKm(0, 0, 0, 90), 10007.56, 0.005);
    EXPECT_NEAR(modGeo::DistanciaKm(0, 0, 0, 180), 20015.11, 0.005);
    EXPECT_EQ(modGeo::DistanciaKm(12.5, 7.25, 12.5, 7.25), 0.0);
    struct Rumbo {
        double lat2, lon2, esperado;
    };
    for (const Rumbo& r : {Rumbo{10, 0, 0}, Rumbo{-10, 0, 180}, Rumbo{0, 90, 90}, Rumbo{0, -90, 270}, Rumbo{0, 0, 0}})
        EXPECT_NEAR(modGeo::RumboInicial(0, 0, r.lat2, r.lon2), r.esperado, 1e-9) << r.lat2 << ", " << r.lon2;
}

TEST(Geo, AntipodasNuncaDanNaN) {
    // Rounding pushes the haversine term just above 1 for some antipodal pairs; the distance must
    // still be half the circumference.
    for (int i = 0; i < 20000; ++i) {
        const double lat = -89.9 + i * 0.009, lon = -179.0 + i * 0.0179;
        const double d = modGeo::DistanciaKm(lat, lon, -lat, lon + 180);
        ASSERT_TRUE(std::isfinite(d)) << lat << ", " << lon;
        EXPECT_NEAR(d, 20015.11, 0.01) << lat << ", " << lon;
    }
}

}  // namespace

// ---------------------------------------------------------------- curvature drop and elevation angle

TEST(AnguloElevacion, CasosDelTerreno) {
    // A target 10 km north on the equator. Worked by hand: the Earth's curvature with
    // refraction hides 10000² / 14680000 = 6.812 m, the eye stands 1.7 m up, so flat ground
    // lies atan(-8.512 / 10000) = -0.04877° down; a summit 500 m high atan(491.488 / 10000) =
    // 2.81375° up; from a 500 m summit, flat ground lies atan(-508.512 / 10000) = -2.91105°.
    const double lat10km = 10.0 / modAstro::RADIO_TIERRA_MEDIO_KM * modAstro::RAD_A_GRAD;
    struct Caso {
        double tgtLat, hObs, hTgt, esperado;
    };
    const Caso casos[] = {
        {lat10km, 0, 0, -0.04877},
        {lat10km, 0, 500, 2.81375},
        {lat10km, 500, 0, -2.91105},
        {0.5e-3 / modAstro::RADIO_TIERRA_MEDIO_KM * modAstro::RAD_A_GRAD, 0, 0, 0.0},  // half a metre away: 0
    };
    for (const Caso& c : casos)
        EXPECT_NEAR(modGeo::AnguloElevacion(0, 0, c.tgtLat, 0, c.hObs, c.hTgt), c.esperado, 5e-5)
            << c.hObs << " " << c.hTgt;
}

// The drop under each effective radius, against the program's worked values.
TEST(Geo, CaidaDeCurvaturaConSusValoresTrabajados) {
    using modGeo::CaidaCurvaturaM;
    struct Caso {
        double d, radio, esperado, tolerancia;  // metres
    } casos[] = {
        {10000, modGeo::RADIO_TIERRA_EFECTIVO_M, 6.812, 5e-4},              // 10 km: 10000^2 / 14680000
        {15000 * M_SQRT2, modGeo::RADIO_TIERRA_EFECTIVO_M, 30.65, 5e-3},     // the 3D terrain's corner
        {1000, modGeo::RADIO_TIERRA_EFECTIVO_087_M, 0.0683, 5e-5},           // the object window at 1 km
        {1000, modGeo::RADIO_TIERRA_EFECTIVO_087_M, 0.87e6 / 12742000, 1e-15},
        {0, modGeo::RADIO_TIERRA_EFECTIVO_M, 0, 0},
    };
    for (const Caso& c : casos) EXPECT_NEAR(CaidaCurvaturaM(c.d, c.radio), c.esperado, c.tolerancia) << c.d;
    EXPECT_DOUBLE_EQ(CaidaCurvaturaM(-2000, modGeo::RADIO_TIERRA_EFECTIVO_M), CaidaCurvaturaM(2000, modGeo::RADIO_TIERRA_EFECTIVO_M));
}
