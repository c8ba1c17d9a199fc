// The Moon of modAstro: position (Meeus ch. 47), topocentric place, phase.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/modAstro.h"
#include "engine/modAstroInterno.h"

namespace modAstro {

using interno::Componer;
using interno::Giro;

namespace {

constexpr double UA_KM = 149597870.7;                 // astronomical unit, km
constexpr double OBLICUIDAD_FASE_RAD = 0.4090928;     // fixed obliquity of the phase's longitudes
constexpr double RADIO_LUNA_EN_RADIOS_TIERRA = 0.272384;
constexpr int MAX_D = 4, MAX_M = 2, MAX_MP = 4, MAX_F = 3;  // largest multipliers in the tables

// The term tables regrouped for evaluation with angle-sum recurrences: each row's argument
// cD D + cM M + cMp M' + cF F is the sum of a (D, M) part and an (M', F) part, and the rows share
// few distinct parts, so each part is formed once per position and each row costs one product.
struct Parte {
    int a, b;  // multipliers (of D and M, or of M' and F)
};
struct FilaIndexada {
    int parteDM, parteMF;
    double coefSeno, coefCoseno;  // longitude or latitude, distance (0 for latitude)
};
struct PlanLuna {
    std::vector<Parte> partesDM, partesMF;
    std::vector<FilaIndexada> filasLR, filasB;
};

int IndiceParte(std::vector<Parte>& partes, int a, int b) {
    for (std::size_t i = 0; i < partes.size(); ++i)
        if (partes[i].a == a && partes[i].b == b) return static_cast<int>(i);
    partes.push_back({a, b});
    return static_cast<int>(partes.size()) - 1;
}

const PlanLuna& Plan() {
    static const PlanLuna plan = [] {
        PlanLuna p;
        for (const FilaLunaLR& f : TablaLunaLR())
            p.filasLR.push_back({IndiceParte(p.partesDM, f.D, f.M), IndiceParte(p.partesMF, f.Mp, f.F),
                                 f.CoefL, f.CoefR});
        for (const FilaLunaB& f : TablaLunaB())
            p.filasB.push_back({IndiceParte(p.partesDM, f.D, f.M), IndiceParte(p.partesMF, f.Mp, f.F),
                                f.CoefB, 0.0});
        return p;
    }();
    return plan;
}

Giro GiroDe(double angulo) { return {std::cos(angulo), std::sin(angulo)}; }

// k times the angle of g, for k = -maximo .. maximo, stored at k + maximo.
template <int Maximo>
void Multiplos(Giro g, Giro (&salida)[2 * Maximo + 1]) {
    salida[Maximo] = Giro{};
    for (int k = 1; k <= Maximo; ++k) {
        salida[Maximo + k] = Componer(salida[Maximo + k - 1], g);
        salida[Maximo - k] = {salida[Maximo + k].c, -salida[Maximo + k].s};
    }
}

// The three periodic sums of the tables (Σl, Σr, Σb) for D, M, M', F in radians.
void SumasPeriodicas(double D, double M, double Mp, double F, double E, double& sl, double& sr, double& sb) {
    const PlanLuna& plan = Plan();
    Giro md[2 * MAX_D + 1], mm[2 * MAX_M + 1], mmp[2 * MAX_MP + 1], mf[2 * MAX_F + 1];
    Multiplos<MAX_D>(GiroDe(D), md);
    Multiplos<MAX_M>(GiroDe(M), mm);
    Multiplos<MAX_MP>(GiroDe(Mp), mmp);
    Multiplos<MAX_F>(GiroDe(F), mf);
    Giro dm[32], mpf[64];
    for (std::size_t i = 0; i < plan.partesDM.size(); ++i) {
        const Parte& p = plan.partesDM[i];
        const Giro g = Componer(md[MAX_D + p.a], mm[MAX_M + p.b]);
        const double e = PotenciaE(E, p.b);  // the eccentricity factor goes with the multiplier of M
        dm[i] = {g.c * e, g.s * e};
    }
    for (std::size_t i = 0; i < plan.partesMF.size(); ++i) {
        const Parte& p = plan.partesMF[i];
        mpf[i] = Componer(mmp[MAX_MP + p.a], mf[MAX_F + p.b]);
    }
    sl = sr = sb = 0.0;
    for (const FilaIndexada& f : plan.filasLR) {
        const Giro g = Componer(dm[f.parteDM], mpf[f.parteMF]);
        sl += f.coefSeno * g.s;
        sr += f.coefCoseno * g.c;
    }
    for (const FilaIndexada& f : plan.filasB) {
        const Giro g = Componer(dm[f.parteDM], mpf[f.parteMF]);
        sb += f.coefSeno * g.s;
    }
}

struct ArgumentosLuna {
    double T, Lp, D, M, Mp, F;  // Lp in degrees, unwrapped; D, M, Mp, F wrapped, radians
};

// The fundamental arguments, linear in T only.
ArgumentosLuna Argumentos(double jd) {
    ArgumentosLuna a;
    a.T = SiglosJ2000(jd);
    a.Lp = 218.3164477 + 481267.88123421 * a.T;
    a.D = Normalizar360(297.8501921 + 445267.1114034 * a.T) * GRAD_A_RAD;
    a.M = Normalizar360(357.5291092 + 35999.0502909 * a.T) * GRAD_A_RAD;
    a.Mp = Normalizar360(134.9633964 + 477198.8675055 * a.T) * GRAD_A_RAD;
    a.F = Normalizar360(93.272095 + 483202.0175233 * a.T) * GRAD_A_RAD;
    return a;
}

}  // namespace

namespace interno {

LunaEcliptica LunaEclipticaDe(double jd) {
    const ArgumentosLuna a = Argumentos(jd);
    const double T = a.T;
    const double E = 1 - 0.002516 * T - 0.0000074 * T * T;
    double sl, sr, sb;
    SumasPeriodicas(a.D, a.M, a.Mp, a.F, E, sl, sr, sb);
    const double a1 = (119.75 + 131.849 * T) * GRAD_A_RAD;
    const double a2 = (53.09 + 479264.29 * T) * GRAD_A_RAD;
    const double a3 = (313.45 + 481266.484 * T) * GRAD_A_RAD;
    const double lpGrad = Normalizar360(a.Lp);
    const double lp = lpGrad * GRAD_A_RAD;
    sl += 3958 * std::sin(a1) + 1962 * std::sin(lp - a.F) + 318 * std::sin(a2);
    sb += -2235 * std::sin(lp) + 382 * std::sin(a3) + 175 * std::sin(a1 - a.F) + 175 * std::sin(a1 + a.F)
          + 127 * std::sin(lp - a.Mp) - 115 * std::sin(lp + a.Mp);
    LunaEcliptica r;
    r.T = T;
    r.lambdaGrad = lpGrad + sl / 1000000.0;
    r.betaGrad = sb / 1000000.0;
    r.distKm = 385000.56 + sr / 1000.0;
    r.sumaL = sl;
    r.sumaB = sb;
    r.sumaR = sr;
    return r;
}

double OblicuidadLunaRad(double T) { return (23.4392911 - 0.0130042 * T) * GRAD_A_RAD; }

void VectorLuna(double jd, double v[3], double& distKm) {
    const LunaEcliptica l = LunaEclipticaDe(jd);
    const Giro lam = GiroDe(l.lambdaGrad * GRAD_A_RAD);
    const Giro bet = GiroDe(l.betaGrad * GRAD_A_RAD);
    const Giro eps = GiroDe(OblicuidadLunaRad(l.T));
    // The ecliptic unit vector turned about the equinox direction by the obliquity.
    v[0] = bet.c * lam.c;
    v[1] = bet.c * lam.s * eps.c - bet.s * eps.s;
    v[2] = bet.c * lam.s * eps.s + bet.s * eps.c;
    distKm = l.distKm;
}

}  // namespace interno

double PotenciaE(double E, int multiplicadorM) {
    if (multiplicadorM == 0) return 1.0;
    if (std::abs(multiplicadorM) == 1) return E;
    return E * E;
}

void SumarTerminoLunaLR(double& sumaL, double& sumaR, double D, double M, double Mp, double F,
                        double E, int cD, int cM, int cMp, int cF, double coefL, double coefR) {
    const double a = cD * D + cM * M + cMp * Mp + cF * F;
    const double e = PotenciaE(E, cM);
    sumaL += e * coefL * std::sin(a);
    sumaR += e * coefR * std::cos(a);
}

void SumarTerminoLunaB(double& sumaB, double D, double M, double Mp, double F, double E,
                       int cD, int cM, int cMp, int cF, double coefB) {
    const double a = cD * D + cM * M + cMp * Mp + cF * F;
    sumaB += PotenciaE(E, cM) * coefB * std::sin(a);
}

void PosicionLuna(double jd, double& ra, double& dec, double& distKm) {
    const interno::LunaEcliptica l = interno::LunaEclipticaDe(jd);
    const double lambda = l.lambdaGrad * GRAD_A_RAD;
    const double beta = l.betaGrad * GRAD_A_RAD;
    const double eps = interno::OblicuidadLunaRad(l.T);
    ra = Normalizar2Pi(Atan2(std::sin(lambda) * std::cos(eps) - std::tan(beta) * std::sin(eps), std::cos(lambda)));
    dec = ArcoSeno(std::sin(beta) * std::cos(eps) + std::cos(beta) * std::sin(eps) * std::sin(lambda));
    distKm = l.distKm;
}

double LatitudEclipticaLuna(double jd) {
    const ArgumentosLuna a = Argumentos(jd);
    const double D = a.D, Mp = a.Mp, F = a.F;
    const double suma = 5128122 * std::sin(F) + 280602 * std::sin(Mp + F) + 277693 * std::sin(Mp - F)
                        + 173237 * std::sin(2 * D - F) + 55413 * std::sin(2 * D - Mp + F)
                        + 46271 * std::sin(2 * D - Mp - F) + 32573 * std::sin(2 * D + F)
                        + 17198 * std::sin(2 * Mp + F);
    return suma / 1000000.0;
}

void PosicionLunaTopocentrica(double jd, double lat, double lon, double gmst,
                              double& ra, double& dec, double& semidiametro) {
    double alfa, delta, distKm;
    PosicionLuna(jd, alfa, delta, distKm);
    const double r = distKm / interno::RADIO_TIERRA_KM;
    const double x = r * std::cos(delta) * std::cos(alfa);
    const double y = r * std::cos(delta) * std::sin(alfa);
    const double z = r * std::sin(delta);
    // The observer at sea level on the reference ellipsoid (Meeus ch. 11).
    const double phi = lat * GRAD_A_RAD;
    const double u = std::atan(interno::RAZON_EJES_TIERRA * std::tan(phi));
    const double rhoSen = interno::RAZON_EJES_TIERRA * std::sin(u);
    const double rhoCos = std::cos(u);
    const double theta = lon * GRAD_A_RAD + gmst;
    const double dx = x - rhoCos * std::cos(theta);
    const double dy = y - rhoCos * std::sin(theta);
    const double dz = z - rhoSen;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    ra = Atan2(dy, dx);
    dec = Atan2(dz, std::sqrt(dx * dx + dy * dy));
    semidiametro = ArcoSeno(RADIO_LUNA_EN_RADIOS_TIERRA / d) * RAD_A_GRAD;
}

void PosicionesSolLuna(double jd, double& solRA, double& solDec, double& solDistUA, double& gmst,
                       double& lunaRA, double& lunaDec, double& lunaDistKm) {
    const double jde = jd + DeltaT(jd);
    PosicionSol(jde, solRA, solDec, solDistUA, gmst);
    PosicionLuna(jde, lunaRA, lunaDec, lunaDistKm);
    gmst = TiempoSidereoGreenwich(jd);  // sidereal time belongs to universal time
}

void FaseLuna(double jd, double& fraccionCiclo, double& iluminada, double& distKm) {
    double raSol, decSol, distUA, gmst, ra, dec;
    PosicionSol(jd, raSol, decSol, distUA, gmst);
    PosicionLuna(jd, ra, dec, distKm);
    const double psi = ArcoCoseno(std::cos(dec) * std::cos(decSol) * std::cos(raSol - ra)
                                  + std::sin(decSol) * std::sin(dec));  // Meeus 48.2
    const double rKm = distUA * UA_KM;
    const double i = Atan2(rKm * std::sin(psi), distKm - rKm * std::cos(psi));  // Meeus 48.3
    iluminada = (1 + std::cos(i)) / 2;
    const double se = std::sin(OBLICUIDAD_FASE_RAD), ce = std::cos(OBLICUIDAD_FASE_RAD);
    const double lambdaLuna = Atan2(se * std::tan(dec) + ce * std::sin(ra), std::cos(ra));
    const double lambdaSol = Atan2(se * std::tan(decSol) + ce * std::sin(raSol), std::cos(raSol));
    double f = lambdaLuna - lambdaSol;
    f -= std::floor(f / DOS_PI) * DOS_PI;
    if (f < 0) f += DOS_PI;
    fraccionCiclo = f / DOS_PI;
}

}  // namespace modAstro
