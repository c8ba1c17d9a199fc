// The Moon of modAstro: position (Meeus ch. 47), topocentric place, phase.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <vector>

#include "engine/modAstro.h"
#include "engine/modAstroInterno.h"

namespace modAstro {

using interno::Componer;
using interno::Giro;

namespace {

constexpr double OBLICUIDAD_FASE_RAD = 0.4090928;  // fixed obliquity of the phase's longitudes

// ---------------------------------------------------------------- the series as products of turns
//
// Every periodic term, the table rows and the additive terms alike, is the sine or cosine of an
// integer combination of eight angles linear in time: D, M, M', F, L', A1, A2, A3. Its point on the
// unit circle is the product of the angles' points (angle-sum recurrences), so a position needs the
// sine and cosine of the eight angles only. Each term's argument is split into a (D, M) part and a
// part of the other six angles; the rows sharing a (D, M) part are summed over their other parts
// first and turned by the (D, M) part once, with the eccentricity factor that goes with M.

enum Angulo { ANG_D, ANG_M, ANG_MP, ANG_F, ANG_LP, ANG_A1, ANG_A2, ANG_A3, N_ANGULOS };
// Degrees at J2000 and degrees per Julian century (the arguments are linear in T only).
constexpr double ANG_VALOR[N_ANGULOS] = {297.8501921, 357.5291092, 134.9633964, 93.272095,
                                         218.3164477, 119.75,      53.09,       313.45};
constexpr double ANG_TASA[N_ANGULOS] = {445267.1114034, 35999.0502909, 477198.8675055, 483202.0175233,
                                        481267.88123421, 131.849,       479264.29,      481266.484};
constexpr int MAX_MULT = 4;     // largest multiplier of any angle in the series
constexpr int MAX_PARTES = 64;  // room for the distinct parts of either kind

struct Parte {
    int mult[N_ANGULOS];
};

// A part as the product of at most four multiples of single angles, by their index in the
// table of multiples (angle * (2 MAX_MULT + 1) + MAX_MULT + multiplier).
struct Factores {
    int n = 0;
    int indice[4] = {0, 0, 0, 0};
};

// The terms of one (D, M) part: rows of Σl and Σr, and rows of Σb, each with its other part.
struct Grupo {
    int desdeLR, hastaLR, desdeB, hastaB;
    int potenciaE;  // |multiplier of M|
};

struct PlanSerie {
    std::vector<Factores> factoresDM, factoresResto;
    int maximo[N_ANGULOS] = {};  // largest |multiplier| of each angle
    std::vector<Grupo> grupos;   // one per (D, M) part, in the order of factoresDM
    std::vector<int> restoLR, restoB;
    std::vector<double> coefL, coefR, coefB;
};

int IndiceParte(std::vector<Parte>& partes, const Parte& p) {
    for (std::size_t i = 0; i < partes.size(); ++i)
        if (std::equal(std::begin(p.mult), std::end(p.mult), std::begin(partes[i].mult))) return static_cast<int>(i);
    partes.push_back(p);
    return static_cast<int>(partes.size()) - 1;
}

const PlanSerie& Plan() {
    static const PlanSerie plan = [] {
        struct Fila {
            Parte p;
            double seno, coseno;
            bool latitud;
        };
        std::vector<Fila> filas;
        for (const FilaLunaLR& f : TablaLunaLR())
            filas.push_back({{{f.D, f.M, f.Mp, f.F, 0, 0, 0, 0}}, f.CoefL, f.CoefR, false});
        for (const FilaLunaB& f : TablaLunaB()) filas.push_back({{{f.D, f.M, f.Mp, f.F, 0, 0, 0, 0}}, f.CoefB, 0, true});
        // The additive terms: Σl += 3958 sin A1 + 1962 sin(L' - F) + 318 sin A2;
        // Σb += -2235 sin L' + 382 sin A3 + 175 sin(A1 - F) + 175 sin(A1 + F) + 127 sin(L' - M') - 115 sin(L' + M').
        filas.push_back({{{0, 0, 0, 0, 0, 1, 0, 0}}, 3958, 0, false});
        filas.push_back({{{0, 0, 0, -1, 1, 0, 0, 0}}, 1962, 0, false});
        filas.push_back({{{0, 0, 0, 0, 0, 0, 1, 0}}, 318, 0, false});
        filas.push_back({{{0, 0, 0, 0, 1, 0, 0, 0}}, -2235, 0, true});
        filas.push_back({{{0, 0, 0, 0, 0, 0, 0, 1}}, 382, 0, true});
        filas.push_back({{{0, 0, 0, -1, 0, 1, 0, 0}}, 175, 0, true});
        filas.push_back({{{0, 0, 0, 1, 0, 1, 0, 0}}, 175, 0, true});
        filas.push_back({{{0, 0, -1, 0, 1, 0, 0, 0}}, 127, 0, true});
        filas.push_back({{{0, 0, 1, 0, 1, 0, 0, 0}}, -115, 0, true});

        PlanSerie p;
        std::vector<Parte> partesDM, partesResto;
        std::vector<int> dmDeFila, restoDeFila;
        for (const Fila& f : filas) {
            Parte dm{}, resto = f.p;
            dm.mult[ANG_D] = resto.mult[ANG_D];
            dm.mult[ANG_M] = resto.mult[ANG_M];
            resto.mult[ANG_D] = resto.mult[ANG_M] = 0;
            dmDeFila.push_back(IndiceParte(partesDM, dm));
            restoDeFila.push_back(IndiceParte(partesResto, resto));
        }
        for (std::size_t j = 0; j < partesDM.size(); ++j) {
            Grupo g{};
            g.potenciaE = std::abs(partesDM[j].mult[ANG_M]);
            g.desdeLR = static_cast<int>(p.restoLR.size());
            g.desdeB = static_cast<int>(p.restoB.size());
            for (std::size_t k = 0; k < filas.size(); ++k) {
                if (dmDeFila[k] != static_cast<int>(j)) continue;
                if (filas[k].latitud) {
                    p.restoB.push_back(restoDeFila[k]);
                    p.coefB.push_back(filas[k].seno);
                } else {
                    p.restoLR.push_back(restoDeFila[k]);
                    p.coefL.push_back(filas[k].seno);
                    p.coefR.push_back(filas[k].coseno);
                }
            }
            g.hastaLR = static_cast<int>(p.restoLR.size());
            g.hastaB = static_cast<int>(p.restoB.size());
            p.grupos.push_back(g);
        }
        auto factores = [&p](const Parte& parte) {
            Factores f;
            for (int a = 0; a < N_ANGULOS; ++a) {
                if (parte.mult[a] == 0) continue;
                f.indice[f.n++] = a * (2 * MAX_MULT + 1) + MAX_MULT + parte.mult[a];
                p.maximo[a] = std::max(p.maximo[a], std::abs(parte.mult[a]));
            }
            if (f.n == 0) f = Factores{1, {MAX_MULT, 0, 0, 0}};  // multiplier 0 of angle 0: the point 1
            return f;
        };
        for (const Parte& parte : partesDM) p.factoresDM.push_back(factores(parte));
        for (const Parte& parte : partesResto) p.factoresResto.push_back(factores(parte));
        return p;
    }();
    return plan;
}

using interno::GiroDe;

// The points of the parts for the given points of the eight angles.
void PuntosDePartes(const Giro (&angulos)[N_ANGULOS], Giro (&dm)[MAX_PARTES], Giro (&resto)[MAX_PARTES]) {
    const PlanSerie& plan = Plan();
    // multiplos[a][MAX_MULT + k]: k times angle a.
    Giro multiplos[N_ANGULOS][2 * MAX_MULT + 1];
    for (int a = 0; a < N_ANGULOS; ++a) {
        Giro* m = multiplos[a] + MAX_MULT;
        m[0] = Giro{};
        m[1] = angulos[a];
        m[-1] = {angulos[a].c, -angulos[a].s};
        for (int k = 2; k <= plan.maximo[a]; ++k) {
            m[k] = Componer(m[k - 1], angulos[a]);
            m[-k] = {m[k].c, -m[k].s};
        }
    }
    const Giro* plano = &multiplos[0][0];
    auto producto = [plano](const Factores& f) {
        Giro g = plano[f.indice[0]];
        for (int j = 1; j < f.n; ++j) g = Componer(g, plano[f.indice[j]]);
        return g;
    };
    for (std::size_t i = 0; i < plan.factoresDM.size(); ++i) dm[i] = producto(plan.factoresDM[i]);
    for (std::size_t i = 0; i < plan.factoresResto.size(); ++i) resto[i] = producto(plan.factoresResto[i]);
}

// Σl, Σb, Σr from the parts' points and the eccentricity factor E.
void Sumas(const Giro (&dm)[MAX_PARTES], const Giro (&resto)[MAX_PARTES], double E, double& sumaL, double& sumaB,
           double& sumaR) {
    const PlanSerie& plan = Plan();
    const double potencias[3] = {1.0, E, E * E};
    const int* restoLR = plan.restoLR.data();
    const int* restoB = plan.restoB.data();
    const double* coefL = plan.coefL.data();
    const double* coefR = plan.coefR.data();
    const double* coefB = plan.coefB.data();
    double sl = 0, sb = 0, sr = 0;
    for (std::size_t j = 0; j < plan.grupos.size(); ++j) {
        const Grupo& g = plan.grupos[j];
        double ar = 0, ai = 0, rr = 0, ri = 0, br = 0, bi = 0;
        for (int k = g.desdeLR; k < g.hastaLR; ++k) {
            const Giro q = resto[restoLR[k]];
            ar += coefL[k] * q.c;
            ai += coefL[k] * q.s;
            rr += coefR[k] * q.c;
            ri += coefR[k] * q.s;
        }
        for (int k = g.desdeB; k < g.hastaB; ++k) {
            const Giro q = resto[restoB[k]];
            br += coefB[k] * q.c;
            bi += coefB[k] * q.s;
        }
        // sin(a + b) and cos(a + b) summed over the group: the (D, M) part turns the sums.
        const Giro d = dm[j];
        const double e = potencias[g.potenciaE];
        sl += e * (d.s * ar + d.c * ai);
        sr += e * (d.c * rr - d.s * ri);
        sb += e * (d.s * br + d.c * bi);
    }
    sumaL = sl;
    sumaB = sb;
    sumaR = sr;
}

double Excentricidad(double T) { return 1 - 0.002516 * T - 0.0000074 * T * T; }

// The eight angles at T: D, M, M', F and L' wrapped into [0, 360), A1 to A3 as they are; radians.
void Angulos(double T, double (&rad)[N_ANGULOS]) {
    for (int a = 0; a < N_ANGULOS; ++a) {
        const double grados = ANG_VALOR[a] + ANG_TASA[a] * T;
        rad[a] = (a <= ANG_LP ? Normalizar360(grados) : grados) * GRAD_A_RAD;
    }
}

interno::LunaEcliptica EclipticaDeSumas(double T, double lpGrad, double sl, double sb, double sr) {
    interno::LunaEcliptica r;
    r.T = T;
    r.lambdaGrad = lpGrad + sl / 1000000.0;
    r.betaGrad = sb / 1000000.0;
    r.distKm = 385000.56 + sr / 1000.0;
    r.sumaL = sl;
    r.sumaB = sb;
    r.sumaR = sr;
    return r;
}

// The equatorial vector from L' (as a turn), the periodic sums and the obliquity (as a turn).
void VectorDeSumas(Giro lp, double sl, double sb, double sr, Giro eps, double v[3], double& distKm) {
    const Giro lam = Componer(lp, interno::GiroPequeno(sl / 1000000.0 * GRAD_A_RAD));
    const Giro bet = interno::GiroPequeno(sb / 1000000.0 * GRAD_A_RAD);
    // The ecliptic unit vector turned about the equinox direction by the obliquity.
    v[0] = bet.c * lam.c;
    v[1] = bet.c * lam.s * eps.c - bet.s * eps.s;
    v[2] = bet.c * lam.s * eps.s + bet.s * eps.c;
    distKm = 385000.56 + sr / 1000.0;
}

// The fundamental arguments D, M', F, linear in T only, wrapped, radians (for the quick latitude).
struct ArgumentosLuna {
    double D, Mp, F;
};

ArgumentosLuna Argumentos(double jd) {
    double rad[N_ANGULOS];
    Angulos(SiglosJ2000(jd), rad);
    return {rad[ANG_D], rad[ANG_MP], rad[ANG_F]};
}

}  // namespace

namespace {

// The periodic sums at one instant, with the angles (radians) and L' as a point.
struct SumasLuna {
    double T, lpGrad, sl, sb, sr;
    Giro lp;
};

SumasLuna SumasEn(double jd) {
    SumasLuna r;
    r.T = SiglosJ2000(jd);
    double rad[N_ANGULOS];
    Angulos(r.T, rad);
    Giro giros[N_ANGULOS];
    for (int a = 0; a < N_ANGULOS; ++a) giros[a] = GiroDe(rad[a]);
    Giro dm[MAX_PARTES], resto[MAX_PARTES];
    PuntosDePartes(giros, dm, resto);
    Sumas(dm, resto, Excentricidad(r.T), r.sl, r.sb, r.sr);
    r.lpGrad = rad[ANG_LP] * RAD_A_GRAD;
    r.lp = giros[ANG_LP];
    return r;
}

}  // namespace

namespace interno {

LunaEcliptica LunaEclipticaDe(double jd) {
    const SumasLuna s = SumasEn(jd);
    return EclipticaDeSumas(s.T, s.lpGrad, s.sl, s.sb, s.sr);
}

double OblicuidadLunaRad(double T) { return (23.4392911 - 0.0130042 * T) * GRAD_A_RAD; }

void VectorLuna(double jd, double v[3], double& distKm) {
    const SumasLuna s = SumasEn(jd);
    VectorDeSumas(s.lp, s.sl, s.sb, s.sr, GiroDe(OblicuidadLunaRad(s.T)), v, distKm);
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
    const double r = distKm / RADIO_TIERRA_ECUATORIAL_KM;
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
