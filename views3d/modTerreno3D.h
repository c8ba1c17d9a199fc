// modTerreno3D: the terrain mesh of the 3D horizon view.
//
// A square of 30 x 30 km centred on the observer: 121 x 121 vertices 250 m apart (row i lies
// (i - 60) x 250 m north, column j (j - 60) x 250 m east; vertex (60, 60) is the observer), the
// heights relative to the observer's ground less the Earth's curvature drop (d^2 / 14680000 m,
// modGeo::CaidaCurvaturaM for 7,340,000 m),
// shaded once by a light from the south-east and coloured by elevation band, joined into
// 28800 triangles. The heights come from a function, so that the mesh is built the same from
// terrain tiles or from a test's surface.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace modTerreno3D {

// ---- constants ------------------------------------------------------------------------

inline constexpr int LADO = 121;                      // vertices a side
inline constexpr int CENTRO = 60;                     // row and column of the observer
inline constexpr int NUM_VERTICES = LADO * LADO;      // 14641
inline constexpr int NUM_TRIANGULOS = 2 * 120 * 120;  // 28800
inline constexpr double PASO_M = 250;                 // grid spacing, metres
inline constexpr double RADIO_DESCARGA_M = 22300;     // tiles fetched around the observer, metres
inline constexpr float SOMBRA_MINIMA = 0.4f;          // darkest shade of a slope

// ---- records --------------------------------------------------------------------------

struct MallaTerreno {
    std::vector<float> Vertices;           // x, y, z of vertex i at 3i (metres, scene frame)
    std::vector<float> Colores;            // red, green, blue of vertex i at 3i, shading included
    std::vector<std::uint32_t> Triangulos; // vertex indices A, B, C of triangle k at 3k
    int NumTriangulos = 0;
    double AlturaSuelo = 0;                // metres, the terrain height at the observer

    float X(int i) const { return Vertices[3 * i]; }
    float Y(int i) const { return Vertices[3 * i + 1]; }
    float Z(int i) const { return Vertices[3 * i + 2]; }
};

// The part of a mesh on one side of a horizontal plane: the mesh's triangles wholly on that
// side (indices into the mesh's own arrays), and the pieces of the triangles the plane cuts, as
// triangles with their own vertices and colours. Each piece keeps its triangle's winding.
struct LadoDeMalla {
    std::vector<std::uint32_t> Enteros;  // vertex indices A, B, C of each whole triangle
    std::vector<float> Vertices;         // x, y, z of each piece's corners, three corners a triangle
    std::vector<float> Colores;          // red, green, blue of the same corners
};

// A terrain height in metres at a latitude and longitude in degrees.
using FuncionAltura = std::function<double(double lat, double lon)>;
// Told the progress in percent after every 20th row; answering false stops the build.
using FuncionProgreso = std::function<bool(int porcentaje)>;

// ---- procedures -----------------------------------------------------------------------

// Builds the mesh of the observer at (lat, lon). False, the mesh left incomplete, when the
// progress function stops it.
bool ConstruirTerreno(double lat, double lon, const FuncionAltura& altura, MallaTerreno& malla,
                      const FuncionProgreso& progreso = {});

// The part of the mesh strictly above (encima) or strictly below the plane at height y
// (metres, scene frame); what lies on the plane itself belongs to neither side.
void LadoDelPlano(const MallaTerreno& malla, float y, bool encima, LadoDeMalla& lado);

// The colour of an elevation (metres above sea level, curvature drop included).
std::array<float, 3> ColorBanda(float elevacion);
// The light's direction (azimuth 135, altitude 35 degrees) in the scene frame.
std::array<float, 3> DireccionLuz();

}  // namespace modTerreno3D
