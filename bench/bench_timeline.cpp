// Cost of the timeline redraw (every full panel refresh) and of the scrub bar on a map repaint,
// with its pixel buffer reused and rebuilt.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/BarraScrub.h"
#include "app/LineaTiempo.h"
#include "services/modGDIPlus.h"
#include "platform/PictureBox.h"

namespace {

// Fills the shared modAstroEstado::Curvas for 21 June 2024 at Madrid and returns a copy of it, so
// it must be read after the call that computes it.
modAstroEstado::CurvasDia CurvasDeVerano() {
    modAstroEstado::CalcularCurvasDia(2024, 6, 21, 40.4168, -3.7038, 2);
    return modAstroEstado::Curvas;
}

// Times one redraw of a 1200 x 206 timeline for 18.5 h that day, with the same curves, colours and
// card state on every pass.
void BM_DibujarLineaTiempo(benchmark::State& state) {
    const auto curvas = CurvasDeVerano();
    const auto dia = modAstro::CalcularDia(2024, 6, 21, 18.5, 2, 40.4168, -3.7038, false);
    PictureBox pic;
    pic.resize(1200, 206);
    TarjetasEvento::EstadoTarjetas tarjetas;
    const LineaTiempo::ColoresCurvas colores{ColorRGB(255, 200, 0), ColorRGB(235, 235, 220)};
    for (auto _ : state) LineaTiempo::DibujarLineaTiempo(pic, dia, 2, 18.5, curvas, colores, tarjetas);
}
BENCHMARK(BM_DibujarLineaTiempo);

void BM_DibujarScrub(benchmark::State& state) {
    const bool reconstruir = state.range(0) != 0;
    const auto curvas = CurvasDeVerano();
    PictureBox pic;
    pic.resize(1200, 20);
    BarraScrub::EstadoScrub estado;
    for (auto _ : state) {
        // Set before each pass: 1 marks the buffer dirty every time, so it is rebuilt; 0 lets the
        // one built first be reused.
        estado.BufferScrubSucio = reconstruir;
        BarraScrub::DibujarScrub(pic, estado, curvas, 1110);
    }
    state.SetLabel(reconstruir ? "rebuilt every time" : "buffer reused");
}
BENCHMARK(BM_DibujarScrub)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
    // Falls back to the offscreen platform only when none is chosen, so no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    modGDIPlus::IniciarGDIPlus();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
