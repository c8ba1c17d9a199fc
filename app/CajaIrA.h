// The go-to box of the main window: "lat, lon" typed by the user, decimals with a point.
#pragma once

#include <QString>
#include <optional>

namespace CajaIrA {

struct Coordenadas {
    double lat;  // degrees north, -90..90
    double lon;  // degrees east, -180..180
};

// The first two comma-separated pieces read as numbers; nothing unless both hold a finite
// number and they lie within +-90 and +-180 ("40,4168, -3,7038" gives longitude 4168: refused).
std::optional<Coordenadas> LeerIrA(const QString& texto);

}  // namespace CajaIrA
