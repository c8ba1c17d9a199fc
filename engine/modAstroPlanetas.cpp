// Planet positions of modAstro: approximate Keplerian elements of the Jet Propulsion Laboratory
// ("Keplerian Elements for Approximate Positions of the Major Planets", table 1, 1800-2050 AD,
// mean ecliptic and equinox of J2000).
#include <cmath>

#include "engine/modAstro.h"

namespace modAstro {

namespace {

// Fixed J2000 obliquity that PosicionPlaneta uses to turn the ecliptic difference vector about the
// x axis into equatorial coordinates.
constexpr double OBLICUIDAD_J2000_RAD = 0.40909261029685656;  // 23.43928 degrees
// Kepler's equation stops after twelve Newton steps or sooner, once a step falls below the
// tolerance in degrees.
constexpr int ITERACIONES_KEPLER = 12;
constexpr double TOLERANCIA_KEPLER_GRADOS = 0.0000001;

// Each element is valor + tasa * T (T in Julian centuries since J2000); a in AU, angles in degrees.
struct Elemento {
    double valor, tasa;
};
struct ElementosPlaneta {
    Elemento a, e, I, L, varpi, nodo;
};

// Index 0, the Earth-Moon barycentre, stands for the observer in PosicionPlaneta; indices 1 to 5
// are the planets, in the order of the row labels.
const ElementosPlaneta ELEMENTOS[6] = {
    // Earth-Moon barycentre
    {{1.00000261, 0.00000562}, {0.01671123, -0.00004392}, {-0.00001531, -0.01294668},
     {100.46457166, 35999.37244981}, {102.93768193, 0.32327364}, {0.0, 0.0}},
    // Mercury
    {{0.38709927, 0.00000037}, {0.20563593, 0.00001906}, {7.00497902, -0.00594749},
     {252.25032350, 149472.67411175}, {77.45779628, 0.16047689}, {48.33076593, -0.12534081}},
    // Venus
    {{0.72333566, 0.00000390}, {0.00677672, -0.00004107}, {3.39467605, -0.00078890},
     {181.97909950, 58517.81538729}, {131.60246718, 0.00268329}, {76.67984255, -0.27769418}},
    // Mars
    {{1.52371034, 0.00001847}, {0.09339410, 0.00007882}, {1.84969142, -0.00813131},
     {-4.55343205, 19140.30268499}, {-23.94362959, 0.44441088}, {49.55953891, -0.29257343}},
    // Jupiter
    {{5.20288700, -0.00011607}, {0.04838624, -0.00013253}, {1.30439695, -0.00183714},
     {34.39644051, 3034.74612775}, {14.72847983, 0.21252668}, {100.47390909, 0.20469106}},
    // Saturn
    {{9.53667594, -0.00125060}, {0.05386179, -0.00050991}, {2.48599187, 0.00193609},
     {49.95424423, 1222.49362201}, {92.59887831, -0.41897216}, {113.66242448, -0.28867794}},
};

double Valor(Elemento el, double T) { return el.valor + el.tasa * T; }

}  // namespace

void PosicionHeliocentrica(double jd, int planeta, double& x, double& y, double& z) {
    const double T = (jd - JD_J2000) / DIAS_SIGLO_JULIANO;
    // With all elements zero, a is zero, so xp and yp are zero and the result is the origin, the
    // Sun.
    double a = 0, e = 0, I = 0, L = 0, varpi = 0, nodo = 0;  // another index: every element 0
    if (planeta >= 0 && planeta <= 5) {
        const ElementosPlaneta& el = ELEMENTOS[planeta];
        a = Valor(el.a, T);
        e = Valor(el.e, T);
        I = Valor(el.I, T);
        L = Valor(el.L, T);
        varpi = Valor(el.varpi, T);
        nodo = Valor(el.nodo, T);
    }
    const double omega = varpi - nodo;  // argument of perihelion
    // Mean anomaly wrapped into (-180, 180]: for example L - varpi = 370 gives 10, and 200 gives
    // -160.
    double M = L - varpi;
    M -= std::floor(M / 360.0) * 360.0;
    if (M > 180) M -= 360;
    // E and M are kept in degrees, so the eccentricity term of Kepler's equation must be in
    // degrees too.
    const double eGrados = e * GRADOS_POR_RADIAN_15_CIFRAS;  // e in degrees
    // Kepler's equation by Newton iteration, in degrees.
    double E = M + eGrados * std::sin(M * GRAD_A_RAD);
    for (int i = 0; i < ITERACIONES_KEPLER; ++i) {
        const double dM = M - (E - eGrados * std::sin(E * GRAD_A_RAD));
        // Newton step: the derivative of E - e sin E with respect to E is 1 - e cos E, and the
        // degree factors cancel.
        const double dE = dM / (1 - e * std::cos(E * GRAD_A_RAD));
        E += dE;
        if (std::fabs(dE) < TOLERANCIA_KEPLER_GRADOS) break;
    }
    // Position in the orbital plane, with x towards perihelion, in AU.
    const double xp = a * (std::cos(E * GRAD_A_RAD) - e);
    const double yp = a * std::sqrt(1 - e * e) * std::sin(E * GRAD_A_RAD);
    const double co = std::cos(omega * GRAD_A_RAD), so = std::sin(omega * GRAD_A_RAD);
    const double cn = std::cos(nodo * GRAD_A_RAD), sn = std::sin(nodo * GRAD_A_RAD);
    const double ci = std::cos(I * GRAD_A_RAD), si = std::sin(I * GRAD_A_RAD);
    // Rotation by the argument of perihelion, the inclination and the node, giving heliocentric
    // ecliptic coordinates of J2000.
    x = (co * cn - so * sn * ci) * xp + (-so * cn - co * sn * ci) * yp;
    y = (co * sn + so * cn * ci) * xp + (-so * sn + co * cn * ci) * yp;
    z = (so * si) * xp + (co * si) * yp;
}

void PosicionPlaneta(double jd, int planeta, double& raGrados, double& decGrados) {
    double xt, yt, zt, xp, yp, zp;
    PosicionHeliocentrica(jd, 0, xt, yt, zt);
    PosicionHeliocentrica(jd, planeta, xp, yp, zp);
    // Geocentric direction, taken as the planet minus the Earth-Moon barycentre.
    const double dx = xp - xt, dy = yp - yt, dz = zp - zt;
    const double ce = std::cos(OBLICUIDAD_J2000_RAD), se = std::sin(OBLICUIDAD_J2000_RAD);
    const double ye = dy * ce - dz * se;
    const double ze = dy * se + dz * ce;
    raGrados = Atan2(ye, dx) * RAD_A_GRAD;
    // Atan2 can give a negative angle, so right ascension is moved into [0, 360).
    if (raGrados < 0) raGrados += 360;
    decGrados = Atan2(ze, std::sqrt(dx * dx + ye * ye)) * RAD_A_GRAD;
}

}  // namespace modAstro
