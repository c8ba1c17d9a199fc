/*
 * Turns a length seen face-on from a distance into its full angle of view, in degrees.
 */
#include "map/modCamara.h"

#include <cmath>

namespace modCamara {

double AnguloVision(double medida, double distancia, modAstro::ConversionGrados conversion) {
    return modAstro::RadianesAGrados(2 * std::atan(medida / (2 * distancia)), conversion);
}

}  // namespace modCamara
