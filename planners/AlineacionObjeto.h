// The Sun or the Moon behind a real object (a tower, a church, a peak) seen from a standpoint:
// the object's geometry, the scan of one day, the scan of a range of days with its pass list,
// the choice of a simulation instant, and the layout of the framing sketch.
//
// Plain functions without widgets; the window frmAstroObjeto holds the state and draws. Every
// result and status text is the program's own Spanish literal and is never translated. Numbers
// in texts always carry a decimal comma.
//
// Offsets: every pass uses the offset of its own date while the main window's offset box holds
// the offset it proposed (as the azimuth search does); a typed offset is used for every date.
#pragma once

#include "map/modCamara.h"
#include "planners/BusquedaAzimut.h"
#include "platform/Color.h"
#include "platform/Reloj.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class ServiciosMain;

namespace AlineacionObjeto {

// ---------------------------------------------------------------- constants

inline constexpr double DISTANCIA_MIN_M = 1;      // closer than this, no geometry
inline constexpr double DIAMETRO_SOL = 0.533;     // degrees
inline constexpr double DISTANCIA_LUNA_MEDIA_KM = 384400;
inline constexpr int MINUTOS_DIA = 1440;
inline constexpr int PASO_RANGO_MIN = 8;          // range scan: one sample every 8 minutes
inline constexpr double LIMITE_SALTO = 90;        // both offsets of a crossing stay below this
inline constexpr double ALTURA_MIN_PASO = -1;     // passes lower than this are not listed
inline constexpr int MAX_DIAS = 2000;
inline constexpr int MAX_PASOS = 5000;
inline constexpr int PASOS_LLENA = 4998;          // the scan stops after the day reaching this
inline constexpr int MEDIA_VENTANA_MIN = 30;      // pass selection: minutes either side

inline const QString REVISA = QStringLiteral("Revisa las coordenadas y los datos.");
inline const QString CABECERA_SOL = QStringLiteral("Fecha       Hora   Altitud    Resultado");
inline const QString CABECERA_LUNA = QStringLiteral("Fecha       Hora   Altitud    Ilum    Resultado");
inline const QString LIMITE_LISTA = QStringLiteral("  [LIMITE: lista llena, acorta el rango de dias]");

// The window's sensor list: its own names for five of the program's formats.
struct Sensor {
    const char* nombre;
    double anchoMm, altoMm;
};
constexpr Sensor SensorDe(const char* nombre, modCamara::Formato f) {
    return {nombre, modCamara::SENSORES[f].anchoMm, modCamara::SENSORES[f].altoMm};
}
inline constexpr std::array<Sensor, 5> SENSORES{{SensorDe("Full Frame", modCamara::FULL_FRAME),
                                                 SensorDe("APS-C", modCamara::APSC_NIKON_SONY),
                                                 SensorDe("Micro 4/3", modCamara::MICRO_CUATRO_TERCIOS),
                                                 SensorDe("1 pulgada", modCamara::UNA_PULGADA),
                                                 SensorDe("Formato medio", modCamara::FORMATO_MEDIO)}};

// ---------------------------------------------------------------- records

// The nine numbers of the inputs: observer latitude, longitude (degrees), ground altitude and
// camera height (m); object latitude, longitude, base altitude, height and width (m). A coordinate
// whose box is empty is NaN (LeerCoordenada).
struct Entradas {
    double obsLat = 0, obsLon = 0, obsAlt = 0, obsCam = 0;
    double objLat = 0, objLon = 0, objAlt = 0, objH = 0, objW = 0;
};

// The object seen from the camera. The angles keep their last valid values when the geometry
// turns invalid (0 before the first).
struct Geometria {
    bool valida = false;
    double distM = 0;      // great-circle distance, m
    double azObj = 0;      // bearing to the object, degrees [0, 360)
    double elevBase = 0;   // apparent elevation of the base, degrees
    double elevCima = 0;   // of the top
    double semiAncho = 0;  // half the angular width
};

struct Fecha {
    int anio = 0, mes = 0, dia = 0;
    bool operator==(const Fecha&) const = default;
};

// The instant the sketch shows.
struct Instante {
    bool valida = false;
    double alt = 0;      // apparent altitude, degrees
    double difAz = 0;    // body azimuth minus the object's, in [-180, 180]
    double diam = 0;     // apparent diameter, degrees
    bool esSol = true;
    double jd = 0;       // UT Julian day
    Fecha fecha;         // local date
    double tz = 0;       // offset used, hours east
    int cuerpo = 0;      // 0 Sun, -1 Moon
    double trasIni = -1, trasFin = -1;  // minutes of the local day behind the object; -1 none
    double fase = -1, ilum = -1;        // Moon only; -1 for the Sun
};

// One pass of the list.
struct Paso {
    Fecha fecha;
    int hora = 0, minuto = 0;
    bool coincide = false;
    QString texto;
    double ilum = -1;  // Moon illuminated fraction 0..1; -1 for the Sun
};

struct TablaPasos {
    std::vector<Paso> pasos;
    int nCoinc = 0;
    bool llena = false;  // the scan stopped at the row limit
};

// Where the body stands: geometric positions as BusquedaAzimut gives them (the scans add the
// refraction).
using Fuente = BusquedaAzimut::FuentePosiciones;

// ---------------------------------------------------------------- small helpers

// Atmospheric refraction in degrees at an apparent altitude h (Saemundsson): 0 below -1 degree
// and never negative (the formula dips below 0 close to 90 degrees). 0 for a non-finite h.
double Refraccion(double h);
// Degrees brought into [-180, 180] by whole turns, both ends kept (540 -> 180, -540 -> -180,
// 181 -> -179). NaN for a non-finite value.
double Normalizar180(double grados);
// At least two digits.
QString DosDigitos(int v);
QString NombreAstroMin(bool luna);  // "la Luna" / "el Sol"
QString NombreAstroMay(bool luna);  // "La Luna" / "El Sol"
// A number with the pattern and a decimal comma.
QString Coma(double v, const char* patron);

// The Sun or the Moon seen by an observer (degrees).
Fuente FuenteCuerpo(double lat, double lon, bool luna);
// Geometric altitude plus refraction, and the azimuth.
void PosicionAparente(const Fuente& f, double jd, double& alt, double& az);
// The apparent diameter in degrees: 0.533 for the Sun; the Moon's from its distance (a distance
// below 1000 km counts as 384400 km).
double DiametroAstro(bool luna, double jd);
double DiametroLunaDeDistancia(double distKm);

// The main window's date boxes (leading numbers, halves to even); a year outside 1900..2200,
// a month outside 1..12, a day outside 1..31 is each replaced by today's.
Fecha FechaDeMain(const ServiciosMain& principal, QDate hoy = Reloj::Hoy());
// The offset box read as a number (0 when unreadable or not finite).
using BusquedaAzimut::HusoCaja;
// A coordinate (degrees) as the window writes it into its box: six decimals, ASCII digits and
// "-", the locale's decimal separator (TextoNumeroCaja).
QString TextoCoordenada(double grados, const QLocale& locale = QLocale::system());
// A coordinate box read back (LeerNumeroCaja); NaN for an empty box, so that a place nobody gave
// makes the geometry invalid instead of standing at 0°.
double LeerCoordenada(const QString& texto, const QLocale& locale = QLocale::system());
// The offset for a date: the one the main window will propose for it while the box holds the
// proposed offset; the box's otherwise.
double HusoDeFecha(const ServiciosMain& principal, const Fecha& f);
// The days box: leading number (a comma ends it), halves to even, within 1..2000.
int LeerDias(const QString& texto);
// The date k days after f.
Fecha SumarDias(const Fecha& f, int k);
// UT Julian day of minute t of a local day with offset tz.
double JDMinuto(const Fecha& f, double t, double tz);

// ---------------------------------------------------------------- geometry

// The geometry from the inputs. Below 1 m of distance, or with a non-finite input or result,
// valida is false and the angles keep their previous values (distM is always written, NaN
// included).
void Recalcular(const Entradas& e, Geometria& g);
// An altitude against the object: "tras el objeto", or "x,x° por debajo" / "x,x° por encima".
QString TextoPosicion(const Geometria& g, double alt);
// The body stands behind the object: within its half width and between base and top.
bool TrasObjeto(const Geometria& g, double difAz, double alt);

struct TextosResultado {
    QString distancia, azimut, elevacion, angObjeto, angAstro;
};
// The five result labels; "--" in each without a valid geometry.
TextosResultado Textos(const Geometria& g, double diamAstro);

// ---------------------------------------------------------------- the day scan

// The minute (local day, may be fractional) at which the azimuth offset changes sign between
// t0 and t1, by twenty halvings; alt gets the apparent altitude there.
double RefinarCruce(const Fuente& f, const Fecha& fecha, double tz, double azObj, double t0, double t1,
                    double& alt);

// The minute shown: with minutes behind the object (ini..fin), the first crossing when it lies
// inside them, else their middle; without, the first crossing or the smallest offset's minute.
double MinutoElegido(bool hayVentana, double ini, double fin, bool hayCruce, double tMostrar);
// "hh:nn" of a minute of the day rounded half to even.
QString TextoReloj(double minuto);

struct ResultadoDia {
    Instante instante;
    QString estado;
};
// One local day, minute by minute. Nothing without a valid geometry (the caller shows REVISA).
std::optional<ResultadoDia> EscanearDia(const Geometria& g, const Fecha& fecha, double tz, bool luna,
                                        const Fuente& f);
// The three status sentences.
QString EstadoDia(bool luna, bool hayVentana, double minDif, double tSel, double alt, const Geometria& g);

// ---------------------------------------------------------------- the range scan

// Appends one pass (crossing at minute tc of the local day, apparent altitude alt, illumination
// or -1) unless the table holds 5000 rows.
void AgregarPaso(TablaPasos& t, const Geometria& g, const Fecha& fecha, double tc, double alt, double ilum);
// The passes of one local day (offset tz), sampled every 8 minutes from inicio (a UT Julian day,
// normally the day's local midnight) to the next local midnight, kept at apparent altitude -1 or
// more.
void EscanearDiaRango(TablaPasos& t, const Geometria& g, const Fecha& fecha, double tz, double inicio, bool luna,
                      const Fuente& f);
// n days from the start date, each with the offset husoDe gives for it.
TablaPasos EscanearRango(const Geometria& g, const Fecha& inicio, int nDias,
                         const std::function<double(const Fecha&)>& husoDe, bool luna, const Fuente& f);
// The status after a range scan of n days.
QString EstadoRango(const TablaPasos& t, bool luna, int nDias);
// The illumination threshold 0..1 of the list (0 unless the Moon is chosen and the box checked).
double UmbralIlum(bool luna, bool filtro, const QString& texto);
// Indices of the rows the list shows.
std::vector<int> FiltrarPasos(const TablaPasos& t, bool soloCoinc, double umbral);
QString EstadoLista(int filas);

// ---------------------------------------------------------------- pass selection

// The instant of a pass (its whole minute, with offset tz) for the body chosen now, and the
// minutes behind the object within half an hour of it, inside the local day.
Instante SeleccionarPaso(const Paso& p, const Geometria& g, double tz, bool luna, const Fuente& f);
QString EstadoSeleccion(const Paso& p, bool luna, double alt);
// The minutes j in [m - 30, m + 30] ∩ [0, 1439] that the selection examines.
std::pair<int, int> VentanaSeleccion(int m);

// ---------------------------------------------------------------- the sketch's layout

struct Colores {
    int r1, g1, b1;  // top of the sky
    int r2, g2, b2;  // horizon
};
Colores ColoresCielo(double alt, bool esSol);
// The Sun's disc: orange below 6 degrees, pale yellow from 6 on.
ColorVB ColorDiscoSol(double alt);

// Fields of view (degrees) of a sensor side pair at focal f (mm); portrait swaps the sides.
struct Campo {
    double h = 0, v = 0;
};
Campo CampoVision(double anchoMm, double altoMm, double focalMm, bool vertical);
// Degrees between scale marks for a scale of p pixels per degree.
double PasoEscala(double p);
// "07:25 - 07:28  (4 min)".
QString TextoVentanaTras(double ini, double fin);

// The scene in the picture: scale, frame, centre.
struct Disposicion {
    bool camara = false;
    double p = 0;                        // pixels per degree
    double fx0 = 0, fy0 = 0, fw = 0, fh = 0;  // frame
    double xc = 0, yc = 0;               // scene centre, degrees
    double Xc = 0, Yc = 0;               // frame centre, pixels
    double X(double az) const { return Xc + (az - xc) * p; }
    double Y(double alt) const { return Yc - (alt - yc) * p; }
};
// The scene of the object (geometry) and a body at (d, a) with diameter D, in a W × H picture;
// focal f and sensor sides (mm). Nothing for a picture smaller than 30 pixels, or for values that
// give no finite scale.
std::optional<Disposicion> Disponer(int W, int H, const Geometria& g, double d, double a, double D, double focal,
                                    double anchoMm, double altoMm, bool vertical);

}  // namespace AlineacionObjeto
