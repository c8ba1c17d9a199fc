// frmMain: the go-to box moves the observer, and the map's centre, to typed coordinates.
#include "app/frmMain.h"

#include "app/CajaIrA.h"
#include "services/modI18n.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStatusBar>

void frmMain::cmdGoto_Click() {
    const std::optional<CajaIrA::Coordenadas> c = CajaIrA::LeerIrA(txtGoto->text());
    if (!c) {
        statusBar()->showMessage(modI18n::T(QStringLiteral("main.status.goto_invalido")), 6000);
        return;
    }
    statusBar()->clearMessage();
    Vista.CentroLat = c->lat;
    Vista.CentroLon = c->lon;
    EstablecerObservador(c->lat, c->lon);
    // The real-horizon profile belongs to the old place.
    if (chkHorizonteReal != nullptr) chkHorizonteReal->setChecked(false);
    RefrescarTodo();
    SincronizarVista3D(true);
}
