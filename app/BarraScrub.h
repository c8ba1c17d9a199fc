// BarraScrub: the thin bar under the timeline that paints the local day (00:00 at the left edge,
// 24:00 at the right) in the colours of the Sun's altitude, marks the program's minute with a white
// line and a label "<<07:45>>", and lets the left button drag the hour.
//
// Life of the pixel buffer (EstadoScrub, owned by the caller): empty at start; the panel refresh
// marks it dirty when it recomputes the day curves; DibujarScrub rebuilds it when it is dirty or the
// bar's size changed, and otherwise only paints it, then draws the marker and the label over it.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/modAstroEstado.h"
#include "platform/Color.h"

class PictureBox;

namespace BarraScrub {

inline constexpr int MINUTOS_DIA = 1440;

// State of the bar kept between repaints.
struct EstadoScrub {
    std::vector<std::uint32_t> BufferScrub;  // 0xAARRGGBB, row by row from the top, alpha 255
    int BufferScrubAncho = 0;                // size the buffer was built for, pixels
    int BufferScrubAlto = 0;
    bool BufferScrubSucio = false;  // set by the panel refresh when the day curves were recomputed
    bool ArrastrandoScrub = false;  // a left-button drag on the bar is in progress
};

// ---------------------------------------------------------------- rules

// Bar colour of a Sun altitude in degrees, R + 256 G + 65536 B: night, the three twilights, the
// golden light below +6 and day above.
ColorVB ColorScrubPorAltitud(double alt);

// The opaque 0xAARRGGBB pixel of a colour R + 256 G + 65536 B.
std::uint32_t PixelARGB(ColorVB c);

// True when the buffer must be rebuilt for a bar of ancho × alto pixels.
bool NecesitaReconstruir(const EstadoScrub& estado, int ancho, int alto);

// Rebuilds the buffer for ancho × alto pixels from the Sun's day curve and clears the dirty flag;
// column x takes the curve at sample x × 143.9 / ancho.
void ReconstruirBufferScrub(EstadoScrub& estado,
                            const std::array<double, modAstroEstado::MUESTRAS_CURVA>& curvaSolAlt,
                            int ancho, int alto);

// Column of the minute marker: (ancho × minutos) \ 1440, minutos kept within 0..1440.
int XMarcadorScrub(int minutos, int ancho);

// The label "<<hh:mm>>" of a minute of the day (1440 reads "<<24:00>>").
QString TextoEtiquetaScrub(int minutos);

// Left column of a label anchoTexto wide centred on the marker xm, kept inside the bar.
int XEtiquetaScrub(int xm, int anchoTexto, int ancho);

// The slider minute of a pointer column x on a bar ancho pixels wide: round(x × 1440 / ancho),
// halves to even, within 0..1440 (a pointer left or right of the bar gives 0 or 1440).
int MinutoEnX(double x, int ancho);

// ---------------------------------------------------------------- mouse
// button / buttons are Qt::MouseButton bits (left 1, right 2, middle 4). A bar without width
// ignores the mouse. A returned minute is what the hour slider must be set to.

// Press (the button that was pressed): a left press starts the drag and gives the minute.
std::optional<int> ScrubMouseDown(EstadoScrub& estado, int button, double x, int ancho);

// Move (the buttons held): while dragging with the left button held, the minute under the pointer.
std::optional<int> ScrubMouseMove(EstadoScrub& estado, int buttons, double x, int ancho);

// Release (any button): ends the drag. True when the caller must then run the full panel refresh
// and the map repaint (always, unless the bar has no width).
bool ScrubMouseUp(EstadoScrub& estado, int ancho);

// ---------------------------------------------------------------- drawing

// Draws the bar for the slider's minutos: the buffer (rebuilt when needed), the white marker and
// the label, then shows the surface at once. Nothing without valid curves or on a bar without
// width or height (it keeps what it showed).
void DibujarScrub(PictureBox& pic, EstadoScrub& estado, const modAstroEstado::CurvasDia& curvas,
                  int minutos);

}  // namespace BarraScrub
