// frmMain: the globe on the map surface — its frame from the program instant and the window's
// observer and target, and the globe/map switch's view synchronisation and effect.
#include "app/frmMain.h"

#include "map/modOpenGL.h"
#include "services/modConfig.h"
#include "views3d/TransicionGlobo.h"
#include "views3d/modGlobo.h"
#include "views3d/modGloboTexturas.h"
#include "platform/NivelBucle.h"

#include <QCoreApplication>
#include <QThread>

// The globe stands in for the flat map only when the OpenGL context is ready, the zoom is 1 or
// less and the globe texture is loaded. Otherwise DibujarFrameMapa draws tiles.
bool frmMain::GloboVisible() const {
    return GLListo && Vista.Zoom <= 1 && modGlobo::GloboTieneTextura();
}

// Builds the globe scene for the controls' instant and the window's observer and target, passing
// Globo in.
void frmMain::RenderizarGlobo() {
    modGlobo::PrepararEscenaGlobo(ObtenerJDControles(), Globo, TieneObs_, obsLat_, obsLon_, TieneTgt_, TgtLat_,
                                  TgtLon_);
}

// Order: the scene is prepared, then the sky is replicated, then the GL draw runs with Globo's
// tilt, turn and distance at the view's pixel size.
void frmMain::DibujarGloboMapa() {
    RenderizarGlobo();
    RepicarCielo();
    modGlobo::DibujarGloboGL(Globo.GloboInclinacion, Globo.GloboGiro, Vista.AnchoPx, Vista.AltoPx,
                             Globo.GloboDistancia);
}

void frmMain::SincronizarVistaGloboMapa(int zoomAnterior) {
    modGlobo::SincronizarVistaGloboMapa(zoomAnterior, Vista, Globo, TieneObs_, obsLat_, obsLon_);
}

// The animation blocks, and the window supplies its hooks: redraw, event pumping, a closing check
// and a sleep. TransicionEnCurso is true only while it runs. Without picMap the size passed is
// 0×0.
void frmMain::AnimarTransicion(int zoomAnterior) {
    modGlobo::AccionesTransicion a;
    a.redibujar = [this] { RedibujarMapa(); };
    a.procesarEventos = [] { NivelBucle::ProcesarEventos(); };
    a.cerrando = [this] { return Cerrando; };
    a.dormir = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    const std::int32_t ancho = picMap != nullptr ? picMap->width() : 0;
    const std::int32_t alto = picMap != nullptr ? picMap->height() : 0;
    TransicionEnCurso = true;
    modGlobo::AnimarTransicion(zoomAnterior, Vista.Zoom, modConfig::Configuracion.Transicion, ancho, alto, a);
    TransicionEnCurso = false;
}
