// The current-sky state and the day curves.
#include <gtest/gtest.h>

#include "engine/modAstro.h"
#include "engine/modAstroEstado.h"

using namespace modAstroEstado;

namespace {

// The curves live in the shared global Curvas. Resetting it before and after each test stops one
// test's computed key from deciding another's staleness check.
class Curvas_ : public ::testing::Test {
protected:
    void SetUp() override { Curvas = CurvasDia{}; }
    void TearDown() override { Curvas = CurvasDia{}; }
};

// A fresh state uses -1 for azimuths and -999 for altitudes to mean not yet computed.
TEST(EstadoAstro, ValoresAntesDelPrimerRefresco) {
    const EstadoAstroActual e;
    for (double az : {e.SolAz, e.LunaAz, e.SolOrtoAz, e.SolOcasoAz, e.LunaOrtoAz, e.LunaOcasoAz}) EXPECT_EQ(az, -1);
    EXPECT_EQ(e.SolAlt, -999);
    EXPECT_EQ(e.LunaAlt, -999);
}

TEST(EstadoAstro, CopiaLosOchoCamposDelDia) {
    modAstro::DatosDia d{};
    d.SolAz = 110;
    d.SolAlt = 56;
    d.LunaAz = 250;
    d.LunaAlt = -12;
    d.SolOrtoAz = 57.6;
    d.SolOcasoAz = 302.3;
    d.LunaOrtoAz = -1;  // a day without moonrise replaces the previous day's azimuth
    d.LunaOcasoAz = 241;
    // Preset so the test can show the copy overwrites an old moonrise azimuth rather than keeping
    // it.
    Estado.LunaOrtoAz = 120;
    Estado = EstadoDesdeDia(d);
    EXPECT_EQ(Estado.SolAz, 110);
    EXPECT_EQ(Estado.LunaAz, 250);
    EXPECT_EQ(Estado.SolAlt, 56);
    EXPECT_EQ(Estado.LunaAlt, -12);
    EXPECT_EQ(Estado.SolOrtoAz, 57.6);
    EXPECT_EQ(Estado.SolOcasoAz, 302.3);
    EXPECT_EQ(Estado.LunaOrtoAz, -1);
    EXPECT_EQ(Estado.LunaOcasoAz, 241);
    // Restores the global state for the tests that follow.
    Estado = EstadoAstroActual{};
}

// A just-reset CurvasDia counts as stale for any key.
TEST_F(Curvas_, SinCalcularEstanDesactualizadas) {
    EXPECT_TRUE(CurvasDesactualizadas(2024, 6, 21, 40.4168, -3.7038, 2));
}

// The key's tolerances lie between the cases below. Latitude and longitude are kept at 0.00005 and
// rejected at 0.0002. The offset is kept at 0.0005 h and rejected at 0.002 h. Any change of date
// is rejected.
TEST_F(Curvas_, ToleranciasDeLaClave) {
    CalcularCurvasDia(2024, 6, 21, 40.4168, -3.7038, 1);
    ASSERT_TRUE(Curvas.CurvasValidas);
    struct Caso {
        int anio, mes, dia;
        double lat, lon, tz;
        bool desactualizadas;
        const char* que;
    };
    const Caso casos[] = {
        {2024, 6, 21, 40.4168, -3.7038, 1, false, "the same key"},
        {2024, 6, 21, 40.41685, -3.7038, 1, false, "latitude moved 0.00005"},
        {2024, 6, 21, 40.4168, -3.70375, 1, false, "longitude moved 0.00005"},
        {2024, 6, 21, 40.417, -3.7038, 1, true, "latitude moved 0.0002"},
        {2024, 6, 21, 40.4168, -3.7040, 1, true, "longitude moved 0.0002"},
        {2024, 6, 21, 40.4168, -3.7038, 1.0005, false, "offset moved 0.0005 h"},
        {2024, 6, 21, 40.4168, -3.7038, 1.002, true, "offset moved 0.002 h"},
        {2024, 6, 22, 40.4168, -3.7038, 1, true, "next day"},
        {2024, 7, 21, 40.4168, -3.7038, 1, true, "next month"},
        {2025, 6, 21, 40.4168, -3.7038, 1, true, "next year"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CurvasDesactualizadas(c.anio, c.mes, c.dia, c.lat, c.lon, c.tz), c.desactualizadas) << c.que;
}

// EXPECT_EQ demands bit-identical values, so sample i must be AltAzCuerpo at jd0 + i/144.0, every
// 10 minutes from local midnight.
TEST_F(Curvas_, MuestrasCadaDiezMinutosDesdeLaMedianoche) {
    const double tz = 2, lat = 40.4168, lon = -3.7038;
    CalcularCurvasDia(2024, 6, 21, lat, lon, tz);
    // With tz 2 this is 22:00 UT on June 20.
    const double jd0 = modAstro::DiaJuliano(2024, 6, 21, 0) - tz / 24;
    // Indices 0, 1, 72 and 143 are 00:00, 00:10, 12:00 and 23:50. The last sample stops short of
    // the next midnight.
    for (int i : {0, 1, 72, 143}) {
        double alt, az;
        modAstro::AltAzCuerpo(jd0 + i / 144.0, lat, lon, 0, alt, az);
        EXPECT_EQ(Curvas.CurvaSolAlt[i], alt) << i;
        EXPECT_EQ(Curvas.CurvaSolAz[i], az) << i;
        modAstro::AltAzCuerpo(jd0 + i / 144.0, lat, lon, -1, alt, az);
        EXPECT_EQ(Curvas.CurvaLunaAlt[i], alt) << i;
        EXPECT_EQ(Curvas.CurvaLunaAz[i], az) << i;
    }
    EXPECT_LT(Curvas.CurvaSolAlt[0], -15);  // local midnight
    EXPECT_GT(Curvas.CurvaSolAlt[86], 70);  // 14:20 local, near the transit
    // The stored key is what CurvasDesactualizadas compares against.
    EXPECT_EQ(Curvas.CurvasAnio, 2024);
    EXPECT_EQ(Curvas.CurvasMes, 6);
    EXPECT_EQ(Curvas.CurvasDiaMes, 21);
    EXPECT_EQ(Curvas.CurvasLat, lat);
    EXPECT_EQ(Curvas.CurvasLon, lon);
    EXPECT_EQ(Curvas.CurvasTz, tz);
    EXPECT_FALSE(CurvasDesactualizadas(2024, 6, 21, lat, lon, tz));
}

}  // namespace
