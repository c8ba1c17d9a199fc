#include "map/modTrayectorias.h"

#include "engine/modAstro.h"
#include "platform/Numeros.h"

#include <algorithm>
#include <cmath>

namespace modTrayectorias {
namespace {

constexpr double RAD = modAstro::GRAD_A_RAD;
constexpr int PASO_PUNTOS_HORA = 6;  // samples between hour dots

// Where a direction (degrees) lies at distance r from (ox, oy): north up, east right.
Punto2D EnDireccion(float ox, float oy, float r, double az) {
    const double a = az * RAD;
    return {static_cast<float>(ox + r * std::sin(a)), static_cast<float>(oy - r * std::cos(a))};
}

// Azimuth and altitude (degrees) of a galactic longitude on the galactic equator.
void HorizontalGalactica(double l, double gmst, double lat, double lon, double& az, double& alt) {
    double ra = 0, dec = 0;
    modAstro::GalacticaAEcuatorial(l, 0, ra, dec);
    modAstro::EcuatorialAHorizontal(ra, dec, gmst, lat, lon, az, alt);
}

double SidereoDe(double jd) {
    double ra = 0, dec = 0, dist = 0, gmst = 0;
    modAstro::PosicionSol(jd, ra, dec, dist, gmst);
    return gmst;
}

}  // namespace

// ---- day paths ------------------------------------------------------------------------

Punto2D PuntoPolar(float cx, float cy, float radio, double alt, double az) {
    const double h = alt * RAD;
    const double a = az * RAD;
    return {static_cast<float>(cx + radio * std::sin(a) * std::cos(h)),
            static_cast<float>(cy - radio * std::cos(a) * std::cos(h))};
}

bool Arriba(double alt) { return alt >= UMBRAL_ARRIBA; }

float RadioPuntoHora(double alt) {
    if (!Arriba(alt)) return RADIO_PUNTO_ABAJO;
    return static_cast<float>(2.5 + 7 * std::max(std::sin(alt * RAD), 0.0));
}

QString EtiquetaHora(int hora) { return QStringLiteral("%1:00").arg(hora, 2, 10, QLatin1Char('0')); }

std::vector<PuntoHora> PuntosHora(std::span<const double> alt, std::span<const double> az, float cx, float cy,
                                  float radio) {
    std::vector<PuntoHora> puntos;
    const std::size_t n = std::min(alt.size(), az.size());
    for (std::size_t i = 0; i < n; i += PASO_PUNTOS_HORA) {
        puntos.push_back({PuntoPolar(cx, cy, radio, alt[i], az[i]), RadioPuntoHora(alt[i]), Arriba(alt[i])});
    }
    return puntos;
}

// ---- Milky Way ------------------------------------------------------------------------

float RadioViaLactea(std::int32_t anchoPx, std::int32_t altoPx) {
    return static_cast<float>(FACTOR_VIA_LACTEA * std::min(anchoPx, altoPx));
}

float RadioEstereografico(float radio, double alt) {
    const double h = alt * RAD;
    return static_cast<float>(radio * std::cos(h) / (1 + std::sin(h)));
}

std::vector<MuestraGalactica> MuestrasViaLactea(double jd, double lat, double lon, float ox, float oy, float radio) {
    const double gmst = SidereoDe(jd);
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
    const double grados = RedondearPar(std::abs(alt));
    return QStringLiteral("GC ") + (alt < 0 ? QChar('-') : QChar('+')) + QString::number(grados, 'f', 0) +
           QChar(0x00B0);
}

CentroGalactico UbicarCentroGalactico(double az, double alt, float ox, float oy, float radio) {
    CentroGalactico c;
    c.alt = alt;
    const float r = alt > -1 ? RadioEstereografico(radio, alt) : 1.05f * radio;
    c.p = EnDireccion(ox, oy, r, az);
    const bool arriba = alt >= 0;
    c.relleno = arriba ? COLOR_CG_ARRIBA : COLOR_CG_ABAJO;
    c.colorEtiqueta = arriba ? COLOR_ETIQUETA_CG_ARRIBA : COLOR_ETIQUETA_CG_ABAJO;
    c.etiqueta = EtiquetaCentroGalactico(alt);
    return c;
}

CentroGalactico CalcularCentroGalactico(double jd, double lat, double lon, float ox, float oy, float radio) {
    double az = 0, alt = 0;
    HorizontalGalactica(0, SidereoDe(jd), lat, lon, az, alt);
    return UbicarCentroGalactico(az, alt, ox, oy, radio);
}

}  // namespace modTrayectorias
