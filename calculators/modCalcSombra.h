// modCalcSombra: the shadow-length calculator without its window: the state and texts of a
// computation from the object's height and the Sun's altitude, the altitude as the program
// writes it into its box, and the schematic's geometry (figure of a person, scale of the object
// and its shadow, place of the Sun).
#pragma once

#include <QLocale>
#include <QPointF>
#include <QString>
#include <array>

namespace modCalcSombra {

// ---- calculation ----------------------------------------------------------------------

enum EstadoSombra : int {
    ALTURA_NO_VALIDA = 0,    // height ≤ 0 or not a finite number
    SOL_BAJO_HORIZONTE = 1,  // altitude ≤ 0
    SOL_EN_CENIT = 2,        // altitude ≥ 90
    SOMBRA_FINITA = 3,       // 0 < altitude < 90 with a finite length
    SOMBRA_SIN_FIN = 4,      // the Sun so low that the length overflows
};

struct ResultadoSombra {
    int estado = ALTURA_NO_VALIDA;
    double alturaObjeto = 0;    // metres, as read
    double altitudSol = 0;      // degrees, as read
    double longitudSombra = 0;  // metres; only set in SOMBRA_FINITA
    QString textoSombra;        // lblSombraVal
    QString textoFactor;        // lblFactorVal
};

// Height in metres and Sun altitude in degrees, as read from the boxes (any double).
ResultadoSombra CalcularSombra(double alturaM, double altitudGrados);

// A length or ratio with two decimals and a decimal comma (1.7 gives "1,70").
QString TextoDosDecimales(double v);

// The Sun's altitude as the program writes it into the box: two decimals, ASCII digits and "-"
// with the decimal separator of the regional settings (TextoNumeroCaja), read back by
// LeerNumeroCaja. Nothing to write (empty) while no altitude is known (-180 or less).
QString TextoAltitudSol(double solAltGrados, const QLocale& locale = QLocale::system());

// ---- schematic ------------------------------------------------------------------------

inline constexpr int LADO_MINIMO = 40;  // pixels: a smaller surface stays clear
inline constexpr double X_OBJETO = 84;  // pixels: where the object stands
inline constexpr double X_PERSONA_SIN_FIN = 86;

// Whether a w × h surface has room for the layout (a positive room for the shadow).
bool EsquemaDibujable(int w, int h);

// y of the ground line.
inline double SueloY(double h) { return h - 26; }

// The figure of a person: 16 rows of 8 pixels, row 0 at the top, '1' filled.
const std::array<const char*, 16>& FiguraPersona();

// Height of the figure when the Sun is below the horizon or at the zenith.
double AlturaFigura(double h);

// The scene of a finite shadow on a w × h surface.
struct EscenaSombra {
    double c = 0, s = 0;     // cosine and sine of the altitude
    double hPx = 0;          // object height, pixels
    double shPx = 0;         // shadow length, pixels (may run past the surface)
    double yTop = 0;         // top of the object
    double xTip = 0;         // tip of the shadow
    double xEnd = 0;         // where the drawn wedge stops
    QPointF sol;             // centre of the Sun
};
EscenaSombra Escena(double w, double h, double altitudGrados, double longitudM, double alturaM);

}  // namespace modCalcSombra
