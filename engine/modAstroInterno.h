// Pieces of modAstro shared between its source files; not part of the public interface.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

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

// The Sun of PosicionSol before it turns into equatorial angles: apparent longitude and obliquity,
// radians, and distance, astronomical units.
struct SolEcliptica {
    double lambdaRad, epsRad, distUA;
};

SolEcliptica SolEclipticaDe(double jd);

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

// The polar-to-equatorial axis ratio of the Earth (IAU 1976, Meeus ch. 11).
inline constexpr double RAZON_EJES_TIERRA = 0.99664719;

// Greenwich mean sidereal time in degrees, not wrapped (Meeus 12.4).
double SidereoGrados(double jd);

// ---------------------------------------------------------------- one local day, interpolated

// A smooth function of the local-day fraction t in [0, 1] with D components, replaced by its
// Chebyshev interpolant through N nodes (a polynomial of degree N - 1). The Sun's and the Moon's
// geocentric places turn by at most some fifteen degrees a day, so ten nodes follow them to far
// below what moves an event by a second, and one evaluation costs a few dozen multiplications
// instead of a whole series.
template <int N, int D>
class InterpolanteDia {
public:
    // f(t, valor) fills the D components at t; it is called at the N nodes only.
    template <class Funcion>
    explicit InterpolanteDia(Funcion f) {
        double x[N], valor[N][D];
        for (int j = 0; j < N; ++j) {
            x[j] = std::cos(std::numbers::pi * (j + 0.5) / N);
            f((1 + x[j]) / 2, valor[j]);
        }
        // The Chebyshev coefficients, 2/N times the sum over the nodes of f T_k(x), the first
        // halved (discrete orthogonality); T_k(x) by T_k+1 = 2x T_k - T_k-1 from T_0 = 1, T_-1 = x.
        double cheb[N][D] = {};
        for (int j = 0; j < N; ++j) {
            double tk = 1, tAnterior = x[j];
            for (int k = 0; k < N; ++k) {
                for (int d = 0; d < D; ++d) cheb[k][d] += valor[j][d] * tk * (k == 0 ? 1.0 : 2.0) / N;
                const double siguiente = 2 * x[j] * tk - tAnterior;
                tAnterior = tk;
                tk = siguiente;
            }
        }
        // The same polynomial in powers of x, which Horner's rule evaluates with half the work of
        // Clenshaw's recurrence. The coefficients fall fast, so in [-1, 1] nothing is lost.
        double tk[N + 1] = {1}, tAnterior[N + 1] = {0, 1};  // powers of x in T_k and T_k-1
        for (int k = 0; k < N; ++k) {
            for (int j = 0; j <= k; ++j)
                for (int d = 0; d < D; ++d) potencias_[j][d] += cheb[k][d] * tk[j];
            double siguiente[N + 1];
            for (int j = 0; j <= N; ++j) siguiente[j] = (j > 0 ? 2 * tk[j - 1] : 0.0) - tAnterior[j];
            std::copy(tk, tk + N + 1, tAnterior);
            std::copy(siguiente, siguiente + N + 1, tk);
        }
    }

    // The interpolant at t.
    void En(double t, double (&valor)[D]) const {
        const double x = 2 * t - 1;
        for (int d = 0; d < D; ++d) valor[d] = potencias_[N - 1][d];
        for (int j = N - 2; j >= 0; --j)
            for (int d = 0; d < D; ++d) valor[d] = valor[d] * x + potencias_[j][d];
    }

private:
    double potencias_[N][D] = {};  // coefficients of x^0 ... x^(N-1), x = 2t - 1
};

// Nodes of the day's interpolants. With six and ten nodes the polynomials' own error is below
// 1e-11 degree; what remains is the rounding of the instant jd0 + t at the nodes (a double Julian
// day moves the Moon by up to 6e-9 degree), the same rounding the full theories carry at every
// instant. The engine tests hold both interpolants to the theories.
inline constexpr int NODOS_DIA_SOL = 6;
inline constexpr int NODOS_DIA_LUNA = 10;
using SolDelDia = InterpolanteDia<NODOS_DIA_SOL, 3>;
using LunaDelDia = InterpolanteDia<NODOS_DIA_LUNA, 3>;

// The Sun's equatorial unit vector, as PosicionSol places it, over the local day from jd0.
SolDelDia SolDelDiaDesde(double jd0);

// The Moon's geocentric equatorial position in equatorial Earth radii, as PosicionLuna places
// it, over the local day from jd0.
LunaDelDia LunaDelDiaDesde(double jd0);

}  // namespace modAstro::interno
