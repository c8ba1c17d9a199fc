// The best Milky Way nights: the list and the yearly series of a whole year, from Madrid.
// Target: under 10 ms each. Also as the window runs them (bench/apoyo_bench_ventana.h): the
// series right after repainting its status line, the list after the band is drawn.
#include <benchmark/benchmark.h>

#include "bench/apoyo_bench_planners.h"
#include "bench/apoyo_bench_ventana.h"

#include "planners/NochesViaLactea.h"

#include <cstdint>
#include <vector>

namespace {

using apoyo_bench::Previo;

void BM_MejoresNochesVL(benchmark::State& state) {
    const auto c = apoyo_bench::ContextoMadrid();
    apoyo_bench::Llamadas ll(state, Previo::RepintadoYDibujo);
    for (auto _ : state) {
        ll.Antes();
        benchmark::DoNotOptimize(NochesViaLactea::MejoresNochesVL(c, 2026));
        ll.Despues();
    }
}
BENCHMARK(BM_MejoresNochesVL)->Apply(apoyo_bench::SolaYEnVentana)->Unit(benchmark::kMillisecond);

void BM_SerieAnualVL(benchmark::State& state) {
    const auto c = apoyo_bench::ContextoMadrid();
    std::vector<std::int16_t> q(365);
    apoyo_bench::Llamadas ll(state, Previo::Repintado);
    for (auto _ : state) {
        ll.Antes();
        benchmark::DoNotOptimize(NochesViaLactea::SerieAnualVL(c, 2026, q));
        benchmark::ClobberMemory();
        ll.Despues();
    }
}
BENCHMARK(BM_SerieAnualVL)->Apply(apoyo_bench::SolaYEnVentana)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return apoyo_bench::Ejecutar(argc, argv); }
