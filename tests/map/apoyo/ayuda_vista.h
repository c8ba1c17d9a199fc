// A map view for the map tests.
#pragma once

#include "map/modMap.h"

#include <cstdint>

namespace ayuda {

// The view of ancho x alto pixels centred on (lon, lat), in degrees, at this zoom.
inline VistaMapa Vista(double lon, double lat, std::int16_t zoom, std::int32_t ancho = 800, std::int32_t alto = 600) {
    VistaMapa v;
    v.CentroLon = lon;
    v.CentroLat = lat;
    v.Zoom = zoom;
    v.AnchoPx = ancho;
    v.AltoPx = alto;
    return v;
}

}  // namespace ayuda
