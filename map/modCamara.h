// modCamara: the camera formats the program knows and the angle of view of a lens on them, for
// the map's field-of-view footprint, the photographic calculators and the planner of the Sun or
// the Moon behind an object. Lengths in millimetres, angles in degrees.
//
// Each window lists the formats under its own names (and may leave some out); the sizes and the
// circles of confusion are these.
#pragma once

#include "engine/modAstro.h"

#include <array>

namespace modCamara {

// ---- constants ------------------------------------------------------------------------

// The formats in the order of every list that shows them.
enum Formato { FULL_FRAME, APSC_CANON, APSC_NIKON_SONY, MICRO_CUATRO_TERCIOS, UNA_PULGADA, FORMATO_MEDIO, NUM_FORMATOS };

struct Sensor {
    const char* nombre;  // as the depth-of-field calculator lists it, in every language
    double anchoMm;
    double altoMm;
    double cocMm;  // circle of confusion, about the diagonal / 1500
};

inline constexpr std::array<Sensor, NUM_FORMATOS> SENSORES{{
    {"Full Frame", 36, 24, 0.030},
    {"APS-C Canon", 22.3, 14.9, 0.018},
    {"APS-C Nikon/Sony", 23.5, 15.6, 0.019},
    {"Micro 4/3", 17.3, 13, 0.015},
    {"1 pulgada", 13.2, 8.8, 0.011},
    {"Formato medio", 44, 33, 0.037},
}};

// ---- procedures -----------------------------------------------------------------------

// The angle under which a length is seen face-on from a distance (same units), 2 atan(medida /
// 2 distancia) in degrees by the caller's conversion (the one its figures' formula writes): with
// a sensor side (or diagonal) and the focal length, the lens's angle of view.
double AnguloVision(double medida, double distancia, modAstro::ConversionGrados conversion);

}  // namespace modCamara
