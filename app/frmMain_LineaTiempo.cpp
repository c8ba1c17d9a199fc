// frmMain: the 24-hour timeline under the map and the scrub bar under it.
#include "app/frmMain.h"

#include "app/LineaTiempo.h"
#include "services/modConfig.h"
#include "engine/modAstroEstado.h"
#include "platform/PictureBox.h"

#include <QScrollBar>

// The timeline takes only presses (card clicks); the scrub bar takes press, move and release so it
// can be dragged.
void frmMain::ConectarLineaTiempo() {
    connect(picTimeline, &PictureBox::MouseDown, this, &frmMain::picTimeline_MouseDown);
    connect(picScrub, &PictureBox::MouseDown, this, &frmMain::picScrub_MouseDown);
    connect(picScrub, &PictureBox::MouseMove, this, &frmMain::picScrub_MouseMove);
    connect(picScrub, &PictureBox::MouseUp, this, &frmMain::picScrub_MouseUp);
}

// Curve colours come from the configuration. Tarjetas goes to the drawing and also to
// picTimeline_MouseDown, which tests clicks against it.
void frmMain::DibujarTimelinePanel(const modAstro::DatosDia& dia, double tz, double hora) {
    const LineaTiempo::ColoresCurvas colores{modConfig::Configuracion.ColorCurvaSol,
                                             modConfig::Configuracion.ColorCurvaLuna};
    LineaTiempo::DibujarLineaTiempo(*picTimeline, dia, tz, hora, modAstroEstado::Curvas, colores,
                                    Tarjetas);
}

void frmMain::DibujarScrub() {
    BarraScrub::DibujarScrub(*picScrub, Scrub, modAstroEstado::Curvas, hsbHour->value());
}

// A click on a card sets the slider to that card's minute, kept within the slider's range. A click
// elsewhere, or while closing, yields nothing and the hour stays.
void frmMain::picTimeline_MouseDown(int button, int /*shift*/, float x, float y) {
    if (const std::optional<int> v = TarjetasEvento::MinutoDeClicTarjeta(
            Tarjetas, Cerrando, button, x, y, hsbHour->minimum(), hsbHour->maximum()))
        hsbHour->setValue(*v);
}

// Press and move turn x over the bar's scale width into a minute. Scrub carries the drag state
// between the two calls. Setting the slider triggers its own value handler.
void frmMain::picScrub_MouseDown(int button, int /*shift*/, float x, float /*y*/) {
    if (const std::optional<int> v = BarraScrub::ScrubMouseDown(Scrub, button, x, picScrub->ScaleWidth()))
        hsbHour->setValue(*v);
}

void frmMain::picScrub_MouseMove(int button, int /*shift*/, float x, float /*y*/) {
    if (const std::optional<int> v = BarraScrub::ScrubMouseMove(Scrub, button, x, picScrub->ScaleWidth()))
        hsbHour->setValue(*v);
}

// Panel and map are refreshed on release only when ScrubMouseUp reports true.
void frmMain::picScrub_MouseUp(int /*button*/, int /*shift*/, float /*x*/, float /*y*/) {
    if (BarraScrub::ScrubMouseUp(Scrub, picScrub->ScaleWidth())) {
        ActualizarPanelInfo(false);
        RedibujarMapa();
    }
}
