/*
 * Turns altitude and azimuth samples into pixel geometry around an observer's pixel and draws it
 * through modOpenGL. The pure helpers build points and records; the drawing functions use them in
 * a fixed order. A day path is drawn as segments first, then hour dots, then clock labels. The
 * Milky Way is drawn as a polyline broken at hidden samples, then the galactic centre's marker and
 * label on top. Day paths read the engine's shared curves in modAstroEstado::Curvas, and sidereal
 * time for the sky is taken from the Sun-position call for the instant.
 */
#include "map/modTrayectorias.h"

#include "engine/modAstro.h"
#include "engine/modAstroEstado.h"
#include "map/modOpenGL.h"
#include "platform/Numeros.h"

#include <algorithm>
#include <cmath>

namespace modTrayectorias {
namespace {

constexpr double RAD = modAstro::GRAD_A_RAD;
// DibujarTrayectoriaPolar places its clock labels at sample 6 x hour, so this step makes each hour
// dot land on the same sample as its label.
constexpr int PASO_PUNTOS_HORA = 6;  // samples between hour dots

// Where a direction (degrees) lies at distance r from (ox, oy): north up, east right.
Punto2D EnDireccion(float ox, float oy, float r, double az) {
    // Screen y grows downward, hence the minus: azimuth 0 lands at (ox, oy - r) and azimuth 90 at
    // (ox + r, oy).
    const double a = az * RAD;
    return {static_cast<float>(ox + r * std::sin(a)), static_cast<float>(oy - r * std::cos(a))};
}

// Azimuth and altitude (degrees) of a galactic longitude on the galactic equator.
void HorizontalGalactica(double l, double gmst, double lat, double lon, double& az, double& alt) {
    double ra = 0, dec = 0;
    // Galactic latitude 0 puts the point on the galactic equator.
    modAstro::GalacticaAEcuatorial(l, 0, ra, dec);
    modAstro::EcuatorialAHorizontal(ra, dec, gmst, lat, lon, az, alt);
}

double SidereoDe(double jd) {
    double ra = 0, dec = 0, dist = 0, gmst = 0;
    // Only the sidereal time is kept; the Sun's right ascension, declination and distance are
    // discarded.
    modAstro::PosicionSol(jd, ra, dec, dist, gmst);
    return gmst;
}

}  // namespace

// ---- day paths ------------------------------------------------------------------------

Punto2D PuntoPolar(float cx, float cy, float radio, double alt, double az) {
    const double h = alt * RAD;
    const double a = az * RAD;
    // Cosine is even, so altitudes of +30 and -30 fall on the same circle; only the up or down
    // colour tells them apart.
    return {static_cast<float>(cx + radio * std::sin(a) * std::cos(h)),
            static_cast<float>(cy - radio * std::cos(a) * std::cos(h))};
}

bool Arriba(double alt) { return alt >= UMBRAL_ARRIBA; }

float RadioPuntoHora(double alt) {
    if (!Arriba(alt)) return RADIO_PUNTO_ABAJO;
    // For example, at altitude 30, sin is 0.5 and the radius is 2.5 + 3.5 = 6 px. Between -0.833
    // and 0 the sample counts as up but the sine is clamped to 0, giving 2.5 px.
    return static_cast<float>(2.5 + 7 * std::max(std::sin(alt * RAD), 0.0));
}

QString EtiquetaHora(int hora) { return QStringLiteral("%1:00").arg(hora, 2, 10, QLatin1Char('0')); }

std::vector<PuntoHora> PuntosHora(std::span<const double> alt, std::span<const double> az, float cx, float cy,
                                  float radio) {
    std::vector<PuntoHora> puntos;
    // Takes the shorter span so mismatched lengths never read past either array.
    const std::size_t n = std::min(alt.size(), az.size());
    for (std::size_t i = 0; i < n; i += PASO_PUNTOS_HORA) {
        puntos.push_back({PuntoPolar(cx, cy, radio, alt[i], az[i]), RadioPuntoHora(alt[i]), Arriba(alt[i])});
    }
    return puntos;
}

// ---- Milky Way ------------------------------------------------------------------------

float RadioViaLactea(std::int32_t anchoPx, std::int32_t altoPx) {
    // A picture of 800 x 600 gives 0.35 x 600 = 210 px.
    return static_cast<float>(FACTOR_VIA_LACTEA * std::min(anchoPx, altoPx));
}

float RadioEstereografico(float radio, double alt) {
    const double h = alt * RAD;
    // The zenith maps to the centre and altitude 0 to radio. At the -3 cut-off the distance is
    // about 0.999 / 0.948, roughly 1.054 x radio, and it grows without bound toward the nadir.
    return static_cast<float>(radio * std::cos(h) / (1 + std::sin(h)));
}

std::vector<MuestraGalactica> MuestrasViaLactea(double jd, double lat, double lon, float ox, float oy, float radio) {
    const double gmst = SidereoDe(jd);
    // Pre-sized so that skipped samples keep visible = false at their own index, which lets the
    // drawing break the line at each gap.
    std::vector<MuestraGalactica> muestras(MUESTRAS_GALACTICAS);
    for (int k = 0; k < MUESTRAS_GALACTICAS; ++k) {
        double az = 0, alt = 0;
        HorizontalGalactica(PASO_GALACTICO * k, gmst, lat, lon, az, alt);
        if (alt < CORTE_VIA_LACTEA) continue;
        muestras[k] = {true, EnDireccion(ox, oy, RadioEstereografico(radio, alt), az)};
    }
    return muestras;
}

QString EtiquetaCentroGalactico(double alt) {
    // The sign is chosen before formatting the absolute value, so -12.4 becomes "GC -12°" and -0.3
    // becomes "GC -0°".
    return QStringLiteral("GC ") + (alt < 0 ? QChar('-') : QChar('+')) + FormatoNumeroPunto(std::abs(alt), u"0") +
           QChar(0x00B0);
}

CentroGalactico UbicarCentroGalactico(double az, double alt, float ox, float oy, float radio) {
    CentroGalactico c;
    c.alt = alt;
    // Between -1 and 0 the centre is still projected, slightly outside the horizon circle; lower
    // than that, it stays in its azimuth just beyond the circle.
    const float r = alt > -1 ? RadioEstereografico(radio, alt) : 1.05f * radio;
    c.p = EnDireccion(ox, oy, r, az);
    // Colours switch at 0, while the projection switch is at -1.
    const bool arriba = alt >= 0;
    c.relleno = arriba ? COLOR_CG_ARRIBA : COLOR_CG_ABAJO;
    c.colorEtiqueta = arriba ? COLOR_ETIQUETA_CG_ARRIBA : COLOR_ETIQUETA_CG_ABAJO;
    c.etiqueta = EtiquetaCentroGalactico(alt);
    return c;
}

CentroGalactico CalcularCentroGalactico(double jd, double lat, double lon, float ox, float oy, float radio) {
    double az = 0, alt = 0;
    // Galactic longitude 0 on the equator is the galactic centre's direction.
    HorizontalGalactica(0, SidereoDe(jd), lat, lon, az, alt);
    return UbicarCentroGalactico(az, alt, ox, oy, radio);
}

// ---- drawing --------------------------------------------------------------------------

void DibujarTrayectoriaPolar(std::span<const double> altitudes, std::span<const double> azimuts, std::int32_t cx,
                             std::int32_t cy, float radio, ColorVB colorDia, ColorVB colorNoche) {
    const std::size_t n = std::min(altitudes.size(), azimuts.size());
    if (n == 0) return;
    const float fx = static_cast<float>(cx), fy = static_cast<float>(cy);
    Punto2D anterior = PuntoPolar(fx, fy, radio, altitudes[0], azimuts[0]);
    for (std::size_t i = 1; i < n; ++i) {
        const Punto2D p = PuntoPolar(fx, fy, radio, altitudes[i], azimuts[i]);
        // A segment uses the up colour and width only when both of its ends are up.
        const bool arriba = Arriba(altitudes[i - 1]) && Arriba(altitudes[i]);
        modOpenGL::DibujarLinea2D(anterior.x, anterior.y, p.x, p.y, arriba ? colorDia : colorNoche,
                                  arriba ? ANCHO_ARRIBA : ANCHO_ABAJO);
        anterior = p;
    }
    // Dots are drawn after the segments so that they sit on top.
    for (const PuntoHora& h : PuntosHora(altitudes, azimuts, fx, fy, radio)) {
        modOpenGL::DibujarMarcadorMapa(h.centro.x, h.centro.y, h.radio, h.arriba ? colorDia : colorNoche, COLOR_BORDE);
    }
    for (const int hora : {0, 6, 12, 18}) {
        const std::size_t i = static_cast<std::size_t>(6 * hora);
        // A label is skipped when the path has too few samples or when the body is down at that
        // hour.
        if (i >= n || !Arriba(altitudes[i])) continue;
        const Punto2D p = PuntoPolar(fx, fy, radio, altitudes[i], azimuts[i]);
        modOpenGL::DibujarTextoGL(EtiquetaHora(hora), p.x + 8, p.y - 6, colorDia, TAMANO_HORA, false);
    }
}

void DibujarTrayectoriasMapa(std::int32_t ox, std::int32_t oy) {
    const modAstroEstado::CurvasDia& c = modAstroEstado::Curvas;
    // Nothing is drawn until the engine has marked its curves valid.
    if (!c.CurvasValidas) return;
    DibujarTrayectoriaPolar(c.CurvaSolAlt, c.CurvaSolAz, ox, oy, RADIO_HORIZONTE, COLOR_SOL_ARRIBA, COLOR_SOL_ABAJO);
    DibujarTrayectoriaPolar(c.CurvaLunaAlt, c.CurvaLunaAz, ox, oy, RADIO_HORIZONTE, COLOR_LUNA_ARRIBA,
                            COLOR_LUNA_ABAJO);
}

void DibujarViaLacteaMapa(double jd, double lat, double lon, std::int32_t ox, std::int32_t oy,
                          std::int32_t anchoPx, std::int32_t altoPx) {
    const float radio = RadioViaLactea(anchoPx, altoPx);
    const float fx = static_cast<float>(ox), fy = static_cast<float>(oy);
    // Points into the muestras vector, which outlives the loop. It is reset at each hidden sample
    // so that no segment spans a gap.
    const Punto2D* anterior = nullptr;
    const auto muestras = MuestrasViaLactea(jd, lat, lon, fx, fy, radio);
    for (const MuestraGalactica& m : muestras) {
        if (!m.visible) {
            anterior = nullptr;
            continue;
        }
        if (anterior != nullptr) {
            modOpenGL::DibujarLinea2D(anterior->x, anterior->y, m.p.x, m.p.y, COLOR_VIA_LACTEA, ANCHO_VIA_LACTEA);
        }
        anterior = &m.p;
    }
    // Recomputes the sidereal time independently of MuestrasViaLactea.
    const CentroGalactico cg = CalcularCentroGalactico(jd, lat, lon, fx, fy, radio);
    modOpenGL::DibujarMarcadorMapa(cg.p.x, cg.p.y, RADIO_CENTRO_GALACTICO, cg.relleno, COLOR_BORDE);
    modOpenGL::DibujarTextoGL(cg.etiqueta, cg.p.x + 16, cg.p.y - 8, cg.colorEtiqueta, TAMANO_ETIQUETA_CG, true);
}

}  // namespace modTrayectorias
