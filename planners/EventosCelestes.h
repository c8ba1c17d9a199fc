// The celestial events of a year and the circumstances of the eclipses among them.
//
// EventosCelestes scans the local year in six-hour steps (with two days of margin on each side so
// extremes at the year's edges and the supermoon test see their neighbours; phases and equinoxes
// are interpolated inside their step, solstices and lunar apsides refined from the samples about
// the extreme, with the Moon's distance taken at the refined instant) and lists, in local
// date order, the four principal moon phases (with the circumstances of any solar eclipse at new
// moon and lunar eclipse at full moon), the equinoxes and solstices, the lunar perigees and
// apogees, the supermoons and ten annual meteor showers, as TextoResultados. Only events whose
// local date lies in the year are listed; every time carries the offset of its own date (the
// per-date rule of BusquedaAzimut). The texts are the program's Spanish literals.
#pragma once

#include "planners/BusquedaAzimut.h"
#include "planners/TextoResultados.h"

#include <QLocale>
#include <QString>
#include <functional>
#include <vector>

namespace EventosAnio {

// ---------------------------------------------------------------- constants

inline constexpr int MAX_EVENTOS = 701;         // events stored at most
inline constexpr int LIMITE_ESCANEO = 690;      // the scan stops once more are stored
inline constexpr double PASO_DIAS = 0.25;       // six hours
inline constexpr double MARGEN_DIAS = 2;        // scanned before and after the local year
inline constexpr double DISTANCIA_SUPERLUNA_DIAS = 1.5;

inline constexpr double LIMITE_LATITUD_SOL = 1.58;   // degrees of the Moon's ecliptic latitude
inline constexpr double LIMITE_LATITUD_LUNA = 1.6;
inline constexpr double VENTANA_SOL_H = 3.5;         // scans around the phase, one sample a minute
inline constexpr double VENTANA_LUNA_H = 3.7;
inline constexpr double SEMIDIAMETRO_SOL_1UA = 0.26656;  // degrees
inline constexpr double ALTURA_SOL_MIN = -0.3;           // degrees
inline constexpr double PARALAJE_SOL = 0.00244;          // degrees
inline constexpr double AUMENTO_SOMBRA = 1.02;

inline const QString TEXTO_ECLIPSE_SOL_POSIBLE = QStringLiteral("(posible eclipse de Sol)");
inline const QString TEXTO_ECLIPSE_SOL_NO_VISIBLE = QStringLiteral("Eclipse de Sol (no visible aqui)");
inline const QString TEXTO_SUPERLUNA = QStringLiteral("  (SUPERLUNA)");

// The longest line a year can list, characters: a partial lunar eclipse at a supermoon below
// the horizon, "dd/mm/aaaa hh:mm  Luna llena  Eclipse de Luna parcial mag 0.38 11:01-13:08
// (Luna bajo el horizonte)  (SUPERLUNA)". The events window opens wide enough for it.
inline constexpr int CARACTERES_LINEA_MAX = 112;

// ---------------------------------------------------------------- records

struct Evento {
    double jdLocal;  // local instant as a Julian day (UT + offset); local midnight for a shower
    QString texto;
    bool conHora;    // false for a meteor shower (date only)
};

// ---------------------------------------------------------------- procedures

// Adds the shower of anio-mes-dia at local midnight, "Lluvia de meteoros: <nombre>  (~<zhr>
// met/h)", while fewer than 701 events are stored; returns whether it was stored.
bool AgregarLluviaMeteoros(std::vector<Evento>& eventos, int anio, int mes, int dia, const QString& nombre, int zhr);

// The offset of the local date of a UT instant: the box's offset, or with a proposed offset the
// one the main window proposes for that date.
double HusoDeInstante(const BusquedaAzimut::ContextoBusqueda& c, double jd);

// Whether the geocentric discs can meet within 3.5 hours of jdNew: the least separation of the
// centres below the Moon's minus the Sun's parallax plus both semidiameters.
bool EclipseSolGeocentrico(double jdNew);

// The phrase of a solar eclipse at the new moon jdNew (UT): "", "(posible eclipse de Sol)"
// (no observer), "Eclipse de Sol (no visible aqui)" or "Eclipse de Sol <kind> mag 0.00 hh:nn-hh:nn".
QString CircunstanciasEclipseSol(const BusquedaAzimut::ContextoBusqueda& c, double jdNew,
                                 const QLocale& locale = QLocale::system());

// The phrase of a lunar eclipse at the full moon jdFull (UT): "" or "Eclipse de Luna <kind>
// [mag 0.00] hh:nn-hh:nn" and, with an observer, the visibility.
QString CircunstanciasEclipseLuna(const BusquedaAzimut::ContextoBusqueda& c, double jdFull,
                                  const QLocale& locale = QLocale::system());

// The instant of an extreme of f that the scan found at the middle sample t of three spaced
// paso days apart, with values f0 (at t - paso), f1 (at t) and f2: the vertex of the parabola
// through the three, then twice more through samples about each new estimate at a sixth of the
// last spacing (from six hours: one hour, then ten minutes; the result to seconds). The middle
// sample when the values are not finite or make no parabola.
double RefinarExtremo(const std::function<double(double)>& f, double t, double paso, double f0, double f1, double f2);

// Sorts the events by local instant (equal instants keep their order) and writes one line each:
// "dd/mm/yyyy hh:nn" (five blanks instead of the time for a shower), two blanks, the text.
QString FormatearEventos(std::vector<Evento>& eventos);

// The events of a local year as TextoResultados; "(Anyo no valido)" outside 1900..2200.
QString EventosCelestes(const BusquedaAzimut::ContextoBusqueda& c, int anio, const QLocale& locale = QLocale::system());

}  // namespace EventosAnio
