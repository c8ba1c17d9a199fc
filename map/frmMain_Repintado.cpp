// frmMain: the overlays of the map repaint. The repaint draws the tiles and presents the
// frame; in between it calls the drawing installed here, which reads the window's observer,
// target, instant, map view and display switches and the current-sky state.
#include "app/frmMain.h"

#include "engine/modAstroEstado.h"
#include "map/RepintadoMapa.h"
#include "views3d/modGlobo.h"

void frmMain::ConectarSuperposiciones() {
    EstablecerDibujoMapa([this] { DibujarSuperposicionesMapa(); });
}

void frmMain::DibujarSuperposicionesMapa() {
    if (Cerrando || !GLListo) return;
    if (Vista.Zoom <= 1 && modGlobo::GloboTieneTextura()) return;  // the globe's frame
    RepintadoMapa::EntradaRepintado e;
    e.vista = Vista;
    e.jd = ObtenerJDControles();
    e.obsLat = obsLat();
    e.obsLon = obsLon();
    e.tieneObs = TieneObs();
    e.tgtLat = TgtLat();
    e.tgtLon = TgtLon();
    e.tieneTgt = TieneTgt();
    e.astro = modAstroEstado::Estado;
    e.opciones = OpcionesMapa;
    RepintadoMapa::DibujarSuperposiciones(e);
}

void frmMain::EstablecerOpcionesMapa(const RepintadoMapa::OpcionesMapa& opciones) {
    OpcionesMapa = opciones;
    RedibujarMapa();  // does nothing while closing
}
