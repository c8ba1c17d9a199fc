// LineaTiempo: the 24-hour timeline under the map.
//
// From top to bottom the strip shows the band of event cards (TarjetasEvento), then a graph of the
// local day: the sky colour of each moment from the Sun's altitude, a dotted altitude and hour grid,
// the altitude curves of the Sun and the Moon, the horizon, hour labels, and the marker of the
// program's hour with a box of the Sun's and the Moon's azimuth and altitude. The width of the strip
// always stands for the local day from 00:00 to 24:00.
//
// The geometry and colour rules are plain functions; DibujarLineaTiempo only draws with them. The
// strip keeps no state of its own besides the card positions the caller keeps for the click.
#pragma once

#include <QString>
#include <array>

#include "app/TarjetasEvento.h"
#include "engine/modAstro.h"
#include "engine/modAstroEstado.h"
#include "platform/Color.h"

class PictureBox;

namespace LineaTiempo {

// ---------------------------------------------------------------- geometry, pixels

inline constexpr int ALTO_BANDA_TARJETAS = 70;  // card band: rows 0 to 70
inline constexpr int Y_TOP_GRAFICO = 76;        // top of the graph
inline constexpr int ALTO_ETIQUETAS_HORA = 18;  // rows under the graph for the hour labels
inline constexpr int ALTO_MINIMO_GRAFICO = 60;  // a lower graph is not drawn
inline constexpr int ANCHO_CAJA_INFO = 175;     // info box beside the hour marker
inline constexpr int ALTO_CAJA_INFO = 64;
inline constexpr int SEPARACION_CAJA_INFO = 6;  // between the marker and the box, and below yTop

// Fill of the whole strip, (38, 42, 56).
inline constexpr ColorVB COLOR_FONDO_TIMELINE = ColorRGB(38, 42, 56);

// Bottom row of the graph for a strip alto pixels high.
int YBottomGrafico(int alto);

// True when a strip alto pixels high has room for the graph (154 pixels and more).
bool HayGrafico(int alto);

// Column of local hour hora (0 to 24, clamped) in a strip ancho pixels wide:
// round(hora / 24 × ancho), halves to even.
int HoraAPixelX(double hora, int ancho);

// Row of an altitude in degrees (clamped to ±90): +90 at yTop, -90 at yBottom, the horizon
// halfway; round((90 - alt) / 180 × (yBottom - yTop)) + yTop, halves to even.
int AltitudAPixelY(double alt, int yTop, int yBottom);

// Left column of the info box of a marker at column xh: right of the marker when the box fits
// within ancho, else left of it.
int XCajaInfo(int xh, int ancho);

// ---------------------------------------------------------------- colours

// The colour a fraction t (clamped to 0..1) of the way from c1 to c2, channel by channel,
// halves to even.
ColorVB MezclarColor(ColorVB c1, ColorVB c2, double t);

// Sky colour of the graph's background for a Sun altitude in degrees: night blue below -18,
// through the twilights to a warm glow under +6, then day blue from +20.
ColorVB ColorCieloPorAltitud(double alt);

// Sun altitude, degrees, at a fractional sample index f of a day curve: linear between the
// samples floor(f) and floor(f) + 1, both kept within 0..143.
double InterpolarCurva(const std::array<double, modAstroEstado::MUESTRAS_CURVA>& curva, double f);

// ---------------------------------------------------------------- texts

// "hh:mm" with two digits each (no wrapping: 24 and 0 give "24:00").
QString TextoHoraMinutos(int horas, int minutos);

// Label of a grid altitude: "-30°", "0°", "90°".
QString TextoEtiquetaAltitud(int alt);

// Label of an hour of the time axis: "02:00".
QString TextoEtiquetaHora(int hora);

// First line of the info box: the local time "hh:mm" of hora (hours); 24 gives "24:00".
QString TextoHoraInfo(double hora);

// Second and third lines of the info box: "Sol  az°  alt°" and "Luna az°  alt°", the numbers with
// two decimals and the user's decimal separator.
QString TextoSolInfo(double az, double alt);
QString TextoLunaInfo(double az, double alt);

// ---------------------------------------------------------------- drawing

// Colours of the two curves, R + 256 G + 65536 B (the settings' ColorCurvaSol, ColorCurvaLuna).
struct ColoresCurvas {
    ColorVB Sol = 0;
    ColorVB Luna = 0;
};

// Paints the sky background of the graph in two-pixel columns from the Sun's day curve; nothing
// without valid curves.
void DibujarFondoCieloTimeline(PictureBox& pic, const modAstroEstado::CurvasDia& curvas, int ancho,
                               int yTop, int yBottom);

// One altitude curve of n samples (degrees, sample i at i / n of the width), two pixels wide, with
// a flat end to the right edge.
void DibujarCurvaAltitud(PictureBox& pic, const double* alts, int n, ColorVB color, int ancho,
                         int yTop, int yBottom);

// Redraws the whole strip: fill, cards (remembered in tarjetas for the click), and, when the
// surface is high enough, the graph with the hour marker at hora (local hours, 0 to 24) and its
// info box. tz is the UTC offset in hours east, for the cards. A surface without width or height
// draws nothing and leaves no card to click.
void DibujarLineaTiempo(PictureBox& pic, const modAstro::DatosDia& dia, double tz, double hora,
                        const modAstroEstado::CurvasDia& curvas, const ColoresCurvas& colores,
                        TarjetasEvento::EstadoTarjetas& tarjetas);

}  // namespace LineaTiempo
