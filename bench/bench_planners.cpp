// The azimuth date search: the Moon over the longest run the window allows (1100 days), and the
// Sun over a year, from Madrid; each alone and as the window runs it, right after repainting its
// status line (bench/apoyo_bench_ventana.h).
#include <benchmark/benchmark.h>

#include "bench/apoyo_bench_planners.h"
#include "bench/apoyo_bench_ventana.h"

#include "planners/BusquedaAzimut.h"

namespace {

using apoyo_bench::Previo;

void BM_BuscarAzimut_Luna1100Dias(benchmark::State& state) {
    const auto c = apoyo_bench::ContextoMadrid();
    apoyo_bench::Llamadas ll(state, Previo::Repintado);
    for (auto _ : state) {
        ll.Antes();
        benchmark::DoNotOptimize(BusquedaAzimut::BuscarAzimut(c, true, 120, 1100));
        ll.Despues();
    }
}
BENCHMARK(BM_BuscarAzimut_Luna1100Dias)->Apply(apoyo_bench::SolaYEnVentana)->Unit(benchmark::kMillisecond);

void BM_BuscarAzimut_Sol365Dias(benchmark::State& state) {
    const auto c = apoyo_bench::ContextoMadrid();
    apoyo_bench::Llamadas ll(state, Previo::Repintado);
    for (auto _ : state) {
        ll.Antes();
        benchmark::DoNotOptimize(BusquedaAzimut::BuscarAzimut(c, false, 90, 365));
        ll.Despues();
    }
}
BENCHMARK(BM_BuscarAzimut_Sol365Dias)->Apply(apoyo_bench::SolaYEnVentana)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return apoyo_bench::Ejecutar(argc, argv); }
