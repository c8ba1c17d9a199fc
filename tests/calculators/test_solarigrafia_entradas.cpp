// The solargraphy window's inputs: the date boxes, the prefill from the main window and the checks
// that run before a preview, with the message each refusal shows.
#include "apoyo_solarigrafia.h"

#include <limits>

using namespace modSolarigrafia;

// ---------------------------------------------------------------- dates

TEST(FechaSolarigrafia, AcceptedTextsAndTheDayTheyMean) {
    // Each row pairs an accepted text with the day it should mean. Slash, dash or mixed separators
    // and surrounding blanks are all read. A day past the month's end counts on: 2026-02-30 is 28
    // February plus 2, so 2 March. 2024-02-29 stays put because 2024 is a leap year. A fractional
    // day may use a comma or a dot and is rounded half to even: 24.5 gives 24 and 25.5 gives 26.
    const struct {
        const char* texto;
        QDate fecha;
    } casos[] = {
        {"2026-06-24", QDate(2026, 6, 24)},
        {"2026/06/24", QDate(2026, 6, 24)},
        {"2026/6-24", QDate(2026, 6, 24)},
        {"  2026-06-24 \t", QDate(2026, 6, 24)},
        {"2026-02-30", QDate(2026, 3, 2)},   // the day runs into the next month
        {"2026-04-31", QDate(2026, 5, 1)},
        {"2025-02-29", QDate(2025, 3, 1)},
        {"2024-02-29", QDate(2024, 2, 29)},
        {"2026-06-24,5", QDate(2026, 6, 24)},  // halves go to the even neighbour
        {"2026-06-25.5", QDate(2026, 6, 26)},
        {"1900-01-01", QDate(1900, 1, 1)},
        {"2200-12-31", QDate(2200, 12, 31)},
    };
    // The text goes into every failure message so a failing row names itself. ASSERT_TRUE stops
    // before the empty optional would be dereferenced.
    for (const auto& c : casos) {
        const std::optional<QDate> f = ParsearFecha(c.texto);
        ASSERT_TRUE(f.has_value()) << c.texto;
        EXPECT_EQ(*f, c.fecha) << c.texto;
    }
}

// The parser checks each part's range before any rolling happens. So month 0, month 13, day 0 and
// day 32 are refused here even though FechaRodada accepts such parts. Days 29 to 31 in a short
// month pass the check and roll instead. Years must lie from 1900 to 2200.
TEST(FechaSolarigrafia, RefusedTexts) {
    for (const char* texto : {"", "abc", "2026-06", "-2026-06-24", "2026-06-24-", "2026--06-24", "2026-06-24-1",
                              "1899-12-31", "2201-01-01", "2026-00-10", "2026-13-01", "2026-01-00", "2026-01-32",
                              "x-06-24", "2026-06-",
                              // parts a 16-bit number cannot hold, and numbers beyond any range
                              "2026-99999-01", "2026-1e10-01", "1e999-01-01", "2026-01-1e999"})
        EXPECT_FALSE(ParsearFecha(texto).has_value()) << texto;
}

// FechaRodada carries out-of-range months and days into their neighbours. Month 0 is December of
// the year before, and day 0 is the last day of the month before. Month -11 of 2026 is twelve
// months before January 2026, so January 2025. The result is empty when the year leaves 1..9999 or
// a part does not fit in 16 bits.
TEST(FechaSolarigrafia, RollingConstructor) {
    EXPECT_EQ(FechaRodada(2025, 13, 1), QDate(2026, 1, 1));
    EXPECT_EQ(FechaRodada(2026, 4, 31), QDate(2026, 5, 1));
    EXPECT_EQ(FechaRodada(2026, 0, 15), QDate(2025, 12, 15));
    EXPECT_EQ(FechaRodada(2026, 1, 0), QDate(2025, 12, 31));
    EXPECT_EQ(FechaRodada(2026, -11, 1), QDate(2025, 1, 1));
    EXPECT_EQ(FechaRodada(9999, 12, 31), QDate(9999, 12, 31));
    EXPECT_FALSE(FechaRodada(30000, 1, 1));   // beyond a four-digit year
    EXPECT_FALSE(FechaRodada(9999, 13, 1));
    EXPECT_FALSE(FechaRodada(0, 6, 1));
    EXPECT_FALSE(FechaRodada(2026, 40000, 1));  // beyond 16 bits
    EXPECT_FALSE(FechaRodada(2026, 1, -40000));
    EXPECT_FALSE(FechaRodada(std::numeric_limits<int>::max(), 1, 1));
}

// ---------------------------------------------------------------- prefill

TEST(PrefijoSolarigrafia, PlaceOffsetAndSixMonths) {
    // A fixed today makes the fallback date in the table below predictable.
    const QDate hoy(2026, 3, 10);
    // The start date is rolled, but the end, six months later, is clamped to its month. 2025-08-31
    // plus six months would be 31 February, so it becomes 2026-02-28 rather than 3 March.
    // Coordinates get four decimals and a comma separator.
    const TextosPrefijo t = Prefijar(40.4168, -3.7038, 1, 2025, 8, 31, SIN_OBJETIVO, SIN_OBJETIVO, hoy);
    // The bearing is nullopt because both target coordinates are SIN_OBJETIVO.
    EXPECT_EQ(t, (TextosPrefijo{"40,4168", "-3,7038", "1", "2025-08-31", "2026-02-28", std::nullopt}));

    const struct {
        int anio, mes, dia;
        const char *ini, *fin;
    } fechas[] = {
        {2027, 8, 31, "2027-08-31", "2028-02-29"},  // leap February
        {2026, 1, 15, "2026-01-15", "2026-07-15"},
        {2025, 13, 5, "2026-01-05", "2026-07-05"},  // month 13 rolls into the next year
        {2026, 4, 31, "2026-05-01", "2026-11-01"},
        {30000, 1, 1, "2026-03-10", "2026-09-10"},  // cannot be formed: today
        {std::numeric_limits<int>::max(), 1, 1, "2026-03-10", "2026-09-10"},
        {2026, std::numeric_limits<int>::max(), 1, "2026-03-10", "2026-09-10"},
    };
    // Only the dates matter in this loop, so place and offset are zero. A date that cannot be
    // formed falls back to today, 2026-03-10, and six months from it.
    for (const auto& f : fechas) {
        const TextosPrefijo p = Prefijar(0, 0, 0, f.anio, f.mes, f.dia, SIN_OBJETIVO, SIN_OBJETIVO, hoy);
        EXPECT_EQ(p.fechaIni, f.ini) << f.anio << "-" << f.mes << "-" << f.dia;
        EXPECT_EQ(p.fechaFin, f.fin) << f.anio << "-" << f.mes << "-" << f.dia;
    }
}

// Offsets use a comma, drop trailing zeros and show whole hours with no decimals. A tiny fraction
// such as 1.00005 vanishes.
TEST(PrefijoSolarigrafia, OffsetTexts) {
    const struct {
        double tz;
        const char* texto;
    } casos[] = {{1, "1"}, {5.5, "5,5"}, {-3.75, "-3,75"}, {-5, "-5"}, {5.75, "5,75"}, {-3.5, "-3,5"},
                 {0, "0"}, {1.00005, "1"}, {12.75, "12,75"}};
    for (const auto& c : casos) EXPECT_EQ(TextoHuso(c.tz), c.texto) << c.tz;
}

// The bearing is only filled when both target coordinates are given. It is measured from the place
// to the target and shown with two decimals. Either coordinate set to SIN_OBJETIVO leaves it
// nullopt.
TEST(PrefijoSolarigrafia, BearingOnlyWithATarget) {
    const QDate hoy(2026, 3, 10);
    // Due east on the equator, due north along a meridian.
    EXPECT_EQ(Prefijar(0, 0, 0, 2026, 1, 1, 0, 1, hoy).azCam, QString("90,00"));
    EXPECT_EQ(Prefijar(10, 20, 0, 2026, 1, 1, 30, 20, hoy).azCam, QString("0,00"));
    EXPECT_EQ(Prefijar(0, 0, 0, 2026, 1, 1, SIN_OBJETIVO, 1, hoy).azCam, std::nullopt);
    EXPECT_EQ(Prefijar(0, 0, 0, 2026, 1, 1, 1, SIN_OBJETIVO, hoy).azCam, std::nullopt);
}

// ---------------------------------------------------------------- checks

TEST(ChequeosSolarigrafia, DefaultsPass) {
    // The inclusive span from 1 January to 30 June is 31+28+31+30+31+30 = 181 days. That is why
    // nDias is 181.
    const Lectura l = LeerEntradas(EntradasPorDefecto("2026-01-01", "2026-06-30"));
    ASSERT_TRUE(l.parametros);
    EXPECT_EQ(l.rechazo, Rechazo::Ninguno);
    const ParametrosPreview& p = *l.parametros;
    EXPECT_DOUBLE_EQ(p.lat, 40.4168);
    EXPECT_DOUBLE_EQ(p.lon, -3.7038);
    EXPECT_EQ(p.inicio, QDate(2026, 1, 1));
    EXPECT_EQ(p.nDias, 181);
    EXPECT_EQ(p.proyeccion, PROY_CILINDRICA);
    EXPECT_DOUBLE_EQ(p.azCam, 180);
    EXPECT_DOUBLE_EQ(p.elevCam, 15);
    EXPECT_DOUBLE_EQ(p.distMm, 40);
    EXPECT_DOUBLE_EQ(p.pasoMin, 10);
}

// Day counts include both ends. 2026-01-01 to 2028-01-02 is 731 days apart, so 732 days, the
// largest span accepted. One more day is refused as Rango. An end before the start is an Error,
// not a Rango.
TEST(ChequeosSolarigrafia, DayCountAndItsLimit) {
    const struct {
        const char *ini, *fin;
        Rechazo rechazo;
        int nDias;
    } casos[] = {
        {"2026-05-05", "2026-05-05", Rechazo::Ninguno, 1},
        {"2026-01-01", "2028-01-02", Rechazo::Ninguno, 732},
        {"2026-01-01", "2028-01-03", Rechazo::Rango, 0},
        {"2026-05-05", "2026-05-04", Rechazo::Error, 0},  // end before start: not the range text
        {"2026-01-01", "2200-12-31", Rechazo::Rango, 0},
        {"2026-02-30", "2026-03-02", Rechazo::Ninguno, 1},  // both mean 2 March
    };
    for (const auto& c : casos) {
        const Lectura l = LeerEntradas(EntradasPorDefecto(c.ini, c.fin));
        EXPECT_EQ(l.rechazo, c.rechazo) << c.ini << " .. " << c.fin;
        // Parameters are present exactly when nothing was refused.
        EXPECT_EQ(l.parametros.has_value(), c.rechazo == Rechazo::Ninguno) << c.ini << " .. " << c.fin;
        if (l.parametros) { EXPECT_EQ(l.parametros->nDias, c.nDias) << c.ini << " .. " << c.fin; }
    }
}

// Campo is a pointer to one QString box of EntradasPreview. Each row spoils one box of the
// defaults. Distance must exceed 0, width and height must be numbers, and the step must be at
// least 1 minute, so 0,9999 fails. Any value beyond a double's range fails in every box, even
// those otherwise left unchecked.
TEST(ChequeosSolarigrafia, RefusedNumbers) {
    using Campo = QString EntradasPreview::*;
    const struct {
        Campo campo;
        const char* texto;
    } casos[] = {
        {&EntradasPreview::dist, "0"},        {&EntradasPreview::dist, "-40"},
        {&EntradasPreview::ancho, ""},        {&EntradasPreview::alto, "abc"},
        {&EntradasPreview::paso, "0"},        {&EntradasPreview::paso, "abc"},
        {&EntradasPreview::paso, "-10"},      {&EntradasPreview::paso, "0,5"},
        {&EntradasPreview::paso, "0.0001"},   {&EntradasPreview::paso, "0,9999"},
        // numbers beyond the range of a double, in every box
        {&EntradasPreview::paso, "1e999"},    {&EntradasPreview::dist, "1e999"},
        {&EntradasPreview::ancho, "1e400"},   {&EntradasPreview::alto, "2e308"},
        {&EntradasPreview::lat, "1e999"},     {&EntradasPreview::lon, "-1e999"},
        {&EntradasPreview::tz, "1e309"},      {&EntradasPreview::az, "1e999"},
        {&EntradasPreview::elev, "-1e999"},   {&EntradasPreview::roll, "1e999"},
    };
    for (const auto& c : casos) {
        EntradasPreview e = EntradasPorDefecto();
        // Writing through the member pointer changes only that box, so the refusal can only come
        // from it.
        e.*c.campo = c.texto;
        const Lectura l = LeerEntradas(e);
        EXPECT_FALSE(l.parametros) << c.texto;
        EXPECT_EQ(l.rechazo, Rechazo::Error) << c.texto;
    }
}

// Latitude, longitude, offset and roll are not range-checked. Unreadable text becomes 0, and a
// comma, a dot and blanks are all accepted. A roll of 400 is kept without wrapping.
TEST(ChequeosSolarigrafia, UncheckedNumbersAreUsedAsTheyStand) {
    EntradasPreview e = EntradasPorDefecto();
    e.lat = "abc";     // no number: the equator
    e.lon = " 12,5 ";  // comma and blanks
    e.tz = "5.5";
    e.roll = "400";
    e.paso = "1";      // the shortest step taken
    const Lectura l = LeerEntradas(e);
    ASSERT_TRUE(l.parametros);
    EXPECT_DOUBLE_EQ(l.parametros->lat, 0);
    EXPECT_DOUBLE_EQ(l.parametros->lon, 12.5);
    EXPECT_DOUBLE_EQ(l.parametros->tz, 5.5);
    EXPECT_DOUBLE_EQ(l.parametros->rollCam, 400);
    EXPECT_DOUBLE_EQ(l.parametros->pasoMin, 1);
}

// A start date that cannot be read is reported before the span is measured. The span limit is
// checked before the distance, so Rango wins over a zero distance.
TEST(ChequeosSolarigrafia, OrderOfTheChecks) {
    // A bad start hides a too-long range; a too-long range comes before a bad distance.
    EntradasPreview e = EntradasPorDefecto("2026-13-01", "2030-01-01");
    EXPECT_EQ(LeerEntradas(e).rechazo, Rechazo::Error);
    e = EntradasPorDefecto("2026-01-01", "2030-01-01");
    e.dist = "0";
    EXPECT_EQ(LeerEntradas(e).rechazo, Rechazo::Rango);
}

class MensajesSolarigrafia : public ConIdiomas {};

TEST_F(MensajesSolarigrafia, RefusalTexts) {
    // Spanish is the language before any other is loaded.
    EXPECT_EQ(TextoRechazo(Rechazo::Error), QStringLiteral("Datos no válidos: revisa las fechas (aaaa-mm-dd, de 1900 a 2200, el fin no antes del inicio), que distancia, ancho y alto sean mayores que 0 y que el paso sea de al menos 1 minuto."));
    EXPECT_EQ(TextoRechazo(Rechazo::Rango), QStringLiteral("Intervalo demasiado largo: como máximo 732 días."));
    // The 732 in the text matches the limit tested in DayCountAndItsLimit.
    EXPECT_TRUE(TextoRechazo(Rechazo::Rango).contains("732"));
    // ASSERT keeps a failed load from turning into a misleading text check.
    ASSERT_TRUE(modI18n::CargarIdioma("fr"));
    EXPECT_TRUE(TextoRechazo(Rechazo::Rango).startsWith(QString::fromUtf8("Période")));
}
