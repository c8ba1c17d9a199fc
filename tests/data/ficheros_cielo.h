// The committed star and constellation files under recursos/, read by the globe's own readers.
#pragma once

#include "engine/modAstro.h"
#include "views3d/modCatalogosCielo.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace ficheros_cielo {

inline QString Recurso(const char* relativa) {
    return QStringLiteral(VELMORA_SOURCE_DIR "/recursos/") + QString::fromUtf8(relativa);
}

// Right ascension in [0, 360) and declination of a sky unit vector, degrees.
inline void RaDec(float x, float y, float z, double& ra, double& dec) {
    constexpr double GRADOS = modAstro::RAD_A_GRAD;
    dec = std::asin(std::clamp(static_cast<double>(y), -1.0, 1.0)) * GRADOS;
    ra = std::atan2(static_cast<double>(x), static_cast<double>(z)) * GRADOS;
    if (ra < 0) ra += 360;
}

}  // namespace ficheros_cielo
