// The rise, transit and set scan and the day record of modAstro.
//
// The scan samples a body's altitude every two minutes of the local day (721 samples, t = i/720
// from local midnight), takes the first upward and the first downward crossing of a threshold,
// refines each by twenty halvings, and takes the culmination as the highest interior local maximum
// of the samples, refined by a ternary search. A culmination at either end of the local day is no
// culmination within it: without an interior maximum there is no transit.
//
// BuscarOrtoTransitoOcaso and RefinarCruceAltura run it on AltAzCuerpo. CalcularDia runs the same
// scan faster: the Sun's and the Moon's geocentric places, which change slowly, are computed from
// their full theories at a few nodes of the day only and interpolated everywhere else (samples,
// halvings, ternary steps, the azimuths at the events); the observer's sidereal angle is turned
// from sample to sample by a fixed step instead of being computed afresh; the Sun is sampled once
// for its six thresholds; only the rise/set scans search a transit; and altitudes are compared as
// their sines (the same order) so that no inverse sine is taken per evaluation. The engine tests
// hold the interpolants to the full theories and the day to a plain two-minute scan on AltAzCuerpo.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/modAstro.h"
#include "engine/modAstroInterno.h"

namespace modAstro {

namespace {

constexpr int CUERPO_SOL = 0;
constexpr int CUERPO_LUNA = -1;
constexpr int PASOS_CULMINACION = 32;  // ternary steps of the transit search
constexpr int N_MUESTRAS = MUESTRAS_DIA + 1;

constexpr double UMBRAL_CREP_CIVIL = -6.0;
constexpr double UMBRAL_CREP_NAUTICO = -12.0;
constexpr double UMBRAL_CREP_ASTRO = -18.0;
constexpr double UMBRAL_HORA_DORADA = 6.0;
constexpr double UMBRAL_HORA_AZUL = -4.0;

double TiempoMuestra(int i) { return static_cast<double>(i) / MUESTRAS_DIA; }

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

// A threshold that is the same at every sample (no horizon), read like the per-sample ones.
struct UmbralFijo {
    double valor;
    double operator[](int) const { return valor; }
};

// The scan over given samples. valor[i] is the body's altitude (or any increasing function of it)
// at t = i/720, umbral[i] the threshold in the same measure there; f(t) is the altitude minus the
// threshold at any t and g(t) the altitude alone; umbralTransito the bare threshold in that measure.
template <class Umbral, class Diferencia, class Altura>
Eventos Escanear(const std::array<double, N_MUESTRAS>& valor, const Umbral& umbral, Diferencia f, bool conTransito,
                 Altura g, double umbralTransito) {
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

double SenoGrados(double grados) { return std::sin(std::clamp(grados, -90.0, 90.0) * GRAD_A_RAD); }

// The Sun and the Moon over one local day for one observer: their geocentric places interpolated
// from a few nodes, and the observer's local sidereal angle at every sample of the grid.
class DiaObservado {
public:
    DiaObservado(double lat, double lon, double jd0)
        : o_(ObservadorDe(lat, lon)), sol_(interno::SolDelDiaDesde(jd0)), luna_(interno::LunaDelDiaDesde(jd0)) {
        // The sidereal angle turned from sample to sample by the day's mean step: its quadratic
        // term bends it from that line by less than 1e-13 degree within a day, far below the
        // rounding of the sidereal times themselves (some 1e-9 degree), which the full path shares.
        pasoSidereoRad_ = (interno::SidereoGrados(jd0 + 1) - interno::SidereoGrados(jd0)) / MUESTRAS_DIA * GRAD_A_RAD;
        const Giro paso = GiroDe(pasoSidereoRad_);
        sidereo_[0] = GiroDe(SidereoLocalGrados(o_, jd0) * GRAD_A_RAD);
        for (int i = 1; i < N_MUESTRAS; ++i) sidereo_[i] = Componer(sidereo_[i - 1], paso);
    }

    // Sines of altitude at the local-day fraction t, and azimuths in degrees when az is given.
    double SenoAlturaSol(double t, double* az) const {
        double v[3];
        sol_.En(t, v);
        return SenoAlturaSolDesde(Sidereo(t), v, az);
    }
    double SenoAlturaLuna(double t, double* az) const {
        double p[3];
        luna_.En(t, p);
        return SenoAlturaLunaDesde(Sidereo(t), p, az);
    }

    // The same at sample i of the grid, for both bodies at once.
    void Muestra(int i, double& senAltSol, double* azSol, double& senAltLuna, double* azLuna) const {
        const double t = TiempoMuestra(i);
        double v[3], p[3];
        sol_.En(t, v);
        luna_.En(t, p);
        senAltSol = SenoAlturaSolDesde(sidereo_[i], v, azSol);
        senAltLuna = SenoAlturaLunaDesde(sidereo_[i], p, azLuna);
    }

private:
    // The sidereal angle at t: that of the nearest sample, turned by the minute at most that remains.
    Giro Sidereo(double t) const {
        const double muestras = t * MUESTRAS_DIA;  // t is in [0, 1]
        const int i = std::clamp(static_cast<int>(muestras + 0.5), 0, MUESTRAS_DIA);
        return Componer(sidereo_[i], GiroPequeno(pasoSidereoRad_ * (muestras - i)));
    }

    // The Sun is geocentric here (its parallax is left out, as in AltAzCuerpo); v is a unit vector.
    double SenoAlturaSolDesde(Giro theta, const double (&v)[3], double* az) const {
        return SenoAlturaDe(o_, theta, v[0], v[1], v[2], 1.0, az);
    }
    // The Moon is seen from the observer: p is its geocentric position in Earth radii.
    double SenoAlturaLunaDesde(Giro theta, const double (&p)[3], double* az) const {
        const double dx = p[0] - o_.rhoCos * theta.c;
        const double dy = p[1] - o_.rhoCos * theta.s;
        const double dz = p[2] - o_.rhoSen;
        return SenoAlturaDe(o_, theta, dx, dy, dz, std::sqrt(dx * dx + dy * dy + dz * dz), az);
    }

    Observador o_;
    interno::SolDelDia sol_;
    interno::LunaDelDia luna_;
    double pasoSidereoRad_;                 // the sidereal angle's turn from one sample to the next
    std::array<Giro, N_MUESTRAS> sidereo_;  // its point at every sample
};

// One body's samples over the local day: sines of altitude, and azimuths when the horizon is used
// (left unset otherwise).
struct MuestrasDia {
    std::array<double, N_MUESTRAS> senAlt;
    std::array<double, N_MUESTRAS> az;
};

// The samples of the Sun and the Moon over the local day, on the grid t = i/720 from jd0.
void Muestrear(const DiaObservado& dia, bool conAzimut, MuestrasDia& sol, MuestrasDia& luna) {
    for (int i = 0; i < N_MUESTRAS; ++i)
        dia.Muestra(i, sol.senAlt[i], conAzimut ? &sol.az[i] : nullptr, luna.senAlt[i],
                    conAzimut ? &luna.az[i] : nullptr);
}

// The rise/set scan of one body on its samples against umbral degrees, with or without the horizon.
// senoAltura(t, az) is the body's sine of altitude at the local-day fraction t.
template <class Evaluador>
Eventos EscanearCuerpo(Evaluador senoAltura, const MuestrasDia& m, double umbral, bool usarHorizonte,
                       bool conTransito) {
    auto altura = [&](double t) { return senoAltura(t, nullptr); };
    const double limite = SenoGrados(umbral);
    if (!usarHorizonte) {
        auto diferencia = [&](double t) { return senoAltura(t, nullptr) - limite; };
        return Escanear(m.senAlt, UmbralFijo{limite}, diferencia, conTransito, altura, limite);
    }
    std::array<double, N_MUESTRAS> limites;
    for (int i = 0; i < N_MUESTRAS; ++i) limites[i] = SenoGrados(umbral + AlturaHorizonte(m.az[i]));
    auto diferencia = [&](double t) {
        double az;
        const double s = senoAltura(t, &az);
        return s - SenoGrados(umbral + AlturaHorizonte(az));
    };
    return Escanear(m.senAlt, limites, diferencia, conTransito, altura, limite);
}

}  // namespace

namespace interno {

SolDelDia SolDelDiaDesde(double jd0) {
    return SolDelDia([jd0](double t, double (&v)[3]) {
        const SolEcliptica s = SolEclipticaDe(jd0 + t);
        const Giro lambda = GiroDe(s.lambdaRad), eps = GiroDe(s.epsRad);
        v[0] = lambda.c;
        v[1] = lambda.s * eps.c;
        v[2] = lambda.s * eps.s;
    });
}

LunaDelDia LunaDelDiaDesde(double jd0) {
    return LunaDelDia([jd0](double t, double (&p)[3]) {
        double v[3], distKm;
        VectorLuna(jd0 + t, v, distKm);
        const double r = distKm / RADIO_TIERRA_ECUATORIAL_KM;
        for (int k = 0; k < 3; ++k) p[k] = r * v[k];
    });
}

}  // namespace interno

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

    const DiaObservado cielo(lat, lon, jd0);
    auto sol = [&cielo](double t, double* az) { return cielo.SenoAlturaSol(t, az); };
    auto luna = [&cielo](double t, double* az) { return cielo.SenoAlturaLuna(t, az); };

    // The Sun's samples serve its six thresholds; only the rise/set scans keep a transit.
    MuestrasDia muestrasSol, muestrasLuna;
    Muestrear(cielo, usarHorizonte, muestrasSol, muestrasLuna);
    const Eventos solar = EscanearCuerpo(sol, muestrasSol, UMBRAL_ORTO_OCASO, usarHorizonte, true);
    const Eventos civil = EscanearCuerpo(sol, muestrasSol, UMBRAL_CREP_CIVIL, false, false);
    const Eventos nautico = EscanearCuerpo(sol, muestrasSol, UMBRAL_CREP_NAUTICO, false, false);
    const Eventos astro = EscanearCuerpo(sol, muestrasSol, UMBRAL_CREP_ASTRO, false, false);
    const Eventos dorada = EscanearCuerpo(sol, muestrasSol, UMBRAL_HORA_DORADA, false, false);
    const Eventos azul = EscanearCuerpo(sol, muestrasSol, UMBRAL_HORA_AZUL, false, false);
    const Eventos lunar = EscanearCuerpo(luna, muestrasLuna, UMBRAL_ORTO_OCASO, usarHorizonte, true);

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
    auto azimut = [](auto senoAltura, double t) {
        if (t < 0) return SIN_EVENTO;
        double az;
        senoAltura(t, &az);
        return az;
    };
    auto transito = [](auto senoAltura, double t, double& az, double& alt) {
        if (t < 0) {
            az = SIN_EVENTO;
            alt = SIN_ALTURA;
            return;
        }
        alt = ArcoSeno(senoAltura(t, &az)) * RAD_A_GRAD;
    };
    d.SolOrtoAz = azimut(sol, d.SolOrto);
    d.SolOcasoAz = azimut(sol, d.SolOcaso);
    d.LunaOrtoAz = azimut(luna, d.LunaOrto);
    d.LunaOcasoAz = azimut(luna, d.LunaOcaso);
    transito(sol, d.SolTransito, d.SolTransitoAz, d.SolTransitoAlt);
    transito(luna, d.LunaTransito, d.LunaTransitoAz, d.LunaTransitoAlt);

    // Event times become UT clock fractions.
    for (double* campo : {&d.SolOrto, &d.SolTransito, &d.SolOcaso, &d.CrepCivilManana, &d.CrepCivilTarde,
                          &d.CrepNauticoManana, &d.CrepNauticoTarde, &d.CrepAstroManana, &d.CrepAstroTarde,
                          &d.HoraDoradaManana, &d.HoraDoradaTarde, &d.HoraAzulManana, &d.HoraAzulTarde,
                          &d.LunaOrto, &d.LunaTransito, &d.LunaOcaso})
        *campo = FraccionDiaUT(*campo, tz);
    return d;
}

void AltAzCuerpoMuestras(double jdInicio, double jdFin, int n, double lat, double lon, int cuerpo,
                         std::span<double> alt, std::span<double> az) {
    if (n < 1 || !std::isfinite(jdInicio) || !std::isfinite(jdFin) || alt.size() < static_cast<size_t>(n) + 1 ||
        az.size() < static_cast<size_t>(n) + 1)
        return;
    const Observador o = ObservadorDe(lat, lon);
    const double paso = (jdFin - jdInicio) / n;
    // One interpolant per whole day from jdInicio; a sample uses the day it falls in.
    int diaActual = -1;
    interno::SolDelDia sol([](double, double (&v)[3]) { v[0] = 1, v[1] = v[2] = 0; });
    interno::LunaDelDia luna([](double, double (&p)[3]) { p[0] = 1, p[1] = p[2] = 0; });
    for (int i = 0; i <= n; ++i) {
        const double jd = jdInicio + i * paso;
        const double desde = jd - jdInicio;
        const int dia = std::max(0, static_cast<int>(std::min(std::floor(desde), 1e9)));
        const double jd0 = jdInicio + dia;
        if (dia != diaActual) {
            diaActual = dia;
            if (cuerpo == CUERPO_SOL)
                sol = interno::SolDelDiaDesde(jd0);
            else
                luna = interno::LunaDelDiaDesde(jd0);
        }
        const double t = std::clamp(jd - jd0, 0.0, 1.0);
        const Giro theta = GiroDe(SidereoLocalGrados(o, jd) * GRAD_A_RAD);
        double s;
        if (cuerpo == CUERPO_SOL) {
            double v[3];
            sol.En(t, v);
            s = SenoAlturaDe(o, theta, v[0], v[1], v[2], 1.0, &az[i]);
        } else {
            double p[3];
            luna.En(t, p);
            const double dx = p[0] - o.rhoCos * theta.c;
            const double dy = p[1] - o.rhoCos * theta.s;
            const double dz = p[2] - o.rhoSen;
            s = SenoAlturaDe(o, theta, dx, dy, dz, std::sqrt(dx * dx + dy * dy + dz * dz), &az[i]);
        }
        alt[i] = ArcoSeno(s) * RAD_A_GRAD;
    }
}

}  // namespace modAstro
