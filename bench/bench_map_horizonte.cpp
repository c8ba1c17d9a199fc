// The horizon profile computed from terrain already in memory: 720 azimuths x 666 samples, four
// pixel look-ups each, over the 188 decoded tiles of the 50 km zone around Madrid. Target: under
// 30 ms per profile.
// Beside it, the zone's download into an empty cache from the test server on 127.0.0.1 answering
// each tile 150 ms after the request (six requests at once). Target: under 5 s.
#include "bench/apoyo_bench_dem.h"
#include "bench/apoyo_bench_imagenes.h"
#include "map/modDEM.h"
#include "map/modHTTP.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#ifdef VELMORA_SERVIDOR_PRUEBA
#include "servidor_prueba.h"
#include <memory>
#endif

#include <cmath>
#include <cstdio>

namespace {

constexpr double LAT = 40.4168, LON = -3.7038;

// The zone's tiles written into a temporary cache and decoded into the list.
bool PrepararTerreno(QTemporaryDir& dir) { return apoyo_bench::PrepararTilesDEM(dir, LAT, LON, modDEM::RADIO_HORIZONTE_M); }

void BM_PerfilDesdeMemoria(benchmark::State& state) {
    for (auto _ : state) {
        auto perfil = modDEM::CalcularPerfilPorAzimuts(LAT, LON, modDEM::ALTURA_OJO_M, &modDEM::AlturasEnMemoria);
        benchmark::DoNotOptimize(perfil);
    }
    state.SetItemsProcessed(state.iterations() * modDEM::AZIMUTS_HORIZONTE * modDEM::MuestrasPorAzimut());
}
BENCHMARK(BM_PerfilDesdeMemoria)->Unit(benchmark::kMillisecond);

// The same profile through the one-point height function (no batching of the look-ups).
void BM_PerfilPuntoAPunto(benchmark::State& state) {
    for (auto _ : state) {
        auto perfil = modDEM::CalcularPerfil(LAT, LON, modDEM::ALTURA_OJO_M, &modDEM::AlturaEnMemoria);
        benchmark::DoNotOptimize(perfil);
    }
}
BENCHMARK(BM_PerfilPuntoAPunto)->Unit(benchmark::kMillisecond);

void BM_AlturaEnMemoria(benchmark::State& state) {
    double d = 0;
    for (auto _ : state) {
        d += 0.00001;
        benchmark::DoNotOptimize(modDEM::AlturaEnMemoria(LAT + d, LON + d));
    }
}
BENCHMARK(BM_AlturaEnMemoria);

#ifdef VELMORA_SERVIDOR_PRUEBA
void BM_DescargaZona50Km(benchmark::State& state) {
    QTemporaryDir cache;
    ServidorPrueba servidor;
    std::vector<std::int32_t> txs, tys;
    const int n = modDEM::ListaTilesDEMZona(LAT, LON, modDEM::RADIO_HORIZONTE_M, txs, tys);
    QImage llano(256, 256, QImage::Format_RGB32);
    llano.fill(qRgb(128, 100, 0));
    ServidorPrueba::Respuesta r;
    r.cuerpo = apoyo_bench::PngDe(llano);
    r.demoraMs = 150;
    servidor.ResponderPorDefecto(r);
    const QString raizPrevia = modHTTP::RutaCache();
    const modHTTP::ServidoresTiles previos = modHTTP::Servidores();
    modHTTP::InicializarHTTP(cache.path());
    modHTTP::ServidoresTiles s = previos;
    s.dem = servidor.Base();
    modHTTP::EstablecerServidores(s);
    for (auto _ : state) {
        state.PauseTiming();
        QDir(cache.path() + QStringLiteral("/dem")).removeRecursively();
        state.ResumeTiming();
        const std::int32_t faltan = modDEM::DescargarTilesDEMZona(LAT, LON, modDEM::RADIO_HORIZONTE_M);
        if (faltan != 0) state.SkipWithError("tiles missing");
    }
    state.counters["tiles"] = n;
    modHTTP::InicializarHTTP(raizPrevia);
    modHTTP::EstablecerServidores(previos);
}
BENCHMARK(BM_DescargaZona50Km)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !PrepararTerreno(dir)) {
        std::fprintf(stderr, "could not prepare the terrain\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    modDEM::LiberarTilesDEM();
    modHTTP::CerrarHTTP();
    return 0;
}
