// modVista3D: the state of the 3D horizon view and what it does without a window: the calls of
// the main window (keep values of -9000 or less), the camera's drag and wheel, the camera text,
// the projection of scene points to picture pixels and the hover text, and the layout.
//
// Scene frame: metres, origin on the ground at the observer, +X east, +Y up, -Z north; the eye
// stands 1.7 m above the origin.
#pragma once

#include "services/ServiciosVista3D.h"
#include "views3d/modTrayectorias3D.h"

#include <QRect>
#include <QString>

namespace modVista3D {

// ---- constants ------------------------------------------------------------------------

inline constexpr double ALTURA_OJO_M = 1.7;
inline constexpr double ANGULO_CONSERVAR = UMBRAL_ANGULO_VISTA3D;  // heading or pitch at or below: keep the present one
inline constexpr float FOV_INICIAL = 60;            // degrees, vertical
inline constexpr float FOV_MIN = 10, FOV_MAX = 120;  // degrees
inline constexpr float PITCH_MAX_ARRASTRE = 89;     // degrees, a drag step's limit
inline constexpr double DISTANCIA_HOVER_PX = 25;    // a candidate must be strictly nearer
// Depth range of the view: a 24-bit depth buffer with the near plane at 1 m keeps distant
// ridges in order out to the far plane.
inline constexpr double PLANO_CERCANO_M = 1.0;
inline constexpr double PLANO_LEJANO_M = 100000.0;
inline constexpr int BITS_PROFUNDIDAD = 24;

// ---- records --------------------------------------------------------------------------

struct Camara3D {
    float Yaw = 0;             // degrees, azimuth of the view direction from north through east
    float Pitch = 0;           // degrees above the horizontal
    float Fov = FOV_INICIAL;   // degrees, vertical field of view
    bool Cenital = false;      // view from straight above
};

struct EstadoVista3D {
    double ObsLat = 0, ObsLon = 0;  // degrees, north and east positive
    bool HayObservador = false;
    Camara3D Camara;
    bool TerrenoListo = false;       // the present observer's terrain is built (no mesh when tiles were missing)
    bool TrayectoriasListas = false; // samples and events for the present day and observer
    int Anio = 0, Mes = 0, Dia = 0;  // civil date of the paths; Anio 0: no date yet
    double Huso = 0;                 // hours east of UTC
    double Hora = 0;                 // local clock hours of the Sun and Moon discs
};

struct Proyeccion {
    float sx = 0, sy = 0;  // pixels from the top left-hand corner, y downwards
    bool visible = false;
};

// Rectangles of the window's controls, pixels.
struct Disposicion3D {
    QRect picVista, chkCenital, lblEstado;
};

// ---- the main window's calls ----------------------------------------------------------

// A heading or pitch the call means to set (above -9000).
bool AnguloDado(double grados);
// Opening: observer, camera (each angle only when given) and, with a year above 0, the day.
void AplicarMostrar(EstadoVista3D& e, double lat, double lon, double yaw, double pitch, int anio, int mes, int dia,
                    double husoH, double horaLocal);
// A new observer drops the terrain; the paths stay until the date call that follows.
void AplicarObservador(EstadoVista3D& e, double lat, double lon, double yaw, double pitch);
// The heading always, the pitch only when given.
void AplicarYaw(EstadoVista3D& e, double yaw, double pitch);
// A new day drops the paths.
void AplicarFecha(EstadoVista3D& e, int anio, int mes, int dia, double husoH, double horaLocal);

// ---- camera ---------------------------------------------------------------------------

// A drag step of dx, dy pixels (y downwards): the landscape follows the mouse; pitch kept
// within +-89, heading brought into -180..180.
void PasoArrastre(Camara3D& c, int dx, int dy);
// A wheel turn of delta units (120 a notch, positive away from the user) narrows the view by
// 5 degrees a notch, within 10..120.
void PasoRueda(Camara3D& c, int delta);
// "Mirando az 45°  inclinacion -3°  FOV 60°"
QString TextoEstadoCamara(const Camara3D& c);
// "Vista 3D del horizonte  -  Observador 40,4168, -3,7038" (the system's separator).
QString TituloObservador(double lat, double lon);

// ---- projection and hover -------------------------------------------------------------

// The eye-level camera's projection of a scene point onto a W x H picture. Not visible behind
// the camera, closer than 0.1 m in front of it, or when the picture has no area.
Proyeccion ProyectarPunto(const Camara3D& c, float x, float y, float z, int W, int H);
// The status text for the pointer at (X, Y): the nearest event marker or present Sun or Moon
// within 25 px, else the camera text. trayectorias null: the paths are not ready.
QString TextoHover(const Camara3D& c, const modTrayectorias3D::TrayectoriasDia* trayectorias, double hora,
                   float X, float Y, int W, int H);

// ---- layout ---------------------------------------------------------------------------

// The controls for a client area of ancho x alto pixels; never a negative size.
Disposicion3D Disponer(int ancho, int alto, int altoEtiqueta);

}  // namespace modVista3D
