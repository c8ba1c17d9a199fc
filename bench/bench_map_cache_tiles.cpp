// The window's thread saving a burst of downloaded map tiles into the cache, as the download
// pump does (the body's check, the column folder, the file written and renamed into place): 200
// tiles of 256 x 256 pixels, about 20 KB each, into an empty cache beside the program (on the
// program's own disk, not in a memory file system). syncs is the number of disk syncs a burst
// asks for. Target: no sync, and under 100 ms a burst on a busy disk.
#include "bench/apoyo_bench_imagenes.h"
#include "map/modDescargas.h"
#include "platform/ArchivoSeguro.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int TILES = 200;
constexpr int FILAS = 25;  // tiles per column folder, as a view of 8 x 25 tiles

// A tile with as much detail as a map's (streets, labels): some 20 KB of PNG, each one different.
QByteArray Tile(int semilla) {
    QImage img(256, 256, QImage::Format_RGB32);
    std::uint32_t s = 2463534242u + static_cast<std::uint32_t>(semilla) * 2654435761u;
    for (int y = 0; y < 256; ++y) {
        auto* fila = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < 256; ++x) {
            if ((x & 7) == 0) {  // runs of 8 pixels: compressible, as map drawings are
                s ^= s << 13;
                s ^= s >> 17;
                s ^= s << 5;
            }
            const int v = 200 + static_cast<int>(s & 31);
            fila[x] = qRgb(v, v - (s >> 8 & 15), v - 30);
        }
    }
    return apoyo_bench::PngDe(img);
}

void BM_RafagaTilesAlCache(benchmark::State& state) {
    std::vector<QByteArray> tiles;
    qint64 bytes = 0;
    for (int i = 0; i < TILES; ++i) {
        tiles.push_back(Tile(i));
        bytes += tiles.back().size();
    }
    const std::int64_t syncsAntes = SincronizacionesHechas();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir cache(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_cache_tiles-XXXXXX"));
        const QString raiz = cache.path() + QStringLiteral("/osm/14/");
        state.ResumeTiming();
        for (int i = 0; i < TILES; ++i) {
            const QString columna = raiz + QString::number(8000 + i / FILAS) + u'/';
            const QString destino = columna + QString::number(6000 + i % FILAS) + QStringLiteral(".png");
            if (!modDescargas::GuardarTileDescargado(destino, tiles[static_cast<std::size_t>(i)])) {
                state.SkipWithError("a tile could not be saved");
                break;
            }
        }
        state.PauseTiming();
        cache.remove();
        state.ResumeTiming();
    }
    state.counters["tiles"] = TILES;
    state.counters["KB_tile"] = static_cast<double>(bytes) / TILES / 1024.0;
    state.counters["syncs"] = benchmark::Counter(static_cast<double>(SincronizacionesHechas() - syncsAntes),
                                                 benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RafagaTilesAlCache)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
