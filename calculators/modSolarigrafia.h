// modSolarigrafia: what the solargraphy preview computes without a window.
//
// A pinhole camera left open for days records the Sun's daily arcs on a sheet of photographic
// material. This module reads the window's boxes (numbers and "yyyy-mm-dd" dates), checks them,
// builds the camera frame, projects the Sun's directions onto a flat or a cylindrical film and
// turns every day of the range into line segments in pixels of the preview area. It also draws
// the two camera gauges and the empty film on a drawing surface.
//
// Directions live in the observer's horizontal frame: x towards east, y towards north, z towards
// the zenith. Film coordinates are millimetres from the film centre, X to the camera's right and
// Y up; normalised film coordinates run u 0..1 from the left edge and v 0..1 from the top edge.
// The Sun comes from the engine (geometric centre of the disc, no refraction, no horizon profile).
#pragma once

#include "platform/Color.h"

#include <QDate>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class PictureBox;

namespace modSolarigrafia {

// ---------------------------------------------------------------- constants

inline constexpr int MAX_DIAS = 732;           // longest range of a preview, days
inline constexpr double PASO_MINIMO_MIN = 1;   // shortest sampling step, minutes
inline constexpr float MARGEN_PX = 18;         // blank border around the film on the preview surface
inline constexpr int LADO_MINIMO_PELICULA = 20;  // a preview surface narrower or lower than this stays blank
inline constexpr double SIN_OBJETIVO = 9999;   // a target coordinate meaning "no target"

enum Proyeccion : int { PROY_PLANA = 0, PROY_CILINDRICA = 1 };

// ---------------------------------------------------------------- vectors

struct Vector3D {
    double x = 0, y = 0, z = 0;
    bool operator==(const Vector3D&) const = default;
};

double ProductoEscalar(const Vector3D& a, const Vector3D& b);
Vector3D ProductoVectorial(const Vector3D& a, const Vector3D& b);
double NormaVector(const Vector3D& a);
Vector3D NormalizarVector(const Vector3D& a);  // (0, 0, 0) for the zero vector
Vector3D EscalarVector(const Vector3D& a, double k);
Vector3D SumarVectores(const Vector3D& a, const Vector3D& b);

// The unit direction of an azimuth (degrees from north through east) and an altitude (degrees).
Vector3D VectorDesdeAzAlt(double azGrados, double altGrados);

// ---------------------------------------------------------------- camera and film

// The camera's right and up vectors for a viewing axis and a roll about it (degrees). Facing north,
// level and unrolled, right is east and up the zenith; facing south, right is west, so the preview
// shows the scene as a person behind the camera sees it.
struct BaseCamaraResultado {
    Vector3D derecha, arriba;
};
BaseCamaraResultado BaseCamara(const Vector3D& adelante, double rollGrados);

// Where a direction lands on the film; u and v mean something only when visible.
struct PuntoPelicula {
    double u = 0, v = 0;  // 0..1 from the left and from the top edge
    bool visible = false;
};
// distMm: pinhole to film; anchoMm, altoMm: the material. A direction behind the pinhole, or
// beyond the material's edges, is not visible; a direction exactly on an edge is.
PuntoPelicula ProyectarDireccion(const Vector3D& direccion, const Vector3D& derecha, const Vector3D& arriba,
                                 const Vector3D& adelante, int proyeccion, double distMm, double anchoMm,
                                 double altoMm);

// The colour of day i of n: reddish on the first day, orange in the middle, yellow-green on the last.
ColorVB ColorDia(int i, int n);

// The field of view, horizontal and vertical, as texts with one decimal, a decimal comma and the
// degree sign ("112,6°", "73,7°").
std::pair<QString, QString> TextosCampoVision(int proyeccion, double distMm, double anchoMm, double altoMm);

// ---------------------------------------------------------------- reading the boxes

// The leading number of a box (commas read as points); 0 when the text does not start with one
// or the number lies beyond the range of a double (the checks refuse such a box separately).
double ParsearNumero(const QString& texto);

// The date a "yyyy-mm-dd" box holds ("/" also separates; blanks around are ignored). Year
// 1900..2200, month 1..12, day 1..31; a day the month lacks runs into the next month
// (2026-02-30 is 2 March). Nothing for a refused text.
std::optional<QDate> ParsearFecha(const QString& texto);

// A calendar date from a year, a month and a day that may lie beyond their ranges: a month past
// 12 runs into the next years, a day past the month's end into the next months (and 0 or less
// goes back). Nothing when a part lies beyond the 16-bit range or the date falls outside the
// years 1..9999 that a "yyyy-mm-dd" box can show.
std::optional<QDate> FechaRodada(int anio, int mes, int dia);

// ---------------------------------------------------------------- the prefill

// The boxes the main window's context fills. azCam is empty when there is no target.
struct TextosPrefijo {
    QString lat, lon, tz, fechaIni, fechaFin;
    std::optional<QString> azCam;
    bool operator==(const TextosPrefijo&) const = default;
};

// The offset in hours: "1", "-5" for whole hours, else up to two decimals with a comma ("5,5").
QString TextoHuso(double tzHoras);

// Place with four decimals, offset, start date (the given one rolled into range, or hoy when it
// cannot be formed), end date six months later (clamped to the month's end), and the bearing to
// the target when neither target coordinate is 9999.
TextosPrefijo Prefijar(double lat, double lon, double tz, int anio, int mes, int dia, double tgtLat, double tgtLon,
                       const QDate& hoy);

// ---------------------------------------------------------------- the checks

// The window's boxes as typed, and the selected projection; the window opens with these
// defaults (place and dates come from the prefill).
struct EntradasPreview {
    QString lat, lon, tz, fechaIni, fechaFin;
    QString paso = QStringLiteral("10");  // minutes
    QString az = QStringLiteral("180"), elev = QStringLiteral("15"), roll = QStringLiteral("0");  // degrees
    QString dist = QStringLiteral("40"), ancho = QStringLiteral("120"), alto = QStringLiteral("60");  // mm
    int proyeccion = PROY_CILINDRICA;
};

// What a preview run uses, all finite.
struct ParametrosPreview {
    double lat = 0, lon = 0;     // degrees, north and east positive
    double tz = 0;               // hours east of UT
    QDate inicio;                // first civil day
    int nDias = 1;               // days, 1..MAX_DIAS
    double pasoMin = 10;         // minutes, >= PASO_MINIMO_MIN
    int proyeccion = PROY_CILINDRICA;
    double azCam = 180, elevCam = 15, rollCam = 0;  // degrees
    double distMm = 40, anchoMm = 120, altoMm = 60;
};

enum class Rechazo { Ninguno, Error, Rango };

struct Lectura {
    std::optional<ParametrosPreview> parametros;  // set when every check passed
    Rechazo rechazo = Rechazo::Ninguno;          // why not: Error (bad input) or Rango (too many days)
};

// Runs the checks in order: start date, end date, end before start, more than MAX_DIAS days,
// distance, width, height, step (each must be finite and above 0; the step at least
// PASO_MINIMO_MIN), then place, offset and camera angles (finite).
Lectura LeerEntradas(const EntradasPreview& e);

// The one-line message of a refusal: the language's error text, or the range text with 732.
QString TextoRechazo(Rechazo r);

// ---------------------------------------------------------------- the preview run

struct Segmento {
    float x1, y1, x2, y2;  // pixels of the preview surface
    ColorVB color;
};

struct ResultadoPreview {
    int nDias = 0;       // days of the range
    int diasVistos = 0;  // days on which at least one sample reached the film
    std::vector<Segmento> segmentos;
};

// The day arcs for a preview surface of anchoPx × altoPx pixels: every day of the range is
// sampled from local midnight to the next local midnight; consecutive samples on the film are
// joined unless they lie 48 % of the film area or more apart. A sample with the Sun at or below
// the horizon, off the film or without a defined altitude breaks the arc.
ResultadoPreview CalcularPreview(const ParametrosPreview& p, float anchoPx, float altoPx);

// The line under the preview: days, days seen, segments, then the field of view.
QString TextoResumen(const ParametrosPreview& p, const ResultadoPreview& r);

// ---------------------------------------------------------------- drawings

// x cos a − y sin a and x sin a + y cos a (a in radians), as 32-bit floats.
std::pair<float, float> RotarPunto(double x, double y, double aRad);

// An angle of a gauge: one decimal, a decimal comma and "º" ("15,3º").
QString TextoAnguloIndicador(double grados);

// Side view of the camera tilted by the elevation (degrees).
void DibujarIndicadorElevacion(PictureBox& pic, double elevGrados);
// Front view of the camera frame turned by the roll (degrees; positive turns it clockwise).
void DibujarIndicadorGiro(PictureBox& pic, double rollGrados);
// The empty film: dark sheet, outline, centre and quarter lines.
void DibujarFondoPreview(PictureBox& pic);
// The arcs of a run over the empty film.
void DibujarSegmentos(PictureBox& pic, const std::vector<Segmento>& segmentos);

}  // namespace modSolarigrafia
