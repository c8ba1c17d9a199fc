// The Sun, sidereal time, horizontal coordinates and the real-horizon hook of modAstro.
#include <cmath>
#include <utility>

#include "engine/modAstro.h"
#include "engine/modAstroInterno.h"

namespace modAstro {

namespace {

// A function-local static is built on first use, so setting or reading the hook never depends on
// the order in which globals are initialised.
FuenteHorizonte& fuenteHorizonte() {
    static FuenteHorizonte fuente;  // the one hook the map subsystem sets
    return fuente;
}

}  // namespace

namespace interno {
// Callers wrap this to [0, 360) themselves before turning it into radians.
double SidereoGrados(double jd) {
    const double t = SiglosJ2000(jd);
    return 280.46061837 + 360.98564736629 * (jd - JD_J2000) + t * t * (0.000387933 - t / 38710000.0);
}
}  // namespace interno

using interno::SidereoGrados;

// Moving in an empty callable removes the hook, since AlturaHorizonte tests it before calling.
void EstablecerFuenteHorizonte(FuenteHorizonte fuente) { fuenteHorizonte() = std::move(fuente); }

double AlturaHorizonte(double azGrados) {
    const FuenteHorizonte& fuente = fuenteHorizonte();
    // Without a hook, the horizon is flat at 0 degrees in every azimuth.
    return fuente ? fuente(azGrados) : 0.0;
}

namespace interno {
SolEcliptica SolEclipticaDe(double jd) {
    // Meeus, Astronomical Algorithms, chapter 25, low accuracy; degrees until the last step.
    const double t = SiglosJ2000(jd);
    const double l0 = Normalizar360(280.46646 + 36000.76983 * t + 0.0003032 * t * t);
    const double m = Normalizar360(357.52911 + 35999.05029 * t - 0.0001537 * t * t);
    const double e = 0.016708634 - 0.000042037 * t - 0.0000001267 * t * t;
    const double mr = m * GRAD_A_RAD;
    const double c = (1.914602 - 0.004817 * t - 0.000014 * t * t) * std::sin(mr)
                     + (0.019993 - 0.000101 * t) * std::sin(2 * mr) + 0.000289 * std::sin(3 * mr);
    const double longitudVerdadera = l0 + c;
    const double v = m + c;
    SolEcliptica r;
    // Radius vector from the eccentricity and the true anomaly v = m + c.
    r.distUA = 1.000001018 * (1 - e * e) / (1 + e * std::cos(v * GRAD_A_RAD));
    const double omega = (125.04 - 1934.136 * t) * GRAD_A_RAD;
    // Apparent longitude: the true longitude less aberration (0.00569 degrees) and a nutation term
    // in the Moon's node omega.
    r.lambdaRad = (longitudVerdadera - 0.00569 - 0.00478 * std::sin(omega)) * GRAD_A_RAD;
    const double eps0 = 23.0 + (26.0 + (21.448 - (46.815 + (0.00059 - 0.001813 * t) * t) * t) / 60.0) / 60.0;
    // Mean obliquity from the arcsecond polynomial, corrected by the nutation term in omega.
    r.epsRad = (eps0 + 0.00256 * std::cos(omega)) * GRAD_A_RAD;
    return r;
}
}  // namespace interno

void PosicionSol(double jd, double& ra, double& dec, double& distUA, double& gmst) {
    const interno::SolEcliptica s = interno::SolEclipticaDe(jd);
    distUA = s.distUA;
    // The Sun's ecliptic latitude is taken as zero, so only longitude and obliquity enter.
    ra = Atan2(std::sin(s.lambdaRad) * std::cos(s.epsRad), std::cos(s.lambdaRad));
    dec = ArcoSeno(std::sin(s.epsRad) * std::sin(s.lambdaRad));
    // Sidereal time of the jd passed in; PosicionesSolLuna overwrites it with the value for
    // universal time.
    gmst = Normalizar360(SidereoGrados(jd)) * GRAD_A_RAD;
}

double TiempoSidereoGreenwich(double jd) {
    return Normalizar2Pi(Normalizar360(SidereoGrados(jd)) * GRAD_A_RAD);
}

void EcuatorialAHorizontal(double ra, double dec, double gmst, double lat, double lon,
                           double& az, double& alt) {
    // Local hour angle in radians: east longitude plus Greenwich sidereal time, minus right
    // ascension.
    const double h = lon * GRAD_A_RAD + gmst - ra;
    const double phi = lat * GRAD_A_RAD;
    alt = ArcoSeno(std::cos(h) * std::cos(dec) * std::cos(phi) + std::sin(dec) * std::sin(phi)) * RAD_A_GRAD;
    // The formula's azimuth counts from the south; adding PI counts it from the north.
    az = Normalizar360((Atan2(std::sin(h), std::cos(h) * std::sin(phi) - std::tan(dec) * std::cos(phi)) + PI)
                       * RAD_A_GRAD);
}

// Body 0 is the Sun; any other value takes the topocentric Moon.
void AltAzCuerpo(double jd, double lat, double lon, int cuerpo, double& alt, double& az) {
    double ra, dec, gmst;
    if (cuerpo == 0) {
        double dist;
        PosicionSol(jd, ra, dec, dist, gmst);
    } else {
        // The Moon takes only the sidereal time of PosicionSol, computed here on its own.
        gmst = Normalizar360(SidereoGrados(jd)) * GRAD_A_RAD;
        double semidiametro;
        PosicionLunaTopocentrica(jd, lat, lon, gmst, ra, dec, semidiametro);
    }
    EcuatorialAHorizontal(ra, dec, gmst, lat, lon, az, alt);
}

void PuntoSubsolar(double jd, double& lat, double& lon) {
    double ra, dec, dist, gmst;
    PosicionSol(jd, ra, dec, dist, gmst);
    lat = dec * RAD_A_GRAD;
    // Subsolar longitude is right ascension minus Greenwich sidereal time, wrapped to [-180, 180].
    // For example, ra 30 and gmst 350 give -320, then 40 after wrapping.
    double x = (ra - gmst) * RAD_A_GRAD;
    x -= std::floor(x / 360.0) * 360.0;
    if (x > 180) x -= 360;
    if (x < -180) x += 360;
    lon = x;
}

void GalacticaAEcuatorial(double l, double b, double& ra, double& dec) {
    // Rows of the J2000 equatorial-to-galactic rotation; its transpose turns galactic into equatorial.
    static constexpr double R[3][3] = {
        {-0.054875560416, -0.873437090235, -0.483835015882},
        {0.494109427875, -0.444829630703, 0.746982244497},
        {-0.867666149206, -0.198076373427, 0.455983776175},
    };
    const double lr = l * GRAD_A_RAD;
    const double br = b * GRAD_A_RAD;
    const double g[3] = {std::cos(br) * std::cos(lr), std::cos(br) * std::sin(lr), std::sin(br)};
    double e[3];
    // Multiplying by the transpose: each equatorial component j sums R[i][j] times galactic
    // component i.
    for (int j = 0; j < 3; ++j) e[j] = R[0][j] * g[0] + R[1][j] * g[1] + R[2][j] * g[2];
    ra = Normalizar2Pi(Atan2(e[1], e[0]));
    // The rotated vector stays a unit vector, so its z component is the sine of the declination.
    dec = ArcoSeno(e[2]);
}

}  // namespace modAstro
