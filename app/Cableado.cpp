/*
 * Joins the tool windows and the terrain data to the menu services at start-up.
 * RegistrarVentanasHerramienta records one factory per tool name with HerramientasMenu. Each
 * factory builds its window only when called, most of them parented to the owner they receive, and
 * the planners also get the main window's services. InstalarGanchos hands HerramientasMenu the
 * terrain module's height lookup. Neither function builds a window or loads terrain itself; both
 * only register callables.
 */
#include "app/Cableado.h"

#include "calculators/frmCalcAstroSujeto.h"
#include "calculators/frmCalcCdV.h"
#include "calculators/frmCalcPdC.h"
#include "calculators/frmCalcSombra.h"
#include "calculators/frmSolarigrafia.h"
#include "map/frmCache.h"
#include "map/modDEM.h"
#include "planners/frmAstroObjeto.h"
#include "planners/frmBuscarSolLunaAzimut.h"
#include "planners/frmEventos.h"
#include "planners/frmFasesLuna.h"
#include "planners/frmMejorVL.h"
#include "services/HerramientasMenu.h"
#include "services/NombresHerramientas.h"
#include "services/ServiciosMain.h"
#include "views3d/frmFotoEsfera.h"
#include "views3d/frmVista3D.h"

#include <utility>

namespace Cableado {

namespace {

namespace N = NombresHerramientas;

// RegistrarFabrica takes a QString, so the name view is copied into one, and the factory is moved
// in.
void Registrar(QStringView nombre, HerramientasMenu::Fabrica fabrica) {
    HerramientasMenu::RegistrarFabrica(nombre.toString(), std::move(fabrica));
}

}  // namespace

void RegistrarVentanasHerramienta(ServiciosMain& principal) {
    Registrar(N::CACHE, [](QWidget* propietario) -> QWidget* { return new frmCache(propietario); });
    // Both 3D windows stand alone, without an owner.
    Registrar(N::VISTA3D, [](QWidget*) -> QWidget* { return new frmVista3D; });
    Registrar(N::FOTO_ESFERA, [](QWidget*) -> QWidget* { return new frmFotoEsfera; });
    // Captures principal by reference, so the ServiciosMain object must outlive every later call
    // of these factories; each window they build is handed that same object.
    Registrar(N::BUSCAR, [&principal](QWidget* propietario) -> QWidget* {
        return new frmBuscarSolLunaAzimut(principal, propietario);
    });
    Registrar(N::EVENTOS,
              [&principal](QWidget* propietario) -> QWidget* { return new frmEventos(principal, propietario); });
    Registrar(N::FASES,
              [&principal](QWidget* propietario) -> QWidget* { return new frmFasesLuna(principal, propietario); });
    Registrar(N::MEJOR_VL,
              [&principal](QWidget* propietario) -> QWidget* { return new frmMejorVL(principal, propietario); });
    Registrar(N::ASTRO_OBJETO,
              [&principal](QWidget* propietario) -> QWidget* { return new frmAstroObjeto(principal, propietario); });
    // The photographic calculators.
    Registrar(N::CALC_SOMBRA, [](QWidget* propietario) -> QWidget* { return new frmCalcSombra(propietario); });
    Registrar(N::CALC_CDV, [](QWidget* propietario) -> QWidget* { return new frmCalcCdV(propietario); });
    Registrar(N::CALC_PDC, [](QWidget* propietario) -> QWidget* { return new frmCalcPdC(propietario); });
    Registrar(N::ASTRO_SUJETO, [](QWidget* propietario) -> QWidget* { return new frmCalcAstroSujeto(propietario); });
    Registrar(N::SOLARIGRAFIA, [](QWidget* propietario) -> QWidget* { return new frmSolarigrafia(propietario); });
}

// Only a function address is handed over here; heights are read through it whenever
// HerramientasMenu calls it.
void InstalarGanchos() { HerramientasMenu::EstablecerAlturaSiCargada(&modDEM::AlturaSiCargada); }

}  // namespace Cableado
