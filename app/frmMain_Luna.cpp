// frmMain: the Moon-phase disc on any picture and on the panel's picLuna.
#include "app/frmMain.h"

#include "app/DiscoLunar.h"
#include "platform/PictureBox.h"

void frmMain::DibujarLunaEn(PictureBox& pic, float cx, float cy, float r, double phase) {
    const PictureBox::EstiloRelleno estilo = pic.FillStyle();
    const ColorVB relleno = pic.FillColor();

    pic.SetFillStyle(PictureBox::EstiloRelleno::Solido);
    pic.SetFillColor(DiscoLunar::COLOR_CUERPO);
    pic.Circle(cx, cy, r, DiscoLunar::COLOR_CONTORNO);
    for (const DiscoLunar::TramoLuna& t : DiscoLunar::TramosLuna(cx, cy, r, phase))
        pic.Line(t.x1, t.y, t.x2, t.y, DiscoLunar::COLOR_ILUMINADO);
    pic.SetFillStyle(PictureBox::EstiloRelleno::Transparente);
    pic.Circle(cx, cy, r, DiscoLunar::COLOR_BORDE);

    pic.SetFillStyle(estilo);
    pic.SetFillColor(relleno);
}

void frmMain::DibujarLunaPanel(double phase) {
    const DiscoLunar::GeometriaDisco g =
        DiscoLunar::GeometriaPanel(picLuna->ScaleWidth(), picLuna->ScaleHeight());
    if (!g.dibujar) return;
    picLuna->Cls();
    picLuna->FilledBox(0, 0, picLuna->ScaleWidth() - 1, picLuna->ScaleHeight() - 1,
                       DiscoLunar::COLOR_FONDO_PANEL);
    DibujarLunaEn(*picLuna, g.cx, g.cy, g.r, phase);
    picLuna->update();
}
