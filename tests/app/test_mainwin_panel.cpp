// Texts of the information panel in Spanish and English, from a stub day record.
#include "app/PanelInfo.h"
#include "services/modI18n.h"
#include "platform/Rutas.h"

#include <gtest/gtest.h>

using namespace PanelInfo;

namespace {

// Each test runs once per language of the instantiation; SetUp points the program folder at the
// source tree, unloads any language left loaded and loads this run's; TearDown unloads and clears
// the folder, so tests outside the suite start with no language.
class PanelTextos : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        EstablecerCarpetaPrograma(QStringLiteral(VELMORA_SOURCE_DIR));
        modI18n::DescargarIdiomas();
        modI18n::CargarIdioma(QString::fromLatin1(GetParam()));
    }
    void TearDown() override {
        modI18n::DescargarIdiomas();
        EstablecerCarpetaPrograma(QString());
    }
    // The text the panel must show in the language of this run.
    static QString En(const char* es, const char* en) {
        // The Spanish text is taken only for the "es" run, the English one for any other
        // parameter.
        return QString::fromUtf8(QByteArrayView(GetParam()) == "es" ? es : en);
    }
};

// A day in which the Sun rises and sets but has no astronomical dusk, the Moon does not set
// and the golden hour has only its morning end.
modAstro::DatosDia DiaDePrueba() {
    // Value-initialised, so unset fields are zero; times are fractions of a day in UT, and -1
    // marks an event that does not happen that day, which the panel shows as dashes.
    modAstro::DatosDia d{};
    d.SolAz = 180.04;
    d.SolAlt = 72.3;
    d.SolOrto = 4.0 / 24;       // 04:00 UT
    d.SolTransito = 11.5 / 24;  // 11:30 UT
    d.SolOcaso = 19.0 / 24;
    d.CrepCivilManana = 3.5 / 24;
    d.CrepCivilTarde = 19.5 / 24;
    d.CrepNauticoManana = 3.0 / 24;
    d.CrepNauticoTarde = 20.0 / 24;
    d.CrepAstroManana = -1;
    d.CrepAstroTarde = -1;
    d.HoraDoradaManana = 5.0 / 24;
    d.HoraDoradaTarde = -1;
    d.HoraAzulManana = 3.75 / 24;
    d.HoraAzulTarde = 19.25 / 24;
    d.LunaAz = 90;
    d.LunaAlt = -10;
    d.LunaOrto = 22.0 / 24;  // 22:00 UT, 00:00 local at offset 2
    d.LunaTransito = -1;
    d.LunaOcaso = -1;
    d.LunaFase = 0.996;
    d.LunaIluminada = 0.5;
    d.LunaDistKm = 384400;
    return d;
}

}  // namespace

TEST_P(PanelTextos, HorasDelDia) {
    // At offset 2 each UT time moves two hours on: sunrise 04:00 shows 06:00, transit 11:30 shows
    // 13:30, and moonrise 22:00 wraps to 00:00.
    const TextosDia t = TextosDeDia(DiaDePrueba(), 2);
    const QString nunca = modI18n::T("main.dyn.dashes_time");
    EXPECT_EQ(nunca, "--:--");
    EXPECT_EQ(t.SunRise, En("Salida: 06:00", "Sunrise: 06:00"));
    EXPECT_EQ(t.SunTransit, En("Tránsito: 13:30", "Transit: 13:30"));
    EXPECT_EQ(t.SunSet, En("Puesta: 21:00", "Sunset: 21:00"));
    EXPECT_EQ(t.Astro, En("Crepúsculo astronómico: --:-- / --:--", "Astronomical twilight: --:-- / --:--"));
    EXPECT_EQ(t.Gold, En("Hora dorada: 07:00 / --:--", "Golden hour: 07:00 / --:--"));
    EXPECT_EQ(t.Blue, En("Hora azul: 05:45 / 21:15", "Blue hour: 05:45 / 21:15"));
    EXPECT_EQ(t.MoonRise, En("Salida: 00:00", "Moonrise: 00:00"));
    EXPECT_EQ(t.MoonSet, En("Puesta: --:--", "Moonset: --:--"));
    EXPECT_TRUE(t.SunRise.contains("06:00"));
}

TEST_P(PanelTextos, FaseDeLaLuna) {
    // 0.996 is past 0.97, the last waning-crescent value in NombresDeFaseEnSusLimites, so the
    // phase is named new, and 99.6 % shows rounded to 100.
    const TextosDia t = TextosDeDia(DiaDePrueba(), 2);
    // 0.996 of the cycle is a new Moon shown as 100 %.
    EXPECT_EQ(t.MoonPhase, En("Fase: Luna nueva (100 % del ciclo)", "Phase: New moon (100 % of the cycle)"));
    EXPECT_TRUE(t.MoonDist.contains("384")) << t.MoonDist.toStdString();
}

// The cases sit on the limits: new below 0.03 and above 0.97, full from 0.47 through 0.5, gibbous
// waning from 0.53.
TEST_P(PanelTextos, NombresDeFaseEnSusLimites) {
    struct Caso {
        double f;
        const char *clave, *es, *en;
    } casos[] = {
        {0.0, "nueva", "Luna nueva", "New moon"},
        {0.029, "nueva", "Luna nueva", "New moon"},
        {0.03, "creciente_joven", "Creciente joven", "Waxing crescent"},
        {0.22, "cuarto_creciente", "Cuarto creciente", "First quarter"},
        {0.28, "gibosa_creciente", "Gibosa creciente", "Waxing gibbous"},
        {0.47, "llena", "Luna llena", "Full moon"},
        {0.5, "llena", "Luna llena", "Full moon"},
        {0.53, "gibosa_menguante", "Gibosa menguante", "Waning gibbous"},
        {0.72, "cuarto_menguante", "Cuarto menguante", "Last quarter"},
        {0.78, "menguante_vieja", "Menguante vieja", "Waning crescent"},
        {0.97, "menguante_vieja", "Menguante vieja", "Waning crescent"},
        {0.971, "nueva", "Luna nueva", "New moon"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(ClaveFaseLunar(c.f), c.clave) << c.f;
        const QString nombre = NombreFaseLunar(c.f);
        EXPECT_EQ(nombre, En(c.es, c.en)) << c.f;
        EXPECT_FALSE(nombre.startsWith('[')) << c.clave;
    }
}

TEST_P(PanelTextos, HoraLocal) {
    // 1440 minutes shows 24:00 rather than wrapping to 00:00; 605 minutes is 10 h 5 min.
    EXPECT_EQ(TextoHoraLocal(1440), En("Hora local: 24:00", "Local time: 24:00"));
    EXPECT_EQ(TextoHoraLocal(0), En("Hora local: 00:00", "Local time: 00:00"));
    EXPECT_EQ(TextoHoraLocal(605), En("Hora local: 10:05", "Local time: 10:05"));
}

TEST_P(PanelTextos, SinObjetivoGuiones) {
    // With the third argument false the target's coordinates, distance and bearing show dashes
    // even though target coordinates are passed.
    const TextosLugar t = TextosDeLugar(40.4168, -3.7038, false, 48.85, 2.35);
    EXPECT_EQ(t.TgtCoord, "--, --");
    EXPECT_EQ(t.Dist, En("Distancia: --", "Distance: --"));
    EXPECT_EQ(t.Bearing, En("Rumbo: --", "Bearing: --"));
    EXPECT_FALSE(t.Dist.contains("["));
}

TEST_P(PanelTextos, ConObjetivoDistanciaYRumbo) {
    // Only the shape is checked (label, a digit, no dashes), so the test does not depend on the
    // distance formula or its number format.
    const TextosLugar t = TextosDeLugar(40.4168, -3.7038, true, 48.8566, 2.3522);
    EXPECT_TRUE(t.TgtCoord.startsWith("48")) << t.TgtCoord.toStdString();
    EXPECT_TRUE(t.Dist.contains("1")) << t.Dist.toStdString();
    EXPECT_TRUE(t.Dist.startsWith(En("Distancia: ", "Distance: "))) << t.Dist.toStdString();
    EXPECT_TRUE(t.Bearing.startsWith(En("Rumbo: ", "Bearing: "))) << t.Bearing.toStdString();
    EXPECT_NE(t.Dist, En("Distancia: --", "Distance: --"));
    EXPECT_NE(t.Bearing, En("Rumbo: --", "Bearing: --"));
}

TEST_P(PanelTextos, MarcadoresDeLaTraduccion) {
    // The marker texts use a fixed local time of 12:00 and dashes wherever a time, coordinate or
    // distance would go.
    const TextosMarcadores m = TextosDeMarcadores();
    EXPECT_EQ(m.Hour, En("Hora local: 12:00", "Local time: 12:00"));
    EXPECT_EQ(m.dia.SunRise, En("Salida: --:--", "Sunrise: --:--"));
    EXPECT_EQ(m.dia.Gold, En("Hora dorada: -- / --", "Golden hour: -- / --"));
    EXPECT_EQ(m.lugar.ObsCoord, "--, --");
    for (const QString& s : {m.dia.SunAlt, m.dia.MoonDist, m.dia.Civil, m.lugar.Bearing, m.Cursor})
        EXPECT_FALSE(s.contains('[')) << s.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Idiomas, PanelTextos, ::testing::Values("es", "en"));

// Outside the fixture, so it sets up and cleans up itself; loading English straight after Spanish
// checks that CargarIdioma replaces the earlier language's texts.
TEST(PanelTextosIdioma, EspanolEIngles) {
    EstablecerCarpetaPrograma(QStringLiteral(VELMORA_SOURCE_DIR));
    modI18n::DescargarIdiomas();
    modI18n::CargarIdioma("es");
    EXPECT_EQ(NombreFaseLunar(0.5), "Luna llena");
    EXPECT_EQ(TextoHoraLocal(1440), "Hora local: 24:00");
    EXPECT_EQ(TextosDeDia(DiaDePrueba(), 2).SunRise, "Salida: 06:00");
    modI18n::CargarIdioma("en");
    EXPECT_EQ(NombreFaseLunar(0.5), "Full moon");
    EXPECT_EQ(TextosDeDia(DiaDePrueba(), 2).SunRise, "Sunrise: 06:00");
    modI18n::DescargarIdiomas();
    EstablecerCarpetaPrograma(QString());
}
