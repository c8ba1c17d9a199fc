// The horizon profile computed from terrain already in memory: 720 azimuths x 666 samples, four
// pixel look-ups each, over the 188 decoded tiles of the 50 km zone around Madrid. Target: under
// 30 ms per profile.
#include "bench/apoyo_bench_dem.h"
#include "map/modDEM.h"
#include "map/modHTTP.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr double LAT = 40.4168, LON = -3.7038;

// The zone's tiles written into a temporary cache and decoded into the list.
bool PrepararTerreno(QTemporaryDir& dir) { return apoyo_bench::PrepararTilesDEM(dir, LAT, LON, modDEM::RADIO_HORIZONTE_M); }

void BM_PerfilDesdeMemoria(benchmark::State& state) {
    for (auto _ : state) {
        auto perfil = modDEM::CalcularPerfilPorAzimuts(LAT, LON, modDEM::ALTURA_OJO_M, &modDEM::AlturasEnMemoria);
        benchmark::DoNotOptimize(perfil);
    }
    state.SetItemsProcessed(state.iterations() * modDEM::AZIMUTS_HORIZONTE * modDEM::MuestrasPorAzimut());
}
BENCHMARK(BM_PerfilDesdeMemoria)->Unit(benchmark::kMillisecond);

// The same profile through the one-point height function (no batching of the look-ups).
void BM_PerfilPuntoAPunto(benchmark::State& state) {
    for (auto _ : state) {
        auto perfil = modDEM::CalcularPerfil(LAT, LON, modDEM::ALTURA_OJO_M, &modDEM::AlturaEnMemoria);
        benchmark::DoNotOptimize(perfil);
    }
}
BENCHMARK(BM_PerfilPuntoAPunto)->Unit(benchmark::kMillisecond);

void BM_AlturaEnMemoria(benchmark::State& state) {
    double d = 0;
    for (auto _ : state) {
        d += 0.00001;
        benchmark::DoNotOptimize(modDEM::AlturaEnMemoria(LAT + d, LON + d));
    }
}
BENCHMARK(BM_AlturaEnMemoria);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !PrepararTerreno(dir)) {
        std::fprintf(stderr, "could not prepare the terrain\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    modDEM::LiberarTilesDEM();
    return 0;
}
