// The day record interpolates the Sun's and the Moon's geocentric places over the local day from a
// few nodes. These tests hold the interpolants to the full theories (PosicionSol, PosicionLuna) at
// many instants of many days, far inside what would move an event by a second: one second moves
// the Moon's hour angle by about 0.004 degree, and the interpolants stay within 2e-8 degree. What
// is left of their error is the rounding of the Julian days of their nodes (up to 2.3e-10 day, in
// which the Moon moves by up to 3.5e-9 degree and 2e-6 km), which the full theories carry too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/modAstro.h"
#include "engine/modAstroInterno.h"

using namespace modAstro;

namespace {

constexpr double MAX_ERROR_DIRECCION_GRADOS = 2e-8;
constexpr double MAX_ERROR_DISTANCIA_KM = 1e-5;
constexpr double MAX_ERROR_NORMA_SOL = 1e-12;  // the Sun's interpolated vector stays a unit vector

// The angle in degrees between the direction (ra, dec) and the vector v.
double AnguloEntre(double ra, double dec, const double (&v)[3]) {
    const double u[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
    const double cruz[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double seno = std::sqrt(cruz[0] * cruz[0] + cruz[1] * cruz[1] + cruz[2] * cruz[2]);
    return std::atan2(seno, u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) * RAD_A_GRAD;
}

double Norma(const double (&v)[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Instants of the local day to check: the ends, the scan's grid points and points between them.
std::vector<double> InstantesDelDia() {
    std::vector<double> t;
    for (int i = 0; i <= MUESTRAS_DIA; i += 7) t.push_back(static_cast<double>(i) / MUESTRAS_DIA);
    for (int i = 0; i < 97; ++i) t.push_back((i + 0.37) / 97);
    t.push_back(1.0);
    return t;
}

struct ErroresDia {
    double solDireccion = 0, solNorma = 0, lunaDireccion = 0, lunaDistanciaKm = 0;
};

ErroresDia ErroresEn(double jd0) {
    ErroresDia e;
    const interno::SolDelDia sol = interno::SolDelDiaDesde(jd0);
    const interno::LunaDelDia luna = interno::LunaDelDiaDesde(jd0);
    for (double instante : InstantesDelDia()) {
        // The theories are evaluated at jd0 + t rounded to a double, a step of some 40 microseconds
        // in which the Moon moves by 6e-9 degree; the interpolants are evaluated at that same instant.
        const double jd = jd0 + instante, t = jd - jd0;
        double ra, dec, distUA, gmst, distKm, v[3], p[3];
        PosicionSol(jd, ra, dec, distUA, gmst);
        sol.En(t, v);
        e.solDireccion = std::max(e.solDireccion, AnguloEntre(ra, dec, v));
        e.solNorma = std::max(e.solNorma, std::fabs(Norma(v) - 1));
        PosicionLuna(jd, ra, dec, distKm);
        luna.En(t, p);
        e.lunaDireccion = std::max(e.lunaDireccion, AnguloEntre(ra, dec, p));
        e.lunaDistanciaKm = std::max(e.lunaDistanciaKm, std::fabs(Norma(p) * RADIO_TIERRA_ECUATORIAL_KM - distKm));
    }
    return e;
}

TEST(InterpolacionDia, SolYLunaSiguenALasTeoriasCompletas) {
    std::mt19937_64 azar(1234);
    std::uniform_real_distribution<double> jd(DiaJuliano(1950, 1, 1, 0), DiaJuliano(2100, 12, 31, 0));
    std::uniform_real_distribution<double> tz(-12, 14);
    ErroresDia peor;
    for (int n = 0; n < 400; ++n) {
        const double jd0 = std::floor(jd(azar)) + 0.5 - tz(azar) / 24;  // a local midnight
        const ErroresDia e = ErroresEn(jd0);
        EXPECT_LE(e.solDireccion, MAX_ERROR_DIRECCION_GRADOS) << "jd0 " << jd0;
        EXPECT_LE(e.solNorma, MAX_ERROR_NORMA_SOL) << "jd0 " << jd0;
        EXPECT_LE(e.lunaDireccion, MAX_ERROR_DIRECCION_GRADOS) << "jd0 " << jd0;
        EXPECT_LE(e.lunaDistanciaKm, MAX_ERROR_DISTANCIA_KM) << "jd0 " << jd0;
        peor.solDireccion = std::max(peor.solDireccion, e.solDireccion);
        peor.solNorma = std::max(peor.solNorma, e.solNorma);
        peor.lunaDireccion = std::max(peor.lunaDireccion, e.lunaDireccion);
        peor.lunaDistanciaKm = std::max(peor.lunaDistanciaKm, e.lunaDistanciaKm);
    }
    std::printf("largest errors: Sun %.3g deg (norm %.3g), Moon %.3g deg, %.3g km\n", peor.solDireccion,
                peor.solNorma, peor.lunaDireccion, peor.lunaDistanciaKm);
}

}  // namespace

// The sampled positions of a span agree with AltAzCuerpo at every sample, over spans shorter and
// longer than a day, for both bodies, at several latitudes (the azimuth measured as arc along the
// altitude's parallel, which stays meaningful near the zenith).
TEST(MuestrasDeUnTramo, IgualesAAltAzCuerpo) {
    struct Caso { double jdInicio, jdFin; int n; double lat, lon; };
    const Caso casos[] = {
        {2461041.458333, 2461042.458333, 288, 40.4168, -3.7038},  // one day at Madrid
        {2461127.416667, 2461128.458333, 300, 40.4168, -3.7038},  // 25 hours
        {2455000.2, 2455000.9, 77, -33.9, 151.2},                 // part of a day, southern
        {2470000.5, 2470003.5, 50, 69.6, 18.9},                   // three days, far north
    };
    for (const Caso& c : casos)
        for (int cuerpo : {0, -1}) {
            std::vector<double> alt(c.n + 1), az(c.n + 1);
            AltAzCuerpoMuestras(c.jdInicio, c.jdFin, c.n, c.lat, c.lon, cuerpo, alt, az);
            for (int i = 0; i <= c.n; ++i) {
                double a, z;
                AltAzCuerpo(c.jdInicio + i * (c.jdFin - c.jdInicio) / c.n, c.lat, c.lon, cuerpo, a, z);
                double dz = std::fmod(az[i] - z + 540.0, 360.0) - 180.0;
                EXPECT_NEAR(alt[i], a, 1e-6) << "body " << cuerpo << " sample " << i << " from " << c.jdInicio;
                EXPECT_NEAR(dz * std::cos(a * GRAD_A_RAD), 0, 1e-6)
                    << "body " << cuerpo << " sample " << i << " from " << c.jdInicio;
            }
        }
}

// Nothing is written for an empty or non-finite span.
TEST(MuestrasDeUnTramo, SinMuestrasNoEscribe) {
    std::vector<double> alt(3, 7.0), az(3, 7.0);
    AltAzCuerpoMuestras(2461041.5, 2461042.5, 0, 40, -3, 0, alt, az);
    AltAzCuerpoMuestras(NAN, 2461042.5, 2, 40, -3, 0, alt, az);
    AltAzCuerpoMuestras(2461041.5, 2461042.5, 5, 40, -3, 0, alt, az);  // arrays too short
    EXPECT_EQ(alt, std::vector<double>(3, 7.0));
    EXPECT_EQ(az, std::vector<double>(3, 7.0));
}
