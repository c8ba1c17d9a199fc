// Pieces of modAstro shared between its source files; not part of the public interface.
#pragma once

namespace modAstro::interno {

// A point of the unit circle: cos and sin of one angle.
struct Giro {
    double c = 1.0;
    double s = 0.0;
};

inline Giro Componer(Giro a, Giro b) { return {a.c * b.c - a.s * b.s, a.s * b.c + a.c * b.s}; }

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

// Earth equatorial radius used for the Moon's parallax, km, and the polar-to-equatorial axis ratio.
inline constexpr double RADIO_TIERRA_KM = 6378.14;
inline constexpr double RAZON_EJES_TIERRA = 0.99664719;

// Greenwich mean sidereal time in degrees, not wrapped (Meeus 12.4).
double SidereoGrados(double jd);

}  // namespace modAstro::interno
