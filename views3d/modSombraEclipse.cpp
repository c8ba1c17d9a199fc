/*
 * Finds where the Moon's shadow falls on the Earth at one instant and draws it as translucent caps
 * on the globe. CalcularSombraEclipse turns Sun and Moon positions into the point where the shadow
 * axis meets the Earth, plus penumbra and umbra radii. ActualizarSombraEclipseGlobo stores the
 * result in gSombra through EstablecerEclipse. DibujarSombraEclipse draws from gSombra, building
 * each cap's vertices with MallaParaCasquete and AnillosCasquete around the axis. gSombra keeps
 * its value between frames until it is set again.
 */
#include "views3d/modSombraEclipse.h"

#include "engine/modAstro.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace modGlobo {

using modAstro::RADIO_LUNA_KM;
using modAstro::RADIO_SOL_KM;
using modAstro::RADIO_TIERRA_ECUATORIAL_KM;
using modAstro::UA_KM;

namespace {

SombraEclipse gSombra;

// Ring counts are upper limits; MallaParaCasquete uses fewer rings for small caps.
constexpr int ANILLOS_DIFUSO = 24, SEGMENTOS_DIFUSO = 96;
constexpr int ANILLOS_SOLIDO = 12, SEGMENTOS_SOLIDO = 72;

struct V3 {
    double x, y, z;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(double k, V3 a) { return {k * a.x, k * a.y, k * a.z}; }
double Punto(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Largo(V3 a) { return std::sqrt(Punto(a, a)); }
// Equatorial unit vector: z points to the celestial pole and x to right ascension 0.
V3 Unitario(double ra, double dec) {
    return {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
}

// Draws one quad strip per band between rings i and i + 1; the per-vertex alpha is what makes the
// diffuse caps fade out. An empty v means AnillosCasquete rejected the input.
void Casquete(float ang, float r, float g, float b, float a, float radio, bool difuso) {
    const auto [anillos, segmentos] = MallaParaCasquete(ang, difuso);
    const std::vector<VerticeCasquete> v = AnillosCasquete(gSombra.EjeSombra, ang, a, radio, difuso, anillos, segmentos);
    if (v.empty()) return;
    // Each ring has segmentos + 1 vertices because the last one, at phi = 2 pi, repeats the first
    // and closes the strip.
    const int porAnillo = segmentos + 1;
    for (int i = 0; i < anillos; ++i) {
        glBegin(GL_QUAD_STRIP);
        for (int k = 0; k < porAnillo; ++k)
            for (const int anillo : {i, i + 1}) {
                const VerticeCasquete& p = v[static_cast<std::size_t>(anillo * porAnillo + k)];
                glColor4f(r, g, b, p.a);
                glVertex3f(p.x, p.y, p.z);
            }
        glEnd();
    }
}

}  // namespace

SombraEclipse CalcularSombraEclipse(double solRA, double solDec, double solDistUA, double lunaRA, double lunaDec,
                                    double lunaDistKm, double theta) {
    SombraEclipse s;
    // Geocentric positions in km; D points from the Sun to the Moon, which is the direction of the
    // shadow.
    const V3 S = (solDistUA * UA_KM) * Unitario(solRA, solDec);
    const V3 M = lunaDistKm * Unitario(lunaRA, lunaDec);
    const V3 D = M - S;
    const double L = Largo(D);
    // Coinciding positions, or NaN, give no eclipse.
    if (!(L > 0)) return s;
    const V3 u = (1 / L) * D;
    // The point of the axis nearest the Earth's centre lies at t = -p from M; p >= 0 means it is
    // at or behind the Moon.
    const double p = Punto(u, M);
    if (!(p < 0)) return s;  // the axis runs away from the Earth
    // aS is the Sun's angular radius seen from the Moon; aM is the Moon's angular radius seen from
    // the Earth's centre.
    const double aS = std::atan(RADIO_SOL_KM / L);
    const double aM = std::atan(RADIO_LUNA_KM / lunaDistKm);
    // The axis M + t u meets the Earth's sphere where t^2 + 2 p t + |M|^2 - R^2 = 0, that is at t
    // = -p +- sqrt(disc).
    const double disc = p * p - (Punto(M, M) - RADIO_TIERRA_ECUATORIAL_KM * RADIO_TIERRA_ECUATORIAL_KM);
    // A slightly negative disc, down to -LIMITE_EJE_KM2, still counts, using the nearest approach;
    // this covers an axis that just misses the limb.
    if (!(disc >= -LIMITE_EJE_KM2)) return s;
    const bool toca = disc >= 0;
    const double t = toca ? -p - std::sqrt(disc) : -p;
    V3 P = M + t * u;
    const double largoP = Largo(P);
    if (!(largoP > 0)) return s;
    // Pushes P onto the sphere; when the axis hits, P is already there up to rounding.
    P = (RADIO_TIERRA_ECUATORIAL_KM / largoP) * P;
    const double dLuna = Largo(P - M);
    // For example, aS + aM = 0.01 rad and dLuna = 380,000 km give a penumbra of about 3,800 km,
    // about 0.6 Earth radii.
    const double rPen = std::tan(aS + aM) * dLuna;
    double rUmb = 0;
    if (toca) {
        rUmb = std::abs(std::tan(aM - aS)) * dLuna;
        // The umbra is only sized when the axis hits; it is kept between UMBRA_MINIMA_KM and
        // UMBRA_MAXIMA_PENUMBRA times the penumbra.
        rUmb = std::max(rUmb, UMBRA_MINIMA_KM);
        rUmb = std::min(rUmb, UMBRA_MAXIMA_PENUMBRA * rPen);
    }
    const double lat = modAstro::ArcoSeno(P.z / RADIO_TIERRA_ECUATORIAL_KM);
    // Subtracting the sidereal angle turns right ascension into an Earth-fixed longitude.
    const double lon = std::atan2(P.y, P.x) - theta;
    s.EclipseActivo = true;
    s.EjeSombra = DireccionGlobo(lat, lon);
    // Given in Earth radii, which on the unit globe are also the caps' half-angles in radians.
    s.RadioPenumbra = static_cast<float>(rPen / RADIO_TIERRA_ECUATORIAL_KM);
    s.RadioUmbra = static_cast<float>(rUmb / RADIO_TIERRA_ECUATORIAL_KM);
    s.UmbraVisible = toca;
    // The eclipse is total when the Moon looks at least as large as the Sun.
    s.EclipseTotal = aM >= aS;
    return s;
}

void ActualizarSombraEclipseGlobo(double jd, double theta) {
    // Cleared first, so a frame without an eclipse shows none.
    EstablecerEclipse(false, 0, 0, 1, 0, 0, false, false);
    double sRA = 0, sDec = 0, sDist = 0, gmst = 0, lRA = 0, lDec = 0, lDist = 0;
    modAstro::PosicionesSolLuna(jd, sRA, sDec, sDist, gmst, lRA, lDec, lDist);
    const SombraEclipse s = CalcularSombraEclipse(sRA, sDec, sDist, lRA, lDec, lDist, theta);
    if (s.EclipseActivo)
        EstablecerEclipse(true, s.EjeSombra.x, s.EjeSombra.y, s.EjeSombra.z, s.RadioPenumbra, s.RadioUmbra,
                          s.UmbraVisible, s.EclipseTotal);
}

void EstablecerEclipse(bool activo, float x, float y, float z, float penumbra, float umbra, bool umbraVisible,
                       bool total) {
    gSombra = {activo, {x, y, z}, penumbra, umbra, umbraVisible, total};
}

const SombraEclipse& Sombra() { return gSombra; }

void ReiniciarSombra() { gSombra = SombraEclipse{}; }

std::vector<VerticeCasquete> AnillosCasquete(const Vector3f& eje, float ang, float a, float radio, bool difuso,
                                             int anillos, int segmentos) {
    std::vector<VerticeCasquete> v;
    // A non-positive or NaN angle or alpha, fewer than 1 ring, or fewer than 3 segments gives an
    // empty result.
    if (!(ang > 0) || !(a > 0) || anillos < 1 || segmentos < 3) return v;
    ang = std::min(ang, ANGULO_MAXIMO_CASQUETE);
    const Vector3f d = eje;
    // t1 is horizontal and perpendicular to the axis; within 0.001 of a pole it falls back to x.
    // t2 = d x t1 completes the frame.
    const float h = std::sqrt(d.x * d.x + d.z * d.z);
    const Vector3f t1 = h > 0.001f ? Vector3f{d.z / h, 0, -d.x / h} : Vector3f{1, 0, 0};
    Vector3f t2{d.y * t1.z - d.z * t1.y, d.z * t1.x - d.x * t1.z, d.x * t1.y - d.y * t1.x};
    const float l2 = std::sqrt(t2.x * t2.x + t2.y * t2.y + t2.z * t2.z);
    if (l2 > 0) t2 = {t2.x / l2, t2.y / l2, t2.z / l2};
    v.reserve(static_cast<std::size_t>((anillos + 1) * (segmentos + 1)));
    for (int i = 0; i <= anillos; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(anillos);
        const float th = ang * f, ct = std::cos(th), st = std::sin(th);
        // Diffuse caps fade linearly from a at the centre to 0 at the edge ring.
        const float alfa = difuso ? a * (1 - f) : a;
        for (int k = 0; k <= segmentos; ++k) {
            const float phi = static_cast<float>(k) * static_cast<float>(modAstro::DOS_PI) / static_cast<float>(segmentos);
            const float cp = std::cos(phi), sp = std::sin(phi);
            const float x = d.x * ct + st * (t1.x * cp + t2.x * sp);
            const float y = d.y * ct + st * (t1.y * cp + t2.y * sp);
            const float z = d.z * ct + st * (t1.z * cp + t2.z * sp);
            const float n = std::sqrt(x * x + y * y + z * z);  // 1 up to rounding; exact on the sphere
            // Scaled to radio, just above 1, so caps stack over the Earth and over one another.
            v.push_back({radio * x / n, radio * y / n, radio * z / n, alfa});
        }
    }
    return v;
}

MallaCasquete MallaParaCasquete(float ang, bool difuso) {
    const int maximo = difuso ? ANILLOS_DIFUSO : ANILLOS_SOLIDO;
    const float pasos = std::min(std::max(ang, 0.0f), ANGULO_MAXIMO_CASQUETE) / PASO_ANILLO_CASQUETE;
    // rings = ceil(angle / PASO_ANILLO_CASQUETE), kept within 1..maximo; an angle of 0 still gets
    // 1 ring.
    const int anillos = std::clamp(static_cast<int>(std::ceil(pasos)), 1, maximo);
    return {anillos, difuso ? SEGMENTOS_DIFUSO : SEGMENTOS_SOLIDO};
}

void DibujarCasqueteDifuso(float ang, float r, float g, float b, float a, float radio) {
    Casquete(ang, r, g, b, a, radio, true);
}

void DibujarCasqueteSolido(float ang, float r, float g, float b, float a, float radio) {
    Casquete(ang, r, g, b, a, radio, false);
}

void DibujarSombraEclipse() {
    const SombraEclipse& s = gSombra;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Growing radii, 1.004 to 1.008, put each later cap above the one before.
    DibujarCasqueteDifuso(s.RadioPenumbra, 0.004f, 0.012f, 0.05f, 0.45f, 1.004f);
    if (s.UmbraVisible && s.RadioUmbra > 0) {
        // The umbra's halo is 11 times its radius, at least 0.2 rad and at most the penumbra; for
        // example, an umbra of 0.01 gives 0.11, which is raised to 0.2.
        const float a = std::min(std::max(11 * s.RadioUmbra, 0.2f), s.RadioPenumbra);
        DibujarCasqueteDifuso(a, 0.003f, 0.008f, 0.025f, 0.42f, 1.006f);
        // A total eclipse gets black cores; otherwise the cores are lighter, with a brownish tint.
        if (s.EclipseTotal) {
            DibujarCasqueteSolido(2.2f * s.RadioUmbra, 0, 0, 0, 0.14f, 1.007f);
            DibujarCasqueteSolido(s.RadioUmbra, 0, 0, 0, 0.42f, 1.008f);
        } else {
            DibujarCasqueteSolido(2.4f * s.RadioUmbra, 0.12f, 0.07f, 0.03f, 0.11f, 1.007f);
            DibujarCasqueteSolido(s.RadioUmbra, 0.02f, 0.015f, 0.01f, 0.24f, 1.008f);
        }
    }
    // Only the colour is restored; blending stays enabled and texturing disabled.
    glColor4f(1, 1, 1, 1);
}

}  // namespace modGlobo
