// modGlobo: the globe drawn on the map surface at zoom level 1 — its frame of reference, the
// camera state the main window keeps, the per-frame scene and the scene drawing.
//
// Globe frame: Earth-fixed, the Earth the unit sphere at the origin; +Y the north pole, +Z
// latitude 0 longitude 0, +X latitude 0 longitude 90 E. A body of right ascension a and
// declination d at Greenwich sidereal angle t lies at latitude d, longitude a - t.
//
// Life of a frame: the map repaint (zoom 1 with an Earth texture) calls the main window's frame
// procedure, which runs PrepararEscenaGlobo (the setters below, from one instant), then
// DibujarGloboGL with the camera of EstadoGlobo. The scene keeps the last frame's values
// between frames. The textures come from modGloboTexturas; the sky layers and the layer panel from modCielo.
#pragma once

#include "views3d/modCielo.h"

#include <QString>
#include <array>
#include <cstdint>

namespace modGlobo {

// ---------------------------------------------------------------- constants

// Number of layer switches of the globe's panel, indexed 0 to 10 in the order of EstadoGlobo.
inline constexpr int NUM_CAPAS_GLOBO = 11;
inline constexpr int CAPA_SOL = 0, CAPA_LUNA = 1, CAPA_OBSERVADOR = 2, CAPA_OBJETIVO = 3, CAPA_VIA_LACTEA = 4,
                     CAPA_ESTRELLAS = 5, CAPA_INFO_ESTRELLAS = 6, CAPA_CONSTELACIONES = 7, CAPA_INFO_CONSTEL = 8,
                     CAPA_NOMBRES_CONSTEL = 9, CAPA_PLANETAS = 10;

inline constexpr float DISTANCIA_SOL = 6.0f;       // Earth radii, Sun sphere's centre
inline constexpr float RADIO_SOL = 0.65f;          // Earth radii
inline constexpr float DISTANCIA_LUNA = 2.5f;      // Earth radii, Moon sphere's centre
inline constexpr float RADIO_LUNA = 0.27f;         // Earth radii
inline constexpr float ALTURA_MARCADOR = 1.003f;   // Earth radii, marker centres
inline constexpr float RADIO_MARCADOR = 0.00208f;  // Earth radii
inline constexpr double CAMPO_VERTICAL = 50.0;     // degrees, vertical field of view
inline constexpr double PLANO_CERCANO = 0.1;       // Earth radii
inline constexpr double PLANO_LEJANO = 30.0;       // Earth radii
inline constexpr float NOCHE_MINIMA = 0.22f;       // night side keeps 22 % of the texture
inline constexpr float MEDIA_BANDA_TERMINADOR = 0.18f;  // cosine half-width of the twilight band

// ---------------------------------------------------------------- records

struct Vector3f {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vector3f&) const = default;
};

// The globe camera, layer switches and pointer state kept by the main window.
struct EstadoGlobo {
    float GloboInclinacion = 0.0f;   // degrees, kept within -180..180 after every drag step
    float GloboGiro = 0.0f;          // degrees, not wrapped
    float GloboDistancia = 2.5f;     // Earth radii, 1.35..5.0
    // Layer switches, in panel order 0..10.
    bool CapaSol = true;
    bool CapaLuna = true;
    bool CapaObservador = true;
    bool CapaObjetivo = true;
    bool CapaViaLactea = false;
    bool CapaEstrellas = true;
    bool CapaInfoEstrellas = true;
    bool CapaConstelaciones = false;
    bool CapaInfoConstel = false;
    bool CapaNombresConstel = false;
    bool CapaPlanetas = false;
    int GloboUltimoX = 0;            // picture pixels, last pointer position of a drag
    int GloboUltimoY = 0;
    bool GloboArrastrando = false;
    float GloboVelInclinacion = 0.0f;  // degrees per inertia step
    float GloboVelGiro = 0.0f;
    int UltimaEstrellaHover = -1;    // last hover results, -1 none
    int UltimaConstelHover = -1;

    // The switch of panel index i (0..10); false outside.
    bool Capa(int i) const;
    void EstablecerCapa(int i, bool valor);
};

// What one globe frame shows; zero until the first frame, then the last frame's values.
struct EscenaGlobo {
    bool LunaVisible = false;
    Vector3f DirLuna;            // unit vector to the Moon, globe frame
    Vector3f DirSol;             // unit vector to the Sun; the light of the Earth and the Moon
    float DistanciaLuna = 0;     // Earth radii, Moon sphere's centre
    float RadioLuna = 0;         // Earth radii
    bool SolVisible = false;
    bool ObservadorVisible = false;
    Vector3f PosObservador;      // unit vector
    bool ObjetivoVisible = false;
    Vector3f PosObjetivo;        // unit vector
    std::array<bool, NUM_CAPAS_GLOBO> CapaGloboEscena{};  // copy of the switches
    double AnguloCielo = 0;      // radians, Greenwich mean sidereal angle of the frame
};

// ---------------------------------------------------------------- state

// The start-up values of the layer switches (Sun, Moon, observer, target, stars and star
// labels on; the rest off) and of the hover indices and camera distance.
void ReiniciarEstadoGlobo(EstadoGlobo& g);

// The scene of the last frame.
const EscenaGlobo& Escena();
// The scene as before the first frame, all zero (a test starts from there).
void ReiniciarEscena();

// Setters: they store, nothing more.
void EstablecerSolLuna3D(bool lunaVisible, float lunaX, float lunaY, float lunaZ, float solX, float solY,
                         float solZ, float distanciaLuna, float radioLuna);
void EstablecerMarcadoresGlobo(bool solVisible, bool obsVisible, float obsX, float obsY, float obsZ,
                               bool tgtVisible, float tgtX, float tgtY, float tgtZ);
void EstablecerCapasGlobo(const std::array<bool, NUM_CAPAS_GLOBO>& capas, double anguloCielo);

// True while the Earth texture exists: zoom 1 then shows the globe.
bool GloboTieneTextura();

// ---------------------------------------------------------------- geometry

// The unit vector of latitude and east longitude (radians).
Vector3f DireccionGlobo(double latRad, double lonRad);

// Day and night shade of a unit normal under the scene's Sun: 0.22 on the night side, 1 on the
// day side, graded where the Sun is within about 10.4 degrees of the horizon.
float FactorIluminacion(float nx, float ny, float nz);

// The point of the globe at the centre of the picture for a camera tilt and spin (degrees):
// latitude in -90..90 and longitude in -180..180, also with the globe turned over a pole.
void CentroVistaGlobo(float inclinacion, float giro, double& latGrados, double& lonGrados);

// Where a point of the globe frame lands in a picture of ancho x alto pixels (origin top left)
// under the camera; false when it lies behind the camera.
bool ProyectarPuntoGlobo(const Vector3f& p, float inclinacion, float giro, std::int32_t ancho, std::int32_t alto,
                         float distancia, float& x, float& y);

// One frame from the program instant jd (UT Julian day): Sun and Moon directions, sidereal
// angle, markers and switches, stored through the setters.
void PrepararEscenaGlobo(double jd, const EstadoGlobo& g, bool tieneObs, double obsLat, double obsLon,
                         bool tieneTgt, double tgtLat, double tgtLon);

// ---------------------------------------------------------------- drawing (map surface)

// Draws and presents one frame (presents unless SinSwap); nothing without a context or an
// Earth texture.
void DibujarGloboGL(float inclinacion, float giro, std::int32_t ancho, std::int32_t alto, float distancia);
void DibujarLuna3D();
void DibujarSolTexturado();
// An untextured sphere of that colour (components 0..1); leaves the colour white.
void DibujarEsferaMarcador(float x, float y, float z, float radio, float r, float g, float b);

}  // namespace modGlobo
