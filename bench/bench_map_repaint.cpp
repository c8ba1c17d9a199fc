// The tile map's frame time on the map surface, the cost of loading a new row of tiles from the
// disk cache (decode and upload), and the decode of one tile body on the window's thread: a
// map-like tile, and one whose pixel data goes on after its last row with 500 MB of zeros in
// the 512 KiB a body may hold (target: about 10 ms, what inflating the last 8 KB the PNG reader
// takes in at a time can cost, never the whole stream). Needs a display with OpenGL: run under
// xvfb-run -a -s "-screen 0 1920x1080x24" for Mesa's software renderer.
#include "bench/apoyo_bench_imagenes.h"
#include "services/modGDIPlus.h"
#include "map/SuperficieMapa.h"
#include "map/modHTTP.h"
#include "map/modMap.h"
#include "map/modOpenGL.h"
#include "platform/Rutas.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>
#include <memory>

namespace {

SuperficieMapa* gSuperficie = nullptr;

// A map-like tile: a few colour areas, roads and a label, so that decoding costs what a real
// tile costs.
QImage ImagenDePrueba(int semilla) {
    QImage imagen(256, 256, QImage::Format_RGB32);
    imagen.fill(QColor(242, 239, 233));
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    QRandomGenerator azar(static_cast<quint32>(semilla));
    for (int k = 0; k < 12; ++k) {
        p.setBrush(QColor(azar.bounded(150, 255), azar.bounded(150, 255), azar.bounded(150, 255)));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(azar.bounded(256), azar.bounded(256)), azar.bounded(10, 60), azar.bounded(10, 60));
    }
    p.setPen(QPen(QColor(255, 255, 255), 5));
    for (int k = 0; k < 6; ++k) p.drawLine(azar.bounded(256), azar.bounded(256), azar.bounded(256), azar.bounded(256));
    p.setPen(Qt::black);
    p.drawText(20, 128, QStringLiteral("Calle %1").arg(semilla));
    p.end();
    return imagen;
}

QByteArray TileDePrueba(int semilla) { return apoyo_bench::PngDe(ImagenDePrueba(semilla)); }

VistaMapa VistaHD(double desplazamientoFilas = 0) {
    VistaMapa v;
    v.CentroLon = -3.7038;
    v.CentroLat = 40.4168;
    v.Zoom = 12;
    v.AnchoPx = 1920;
    v.AltoPx = 1080;
    modMap::MoverVista(v, 0, static_cast<std::int32_t>(-256 * desplazamientoFilas));
    return v;
}

// Every tile of the view and of the next row on disk.
void LlenarCache() {
    int semilla = 0;
    for (const VistaMapa& v : {VistaHD(), VistaHD(1)})
        modMap::RecorrerTilesVisibles(v, [&](const modMap::TileVisible& t) {
            const QString ruta = modHTTP::RutaTileCache(v.Zoom, t.x, t.y);
            if (QFile::exists(ruta)) return;
            QDir().mkpath(ruta.left(ruta.lastIndexOf('/')));
            QFile f(ruta);
            if (f.open(QIODevice::WriteOnly)) f.write(TileDePrueba(++semilla));
        });
}

void BM_RepintadoCompleto1920x1080(benchmark::State& state) {
    const VistaMapa v = VistaHD();
    modOpenGL::LiberarTexturasTiles();
    modMap::PrecargarTexturasVisibles(v);
    int tiles = 0;
    modMap::RecorrerTilesVisibles(v, [&](const modMap::TileVisible&) { ++tiles; });
    for (auto _ : state) {
        modMap::DibujarMapaTiles(v);
        modOpenGL::PresentarFrame();
        glFinish();  // the frame is measured until the renderer has finished it
    }
    state.counters["tiles"] = tiles;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RepintadoCompleto1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrecargaDeUnaFilaNueva(benchmark::State& state) {
    const VistaMapa antes = VistaHD();
    const VistaMapa despues = VistaHD(1);
    for (auto _ : state) {
        state.PauseTiming();
        modOpenGL::LiberarTexturasTiles();
        modMap::PrecargarTexturasVisibles(antes);
        glFinish();
        state.ResumeTiming();
        modMap::PrecargarTexturasVisibles(despues);
        glFinish();
    }
}
BENCHMARK(BM_PrecargaDeUnaFilaNueva)->Unit(benchmark::kMillisecond)->UseRealTime();

// One tile body decoded (modHTTP::DecodificarTile, as a tile just downloaded is): arg 0 a
// map-like tile, arg 1 the same pixels with zeros after the last row up to the body's limit.
void BM_DecodificarTile(benchmark::State& state) {
    const QImage imagen = ImagenDePrueba(7);
    const QByteArray cuerpo = state.range(0) == 0 ? apoyo_bench::PngDe(imagen)
                                                  : apoyo_bench::PngConColaDeCeros(imagen, modHTTP::TAMANO_MAXIMO_CUERPO);
    if (cuerpo.isEmpty() || cuerpo.size() > modHTTP::TAMANO_MAXIMO_CUERPO) {
        state.SkipWithError("no tile body within the limit");
        return;
    }
    const QImage esperada = imagen.convertToFormat(QImage::Format_RGBA8888);
    for (auto _ : state) {
        const QImage tile = modHTTP::DecodificarTile(cuerpo, true);
        if (tile.convertToFormat(QImage::Format_RGBA8888) != esperada) {
            state.SkipWithError("the tile did not decode to its pixels");
            break;
        }
    }
    state.counters["KB_cuerpo"] = static_cast<double>(cuerpo.size()) / 1024.0;
}
BENCHMARK(BM_DecodificarTile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!SuperficieMapa::OpenGLDisponible()) {
        std::fprintf(stderr, "No OpenGL on this display: run under xvfb-run.\n");
        return 1;
    }
    QTemporaryDir dir;
    EstablecerCarpetaPrograma(dir.path());
    modGDIPlus::IniciarGDIPlus();
    modHTTP::InicializarHTTP(dir.path() + "/cache_tiles");
    QWidget ventana;
    auto* l = new QVBoxLayout(&ventana);
    l->setContentsMargins(0, 0, 0, 0);
    gSuperficie = new SuperficieMapa;
    l->addWidget(gSuperficie);
    ventana.resize(1920, 1080);
    ventana.show();
    QApplication::processEvents();
    if (!modOpenGL::CrearContextoGL(gSuperficie)) {
        std::fprintf(stderr, "No OpenGL context: %s\n", qPrintable(modOpenGL::ContextoGL.UltimoErrorGL));
        modHTTP::CerrarHTTP();
        return 1;
    }
    LlenarCache();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    modOpenGL::DestruirContextoGL();
    modHTTP::CerrarHTTP();
    return 0;
}
