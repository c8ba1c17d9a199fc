// The azimuth date search: the Moon over the longest run the window allows (1100 days), and the
// Sun over a year, from Madrid.
#include <benchmark/benchmark.h>

#include "bench/apoyo_bench_planners.h"

#include "planners/BusquedaAzimut.h"

namespace {

void BM_BuscarAzimut_Luna1100Dias(benchmark::State& state) {
    const auto c = apoyo_bench::ContextoMadrid();
    for (auto _ : state) benchmark::DoNotOptimize(BusquedaAzimut::BuscarAzimut(c, true, 120, 1100));
}
BENCHMARK(BM_BuscarAzimut_Luna1100Dias)->Unit(benchmark::kMillisecond);

void BM_BuscarAzimut_Sol365Dias(benchmark::State& state) {
    const auto c = apoyo_bench::ContextoMadrid();
    for (auto _ : state) benchmark::DoNotOptimize(BusquedaAzimut::BuscarAzimut(c, false, 90, 365));
}
BENCHMARK(BM_BuscarAzimut_Sol365Dias)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
