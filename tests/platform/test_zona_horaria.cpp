// Offsets from the system's time-zone database.
#include "platform/ZonaHoraria.h"

#include "platform/Reloj.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Sets TZ for the duration of a test and restores the previous value.
class ZonaFijada {
public:
    // Remembers TZ, if it was set, before overriding it. tzset makes the C library reread TZ, so
    // local-time conversions use the new zone at once.
    explicit ZonaFijada(const char* zona) {
        if (const char* previo = std::getenv("TZ")) previo_ = previo, habia_ = true;
        setenv("TZ", zona, 1);
        tzset();
    }
    // Restores the old TZ, or removes it when none was set, then calls tzset again so later tests
    // see the original zone.
    ~ZonaFijada() {
        if (habia_) setenv("TZ", previo_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string previo_;
    // Tells an unset TZ apart from one that was set to an empty string.
    bool habia_ = false;
};

// One table row: a zone, a calendar date and the expected offset in hours east of UTC.
struct CasoZona {
    const char* zona;
    int anio, mes, dia;
    double horas;
};

// Lets gtest show a failing case as zone and date instead of raw bytes.
void PrintTo(const CasoZona& c, std::ostream* os) {
    *os << c.zona << " on " << c.anio << '-' << c.mes << '-' << c.dia;
}

class DesfaseTabla : public ::testing::TestWithParam<CasoZona> {};

// Each row runs under its own TZ, and a valid date must give an offset.
TEST_P(DesfaseTabla, DesfaseDeLaFecha) {
    const CasoZona& c = GetParam();
    ZonaFijada z(c.zona);
    const auto h = DesfaseHorasUTC(c.anio, c.mes, c.dia);
    ASSERT_TRUE(h.has_value()) << c.zona;
    EXPECT_DOUBLE_EQ(*h, c.horas) << c.zona << " " << c.anio << "-" << c.mes << "-" << c.dia;
}

// Rows with 5.5, 5.75 and -3.5 hours, and a half-hour summer shift, require the result not to be
// rounded to whole hours.
INSTANTIATE_TEST_SUITE_P(Zonas, DesfaseTabla, ::testing::Values(
    CasoZona{"Europe/Madrid", 2024, 1, 15, 1},
    CasoZona{"Europe/Madrid", 2024, 7, 15, 2},
    CasoZona{"Europe/Madrid", 1960, 7, 15, 1},      // no summer time in Spain then
    CasoZona{"Asia/Kolkata", 2024, 3, 1, 5.5},
    CasoZona{"Asia/Kathmandu", 2024, 3, 1, 5.75},
    CasoZona{"America/St_Johns", 2024, 1, 15, -3.5},
    CasoZona{"America/St_Johns", 2024, 7, 15, -2.5},
    CasoZona{"Australia/Lord_Howe", 2024, 1, 15, 11},  // half-hour summer time
    CasoZona{"Australia/Lord_Howe", 2024, 7, 15, 10.5},
    CasoZona{"UTC", 2024, 2, 29, 0}),
    [](const auto& i) {  // Europe_Madrid_2024_7_15
        // Builds a readable test name from the zone and date, replacing '/' because gtest names
        // allow only letters, digits and underscores.
        std::string n = std::string(i.param.zona) + '_' + std::to_string(i.param.anio) + '_' +
                        std::to_string(i.param.mes) + '_' + std::to_string(i.param.dia);
        for (char& ch : n)
            if (ch == '/') ch = '_';
        return n;
    });

TEST(Desfase, HoraMediaLocalIgnoraSegundos) {
    // Madrid kept its local mean time (-0:14:44) until 1901: 12:00:00 UT is 11:45:16 local,
    // 11:45 against 12:00 with seconds ignored: -15 minutes.
    ZonaFijada z("Europe/Madrid");
    const auto h = DesfaseHorasUTC(1900, 6, 1);
    ASSERT_TRUE(h.has_value());
    EXPECT_DOUBLE_EQ(*h, -0.25);
}

// Impossible dates give no value: 31 April, 29 February in a non-leap year (1900 too, divisible by
// 100 but not 400), month 0 or 13, day 0 and hour 24. 2000 is a leap year.
TEST(Desfase, FechasImposiblesNoDanValor) {
    ZonaFijada z("Europe/Madrid");
    EXPECT_FALSE(DesfaseHorasUTC(2024, 4, 31).has_value());
    EXPECT_FALSE(DesfaseHorasUTC(2023, 2, 29).has_value());
    EXPECT_FALSE(DesfaseHorasUTC(1900, 2, 29).has_value());
    EXPECT_TRUE(DesfaseHorasUTC(2000, 2, 29).has_value());
    EXPECT_FALSE(DesfaseHorasUTC(2024, 13, 1).has_value());
    EXPECT_FALSE(DesfaseHorasUTC(2024, 0, 1).has_value());
    EXPECT_FALSE(DesfaseHorasUTC(2024, 1, 0).has_value());
    EXPECT_FALSE(DesfaseHorasUTC(2024, 1, 1, 24).has_value());
}

// The optional hour and minute pick the instant in UT: 00:59 is still +1, and 01:00 is already +2.
TEST(Desfase, CambioDeHoraDelDia) {
    // 31 March 2024: Madrid moves from +1 to +2 at 01:00 UT.
    ZonaFijada z("Europe/Madrid");
    EXPECT_DOUBLE_EQ(*DesfaseHorasUTC(2024, 3, 31, 0, 59), 1);
    EXPECT_DOUBLE_EQ(*DesfaseHorasUTC(2024, 3, 31, 1, 0), 2);
}

// DesfaseLocalUTCSegundos gives the offset now under the active TZ, in seconds. The nested
// ZonaFijada restores Kathmandu first, and the outer one then restores the original.
TEST(Desfase, ActualDentroDeMedioDia) {
    ZonaFijada z("Asia/Kathmandu");
    EXPECT_EQ(DesfaseLocalUTCSegundos(), 5 * 3600 + 45 * 60);
    ZonaFijada z3("Pacific/Kiritimati");  // +14 h all year
    EXPECT_EQ(DesfaseLocalUTCSegundos(), 14 * 3600);
}

// "Now" is the program's clock: the offset of that instant, summer time or not.
TEST(Desfase, ActualEsElDelRelojDelPrograma) {
    // Reloj::EstablecerAhora fixes "now" at a UTC instant. The offset follows that instant's
    // summer time: -3:30 in January, -2:30 in July.
    ZonaFijada z("America/St_Johns");
    Reloj::EstablecerAhora([] { return QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC); });
    EXPECT_EQ(DesfaseLocalUTCSegundos(), -3 * 3600 - 1800);
    Reloj::EstablecerAhora([] { return QDateTime(QDate(2024, 7, 15), QTime(12, 0), Qt::UTC); });
    EXPECT_EQ(DesfaseLocalUTCSegundos(), -2 * 3600 - 1800);
}

}  // namespace
