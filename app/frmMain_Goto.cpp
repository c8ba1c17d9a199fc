// frmMain: the go-to box moves the observer, and the map's centre, to typed coordinates.
#include "app/frmMain.h"

#include "app/CajaIrA.h"
#include "app/PanelInfo.h"

#include <QLineEdit>
#include <QStatusBar>

void frmMain::cmdGoto_Click() {
    const std::optional<CajaIrA::Coordenadas> c = CajaIrA::LeerIrA(txtGoto->text());
    if (!c) {
        const QString aviso = PanelInfo::TextoORespaldo(
            QStringLiteral("main.status.goto_invalido"),
            QStringLiteral("Ir a: escriba latitud, longitud con punto decimal (-90 a 90, -180 a 180)"));
        statusBar()->showMessage(aviso, 6000);
        return;
    }
    statusBar()->clearMessage();
    Vista.CentroLat = c->lat;
    Vista.CentroLon = c->lon;
    EstablecerObservador(c->lat, c->lon);
    // The real-horizon option belongs to the old place; the map panel switches it off here.
    RefrescarTodo();
    SincronizarVista3D(true);
}
