// HerramientasMenu: what the main window's menus need without a widget: which tool windows can
// be created (a factory per window name), what a tool window offers the menus, the ground
// heights for the elevation angle from the observer to the target (modGeo::AnguloElevacion).
// The 3D view's interfaces and special values are in services/ServiciosVista3D.h.
//
// A tool window is one instance for the run, found by its name among the loaded windows. A menu
// entry whose window has no factory yet stays disabled: nothing pretends to open.
#pragma once

#include <QString>
#include <QStringView>
#include <functional>

class QWidget;

namespace HerramientasMenu {

// ---- tool windows ---------------------------------------------------------------------

// Creates the window named by the table, owned by propietario (nullptr: no owner); it gets its
// objectName from the table and is registered among the loaded windows by the main window.
using Fabrica = std::function<QWidget*(QWidget* propietario)>;

// The factory of a window name, empty when that window does not exist in this build.
Fabrica FabricaDe(QStringView nombre);

// Installs (or, with an empty function, removes) the factory of a window name.
void RegistrarFabrica(const QString& nombre, Fabrica fabrica);

// No factory and no ground-height source, as before the main window wires them (a test starts
// from there: the factories of a main window that is gone hold it by reference).
void ReiniciarHerramientas();

// The solargraphy preview takes the program's place, offset, date and target (9999, 9999 when
// there is no target).
class PrefijableSolarigrafia {
public:
    virtual ~PrefijableSolarigrafia() = default;
    virtual void PrefijarDesdeContexto(double lat, double lon, double tz, int anio, int mes, int dia,
                                       double tgtLat, double tgtLon) = 0;
};

inline constexpr double SIN_OBJETIVO = 9999;  // a target coordinate of the preview: no target

// ---- ground heights for the elevation angle -------------------------------------------

// Ground height in metres at a point when its terrain tile is in memory, else 0.
using FuncionAltura = std::function<double(double lat, double lon)>;
// Replaces the ground-height source (the terrain module; tests). Empty: always 0.
void EstablecerAlturaSiCargada(FuncionAltura f);
double AlturaSiCargada(double lat, double lon);

}  // namespace HerramientasMenu
