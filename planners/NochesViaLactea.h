// The best nights of a year for the core of the Milky Way: every night is rated on true darkness
// (the Sun below -18 degrees), the height of the galactic centre and the moonlight.
//
// The night of day index i (0 = 1 January) runs from 20:00 local time of the date before to 06:00
// of date i, sampled every half hour (21 samples). b is the galactic centre's highest altitude
// among the samples of astronomical night; the Moon is taken at that moment. The score is
// min(b / 22, 1) times the Moon factor (1 with the Moon below the horizon, else 1 - 1.05 k,
// at least 0, k its illuminated fraction).
//
// MejoresNochesVL lists the nights scoring 0.36 or more with b above 8 degrees, one line each at
// the best moment (TextoResultados); SerieAnualVL gives every night a level 0..4 for the year band
// (b above 0 degrees suffices there).
//
// Offsets: each night is placed with the offset of its own date i, and each line is written in
// the offset of the date it shows, while the main window's offset box holds the offset it proposed
// (see BusquedaAzimut); an offset the user typed is used for every night.
#pragma once

#include "planners/BusquedaAzimut.h"

#include <QLocale>
#include <QString>
#include <cstdint>
#include <span>

namespace NochesViaLactea {

// ---------------------------------------------------------------- constants

inline constexpr double SOL_NOCHE_ASTRONOMICA = -18;  // degrees: the Sun below this is true night
inline constexpr double ALTURA_PLENA = 22;            // degrees: the altitude factor reaches 1 here
inline constexpr double LIMITE_LISTA = 8;             // degrees: b must exceed this for a line
inline constexpr double LIMITE_SERIE = 0;             // degrees: and this for a level in the band
inline constexpr int MUESTRAS_NOCHE = 21;             // -4 h to +6 h around local midnight
inline constexpr double INICIO_NOCHE_HORAS = -4;
inline constexpr double PASO_NOCHE_HORAS = 0.5;
inline constexpr int ANCHO_FECHA = 19;                // result columns
inline constexpr int ANCHO_VL = 12;
inline constexpr int ANCHO_AZIMUT = 12;
inline constexpr int ANCHO_LUNA = 16;

// ---------------------------------------------------------------- records

// The rating of one night.
struct Noche {
    bool oscura = false;      // at least one sample of astronomical night
    bool calificada = false;  // dark, and b above the limit asked for
    double b = -999;          // galactic centre's highest altitude in the dark samples, degrees
    double jdB = 0;           // that sample, UT Julian day (the earliest on a tie)
    double azB = 0;           // the centre's azimuth then, degrees from north through east
    double altLuna = 0;       // the Moon's topocentric altitude at jdB, degrees (rated nights only)
    double iluminada = 0;     // the Moon's illuminated fraction at jdB, 0..1 (rated nights only)
    double puntuacion = 0;    // score 0..1; 0 for a night that is not rated
};

// ---------------------------------------------------------------- procedures

// The galactic centre (galactic longitude and latitude 0) in J2000 equatorial coordinates,
// radians, used for every date without precession.
void CentroGalactico(double& ra, double& dec);

// The score of a night from b (degrees), the Moon's altitude (degrees) and its illuminated
// fraction k (0..1).
double Puntuacion(double b, double altLuna, double k);

// The level of a score in the band: 4 from 0.72, 3 from 0.52, 2 from 0.36, 1 from 0.18, else 0.
int Nivel(double puntuacion);

// The rating word of a listed night: "Excelente", "Muy buena", "Buena"; empty below 0.36 (no line).
QString PalabraLista(double puntuacion);

// The word of a band level: "Excelente", "Muy buena", "Buena", "Regular"; "Mala" for 0 or any
// other value.
QString PalabraNivel(int nivel);

// Days of a year: 365 or 366.
int DiasDelAnio(int anio);

// The night around the local midnight jdMedianoche (UT Julian day) seen from lat, lon (degrees),
// rated when it is dark and b exceeds limite (degrees).
Noche EscanearNoche(double lat, double lon, double jdMedianoche, double limite);

// The offset (hours east) of the night of day index i of a year: that date's proposed offset
// while the box holds the proposed one, else the box's.
double HusoDeNoche(const BusquedaAzimut::ContextoBusqueda& c, int anio, int i);

// The UT Julian day of the local midnight that begins day index i of a year (i may run past the
// year's end).
double MedianocheDeNoche(const BusquedaAzimut::ContextoBusqueda& c, int anio, int i);

// The list line of a rated night (CR LF included), dated in the offset of the date it shows;
// tzNoche is the offset the night was placed with.
QString LineaNoche(const BusquedaAzimut::ContextoBusqueda& c, const Noche& n, double tzNoche,
                   const QLocale& locale = QLocale::system());

// The recommended nights of a year as TextoResultados. Explanatory texts: no observer; a year
// outside 1900..2200; no night earned a rating.
QString MejoresNochesVL(const BusquedaAzimut::ContextoBusqueda& c, int anio,
                        const QLocale& locale = QLocale::system());

// The level of every night from 1 January of the year on, into q (every element written; past the
// year's end the nights of the next year follow). False, with q all zero, without an observer or
// for a year outside 1900..2200.
bool SerieAnualVL(const BusquedaAzimut::ContextoBusqueda& c, int anio, std::span<std::int16_t> q);

}  // namespace NochesViaLactea
