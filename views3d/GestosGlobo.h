// GestosGlobo: the globe's gestures and its picking under the pointer, on the main window's
// globe record (modGlobo::EstadoGlobo). The map's pointer control (map/RatonMapa) decides when
// a press, a move, a release, a tick or a zoom step reaches the globe; ControlGlobo is what it
// then asks of the globe (RatonMapa::GloboRaton). The main window creates one over its record
// and its view and hands it to the pointer control.
//
// A left drag turns the globe 0.4 degrees per pixel (tilt from the vertical move, spin from the
// horizontal one, reversed while the globe is upside down). After a release whose last step
// exceeded 0.1 degree on either axis the globe coasts: every tick the velocities decay by 0.88
// and it stops below 0.05 degree on both. The camera stays between 1.35 and 5 Earth radii,
// 0.22 a zoom step. The labels show the star and the constellation under the pointer, each only
// while its layer and its labels are on.
#pragma once

#include "map/RatonMapa.h"
#include "views3d/modGlobo.h"

#include <cstdint>

struct VistaMapa;

namespace GestosGlobo {

// ---- constants ------------------------------------------------------------------------

inline constexpr float GRADOS_POR_PIXEL = 0.4f;        // globe drag
inline constexpr float DECAIMIENTO_INERCIA = 0.88f;    // per tick
inline constexpr float PARADA_INERCIA = 0.05f;         // degrees per tick: stops below on both axes
inline constexpr float ARRANQUE_INERCIA = 0.1f;        // degrees per tick: starts above on either axis
inline constexpr float PASO_CAMARA = 0.22f;            // Earth radii per zoom step
inline constexpr float DISTANCIA_MINIMA = 1.35f;       // Earth radii
inline constexpr float DISTANCIA_MAXIMA = 5.0f;

// ---- globe steps ----------------------------------------------------------------------

// A tilt brought back within -180..180 after a step.
float EnvolverInclinacion(float inclinacion);

// Turns the globe by a tilt and a spin step (degrees): the spin goes the other way while the
// new tilt leaves the globe upside down; the tilt is brought back within -180..180.
void GirarGlobo(modGlobo::EstadoGlobo& g, float inclinacion, float giro);

// One drag step to the pointer (x, y): tilt by 0.4 dy, spin by 0.4 dx (reversed while the
// globe is upside down), velocities set to the step.
void ArrastrarGlobo(modGlobo::EstadoGlobo& g, std::int32_t x, std::int32_t y);

// End of a drag: true when the inertia starts (either velocity above 0.1), else both
// velocities are cleared.
bool SoltarGlobo(modGlobo::EstadoGlobo& g);

// One inertia tick: true when the globe moved (repaint), false when it stopped.
bool PasoInercia(modGlobo::EstadoGlobo& g);

// The camera distance after pasos zoom steps (positive nearer), within 1.35..5.0.
void AcercarCamaraGlobo(modGlobo::EstadoGlobo& g, int pasos);

// ---- what the pointer control asks of the globe ---------------------------------------

class ControlGlobo : public RatonMapa::GloboRaton {
public:
    // The globe record and the view whose picture the globe fills (its size for the picking).
    ControlGlobo(modGlobo::EstadoGlobo& globo, const VistaMapa& vista) : g_(globo), vista_(vista) {}

    bool Disponible() const override;
    bool PulsarPanel(float x, float y) override;
    void EmpezarArrastre(std::int32_t x, std::int32_t y) override;
    bool Arrastrando() const override { return g_.GloboArrastrando; }
    void Arrastrar(std::int32_t x, std::int32_t y) override { ArrastrarGlobo(g_, x, y); }
    bool Soltar() override { return SoltarGlobo(g_); }
    bool PasoInercia() override { return GestosGlobo::PasoInercia(g_); }
    void Acercar(int pasos) override { AcercarCamaraGlobo(g_, pasos); }
    bool Picar(float x, float y) override;
    bool Olvidar() override;

protected:
    // The last frame's scene under a picture point (modCielo): the panel's switch, the star, the
    // constellation (-1 none); and no hover label drawn. Tests stand in for them.
    virtual int IndiceControlGloboEn(float x, float y);
    virtual int BuscarEstrellaEn(float x, float y);
    virtual int BuscarConstelacionEn(float x, float y);
    virtual void OlvidarHoverCielo();

private:
    modGlobo::EstadoGlobo& g_;
    const VistaMapa& vista_;
};

}  // namespace GestosGlobo
