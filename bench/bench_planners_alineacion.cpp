// The range scan of the object alignment window at its longest: the Moon over 2000 days from
// Madrid towards an object to the east-south-east (target well under 0.3 s), and the Sun over a
// year.
#include <benchmark/benchmark.h>

#include "planners/AlineacionObjeto.h"

namespace {

AlineacionObjeto::Geometria Objeto() {
    AlineacionObjeto::Geometria g;
    g.valida = true;
    g.distM = 1000;
    g.azObj = 110;
    g.elevBase = -0.1;
    g.elevCima = 5;
    g.semiAncho = 0.3;
    return g;
}

void Rango(benchmark::State& state, bool luna, int dias) {
    const auto g = Objeto();
    const auto f = AlineacionObjeto::FuenteCuerpo(40.4168, -3.7038, luna);
    for (auto _ : state) {
        auto t = AlineacionObjeto::EscanearRango(g, {2026, 1, 1}, dias, [](const AlineacionObjeto::Fecha&) { return 1.0; },
                                                 luna, f);
        benchmark::DoNotOptimize(t.pasos.data());
    }
}

void BM_EscanearRango_Luna2000Dias(benchmark::State& state) { Rango(state, true, 2000); }
BENCHMARK(BM_EscanearRango_Luna2000Dias)->Unit(benchmark::kMillisecond);

void BM_EscanearRango_Sol365Dias(benchmark::State& state) { Rango(state, false, 365); }
BENCHMARK(BM_EscanearRango_Sol365Dias)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
