// modCampoVision: the camera field-of-view footprint drawn on the flat map around the observer.
//
// A sensor format, a focal length, landscape or portrait, an aim and a radius give the angles of
// view and 40 points on the border of the camera frame, each projected on the circle of the
// chosen radius around the observer, plus the two lower corners joined to the observer by radial
// lines. The settings are those of the options window frmCdV as they stand when asked; nothing
// here keeps state. Angles are degrees unless a name says radians; pixels are picture pixels
// (origin top left, y down).
#pragma once

#include "platform/Color.h"

#include <QLocale>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

struct VistaMapa;

namespace modCampoVision {

// ---- constants ------------------------------------------------------------------------

inline constexpr double FOV_MAXIMO_DIBUJO = 170.0;               // degrees, either field when drawn
inline constexpr double ALTURA_LIMITE_RAD = 1.4835298641951786;  // 85 degrees: frame stays below
inline constexpr double SEMIANGULO_V_MINIMO = 0.05;              // radians, vertical half-angle
inline constexpr double KM_POR_GRADO = 111.32;
inline constexpr double COS_LATITUD_MINIMO = 0.01;
inline constexpr int MUESTRAS_POR_LADO = 10;
inline constexpr int MUESTRAS_CONTORNO = 4 * MUESTRAS_POR_LADO;
inline constexpr double RADIO_MINIMO_PX = 8.0;
inline constexpr double RADIO_POR_DEFECTO_KM = 10.0;
inline constexpr ColorVB COLOR_CONTORNO = ColorRGB(255, 255, 0);
inline constexpr float ANCHO_CONTORNO = 2.0f;
inline constexpr float ANCHO_RADIALES = 1.5f;

// List indices of the options window.
enum IndiceApuntado {
    APUNTAR_CENTRO_GALACTICO = 0, APUNTAR_SOL, APUNTAR_LUNA, APUNTAR_OBJETIVO, APUNTAR_NORTE,
    APUNTAR_ESTE, APUNTAR_SUR, APUNTAR_OESTE, APUNTAR_MANUAL
};
inline constexpr int RADIO_HASTA_BORDE = 0;

// ---- records --------------------------------------------------------------------------

// The settings of the options window, read from its controls.
struct AjustesCdV {
    QString focal = QStringLiteral("24");  // focal length text, millimetres
    int sensor = 0;                        // sensor list index, -1 none
    bool vertical = false;                 // portrait
    int apuntar = APUNTAR_CENTRO_GALACTICO;
    QString textoApuntar;                  // the aim list's text (for the tooltip)
    QString azManual = QStringLiteral("0");  // manual azimuth text, degrees
    int radio = 4;                         // radius list index ("10 km")

    bool operator==(const AjustesCdV&) const = default;
};

struct Sensor {
    double ancho;  // mm
    double alto;   // mm
};

struct CampoVision {
    double h = 0;  // horizontal angle of view, degrees; 0 for an invalid focal length
    double v = 0;  // vertical angle of view, degrees
};

// Where the camera points: azimuth from north through east and altitude, degrees.
struct Direccion {
    double az = 0;
    double alt = 0;
};

// What the aim needs from the program: the observer, the target and the sky now.
struct ContextoApuntado {
    double obsLat = 0, obsLon = 0;  // degrees
    bool tieneTgt = false;
    double tgtLat = 0, tgtLon = 0;  // degrees
    double solAz = -1, solAlt = -999;    // current-sky state; -1 / -999 before the first refresh
    double lunaAz = -1, lunaAlt = -999;
    double jd = 2451545.0;          // the program's instant, UT Julian day
};

struct PuntoPx {
    double x = 0;
    double y = 0;
};

// The footprint ready to draw: the observer's pixel, the 40 outline samples (lower edge left to
// right, right edge upwards, upper edge right to left, left edge downwards) and whether the
// vertical half-angle had to be reduced to keep the frame below 85 degrees of altitude.
struct Contorno {
    PuntoPx origen;
    std::array<PuntoPx, MUESTRAS_CONTORNO> puntos{};
    double radioPx = 0;
    bool recortado = false;
};

// ---- procedures -----------------------------------------------------------------------

// Commas become points and the whole text is read as a number; 0 when it is not one (empty,
// letters, stray characters, infinities).
double TextoADoble(QStringView texto);

// Sensor width and height by list index (index 2 is 23.5 mm wide); 36 x 24 for any other index.
Sensor DimensionesSensor(int indice);

// Angles of view of the settings (portrait swaps the sides); 0 x 0 when the focal length is not
// above 0. Not capped.
CampoVision CalcularFOV(const AjustesCdV& a);

// The label of the options window: "FOV: 73,7° × 53,1°" with the locale's decimal separator,
// "  (recortado en cenit)" after it when clipped; "FOV: focal inválida" when h <= 0.
QString TextoFOV(const CampoVision& fov, bool recortado, const QLocale& locale = QLocale::system());

// The tooltip of the main window's field-of-view check box.
QString TextoTooltipCdV(const QString& textoApuntar);

// Initial great-circle bearing from the observer to the target, degrees in [0, 360).
double RumboObservadorObjetivo(const ContextoApuntado& c);

// The aim of the settings. Sun and Moon before the first sky refresh (azimuth below 0 or
// altitude -999 or lower) have no direction: nothing then. "Objetivo" without an active target
// and unknown indices aim north at the horizon.
std::optional<Direccion> DireccionApuntado(const AjustesCdV& a, const ContextoApuntado& c);

// Mean of the north and the east extent on the map of km around the observer, pixels.
double RadioPixelesObservador(const VistaMapa& vista, double obsLat, double obsLon, double km);

// The radius of the footprint in pixels: the picture's width plus height for "Hasta borde
// mapa", else the list's distance (10 km for an unknown index), at least 8 pixels.
double RadioContorno(const AjustesCdV& a, const VistaMapa& vista, double obsLat, double obsLon);

// The footprint for an observer at picture pixel origen with radius radioPx; hFOV and vFOV in
// degrees (capped at 170 here), the aim in degrees.
Contorno ContornoCampoVision(PuntoPx origen, double radioPx, CampoVision fov, Direccion aim);

// The whole rule of the map: nothing without an observer, without a valid focal length or
// without an aim; otherwise the footprint around the observer.
std::optional<Contorno> CalcularContorno(const AjustesCdV& a, const ContextoApuntado& c,
                                         bool tieneObs, const VistaMapa& vista);

// Draws the footprint on the map surface: the closed outline in yellow, width 2, then the two
// radial lines to the lower corners, width 1.5.
void DibujarContorno(const Contorno& c);

}  // namespace modCampoVision
