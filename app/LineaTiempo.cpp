/*
 * Draws the timeline strip under the map and holds the pure rules it draws with. Geometry
 * functions map a local hour to a column and an altitude to a row, colour functions derive a sky
 * colour from the Sun's altitude, and text functions format the labels. DibujarLineaTiempo redraws
 * everything in a fixed order, each layer painted over the earlier ones: fill, event cards, sky,
 * grid, altitude labels, horizon, curves, hour labels, then the hour marker and its info box. Only
 * the card state passed in by the caller is written; the surface's pen and font settings are
 * changed along the way.
 */
#include "app/LineaTiempo.h"

#include <algorithm>
#include <cmath>

#include "platform/Numeros.h"
#include "platform/PictureBox.h"

namespace LineaTiempo {

namespace {

// Grid altitudes and the hours of the dotted vertical lines.
constexpr int ALTITUDES_REJILLA[] = {-90, -60, -30, 0, 30, 60, 90};
constexpr int HORAS_ETIQUETA[] = {2, 5, 8, 11, 14, 17, 20, 23};  // between the grid lines

constexpr ColorVB COLOR_REJILLA_ALTITUD = ColorRGB(200, 205, 215);
constexpr ColorVB COLOR_REJILLA_HORA = ColorRGB(190, 195, 205);
constexpr ColorVB COLOR_ETIQUETA_ALTITUD = ColorRGB(245, 245, 245);
constexpr ColorVB COLOR_HORIZONTE = ColorRGB(220, 220, 220);
constexpr ColorVB COLOR_ETIQUETA_HORA = ColorRGB(180, 185, 195);
constexpr ColorVB COLOR_FONDO_CAJA = ColorRGB(20, 24, 34);
constexpr ColorVB BLANCO = ColorRGB(255, 255, 255);

// The sky ramp's named colours.
constexpr ColorVB C0 = ColorRGB(8, 12, 28);
constexpr ColorVB C1 = ColorRGB(20, 32, 72);
constexpr ColorVB C2 = ColorRGB(45, 70, 120);
constexpr ColorVB C3 = ColorRGB(95, 115, 165);
constexpr ColorVB C4 = ColorRGB(220, 165, 110);
constexpr ColorVB C5 = ColorRGB(150, 185, 225);

constexpr double TAMANO_TEXTO = 8.25;  // points, regular: every text of the graph

// Shared by the Sun and Moon lines of the info box; "Sol  " and "Luna " are both five characters,
// so the numbers of the two lines start in the same column.
QString TextoAzAlt(const QString& prefijo, double az, double alt) {
    return prefijo + FormatoNumero(az, u"0.00") + QStringLiteral("°  ") +
           FormatoNumero(alt, u"0.00") + QStringLiteral("°");
}

}  // namespace

// ---------------------------------------------------------------- geometry

int YBottomGrafico(int alto) { return alto - ALTO_ETIQUETAS_HORA; }

// With ALTO_ETIQUETAS_HORA 18, Y_TOP_GRAFICO 76 and ALTO_MINIMO_GRAFICO 60 the test is alto - 18 -
// 76 >= 60, so 154 pixels is the smallest strip that gets a graph.
bool HayGrafico(int alto) {
    return YBottomGrafico(alto) - Y_TOP_GRAFICO >= ALTO_MINIMO_GRAFICO;
}

// NaN is treated as midnight before the clamp, since std::clamp would pass NaN through. Example:
// hora 6 in 800 pixels gives 6 / 24 × 800 = 200.
int HoraAPixelX(double hora, int ancho) {
    if (std::isnan(hora)) hora = 0;
    hora = std::clamp(hora, 0.0, 24.0);
    return RedondearAEntero(hora / 24.0 * ancho);
}

// Example with yTop 76 and yBottom 136: altitude 0 gives 90 / 180 × 60 = 30, row 106; altitude 30
// gives 60 / 180 × 60 = 20, row 96. The height is taken in double before the product.
int AltitudAPixelY(double alt, int yTop, int yBottom) {
    if (std::isnan(alt)) alt = 0;
    alt = std::clamp(alt, -90.0, 90.0);
    return RedondearAEntero((90.0 - alt) / 180.0 * (static_cast<double>(yBottom) - yTop)) + yTop;
}

// Example with ancho 800: a marker at 700 would put the box at 706, whose right edge 881 passes
// 800, so it goes to 700 - 175 - 6 = 519. The left placement is not checked against column 0.
int XCajaInfo(int xh, int ancho) {
    int bx = xh + SEPARACION_CAJA_INFO;
    if (bx + ANCHO_CAJA_INFO > ancho) bx = xh - ANCHO_CAJA_INFO - SEPARACION_CAJA_INFO;
    return bx;
}

// ---------------------------------------------------------------- colours

ColorVB MezclarColor(ColorVB c1, ColorVB c2, double t) {
    // NaN counts as 0 and so gives c1 unchanged.
    if (std::isnan(t)) t = 0;
    t = std::clamp(t, 0.0, 1.0);
    // Each channel moves by the same fraction; for t 0.5 between 10 and 21 the value 15.5 rounds
    // to 16 under the default rounding mode.
    auto canal = [t](int a, int b) {
        return static_cast<int>(std::nearbyint(a + (b - a) * t));
    };
    return ColorRGB(canal(RojoDe(c1), RojoDe(c2)), canal(VerdeDe(c1), VerdeDe(c2)),
                    canal(AzulDe(c1), AzulDe(c2)));
}

// The bands join: at -18, -12, -6 and 0 each ramp starts on the colour the ramp below it reaches,
// so alt -15 is halfway from C0 to C1. A NaN altitude fails every test and gives C5.
ColorVB ColorCieloPorAltitud(double alt) {
    if (alt < -18) return C0;
    if (alt < -12) return MezclarColor(C0, C1, (alt + 18) / 6);
    if (alt < -6) return MezclarColor(C1, C2, (alt + 12) / 6);
    if (alt < 0) return MezclarColor(C2, C3, (alt + 6) / 6);
    if (alt < 6) {
        // The low Sun: most of the way to the warm glow, brightest at +3 degrees.
        const double t = alt / 6;
        // At alt 3, t is 0.5: m lies 35 % of the way from C3 to C4, and the second mix pulls it a
        // further 40 % toward C4; at t 0 or 1 the second weight is 0.
        const ColorVB m = MezclarColor(C3, C4, 0.7 * t);
        return MezclarColor(m, C4, 0.4 * (1 - 2 * std::abs(t - 0.5)));
    }
    if (alt < 20) return MezclarColor(C4, C5, (alt - 6) / 14);
    return C5;
}

// Example: f 2.5 averages samples 2 and 3. At the last index i and j are both that index and frac
// is 0, so nothing is read past the array.
double InterpolarCurva(const std::array<double, modAstroEstado::MUESTRAS_CURVA>& curva, double f) {
    constexpr int ULTIMA = modAstroEstado::MUESTRAS_CURVA - 1;
    if (std::isnan(f)) f = 0;
    f = std::clamp(f, 0.0, static_cast<double>(ULTIMA));
    const int i = static_cast<int>(std::floor(f));
    const int j = std::min(i + 1, ULTIMA);
    const double frac = f - i;
    return (1 - frac) * curva[i] + frac * curva[j];
}

// ---------------------------------------------------------------- texts

QString TextoEtiquetaAltitud(int alt) { return QString::number(alt) + QStringLiteral("°"); }

QString TextoHoraMinutos(int horas, int minutos) {
    return FormatoNumeroPunto(horas, u"00") + QLatin1Char(':') + FormatoNumeroPunto(minutos, u"00");
}

QString TextoEtiquetaHora(int hora) { return TextoHoraMinutos(hora, 0); }

// Example: 13.999 h is 13 h and 59.94 minutes, which with the +0.5 floors to 60 and carries to
// 14:00; exactly 24 gives 24:00, since nothing wraps.
QString TextoHoraInfo(double hora) {
    if (std::isnan(hora)) hora = 0;
    hora = std::clamp(hora, 0.0, 24.0);
    int horas = static_cast<int>(std::floor(hora));
    int minutos = static_cast<int>(std::floor((hora - horas) * 60 + 0.5));
    if (minutos >= 60) {  // 59.5 minutes and more carry into the hour
        minutos -= 60;
        ++horas;
    }
    return TextoHoraMinutos(horas, minutos);
}

QString TextoSolInfo(double az, double alt) { return TextoAzAlt(QStringLiteral("Sol  "), az, alt); }

QString TextoLunaInfo(double az, double alt) {
    return TextoAzAlt(QStringLiteral("Luna "), az, alt);
}

// ---------------------------------------------------------------- drawing

void DibujarFondoCieloTimeline(PictureBox& pic, const modAstroEstado::CurvasDia& curvas, int ancho,
                               int yTop, int yBottom) {
    // Without valid curves the graph keeps the strip's plain fill colour.
    if (!curvas.CurvasValidas || ancho <= 0) return;
    constexpr double ULTIMA = modAstroEstado::MUESTRAS_CURVA - 1;
    // Each fill covers columns x and x + 1, halving the number of fills. Column x reads the curve
    // at sample index x / ancho × (samples - 1), so column 0 reads the first sample and the right
    // edge nears the last.
    for (int x = 0; x <= ancho - 1; x += 2) {
        const double alt = InterpolarCurva(curvas.CurvaSolAlt, static_cast<double>(x) / ancho * ULTIMA);
        pic.FilledBox(x, yTop, x + 1, yBottom, ColorCieloPorAltitud(alt));
    }
}

// Sample i sits at column i / n × ancho, so the last sample lands one step short of the right
// edge, which the flat closing segment covers. The surface's draw width is saved and put back so
// later lines keep their width.
void DibujarCurvaAltitud(PictureBox& pic, const double* alts, int n, ColorVB color, int ancho,
                         int yTop, int yBottom) {
    if (alts == nullptr || n <= 0) return;
    const int anchoAnterior = pic.DrawWidth();
    pic.SetDrawWidth(2);
    int xPrev = 0;
    int yPrev = AltitudAPixelY(alts[0], yTop, yBottom);
    for (int i = 1; i < n; ++i) {
        const int x = RedondearAEntero(static_cast<double>(i) / n * ancho);
        const int y = AltitudAPixelY(alts[i], yTop, yBottom);
        pic.Line(xPrev, yPrev, x, y, color);
        xPrev = x;
        yPrev = y;
    }
    pic.Line(xPrev, yPrev, ancho, yPrev, color);  // the last sample holds to the right edge
    pic.SetDrawWidth(anchoAnterior);
}

namespace {

// Dotted lines for the seven altitudes and for every third hour from 0 to 24, nine columns; the
// style is set back to solid at the end, so the horizon and curves drawn later are solid.
void DibujarRejilla(PictureBox& pic, int ancho, int yTop, int yBottom) {
    pic.SetDrawStyle(PictureBox::EstiloLinea::Punteado);
    for (int a : ALTITUDES_REJILLA) {
        const int y = AltitudAPixelY(a, yTop, yBottom);
        pic.Line(0, y, ancho, y, COLOR_REJILLA_ALTITUD);
    }
    for (int h = 0; h <= 24; h += 3) {
        const int x = HoraAPixelX(h, ancho);
        pic.Line(x, yTop, x, yBottom, COLOR_REJILLA_HORA);
    }
    pic.SetDrawStyle(PictureBox::EstiloLinea::Solido);
}

void DibujarTexto(PictureBox& pic, double x, double y, const QString& texto, ColorVB color) {
    pic.SetForeColor(color);
    pic.DrawText(x, y, texto);
}

void DibujarCajaInfo(PictureBox& pic, const modAstro::DatosDia& dia, double hora, int xh,
                     int ancho, const ColoresCurvas& colores) {
    // The box top sits SEPARACION_CAJA_INFO below the graph top whatever the marker's hour.
    const int bx = XCajaInfo(xh, ancho);
    const int by = Y_TOP_GRAFICO + SEPARACION_CAJA_INFO;
    // A filled box first, then an outline drawn with transparent fill so it does not paint over
    // the dark fill; the previous fill style is then restored.
    pic.FilledBox(bx, by, bx + ANCHO_CAJA_INFO, by + ALTO_CAJA_INFO, COLOR_FONDO_CAJA);
    const auto rellenoAnterior = pic.FillStyle();
    pic.SetFillStyle(PictureBox::EstiloRelleno::Transparente);
    pic.Box(bx, by, bx + ANCHO_CAJA_INFO, by + ALTO_CAJA_INFO, BLANCO);
    pic.SetFillStyle(rellenoAnterior);

    const double x = bx + 5;
    // Line spacing follows the current font's text height, which DibujarLineaTiempo sets to 8.25
    // points before the graph.
    const double renglon = pic.TextHeight();
    DibujarTexto(pic, x, by + 3, TextoHoraInfo(hora), BLANCO);
    DibujarTexto(pic, x, by + 3 + renglon, TextoSolInfo(dia.SolAz, dia.SolAlt), colores.Sol);
    DibujarTexto(pic, x, by + 3 + 2 * renglon, TextoLunaInfo(dia.LunaAz, dia.LunaAlt),
                 colores.Luna);
}

}  // namespace

void DibujarLineaTiempo(PictureBox& pic, const modAstro::DatosDia& dia, double tz, double hora,
                        const modAstroEstado::CurvasDia& curvas, const ColoresCurvas& colores,
                        TarjetasEvento::EstadoTarjetas& tarjetas) {
    const int ancho = pic.ScaleWidth();
    const int alto = pic.ScaleHeight();
    if (ancho <= 0 || alto <= 0) {
        tarjetas.NumTarjetas = 0;  // nothing drawn, nothing to click
        return;
    }

    // Cls and then a full fill, so nothing of the previous redraw is left under the cards.
    pic.Cls();
    pic.FilledBox(0, 0, ancho, alto, COLOR_FONDO_TIMELINE);
    // The cards take rows 0 to ALTO_BANDA_TARJETAS and record their columns in tarjetas, even when
    // the strip later proves too low for the graph.
    TarjetasEvento::DibujarTarjetasEventos(pic, dia, tz, ancho, ALTO_BANDA_TARJETAS, tarjetas);
    // The cards leave this font; set it also when there was no card to draw.
    pic.SetFontBold(false);
    pic.SetFontSize(TAMANO_TEXTO);

    // A strip this low keeps only the fill and the cards.
    if (!HayGrafico(alto)) return;
    const int yTop = Y_TOP_GRAFICO;
    const int yBottom = YBottomGrafico(alto);

    // Sky first, then the grid and its labels over it, then the horizon and the curves, so the
    // curves stay visible above the dotted lines.
    DibujarFondoCieloTimeline(pic, curvas, ancho, yTop, yBottom);
    DibujarRejilla(pic, ancho, yTop, yBottom);
    for (int a : ALTITUDES_REJILLA)
        DibujarTexto(pic, 2, AltitudAPixelY(a, yTop, yBottom) - 6, TextoEtiquetaAltitud(a),
                     COLOR_ETIQUETA_ALTITUD);

    const int y0 = AltitudAPixelY(0, yTop, yBottom);
    pic.Line(0, y0, ancho, y0, COLOR_HORIZONTE);
    // Fixed text, also when the times use the real horizon.
    DibujarTexto(pic, ancho - 110, y0 - 14, QStringLiteral("Horizonte: +0,00°"), COLOR_HORIZONTE);

    if (curvas.CurvasValidas) {
        DibujarCurvaAltitud(pic, curvas.CurvaSolAlt.data(), modAstroEstado::MUESTRAS_CURVA,
                            colores.Sol, ancho, yTop, yBottom);
        DibujarCurvaAltitud(pic, curvas.CurvaLunaAlt.data(), modAstroEstado::MUESTRAS_CURVA,
                            colores.Luna, ancho, yTop, yBottom);
    }

    // Each label starts 14 pixels left of its hour's column, in the rows under the graph.
    for (int h : HORAS_ETIQUETA)
        DibujarTexto(pic, HoraAPixelX(h, ancho) - 14, yBottom + 2, TextoEtiquetaHora(h),
                     COLOR_ETIQUETA_HORA);

    // Marker and info box come last so they lie over the curves; HoraAPixelX clamps hora, so a
    // value outside 0..24 puts the marker at an edge.
    const int xh = HoraAPixelX(hora, ancho);
    pic.Line(xh, yTop, xh, yBottom, BLANCO);
    DibujarCajaInfo(pic, dia, hora, xh, ancho, colores);
}

}  // namespace LineaTiempo
