// The terrain mesh of the 3D view, built from height functions of known shape.
#include "engine/modAstro.h"
#include "views3d/modTerreno3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace modTerreno3D;

namespace {

constexpr double LAT = 40.0, LON = -3.0;
constexpr double M_POR_GRADO = 111320;

int Indice(int fila, int columna) { return fila * LADO + columna; }

MallaTerreno Construir(const FuncionAltura& f, double lat = LAT, double lon = LON) {
    MallaTerreno m;
    EXPECT_TRUE(ConstruirTerreno(lat, lon, f, m));
    return m;
}

// Metres north and east of the observer for a point.
double Norte(double lat) { return (lat - LAT) * M_POR_GRADO; }
double Este(double lon) { return (lon - LON) * M_POR_GRADO * std::cos(LAT * modAstro::GRAD_A_RAD); }

}  // namespace

TEST(Terreno3D, LlanoCentroEnCeroYEsquinasHundidasPorLaCurvatura) {
    const MallaTerreno m = Construir([](double, double) { return 500.0; });
    ASSERT_EQ(m.NumTriangulos, 28800);
    EXPECT_DOUBLE_EQ(m.AlturaSuelo, 500);
    const int c = Indice(60, 60);
    EXPECT_EQ(m.X(c), 0.0f);
    EXPECT_EQ(m.Y(c), 0.0f);
    EXPECT_EQ(m.Z(c), 0.0f);
    // 15 km north and 15 km east: 2 x 15000^2 / 14,680,000 m.
    for (int esquina : {Indice(0, 0), Indice(0, 120), Indice(120, 0), Indice(120, 120)}) {
        EXPECT_NEAR(m.Y(esquina), -30.65, 0.01);
        EXPECT_FLOAT_EQ(std::fabs(m.X(esquina)), 15000);
        EXPECT_FLOAT_EQ(std::fabs(m.Z(esquina)), 15000);
    }
    // Row 120 lies north (-Z), column 120 east (+X).
    EXPECT_FLOAT_EQ(m.Z(Indice(120, 60)), -15000);
    EXPECT_FLOAT_EQ(m.X(Indice(60, 120)), 15000);
    EXPECT_NEAR(m.Y(Indice(60, 120)), -15.3270, 1e-3);  // 15000^2 / 14,680,000 m
}

TEST(Terreno3D, LasAlturasSePidenEnLosPuntosDeLaRejilla) {
    std::vector<std::pair<double, double>> pedidos;
    Construir([&](double lat, double lon) {
        pedidos.emplace_back(lat, lon);
        return 0.0;
    });
    ASSERT_EQ(pedidos.size(), 1u + NUM_VERTICES);
    EXPECT_EQ(pedidos[0], std::make_pair(LAT, LON));  // the observer's ground first
    // Vertex (i, j) = request 1 + i x 121 + j. Row 100, column 20 lies 40 cells of 250 m north and
    // 40 west: 10 km at 111,320 m per degree of latitude is 0.0898311175 degrees, and at
    // 111,320 cos 40° = 85,276.0674 m per degree of longitude 0.1172661956 degrees.
    const auto [lat, lon] = pedidos[1 + Indice(100, 20)];
    EXPECT_NEAR(lat, 40.0898311175, 1e-9);
    EXPECT_NEAR(lon, -3.1172661956, 1e-9);
}

TEST(Terreno3D, NormalDeUnPlanoInclinadoYSuSombra) {
    // A plane rising 0.2 m per metre eastwards and 0.1 m per metre northwards.
    const MallaTerreno m = Construir([](double lat, double lon) { return 1000 + 0.2 * Este(lon) + 0.1 * Norte(lat); });
    // Worked by hand: the plane's normal is (-0.2, 1, +0.1) / √1.05 in the scene frame (+X east,
    // +Y up, +Z south); the light from azimuth 135, altitude 35 is (sin 135 cos 35, sin 35,
    // -cos 135 cos 35) = (0.579228, 0.573576, 0.579228). The shade is their product:
    // (-0.1158456 + 0.5735764 + 0.0579228) / 1.0246951 = 0.503226.
    const double s = 0.503226;
    // Curvature bends the plane slightly: inner vertices near the observer.
    const int k = Indice(61, 61);
    const float v = static_cast<float>(m.AlturaSuelo) + m.Y(k);
    ASSERT_GE(v, 800);
    ASSERT_LT(v, 1800);
    EXPECT_NEAR(m.Colores[3 * k], s * 0.78, 2e-3);
    EXPECT_NEAR(m.Colores[3 * k + 1], s * 0.70, 2e-3);
    EXPECT_NEAR(m.Colores[3 * k + 2], s * 0.55, 2e-3);
}

TEST(Terreno3D, LaderaDeEspaldasALaLuzNoBajaDeCuatroDecimas) {
    // A steep slope rising towards the south-east: it faces north-west, away from the light.
    const MallaTerreno m = Construir([](double lat, double lon) { return 5000 + 3 * Este(lon) - 3 * Norte(lat); });
    const int k = Indice(60, 60);
    const auto banda = ColorBanda(static_cast<float>(m.AlturaSuelo) + m.Y(k));
    EXPECT_FLOAT_EQ(m.Colores[3 * k], 0.4f * banda[0]);
    EXPECT_FLOAT_EQ(m.Colores[3 * k + 2], 0.4f * banda[2]);
}

TEST(Terreno3D, ClasesDeColorPorAltura) {
    struct Caso {
        float v;
        std::array<float, 3> color;
    };
    const Caso casos[] = {
        {-10, {0.18f, 0.35f, 0.55f}},  {0, {0.18f, 0.35f, 0.55f}},     {0.5f, {0.45f, 0.60f, 0.35f}},
        {199.9f, {0.45f, 0.60f, 0.35f}}, {200, {0.70f, 0.68f, 0.50f}},  {799, {0.70f, 0.68f, 0.50f}},
        {800, {0.78f, 0.70f, 0.55f}},  {1799, {0.78f, 0.70f, 0.55f}},  {1800, {0.92f, 0.92f, 0.95f}},
        {8000, {0.92f, 0.92f, 0.95f}},
    };
    for (const Caso& c : casos) EXPECT_EQ(ColorBanda(c.v), c.color) << c.v;
    // The observer on the sea gets sea-blue vertices (the light straight on a flat sea gives
    // the shade sin 35 degrees).
    const MallaTerreno m = Construir([](double, double) { return -5.0; });
    EXPECT_NEAR(m.Colores[3 * Indice(60, 60) + 2], 0.315467, 1e-5);  // 0.55 sin 35° = 0.55 x 0.573576
}

TEST(Terreno3D, TriangulosDeCadaCelda) {
    const MallaTerreno m = Construir([](double, double) { return 0.0; });
    ASSERT_EQ(m.Triangulos.size(), 3u * NUM_TRIANGULOS);
    const std::vector<std::uint32_t> primeros(m.Triangulos.begin(), m.Triangulos.begin() + 6);
    EXPECT_EQ(primeros, (std::vector<std::uint32_t>{0, 121, 1, 1, 121, 122}));
    const std::size_t ultimo = 3 * (NUM_TRIANGULOS - 1);
    EXPECT_EQ(m.Triangulos[ultimo + 2], static_cast<std::uint32_t>(NUM_VERTICES - 1));
}

TEST(Terreno3D, ProgresoCadaVeinteFilasYParada) {
    std::vector<int> avisos;
    MallaTerreno m;
    EXPECT_TRUE(ConstruirTerreno(LAT, LON, [](double, double) { return 0.0; }, m, [&](int p) {
        avisos.push_back(p);
        return true;
    }));
    EXPECT_EQ(avisos, (std::vector<int>{0, 17, 33, 50, 66, 83, 99}));

    int pedidos = 0;
    MallaTerreno parada;
    EXPECT_FALSE(ConstruirTerreno(LAT, LON, [&](double, double) { return ++pedidos, 0.0; }, parada,
                                  [](int p) { return p < 17; }));
    EXPECT_EQ(pedidos, 1 + 21 * LADO);  // the observer, rows 0 to 20
    EXPECT_EQ(parada.NumTriangulos, 0);
}

TEST(Terreno3D, CercaDelPoloLasColumnasSeSeparanSinRomperse) {
    std::vector<double> lons;
    MallaTerreno m;
    ASSERT_TRUE(ConstruirTerreno(89.99999, 0, [&](double, double lon) { return lons.push_back(lon), 0.0; }, m));
    // cos(lat) x 111320 < 1: one metre per degree, so column 0 lies 15000 degrees west.
    EXPECT_NEAR(lons[1], -15000, 1e-6);
    EXPECT_TRUE(std::isfinite(m.Colores[0]));
}

// ---------------------------------------------------------------- the side of the sea's plane

namespace {

// Area seen from above (x, z), signed: positive for a triangle wound as the mesh's cells.
double AreaDesdeArriba(const float* a, const float* b, const float* c) {
    return 0.5 * ((b[0] - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (b[2] - a[2]));
}

struct Recuento {
    double area = 0;          // square metres, whole triangles and pieces
    float yMin = 1e30f, yMax = -1e30f;
    bool sentidoMalla = true; // every triangle wound as the mesh's cells
};

Recuento Contar(const MallaTerreno& m, const LadoDeMalla& lado) {
    Recuento r;
    const auto triangulo = [&r](const float* a, const float* b, const float* c) {
        const double area = AreaDesdeArriba(a, b, c);
        r.sentidoMalla = r.sentidoMalla && area >= 0;
        r.area += area;
        for (const float* p : {a, b, c}) {
            r.yMin = std::min(r.yMin, p[1]);
            r.yMax = std::max(r.yMax, p[1]);
        }
    };
    for (std::size_t k = 0; k < lado.Enteros.size(); k += 3)
        triangulo(&m.Vertices[3 * lado.Enteros[k]], &m.Vertices[3 * lado.Enteros[k + 1]],
                  &m.Vertices[3 * lado.Enteros[k + 2]]);
    for (std::size_t k = 0; k < lado.Vertices.size(); k += 9)
        triangulo(&lado.Vertices[k], &lado.Vertices[k + 3], &lado.Vertices[k + 6]);
    return r;
}

}  // namespace

TEST(Terreno3D, ElPlanoDelMarPartelaMallaEnDosLados) {
    // A coast: sea (0 m) in the west, ground rising eastwards from 2 m, the observer on it.
    const auto costa = [](double, double lon) {
        const double este = Este(lon);
        return este < -1500 ? 0.0 : 2.0 + std::max(0.0, este) * 0.01;
    };
    const MallaTerreno m = Construir(costa);
    const double total = 30000.0 * 30000.0;
    struct Caso {
        float y;  // the plane, metres in the scene frame
    };
    for (const Caso c : {Caso{static_cast<float>(-m.AlturaSuelo)}, Caso{-10.0f}, Caso{50.0f}, Caso{1000.0f}}) {
        LadoDeMalla encima, debajo;
        LadoDelPlano(m, c.y, true, encima);
        LadoDelPlano(m, c.y, false, debajo);
        const Recuento re = Contar(m, encima), rd = Contar(m, debajo);
        // Together the two sides are the whole mesh, each on its own side, wound as the mesh.
        EXPECT_NEAR(re.area + rd.area, total, total * 1e-6) << c.y;
        if (re.area > 0) { EXPECT_GE(re.yMin, c.y) << c.y; }
        if (rd.area > 0) { EXPECT_LE(rd.yMax, c.y) << c.y; }
        EXPECT_TRUE(re.sentidoMalla) << c.y;
        EXPECT_TRUE(rd.sentidoMalla) << c.y;
        // The colours of a piece's corners lie between those of its triangle's.
        for (float v : encima.Colores) EXPECT_TRUE(v >= 0 && v <= 1);
    }
    // At sea level: the sea and the ground the Earth's curve sinks under it are below; the
    // ground by the observer is above; the coast's cut follows the plane.
    LadoDeMalla tierra;
    LadoDelPlano(m, static_cast<float>(-m.AlturaSuelo), true, tierra);
    const Recuento r = Contar(m, tierra);
    EXPECT_GT(r.area, 0.1 * total);
    EXPECT_LT(r.area, 0.9 * total);
    EXPECT_FALSE(tierra.Vertices.empty());
    // What only touches the plane is on neither side: on flat ground the observer's vertex is
    // the one at height 0, every other sinks with the Earth's curve.
    const MallaTerreno llano = Construir([](double, double) { return 7.0; });
    LadoDeMalla nada;
    LadoDelPlano(llano, 0.0f, true, nada);
    EXPECT_TRUE(nada.Enteros.empty() && nada.Vertices.empty());
}
