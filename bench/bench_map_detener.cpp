// The user's stop of a terrain zone's download (the progress window's close box, Escape, the
// program's exit) against the test server on 127.0.0.1 that never answers: the time from the stop,
// given once the first tile has been asked for, to the end of the download. Target: under 0.5 s,
// far below one tile's full wait (modHTTP::ESPERA_TOTAL_MS, 15 s).
#include "map/modDEM.h"
#include "map/modHTTP.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>

#ifdef VELMORA_SERVIDOR_PRUEBA
#include "servidor_prueba.h"
#endif

namespace {

#ifdef VELMORA_SERVIDOR_PRUEBA
constexpr double LAT = 40.4168, LON = -3.7038;

void BM_DetenerZonaMuda(benchmark::State& state) {
    QTemporaryDir cache;
    ServidorPrueba servidor;
    servidor.ResponderPorDefecto(ServidorPrueba::Respuesta::Muda());
    modHTTP::InicializarHTTP(cache.path());
    modHTTP::ServidoresTiles s = modHTTP::Servidores();
    s.dem = servidor.Base();
    modHTTP::EstablecerServidores(s);
    for (auto _ : state) {
        const qsizetype pedidas = servidor.Rutas().size();
        std::atomic<bool> detener{false};
        QElapsedTimer desdeLaParada;
        QTimer sondeo;
        QObject::connect(&sondeo, &QTimer::timeout, [&] {
            if (servidor.Rutas().size() == pedidas) return;
            sondeo.stop();
            desdeLaParada.start();
            detener = true;
        });
        sondeo.start(1);
        modDEM::DescargarTilesDEMZona(LAT, LON, modDEM::RADIO_HORIZONTE_M, nullptr, {}, &detener);
        if (!desdeLaParada.isValid()) {
            state.SkipWithError("the download ended before it was stopped");
            break;
        }
        state.SetIterationTime(static_cast<double>(desdeLaParada.nsecsElapsed()) / 1e9);
    }
    modHTTP::CerrarHTTP();  // its network thread, before the cache folder and the application go
}
BENCHMARK(BM_DetenerZonaMuda)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
#endif

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
