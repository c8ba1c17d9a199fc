// Texts of the information panel in Spanish and English, from a stub day record.
#include "app/PanelInfo.h"
#include "services/modI18n.h"
#include "platform/Rutas.h"

#include <gtest/gtest.h>

using namespace PanelInfo;

namespace {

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
};

// A day in which the Sun rises and sets but has no astronomical dusk, the Moon does not set
// and the golden hour has only its morning end.
modAstro::DatosDia DiaDePrueba() {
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
    const TextosDia t = TextosDeDia(DiaDePrueba(), 2);
    const QString nunca = modI18n::T("main.dyn.dashes_time");
    EXPECT_EQ(nunca, "--:--");
    EXPECT_EQ(t.SunRise, modI18n::TF("main.dyn.sun.rise", "06:00"));
    EXPECT_EQ(t.SunTransit, modI18n::TF("main.dyn.sun.transit", "13:30"));
    EXPECT_EQ(t.SunSet, modI18n::TF("main.dyn.sun.set", "21:00"));
    EXPECT_EQ(t.Astro, modI18n::TF("main.dyn.crep_astro", "--:--", "--:--"));
    EXPECT_EQ(t.Gold, modI18n::TF("main.dyn.hora_dorada", "07:00", "--:--"));
    EXPECT_EQ(t.Blue, modI18n::TF("main.dyn.hora_azul", "05:45", "21:15"));
    EXPECT_EQ(t.MoonRise, modI18n::TF("main.dyn.moon.rise", "00:00"));
    EXPECT_EQ(t.MoonSet, modI18n::TF("main.dyn.moon.set", "--:--"));
    EXPECT_TRUE(t.SunRise.contains("06:00"));
}

TEST_P(PanelTextos, FaseDeLaLuna) {
    const TextosDia t = TextosDeDia(DiaDePrueba(), 2);
    // 0.996 of the cycle is a new Moon shown as 100 %.
    EXPECT_EQ(t.MoonPhase,
              modI18n::TF("main.dyn.moon.phase",
                          modI18n::TF("main.dyn.moon.phase_val", modI18n::T("main.moon.phase.nueva"), "100")));
    EXPECT_TRUE(t.MoonDist.contains("384")) << t.MoonDist.toStdString();
}

TEST_P(PanelTextos, NombresDeFaseEnSusLimites) {
    struct Caso {
        double f;
        const char* clave;
    } casos[] = {
        {0.0, "nueva"},           {0.029, "nueva"},           {0.03, "creciente_joven"},
        {0.22, "cuarto_creciente"}, {0.28, "gibosa_creciente"}, {0.47, "llena"},
        {0.5, "llena"},           {0.53, "gibosa_menguante"}, {0.72, "cuarto_menguante"},
        {0.78, "menguante_vieja"}, {0.97, "menguante_vieja"},  {0.971, "nueva"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(ClaveFaseLunar(c.f), c.clave) << c.f;
        const QString nombre = NombreFaseLunar(c.f);
        EXPECT_EQ(nombre, modI18n::T(QStringLiteral("main.moon.phase.") + c.clave));
        EXPECT_FALSE(nombre.startsWith('[')) << c.clave;
    }
}

TEST_P(PanelTextos, HoraLocal) {
    EXPECT_EQ(TextoHoraLocal(1440), modI18n::TF("main.dyn.hora_local", "24:00"));
    EXPECT_EQ(TextoHoraLocal(0), modI18n::TF("main.dyn.hora_local", "00:00"));
    EXPECT_EQ(TextoHoraLocal(605), modI18n::TF("main.dyn.hora_local", "10:05"));
}

TEST_P(PanelTextos, SinObjetivoGuiones) {
    const TextosLugar t = TextosDeLugar(40.4168, -3.7038, false, 48.85, 2.35);
    EXPECT_EQ(t.TgtCoord, "--, --");
    EXPECT_EQ(t.Dist, modI18n::TF("main.dyn.distancia", "--"));
    EXPECT_EQ(t.Bearing, modI18n::TF("main.dyn.bearing", "--"));
    EXPECT_FALSE(t.Dist.contains("["));
}

TEST_P(PanelTextos, ConObjetivoDistanciaYRumbo) {
    const TextosLugar t = TextosDeLugar(40.4168, -3.7038, true, 48.8566, 2.3522);
    EXPECT_TRUE(t.TgtCoord.startsWith("48")) << t.TgtCoord.toStdString();
    EXPECT_TRUE(t.Dist.contains("1")) << t.Dist.toStdString();
    EXPECT_NE(t.Dist, modI18n::TF("main.dyn.distancia", "--"));
    EXPECT_NE(t.Bearing, modI18n::TF("main.dyn.bearing", "--"));
}

TEST_P(PanelTextos, MarcadoresDeLaTraduccion) {
    const TextosMarcadores m = TextosDeMarcadores();
    EXPECT_EQ(m.Hour, modI18n::TF("main.dyn.hora_local", "12:00"));
    EXPECT_EQ(m.dia.SunRise, modI18n::TF("main.dyn.sun.rise", "--:--"));
    EXPECT_EQ(m.dia.Gold, modI18n::TF("main.dyn.hora_dorada", "--", "--"));
    EXPECT_EQ(m.lugar.ObsCoord, "--, --");
    for (const QString& s : {m.dia.SunAlt, m.dia.MoonDist, m.dia.Civil, m.lugar.Bearing, m.Cursor})
        EXPECT_FALSE(s.contains('[')) << s.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Idiomas, PanelTextos, ::testing::Values("es", "en"));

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
