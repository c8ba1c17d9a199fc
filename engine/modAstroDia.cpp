// The rise, transit and set scan and the day record of modAstro.
//
// The scan samples a body's altitude every two minutes of the local day (721 samples, t = i/720
// from local midnight), takes the first upward and the first downward crossing of a threshold,
// refines each by twenty halvings, and takes the culmination as the highest interior local maximum
// of the samples, refined by a ternary search. A culmination at either end of the local day is no
// culmination within it: without an interior maximum there is no transit.
//
// BuscarOrtoTransitoOcaso and RefinarCruceAltura run it on AltAzCuerpo. CalcularDia runs the same
// scan faster: the Sun is sampled once for its six thresholds; only the rise/set scans of the Sun
// and the Moon search a transit; along the sample grid the Sun's and the Moon's angles are turned
// from one sample to the next by a fixed step (angle-sum recurrences) instead of being computed
// afresh; and altitudes are compared as their sines (the same order) so that no inverse sine is
// taken per evaluation. The engine tests hold it to a plain two-minute scan on AltAzCuerpo.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/modAstro.h"
#include "engine/modAstroInterno.h"

namespace modAstro {

namespace {

constexpr int CUERPO_SOL = 0;
constexpr int CUERPO_LUNA = -1;
constexpr int HALVINGS_CRUCE = 20;    // a two-minute bracket ends about 0.1 ms wide
constexpr int PASOS_CULMINACION = 32;  // ternary steps of the transit search
constexpr int N_MUESTRAS = MUESTRAS_DIA + 1;

constexpr double UMBRAL_CREP_CIVIL = -6.0;
constexpr double UMBRAL_CREP_NAUTICO = -12.0;
constexpr double UMBRAL_CREP_ASTRO = -18.0;
constexpr double UMBRAL_HORA_DORADA = 6.0;
constexpr double UMBRAL_HORA_AZUL = -4.0;

double TiempoMuestra(int i) { return static_cast<double>(i) / MUESTRAS_DIA; }

// The crossing of f's zero between t1 and t2 by twenty halvings; f1 is f(t1).
template <class Diferencia>
double Biseccion(Diferencia f, double t1, double t2, double f1) {
    for (int k = 0; k < HALVINGS_CRUCE; ++k) {
        const double tm = (t1 + t2) / 2;
        const double fm = f(tm);
        if (f1 * fm <= 0) {
            t2 = tm;
        } else {
            t1 = tm;
            f1 = fm;
        }
    }
    return (t1 + t2) / 2;
}

// The maximum of g near the sample time tmax, by a ternary search on one step either side.
template <class Altura>
double Culminacion(Altura g, double tmax) {
    double lo = std::max(0.0, tmax - 1.0 / MUESTRAS_DIA);
    double hi = std::min(1.0, tmax + 1.0 / MUESTRAS_DIA);
    for (int k = 0; k < PASOS_CULMINACION; ++k) {
        const double m1 = lo + (hi - lo) / 3;
        const double m2 = hi - (hi - lo) / 3;
        if (g(m1) < g(m2)) {
            lo = m1;
        } else {
            hi = m2;
        }
    }
    return (lo + hi) / 2;
}

// The index of the highest interior local maximum of the samples (a sample above its predecessor
// and not below its successor; the first of equal maxima), or -1. A maximum at either end of the
// local day is not a culmination within it.
int MaximoInterior(const std::array<double, N_MUESTRAS>& valor) {
    int mejor = -1;
    for (int i = 1; i < MUESTRAS_DIA; ++i) {
        if (valor[i] > valor[i - 1] && valor[i] >= valor[i + 1] && (mejor < 0 || valor[i] > valor[mejor])) mejor = i;
    }
    return mejor;
}

struct Eventos {
    double orto = SIN_EVENTO, transito = SIN_EVENTO, ocaso = SIN_EVENTO;
};

// The scan over given samples. valor[i] is the body's altitude (or any increasing function of it)
// at t = i/720, umbral[i] the threshold in the same measure there; f(t) is the altitude minus the
// threshold at any t and g(t) the altitude alone; umbralTransito the bare threshold in that measure.
template <class Diferencia, class Altura>
Eventos Escanear(const std::array<double, N_MUESTRAS>& valor, const std::array<double, N_MUESTRAS>& umbral,
                 Diferencia f, bool conTransito, Altura g, double umbralTransito) {
    Eventos ev;
    for (int i = 1; i <= MUESTRAS_DIA && (ev.orto < 0 || ev.ocaso < 0); ++i) {
        const double p = valor[i - 1], q = umbral[i - 1], c = valor[i], h = umbral[i];
        if (ev.orto < 0 && p < q && c >= h) ev.orto = Biseccion(f, TiempoMuestra(i - 1), TiempoMuestra(i), p - q);
        if (ev.ocaso < 0 && p >= q && c < h) ev.ocaso = Biseccion(f, TiempoMuestra(i - 1), TiempoMuestra(i), p - q);
    }
    if (conTransito) {
        const int imax = MaximoInterior(valor);
        if (imax > 0 && valor[imax] > umbralTransito) ev.transito = Culminacion(g, TiempoMuestra(imax));
    }
    return ev;
}

// ---------------------------------------------------------------- fast evaluation for one day

// What the fast evaluation needs of the observer, computed once per day.
struct Observador {
    double lonRad, senPhi, cosPhi;  // geographic latitude
    double rhoSen, rhoCos;          // geocentric place at sea level, Earth radii
};

Observador ObservadorDe(double lat, double lon) {
    Observador o;
    const double phi = lat * GRAD_A_RAD;
    o.lonRad = lon * GRAD_A_RAD;
    o.senPhi = std::sin(phi);
    o.cosPhi = std::cos(phi);
    const double u = std::atan(interno::RAZON_EJES_TIERRA * std::tan(phi));
    o.rhoSen = interno::RAZON_EJES_TIERRA * std::sin(u);
    o.rhoCos = std::cos(u);
    return o;
}

using interno::Componer;
using interno::Giro;

using interno::GiroDe;
using interno::GiroPequeno;

// Sine of the altitude, and the azimuth in degrees when asked, of a direction (x, y, z) of length
// d in the equatorial frame of date, seen from an observer whose local sidereal angle is theta.
double SenoAlturaDe(const Observador& o, Giro theta, double x, double y, double z, double d, double* az) {
    const double cosHcosDec = (theta.c * x + theta.s * y) / d;
    const double senDec = z / d;
    if (az) {
        const double senHcosDec = (theta.s * x - theta.c * y) / d;
        *az = Normalizar360(std::atan2(senHcosDec, cosHcosDec * o.senPhi - senDec * o.cosPhi) * RAD_A_GRAD + 180.0);
    }
    return cosHcosDec * o.cosPhi + senDec * o.senPhi;
}

double SidereoLocalGrados(const Observador& o, double jd) {
    return o.lonRad * RAD_A_GRAD + Normalizar360(interno::SidereoGrados(jd));
}

// The Sun as PosicionSol gives it, in degrees, without its trigonometry.
struct SolGrados {
    double l0, m, omega;  // mean longitude, mean anomaly, node of the nutation term
    double T;
};

SolGrados SolEn(double jd) {
    const double t = SiglosJ2000(jd);
    return {280.46646 + 36000.76983 * t + 0.0003032 * t * t, 357.52911 + 35999.05029 * t - 0.0001537 * t * t,
            125.04 - 1934.136 * t, t};
}

double OblicuidadSolGrados(double t, double cosOmega) {
    const double eps0 = 23.0 + (26.0 + (21.448 - (46.815 + (0.00059 - 0.001813 * t) * t) * t) / 60.0) / 60.0;
    return eps0 + 0.00256 * cosOmega;
}

// The Sun's equatorial unit vector from the points of its mean anomaly, node, mean longitude and
// obliquity, as PosicionSol forms it (longitude corrected by the equation of the centre).
void VectorSol(const SolGrados& g, Giro m, Giro omega, Giro l0, Giro eps, double v[3]) {
    const double t = g.T;
    const double s2m = 2 * m.s * m.c;
    const double s3m = m.s * (3 - 4 * m.s * m.s);
    const double c = (1.914602 - 0.004817 * t - 0.000014 * t * t) * m.s + (0.019993 - 0.000101 * t) * s2m
                     + 0.000289 * s3m;
    const Giro lambda = Componer(l0, GiroPequeno((c - 0.00569 - 0.00478 * omega.s) * GRAD_A_RAD));
    v[0] = lambda.c;
    v[1] = lambda.s * eps.c;
    v[2] = lambda.s * eps.s;
}

// The Sun's sine of altitude at one instant, as PosicionSol and EcuatorialAHorizontal give it.
double SenoAlturaSol(const Observador& o, double jd, double* az) {
    const SolGrados g = SolEn(jd);
    const Giro omega = GiroDe(g.omega * GRAD_A_RAD);
    double v[3];
    VectorSol(g, GiroDe(g.m * GRAD_A_RAD), omega, GiroDe(g.l0 * GRAD_A_RAD),
              GiroDe(OblicuidadSolGrados(g.T, omega.c) * GRAD_A_RAD), v);
    return SenoAlturaDe(o, GiroDe(SidereoLocalGrados(o, jd) * GRAD_A_RAD), v[0], v[1], v[2], 1.0, az);
}

// The Moon's topocentric sine of altitude, as PosicionLunaTopocentrica and EcuatorialAHorizontal.
double SenoAlturaLunaDesde(const Observador& o, Giro theta, const double v[3], double distKm, double* az) {
    const double r = distKm / interno::RADIO_TIERRA_KM;
    const double dx = r * v[0] - o.rhoCos * theta.c;
    const double dy = r * v[1] - o.rhoCos * theta.s;
    const double dz = r * v[2] - o.rhoSen;
    return SenoAlturaDe(o, theta, dx, dy, dz, std::sqrt(dx * dx + dy * dy + dz * dz), az);
}

double SenoAlturaLuna(const Observador& o, double jd, double* az) {
    double v[3], distKm;
    interno::VectorLuna(jd, v, distKm);
    return SenoAlturaLunaDesde(o, GiroDe(SidereoLocalGrados(o, jd) * GRAD_A_RAD), v, distKm, az);
}

// An angle that grows almost linearly along the sample grid: its point on the unit circle is
// turned by the linear step from sample to sample and corrected by the small remainder of its
// exact value (the quadratic terms, the rounding of the instant).
class AnguloEnRejilla {
public:
    AnguloEnRejilla(double grados0, double pasoGrados)
        : punto_(GiroDe(grados0 * GRAD_A_RAD)), paso_(GiroDe(pasoGrados * GRAD_A_RAD)), grados0_(grados0),
          pasoGrados_(pasoGrados) {}
    // The point of the exact value at sample i; calls go i = 0, 1, 2, ...
    Giro En(int i, double grados) {
        const Giro g = Componer(punto_, GiroPequeno((grados - (grados0_ + i * pasoGrados_)) * GRAD_A_RAD));
        punto_ = Componer(punto_, paso_);
        return g;
    }

private:
    Giro punto_, paso_;
    double grados0_, pasoGrados_;
};

double SenoGrados(double grados) { return std::sin(std::clamp(grados, -90.0, 90.0) * GRAD_A_RAD); }

// One body's samples over the local day: sines of altitude, and azimuths when the horizon is used.
struct MuestrasDia {
    std::array<double, N_MUESTRAS> senAlt{};
    std::array<double, N_MUESTRAS> az{};
};

// The samples of the Sun and the Moon over the local day, on the grid t = i/720 from jd0.
void Muestrear(const Observador& o, double jd0, bool conAzimut, MuestrasDia& sol, MuestrasDia& luna) {
    const double paso = 1.0 / MUESTRAS_DIA;
    const SolGrados g0 = SolEn(jd0);
    const double dT = paso / DIAS_SIGLO_JULIANO;
    AnguloEnRejilla m(g0.m, 35999.05029 * dT), omega(g0.omega, -1934.136 * dT), l0(g0.l0, 36000.76983 * dT);
    const Giro omega0 = GiroDe(g0.omega * GRAD_A_RAD);
    AnguloEnRejilla eps(OblicuidadSolGrados(g0.T, omega0.c), 0.0);
    AnguloEnRejilla theta(SidereoLocalGrados(o, jd0), 360.98564736629 * paso);
    interno::RejillaLuna rejillaLuna(jd0, paso);
    // The sidereal angle unwrapped by the whole turns taken off at jd0, so that its exact value
    // stays close to the linear turn.
    const double vueltasTheta = interno::SidereoGrados(jd0) - Normalizar360(interno::SidereoGrados(jd0));
    for (int i = 0; i < N_MUESTRAS; ++i) {
        const double jd = jd0 + TiempoMuestra(i);
        const double thetaGrados = o.lonRad * RAD_A_GRAD + interno::SidereoGrados(jd) - vueltasTheta;
        const Giro th = theta.En(i, thetaGrados);
        const SolGrados g = SolEn(jd);
        const Giro om = omega.En(i, g.omega);
        double v[3];
        VectorSol(g, m.En(i, g.m), om, l0.En(i, g.l0), eps.En(i, OblicuidadSolGrados(g.T, om.c)), v);
        sol.senAlt[i] = SenoAlturaDe(o, th, v[0], v[1], v[2], 1.0, conAzimut ? &sol.az[i] : nullptr);
        double distKm;
        rejillaLuna.Siguiente(v, distKm);
        luna.senAlt[i] = SenoAlturaLunaDesde(o, th, v, distKm, conAzimut ? &luna.az[i] : nullptr);
    }
}

// The rise/set scan of one body on its samples against umbral degrees, with or without the horizon.
template <class Evaluador>
Eventos EscanearCuerpo(Evaluador senoAltura, double jd0, const MuestrasDia& m, double umbral, bool usarHorizonte,
                       bool conTransito) {
    std::array<double, N_MUESTRAS> limite;
    if (usarHorizonte) {
        for (int i = 0; i < N_MUESTRAS; ++i) limite[i] = SenoGrados(umbral + AlturaHorizonte(m.az[i]));
    } else {
        limite.fill(SenoGrados(umbral));
    }
    auto diferencia = [&](double t) {
        if (!usarHorizonte) return senoAltura(jd0 + t, nullptr) - limite[0];
        double az;
        const double s = senoAltura(jd0 + t, &az);
        return s - SenoGrados(umbral + AlturaHorizonte(az));
    };
    auto altura = [&](double t) { return senoAltura(jd0 + t, nullptr); };
    return Escanear(m.senAlt, limite, diferencia, conTransito, altura, SenoGrados(umbral));
}

}  // namespace

double RefinarCruceAltura(double jd0, double t1, double t2, double umbral, double lat, double lon,
                          int cuerpo, bool usarHorizonte) {
    auto f = [&](double t) {
        double alt, az;
        AltAzCuerpo(jd0 + t, lat, lon, cuerpo, alt, az);
        return alt - umbral - (usarHorizonte ? AlturaHorizonte(az) : 0.0);
    };
    return Biseccion(f, t1, t2, f(t1));
}

void BuscarOrtoTransitoOcaso(double jd0, double lat, double lon, double umbral, int cuerpo,
                             double& orto, double& transito, double& ocaso, bool usarHorizonte) {
    std::array<double, N_MUESTRAS> alt, limite;
    for (int i = 0; i < N_MUESTRAS; ++i) {
        double az;
        AltAzCuerpo(jd0 + TiempoMuestra(i), lat, lon, cuerpo, alt[i], az);
        limite[i] = umbral + (usarHorizonte ? AlturaHorizonte(az) : 0.0);
    }
    auto f = [&](double t) {
        double a, az;
        AltAzCuerpo(jd0 + t, lat, lon, cuerpo, a, az);
        return a - umbral - (usarHorizonte ? AlturaHorizonte(az) : 0.0);
    };
    auto g = [&](double t) {
        double a, az;
        AltAzCuerpo(jd0 + t, lat, lon, cuerpo, a, az);
        return a;
    };
    const Eventos ev = Escanear(alt, limite, f, true, g, umbral);
    orto = ev.orto;
    transito = ev.transito;
    ocaso = ev.ocaso;
}

DatosDia CalcularDia(int anio, int mes, int dia, double hora, double tz, double lat, double lon,
                     bool usarHorizonte) {
    DatosDia d{};
    const double j = DiaJuliano(anio, mes, dia, 0);
    const double jdAhora = j + (hora - tz) / 24.0;
    const double jd0 = j - tz / 24.0;

    AltAzCuerpo(jdAhora, lat, lon, CUERPO_SOL, d.SolAlt, d.SolAz);
    AltAzCuerpo(jdAhora, lat, lon, CUERPO_LUNA, d.LunaAlt, d.LunaAz);

    const Observador obs = ObservadorDe(lat, lon);
    auto sol = [&obs](double jd, double* az) { return SenoAlturaSol(obs, jd, az); };
    auto luna = [&obs](double jd, double* az) { return SenoAlturaLuna(obs, jd, az); };

    // The Sun's samples serve its six thresholds; only the rise/set scans keep a transit.
    MuestrasDia muestrasSol, muestrasLuna;
    Muestrear(obs, jd0, usarHorizonte, muestrasSol, muestrasLuna);
    const Eventos solar = EscanearCuerpo(sol, jd0, muestrasSol, UMBRAL_ORTO_OCASO, usarHorizonte, true);
    const Eventos civil = EscanearCuerpo(sol, jd0, muestrasSol, UMBRAL_CREP_CIVIL, false, false);
    const Eventos nautico = EscanearCuerpo(sol, jd0, muestrasSol, UMBRAL_CREP_NAUTICO, false, false);
    const Eventos astro = EscanearCuerpo(sol, jd0, muestrasSol, UMBRAL_CREP_ASTRO, false, false);
    const Eventos dorada = EscanearCuerpo(sol, jd0, muestrasSol, UMBRAL_HORA_DORADA, false, false);
    const Eventos azul = EscanearCuerpo(sol, jd0, muestrasSol, UMBRAL_HORA_AZUL, false, false);
    const Eventos lunar = EscanearCuerpo(luna, jd0, muestrasLuna, UMBRAL_ORTO_OCASO, usarHorizonte, true);

    d.SolOrto = solar.orto;
    d.SolTransito = solar.transito;
    d.SolOcaso = solar.ocaso;
    d.CrepCivilManana = civil.orto;
    d.CrepCivilTarde = civil.ocaso;
    d.CrepNauticoManana = nautico.orto;
    d.CrepNauticoTarde = nautico.ocaso;
    d.CrepAstroManana = astro.orto;
    d.CrepAstroTarde = astro.ocaso;
    d.HoraDoradaManana = dorada.orto;
    d.HoraDoradaTarde = dorada.ocaso;
    d.HoraAzulManana = azul.orto;
    d.HoraAzulTarde = azul.ocaso;
    d.LunaOrto = lunar.orto;
    d.LunaTransito = lunar.transito;
    d.LunaOcaso = lunar.ocaso;

    FaseLuna(jdAhora, d.LunaFase, d.LunaIluminada, d.LunaDistKm);

    // Azimuths (and transit altitudes) at the events, from the local-day fractions.
    auto azimut = [&](double t, int cuerpo) {
        if (t < 0) return SIN_EVENTO;
        double alt, az;
        AltAzCuerpo(jd0 + t, lat, lon, cuerpo, alt, az);
        return az;
    };
    auto transito = [&](double t, int cuerpo, double& az, double& alt) {
        if (t < 0) {
            az = SIN_EVENTO;
            alt = SIN_ALTURA;
            return;
        }
        AltAzCuerpo(jd0 + t, lat, lon, cuerpo, alt, az);
    };
    d.SolOrtoAz = azimut(d.SolOrto, CUERPO_SOL);
    d.SolOcasoAz = azimut(d.SolOcaso, CUERPO_SOL);
    d.LunaOrtoAz = azimut(d.LunaOrto, CUERPO_LUNA);
    d.LunaOcasoAz = azimut(d.LunaOcaso, CUERPO_LUNA);
    transito(d.SolTransito, CUERPO_SOL, d.SolTransitoAz, d.SolTransitoAlt);
    transito(d.LunaTransito, CUERPO_LUNA, d.LunaTransitoAz, d.LunaTransitoAlt);

    // Event times become UT clock fractions.
    for (double* campo : {&d.SolOrto, &d.SolTransito, &d.SolOcaso, &d.CrepCivilManana, &d.CrepCivilTarde,
                          &d.CrepNauticoManana, &d.CrepNauticoTarde, &d.CrepAstroManana, &d.CrepAstroTarde,
                          &d.HoraDoradaManana, &d.HoraDoradaTarde, &d.HoraAzulManana, &d.HoraAzulTarde,
                          &d.LunaOrto, &d.LunaTransito, &d.LunaOcaso})
        *campo = FraccionDiaUT(*campo, tz);
    return d;
}

}  // namespace modAstro
