#include "map/modCamara.h"

#include "engine/modAstro.h"

#include <cmath>

namespace modCamara {

double AnguloVision(double medida, double distancia) {
    return 2 * std::atan(medida / (2 * distancia)) * modAstro::RAD_A_GRAD;
}

}  // namespace modCamara
