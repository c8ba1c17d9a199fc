/*
 * Paints a day bar coloured by the Sun's altitude and turns pointer positions on it into minutes
 * of the day. A piecewise ramp maps altitude to colour, and each column's colour fills a cached
 * pixel buffer kept in EstadoScrub. DibujarScrub rebuilds that buffer only when it is dirty or the
 * bar changed size, paints it, then draws the marker and label over it. The mouse handlers share
 * the drag flag: a left press sets it, moves report minutes only while it is set, and a release
 * clears it.
 */
#include "app/BarraScrub.h"

#include <algorithm>
#include <cmath>

#include "app/LineaTiempo.h"
#include "services/modGDIPlus.h"
#include "platform/Numeros.h"
#include "platform/PictureBox.h"

namespace BarraScrub {

namespace {

constexpr ColorVB BLANCO = ColorRGB(255, 255, 255);
constexpr double TAMANO_ETIQUETA = 7;  // points
constexpr double MUESTRA_FINAL = 143.9;  // the bar spans samples 0 to 143.9

// Channels of the ramp, each rounded half to even.
ColorVB Canales(double r, double g, double b) {
    return ColorRGB(static_cast<int>(std::nearbyint(r)), static_cast<int>(std::nearbyint(g)),
                    static_cast<int>(std::nearbyint(b)));
}

// Minutes outside 0..1440 are pinned to the ends, so the marker and label stay within the day.
int MinutosAcotados(int minutos) { return std::clamp(minutos, 0, MINUTOS_DIA); }

}  // namespace

// ---------------------------------------------------------------- rules

ColorVB ColorScrubPorAltitud(double alt) {
    if (alt >= 6) return ColorRGB(100, 160, 230);
    if (alt >= 0) {
        // Example: alt = 3 gives t = 0.5 and the colour (160, 130, 125); neighbouring bands meet
        // at their edges, so alt = 0 gives (220, 100, 20) from both sides.
        const double t = alt / 6;
        return Canales(220 - 120 * t, 100 + 60 * t, 20 + 210 * t);
    }
    if (alt >= -6) {
        const double t = (alt + 6) / 6;
        return Canales(80 + 140 * t, 30 + 70 * t, 10 + 10 * t);
    }
    if (alt >= -12) {
        const double t = (alt + 12) / 6;
        return Canales(40 + 40 * t, 15 + 15 * t, 30 + 40 * t);
    }
    if (alt >= -18) {
        const double t = (alt + 18) / 6;
        return Canales(13 + 27 * t, 8 + 7 * t, 26 + 30 * t);
    }
    return ColorRGB(13, 8, 26);
}

std::uint32_t PixelARGB(ColorVB c) {
    return 0xFF000000u | (static_cast<std::uint32_t>(RojoDe(c)) << 16) |
           (static_cast<std::uint32_t>(VerdeDe(c)) << 8) | static_cast<std::uint32_t>(AzulDe(c));
}

bool NecesitaReconstruir(const EstadoScrub& e, int ancho, int alto) {
    return e.BufferScrubSucio || ancho != e.BufferScrubAncho || alto != e.BufferScrubAlto;
}

void ReconstruirBufferScrub(EstadoScrub& e,
                            const std::array<double, modAstroEstado::MUESTRAS_CURVA>& curvaSolAlt,
                            int ancho, int alto) {
    ancho = std::max(ancho, 0);
    alto = std::max(alto, 0);
    // Resized and zero-filled in one step; the product is taken in size_t so a large bar does not
    // overflow int.
    e.BufferScrub.assign(static_cast<std::size_t>(ancho) * static_cast<std::size_t>(alto), 0u);
    e.BufferScrubAncho = ancho;
    e.BufferScrubAlto = alto;
    for (int x = 0; x < ancho; ++x) {
        const double alt =
            LineaTiempo::InterpolarCurva(curvaSolAlt, x * MUESTRA_FINAL / ancho);
        const std::uint32_t pixel = PixelARGB(ColorScrubPorAltitud(alt));
        for (int y = 0; y < alto; ++y)
            e.BufferScrub[static_cast<std::size_t>(y) * ancho + x] = pixel;
    }
    e.BufferScrubSucio = false;
}

int XMarcadorScrub(int minutos, int ancho) {
    // Example: ancho 720 and minute 465 give 334800 / 1440 = 232.5, truncated to 232; the long
    // long product keeps wide bars from overflowing int.
    return static_cast<int>(static_cast<long long>(ancho) * MinutosAcotados(minutos) / MINUTOS_DIA);
}

QString TextoEtiquetaScrub(int minutos) {
    const int m = MinutosAcotados(minutos);
    return QStringLiteral("<<") + LineaTiempo::TextoHoraMinutos(m / 60, m % 60) +
           QStringLiteral(">>");
}

int XEtiquetaScrub(int xm, int anchoTexto, int ancho) {
    int lx = xm - anchoTexto / 2;
    if (lx < 0) lx = 0;
    // Example: marker 715, label 40 wide, bar 720: column 695 is pulled back to 680 so the label
    // ends at the right edge.
    if (lx > ancho - anchoTexto) lx = ancho - anchoTexto;
    return lx;
}

int MinutoEnX(double x, int ancho) {
    if (ancho <= 0 || std::isnan(x)) return 0;
    // Example: x = 0.25 on a 720-pixel bar gives 0.5, rounded to 0; x = 900 is clamped to 1440.
    const double v = std::clamp(x * MINUTOS_DIA / ancho, 0.0, static_cast<double>(MINUTOS_DIA));
    return static_cast<int>(std::nearbyint(v));
}

// ---------------------------------------------------------------- mouse

std::optional<int> ScrubMouseDown(EstadoScrub& e, int button, double x, int ancho) {
    if ((button & PictureBox::BotonIzquierdo) == 0 || ancho <= 0 || std::isnan(x))
        return std::nullopt;
    e.ArrastrandoScrub = true;
    return MinutoEnX(x, ancho);
}

std::optional<int> ScrubMouseMove(EstadoScrub& e, int buttons, double x, int ancho) {
    if (!e.ArrastrandoScrub || (buttons & PictureBox::BotonIzquierdo) == 0 || ancho <= 0 ||
        std::isnan(x))
        return std::nullopt;
    return MinutoEnX(x, ancho);
}

bool ScrubMouseUp(EstadoScrub& e, int ancho) {
    // Cleared on any release and at any width, so a move without a new press reports nothing.
    e.ArrastrandoScrub = false;
    return ancho > 0;
}

// ---------------------------------------------------------------- drawing

void DibujarScrub(PictureBox& pic, EstadoScrub& e, const modAstroEstado::CurvasDia& curvas,
                  int minutos) {
    if (!curvas.CurvasValidas) return;
    const int ancho = pic.ScaleWidth();
    const int alto = pic.ScaleHeight();
    if (ancho <= 0 || alto <= 0) return;

    if (NecesitaReconstruir(e, ancho, alto))
        ReconstruirBufferScrub(e, curvas.CurvaSolAlt, ancho, alto);
    // The buffer is painted first so the marker and label drawn next land on top of it.
    modGDIPlus::DibujarRGBAEnHDC(pic, ancho, alto, e.BufferScrub);

    const int m = MinutosAcotados(minutos);
    const int xm = XMarcadorScrub(m, ancho);
    pic.Line(xm, 0, xm, alto - 1, BLANCO);

    pic.SetFontSize(TAMANO_ETIQUETA);
    pic.SetFontBold(true);
    pic.SetForeColor(BLANCO);
    const QString texto = TextoEtiquetaScrub(m);
    const int anchoTexto = RedondearAEntero(pic.TextWidth(texto));
    pic.DrawText(XEtiquetaScrub(xm, anchoTexto, ancho), 2, texto);
    pic.SetFontBold(false);

    pic.repaint();  // show the new bar at once, not at the next event-loop turn
}

}  // namespace BarraScrub
