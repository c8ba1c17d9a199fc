/*
 * Computes the lit part of the Moon's disc as horizontal spans, one per pixel row, and the disc's
 * place in a panel. TramosLuna turns the phase fraction into a terminator angle, and the angle's
 * cosine scales each row's half-width. GeometriaPanel centres a disc whose radius leaves a 2-pixel
 * margin on the shorter side.
 */
#include "app/DiscoLunar.h"

#include "engine/modAstro.h"

#include <algorithm>
#include <cmath>

namespace DiscoLunar {

std::vector<TramoLuna> TramosLuna(float cx, float cy, float r, double phase) {
    std::vector<TramoLuna> tramos;
    if (!std::isfinite(phase) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r))
        return tramos;
    const double PI = modAstro::PI;
    const double f = phase - std::floor(phase);
    double ang = (1 - 2 * f) * PI;
    if (ang > PI) ang -= 2 * PI;
    if (ang <= -PI) ang += 2 * PI;
    // Example: phase 0.25 gives ang = π/2 and k = 0, so each row is lit from the centre to the
    // right limb; phase 0.5 gives k = 1 and the whole row.
    const double k = std::cos(ang);
    if (std::fabs(k + 1) < 0.0001) return tramos;  // new Moon: nothing lit

    const long long yIni = static_cast<long long>(std::floor(cy - r));
    const long long yFin = static_cast<long long>(std::floor(cy + r + 1));
    for (long long y = yIni; y <= yFin; ++y) {
        const float dy = static_cast<float>(y) - cy;
        if (std::fabs(dy) > r) continue;
        const float w = std::sqrt(r * r - dy * dy);
        float x1, x2;
        if (ang >= 0) {  // waxing: lit from the terminator to the right limb
            x1 = static_cast<float>(-w * k);
            x2 = w;
        } else {  // waning: lit from the left limb to the terminator
            x1 = -w;
            x2 = static_cast<float>(w * k);
        }
        // Spans narrower than 0.6 pixel are dropped, so a thin crescent's tips leave no rows.
        if (x2 - x1 > 0.6f) tramos.push_back({static_cast<int>(y), cx + x1, cx + x2});
    }
    return tramos;
}

GeometriaDisco GeometriaPanel(int w, int h) {
    if (w <= 4 || h <= 4) return {false, 0, 0, 0};
    return {true, w / 2.0f - 0.5f, h / 2.0f - 0.5f, (std::min(w, h) - 4) / 2.0f};
}

}  // namespace DiscoLunar
