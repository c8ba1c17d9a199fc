/*
 * Builds a year's text list of sky events: Moon phases (with eclipse circumstances at new and full
 * moon), equinoxes, solstices, lunar perigees and apogees, meteor showers, and supermoons.
 * EventosCelestes samples the Moon's phase and distance and the Sun's declination every PASO_DIAS
 * across the year plus margins. It finds instants by linear interpolation of phase-quarter changes
 * and declination sign changes, and by RefinarExtremo around three-sample extremes. Each event is
 * stored at a local Julian day through HusoDeInstante. The eclipse routines scan minute by minute
 * around each new or full moon. FormatearEventos sorts the events by local instant and writes one
 * line each.
 */
#include "planners/EventosCelestes.h"

#include "engine/modAstro.h"
#include "platform/Numeros.h"

#include <algorithm>
#include <cmath>

namespace EventosAnio {

using BusquedaAzimut::ContextoBusqueda;
using TextoResultados::FechaHora;
using TextoResultados::FechaHoraLocal;
using TextoResultados::HoraLocalTexto;
using TextoResultados::NormalizarPi;

namespace {

using modAstro::RAD_A_GRAD;
using modAstro::RADIO_LUNA_KM;
using modAstro::RADIO_TIERRA_ECUATORIAL_KM;
using modAstro::PI;

struct Lluvia {
    const char* nombre;
    int mes, dia, zhr;
};
// These showers are added every year on fixed local dates, with no time of day.
constexpr Lluvia LLUVIAS[10] = {
    {"Cuadrantidas", 1, 3, 110}, {"Liridas", 4, 22, 18},     {"Eta Acuaridas", 5, 6, 50},
    {"Delta Acuaridas", 7, 30, 25}, {"Perseidas", 8, 12, 100}, {"Draconidas", 10, 8, 10},
    {"Orionidas", 10, 21, 20},   {"Leonidas", 11, 17, 15},   {"Geminidas", 12, 14, 120},
    {"Ursidas", 12, 22, 10},
};

// Indexed by the quarter q = floor(4·p) mod 4 of the phase p.
const char* const TEXTO_FASE[4] = {"Luna nueva", "Cuarto creciente", "Luna llena", "Cuarto menguante"};

// The minutes of a scan window around jd0: jd0 + t for t = -h/24, ... while t <= (h + 0.0001)/24.
template <typename F>
void RecorrerMinutos(double jd0, double horas, F&& f) {
    // The small additions keep a whole number of hours from losing its last minute. Example: horas
    // 3 gives n = floor(360.006) = 360, which is 361 samples from jd0-3h to jd0+3h.
    const int n = static_cast<int>(std::floor((2 * horas + 0.0001) * 60 + 1e-9));
    for (int i = 0; i <= n; ++i) f(jd0 - horas / 24 + i / 1440.0);
}

// The offset from the middle sample of the vertex of the parabola through (-h, f0), (0, f1),
// (h, f2); NaN when the three lie on a line.
double Vertice(double f0, double f1, double f2, double h) {
    const double curvatura = f0 - 2 * f1 + f2;
    // Example: f0 3, f1 1, f2 2, h 1 give curvature 3 and a vertex at +1/6, toward the lower outer
    // sample.
    return curvatura == 0 ? NAN : h * (f0 - f2) / (2 * curvatura);
}

// Parabolas after the scan's own: six hours, then one hour, then ten minutes between samples.
constexpr int ETAPAS_EXTREMO = 2;

}  // namespace

// Starts from the scan's three samples at t-paso, t and t+paso and jumps to the parabola's vertex.
// It then resamples f around that estimate with the step divided by six, up to ETAPAS_EXTREMO more
// times. That is at most three vertices and six calls to f.
double RefinarExtremo(const std::function<double(double)>& f, double t, double paso, double f0, double f1, double f2) {
    double estimado = t;
    for (int etapa = 0;; ++etapa) {
        const double v = Vertice(f0, f1, f2, paso);
        // Beyond the outer samples the parabola says nothing about the extreme: keep the estimate.
        if (!std::isfinite(v) || std::abs(v) > paso) break;
        estimado = t + v;
        if (etapa == ETAPAS_EXTREMO) break;
        t = estimado;
        paso /= 6;
        f0 = f(t - paso), f1 = f(t), f2 = f(t + paso);
    }
    return estimado;
}

bool AgregarLluviaMeteoros(std::vector<Evento>& eventos, int anio, int mes, int dia, const QString& nombre, int zhr) {
    // Returns false and adds nothing once MAX_EVENTOS events are stored.
    if (eventos.size() >= MAX_EVENTOS) return false;
    // 0h of the date is used as the local instant with no zone applied, and conHora false keeps
    // the time out of the line.
    eventos.push_back({modAstro::DiaJuliano(anio, mes, dia, 0),
                       QStringLiteral("Lluvia de meteoros: ") + nombre + QStringLiteral("  (~") + QString::number(zhr) +
                           QStringLiteral(" met/h)"),
                       false});
    return true;
}

double HusoDeInstante(const ContextoBusqueda& c, double jd) {
    // The fixed zone c.tz applies unless the zone is automatic and husoDeFecha is set. The local
    // date used to ask for the zone is itself computed with c.tz.
    if (!c.husoAutomatico || !c.husoDeFecha) return c.tz;
    const std::optional<FechaHora> f = FechaHoraLocal(jd, c.tz);
    if (!f) return c.tz;
    const double h = c.husoDeFecha(f->anio, f->mes, f->dia);
    // A non-finite zone from husoDeFecha falls back to c.tz.
    return std::isfinite(h) ? h : c.tz;
}

bool EclipseSolGeocentrico(double jdNew) {
    double menor = 999, limite = 0;
    // At the minute of least geocentric separation, the Moon's and Sun's discs overlap for some
    // place on Earth if the separation is under a limit. The limit is the Earth's angular radius
    // seen from the Moon, minus the solar parallax, plus both semidiameters.
    RecorrerMinutos(jdNew, VENTANA_SOL_H, [&](double jd) {
        double raS, decS, R, gmst, raM, decM, D;
        modAstro::PosicionSol(jd, raS, decS, R, gmst);
        modAstro::PosicionLuna(jd, raM, decM, D);
        // The right-ascension difference is wrapped by NormalizarPi and scaled by cos(dec), then
        // combined with the declination difference; the result is in degrees.
        const double sep = std::hypot(std::cos(decS) * NormalizarPi(raM - raS), decM - decS) * RAD_A_GRAD;
        if (sep < menor) {
            menor = sep;
            limite = std::asin(RADIO_TIERRA_ECUATORIAL_KM / D) * RAD_A_GRAD - PARALAJE_SOL + SEMIDIAMETRO_SOL_1UA / R +
                     RADIO_LUNA_KM / D * RAD_A_GRAD;
        }
    });
    return menor < limite;
}

QString CircunstanciasEclipseSol(const ContextoBusqueda& c, double jdNew, const QLocale& locale) {
    // A cheap rejection by the Moon's ecliptic latitude before any minute scan.
    if (std::abs(modAstro::LatitudEclipticaLuna(jdNew)) > LIMITE_LATITUD_SOL) return {};
    // The latitude gate lets through new moons whose discs miss each other from everywhere.
    if (!EclipseSolGeocentrico(jdNew)) return {};
    // Without an observer, only the geocentric verdict can be given.
    if (!c.tieneObs) return TEXTO_ECLIPSE_SOL_POSIBLE;
    double primero = 0, ultimo = 0, menor = 999, sSMin = 0, sMMin = 0;
    RecorrerMinutos(jdNew, VENTANA_SOL_H, [&](double jd) {
        double raS, decS, R, gmst, az, alt;
        modAstro::PosicionSol(jd, raS, decS, R, gmst);
        modAstro::EcuatorialAHorizontal(raS, decS, gmst, c.lat, c.lon, az, alt);
        // Minutes with the Sun not above ALTURA_SOL_MIN are skipped, so the reported times cover
        // only the eclipse with the Sun up.
        if (!(alt > ALTURA_SOL_MIN)) return;
        double raM, decM, sM;
        // The topocentric Moon includes the observer's parallax, which can decide whether the
        // discs meet.
        modAstro::PosicionLunaTopocentrica(jd, c.lat, c.lon, gmst, raM, decM, sM);
        const double sS = SEMIDIAMETRO_SOL_1UA / R;
        const double sep = std::hypot(std::cos(decS) * NormalizarPi(raM - raS), decM - decS) * RAD_A_GRAD;
        // The discs overlap when the separation is under the sum of the semidiameters. The first
        // and last such minutes give the time range; 0 marks "not yet seen".
        if (sep < sS + sM) {
            if (primero == 0) primero = jd;
            ultimo = jd;
        }
        if (sep < menor) {
            menor = sep;
            sSMin = sS;
            sMMin = sM;
        }
    });
    // The Sun was up during the scan but the discs never overlapped for this observer.
    if (primero == 0) return TEXTO_ECLIPSE_SOL_NO_VISIBLE;
    // The fraction of the Sun's diameter covered at greatest eclipse. Example: sS 0.27, sM 0.26,
    // separation 0.1 give 0.43/0.54 ≈ 0.80.
    const double mag = std::max(0.0, (sSMin + sMMin - menor) / (2 * sSMin));
    // When one disc lies wholly inside the other, the eclipse is annular if the Moon is the
    // smaller one and total otherwise; otherwise it is partial.
    const char* tipo = std::abs(sMMin - sSMin) >= menor ? (sMMin < sSMin ? "anular" : "total") : "parcial";
    return QStringLiteral("Eclipse de Sol ") + QLatin1String(tipo) + QStringLiteral(" mag ") +
           FormatoNumero(mag, u"0.00", locale) + u' ' + HoraLocalTexto(primero, HusoDeInstante(c, primero)) + u'-' +
           HoraLocalTexto(ultimo, HusoDeInstante(c, ultimo));
}

QString CircunstanciasEclipseLuna(const ContextoBusqueda& c, double jdFull, const QLocale& locale) {
    if (std::abs(modAstro::LatitudEclipticaLuna(jdFull)) > LIMITE_LATITUD_LUNA) return {};
    double pen0 = 0, pen1 = 0, umb0 = 0, umb1 = 0, menor = 999, uMin = 0, sMMin = 0, altMin = -99;
    bool sobreHorizonte = false;
    RecorrerMinutos(jdFull, VENTANA_LUNA_H, [&](double jd) {
        double raS, decS, R, gmst, raM, decM, D;
        modAstro::PosicionSol(jd, raS, decS, R, gmst);
        modAstro::PosicionLuna(jd, raM, decM, D);
        const double sep =
            std::hypot(std::cos(decS) * NormalizarPi(raM - raS - PI), decM + decS) * RAD_A_GRAD;
        // p is the Moon's horizontal parallax. The umbra radius is p plus the solar parallax minus
        // the Sun's semidiameter, the penumbra radius adds the semidiameter instead, and both are
        // enlarged by AUMENTO_SOMBRA.
        const double p = RADIO_TIERRA_ECUATORIAL_KM / D * RAD_A_GRAD;
        const double sM = RADIO_LUNA_KM / D * RAD_A_GRAD;
        const double sS = SEMIDIAMETRO_SOL_1UA / R;
        const double u = AUMENTO_SOMBRA * (p + PARALAJE_SOL - sS);
        const double P = AUMENTO_SOMBRA * (p + PARALAJE_SOL + sS);
        double alt = -99;
        // Without an observer, alt stays at -99, so no visibility is ever claimed.
        if (c.tieneObs) {
            double az;
            modAstro::EcuatorialAHorizontal(raM, decM, gmst, c.lat, c.lon, az, alt);
        }
        // Penumbral contact means the Moon's disc reaches the penumbra. Any such minute with the
        // Moon above the horizon marks the eclipse as partly visible.
        if (P + sM > sep) {
            if (pen0 == 0) pen0 = jd;
            pen1 = jd;
            if (alt > 0) sobreHorizonte = true;
        }
        if (u + sM > sep) {
            if (umb0 == 0) umb0 = jd;
            umb1 = jd;
        }
        if (sep < menor) {
            menor = sep;
            uMin = u;
            sMMin = sM;
            altMin = alt;
        }
    });
    if (pen0 == 0) return {};
    QString frase = QStringLiteral("Eclipse de Luna ");
    double t0 = pen0, t1 = pen1;
    // If the Moon never reaches the umbra, even at greatest eclipse, it is penumbral and the
    // penumbral contact times are reported. Otherwise the umbral times replace them.
    if (uMin + sMMin < menor) {
        frase += QStringLiteral("penumbral");
    } else {
        // The fraction of the Moon's diameter inside the umbra. Example: u 0.7, sM 0.25,
        // separation 0.5 give 0.45/0.5 = 0.90.
        const double mag = std::max(0.0, (uMin + sMMin - menor) / (2 * sMMin));
        frase += (uMin - sMMin >= menor ? QStringLiteral("total") : QStringLiteral("parcial")) + QStringLiteral(" mag ") +
                 FormatoNumero(mag, u"0.00", locale);
        t0 = umb0, t1 = umb1;
    }
    frase += u' ' + HoraLocalTexto(t0, HusoDeInstante(c, t0)) + u'-' + HoraLocalTexto(t1, HusoDeInstante(c, t1));
    // The eclipse is visible when the Moon is up at greatest eclipse, partly visible when it is up
    // during some penumbral minute, and otherwise below the horizon.
    if (c.tieneObs)
        frase += altMin > 0 ? QStringLiteral(" (visible)")
                 : sobreHorizonte ? QStringLiteral(" (parcialmente visible)")
                                  : QStringLiteral(" (Luna bajo el horizonte)");
    return frase;
}

QString FormatearEventos(std::vector<Evento>& eventos) {
    // The stable sort keeps events at the same instant in the order they were added.
    std::stable_sort(eventos.begin(), eventos.end(), [](const Evento& a, const Evento& b) { return a.jdLocal < b.jdLocal; });
    QString salida;
    for (const Evento& e : eventos) {
        // jdLocal already includes the zone, so it is converted with offset 0.
        const std::optional<FechaHora> f = FechaHoraLocal(e.jdLocal, 0);
        if (!f) continue;
        salida += TextoResultados::Prefijo(*f, e.conHora) + QStringLiteral("  ") + e.texto + TextoResultados::FIN_LINEA;
    }
    return salida;
}

QString EventosCelestes(const ContextoBusqueda& c, int anio, const QLocale& locale) {
    if (anio < TextoResultados::ANIO_MIN || anio > TextoResultados::ANIO_MAX) return TextoResultados::ANIO_NO_VALIDO;

    std::vector<Evento> eventos;
    std::vector<double> perigeos;  // local instants, the margins included, for the supermoon test
    const auto local = [&](double jd) { return jd + HusoDeInstante(c, jd) / 24; };
    // Events are kept by their local date, so events that fall in the margins are dropped.
    const auto enElAnio = [&](double jdLocal) {
        const std::optional<FechaHora> f = FechaHoraLocal(jdLocal, 0);
        return f && f->anio == anio;
    };
    const auto guardar = [&](double jd, QString texto) {
        const double jl = local(jd);
        // Events outside the year, or past MAX_EVENTOS, are dropped without notice.
        if (!enElAnio(jl) || eventos.size() >= MAX_EVENTOS) return;
        eventos.push_back({jl, std::move(texto), true});
    };

    const auto distanciaLuna = [](double jd) {
        double p, iluminada, r;
        modAstro::FaseLuna(jd, p, iluminada, r);
        return r;
    };
    const auto declinacionSol = [](double jd) {
        double ra, d, R, gmst;
        modAstro::PosicionSol(jd, ra, d, R, gmst);
        return d;
    };

    // Local midnight of 1 January and of the next 1 January, with the margin.
    const double jdIni = modAstro::DiaJuliano(anio, 1, 1, 0) - c.tz / 24 - MARGEN_DIAS;
    const double jdFin = modAstro::DiaJuliano(anio + 1, 1, 1, 0) - c.tz / 24 + MARGEN_DIAS;
    double jdPrev = 0, pPrev = 0, dPrev = 0, dPrev2 = 0, rPrev = 0, rPrev2 = 0;
    const int muestras = static_cast<int>(std::floor((jdFin - jdIni) / PASO_DIAS + 1e-9));
    // muestras+1 samples, so both ends of the range are included.
    for (int s = 1; s <= muestras + 1; ++s) {
        const double jd = jdIni + (s - 1) * PASO_DIAS;
        double p, iluminada, r, ra, d, R, gmst;
        modAstro::FaseLuna(jd, p, iluminada, r);
        modAstro::PosicionSol(jd, ra, d, R, gmst);
        if (s >= 2) {
            // A change of quarter between two samples means a phase instant lies between them.
            // Example: p = 0.3 gives q = 1.
            const int q = static_cast<int>(std::floor(4 * p)) % 4, qPrev = static_cast<int>(std::floor(4 * pPrev)) % 4;
            if (q != qPrev) {
                // Linear interpolation to where p crosses q/4. For a new moon, p wraps from near 1
                // to near 0 and is unwrapped by adding 1. Example: pPrev 0.95 and p 0.05 give f =
                // 0.05/0.1 = 0.5.
                double f = q == 0 ? (1 - pPrev) / (p + 1 - pPrev) : (q / 4.0 - pPrev) / (p - pPrev);
                f = std::clamp(f, 0.0, 1.0);
                const double tE = jdPrev + PASO_DIAS * f;
                // The eclipse scans run only for phases inside the year, since guardar would drop
                // the others anyway.
                if (enElAnio(local(tE))) {
                    QString texto = QLatin1String(TEXTO_FASE[q]);
                    const QString frase = q == 0   ? CircunstanciasEclipseSol(c, tE, locale)
                                          : q == 2 ? CircunstanciasEclipseLuna(c, tE, locale)
                                                   : QString();
                    if (!frase.isEmpty()) texto += QStringLiteral("  ") + frase;
                    guardar(tE, texto);
                }
            }
            // A sign change of the Sun's declination is an equinox. It is rising in March and
            // falling in September.
            if ((dPrev < 0 && d >= 0) || (dPrev > 0 && d <= 0)) {
                // Example: dPrev -0.2 and d 0.4 give a crossing a third of the way through the
                // step.
                const double tQ = jdPrev + PASO_DIAS * dPrev / (dPrev - d);
                guardar(tQ, d > dPrev ? QStringLiteral("Equinoccio de marzo") : QStringLiteral("Equinoccio de septiembre"));
            }
        }
        if (s >= 3) {
            // A middle sample lower than both neighbours is a perigee; one higher than both is an
            // apogee.
            const bool perigeo = rPrev < rPrev2 && rPrev < r, apogeo = !perigeo && rPrev > rPrev2 && rPrev > r;
            if (perigeo || apogeo) {
                const double tA = RefinarExtremo(distanciaLuna, jdPrev, PASO_DIAS, rPrev2, rPrev, r);
                const QString km = FormatoNumero(std::round(distanciaLuna(tA)), u"#,##0", locale) + QStringLiteral(" km");
                // The perigee is kept even when guardar drops it, so a full moon near the year's
                // edges can still be marked as a supermoon.
                if (perigeo) perigeos.push_back(local(tA));
                guardar(tA, (perigeo ? QStringLiteral("Perigeo lunar  -  ") : QStringLiteral("Apogeo lunar  -  ")) + km);
            }
            // A declination maximum is the June solstice and a minimum is the December solstice.
            const bool junio = dPrev > dPrev2 && dPrev > d, diciembre = !junio && dPrev < dPrev2 && dPrev < d;
            if (junio || diciembre)
                guardar(RefinarExtremo(declinacionSol, jdPrev, PASO_DIAS, dPrev2, dPrev, d),
                        junio ? QStringLiteral("Solsticio de junio") : QStringLiteral("Solsticio de diciembre"));
        }
        // Shifts the history, which holds two samples back for the extremes and one back for the
        // crossings.
        pPrev = p, jdPrev = jd, dPrev2 = dPrev, dPrev = d, rPrev2 = rPrev, rPrev = r;
        // Stops scanning once the list exceeds LIMITE_ESCANEO.
        if (eventos.size() > LIMITE_ESCANEO) break;
    }

    // The showers are still capped by MAX_EVENTOS inside AgregarLluviaMeteoros.
    for (const Lluvia& l : LLUVIAS) AgregarLluviaMeteoros(eventos, anio, l.mes, l.dia, QLatin1String(l.nombre), l.zhr);

    // A full moon within DISTANCIA_SUPERLUNA_DIAS of any perigee, margins included, gets
    // TEXTO_SUPERLUNA. The prefix matches TEXTO_FASE[2].
    for (Evento& e : eventos)
        if (e.texto.startsWith(QLatin1String("Luna llena")) &&
            std::any_of(perigeos.begin(), perigeos.end(),
                        [&](double jp) { return std::abs(jp - e.jdLocal) < DISTANCIA_SUPERLUNA_DIAS; }))
            e.texto += TEXTO_SUPERLUNA;

    const QString salida = FormatearEventos(eventos);
    // An empty list, including one where every date failed to convert, gives SIN_EVENTOS.
    return salida.isEmpty() ? TextoResultados::SIN_EVENTOS : salida;
}

}  // namespace EventosAnio
