// The program's instant: reading the boxes, the Julian day, the system's offset for a date,
// the automatic offset, the offset box's confirmation rule, the slider's limits, the go-to box.
#include "app/CajaIrA.h"
#include "app/InstantePrograma.h"
#include "engine/modAstro.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace InstantePrograma;
using modAstro::DiaJuliano;

namespace {

// Builds a FechaLeida with all three fields present; cases that need a field missing or too large
// build FechaLeida directly instead.
FechaLeida Fecha(int a, int m, int d) { return FechaLeida{a, m, d}; }

// Sets the process's zone for one test and puts the previous one back.
class ZonaTZ {
public:
    // Keeps the TZ in effect, if any, before replacing it, so the destructor can put it back;
    // tzset makes the C library read TZ again, so local-time calls in the test see the new zone at
    // once.
    explicit ZonaTZ(const char* zona) {
        if (const char* v = std::getenv("TZ")) anterior_ = std::string(v);
        setenv("TZ", zona, 1);
        tzset();
    }
    // Puts the earlier TZ back, or removes the variable when there was none, so a zone set for one
    // case never reaches later cases or tests; tzset applies the change again.
    ~ZonaTZ() {
        if (anterior_)
            setenv("TZ", anterior_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Holds no value when TZ was not set at construction, which tells the destructor to unset the
    // variable rather than write one.
    std::optional<std::string> anterior_;
};

}  // namespace

// ---------------------------------------------------------------- reading the date boxes

TEST(InstanteLectura, CajasDeFecha) {
    // The cases show how LeerCajaEntera reads: halves go to the even neighbour (12.5 gives 12,
    // 13.5 gives 14), a comma ends the number ("2,5" gives 2), text that is no number gives 0, and
    // a number outside -32768..32767 (99999, -40000, 1e400) gives no value at all.
    struct Caso {
        const char* texto;
        std::optional<int> esperado;
    } casos[] = {
        {"2024", 2024}, {" 2024 ", 2024}, {"12.5", 12}, {"13.5", 14}, {"2,5", 2},
        {"", 0},        {"abc", 0},       {"99999", std::nullopt},  {"-40000", std::nullopt},
        {"1e400", std::nullopt},          {"32767", 32767},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(LeerCajaEntera(QString::fromUtf8(c.texto)), c.esperado) << c.texto;
}

// LeerHuso takes either comma or dot as the decimal separator and gives 0 for text that is no
// number, but lets an overflowing value through as not finite; JDInstante then takes such an
// offset as 0, per the last case of TablaDeControles.
TEST(InstanteLectura, HusoConComaOPunto) {
    EXPECT_DOUBLE_EQ(LeerHuso("2,5"), 2.5);
    EXPECT_DOUBLE_EQ(LeerHuso("2.5"), 2.5);
    EXPECT_DOUBLE_EQ(LeerHuso("-3"), -3);
    EXPECT_DOUBLE_EQ(LeerHuso("x"), 0);
    EXPECT_FALSE(std::isfinite(LeerHuso("1e400")));
}

// ---------------------------------------------------------------- the Julian day

TEST(InstanteJD, TablaDeControles) {
    // minutos is the slider position, 0 to 1440 from local midnight, and tz the offset in hours
    // taken away to reach UT. The first three cases expect 2451545.0 for a year outside 1900..2200
    // or unreadable, the same value the fourth yields as noon of 1 January 2000. Worked example:
    // slider 0 on 1 March 2024 at offset 14 is local midnight minus 14 h, so 10 h UT of 29
    // February, 2024 being a leap year.
    struct Caso {
        const char* nombre;
        FechaLeida fecha;
        int minutos;
        double tz;
        double esperado;
    } casos[] = {
        {"year 1899, any hour", Fecha(1899, 6, 1), 600, 2, 2451545.0},
        {"year 2201", Fecha(2201, 1, 1), 0, 0, 2451545.0},
        {"year beyond 16 bits", FechaLeida{std::nullopt, 1, 1}, 0, 0, 2451545.0},
        {"noon at offset 0", Fecha(2000, 1, 1), 720, 0, 2451545.0},
        {"slider 0, offset 14: 10 h of the previous day", Fecha(2024, 3, 1), 0, 14,
         DiaJuliano(2024, 2, 29, 10.0 / 24)},
        {"slider 1440, offset 0: 0 h of the next day", Fecha(2024, 3, 1), 1440, 0,
         DiaJuliano(2024, 3, 2, 0)},
        {"offset 30 at slider 0: one correction only", Fecha(2024, 3, 1), 0, 30,
         DiaJuliano(2024, 3, 1, 0) - 30.0 / 24},
        {"day 0 counts as the previous month's last", Fecha(2024, 3, 0), 720, 0,
         DiaJuliano(2024, 2, 29, 0.5)},
        {"31 April counts on into May", Fecha(2024, 4, 31), 720, 0, DiaJuliano(2024, 5, 1, 0.5)},
        {"offset not finite is taken as 0", Fecha(2024, 3, 1), 720, INFINITY,
         DiaJuliano(2024, 3, 1, 0.5)},
    };
    // A tolerance of 1e-9 day is under 0.1 ms, so a slip of even one minute in the slider or
    // offset arithmetic fails the case.
    for (const Caso& c : casos)
        EXPECT_NEAR(JDInstante(c.fecha, c.minutos, c.tz), c.esperado, 1e-9) << c.nombre;
}

// FechaPanelValida is stricter than JDInstante, which rolls day 0 and 31 April over: it refuses 29
// February of a common year, 31 April, month 0 and a missing day, and 1899-12-31 and 2201-01-01
// bracket the accepted years.
TEST(InstanteJD, FechaDelPanel) {
    EXPECT_TRUE(FechaPanelValida(Fecha(2024, 2, 29)));
    EXPECT_FALSE(FechaPanelValida(Fecha(2023, 2, 29)));
    EXPECT_FALSE(FechaPanelValida(Fecha(2024, 4, 31)));
    EXPECT_FALSE(FechaPanelValida(Fecha(1899, 12, 31)));
    EXPECT_FALSE(FechaPanelValida(Fecha(2201, 1, 1)));
    EXPECT_FALSE(FechaPanelValida(Fecha(2024, 0, 1)));
    EXPECT_FALSE(FechaPanelValida(FechaLeida{2024, 1, std::nullopt}));
}

// ---------------------------------------------------------------- the system's zone rules

TEST(InstanteZona, HusoDeLaFechaSegunLaZona) {
    // Each case sets the process's zone and expects the offset the system's rules give for that
    // date, in hours, with half and quarter hours kept (5.5, 5.75, -3.5) and Lord Howe's half-hour
    // summer shift (11 in January, 10.5 in July).
    struct Caso {
        const char* zona;
        int anio, mes, dia;
        double horas;
    } casos[] = {
        {"Europe/Madrid", 2026, 1, 1, 1},      {"Europe/Madrid", 2026, 7, 2, 2},
        {"Asia/Kolkata", 2026, 1, 1, 5.5},     {"Asia/Kathmandu", 2026, 7, 2, 5.75},
        {"America/St_Johns", 2026, 1, 15, -3.5}, {"America/St_Johns", 2026, 7, 15, -2.5},
        {"Australia/Lord_Howe", 2026, 1, 15, 11}, {"Australia/Lord_Howe", 2026, 7, 15, 10.5},
        // The zone database's history, not today's rules: Madrid kept GMT+0 in 1930 winter.
        {"Europe/Madrid", 1930, 1, 15, 0},
    };
    // ZonaTZ lives inside the loop body, so each case's zone is undone before the next sets its
    // own.
    for (const Caso& c : casos) {
        ZonaTZ zona(c.zona);
        EXPECT_DOUBLE_EQ(HusoHorarioFecha(c.anio, c.mes, c.dia), c.horas)
            << c.zona << " " << c.anio << "-" << c.mes << "-" << c.dia;
    }
}

// A date that does not exist is expected to give the current offset, not that of a rolled-over
// date; DesfaseLocalUTCSegundos gives the same offset in seconds: 5.5 × 3600 = 19800.
TEST(InstanteZona, FechaImposibleDaElHusoActual) {
    ZonaTZ zona("Asia/Kolkata");
    EXPECT_DOUBLE_EQ(HusoHorarioFecha(2026, 2, 31), HusoHorarioActual());
    EXPECT_DOUBLE_EQ(HusoHorarioActual(), 5.5);
    EXPECT_EQ(DesfaseLocalUTCSegundos(), 19800);
}

// ---------------------------------------------------------------- automatic offset

TEST(InstanteHusoAutomatico, SigueLaFechaMientrasNoSeCambia) {
    // A fixed rule, 2 h from April through October and 1 h otherwise, given to ProponerHuso as its
    // zone query, so the results do not depend on the machine's zone.
    auto madrid = [](int, int m, int) { return (m >= 4 && m <= 10) ? 2.0 : 1.0; };
    // The box shows the automatic offset: the new date's offset is written.
    PropuestaHuso p = ProponerHuso(Fecha(2026, 7, 1), 1, 1, madrid);
    // Both offsets passed are 1, so the box still holds the automatic value and the July date's 2
    // h is written over it.
    EXPECT_TRUE(p.actualizarAutomatico);
    EXPECT_TRUE(p.reescribirCaja);
    EXPECT_DOUBLE_EQ(p.nuevo, 2);
    // Same offset: remembered, the box left alone.
    p = ProponerHuso(Fecha(2026, 8, 1), 2, 2, madrid);
    // The date gives 2 h, equal to both offsets passed, so the automatic offset is recorded and
    // the box is not rewritten.
    EXPECT_TRUE(p.actualizarAutomatico);
    EXPECT_FALSE(p.reescribirCaja);
    // The user's own offset stays, and the automatic one is not updated.
    p = ProponerHuso(Fecha(2026, 1, 1), 3, 2, madrid);
    // The two offsets passed differ (3 and 2), so the box holds one of the user's; neither it nor
    // the automatic offset changes, even though January would give 1 h.
    EXPECT_FALSE(p.actualizarAutomatico);
    EXPECT_FALSE(p.reescribirCaja);
}

// Years outside 1900..2200, month 13, day 32 or 0, a year too large or missing are all refused
// before the zone is asked; the counter staying at 0 proves the checks come first.
TEST(InstanteHusoAutomatico, FechasQueNoSeConsultan) {
    int consultas = 0;
    auto contar = [&](int, int, int) {
        ++consultas;
        return 1.0;
    };
    for (const FechaLeida& f : {Fecha(1899, 1, 1), Fecha(2201, 1, 1), Fecha(2026, 13, 1),
                                Fecha(2026, 1, 32), Fecha(2026, 1, 0), FechaLeida{99999, 1, 1},
                                FechaLeida{std::nullopt, 1, 1}})
        EXPECT_FALSE(ProponerHuso(f, 0, 0, contar).actualizarAutomatico);
    // Day 31 passes the check in every month, so 31 February reaches the query, which
    // HusoHorarioFecha answers with the current offset.
    EXPECT_EQ(consultas, 0);
    // Day 31 is let through for every month.
    EXPECT_TRUE(ProponerHuso(Fecha(2026, 2, 31), 0, 0, contar).actualizarAutomatico);
}

// ---------------------------------------------------------------- the offset box's rule

TEST(InstanteConfirmacion, TextosDelHuso) {
    // Text equal to the accepted one once trimmed is accepted; empty text, a lone sign or a number
    // ending in its separator waits for more typing; another number within ±24 asks; beyond 24,
    // overflowing or not a number is refused. "24" asks and "24.5" refuses, so 24 is the inclusive
    // limit; "+5,25" and ".5" show that a plus sign and a missing whole part are read.
    struct Caso {
        const char* texto;
        const char* aceptado;
        DecisionHuso decision;
    } casos[] = {
        {"2", "2", DecisionHuso::Aceptar},     {" 2 ", "2", DecisionHuso::Aceptar},
        {"", "2", DecisionHuso::Esperar},      {"-", "2", DecisionHuso::Esperar},
        {"+", "2", DecisionHuso::Esperar},     {"5.", "2", DecisionHuso::Esperar},
        {"5,", "2", DecisionHuso::Esperar},    {"5", "2", DecisionHuso::Preguntar},
        {"5.5", "2", DecisionHuso::Preguntar}, {"-3", "2", DecisionHuso::Preguntar},
        {"24", "2", DecisionHuso::Preguntar},  {"24.5", "2", DecisionHuso::Rechazar},
        {"1e400", "2", DecisionHuso::Rechazar}, {"-1e40", "2", DecisionHuso::Rechazar},
        // Text that is not a number is refused like an impossible offset, never read as UTC+0.
        {"a", "2", DecisionHuso::Rechazar},     {"5h", "2", DecisionHuso::Rechazar},
        {"--3", "2", DecisionHuso::Rechazar},   {"&H10", "2", DecisionHuso::Rechazar},
        {"1.5.5", "2", DecisionHuso::Rechazar}, {"+5,25", "2", DecisionHuso::Preguntar},
        {".5", "2", DecisionHuso::Preguntar},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ClasificarTextoHuso(QString::fromUtf8(c.texto), QString::fromUtf8(c.aceptado)),
                  c.decision)
            << c.texto;
}

// Whole, half and quarter offsets written by TextoHuso read back exactly, and a whole offset is
// written with no decimal part.
TEST(InstanteConfirmacion, TextoEscritoPorElPrograma) {
    for (double h : {1.0, -3.5, 5.75, 0.0}) EXPECT_DOUBLE_EQ(LeerHuso(TextoHuso(h)), h) << h;
    EXPECT_EQ(TextoHuso(2), "2");
}

// Regional settings with their own digits (Arabic, Persian) or a Unicode minus (Swedish): the
// box gets ASCII digits and "-", only the decimal separator is the user's, and the program
// reads its own text back as the same offset, with no question asked.
TEST(InstanteConfirmacion, TextoDelHusoLegibleEnCualquierConfiguracion) {
    // U+066B is the decimal separator the ar_EG and fa_IR settings give; digits and minus stay
    // ASCII in every case, and "C" keeps the dot.
    struct Caso {
        const char* locale;
        double horas;
        const char* esperado;
    } casos[] = {
        {"ar_EG", 3, "3"},      {"ar_EG", -4, "-4"},      {"ar_EG", 5.5, "5\u066B5"},
        {"fa_IR", 3.5, "3\u066B5"}, {"fa_IR", -3.5, "-3\u066B5"}, {"sv_SE", -4, "-4"},
        {"sv_SE", 5.75, "5,75"}, {"es_ES", -3.5, "-3,5"},  {"C", 5.75, "5.75"},
        {"fr_FR", 0, "0"},
    };
    for (const Caso& c : casos) {
        const QLocale l(QString::fromLatin1(c.locale));
        const QString texto = TextoHuso(c.horas, l);
        EXPECT_EQ(texto, QString::fromUtf8(c.esperado)) << c.locale << " " << c.horas;
        EXPECT_DOUBLE_EQ(LeerHuso(texto, l), c.horas) << c.locale << " " << texto.toStdString();
        // The program's own text against itself is accepted, and against another accepted value
        // ("99") it asks, so the user's separator is read as part of the number, not refused as
        // text.
        EXPECT_EQ(ClasificarTextoHuso(texto, texto, l), DecisionHuso::Aceptar) << c.locale;
        EXPECT_EQ(ClasificarTextoHuso(texto, QStringLiteral("99"), l), DecisionHuso::Preguntar)
            << c.locale << " " << texto.toStdString();
        // A number that ends in the separator is still being typed.
        EXPECT_EQ(ClasificarTextoHuso(QStringLiteral("5") + l.decimalPoint(), QStringLiteral("99"), l),
                  DecisionHuso::Esperar)
            << c.locale;
    }
}

// ---------------------------------------------------------------- slider and animation

TEST(InstanteMinutos, LimitesDelDeslizador) {
    // MinutosDeHora keeps the result in 0..1440: 12:30 is 12 × 60 + 30 = 750, while 25 h, -1 h and
    // 32767 h 32767 min end at the limits.
    EXPECT_EQ(MinutosDeHora(25, 0), 1440);
    EXPECT_EQ(MinutosDeHora(12, 30), 750);
    EXPECT_EQ(MinutosDeHora(-1, 0), 0);
    EXPECT_EQ(MinutosDeHora(32767, 32767), 1440);
}

// The steps match the sum taken modulo 1440: 1438 + 5 = 1443 gives 3, 1439 + 1 gives 0, and 1440 +
// 1 gives 1.
TEST(InstanteMinutos, PasoDeAnimacion) {
    EXPECT_EQ(SiguienteMinutoAnimacion(1438, 5), 3);
    EXPECT_EQ(SiguienteMinutoAnimacion(1440, 1), 1);
    EXPECT_EQ(SiguienteMinutoAnimacion(1439, 1), 0);
    EXPECT_EQ(SiguienteMinutoAnimacion(600, 60), 660);
}

// ---------------------------------------------------------------- go-to box

TEST(CajaIrA, Coordenadas) {
    // LeerIrA reads "lat, lon" with dot decimals and ignores text after a second comma; comma
    // decimals split into four fields, so the longitude read is 4168 and fails. Limits ±90 and
    // ±180 are inclusive; overflow and empty text give no value.
    struct Caso {
        const char* texto;
        bool valido;
        double lat, lon;
    } casos[] = {
        {"40.4168, -3.7038", true, 40.4168, -3.7038},
        {"  48.85 ,2.35 , extra", true, 48.85, 2.35},
        {"-90, 180", true, -90, 180},
        {"40.4168", false, 0, 0},
        {"40,4168, -3,7038", false, 0, 0},  // longitude 4168
        {"a, b", false, 0, 0},
        {"91, 0", false, 0, 0},
        {"0, -180.5", false, 0, 0},
        {"1e400, 0", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Caso& c : casos) {
        const auto r = CajaIrA::LeerIrA(QString::fromUtf8(c.texto));
        // ASSERT ends the whole test at the first case whose validity differs, so later cases are
        // not checked until it passes.
        ASSERT_EQ(r.has_value(), c.valido) << c.texto;
        if (r) {
            EXPECT_DOUBLE_EQ(r->lat, c.lat) << c.texto;
            EXPECT_DOUBLE_EQ(r->lon, c.lon) << c.texto;
        }
    }
}
