// ReiniciarEstadoPrograma of one test executable: the reset of the highest floor it links, which
// resets the floors below (reinicio_pisos.h). tests/CMakeLists.txt compiles this file into every
// test executable with VELMORA_PISO_<floor> set from the libraries the executable links.
#include "tests/support/estado_inicial.h"
#include "tests/support/reinicio_pisos.h"

void ReiniciarEstadoPrograma() {
#if defined(VELMORA_PISO_PLATAFORMA)
    apoyo::CerrarVentanasRegistradas();
#endif
#if defined(VELMORA_PISO_APLICACION)
    apoyo::ReiniciarAplicacion();
#elif defined(VELMORA_PISO_VISTAS3D)
    apoyo::ReiniciarVistas3D();
#elif defined(VELMORA_PISO_MAPA)
    apoyo::ReiniciarMapa();
#elif defined(VELMORA_PISO_SERVICIOS)
    apoyo::ReiniciarServicios();
#elif defined(VELMORA_PISO_PLATAFORMA)
    apoyo::ReiniciarPlataforma();
#else
    apoyo::ReiniciarMotor();
#endif
}
