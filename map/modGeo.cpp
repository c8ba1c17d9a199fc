/*
 * Converts between longitude/latitude and world pixels of the 256-pixel tile pyramid with the
 * spherical Mercator formulas, in both directions.
 */
#include "map/modGeo.h"
#include "engine/modAstro.h"

#include <cmath>

namespace modGeo {

double AnchoMundo(std::int16_t zoom) {
    return std::pow(2.0, zoom) * PIXELES_TILE;
}

void LatLonAPixelMundo(double lon, double lat, std::int16_t zoom, double& x, double& y) {
    const double w = AnchoMundo(zoom);
    x = (lon + 180.0) / 360.0 * w;
    const double phi = lat * modAstro::GRAD_A_RAD;
    // At latitude 0 the log term is 0, so y = W/2; at the Mercator limit it equals pi, so y = 0.
    y = (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / modAstro::PI) / 2.0 * w;
}

void PixelMundoALatLon(double x, double y, std::int16_t zoom, double& lon, double& lat) {
    const double w = AnchoMundo(zoom);
    lon = x / w * 360.0 - 180.0;
    // The inverse of the y formula: lat = atan(sinh(pi(1 - 2y/W))).
    lat = std::atan(SenoHiperbolico(modAstro::PI * (1.0 - 2.0 * y / w))) * modAstro::RAD_A_GRAD;
}

double SenoHiperbolico(double x) {
    return (std::exp(x) - std::exp(-x)) / 2.0;
}

}  // namespace modGeo
