// Cableado: the one place where the subsystems are joined together. The main window calls it
// when it is built: it registers the factory of every tool window this build has (which enables
// its menu entry) and installs the hooks through which one subsystem reads another's data.
#pragma once

class ServiciosMain;

namespace Cableado {

// Factories of the tool windows, each handed the main window's services.
void RegistrarVentanasHerramienta(ServiciosMain& principal);

// The ground heights of the elevation angle come from the terrain tiles already in memory.
void InstalarGanchos();

}  // namespace Cableado
