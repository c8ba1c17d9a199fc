// The number reader, rounding and pattern formatting.
#include "platform/Numeros.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One row holds the input text, the value expected from it, and whether any number should be
// found.
struct CasoLectura {
    const char* texto;
    double valor;
    bool hayNumero;
};

// Failing rows are printed as their quoted text.
void PrintTo(const CasoLectura& c, std::ostream* os) { *os << '"' << c.texto << '"'; }

class LeerNumeroTabla : public ::testing::TestWithParam<CasoLectura> {};

TEST_P(LeerNumeroTabla, LeeElNumeroInicial) {
    const CasoLectura& c = GetParam();
    const LecturaNumero r = LeerNumero(QString::fromUtf8(c.texto));
    EXPECT_DOUBLE_EQ(r.valor, c.valor) << "texto \"" << c.texto << "\"";
    EXPECT_EQ(r.hayNumero, c.hayNumero) << "texto \"" << c.texto << "\"";
    // Every row in the table is finite, including "1e-400", which underflows to 0 and still counts
    // as a number.
    EXPECT_TRUE(r.finito);
}

// Either a comma or a point is taken as the decimal mark, and blanks inside are skipped ("- 5"
// gives -5). E and D both start an exponent ("2D2" is 2×10² = 200), and an incomplete exponent is
// dropped. &H and &O read hex and octal in either case ("&O17" is 1×8 + 7 = 15). The words "inf"
// and "nan" are not numbers.
INSTANTIATE_TEST_SUITE_P(Casos, LeerNumeroTabla, ::testing::Values(
    CasoLectura{"40,4168", 40.4168, true},
    CasoLectura{"40.4168", 40.4168, true},
    CasoLectura{".5", 0.5, true},
    CasoLectura{"-.25", -0.25, true},
    CasoLectura{"+7", 7, true},
    CasoLectura{"  -3,7038  ", -3.7038, true},
    CasoLectura{"1 000", 1000, true},            // blanks inside are skipped
    CasoLectura{"- 5", -5, true},
    CasoLectura{"12abc", 12, true},
    CasoLectura{"5.", 5, true},
    CasoLectura{"1e3", 1000, true},
    CasoLectura{"1,5E-2", 0.015, true},
    CasoLectura{"2D2", 200, true},
    CasoLectura{"1e", 1, true},                   // an exponent without digits is not read
    CasoLectura{"3e+x", 3, true},
    CasoLectura{"1.2.3", 1.2, true},
    CasoLectura{"2,5°", 2.5, true},
    CasoLectura{"&HC8FF", 51455, true},
    CasoLectura{"&hff", 255, true},
    CasoLectura{"&O17", 15, true},
    CasoLectura{"abc", 0, false},
    CasoLectura{"", 0, false},
    CasoLectura{"   ", 0, false},
    CasoLectura{"-", 0, false},
    CasoLectura{".", 0, false},
    CasoLectura{"e5", 0, false},
    CasoLectura{"&H", 0, false},
    CasoLectura{"inf", 0, false},
    CasoLectura{"nan", 0, false},
    CasoLectura{"1e-400", 0, true}));

// On overflow a number is found but it is not finite, and valido() is false. valido() is therefore
// false both for no number and for an infinite one.
TEST(LeerNumero, DesbordamientoNoEsFinito) {
    for (const char* t : {"1e999", "-1e400", "9999999999999999999999999999999999999999e300"}) {
        const LecturaNumero r = LeerNumero(QString::fromLatin1(t));
        EXPECT_TRUE(r.hayNumero) << t;
        EXPECT_FALSE(r.finito) << t;
        EXPECT_FALSE(r.valido()) << t;
        EXPECT_TRUE(std::isinf(r.valor)) << t;
    }
    // The sign survives overflow, so "-1e999" reads as negative infinity.
    EXPECT_LT(LeerNumero(u"-1e999").valor, 0);
    EXPECT_TRUE(LeerNumero(u"12").valido());
    EXPECT_FALSE(LeerNumero(u"x").valido());
}

// A non-ASCII letter ends the number ("7ñ8" gives 7), but a no-break space is skipped like any
// blank.
TEST(LeerNumero, CaracteresNoAsciiTerminanElNumero) {
    EXPECT_DOUBLE_EQ(ValorNumero(u"7ñ8"), 7);
    EXPECT_DOUBLE_EQ(ValorNumero(QString::fromUtf8("\u00a012,5")), 12.5);  // no-break space is a blank
}

// Exact halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2. Values just
// off the half round normally, so 2.5001 gives 3.
TEST(Redondeo, MitadesAlPar) {
    const double casos[][2] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}};
    for (const auto& c : casos) EXPECT_EQ(RedondearPar(c[0]), c[1]) << c[0];
    // RedondearAEntero keeps the same halves-to-even rule on its way to an integer.
    EXPECT_EQ(RedondearAEntero(2.5), 2);
    EXPECT_EQ(RedondearAEntero(3.5), 4);
    EXPECT_EQ(RedondearAEntero(-3.5), -4);
}

// Values beyond the int32 range, including infinities, clamp to its limits. NaN returns the second
// argument, and 2147483647.4 rounds down to the maximum. SaturarAEntero drops the fraction instead
// of rounding, so 7.9 gives 7.
TEST(Redondeo, ConversionSaturadaAEntero) {
    constexpr auto maximo = std::numeric_limits<std::int32_t>::max();
    constexpr auto minimo = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(RedondearAEntero(1e12), maximo);
    EXPECT_EQ(RedondearAEntero(-1e12), minimo);
    EXPECT_EQ(RedondearAEntero(std::numeric_limits<double>::infinity()), maximo);
    EXPECT_EQ(RedondearAEntero(-std::numeric_limits<double>::infinity()), minimo);
    EXPECT_EQ(RedondearAEntero(std::nan(""), -1), -1);
    EXPECT_EQ(RedondearAEntero(2147483647.4), maximo);
    EXPECT_EQ(RedondearAEntero(-2147483648.0), minimo);
    EXPECT_EQ(SaturarAEntero(7.9), 7);
    EXPECT_EQ(SaturarAEntero(std::nan(""), 99), 99);
}

// A pattern with the text it should produce under the C locale and under Spanish (Spain).
struct CasoFormato {
    double valor;
    const char* patron;
    const char* conPunto;  // C locale
    const char* espanol;   // es_ES
};

void PrintTo(const CasoFormato& c, std::ostream* os) { *os << c.valor << " as \"" << c.patron << '"'; }

class FormatoTabla : public ::testing::TestWithParam<CasoFormato> {};

TEST_P(FormatoTabla, SeparadoresDelLocale) {
    const CasoFormato& c = GetParam();
    const QString patron = QString::fromLatin1(c.patron);
    EXPECT_EQ(FormatoNumero(c.valor, patron, QLocale::c()), QString::fromUtf8(c.conPunto)) << c.valor << " " << c.patron;
    // The same pattern is formatted under both locales; only the decimal and group separators
    // should differ.
    EXPECT_EQ(FormatoNumero(c.valor, patron, QLocale(QLocale::Spanish, QLocale::Spain)), QString::fromUtf8(c.espanol))
        << c.valor << " " << c.patron;
}

// Decimals are rounded to the pattern (12.3456 gives 12.35). A result that rounds to zero loses
// its sign. "00" pads to two digits but never cuts 123. "#,##0" groups thousands, and "0.##" drops
// trailing zeros and, for 5, the separator too.
INSTANTIATE_TEST_SUITE_P(Casos, FormatoTabla, ::testing::Values(
    CasoFormato{40.4168, "0.0000", "40.4168", "40,4168"},
    CasoFormato{-3.7038, "0.0000", "-3.7038", "-3,7038"},
    CasoFormato{12.3456, "0.00", "12.35", "12,35"},
    CasoFormato{0.26, "0.0", "0.3", "0,3"},
    CasoFormato{0.04, "0.0", "0.0", "0,0"},
    CasoFormato{-0.001, "0.00", "0.00", "0,00"},  // no "-0,00"
    CasoFormato{7, "00", "07", "07"},
    CasoFormato{123, "00", "123", "123"},
    CasoFormato{1234567.4, "#,##0", "1,234,567", "1.234.567"},
    CasoFormato{999, "#,##0", "999", "999"},
    CasoFormato{-1234, "#,##0", "-1,234", "-1.234"},
    CasoFormato{0, "#,##0", "0", "0"},
    CasoFormato{5.5, "0.##", "5.5", "5,5"},
    CasoFormato{5.75, "0.##", "5.75", "5,75"},
    CasoFormato{5, "0.##", "5", "5"},
    CasoFormato{2.6, "0", "3", "3"}));

// The process default locale is set to C here. FormatoComaDecimal still writes a comma,
// FormatoNumeroPunto always a point, and ConComaDecimal turns every point in the text into a
// comma.
TEST(Formato, ComaDecimalSiempre) {
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(FormatoComaDecimal(0.25 * 100, u"0.00"), QStringLiteral("25,00"));
    EXPECT_EQ(FormatoComaDecimal(123.456, u"0.00"), QStringLiteral("123,46"));
    EXPECT_EQ(FormatoNumeroPunto(-3.7038, u"0.0000"), QStringLiteral("-3.7038"));
    EXPECT_EQ(ConComaDecimal(QStringLiteral("1.5 y 2.5")), QStringLiteral("1,5 y 2,5"));
}

// A value that is not finite is written as such, never as a number that could be taken for one.
TEST(Formato, NoFinitoSeEscribeComoTal) {
    const double inf = std::numeric_limits<double>::infinity();
    // The "nan" text fed back to LeerNumero yields no number, so a round trip never invents a
    // value.
    EXPECT_EQ(FormatoNumero(std::nan(""), u"0.00", QLocale::c()), QStringLiteral("nan"));
    EXPECT_EQ(FormatoNumero(inf, u"#,##0", QLocale::c()), QStringLiteral("inf"));
    EXPECT_EQ(FormatoNumero(-inf, u"0.0", QLocale::c()), QStringLiteral("-inf"));
    EXPECT_FALSE(LeerNumero(FormatoNumero(std::nan(""), u"0.00", QLocale::c())).hayNumero);
}

// ---------------------------------------------------------------- boxes the program writes

const char* const LOCALES_CAJA[] = {"fa_IR", "ar_EG", "sv_SE", "es_ES", "fr_FR", "C"};

// Under every regional setting the program's own text of a box holds ASCII digits, "-" and the
// setting's decimal separator only, and reads back as the number it shows: both hemispheres,
// negative values, whole numbers and values that round up.
TEST(NumeroCaja, SeLeeComoSeEscribeEnCadaConfiguracion) {
    // mostrado is the value the formatted text holds after rounding: 89.999 with "0.00" shows 90,
    // and -0.0000004 with six decimals shows 0.
    struct Caso {
        double valor;
        const char* patron;
        double mostrado;  // what the text says
    } casos[] = {
        {35.6892, "0.000000", 35.6892},    {51.389, "0.000000", 51.389},     {-33.8688, "0.000000", -33.8688},
        {-58.3816, "0.000000", -58.3816},  {151.2093, "0.000000", 151.2093}, {-0.0000004, "0.000000", 0},
        {10.75, "0.00", 10.75},            {2.9, "0.00", 2.9},               {-3.204, "0.00", -3.2},
        {89.999, "0.00", 90},              {-3.5, "0.##", -3.5},             {5.75, "0.##", 5.75},
        {-4, "0.##", -4},                  {1234.5, "#,##0.0", 1234.5},
    };
    for (const char* nombre : LOCALES_CAJA) {
        const QLocale l(QString::fromLatin1(nombre));
        // The locale's own decimal separator is the only non-digit besides "-" allowed in the
        // text.
        const QString separador = l.decimalPoint();
        for (const Caso& c : casos) {
            const QString texto = TextoNumeroCaja(c.valor, QString::fromLatin1(c.patron), l);
            // No group separator may appear, even for "#,##0.0", and digits must be ASCII in every
            // locale.
            for (QChar ch : texto)
                EXPECT_TRUE((ch >= u'0' && ch <= u'9') || ch == u'-' || QString(ch) == separador)
                    << nombre << " " << texto.toStdString();
            // Reading back under the same locale must give a valid number equal to mostrado.
            const LecturaNumero n = LeerNumeroCaja(texto, l);
            EXPECT_TRUE(n.valido()) << nombre << " " << texto.toStdString();
            EXPECT_DOUBLE_EQ(n.valor, c.mostrado) << nombre << " " << texto.toStdString();
        }
    }
}

// fa_IR and ar_EG use U+066B as the separator, es_ES writes "#,##0.0" without grouping, and
// -0.0001 rounds to "0٫00" with no minus.
TEST(NumeroCaja, TextoDeCadaConfiguracion) {
    struct Caso {
        const char* locale;
        double valor;
        const char* patron;
        const char* texto;
    } casos[] = {
        {"fa_IR", 35.6892, "0.000000", "35\u066B689200"}, {"fa_IR", -33.8688, "0.000000", "-33\u066B868800"},
        {"ar_EG", -58.3816, "0.000000", "-58\u066B381600"}, {"sv_SE", -33.8688, "0.000000", "-33,868800"},
        {"es_ES", 10.75, "0.00", "10,75"},                   {"fr_FR", -3.5, "0.##", "-3,5"},
        {"C", -3.5, "0.##", "-3.5"},                          {"es_ES", 1234.5, "#,##0.0", "1234,5"},
        {"fa_IR", -0.0001, "0.00", "0\u066B00"},
    };
    // Each row builds its own locale from the name given, and the text must match exactly.
    for (const Caso& c : casos)
        EXPECT_EQ(TextoNumeroCaja(c.valor, QString::fromLatin1(c.patron), QLocale(QString::fromLatin1(c.locale))),
                  QString::fromUtf8(c.texto))
            << c.locale << " " << c.valor;
}

// What the user types by the program's rule (a comma or a point) reads the same under every
// setting; a value that is not finite is written so that it reads as no number at all.
TEST(NumeroCaja, LoTecleadoYLoNoFinito) {
    for (const char* nombre : LOCALES_CAJA) {
        const QLocale l(QString::fromLatin1(nombre));
        // Both comma and point read as 41.5 under every setting, even where the separator is
        // U+066B. Surrounding blanks and trailing letters are ignored.
        for (const char* t : {"41,5", "41.5", " 41,5 ", "41,5abc"})
            EXPECT_DOUBLE_EQ(LeerNumeroCaja(QString::fromLatin1(t), l).valor, 41.5) << nombre << " " << t;
        EXPECT_DOUBLE_EQ(LeerNumeroCaja(u"-12", l).valor, -12) << nombre;
        EXPECT_FALSE(LeerNumeroCaja(u"", l).hayNumero) << nombre;
        // The text TextoNumeroCaja writes for NaN and both infinities must read back as no number
        // at all.
        for (double v : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
            EXPECT_FALSE(LeerNumeroCaja(TextoNumeroCaja(v, u"0.00", l), l).hayNumero) << nombre << " " << v;
    }
}

}  // namespace
