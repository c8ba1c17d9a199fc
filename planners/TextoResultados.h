// TextoResultados: the one text in which every search service of the planners answers, and the
// small helpers the services share.
//
// A list answer is one or more lines, each ending with CR LF, each beginning with a 16-character
// prefix "dd/mm/yyyy hh:nn" (local date and time; five blanks instead of the time for an entry
// without a time of day) followed by the service's columns. Otherwise the answer is one
// explanatory text in parentheses, without CR LF. These texts are the program's own Spanish
// literals and are never translated. A window shows every non-empty line as one list item and
// reads a double-clicked line back into a date and a time (LeerLinea).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace TextoResultados {

// ---------------------------------------------------------------- constants

inline constexpr int ANIO_MIN = 1900;  // valid years of the searches
inline constexpr int ANIO_MAX = 2200;
inline constexpr int LARGO_PREFIJO = 16;  // "dd/mm/yyyy hh:nn"
inline const QString FIN_LINEA = QStringLiteral("\r\n");
inline const QString GRADO = QString(QChar(0xB0));

// The explanatory texts.
inline const QString SIN_OBSERVADOR = QStringLiteral("(Define primero un observador en el mapa)");
inline const QString FECHA_NO_VALIDA = QStringLiteral("(Fecha del programa no valida)");
inline const QString SIN_RESULTADOS = QStringLiteral("(Sin resultados en el rango)");
inline const QString ANIO_NO_VALIDO = QStringLiteral("(Anyo no valido)");
inline const QString SIN_EVENTOS = QStringLiteral("(Sin eventos)");
inline const QString SIN_NOCHES = QStringLiteral("(Sin noches recomendables: revisa el observador y el anyo)");

// ---------------------------------------------------------------- records

// A local civil date and time of day (minutes 0..59, hours 0..23).
struct FechaHora {
    int anio = 0, mes = 0, dia = 0, hora = 0, minuto = 0;
    bool operator==(const FechaHora&) const = default;
};

// ---------------------------------------------------------------- writing lines

// The text padded with blanks to ancho characters, or cut to its first ancho.
QString Columna(const QString& texto, int ancho);

// "dd/mm/yyyy" of a date.
QString TextoFecha(int anio, int mes, int dia);
// The 16-character prefix "dd/mm/yyyy hh:nn"; with conHora false the time is five blanks.
QString Prefijo(const FechaHora& f, bool conHora = true);

// The local date and time of a UT Julian day with an offset of tz hours east: the instant
// jd + tz/24 to the nearest second, its minutes shown as they stand (seconds are not rounded
// into the minute). Nothing for a non-finite instant or one outside the years 1..9999.
std::optional<FechaHora> FechaHoraLocal(double jd, double tz);

// ---------------------------------------------------------------- reading lines

// The date and time a list line moves the main window to: day, month, year, hour and minute
// read from characters 1-2, 4-5, 7-10, 12-13 and 15-16 as leading numbers (0 without one),
// rounded half to even. Nothing for a line shorter than 16 characters or a year before 1900
// (the explanatory texts read as year 0). A line without a time of day reads as 00:00.
std::optional<FechaHora> LeerLinea(const QString& linea);

// The list items of an answer: the text cut at every CR LF, empty pieces left out; an
// explanatory text is one item.
QStringList PartirLineas(const QString& texto);

// ---------------------------------------------------------------- helpers of the services

// a - b in degrees brought into [-180, 180] by whole turns: a difference in (180, ...) goes to
// (-180, 180], one below -180 to [-180, 180); exactly 180 and -180 stay as they are. NaN for a
// non-finite argument. Exact for any finite size (no loop).
double DiferenciaAzimut(double a, double b);

// An angle in degrees brought into [0, 360). NaN for a non-finite angle.
double Normalizar360(double grados);

// The compass point of an azimuth, in Spanish initials: "N", "NE", "E", "SE", "S", "SO", "O",
// "NO", each covering 45 degrees centred on its bearing (22.5 is "NE", 337.5 is "N"). Empty for
// a non-finite azimuth.
QString RumboCardinal(double az);

// x in radians brought into [-pi, pi] (pi = modAstro::PI): above pi it goes to (-pi, pi],
// below -pi to [-pi, pi). NaN for a non-finite argument.
double NormalizarPi(double x);

// "hh:nn" of the local time of a UT Julian day with an offset of tz hours (the date is not
// shown); empty for an instant that has no date.
QString HoraLocalTexto(double jd, double tz);

}  // namespace TextoResultados
