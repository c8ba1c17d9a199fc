// The events of a year and the eclipse circumstances: against an independent ephemeris for
// several years, the year's edges under large offsets, the showers, the supermoon tag, the sort
// and the new moons near a node whose discs never meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/modAstro.h"
#include "planners/EventosCelestes.h"
#include "apoyo_planificadores.h"

using namespace EventosAnio;
using namespace apoyo_planificadores;
using BusquedaAzimut::ContextoBusqueda;
using TextoResultados::FechaHora;

namespace {

const QLocale kPunto = QLocale::c();
constexpr double MIN = 1.0 / 1440;

struct Fila {
    std::string tipo;
    double jd;
    std::string a, b, c;
};

const std::vector<Fila>& Referencia() {
    static const std::vector<Fila> filas = [] {
        std::vector<Fila> v;
        for (std::vector<std::string> c : LeerCsv("ref_eventos.csv")) {
            c.resize(5);
            v.push_back({c[0], Numero(c[1]), c[2], c[3], c[4]});
        }
        return v;
    }();
    return filas;
}

int AnioDe(double jd) { return TextoResultados::FechaHoraLocal(jd, 0)->anio; }

ContextoBusqueda Contexto(double tz = 0, bool obs = false, double lat = 40.4168, double lon = -3.7038) {
    ContextoBusqueda c;
    c.tieneObs = obs;
    c.lat = lat;
    c.lon = lon;
    c.tz = tz;
    return c;
}

// One listed event: its UT instant (from the line's local time and the offset) and its text.
struct Linea {
    double jd;
    bool conHora;
    QString texto;
};

std::vector<Linea> Lineas(const QString& salida, const std::function<double(const FechaHora&)>& huso) {
    std::vector<Linea> v;
    for (const QString& l : TextoResultados::PartirLineas(salida)) {
        const std::optional<FechaHora> f = TextoResultados::LeerLinea(l);
        EXPECT_TRUE(f.has_value()) << l.toStdString();
        if (!f) continue;
        EXPECT_EQ(l.mid(16, 2), "  ");
        v.push_back({JDDeLinea(l, huso), l.mid(10, 6) != "      ", l.mid(18)});
    }
    return v;
}

std::vector<Linea> Lineas(const QString& salida, double tz = 0) {
    return Lineas(salida, [tz](const FechaHora&) { return tz; });
}

// The listed event nearest to jd whose text starts with the prefix; nullptr when none.
const Linea* Cercana(const std::vector<Linea>& v, double jd, const QString& prefijo) {
    const Linea* mejor = nullptr;
    for (const Linea& l : v)
        if (l.texto.startsWith(prefijo) && (!mejor || std::abs(l.jd - jd) < std::abs(mejor->jd - jd))) mejor = &l;
    return mejor;
}

int Contar(const std::vector<Linea>& v, const QString& prefijo) {
    return static_cast<int>(std::count_if(v.begin(), v.end(), [&](const Linea& l) { return l.texto.startsWith(prefijo); }));
}

// "hh:nn-hh:nn" at the end of a phrase (before any visibility suffix), as UT Julian days near jd0.
std::pair<double, double> Contactos(const QString& frase, double jd0) {
    const qsizetype i = frase.indexOf(u'-', frase.indexOf(u':') - 3);
    const auto hora = [&](qsizetype k) {
        const double t = frase.mid(k, 2).toInt() / 24.0 + frase.mid(k + 3, 2).toInt() / 1440.0;
        double jd = std::floor(jd0 - 0.5) + 0.5 + t;
        if (jd - jd0 > 0.5) jd -= 1;
        if (jd0 - jd > 0.5) jd += 1;
        return jd;
    };
    return {hora(i - 5), hora(i + 1)};
}

const char* const FASES[4] = {"Luna nueva", "Cuarto creciente", "Luna llena", "Cuarto menguante"};

class AnioReferencia : public ::testing::TestWithParam<int> {};

}  // namespace

// ---------------------------------------------------------------- against the ephemeris

TEST_P(AnioReferencia, PhasesSeasonsAndApsidesMatchTheEphemeris) {
    const int anio = GetParam();
    const std::vector<Linea> v = Lineas(EventosCelestes(Contexto(), anio, kPunto));
    int fases = 0, apsides = 0;
    double maxSolsticio = 0, maxApsideMin = 0, maxApsideKm = 0;  // printed, so that drift shows
    for (const Fila& r : Referencia()) {
        if (AnioDe(r.jd) != anio) continue;
        if (r.tipo == "quarter") {
            ++fases;
            const Linea* l = Cercana(v, r.jd, QLatin1String(FASES[std::stoi(r.a)]));
            ASSERT_NE(l, nullptr);
            EXPECT_NEAR(l->jd, r.jd, 3 * MIN) << FASES[std::stoi(r.a)] << " " << r.jd;
        } else if (r.tipo == "season") {
            const bool equinoccio = r.a == "mar" || r.a == "sep";
            const QString texto = QString::fromUtf8(equinoccio ? (r.a == "mar" ? "Equinoccio de marzo" : "Equinoccio de septiembre")
                                                               : (r.a == "jun" ? "Solsticio de junio" : "Solsticio de diciembre"));
            const Linea* l = Cercana(v, r.jd, texto);
            ASSERT_NE(l, nullptr) << r.a;
            EXPECT_NEAR(l->jd, r.jd, 15 * MIN) << r.a;
            if (!equinoccio) maxSolsticio = std::max(maxSolsticio, std::abs(l->jd - r.jd) / MIN);
        } else if (r.tipo == "apsis") {
            ++apsides;
            const Linea* l = Cercana(v, r.jd, r.a == "peri" ? "Perigeo lunar  -  " : "Apogeo lunar  -  ");
            ASSERT_NE(l, nullptr);
            EXPECT_NEAR(l->jd, r.jd, 15 * MIN) << r.a << " " << r.jd;
            const double km = l->texto.mid(l->texto.indexOf("-  ") + 3).remove(',').remove(" km").toDouble();
            EXPECT_NEAR(km, Numero(r.b), 20) << r.a << " " << r.jd;
            maxApsideMin = std::max(maxApsideMin, std::abs(l->jd - r.jd) / MIN);
            maxApsideKm = std::max(maxApsideKm, std::abs(km - Numero(r.b)));
        }
    }
    std::printf("%d: solstices within %.1f min, apsides within %.1f min and %.1f km\n", anio, maxSolsticio,
                maxApsideMin, maxApsideKm);
    EXPECT_EQ(Contar(v, "Luna nueva") + Contar(v, "Cuarto") + Contar(v, "Luna llena"), fases);
    EXPECT_EQ(Contar(v, "Perigeo") + Contar(v, "Apogeo"), apsides);
    EXPECT_EQ(Contar(v, "Equinoccio") + Contar(v, "Solsticio"), 4);
}

TEST_P(AnioReferencia, EclipsesArePresentWithTheirKindAndContacts) {
    const int anio = GetParam();
    const std::vector<Linea> v = Lineas(EventosCelestes(Contexto(), anio, kPunto));
    int solares = 0, lunares = 0;
    for (const Fila& r : Referencia()) {
        if (AnioDe(r.jd) != anio) continue;
        if (r.tipo == "solar") {
            ++solares;
            const Linea* l = Cercana(v, r.jd, "Luna nueva");
            ASSERT_NE(l, nullptr);
            EXPECT_LT(std::abs(l->jd - r.jd), 0.5);
            EXPECT_EQ(l->texto, "Luna nueva  (posible eclipse de Sol)") << r.jd;
        } else if (r.tipo == "lunar") {
            ++lunares;
            const Linea* l = Cercana(v, r.jd, "Luna llena");
            ASSERT_NE(l, nullptr);
            const QString tipo = r.a == "partial" ? QStringLiteral("parcial") : QString::fromStdString(r.a);
            ASSERT_TRUE(l->texto.startsWith("Luna llena  Eclipse de Luna " + tipo)) << l->texto.toStdString();
            if (r.a != "penumbral") {
                const auto [u0, u1] = Contactos(l->texto, r.jd);
                EXPECT_NEAR(u0, Numero(r.b), 4 * MIN) << l->texto.toStdString();
                EXPECT_NEAR(u1, Numero(r.c), 4 * MIN) << l->texto.toStdString();
            }
        }
    }
    EXPECT_EQ(Contar(v, "Luna nueva  (posible eclipse de Sol)"), solares);
    EXPECT_EQ(static_cast<int>(std::count_if(v.begin(), v.end(), [](const Linea& l) { return l.texto.contains("Eclipse de Luna"); })),
              lunares);
}

INSTANTIATE_TEST_SUITE_P(Anios, AnioReferencia, ::testing::Values(1950, 1999, 2024, 2026, 2060));

TEST(EclipseSol, LocalContactsAndMagnitudeMatchTheEphemeris) {
    int vistos = 0;
    for (const Fila& r : Referencia()) {
        if (r.tipo != "solar_local") continue;
        ++vistos;
        const double lat = Numero(r.c.substr(0, r.c.find(';'))), lon = Numero(r.c.substr(r.c.find(';') + 1));
        const double ini = r.jd, fin = Numero(r.a);
        const QString frase = CircunstanciasEclipseSol(Contexto(0, true, lat, lon), (ini + fin) / 2, kPunto);
        ASSERT_TRUE(frase.startsWith("Eclipse de Sol ")) << frase.toStdString();
        const auto [c0, c1] = Contactos(frase, (ini + fin) / 2);
        EXPECT_NEAR(c0, ini, 5 * MIN) << frase.toStdString() << " " << lat;
        EXPECT_NEAR(c1, fin, 5 * MIN) << frase.toStdString() << " " << lat;
        const double mag = frase.mid(frase.indexOf("mag ") + 4, 4).toDouble();
        EXPECT_NEAR(mag, Numero(r.b), 0.02) << frase.toStdString() << " " << lat;
    }
    EXPECT_GE(vistos, 5);
}

// Near a node the latitude test passes, yet the discs never meet from anywhere on Earth.
TEST(EclipseSol, NewMoonNearANodeWithoutEclipseHasNoPhrase) {
    const double jdNueva = 2459730.0 - 0.5 + (11 * 60 + 30) / 1440.0;  // 30 May 2022, 11:30 UT
    ASSERT_LE(std::abs(modAstro::LatitudEclipticaLuna(jdNueva)), LIMITE_LATITUD_SOL);
    EXPECT_FALSE(EclipseSolGeocentrico(jdNueva));
    EXPECT_EQ(CircunstanciasEclipseSol(Contexto(0, false), jdNueva, kPunto), "");
    EXPECT_EQ(CircunstanciasEclipseSol(Contexto(0, true), jdNueva, kPunto), "");
    // A real eclipse passes both: 8 April 2024, seen at night from Madrid.
    EXPECT_EQ(CircunstanciasEclipseSol(Contexto(0, true, 40.4, -3.7), 2460409.262, kPunto), TEXTO_ECLIPSE_SOL_NO_VISIBLE);
    EXPECT_EQ(CircunstanciasEclipseSol(Contexto(0, false), 2460409.262, kPunto), TEXTO_ECLIPSE_SOL_POSIBLE);
}

TEST(EclipseLuna, VisibilityFollowsTheObserver) {
    const double jd = 2461102.9817;  // total lunar eclipse of 3 March 2026, greatest near 11:34 UT
    const QString sinObs = CircunstanciasEclipseLuna(Contexto(0, false), jd, kPunto);
    EXPECT_TRUE(sinObs.startsWith("Eclipse de Luna total mag ")) << sinObs.toStdString();
    EXPECT_FALSE(sinObs.endsWith(")"));
    EXPECT_TRUE(CircunstanciasEclipseLuna(Contexto(0, true, 40.4, -3.7), jd, kPunto).endsWith(" (Luna bajo el horizonte)"));
    EXPECT_TRUE(CircunstanciasEclipseLuna(Contexto(0, true, 34.0, -118.2), jd, kPunto).endsWith(" (visible)"));
    EXPECT_EQ(CircunstanciasEclipseLuna(Contexto(0, false), jd + 14.8, kPunto), "");  // the next full moon
}

// ---------------------------------------------------------------- refining an extreme

// A lopsided extreme (a cubic term, as the Moon's distance has near an apsis) between samples six
// hours apart is found to the second; values that make no parabola leave the middle sample.
TEST(RefinarExtremo, FindsTheExtremeBetweenSixHourSamples) {
    struct Caso {
        double t0;      // true extreme, days from the middle sample
        double signo;   // +1 minimum, -1 maximum
    } casos[] = {{0.0, 1}, {0.1, 1}, {-0.12, 1}, {0.07, -1}, {-0.03, -1}};
    for (const Caso& c : casos) {
        const auto f = [&](double t) {
            const double x = t - 1000 - c.t0;
            return c.signo * (400 * x * x + 300 * x * x * x);
        };
        const double t = RefinarExtremo(f, 1000, PASO_DIAS, f(1000 - PASO_DIAS), f(1000), f(1000 + PASO_DIAS));
        EXPECT_NEAR(t, 1000 + c.t0, 5.0 / 86400) << c.t0;  // seconds
    }
    const auto nunca = [](double) -> double { ADD_FAILURE() << "no sample is needed"; return 0; };
    EXPECT_EQ(RefinarExtremo(nunca, 1000, PASO_DIAS, 1, 1, 1), 1000);  // flat: no parabola
    EXPECT_EQ(RefinarExtremo(nunca, 1000, PASO_DIAS, NAN, 0, 1), 1000);
}

// ---------------------------------------------------------------- the year's rules

TEST(EventosCelestes, YearsOutsideTheRangeAreRefused) {
    for (int anio : {1899, 2201, 0, -5})
        EXPECT_EQ(EventosCelestes(Contexto(), anio, kPunto), TextoResultados::ANIO_NO_VALIDO) << anio;
}

TEST(EventosCelestes, TenShowerLinesWithoutATime) {
    const QStringList lineas = TextoResultados::PartirLineas(EventosCelestes(Contexto(1), 2026, kPunto));
    QStringList lluvias;
    for (const QString& l : lineas)
        if (l.contains("Lluvia de meteoros")) lluvias << l;
    ASSERT_EQ(lluvias.size(), 10);
    EXPECT_EQ(lluvias[0], "03/01/2026        Lluvia de meteoros: Cuadrantidas  (~110 met/h)");
    EXPECT_EQ(lluvias[4], "12/08/2026        Lluvia de meteoros: Perseidas  (~100 met/h)");
    for (const QString& l : lluvias) EXPECT_EQ(l.mid(10, 8), QString(8, u' ')) << l.toStdString();
    for (const QString& l : lineas)
        if (!l.contains("Lluvia")) { EXPECT_EQ(l.at(13), u':') << l.toStdString(); }
}

TEST(EventosCelestes, SupermoonTagFollowsThePerigeeWithinADayAndAHalf) {
    for (int anio : {2024, 2026}) {
        const std::vector<Linea> v = Lineas(EventosCelestes(Contexto(), anio, kPunto));
        for (const Linea& l : v) {
            if (!l.texto.startsWith("Luna llena")) continue;
            double cerca = 99;
            for (const Fila& r : Referencia())
                if (r.tipo == "apsis" && r.a == "peri") cerca = std::min(cerca, std::abs(r.jd - l.jd));
            if (std::abs(cerca - 1.5) < 0.01) continue;  // within the minutes the two ephemerides differ
            EXPECT_EQ(l.texto.endsWith(TEXTO_SUPERLUNA), cerca < 1.5) << l.texto.toStdString() << " " << cerca;
        }
    }
}

TEST(EventosCelestes, EqualInstantsKeepTheirOrder) {
    std::vector<Evento> e = {{2461200.25, "b", true}, {2461200.0, "a", true}, {2461200.25, "c", true}, {2461200.25, "d", true}};
    EXPECT_EQ(FormatearEventos(e),
              "08/06/2026 12:00  a\r\n08/06/2026 18:00  b\r\n08/06/2026 18:00  c\r\n08/06/2026 18:00  d\r\n");
}

TEST(EventosCelestes, ShowersAreDroppedOnceTheCollectionIsFull) {
    std::vector<Evento> e(MAX_EVENTOS - 1, Evento{2461200.0, "x", true});
    EXPECT_TRUE(AgregarLluviaMeteoros(e, 2026, 8, 12, "Perseidas", 100));
    EXPECT_FALSE(AgregarLluviaMeteoros(e, 2026, 8, 13, "Perseidas", 100));
    EXPECT_EQ(e.size(), static_cast<size_t>(MAX_EVENTOS));
}

// With a large offset the list holds exactly the events of the local year: those of the
// neighbouring universal-time years that fall inside it, and none that fall outside.
TEST(EventosCelestes, LargeOffsetsListTheLocalYear) {
    for (double tz : {10.0, -10.0}) {
        std::vector<Linea> ut;
        for (int a : {2025, 2026, 2027})
            for (const Linea& l : Lineas(EventosCelestes(Contexto(0), a, kPunto))) ut.push_back(l);
        const QString salida = EventosCelestes(Contexto(tz), 2026, kPunto);
        for (const QString& l : TextoResultados::PartirLineas(salida)) EXPECT_EQ(l.mid(6, 4), "2026") << l.toStdString();
        const std::vector<Linea> local = Lineas(salida, tz);
        for (const Linea& l : ut) {
            if (!l.conHora) continue;
            const int anioLocal = AnioDe(l.jd + tz / 24);
            const QString clase = l.texto.left(8);
            const Linea* m = Cercana(local, l.jd, clase);
            // Extremes are refined, so scans whose samples fall at other hours find the same minute.
            const bool presente = m && std::abs(m->jd - l.jd) < 2 * MIN;
            if (anioLocal == 2026) { EXPECT_TRUE(presente) << tz << " " << l.texto.toStdString() << " " << l.jd; }
        }
        // The year starts at local midnight of 1 January: the first timed line is the earliest
        // event of the universal-time lists that falls in the local year, and it comes early in
        // January (the Moon changes phase at least every 7.4 days).
        const Linea* primeroUT = nullptr;
        for (const Linea& l : ut)
            if (l.conHora && AnioDe(l.jd + tz / 24) == 2026 && (!primeroUT || l.jd < primeroUT->jd)) primeroUT = &l;
        const auto primeroLocal = std::find_if(local.begin(), local.end(), [](const Linea& l) { return l.conHora; });
        ASSERT_NE(primeroUT, nullptr) << tz;
        ASSERT_NE(primeroLocal, local.end()) << tz;
        EXPECT_NEAR(primeroLocal->jd, primeroUT->jd, 2 * MIN) << tz << " " << primeroLocal->texto.toStdString();
        EXPECT_EQ(primeroLocal->texto.left(8), primeroUT->texto.left(8)) << tz;
        const std::optional<FechaHora> f = TextoResultados::FechaHoraLocal(primeroLocal->jd, tz);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->mes, 1) << tz;
        EXPECT_LE(f->dia, 8) << tz;
    }
}

// An offset proposed per date gives each line the offset of its own date.
TEST(EventosCelestes, EachLineCarriesTheOffsetOfItsDate) {
    ContextoBusqueda c = Contexto(1);
    c.husoAutomatico = true;
    c.husoDeFecha = [](int, int m, int) { return m >= 4 && m <= 10 ? 2.0 : 1.0; };
    const auto huso = [](const FechaHora& f) { return f.mes >= 4 && f.mes <= 10 ? 2.0 : 1.0; };
    const std::vector<Linea> v = Lineas(EventosCelestes(c, 2026, kPunto), huso);
    for (const Fila& r : Referencia()) {
        if (r.tipo != "season" || AnioDe(r.jd) != 2026) continue;
        const bool equinoccio = r.a == "mar" || r.a == "sep";
        const Linea* l = Cercana(v, r.jd, equinoccio ? "Equinoccio" : "Solsticio");
        ASSERT_NE(l, nullptr);
        EXPECT_NEAR(l->jd, r.jd, 15 * MIN) << r.a;
    }
}

// No line of a year is longer than the events window is made for; a partial lunar eclipse at a
// supermoon below the horizon of Madrid (4 June 2012) is that longest line.
TEST(EventosCelestes, NingunaLineaPasaDelLargoMaximo) {
    const ContextoBusqueda c = Contexto(1, true);
    int largo = 0;
    QString masLarga;
    for (int anio = 2005; anio <= 2025; ++anio)
        for (const QString& l : EventosCelestes(c, anio, QLocale::c()).split(TextoResultados::FIN_LINEA))
            if (l.size() > largo) largo = l.size(), masLarga = l;
    EXPECT_EQ(largo, CARACTERES_LINEA_MAX) << masLarga.toStdString();
    EXPECT_TRUE(masLarga.startsWith("04/06/2012")) << masLarga.toStdString();
}
