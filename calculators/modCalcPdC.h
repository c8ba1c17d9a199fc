// modCalcPdC: the depth-of-field calculator without its window: the circle-of-confusion
// presets, hyperfocal distance, near and far limits, total depth and the shift of the near limit
// for one metre more, their texts, and where the schematic places each distance.
#pragma once

#include "map/modCamara.h"

#include <QString>
#include <array>
#include <optional>

namespace modCalcPdC {

// ---- constants ------------------------------------------------------------------------

inline constexpr int NUM_SENSORES = modCamara::NUM_FORMATOS;
inline constexpr int LADO_MINIMO = 60;  // pixels: a smaller schematic stays clear

// The presets: every format of the program under its own name, with its circle of confusion.
inline constexpr const std::array<modCamara::Sensor, NUM_SENSORES>& Sensores() { return modCamara::SENSORES; }

// ---- calculation ----------------------------------------------------------------------

struct ResultadoPdC {
    bool valido = false;          // four finite inputs > 0, focus beyond the focal length, finite results
    double distanciaM = 0;        // focus distance
    double hiperfocalM = 0;
    double cercanoM = 0;          // near limit
    bool lejanoInfinito = false;  // the far limit is infinite (focus at or beyond the hyperfocal)
    double lejanoM = 0;           // far limit; 0 when infinite
    double totalM = 0;            // far - near; 0 when infinite
    double avanceM = 0;           // how far the near limit moves with the focus 1 m farther
};

// Focal length (mm), f-number, focus distance (m), circle of confusion (mm), as read.
ResultadoPdC CalcularProfundidadCampo(double focalMm, double numeroF, double distanciaM, double cocMm);

// A length: two decimals, decimal comma, " m" ("3,75 m").
QString TextoLongitud(double m);

// The five result texts; "--" each when not valid, far and total "infinito" when infinite.
struct TextosPdC {
    QString hiperfocal, cercano, lejano, total, avance;
};
TextosPdC Textos(const ResultadoPdC& r);

// The circle of confusion as a preset writes it ("0,018").
QString TextoCoc(double mm);

// ---- schematic ------------------------------------------------------------------------

// The line of sight starts at the camera (x 30) and ends at xEnd = w - 16; distances are
// placed along it over the range shown.
struct EscalaPdC {
    double xEnd = 0;
    double a = 0;       // pixels, length of the axis
    double q = 0;       // half height of the cone per pixel along the axis
    double rangoM = 0;  // metres shown on the axis
    double xN = 0, xS = 0, xL = 0;  // near limit, focus, far limit
    std::optional<double> xH;       // hyperfocal mark, when within the range
};
inline constexpr double X_CAMARA = 30;
inline constexpr double Y_EJE = 70;
inline constexpr double Y_ESCALA = 140;
EscalaPdC Escala(double w, const ResultadoPdC& r);

// Left edges of the near and far labels on the scale line, each centred on its limit and kept
// within the surface (w pixels); when a shallow depth would make them overlap, the near label
// moves left of the far one as far as the surface allows.
struct RotulosLimites {
    double xCercano = 0, xLejano = 0;
};
RotulosLimites ColocarRotulosLimites(double xN, double anchoCercano, double xL, double anchoLejano, double w);

}  // namespace modCalcPdC
