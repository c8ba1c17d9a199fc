// modCalcCdV: the field-of-view calculator without its window: the sensor presets, the angles of
// view of a lens on a sensor with the scene covered at 100 m, their texts, and the geometry of
// the schematic's two panels (horizontal angle seen from above, vertical angle from the side).
#pragma once

#include <QPointF>
#include <QString>
#include <array>

namespace modCalcCdV {

// ---- constants ------------------------------------------------------------------------

inline constexpr int NUM_SENSORES = 7;
inline constexpr int SENSOR_PERSONALIZADO = 6;   // writes nothing into the size boxes
inline constexpr double ANGULO_MAXIMO_CONO = 179;  // degrees: from here a panel shows "--"
inline constexpr int LADO_MINIMO = 20;             // pixels: a smaller schematic is only cleared

struct Sensor {
    const char* nombre;  // shown as it stands in every language
    double anchoMm;      // 0 for the custom entry
    double altoMm;
};
const std::array<Sensor, NUM_SENSORES>& Sensores();

// ---- calculation ----------------------------------------------------------------------

struct ResultadoCdV {
    bool valido = false;  // focal length, width and height finite and > 0, and finite results
    double angH = 0;      // degrees, horizontal angle of view
    double angV = 0;      // degrees, vertical
    double angD = 0;      // degrees, diagonal
    double cobAnchoM = 0;  // metres, width covered 100 m away
    double cobAltoM = 0;   // metres, height covered 100 m away
};

// Focal length, sensor width and height in millimetres (any double, as read from the boxes).
ResultadoCdV CalcularCampoVision(double focalMm, double anchoMm, double altoMm);

// The four result texts ("39,60°", ..., "72,0 x 48,0 m"), "--" each when not valid.
struct TextosCdV {
    QString angH, angV, angD, cob;
};
TextosCdV Textos(const ResultadoCdV& r);

// A preset size as written into its box: up to two decimals and a decimal comma, which a whole
// value keeps with no digit after it ("23,5", "36,").
QString TextoMedidaSensor(double mm);

// ---- schematic ------------------------------------------------------------------------

// One panel of w × h pixels whose left edge is x0; lateral = the side view.
struct PanelCdV {
    QPointF O;        // camera point
    QPointF eje;      // unit direction of the optical axis
    QPointF traves;   // unit direction across the axis
    double L0 = 0;    // pixels, length of the axis
    double m = 0;     // pixels, largest half spread of the cone
    double anguloEjeGrados = 0;  // -90 looking up the panel, 0 looking right
};
PanelCdV GeometriaPanel(double x0, double w, double h, bool lateral);

// Whether a w × h schematic has room for both panels (positive axis lengths and spreads).
bool EsquemaDibujable(int w, int h);

// Whether a panel draws its cone for this angle (else it shows "--").
bool ConoDibujable(bool datosValidos, double anguloGrados);

// The cone of an angle in a panel, shortened when it would spread beyond m.
struct ConoCdV {
    double a = 0;  // radians, half the angle
    double L = 0;  // pixels along the axis
    double s = 0;  // pixels, half spread at the far side
    QPointF E, A, B;  // far end of the axis and the far corners
    double radioArco = 0;  // pixels
};
ConoCdV Cono(const PanelCdV& p, double anguloGrados);

}  // namespace modCalcCdV
