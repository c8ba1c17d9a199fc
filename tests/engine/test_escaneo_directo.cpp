// CalcularDia computes the day faster than the plain two-minute scan (shared Sun samples, no
// transit search where the transit is dropped, altitudes compared as sines). This file keeps the
// plain scan, written out step by step on AltAzCuerpo, and holds the fast day record to it over
// many place-days: the same events present, each within one second, the same azimuths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "engine/modAstro.h"

using namespace modAstro;

namespace {

// ---------------------------------------------------------------- the plain scan

struct EventosPlanos {
    // Both fields hold local-day fractions counted from jd0. They stay -1 when the scan finds no
    // crossing, or no culmination above the threshold.
    double orto = -1, transito = -1, ocaso = -1;
};

// This is a thin wrapper over AltAzCuerpo. It returns the altitude and writes the azimuth only
// when a pointer is given, so the transit search can skip it.
double AlturaPlana(double jd, double lat, double lon, int cuerpo, double* az = nullptr) {
    double alt, a;
    AltAzCuerpo(jd, lat, lon, cuerpo, alt, a);
    if (az) *az = a;
    return alt;
}

// Bisects f(t) = altitude − threshold − terrain horizon at the body's current azimuth, between day
// fractions t1 and t2 that bracket a sign change. Twenty halvings shrink one 120 s scan step to
// 120 / 2^20 ≈ 0.00011 s, far inside the one-second tolerance. The midpoint of the final bracket
// is returned.
double CrucePlano(double jd0, double t1, double t2, double umbral, double lat, double lon, int cuerpo, bool horizonte) {
    auto f = [&](double t) {
        double az;
        const double alt = AlturaPlana(jd0 + t, lat, lon, cuerpo, &az);
        return alt - umbral - (horizonte ? AlturaHorizonte(az) : 0.0);
    };
    // Only the left end's value is cached, so each halving costs one AltAzCuerpo call, at the
    // midpoint.
    double f1 = f(t1);
    for (int k = 0; k < 20; ++k) {
        const double tm = (t1 + t2) / 2, fm = f(tm);
        // A product ≤ 0 means the sign changes, or f hits zero, in the left half. The right end
        // moves in. Otherwise the left end and its cached value move to the midpoint.
        if (f1 * fm <= 0) {
            t2 = tm;
        } else {
            t1 = tm;
            f1 = fm;
        }
    }
    return (t1 + t2) / 2;
}

// Samples the body every 2 minutes, at 721 instants from jd0 to jd0 + 1 inclusive. Each sample's
// limit includes the horizon height at that sample's azimuth. Only the first rise (below, then at
// or above) and the first set are refined; later crossings that day are ignored because of the `<
// 0` guards.
EventosPlanos EscaneoPlano(double jd0, double lat, double lon, double umbral, int cuerpo, bool horizonte) {
    EventosPlanos ev;
    double alt[721], limite[721];
    for (int i = 0; i <= 720; ++i) {
        double az;
        alt[i] = AlturaPlana(jd0 + i / 720.0, lat, lon, cuerpo, &az);
        limite[i] = umbral + (horizonte ? AlturaHorizonte(az) : 0.0);
        // The first sample has no predecessor, so it cannot close a crossing step.
        if (i == 0) continue;
        const double p = alt[i - 1], q = limite[i - 1], c = alt[i], h = limite[i];
        // Rise: the previous sample is below its limit and the current one is at or above its own.
        // The crossing is then refined inside that one step.
        if (ev.orto < 0 && p < q && c >= h) ev.orto = CrucePlano(jd0, (i - 1) / 720.0, i / 720.0, umbral, lat, lon, cuerpo, horizonte);
        if (ev.ocaso < 0 && p >= q && c < h) ev.ocaso = CrucePlano(jd0, (i - 1) / 720.0, i / 720.0, umbral, lat, lon, cuerpo, horizonte);
    }
    // The culmination: the highest interior local maximum of the samples.
    int imax = -1;
    // The neighbour tests are strict on the left and non-strict on the right, so a flat top counts
    // at its first sample. The strict `>` keeps the earliest of equal peaks. Samples 0 and 720 can
    // never be chosen, so a culmination at the day's edge yields no transit.
    for (int i = 1; i < 720; ++i)
        if (alt[i] > alt[i - 1] && alt[i] >= alt[i + 1] && (imax < 0 || alt[i] > alt[imax])) imax = i;
    // The threshold alone is compared here, without the terrain horizon. A body culminating below
    // it gets no transit.
    if (imax > 0 && alt[imax] > umbral) {
        double lo = (imax - 1) / 720.0, hi = (imax + 1) / 720.0;
        // Ternary search over the 4 minutes around the peak sample. Each step keeps 2/3 of the
        // span, so after 32 steps the width is 240 s × (2/3)^32 ≈ 5.5e-4 s. This relies on a
        // single maximum in that window.
        for (int k = 0; k < 32; ++k) {
            const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            // If m1 is lower, the maximum lies beyond m1 and the left third is dropped. Otherwise
            // the right third is dropped.
            if (AlturaPlana(jd0 + m1, lat, lon, cuerpo) < AlturaPlana(jd0 + m2, lat, lon, cuerpo)) {
                lo = m1;
            } else {
                hi = m2;
            }
        }
        ev.transito = (lo + hi) / 2;
    }
    return ev;
}

// The day's events as local-day fractions, in the order of the record's fields 2 to 14 and 17 to 19.
struct DiaPlano {
    // After CalcularDiaPlano these are UT clock fractions, in NOMBRES order. The azimuth fields
    // keep -1 and the altitude fields keep -999 when their event is absent.
    double eventos[16];
    double azOrtoSol, azOcasoSol, azOrtoLuna, azOcasoLuna, azTransitoSol, altTransitoSol, azTransitoLuna,
        altTransitoLuna;
};

// jd0 is local midnight. For example, tz 2 gives JD at 0h UT minus 2/24, which is 22:00 UT of the
// previous date. Seven scans run. The Sun and Moon use −0.833° and the terrain horizon. The
// twilights use −6, −12 and −18, golden hour uses 6 and blue hour −4, all without the horizon.
// Only the Sun's and Moon's transits are kept.
DiaPlano CalcularDiaPlano(int anio, int mes, int dia, double tz, double lat, double lon, bool horizonte) {
    const double jd0 = DiaJuliano(anio, mes, dia, 0) - tz / 24;
    const EventosPlanos sol = EscaneoPlano(jd0, lat, lon, -0.833, 0, horizonte);
    const EventosPlanos civil = EscaneoPlano(jd0, lat, lon, -6, 0, false);
    const EventosPlanos nautico = EscaneoPlano(jd0, lat, lon, -12, 0, false);
    const EventosPlanos astro = EscaneoPlano(jd0, lat, lon, -18, 0, false);
    const EventosPlanos dorada = EscaneoPlano(jd0, lat, lon, 6, 0, false);
    const EventosPlanos azul = EscaneoPlano(jd0, lat, lon, -4, 0, false);
    const EventosPlanos luna = EscaneoPlano(jd0, lat, lon, -0.833, -1, horizonte);
    DiaPlano d{{sol.orto, sol.transito, sol.ocaso, civil.orto, civil.ocaso, nautico.orto, nautico.ocaso, astro.orto,
                astro.ocaso, dorada.orto, dorada.ocaso, azul.orto, azul.ocaso, luna.orto, luna.transito, luna.ocaso},
               -1, -1, -1, -1, -1, -999, -1, -999};
    // This receives the unused altitude of the rise and set calls.
    double alt;
    // The azimuth is taken at the refined instant, from the scan's jd0-relative time, and only
    // when the event exists.
    if (sol.orto >= 0) AltAzCuerpo(jd0 + sol.orto, lat, lon, 0, alt, d.azOrtoSol);
    if (sol.ocaso >= 0) AltAzCuerpo(jd0 + sol.ocaso, lat, lon, 0, alt, d.azOcasoSol);
    if (luna.orto >= 0) AltAzCuerpo(jd0 + luna.orto, lat, lon, -1, alt, d.azOrtoLuna);
    if (luna.ocaso >= 0) AltAzCuerpo(jd0 + luna.ocaso, lat, lon, -1, alt, d.azOcasoLuna);
    // The transit call fills both altitude and azimuth.
    if (sol.transito >= 0) AltAzCuerpo(jd0 + sol.transito, lat, lon, 0, d.altTransitoSol, d.azTransitoSol);
    if (luna.transito >= 0) AltAzCuerpo(jd0 + luna.transito, lat, lon, -1, d.altTransitoLuna, d.azTransitoLuna);
    // The conversion runs on every entry, absent ones included. The comparison reads any negative
    // result as absent.
    for (double& t : d.eventos) t = FraccionDiaUT(t, tz);
    return d;
}

// ---------------------------------------------------------------- the comparison

const char* const NOMBRES[16] = {"SolOrto", "SolTransito", "SolOcaso", "CrepCivilManana", "CrepCivilTarde",
                                 "CrepNauticoManana", "CrepNauticoTarde", "CrepAstroManana", "CrepAstroTarde",
                                 "HoraDoradaManana", "HoraDoradaTarde", "HoraAzulManana", "HoraAzulTarde",
                                 "LunaOrto", "LunaTransito", "LunaOcaso"};

// One second as a fraction of a day, about 1.157e-5.
constexpr double UN_SEGUNDO = 1.0 / 86400;

// Difference of two UT clock fractions of the same instant, across the wrap at midnight.
double DiferenciaReloj(double a, double b) {
    // Example: a = 0.99999 and b = 0.00001 give d = 0.99998. 1 − d is 0.00002, about 1.7 s.
    double d = std::fabs(a - b);
    return std::min(d, 1 - d);
}

// Each of the 16 events must be present on both sides or on neither. Present events must then
// agree within one second across midnight. The eight rise, set and transit azimuths and altitudes
// are compared last.
void CompararDia(int anio, int mes, int dia, double tz, double lat, double lon, bool horizonte) {
    const std::string lugar = std::to_string(anio) + "-" + std::to_string(mes) + "-" + std::to_string(dia) + " tz " +
                              std::to_string(tz) + " at " + std::to_string(lat) + ", " + std::to_string(lon) +
                              (horizonte ? " with horizon" : "");
    const DatosDia rapido = CalcularDia(anio, mes, dia, 12, tz, lat, lon, horizonte);
    const DiaPlano plano = CalcularDiaPlano(anio, mes, dia, tz, lat, lon, horizonte);
    const double rapidos[16] = {rapido.SolOrto, rapido.SolTransito, rapido.SolOcaso, rapido.CrepCivilManana,
                                rapido.CrepCivilTarde, rapido.CrepNauticoManana, rapido.CrepNauticoTarde,
                                rapido.CrepAstroManana, rapido.CrepAstroTarde, rapido.HoraDoradaManana,
                                rapido.HoraDoradaTarde, rapido.HoraAzulManana, rapido.HoraAzulTarde,
                                rapido.LunaOrto, rapido.LunaTransito, rapido.LunaOcaso};
    for (int k = 0; k < 16; ++k) {
        // ASSERT ends this call at the first presence mismatch. The random tests check
        // HasFatalFailure after each call.
        ASSERT_EQ(rapidos[k] < 0, plano.eventos[k] < 0) << NOMBRES[k] << " present in one only, " << lugar;
        if (rapidos[k] >= 0) {
            EXPECT_LE(DiferenciaReloj(rapidos[k], plano.eventos[k]), UN_SEGUNDO) << NOMBRES[k] << ", " << lugar;
        }
    }
    // Entries 5 and 7 are transit altitudes, not azimuths. Absent events compare the sentinels the
    // two sides hold.
    const double azRapidos[8] = {rapido.SolOrtoAz, rapido.SolOcasoAz, rapido.LunaOrtoAz, rapido.LunaOcasoAz,
                                 rapido.SolTransitoAz, rapido.SolTransitoAlt, rapido.LunaTransitoAz,
                                 rapido.LunaTransitoAlt};
    const double azPlanos[8] = {plano.azOrtoSol, plano.azOcasoSol, plano.azOrtoLuna, plano.azOcasoLuna,
                                plano.azTransitoSol, plano.altTransitoSol, plano.azTransitoLuna, plano.altTransitoLuna};
    for (int k = 0; k < 8; ++k) {
        // One second moves the Sun or the Moon by less than 0.005 degree, except near the zenith
        // where the azimuth swings fast; compare those within a degree.
        const bool cercaDelCenit = rapido.SolTransitoAlt > 88 || rapido.LunaTransitoAlt > 88;
        EXPECT_NEAR(azRapidos[k], azPlanos[k], cercaDelCenit ? 1.0 : 0.01) << "azimuth/altitude " << k << ", " << lugar;
    }
}

// These fixed days include a far-northern midsummer and midwinter, an equator equinox, and Madrid
// days. They exercise days whose Sun stays up or down.
TEST(EscaneoRapido, IgualAlEscaneoPlanoEnDiasConocidos) {
    CompararDia(2024, 6, 21, 2, 40.4168, -3.7038, false);
    CompararDia(2024, 6, 21, 2, 69.65, 18.96, false);
    CompararDia(2024, 12, 21, 1, 69.65, 18.96, false);
    CompararDia(2024, 3, 20, 0, 0, 0, false);
    CompararDia(2024, 2, 22, 1, 40.4168, -3.7038, false);
    CompararDia(2024, 3, 22, 1, 40.4168, -3.7038, false);
    CompararDia(2024, 6, 19, 2, 40.4168, -3.7038, false);
}

TEST(EscaneoRapido, IgualAlEscaneoPlanoEnMuchosLugaresYDias) {
    // The fixed seed gives the same 150 place-days on every run. Latitudes stop at ±72°.
    std::mt19937_64 azar(20240621);
    std::uniform_real_distribution<double> lat(-72, 72), lon(-180, 180), hora(-12, 14);
    std::uniform_int_distribution<int> anio(1950, 2100), mes(1, 12), dia(1, 28);
    for (int n = 0; n < 150; ++n) {
        const double la = lat(azar), lo = lon(azar);
        // Example: 5.6 h → round(22.4) / 4 = 5.5 h.
        const double tz = std::round(hora(azar) * 4) / 4;  // offsets in quarter hours
        CompararDia(anio(azar), mes(azar), dia(azar), tz, la, lo, false);
        // This stops after a presence mismatch instead of piling up failures.
        if (HasFatalFailure()) return;
    }
}

// TearDown clears the terrain horizon even when a test fails, so later tests do not inherit it.
class EscaneoRapidoHorizonte : public ::testing::Test {
protected:
    void TearDown() override { EstablecerFuenteHorizonte(nullptr); }
};

TEST_F(EscaneoRapidoHorizonte, IgualAlEscaneoPlanoConHorizonte) {
    // A terrain horizon that rises and falls with the azimuth, up to 3 degrees.
    EstablecerFuenteHorizonte([](double az) { return 1.5 + 1.5 * std::sin(3 * az * GRAD_A_RAD); });
    // The offset is fixed at 1 h and the horizon flag is on, so both calculations read the terrain
    // function.
    std::mt19937_64 azar(7);
    std::uniform_real_distribution<double> lat(-60, 60), lon(-180, 180);
    std::uniform_int_distribution<int> anio(1990, 2060), mes(1, 12), dia(1, 28);
    for (int n = 0; n < 40; ++n) {
        CompararDia(anio(azar), mes(azar), dia(azar), 1, lat(azar), lon(azar), true);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
