// The range scan of the object alignment window at its longest: the Moon over 2000 days from
// Madrid towards an object to the east-south-east (target well under 0.3 s), and the Sun over a
// year; each alone and as the window runs it, right after repainting its status line
// (bench/apoyo_bench_ventana.h).
#include <benchmark/benchmark.h>

#include "bench/apoyo_bench_ventana.h"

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
    apoyo_bench::Llamadas ll(state, apoyo_bench::Previo::Repintado);
    for (auto _ : state) {
        ll.Antes();
        auto t = AlineacionObjeto::EscanearRango(g, {2026, 1, 1}, dias, [](const AlineacionObjeto::Fecha&) { return 1.0; },
                                                 luna, f);
        benchmark::DoNotOptimize(t.pasos.data());
        ll.Despues();
    }
}

void BM_EscanearRango_Luna2000Dias(benchmark::State& state) { Rango(state, true, 2000); }
BENCHMARK(BM_EscanearRango_Luna2000Dias)->Apply(apoyo_bench::SolaYEnVentana)->Unit(benchmark::kMillisecond);

void BM_EscanearRango_Sol365Dias(benchmark::State& state) { Rango(state, false, 365); }
BENCHMARK(BM_EscanearRango_Sol365Dias)->Apply(apoyo_bench::SolaYEnVentana)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return apoyo_bench::Ejecutar(argc, argv); }
