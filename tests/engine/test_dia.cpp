// The day record: the worked days, the transit at the edge of the local day, and the real horizon.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/modAstro.h"

using namespace modAstro;

namespace {

// Degrees, north and east positive. Tromsø lies inside the Arctic Circle, which gives both the
// polar day and the polar night cases.
constexpr double MADRID_LAT = 40.4168, MADRID_LON = -3.7038;
constexpr double TROMSO_LAT = 69.65, TROMSO_LON = 18.96;

std::string Hora(double fraccionUT, double tz) { return FormatearHoraLocal(fraccionUT, tz); }

TEST(CalcularDia, MadridSolsticio) {
    const double tz = 2;
    // The hour argument is local clock time: noon at +2 is the 10 h UT instant used for the
    // position check further down.
    const DatosDia d = CalcularDia(2024, 6, 21, 12, tz, MADRID_LAT, MADRID_LON, false);
    struct Campo {
        const char* nombre;
        double valor;
        const char* hora;
    };
    const Campo campos[] = {
        {"SolOrto", d.SolOrto, "06:45"},
        {"SolTransito", d.SolTransito, "14:17"},
        {"SolOcaso", d.SolOcaso, "21:49"},
        {"CrepCivilManana", d.CrepCivilManana, "06:12"},
        {"CrepCivilTarde", d.CrepCivilTarde, "22:22"},
        {"CrepNauticoManana", d.CrepNauticoManana, "05:29"},
        {"CrepNauticoTarde", d.CrepNauticoTarde, "23:04"},
        {"CrepAstroManana", d.CrepAstroManana, "04:40"},
        {"CrepAstroTarde", d.CrepAstroTarde, "23:54"},
        {"HoraDoradaManana", d.HoraDoradaManana, "07:26"},
        {"HoraDoradaTarde", d.HoraDoradaTarde, "21:08"},
        {"HoraAzulManana", d.HoraAzulManana, "06:25"},
        {"HoraAzulTarde", d.HoraAzulTarde, "22:09"},
        {"LunaOrto", d.LunaOrto, "21:54"},
        {"LunaTransito", d.LunaTransito, "01:14"},
        {"LunaOcaso", d.LunaOcaso, "05:40"},
    };
    for (const Campo& c : campos) EXPECT_EQ(Hora(c.valor, tz), c.hora) << c.nombre;
    // Adds a tolerance of 0.000005 day, about 0.4 s, which pins the value far tighter than the
    // minute-rounded strings above.
    EXPECT_NEAR(d.SolOrto, 0.19782, 0.000005);
    EXPECT_NEAR(d.LunaTransito, 0.9684, 0.00005);  // 23:14 UT, shown as 01:14 local
    EXPECT_NEAR(d.SolOrtoAz, 57.66, 0.005);
    EXPECT_NEAR(d.SolOcasoAz, 302.33, 0.005);
    EXPECT_NEAR(d.SolTransitoAlt, 73.02, 0.005);
    EXPECT_NEAR(d.SolTransitoAz, 180, 0.01);
    EXPECT_NEAR(d.LunaFase, 0.478, 0.0005);
    EXPECT_NEAR(d.LunaIluminada, 0.994, 0.0005);
    // The hour's positions are those of AltAzCuerpo at that instant.
    double alt, az;
    AltAzCuerpo(DiaJuliano(2024, 6, 21, 10.0 / 24), MADRID_LAT, MADRID_LON, 0, alt, az);
    // Exact equality: the record's Sun position must come from the same computation as
    // AltAzCuerpo, not from a near copy.
    EXPECT_EQ(d.SolAlt, alt);
    EXPECT_EQ(d.SolAz, az);
}

TEST(CalcularDia, TromsoDiaPolar) {
    const double tz = 2;
    const DatosDia d = CalcularDia(2024, 6, 21, 12, tz, TROMSO_LAT, TROMSO_LON, false);
    // -1 marks an event that does not happen, and the rise and set azimuths share that mark.
    for (double sinEvento : {d.SolOrto, d.SolOcaso, d.SolOrtoAz, d.SolOcasoAz, d.CrepCivilManana, d.CrepCivilTarde,
                             d.CrepNauticoManana, d.CrepNauticoTarde, d.CrepAstroManana, d.CrepAstroTarde})
        EXPECT_EQ(sinEvento, -1);
    EXPECT_EQ(Hora(d.SolTransito, tz), "12:46");
    EXPECT_NEAR(d.SolTransitoAlt, 43.79, 0.005);
    // Under the midnight Sun the golden hour limits still exist: the evening one falls before
    // local midnight and the morning one after it.
    EXPECT_EQ(Hora(d.HoraDoradaTarde, tz), "22:35");
    EXPECT_EQ(Hora(d.HoraDoradaManana, tz), "02:57");
}

TEST(CalcularDia, TromsoNochePolar) {
    const double tz = 1;
    const DatosDia d = CalcularDia(2024, 12, 21, 12, tz, TROMSO_LAT, TROMSO_LON, false);
    EXPECT_EQ(d.SolOrto, -1);
    EXPECT_EQ(d.SolTransito, -1);
    EXPECT_EQ(d.SolOcaso, -1);
    EXPECT_EQ(d.SolTransitoAz, -1);
    // The transit altitude uses -999 instead of -1, since -1 is a possible altitude.
    EXPECT_EQ(d.SolTransitoAlt, -999);
    EXPECT_EQ(Hora(d.CrepCivilManana, tz), "09:31");
    EXPECT_EQ(Hora(d.CrepCivilTarde, tz), "13:53");
    EXPECT_EQ(Hora(d.HoraAzulManana, tz), "10:30");
    EXPECT_EQ(Hora(d.HoraAzulTarde, tz), "12:55");
    EXPECT_EQ(d.HoraDoradaManana, -1);
    EXPECT_EQ(d.HoraDoradaTarde, -1);
}

TEST(CalcularDia, EcuadorEnElEquinoccio) {
    const DatosDia d = CalcularDia(2024, 3, 20, 12, 0, 0, 0, false);
    EXPECT_EQ(Hora(d.SolOrto, 0), "06:04");
    EXPECT_EQ(Hora(d.SolOcaso, 0), "18:11");
    EXPECT_NEAR(d.SolOrtoAz, 89.95, 0.005);
    EXPECT_NEAR(d.SolTransitoAlt, 89.85, 0.005);
}

TEST(CalcularDia, TiemposSonFraccionesUTDelDia) {
    // Whatever the offset, every event time is -1 or a UT clock fraction in [0, 1).
    for (double tz : {-12.0, -3.5, 0.0, 5.75, 14.0}) {
        // Sydney-like coordinates, with offsets from -12 to +14 that include half and
        // three-quarter hours, so the day fraction must wrap into [0, 1) in both directions.
        const DatosDia d = CalcularDia(2024, 9, 3, 8, tz, -33.9, 151.2, false);
        // The loop takes the 13 doubles laid out from SolOrto onward as the event times. Those
        // fields must stay together in DatosDia, or the test reads other members.
        const double* campo = &d.SolOrto;
        for (int i = 0; i < 13; ++i) EXPECT_TRUE(campo[i] == -1 || (campo[i] >= 0 && campo[i] < 1)) << i << " tz " << tz;
        for (double t : {d.LunaOrto, d.LunaTransito, d.LunaOcaso}) EXPECT_TRUE(t == -1 || (t >= 0 && t < 1)) << tz;
    }
}

// The Moon that does not culminate within the local day has no transit, instead of the first or
// last sample of the day far off the meridian.
TEST(TransitoLunar, SinCulminacionEnElDiaLocal) {
    struct Caso {
        int anio, mes, dia;
        double tz;
    };
    for (const Caso& c : {Caso{2024, 2, 22, 1}, Caso{2024, 6, 19, 2}}) {
        const DatosDia d = CalcularDia(c.anio, c.mes, c.dia, 12, c.tz, MADRID_LAT, MADRID_LON, false);
        EXPECT_EQ(d.LunaTransito, -1) << c.anio << "-" << c.mes << "-" << c.dia;
        EXPECT_EQ(d.LunaTransitoAz, -1);
        // The missing lunar transit uses the same sentinels as the missing solar one.
        EXPECT_EQ(d.LunaTransitoAlt, -999);
    }
}

TEST(TransitoLunar, CulminacionTardiaMasBajaQueLaMedianoche) {
    // 2024-03-22: the Moon is higher just after midnight (past the previous culmination) than at
    // its culmination of 23:50 local; the transit is the culmination, near the meridian (the
    // Moon's own motion in declination moves its highest point a degree or so off it).
    const DatosDia d = CalcularDia(2024, 3, 22, 12, 1, MADRID_LAT, MADRID_LON, false);
    EXPECT_EQ(Hora(d.LunaTransito, 1), "23:50");
    EXPECT_NEAR(d.LunaTransitoAz, 180, 2.5);
}

TEST(TransitoLunar, SiempreSobreElMeridianoDuranteUnAnio) {
    int sinTransito = 0;
    // Days past January are passed as January 32 up to January 366. The loop relies on these being
    // read as the following dates of 2024, which is a leap year.
    for (int dia = 0; dia < 366; ++dia) {
        const DatosDia d = CalcularDia(2024, 1, 1 + dia, 12, 1, MADRID_LAT, MADRID_LON, false);
        if (d.LunaTransito < 0) {
            ++sinTransito;
            EXPECT_EQ(d.LunaTransitoAlt, -999);
            continue;
        }
        EXPECT_NEAR(d.LunaTransitoAz, 180, 2.5) << "day " << dia;
        EXPECT_NEAR(d.SolTransitoAz, 180, 0.3) << "day " << dia;
    }
    // About one lunar day in 29.5 has no culmination within the local day.
    EXPECT_GE(sinTransito, 10);
    // 366 / 29.5 gives about 12.4 days with no culmination, so the bounds are 10 to 15.
    EXPECT_LE(sinTransito, 15);
}

// ---------------------------------------------------------------- the real horizon

class Horizonte : public ::testing::Test {
protected:
    // The horizon source is global, so it is cleared after every test; otherwise the tests in the
    // CalcularDia group would see a horizon left behind by these.
    void TearDown() override { EstablecerFuenteHorizonte(nullptr); }
};

TEST_F(Horizonte, SinPerfilResponde0) {
    EstablecerFuenteHorizonte(nullptr);
    // With no source the horizon is 0. A source of az / 100 gives 0.9 at azimuth 90, and an empty
    // std::function clears the source just as nullptr does.
    EXPECT_EQ(AlturaHorizonte(90), 0.0);
    EstablecerFuenteHorizonte([](double az) { return az / 100; });
    EXPECT_EQ(AlturaHorizonte(90), 0.9);
    EstablecerFuenteHorizonte({});
    EXPECT_EQ(AlturaHorizonte(90), 0.0);
}

TEST_F(Horizonte, PerfilPlanoEsComoSinHorizonte) {
    EstablecerFuenteHorizonte([](double) { return 0.0; });
    const DatosDia con = CalcularDia(2024, 6, 21, 12, 2, MADRID_LAT, MADRID_LON, true);
    const DatosDia sin = CalcularDia(2024, 6, 21, 12, 2, MADRID_LAT, MADRID_LON, false);
    const double* a = &con.SolAz;
    const double* b = &sin.SolAz;
    // Compares 31 consecutive doubles from SolAz within 1e-9 rather than exactly, since the
    // horizon path may round differently.
    for (int i = 0; i < 31; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << i;
}

TEST_F(Horizonte, DosGradosRetrasanElOrtoYNoTocanLosCrepusculos) {
    EstablecerFuenteHorizonte([](double) { return 2.0; });
    const DatosDia con = CalcularDia(2024, 6, 21, 12, 2, MADRID_LAT, MADRID_LON, true);
    const DatosDia sin = CalcularDia(2024, 6, 21, 12, 2, MADRID_LAT, MADRID_LON, false);
    // 2.833 degrees of climb at Madrid in June take a quarter of an hour or so.
    EXPECT_GT((con.SolOrto - sin.SolOrto) * 1440, 10);
    EXPECT_LT((con.SolOrto - sin.SolOrto) * 1440, 25);
    EXPECT_GT((sin.SolOcaso - con.SolOcaso) * 1440, 10);
    EXPECT_GT(con.LunaOrto, sin.LunaOrto);
    EXPECT_LT(con.LunaOcaso, sin.LunaOcaso);
    EXPECT_GT(con.SolOrtoAz, sin.SolOrtoAz);  // the Sun climbs south-eastwards
    // At the delayed rise the Sun stands 2 degrees above the -0.833 threshold.
    double alt, az;
    AltAzCuerpo(DiaJuliano(2024, 6, 21, 0) + con.SolOrto, MADRID_LAT, MADRID_LON, 0, alt, az);
    EXPECT_NEAR(alt, -0.833 + 2.0, 1e-4);
    // The transit and the twilight, golden and blue limits must be bit-identical, because the
    // horizon only moves rise and set.
    EXPECT_EQ(con.SolTransito, sin.SolTransito);
    const double* a = &con.CrepCivilManana;
    const double* b = &sin.CrepCivilManana;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a[i], b[i]) << "twilight, golden or blue limit " << i;
}

TEST_F(Horizonte, SoloElEsteAlto) {
    // A ridge of 2 degrees between azimuths 30 and 150: sunrise later, sunset unchanged.
    EstablecerFuenteHorizonte([](double az) { return az > 30 && az < 150 ? 2.0 : 0.0; });
    const DatosDia con = CalcularDia(2024, 6, 21, 12, 2, MADRID_LAT, MADRID_LON, true);
    const DatosDia sin = CalcularDia(2024, 6, 21, 12, 2, MADRID_LAT, MADRID_LON, false);
    EXPECT_GT(con.SolOrto, sin.SolOrto);
    EXPECT_NEAR(con.SolOcaso, sin.SolOcaso, 1e-9);
}

TEST_F(Horizonte, MuroQueElSolNuncaSupera) {
    // 80 degrees is above the 73.02 degree solar culmination, so the Sun never clears it.
    EstablecerFuenteHorizonte([](double) { return 80.0; });
    const DatosDia d = CalcularDia(2024, 6, 21, 12, 2, MADRID_LAT, MADRID_LON, true);
    EXPECT_EQ(d.SolOrto, -1);
    EXPECT_EQ(d.SolOcaso, -1);
    EXPECT_EQ(d.SolOrtoAz, -1);
    EXPECT_EQ(d.SolOcasoAz, -1);
    EXPECT_EQ(d.LunaOrto, -1);
    EXPECT_EQ(d.LunaOcaso, -1);
    // The transit still counts against the bare -0.833 degrees.
    EXPECT_EQ(Hora(d.SolTransito, 2), "14:17");
    EXPECT_NEAR(d.SolTransitoAlt, 73.02, 0.005);
    EXPECT_NE(d.LunaTransito, -1);
    EXPECT_EQ(Hora(d.CrepCivilManana, 2), "06:12");
}

TEST_F(Horizonte, IgnoradoSinLaOpcion) {
    EstablecerFuenteHorizonte([](double) { return 80.0; });
    const DatosDia d = CalcularDia(2024, 6, 21, 12, 2, MADRID_LAT, MADRID_LON, false);
    // With the flag false the source is ignored even though it is set.
    EXPECT_EQ(Hora(d.SolOrto, 2), "06:45");
}

TEST_F(Horizonte, EscaneoPublicoUsaElMismoHorizonte) {
    EstablecerFuenteHorizonte([](double) { return 2.0; });
    // UT midnight minus 2 h is local midnight at +2. The scan's times are fractions of a day
    // counted from this jd0.
    const double jd0 = DiaJuliano(2024, 6, 21, 0) - 2.0 / 24;
    double orto, transito, ocaso, ortoPlano, transitoPlano, ocasoPlano;
    BuscarOrtoTransitoOcaso(jd0, MADRID_LAT, MADRID_LON, -0.833, 0, orto, transito, ocaso, true);
    BuscarOrtoTransitoOcaso(jd0, MADRID_LAT, MADRID_LON, -0.833, 0, ortoPlano, transitoPlano, ocasoPlano, false);
    EXPECT_GT(orto, ortoPlano);
    EXPECT_LT(ocaso, ocasoPlano);
    EXPECT_EQ(transito, transitoPlano);
    const DatosDia d = CalcularDia(2024, 6, 21, 12, 2, MADRID_LAT, MADRID_LON, true);
    // The scan's rise is converted with FraccionDiaUT at the same offset and must match the day
    // record within one second.
    EXPECT_NEAR(FraccionDiaUT(orto, 2), d.SolOrto, 1.0 / 86400);
}

TEST(Refinar, BiseccionEntreDosMuestras) {
    const double jd0 = DiaJuliano(2024, 6, 21, 0) - 2.0 / 24;
    double orto, transito, ocaso;
    BuscarOrtoTransitoOcaso(jd0, MADRID_LAT, MADRID_LON, -0.833, 0, orto, transito, ocaso, false);
    // One day holds 720 samples, one every two minutes. A local rise near 06:44.86 is 0.28115 day,
    // which is sample 202.43, so i = 202 and the refinement searches between 202/720 and 203/720.
    const int i = static_cast<int>(orto * 720);
    const double t = RefinarCruceAltura(jd0, i / 720.0, (i + 1) / 720.0, -0.833, MADRID_LAT, MADRID_LON, 0, false);
    EXPECT_NEAR(t, orto, 1e-9);
    double alt, az;
    AltAzCuerpo(jd0 + t, MADRID_LAT, MADRID_LON, 0, alt, az);
    EXPECT_NEAR(alt, -0.833, 1e-4);
}

}  // namespace

namespace {

// Whatever the input, finite or not, the day record comes back: every event time is -1, a UT
// clock fraction or not a number, never a hang.
TEST(CalcularDia, EntradasExtremasTerminan) {
    // Infinite, NaN and huge inputs must still return a record instead of looping.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Caso {
        int anio, mes, dia;
        double hora, tz, lat, lon;
    };
    // Covers NaN and infinite offsets, a NaN hour and latitude, an infinite longitude, both poles,
    // extreme years, and a month and day of 0 with huge values.
    const Caso casos[] = {
        {2024, 6, 21, 12, nan, 40, -3},  {2024, 6, 21, 12, inf, 40, -3},     {2024, 6, 21, 12, 1e300, 40, -3},
        {2024, 6, 21, nan, 1, 40, -3},   {2024, 6, 21, 12, 1, nan, -3},      {2024, 6, 21, 12, 1, 40, inf},
        {2024, 6, 21, 12, 1, 90, 0},     {2024, 6, 21, 12, 1, -90, 0},       {32767, 12, 31, 12, 1, 40, -3},
        {-32768, 1, 1, 12, 1, 40, -3},   {2024, 0, 0, -1e9, -1e9, 1e9, 1e9},
    };
    for (const Caso& c : casos) {
        const DatosDia d = CalcularDia(c.anio, c.mes, c.dia, c.hora, c.tz, c.lat, c.lon, false);
        const double* campo = &d.SolOrto;
        for (int i = 0; i < 13; ++i)
            EXPECT_TRUE(campo[i] == -1 || std::isnan(campo[i]) || (campo[i] >= 0 && campo[i] < 1)) << i;
        for (double t : {d.LunaOrto, d.LunaTransito, d.LunaOcaso})
            EXPECT_TRUE(t == -1 || std::isnan(t) || (t >= 0 && t < 1));
        // The formatter always gives five characters, whether the time is -1 or NaN.
        EXPECT_EQ(FormatearHoraLocal(d.SolOrto, c.tz).size(), 5u);
    }
}

}  // namespace
