// Great-circle distance, bearing and elevation angle of modGeo.
#include "engine/modGeo.h"

#include <algorithm>
#include <cmath>

#include "engine/modAstro.h"

namespace modGeo {

using modAstro::GRAD_A_RAD;
using modAstro::RAD_A_GRAD;

// Haversine: a = sin²(Δlat/2) + cos lat1 cos lat2 sin²(Δlon/2), central angle 2·atan2(√a, √(1−a));
// identical points give a = 0 and 0 km.
double DistanciaKm(double lat1, double lon1, double lat2, double lon2) {
    const double f1 = lat1 * GRAD_A_RAD;
    const double f2 = lat2 * GRAD_A_RAD;
    const double df = (lat2 - lat1) * GRAD_A_RAD;
    const double dl = (lon2 - lon1) * GRAD_A_RAD;
    const double sf = std::sin(df / 2);
    const double sl = std::sin(dl / 2);
    // Rounding can push a just above 1 for antipodal points; 1 - a must not go negative.
    const double a = std::clamp(sf * sf + std::cos(f1) * std::cos(f2) * sl * sl, 0.0, 1.0);
    // With a = 1 (antipodes) x is 0 and Atan2 gives π/2, so the result is half the circumference.
    return 2 * modAstro::RADIO_TIERRA_MEDIO_KM * modAstro::Atan2(std::sqrt(a), std::sqrt(1.0 - a));
}

double RumboInicial(double lat1, double lon1, double lat2, double lon2) {
    const double f1 = lat1 * GRAD_A_RAD;
    const double f2 = lat2 * GRAD_A_RAD;
    const double dl = (lon2 - lon1) * GRAD_A_RAD;
    const double y = std::sin(dl) * std::cos(f2);
    const double x = std::cos(f1) * std::sin(f2) - std::sin(f1) * std::cos(f2) * std::cos(dl);
    // Atan2(0, 0) is 0, so identical points give bearing 0; a due-west result of −90° becomes 270.
    return modAstro::Normalizar360(modAstro::Atan2(y, x) * RAD_A_GRAD);
}

double AnguloElevacion(double obsLat, double obsLon, double tgtLat, double tgtLon, double alturaObsM,
                       double alturaTgtM) {
    const double hO = alturaObsM + ALTURA_OJO_ELEVACION_M;
    const double d = DistanciaKm(obsLat, obsLon, tgtLat, tgtLon) * 1000;
    // Written negated so a NaN distance also returns 0.
    if (!(d >= 1)) return 0;
    const double caida = CaidaCurvaturaM(d, RADIO_TIERRA_EFECTIVO_M);
    // Flat ground 10 km away at height 0: the drop is 1e8 / 14,680,000 = 6.81 m, the angle is
    // atan((−6.81 − 1.7) / 10000) = −0.0488°.
    const double r = std::atan((alturaTgtM - caida - hO) / d) * RAD_A_GRAD;
    return std::isfinite(r) ? r : 0;
}

}  // namespace modGeo
