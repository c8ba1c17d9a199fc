// The result text of the planners: the shared helpers, the line prefix and the line reader.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/modAstro.h"
#include "planners/TextoResultados.h"

using namespace TextoResultados;

namespace {

using modAstro::DOS_PI;
using modAstro::PI;

TEST(DiferenciaAzimut, Tabla) {
    struct Caso { double a, b, esperado; };
    const Caso casos[] = {
        {370, 10, 0},    {10, 350, 20},    {350, 10, -20},  {0, 180, -180},   {180, 0, 180},
        {540, 0, 180},   {-540, 0, -180},  {190, 0, -170},  {-190, 0, 170},   {725, 0, 5},
        {-725, 0, -5},   {0, 0, 0},        {90.5, 90, 0.5}, {1e20, 1e20, 0},
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(DiferenciaAzimut(c.a, c.b), c.esperado) << c.a << " - " << c.b;
}

// Huge values end at once (no loop) and stay in range; non-finite values are refused.
TEST(DiferenciaAzimut, EnormesYNoFinitos) {
    for (double a : {1e20, -1e20, 1e300, -3.5e15, 123456789.123}) {
        const double d = DiferenciaAzimut(a, 90);
        EXPECT_GE(d, -180) << a;
        EXPECT_LE(d, 180) << a;
        // The same direction as the exact remainder.
        EXPECT_NEAR(std::remainder(d - std::fmod(a - 90, 360.0), 360.0), 0, 1e-6) << a;
    }
    EXPECT_TRUE(std::isnan(DiferenciaAzimut(std::numeric_limits<double>::infinity(), 0)));
    EXPECT_TRUE(std::isnan(DiferenciaAzimut(0, std::nan(""))));
}

TEST(RumboCardinal, Tabla) {
    struct Caso { double az; const char* esperado; };
    const Caso casos[] = {
        {22.4, "N"}, {22.5, "NE"}, {337.4, "NO"}, {337.5, "N"}, {-10, "N"}, {450, "E"},
        {0, "N"},    {90, "E"},    {135, "SE"},   {180, "S"},   {225, "SO"}, {270, "O"},
        {315, "NO"}, {359.99, "N"}, {1e20, "O"}, {-1e-20, "N"},  // 1e20 = 280 (mod 360)
    };
    for (const Caso& c : casos) EXPECT_EQ(RumboCardinal(c.az), QString::fromLatin1(c.esperado)) << c.az;
    EXPECT_EQ(RumboCardinal(std::nan("")), QString());
}

TEST(NormalizarPi, Tabla) {
    EXPECT_NEAR(NormalizarPi(4), 4 - DOS_PI, 1e-14);
    EXPECT_NEAR(NormalizarPi(-4), -4 + DOS_PI, 1e-14);
    EXPECT_EQ(NormalizarPi(PI), PI);
    EXPECT_EQ(NormalizarPi(-PI), -PI);
    EXPECT_EQ(NormalizarPi(1), 1);
    EXPECT_NEAR(NormalizarPi(3 * DOS_PI + 0.5), 0.5, 1e-12);
    const double enorme = NormalizarPi(1e18);
    EXPECT_LE(std::fabs(enorme), PI);
    EXPECT_TRUE(std::isnan(NormalizarPi(-std::numeric_limits<double>::infinity())));
}

// The turn is twice the half-turn: just beyond either end an angle lands just inside the other,
// never beyond it.
TEST(NormalizarPi, JustoFueraDeUnExtremoCaeDentroDelOtro) {
    const double encima = std::nextafter(PI, 4.0), debajo = std::nextafter(-PI, -4.0);
    EXPECT_GT(NormalizarPi(encima), -PI);
    EXPECT_LT(NormalizarPi(encima), -PI + 1e-14);
    EXPECT_LE(NormalizarPi(debajo), PI);
    EXPECT_GT(NormalizarPi(debajo), PI - 1e-14);
}

TEST(HoraLocalTexto, Tabla) {
    struct Caso { double jd, tz; const char* esperado; };
    const Caso casos[] = {
        {2451545.0, 2, "14:00"},           // noon UT of 1 January 2000
        {2451545.0, -13, "23:00"},         // 31 December 1999; the date is not shown
        {2451545.0, 0, "12:00"},
        {2451545.0, 5.5, "17:30"},
        {2451545.0 + 59.0 / 86400, 0, "12:00"},  // seconds are not shown, not rounded into the minute
        {2451545.0 + 0.4999999, 0, "00:00"},     // 23:59:59.99 is 00:00:00 of the next day
    };
    for (const Caso& c : casos) EXPECT_EQ(HoraLocalTexto(c.jd, c.tz), QString::fromLatin1(c.esperado)) << c.jd;
    EXPECT_EQ(HoraLocalTexto(std::nan(""), 0), QString());
    EXPECT_EQ(HoraLocalTexto(1e20, 0), QString());
}

TEST(Prefijo, FechaYHoraOBlancos) {
    EXPECT_EQ(Prefijo({2026, 8, 12, 7, 5}), "12/08/2026 07:05");
    EXPECT_EQ(Prefijo({2026, 8, 12, 7, 5}, false), "12/08/2026      ");
    EXPECT_EQ(Prefijo({2026, 8, 12, 0, 0}).size(), LARGO_PREFIJO);
    EXPECT_EQ(Columna("abc", 5), "abc  ");
    EXPECT_EQ(Columna("abcdefg", 5), "abcde");
    EXPECT_EQ(Columna("abc", 0), "");
}

TEST(FechaHoraLocal, CruzaLaMedianocheYElAnio) {
    EXPECT_EQ(FechaHoraLocal(2451545.0, -13), (FechaHora{1999, 12, 31, 23, 0}));
    EXPECT_EQ(FechaHoraLocal(2451544.5, 0), (FechaHora{2000, 1, 1, 0, 0}));
    EXPECT_EQ(FechaHoraLocal(2461100.5 + 0.75, 1), (FechaHora{2026, 3, 1, 19, 0}));
    EXPECT_FALSE(FechaHoraLocal(std::numeric_limits<double>::infinity(), 0));
}

// The line reader of the result lists.
TEST(LeerLinea, Tabla) {
    struct Caso { const char* linea; bool mueve; FechaHora f; };
    const Caso casos[] = {
        {"14/03/2026 07:42  12.3\xB0      90.1\xB0", true, {2026, 3, 14, 7, 42}},   // a full line
        {"12/08/2026       Perseidas (max.)", true, {2026, 8, 12, 0, 0}},            // a shower line
        {"12/08/2026 23:5", false, {}},                                            // 15 characters
        {"(Define primero un observador en el mapa)", false, {}},                    // explanatory text
        {"(Sin eventos)", false, {}},
        {"01/01/1899 12:00  10.0\xB0", false, {}},                                  // year 1899
        {"01/01/1900 12:00", true, {1900, 1, 1, 12, 0}},
        {"31/02/2026 25:61", true, {2026, 2, 31, 25, 61}},                          // not checked
        {" 5/ 3/2026  9: 7", true, {2026, 3, 5, 9, 7}},                             // blanks before digits
    };
    for (const Caso& c : casos) {
        const std::optional<FechaHora> f = LeerLinea(QString::fromLatin1(c.linea));
        EXPECT_EQ(f.has_value(), c.mueve) << c.linea;
        if (f && c.mueve) { EXPECT_EQ(*f, c.f) << c.linea; }
    }
    EXPECT_FALSE(LeerLinea(QString()));
}

TEST(PartirLineas, LineasNoVaciasYTextoExplicativo) {
    EXPECT_EQ(PartirLineas("a\r\nb\r\n"), (QStringList{"a", "b"}));
    EXPECT_EQ(PartirLineas("a\r\n\r\nb"), (QStringList{"a", "b"}));
    EXPECT_EQ(PartirLineas(SIN_OBSERVADOR), QStringList{SIN_OBSERVADOR});
    EXPECT_TRUE(PartirLineas("").isEmpty());
}

}  // namespace
