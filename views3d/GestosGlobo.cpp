/*
 * Turns pointer and wheel input into tilt, turn and camera distance held in modGlobo::EstadoGlobo.
 * A drag runs EmpezarArrastre, then ArrastrarGlobo on each move, then SoltarGlobo. When
 * SoltarGlobo returns true, PasoInercia is called repeatedly until it returns false. ControlGlobo
 * also toggles panel layers and reports hover changes.
 */
#include "views3d/GestosGlobo.h"

#include "map/modMap.h"
#include "views3d/modCielo.h"

#include <cmath>

namespace GestosGlobo {

float EnvolverInclinacion(float inclinacion) {
    // Only a single ±360 step is applied: 190 becomes -170, so inputs within ±540 end up in [-180,
    // 180].
    if (inclinacion > 180) inclinacion -= 360;
    if (inclinacion < -180) inclinacion += 360;
    return inclinacion;
}

void GirarGlobo(modGlobo::EstadoGlobo& g, float inclinacion, float giro) {
    g.GloboInclinacion += inclinacion;
    // Beyond ±90° of tilt the turn's sign flips. The test uses the tilt after this step's change
    // but before wrapping.
    const float sentido = std::abs(g.GloboInclinacion) > 90 ? -1.0f : 1.0f;
    g.GloboGiro += sentido * giro;
    g.GloboInclinacion = EnvolverInclinacion(g.GloboInclinacion);
}

void ArrastrarGlobo(modGlobo::EstadoGlobo& g, std::int32_t x, std::int32_t y) {
    const float giro = GRADOS_POR_PIXEL * static_cast<float>(x - g.GloboUltimoX);
    const float inclinacion = GRADOS_POR_PIXEL * static_cast<float>(y - g.GloboUltimoY);
    // The velocity is the last move's delta, so inertia starts at the speed of the final motion
    // before release.
    g.GloboVelInclinacion = inclinacion;
    g.GloboVelGiro = giro;
    GirarGlobo(g, inclinacion, giro);
    g.GloboUltimoX = x;
    g.GloboUltimoY = y;
}

bool SoltarGlobo(modGlobo::EstadoGlobo& g) {
    g.GloboArrastrando = false;
    // If both axes are under the start threshold, the globe stops dead; true asks the caller to
    // run PasoInercia.
    if (std::abs(g.GloboVelInclinacion) <= ARRANQUE_INERCIA && std::abs(g.GloboVelGiro) <= ARRANQUE_INERCIA) {
        g.GloboVelInclinacion = 0;
        g.GloboVelGiro = 0;
        return false;
    }
    return true;
}

bool PasoInercia(modGlobo::EstadoGlobo& g) {
    // Decay comes before the stop test, so the step that falls below PARADA_INERCIA rotates
    // nothing.
    g.GloboVelInclinacion *= DECAIMIENTO_INERCIA;
    g.GloboVelGiro *= DECAIMIENTO_INERCIA;
    if (std::abs(g.GloboVelInclinacion) < PARADA_INERCIA && std::abs(g.GloboVelGiro) < PARADA_INERCIA) {
        g.GloboVelInclinacion = 0;
        g.GloboVelGiro = 0;
        return false;
    }
    GirarGlobo(g, g.GloboVelInclinacion, g.GloboVelGiro);
    return true;
}

void AcercarCamaraGlobo(modGlobo::EstadoGlobo& g, int pasos) {
    float d = g.GloboDistancia - static_cast<float>(pasos) * PASO_CAMARA;
    if (d < DISTANCIA_MINIMA) d = DISTANCIA_MINIMA;
    if (d > DISTANCIA_MAXIMA) d = DISTANCIA_MAXIMA;
    g.GloboDistancia = d;
}

// ---- ControlGlobo ---------------------------------------------------------------------

bool ControlGlobo::Disponible() const { return modGlobo::GloboTieneTextura(); }

bool ControlGlobo::PulsarPanel(float x, float y) {
    const int k = IndiceControlGloboEn(x, y);
    if (k < 0) return false;
    g_.EstablecerCapa(k, !g_.Capa(k));
    return true;
}

void ControlGlobo::EmpezarArrastre(std::int32_t x, std::int32_t y) {
    // Zeroing the velocity halts any inertia still running, and the press point becomes the
    // reference for the first move.
    g_.GloboVelInclinacion = 0;
    g_.GloboVelGiro = 0;
    g_.GloboUltimoX = x;
    g_.GloboUltimoY = y;
    g_.GloboArrastrando = true;
}

bool ControlGlobo::Olvidar() {
    OlvidarHoverCielo();
    // The sky hover is cleared in every case. The method returns true only when something was
    // highlighted, so callers redraw only then.
    if (g_.UltimaEstrellaHover == -1 && g_.UltimaConstelHover == -1) return false;
    g_.UltimaEstrellaHover = -1;
    g_.UltimaConstelHover = -1;
    return true;
}

bool ControlGlobo::Picar(float x, float y) {
    int estrella = -1, constelacion = -1;
    // Each search runs only when both its layer and its info layer are on; otherwise it yields -1,
    // which clears that hover.
    if (g_.CapaEstrellas && g_.CapaInfoEstrellas) estrella = BuscarEstrellaEn(x, y);
    if (g_.CapaConstelaciones && g_.CapaInfoConstel) constelacion = BuscarConstelacionEn(x, y);
    if (estrella == g_.UltimaEstrellaHover && constelacion == g_.UltimaConstelHover) return false;
    g_.UltimaEstrellaHover = estrella;
    g_.UltimaConstelHover = constelacion;
    return true;
}

int ControlGlobo::IndiceControlGloboEn(float x, float y) { return modGlobo::IndiceControlGloboEn(x, y); }

int ControlGlobo::BuscarEstrellaEn(float x, float y) {
    return modGlobo::BuscarEstrellaEn(x, y, vista_.AnchoPx, vista_.AltoPx, g_.GloboInclinacion, g_.GloboGiro,
                                      g_.GloboDistancia);
}

int ControlGlobo::BuscarConstelacionEn(float x, float y) {
    return modGlobo::BuscarConstelacionEn(x, y, vista_.AnchoPx, vista_.AltoPx, g_.GloboInclinacion, g_.GloboGiro,
                                          g_.GloboDistancia);
}

void ControlGlobo::OlvidarHoverCielo() { modGlobo::OlvidarHover(); }

}  // namespace GestosGlobo
