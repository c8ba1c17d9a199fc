// frmMain: the 24-hour timeline under the map and the scrub bar under it.
#include "app/frmMain.h"

void frmMain::DibujarTimelinePanel(const modAstro::DatosDia& dia, double tz, double hora) {
    (void)dia;
    (void)tz;
    (void)hora;
}
