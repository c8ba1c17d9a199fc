// modSombraEclipse: the Moon's shadow on the globe during a solar eclipse.
//
// Every globe frame computes the shadow of its instant (CalcularSombraEclipse, a pure function
// of the Sun's and the Moon's geocentric places) and stores it with EstablecerEclipse; the
// scene draws it right after the Earth. The penumbra is a soft cap of the penumbra's physical
// radius; where the axis meets the Earth a darker core with the umbra (black, total) or the
// antumbra (brownish, annular). Each cap is built of concentric rings whose every vertex lies on
// its sphere (radius 1.004 to 1.008), so a wide cap follows the curve of the Earth instead of
// cutting through it, with the opacity interpolated along the radius.
#pragma once

#include "views3d/modGlobo.h"

#include <vector>

namespace modGlobo {

inline constexpr double LIMITE_EJE_KM2 = 144000000.0;  // the axis within about 13590 km of the centre
inline constexpr double UMBRA_MINIMA_KM = 12.0;
inline constexpr double UMBRA_MAXIMA_PENUMBRA = 0.18;  // of the penumbra's radius
inline constexpr float ANGULO_MAXIMO_CASQUETE = 1.5707f;  // radians, just under a quarter turn

struct SombraEclipse {
    bool EclipseActivo = false;
    Vector3f EjeSombra{0, 0, 1};  // unit vector, globe frame, of the shadow's centre
    float RadioPenumbra = 0;      // Earth radii at the surface
    float RadioUmbra = 0;         // Earth radii; 0 when the axis misses the Earth
    bool UmbraVisible = false;    // the axis meets the Earth
    bool EclipseTotal = false;    // Moon at least as large as the Sun: umbra, else antumbra
};

// The shadow from geocentric equatorial places (radians; Sun distance in AU, Moon's in km) and
// the sidereal angle theta (radians). Inactive when the axis points away from the Earth or
// passes beyond about 13590 km from its centre.
SombraEclipse CalcularSombraEclipse(double solRA, double solDec, double solDistUA, double lunaRA, double lunaDec,
                                    double lunaDistKm, double theta);

// The frame's shadow at jd (UT): Sun and Moon at jd + DeltaT.
void ActualizarSombraEclipseGlobo(double jd, double theta);

void EstablecerEclipse(bool activo, float x, float y, float z, float penumbra, float umbra, bool umbraVisible,
                       bool total);
const SombraEclipse& Sombra();
// No shadow, as before the first frame (a test starts from there).
void ReiniciarSombra();

// One vertex of a cap with its opacity.
struct VerticeCasquete {
    float x, y, z, a;
};
// The rings of a cap of angular radius ang (radians, kept below a quarter turn) around eje on a
// sphere of radius radio: rings + 1 rings of segmentos + 1 vertices each (the first closing
// again), from the centre (opacity a) to the rim (opacity a, or 0 when difuso). Empty for
// ang <= 0 or a <= 0.
std::vector<VerticeCasquete> AnillosCasquete(const Vector3f& eje, float ang, float a, float radio, bool difuso,
                                             int anillos, int segmentos);

// How finely a cap of angular radius ang is drawn: as many rings as keep each ring within
// PASO_ANILLO_CASQUETE radians (the cap's largest count at most), so that a small umbra costs a
// few rings while every chord stays well above the Earth.
inline constexpr float PASO_ANILLO_CASQUETE = 0.05f;  // radians
struct MallaCasquete {
    int anillos, segmentos;
};
MallaCasquete MallaParaCasquete(float ang, bool difuso);

void DibujarSombraEclipse();
void DibujarCasqueteDifuso(float ang, float r, float g, float b, float a, float radio);
void DibujarCasqueteSolido(float ang, float r, float g, float b, float a, float radio);

}  // namespace modGlobo
