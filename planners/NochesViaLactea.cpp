/*
 * Rates every night of a year for seeing the galactic centre and turns the ratings into list lines
 * or a band of levels. MejoresNochesVL and SerieAnualVL walk the day indices, place each night's
 * local midnight with MedianocheDeNoche (using HusoDeNoche's offset) and pass it to EscanearNoche.
 * EscanearNoche samples the Sun and the centre, and only for a night that qualifies also the Moon,
 * then scores it through Puntuacion. Nivel maps the score to 0..4, and LineaNoche writes the line
 * with PalabraLista's word. The centre's coordinates are computed once and shared by every call.
 */
#include "planners/NochesViaLactea.h"

#include "engine/modAstro.h"
#include "platform/EstadoVectorial.h"
#include "platform/Numeros.h"

#include <algorithm>
#include <cmath>

namespace NochesViaLactea {

using BusquedaAzimut::ContextoBusqueda;
using TextoResultados::FechaHora;
using TextoResultados::FechaHoraLocal;

namespace {

// The offset the main window gives a civil date: its proposal while the box holds the proposed
// one, else the box's (0 when that is not finite).
double HusoDeFecha(const ContextoBusqueda& c, int anio, int mes, int dia) {
    const double fijo = std::isfinite(c.tz) ? c.tz : 0;
    // The proposal is asked for only while the box holds the proposed offset and a callback
    // exists; a non-finite proposal falls back to the box's offset.
    if (!c.husoAutomatico || !c.husoDeFecha) return fijo;
    const double h = c.husoDeFecha(anio, mes, dia);
    return std::isfinite(h) ? h : fijo;
}

bool AnioValido(int anio) { return anio >= TextoResultados::ANIO_MIN && anio <= TextoResultados::ANIO_MAX; }

}  // namespace

void CentroGalactico(double& ra, double& dec) {
    // Computed on the first call only; the function-local static is then reused for every night of
    // every year.
    static const auto centro = [] {
        std::pair<double, double> rd;
        modAstro::GalacticaAEcuatorial(0, 0, rd.first, rd.second);
        return rd;
    }();
    ra = centro.first;
    dec = centro.second;
}

double Puntuacion(double b, double altLuna, double k) {
    // Example: b = 11 gives 0.5; from b = 22 on the factor stays 1. Only rated nights reach here,
    // and their b exceeds a limit of at least 0, so the factor is positive.
    const double factorAltura = std::min(b / ALTURA_PLENA, 1.0);
    // Example: the Moon up at k = 0.5 gives 0.475, so b = 11 scores 0.2375, level 1. From k of
    // about 0.952 on, the factor is 0.
    const double factorLuna = altLuna < 0 ? 1.0 : std::max(0.0, 1 - 1.05 * k);
    return factorAltura * factorLuna;
}

// Each threshold is inclusive: a score of exactly 0.36 is level 2.
int Nivel(double puntuacion) {
    if (puntuacion >= 0.72) return 4;
    if (puntuacion >= 0.52) return 3;
    if (puntuacion >= 0.36) return 2;
    if (puntuacion >= 0.18) return 1;
    return 0;
}

QString PalabraLista(double puntuacion) {
    const int nivel = Nivel(puntuacion);
    // Levels 0 and 1 give no word, matching the list's own filter of level 2 and above.
    return nivel >= 2 ? PalabraNivel(nivel) : QString();
}

QString PalabraNivel(int nivel) {
    switch (nivel) {
        case 4: return QStringLiteral("Excelente");
        case 3: return QStringLiteral("Muy buena");
        case 2: return QStringLiteral("Buena");
        case 1: return QStringLiteral("Regular");
        default: return QStringLiteral("Mala");
    }
}

int DiasDelAnio(int anio) {
    // Difference of consecutive 1 January Julian days, rounded to absorb floating error.
    return static_cast<int>(std::lround(modAstro::DiaJuliano(anio + 1, 1, 1, 0) - modAstro::DiaJuliano(anio, 1, 1, 0)));
}

Noche EscanearNoche(double lat, double lon, double jdMedianoche, double limite) {
    double raC, decC;
    CentroGalactico(raC, decC);
    Noche n;
    for (int j = 0; j < MUESTRAS_NOCHE; ++j) {
        // Sample j lies at -4 h + 0.5 j h: j = 0 is 20:00 of the previous date, j = 20 is 06:00.
        const double jd = jdMedianoche + (INICIO_NOCHE_HORAS + PASO_NOCHE_HORAS * j) / 24.0;
        double ra, dec, dist, gmst, azSol, altSol;
        modAstro::PosicionSol(jd, ra, dec, dist, gmst);
        modAstro::EcuatorialAHorizontal(ra, dec, gmst, lat, lon, azSol, altSol);
        // Written as a negation so a NaN altitude is also skipped as not dark.
        if (!(altSol < SOL_NOCHE_ASTRONOMICA)) continue;
        n.oscura = true;
        double az, alt;
        modAstro::EcuatorialAHorizontal(raC, decC, gmst, lat, lon, az, alt);
        // Strict comparison keeps the earliest sample on a tie; b starts at -999, so the first
        // dark sample with a finite altitude always sets it.
        if (alt > n.b) {
            n.b = alt;
            n.jdB = jd;
            n.azB = az;
        }
    }
    // Unrated nights return here with score 0 and no Moon data, saving the Moon computations.
    n.calificada = n.oscura && n.b > limite;
    if (!n.calificada) return n;
    double azLuna, fase, dist;
    modAstro::AltAzCuerpo(n.jdB, lat, lon, -1, n.altLuna, azLuna);
    modAstro::FaseLuna(n.jdB, fase, n.iluminada, dist);
    n.puntuacion = Puntuacion(n.b, n.altLuna, n.iluminada);
    return n;
}

double HusoDeNoche(const ContextoBusqueda& c, int anio, int i) {
    // The date of index i is read at offset 0 from 1 January plus i days, so an index past the
    // year yields a date of the next year.
    const std::optional<FechaHora> f = FechaHoraLocal(modAstro::DiaJuliano(anio, 1, 1, 0) + i, 0);
    return f ? HusoDeFecha(c, f->anio, f->mes, f->dia) : HusoDeFecha(c, anio, 1, 1);
}

double MedianocheDeNoche(const ContextoBusqueda& c, int anio, int i) {
    // Example: with offset +2 the local midnight of a date is 22:00 UT of the date before.
    return modAstro::DiaJuliano(anio, 1, 1, 0) + i - HusoDeNoche(c, anio, i) / 24.0;
}

QString LineaNoche(const ContextoBusqueda& c, const Noche& n, double tzNoche, const QLocale& locale) {
    using TextoResultados::Columna;
    using TextoResultados::GRADO;
    std::optional<FechaHora> f = FechaHoraLocal(n.jdB, tzNoche);
    if (!f) return {};
    // A moment before midnight may fall on a date with another offset (a change at midnight, or a
    // night that begins on the last date of summer time): the line takes its own date's offset
    // when the date it then shows keeps that offset.
    const double tzFecha = HusoDeFecha(c, f->anio, f->mes, f->dia);
    if (tzFecha != tzNoche) {
        const std::optional<FechaHora> g = FechaHoraLocal(n.jdB, tzFecha);
        if (g && HusoDeFecha(c, g->anio, g->mes, g->dia) == tzFecha) f = g;
    }
    const QString luna = QStringLiteral("Luna ") + FormatoNumero(100 * n.iluminada, u"0", locale) + u'%' +
                         (n.altLuna < 0 ? QStringLiteral(" abajo") : QStringLiteral(" arriba"));
    return Columna(TextoResultados::Prefijo(*f), ANCHO_FECHA) +
           Columna(QStringLiteral("V.L. ") + FormatoNumero(n.b, u"0", locale) + GRADO, ANCHO_VL) +
           Columna(TextoResultados::RumboCardinal(n.azB) + u' ' + FormatoNumero(n.azB, u"0", locale) + GRADO,
                   ANCHO_AZIMUT) +
           Columna(luna, ANCHO_LUNA) + PalabraLista(n.puntuacion) + TextoResultados::FIN_LINEA;
}

QString MejoresNochesVL(const ContextoBusqueda& c, int anio, const QLocale& locale) {
    EstadoVectorial::Limpiar();  // the window has just drawn its band
    if (!c.tieneObs) return TextoResultados::SIN_OBSERVADOR;
    if (!AnioValido(anio)) return TextoResultados::ANIO_NO_VALIDO;
    QString texto;
    const int dias = DiasDelAnio(anio);
    for (int i = 0; i < dias; ++i) {
        const Noche n = EscanearNoche(c.lat, c.lon, MedianocheDeNoche(c, anio, i), LIMITE_LISTA);
        // A line needs both b above 8 degrees (calificada) and a score of at least 0.36.
        if (n.calificada && Nivel(n.puntuacion) >= 2) texto += LineaNoche(c, n, HusoDeNoche(c, anio, i), locale);
    }
    return texto.isEmpty() ? TextoResultados::SIN_NOCHES : texto;
}

bool SerieAnualVL(const ContextoBusqueda& c, int anio, std::span<std::int16_t> q) {
    // Cleared first, so every return of false leaves q all zero.
    std::fill(q.begin(), q.end(), std::int16_t{0});
    if (!c.tieneObs || !AnioValido(anio)) return false;
    for (std::size_t i = 0; i < q.size(); ++i) {
        const Noche n = EscanearNoche(c.lat, c.lon, MedianocheDeNoche(c, anio, static_cast<int>(i)), LIMITE_SERIE);
        // Unrated nights, including the light ones, get level 0.
        q[i] = static_cast<std::int16_t>(n.calificada ? Nivel(n.puntuacion) : 0);
    }
    return true;
}

}  // namespace NochesViaLactea
