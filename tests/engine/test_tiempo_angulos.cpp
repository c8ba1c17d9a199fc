// Time scales and angle utilities: Julian days, wrapping, the edge-safe inverse functions, and the
// conversion of event times to UT clock fractions and local "hh:mm" texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/modAstro.h"

using namespace modAstro;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

struct CasoJD {
    int anio, mes, dia;
    double fraccion, esperado;
};

TEST(DiaJuliano, FechasDeReferencia) {
    const CasoJD casos[] = {
        {2000, 1, 1, 0.5, 2451545.0},
        {1987, 4, 10, 0.0, 2446895.5},
        {2024, 3, 1, 0.0, 2460370.5},
        {1582, 10, 4, 0.0, 2299149.5},  // read in the Gregorian calendar, not the Julian one
        {1992, 10, 13, 0.0, 2448908.5},
        {2024, 2, 30, 0.0, 2460370.5},  // 30 February counts on to 1 March of a leap year
        {2023, 13, 1, 0.0, 2460310.5},  // month 13 is January of the next year
    };
    for (const CasoJD& c : casos)
        EXPECT_DOUBLE_EQ(DiaJuliano(c.anio, c.mes, c.dia, c.fraccion), c.esperado)
            << c.anio << "-" << c.mes << "-" << c.dia;
}

TEST(DiaJuliano, SiglosDesdeJ2000) {
    EXPECT_DOUBLE_EQ(SiglosJ2000(2451545.0), 0.0);
    EXPECT_DOUBLE_EQ(SiglosJ2000(2451545.0 + 36525.0), 1.0);
}

TEST(Angulos, Normalizar360) {
    const double casos[][2] = {{-30, 330}, {720, 0}, {359.9999, 359.9999}, {0, 0}, {360, 0}, {-720.5, 359.5},
                               {1e6 + 0.25, std::fmod(1e6 + 0.25, 360.0)}};
    for (const auto& c : casos) {
        EXPECT_NEAR(Normalizar360(c[0]), c[1], 1e-9) << c[0];
        EXPECT_GE(Normalizar360(c[0]), 0.0);
        EXPECT_LT(Normalizar360(c[0]), 360.0);
    }
}

TEST(Angulos, Normalizar2Pi) {
    EXPECT_NEAR(Normalizar2Pi(-1.0), DOS_PI - 1.0, 1e-12);
    EXPECT_NEAR(Normalizar2Pi(DOS_PI + 0.5), 0.5, 1e-12);
    EXPECT_EQ(Normalizar2Pi(0.0), 0.0);
    EXPECT_EQ(Normalizar2Pi(DOS_PI), 0.0);
}

// Radians to degrees in each way the formulas write it. They agree to fifteen digits and differ
// in the last bits: 2 atan(18 / 192) (a full frame behind 192 mm) gives two different doubles.
TEST(Angulos, ConversionesAGradosComoSeEscriben) {
    const double radianes[] = {0.5, 1, 0.18641839813, 2 * std::atan(18.0 / 192), 2 * std::atan(0.02), -2.5};
    for (const double r : radianes) {
        EXPECT_EQ(RadianesAGrados(r, ConversionGrados::POR_RAD_A_GRAD), r * 57.29577951308238) << r;
        EXPECT_EQ(RadianesAGrados(r, ConversionGrados::POR_15_CIFRAS), r * 57.2957795130823) << r;
        EXPECT_EQ(RadianesAGrados(r, ConversionGrados::POR_180_ENTRE_PI), r * 180 / 3.14159265358979) << r;
    }
    const double r = 2 * std::atan(18.0 / 192);
    EXPECT_NE(RadianesAGrados(r, ConversionGrados::POR_RAD_A_GRAD),
              RadianesAGrados(r, ConversionGrados::POR_180_ENTRE_PI));
}

TEST(Angulos, Atan2EnSusBordes) {
    struct Caso {
        double y, x, esperado;
    };
    const Caso casos[] = {
        {0, -1, PI},  {0, 0, 0},   {-1, 0, -PI / 2}, {1, 0, PI / 2},        {0, 1, 0},
        {1, 1, PI / 4}, {1, -1, 3 * PI / 4}, {-1, -1, -3 * PI / 4}, {-1, 1, -PI / 4},
        {-0.0, -1, PI},  // y = -0 counts as y >= 0: the result stays in (-PI, PI]
    };
    for (const Caso& c : casos) EXPECT_NEAR(Atan2(c.y, c.x), c.esperado, 1e-15) << c.y << ", " << c.x;
}

TEST(Angulos, ArcoSenoYArcoCosenoRecortanFueraDeDominio) {
    EXPECT_EQ(ArcoSeno(1.0000001), PI / 2);
    EXPECT_EQ(ArcoSeno(1.0), PI / 2);
    EXPECT_EQ(ArcoSeno(-1.0), -PI / 2);
    EXPECT_EQ(ArcoSeno(-7.0), -PI / 2);
    EXPECT_EQ(ArcoCoseno(-1.5), PI);
    EXPECT_EQ(ArcoCoseno(1.0), 0.0);
    EXPECT_NEAR(ArcoSeno(0.5), std::asin(0.5), 1e-15);
    EXPECT_NEAR(ArcoCoseno(0.5), PI / 3, 1e-14);
    EXPECT_NEAR(ArcoCoseno(0.0), PI / 2, 1e-15);
}

TEST(FraccionDiaUT, CasosDelDia) {
    struct Caso {
        double t, tz, esperado;
    };
    const Caso casos[] = {
        {0.05, 2, 0.05 - 2.0 / 24 + 1},
        {0.95, -3, 0.075},
        {-1, 2, -1},
        {0.5, 0, 0.5},
        {0.25, 48, 0.25},       // two whole days of offset
        {0.25, -240, 0.25},     // ten whole days the other way
        {1.0, 0, 0.0},          // the sample at the end of the local day
    };
    for (const Caso& c : casos) EXPECT_NEAR(FraccionDiaUT(c.t, c.tz), c.esperado, 1e-12) << c.t << " tz " << c.tz;
}

TEST(FraccionDiaUT, DesfasesEnormesTerminanDentroDelDia) {
    // A naive loop adding one day at a time would run for ever on these offsets.
    for (double tz : {1e9, -1e9, 1e15, -1e300, 1e300, std::numeric_limits<double>::max()}) {
        const double u = FraccionDiaUT(0.3, tz);
        EXPECT_GE(u, 0.0) << tz;
        EXPECT_LT(u, 1.0) << tz;
    }
    // A rounding result just below 0 must not come back as exactly 1.
    const double u = FraccionDiaUT(1e-18, 0.0 + 1e-17 * 24);
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
}

TEST(FraccionDiaUT, NoFinitosNoCuelgan) {
    EXPECT_TRUE(std::isnan(FraccionDiaUT(0.3, NaN)));
    EXPECT_TRUE(std::isnan(FraccionDiaUT(0.3, Inf)));
    EXPECT_TRUE(std::isnan(FraccionDiaUT(NaN, 1)));
    EXPECT_EQ(FraccionDiaUT(-1, NaN), -1);  // a missing event stays missing
}

TEST(FormatearHoraLocal, CasosDelReloj) {
    struct Caso {
        double t, tz;
        const char* esperado;
    };
    const Caso casos[] = {
        {0.5, 2, "14:00"},
        {0.1, -5, "21:24"},
        {0.25, 5.5, "11:30"},
        {0.99999, 0, "00:00"},   // 1439.99 minutes round to 1440, which wraps
        {-1, 2, "--:--"},
        {0.9684, 2, "01:14"},    // an early local time kept as a late UT fraction
        {1.0 / 64, 0, "00:22"},  // 22.5 minutes: a half goes to the even neighbour
        {3.0 / 64, 0, "01:08"},  // 67.5 minutes: to 68
        {0.0, 0.125, "00:08"},   // the offset's 7.5 minutes: to 8
        {0.0, 0.375, "00:22"},   // the offset's 22.5 minutes: to 22
        {0.0, -0.125, "23:52"},  // -7.5 minutes: to -8
        {0.5, 24, "12:00"},
        {0.5, -36, "00:00"},
    };
    for (const Caso& c : casos) EXPECT_EQ(FormatearHoraLocal(c.t, c.tz), c.esperado) << c.t << " tz " << c.tz;
}

TEST(FormatearHoraLocal, DesfasesEnormesSinDesbordar) {
    // 1e12 hours are 6e13 minutes: far beyond a 32-bit integer, exact in a double.
    const std::int64_t minutos = (720 + 60000000000000LL) % 1440;
    char esperado[8];
    std::snprintf(esperado, sizeof esperado, "%02d:%02d", static_cast<int>(minutos / 60), static_cast<int>(minutos % 60));
    EXPECT_EQ(FormatearHoraLocal(0.5, 1e12), esperado);
    for (double tz : {1e300, -1e300, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()}) {
        const std::string texto = FormatearHoraLocal(0.5, tz);
        ASSERT_EQ(texto.size(), 5u) << tz;
        EXPECT_EQ(texto[2], ':');
        EXPECT_LT(std::stoi(texto.substr(0, 2)), 24);
        EXPECT_LT(std::stoi(texto.substr(3, 2)), 60);
    }
    EXPECT_EQ(FormatearHoraLocal(1e18, 0), "00:00");  // a huge fraction: whole days only
}

TEST(FormatearHoraLocal, NoFinitosDanGuiones) {
    EXPECT_EQ(FormatearHoraLocal(NaN, 0), "--:--");
    EXPECT_EQ(FormatearHoraLocal(Inf, 0), "--:--");
    EXPECT_EQ(FormatearHoraLocal(0.5, NaN), "--:--");
    EXPECT_EQ(FormatearHoraLocal(0.5, -Inf), "--:--");
}

TEST(DeltaT, SesentaYNueveSegundos) {
    EXPECT_DOUBLE_EQ(DeltaT(2451545.0), 69.0 / 86400.0);
    EXPECT_DOUBLE_EQ(DeltaT(0.0), 69.0 / 86400.0);
}

}  // namespace
