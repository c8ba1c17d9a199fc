// modGeo: great-circle distance and initial bearing on a spherical Earth, and how far a
// distant point lies below the eye (the Earth's curvature with terrestrial refraction).
// Places in degrees (latitude, longitude east positive).
#pragma once

namespace modGeo {

// ---- constants ------------------------------------------------------------------------

// Effective Earth radii for the curvature drop: the Earth's radius enlarged by the refraction
// that bends a near-horizontal line of sight down. Two are in use, each with worked values of
// the program that depend on it:
// - 7,340,000 m (drop d^2 / 14,680,000): the elevation angle of the target (flat ground 10 km
//   away lies at -0.0488 degrees) and the 3D view's terrain (a corner 21.2 km away sinks 30.65 m);
// - a diameter of 12,742,000 m with the refraction coefficient 0.87 (drop 0.87 d^2 / 12,742,000):
//   the real horizon (flat ground at -0.0379 degrees from a 1.6 m eye) and the object window
//   (0.0683 m at 1 km).
inline constexpr double RADIO_TIERRA_EFECTIVO_M = 7340000;                     // metres
inline constexpr double RADIO_TIERRA_EFECTIVO_087_M = 12742000 / (2 * 0.87);  // metres, 7,322,988.5

inline constexpr double ALTURA_OJO_ELEVACION_M = 1.7;  // eye above the ground of AnguloElevacion, m

// Great-circle (haversine) distance from point 1 to point 2 on the sphere of the mean Earth
// radius (modAstro::RADIO_TIERRA_MEDIO_KM), km; identical points give 0.
double DistanciaKm(double lat1, double lon1, double lat2, double lon2);

// Initial great-circle bearing from point 1 to point 2, degrees in [0, 360) from north through
// east; identical points give 0.
double RumboInicial(double lat1, double lon1, double lat2, double lon2);

// ---- curvature drop -------------------------------------------------------------------

// Metres that a point distanciaM metres away along the ground lies below the observer's
// horizontal plane, for an effective Earth radius: d^2 / (2 R).
inline constexpr double CaidaCurvaturaM(double distanciaM, double radioEfectivoM) {
    return distanciaM * distanciaM / (2 * radioEfectivoM);
}

// The angle in degrees under which an eye 1.7 m above the observer's ground (alturaObsM) sees
// the foot of the target (ground at alturaTgtM), with the drop for 7,340,000 m; 0 closer than
// 1 m or when the result is not finite.
double AnguloElevacion(double obsLat, double obsLon, double tgtLat, double tgtLon, double alturaObsM,
                       double alturaTgtM);

}  // namespace modGeo
