// The result list every planner window shows, and the dark look of those windows.
//
// A header label and a list in the fixed-pitch "Courier New" (so the header's blanks stand over
// the result columns), and a status label. Buscar runs a search service: it empties the list,
// shows the progress word in the status label at once, shows the hourglass while the service
// runs, adds every non-empty line of the answer (an explanatory text is one line) and shows the
// count. A double click on a line moves the main window to that line's date and time.
#pragma once

#include "services/EstiloOscuro.h"

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class ServiciosMain;

namespace EstiloPlanners {

// The windows' dark background.
using EstiloOscuro::AplicarFondo;
// A label in the caption colour, or the note colour.
QLabel* Etiqueta(QWidget* padre, const char* nombre, const QString& texto, bool nota = false);
// The fixed-pitch font of result lists and their headers.
void FuenteFija(QWidget* w);

}  // namespace EstiloPlanners

class PanelResultados : public QWidget {
    Q_OBJECT
public:
    PanelResultados(ServiciosMain& principal, QWidget* padre);

    QLabel* lblCabecera;
    QListWidget* lstResultados;
    QLabel* lblEstado;

    // The search: "Buscando..." in the status, hourglass, the service's answer into the list,
    // then antesDeListar (e.g. a redraw) and the count followed by " resultado(s)".
    void Buscar(const std::function<QString()>& servicio, const std::function<void()>& antesDeListar = {});

    // Fills the list from an answer of a service and shows the count; returns the count.
    int MostrarTexto(const QString& texto);

    // The double click: the selected line read back, then IrAFechaHora; nothing for a line that
    // does not carry a date from 1900 on.
    void lstResultados_DblClick();

private:
    ServiciosMain& principal_;
};
