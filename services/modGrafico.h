// The font rule every window applies when it loads: controls left with the old default font
// "MS Sans Serif" get "Verdana", so that they look alike in all windows.
#pragma once

class QWidget;

namespace modGrafico {

// Gives "Verdana" to the window and to each of its controls whose font family is exactly
// "MS Sans Serif" (size, weight and style kept). The drawing surfaces named "picMap",
// "picTimeline" and "picScrub" keep their font, and windows owned by this one are left to
// apply the rule themselves.
void ModernizarFuentes(QWidget* ventana);

}  // namespace modGrafico
