// Pieces of modAstro shared between its source files; not part of the public interface.
#pragma once

#include <cmath>
#include <memory>

namespace modAstro::interno {

// A point of the unit circle: cos and sin of one angle.
struct Giro {
    double c = 1.0;
    double s = 0.0;
};

inline Giro Componer(Giro a, Giro b) { return {a.c * b.c - a.s * b.s, a.s * b.c + a.c * b.s}; }

inline Giro GiroDe(double angulo) { return {std::cos(angulo), std::sin(angulo)}; }

// The point of an angle of at most 0.15 rad (8.6 degrees) from its Taylor series, exact in
// doubles there (the first term left out is below 1e-20); larger angles go to the library.
inline Giro GiroPequeno(double x) {
    if (!(std::fabs(x) <= 0.15)) return GiroDe(x);
    const double x2 = x * x;
    if (std::fabs(x) < 1e-4) return {1 - x2 / 2, x * (1 - x2 / 6)};  // next terms below 1e-17
    const double s =
        x * (1 + x2 * (-1.0 / 6 + x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 * (1.0 / 362880 + x2 * (-1.0 / 39916800))))));
    const double c = 1 + x2 * (-0.5 + x2 * (1.0 / 24 + x2 * (-1.0 / 720 + x2 * (1.0 / 40320 + x2 * (-1.0 / 3628800 +
                                                                                           x2 * (1.0 / 479001600))))));
    return {c, s};
}

// The Moon's geocentric ecliptic position of date (mean equinox, no nutation).
struct LunaEcliptica {
    double T;           // Julian centuries since J2000
    double lambdaGrad;  // longitude, degrees (wrapped L' plus the periodic sum, not wrapped again)
    double betaGrad;    // latitude, degrees
    double distKm;      // Earth-Moon centre distance, km
    double sumaL;       // periodic sums, millionths of a degree and metres
    double sumaB;
    double sumaR;
};

LunaEcliptica LunaEclipticaDe(double jd);

// Mean obliquity used with the Moon, radians.
double OblicuidadLunaRad(double T);

// Geocentric equatorial unit vector of the Moon (x towards the equinox) and its distance, km.
void VectorLuna(double jd, double v[3], double& distKm);

// The Moon along the instants jd0, jd0 + paso, jd0 + 2 paso, ...: each call of Siguiente gives the
// next instant's VectorLuna. The series' terms are turned by a fixed step from one instant to the
// next (angle-sum recurrences), which costs a fraction of a fresh position.
class RejillaLuna {
public:
    RejillaLuna(double jd0, double paso);
    ~RejillaLuna();
    RejillaLuna(const RejillaLuna&) = delete;
    RejillaLuna& operator=(const RejillaLuna&) = delete;
    void Siguiente(double v[3], double& distKm);

private:
    struct Estado;
    double jd0_, paso_;
    int i_;
    std::unique_ptr<Estado> e_;
};

// Earth equatorial radius used for the Moon's parallax, km, and the polar-to-equatorial axis ratio.
inline constexpr double RADIO_TIERRA_KM = 6378.14;
inline constexpr double RAZON_EJES_TIERRA = 0.99664719;

// Greenwich mean sidereal time in degrees, not wrapped (Meeus 12.4).
double SidereoGrados(double jd);

}  // namespace modAstro::interno
