// frmMain: map options of the window that other parts ask for. The map surface's share of
// start-up, of the refresh paths and of the exit, and the tile download pump, are in
// map/frmMain_Mapa.cpp.
#include "app/frmMain.h"

#include <QCheckBox>

bool frmMain::HorizonteRealMarcado() const { return chkHorizonteReal != nullptr && chkHorizonteReal->isChecked(); }
