// The Moon-phase disc: which part of each pixel row of a disc is lit for a phase of the
// lunation, and the disc drawn on a picture. The lit part lies between the limb and the
// terminator half-ellipse, drawn as one line per row over a dark body. The main window's panel
// and the planners' pictures (phases of a month, the events calendar) draw their Moons here;
// the object window's sketch draws its own Moon with the same terminator (TramoIluminado).
#pragma once

#include <utility>
#include <vector>

class PictureBox;

namespace DiscoLunar {

// ---------------------------------------------------------------- constants

inline constexpr int COLOR_CUERPO = 45 + 256 * 45 + 65536 * 60;      // dark body
inline constexpr int COLOR_CONTORNO = 120 + 256 * 120 + 65536 * 130; // outline of the body
inline constexpr int COLOR_ILUMINADO = 245 + 256 * 240 + 65536 * 215;// lit rows
inline constexpr int COLOR_BORDE = 180 + 256 * 180 + 65536 * 190;    // final rim
inline constexpr int COLOR_FONDO_PANEL = 64 + 256 * 64 + 65536 * 64; // panel background

// ---------------------------------------------------------------- records

// One lit row: from x1 to x2 (absolute units of the picture) at row y.
struct TramoLuna {
    int y;
    float x1, x2;
};

// Centre and radius of the disc in a picture of w × h pixels; none drawn at 4 or less.
struct GeometriaDisco {
    bool dibujar;
    float cx, cy, r;
};

// ---------------------------------------------------------------- procedures

// The lit span of a row whose half-width is w, as offsets from the centre: waxing from the
// terminator at -w·k to the right limb, waning from the left limb to the terminator at w·k.
// k runs from -1 (nothing lit) through 0 (half) to 1 (the whole row).
std::pair<double, double> TramoIluminado(double w, double k, bool creciente);

// The lit rows of a disc centred on (cx, cy) with radius r for a phase (0 new, 0.25 first
// quarter, 0.5 full, 0.75 last quarter; only the fractional part counts). Rows whose lit span
// is 0.6 units or less are left out; a new Moon has none.
std::vector<TramoLuna> TramosLuna(float cx, float cy, float r, double phase);

// The panel picture's disc: centre (w/2 - 0.5, h/2 - 0.5), radius (min(w, h) - 4) / 2.
GeometriaDisco GeometriaPanel(int w, int h);

// The Moon with its phase as a disc of radius r centred on (cx, cy) in the picture's units,
// over what the picture shows (it neither clears nor refreshes it); the picture's fill style
// and fill colour are given back.
void DibujarLunaEn(PictureBox& pic, float cx, float cy, float r, double phase);

}  // namespace DiscoLunar
