// The context the planner benchmarks search from: an observer in Madrid, the program on
// 1 January 2026 with the offset box at UTC+1.
#pragma once

#include "planners/BusquedaAzimut.h"

namespace apoyo_bench {

inline BusquedaAzimut::ContextoBusqueda ContextoMadrid() {
    BusquedaAzimut::ContextoBusqueda c;
    c.tieneObs = true;
    c.lat = 40.4168;
    c.lon = -3.7038;
    c.anio = 2026, c.mes = 1, c.dia = 1;
    c.tz = 1;
    return c;
}

}  // namespace apoyo_bench
