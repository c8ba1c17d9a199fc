// modAstroEstado: the sky state shared by the views.
//
// `Estado` (the current sky) is written by the main window's panel refresh after each day record
// and read by the map overlays, the field-of-view aim and the shadow calculator. `Curvas` (the day
// curves) are filled by CalcularCurvasDia and read by the timeline, the scrub bar and the day-path
// overlay while CurvasValidas is true. Both live for the whole run and belong to the user-interface
// thread.
#pragma once

#include <array>

#include "engine/modAstro.h"

namespace modAstroEstado {

inline constexpr int MUESTRAS_CURVA = 144;  // one sample every 10 minutes from local midnight

// The Sun's and Moon's direction now and the directions of today's rises and sets.
// Degrees; -1 a missing azimuth, -999 a missing altitude (the values before the first refresh).
struct EstadoAstroActual {
    double SolAz = modAstro::SIN_EVENTO;      // Sun azimuth now, degrees from north
    double LunaAz = modAstro::SIN_EVENTO;     // Moon azimuth now (topocentric)
    double SolAlt = modAstro::SIN_ALTURA;     // Sun altitude now, degrees
    double LunaAlt = modAstro::SIN_ALTURA;    // Moon altitude now (topocentric)
    double SolOrtoAz = modAstro::SIN_EVENTO;  // sunrise azimuth today, -1 without sunrise
    double SolOcasoAz = modAstro::SIN_EVENTO; // sunset azimuth
    double LunaOrtoAz = modAstro::SIN_EVENTO; // moonrise azimuth
    double LunaOcasoAz = modAstro::SIN_EVENTO;// moonset azimuth
};

// Sun and Moon altitude and azimuth every ten minutes of one local day, with the key they were
// made for. Sample i is local clock time i * 10 min (00:00 to 23:50).
struct CurvasDia {
    std::array<double, MUESTRAS_CURVA> CurvaSolAlt{};   // degrees
    std::array<double, MUESTRAS_CURVA> CurvaLunaAlt{};  // degrees, topocentric
    std::array<double, MUESTRAS_CURVA> CurvaSolAz{};    // degrees from north
    std::array<double, MUESTRAS_CURVA> CurvaLunaAz{};   // degrees from north, topocentric
    bool CurvasValidas = false;  // true once computed; never cleared
    int CurvasAnio = 0;          // civil date of the curves
    int CurvasMes = 0;
    int CurvasDiaMes = 0;
    double CurvasLat = 0;        // place, degrees
    double CurvasLon = 0;
    double CurvasTz = 0;         // UTC offset, hours east
};

// The module state (one user-interface thread writes and reads it).
extern EstadoAstroActual Estado;
extern CurvasDia Curvas;

// Estado and Curvas as before the first refresh (a test starts from there).
void ReiniciarEstado();

// The eight values of the current-sky state taken from a day record.
EstadoAstroActual EstadoDesdeDia(const modAstro::DatosDia& d);

// Fills the four curves of `Curvas` for the date, place (degrees) and offset (hours) and stores
// them as its key.
void CalcularCurvasDia(int anio, int mes, int dia, double lat, double lon, double tz);

// True when `Curvas` does not belong to this date, place and offset (places within 0.0001 deg and
// offsets within 0.001 h count as the same).
bool CurvasDesactualizadas(int anio, int mes, int dia, double lat, double lon, double tz);

}  // namespace modAstroEstado
