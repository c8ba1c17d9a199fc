/*
 * Finds when the Sun or Moon lines up behind a distant object as seen from an observer. Recalcular
 * turns both sites' coordinates, heights and the object's size into a Geometria holding the
 * object's azimuth, base and top elevations, and half width. EscanearDia samples one local day
 * minute by minute against that Geometria and picks a minute to show. EscanearRango walks several
 * days, refines each azimuth crossing by bisection and lists the passes in a TablaPasos, which
 * FiltrarPasos and SeleccionarPaso then read. Positions come through a Fuente's en and muestras
 * callbacks, with refraction added here. Every scan returns nothing useful unless Geometria.valida
 * is true.
 */
#include "planners/AlineacionObjeto.h"

#include "engine/modAstro.h"
#include "engine/modGeo.h"
#include "platform/Numeros.h"
#include "services/ServiciosMain.h"

#include <algorithm>
#include <cmath>

namespace AlineacionObjeto {

using modAstro::GRAD_A_RAD;
using modAstro::RadianesAGrados;

namespace {

// The window's formulas write radians to degrees as · 57.2957795130823.
constexpr auto POR_15_CIFRAS = modAstro::ConversionGrados::POR_15_CIFRAS;

// A date box: the leading number up to a comma, halves to even; 0 when unreadable or huge.
int LeerCaja(const QString& texto) {
    const qsizetype coma = texto.indexOf(u',');
    // Only the text before the first comma is read, so "2024,7" reads 2024.
    const LecturaNumero n = LeerNumero(QStringView(texto).left(coma < 0 ? texto.size() : coma));
    if (!n.valido()) return 0;
    const double v = RedondearPar(n.valor);
    // The bound keeps the cast to int in range; the resulting 0 is then rejected by the range
    // checks in FechaDeMain.
    return std::fabs(v) > 1e6 ? 0 : static_cast<int>(v);
}

// The crossing sign test shared by both scans.
bool Cruza(double dPrev, double d) {
    // A sign change counts only when both differences are below LIMITE_SALTO. This way the jump
    // between +180 and -180 on the far side of the sky is not taken as passing the object.
    return dPrev * d < 0 && std::fabs(dPrev) < LIMITE_SALTO && std::fabs(d) < LIMITE_SALTO;
}

}  // namespace

// ---------------------------------------------------------------- small helpers

double Refraccion(double h) {
    if (!std::isfinite(h) || h < -1) return 0;
    // The formula works in arcminutes and is divided by 60 to give degrees. At h = 0 it gives
    // about 1.02 / tan(2.016°), which is roughly 29', or 0.483°.
    const double r = 1.02 / std::tan((h + 10.3 / (h + 5.11)) * GRAD_A_RAD) / 60;
    // Near the zenith the angle passes 90 and the result turns slightly negative, so it is clamped
    // to 0.
    return std::isfinite(r) ? std::max(r, 0.0) : 0;
}

double Normalizar180(double grados) {
    if (!std::isfinite(grados)) return NAN;
    // In-range values, including both 180 and -180, are returned untouched.
    if (grados >= -180 && grados <= 180) return grados;
    // For example, 190 becomes 190 - 360 = -170, and 540 becomes 540 - 720 = -180, which is then
    // turned into 180 on the next line.
    const double r = grados - 360 * std::floor((grados + 180) / 360);  // [-180, 180)
    // A value beyond the range that lands on -180 came from above when it was positive.
    return (r == -180 && grados > 0) ? 180 : r;
}

// Pads to at least two digits: 7 gives "07".
QString DosDigitos(int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); }

QString NombreAstroMin(bool luna) { return luna ? QStringLiteral("la Luna") : QStringLiteral("el Sol"); }
QString NombreAstroMay(bool luna) { return luna ? QStringLiteral("La Luna") : QStringLiteral("El Sol"); }

QString Coma(double v, const char* patron) { return FormatoComaDecimal(v, QString::fromLatin1(patron)); }

Fuente FuenteCuerpo(double lat, double lon, bool luna) {
    // Only lat and lon are set; every other field of the search context keeps its default.
    BusquedaAzimut::ContextoBusqueda c;
    c.lat = lat;
    c.lon = lon;
    return BusquedaAzimut::PosicionesCuerpo(c, luna);
}

void PosicionAparente(const Fuente& f, double jd, double& alt, double& az) {
    f.en(jd, alt, az);
    // Adds refraction to the Fuente's altitude, so every altitude compared with elevBase and
    // elevCima in this file is the apparent one.
    alt += Refraccion(alt);
}

double DiametroLunaDeDistancia(double distKm) {
    // The negated test also catches NaN; any distance under 1000 km falls back to the mean
    // distance.
    if (!(distKm >= 1000)) distKm = DISTANCIA_LUNA_MEDIA_KM;
    return modCamara::AnguloVision(2 * modAstro::RADIO_LUNA_KM, distKm, POR_15_CIFRAS);
}

double DiametroAstro(bool luna, double jd) {
    if (!luna) return DIAMETRO_SOL;
    double fase, ilum, dist;
    // Only the distance is used; the phase and illumination are discarded.
    modAstro::FaseLuna(jd, fase, ilum, dist);
    return DiametroLunaDeDistancia(dist);
}

Fecha FechaDeMain(const ServiciosMain& principal, QDate hoy) {
    Fecha f{LeerCaja(principal.TextoAnio()), LeerCaja(principal.TextoMes()), LeerCaja(principal.TextoDia())};
    // Each field is checked on its own and falls back to today's value when out of range.
    if (f.anio < 1900 || f.anio > 2200) f.anio = hoy.year();
    if (f.mes < 1 || f.mes > 12) f.mes = hoy.month();
    if (f.dia < 1 || f.dia > 31) f.dia = hoy.day();
    return f;
}

QString TextoCoordenada(double grados, const QLocale& locale) { return TextoNumeroCaja(grados, u"0.000000", locale); }

double LeerCoordenada(const QString& texto, const QLocale& locale) {
    // A blank box gives NaN, which Recalcular's finiteness check then rejects.
    if (texto.trimmed().isEmpty()) return NAN;
    return LeerNumeroCaja(texto, locale).valor;
}

double HusoDeFecha(const ServiciosMain& principal, const Fecha& f) {
    const double caja = HusoCaja(principal);
    if (!principal.HusoEsAutomatico()) return caja;
    const double h = principal.HusoHorarioFecha(f.anio, f.mes, f.dia);
    // In automatic mode the offset is taken per date, falling back to the box value when the
    // lookup is not finite.
    return std::isfinite(h) ? h : caja;
}

int LeerDias(const QString& texto) {
    const qsizetype coma = texto.indexOf(u',');
    const LecturaNumero n = LeerNumero(QStringView(texto).left(coma < 0 ? texto.size() : coma));
    const double v = n.hayNumero ? RedondearPar(n.valor) : 0;
    // Text with no number, or with a value below 1, gives 1 day; "0,5" reads 0 and so becomes 1.
    if (std::isnan(v) || v < 1) return 1;
    return v > MAX_DIAS ? MAX_DIAS : static_cast<int>(v);
}

Fecha SumarDias(const Fecha& f, int k) {
    // Adding days from January 1 rolls any overflow forward: 2024-01-31 plus 1 gives February 1,
    // and a day of 31 in month 2 of 2024 becomes March 2.
    const QDate d = QDate(f.anio, 1, 1).addMonths(f.mes - 1).addDays(f.dia - 1 + k);
    return {d.year(), d.month(), d.day()};
}

// Here t is minutes after local midnight and tz is hours. For t = 720 and tz = 2 the day fraction
// is 0.5 - 0.083, which is 10:00 UT.
double JDMinuto(const Fecha& f, double t, double tz) { return modAstro::DiaJuliano(f.anio, f.mes, f.dia, t / 1440 - tz / 24); }

// ---------------------------------------------------------------- geometry

void Recalcular(const Entradas& e, Geometria& g) {
    // Cleared first, so every early return leaves the geometry invalid.
    g.valida = false;
    const double v[] = {e.obsLat, e.obsLon, e.obsAlt, e.obsCam, e.objLat, e.objLon, e.objAlt, e.objH, e.objW};
    const bool finitas = std::all_of(std::begin(v), std::end(v), [](double x) { return std::isfinite(x); });
    g.distM = finitas ? modGeo::DistanciaKm(e.obsLat, e.obsLon, e.objLat, e.objLon) * 1000 : NAN;
    // The negated test rejects a NaN distance as well as an object closer than DISTANCIA_MIN_M.
    if (!(g.distM >= DISTANCIA_MIN_M)) return;
    const double az = modGeo::RumboInicial(e.obsLat, e.obsLon, e.objLat, e.objLon);
    const double ojo = e.obsAlt + e.obsCam;
    const double caida = modGeo::CaidaCurvaturaM(g.distM, modGeo::RADIO_TIERRA_EFECTIVO_087_M);
    // The elevation is measured from the eye, lowered by the curvature drop. For example, a base
    // 400 m above the eye at 10000 m with no drop gives atan(0.04), about 2.29°.
    const double base = RadianesAGrados(std::atan((e.objAlt - ojo - caida) / g.distM), POR_15_CIFRAS);
    const double cima = RadianesAGrados(std::atan((e.objAlt - ojo + e.objH - caida) / g.distM), POR_15_CIFRAS);
    // A 50 m wide object at 10000 m gives a half width of atan(25 / 10000), about 0.143°.
    const double semi = RadianesAGrados(std::atan(e.objW / 2 / g.distM), POR_15_CIFRAS);
    if (!std::isfinite(az) || !std::isfinite(base) || !std::isfinite(cima) || !std::isfinite(semi)) return;
    g.azObj = az;
    g.elevBase = base;
    g.elevCima = cima;
    g.semiAncho = semi;
    g.valida = true;
}

QString TextoPosicion(const Geometria& g, double alt) {
    // Both limits count as behind the object.
    if (alt >= g.elevBase && alt <= g.elevCima) return QStringLiteral("tras el objeto");
    if (alt < g.elevBase) return Coma(g.elevBase - alt, "0.0") + QStringLiteral("° por debajo");
    return Coma(alt - g.elevCima, "0.0") + QStringLiteral("° por encima");
}

bool TrasObjeto(const Geometria& g, double difAz, double alt) {
    return std::fabs(difAz) <= g.semiAncho && alt >= g.elevBase && alt <= g.elevCima;
}

TextosResultado Textos(const Geometria& g, double diamAstro) {
    const QString nada = QStringLiteral("--");
    // An invalid geometry shows "--" in all five fields.
    if (!g.valida) return {nada, nada, nada, nada, nada};
    return {Coma(g.distM / 1000, "0.000") + QStringLiteral(" km"), Coma(g.azObj, "0.0") + QStringLiteral("°"),
            Coma(g.elevBase, "0.00") + QStringLiteral("°  /  ") + Coma(g.elevCima, "0.00") + QStringLiteral("°"),
            QStringLiteral("ancho ") + Coma(2 * g.semiAncho, "0.000") + QStringLiteral("°  ·  alto ") +
                Coma(g.elevCima - g.elevBase, "0.000") + QStringLiteral("°"),
            Coma(diamAstro, "0.000") + QStringLiteral("°")};
}

// ---------------------------------------------------------------- the day scan

double RefinarCruce(const Fuente& f, const Fecha& fecha, double tz, double azObj, double t0, double t1,
                    double& alt) {
    auto offset = [&](double t) {
        double a, az;
        f.en(JDMinuto(fecha, t, tz), a, az);
        // Normalising makes the moment of facing the object a sign change around 0.
        return Normalizar180(az - azObj);
    };
    // The refined minute lies between t0 and t1. The apparent altitude at that minute is then
    // written to alt for the caller.
    const double tm = modAstro::Biseccion(offset, t0, t1, offset(t0));
    double az;
    PosicionAparente(f, JDMinuto(fecha, tm, tz), alt, az);
    return tm;
}

double MinutoElegido(bool hayVentana, double ini, double fin, bool hayCruce, double tMostrar) {
    if (!hayVentana) return tMostrar;
    // The first crossing is shown only when it falls inside the behind-window. Otherwise the
    // window's midpoint is used: for ini 600 and fin 610 with no crossing, that is 605.
    if (hayCruce && ini <= tMostrar && tMostrar <= fin) return tMostrar;
    return (ini + fin) / 2;
}

QString TextoReloj(double minuto) {
    // Clamped so that rounding cannot overflow int: 725.6 rounds to 726, which gives "12:06".
    const int n = RedondearAEntero(std::clamp(minuto, -1e6, 1e6));
    return DosDigitos(n / 60) + u':' + DosDigitos(n % 60);
}

QString EstadoDia(bool luna, bool hayVentana, double minDif, double tSel, double alt, const Geometria& g) {
    const QString hoy = QStringLiteral("Hoy: ") + NombreAstroMin(luna);
    if (hayVentana)
        return hoy + QStringLiteral(" tras el objeto a las ") + TextoReloj(tSel) + QStringLiteral("  (altitud ") +
               Coma(alt, "0.0") + QStringLiteral("°)");
    // Within 2 degrees of azimuth the body is reported as crossing the direction even if it never
    // goes behind the object.
    if (minDif <= 2.0)
        return hoy + QStringLiteral(" cruza esa direccion a las ") + TextoReloj(tSel) + QStringLiteral(", altitud ") +
               Coma(alt, "0.0") + QStringLiteral("° (") + TextoPosicion(g, alt) + u')';
    return hoy + QStringLiteral(" no pasa por la direccion del objeto.");
}

std::optional<ResultadoDia> EscanearDia(const Geometria& g, const Fecha& fecha, double tz, bool luna,
                                        const Fuente& f) {
    if (!g.valida) return std::nullopt;
    std::vector<double> alt(MINUTOS_DIA), az(MINUTOS_DIA);
    // The call asks for MINUTOS_DIA - 1 intervals over MINUTOS_DIA points, so sample i falls on
    // minute i.
    f.muestras(JDMinuto(fecha, 0, tz), JDMinuto(fecha, MINUTOS_DIA - 1, tz), MINUTOS_DIA - 1, alt, az);
    double minDif = 100000, tMostrar = 0, difPrev = 0;
    bool hayCruce = false, hayVentana = false;
    int ini = 0, fin = 0;
    for (int i = 0; i < MINUTOS_DIA; ++i) {
        const double a = alt[i] + Refraccion(alt[i]);
        const double dif = Normalizar180(az[i] - g.azObj);
        if (i > 0 && Cruza(difPrev, dif)) {
            double altC;
            const double tc = RefinarCruce(f, fecha, tz, g.azObj, i - 1, i, altC);
            if (!hayCruce) {
                // Only the first refined crossing is kept for display.
                tMostrar = tc;
                hayCruce = true;
            }
        }
        if (std::fabs(dif) < minDif) {
            minDif = std::fabs(dif);
            // Until a crossing is found, the displayed minute follows the sample closest in
            // azimuth.
            if (!hayCruce) tMostrar = i;
        }
        if (TrasObjeto(g, dif, a)) {
            // ini is the first and fin the last minute behind the object, so two separate spells
            // yield one span covering both.
            if (!hayVentana) ini = i;
            fin = i;
            hayVentana = true;
        }
        difPrev = dif;
    }
    const double tSel = MinutoElegido(hayVentana, ini, fin, hayCruce, tMostrar);

    ResultadoDia r;
    Instante& s = r.instante;
    s.jd = JDMinuto(fecha, tSel, tz);
    double azSel;
    // The chosen minute is evaluated again at full precision rather than reusing the sampled
    // values.
    PosicionAparente(f, s.jd, s.alt, azSel);
    s.valida = true;
    s.difAz = Normalizar180(azSel - g.azObj);
    s.esSol = !luna;
    s.diam = DiametroAstro(luna, s.jd);
    s.fecha = fecha;
    s.tz = tz;
    // -1 marks the Moon and 0 the Sun.
    s.cuerpo = luna ? -1 : 0;
    if (luna) {
        double dist;
        modAstro::FaseLuna(s.jd, s.fase, s.ilum, dist);
    }
    s.trasIni = hayVentana ? ini : -1;
    s.trasFin = hayVentana ? fin : -1;
    r.estado = EstadoDia(luna, hayVentana, minDif, tSel, s.alt, g);
    return r;
}

// ---------------------------------------------------------------- the range scan

void AgregarPaso(TablaPasos& t, const Geometria& g, const Fecha& fecha, double tc, double alt, double ilum) {
    // Once MAX_PASOS is reached, further passes are dropped.
    if (static_cast<int>(t.pasos.size()) >= MAX_PASOS) return;
    // A crossing refined to 1439.7 rounds to 1440 and is clamped to the day's last minute.
    const int m = std::clamp(RedondearAEntero(std::clamp(tc, -1e6, 1e6)), 0, MINUTOS_DIA - 1);
    Paso p;
    p.fecha = fecha;
    p.hora = m / 60;
    p.minuto = m % 60;
    p.ilum = ilum;
    // Only altitude is checked, because at a crossing the azimuth already matches the object.
    p.coincide = alt >= g.elevBase && alt <= g.elevCima;
    if (p.coincide) ++t.nCoinc;
    const QString resultado = p.coincide ? QStringLiteral("COINCIDE") : TextoPosicion(g, alt);
    // The Sun's illumination of -1 suppresses this text; 0.734 gives "  il:73%".
    const QString textoIlum =
        ilum >= 0 ? QStringLiteral("  il:") + QString::number(RedondearAEntero(ilum * 100)) + u'%' : QString();
    p.texto = DosDigitos(fecha.dia) + u'/' + DosDigitos(fecha.mes) + u'/' + QString::number(fecha.anio) +
              QStringLiteral("  ") + DosDigitos(p.hora) + u':' + DosDigitos(p.minuto) + QStringLiteral("  alt ") +
              Coma(alt, "0.0") + QStringLiteral("°") + textoIlum + QStringLiteral("  ") + resultado;
    t.pasos.push_back(std::move(p));
}

void EscanearDiaRango(TablaPasos& t, const Geometria& g, const Fecha& fecha, double tz, double inicio, bool luna,
                      const Fuente& f) {
    const double base = JDMinuto(fecha, 0, tz);
    const double finDia = base + 1;
    const double pasoDias = PASO_RANGO_MIN / 1440.0;
    // Rounding picks a whole number of steps, at least 1; the actual spacing is then (finDia -
    // inicio) / n, so the last sample lands exactly on finDia.
    const int n = std::max(1, static_cast<int>(std::nearbyint((finDia - inicio) / pasoDias)));
    std::vector<double> alt(n + 1), az(n + 1);
    f.muestras(inicio, finDia, n, alt, az);
    double difPrev = Normalizar180(az[0] - g.azObj);
    for (int i = 1; i <= n; ++i) {
        const double dif = Normalizar180(az[i] - g.azObj);
        if (Cruza(difPrev, dif)) {
            // These are minutes after this day's local midnight, negative when the scan starts
            // before base.
            const double t0 = (inicio - base) * 1440 + (i - 1) * (finDia - inicio) * 1440 / n;
            const double t1 = (inicio - base) * 1440 + i * (finDia - inicio) * 1440 / n;
            double a;
            const double tc = RefinarCruce(f, fecha, tz, g.azObj, t0, t1, a);
            // Crossings with the body lower than ALTURA_MIN_PASO are not listed.
            if (a >= ALTURA_MIN_PASO) {
                double ilum = -1;
                if (luna) {
                    double fase, dist;
                    modAstro::FaseLuna(base + tc / 1440, fase, ilum, dist);
                }
                AgregarPaso(t, g, fecha, tc, a, ilum);
            }
        }
        difPrev = dif;
    }
}

TablaPasos EscanearRango(const Geometria& g, const Fecha& inicio, int nDias,
                         const std::function<double(const Fecha&)>& husoDe, bool luna, const Fuente& f) {
    TablaPasos t;
    t.pasos.reserve(MAX_PASOS);
    double finAnterior = 0;
    for (int k = 0; k < nDias; ++k) {
        const Fecha fecha = SumarDias(inicio, k);
        double tz = husoDe ? husoDe(fecha) : 0;
        // A missing callback or a non-finite offset falls back to UT.
        if (!std::isfinite(tz)) tz = 0;
        const double base = JDMinuto(fecha, 0, tz);
        // A day whose offset differs from the day before starts where that one ended, so that
        // no hour is scanned twice or skipped.
        const double comienzo = k == 0 ? base : std::clamp(finAnterior, base - 1.0 / 24 * 3, base + 1.0 / 24 * 3);
        finAnterior = base + 1;
        if (comienzo < base + 1) EscanearDiaRango(t, g, fecha, tz, comienzo, luna, f);
        // Hitting PASOS_LLENA stops the scan, and llena makes EstadoRango append LIMITE_LISTA.
        if (static_cast<int>(t.pasos.size()) >= PASOS_LLENA) {
            t.llena = true;
            break;
        }
    }
    return t;
}

QString EstadoRango(const TablaPasos& t, bool luna, int nDias) {
    QString s = t.pasos.empty()
                    ? NombreAstroMay(luna) + QStringLiteral(" no pasa por esa direccion en ") + QString::number(nDias) +
                          QStringLiteral(" dia(s).")
                    : QString::number(t.pasos.size()) + QStringLiteral(" pasos por la direccion del objeto, ") +
                          QString::number(t.nCoinc) + QStringLiteral(" con el astro tras el objeto.");
    if (t.llena) s += LIMITE_LISTA;
    return s;
}

double UmbralIlum(bool luna, bool filtro, const QString& texto) {
    if (!luna || !filtro) return 0;
    // The text is a percentage: 50 gives 0.5. NaN turns the filter off, and other values are
    // clamped to 0..1.
    const double u = ValorNumero(texto) / 100;
    if (std::isnan(u)) return 0;
    return std::clamp(u, 0.0, 1.0);
}

// Returns indices into t.pasos, not copies.
std::vector<int> FiltrarPasos(const TablaPasos& t, bool soloCoinc, double umbral) {
    std::vector<int> filas;
    for (int k = 0; k < static_cast<int>(t.pasos.size()); ++k) {
        const Paso& p = t.pasos[k];
        if (soloCoinc && !p.coincide) continue;
        // A threshold of 0 disables the filter; for the Sun, UmbralIlum always gives 0.
        if (umbral > 0 && p.ilum < umbral) continue;
        filas.push_back(k);
    }
    return filas;
}

QString EstadoLista(int filas) { return QString::number(filas) + QStringLiteral(" fila(s) mostradas."); }

// ---------------------------------------------------------------- pass selection

std::pair<int, int> VentanaSeleccion(int m) {
    // Clipped to the day: for m = 10 the window starts at minute 0.
    return {std::max(0, m - MEDIA_VENTANA_MIN), std::min(MINUTOS_DIA - 1, m + MEDIA_VENTANA_MIN)};
}

Instante SeleccionarPaso(const Paso& p, const Geometria& g, double tz, bool luna, const Fuente& f) {
    Instante s;
    // Built from the stored hour and minute, so the instant is the rounded minute of the listed
    // pass.
    const int m = p.hora * 60 + p.minuto;
    s.jd = JDMinuto(p.fecha, m, tz);
    double az;
    PosicionAparente(f, s.jd, s.alt, az);
    s.valida = true;
    s.difAz = Normalizar180(az - g.azObj);
    s.esSol = !luna;
    s.diam = DiametroAstro(luna, s.jd);
    s.fecha = p.fecha;
    s.tz = tz;
    s.cuerpo = luna ? -1 : 0;
    if (luna) {
        double dist;
        modAstro::FaseLuna(s.jd, s.fase, s.ilum, dist);
    }
    const auto [j0, j1] = VentanaSeleccion(m);
    for (int j = j0; j <= j1; ++j) {
        double altJ, azJ;
        PosicionAparente(f, JDMinuto(p.fecha, j, tz), altJ, azJ);
        if (TrasObjeto(g, Normalizar180(azJ - g.azObj), altJ)) {
            // Relies on Instante starting with trasIni below 0.
            if (s.trasIni < 0) s.trasIni = j;
            s.trasFin = j;
        }
    }
    return s;
}

QString EstadoSeleccion(const Paso& p, bool luna, double alt) {
    return QStringLiteral("Simulacion: ") + DosDigitos(p.fecha.dia) + u'/' + DosDigitos(p.fecha.mes) + u'/' +
           QString::number(p.fecha.anio) + u' ' + DosDigitos(p.hora) + u':' + DosDigitos(p.minuto) +
           QStringLiteral("  -  ") + NombreAstroMin(luna) + QStringLiteral(" a ") + Coma(alt, "0.0") +
           QStringLiteral("°");
}

// ---------------------------------------------------------------- the sketch's layout

Colores ColoresCielo(double a, bool esSol) {
    // The Moon always gets one fixed set. For the Sun the bands are above 12, above 2, above -6
    // and the rest, and a limit value such as 12 belongs to the band below it.
    if (!esSol) return {6, 9, 26, 26, 30, 58};
    if (a > 12) return {44, 96, 176, 150, 190, 230};
    if (a > 2) return {58, 60, 120, 255, 170, 80};
    if (a > -6) return {34, 32, 78, 235, 115, 60};
    return {10, 12, 32, 44, 44, 84};
}

ColorVB ColorDiscoSol(double a) { return a < 6 ? ColorRGB(255, 184, 92) : ColorRGB(255, 246, 206); }

Campo CampoVision(double anchoMm, double altoMm, double focalMm, bool vertical) {
    // For vertical framing the sensor sides are swapped before the angles are computed.
    if (vertical) std::swap(anchoMm, altoMm);
    return {modCamara::AnguloVision(anchoMm, focalMm, POR_15_CIFRAS),
            modCamara::AnguloVision(altoMm, focalMm, POR_15_CIFRAS)};
}

double PasoEscala(double p) {
    if (!(p > 0)) return 1;
    const double g = 40 / p;
    // Picks the largest step not above the degrees spanned by 40 px. At 12 px per degree that is
    // 3.33, which gives a step of 2.
    for (double paso : {10.0, 5.0, 2.0, 1.0, 0.5, 0.25})
        if (g >= paso) return paso;
    return 0.1;
}

QString TextoVentanaTras(double ini, double fin) {
    const int i0 = RedondearAEntero(std::clamp(ini, -1e6, 1e6));
    const int i1 = RedondearAEntero(std::clamp(fin, -1e6, 1e6));
    // The count includes both ends: 600 to 610 gives 11 min.
    const int n = RedondearAEntero(std::clamp(fin - ini, -1e6, 1e6)) + 1;
    return DosDigitos(i0 / 60) + u':' + DosDigitos(i0 % 60) + QStringLiteral(" - ") + DosDigitos(i1 / 60) + u':' +
           DosDigitos(i1 % 60) + QStringLiteral("  (") + QString::number(n) + QStringLiteral(" min)");
}

std::optional<Disposicion> Disponer(int W, int H, const Geometria& g, double d, double a, double D, double focal,
                                    double anchoMm, double altoMm, bool vertical) {
    if (W < 30 || H < 30) return std::nullopt;
    const double r = D / 2;
    // The box covers both the object and the body's disc, with d as the disc's azimuth offset and
    // a as its altitude.
    const double B = std::min(g.elevBase, a - r), T = std::max(g.elevCima, a + r);
    const double L = std::min(-g.semiAncho, d - r), R = std::max(g.semiAncho, d + r);
    Disposicion o;
    o.xc = (L + R) / 2;
    o.yc = (B + T) / 2;
    if (focal > 0 && anchoMm > 0 && altoMm > 0) {
        o.camara = true;
        const Campo c = CampoVision(anchoMm, altoMm, focal, vertical);
        // The camera frame fills 84% of the limiting side. For example, a 1000 x 600 picture with
        // a 40 x 27 degree field gives min(21, 18.67), or 18.67 px per degree.
        o.p = std::min(0.84 * W / c.h, 0.84 * H / c.v);
        o.fw = c.h * o.p;
        o.fh = c.v * o.p;
        o.fx0 = (W - o.fw) / 2;
        o.fy0 = (H - o.fh) / 2;
    } else {
        // Adds a 30% margin; the 0.02 degree floor keeps the division away from zero.
        const double spanX = std::max((R - L) * 1.3, 0.02), spanY = std::max((T - B) * 1.3, 0.02);
        o.p = std::min(W / spanX, H / spanY);
        o.fw = W;
        o.fh = H;
    }
    // Xc and Yc are the frame's pixel centre, while xc and yc are its centre in degrees.
    o.Xc = o.fx0 + o.fw / 2;
    o.Yc = o.fy0 + o.fh / 2;
    const double v[] = {o.p, o.fw, o.fh, o.xc, o.yc, o.Xc, o.Yc};
    // Any non-finite result, for example from NaN angles, rejects the layout.
    if (!std::all_of(std::begin(v), std::end(v), [](double x) { return std::isfinite(x); })) return std::nullopt;
    return o;
}

}  // namespace AlineacionObjeto
