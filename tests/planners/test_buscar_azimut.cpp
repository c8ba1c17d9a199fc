// The azimuth date search and the sky path: against an independent ephemeris, the edge rules on
// bodies whose positions the test chooses, and the offsets of the days of a list.
#include <gtest/gtest.h>

#include <QDate>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/modAstro.h"
#include "planners/BusquedaAzimut.h"
#include "apoyo_planificadores.h"
#include "principal_falso.h"

using namespace BusquedaAzimut;
using namespace apoyo_planificadores;
using TextoResultados::FechaHora;

namespace {

const QLocale kPunto = QLocale::c();  // lines with a decimal point, whatever the machine's locale
constexpr double JD_2026 = 2461041.5;  // 1 January 2026, 0h UT

ContextoBusqueda Madrid2026(double tz = 1) {
    ContextoBusqueda c;
    c.tieneObs = true;
    c.lat = 40.4168;
    c.lon = -3.7038;
    c.anio = 2026, c.mes = 1, c.dia = 1;
    c.tz = tz;
    return c;
}

// A body whose azimuth turns at a steady rate: az = rate * (jd - jdRef) (mod 360), altitude fixed.
FuentePosiciones FuenteLineal(double jdRef, double gradosPorDia, double alt) {
    auto azEn = [=](double jd) { return TextoResultados::Normalizar360((jd - jdRef) * gradosPorDia); };
    return FuentePosiciones{[=](double a, double b, int n, std::span<double> altS, std::span<double> azS) {
                                for (int i = 0; i <= n; ++i) {
                                    altS[i] = alt;
                                    azS[i] = azEn(a + i * (b - a) / n);
                                }
                            },
                            [=](double jd, double& altC, double& azC) {
                                altC = alt;
                                azC = azEn(jd);
                            }};
}

// A body given sample by sample: azimuth of sample i of each day, a fixed altitude; counts days.
struct FuenteMuestras {
    std::function<double(int)> az;
    double alt = 10;
    int dias = 0;
    FuentePosiciones Fuente() {
        return FuentePosiciones{[this](double, double, int n, std::span<double> altS, std::span<double> azS) {
                                    ++dias;
                                    for (int i = 0; i <= n; ++i) altS[i] = alt, azS[i] = az(i);
                                },
                                [this](double, double& a, double& z) { a = alt, z = 90; }};
    }
};

// ---------------------------------------------------------------- against the reference

struct FilaRef { std::string cuerpo; double az, jd, alt; };

std::vector<FilaRef> LeerReferencia() {
    std::vector<FilaRef> filas;
    for (const std::vector<std::string>& c : LeerCsv("ref_azimut.csv")) {
        if (c.size() < 4) continue;
        filas.push_back({c[0], Numero(c[1]), Numero(c[2]), Numero(c[3])});
    }
    return filas;
}

// Every reference crossing (above a small margin of altitude, where a tiny position error could
// add or remove it) is listed within one minute, and every listed line is a reference crossing.
void CompararConReferencia(const char* cuerpo, bool esLuna, double az) {
    std::vector<double> ref, refDudosas;
    for (const FilaRef& f : LeerReferencia())
        if (f.cuerpo == cuerpo) (f.alt > 0.05 ? ref : refDudosas).push_back(f.jd);
    ASSERT_GT(ref.size(), 80u) << cuerpo;

    const QStringList lineas = TextoResultados::PartirLineas(BuscarAzimut(Madrid2026(), esLuna, az, 365, kPunto));
    std::vector<double> listadas;
    for (const QString& l : lineas) listadas.push_back(JDDeLinea(l, [](const FechaHora&) { return 1.0; }));

    auto cerca = [](const std::vector<double>& v, double jd) {
        return std::any_of(v.begin(), v.end(), [&](double x) { return std::fabs(x - jd) * 1440 <= 1.0; });
    };
    double peor = 0;
    for (double jd : ref) {
        EXPECT_TRUE(cerca(listadas, jd)) << cuerpo << ": reference crossing at JD " << std::fixed << jd << " not listed";
        for (double x : listadas) if (std::fabs(x - jd) * 1440 <= 1.0) peor = std::max(peor, std::fabs(x - jd) * 1440);
    }
    for (std::size_t i = 0; i < listadas.size(); ++i)
        EXPECT_TRUE(cerca(ref, listadas[i]) || cerca(refDudosas, listadas[i]))
            << cuerpo << ": listed line " << lineas[i].toStdString() << " is no reference crossing";
    std::printf("  %s: %zu lines, %zu reference crossings, worst %.2f min\n", cuerpo, listadas.size(), ref.size(), peor);
}

TEST(BuscarAzimutReferencia, SolA90GradosDesdeMadrid) { CompararConReferencia("sol", false, 90); }
TEST(BuscarAzimutReferencia, LunaA120GradosDesdeMadrid) { CompararConReferencia("luna", true, 120); }

// The columns of a line: date and time padded to 19, the altitude and its degree sign padded to
// 11, the body's own azimuth at that minute, CR LF.
TEST(BuscarAzimut, ColumnasDeUnaLinea) {
    ContextoBusqueda c = Madrid2026();
    c.mes = 6;  // in winter the Sun stands east only below the horizon
    const QString texto = BuscarAzimut(c, false, 90, 1, kPunto);
    const QStringList lineas = TextoResultados::PartirLineas(texto);
    ASSERT_EQ(lineas.size(), 1) << texto.toStdString();
    const QString l = lineas[0];
    EXPECT_TRUE(texto.endsWith("\r\n"));
    EXPECT_EQ(l.left(11), "01/06/2026 ");
    EXPECT_EQ(l.mid(16, 3), "   ");
    EXPECT_TRUE(l.mid(19, 11).trimmed().endsWith(QChar(0xB0))) << l.toStdString();
    EXPECT_EQ(l.mid(30, 2), "90") << l.toStdString();  // the azimuth near the wanted one
    EXPECT_TRUE(l.endsWith(QChar(0xB0)));
}

// ---------------------------------------------------------------- edge rules

TEST(BuscarAzimut, TextosExplicativos) {
    ContextoBusqueda c = Madrid2026();
    c.tieneObs = false;
    EXPECT_EQ(BuscarAzimut(c, false, 90, 10), TextoResultados::SIN_OBSERVADOR);
    c = Madrid2026();
    for (int anio : {1899, 2201}) {
        c.anio = anio;
        EXPECT_EQ(BuscarAzimut(c, false, 90, 10), TextoResultados::FECHA_NO_VALIDA) << anio;
    }
    c.anio.reset();  // a year box beyond 16 bits
    EXPECT_EQ(BuscarAzimut(c, false, 90, 10), TextoResultados::FECHA_NO_VALIDA);
    c = Madrid2026();
    EXPECT_EQ(BuscarAzimut(c, false, 90, 0), TextoResultados::SIN_RESULTADOS);
    EXPECT_EQ(BuscarAzimut(c, false, 90, -5), TextoResultados::SIN_RESULTADOS);
    EXPECT_EQ(BuscarAzimut(c, false, 0, 3), TextoResultados::SIN_RESULTADOS);  // the Sun is never north by day here
    EXPECT_EQ(BuscarAzimut(c, false, std::nan(""), 3), TextoResultados::SIN_RESULTADOS);
}

// Azimuths of any size are brought into [0, 360) at once: -90 searches 270, 720 searches 0,
// 1e20 (280 mod 360) searches 280.
TEST(BuscarAzimut, AzimutNormalizado) {
    const ContextoBusqueda c = Madrid2026(0);
    const FuentePosiciones f = FuenteLineal(JD_2026, 360, 20);  // 15 degrees an hour from midnight
    auto primera = [&](double az) { return TextoResultados::PartirLineas(BuscarAzimut(c, f, az, 1, kPunto)).value(0); };
    EXPECT_TRUE(primera(-90.5).startsWith("01/01/2026 17:58")) << primera(-90.5).toStdString();
    EXPECT_TRUE(primera(270.5).startsWith("01/01/2026 18:02"));
    EXPECT_TRUE(primera(1e20).startsWith("01/01/2026 18:40"));
    EXPECT_TRUE(primera(720).startsWith("01/01/2026 00:00"));
}

// The time of a crossing is rounded to the minute; 24:00 moves to the next date.
TEST(LineaCruce, RedondeoAlMinutoYCambioDeFecha) {
    struct Caso { double horas; const char* prefijo; };
    const Caso casos[] = {
        {23 + 59.7 / 60, "02/01/2026 00:00"}, {10 + 59.6 / 60, "01/01/2026 11:00"},
        {10 + 59.4 / 60, "01/01/2026 10:59"}, {0, "01/01/2026 00:00"},
        {24 + 5.0 / 60, "02/01/2026 00:05"},  {-0.5, "31/12/2025 23:30"},
    };
    for (const Caso& c : casos) {
        const QString l = LineaCruce(JD_2026, c.horas / 24, 12.34, 90.06, kPunto);
        EXPECT_TRUE(l.startsWith(c.prefijo)) << c.horas << " h: " << l.toStdString();
    }
    const QString l = LineaCruce(JD_2026 + 364, (23 + 59.7 / 60) / 24, -0.04, 359.96, kPunto);
    EXPECT_EQ(l, QString::fromUtf8("01/01/2027 00:00   0.0°       360.0°\r\n"));  // no "-0.0"
    EXPECT_EQ(LineaCruce(JD_2026, 0.5, 5, 90, kPunto), QString::fromUtf8("01/01/2026 12:00   5.0°       90.0°\r\n"));
}

// A crossing at altitude exactly 0 is listed; just below the horizon it is not.
TEST(BuscarAzimut, AlturaCeroSeLista) {
    const ContextoBusqueda c = Madrid2026(0);
    EXPECT_EQ(TextoResultados::PartirLineas(BuscarAzimut(c, FuenteLineal(JD_2026, 360, 0.0), 100.2, 1)).size(), 1);
    EXPECT_EQ(BuscarAzimut(c, FuenteLineal(JD_2026, 360, -1e-9), 100.2, 1), TextoResultados::SIN_RESULTADOS);
}

// A sample exactly on the azimuth ends one step and starts the next: it is listed once, also when
// it is the last sample of one day and the first of the next.
TEST(BuscarAzimut, MuestraExactaSeListaUnaVez) {
    const ContextoBusqueda c = Madrid2026(0);
    FuenteMuestras m;
    m.az = [](int i) { return i * 1.25; };  // sample 72 lies exactly on 90
    const QStringList una = TextoResultados::PartirLineas(BuscarAzimut(c, m.Fuente(), 90, 1, kPunto));
    ASSERT_EQ(una.size(), 1);
    EXPECT_TRUE(una[0].startsWith("01/01/2026 06:00"));

    // Every day starts and ends exactly on 90: the shared sample between two days is one crossing.
    FuenteMuestras borde;
    borde.az = [](int i) { return i == 0 || i == 288 ? 90.0 : 95.0; };
    const QStringList dias = TextoResultados::PartirLineas(BuscarAzimut(c, borde.Fuente(), 90, 2, kPunto));
    ASSERT_EQ(dias.size(), 3) << dias.join("|").toStdString();
    EXPECT_TRUE(dias[0].startsWith("01/01/2026 00:00"));
    EXPECT_TRUE(dias[1].startsWith("02/01/2026 00:00"));
    EXPECT_TRUE(dias[2].startsWith("03/01/2026 00:00"));
}

// A swing of 90 degrees or more in one step (a body near the zenith) is no crossing.
TEST(BuscarAzimut, SaltoGrandeNoEsCruce) {
    FuenteMuestras m;
    m.az = [](int i) { return i < 100 ? 80.0 : 175.0; };  // -10 then +85: 95 degrees
    EXPECT_EQ(BuscarAzimut(Madrid2026(0), m.Fuente(), 90, 1), TextoResultados::SIN_RESULTADOS);
    m.az = [](int i) { return i < 100 ? 80.0 : 169.0; };  // -10 then +79: 89 degrees
    EXPECT_NE(BuscarAzimut(Madrid2026(0), m.Fuente(), 90, 1), TextoResultados::SIN_RESULTADOS);
}

// The search stops as soon as it has written more than 2000 lines: 2001 lines, no further day.
TEST(BuscarAzimut, LimiteDeLineas) {
    FuenteMuestras m;
    m.az = [](int i) { return i % 2 ? 91.0 : 89.0; };  // a crossing at every step: 288 a day
    const QString texto = BuscarAzimut(Madrid2026(0), m.Fuente(), 90, 30, kPunto);
    EXPECT_EQ(TextoResultados::PartirLineas(texto).size(), MAX_LINEAS + 1);
    EXPECT_EQ(m.dias, 7);  // 2001 lines are reached on the seventh day
    FuenteMuestras uno;
    uno.az = m.az;
    BuscarAzimut(Madrid2026(0), uno.Fuente(), 90, 1, kPunto);
    EXPECT_EQ(uno.dias, 1);  // one day scans the main window's date only
}

// ---------------------------------------------------------------- offsets of the days

// While the offset box holds the proposed offset, every line is written in the offset of its own
// date: moved there, the main window shows the Sun at the wanted azimuth.
TEST(BuscarAzimut, CadaLineaEnElHusoDeSuFecha) {
    ContextoBusqueda c = Madrid2026(1);
    c.mes = 3, c.dia = 20;
    c.husoAutomatico = true;
    c.husoDeFecha = HusoEuropeo;
    const QStringList auto_ = TextoResultados::PartirLineas(BuscarAzimut(c, false, 90, 20, kPunto));
    ASSERT_GE(auto_.size(), 18);
    for (const QString& l : auto_) {
        const double jd = JDDeLinea(l, [](const FechaHora& f) { return HusoEuropeo(f.anio, f.mes, f.dia); });
        double alt, az;
        modAstro::AltAzCuerpo(jd, c.lat, c.lon, 0, alt, az);
        EXPECT_NEAR(az, 90, 0.3) << l.toStdString();  // within a minute of the Sun's motion
    }
    // A typed offset is kept for every line: after the change the lines read one hour earlier.
    c.husoAutomatico = false;
    const QStringList fijo = TextoResultados::PartirLineas(BuscarAzimut(c, false, 90, 20, kPunto));
    ASSERT_EQ(fijo.size(), auto_.size());
    for (int i = 0; i < fijo.size(); ++i) {
        const auto a = TextoResultados::LeerLinea(auto_[i]), f = TextoResultados::LeerLinea(fijo[i]);
        ASSERT_TRUE(a && f);
        const int diferencia = (a->hora * 60 + a->minuto) - (f->hora * 60 + f->minuto);
        EXPECT_EQ(a->dia, f->dia);
        EXPECT_NEAR(diferencia, a->mes > 3 || a->dia >= 29 ? 60 : 0, 1) << auto_[i].toStdString();
    }
}

// Across the change the days neither overlap nor leave a gap: a body crossing once every UT hour
// is listed once for every hour, also around the hour the clocks skip.
TEST(BuscarAzimut, CambioDeHusoSinHuecosNiRepeticiones) {
    ContextoBusqueda c = Madrid2026(1);
    c.mes = 3, c.dia = 28;
    c.husoAutomatico = true;
    c.husoDeFecha = HusoEuropeo;
    // 360 degrees every hour, crossing 180 at half past every UT hour.
    const QStringList l = TextoResultados::PartirLineas(BuscarAzimut(c, FuenteLineal(JD_2026, 360 * 24, 10), 180, 3, kPunto));
    std::vector<double> jds;
    for (const QString& x : l) jds.push_back(JDDeLinea(x, [](const FechaHora& f) { return HusoEuropeo(f.anio, f.mes, f.dia); }));
    // From 28 March 00:00 (+1) to 31 March 00:00 (+2): 71 UT hours.
    EXPECT_EQ(jds.size(), 71u);
    for (std::size_t i = 1; i < jds.size(); ++i) EXPECT_NEAR((jds[i] - jds[i - 1]) * 24, 1.0, 1e-6) << i;
}

// ---------------------------------------------------------------- the sky path

TEST(RutaCielo, MuestrasAlrededorDelInstante) {
    ContextoBusqueda c = Madrid2026();
    c.jdControles = 2461100.25;
    std::vector<double> az(144), alt(144);
    ASSERT_EQ(RutaCielo(c, true, az, alt), 144);
    for (int i : {0, 1, 72, 143}) {
        double a, z;
        modAstro::AltAzCuerpo(c.jdControles - 0.5 + i / 144.0, c.lat, c.lon, -1, a, z);
        EXPECT_DOUBLE_EQ(alt[i], a) << i;
        EXPECT_DOUBLE_EQ(az[i], z) << i;
    }
}

TEST(RutaCielo, SinObservadorOArraysCortosNoEscribe) {
    ContextoBusqueda c = Madrid2026();
    c.tieneObs = false;
    std::vector<double> az(144, 7), alt(144, 7);
    EXPECT_EQ(RutaCielo(c, false, az, alt), 0);
    EXPECT_EQ(az, std::vector<double>(144, 7));
    c.tieneObs = true;
    std::vector<double> corto(143, 7);
    EXPECT_EQ(RutaCielo(c, false, corto, alt), 0);
    EXPECT_EQ(corto, std::vector<double>(143, 7));
    EXPECT_EQ(alt, std::vector<double>(144, 7));
}

// ---------------------------------------------------------------- the snapshot

TEST(TomarContexto, LeeLasCajasComoLaVentanaPrincipal) {
    PrincipalFalso p;
    p.anio = "1899";
    p.mes = "3,7";       // a comma ends a date box's number
    p.dia = " 14.5";     // halves to even
    p.huso = "5,5";      // the offset box takes a decimal comma
    p.automatico = true;
    p.husoDeFecha = [](int, int m, int) { return m * 1.0; };
    p.jd = 2451545.0;
    const ContextoBusqueda c = TomarContexto(p);
    EXPECT_EQ(c.anio, 1899);
    EXPECT_EQ(c.mes, 3);
    EXPECT_EQ(c.dia, 14);
    EXPECT_DOUBLE_EQ(c.tz, 5.5);
    EXPECT_TRUE(c.husoAutomatico);
    EXPECT_DOUBLE_EQ(c.husoDeFecha(2026, 7, 1), 7.0);
    EXPECT_DOUBLE_EQ(c.jdControles, 2451545.0);
    EXPECT_EQ(BuscarAzimut(c, false, 90, 5), TextoResultados::FECHA_NO_VALIDA);
    p.anio = "99999";
    p.huso = "1e999";
    const ContextoBusqueda d = TomarContexto(p);
    EXPECT_FALSE(d.anio.has_value());
    EXPECT_EQ(d.tz, 0);
}

}  // namespace
