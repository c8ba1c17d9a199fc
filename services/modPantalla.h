// Windows on screens of every size. A window opens at its usual size when the screen has room
// for it and at the room there is otherwise; content that cannot shrink any further scrolls, so
// every control can still be reached on a 1024 x 600 netbook.
//
// A window with a layout hands it to EnvolverEnDesplazable once its controls are built, and
// opens through AjustarAPantalla (a window of a fixed size takes CabeEnPantalla of that size).
#pragma once

#include <QSize>

class QScrollArea;
class QWidget;

namespace modPantalla {

// ---------------------------------------------------------------- constants

// What a window manager's frame adds around a client area (borders; title bar and borders),
// pixels, until a frame on the screen can be measured.
inline constexpr QSize MARCO_PX{16, 40};

// ---------------------------------------------------------------- procedures

// The client size a window gets from a screen whose available area is `disponible`: each side
// of `deseado` no larger than the available side less the frame. A side of `disponible` of 0 or
// less is no limit (no screen known).
QSize TamanoQueCabe(QSize deseado, QSize disponible, QSize marco = MARCO_PX);

// The available area (without panels and docks) of the screen the widget is on, or of the
// primary screen; an empty size when there is no screen.
QSize AreaDisponible(const QWidget* w = nullptr);
// The frame around the window: measured on it once it is shown, else on another shown window,
// else MARCO_PX.
QSize Marco(const QWidget* ventana = nullptr);
// What a window of this widget can have as its client area: AreaDisponible less Marco (an
// empty size when there is no screen).
QSize AreaCliente(const QWidget* w);
// TamanoQueCabe on the screen of the widget, with its window's frame.
QSize CabeEnPantalla(QSize deseado, const QWidget* w);
// For tests: the available area and the frame every window sees (an empty area: the real
// screens and frames again).
void FijarAreaDisponible(QSize area, QSize marco = MARCO_PX);

// Moves the window's layout, with its controls, into a frameless scroll area that fills the
// window, and returns it (null when the window has no layout). The window's minimum size is its
// content's as long as the screen can hold it: a longer text still makes the window grow, and
// what the screen cannot hold scrolls.
QScrollArea* EnvolverEnDesplazable(QWidget* ventana);

// The window's usual size: its content's size hint, with the height the content needs at that
// width (word-wrapped texts), whether or not it sits in a scroll area.
QSize TamanoUsual(QWidget* ventana);

// Resizes the window to `deseado` (empty: TamanoUsual) within the available area.
void AjustarAPantalla(QWidget* ventana, QSize deseado = {});

}  // namespace modPantalla
