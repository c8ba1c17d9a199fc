// modCalcAstroSujeto: the subject-size calculator without its window: the Sun and Moon
// diameters offered, the angle a subject covers against the chosen body, their texts, the
// sentence of the schematic and the scene drawn to scale.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace modCalcAstroSujeto {

// ---- constants ------------------------------------------------------------------------

inline constexpr int NUM_ASTROS = 3;
inline constexpr int ASTRO_SOL = 2;
inline constexpr int LADO_MINIMO = 40;  // pixels: a smaller picture stays blank

struct Astro {
    const char* item;    // text of the list
    double diametroGrados;
    const char* nombre;  // in the sentence of the schematic
};
const std::array<Astro, NUM_ASTROS>& Astros();

// ---- calculation ----------------------------------------------------------------------

struct ResultadoAstroSujeto {
    bool valido = false;        // height and distance finite and > 0, with a finite, non-zero angle
    double angSujetoGrados = 0;
    double diamAstroGrados = 0;
    double relacion = 0;        // body diameter / subject angle
    double distanciaIgualM = 0; // where the subject would cover the body's diameter
};

// Height and distance in metres as read; the index of the list (out of range counts as 0).
ResultadoAstroSujeto Calcular(double alturaM, double distanciaM, int indiceAstro);

// The four value texts, "--" each when not valid.
struct TextosAstroSujeto {
    QString angSujeto, angAstro, relacion, distanciaIgual;
};
TextosAstroSujeto Textos(const ResultadoAstroSujeto& r);

// "El sujeto se ve 4,4 x el astro" or "La Luna se ve 2,3 x el sujeto".
QString Frase(double angSujetoGrados, double diamAstroGrados, const QString& nombreAstro);

// ---- schematic ------------------------------------------------------------------------

// The body resting on the horizon behind the subject, both to the same scale, on a w × h
// picture: nothing when the picture has no sky to draw in or the angles give no scale.
struct EscenaAstro {
    double yHorizonte = 0;
    double altoCielo = 0;
    double hPx = 0;  // subject height, pixels
    double dPx = 0;  // disc diameter, pixels
    double c = 0;    // centre x
    double r = 0;    // disc radius
    double yc = 0;   // disc centre y
};
std::optional<EscenaAstro> Escena(double w, double h, double angSujetoGrados, double diamAstroGrados);

}  // namespace modCalcAstroSujeto
