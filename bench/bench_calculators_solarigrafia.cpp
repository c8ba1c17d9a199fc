// Speed of the solargraphy preview, which runs in the user-interface thread: the longest range
// (732 days, about 106,000 Sun positions with the default 10-minute step) computed (in wall-clock
// time: the days are shared among threads), then its arcs drawn on the window's 560 × 280 preview.
// The computation also as the window runs it, right after clearing its preview
// (bench/apoyo_bench_ventana.h).
#include <benchmark/benchmark.h>

#include "bench/apoyo_bench_ventana.h"
#include "calculators/modSolarigrafia.h"
#include "platform/PictureBox.h"

namespace {

using namespace modSolarigrafia;

constexpr float ANCHO_PX = 560, ALTO_PX = 280;

// The window's defaults (Madrid, camera south at 15°, 40 mm, 120 × 60 mm) over 732 days.
ParametrosPreview Parametros(int proyeccion) {
    EntradasPreview e;
    e.lat = "40,4168";
    e.lon = "-3,7038";
    e.tz = "1";
    e.fechaIni = "2026-01-01";
    e.fechaFin = "2028-01-02";
    e.proyeccion = proyeccion;
    return LeerEntradas(e).parametros.value();
}

void BM_Preview732Dias(benchmark::State& state) {
    const ParametrosPreview p = Parametros(static_cast<int>(state.range(1)));
    std::size_t segmentos = 0;
    apoyo_bench::Llamadas ll(state, apoyo_bench::Previo::RepintadoYDibujo);
    for (auto _ : state) {
        ll.Antes();
        ResultadoPreview r = CalcularPreview(p, ANCHO_PX, ALTO_PX);
        ll.Despues();
        segmentos = r.segmentos.size();
        benchmark::DoNotOptimize(r);
    }
    state.counters["segmentos"] = static_cast<double>(segmentos);
    state.SetItemsProcessed(state.iterations() * 732 * 145);  // Sun positions
}
BENCHMARK(BM_Preview732Dias)->ArgsProduct({{0, 1}, {PROY_PLANA, PROY_CILINDRICA}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DibujarPreview732Dias(benchmark::State& state) {
    const ResultadoPreview r = CalcularPreview(Parametros(PROY_CILINDRICA), ANCHO_PX, ALTO_PX);
    PictureBox pic;
    pic.resize(static_cast<int>(ANCHO_PX), static_cast<int>(ALTO_PX));
    for (auto _ : state) {
        DibujarFondoPreview(pic);
        DibujarSegmentos(pic, r.segmentos);
    }
    state.counters["segmentos"] = static_cast<double>(r.segmentos.size());
}
BENCHMARK(BM_DibujarPreview732Dias)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return apoyo_bench::Ejecutar(argc, argv); }
