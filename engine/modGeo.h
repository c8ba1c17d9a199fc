// modGeo: great-circle distance and initial bearing on a spherical Earth.
// Places in degrees (latitude, longitude east positive).
#pragma once

namespace modGeo {

// Great-circle (haversine) distance from point 1 to point 2 on the sphere of the mean Earth
// radius (modAstro::RADIO_TIERRA_MEDIO_KM), km; identical points give 0.
double DistanciaKm(double lat1, double lon1, double lat2, double lon2);

// Initial great-circle bearing from point 1 to point 2, degrees in [0, 360) from north through
// east; identical points give 0.
double RumboInicial(double lat1, double lon1, double lat2, double lon2);

}  // namespace modGeo
