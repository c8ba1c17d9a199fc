// modTrayectorias3D: the day paths of the Sun and the Moon in the 3D horizon view, their rise,
// transit and set, and the points of the sky sphere they are drawn on.
//
// The day is sampled every 10 minutes from local midnight (144 samples per body); a rise or a
// set is found between two samples against -0.833 degrees, the transit is the highest sample.
// Everything is against the mathematical horizon; the terrain only hides the drawing.
#pragma once

#include <QString>
#include <array>

namespace modTrayectorias3D {

// ---- constants ------------------------------------------------------------------------

inline constexpr int MUESTRAS = 144;             // one every 10 minutes of the local day
inline constexpr int MAX_EVENTOS = 8;            // events kept per day; later ones are dropped
inline constexpr double UMBRAL_GRADOS = -0.833;  // rise and set of the body's centre, degrees
inline constexpr double RADIO_CIELO_M = 30000;   // sky sphere and horizon ring, metres

// ---- records --------------------------------------------------------------------------

struct EventoVista3D {
    QString Nombre;  // "Orto del ", "Ocaso del " or "Transito del " + "Sol" / "Luna"
    double Hora = 0; // local clock hours since local midnight
    double Az = 0;   // degrees from north through east
    double Alt = 0;  // degrees: -0.833 for rise and set, the sample's altitude for a transit
};

struct TrayectoriasDia {
    std::array<double, MUESTRAS> SolAlt{}, SolAz{};    // degrees, sample k at k x 10 min local
    std::array<double, MUESTRAS> LunaAlt{}, LunaAz{};  // degrees
    std::array<EventoVista3D, MAX_EVENTOS> Eventos{};
    int NumEventos = 0;
};

// A point of the scene frame (metres; +X east, +Y up, -Z north).
struct Punto3D {
    float x = 0, y = 0, z = 0;
};

// Altitude and azimuth of a body at an hour, degrees.
struct PosicionCuerpo {
    double Alt = 0;
    double Az = 0;  // interpolated, not brought into 0..360
};

// ---- procedures -----------------------------------------------------------------------

// The samples and events of a civil date (UTC offset in hours east) for an observer, degrees.
TrayectoriasDia CalcularTrayectorias(int anio, int mes, int dia, double husoH, double lat, double lon);

// The events of the samples: the Sun's rises and sets in time order and its transit, then the
// Moon's.
void CalcularEventos(TrayectoriasDia& t);
void BuscarEventos(const std::array<double, MUESTRAS>& alt, const std::array<double, MUESTRAS>& az,
                   const QString& cuerpo, TrayectoriasDia& t);
// Stores an event while the table has room; drops it silently otherwise.
void AgregarEvento(TrayectoriasDia& t, const QString& nombre, double hora, double az, double alt);

// "Orto del Sol - 07:42  az=118,3°  alt=-0,8°" (the system's decimal separator).
QString TextoEvento(const EventoVista3D& e);
// An azimuth as shown, in [0, 360) once rounded to one decimal: 359.97 shows 0.0, -2 shows 358.0.
double AzimutMostrado(double az);
// An azimuth or altitude with one decimal and the system's separator; azimuths through
// AzimutMostrado.
QString TextoAzimut(double az);
QString TextoAltura(double alt);

// The point of the sky sphere (radius 30000 m) in the direction az, alt (degrees).
Punto3D AzAltAXYZ(double az, double alt);
// a1 + the shorter signed turn to a2, times t; not brought into 0..360.
double InterpolarAngulo(double a1, double a2, double t);
// The body at a local hour from its samples (the last hour extrapolates from samples 142, 143).
PosicionCuerpo PosicionActual(const std::array<double, MUESTRAS>& alt, const std::array<double, MUESTRAS>& az,
                              double hora);

}  // namespace modTrayectorias3D
