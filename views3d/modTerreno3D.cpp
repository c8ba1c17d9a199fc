/*
 * Builds the horizon view's terrain mesh in three passes over the grid and splits a finished mesh
 * by a horizontal plane. ConstruirTerreno first fills the vertex positions from the height
 * function, reporting progress every 20 rows. It then shades each vertex by its slope against
 * DireccionLuz and colours it with ColorBanda, and finally writes two triangles per grid cell.
 * LadoDelPlano reads only Triangulos up to NumTriangulos, plus Vertices and Colores, so it needs a
 * completed build. It clears the caller's LadoDeMalla before appending whole triangles by index
 * and clipped pieces as copied corners.
 */
#include "views3d/modTerreno3D.h"

#include "engine/modAstro.h"
#include "engine/modGeo.h"

#include <algorithm>
#include <cmath>

namespace modTerreno3D {

namespace {
using modAstro::PI;
// Mean length of a degree of latitude; a degree of longitude is this times cos(lat).
constexpr double METROS_POR_GRADO = 111320;
}  // namespace

// Bands by elevation with lower bounds inclusive: 0 or less is water blue, 150 m green, exactly
// 200 m already the 200–800 colour, 1800 m and above near white.
std::array<float, 3> ColorBanda(float v) {
    if (v <= 0) return {0.18f, 0.35f, 0.55f};
    if (v < 200) return {0.45f, 0.60f, 0.35f};
    if (v < 800) return {0.70f, 0.68f, 0.50f};
    if (v < 1800) return {0.78f, 0.70f, 0.55f};
    return {0.92f, 0.92f, 0.95f};
}

// A unit vector toward the light: about 0.579 east, 0.574 up and +0.579 along +Z, which is south
// because north is -Z.
std::array<float, 3> DireccionLuz() {
    const double az = 135 * PI / 180, alt = 35 * PI / 180;
    return {static_cast<float>(std::sin(az) * std::cos(alt)), static_cast<float>(std::sin(alt)),
            static_cast<float>(-std::cos(az) * std::cos(alt))};
}

bool ConstruirTerreno(double lat, double lon, const FuncionAltura& altura, MallaTerreno& m,
                      const FuncionProgreso& progreso) {
    // Zeroed first, so a build stopped by the progress function leaves a mesh in which
    // LadoDelPlano finds no triangles.
    m.NumTriangulos = 0;
    m.Vertices.assign(3 * NUM_VERTICES, 0.0f);
    m.Colores.assign(3 * NUM_VERTICES, 0.0f);
    // Every vertex height is taken relative to this, so the observer's vertex (60, 60) sits at y =
    // 0.
    m.AlturaSuelo = altura(lat, lon);
    // The 1 m floor keeps the division finite at the poles; at latitude 60 this gives 55660 m per
    // degree.
    const double mPorGradoLon = std::max(METROS_POR_GRADO * std::cos(lat * PI / 180), 1.0);

    for (int i = 0; i < LADO; ++i) {
        // Row offset north in metres, for example -15000 for row 0 on the south edge.
        const double n = (i - CENTRO) * PASO_M;
        const double latFila = lat + n / METROS_POR_GRADO;
        for (int j = 0; j < LADO; ++j) {
            const double e = (j - CENTRO) * PASO_M;
            const double h = altura(latFila, lon + e / mPorGradoLon);
            // Uses the straight grid distance; a corner at about 21213 m drops about 30.7 m by the
            // header's d^2 / 14680000.
            const double caida = modGeo::CaidaCurvaturaM(std::hypot(n, e), modGeo::RADIO_TIERRA_EFECTIVO_M);
            float* v = &m.Vertices[3 * (i * LADO + j)];
            v[0] = static_cast<float>(e);
            v[1] = static_cast<float>(h - m.AlturaSuelo - caida);
            // Negated because the scene's -Z is north.
            v[2] = static_cast<float>(-n);
        }
        // Reports on rows 0, 20, ..., 120 as 0, 17, 33, 50, 66, 83 and 99 percent; a false answer
        // returns with the positions only partly filled.
        if (i % 20 == 0 && progreso && !progreso(static_cast<int>(std::lround(i * 100.0 / LADO)))) return false;
    }

    const std::array<float, 3> L = DireccionLuz();
    const float suelo = static_cast<float>(m.AlturaSuelo);
    for (int i = 0; i < LADO; ++i) {
        // Neighbours are clamped at the edges, where the difference becomes one-sided; the divisor
        // follows this, 250 m at an edge and 500 m inside.
        const int im = std::max(i - 1, 0), ip = std::min(i + 1, LADO - 1);
        for (int j = 0; j < LADO; ++j) {
            const int jm = std::max(j - 1, 0), jp = std::min(j + 1, LADO - 1);
            const float gx = (m.Y(i * LADO + jp) - m.Y(i * LADO + jm)) / static_cast<float>((jp - jm) * PASO_M);
            // Negated because the row index grows northward while z grows southward, so gz is the
            // slope along +Z.
            const float gz = -(m.Y(ip * LADO + j) - m.Y(im * LADO + j)) / static_cast<float>((ip - im) * PASO_M);
            // The normal of the surface y = f(x, z) is (-dy/dx, 1, -dy/dz), scaled here to unit
            // length.
            float nx = -gx, ny = 1, nz = -gz;
            const float largo = std::sqrt(gx * gx + 1 + gz * gz);
            if (largo > 0) {
                nx /= largo;
                ny /= largo;
                nz /= largo;
            }
            // Lambert shading, floored at SOMBRA_MINIMA so that slopes facing away from the light
            // keep 40 percent of their colour.
            const float s = std::max(nx * L[0] + ny * L[1] + nz * L[2], SOMBRA_MINIMA);
            const int k = i * LADO + j;
            // The elevation includes the curvature drop, so distant ground can fall into a lower
            // band.
            const std::array<float, 3> banda = ColorBanda(suelo + m.Y(k));
            for (int c = 0; c < 3; ++c) m.Colores[3 * k + c] = s * banda[c];
        }
    }

    // Cell (i, j) gives the triangles a, a+LADO, a+1 and a+1, a+LADO, a+LADO+1; cell (0, 0) gives
    // 0, 121, 1 and 1, 121, 122.
    m.Triangulos.resize(3 * NUM_TRIANGULOS);
    std::uint32_t* t = m.Triangulos.data();
    for (int i = 0; i < LADO - 1; ++i)
        for (int j = 0; j < LADO - 1; ++j) {
            const std::uint32_t a = i * LADO + j;
            *t++ = a;
            *t++ = a + LADO;
            *t++ = a + 1;
            *t++ = a + 1;
            *t++ = a + LADO;
            *t++ = a + LADO + 1;
        }
    m.NumTriangulos = NUM_TRIANGULOS;
    return true;
}

void LadoDelPlano(const MallaTerreno& m, float y, bool encima, LadoDeMalla& lado) {
    lado.Enteros.clear();
    lado.Vertices.clear();
    lado.Colores.clear();
    // Signed distance to the plane, positive on the kept side.
    const auto distancia = [&](std::uint32_t v) { return encima ? m.Y(v) - y : y - m.Y(v); };
    struct Esquina {
        float p[3], c[3];
    };
    const auto esquina = [&](std::uint32_t v) {
        Esquina e;
        for (int k = 0; k < 3; ++k) {
            e.p[k] = m.Vertices[3 * v + k];
            e.c[k] = m.Colores[3 * v + k];
        }
        return e;
    };
    const std::uint32_t* t = m.Triangulos.data();
    for (int k = 0; k < m.NumTriangulos; ++k, t += 3) {
        const float d[3] = {distancia(t[0]), distancia(t[1]), distancia(t[2])};
        // A corner lying exactly on the plane (d = 0) counts as outside.
        const int dentro = (d[0] > 0) + (d[1] > 0) + (d[2] > 0);
        if (dentro == 0) continue;
        if (dentro == 3) {
            lado.Enteros.insert(lado.Enteros.end(), t, t + 3);
            continue;
        }
        // Cut the triangle's outline by the plane (corners in order, so the winding stays).
        Esquina poligono[4];
        int n = 0;
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3;
            if (d[i] > 0) poligono[n++] = esquina(t[i]);
            if ((d[i] > 0) != (d[j] > 0)) {
                // d[i] > 0 >= d[j], so the denominator is positive; with d[i] = 3 and d[j] = -1, f
                // = 0.75, three quarters of the way from corner i to corner j.
                const float f = d[i] / (d[i] - d[j]);
                const Esquina a = esquina(t[i]), b = esquina(t[j]);
                Esquina& c = poligono[n++];
                for (int q = 0; q < 3; ++q) {
                    c.p[q] = a.p[q] + f * (b.p[q] - a.p[q]);
                    c.c[q] = a.c[q] + f * (b.c[q] - a.c[q]);
                }
                // Set exactly to y, so that rounding in the interpolation cannot leave the cut
                // edge off the plane.
                c.p[1] = y;  // on the plane exactly
            }
        }
        // Fans from corner 0, so a quadrilateral becomes (0, 1, 2) and (0, 2, 3) and both keep the
        // corner order.
        for (int i = 1; i + 1 < n; ++i)
            for (const Esquina* e : {&poligono[0], &poligono[i], &poligono[i + 1]}) {
                lado.Vertices.insert(lado.Vertices.end(), e->p, e->p + 3);
                lado.Colores.insert(lado.Colores.end(), e->c, e->c + 3);
            }
    }
}

}  // namespace modTerreno3D
