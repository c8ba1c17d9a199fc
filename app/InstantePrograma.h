// The program's instant: the date boxes, the hour slider and the UTC-offset box of the main
// window, and the rules that turn them into a universal-time Julian day, propose an offset
// from the system's time-zone rules and decide when a typed offset needs confirming.
// Plain functions of the boxes' texts and values; the window wires them to its controls.
#pragma once

#include <QLocale>
#include <QString>
#include <functional>
#include <optional>

namespace InstantePrograma {

// ---------------------------------------------------------------- constants

inline constexpr int MINUTOS_MIN = 0;      // hour slider: 00:00
inline constexpr int MINUTOS_MAX = 1440;   // hour slider: 24:00 of the same date
inline constexpr int ANIO_MIN = 1900;      // valid years of the program's date
inline constexpr int ANIO_MAX = 2200;
inline constexpr double JD_FECHA_INVALIDA = 2451545.0;  // 2000-01-01 12:00 UT
inline constexpr double HUSO_MAX_HORAS = 24.0;          // |offset| accepted in the box
inline constexpr double TOLERANCIA_HUSO = 0.0001;       // hours: "the same offset"

// ---------------------------------------------------------------- records

// The three date boxes read: each number rounded half to even; empty when the box holds a
// number beyond the 16-bit range (or not finite), which counts as an invalid date.
struct FechaLeida {
    std::optional<int> anio, mes, dia;
    bool Representable() const { return anio && mes && dia; }
};

// What a change of date does to the offset box.
struct PropuestaHuso {
    bool actualizarAutomatico = false;  // HusoAutomatico := nuevo
    bool reescribirCaja = false;        // the box gets nuevo written by the program
    double nuevo = 0;                   // hours east
};

// What the offset box's current text asks for.
enum class DecisionHuso {
    Aceptar,    // unchanged or written by the program: use it
    Esperar,    // still being typed ("", "+", "-", "5."): not used, no question
    Preguntar,  // a complete new offset: ask the user
    Rechazar,   // a number the program cannot use (not finite, beyond +-24 h): restore
};

// ---------------------------------------------------------------- procedures

// A date box: the leading number rounded half to even, if it fits a 16-bit integer.
std::optional<int> LeerCajaEntera(const QString& texto);
FechaLeida LeerFecha(const QString& anio, const QString& mes, const QString& dia);

// The offset box, read as the program writes it (LeerNumeroCaja: a comma, a point or the
// locale's decimal separator, then the leading number); 0 without a number.
// Not finite when the number overflows ("1e400").
double LeerHuso(const QString& texto, const QLocale& locale = QLocale::system());
// The whole text is one number (sign, digits, one decimal point or comma or the locale's
// separator, exponent): "a" or "5h" is not.
bool EsNumeroHuso(const QString& texto, const QLocale& locale = QLocale::system());

// The instant of the date, the slider minutes and the offset as a UT Julian day. A year
// outside 1900..2200 (or an unreadable date) gives 2451545.0. The local time minus the
// offset is corrected into the day once each way; a day moved to 0 or past the month's end
// counts on linearly.
double JDInstante(const FechaLeida& f, int minutos, double tz);

// True for a date the panel computes: year 1900..2200 and a real day of its month.
bool FechaPanelValida(const FechaLeida& f);

// UTC offset in hours that the system's zone rules give at 12:00 UT of the date; the offset
// in force now when the date cannot be converted (31 February).
double HusoHorarioFecha(int anio, int mes, int dia);
// The offset in force now, hours.
double HusoHorarioActual();
// The offset in force now, seconds, taken from one instant and whole minutes.
int DesfaseLocalUTCSegundos();

// The automatic-offset step of a date change: nothing unless the date is plausible (year
// 1900..2200, month 1..12, day 1..31) and the box still shows the automatic offset; then the
// new automatic offset, rewritten into the box only when it differs.
PropuestaHuso ProponerHuso(const FechaLeida& f, double tzCaja, double husoAutomatico,
                           const std::function<double(int, int, int)>& husoDeFecha);

// How the offset box's text is treated against the last accepted one.
DecisionHuso ClasificarTextoHuso(const QString& texto, const QString& textoAceptado,
                                 const QLocale& locale = QLocale::system());

// An offset as the program writes it into the box (TextoNumeroCaja, up to ten decimals): ASCII
// digits and "-", the locale's decimal separator ("1", "5,5", "-3.5"), so that LeerHuso reads it
// back under any settings.
QString TextoHuso(double horas, const QLocale& locale = QLocale::system());

// Slider minutes of hour and minute, kept within 0..1440.
int MinutosDeHora(int hh, int mn);

// The day animation's next slider value: forward by the speed, wrapping past 24:00 to the
// start of the same day.
int SiguienteMinutoAnimacion(int minutos, int velocidad);

}  // namespace InstantePrograma
