/*
 * Samples the Sun's and the Moon's altitude and azimuth over a local day, derives rise, set and
 * transit events from the samples, and serves the view's texts and sky points.
 * CalcularTrayectorias fills the four sample arrays and then calls CalcularEventos. That clears
 * the table and runs BuscarEventos for the Sun and then the Moon, each storing its events through
 * AgregarEvento. PosicionActual and InterpolarAngulo place a body between samples, and AzAltAXYZ
 * turns a direction into a point on the sky sphere.
 */
#include "views3d/modTrayectorias3D.h"

#include "engine/modAstro.h"
#include "platform/Numeros.h"

#include <algorithm>
#include <cmath>

namespace modTrayectorias3D {

namespace {
using modAstro::PI;
const QString GRADO = QString(QChar(0x00B0));
}  // namespace

TrayectoriasDia CalcularTrayectorias(int anio, int mes, int dia, double husoH, double lat, double lon) {
    TrayectoriasDia t;
    // Local midnight in UT: with husoH = +2 this is 22:00 UT of the previous day.
    const double jd0 = modAstro::DiaJuliano(anio, mes, dia, 0) - husoH / 24.0;
    for (int k = 0; k < MUESTRAS; ++k) {
        // k / 144 days is k x 10 minutes, so the last sample, k = 143, falls at 23:50 local time.
        const double jd = jd0 + k / 144.0;
        modAstro::AltAzCuerpo(jd, lat, lon, 0, t.SolAlt[k], t.SolAz[k]);
        modAstro::AltAzCuerpo(jd, lat, lon, -1, t.LunaAlt[k], t.LunaAz[k]);
    }
    CalcularEventos(t);
    return t;
}

void CalcularEventos(TrayectoriasDia& t) {
    t.NumEventos = 0;
    BuscarEventos(t.SolAlt, t.SolAz, QStringLiteral("Sol"), t);
    BuscarEventos(t.LunaAlt, t.LunaAz, QStringLiteral("Luna"), t);
}

void BuscarEventos(const std::array<double, MUESTRAS>& a, const std::array<double, MUESTRAS>& z,
                   const QString& cuerpo, TrayectoriasDia& t) {
    // Starts below any altitude so that the first sample becomes the maximum; the strict > keeps
    // the earliest of equal highs.
    double m = -91;
    int indice = -1;
    for (int k = 0; k < MUESTRAS; ++k) {
        if (a[k] > m) {
            m = a[k];
            indice = k;
        }
        if (k == 0) continue;
        if (a[k - 1] < UMBRAL_GRADOS && a[k] >= UMBRAL_GRADOS) {
            // Linear crossing: from -2 to +1 gives f = (-0.833 + 2) / 3, about 0.389, at hour (k -
            // 1 + 0.389) / 6.
            const double f = (UMBRAL_GRADOS - a[k - 1]) / (a[k] - a[k - 1]);
            AgregarEvento(t, QStringLiteral("Orto del ") + cuerpo, (k - 1 + f) * 24.0 / 144.0,
                          InterpolarAngulo(z[k - 1], z[k], f), UMBRAL_GRADOS);
        } else if (a[k - 1] >= UMBRAL_GRADOS && a[k] < UMBRAL_GRADOS) {
            const double f = (a[k - 1] - UMBRAL_GRADOS) / (a[k - 1] - a[k]);
            AgregarEvento(t, QStringLiteral("Ocaso del ") + cuerpo, (k - 1 + f) * 24.0 / 144.0,
                          InterpolarAngulo(z[k - 1], z[k], f), UMBRAL_GRADOS);
        }
    }
    // No transit for a body whose highest sample is at or below the threshold; the time is that
    // sample's own, not interpolated.
    if (indice >= 0 && m > UMBRAL_GRADOS)
        AgregarEvento(t, QStringLiteral("Transito del ") + cuerpo, indice * 24.0 / 144.0, z[indice], m);
}

void AgregarEvento(TrayectoriasDia& t, const QString& nombre, double hora, double az, double alt) {
    // The Sun's events are stored first, so a full table drops the Moon's.
    if (t.NumEventos >= MAX_EVENTOS) return;
    t.Eventos[t.NumEventos++] = EventoVista3D{nombre, hora, az, alt};
}

double AzimutMostrado(double az) {
    if (!std::isfinite(az)) return 0;
    // fmod keeps the sign, so -2 becomes 358 after the shift.
    double a = std::fmod(az, 360.0);
    if (a < 0) a += 360.0;
    // One decimal is shown: a value that rounds up to 360.0 is north, 0.0.
    if (std::nearbyint(a * 10.0) >= 3600.0) a = 0;
    return a;
}

QString TextoAzimut(double az) { return FormatoNumero(AzimutMostrado(az), u"0.0") + GRADO; }
QString TextoAltura(double alt) { return FormatoNumero(alt, u"0.0") + GRADO; }

QString TextoEvento(const EventoVista3D& e) {
    int hh = static_cast<int>(std::trunc(e.Hora));
    // Minutes are rounded to the nearest; 7.999 h gives 60, carried into 08:00.
    int mm = static_cast<int>(std::trunc((e.Hora - hh) * 60.0 + 0.5));
    if (mm >= 60) {
        mm = 0;
        ++hh;
    }
    return e.Nombre + QStringLiteral(" - ") + FormatoNumero(hh, u"00") + QLatin1Char(':') + FormatoNumero(mm, u"00") +
           QStringLiteral("  az=") + TextoAzimut(e.Az) + QStringLiteral("  alt=") + TextoAltura(e.Alt);
}

// Azimuth 90 and altitude 0 give (30000, 0, 0), due east; azimuth 0 gives (0, 0, -30000), due
// north.
Punto3D AzAltAXYZ(double az, double alt) {
    const double a = az * PI / 180.0, h = alt * PI / 180.0;
    return Punto3D{static_cast<float>(std::sin(a) * std::cos(h)) * static_cast<float>(RADIO_CIELO_M),
                   static_cast<float>(std::sin(h)) * static_cast<float>(RADIO_CIELO_M),
                   static_cast<float>(-std::cos(a) * std::cos(h)) * static_cast<float>(RADIO_CIELO_M)};
}

double InterpolarAngulo(double a1, double a2, double t) {
    double d = a2 - a1;
    // From 350 to 10, d = -340 becomes +20, and t = 0.5 gives 360, left unwrapped.
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return a1 + d * t;
}

PosicionCuerpo PosicionActual(const std::array<double, MUESTRAS>& alt, const std::array<double, MUESTRAS>& az,
                              double hora) {
    // Hour 12.5 gives f = 75. Limiting f to 1000 before the cast keeps the int in range. A
    // non-finite hour uses sample 0 with t = 0. Hour 23.95 gives f = 143.7, clamped to k0 = 142
    // with t = 1.7, which extrapolates.
    const double f = hora / 24.0 * MUESTRAS;
    int k0 = std::isfinite(f) ? static_cast<int>(std::max(-1.0, std::min(f, 1000.0))) : 0;
    k0 = std::clamp(k0, 0, MUESTRAS - 2);
    const double t = std::isfinite(f) ? f - k0 : 0;
    return PosicionCuerpo{alt[k0] + (alt[k0 + 1] - alt[k0]) * t, InterpolarAngulo(az[k0], az[k0 + 1], t)};
}

}  // namespace modTrayectorias3D
