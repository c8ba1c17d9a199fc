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
#include "services/ServiciosMain.h"
#include "views3d/frmFotoEsfera.h"
#include "views3d/frmVista3D.h"

namespace Cableado {

void RegistrarVentanasHerramienta(ServiciosMain& principal) {
    HerramientasMenu::RegistrarFabrica(QStringLiteral("frmCache"),
                                       [](QWidget* propietario) -> QWidget* { return new frmCache(propietario); });
    // Both 3D windows stand alone, without an owner.
    HerramientasMenu::RegistrarFabrica(QStringLiteral("frmVista3D"), [](QWidget*) -> QWidget* { return new frmVista3D; });
    HerramientasMenu::RegistrarFabrica(QStringLiteral("frmFotoEsfera"),
                                       [](QWidget*) -> QWidget* { return new frmFotoEsfera; });
    HerramientasMenu::RegistrarFabrica(QStringLiteral("frmBuscarSolLunaAzimut"), [&principal](QWidget* propietario) -> QWidget* {
        return new frmBuscarSolLunaAzimut(principal, propietario);
    });
    HerramientasMenu::RegistrarFabrica(QStringLiteral("frmEventos"), [&principal](QWidget* propietario) -> QWidget* {
        return new frmEventos(principal, propietario);
    });
    HerramientasMenu::RegistrarFabrica(QStringLiteral("frmFasesLuna"), [&principal](QWidget* propietario) -> QWidget* {
        return new frmFasesLuna(principal, propietario);
    });
    HerramientasMenu::RegistrarFabrica(QStringLiteral("frmMejorVL"), [&principal](QWidget* propietario) -> QWidget* {
        return new frmMejorVL(principal, propietario);
    });
    HerramientasMenu::RegistrarFabrica(QStringLiteral("frmAstroObjeto"), [&principal](QWidget* propietario) -> QWidget* {
        return new frmAstroObjeto(principal, propietario);
    });
    // The photographic calculators.
    HerramientasMenu::RegistrarFabrica(QStringLiteral("frmCalcSombra"),
                                       [](QWidget* propietario) -> QWidget* { return new frmCalcSombra(propietario); });
    HerramientasMenu::RegistrarFabrica(QStringLiteral("frmCalcCdV"),
                                       [](QWidget* propietario) -> QWidget* { return new frmCalcCdV(propietario); });
    HerramientasMenu::RegistrarFabrica(QStringLiteral("frmCalcPdC"),
                                       [](QWidget* propietario) -> QWidget* { return new frmCalcPdC(propietario); });
    HerramientasMenu::RegistrarFabrica(QStringLiteral("frmCalcAstroSujeto"), [](QWidget* propietario) -> QWidget* {
        return new frmCalcAstroSujeto(propietario);
    });
    HerramientasMenu::RegistrarFabrica(QStringLiteral("frmSolarigrafia"), [](QWidget* propietario) -> QWidget* {
        return new frmSolarigrafia(propietario);
    });
}

void InstalarGanchos() { HerramientasMenu::EstablecerAlturaSiCargada(&modDEM::AlturaSiCargada); }

}  // namespace Cableado
