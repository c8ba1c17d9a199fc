// Event cards of the timeline: local hours, the list, layout, texts, hit tests and drawing.
#include <gtest/gtest.h>

#include <QColor>
#include <cmath>

#include "app/TarjetasEvento.h"
#include "services/modI18n.h"
#include "platform/PictureBox.h"
#include "platform/Rutas.h"
#include "test_timeline_comun.h"

using namespace TarjetasEvento;

namespace {

// Turns a UT hour into the day fraction the day data stores; for example, 12 h becomes 0.5.
double UT(double horaUT) { return horaUT / 24; }

// A summer day with all fourteen events; UT hours, shown one hour later with tz = 1.
modAstro::DatosDia DiaCompleto() {
    // The fields set below become events, and any field left at −1 stays absent, as the
    // missing-events test shows.
    modAstro::DatosDia d = DiaSinEventos();
    d.CrepAstroManana = UT(3.0);
    d.CrepNauticoManana = UT(3.6);
    d.CrepCivilManana = UT(4.2);
    d.SolOrto = UT(4.7);
    // The azimuth is printed with two decimals and a comma, so 58.123 shows as "58,12°".
    d.SolOrtoAz = 58.123;
    d.HoraDoradaManana = UT(5.4);
    d.SolTransito = UT(12.1);
    d.SolTransitoAz = 180.0;
    d.SolTransitoAlt = 72.5;
    d.HoraDoradaTarde = UT(18.9);
    d.SolOcaso = UT(19.6);
    d.SolOcasoAz = 301.9;
    d.CrepCivilTarde = UT(20.1);
    d.CrepNauticoTarde = UT(20.8);
    d.CrepAstroTarde = UT(21.5);
    d.LunaOrto = UT(8.0);
    d.LunaOrtoAz = 95.5;
    // The illumination becomes the Moon-rise card's second line, shown as "25,00%".
    d.LunaIluminada = 0.25;
    d.LunaTransito = UT(14.0);
    d.LunaTransitoAz = 181.25;
    // A negative altitude is still printed, as "-3,25°"; only the −999 value shows blank.
    d.LunaTransitoAlt = -3.25;
    d.LunaOcaso = UT(22.0);
    d.LunaOcasoAz = 265.0;
    return d;
}

// Reads the names of the first Num cards in list order.
QStringList Nombres(const ListaTarjetas& l) {
    QStringList r;
    for (int i = 0; i < l.Num; ++i) r << l.Tarjetas[i].Nombre;
    return r;
}

// Builds the state a drawing leaves behind: one card per column pair, all named as the sunrise at
// the same hour, in a 70-pixel band.
EstadoTarjetas EstadoDe(std::initializer_list<std::pair<int, int>> columnas, double hora = 6.5) {
    EstadoTarjetas e;
    e.AltoBandaTarjetas = 70;
    for (auto [a, b] : columnas) {
        e.TarjetasNombre.push_back(QStringLiteral("Salida sol"));
        e.TarjetasXIni.push_back(a);
        e.TarjetasXFin.push_back(b);
        e.TarjetasHora.push_back(hora);
    }
    // Hit tests rely on this count, which can be lower than the vector sizes.
    e.NumTarjetas = static_cast<int>(columnas.size());
    return e;
}

}  // namespace

// ---------------------------------------------------------------- local hours

TEST(TarjetasHora, FraccionUTaHoraLocal) {
    // The local hour is frac × 24 + tz wrapped into [0, 24), and −1 marks a negative, NaN or
    // infinite input. So 0.95 × 24 + 2 = 24.8 becomes 0.8, 1.2 − 3 = −1.8 becomes 22.2, and 12 +
    // 48 = 60 becomes 12.
    struct Caso {
        double frac, tz, hora;
    } casos[] = {
        {-1, 2, -1},            // no event
        {-0.0001, 0, -1},
        {0.5, 2, 14},
        {0.95, 2, 0.8},         // 24.8 wraps to the next morning
        {0.05, -3, 22.2},       // -1.8 wraps back
        {0, 0, 0},
        {0.25, 5.75, 11.75},
        {0.5, 48, 12},
        {NAN, 1, -1},
        {0.5, INFINITY, -1},
    };
    for (const auto& c : casos)
        EXPECT_NEAR(FraccionUTaHoraLocal(c.frac, c.tz), c.hora, 1e-9) << c.frac << " " << c.tz;
}

// A huge offset must still land in [0, 24). For −1e−17, simply adding 24 would round to exactly
// 24.0 in double precision, which must not come out.
TEST(TarjetasHora, DesfaseEnormeNoSeCuelga) {
    const double h = FraccionUTaHoraLocal(0.5, 1e300);
    EXPECT_GE(h, 0);
    EXPECT_LT(h, 24);
    // A hair below midnight stays below 24.
    const double casi = FraccionUTaHoraLocal(0, -1e-17);
    EXPECT_GE(casi, 0);
    EXPECT_LT(casi, 24);
}

// The hour is rounded to the nearest minute, with half a minute going up. So 06:59:45 gives 07:00,
// 23:59:24 stays 23:59, and 23:59:45 reaches 24:00, which prints as 00:00.
TEST(TarjetasHora, TextoDeLaHora) {
    struct Caso {
        double hora;
        const char* texto;
    } casos[] = {
        {6 + 59.75 / 60, "07:00"},   // 06:59:45
        {23 + 59.75 / 60, "00:00"},  // 23:59:45
        {23 + 59.4 / 60, "23:59"},
        {12.5, "12:30"},
        {0, "00:00"},
        {7 + 0.5 / 60, "07:01"},     // half a minute goes up
    };
    for (const auto& c : casos) EXPECT_EQ(TextoHoraTarjeta(c.hora), QString(c.texto)) << c.hora;
}

// ---------------------------------------------------------------- the list

TEST(TarjetasLista, DiaCompletoEnOrdenDeHora) {
    // The time zone is UTC+1, so every UT hour of the full day shows one hour later.
    const ListaTarjetas l = ConstruirTarjetas(DiaCompleto(), 1);
    ASSERT_EQ(l.Num, 14);
    // Cards are ordered by local hour, so Moon rise at 09:00 local falls between the morning
    // golden hour (06:24) and the solar transit (13:06).
    EXPECT_EQ(Nombres(l),
              (QStringList{"Inicio astro", "Inicio náutico", "Inicio civil", "Salida sol",
                           "Hora dorada", "Salida luna", "Tránsito sol", "Tráns. luna",
                           "Hora dorada", "Puesta sol", "Fin civil", "Fin náutico", "Fin astro",
                           "Puesta luna"}));
    for (int i = 1; i < l.Num; ++i) EXPECT_LE(l.Tarjetas[i - 1].Hora, l.Tarjetas[i].Hora);
    // The first card is 03:00 UT plus one hour, which is 4.0.
    EXPECT_NEAR(l.Tarjetas[0].Hora, 4.0, 1e-9);  // 03:00 UT in UTC+1
}

TEST(TarjetasLista, TextosYColoresDeLasTarjetas) {
    const ListaTarjetas l = ConstruirTarjetas(DiaCompleto(), 1);
    auto buscar = [&](const QString& n) {
        for (int i = 0; i < l.Num; ++i)
            if (l.Tarjetas[i].Nombre == n) return l.Tarjetas[i];
        return TarjetaEvento{};
    };
    const TarjetaEvento orto = buscar("Salida sol");
    EXPECT_EQ(orto.Linea1, QStringLiteral("58,12°"));
    EXPECT_TRUE(orto.Linea2.isEmpty());
    EXPECT_EQ(orto.ColorFondo, ColorRGB(220, 175, 80));
    EXPECT_EQ(orto.ColorTexto, ColorRGB(40, 30, 0));

    const TarjetaEvento lunaOrto = buscar("Salida luna");
    EXPECT_EQ(lunaOrto.Linea1, QStringLiteral("95,50°"));
    EXPECT_EQ(lunaOrto.Linea2, QStringLiteral("25,00%"));

    const TarjetaEvento transitoLuna = buscar("Tráns. luna");
    EXPECT_EQ(transitoLuna.Linea1, QStringLiteral("181,25°"));
    EXPECT_EQ(transitoLuna.Linea2, QStringLiteral("-3,25°"));
    EXPECT_EQ(transitoLuna.ColorFondo, ColorRGB(120, 125, 145));

    // Each event type has its own fill. Both golden-hour cards share one fill, and the lookup
    // returns the morning card.
    EXPECT_EQ(buscar("Inicio astro").ColorFondo, ColorRGB(30, 35, 70));
    EXPECT_EQ(buscar("Hora dorada").ColorFondo, ColorRGB(220, 145, 60));
}

TEST(TarjetasLista, EventosAusentesQuedanFuera) {
    modAstro::DatosDia d = DiaCompleto();
    // Polar summer: no night, no sunset; the Moon does not rise.
    d.CrepAstroManana = d.CrepAstroTarde = -1;
    d.CrepNauticoManana = d.CrepNauticoTarde = -1;
    d.SolOcaso = -1;
    d.LunaOrto = -1;
    const ListaTarjetas l = ConstruirTarjetas(d, 1);
    // Six of the fourteen events were removed, leaving eight cards.
    EXPECT_EQ(l.Num, 8);
    EXPECT_FALSE(Nombres(l).contains("Puesta sol"));
    EXPECT_FALSE(Nombres(l).contains("Salida luna"));
    EXPECT_EQ(ConstruirTarjetas(DiaSinEventos(), 1).Num, 0);
}

TEST(TarjetasLista, HorasIgualesConservanElOrdenFijo) {
    modAstro::DatosDia d = DiaSinEventos();
    d.LunaOrto = UT(19.6);
    // Both events sit at 19.6 h in UTC+0. Although the Moon rise is set first here, the list's
    // fixed order puts sunset first.
    d.SolOcaso = UT(19.6);  // the same instant: sunset comes first in the fixed order
    d.CrepCivilManana = UT(23.9);
    const ListaTarjetas l = ConstruirTarjetas(d, 0);
    EXPECT_EQ(Nombres(l), (QStringList{"Puesta sol", "Salida luna", "Inicio civil"}));
}

TEST(TarjetasLista, UnaHoraQueRedondeaAMedianocheVaAlFinal) {
    modAstro::DatosDia d = DiaSinEventos();
    // 23:59:45 prints as 00:00 but still sorts last, because ordering uses the hour itself, not
    // its text.
    d.CrepAstroTarde = UT(23 + 59.75 / 60);
    d.SolOrto = UT(6 + 59.75 / 60);
    const ListaTarjetas l = ConstruirTarjetas(d, 0);
    ASSERT_EQ(l.Num, 2);
    EXPECT_EQ(l.Tarjetas[1].Nombre, QStringLiteral("Fin astro"));
    EXPECT_EQ(TextoHoraTarjeta(l.Tarjetas[1].Hora), QStringLiteral("00:00"));
    EXPECT_EQ(TextoHoraTarjeta(l.Tarjetas[0].Hora), QStringLiteral("07:00"));
}

// The list holds MAX_TARJETAS cards. One more is refused with false, and Num is left unchanged.
TEST(TarjetasLista, LaListaRechazaUnaTarjetaDeMas) {
    ListaTarjetas l;
    for (int i = 0; i < MAX_TARJETAS; ++i)
        EXPECT_TRUE(AgregarTarjetaEvento(l, "Fin civil", i, {}, {}, 0, 0));
    EXPECT_FALSE(AgregarTarjetaEvento(l, "Fin civil", 1, {}, {}, 0, 0));
    EXPECT_EQ(l.Num, MAX_TARJETAS);
}

// ---------------------------------------------------------------- texts

TEST(TarjetasTextos, AzimutAltitudEIluminacionConComa) {
    EXPECT_EQ(TextoAzimut(123.456), QStringLiteral("123,46°"));
    EXPECT_EQ(TextoAzimut(0), QStringLiteral("0,00°"));
    // An azimuth of −1 and an altitude of −999 mean no value and give empty text, while −180 is
    // still printed.
    EXPECT_TRUE(TextoAzimut(-1).isEmpty());
    EXPECT_EQ(TextoAltitud(-5.5), QStringLiteral("-5,50°"));
    EXPECT_EQ(TextoAltitud(-180), QStringLiteral("-180,00°"));
    EXPECT_TRUE(TextoAltitud(-999).isEmpty());
    EXPECT_EQ(TextoIluminacion(0.25), QStringLiteral("25,00%"));
    EXPECT_EQ(TextoIluminacion(1), QStringLiteral("100,00%"));
}

// A shorter title replaces the name only when the width exceeds the maximum, and only for the
// exact Spanish titles listed; other spellings or languages pass through.
TEST(TarjetasTextos, AbreviaturasSoloCuandoNoCabe) {
    struct Caso {
        const char* texto;
        int ancho, maximo;
        const char* resultado;
    } casos[] = {
        {"Hora dorada", 61, 60, "H. dorada"},
        {"Hora dorada", 60, 60, "Hora dorada"},
        {"Inicio náutico", 90, 40, "Inicio náut."},
        {"Fin náutico", 90, 40, "Fin náut."},
        {"Fin nautico", 90, 40, "Fin nautico"},  // only the exact translated titles
        {"Golden hour", 90, 40, "Golden hour"},
        {"Salida sol", 90, 40, "Salida sol"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(AbreviarNombreEvento(QString::fromUtf8(c.texto), c.ancho, c.maximo),
                  QString::fromUtf8(c.resultado))
            << c.texto;
}

TEST(TarjetasTextos, TraduccionDeLosNombres) {
    // Loads the English catalogue from the source tree. Afterwards Spanish is reloaded and the
    // folder is cleared, so later tests see the usual state.
    EstablecerCarpetaPrograma(QStringLiteral(VELMORA_SOURCE_DIR));
    modI18n::CargarIdioma(QStringLiteral("en"));
    EXPECT_EQ(TraducirNombreEvento("Salida sol"), QStringLiteral("Sunrise"));
    // The unaccented spelling translates like the accented one. Lookup is case-sensitive, and
    // unknown names come back unchanged.
    EXPECT_EQ(TraducirNombreEvento("Inicio nautico"), TraducirNombreEvento("Inicio náutico"));
    EXPECT_EQ(TraducirNombreEvento("Tráns. luna"), QStringLiteral("Moon transit"));
    EXPECT_EQ(TraducirNombreEvento("salida sol"), QStringLiteral("salida sol"));  // case counts
    EXPECT_EQ(TraducirNombreEvento("Otro"), QStringLiteral("Otro"));
    modI18n::CargarIdioma(QStringLiteral("es"));
    EstablecerCarpetaPrograma(QString());
}

TEST(TarjetasTextos, BarrasDeSalidaYPuesta) {
    // Only rises and sets of the Sun and Moon get a bar colour; other events return an empty
    // optional.
    EXPECT_EQ(ColorBarraEvento("Salida sol"), ColorRGB(255, 215, 0));
    EXPECT_EQ(ColorBarraEvento("Puesta sol"), ColorRGB(255, 80, 30));
    EXPECT_EQ(ColorBarraEvento("Salida luna"), ColorRGB(180, 220, 240));
    EXPECT_EQ(ColorBarraEvento("Puesta luna"), ColorRGB(200, 160, 220));
    EXPECT_FALSE(ColorBarraEvento("Tránsito sol").has_value());
}

// ---------------------------------------------------------------- layout and clicks

TEST(TarjetasClic, CatorceTarjetasEnSetecientosPixeles) {
    // Each slot is width / n wide. A card runs from round(i × slot) + 1 to round((i + 1) × slot) −
    // 1, which leaves a free column between cards. So slot 50 gives 1–49 and 51–99, and zero cards
    // give {0, 0}.
    EXPECT_EQ(ColumnasDeTarjeta(0, 14, 700), (ColumnasTarjeta{1, 49}));
    EXPECT_EQ(ColumnasDeTarjeta(1, 14, 700), (ColumnasTarjeta{51, 99}));
    EXPECT_EQ(ColumnasDeTarjeta(13, 14, 700), (ColumnasTarjeta{651, 699}));
    // Unequal parts: 100 / 3 = 33.33; 34.33 and 65.67 round to 34 and 66.
    EXPECT_EQ(ColumnasDeTarjeta(1, 3, 100), (ColumnasTarjeta{34, 66}));
    EXPECT_EQ(ColumnasDeTarjeta(0, 0, 100), (ColumnasTarjeta{0, 0}));
}

// A hit needs the left button alone, x within [start, end] inclusive (49.5 is past 49) and y
// within [0, band height]. Any other button, any combination, or NaN misses.
TEST(TarjetasClic, PruebaDeImpacto) {
    const EstadoTarjetas e = EstadoDe({{1, 49}, {51, 99}});
    const int izq = PictureBox::BotonIzquierdo;
    struct Caso {
        int boton;
        double x, y;
        int indice;
    } casos[] = {
        {izq, 1, 10, 0},    {izq, 49, 10, 0},    {izq, 50, 10, -1},  // a gap
        {izq, 49.5, 10, -1}, {izq, 51, 10, 1},   {izq, 99, 10, 1},
        {izq, 0, 10, -1},   {izq, 120, 10, -1},  {izq, 20, 70, 0},   // the band's last row
        {izq, 20, 71, -1},  {izq, 20, 0, 0},     {izq, 20, -1, -1},
        {PictureBox::BotonDerecho, 20, 10, -1},  {PictureBox::BotonCentral, 20, 10, -1},
        {izq | PictureBox::BotonDerecho, 20, 10, -1}, {izq, NAN, 10, -1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TarjetaEnPunto(e, c.boton, c.x, c.y), c.indice) << c.boton << " " << c.x << " " << c.y;

    EstadoTarjetas vacio = e;
    // With the count at 0, the columns still stored no longer catch clicks.
    vacio.NumTarjetas = 0;  // the last drawing had no cards
    EXPECT_EQ(TarjetaEnPunto(vacio, izq, 20, 10), -1);
}

TEST(TarjetasClic, MinutoDelClic) {
    const int izq = PictureBox::BotonIzquierdo;
    // The hour becomes minutes rounded half to even (6.5 h → 390, 7.375 h → 442.5 → 442) and is
    // clamped to the last argument. A true second argument or a click outside every card gives no
    // minute.
    EXPECT_EQ(MinutoDeClicTarjeta(EstadoDe({{1, 49}}, 6.5), false, izq, 10, 10, 0, 1440), 390);
    // 7.125 h is 427.5 minutes: halves go to the even neighbour.
    EXPECT_EQ(MinutoDeClicTarjeta(EstadoDe({{1, 49}}, 7.125), false, izq, 10, 10, 0, 1440), 428);
    EXPECT_EQ(MinutoDeClicTarjeta(EstadoDe({{1, 49}}, 7.375), false, izq, 10, 10, 0, 1440), 442);
    EXPECT_EQ(MinutoDeClicTarjeta(EstadoDe({{1, 49}}, 23.999), false, izq, 10, 10, 0, 1400), 1400);
    EXPECT_EQ(MinutoDeClicTarjeta(EstadoDe({{1, 49}}, 1e300), false, izq, 10, 10, 0, 1440), 1440);
    EXPECT_FALSE(MinutoDeClicTarjeta(EstadoDe({{1, 49}}), true, izq, 10, 10, 0, 1440));
    EXPECT_FALSE(MinutoDeClicTarjeta(EstadoDe({{1, 49}}), false, izq, 50, 10, 0, 1440));
}

// ---------------------------------------------------------------- drawing

class TarjetasDibujo : public ::testing::Test {
protected:
    // The Spanish catalogue keeps the card names as written, and the dark fill lets untouched
    // pixels be told apart from drawn ones.
    void SetUp() override {
        EstablecerCarpetaPrograma(QStringLiteral(VELMORA_SOURCE_DIR));
        modI18n::CargarIdioma(QStringLiteral("es"));
        pic.resize(700, 100);
        pic.FilledBox(0, 0, 700, 100, ColorRGB(38, 42, 56));
    }
    void TearDown() override { EstablecerCarpetaPrograma(QString()); }

    ColorVB Pixel(int x, int y) const { return DeQColor(pic.Imagen().pixelColor(x, y)); }

    PictureBox pic;
    EstadoTarjetas estado;
};

TEST_F(TarjetasDibujo, RellenoYBarraDeLaTarjeta) {
    modAstro::DatosDia d = DiaSinEventos();
    d.SolOrto = UT(6);
    d.SolTransito = UT(12);
    // With two cards over 700 pixels each slot is 350, so the cards span 1–349 and 351–699, and
    // the state records names, hours and the band height.
    DibujarTarjetasEventos(pic, d, 0, 700, 70, estado);
    ASSERT_EQ(estado.NumTarjetas, 2);
    EXPECT_EQ(estado.TarjetasXIni, (std::vector<int>{1, 351}));
    EXPECT_EQ(estado.TarjetasXFin, (std::vector<int>{349, 699}));
    EXPECT_EQ(estado.AltoBandaTarjetas, 70);
    EXPECT_EQ(estado.TarjetasNombre[0], QStringLiteral("Salida sol"));
    EXPECT_DOUBLE_EQ(estado.TarjetasHora[1], 12);

    EXPECT_EQ(Pixel(0, 30), ColorRGB(38, 42, 56));      // column 0 stays free
    EXPECT_EQ(Pixel(350, 30), ColorRGB(38, 42, 56));    // the gap
    EXPECT_EQ(Pixel(300, 60), ColorRGB(220, 175, 80));  // fill, below the texts
    EXPECT_EQ(Pixel(200, 65), ColorRGB(255, 215, 0));   // sunrise bar
    EXPECT_EQ(Pixel(200, 64), ColorRGB(255, 255, 255)); // its white frame
    EXPECT_EQ(Pixel(600, 65), ColorRGB(220, 175, 80));  // the transit card has no bar
    // Drawing leaves the font at 8.25 points and not bold.
    EXPECT_DOUBLE_EQ(pic.FontSize(), 8.25);
    EXPECT_FALSE(pic.FontBold());
}

TEST_F(TarjetasDibujo, UnDiaSinEventosNoBorraLaUltimaDisposicion) {
    modAstro::DatosDia d = DiaSinEventos();
    d.SolOrto = UT(6);
    DibujarTarjetasEventos(pic, d, 0, 700, 70, estado);
    ASSERT_EQ(estado.NumTarjetas, 1);
    // A day without events sets the count to 0 but keeps the previous columns. Hit tests go by the
    // count, so the old layout no longer catches clicks.
    DibujarTarjetasEventos(pic, DiaSinEventos(), 0, 700, 70, estado);
    EXPECT_EQ(estado.NumTarjetas, 0);
    EXPECT_EQ(estado.TarjetasXIni.size(), 1u);
    EXPECT_EQ(TarjetaEnPunto(estado, PictureBox::BotonIzquierdo, 100, 10), -1);
}
