// Positions of the Sun and the Moon, sidereal time, horizontal coordinates and the Moon's phase,
// against the worked examples of Meeus (Astronomical Algorithms) and our own printed values.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/modAstro.h"

using namespace modAstro;

namespace {

constexpr double JD_1992_OCT_13 = 2448908.5;  // Meeus example 25.a
constexpr double JD_1992_ABR_12 = 2448724.5;  // Meeus examples 47.a and 48.a
constexpr double MADRID_LAT = 40.4168, MADRID_LON = -3.7038;

double Grados(double rad) { return rad * RAD_A_GRAD; }

TEST(Sol, EjemploMeeus25a) {
    double ra, dec, dist, gmst;
    PosicionSol(JD_1992_OCT_13, ra, dec, dist, gmst);
    EXPECT_NEAR(Grados(ra), -161.61917, 0.000005);  // kept in (-180, 180]: 198.38083 - 360
    EXPECT_NEAR(Grados(dec), -7.78507, 0.000005);
    EXPECT_NEAR(dist, 0.99766, 0.000005);
    EXPECT_NEAR(gmst, TiempoSidereoGreenwich(JD_1992_OCT_13), 1e-12);
}

TEST(Sol, TiempoSidereoEjemplosMeeus12) {
    EXPECT_NEAR(Grados(TiempoSidereoGreenwich(2446895.5)), 197.693195, 0.0000005);
    EXPECT_NEAR(Grados(TiempoSidereoGreenwich(2446895.5 + (19 + 21.0 / 60) / 24)), 128.737873, 0.0000005);
    for (double jd : {2451545.0, 2460000.25, 2415020.0, 2488069.5}) {
        const double g = TiempoSidereoGreenwich(jd);
        EXPECT_GE(g, 0.0);
        EXPECT_LT(g, DOS_PI);
    }
}

TEST(Horizontales, AzimutDesdeElNorte) {
    double az, alt;
    // On the meridian south of the zenith: hour angle 0 at latitude 40, declination 10.
    EcuatorialAHorizontal(1.0, 10 * GRAD_A_RAD, 1.0, 40, 0, az, alt);
    EXPECT_NEAR(az, 180, 1e-9);
    EXPECT_NEAR(alt, 60, 1e-9);
    // On the eastern horizon at the equator: hour angle -90 degrees, declination 0.
    EcuatorialAHorizontal(PI / 2, 0, 0, 0, 0, az, alt);
    EXPECT_NEAR(az, 90, 1e-9);
    EXPECT_NEAR(alt, 0, 1e-9);
    // West: hour angle +90 degrees.
    EcuatorialAHorizontal(0, 0, PI / 2, 0, 0, az, alt);
    EXPECT_NEAR(az, 270, 1e-9);
}

TEST(Horizontales, SolEnMadrid) {
    double alt, az;
    AltAzCuerpo(DiaJuliano(2024, 6, 21, 10.0 / 24), MADRID_LAT, MADRID_LON, 0, alt, az);
    EXPECT_NEAR(az, 110.16, 0.005);
    EXPECT_NEAR(alt, 56.69, 0.005);
}

TEST(Horizontales, CualquierCuerpoDistintoDeCeroEsLaLuna) {
    const double jd = DiaJuliano(2024, 6, 21, 0.4);
    double altMenosUno, azMenosUno, alt5, az5, altSol, azSol;
    AltAzCuerpo(jd, MADRID_LAT, MADRID_LON, -1, altMenosUno, azMenosUno);
    AltAzCuerpo(jd, MADRID_LAT, MADRID_LON, 5, alt5, az5);
    AltAzCuerpo(jd, MADRID_LAT, MADRID_LON, 0, altSol, azSol);
    EXPECT_EQ(alt5, altMenosUno);
    EXPECT_EQ(az5, azMenosUno);
    EXPECT_GT(std::fabs(alt5 - altSol), 1.0);
}

TEST(Horizontales, PuntoSubsolarEnElEquinoccio) {
    double lat, lon;
    PuntoSubsolar(DiaJuliano(2024, 3, 20, (3 + 6.0 / 60) / 24), lat, lon);
    EXPECT_NEAR(lat, 0.0005, 0.00005);
    EXPECT_NEAR(lon, 135.36, 0.005);
    for (double f = 0; f < 1; f += 0.0625) {  // longitude always in (-180, 180]
        PuntoSubsolar(2460000.5 + f, lat, lon);
        EXPECT_GT(lon, -180.0);
        EXPECT_LE(lon, 180.0);
    }
}

TEST(Luna, EjemploMeeus47a) {
    double ra, dec, dist;
    PosicionLuna(JD_1992_ABR_12, ra, dec, dist);
    EXPECT_NEAR(Grados(ra), 134.68386, 0.000005);
    EXPECT_NEAR(Grados(dec), 13.76941, 0.000005);
    EXPECT_NEAR(dist, 368409.68, 0.005);
}

// The sums of the printed example, rebuilt row by row with the public term routines; the fast
// evaluation inside PosicionLuna must give the same position.
TEST(Luna, SumasPorFilasCoincidenConElEjemplo) {
    const double T = SiglosJ2000(JD_1992_ABR_12);
    const double D = Normalizar360(297.8501921 + 445267.1114034 * T) * GRAD_A_RAD;
    const double M = Normalizar360(357.5291092 + 35999.0502909 * T) * GRAD_A_RAD;
    const double Mp = Normalizar360(134.9633964 + 477198.8675055 * T) * GRAD_A_RAD;
    const double F = Normalizar360(93.272095 + 483202.0175233 * T) * GRAD_A_RAD;
    const double E = 1 - 0.002516 * T - 0.0000074 * T * T;
    double sl = 0, sr = 0, sb = 0;
    for (const FilaLunaLR& f : TablaLunaLR()) SumarTerminoLunaLR(sl, sr, D, M, Mp, F, E, f.D, f.M, f.Mp, f.F, f.CoefL, f.CoefR);
    for (const FilaLunaB& f : TablaLunaB()) SumarTerminoLunaB(sb, D, M, Mp, F, E, f.D, f.M, f.Mp, f.F, f.CoefB);
    const double lp = Normalizar360(218.3164477 + 481267.88123421 * T);
    const double a1 = (119.75 + 131.849 * T) * GRAD_A_RAD, a2 = (53.09 + 479264.29 * T) * GRAD_A_RAD;
    const double a3 = (313.45 + 481266.484 * T) * GRAD_A_RAD, lpr = lp * GRAD_A_RAD;
    sl += 3958 * std::sin(a1) + 1962 * std::sin(lpr - F) + 318 * std::sin(a2);
    sb += -2235 * std::sin(lpr) + 382 * std::sin(a3) + 175 * std::sin(a1 - F) + 175 * std::sin(a1 + F)
          + 127 * std::sin(lpr - Mp) - 115 * std::sin(lpr + Mp);
    EXPECT_NEAR(sl, -1127535, 0.5);
    EXPECT_NEAR(sb, -3229127, 0.5);
    EXPECT_NEAR(sr, -16590880, 0.5);
    EXPECT_NEAR(lp + sl / 1e6, 133.16266, 0.000005);
    EXPECT_NEAR(sb / 1e6, -3.22913, 0.000005);

    // The same longitude, latitude and distance through PosicionLuna.
    const double eps = (23.4392911 - 0.0130042 * T) * GRAD_A_RAD;
    const double lam = (lp + sl / 1e6) * GRAD_A_RAD, bet = sb / 1e6 * GRAD_A_RAD;
    double ra, dec, dist;
    PosicionLuna(JD_1992_ABR_12, ra, dec, dist);
    EXPECT_NEAR(ra, Normalizar2Pi(Atan2(std::sin(lam) * std::cos(eps) - std::tan(bet) * std::sin(eps), std::cos(lam))), 1e-12);
    EXPECT_NEAR(dec, ArcoSeno(std::sin(bet) * std::cos(eps) + std::cos(bet) * std::sin(eps) * std::sin(lam)), 1e-12);
    EXPECT_NEAR(dist, 385000.56 + sr / 1000, 1e-7);
}

TEST(Luna, PotenciaE) {
    const double E = 0.9993;
    EXPECT_EQ(PotenciaE(E, 0), 1.0);
    EXPECT_EQ(PotenciaE(E, 1), E);
    EXPECT_EQ(PotenciaE(E, -1), E);
    EXPECT_EQ(PotenciaE(E, 2), E * E);
    EXPECT_EQ(PotenciaE(E, -2), E * E);
}

TEST(Luna, LatitudRapidaSigueALaSerieCompleta) {
    // Eight terms leave out at most a few hundredths of a degree of the full latitude.
    for (double jd = 2451545.0; jd < 2451545.0 + 60; jd += 1.7) {
        const double T = SiglosJ2000(jd);
        const double eps = (23.4392911 - 0.0130042 * T) * GRAD_A_RAD;
        double ra, dec, dist;
        PosicionLuna(jd, ra, dec, dist);
        const double beta = std::asin(std::sin(dec) * std::cos(eps) - std::cos(dec) * std::sin(eps) * std::sin(ra));
        EXPECT_NEAR(LatitudEclipticaLuna(jd), Grados(beta), 0.05) << jd;
    }
    // At the example's instant the eight terms give the first rows' share of -3.229 degrees.
    EXPECT_NEAR(LatitudEclipticaLuna(JD_1992_ABR_12), -3.229, 0.03);
}

TEST(Luna, TopocentricaEnMadrid) {
    double ra, dec, dist, gmst, sd;
    PosicionSol(JD_1992_ABR_12, ra, dec, dist, gmst);
    PosicionLunaTopocentrica(JD_1992_ABR_12, MADRID_LAT, MADRID_LON, gmst, ra, dec, sd);
    EXPECT_NEAR(Grados(ra), 133.99163, 0.000005);
    EXPECT_NEAR(Grados(dec), 13.22683, 0.000005);
    EXPECT_NEAR(sd, 0.27252, 0.000005);
}

// Called with universal time, the positions are those of dynamical time (the program takes
// TT - UT = 69 s) and the sidereal time that of universal time. The worked examples are given
// at 0h TD; 69 s of the Moon's motion is about 0.01 degrees, of the Sun's 0.0008 degrees in
// right ascension, of sidereal time 0.29 degrees, so each slip would show.
TEST(Luna, PosicionesSolLunaSeparaTiempoDinamico) {
    const double deltaT = 69.0 / 86400;  // days
    double sra, sdec, sdist, gmst, lra, ldec, ldist;
    PosicionesSolLuna(JD_1992_ABR_12 - deltaT, sra, sdec, sdist, gmst, lra, ldec, ldist);
    EXPECT_NEAR(Grados(lra), 134.68386, 0.00005);
    EXPECT_NEAR(Grados(ldec), 13.76941, 0.00005);
    EXPECT_NEAR(ldist, 368409.68, 0.05);

    PosicionesSolLuna(JD_1992_OCT_13 - deltaT, sra, sdec, sdist, gmst, lra, ldec, ldist);
    EXPECT_NEAR(Grados(sra), -161.61917, 0.00005);
    EXPECT_NEAR(Grados(sdec), -7.78507, 0.00005);
    EXPECT_NEAR(sdist, 0.99766, 0.000005);

    // 1987 April 10, 0h UT: 13h 10m 46.3668s.
    PosicionesSolLuna(2446895.5, sra, sdec, sdist, gmst, lra, ldec, ldist);
    EXPECT_NEAR(Grados(gmst), 197.693195, 0.0000005);
}

TEST(FaseLuna, EjemplosPublicados) {
    struct Caso {
        const char* nombre;
        double jd, ciclo, tolCiclo, iluminada, tolIlum;
    };
    auto jd = [](int a, int m, int d, int h, int mi) { return DiaJuliano(a, m, d, (h + mi / 60.0) / 24); };
    const Caso casos[] = {
        {"1992-04-12 0h", JD_1992_ABR_12, 0.3078, 0.00005, 0.6785, 0.00005},
        {"llena 2024-06-22", jd(2024, 6, 22, 1, 8), 0.49997, 0.000005, 0.99817, 0.000005},
        {"nueva 2024-07-05", jd(2024, 7, 5, 22, 57), 0.99996, 0.000005, 0.0019, 0.00005},
        {"creciente 2024-06-14", jd(2024, 6, 14, 5, 18), 0.24997, 0.000005, 0.5012, 0.00005},
        {"menguante 2024-06-28", jd(2024, 6, 28, 21, 53), 0.74995, 0.000005, 0.5014, 0.00005},
    };
    for (const Caso& c : casos) {
        double ciclo, ilum, dist;
        FaseLuna(c.jd, ciclo, ilum, dist);
        EXPECT_NEAR(ciclo, c.ciclo, c.tolCiclo) << c.nombre;
        EXPECT_NEAR(ilum, c.iluminada, c.tolIlum) << c.nombre;
    }
    double ciclo, ilum, dist;
    FaseLuna(JD_1992_ABR_12, ciclo, ilum, dist);
    EXPECT_NEAR(dist, 368409.68, 0.005);
}

TEST(FaseLuna, CicloCreceYVuelveACeroEnLuna_nueva) {
    // Across the new moon of 2024-07-05 the fraction drops from just below 1 to just above 0.
    const double nueva = DiaJuliano(2024, 7, 5, (22 + 57.0 / 60) / 24);
    double antes, despues, ilum, dist;
    FaseLuna(nueva - 0.01, antes, ilum, dist);
    FaseLuna(nueva + 0.05, despues, ilum, dist);
    EXPECT_GT(antes, 0.99);
    EXPECT_LT(antes, 1.0);
    EXPECT_LT(despues, 0.01);
    EXPECT_GE(despues, 0.0);
}

// Each column of the lunar tables against sums taken from the printed tables: the plain sum and
// the sum weighted by the row number (1 to 60), which also catches two rows swapped.
TEST(TablasLuna, SumasDeCadaColumna) {
    const auto lr = TablaLunaLR();
    const auto b = TablaLunaB();
    ASSERT_EQ(lr.size(), 60u);
    ASSERT_EQ(b.size(), 60u);
    auto sumas = [](auto tabla, auto columna) {
        double s = 0, w = 0;
        for (std::size_t i = 0; i < tabla.size(); ++i) {
            s += columna(tabla[i]);
            w += static_cast<double>(i + 1) * columna(tabla[i]);
        }
        return std::pair{s, w};
    };
    using FLR = const FilaLunaLR&;
    using FB = const FilaLunaB&;
    EXPECT_EQ(sumas(lr, [](FLR f) { return double(f.D); }), (std::pair{97.0, 3245.0}));
    EXPECT_EQ(sumas(lr, [](FLR f) { return double(f.M); }), (std::pair{8.0, 321.0}));
    EXPECT_EQ(sumas(lr, [](FLR f) { return double(f.Mp); }), (std::pair{-2.0, -39.0}));
    EXPECT_EQ(sumas(lr, [](FLR f) { return double(f.F); }), (std::pair{-4.0, -298.0}));
    EXPECT_EQ(sumas(lr, [](FLR f) { return f.CoefL; }), (std::pair{8279751.0, 11179311.0}));
    EXPECT_EQ(sumas(lr, [](FLR f) { return f.CoefR; }), (std::pair{-28257908.0, -40734001.0}));
    EXPECT_EQ(sumas(b, [](FB f) { return double(f.D); }), (std::pair{95.0, 3258.0}));
    EXPECT_EQ(sumas(b, [](FB f) { return double(f.M); }), (std::pair{2.0, 12.0}));
    EXPECT_EQ(sumas(b, [](FB f) { return double(f.Mp); }), (std::pair{3.0, -1.0}));
    EXPECT_EQ(sumas(b, [](FB f) { return double(f.F); }), (std::pair{-6.0, -298.0}));
    EXPECT_EQ(sumas(b, [](FB f) { return f.CoefB; }), (std::pair{6044003.0, 8505427.0}));
    // The leading term of each series, the largest of the lunar theory.
    EXPECT_EQ(lr[0].CoefL, 6288774);
    EXPECT_EQ(lr[0].CoefR, -20905355);
    EXPECT_EQ(b[0].F, 1);
    EXPECT_EQ(b[0].CoefB, 5128122);
}

}  // namespace
