/*
 * Works out which pixel rows of a Moon disc are lit for a phase of the lunation and paints them on
 * a picture. TramosLuna turns the phase into a terminator factor k and asks TramoIluminado for
 * each row's span. DibujarLunaEn then fills the dark body, lays those spans over it as lines,
 * draws a transparent rim, and restores the picture's fill settings.
 */
#include "services/DiscoLunar.h"

#include "engine/modAstro.h"
#include "platform/PictureBox.h"

#include <algorithm>
#include <cmath>

namespace DiscoLunar {

std::pair<double, double> TramoIluminado(double w, double k, bool creciente) {
    if (creciente) return {-w * k, w};
    return {-w, w * k};
}

std::vector<TramoLuna> TramosLuna(float cx, float cy, float r, double phase) {
    std::vector<TramoLuna> tramos;
    if (!std::isfinite(phase) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r))
        return tramos;
    const double PI = modAstro::PI;
    const double f = phase - std::floor(phase);
    // Phase 0.25 gives f = 0.25, ang = π/2 and k = 0, so half the disc is lit and it is waxing.
    // Phase 0.5 gives k = 1 (full), phase 0.75 gives ang = -π/2 (waning half), and phase 0 gives
    // ang = π and k = -1.
    double ang = (1 - 2 * f) * PI;
    if (ang > PI) ang -= 2 * PI;
    if (ang <= -PI) ang += 2 * PI;
    const double k = std::cos(ang);
    // The tolerance catches phases near 0 whose cosine is not exactly -1.
    if (std::fabs(k + 1) < 0.0001) return tramos;  // new Moon: nothing lit

    const long long yIni = static_cast<long long>(std::floor(cy - r));
    const long long yFin = static_cast<long long>(std::floor(cy + r + 1));
    for (long long y = yIni; y <= yFin; ++y) {
        const float dy = static_cast<float>(y) - cy;
        if (std::fabs(dy) > r) continue;
        const float w = std::sqrt(r * r - dy * dy);
        const auto [a, b] = TramoIluminado(w, k, ang >= 0);  // waxing while ang >= 0
        const float x1 = static_cast<float>(a), x2 = static_cast<float>(b);
        // Slivers of 0.6 units or less are skipped.
        if (x2 - x1 > 0.6f) tramos.push_back({static_cast<int>(y), cx + x1, cx + x2});
    }
    return tramos;
}

GeometriaDisco GeometriaPanel(int w, int h) {
    if (w <= 4 || h <= 4) return {false, 0, 0, 0};
    return {true, w / 2.0f - 0.5f, h / 2.0f - 0.5f, (std::min(w, h) - 4) / 2.0f};
}

void DibujarLunaEn(PictureBox& pic, float cx, float cy, float r, double phase) {
    const PictureBox::EstiloRelleno estilo = pic.FillStyle();
    const ColorVB relleno = pic.FillColor();

    pic.SetFillStyle(PictureBox::EstiloRelleno::Solido);
    pic.SetFillColor(COLOR_CUERPO);
    pic.Circle(cx, cy, r, COLOR_CONTORNO);
    for (const TramoLuna& t : TramosLuna(cx, cy, r, phase)) pic.Line(t.x1, t.y, t.x2, t.y, COLOR_ILUMINADO);
    pic.SetFillStyle(PictureBox::EstiloRelleno::Transparente);
    pic.Circle(cx, cy, r, COLOR_BORDE);

    // The fill style and colour are restored so later drawing on the picture is unaffected.
    pic.SetFillStyle(estilo);
    pic.SetFillColor(relleno);
}

}  // namespace DiscoLunar
