// modRueda: the main window's mouse-wheel hook.
//
// InstalarRuedaMapa puts a filter on the main window: wheel events that reach the window
// (those its controls leave unhandled, the map picture's among them) are gathered into whole
// notches of 120 and handed one notch at a time to the window's RuedaEvento, and go no
// further. A delta of 0 (horizontal scrolling) is ignored, and the many small deltas of a
// touchpad make one step per 120, so one gesture does not run through every zoom level.
// Every other event passes untouched. At most one hook exists; QuitarRuedaMapa removes it.
#pragma once

#include <functional>

class QObject;
class QWidget;

namespace modRueda {

// ---- constants ------------------------------------------------------------------------

inline constexpr int DELTA_MUESCA = 120;  // wheel distance of one notch, eighths of a degree

// ---- records --------------------------------------------------------------------------

// Gathers wheel deltas into whole notches. A turn the other way drops what was gathered.
class AcumuladorRueda {
public:
    // Adds a delta and answers the notches completed (signed; 0 while gathering).
    int Sumar(int delta);
    void Reiniciar() { resto_ = 0; }
    int Resto() const { return resto_; }

private:
    int resto_ = 0;
};

// The main window's RuedaEvento: receives +120 or -120 per notch.
using FuncionRueda = std::function<void(int delta)>;

// ---- procedures -----------------------------------------------------------------------

// Installs the hook on the window unless one is installed already (then nothing changes); a
// hook whose window has been destroyed counts as removed.
void InstalarRuedaMapa(QWidget* ventana, FuncionRueda ruedaEvento);

// Removes the hook; nothing when none is installed.
void QuitarRuedaMapa();

// The hooked window, or nullptr.
QWidget* VentanaConRueda();

}  // namespace modRueda
