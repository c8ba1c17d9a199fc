// frmMain: map options of the window that other parts ask for. The map surface's share of
// start-up, of the refresh paths and of the exit, and the tile download pump, are in
// map/frmMain_Mapa.cpp.
#include "app/frmMain.h"

bool frmMain::HorizonteRealMarcado() const { return false; }  // until the map panel's option exists
