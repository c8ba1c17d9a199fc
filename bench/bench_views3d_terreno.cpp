// The terrain mesh of the 3D horizon view built from tiles already decoded in memory: 121 x 121
// bilinear heights, normals, shading and colours, 28800 triangles. Target: under 15 ms a build.
#include "map/modDEM.h"
#include "map/modHTTP.h"
#include "services/modGDIPlus.h"
#include "views3d/modTerreno3D.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr double LAT = 40.4168, LON = -3.7038;

// Rolling hills: heights of a world pixel at zoom 12, metres.
int Colinas(long long px, long long py) {
    return static_cast<int>(600 + 400 * std::sin(px * 0.0021) * std::cos(py * 0.0017) + 90 * std::sin(px * 0.013 + py * 0.007));
}

// Writes the tiles around the observer into a temporary cache and decodes them into the list.
bool PrepararTiles(QTemporaryDir& dir) {
    if (!modGDIPlus::IniciarGDIPlus()) return false;
    modHTTP::InicializarHTTP(dir.path());
    modHTTP::ServidoresTiles s = modHTTP::Servidores();
    s.dem = QStringLiteral("http://127.0.0.1:9");  // nothing is downloaded
    modHTTP::EstablecerServidores(s);
    std::vector<std::int32_t> txs, tys;
    const int n = modDEM::ListaTilesDEMZona(LAT, LON, modTerreno3D::RADIO_DESCARGA_M, txs, tys);
    for (int k = 0; k < n; ++k) {
        QImage img(256, 256, QImage::Format_RGB32);
        for (int f = 0; f < 256; ++f)
            for (int c = 0; c < 256; ++c) {
                const int v = Colinas(txs[k] * 256LL + c, tys[k] * 256LL + f) + 32768;
                img.setPixel(c, f, qRgb(v / 256, v % 256, 0));
            }
        const QString ruta = modHTTP::RutaTileDEM(modDEM::ZOOM_DEM, txs[k], tys[k]);
        QDir().mkpath(QFileInfo(ruta).path());
        if (!img.save(ruta, "PNG")) return false;
        if (!modDEM::DecodificarTileDEMDeDisco(txs[k], tys[k])) return false;
    }
    return modDEM::NumTilesDEM() == n;
}

void BM_ConstruirTerreno(benchmark::State& state) {
    modTerreno3D::MallaTerreno malla;
    for (auto _ : state) {
        modTerreno3D::ConstruirTerreno(LAT, LON, &modDEM::AlturaBilineal, malla);
        benchmark::DoNotOptimize(malla.Colores.data());
    }
    state.SetItemsProcessed(state.iterations() * modTerreno3D::NUM_VERTICES);
}
BENCHMARK(BM_ConstruirTerreno)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !PrepararTiles(dir)) {
        std::fprintf(stderr, "could not prepare the terrain\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    modDEM::LiberarTilesDEM();
    return 0;
}
