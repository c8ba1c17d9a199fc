// The terrain mesh of the 3D horizon view built from tiles already decoded in memory: 121 x 121
// bilinear heights, normals, shading and colours, 28800 triangles. Target: under 15 ms a build.
#include "bench/apoyo_bench_dem.h"
#include "views3d/modTerreno3D.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr double LAT = 40.4168, LON = -3.7038;

void BM_ConstruirTerreno(benchmark::State& state) {
    modTerreno3D::MallaTerreno malla;
    for (auto _ : state) {
        modTerreno3D::ConstruirTerreno(LAT, LON, &modDEM::AlturaBilineal, malla);
        benchmark::DoNotOptimize(malla.Colores.data());
    }
    state.SetItemsProcessed(state.iterations() * modTerreno3D::NUM_VERTICES);
}
BENCHMARK(BM_ConstruirTerreno)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !apoyo_bench::PrepararTilesDEM(dir, LAT, LON, modTerreno3D::RADIO_DESCARGA_M)) {
        std::fprintf(stderr, "could not prepare the terrain\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    modDEM::LiberarTilesDEM();
    return 0;
}
