// The Sun or the Moon behind a real object: geometry, the day scan, the range scan and its list,
// the pass selection, the sketch's layout, and the window driven on a fake main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/modAstro.h"
#include "planners/AlineacionObjeto.h"
#include "planners/frmAstroObjeto.h"
#include "platform/PictureBox.h"
#include "platform/Rutas.h"
#include "services/modI18n.h"
#include "principal_falso.h"
#include "tests/support/apoyo_cifras.h"

namespace AO = AlineacionObjeto;

namespace {

using modAstro::PI;
// Degrees of latitude for a northward distance in metres on the engine's mean Earth.
double GradosNorte(double m) { return m / (1000 * modAstro::RADIO_TIERRA_MEDIO_KM) * modAstro::RAD_A_GRAD; }

// A body whose geometric position is a plain function of the UT Julian day.
AO::Fuente FuenteSintetica(std::function<void(double, double&, double&)> pos) {
    AO::Fuente f;
    f.en = pos;
    f.muestras = [pos](double j0, double j1, int n, std::span<double> alt, std::span<double> az) {
        for (int i = 0; i <= n; ++i) pos(j0 + i * (j1 - j0) / n, alt[i], az[i]);
    };
    return f;
}

AO::Geometria GeoManual(double az, double base, double cima, double semi) {
    AO::Geometria g;
    g.valida = true;
    g.distM = 1000;
    g.azObj = az;
    g.elevBase = base;
    g.elevCima = cima;
    g.semiAncho = semi;
    return g;
}

// ---------------------------------------------------------------- helpers

TEST(AlineacionAyudas, Refraccion) {
    EXPECT_EQ(AO::Refraccion(-1.5), 0);
    EXPECT_GT(AO::Refraccion(-1), 0.5);  // the formula still applies at -1
    EXPECT_NEAR(AO::Refraccion(0), 0.483, 0.002);  // about 29 arcminutes
    // Near the zenith the formula dips below zero; refraction never does.
    for (double h : {89.0, 89.9, 90.0, 95.0}) EXPECT_GE(AO::Refraccion(h), 0) << h;
    EXPECT_EQ(AO::Refraccion(90), 0);
    EXPECT_EQ(AO::Refraccion(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(AlineacionAyudas, Normalizar180) {
    struct Caso {
        double entrada, salida;
    };
    const Caso casos[] = {{540, 180}, {-540, -180}, {181, -179}, {180, 180}, {-180, -180}, {-181, 179}, {720, 0},
                          {359.5, -0.5}};
    for (const Caso& c : casos) EXPECT_DOUBLE_EQ(AO::Normalizar180(c.entrada), c.salida) << c.entrada;
    const double grande = AO::Normalizar180(1e20);
    EXPECT_TRUE(grande >= -180 && grande <= 180);
    EXPECT_TRUE(std::isnan(AO::Normalizar180(std::numeric_limits<double>::infinity())));
}

TEST(AlineacionAyudas, DiametroYNombres) {
    EXPECT_DOUBLE_EQ(AO::DiametroAstro(false, 2461042.0), 0.533);
    EXPECT_NEAR(AO::DiametroLunaDeDistancia(500), 0.518, 0.001);  // below 1000 km: the mean distance
    EXPECT_NEAR(AO::DiametroAstro(true, 2461042.0), 0.52, 0.04);
    EXPECT_EQ(AO::NombreAstroMin(true), "la Luna");
    EXPECT_EQ(AO::NombreAstroMay(false), "El Sol");
    EXPECT_EQ(AO::DosDigitos(7), "07");
}

TEST(AlineacionAyudas, FechaDeMainYDias) {
    PrincipalFalso p;
    p.anio = "1850";
    p.mes = "3";
    p.dia = "12";
    const QDate hoy(2026, 12, 14);
    EXPECT_EQ(AO::FechaDeMain(p, hoy), (AO::Fecha{2026, 3, 12}));
    p.anio = "2025";
    p.mes = "13";
    p.dia = "1e999";
    EXPECT_EQ(AO::FechaDeMain(p, hoy), (AO::Fecha{2025, 12, 14}));

    struct Caso {
        const char* texto;
        int dias;
    };
    const Caso casos[] = {{"0", 1}, {"-5", 1}, {"abc", 1}, {"", 1}, {"99999", 2000}, {"3,7", 3},
                          {"2.5", 2}, {"3.5", 4}, {"1e999", 2000}, {"365", 365}};
    for (const Caso& c : casos) EXPECT_EQ(AO::LeerDias(c.texto), c.dias) << c.texto;
    EXPECT_EQ(AO::SumarDias({2026, 12, 30}, 4), (AO::Fecha{2027, 1, 3}));
}

// ---------------------------------------------------------------- geometry

TEST(AlineacionGeometria, ObjetoAMilMetros) {
    AO::Entradas e;
    e.obsCam = 1.6;
    e.objH = 30;
    e.objW = 10;
    e.objLat = GradosNorte(1000);
    AO::Geometria g;
    AO::Recalcular(e, g);
    ASSERT_TRUE(g.valida);
    EXPECT_NEAR(g.distM, 1000, 0.01);
    EXPECT_NEAR(g.azObj, 0, 1e-9);
    // drop 0.0683 m: atan(-1.6683/1000) and atan(28.3317/1000).
    EXPECT_NEAR(g.elevBase, -0.0956, 0.0005);
    EXPECT_NEAR(g.elevCima, 1.6229, 0.0005);
    const AO::TextosResultado t = AO::Textos(g, 0.533);
    EXPECT_EQ(t.distancia, "1,000 km");
    EXPECT_EQ(t.azimut, "0,0°");
    EXPECT_EQ(t.elevacion, "-0,10°  /  1,62°");
    EXPECT_EQ(t.angObjeto, "ancho 0,573°  ·  alto 1,718°");
    EXPECT_EQ(t.angAstro, "0,533°");
}

TEST(AlineacionGeometria, DemasiadoCercaOValoresNoFinitos) {
    AO::Entradas e;
    e.objH = 30;
    e.objW = 10;
    e.objLat = GradosNorte(1000);
    AO::Geometria g;
    AO::Recalcular(e, g);
    const double base = g.elevBase;
    e.objLat = GradosNorte(0.5);
    AO::Recalcular(e, g);
    EXPECT_FALSE(g.valida);
    EXPECT_NEAR(g.distM, 0.5, 1e-6);
    EXPECT_EQ(g.elevBase, base);  // the last valid values stay
    const AO::TextosResultado t = AO::Textos(g, 0.533);
    for (const QString& s : {t.distancia, t.azimut, t.elevacion, t.angObjeto, t.angAstro}) EXPECT_EQ(s, "--");
    EXPECT_FALSE(AO::EscanearDia(g, {2026, 6, 21}, 2, false, AO::FuenteCuerpo(0, 0, false)));

    e.objLat = GradosNorte(1000);
    for (double malo : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        AO::Entradas x = e;
        x.objH = malo;
        AO::Recalcular(x, g);
        EXPECT_FALSE(g.valida);
        x = e;
        x.obsLon = malo;
        AO::Recalcular(x, g);
        EXPECT_FALSE(g.valida);
    }
}

// The window's formulas as written: the haversine distance 12742.0176 · atan2(√a, √(1 − a)) km
// with degrees turned into radians by 0.017453292519943278 (atan2 being atan(y / x) for x > 0);
// eye = ground + camera; drop = 0.87 · d² / 12742000; the angles atan(...) · 57.2957795130823;
// elevations "0.00", width 2 · half width and height top − base "0.000".
struct FiguraObjeto {
    QString elevacion, angObjeto;
};
std::optional<FiguraObjeto> FiguraDeLaFormula(const AO::Entradas& e) {
    const double rad = 0.017453292519943278, k = apoyo::GRADOS_POR_RADIAN_FORMULAS;
    const double f1 = e.obsLat * rad, f2 = e.objLat * rad;
    const double df = (e.objLat - e.obsLat) * rad, dl = (e.objLon - e.obsLon) * rad;
    const double a = std::pow(std::sin(df / 2), 2) + std::cos(f1) * std::cos(f2) * std::pow(std::sin(dl / 2), 2);
    const double d = 12742.0176 * std::atan(std::sqrt(a) / std::sqrt(1 - a)) * 1000;
    if (!(d >= 1)) return std::nullopt;
    const double ojo = e.obsAlt + e.obsCam;
    const double caida = 0.87 * d * d / 12742000;
    const double base = std::atan((e.objAlt - ojo - caida) / d) * k;
    const double cima = std::atan((e.objAlt - ojo + e.objH - caida) / d) * k;
    const double semi = std::atan(e.objW / 2 / d) * k;
    return FiguraObjeto{apoyo::Cifra(base, 2) + "°  /  " + apoyo::Cifra(cima, 2) + "°",
                        "ancho " + apoyo::Cifra(2 * semi, 3) + "°  ·  alto " + apoyo::Cifra(cima - base, 3) + "°"};
}

// Objects as tall and wide as the sensor presets' sides (in metres) and a few buildings, on
// ground level with the observer or above it, 1 to 1200 m north: the elevations and the angular
// sizes are the formula's own figures.
TEST(AlineacionGeometria, BarridoDeObjetosYDistanciasDaLasCifrasDeLaFormula) {
    struct Objeto {
        double alto, ancho, base;
    };
    const Objeto objetos[] = {{30, 10, 0},    {36, 24, 0},      {22.3, 14.9, 0}, {23.5, 15.6, 0},
                              {17.3, 13, 0},  {13.2, 8.8, 0},   {44, 33, 0},     {324, 125, 0},
                              {1.8, 0.5, 0},  {30, 10, 150},    {60, 20, -40}};
    apoyo::Diferencias dif;
    for (const Objeto& o : objetos) {
        for (int m = 1; m <= 1200; ++m) {
            AO::Entradas e;
            e.obsCam = 1.6;
            e.objH = o.alto;
            e.objW = o.ancho;
            e.objAlt = o.base;
            e.objLat = GradosNorte(m);
            AO::Geometria g;
            AO::Recalcular(e, g);
            const AO::TextosResultado programa = AO::Textos(g, AO::DIAMETRO_SOL);
            const std::optional<FiguraObjeto> formula = FiguraDeLaFormula(e);
            const std::string caso = std::to_string(o.alto) + " x " + std::to_string(o.ancho) + " m on " +
                                     std::to_string(o.base) + " m, " + std::to_string(m) + " m away";
            const QString nada = QStringLiteral("--");
            dif.Comparar(programa.elevacion, formula ? formula->elevacion : nada, caso + ", elevations");
            dif.Comparar(programa.angObjeto, formula ? formula->angObjeto : nada, caso + ", sizes");
        }
    }
    EXPECT_EQ(dif.total, 0) << dif.Texto();
}

// The Moon's apparent diameter, 2 · atan(1737.4 / d) · 57.2957795130823 shown "0.000", for every
// whole kilometre of its distance from perigee to apogee; below 1000 km the mean 384400 km.
TEST(AlineacionGeometria, BarridoDelDiametroDeLaLunaDaLasCifrasDeLaFormula) {
    const AO::Geometria g = GeoManual(0, 0, 1, 0.5);
    const auto formula = [](double d) {
        return apoyo::Cifra(2 * std::atan(1737.4 / d) * apoyo::GRADOS_POR_RADIAN_FORMULAS, 3) + "°";
    };
    apoyo::Diferencias dif;
    for (int d = 356000; d <= 407000; ++d)
        dif.Comparar(AO::Textos(g, AO::DiametroLunaDeDistancia(d)).angAstro, formula(d), std::to_string(d) + " km");
    dif.Comparar(AO::Textos(g, AO::DiametroLunaDeDistancia(999)).angAstro, formula(384400), "999 km");
    dif.Comparar(AO::Textos(g, AO::DIAMETRO_SOL).angAstro, "0,533°", "the Sun");
    EXPECT_EQ(dif.total, 0) << dif.Texto();
}

TEST(AlineacionGeometria, TextoPosicion) {
    const AO::Geometria g = GeoManual(90, 1, 3, 0.5);
    EXPECT_EQ(AO::TextoPosicion(g, 2), "tras el objeto");
    EXPECT_EQ(AO::TextoPosicion(g, -0.5), "1,5° por debajo");
    EXPECT_EQ(AO::TextoPosicion(g, 4.26), "1,3° por encima");
}

// ---------------------------------------------------------------- the day scan

TEST(AlineacionDia, MinutoElegidoYReloj) {
    // Behind the object from 400 to 410, first crossing at 402.37 inside it.
    EXPECT_EQ(AO::TextoReloj(AO::MinutoElegido(true, 400, 410, true, 402.37)), "06:42");
    // A first crossing at night, outside a window from 400 to 409: the middle 404.5 goes to even.
    EXPECT_DOUBLE_EQ(AO::MinutoElegido(true, 400, 409, true, 100.2), 404.5);
    EXPECT_EQ(AO::TextoReloj(404.5), "06:44");
    EXPECT_EQ(AO::TextoReloj(405.5), "06:46");
    // Without a window: the crossing, or the smallest offset's minute.
    EXPECT_DOUBLE_EQ(AO::MinutoElegido(false, 0, 0, true, 77.7), 77.7);
}

TEST(AlineacionDia, FrasesDeEstado) {
    const AO::Geometria g = GeoManual(90, 1, 3, 0.5);
    EXPECT_EQ(AO::EstadoDia(false, true, 0.1, 402.37, 2.04, g), "Hoy: el Sol tras el objeto a las 06:42  (altitud 2,0°)");
    EXPECT_EQ(AO::EstadoDia(false, false, 1.5, 600, -3.26, g),
              "Hoy: el Sol cruza esa direccion a las 10:00, altitud -3,3° (4,3° por debajo)");
    EXPECT_EQ(AO::EstadoDia(true, false, 2.5, 600, 10, g), "Hoy: la Luna no pasa por la direccion del objeto.");
}

// The engine's Sun at 10:00 local of a summer day: an object in that direction, spanning the
// Sun's altitude, has the Sun behind it around 10:00.
TEST(AlineacionDia, ElSolTrasUnObjetoConElMotor) {
    const double lat = 40.4168, lon = -3.7038, tz = 2;
    const AO::Fecha f{2026, 6, 21};
    const double jd = modAstro::DiaJuliano(2026, 6, 21, 600.0 / 1440 - tz / 24);
    double alt, az;
    modAstro::AltAzCuerpo(jd, lat, lon, 0, alt, az);
    const AO::Geometria g = GeoManual(az, alt - 1, alt + 3, 0.3);
    const auto r = AO::EscanearDia(g, f, tz, false, AO::FuenteCuerpo(lat, lon, false));
    ASSERT_TRUE(r);
    EXPECT_NEAR((r->instante.jd - jd) * 1440, 0, 1.0);
    EXPECT_TRUE(r->estado.startsWith("Hoy: el Sol tras el objeto a las 10:00")) << r->estado.toStdString();
    EXPECT_GE(r->instante.trasIni, 590);
    EXPECT_LE(r->instante.trasFin, 610);
    EXPECT_TRUE(r->instante.esSol);
    EXPECT_EQ(r->instante.ilum, -1);
    EXPECT_NEAR(r->instante.difAz, 0, 0.01);
}

// ---------------------------------------------------------------- the range scan

TEST(AlineacionRango, PasoAlSalirElSolElDiaConocido) {
    const double lat = 40.4168, lon = -3.7038, tz = 1;
    const modAstro::DatosDia d = modAstro::CalcularDia(2026, 3, 5, 12, tz, lat, lon, false);
    ASSERT_GT(d.SolOrto, 0);
    const double minutoOrto = std::fmod(d.SolOrto * 1440 + tz * 60 + 1440, 1440);
    const AO::Geometria g = GeoManual(d.SolOrtoAz, -2, 2, 0.3);
    const AO::TablaPasos t = AO::EscanearRango(
        g, {2026, 3, 3}, 5, [](const AO::Fecha&) { return 1.0; }, false, AO::FuenteCuerpo(lat, lon, false));
    const AO::Paso* hallado = nullptr;
    for (const AO::Paso& p : t.pasos)
        if (p.fecha == AO::Fecha{2026, 3, 5}) hallado = &p;
    ASSERT_NE(hallado, nullptr);
    EXPECT_NEAR(hallado->hora * 60 + hallado->minuto, minutoOrto, 1.0);
    EXPECT_TRUE(hallado->coincide);
    EXPECT_TRUE(hallado->texto.startsWith("05/03/2026  ")) << hallado->texto.toStdString();
    EXPECT_TRUE(hallado->texto.endsWith("COINCIDE"));
    EXPECT_EQ(hallado->ilum, -1);
}

TEST(AlineacionRango, TextoDeFilaYMinutoFinal) {
    const AO::Geometria g = GeoManual(90, 0, 1, 0.5);
    AO::TablaPasos t;
    AO::AgregarPaso(t, g, {2026, 3, 5}, 445.4, 3.14, 0.875);
    AO::AgregarPaso(t, g, {2026, 3, 5}, 1439.6, 0.5, -1);
    AO::AgregarPaso(t, g, {2026, 3, 6}, -0.2, -0.9, -1);
    ASSERT_EQ(t.pasos.size(), 3u);
    EXPECT_EQ(t.pasos[0].texto, "05/03/2026  07:25  alt 3,1°  il:88%  2,1° por encima");
    EXPECT_EQ(t.pasos[1].texto, "05/03/2026  23:59  alt 0,5°  COINCIDE");
    EXPECT_EQ(t.pasos[2].texto, "06/03/2026  00:00  alt -0,9°  0,9° por debajo");
    EXPECT_EQ(t.nCoinc, 1);
}

TEST(AlineacionRango, FiltroDeIluminacion) {
    const AO::Geometria g = GeoManual(90, 0, 1, 0.5);
    AO::TablaPasos t;
    AO::AgregarPaso(t, g, {2026, 3, 5}, 100, 0.5, 0.875);  // Moon row, COINCIDE
    AO::AgregarPaso(t, g, {2026, 3, 6}, 100, 5, -1);       // Sun row
    struct Caso {
        bool luna, filtro;
        const char* umbral;
        std::vector<int> filas;
    };
    const Caso casos[] = {
        {true, true, "87", {0}},    {true, true, "88", {}},       {true, true, "150", {}},
        {true, true, "-10", {0, 1}}, {true, true, "0", {0, 1}},   {true, false, "88", {0, 1}},
        {false, true, "88", {0, 1}}, {true, true, "87,5", {0}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(AO::FiltrarPasos(t, false, AO::UmbralIlum(c.luna, c.filtro, c.umbral)), c.filas) << c.umbral;
    EXPECT_EQ(AO::FiltrarPasos(t, true, 0), std::vector<int>{0});
    EXPECT_EQ(AO::EstadoLista(0), "0 fila(s) mostradas.");
}

TEST(AlineacionRango, LimiteDeFilas) {
    const AO::Geometria g = GeoManual(90, 0, 1, 0.5);
    AO::TablaPasos t;
    for (int i = 0; i < AO::MAX_PASOS + 3; ++i) AO::AgregarPaso(t, g, {2026, 1, 1}, 10, 0.5, -1);
    EXPECT_EQ(t.pasos.size(), static_cast<size_t>(AO::MAX_PASOS));

    // A body that swings across the direction every 16 minutes: 90 passes a day, so the scan
    // stops after the 56th day and says the list is full.
    const AO::Fuente f = FuenteSintetica([](double jd, double& alt, double& az) {
        alt = 5;
        az = 90 + 10 * std::sin(2 * PI * jd * 1440 / 32 + 0.3);
    });
    const AO::TablaPasos r = AO::EscanearRango(g, {2026, 1, 1}, 365, [](const AO::Fecha&) { return 0.0; }, false, f);
    EXPECT_TRUE(r.llena);
    EXPECT_GE(r.pasos.size(), static_cast<size_t>(AO::PASOS_LLENA));
    EXPECT_LE(r.pasos.size(), static_cast<size_t>(AO::MAX_PASOS));
    EXPECT_LT(r.pasos.back().fecha.mes, 3);
    EXPECT_TRUE(AO::EstadoRango(r, false, 365).endsWith(AO::LIMITE_LISTA));

    AO::TablaPasos vacia;
    EXPECT_EQ(AO::EstadoRango(vacia, false, 365), "El Sol no pasa por esa direccion en 365 dia(s).");
}

// While the offset is the proposed one, each date uses its own: a body crossing at 12:00 UT
// every day is listed at 13:00 in winter and 14:00 in summer.
TEST(AlineacionRango, HusoDeCadaFecha) {
    const AO::Geometria g = GeoManual(90, 0, 10, 0.5);
    const AO::Fuente f = FuenteSintetica([](double jd, double& alt, double& az) {
        alt = 5;
        az = 90 + 30 * std::sin(2 * PI * jd);  // upward through 90 at 12:00 UT
    });
    auto huso = [](const AO::Fecha& d) { return d.mes >= 4 ? 2.0 : 1.0; };
    const AO::TablaPasos t = AO::EscanearRango(g, {2026, 3, 30}, 4, huso, false, f);
    int vistos = 0;
    for (const AO::Paso& p : t.pasos) {
        if (p.hora < 6) continue;  // the midnight crossings
        EXPECT_EQ(p.hora, p.fecha.mes >= 4 ? 14 : 13) << p.texto.toStdString();
        EXPECT_EQ(p.minuto, 0);
        ++vistos;
    }
    EXPECT_EQ(vistos, 4);

    PrincipalFalso principal;
    principal.huso = "5";
    principal.automatico = true;
    principal.husoDeFecha = [](int, int m, int) { return m >= 4 ? 2.0 : 1.0; };
    EXPECT_EQ(AO::HusoDeFecha(principal, {2026, 7, 1}), 2.0);
    principal.automatico = false;
    EXPECT_EQ(AO::HusoDeFecha(principal, {2026, 7, 1}), 5.0);
}

// ---------------------------------------------------------------- pass selection

TEST(AlineacionSeleccion, VentanaDentroDelDia) {
    EXPECT_EQ(AO::VentanaSeleccion(10), (std::pair<int, int>{0, 40}));
    EXPECT_EQ(AO::VentanaSeleccion(23 * 60 + 50), (std::pair<int, int>{1400, 1439}));
    EXPECT_EQ(AO::VentanaSeleccion(600), (std::pair<int, int>{570, 630}));

    // A body behind the object all the time: the window is the whole hour around the pass.
    const AO::Geometria g = GeoManual(90, 0, 10, 0.5);
    const AO::Fuente f = FuenteSintetica([](double, double& alt, double& az) {
        alt = 4;
        az = 90.1;
    });
    AO::Paso p;
    p.fecha = {2026, 5, 1};
    p.hora = 14;
    p.minuto = 33;
    const AO::Instante s = AO::SeleccionarPaso(p, g, 2, true, f);
    EXPECT_EQ(s.trasIni, 14 * 60 + 3);
    EXPECT_EQ(s.trasFin, 15 * 60 + 3);
    EXPECT_NEAR(s.jd, modAstro::DiaJuliano(2026, 5, 1, (14 * 60 + 33) / 1440.0 - 2.0 / 24), 1e-9);
    EXPECT_EQ(s.cuerpo, -1);
    EXPECT_GE(s.ilum, 0);
    EXPECT_EQ(AO::EstadoSeleccion(p, true, s.alt), QString("Simulacion: 01/05/2026 14:33  -  la Luna a ") +
                                                       AO::Coma(s.alt, "0.0") + "°");
    p.hora = 0;
    p.minuto = 10;
    EXPECT_EQ(AO::SeleccionarPaso(p, g, 2, false, f).trasIni, 0);
}

// ---------------------------------------------------------------- the sketch's layout

TEST(AlineacionEsquema, CampoYEscala) {
    const AO::Campo c = AO::CampoVision(36, 24, 50, false);
    EXPECT_NEAR(c.h, 39.6, 0.05);
    EXPECT_NEAR(c.v, 27.0, 0.05);
    const AO::Campo v = AO::CampoVision(36, 24, 50, true);
    EXPECT_NEAR(v.h, 27.0, 0.05);
    EXPECT_NEAR(v.v, 39.6, 0.05);

    struct Caso {
        double p, paso;
    };
    const Caso casos[] = {{0, 1}, {-3, 1}, {4, 10}, {3, 10}, {8, 5}, {20, 2}, {40, 1},
                          {80, 0.5}, {160, 0.25}, {161, 0.1}, {1e9, 0.1}};
    for (const Caso& c : casos) EXPECT_DOUBLE_EQ(AO::PasoEscala(c.p), c.paso) << c.p;
}

TEST(AlineacionEsquema, ColoresYTextos) {
    EXPECT_EQ(AO::ColorDiscoSol(5.9), ColorRGB(255, 184, 92));
    EXPECT_EQ(AO::ColorDiscoSol(6), ColorRGB(255, 246, 206));
    const AO::Colores a = AO::ColoresCielo(5.9, true), b = AO::ColoresCielo(6, true);
    EXPECT_EQ(a.r2, 255);
    EXPECT_EQ(b.r2, 255);
    EXPECT_EQ(AO::ColoresCielo(12.01, true).r1, 44);
    EXPECT_EQ(AO::ColoresCielo(2, true).r2, 235);
    EXPECT_EQ(AO::ColoresCielo(-6, true).r1, 10);
    EXPECT_EQ(AO::ColoresCielo(40, false).b2, 58);
    EXPECT_EQ(AO::TextoVentanaTras(445, 448), "07:25 - 07:28  (4 min)");
    EXPECT_EQ(AO::TextoVentanaTras(445, 445), "07:25 - 07:25  (1 min)");
}

TEST(AlineacionEsquema, Disposicion) {
    const AO::Geometria g = GeoManual(90, -0.1, 1.6, 0.3);
    EXPECT_FALSE(AO::Disponer(29, 400, g, 1, 1, 0.5, 50, 36, 24, false));
    const auto cam = AO::Disponer(400, 300, g, 1, 1, 0.5, 50, 36, 24, false);
    ASSERT_TRUE(cam);
    EXPECT_TRUE(cam->camara);
    // 84 % of the limiting side.
    EXPECT_TRUE(std::fabs(cam->fw - 336) < 1e-6 || std::fabs(cam->fh - 252) < 1e-6);
    const auto ajustada = AO::Disponer(400, 300, g, 0, 0.75, 0, 0, 36, 24, false);
    ASSERT_TRUE(ajustada);
    EXPECT_FALSE(ajustada->camara);
    EXPECT_EQ(ajustada->fw, 400);
    // A point scene is shown 0.02 degrees wide.
    const AO::Geometria punto = GeoManual(90, 0, 0, 0);
    const auto minima = AO::Disponer(400, 300, punto, 0, 0, 0, 0, 36, 24, false);
    ASSERT_TRUE(minima);
    EXPECT_DOUBLE_EQ(minima->p, 300 / 0.02);
}

// ---------------------------------------------------------------- the window

class PrincipalConObjetivo : public PrincipalFalso {
public:
    bool tieneTgt = true;
    double tgtLat = 40.4168 + GradosNorte(1000), tgtLon = -3.7038;
    double TgtLat() const override { return tgtLat; }
    double TgtLon() const override { return tgtLon; }
    bool TieneTgt() const override { return tieneTgt; }
};

// How many pixels of the picture have the colour.
int Contar(const QImage& img, QRgb color) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == color ? 1 : 0;
    return n;
}

bool PictureVacia(const PictureBox& pic) {
    const QImage& img = pic.Imagen();
    const QRgb fondo = img.pixel(0, 0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != fondo) return false;
    return true;
}

TEST(VentanaAlineacion, CargaYGeometria) {
    PrincipalConObjetivo p;
    frmAstroObjeto w(p);
    EXPECT_EQ(w.cmbAstro->count(), 2);
    EXPECT_EQ(w.cmbSensor->count(), 5);
    EXPECT_TRUE(w.optHorizontal->isChecked());
    EXPECT_FALSE(w.chkLlena->isEnabled());
    EXPECT_EQ(w.lblDistV->text(), "1,000 km");
    EXPECT_EQ(w.lblElevV->text(), "-0,10°  /  1,62°");
    EXPECT_EQ(w.lblCabecera->text(), AO::CABECERA_SOL);
    w.cmbAstro->setCurrentIndex(1);
    EXPECT_TRUE(w.chkLlena->isEnabled());
    EXPECT_EQ(w.lblCabecera->text(), AO::CABECERA_LUNA);

    // Typed object coordinates survive a refresh without a target; typed observer ones do not.
    p.tieneTgt = false;
    w.txtObjLat->setText("41,5");
    w.txtObsLat->setText("12abc");
    w.RefrescarDesdeMapa();
    EXPECT_EQ(w.txtObjLat->text(), "41,5");
    EXPECT_NE(w.txtObsLat->text(), "12abc");

    // 0.5 m apart: dashes, and both scans refuse.
    w.txtObjLat->setText(w.txtObsLat->text());
    w.txtObjLon->setText(w.txtObsLon->text());
    EXPECT_EQ(w.lblDistV->text(), "--");
    w.cmdDia_Click();
    EXPECT_EQ(w.lblEstado->text(), AO::REVISA);
    EXPECT_FALSE(w.sim.valida);
    w.lblEstado->clear();
    w.cmdRango_Click();
    EXPECT_EQ(w.lblEstado->text(), AO::REVISA);
}

// Without a target on the map the object's boxes stay empty: no place is given, so there is no
// distance or bearing (not one to latitude 0, longitude 0), and the scans refuse to run.
TEST(VentanaAlineacion, CajasVaciasNoSonUnLugar) {
    PrincipalConObjetivo p;
    p.tieneTgt = false;
    frmAstroObjeto w(p);
    ASSERT_TRUE(w.txtObjLat->text().isEmpty());
    const auto guiones = [&w] {
        for (const QLabel* l : {w.lblDistV, w.lblAzV, w.lblElevV, w.lblAngObjV, w.lblAngAstV})
            if (l->text() != "--") return false;
        return !w.geo.valida;
    };
    EXPECT_TRUE(guiones()) << w.lblDistV->text().toStdString();
    w.cmdDia_Click();
    EXPECT_EQ(w.lblEstado->text(), AO::REVISA);
    w.txtObjLat->setText("40,425793");
    EXPECT_TRUE(guiones());  // the longitude is still missing
    w.txtObjLon->setText("-3.7038");
    EXPECT_EQ(w.lblDistV->text(), "1,000 km");

    // The same for an observer the main window does not have.
    PrincipalConObjetivo sinObs;
    sinObs.tieneObs = false;
    frmAstroObjeto w2(sinObs);
    EXPECT_EQ(w2.lblDistV->text(), "--");
    EXPECT_FALSE(w2.geo.valida);
}

TEST(AlineacionAyudas, LeerCoordenada) {
    EXPECT_TRUE(std::isnan(AO::LeerCoordenada("")));
    EXPECT_TRUE(std::isnan(AO::LeerCoordenada("   ")));
    struct Caso {
        const char* texto;
        double grados;
    } casos[] = {{"41,5", 41.5}, {"41.5", 41.5}, {"-33,868800", -33.8688}, {"12abc", 12}, {"abc", 0}, {"0", 0}};
    for (const Caso& c : casos) EXPECT_DOUBLE_EQ(AO::LeerCoordenada(c.texto, QLocale::c()), c.grados) << c.texto;
}

TEST(VentanaAlineacion, RangoListaSeleccionYDobleClic) {
    PrincipalConObjetivo p;
    p.huso = "1";
    // An object due east of the observer: the Sun rises behind it around the equinoxes.
    p.tgtLat = 40.4168;
    p.tgtLon = -3.7038 + 0.02;
    frmAstroObjeto w(p);
    w.txtObjH->setText("0");
    w.txtDias->setText("365");
    w.cmdRango_Click();
    ASSERT_GT(w.tabla.pasos.size(), 0u);
    EXPECT_EQ(w.lstAlin->count(), static_cast<int>(w.tabla.pasos.size()));
    EXPECT_TRUE(w.lblEstado->text().contains(" pasos por la direccion del objeto, ")) << w.lblEstado->text().toStdString();

    w.lstAlin->setCurrentRow(0);
    w.lstAlin_Click();
    EXPECT_TRUE(w.sim.valida);
    EXPECT_TRUE(w.lblEstado->text().startsWith("Simulacion: "));
    w.lstAlin_DblClick();
    ASSERT_EQ(p.movimientos.size(), 1u);
    const AO::Paso& paso = w.tabla.pasos[0];
    EXPECT_EQ(p.movimientos[0], (Movimiento{paso.fecha.anio, paso.fecha.mes, paso.fecha.dia, paso.hora, paso.minuto}));

    w.findChild<QPushButton*>("cmdVerCoinc")->click();
    EXPECT_EQ(w.lblEstado->text(), AO::EstadoLista(w.tabla.nCoinc));

    // Due north the Sun never passes at Madrid.
    p.tgtLat = 40.4168 + 0.02;
    p.tgtLon = -3.7038;
    w.RefrescarDesdeMapa();
    w.cmdRango_Click();
    EXPECT_EQ(w.lblEstado->text(), "El Sol no pasa por esa direccion en 365 dia(s).");
    EXPECT_EQ(w.lstAlin->count(), 0);
}

// The sketch fills its box: drawn when the window first shows (its box then far larger than the
// 240 x 160 it had while hidden), when the window grows and when a language's texts move the
// columns. In the fitted view its outline runs along the picture's last column and row.
TEST(VentanaAlineacion, ElEsquemaOcupaSuCaja) {
    EstablecerCarpetaPrograma(QStringLiteral(VELMORA_SOURCE_DIR));
    modI18n::DescargarIdiomas();
    ASSERT_TRUE(modI18n::CargarIdioma("es"));
    PrincipalConObjetivo p;
    frmAstroObjeto w(p);
    ASSERT_TRUE(w.geo.valida);
    w.txtFocal->setText("");  // the fitted view
    const auto lleno = [&w](const char* cuando) {
        const QImage& img = w.picEsq->Imagen();
        ASSERT_EQ(img.size(), w.picEsq->size()) << cuando;
        const int W = img.width(), H = img.height();
        ASSERT_GT(W, 240) << cuando;
        const QRgb borde = qRgb(120, 120, 132);
        EXPECT_EQ(img.pixel(W - 1, H / 2), borde) << cuando;
        EXPECT_EQ(img.pixel(W / 2, H - 1), borde) << cuando;
        EXPECT_EQ(img.pixel(W - 1, H - 1), borde) << cuando;
        // The sky's gradient reaches the right-hand side below the top band.
        EXPECT_NE(img.pixel(W - 3, H / 4), qRgb(32, 20, 24)) << cuando;
    };
    w.show();
    QApplication::processEvents();
    lleno("shown");
    // The French texts move the columns, and the sketch's box changes size with them.
    QSize antes = w.picEsq->size();
    ASSERT_TRUE(modI18n::CargarIdioma("fr"));
    w.Retraducir();
    QApplication::processEvents();
    ASSERT_NE(w.picEsq->size(), antes);
    lleno("in French");
    if (qEnvironmentVariableIsSet("VELMORA_CAPTURAS"))
        w.grab().save(qEnvironmentVariable("VELMORA_CAPTURAS") + "/astroobjeto_fr.png");
    antes = w.picEsq->size();
    w.resize(w.width() + 200, w.height() + 120);
    QApplication::processEvents();
    ASSERT_NE(w.picEsq->size(), antes);
    lleno("grown");
    w.hide();
    modI18n::DescargarIdiomas();
    EstablecerCarpetaPrograma({});
}

TEST(VentanaAlineacion, EsquemaPequenoOExtremo) {
    PrincipalConObjetivo p;
    frmAstroObjeto w(p);
    w.cmdDia_Click();
    EXPECT_TRUE(w.sim.valida);
    w.picEsq->setMinimumSize(0, 0);
    w.picEsq->resize(29, 400);
    w.DibujarEsquema();
    EXPECT_TRUE(PictureVacia(*w.picEsq));

    w.picEsq->resize(400, 300);
    w.DibujarEsquema();
    EXPECT_FALSE(PictureVacia(*w.picEsq));
    // Huge focal lengths blow the scale up: the drawing still ends at once, with the camera's
    // frame (its yellow corners) around a body far outside it, which is not drawn; a focal that is
    // no number leaves the picture empty; none at all shows the fitted view with its outline.
    const QRgb esquina = qRgb(255, 220, 90), borde = qRgb(120, 120, 132), banda = qRgb(0, 0, 0);
    const auto dibujar = [&w](const char* focal) -> const QImage& {
        w.txtFocal->setText(focal);
        w.DibujarEsquema();
        return w.picEsq->Imagen();
    };
    for (const bool luna : {false, true}) {
        w.cmbAstro->setCurrentIndex(luna ? 1 : 0);
        w.cmdDia_Click();
        ASSERT_TRUE(w.sim.valida);
        for (const char* f : {"1e12", "1e300"}) {
            const QImage& img = dibujar(f);
            EXPECT_GT(Contar(img, esquina), 20) << f << (luna ? " Moon" : " Sun");
            const QRgb cuerpo = luna ? qRgb(232, 232, 236) : AQColor(AO::ColorDiscoSol(w.sim.alt)).rgb();
            EXPECT_EQ(Contar(img, cuerpo), 0) << f;
            EXPECT_EQ(img.pixel(img.width() - 3, 3), banda) << f;
        }
        dibujar("1e999");
        EXPECT_TRUE(PictureVacia(*w.picEsq)) << (luna ? "Moon" : "Sun");
        for (const char* f : {"-5", "0"}) {
            const QImage& img = dibujar(f);
            EXPECT_EQ(img.pixel(img.width() - 1, img.height() / 2), borde) << f;
            EXPECT_EQ(Contar(img, esquina), 0) << f;
        }
    }
}

}  // namespace
