// frmMain: the Moon-phase disc on the panel's picLuna.
#include "app/frmMain.h"

#include "services/DiscoLunar.h"
#include "platform/PictureBox.h"

// When the geometry says no disc fits, it returns before clearing and the old picture stays.
// Otherwise it clears, fills the background, draws the phase and requests a repaint.
void frmMain::DibujarLunaPanel(double phase) {
    const DiscoLunar::GeometriaDisco g =
        DiscoLunar::GeometriaPanel(picLuna->ScaleWidth(), picLuna->ScaleHeight());
    if (!g.dibujar) return;
    picLuna->Cls();
    picLuna->FilledBox(0, 0, picLuna->ScaleWidth() - 1, picLuna->ScaleHeight() - 1,
                       DiscoLunar::COLOR_FONDO_PANEL);
    DiscoLunar::DibujarLunaEn(*picLuna, g.cx, g.cy, g.r, phase);
    picLuna->update();
}
