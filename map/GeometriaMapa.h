// GeometriaMapa: the small geometry of the map repaint, without a window or a GL context.
// The azimuth lines from the observer, the width of the Sun's and Moon's current line by
// altitude, the glow near a rise or set azimuth, the marker hit test, the scale bar and the
// pending-download notice; and the rule that keeps overlays on the copy of the world nearest
// the view centre (longitudes are never wrapped by a pan).
//
// Pixels are picture pixels: origin at the top left corner, y down. Angles are degrees;
// azimuths from north through east, -1 absent; altitudes -999 absent.
#pragma once

#include "platform/Color.h"

#include <QLocale>
#include <QString>
#include <cstdint>
#include <limits>
#include <optional>

struct VistaMapa;

namespace GeometriaMapa {

// ---- constants ------------------------------------------------------------------------

inline constexpr double SIN_DISTANCIA = 999.0;        // degrees: no rise or set azimuth known
inline constexpr double LIMITE_BRILLO = 6.0;          // degrees from the rise/set azimuth
inline constexpr float OPACIDAD_BRILLO_MAX = 0.45f;   // glow opacity on the rise/set azimuth
inline constexpr float RADIO_BRILLO = 65.0f;          // pixels, glow disc
inline constexpr float RADIO_MARCADOR = 6.0f;         // pixels, observer and target markers
inline constexpr float ANCHO_SALIDA_PUESTA = 4.0f;    // pixels, rise and set azimuth lines
inline constexpr float ANCHO_LINEA_OBJETIVO = 1.0f;   // pixels, observer-target line
inline constexpr float ANCHO_LINEA_OPUESTA = 1.0f;    // pixels, the line behind a body below the horizon
inline constexpr int RADIO_AGARRE = 12;               // pixels on each axis around a marker
inline constexpr int AGARRE_CUADRADO = 145;           // dx² + dy² must stay below this
inline constexpr double CIRCUNFERENCIA_M = 40075016.686;  // metres, the equator
inline constexpr int ALTO_MINIMO_ESCALA = 50;         // pixels of picture for a scale bar
inline constexpr int TAMANO_TEXTO_ESCALA = 7;         // points
inline constexpr float ALTO_AVISO = 58.0f;            // pixels, download notice box
inline constexpr float ANCHO_MINIMO_AVISO = 210.0f;   // pixels
inline constexpr int TAMANO_TITULO_AVISO = 11;        // points, bold
inline constexpr int TAMANO_SUBTITULO_AVISO = 9;      // points

// Colours, R + 256 G + 65536 B.
inline constexpr ColorVB COLOR_LINEA_OBJETIVO = ColorRGB(30, 90, 220);
inline constexpr ColorVB COLOR_BRILLO_SOL = ColorRGB(255, 153, 0);
inline constexpr ColorVB COLOR_BRILLO_LUNA = ColorRGB(120, 180, 255);
inline constexpr ColorVB COLOR_SOL = ColorRGB(255, 160, 0);
inline constexpr ColorVB COLOR_LUNA = ColorRGB(200, 200, 255);
inline constexpr ColorVB COLOR_ORTO_SOL = ColorRGB(255, 215, 0);
inline constexpr ColorVB COLOR_OCASO_SOL = ColorRGB(255, 80, 30);
inline constexpr ColorVB COLOR_ORTO_LUNA = ColorRGB(180, 220, 240);
inline constexpr ColorVB COLOR_OCASO_LUNA = ColorRGB(200, 160, 220);
inline constexpr ColorVB COLOR_OBSERVADOR = ColorRGB(220, 30, 30);
inline constexpr ColorVB COLOR_OBJETIVO = ColorRGB(30, 90, 220);
inline constexpr ColorVB COLOR_BORDE_MARCADOR = ColorRGB(0, 0, 0);
inline constexpr ColorVB COLOR_FONDO_ESCALA = ColorRGB(20, 20, 20);
inline constexpr ColorVB COLOR_BARRA_ESCALA = ColorRGB(255, 255, 255);
inline constexpr ColorVB COLOR_MARCAS_ESCALA = ColorRGB(220, 220, 220);
inline constexpr ColorVB COLOR_TEXTO_METRICO = ColorRGB(230, 230, 230);
inline constexpr ColorVB COLOR_TEXTO_IMPERIAL = ColorRGB(200, 200, 200);
inline constexpr ColorVB COLOR_FILETE_AVISO = ColorRGB(255, 190, 65);
inline constexpr ColorVB COLOR_TITULO_AVISO = ColorRGB(255, 205, 100);
inline constexpr ColorVB COLOR_SUBTITULO_AVISO = ColorRGB(235, 238, 245);

// ---- records --------------------------------------------------------------------------

struct Punto2D {
    float x = 0;
    float y = 0;
    bool operator==(const Punto2D&) const = default;
};

// The scale bar of a view: its ground length, its length in pixels and its two labels.
struct Escala {
    double metros = 0;   // ground length of the bar: 1, 2 or 5 times a power of ten
    std::int32_t barraPx = 0;  // 20..300 pixels
    QString metrica;     // "500 m", "2000 km", "1,5 km"
    QString imperial;    // "1640 ft", "1242,74 mi"
};

// Where the scale box and its labels go, x only (pixels from the left edge).
struct CajaEscala {
    float izquierda = 0;
    float derecha = 0;
    float xMetrica = 0;
    float xImperial = 0;
};

// The two lines of the pending-download notice.
struct TextosAviso {
    QString titulo;
    QString subtitulo;  // empty when nothing is counted
};

// The notice box: top left corner and width (its height is ALTO_AVISO).
struct CajaAviso {
    float x = 0;
    float y = 0;
    float ancho = 0;
};

// ---- azimuth lines and glows ----------------------------------------------------------

// Angular distance, degrees, from az to the nearer of the rise and set azimuths (each only
// when >= 0), across north where shorter; 999 when az < 0 or neither is known.
double DistanciaASalidaPuesta(double az, double azOrto, double azOcaso);

// Glow opacity at that distance: 0.45 on the azimuth, fading to 0 at 6 degrees and beyond.
float OpacidadBrillo(double distancia);

// Width of the current Sun or Moon line: 1.5 absent (<= -998) or below -6; 2.5 from -6 up to
// 0; 4 from 0 up to 6; 3 from 6 up.
float AnchoLineaAstro(double alt);

// The body stands below the horizon with a known altitude: a thin line goes the other way.
bool TieneLineaOpuesta(double alt);

// Length of an azimuth line: picture width + height + 100, enough to leave the picture
// from any point inside it.
std::int32_t LongitudLineaAzimut(std::int32_t anchoPx, std::int32_t altoPx);

// The end of a line of length L from (px, py) towards az (north up, east right).
Punto2D ExtremoAzimut(float px, float py, double az, double L);

// ---- markers and copies of the world --------------------------------------------------

// A pixel offset (dx, dy) from a marker's centre lies on the marker (grab disc of ~12 px).
bool DentroDeMarcador(std::int32_t dx, std::int32_t dy);

// A longitude brought into (-180, 180] by whole turns (non-finite values are returned as is).
double NormalizarLongitud(double lon);

// The copy px + k W (k whole) of an x pixel nearest the centre x of the picture.
std::int32_t CopiaMasCercana(std::int32_t px, double anchoMundo, double centroX);

// The picture pixel of a point on the copy of the world nearest the view centre.
void PixelSuperposicion(const VistaMapa& vista, double lon, double lat, std::int32_t& px, std::int32_t& py);

// The picture pixel of a marker at (lat, lon). lonMapa is the longitude where the user put it on
// the map, whole turns away from lon (NaN when not put there): a picture wider than the world
// shows several copies, and the marker is drawn on the one the user pointed at while it lies on
// the picture; otherwise, or when lonMapa is not a copy of lon, on the copy nearest the centre.
void PixelMarcador(const VistaMapa& vista, double lon, double lat, double lonMapa, std::int32_t& px,
                   std::int32_t& py);

// The picture pixel (x, y) lies on the marker of the point (lat, lon) as drawn.
bool PuntoCercaDe(const VistaMapa& vista, std::int32_t x, std::int32_t y, double lat, double lon,
                  double lonMapa = std::numeric_limits<double>::quiet_NaN());

// ---- scale bar ------------------------------------------------------------------------

// Metres per pixel at a latitude and zoom: cos(lat) x 40075016.686 / (2^zoom x 256).
double MetrosPorPixel(double lat, int zoom);

// The largest 1, 2 or 5 times 10^e (e 0..8) not above g metres; 1 when none is.
double LongitudRedonda(double g);

// The scale bar for the view centre's latitude and the zoom, or nothing when the bar would
// be shorter than 20 or longer than 300 pixels (or the scale is not positive). Numbers use
// the locale's decimal separator.
std::optional<Escala> CalcularEscala(double centroLat, int zoom, const QLocale& locale = QLocale::system());

// Box and label positions for a bar of b pixels and labels wM and wI pixels wide.
CajaEscala GeometriaEscala(std::int32_t barraPx, std::int32_t anchoMetrica, std::int32_t anchoImperial);

// ---- pending-download notice ----------------------------------------------------------

// Title and subtitle for n downloads queued or running (translated texts).
TextosAviso TextosAvisoDescarga(std::int32_t n);

// The notice box centred on the picture, for title and subtitle widths wT and wS.
CajaAviso GeometriaAviso(std::int32_t anchoPx, std::int32_t altoPx, std::int32_t anchoTitulo,
                         std::int32_t anchoSubtitulo);

}  // namespace GeometriaMapa
