// Numbers typed by the user or read from files, rounding and formatting.
//
// Reading: every comma becomes a point, blanks are skipped, and the leading number
// of the text is taken (sign, digits, point, exponent with E or D, or the "&H"
// hexadecimal and "&O" octal prefixes); a text without a leading number reads 0.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>
#include <cstdint>

struct LecturaNumero {
    double valor = 0;        // the number read; 0 when none (may be ±inf on overflow)
    bool hayNumero = false;  // the text began with a number (after blanks)
    bool finito = true;      // valor is finite (false for "1e999")

    // A number was present and is finite: the only value safe to convert further.
    bool valido() const { return hayNumero && finito; }
};

// The leading number of a text, with what was found.
LecturaNumero LeerNumero(QStringView texto);

// Just the value of LeerNumero (0 when there is none).
double ValorNumero(QStringView texto);

// Nearest integer, halves to the even neighbour (as a double; NaN and ±inf pass through).
double RedondearPar(double v);

// Rounds half to even and converts to 32-bit, saturating at the int32 limits;
// NaN gives siNoFinito.
std::int32_t RedondearAEntero(double v, std::int32_t siNoFinito = 0);

// Truncation-free clamp of a double to the int32 range (no rounding; NaN gives siNoFinito).
std::int32_t SaturarAEntero(double v, std::int32_t siNoFinito = 0);

// Formats with a pattern of the form "0", "00", "0.0", "0.00", "0.0000", "0.##", "#,##0",
// "#,##0.00": zeros are required digits, '#' optional ones, a ',' before the point asks for
// thousands grouping. Separators come from the locale (the user's by default).
// A result that rounds to zero is never written with a minus sign.
QString FormatoNumero(double v, QStringView patron, const QLocale& locale = QLocale::system());

// The same pattern with a point as decimal separator and no grouping, whatever the locale.
QString FormatoNumeroPunto(double v, QStringView patron);

// The same pattern always written with a decimal comma (every "." becomes ","), whatever the
// user's regional settings.
QString FormatoComaDecimal(double v, QStringView patron);

// Turns every "." of a text into ",".
QString ConComaDecimal(QString texto);
