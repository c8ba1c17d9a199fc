// The best Milky Way nights: the list and the yearly series of a whole year, from Madrid.
// Target: under 10 ms each.
#include <benchmark/benchmark.h>

#include "planners/NochesViaLactea.h"

#include <cstdint>
#include <vector>

namespace {

BusquedaAzimut::ContextoBusqueda Madrid() {
    BusquedaAzimut::ContextoBusqueda c;
    c.tieneObs = true;
    c.lat = 40.4168;
    c.lon = -3.7038;
    c.anio = 2026, c.mes = 1, c.dia = 1;
    c.tz = 1;
    return c;
}

void BM_MejoresNochesVL(benchmark::State& state) {
    const auto c = Madrid();
    for (auto _ : state) benchmark::DoNotOptimize(NochesViaLactea::MejoresNochesVL(c, 2026));
}
BENCHMARK(BM_MejoresNochesVL)->Unit(benchmark::kMillisecond);

void BM_SerieAnualVL(benchmark::State& state) {
    const auto c = Madrid();
    std::vector<std::int16_t> q(365);
    for (auto _ : state) {
        benchmark::DoNotOptimize(NochesViaLactea::SerieAnualVL(c, 2026, q));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SerieAnualVL)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
