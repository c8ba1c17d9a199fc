// The map repaint with every overlay on, on a 1920 x 1080 surface: twilight cells at zoom 2
// (the heaviest frame), the night shading, and the parts of the frame alone. Target: a full
// frame under 8 ms. Run under xvfb-run for the OpenGL surface; without one the frame's
// geometry is measured with the primitives doing nothing. The heaviest frame also as the main
// window draws it, after the window was repainted and a picture drawn (bench/apoyo_bench_ventana.h).
#include "bench/apoyo_bench_ventana.h"
#include "engine/modAstro.h"
#include "engine/modAstroEstado.h"
#include "map/RepintadoMapa.h"
#include "map/SuperficieMapa.h"
#include "map/modOpenGL.h"
#include "map/modTerminador.h"
#include "map/modTrayectorias.h"

#include <QVBoxLayout>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

RepintadoMapa::EntradaRepintado Entrada(std::int16_t zoom, bool fases) {
    RepintadoMapa::EntradaRepintado e;
    e.vista = {-3.7, 40.4, zoom, 1920, 1080};
    e.jd = modAstro::DiaJuliano(2026, 8, 12, 18.0 / 24);
    e.obsLat = 40.4;
    e.obsLon = -3.7;
    e.tieneObs = true;
    e.tgtLat = 40.6;
    e.tgtLon = -3.5;
    e.tieneTgt = true;
    e.opciones.mostrarObjetivo = e.opciones.viaLactea = e.opciones.trayectorias = true;
    e.opciones.terminadorActivo = true;
    e.opciones.terminadorFases = fases;
    const auto d = modAstro::CalcularDia(2026, 8, 12, 20, 2, 40.4, -3.7, false);
    e.astro = modAstroEstado::EstadoDesdeDia(d);
    return e;
}

void Terminar() {
    if (modOpenGL::GLListo()) modOpenGL::PresentarFrame();
}

// Full frames of one input, presented.
void Repintar(benchmark::State& state, const RepintadoMapa::EntradaRepintado& e) {
    for (auto _ : state) {
        RepintadoMapa::RedibujarMapa(e);
        Terminar();
    }
}

// The frame without overlays: tiles (none in memory), vector layer and presentation.
void BM_CuadroVacio_Zoom2(benchmark::State& state) {
    RepintadoMapa::EntradaRepintado e = Entrada(2, false);
    e.tieneObs = e.tieneTgt = false;
    e.opciones = {};
    e.jd = 0;
    Repintar(state, e);
}
BENCHMARK(BM_CuadroVacio_Zoom2)->Unit(benchmark::kMillisecond);

void BM_RepintadoCompleto_Crepusculos_Zoom2(benchmark::State& state) {
    const RepintadoMapa::EntradaRepintado e = Entrada(2, true);
    apoyo_bench::Llamadas ll(state, apoyo_bench::Previo::RepintadoYDibujo);
    for (auto _ : state) {
        ll.Antes();
        RepintadoMapa::RedibujarMapa(e);
        ll.Despues();
        Terminar();
    }
}
BENCHMARK(BM_RepintadoCompleto_Crepusculos_Zoom2)->Apply(apoyo_bench::SolaYEnVentana)->Unit(benchmark::kMillisecond);

void BM_RepintadoCompleto_Noche_Zoom2(benchmark::State& state) {
    Repintar(state, Entrada(2, false));
}
BENCHMARK(BM_RepintadoCompleto_Noche_Zoom2)->Unit(benchmark::kMillisecond);

void BM_RepintadoCompleto_Zoom10(benchmark::State& state) {
    Repintar(state, Entrada(10, true));
}
BENCHMARK(BM_RepintadoCompleto_Zoom10)->Unit(benchmark::kMillisecond);

// One group at a time: 0 terminator line and shading, 1 lines and glows, 2 day paths,
// 3 Milky Way, 4 markers and target line.
void BM_Parte_Zoom2(benchmark::State& state) {
    RepintadoMapa::EntradaRepintado e = Entrada(2, false);
    const int parte = static_cast<int>(state.range(0));
    e.opciones.terminadorActivo = parte == 0;
    e.opciones.trayectorias = parte == 2;
    e.opciones.viaLactea = parte == 3;
    e.opciones.mostrarObjetivo = parte == 4;
    if (parte != 1) e.astro = {};
    e.tieneObs = parte != 0;
    Repintar(state, e);
}
BENCHMARK(BM_Parte_Zoom2)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_CeldasCrepusculo_Zoom2(benchmark::State& state) {
    const auto e = Entrada(2, true);
    const auto r = modTerminador::RangoLongitudes(e.vista.CentroLon, e.vista.Zoom, e.vista.AnchoPx);
    for (auto _ : state) {
        modOpenGL::PrepararViewport(e.vista.AnchoPx, e.vista.AltoPx);
        modTerminador::DibujarCrepusculos(e.vista, e.jd, r.lonMin, r.lonMax);
        Terminar();
    }
}
BENCHMARK(BM_CeldasCrepusculo_Zoom2)->Unit(benchmark::kMillisecond);

void BM_MuestrasViaLactea(benchmark::State& state) {
    const auto e = Entrada(10, true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(modTrayectorias::MuestrasViaLactea(e.jd, 40.4, -3.7, 960, 540, 378));
    }
}
BENCHMARK(BM_MuestrasViaLactea)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    apoyo_bench::AplicacionBench app(argc, argv);
    apoyo_bench::VentanaBench pequena;
    apoyo_bench::Ventana() = &pequena;
    modAstroEstado::CalcularCurvasDia(2026, 8, 12, 40.4, -3.7, 2);
    QWidget ventana;
    SuperficieMapa* superficie = nullptr;
    if (SuperficieMapa::OpenGLDisponible()) {
        auto* l = new QVBoxLayout(&ventana);
        l->setContentsMargins(0, 0, 0, 0);
        superficie = new SuperficieMapa;
        l->addWidget(superficie);
        ventana.resize(1920, 1080);
        ventana.show();
        QCoreApplication::processEvents();
        modOpenGL::CrearContextoGL(superficie);
    }
    benchmark::AddCustomContext("superficie OpenGL", modOpenGL::GLListo() ? "si" : "no");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    modOpenGL::DestruirContextoGL();
    return 0;
}
