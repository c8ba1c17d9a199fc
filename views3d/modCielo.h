// modCielo: the globe's sky — stars, constellation figures and names, the Milky Way, the five
// bright planets — and the layer panel with the hover labels of a star and a constellation.
//
// Sky directions are unit vectors of the sky frame, (cos d sin a, sin d, cos d cos a) for right
// ascension a and declination d; each frame turns them about +Y by the scene's sidereal angle,
// p = (c x - s z, y, s x + c z), onto a sphere of radius 7 (the textured Milky Way: 8).
//
// Order inside a globe frame (DibujarGloboGL): after the clear, the Earth; then DibujarViaLactea,
// DibujarConstelaciones, DibujarEstrellas (each with its switch), depth-tested against the Earth
// so that nothing is shaded behind it; the other 3D bodies; then the 2D passes
// DibujarNombresConstelaciones, DibujarPlanetas and DibujarControlesGlobo.
// The pointer code asks IndiceControlGloboEn on a press and BuscarEstrellaEn /
// BuscarConstelacionEn on a hover, against the last frame's scene and layout.
#pragma once

#include "views3d/modCatalogosCielo.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace modGlobo {

inline constexpr float RADIO_CIELO = 7.0f;            // Earth radii: stars, lines, planets, band
inline constexpr float RADIO_VIA_LACTEA = 8.0f;       // Earth radii: the textured Milky Way
inline constexpr float DELANTE_CAMARA = -0.1f;        // camera z below this: in front
inline constexpr float RADIO_PICADO_ESTRELLA2 = 64;   // squared pixels
inline constexpr float RADIO_PICADO_LINEA2 = 49;      // squared pixels
inline constexpr int NUM_PLANETAS = 5;
inline constexpr std::array<float, 3> COLOR_CIELO_GLOBO{0.04f, 0.04f, 0.12f};  // the empty sky, RGB
inline constexpr float BRILLO_VIA_LACTEA = 0.9f;  // share of the Milky Way image added to the sky

// ---------------------------------------------------------------- sky projection

// A sky direction seen by the globe camera: (x1, y2, z3) in camera space (eye at the origin,
// looking along -z) and (sx, sy) the pixel of a picture of ancho x alto (origin top left).
struct PuntoCielo {
    float x1 = 0, y2 = 0, z3 = 0;
    float sx = 0, sy = 0;
    bool delante = false;  // z3 < -0.1
};

// The same projection the globe's 3D scene uses (50 degrees vertical, distance, tilt after
// spin), for a direction on the sky sphere of the given radius turned by anguloCielo.
PuntoCielo ProyectarCielo(float x, float y, float z, float radio, double anguloCielo, float inclinacion, float giro,
                          float distancia, std::int32_t ancho, std::int32_t alto);

// ProyectarCielo for one camera and many directions: its sines and cosines are worked out once.
class ProyeccionCielo {
public:
    ProyeccionCielo(float radio, double anguloCielo, float inclinacion, float giro, float distancia,
                    std::int32_t ancho, std::int32_t alto);
    PuntoCielo operator()(float x, float y, float z) const;

private:
    float radio_, cCielo_, sCielo_, cGiro_, sGiro_, cInclinacion_, sInclinacion_, distancia_;
    float focal_, aspecto_, ancho_, alto_;
};

// True when the Earth (unit sphere at (0, 0, -distancia)) hides the camera-space point.
bool PuntoOcultoPorTierra(float x, float y, float z, float distancia);

// Squared pixel distance from (px, py) to the segment a-b.
float DistanciaPuntoSegmento2(float px, float py, float ax, float ay, float bx, float by);

// ---------------------------------------------------------------- catalogues and hover

// Loads once a run (until ReiniciarCielo); false without a file, with a bad count (no error text)
// or a bad file (error text "Inicializar... fallo: " + ruta, catalogue left empty). Resets the
// hover index.
bool InicializarEstrellas(const QString& ruta);
bool InicializarConstelaciones(const QString& ruta);
const CatalogoEstrellas& Estrellas();
const CatalogoConstelaciones& Constelaciones();
// The sky as at start-up (a test starts from there): both catalogues empty, so that the next
// Inicializar reads its file again; no hover, no planet, no layer panel drawn yet.
void ReiniciarCielo();

struct HoverCielo {
    std::int32_t EstrellaHover = -1;
    float EstrellaHoverX = 0, EstrellaHoverY = 0;  // pixels of the star's projection
    std::int32_t ConstelHover = -1;
    float ConstelHoverX = 0, ConstelHoverY = 0;    // pixels of the pointer when found
};
const HoverCielo& Hover();
// No star and no constellation under the pointer (it left the picture).
void OlvidarHover();

// A picking over a catalogue at a sidereal angle: the index found (-1 none) and its pixel (the
// star's projection, or for a line the pointer).
struct Picado {
    std::int32_t indice = -1;
    float x = 0, y = 0;
};
Picado PicarEstrella(const CatalogoEstrellas& c, double anguloCielo, float x, float y, std::int32_t ancho,
                     std::int32_t alto, float inclinacion, float giro, float distancia);
Picado PicarConstelacion(const CatalogoConstelaciones& c, double anguloCielo, float x, float y, std::int32_t ancho,
                         std::int32_t alto, float inclinacion, float giro, float distancia);

// The same over the loaded catalogues and the last frame's sky, kept in Hover().
// The nearest visible star within 8 pixels of the pointer (ties: lower index), or -1.
std::int32_t BuscarEstrellaEn(float x, float y, std::int32_t ancho, std::int32_t alto, float inclinacion, float giro,
                              float distancia);
// The constellation of the nearest line within 7 pixels with both ends visible, or -1.
std::int32_t BuscarConstelacionEn(float x, float y, std::int32_t ancho, std::int32_t alto, float inclinacion,
                                  float giro, float distancia);

// ---------------------------------------------------------------- planets

// Stores up to five planet directions (degrees) in slots 0..4 (Mercury to Saturn).
void EstablecerPlanetas(const double* raGrados, const double* decGrados, std::int32_t cuenta);
std::int32_t NumPlanetas();

// ---------------------------------------------------------------- layer panel

struct CasillaCapa {
    float X1 = 0, X2 = 0;  // pixels: left and right ends of the row
    float Y = 0;           // pixels: top of the box
};
using CasillasCapas = std::array<CasillaCapa, 11>;

// The eleven rows of the two panels in the bottom corners of an ancho x alto surface.
CasillasCapas CalcularCasillasCapas(std::int32_t ancho, std::int32_t alto);
// The first row of `c` holding the point (the whole 22-pixel row with its label), or -1.
int IndiceCasillaEn(const CasillasCapas& c, float x, float y);
// Against the layout of the last frame drawn.
int IndiceControlGloboEn(float x, float y);

// Top-left corner of a hover label of text width tw (at least 12) for a star at (hx, hy) and for
// a constellation found with the pointer at (hx, hy).
void PosicionEtiquetaEstrella(float hx, float hy, float tw, std::int32_t ancho, std::int32_t alto, float& x,
                              float& y);
void PosicionEtiquetaConstelacion(float hx, float hy, float tw, std::int32_t ancho, std::int32_t alto, float& x,
                                  float& y);

// ---------------------------------------------------------------- drawing (map surface)

// The Milky Way image as the sky shows it: each texel times BRILLO_VIA_LACTEA over
// COLOR_CIELO_GLOBO, opaque, so that the full-sky pass needs no blending.
void MezclarViaLacteaConFondo(std::vector<std::uint8_t>& rgba);
void DibujarViaLactea();
void DibujarConstelaciones();
void DibujarEstrellas();
void DibujarNombresConstelaciones(std::int32_t ancho, std::int32_t alto, float inclinacion, float giro,
                                  float distancia);
void DibujarPlanetas(std::int32_t ancho, std::int32_t alto, float inclinacion, float giro, float distancia);
void DibujarControlesGlobo(std::int32_t ancho, std::int32_t alto);

}  // namespace modGlobo
