// The events of a year with an observer (Madrid, 2026 and a year with four eclipses near the
// nodes, 2024), and the eclipse circumstances of one new and one full moon. Target: a year
// under 20 ms. The year's events also as the window runs them, right after repainting its
// status line (bench/apoyo_bench_ventana.h).
#include <benchmark/benchmark.h>

#include "bench/apoyo_bench_planners.h"
#include "bench/apoyo_bench_ventana.h"

#include "planners/EventosCelestes.h"

namespace {

void BM_EventosCelestes(benchmark::State& state) {
    const auto c = apoyo_bench::ContextoMadrid();
    const int anio = static_cast<int>(state.range(1));
    apoyo_bench::Llamadas ll(state, apoyo_bench::Previo::Repintado);
    for (auto _ : state) {
        ll.Antes();
        benchmark::DoNotOptimize(EventosAnio::EventosCelestes(c, anio));
        ll.Despues();
    }
}
BENCHMARK(BM_EventosCelestes)->ArgsProduct({{0, 1}, {2026, 2024}})->Unit(benchmark::kMillisecond);

void BM_CircunstanciasEclipseSol(benchmark::State& state) {
    const auto c = apoyo_bench::ContextoMadrid();
    for (auto _ : state) benchmark::DoNotOptimize(EventosAnio::CircunstanciasEclipseSol(c, 2461265.24));
}
BENCHMARK(BM_CircunstanciasEclipseSol)->Unit(benchmark::kMillisecond);

void BM_CircunstanciasEclipseLuna(benchmark::State& state) {
    const auto c = apoyo_bench::ContextoMadrid();
    for (auto _ : state) benchmark::DoNotOptimize(EventosAnio::CircunstanciasEclipseLuna(c, 2461102.98));
}
BENCHMARK(BM_CircunstanciasEclipseLuna)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return apoyo_bench::Ejecutar(argc, argv); }
