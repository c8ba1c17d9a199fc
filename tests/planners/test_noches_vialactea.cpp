// The best Milky Way nights: the score, the list and the yearly series, against an independent
// ephemeris for the galactic centre, and the band's plain functions (geometry, month marks, the
// night a list line belongs to).
#include <gtest/gtest.h>

#include <QDate>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/modAstro.h"
#include "planners/NochesViaLactea.h"
#include "planners/frmMejorVL.h"
#include "apoyo_planificadores.h"

using namespace NochesViaLactea;
using namespace apoyo_planificadores;
using BusquedaAzimut::ContextoBusqueda;
using TextoResultados::FechaHora;

namespace {

const QLocale kPunto = QLocale::c();
constexpr double JD_2026 = 2461041.5;  // 1 January 2026, 0h UT
// The galactic centre as the text of the program fixes it (J2000, radians).
constexpr double RA_CENTRO = 4.649644393775488, DEC_CENTRO = -0.5050284723570787;

ContextoBusqueda Lugar(double lat, double lon, double tz) {
    ContextoBusqueda c;
    c.tieneObs = true;
    c.lat = lat;
    c.lon = lon;
    c.anio = 2026, c.mes = 1, c.dia = 1;
    c.tz = tz;
    return c;
}
ContextoBusqueda Madrid(double tz = 1) { return Lugar(40.4168, -3.7038, tz); }

// The galactic centre's altitude and azimuth (degrees) at a UT Julian day, from the engine's
// horizontal conversion of the fixed position.
void AltAzCentro(const ContextoBusqueda& c, double jd, double& alt, double& az) {
    modAstro::EcuatorialAHorizontal(RA_CENTRO, DEC_CENTRO, modAstro::TiempoSidereoGreenwich(jd), c.lat, c.lon, az, alt);
}

int NivelDePalabra(const QString& palabra) {
    for (int n = 0; n <= 4; ++n)
        if (PalabraNivel(n) == palabra) return n;
    return -1;
}

// ---------------------------------------------------------------- the score

TEST(PuntuacionVL, TablaDeCasos) {
    struct Caso { double b, altLuna, k, puntuacion; int nivel; const char* palabra; };
    const Caso casos[] = {
        {7, -10, 0.9, 7.0 / 22, 1, ""},          // low centre, Moon down: Regular, never listed
        {22, -0.1, 1.0, 1.0, 4, "Excelente"},   // Moon just below the horizon: no moonlight
        {40, -5, 0.5, 1.0, 4, "Excelente"},     // the altitude factor stops at 1
        {30, 10, 1.0, 0.0, 0, ""},              // full Moon up: 1 - 1.05 raised to 0
        {30, 0, 0.96, 0.0, 0, ""},              // altitude 0 counts as up
        {30, 20, 0.2, 0.79, 4, "Excelente"},
        {11, 30, 0.1, 0.5 * 0.895, 2, "Buena"},
        {22, 5, 0.4, 0.58, 3, "Muy buena"},
        {4, -1, 0, 4.0 / 22, 1, ""},
        {3.9, -1, 0, 3.9 / 22, 0, ""},
    };
    for (const Caso& c : casos) {
        const double p = Puntuacion(c.b, c.altLuna, c.k);
        EXPECT_NEAR(p, c.puntuacion, 1e-12) << c.b << " " << c.altLuna << " " << c.k;
        EXPECT_EQ(Nivel(p), c.nivel) << c.b << " " << c.altLuna << " " << c.k;
        EXPECT_EQ(PalabraLista(p), QString::fromUtf8(c.palabra)) << c.b << " " << c.altLuna << " " << c.k;
    }
    // The thresholds belong to the better level.
    const std::pair<double, int> bordes[] = {{0.72, 4}, {0.7199, 3}, {0.52, 3}, {0.5199, 2}, {0.36, 2},
                                             {0.3599, 1}, {0.18, 1}, {0.1799, 0}, {0, 0}};
    for (auto [p, n] : bordes) EXPECT_EQ(Nivel(p), n) << p;
    EXPECT_EQ(PalabraNivel(1), "Regular");
    EXPECT_EQ(PalabraNivel(0), "Mala");
    EXPECT_EQ(PalabraNivel(5), "Mala");
    EXPECT_EQ(PalabraNivel(-1), "Mala");
}

// The centre comes from the engine's galactic frame and is the fixed J2000 position.
TEST(PuntuacionVL, CentroGalactico) {
    double ra, dec;
    CentroGalactico(ra, dec);
    EXPECT_NEAR(ra, RA_CENTRO, 1e-5);  // two arcseconds
    EXPECT_NEAR(dec, DEC_CENTRO, 1e-5);
}

// ---------------------------------------------------------------- the list lines

TEST(LineaNocheVL, Columnas) {
    Noche n;
    n.oscura = n.calificada = true;
    n.b = 30.4;
    n.azB = 135.6;
    n.altLuna = 5;
    n.iluminada = 0.2;
    n.puntuacion = Puntuacion(n.b, n.altLuna, n.iluminada);
    n.jdB = modAstro::DiaJuliano(2026, 7, 15, 21.5 / 24);  // 23:30 at UTC+2
    const ContextoBusqueda c = Madrid(2);
    EXPECT_EQ(LineaNoche(c, n, 2, kPunto),
              QString::fromUtf8("15/07/2026 23:30   V.L. 30°    SE 136°     Luna 20% arriba Excelente\r\n"));
    n.altLuna = -3;
    n.iluminada = 0.034;
    n.b = 12.4;
    n.azB = 359.6;
    n.puntuacion = Puntuacion(n.b, n.altLuna, n.iluminada);
    EXPECT_EQ(LineaNoche(c, n, 2, kPunto),
              QString::fromUtf8("15/07/2026 23:30   V.L. 12°    N 360°      Luna 3% abajo   Muy buena\r\n"));
}

TEST(MejoresNochesVL, TextosExplicativosYSerieAnulada) {
    ContextoBusqueda c = Madrid();
    c.tieneObs = false;
    EXPECT_EQ(MejoresNochesVL(c, 2026), TextoResultados::SIN_OBSERVADOR);
    std::vector<std::int16_t> q(365, 7);
    EXPECT_FALSE(SerieAnualVL(c, 2026, q));
    EXPECT_EQ(q, std::vector<std::int16_t>(365, 0));
    c = Madrid();
    for (int anio : {1899, 2201, -32768}) {
        EXPECT_EQ(MejoresNochesVL(c, anio), TextoResultados::ANIO_NO_VALIDO) << anio;
        std::vector<std::int16_t> r(366, 3);
        EXPECT_FALSE(SerieAnualVL(c, anio, r)) << anio;
        EXPECT_EQ(r, std::vector<std::int16_t>(366, 0)) << anio;
    }
    EXPECT_TRUE(SerieAnualVL(c, 1900, std::span<std::int16_t>()));  // an empty array is all written
}

// Far north the centre never clears 8 degrees: no line, but the darkest nights still get level 1.
TEST(MejoresNochesVL, CentroBajoDaNivelUnoSinLineas) {
    const ContextoBusqueda c = Lugar(53.5, 10.0, 1);  // the centre culminates at 7.6 degrees
    EXPECT_EQ(MejoresNochesVL(c, 2026), TextoResultados::SIN_NOCHES);
    std::vector<std::int16_t> q(365);
    ASSERT_TRUE(SerieAnualVL(c, 2026, q));
    EXPECT_GE(std::count(q.begin(), q.end(), 1), 3);
    EXPECT_EQ(*std::max_element(q.begin(), q.end()), 1);
}

// At 50 degrees north the nights around midsummer never get truly dark: no line and level 0, even
// though the centre stands at 11 degrees then; the darker months do have lines.
TEST(MejoresNochesVL, VeranoDeAltasLatitudes) {
    const ContextoBusqueda c = Lugar(50.08, 14.42, 1);
    const QStringList lineas = TextoResultados::PartirLineas(MejoresNochesVL(c, 2026, kPunto));
    ASSERT_GT(lineas.size(), 5);
    const QDate desde(2026, 6, 5), hasta(2026, 7, 5);
    for (const QString& l : lineas) {
        const auto f = TextoResultados::LeerLinea(l);
        ASSERT_TRUE(f);
        const QDate d(f->anio, f->mes, f->dia);
        EXPECT_TRUE(d < desde || d > hasta) << l.toStdString();
    }
    std::vector<std::int16_t> q(365);
    ASSERT_TRUE(SerieAnualVL(c, 2026, q));
    for (int i = QDate(2026, 1, 1).daysTo(desde); i <= QDate(2026, 1, 1).daysTo(hasta); ++i) {
        EXPECT_EQ(q[i], 0) << i;
        const Noche n = EscanearNoche(c.lat, c.lon, MedianocheDeNoche(c, 2026, i), LIMITE_SERIE);
        EXPECT_FALSE(n.oscura) << i;
    }
    double alt, az;
    AltAzCentro(c, JD_2026 + QDate(2026, 1, 1).daysTo(QDate(2026, 6, 20)) - 1.0 / 24, alt, az);
    EXPECT_GT(alt, 8);  // the centre is up at midnight in June
}

// The band and the list judge each night alike: the night a line belongs to (an evening line
// belongs to the night that starts that evening) has the level of the line's word.
TEST(MejoresNochesVL, FranjaYListaCoinciden) {
    for (const ContextoBusqueda& c : {Madrid(), Lugar(-29.2567, -70.7346, -4)}) {
        const QStringList lineas = TextoResultados::PartirLineas(MejoresNochesVL(c, 2026, kPunto));
        std::vector<std::int16_t> q(365);
        ASSERT_TRUE(SerieAnualVL(c, 2026, q));
        ASSERT_GT(lineas.size(), 20);
        int tardes = 0;
        for (const QString& l : lineas) {
            const std::optional<int> i = FranjaVL::IndiceDeLinea(l, 2026, 365);
            if (l.mid(11, 2).toInt() >= 12) ++tardes;
            if (!i) {  // only an evening of 31 December opens a night of the next year
                EXPECT_TRUE(l.startsWith("31/12/2026")) << l.toStdString();
                continue;
            }
            EXPECT_EQ(q[*i], NivelDePalabra(l.mid(59))) << c.lat << ": " << l.toStdString();
        }
        EXPECT_GT(tardes, 5) << c.lat;  // the evening rule is exercised
    }
}

// Past the year's end the series goes on with the nights of the next year.
TEST(SerieAnualVL, MasAllaDelAnio) {
    const ContextoBusqueda c = Lugar(-29.2567, -70.7346, -4);
    std::vector<std::int16_t> q(400), siguiente(35);
    ASSERT_TRUE(SerieAnualVL(c, 2026, q));
    ASSERT_TRUE(SerieAnualVL(c, 2027, siguiente));
    EXPECT_TRUE(std::equal(siguiente.begin(), siguiente.end(), q.begin() + 365));
    EXPECT_GT(std::count_if(q.begin(), q.end(), [](int n) { return n == 4; }), 30);
}

TEST(DiasDelAnioVL, Bisiestos) {
    const std::pair<int, int> casos[] = {{2024, 366}, {2026, 365}, {1900, 365}, {2000, 366}, {2100, 365}, {2200, 365}};
    for (auto [anio, dias] : casos) EXPECT_EQ(DiasDelAnio(anio), dias) << anio;
}

// ---------------------------------------------------------------- against the reference

struct FilaRef {
    std::string lugar;
    double lat, lon, tz;
    int indice;
    bool oscura;
    double jd, b, az, margen;
};

std::vector<FilaRef> LeerReferencia() {
    std::vector<FilaRef> filas;
    for (const std::vector<std::string>& c : LeerCsv("ref_vialactea.csv")) {
        if (c.size() < 10) continue;
        filas.push_back({c[0], Numero(c[1]), Numero(c[2]), Numero(c[3]), static_cast<int>(Numero(c[4])), c[5] == "1",
                         Numero(c[6]), Numero(c[7]), Numero(c[8]), Numero(c[9])});
    }
    return filas;
}

// The centre's highest dark altitude of every night, and its azimuth at that moment, within 0.6
// degrees of astronomy-engine (which precesses the centre; the program keeps it at J2000).
TEST(NochesViaLacteaReferencia, AlturaDelCentroGalactico) {
    const std::vector<FilaRef> filas = LeerReferencia();
    ASSERT_EQ(filas.size(), 730u);
    int comparadas = 0, acimuts = 0;
    double peorAlt = 0, peorAz = 0, suma2 = 0;
    for (const FilaRef& r : filas) {
        if (r.margen < 0.05) continue;  // a sample on the edge of astronomical night
        const ContextoBusqueda c = Lugar(r.lat, r.lon, r.tz);
        const Noche n = EscanearNoche(c.lat, c.lon, MedianocheDeNoche(c, 2026, r.indice), -90);
        ASSERT_EQ(n.oscura, r.oscura) << r.lugar << " night " << r.indice;
        if (!r.oscura) continue;
        ++comparadas;
        const double dAlt = std::fabs(n.b - r.b);
        EXPECT_LT(dAlt, 0.6) << r.lugar << " night " << r.indice << ": b " << n.b << " vs " << r.b;
        peorAlt = std::max(peorAlt, dAlt);
        suma2 += dAlt * dAlt;
        if (std::fabs(n.jdB - r.jd) < 1e-5 && r.b < 80) {  // same moment, azimuth well defined
            ++acimuts;
            const double dAz = std::fabs(TextoResultados::DiferenciaAzimut(n.azB, r.az)) * std::cos(r.b * modAstro::GRAD_A_RAD);
            EXPECT_LT(dAz, 0.6) << r.lugar << " night " << r.indice << ": az " << n.azB << " vs " << r.az;
            peorAz = std::max(peorAz, dAz);
        }
    }
    EXPECT_GT(comparadas, 700);
    EXPECT_GT(acimuts, 450);
    std::printf("  %d nights: altitude worst %.3f, rms %.3f deg; azimuth worst %.3f deg (%d)\n", comparadas, peorAlt,
                std::sqrt(suma2 / comparadas), peorAz, acimuts);
}

// ---------------------------------------------------------------- offsets of the nights

// While the offset box holds the proposed offset, each line is written in the offset of its own
// date: moved there, the main window shows the centre at the listed altitude and azimuth, at a
// moment of that night between 20:00 and 06:00 local time. A typed offset is kept for every line.
TEST(MejoresNochesVL, CadaLineaEnElHusoDeSuFecha) {
    ContextoBusqueda c = Madrid();
    c.husoAutomatico = true;
    c.husoDeFecha = HusoEuropeo;
    const QStringList lineas = TextoResultados::PartirLineas(MejoresNochesVL(c, 2026, kPunto));
    ASSERT_GT(lineas.size(), 40);
    int verano = 0;
    for (const QString& l : lineas) {
        const auto f = TextoResultados::LeerLinea(l);
        ASSERT_TRUE(f);
        const double tz = HusoEuropeo(f->anio, f->mes, f->dia);
        verano += tz == 2;
        double alt, az;
        AltAzCentro(c, JDDeLinea(l, tz), alt, az);
        EXPECT_EQ(QStringLiteral("V.L. %1").arg(std::nearbyint(alt)) + QChar(0xB0), l.mid(19, 12).trimmed())
            << l.toStdString();
        EXPECT_EQ(QString::number(std::nearbyint(az)) + QChar(0xB0), l.mid(31, 12).trimmed().section(' ', 1))
            << l.toStdString();
        EXPECT_TRUE(f->hora >= 20 || f->hora * 60 + f->minuto <= 360) << l.toStdString();
    }
    EXPECT_GT(verano, 20);

    // Typed +1: the same nights, the summer lines one hour earlier on the clock.
    c.husoAutomatico = false;
    const QStringList fijas = TextoResultados::PartirLineas(MejoresNochesVL(c, 2026, kPunto));
    int desplazadas = 0;
    for (const QString& l : fijas) {
        const auto f = TextoResultados::LeerLinea(l);
        double alt, az;
        AltAzCentro(c, JDDeLinea(l, 1), alt, az);
        EXPECT_EQ(QStringLiteral("V.L. %1").arg(std::nearbyint(alt)) + QChar(0xB0), l.mid(19, 12).trimmed());
        desplazadas += !lineas.contains(l) && HusoEuropeo(f->anio, f->mes, f->dia) == 2;
    }
    EXPECT_GT(desplazadas, 20);
}

// The night of the autumn change (25 October 2026) begins in summer time: a line before midnight
// is dated 24 October in summer time, one after it in winter time; both land on their moment.
TEST(MejoresNochesVL, NocheDelCambioDeHora) {
    ContextoBusqueda c = Lugar(-29.2567, -70.7346, 1);  // any place: only the clock matters here
    c.husoAutomatico = true;
    c.husoDeFecha = HusoEuropeo;
    Noche n;
    n.calificada = true;
    n.b = 20;
    n.altLuna = -1;
    n.puntuacion = 1;
    const int i = QDate(2026, 1, 1).daysTo(QDate(2026, 10, 25));
    EXPECT_EQ(HusoDeNoche(c, 2026, i), 1.0);
    const double medianoche = MedianocheDeNoche(c, 2026, i);  // 23:00 UT on the 24th
    n.jdB = medianoche - 2.0 / 24;
    EXPECT_TRUE(LineaNoche(c, n, 1, kPunto).startsWith("24/10/2026 23:00"));
    n.jdB = medianoche + 3.0 / 24;
    EXPECT_TRUE(LineaNoche(c, n, 1, kPunto).startsWith("25/10/2026 03:00"));
    for (double horas : {-2.0, 3.0}) {
        n.jdB = medianoche + horas / 24;
        const QString l = LineaNoche(c, n, 1, kPunto);
        const auto f = TextoResultados::LeerLinea(l);
        ASSERT_TRUE(f);
        EXPECT_NEAR(JDDeLinea(l, HusoEuropeo(f->anio, f->mes, f->dia)), n.jdB, 1e-6) << l.toStdString();
    }
    // 22:00 UT on the 24th is midnight in summer time: no date's proposed offset writes it
    // exactly; the line keeps the night's offset and lands within the hour.
    n.jdB = medianoche - 1.0 / 24;
    EXPECT_TRUE(LineaNoche(c, n, 1, kPunto).startsWith("24/10/2026 23:00"));
}

// ---------------------------------------------------------------- the band

TEST(FranjaVL, GeometriaDeUnAnioBisiesto) {
    const auto g = FranjaVL::GeometriaDe(732, 84, 366);
    ASSERT_TRUE(g);
    EXPECT_FLOAT_EQ(g->B, 70);
    EXPECT_FLOAT_EQ(FranjaVL::Columna(*g, 0).first, 0);
    EXPECT_FLOAT_EQ(FranjaVL::Columna(*g, 59).first, 118);
    EXPECT_FLOAT_EQ(FranjaVL::Columna(*g, 365).second, 732);
    EXPECT_TRUE(FranjaVL::TextoNoche(2024, 59, 4).startsWith("29/02/2024"));
    EXPECT_EQ(FranjaVL::TextoNoche(2024, 365, 9), "31/12/2024  -  Mala");
    EXPECT_EQ(FranjaVL::IndiceEnX(*g, 118.5f), 59);
    const float fuera[] = {-5, -0.001f, 0};
    for (float x : fuera) EXPECT_EQ(FranjaVL::IndiceEnX(*g, x), 0) << x;
    const float derecha[] = {731.99f, 732, 5000};
    for (float x : derecha) EXPECT_EQ(FranjaVL::IndiceEnX(*g, x), 365) << x;
    EXPECT_EQ(FranjaVL::IndiceEnX(*g, std::nanf("")), 0);

    const auto marcas = FranjaVL::MarcasMeses(*g, 2024);
    EXPECT_FLOAT_EQ(marcas[0].x, 0);
    EXPECT_FLOAT_EQ(marcas[1].x, 62);    // 1 February: 31 nights in
    EXPECT_FLOAT_EQ(marcas[2].x, 120);   // 1 March after 29 February
    EXPECT_FLOAT_EQ(marcas[11].x, 670);  // 1 December: night 335
    EXPECT_FLOAT_EQ(marcas[11].xSiguiente, 732);
    EXPECT_EQ(marcas[11].inicial, u'D');
    QString iniciales;
    for (const auto& m : marcas) iniciales += m.inicial;
    EXPECT_EQ(iniciales, "EFMAMJJASOND");
}

// Too small a picture has no band: nothing is drawn there and the mouse finds no night.
TEST(FranjaVL, TamanosDegenerados) {
    struct Caso { int w, h, dias; };
    const Caso casos[] = {{0, 84, 365}, {-3, 84, 365}, {732, 15, 365}, {732, 0, 365}, {732, 84, 0}, {732, 84, -1}};
    for (const Caso& c : casos) EXPECT_FALSE(FranjaVL::GeometriaDe(c.w, c.h, c.dias)) << c.w << "x" << c.h << " " << c.dias;
    EXPECT_TRUE(FranjaVL::GeometriaDe(1, 16, 365));
}

TEST(FranjaVL, ColoresDeNivel) {
    const std::pair<int, ColorVB> casos[] = {{4, ColorRGB(60, 200, 90)},  {3, ColorRGB(165, 205, 70)},
                                             {2, ColorRGB(230, 200, 60)}, {1, ColorRGB(205, 115, 50)},
                                             {0, ColorRGB(58, 60, 72)},   {5, ColorRGB(58, 60, 72)},
                                             {-2, ColorRGB(58, 60, 72)}};
    for (auto [nivel, color] : casos) EXPECT_EQ(FranjaVL::ColorNivel(nivel), color) << nivel;
}

// A line names the night it belongs to: a morning line its own date, an evening line (12:00 or
// later) the next date, whose night starts that evening.
TEST(FranjaVL, NocheDeUnaLinea) {
    struct Caso { const char* linea; std::optional<int> indice; };
    const Caso casos[] = {
        {"16/07/2026 02:00   V.L. 25°", 196},
        {"15/07/2026 23:30   V.L. 25°", 196},
        {"15/07/2026 12:00", 196},
        {"15/07/2026 11:59", 195},
        {"15/07/2026", 195},                      // no time of day: the date itself
        {"31/12/2025 23:30   V.L. 9°", 0},        // the first night of the year starts the evening before
        {"31/12/2025 05:00", std::nullopt},
        {"31/12/2026 23:30", std::nullopt},       // opens a night of the next year
        {"31/12/2026 04:30", 364},
        {"(Define primero un observador en el mapa)", std::nullopt},
        {"15/07/202", std::nullopt},
        {"15/13/2026 01:00", std::nullopt},
        {"00/07/2026 01:00", std::nullopt},
        {"15/07/1899 01:00", std::nullopt},
    };
    for (const Caso& c : casos) EXPECT_EQ(FranjaVL::IndiceDeLinea(c.linea, 2026, 365), c.indice) << c.linea;
    EXPECT_EQ(FranjaVL::Cabecera(), "Fecha y hora       V.Lactea    Azimut      Luna            Calidad");
}

}  // namespace
