/*
 * Runs the azimuth date search and the sky path. TomarContexto copies the main window's boxes and
 * observer into a ContextoBusqueda, and PosicionesCuerpo wraps modAstro into a FuentePosiciones.
 * BuscarAzimut then walks the days, sampling every five minutes. It interpolates each sign change
 * of the azimuth offset and writes it through LineaCruce. HusoDelDia gives each day its offset,
 * and each day's window starts where the previous one ended. The husoDeFecha lambda captures
 * principal by reference, so a context must not outlive the main window's services.
 */
#include "planners/BusquedaAzimut.h"

#include "engine/modAstro.h"
#include "platform/Numeros.h"
#include "services/ServiciosMain.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace BusquedaAzimut {

using TextoResultados::DiferenciaAzimut;
using TextoResultados::FechaHora;
using TextoResultados::FechaHoraLocal;

namespace {

int Signo(double v) { return (v > 0) - (v < 0); }

// A date box as the main window reads it: the leading number, halves to even, within 16 bits;
// a comma ends the number (only the offset box takes a decimal comma).
std::optional<int> LeerCajaFecha(const QString& texto) {
    // Only the text before the first comma is read, so "12,7" gives 12 and is never rounded up to
    // 13.
    const qsizetype coma = texto.indexOf(u',');
    const LecturaNumero n = LeerNumero(QStringView(texto).left(coma < 0 ? texto.size() : coma));
    if (!n.finito) return std::nullopt;
    const double v = RedondearPar(n.valor);
    if (v < -32768.0 || v > 32767.0) return std::nullopt;
    return static_cast<int>(v);
}

// The offset of the local day that starts at 0h UT Julian day jdFecha.
double HusoDelDia(const ContextoBusqueda& c, double jdFecha, double tzFijo) {
    // A typed offset, or a context without a provider, uses the fixed offset for every day.
    if (!c.husoAutomatico || !c.husoDeFecha) return tzFijo;
    // Turns the 0h UT Julian day back into a calendar date; a date outside the calendar's years
    // keeps the fixed offset.
    const std::optional<FechaHora> f = FechaHoraLocal(jdFecha, 0);
    if (!f) return tzFijo;
    const double h = c.husoDeFecha(f->anio, f->mes, f->dia);
    return std::isfinite(h) ? h : tzFijo;
}

}  // namespace

double HusoCaja(const ServiciosMain& principal, const QLocale& locale) {
    const double tz = LeerNumeroCaja(principal.TextoHuso(), locale).valor;
    return std::isfinite(tz) ? tz : 0;
}

ContextoBusqueda TomarContexto(const ServiciosMain& principal) {
    ContextoBusqueda c;
    c.tieneObs = principal.TieneObs();
    c.lat = principal.obsLat();
    c.lon = principal.obsLon();
    c.anio = LeerCajaFecha(principal.TextoAnio());
    c.mes = LeerCajaFecha(principal.TextoMes());
    c.dia = LeerCajaFecha(principal.TextoDia());
    c.tz = HusoCaja(principal);
    c.husoAutomatico = principal.HusoEsAutomatico();
    c.husoDeFecha = [&principal](int a, int m, int d) { return principal.HusoHorarioFecha(a, m, d); };
    c.jdControles = principal.ObtenerJDControles();
    return c;
}

QString LineaCruce(double jdFecha, double tc, double alt, double az, const QLocale& locale) {
    // tc is in days. For example, tc = 0.99999 gives h = 23 and m = 60, which carries to 24:00 and
    // then to 00:00 of the next date. A negative tc = -0.01 gives h = -1, so the line shows 23:46
    // of the previous date.
    double h = std::floor(tc * 24);
    double m = std::floor((tc * 24 - h) * 60 + 0.5);
    if (m >= 60) {
        m = 0;
        h += 1;
    }
    const double dias = std::floor(h / 24);
    h -= dias * 24;
    const std::optional<FechaHora> fecha = FechaHoraLocal(jdFecha + dias, 0);
    if (!fecha) return {};
    FechaHora f = *fecha;
    f.hora = static_cast<int>(h);
    f.minuto = static_cast<int>(m);
    return TextoResultados::Columna(TextoResultados::Prefijo(f), ANCHO_FECHA) +
           TextoResultados::Columna(FormatoNumero(alt, u"0.0", locale) + TextoResultados::GRADO, ANCHO_ALTURA) +
           FormatoNumero(az, u"0.0", locale) + TextoResultados::GRADO + TextoResultados::FIN_LINEA;
}

FuentePosiciones PosicionesCuerpo(const ContextoBusqueda& c, bool esLuna) {
    const int cuerpo = esLuna ? -1 : 0;
    // The captures are copies, so the returned source does not depend on the context staying
    // alive.
    const double lat = c.lat, lon = c.lon;
    return FuentePosiciones{
        [=](double jdInicio, double jdFin, int n, std::span<double> alt, std::span<double> az) {
            modAstro::AltAzCuerpoMuestras(jdInicio, jdFin, n, lat, lon, cuerpo, alt, az);
        },
        [=](double jd, double& alt, double& az) { modAstro::AltAzCuerpo(jd, lat, lon, cuerpo, alt, az); }};
}

QString BuscarAzimut(const ContextoBusqueda& c, bool esLuna, double azObj, int nDias, const QLocale& locale) {
    return BuscarAzimut(c, PosicionesCuerpo(c, esLuna), azObj, nDias, locale);
}

QString BuscarAzimut(const ContextoBusqueda& c, const FuentePosiciones& cuerpo, double azObj, int nDias,
                     const QLocale& locale) {
    using namespace TextoResultados;
    if (!c.tieneObs) return SIN_OBSERVADOR;
    if (!c.anio || !c.mes || !c.dia || *c.anio < ANIO_MIN || *c.anio > ANIO_MAX) return FECHA_NO_VALIDA;
    const double objetivo = TextoResultados::Normalizar360(azObj);
    if (std::isnan(objetivo)) return SIN_RESULTADOS;
    const double jd0 = modAstro::DiaJuliano(*c.anio, *c.mes, *c.dia, 0);
    // Month and day roll over; a start that leaves the calendar's years cannot be listed.
    if (!FechaHoraLocal(jd0, 0)) return FECHA_NO_VALIDA;
    // An nDias below 1 runs no day and ends in SIN_RESULTADOS.
    const int dias = std::min(nDias, MAX_DIAS);
    const double tzFijo = std::isfinite(c.tz) ? c.tz : 0;

    QString texto;
    int lineas = 0;
    double finAnterior = 0;       // UT end of the previous day's window
    bool ceroListado = false;     // the last sample lay exactly on the azimuth and was reported
    std::vector<double> alt, az;
    for (int k = 0; k < dias; ++k) {
        const double jdFecha = jd0 + k;
        // This is the local midnight in UT; for example, tz = 2 puts it two hours before 0h UT.
        const double base = jdFecha - HusoDelDia(c, jdFecha, tzFijo) / 24.0;
        // Each day's window starts where the last one ended, so that a change of offset between
        // two days neither scans an hour twice nor skips it.
        const double inicio = k == 0 ? base : finAnterior;
        const double fin = base + 1;
        // An offset change that makes the window empty skips the day, and finAnterior stays put
        // for the next day.
        if (!(fin > inicio)) continue;
        finAnterior = fin;
        // A 24-hour day gives 288 steps and a 25-hour day gives 300, so the step stays close to
        // five minutes.
        const int n = std::max(1, static_cast<int>(std::nearbyint((fin - inicio) / PASO_DIAS)));
        alt.resize(n + 1);
        az.resize(n + 1);
        cuerpo.muestras(inicio, fin, n, alt, az);
        double dPrev = DiferenciaAzimut(az[0], objetivo);
        for (int i = 1; i <= n; ++i) {
            const double d = DiferenciaAzimut(az[i], objetivo);
            // A sign change where both offsets are large, such as a jump across the azimuth
            // opposite the target, is not a crossing.
            const bool cruce = Signo(d) != Signo(dPrev) && std::fabs(dPrev) + std::fabs(d) < LIMITE_SALTO_GRADOS;
            // A sample exactly on the azimuth ends one step and starts the next: one crossing.
            const bool repetido = cruce && dPrev == 0 && ceroListado;
            // This flag carries over from one day to the next, so a zero on the last sample of a
            // day is not listed again on the following day.
            ceroListado = cruce && d == 0;
            if (cruce && !repetido) {
                // The crossing's fraction of the step, by linear interpolation: dPrev = 2 and d =
                // -1 put it two thirds of the way through the step.
                const double f = dPrev / (dPrev - d);
                const double t1 = inicio + (i - 1) * (fin - inicio) / n;
                const double jdCruce = t1 + f * (fin - inicio) / n;
                double altC, azC;
                cuerpo.en(jdCruce, altC, azC);
                // The altitude is re-evaluated at the interpolated instant; a crossing below the
                // horizon is dropped and is not counted.
                if (altC >= 0) {
                    texto += LineaCruce(jdFecha, jdCruce - base, altC, azC, locale);
                    // The search returns with MAX_LINEAS + 1 lines written, without the "nothing
                    // found" text.
                    if (++lineas > MAX_LINEAS) return texto;
                }
            }
            dPrev = d;
        }
    }
    return lineas == 0 ? SIN_RESULTADOS : texto;
}

int RutaCielo(const ContextoBusqueda& c, bool esLuna, std::span<double> az, std::span<double> alt) {
    if (!c.tieneObs || az.size() < MUESTRAS_RUTA || alt.size() < MUESTRAS_RUTA) return 0;
    const double jdC = c.jdControles;
    // The samples run from jdC - 0.5 to jdC + 0.5 - 1/144, ten minutes apart.
    for (int i = 0; i < MUESTRAS_RUTA; ++i)
        modAstro::AltAzCuerpo(jdC - 0.5 + static_cast<double>(i) / MUESTRAS_RUTA, c.lat, c.lon, esLuna ? -1 : 0,
                              alt[i], az[i]);
    return MUESTRAS_RUTA;
}

}  // namespace BusquedaAzimut
