/*
 * Turns the options window's settings into a footprint on the map. CalcularContorno parses the
 * focal length, gets the angles of view from the sensor format, resolves the aim, converts the
 * radius to pixels and samples the frame's border through ContornoCampoVision. DibujarContorno
 * then draws the result as lines. Every function works only on its arguments and the constant
 * radius table, so the calls need no particular order.
 */
#include "map/modCampoVision.h"

#include "engine/modAstro.h"
#include "engine/modGeo.h"
#include "map/GeometriaMapa.h"
#include "map/modCamara.h"
#include "map/modMap.h"
#include "map/modOpenGL.h"
#include "platform/Numeros.h"

#include <algorithm>
#include <cmath>

namespace modCampoVision {

namespace {

// Distances of the radius list, km, by index (index 0 is "to the map's edge").
constexpr std::array<double, 7> RADIOS_KM = {0, 1, 2, 5, 10, 50, 100};

}  // namespace

double TextoADoble(QStringView texto) {
    QString s = texto.trimmed().toString();
    s.replace(u',', u'.');
    bool ok = false;
    const double v = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(v)) return 0;
    return v;
}

Sensor DimensionesSensor(int indice) {
    // The options window lists the program's first five formats.
    const bool listado = indice >= modCamara::FULL_FRAME && indice <= modCamara::UNA_PULGADA;
    const modCamara::Sensor& s = modCamara::SENSORES[static_cast<std::size_t>(listado ? indice : modCamara::FULL_FRAME)];
    return {s.anchoMm, s.altoMm};
}

CampoVision CalcularFOV(const AjustesCdV& a) {
    const double f = TextoADoble(a.focal);
    // A focal length of 0 or below gives 0 × 0, which TextoFOV and CalcularContorno both treat as
    // invalid.
    if (f <= 0) return {};
    Sensor s = DimensionesSensor(a.sensor);
    // For example, full frame at 24 mm in landscape gives h = 2·atan(36/48) ≈ 73.7° and v =
    // 2·atan(24/48) ≈ 53.1°. Portrait swaps the two.
    if (a.vertical) std::swap(s.ancho, s.alto);
    constexpr auto conversion = modAstro::ConversionGrados::POR_RAD_A_GRAD;
    return {modCamara::AnguloVision(s.ancho, f, conversion), modCamara::AnguloVision(s.alto, f, conversion)};
}

QString TextoFOV(const CampoVision& fov, bool recortado, const QLocale& locale) {
    if (fov.h <= 0) return QStringLiteral("FOV: focal inválida");
    QString t = QStringLiteral("FOV: ") + FormatoNumero(fov.h, u"0.0", locale) + QChar(0xB0) +
                QStringLiteral(" ") + QChar(0xD7) + QStringLiteral(" ") + FormatoNumero(fov.v, u"0.0", locale) +
                QChar(0xB0);
    if (recortado) t += QStringLiteral("  (recortado en cenit)");
    return t;
}

QString TextoTooltipCdV(const QString& textoApuntar) { return QStringLiteral("Apuntar a: ") + textoApuntar; }

double RumboObservadorObjetivo(const ContextoApuntado& c) {
    const double f1 = c.obsLat * modAstro::GRAD_A_RAD;
    const double f2 = c.tgtLat * modAstro::GRAD_A_RAD;
    const double dl = (c.tgtLon - c.obsLon) * modAstro::GRAD_A_RAD;
    const double y = std::sin(dl) * std::cos(f2);
    const double x = std::cos(f1) * std::sin(f2) - std::sin(f1) * std::cos(f2) * std::cos(dl);
    // atan2 returns values in (-180, 180], and adding 360 to negatives maps them into [0, 360).
    // For example, from 0°,0° to a target at 0°,90°E: y = 1, x = 0, so the bearing is 90.
    double r = modAstro::Atan2(y, x) * modAstro::RAD_A_GRAD;
    if (r < 0) r += 360;
    return r;
}

std::optional<Direccion> DireccionApuntado(const AjustesCdV& a, const ContextoApuntado& c) {
    // A body whose position is not known yet gives no aim rather than a made-up direction.
    auto cuerpo = [](double az, double alt) -> std::optional<Direccion> {
        // The -1 / -999 placeholders of a sky not yet refreshed fail this test, so the aim is
        // empty.
        if (az < 0 || alt <= modAstro::SIN_ALTURA) return std::nullopt;
        return Direccion{az, alt};
    };
    switch (a.apuntar) {
        case APUNTAR_CENTRO_GALACTICO: {
            double ra = 0, dec = 0, distUA = 0, gmst = 0;
            // Only gmst at jd is used. The Sun's coordinates are discarded.
            modAstro::PosicionSol(c.jd, ra, dec, distUA, gmst);
            double raG = 0, decG = 0;
            // Galactic longitude 0, latitude 0 converted to equatorial coordinates, then to the
            // observer's azimuth and real altitude, so this aim may point above or below the
            // horizon.
            modAstro::GalacticaAEcuatorial(0, 0, raG, decG);
            Direccion d;
            modAstro::EcuatorialAHorizontal(raG, decG, gmst, c.obsLat, c.obsLon, d.az, d.alt);
            return d;
        }
        case APUNTAR_SOL: return cuerpo(c.solAz, c.solAlt);
        case APUNTAR_LUNA: return cuerpo(c.lunaAz, c.lunaAlt);
        // With no active target the aim falls back to north at the horizon.
        case APUNTAR_OBJETIVO: return Direccion{c.tieneTgt ? RumboObservadorObjetivo(c) : 0, 0};
        case APUNTAR_NORTE: return Direccion{0, 0};
        case APUNTAR_ESTE: return Direccion{90, 0};
        case APUNTAR_SUR: return Direccion{180, 0};
        case APUNTAR_OESTE: return Direccion{270, 0};
        // The typed azimuth is used as parsed; unreadable text gives 0, which is north.
        case APUNTAR_MANUAL: return Direccion{TextoADoble(a.azManual), 0};
        default: return Direccion{0, 0};
    }
}

double RadioPixelesObservador(const VistaMapa& vista, double obsLat, double obsLon, double km) {
    double c = std::cos(obsLat * modAstro::GRAD_A_RAD);
    // The cosine is floored so that near the poles the east offset stays finite.
    if (c < COS_LATITUD_MINIMO) c = COS_LATITUD_MINIMO;
    // For example, 10 km gives dLat ≈ 0.0898°; at latitude 60° (c = 0.5) it gives dLon ≈ 0.1797°.
    const double dLat = km / KM_POR_GRADO;
    const double dLon = km / (c * KM_POR_GRADO);
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    modMap::LatLonAPixelVista(vista, obsLon, obsLat, x0, y0);
    modMap::LatLonAPixelVista(vista, obsLon, obsLat + dLat, x1, y1);
    modMap::LatLonAPixelVista(vista, obsLon + dLon, obsLat, x2, y2);
    // The pixel extents of the north step and the east step are averaged.
    return (std::fabs(double(y1) - y0) + std::fabs(double(x2) - x0)) / 2;
}

double RadioContorno(const AjustesCdV& a, const VistaMapa& vista, double obsLat, double obsLon) {
    // Width plus height is at least the diagonal, so from an observer inside the picture the
    // circle reaches past every corner.
    if (a.radio == RADIO_HASTA_BORDE) return double(vista.AnchoPx) + vista.AltoPx;
    // Indices 1..6 come from the table. Index 0 was handled above, and negative or larger indices
    // give the default 10 km.
    const double km = (a.radio > 0 && a.radio < int(RADIOS_KM.size())) ? RADIOS_KM[a.radio] : RADIO_POR_DEFECTO_KM;
    return std::max(RadioPixelesObservador(vista, obsLat, obsLon, km), RADIO_MINIMO_PX);
}

Contorno ContornoCampoVision(PuntoPx origen, double radioPx, CampoVision fov, Direccion aim) {
    // The cap keeps each half-angle below 90°, where the tan() used below would become infinite or
    // change sign.
    const double hFOV = std::min(fov.h, FOV_MAXIMO_DIBUJO);
    const double vFOV = std::min(fov.v, FOV_MAXIMO_DIBUJO);
    const double A = aim.az * modAstro::GRAD_A_RAD;
    const double E = aim.alt * modAstro::GRAD_A_RAD;

    // Camera frame, horizontal components (east, north) only.
    const double Fe = std::sin(A) * std::cos(E), Fn = std::cos(A) * std::cos(E);
    const double Re = std::cos(A), Rn = -std::sin(A);
    const double Ue = -std::sin(A) * std::sin(E), Un = -std::cos(A) * std::sin(E);

    const double hH = hFOV / 2 * modAstro::GRAD_A_RAD;
    double hV = vFOV / 2 * modAstro::GRAD_A_RAD;
    bool recortado = false;
    // The vertical half-angle is cut so the frame's top stays below 85° and its bottom above -85°,
    // never below SEMIANGULO_V_MINIMO. For example, aim altitude 80° with vFOV 53.1°: 80 + 26.6 >
    // 85, so hV becomes 5° (≈0.087 rad).
    if (E + hV > ALTURA_LIMITE_RAD) {
        hV = std::max(ALTURA_LIMITE_RAD - E, SEMIANGULO_V_MINIMO);
        recortado = true;
    }
    if (E - hV < -ALTURA_LIMITE_RAD) {
        hV = std::max(E + ALTURA_LIMITE_RAD, SEMIANGULO_V_MINIMO);
        recortado = true;
    }

    Contorno c;
    c.origen = origen;
    c.radioPx = radioPx;
    c.recortado = recortado;
    // The index i runs 0..n-1, so each side's closing corner is the next side's first sample.
    // Point 0 is the lower-left corner and point n is the lower-right corner.
    const int n = MUESTRAS_POR_LADO;
    for (int lado = 0; lado < 4; ++lado) {
        for (int i = 0; i < n; ++i) {
            double p = 0, q = 0;
            switch (lado) {
                case 0: p = -hH + 2 * hH * i / n; q = -hV; break;  // lower edge, left to right
                case 1: p = hH; q = -hV + 2 * hV * i / n; break;   // right edge, upwards
                case 2: p = hH - 2 * hH * i / n; q = hV; break;    // upper edge, right to left
                default: p = -hH; q = hV - 2 * hV * i / n; break;  // left edge, downwards
            }
            // The ray through frame offsets tan(p), tan(q) is the forward vector plus those
            // multiples of right and up. Only its horizontal azimuth a is kept.
            const double de = Fe + std::tan(p) * Re + std::tan(q) * Ue;
            const double dn = Fn + std::tan(p) * Rn + std::tan(q) * Un;
            const double a = modAstro::Atan2(de, dn);
            // Every sample lies on the circle of radioPx. East is +x and north is -y because
            // picture y runs down. For example, aim 0°/0° with p = hH gives azimuth hH.
            c.puntos[lado * n + i] = {origen.x + radioPx * std::sin(a), origen.y - radioPx * std::cos(a)};
        }
    }
    return c;
}

std::optional<Contorno> CalcularContorno(const AjustesCdV& a, const ContextoApuntado& c, bool tieneObs,
                                         const VistaMapa& vista) {
    // Nothing is drawn without an observer or a readable focal length above 0.
    if (!tieneObs || TextoADoble(a.focal) <= 0) return std::nullopt;
    const CampoVision fov = CalcularFOV(a);
    if (fov.h <= 0) return std::nullopt;
    const std::optional<Direccion> aim = DireccionApuntado(a, c);
    if (!aim) return std::nullopt;
    const double radio = RadioContorno(a, vista, c.obsLat, c.obsLon);
    // The observer on the copy of the world nearest the view centre, where its marker is drawn.
    std::int32_t ox = 0, oy = 0;
    GeometriaMapa::PixelSuperposicion(vista, c.obsLon, c.obsLat, ox, oy);
    return ContornoCampoVision({double(ox), double(oy)}, radio, fov, *aim);
}

void DibujarContorno(const Contorno& c) {
    const auto& p = c.puntos;
    for (int k = 0; k < MUESTRAS_CONTORNO; ++k) {
        // The modulo joins the last sample back to the first, which closes the outline.
        const PuntoPx& s = p[(k + 1) % MUESTRAS_CONTORNO];
        modOpenGL::DibujarLinea2D(float(p[k].x), float(p[k].y), float(s.x), float(s.y), COLOR_CONTORNO,
                                  ANCHO_CONTORNO);
    }
    const float ox = float(c.origen.x), oy = float(c.origen.y);
    // The radials run from the observer to the lower-left (index 0) and lower-right (index
    // MUESTRAS_POR_LADO) corners.
    modOpenGL::DibujarLinea2D(ox, oy, float(p[0].x), float(p[0].y), COLOR_CONTORNO, ANCHO_RADIALES);
    modOpenGL::DibujarLinea2D(ox, oy, float(p[MUESTRAS_POR_LADO].x), float(p[MUESTRAS_POR_LADO].y), COLOR_CONTORNO,
                              ANCHO_RADIALES);
}

}  // namespace modCampoVision
