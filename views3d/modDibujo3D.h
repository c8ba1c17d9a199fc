// modDibujo3D: the frame of the 3D horizon view, drawn with legacy OpenGL into whatever context
// is current (the view's own surface, or an offscreen one for tests and benchmarks): terrain,
// direction marks, Sun and Moon paths with their discs and event markers, horizon ring and the
// compass rose. The caller makes the context current and presents the frame.
#pragma once

#include "views3d/modTerreno3D.h"
#include "views3d/modTrayectorias3D.h"
#include "views3d/modVista3D.h"

namespace modDibujo3D {

// The whole frame for a picture of W x H device pixels, escala device pixels to a logical one
// (2 on a screen scaled to 200 %): the line widths and the compass rose keep their size in
// logical pixels. malla null: no terrain yet (grey ground); trayectorias null: no paths.
// Nothing when W or H is below 1.
void RenderizarVista3D(const modVista3D::EstadoVista3D& e, const modTerreno3D::MallaTerreno* malla,
                       const modTrayectorias3D::TrayectoriasDia* trayectorias, int W, int H, float escala = 1);

// The compass rose in the top right-hand corner of a W x H device-pixel picture, turned by the
// heading (degrees); its sizes are logical pixels, escala device pixels each.
void DibujarRosaBrujula(float yaw, int W, int H, float escala = 1);

// One of "N", "E", "S", "O" as strokes centred at (x, y), y upwards; anything else draws nothing.
void DibujarLetra(QChar letra, float x, float y, float tamano);

}  // namespace modDibujo3D
