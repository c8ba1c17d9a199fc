#include "app/Cableado.h"

#include "calculators/frmCalcAstroSujeto.h"
#include "calculators/frmCalcCdV.h"
#include "calculators/frmCalcPdC.h"
#include "calculators/frmCalcSombra.h"
#include "map/frmCache.h"
#include "map/modDEM.h"
#include "services/HerramientasMenu.h"
#include "services/ServiciosMain.h"

namespace Cableado {

void RegistrarVentanasHerramienta(ServiciosMain& /*principal*/) {
    HerramientasMenu::RegistrarFabrica(QStringLiteral("frmCache"),
                                       [](QWidget* propietario) -> QWidget* { return new frmCache(propietario); });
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
}

void InstalarGanchos() { HerramientasMenu::EstablecerAlturaSiCargada(&modDEM::AlturaSiCargada); }

}  // namespace Cableado
