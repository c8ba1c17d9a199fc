// The horizon profile: sampling with an injected height function, the altitude at any azimuth,
// the position it belongs to, its file (name, writing, checks), its computation from the tiles
// of a zone in the cache, and no profile when a tile of the zone could not be had.
#include "engine/modAstro.h"
#include "test_dem_apoyo.h"

#include "apoyo_tuberia.h"
#include "tests/support/apoyo_disco.h"

#include <QFile>

#include <clocale>
#include <string>

using namespace apoyo_dem;

namespace {

using Perfil = std::array<double, modDEM::AZIMUTS_HORIZONTE>;

constexpr double LAT = 40.4168, LON = -3.7038;
constexpr double PLANO = -0.0379;  // degrees: flat ground at 0 m seen from 1.6 m

double Plano(double, double) {
    return 0.0;
}

// ---- sampling --------------------------------------------------------------------------

TEST(PerfilCalculado, MuestrasDeUnAzimut) {
    double ultima = 0;
    EXPECT_EQ(modDEM::MuestrasPorAzimut(&ultima), 666);
    EXPECT_NEAR(ultima, 49790.69, 0.005);

    long llamadas = 0;
    modDEM::CalcularPerfil(LAT, LON, 1.6, [&](double, double) {
        ++llamadas;
        return 0.0;
    });
    EXPECT_EQ(llamadas, 1 + 720L * 666);  // the observer's ground, then every sample
}

TEST(PerfilCalculado, SueloLlanoEnTodosLosAzimuts) {
    for (const double lat : {0.0, LAT, -60.0}) {
        const Perfil p = modDEM::CalcularPerfil(lat, LON, 1.6, Plano);
        for (int i = 0; i < 720; ++i) ASSERT_NEAR(p[i], PLANO, 5e-5) << lat << " az " << i * 0.5;
    }
    // The eye height counts above the observer's own ground, whatever its height.
    const Perfil meseta = modDEM::CalcularPerfil(LAT, LON, 1.6, [](double, double) { return 650.0; });
    EXPECT_NEAR(meseta[100], PLANO, 5e-5);
}

TEST(PerfilCalculado, MuroAlNorteSoloEnElAzimutCero) {
    // A 300 m wall 1000 to 1100 m north, 6 m wide: the half-degree rays beside it pass it 8.7 m
    // east or west.
    const double c = std::cos(LAT * modDEM::PI / 180.0);
    auto muro = [c](double lat, double lon) {
        const double norte = (lat - LAT) * 111320.0, este = (lon - LON) * 111320.0 * c;
        return norte >= 1000.0 && norte <= 1100.0 && std::abs(este) < 3.0 ? 300.0 : 0.0;
    };
    const Perfil p = modDEM::CalcularPerfil(LAT, LON, 1.6, muro);

    // Samples 15 m apart, each step 0.4 % of the distance longer: the first one on the wall lies
    // 1014.9027 m out, where the wall's 298.4 m above the eye (less 0.07 m of curvature) stand
    // 16.38065 degrees high; the farther samples on it see it lower.
    EXPECT_NEAR(p[0], 16.380648534, 1e-6);
    EXPECT_GT(p[0], 14.0);
    for (int i = 1; i < 720; ++i) ASSERT_NEAR(p[i], PLANO, 5e-5) << i;
}

// ---- the loaded profile ----------------------------------------------------------------

class PerfilCargado : public ::testing::Test {
protected:
    void SetUp() override { modDEM::OlvidarPerfil(); }
    void TearDown() override { modDEM::OlvidarPerfil(); }
    static Perfil Rampa() {
        Perfil p{};
        for (int i = 0; i < 720; ++i) p[i] = i * 0.001;
        p[0] = 1.0;
        p[719] = 2.0;
        return p;
    }
};

TEST_F(PerfilCargado, SinPerfilTodoEsCero) {
    for (const double az : {0.0, 90.0, 359.75, -10.0})
        EXPECT_EQ(modDEM::AlturaHorizonte(az), 0.0);
    EXPECT_FALSE(modDEM::HorizonteVigente(0, 0));
}

TEST_F(PerfilCargado, AlturaEnCualquierAzimut) {
    modDEM::EstablecerPerfil(LAT, LON, Rampa());
    const struct {
        double az, alt;
    } casos[] = {
        {0.0, 1.0},       {359.75, 1.5},   {-0.25, 1.5},      {359.5, 2.0},     {90.0, 0.18},
        {90.25, 0.1805},  {720.5, modDEM::AlturaHorizonte(0.5)}, {-719.5, modDEM::AlturaHorizonte(0.5)},
        {360e6 + 90, 0.18},
    };
    for (const auto& c : casos) EXPECT_NEAR(modDEM::AlturaHorizonte(c.az), c.alt, 1e-12) << c.az;
    EXPECT_NEAR(modDEM::AlturaHorizonte(0.25), 0.5 * (1.0 + 0.001), 1e-12);
    for (const double raro : {std::nan(""), HUGE_VAL, -HUGE_VAL}) EXPECT_EQ(modDEM::AlturaHorizonte(raro), 0.0);
}

TEST_F(PerfilCargado, VigenteParaSuPosicion) {
    modDEM::EstablecerPerfil(40.41680, LON, Rampa());
    EXPECT_TRUE(modDEM::HorizonteVigente(40.41680, LON));
    EXPECT_TRUE(modDEM::HorizonteVigente(40.41684, LON));
    EXPECT_TRUE(modDEM::HorizonteVigente(40.41680 + 0.00005, LON - 0.00005));
    EXPECT_FALSE(modDEM::HorizonteVigente(40.41680 + 0.0002, LON));
    EXPECT_FALSE(modDEM::HorizonteVigente(40.41680, LON + 0.0002));
}

TEST_F(PerfilCargado, ElMotorLoLeePorSuGancho) {
    modDEM::EstablecerPerfil(LAT, LON, Rampa());
    for (const double az : {0.0, 37.3, 359.75})
        EXPECT_EQ(modAstro::AlturaHorizonte(az), modDEM::AlturaHorizonte(az)) << az;
}

// ---- the file: name, values, checks ----------------------------------------------------

TEST(ArchivoHorizonte, Nombres) {
    const struct {
        double lat, lon;
        const char* nombre;
    } casos[] = {
        {-33.8688, 151.2093, "h_-33.8688_151.2093.dat"},
        {40.41680, -3.7038, "h_40.4168_-3.7038.dat"},
        {40.41684, -3.7038, "h_40.4168_-3.7038.dat"},
        {-0.00001, -0.00002, "h_0.0000_0.0000.dat"},
        {0.5, 190.0, "h_0.5000_-170.0000.dat"},
        {0.5, -180.0, "h_0.5000_180.0000.dat"},
        {0.5, 180.0, "h_0.5000_180.0000.dat"},
        {0.5, -179.99996, "h_0.5000_180.0000.dat"},
        {0.5, 539.99999, "h_0.5000_180.0000.dat"},
        {-90.0, -720.25, "h_-90.0000_-0.2500.dat"},
        {-33.86885, 151.20935, "h_-33.8689_151.2094.dat"},
        {40.41685, -3.70385, "h_40.4168_-3.7039.dat"},
        {0.00005, -0.00005, "h_0.0001_-0.0001.dat"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(modDEM::NombreArchivoHorizonte(c.lat, c.lon), QString::fromLatin1(c.nombre)) << c.lat << " " << c.lon;

    for (const auto& [lat, lon] : {std::pair{std::nan(""), 0.0}, {0.0, HUGE_VAL}, {90.0001, 0.0}, {-1e300, 0.0}})
        EXPECT_TRUE(modDEM::NombreArchivoHorizonte(lat, lon).isEmpty()) << lat << " " << lon;
    EXPECT_TRUE(modDEM::RutaArchivoHorizonte(std::nan(""), 0).isEmpty());
}

TEST(ArchivoHorizonte, ValoresComoLosEscribeElArchivo) {
    const struct {
        double v;
        const char* texto;
    } casos[] = {
        {0.35, " .35"},   {-0.5, "-.5"},       {12.5, " 12.5"},   {0.0, " 0"},         {-0.0, " 0"},
        {1e-05, " 1E-05"}, {-90.0, "-90"},     {0.0001, " .0001"}, {1.0 / 3.0, " .333333333333333"},
        {-2.0 / 3.0, "-.666666666666667"},
    };
    for (const auto& c : casos) EXPECT_EQ(modDEM::TextoValorHorizonte(c.v), QString::fromLatin1(c.texto)) << c.v;
}

TEST(ArchivoHorizonte, LecturaTolerante) {
    const struct {
        const char* linea;
        double v;
    } casos[] = {
        {" .35", 0.35}, {"-.5", -0.5}, {"1E-05", 1e-05}, {"", 0.0},        {"   ", 0.0},     {"abc", 0.0},
        {" 12.5xyz", 12.5}, {"+3", 3.0}, {"2e", 2.0},    {"1.5e+2", 150.0}, {"0x10", 0.0},    {"\t-7", -7.0},
        {"4,5", 4.0},   {"1e-999", 0.0}, {"-2.5E-400", 0.0},
    };
    for (const auto& c : casos) {
        double v = -1;
        EXPECT_TRUE(modDEM::LeerValorHorizonte(QString::fromLatin1(c.linea), v)) << c.linea;
        EXPECT_EQ(v, c.v) << c.linea;
    }
    for (const char* malo : {"nan", " NaN", "-nan", "inf", "-Infinity", "1e999"}) {
        double v = 0;
        EXPECT_FALSE(modDEM::LeerValorHorizonte(QString::fromLatin1(malo), v)) << malo;
    }
}

// The application runs under the user's regional settings, which may use a decimal comma: the
// file keeps its point both ways.
TEST(ArchivoHorizonte, PuntoDecimalConCualquierConfiguracionRegional) {
    const std::string anterior = std::setlocale(LC_NUMERIC, nullptr);
    const char* coma = nullptr;
    for (const char* nombre : {"fr_FR.UTF-8", "es_ES.UTF-8", "de_DE.UTF-8", "fr_FR.utf8", "es_ES.utf8", "de_DE.utf8"})
        if (std::setlocale(LC_NUMERIC, nombre) != nullptr) {
            coma = nombre;
            break;
        }
    if (coma == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
    const QString texto = modDEM::TextoValorHorizonte(-0.5);
    const QString exponente = modDEM::TextoValorHorizonte(1.5e-05);
    double leido = -1, leidoExp = -1;
    const bool ok = modDEM::LeerValorHorizonte(u" .35", leido);
    const bool okExp = modDEM::LeerValorHorizonte(u"-1.25E-05", leidoExp);
    std::setlocale(LC_NUMERIC, anterior.c_str());
    EXPECT_EQ(texto, QStringLiteral("-.5")) << coma;
    EXPECT_EQ(exponente, QStringLiteral(" 1.5E-05")) << coma;
    EXPECT_TRUE(ok && okExp) << coma;
    EXPECT_EQ(leido, 0.35) << coma;
    EXPECT_EQ(leidoExp, -1.25e-05) << coma;
}

class TextoArchivo : public ::testing::Test {
protected:
    static Perfil Valores() {
        Perfil p{};
        for (int i = 0; i < 720; ++i) p[i] = std::sin(i * 0.037) * 3.7 / 3.0 - 0.0379;
        p[5] = 0.0;
        p[6] = 1e-7;
        return p;
    }
    static QList<QByteArray> Lineas() {
        QList<QByteArray> l = modDEM::TextoArchivoHorizonte(Valores(), 1.6).split('\n');
        l.removeLast();
        return l;
    }
    static QByteArray Unir(const QList<QByteArray>& l) { return l.join('\n') + '\n'; }
    static bool Leer(const QByteArray& texto, Perfil& p) { return modDEM::LeerTextoArchivoHorizonte(texto, 1.6, p); }
};

TEST_F(TextoArchivo, CabeceraYLineas) {
    const QList<QByteArray> l = Lineas();
    ASSERT_EQ(l.size(), 722);
    EXPECT_EQ(l[0], "ZIZIVOZE2\r");
    EXPECT_EQ(l[1], "720 50000 12 160\r");
    EXPECT_EQ(l[2 + 5], " 0\r");
    EXPECT_EQ(l[2 + 6], " 1E-07\r");
}

TEST_F(TextoArchivo, IdaYVueltaA15Cifras) {
    Perfil p{};
    ASSERT_TRUE(Leer(modDEM::TextoArchivoHorizonte(Valores(), 1.6), p));
    const Perfil v = Valores();
    for (int i = 0; i < 720; ++i) ASSERT_NEAR(p[i], v[i], std::abs(v[i]) * 1e-14) << i;
}

TEST_F(TextoArchivo, Rechazos) {
    const auto cambiar = [](int linea, const QByteArray& texto) {
        QList<QByteArray> l = Lineas();
        l[linea] = texto;
        return Unir(l);
    };
    QList<QByteArray> corto = Lineas();
    corto.removeLast();
    const struct {
        const char* caso;
        QByteArray texto;
    } casos[] = {
        {"signature", cambiar(0, "ZIZIVOZE1\r")},
        {"signature with a blank", cambiar(0, "ZIZIVOZE2 \r")},
        {"eye 170", cambiar(1, "720 50000 12 170\r")},
        {"three fields", cambiar(1, "720 50000 12\r")},
        {"double blank", cambiar(1, "720  50000 12 160\r")},
        {"unreadable number", cambiar(1, "720 50000 12 abc\r")},
        {"other zoom", cambiar(1, "720 50000 13 160\r")},
        {"719 values", Unir(corto)},
        {"nan", cambiar(300, "nan\r")},
        {"inf", cambiar(2, "-inf\r")},
        {"overflow", cambiar(721, " 1E+999\r")},
        {"empty", QByteArray()},
    };
    for (const auto& c : casos) {
        Perfil p{};
        p[0] = 42;
        EXPECT_FALSE(Leer(c.texto, p)) << c.caso;
        EXPECT_EQ(p[0], 42) << c.caso;  // untouched
    }
}

TEST_F(TextoArchivo, Tolerancias) {
    QList<QByteArray> l = Lineas();
    l[1] = "720 50000 12 160 extra\r";
    l[2] = " .35\r";
    l[3] = "-.5";  // without CR
    l[4] = "1E-05\r";
    l[5] = "\r";
    l.append(" 99\r");  // a 721st value is ignored
    Perfil p{};
    ASSERT_TRUE(Leer(Unir(l), p));
    EXPECT_EQ(p[0], 0.35);
    EXPECT_EQ(p[1], -0.5);
    EXPECT_EQ(p[2], 1e-05);
    EXPECT_EQ(p[3], 0.0);
    EXPECT_NE(p[719], 99.0);
    // Without the final line end.
    QByteArray sinFinal = modDEM::TextoArchivoHorizonte(Valores(), 1.6);
    sinFinal.chop(2);
    EXPECT_TRUE(Leer(sinFinal, p));
    // The eye height is compared in whole centimetres, halves to even.
    EXPECT_TRUE(modDEM::LeerTextoArchivoHorizonte(modDEM::TextoArchivoHorizonte(Valores(), 1.6), 1.6049, p));
    EXPECT_FALSE(modDEM::LeerTextoArchivoHorizonte(modDEM::TextoArchivoHorizonte(Valores(), 1.6), 1.7, p));
}

// ---- computing from the cache ----------------------------------------------------------

class HorizonteDesdeCache : public CacheTemporal {
protected:
    QByteArray LeerArchivo(double lat, double lon) {
        QFile f(modDEM::RutaArchivoHorizonte(lat, lon));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(HorizonteDesdeCache, CrestaAlEsteRetrasaLaSalidaDelSol) {
    const Cresta cresta = CrestaAlEste(LAT, LON, 9.0, 11.0, 1000.0);
    GuardarZona(LAT, LON, cresta);
    ASSERT_TRUE(modDEM::CalcularHorizonte(LAT, LON, 1.6));
    EXPECT_TRUE(modDEM::HorizonteVigente(LAT, LON));
    EXPECT_EQ(modDEM::NumTilesDEM(), 0);  // freed at the end
    EXPECT_NEAR(modDEM::AlturaHorizonte(90.0), std::atan(998.4 / 9000.0) * 180 / modDEM::PI, 0.3);
    EXPECT_NEAR(modDEM::AlturaHorizonte(270.0), PLANO, 5e-5);
    EXPECT_NEAR(modDEM::AlturaHorizonte(0.0), PLANO, 5e-5);

    // The file is written and holds the profile.
    Perfil leido{};
    ASSERT_TRUE(modDEM::LeerTextoArchivoHorizonte(LeerArchivo(LAT, LON), 1.6, leido));
    for (int i = 0; i < 720; ++i) ASSERT_NEAR(leido[i], modDEM::Perfil().AlturasHorizonte[i], 1e-12) << i;

    const auto plano = modAstro::CalcularDia(2026, 3, 20, 12.0, 1.0, LAT, LON, false);
    const auto real = modAstro::CalcularDia(2026, 3, 20, 12.0, 1.0, LAT, LON, true);
    EXPECT_GT(real.SolOrto - plano.SolOrto, 20.0 / 1440) << "sunrise behind the ridge";
    EXPECT_NEAR(real.SolOcaso, plano.SolOcaso, 2.0 / 1440);
}

TEST_F(HorizonteDesdeCache, SegundaPeticionLeeElArchivo) {
    GuardarZona(LAT, LON, CrestaAlEste(LAT, LON, 9.0, 11.0, 1000.0));
    ASSERT_TRUE(modDEM::CalcularHorizonte(40.41680, LON, 1.6));
    const Perfil antes = modDEM::Perfil().AlturasHorizonte;
    // Without the tiles, the nearby observer that writes the same name still gets the profile.
    QDir(Raiz() + "dem").removeRecursively();
    modDEM::OlvidarPerfil();
    ASSERT_TRUE(modDEM::CalcularHorizonte(40.41684, LON, 1.6));
    EXPECT_TRUE(modDEM::HorizonteVigente(40.41684, LON));
    for (int i = 0; i < 720; ++i) ASSERT_NEAR(modDEM::Perfil().AlturasHorizonte[i], antes[i], 1e-12);
    EXPECT_FALSE(QDir(Raiz() + "dem").exists());  // nothing fetched
}

TEST_F(HorizonteDesdeCache, ArchivoDeOtraAlturaDeOjoSeRehace) {
    GuardarZona(LAT, LON, Cresta{});
    modDEM::EstablecerPerfil(LAT, LON, Perfil{});
    modDEM::GuardarHorizonte(LAT, LON, 1.7);
    ASSERT_TRUE(LeerArchivo(LAT, LON).contains("720 50000 12 170\r\n"));
    modDEM::OlvidarPerfil();
    ASSERT_TRUE(modDEM::CalcularHorizonte(LAT, LON, 1.6));
    EXPECT_NEAR(modDEM::AlturaHorizonte(45.0), PLANO, 5e-5);
    EXPECT_TRUE(LeerArchivo(LAT, LON).contains("720 50000 12 160\r\n"));
}

TEST_F(HorizonteDesdeCache, TileCorruptoOAusenteNoDejaArchivo) {
    std::vector<std::int32_t> txs, tys;
    modDEM::ListaTilesDEMZona(LAT, LON, modDEM::RADIO_HORIZONTE_M, txs, tys);
    const std::pair<std::int32_t, std::int32_t> uno{txs[40], tys[40]};
    for (const bool corrupto : {true, false}) {
        modDEM::OlvidarPerfil();
        QDir(Raiz()).removeRecursively();
        GuardarZona(LAT, LON, Cresta{}, {uno});
        if (corrupto) GuardarTile(uno.first, uno.second, QByteArray(400, 'x').prepend("\x89PNG"));
        std::int32_t faltan = 0;
        EXPECT_FALSE(modDEM::CalcularHorizonte(LAT, LON, 1.6, nullptr, &faltan)) << corrupto;
        EXPECT_EQ(faltan, 1) << corrupto;
        EXPECT_FALSE(modDEM::HorizonteVigente(LAT, LON)) << corrupto;  // not even for this run
        EXPECT_FALSE(modDEM::ExisteArchivoHorizonte(LAT, LON)) << corrupto;
        EXPECT_FALSE(QFile::exists(modHTTP::RutaTileDEM(12, uno.first, uno.second))) << corrupto;
    }
}

// A terrain tile and the profile file made named pipes: neither is waited on; the tile counts as
// missing, so no profile is computed and no file is written.
TEST_F(HorizonteDesdeCache, TuberiasEnLugarDeArchivosNoSeEsperan) {
    std::vector<std::int32_t> txs, tys;
    modDEM::ListaTilesDEMZona(LAT, LON, modDEM::RADIO_HORIZONTE_M, txs, tys);
    const std::pair<std::int32_t, std::int32_t> uno{txs[40], tys[40]};
    GuardarZona(LAT, LON, Cresta{}, {uno});
    const QString tile = modHTTP::RutaTileDEM(12, uno.first, uno.second);
    const QString perfil = modDEM::RutaArchivoHorizonte(LAT, LON);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(perfil).path()));
    ASSERT_TRUE(apoyo_tuberia::CrearTuberia(tile));
    ASSERT_TRUE(apoyo_tuberia::CrearTuberia(perfil));
    bool calculado = true;
    std::int32_t faltan = 0;
    EXPECT_TRUE(apoyo_tuberia::TerminaSinEsperar({tile, perfil}, [&] {
        calculado = modDEM::CalcularHorizonte(LAT, LON, 1.6, nullptr, &faltan);
    })) << "a reader waited on a pipe";
    EXPECT_FALSE(calculado);
    EXPECT_EQ(faltan, 1);
    EXPECT_FALSE(modDEM::HorizonteVigente(LAT, LON));
    EXPECT_FALSE(modDEM::ExisteArchivoHorizonte(LAT, LON));
}

// A profile file longer than any the program writes is not read, but computed again.
TEST_F(HorizonteDesdeCache, ArchivoDesmesuradoSeRehace) {
    GuardarZona(LAT, LON, Cresta{});
    Perfil alto{};
    alto.fill(10.0);
    const QString ruta = modDEM::RutaArchivoHorizonte(LAT, LON);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ruta).path()));
    for (const std::int64_t relleno : {std::int64_t{0}, modDEM::MAX_BYTES_ARCHIVO_HORIZONTE}) {
        QByteArray texto = modDEM::TextoArchivoHorizonte(alto, 1.6);
        texto += QByteArray(relleno, '\n');  // empty lines after the profile
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
        f.close();
        modDEM::OlvidarPerfil();
        ASSERT_TRUE(modDEM::CalcularHorizonte(LAT, LON, 1.6)) << relleno;
        if (relleno == 0)
            EXPECT_EQ(modDEM::AlturaHorizonte(45.0), 10.0) << "read from the file";
        else
            EXPECT_NEAR(modDEM::AlturaHorizonte(45.0), PLANO, 5e-5) << "computed again";
    }
    EXPECT_LT(QFileInfo(ruta).size(), 100000) << "written again";
}

TEST_F(HorizonteDesdeCache, RechazaLosPolosYConservaElPerfil) {
    Perfil p{};
    p[0] = 3.0;
    modDEM::EstablecerPerfil(LAT, LON, p);
    for (const auto& [lat, lon] : {std::pair{86.0, 10.0}, {-85.01, 10.0}, {std::nan(""), 0.0}, {10.0, HUGE_VAL}}) {
        EXPECT_FALSE(modDEM::HorizontePermitido(lat, lon));
        EXPECT_FALSE(modDEM::CalcularHorizonte(lat, lon, 1.6)) << lat;
        EXPECT_TRUE(modDEM::HorizonteVigente(LAT, LON));
        EXPECT_EQ(modDEM::AlturaHorizonte(0.0), 3.0);
    }
    EXPECT_TRUE(modDEM::HorizontePermitido(85.0, 10.0));
    EXPECT_FALSE(QDir(Raiz() + "dem").exists());
}

TEST_F(HorizonteDesdeCache, ArchivoQueNoSePuedeCrearSeOmite) {
    // A plain file where the folder should be: nothing written, nothing raised.
    QFile bloqueo(Raiz() + "horizonte");
    ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly));
    bloqueo.close();
    modDEM::EstablecerPerfil(LAT, LON, Perfil{});
    modDEM::GuardarHorizonte(LAT, LON, 1.6);
    EXPECT_FALSE(modDEM::ExisteArchivoHorizonte(LAT, LON));
    EXPECT_FALSE(modDEM::CargarHorizonteArchivo(LAT, LON, 1.6));
}

// A full disk while a profile is written: the profile file already there stays whole and readable.
TEST_F(HorizonteDesdeCache, DiscoLlenoConservaElArchivoAnterior) {
    Perfil alto{};
    alto.fill(10.0);
    modDEM::EstablecerPerfil(LAT, LON, alto);
    modDEM::GuardarHorizonte(LAT, LON, 1.6);
    const QByteArray anterior = LeerArchivo(LAT, LON);
    ASSERT_FALSE(anterior.isEmpty());
    modDEM::EstablecerPerfil(LAT, LON, Perfil{});
    for (const rlim_t limite : {rlim_t{0}, rlim_t{2000}})
        apoyo_disco::ConDiscoLleno(limite, [] { modDEM::GuardarHorizonte(LAT, LON, 1.6); });
    EXPECT_EQ(LeerArchivo(LAT, LON), anterior);
    EXPECT_EQ(QDir(QFileInfo(modDEM::RutaArchivoHorizonte(LAT, LON)).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(modDEM::RutaArchivoHorizonte(LAT, LON)).fileName()});
    modDEM::OlvidarPerfil();
    ASSERT_TRUE(modDEM::CargarHorizonteArchivo(LAT, LON, 1.6));
    EXPECT_EQ(modDEM::AlturaHorizonte(45.0), 10.0);
}

// A profile file that is a link to a file elsewhere: the profile replaces the link, the other
// file stays as it was.
TEST_F(HorizonteDesdeCache, UnEnlaceNoLlevaLaEscrituraASuDestino) {
    const QString ajeno = Raiz() + "ajeno.txt";
    {
        QFile f(ajeno);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
    }
    const QString ruta = modDEM::RutaArchivoHorizonte(LAT, LON);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ruta).path()));
    ASSERT_TRUE(QFile::link(ajeno, ruta));
    modDEM::EstablecerPerfil(LAT, LON, Perfil{});
    modDEM::GuardarHorizonte(LAT, LON, 1.6);
    QFile f(ajeno);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the user's own file"));
    EXPECT_FALSE(QFileInfo(ruta).isSymLink());
    EXPECT_TRUE(modDEM::CargarHorizonteArchivo(LAT, LON, 1.6));
}

// ---- terrain that could not all be had -------------------------------------------------

// Two tiles of the zone fail, each in one way a server or a network misbehaves (or every tile,
// with nothing listening): no profile is taken for the place, the one loaded stays, no file is
// written, and the next request asks for the missing tiles again and, the server recovered,
// gives the profile.
TEST_F(HorizonteDesdeCache, SinTodosSusTilesNoHayPerfilYLaSiguientePeticionLosPide) {
    std::vector<std::int32_t> txs, tys;
    const int n = modDEM::ListaTilesDEMZona(LAT, LON, modDEM::RADIO_HORIZONTE_M, txs, tys);
    const std::set<std::pair<std::int32_t, std::int32_t>> malos{{txs[40], tys[40]}, {txs[41], tys[41]}};
    QByteArray basura(3000, '\0');
    for (int k = 0; k < basura.size(); ++k) basura[k] = static_cast<char>((k * 7919 + 13) % 251);
    using R = ServidorPrueba::Respuesta;
    const QByteArray html = "<html><body>Portal cautivo: inicie sesion</body></html>";
    struct Caso {
        const char* nombre;
        R respuesta;
        bool escucha;  // false: nothing listens at the server's address
        int faltan;
    };
    const Caso casos[] = {
        {"404", R::Con(404, html, "text/html"), true, 2},
        {"html with 200", R::Con(200, html, "text/html"), true, 2},
        {"garbage with 200", R::Con(200, basura), true, 2},
        {"connection reset", R::Reiniciada(), true, 2},
        {"stalled", R::Muda(), true, 2},
        {"nothing listening", R{}, false, n},
    };
    Perfil otro{};
    otro.fill(2.0);
    for (const Caso& c : casos) {
        QDir(Raiz()).removeRecursively();
        modDEM::EstablecerPerfil(LAT + 1, LON, otro);
        ServidorPrueba servidor;
        ServirZona(servidor, LAT, LON, Cresta{}, malos);
        for (const auto& [tx, ty] : malos) servidor.Responder(RutaServidorDEM(tx, ty), c.respuesta);
        ApuntarServidorDEM(c.escucha ? servidor.Base() : QStringLiteral("http://127.0.0.1:%1").arg(ServidorPrueba::PuertoCerrado()));
        std::int32_t faltan = -1;
        EXPECT_FALSE(modDEM::CalcularHorizonte(LAT, LON, 1.6, nullptr, &faltan)) << c.nombre;
        EXPECT_EQ(faltan, c.faltan) << c.nombre;
        EXPECT_FALSE(modDEM::HorizonteVigente(LAT, LON)) << c.nombre;
        EXPECT_TRUE(modDEM::HorizonteVigente(LAT + 1, LON)) << c.nombre;
        EXPECT_EQ(modDEM::AlturaHorizonte(90.0), 2.0) << c.nombre;
        EXPECT_FALSE(modDEM::ExisteArchivoHorizonte(LAT, LON)) << c.nombre;
        EXPECT_EQ(modDEM::NumTilesDEM(), 0) << c.nombre;

        const QMap<QString, int> antes = PeticionesPorTile(servidor);
        ServirZona(servidor, LAT, LON, Cresta{});
        ApuntarServidorDEM(servidor.Base());
        EXPECT_TRUE(modDEM::CalcularHorizonte(LAT, LON, 1.6, nullptr, &faltan)) << c.nombre;
        EXPECT_EQ(faltan, 0) << c.nombre;
        const QMap<QString, int> despues = PeticionesPorTile(servidor);
        for (const auto& [tx, ty] : malos)
            EXPECT_GT(despues.value(RutaServidorDEM(tx, ty)), antes.value(RutaServidorDEM(tx, ty))) << c.nombre;
        EXPECT_TRUE(modDEM::HorizonteVigente(LAT, LON)) << c.nombre;
        EXPECT_TRUE(modDEM::ExisteArchivoHorizonte(LAT, LON)) << c.nombre;
        EXPECT_NEAR(modDEM::AlturaHorizonte(45.0), PLANO, 5e-5) << c.nombre;
    }
}

}  // namespace
