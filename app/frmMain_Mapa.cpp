// frmMain: the map surface's share of start-up, of the refresh paths and of the exit.
// picMap is a plain placeholder until the OpenGL map surface takes its place; these
// procedures are where it plugs in.
#include "app/frmMain.h"

void frmMain::IniciarServiciosMapa() {}

bool frmMain::CrearSuperficieMapa(QString& error) {
    error.clear();
    GLListo = false;
    return true;  // nothing to create yet: no failure to report
}

void frmMain::RedibujarMapa() {
    if (Cerrando) return;
    ++contadores_.repintados;
    if (dibujoMapa_) dibujoMapa_();
    DibujarScrub();
}

void frmMain::EstablecerDibujoMapa(std::function<void()> dibujo) { dibujoMapa_ = std::move(dibujo); }

void frmMain::RefrescarTeselas() {}

void frmMain::LiberarServiciosMapa() {}

bool frmMain::HorizonteRealMarcado() const { return false; }  // until the map panel's option exists
