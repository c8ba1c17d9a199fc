/*
 * Builds, draws and hit-tests the event cards across the top band of the timeline.
 * ConstruirTarjetas turns each event time of a day record from a UT day fraction into a local
 * hour, drops the events that do not happen and sorts the rest stably by hour.
 * DibujarTarjetasEventos lays the cards out as equal columns, draws each one and records its
 * columns and hour in EstadoTarjetas. TarjetaEnPunto and MinutoDeClicTarjeta later read that state
 * to turn a click into a card and a minute, so a click means something only after a draw. Cards
 * carry their Spanish name, which is translated only when drawn.
 */
#include "app/TarjetasEvento.h"

#include <algorithm>
#include <cmath>

#include "app/LineaTiempo.h"
#include "services/modI18n.h"
#include "platform/Numeros.h"
#include "platform/PictureBox.h"

namespace TarjetasEvento {

namespace {

constexpr ColorVB TEXTO_CLARO = ColorRGB(230, 235, 245);
constexpr ColorVB TEXTO_OSCURO = ColorRGB(40, 30, 0);
constexpr ColorVB TEXTO_LUNA = ColorRGB(240, 240, 250);
constexpr ColorVB FONDO_ASTRO = ColorRGB(30, 35, 70);
constexpr ColorVB FONDO_NAUTICO = ColorRGB(50, 65, 110);
constexpr ColorVB FONDO_CIVIL = ColorRGB(80, 105, 155);
constexpr ColorVB FONDO_SOL = ColorRGB(220, 175, 80);
constexpr ColorVB FONDO_DORADA = ColorRGB(220, 145, 60);
constexpr ColorVB FONDO_LUNA = ColorRGB(120, 125, 145);
constexpr ColorVB BLANCO = ColorRGB(255, 255, 255);

// Fonts of a card, points.
constexpr double TAMANO_TITULO = 7;
constexpr double TAMANO_HORA = 9;
constexpr double TAMANO_FINAL = 8.25;  // what the rest of the timeline writes with

// Pairs a Spanish event name, the name the cards carry, with its language key;
// TraducirNombreEvento searches the pairs in order.
struct Traduccion {
    const char16_t* nombre;
    const char* clave;
};

// Both spellings of the nautical names are recognised.
constexpr Traduccion TRADUCCIONES[] = {
    {u"Inicio astro", "main.card.inicio_astro"},
    {u"Fin astro", "main.card.fin_astro"},
    {u"Inicio náutico", "main.card.inicio_naut"},
    {u"Inicio nautico", "main.card.inicio_naut"},
    {u"Fin náutico", "main.card.fin_naut"},
    {u"Fin nautico", "main.card.fin_naut"},
    {u"Inicio civil", "main.card.inicio_civil"},
    {u"Fin civil", "main.card.fin_civil"},
    {u"Salida sol", "main.card.salida_sol"},
    {u"Puesta sol", "main.card.puesta_sol"},
    {u"Tránsito sol", "main.card.transito_sol"},
    {u"Hora dorada", "main.card.hora_dorada"},
    {u"Salida luna", "main.card.salida_luna"},
    {u"Puesta luna", "main.card.puesta_luna"},
    {u"Tráns. luna", "main.card.transito_luna"},
};

}  // namespace

// ---------------------------------------------------------------- rules

double FraccionUTaHoraLocal(double frac, double tz) {
    // A negative or non-finite fraction marks an event that does not happen; -1 lets callers skip
    // it with a hora < 0 test. Examples: 0.9 at tz +3 is 21.6 + 3 = 24.6, giving 0.6; 0.05 at tz
    // -5 is -3.8, giving 20.2.
    if (!std::isfinite(frac) || !std::isfinite(tz) || frac < 0) return -1;
    // fmod keeps huge offsets from looping; for ordinary values it equals adding or
    // subtracting whole days.
    double h = std::fmod(frac * 24 + tz, 24.0);
    if (h < 0) h += 24;
    if (h >= 24) h -= 24;  // a tiny negative h rounds up to 24 when 24 is added
    return h;
}

// Empty for non-finite or negative azimuths, and the card then shows an empty line.
QString TextoAzimut(double v) {
    if (!std::isfinite(v) || v < 0) return {};
    return FormatoComaDecimal(v, u"0.00") + QStringLiteral("°");
}

// Negative altitudes are kept; only non-finite values or values below -180 give an empty text.
QString TextoAltitud(double v) {
    if (!std::isfinite(v) || v < -180) return {};
    return FormatoComaDecimal(v, u"0.00") + QStringLiteral("°");
}

// The input is not checked: 0.456 gives 45.60%.
QString TextoIluminacion(double fraccion) {
    return FormatoComaDecimal(fraccion * 100, u"0.00") + QStringLiteral("%");
}

bool AgregarTarjetaEvento(ListaTarjetas& lista, const QString& nombre, double hora,
                          const QString& linea1, const QString& linea2, ColorVB colorFondo,
                          ColorVB colorTexto) {
    // A negative count or a full list refuses the card and returns false; ConstruirTarjetas does
    // not look at the result.
    if (lista.Num < 0 || lista.Num >= MAX_TARJETAS) return false;
    lista.Tarjetas[lista.Num] = TarjetaEvento{nombre, hora, linea1, linea2, colorFondo, colorTexto};
    ++lista.Num;
    return true;
}

void OrdenarTarjetas(ListaTarjetas& lista) {
    // Insertion sort that passes a card only over strictly later ones: equal times keep the
    // fixed order of the candidates.
    for (int i = 1; i < lista.Num; ++i) {
        TarjetaEvento t = lista.Tarjetas[i];
        int j = i - 1;
        while (j >= 0 && lista.Tarjetas[j].Hora > t.Hora) {
            lista.Tarjetas[j + 1] = lista.Tarjetas[j];
            --j;
        }
        lista.Tarjetas[j + 1] = t;
    }
}

// The candidates follow the Sun's day from the morning astronomical twilight to the evening one,
// then the Moon's three events; this order decides only between equal times, since the list is
// sorted afterwards.
ListaTarjetas ConstruirTarjetas(const modAstro::DatosDia& d, double tz) {
    struct Candidata {
        const char16_t* nombre;
        double fraccion;
        QString linea1, linea2;
        ColorVB fondo, texto;
    };
    // Only the rise, transit and set cards get detail lines: the azimuth, plus the altitude for
    // transits and the illumination for moonrise.
    const Candidata candidatas[] = {
        {u"Inicio astro", d.CrepAstroManana, {}, {}, FONDO_ASTRO, TEXTO_CLARO},
        {u"Inicio náutico", d.CrepNauticoManana, {}, {}, FONDO_NAUTICO, TEXTO_CLARO},
        {u"Inicio civil", d.CrepCivilManana, {}, {}, FONDO_CIVIL, TEXTO_CLARO},
        {u"Salida sol", d.SolOrto, TextoAzimut(d.SolOrtoAz), {}, FONDO_SOL, TEXTO_OSCURO},
        {u"Hora dorada", d.HoraDoradaManana, {}, {}, FONDO_DORADA, TEXTO_OSCURO},
        {u"Tránsito sol", d.SolTransito, TextoAzimut(d.SolTransitoAz),
         TextoAltitud(d.SolTransitoAlt), FONDO_SOL, TEXTO_OSCURO},
        {u"Hora dorada", d.HoraDoradaTarde, {}, {}, FONDO_DORADA, TEXTO_OSCURO},
        {u"Puesta sol", d.SolOcaso, TextoAzimut(d.SolOcasoAz), {}, FONDO_SOL, TEXTO_OSCURO},
        {u"Fin civil", d.CrepCivilTarde, {}, {}, FONDO_CIVIL, TEXTO_CLARO},
        {u"Fin náutico", d.CrepNauticoTarde, {}, {}, FONDO_NAUTICO, TEXTO_CLARO},
        {u"Fin astro", d.CrepAstroTarde, {}, {}, FONDO_ASTRO, TEXTO_CLARO},
        {u"Salida luna", d.LunaOrto, TextoAzimut(d.LunaOrtoAz), TextoIluminacion(d.LunaIluminada),
         FONDO_LUNA, TEXTO_LUNA},
        {u"Tráns. luna", d.LunaTransito, TextoAzimut(d.LunaTransitoAz),
         TextoAltitud(d.LunaTransitoAlt), FONDO_LUNA, TEXTO_LUNA},
        {u"Puesta luna", d.LunaOcaso, TextoAzimut(d.LunaOcasoAz), {}, FONDO_LUNA, TEXTO_LUNA},
    };
    ListaTarjetas lista;
    for (const Candidata& c : candidatas) {
        const double hora = FraccionUTaHoraLocal(c.fraccion, tz);
        // Events that do not happen are dropped, so fewer than the 14 candidates may reach the
        // list.
        if (hora < 0) continue;
        AgregarTarjetaEvento(lista, QString::fromUtf16(c.nombre), hora, c.linea1, c.linea2,
                             c.fondo, c.texto);
    }
    OrdenarTarjetas(lista);
    return lista;
}

// The band is split into n equal columns with one pixel of gap on each side of a card; the width
// passes through float, so the columns come from that single-precision value. Example: 800 pixels
// and 14 cards give w of about 57.14; card 0 spans 1 to 56 and card 1 spans 58 to 113.
ColumnasTarjeta ColumnasDeTarjeta(int i, int n, int ancho) {
    if (n <= 0) return {};
    const double w = static_cast<double>(static_cast<float>(static_cast<double>(ancho) / n));
    return {RedondearAEntero(i * w + 1), RedondearAEntero((i + 1) * w - 1)};
}

QString TextoHoraTarjeta(double hora) {
    if (std::isnan(hora)) hora = 0;
    hora = std::clamp(hora, 0.0, 24.0);
    // Unlike TextoHoraInfo, the minute count wraps: 23.995 h gives 1439.7 + 0.5, floored to 1440,
    // which becomes 00:00.
    const int minutos = static_cast<int>(std::floor(hora * 60 + 0.5)) % (24 * 60);
    return LineaTiempo::TextoHoraMinutos(minutos / 60, minutos % 60);
}

// Names not in the table come back unchanged.
QString TraducirNombreEvento(const QString& nombre) {
    for (const Traduccion& t : TRADUCCIONES)
        if (nombre == QStringView(t.nombre)) return modI18n::T(QString::fromLatin1(t.clave));
    return nombre;
}

// Text is shortened only when it is too wide and is one of three exact Spanish titles; any other
// text, a different translation included, comes back whole.
QString AbreviarNombreEvento(const QString& texto, int anchoTexto, int anchoMax) {
    if (anchoTexto <= anchoMax) return texto;
    if (texto == u"Inicio náutico") return QStringLiteral("Inicio náut.");
    if (texto == u"Fin náutico") return QStringLiteral("Fin náut.");
    if (texto == u"Hora dorada") return QStringLiteral("H. dorada");
    return texto;
}

// Only the four rise and set events get a colour bar; every other name gives none.
std::optional<ColorVB> ColorBarraEvento(const QString& nombre) {
    if (nombre == u"Salida sol") return ColorRGB(255, 215, 0);
    if (nombre == u"Puesta sol") return ColorRGB(255, 80, 30);
    if (nombre == u"Salida luna") return ColorRGB(180, 220, 240);
    if (nombre == u"Puesta luna") return ColorRGB(200, 160, 220);
    return std::nullopt;
}

int TarjetaEnPunto(const EstadoTarjetas& e, int button, double x, double y) {
    // Only a left-button press within the band's rows, 0 to AltoBandaTarjetas inclusive, counts.
    if (button != PictureBox::BotonIzquierdo || e.NumTarjetas <= 0) return -1;
    if (!(y >= 0 && y <= e.AltoBandaTarjetas)) return -1;  // also refuses NaN
    // The loop bound is the smallest of the count and the vector sizes, so a count larger than the
    // stored vectors never indexes past them. Points in the gaps between cards hit no card.
    const int n = std::min<int>({e.NumTarjetas, static_cast<int>(e.TarjetasXIni.size()),
                                 static_cast<int>(e.TarjetasXFin.size()),
                                 static_cast<int>(e.TarjetasHora.size())});
    for (int i = 0; i < n; ++i)
        if (e.TarjetasXIni[i] <= x && x <= e.TarjetasXFin[i]) return i;
    return -1;
}

std::optional<int> MinutoDeClicTarjeta(const EstadoTarjetas& estado, bool cerrando, int button,
                                       double x, double y, int minimo, int maximo) {
    // Clicks are ignored while closing.
    if (cerrando) return std::nullopt;
    const int i = TarjetaEnPunto(estado, button, x, y);
    if (i < 0) return std::nullopt;
    // The card's hour becomes minutes, rounded by RedondearPar, then clamped into the caller's
    // minimo..maximo; a NaN result falls back to minimo.
    double v = RedondearPar(estado.TarjetasHora[i] * 60);
    if (std::isnan(v)) v = minimo;
    return static_cast<int>(std::clamp(v, static_cast<double>(minimo), static_cast<double>(maximo)));
}

// ---------------------------------------------------------------- drawing

void DibujarTarjetaEvento(PictureBox& pic, const TarjetaEvento& t, int x1, int x2, int alto) {
    // Layout from the top of the card: title at row 2, the time in bold at row 16, detail lines at
    // rows 36 and 50.
    pic.FilledBox(x1, 0, x2, alto, t.ColorFondo);
    pic.SetForeColor(t.ColorTexto);

    pic.SetFontBold(false);
    pic.SetFontSize(TAMANO_TITULO);
    const QString titulo = TraducirNombreEvento(t.Nombre);
    // The title is measured in the title font just set and compared with the card width less 3
    // pixels of margin on each side.
    const int anchoTitulo = RedondearAEntero(pic.TextWidth(titulo));
    pic.DrawText(x1 + 3, 2, AbreviarNombreEvento(titulo, anchoTitulo, x2 - x1 - 6));

    pic.SetFontBold(true);
    pic.SetFontSize(TAMANO_HORA);
    pic.DrawText(x1 + 3, 16, TextoHoraTarjeta(t.Hora));

    pic.SetFontBold(false);
    pic.SetFontSize(TAMANO_TITULO);
    pic.DrawText(x1 + 3, 36, t.Linea1);
    if (!t.Linea2.isEmpty()) pic.DrawText(x1 + 3, 50, t.Linea2);

    // A white strip and then a coloured one inset by a pixel give the bar a one-pixel white border
    // near the card's bottom.
    if (const auto barra = ColorBarraEvento(t.Nombre)) {
        pic.FilledBox(x1 + 3, alto - 6, x2 - 3, alto - 2, BLANCO);
        pic.FilledBox(x1 + 4, alto - 5, x2 - 4, alto - 3, *barra);
    }

    // The card leaves the font at TAMANO_FINAL, not bold.
    pic.SetFontSize(TAMANO_FINAL);
}

void DibujarTarjetasEventos(PictureBox& pic, const modAstro::DatosDia& dia, double tz, int ancho,
                            int alto, EstadoTarjetas& estado) {
    const ListaTarjetas lista = ConstruirTarjetas(dia, tz);
    const int n = lista.Num;
    // Without cards only the count is cleared; the old vectors stay, but TarjetaEnPunto returns -1
    // for a count of 0.
    if (n == 0) {
        estado.NumTarjetas = 0;
        return;
    }
    estado.NumTarjetas = n;
    estado.AltoBandaTarjetas = alto;
    // Each vector is resized to n before filling, so the sizes match the count that TarjetaEnPunto
    // checks.
    estado.TarjetasNombre.assign(n, QString());
    estado.TarjetasXIni.assign(n, 0);
    estado.TarjetasXFin.assign(n, 0);
    estado.TarjetasHora.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        const TarjetaEvento& t = lista.Tarjetas[i];
        const ColumnasTarjeta c = ColumnasDeTarjeta(i, n, ancho);
        DibujarTarjetaEvento(pic, t, c.XIni, c.XFin, alto);
        estado.TarjetasNombre[i] = t.Nombre;
        estado.TarjetasXIni[i] = c.XIni;
        estado.TarjetasXFin[i] = c.XFin;
        estado.TarjetasHora[i] = t.Hora;
    }
}

}  // namespace TarjetasEvento
