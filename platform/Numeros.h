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

// ---- a number the program writes into a box and reads back --------------------------------
// Regional settings may write numbers with their own digits, a minus sign of their own and
// invisible direction marks ("\u200E\u2212\u06F3\u06F5\u066B\u06F6" is -35.6 in Persian), which the
// number reader does not know. A box the program fills and later reads (and the user may edit)
// therefore holds ASCII digits and "-", with only the decimal separator taken from the settings.

// v with the pattern of FormatoNumero ("0.00", "0.000000", "0.##"; no grouping, a ',' in the
// pattern is ignored), ASCII digits and "-", and the locale's decimal separator: "-33,868800"
// (Spain, Sweden), "35\u066B689200" (Iran, Egypt), "-3.5" (C). A value that is not finite gives
// "nan", "inf" or "-inf", which reads as no number.
QString TextoNumeroCaja(double v, QStringView patron, const QLocale& locale = QLocale::system());

// Such a box read back: the locale's decimal separator, a comma and a point all mark the decimals,
// then the leading number as LeerNumero reads it (so a typed "41,5" or "41.5" still reads 41.5).
LecturaNumero LeerNumeroCaja(QStringView texto, const QLocale& locale = QLocale::system());
