// The azimuth date search and the sky path of a day: when the Sun or the Moon stands at a given
// azimuth above the horizon, and where it goes across the sky around the program's instant.
//
// Both read a snapshot of the main window (ContextoBusqueda) taken when the user asks, compute
// synchronously and change nothing. The search answers in the TextoResultados form; a line is
// "dd/mm/yyyy hh:nn", padded to 19 characters, the altitude ("0.0" and a degree sign) padded to
// 11, then the body's azimuth at that minute.
//
// Offsets: while the main window's offset box holds the offset it proposed for its date, each
// day of the list gets the offset the main window will propose for that day (so a July line found
// in January lands on the event once the main window moves to July); an offset the user typed is
// used for every day.
#pragma once

#include "planners/TextoResultados.h"

#include <QLocale>
#include <QString>
#include <functional>
#include <optional>
#include <span>

class ServiciosMain;

namespace BusquedaAzimut {

// ---------------------------------------------------------------- constants

inline constexpr double PASO_DIAS = 5.0 / 1440;    // search step: five minutes
inline constexpr double LIMITE_SALTO_GRADOS = 90;   // |d1| + |d2| of a crossing stays below this
inline constexpr int MAX_LINEAS = 2000;             // the search stops once it has written more
inline constexpr int MIN_DIAS = 1;                  // the days box is kept within these
inline constexpr int MAX_DIAS = 1100;
inline constexpr int MUESTRAS_RUTA = 144;           // sky path: one sample every ten minutes
inline constexpr int ANCHO_FECHA = 19;              // result columns
inline constexpr int ANCHO_ALTURA = 11;

// ---------------------------------------------------------------- records

// What a search reads of the main window, at the moment of the call.
struct ContextoBusqueda {
    bool tieneObs = false;
    double lat = 0, lon = 0;                 // observer, degrees, north and east positive
    std::optional<int> anio, mes, dia;       // date boxes: leading numbers, halves to even; empty
                                             // when a box holds a number beyond 16 bits
    double tz = 0;                           // offset box, hours east (0 when not finite)
    bool husoAutomatico = false;             // the box holds the offset proposed for its date
    std::function<double(int, int, int)> husoDeFecha;  // the offset proposed for a date, hours
    double jdControles = 2451545.0;          // the program's instant, UT Julian day
};

// Where a body stands: n + 1 samples over [jdInicio, jdFin] (as modAstro::AltAzCuerpoMuestras)
// and the position at one instant (as modAstro::AltAzCuerpo), degrees.
struct FuentePosiciones {
    std::function<void(double jdInicio, double jdFin, int n, std::span<double> alt, std::span<double> az)> muestras;
    std::function<void(double jd, double& alt, double& az)> en;
};

// ---------------------------------------------------------------- procedures

// The Sun (geocentric) or the Moon (topocentric) seen by the context's observer.
FuentePosiciones PosicionesCuerpo(const ContextoBusqueda& c, bool esLuna);

// The main window's offset box as the main window itself reads it (LeerNumeroCaja: its own text
// under any regional settings, or a typed comma or point), hours east; 0 when unreadable or not
// finite.
double HusoCaja(const ServiciosMain& principal, const QLocale& locale = QLocale::system());

// The snapshot of the main window's controls and observer.
ContextoBusqueda TomarContexto(const ServiciosMain& principal);

// Every minute, over nDias local days from the main window's date, at which the body's azimuth
// crosses azObj (degrees, any value; brought into [0, 360)) while the body is at or above the
// horizon, as TextoResultados. Explanatory texts: no observer; a year outside 1900..2200;
// nothing found (also for nDias < 1 or a non-finite azimuth). nDias above 1100 scans 1100.
// A crossing that falls exactly on a sample is listed once.
QString BuscarAzimut(const ContextoBusqueda& c, bool esLuna, double azObj, int nDias,
                     const QLocale& locale = QLocale::system());
// The same search over any body's positions.
QString BuscarAzimut(const ContextoBusqueda& c, const FuentePosiciones& cuerpo, double azObj, int nDias,
                     const QLocale& locale = QLocale::system());

// The line of a crossing tc days after the local midnight of the date whose 0h UT Julian day is
// jdFecha (tc may run past the day's end or start before it): the time rounded to the nearest
// minute, 24:00 and later carried into the next date.
QString LineaCruce(double jdFecha, double tc, double alt, double az, const QLocale& locale = QLocale::system());

// The body's path over the 24 hours centred on the program's instant: az[i] and alt[i] (degrees)
// at jd - 0.5 + i/144 for i = 0..143; returns 144. Returns 0 and leaves the arrays untouched
// without an observer or when an array holds fewer than 144 values.
int RutaCielo(const ContextoBusqueda& c, bool esLuna, std::span<double> az, std::span<double> alt);

}  // namespace BusquedaAzimut
