// Where the main window's frames and drawing surfaces go for a client area, in twips
// (1/1440 inch; 15 twips per pixel here): the side panel on the right, the map top left,
// the 24-hour timeline and the scrub bar under it.
#pragma once

namespace DisposicionMain {

// ---------------------------------------------------------------- constants

inline constexpr double TWIPS_POR_PIXEL = 15.0;
inline constexpr double CLIENTE_MIN_ANCHO = 8000;  // twips; smaller areas are not laid out
inline constexpr double CLIENTE_MIN_ALTO = 3000;
inline constexpr double SEPARACION = 60;           // map column to side panel
inline constexpr double MAPA_MIN = 200;            // map width and height
inline constexpr double ALTO_TIMELINE = 3090;
inline constexpr double ALTO_SCRUB = 293;
inline constexpr double ANCHO_PANEL = 4695;        // design width of both frames
inline constexpr double ALTO_FRAME_GENERAL = 2880; // design height of the upper frame

// ---------------------------------------------------------------- records

struct Rect {
    double left = 0, top = 0, width = 0, height = 0;  // twips
    bool operator==(const Rect&) const = default;
};

struct Disposicion {
    bool marcos = false;      // place frameGeneral and Frame1
    bool superficies = false; // place picMap, picTimeline, picScrub and refresh
    Rect frameGeneral, frame1, picMap, picTimeline, picScrub;
};

// ---------------------------------------------------------------- procedures

// The layout of a client area of the given size with the frames' current widths and the
// upper frame's height (twips).
Disposicion CalcularDisposicion(double clienteAncho, double clienteAlto, double anchoFrame1,
                                double anchoFrameGeneral, double altoFrameGeneral);

// The window's first size in pixels: its design size (1280 x 860) within the screen's
// available area, so a laptop screen shows the whole window; a side of 0 or less is not a limit.
struct TamanoPx {
    int ancho = 0, alto = 0;
    bool operator==(const TamanoPx&) const = default;
};
inline constexpr TamanoPx TAMANO_INICIAL_PX{1280, 860};
TamanoPx TamanoInicial(TamanoPx disponible);

// The client area's minimum height, pixels: the whole side panel (`altoPanel`) when the screen
// has room for it (`altoQueCabe`), else that room, the panel then scrolling; never below
// `altoMinimo` (the upper frame and a scrolling lower one), nor below what the layout needs to
// place the frames and the map column.
int AltoMinimoCliente(int altoPanel, int altoQueCabe, int altoMinimo);

// Twips to whole pixels (nearest, halves to even) and back.
int TwipsAPixeles(double twips);
double PixelesATwips(int pixeles);

}  // namespace DisposicionMain
