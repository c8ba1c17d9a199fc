// The terrain mesh of the 3D horizon view built from tiles already decoded in memory: 121 x 121
// bilinear heights, normals, shading and colours, 28800 triangles. Target: under 15 ms a build.
// Also as the 3D view runs it, right after repainting its status line (bench/apoyo_bench_ventana.h).
#include "bench/apoyo_bench_dem.h"
#include "bench/apoyo_bench_ventana.h"
#include "views3d/modTerreno3D.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr double LAT = 40.4168, LON = -3.7038;

void BM_ConstruirTerreno(benchmark::State& state) {
    modTerreno3D::MallaTerreno malla;
    apoyo_bench::Llamadas ll(state, apoyo_bench::Previo::Repintado);
    for (auto _ : state) {
        ll.Antes();
        modTerreno3D::ConstruirTerreno(LAT, LON, &modDEM::AlturaBilineal, malla);
        benchmark::DoNotOptimize(malla.Colores.data());
        ll.Despues();
    }
    state.SetItemsProcessed(state.iterations() * modTerreno3D::NUM_VERTICES);
}
BENCHMARK(BM_ConstruirTerreno)->Apply(apoyo_bench::SolaYEnVentana)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    return apoyo_bench::Ejecutar(
        argc, argv,
        [&dir] {
            if (dir.isValid() && apoyo_bench::PrepararTilesDEM(dir, LAT, LON, modTerreno3D::RADIO_DESCARGA_M)) return true;
            std::fprintf(stderr, "could not prepare the terrain\n");
            return false;
        },
        [] {
            modDEM::LiberarTilesDEM();
            modHTTP::CerrarHTTP();
        });
}
