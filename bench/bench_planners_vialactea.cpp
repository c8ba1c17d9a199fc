// The best Milky Way nights: the list and the yearly series of a whole year, from Madrid.
// Target: under 10 ms each.
#include <benchmark/benchmark.h>

#include "bench/apoyo_bench_planners.h"

#include "planners/NochesViaLactea.h"

#include <cstdint>
#include <vector>

namespace {

void BM_MejoresNochesVL(benchmark::State& state) {
    const auto c = apoyo_bench::ContextoMadrid();
    for (auto _ : state) benchmark::DoNotOptimize(NochesViaLactea::MejoresNochesVL(c, 2026));
}
BENCHMARK(BM_MejoresNochesVL)->Unit(benchmark::kMillisecond);

void BM_SerieAnualVL(benchmark::State& state) {
    const auto c = apoyo_bench::ContextoMadrid();
    std::vector<std::int16_t> q(365);
    for (auto _ : state) {
        benchmark::DoNotOptimize(NochesViaLactea::SerieAnualVL(c, 2026, q));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SerieAnualVL)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
