/*
 * Reads numbers from text the way the classic Val does, and writes them after a pattern of "0",
 * "#", "," and ".". LeerNumero first normalizes the text, then either reads an "&H" or "&O" value
 * digit by digit, or passes the unsigned mantissa and a rebuilt exponent to std::from_chars and
 * applies the sign afterwards. FormatoNumero turns its pattern into a Patron, formats with C rules
 * and rebuilds the result with the locale's separators. The box functions convert between the
 * locale's decimal point and the "." that the reader and the C formatter use.
 */
#include "platform/Numeros.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool esBlanco(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0x00A0);
}

// The characters of the text with blanks removed and commas turned into points: the
// reader skips blanks anywhere inside the number, as the classic Val does.
std::string normalizar(QStringView texto) {
    std::string s;
    s.reserve(texto.size());
    for (QChar c : texto) {
        if (esBlanco(c)) continue;
        if (c == u',') c = u'.';
        // Anything beyond ASCII ends a number anyway; keep a marker that matches nothing.
        s.push_back(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '\x01');
    }
    return s;
}

// Letters beyond the base are refused: in base 8, "8", "9" and "a" all give -1.
int valorDigito(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < base ? v : -1;
}

// "&H" and "&O" prefixes: an unsigned value in base 16 or 8.
LecturaNumero leerConPrefijo(const std::string& s, int base) {
    LecturaNumero r;
    double v = 0;
    // Starts past the two prefix characters and stops at the first character that is not a digit.
    // "&H" alone leaves hayNumero false and valor 0, and "&H1F" gives 31.
    for (std::size_t i = 2; i < s.size(); ++i) {
        int d = valorDigito(s[i], base);
        if (d < 0) break;
        // Accumulated in a double, so a long hex string grows past any integer range and may reach
        // infinity, which finito then reports.
        v = v * base + d;
        r.hayNumero = true;
    }
    r.valor = v;
    r.finito = std::isfinite(v);
    return r;
}

bool esDigito(char c) { return c >= '0' && c <= '9'; }

}  // namespace

LecturaNumero LeerNumero(QStringView texto) {
    const std::string s = normalizar(texto);
    if (s.size() >= 2 && s[0] == '&') {
        if (s[1] == 'h' || s[1] == 'H') return leerConPrefijo(s, 16);
        if (s[1] == 'o' || s[1] == 'O') return leerConPrefijo(s, 8);
        // "&" followed by any other character reads as no number.
        return {};
    }

    // sign, digits, point, digits, then an exponent only when digits follow it
    std::size_t i = 0;
    bool negativo = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativo = s[i++] == '-';
    const std::size_t inicioMantisa = i;
    std::size_t digitos = 0, digitosEnteros = 0;
    while (i < s.size() && esDigito(s[i])) { ++i; ++digitos; ++digitosEnteros; }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && esDigito(s[i])) { ++i; ++digitos; }
    }
    // A lone "." has no digits and reads as no number, while ".5" reads 0.5 because digits after
    // the point count.
    if (digitos == 0) return {};
    std::string numero = s.substr(inicioMantisa, i - inicioMantisa);
    long exponente = 0;
    // "d" and "D" mark an exponent as "e" does. A marker with no digit after it ("1e", "1e+") is
    // left unread, so the text reads 1.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::size_t j = i + 1;
        bool expNegativo = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) expNegativo = s[j++] == '-';
        if (j < s.size() && esDigito(s[j])) {
            std::size_t k = j;
            while (k < s.size() && esDigito(s[k])) {
                // The exponent stops growing once it reaches 100000: it is already out of a
                // double's range, and the long cannot overflow however many digits follow.
                if (exponente < 100000) exponente = exponente * 10 + (s[k] - '0');
                ++k;
            }
            if (expNegativo) exponente = -exponente;
            numero += 'e' + std::to_string(exponente);
        }
    }

    LecturaNumero r;
    r.hayNumero = true;
    double v = 0;
    const auto [fin, ec] = std::from_chars(numero.data(), numero.data() + numero.size(), v);
    (void)fin;
    // For example, "1e400" gives 1 + 400 > 0 and so infinity, while ".1e-400" gives 0 - 400 and so
    // 0.
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: which one follows from the magnitude.
        v = (static_cast<long>(digitosEnteros) + exponente > 0) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    r.valor = negativo ? -v : v;
    r.finito = std::isfinite(r.valor);
    return r;
}

double ValorNumero(QStringView texto) { return LeerNumero(texto).valor; }

// Under the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double RedondearPar(double v) { return std::nearbyint(v); }

std::int32_t SaturarAEntero(double v, std::int32_t siNoFinito) {
    // Only NaN yields siNoFinito; plus or minus infinity saturates to the int32 limits below.
    if (std::isnan(v)) return siNoFinito;
    constexpr double maximo = std::numeric_limits<std::int32_t>::max();
    constexpr double minimo = std::numeric_limits<std::int32_t>::min();
    if (v >= maximo) return std::numeric_limits<std::int32_t>::max();
    if (v <= minimo) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::int32_t RedondearAEntero(double v, std::int32_t siNoFinito) {
    return SaturarAEntero(RedondearPar(v), siNoFinito);
}

namespace {

struct Patron {
    int minEnteros = 1;
    int minDecimales = 0;
    int maxDecimales = 0;
    bool agrupar = false;
};

// For example, "#,##0.00#" gives minEnteros 1, agrupar true, minDecimales 2 and maxDecimales 3.
Patron leerPatron(QStringView patron) {
    Patron p;
    const qsizetype punto = patron.indexOf(u'.');
    const QStringView entero = punto < 0 ? patron : patron.left(punto);
    p.minEnteros = static_cast<int>(entero.count(u'0'));
    p.agrupar = entero.contains(u',');
    if (punto >= 0) {
        const QStringView decimal = patron.mid(punto + 1);
        p.minDecimales = static_cast<int>(decimal.count(u'0'));
        p.maxDecimales = p.minDecimales + static_cast<int>(decimal.count(u'#'));
    }
    return p;
}

QString agruparMiles(const QString& digitos, const QString& separador) {
    QString r;
    const qsizetype n = digitos.size();
    for (qsizetype i = 0; i < n; ++i) {
        // For "1234567" (n = 7), a separator goes before i = 1 and i = 4, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0) r += separador;
        r += digitos[i];
    }
    return r;
}

}  // namespace

QString FormatoNumero(double v, QStringView patron, const QLocale& locale) {
    if (!std::isfinite(v)) return locale.toString(v);
    const Patron p = leerPatron(patron);

    // Fixed notation with the C rules ('.' and no grouping), split and rebuilt below.
    QString fijo = QString::number(std::fabs(v), 'f', p.maxDecimales);
    QString entero = fijo, decimales;
    if (const qsizetype punto = fijo.indexOf(u'.'); punto >= 0) {
        entero = fijo.left(punto);
        decimales = fijo.mid(punto + 1);
    }
    while (decimales.size() > p.minDecimales && decimales.endsWith(u'0')) decimales.chop(1);

    const auto soloCeros = [](const QString& d) { return std::all_of(d.begin(), d.end(), [](QChar c) { return c == u'0'; }); };
    // When every digit shown is zero, the minus sign is dropped: -0.001 with "0.00" gives "0.00",
    // not "-0.00".
    const bool todoCeros = soloCeros(entero) && soloCeros(decimales);
    // A pattern with no "0" before the point shows no integer zero: 0.5 with "#.##" gives ".5".
    if (entero == u"0" && p.minEnteros == 0) entero.clear();
    while (entero.size() < p.minEnteros) entero.prepend(u'0');
    if (p.agrupar) entero = agruparMiles(entero, locale.groupSeparator());

    QString r = entero;
    if (!decimales.isEmpty()) r += locale.decimalPoint() + decimales;
    if (v < 0 && !todoCeros) r.prepend(locale.negativeSign());
    return r;
}

QString FormatoNumeroPunto(double v, QStringView patron) { return FormatoNumero(v, patron, QLocale::c()); }

QString FormatoComaDecimal(double v, QStringView patron) { return ConComaDecimal(FormatoNumeroPunto(v, patron)); }

QString ConComaDecimal(QString texto) { return texto.replace(u'.', u','); }

QString TextoNumeroCaja(double v, QStringView patron, const QLocale& locale) {
    QString sinGrupos = patron.toString();
    // Grouping is removed so that the text reads back through LeerNumero, which would take a ","
    // as the decimal point.
    sinGrupos.remove(u',');
    QString s = FormatoNumeroPunto(v, sinGrupos);  // ASCII digits, "-" and "."
    s.replace(u'.', locale.decimalPoint());
    return s;
}

LecturaNumero LeerNumeroCaja(QStringView texto, const QLocale& locale) {
    const QString separador = locale.decimalPoint();
    // Otherwise, the locale's separator is replaced by "." before reading.
    if (separador == u"." || separador == u",") return LeerNumero(texto);  // the reader takes both
    QString s = texto.toString();
    s.replace(separador, QStringLiteral("."));
    return LeerNumero(s);
}
