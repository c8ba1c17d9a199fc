#include "app/Cableado.h"

#include "calculators/frmSolarigrafia.h"
#include "map/frmCache.h"
#include "map/modDEM.h"
#include "services/HerramientasMenu.h"
#include "services/ServiciosMain.h"

namespace Cableado {

void RegistrarVentanasHerramienta(ServiciosMain& /*principal*/) {
    HerramientasMenu::RegistrarFabrica(QStringLiteral("frmCache"),
                                       [](QWidget* propietario) -> QWidget* { return new frmCache(propietario); });
    HerramientasMenu::RegistrarFabrica(QStringLiteral("frmSolarigrafia"), [](QWidget* propietario) -> QWidget* {
        return new frmSolarigrafia(propietario);
    });
}

void InstalarGanchos() { HerramientasMenu::EstablecerAlturaSiCargada(&modDEM::AlturaSiCargada); }

}  // namespace Cableado
