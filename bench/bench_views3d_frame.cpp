// One frame of the 3D horizon view at 1280 x 800 under the software renderer (run under
// xvfb-run: Mesa's llvmpipe): terrain of 28800 shaded triangles, the Sun and Moon paths with
// their markers, the horizon ring and the compass rose, finished on the GPU side. Target: under
// 10 ms a frame.
#include "tests/views3d/apoyo_gl3d.h"
#include "views3d/modDibujo3D.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr double LAT = 40.4168, LON = -3.7038;

// Hills around the observer, metres (a function of the point, not of tiles).
double Colinas(double lat, double lon) {
    return 650 + 300 * std::sin(lat * 90) * std::cos(lon * 70) + 60 * std::sin(lat * 400 + lon * 300);
}

MarcoGL3D* marco_ = nullptr;

void BM_FotogramaVista3D(benchmark::State& state) {
    modTerreno3D::MallaTerreno malla;
    modTerreno3D::ConstruirTerreno(LAT, LON, &Colinas, malla);
    const modTrayectorias3D::TrayectoriasDia tr = modTrayectorias3D::CalcularTrayectorias(2026, 6, 21, 2, LAT, LON);
    modVista3D::EstadoVista3D e;
    e.TerrenoListo = e.TrayectoriasListas = true;
    e.Hora = 20.5;
    e.Camara.Yaw = 290;
    e.Camara.Pitch = 3;
    marco_->Activar();
    for (auto _ : state) {
        modDibujo3D::RenderizarVista3D(e, &malla, &tr, 1280, 800);
        marco_->Terminar();
    }
}
BENCHMARK(BM_FotogramaVista3D)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    MarcoGL3D marco(1280, 800);
    if (!marco.Valido()) {
        std::fprintf(stderr, "no OpenGL on this display (run under xvfb-run)\n");
        return 1;
    }
    marco_ = &marco;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
