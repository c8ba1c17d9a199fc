// HerramientasMenu: what the main window's menus need without a widget: which tool windows can
// be created (a factory per window name), what a tool window offers the menus, the elevation
// angle from the observer to the target and the date check of the 3D view's synchronisation.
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

// The 3D horizon view opens on the observer; heading and pitch -9999 keep the view's own.
class MostrableVista3D {
public:
    virtual ~MostrableVista3D() = default;
    virtual void mostrar(double lat, double lon, double yawInicial, double pitchInicial, int anio, int mes,
                         int dia, double tzH, double hLocal) = 0;
};

// ---- special values -------------------------------------------------------------------

inline constexpr double SIN_ANGULO_VISTA3D = -9999;  // heading or pitch the 3D view keeps
inline constexpr double UMBRAL_ANGULO_VISTA3D = -9000;
inline constexpr double SIN_OBJETIVO = 9999;         // target coordinate: no target

// ---- elevation angle ------------------------------------------------------------------

inline constexpr double ALTURA_OJO_M = 1.7;            // metres above the ground
inline constexpr double RADIO_TIERRA_EFECTIVO_M = 7340000;  // curvature with refraction

// Ground height in metres at a point when its terrain tile is in memory, else 0.
using FuncionAltura = std::function<double(double lat, double lon)>;
// Replaces the ground-height source (the terrain module; tests). Empty: always 0.
void EstablecerAlturaSiCargada(FuncionAltura f);
double AlturaSiCargada(double lat, double lon);

// The angle in degrees under which an eye 1.7 m above the observer's ground sees the foot of the
// target, with the fall of the Earth's curvature; 0 closer than 1 m.
double AnguloElevacion(double obsLat, double obsLon, double tgtLat, double tgtLon, double alturaObsM,
                       double alturaTgtM);

// ---- 3D view --------------------------------------------------------------------------

// A date the 3D view can take: year 1900 or later, month 1..12, day 1 or later.
bool FechaParaVista3D(int anio, int mes, int dia);

}  // namespace HerramientasMenu
