// One globe frame on the map surface at 1920 x 1080 with the Earth layers (the textured Earth
// with its day and night shade, the Sun, the Moon and the markers), from the program instant to
// the finished frame. Needs a display with OpenGL: run under
// xvfb-run -a -s "-screen 0 1920x1080x24" for Mesa's software renderer. Compare with
// bench_map_repaint's BM_RepintadoCompleto1920x1080. The frame's scene computation also alone
// and as the main window's frame gets it, after the window was repainted and a picture drawn
// (bench/apoyo_bench_ventana.h).
#include "bench/apoyo_bench_ventana.h"
#include "engine/modAstro.h"
#include "map/SuperficieMapa.h"
#include "map/modOpenGL.h"
#include "platform/Rutas.h"
#include "services/modGDIPlus.h"
#include "views3d/modGlobo.h"
#include "views3d/modGloboTexturas.h"

#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>

namespace {

constexpr int ANCHO = 1920, ALTO = 1080;
QString gRecursos;  // the committed "recursos/" beside the program, with its final slash

void BM_FrameGlobo1920x1080(benchmark::State& state) {
    modGlobo::EstadoGlobo g;
    modGlobo::ReiniciarEstadoGlobo(g);
    g.GloboInclinacion = 40.4f;
    g.GloboGiro = 3.7f;
    const double jd = modAstro::DiaJuliano(2024, 6, 21, 0.75);
    for (auto _ : state) {
        modGlobo::PrepararEscenaGlobo(jd, g, true, 40.4168, -3.7038, true, 40.5, -3.6);
        modGlobo::DibujarGloboGL(g.GloboInclinacion, g.GloboGiro, ANCHO, ALTO, g.GloboDistancia);
        glFinish();  // the frame is measured until the renderer has finished it
        g.GloboGiro += 0.4f;  // as a drag does
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameGlobo1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame with every sky layer on as well: the textured Milky Way, the constellation
// lines and names, the stars, the planets, the layer panel, a star's and a constellation's
// label; the eclipse of 2024-04-08 on the Earth.
void BM_FrameGloboTodasLasCapas1920x1080(benchmark::State& state) {
    modGlobo::EstadoGlobo g;
    modGlobo::ReiniciarEstadoGlobo(g);
    for (int i = 0; i < modGlobo::NUM_CAPAS_GLOBO; ++i) g.EstablecerCapa(i, true);
    g.GloboInclinacion = 25.3f;
    g.GloboGiro = 104.1f;
    const double jd = modAstro::DiaJuliano(2024, 4, 8, (18 + 16 / 60.0) / 24);
    modGlobo::PrepararEscenaGlobo(jd, g, true, 25.3, -104.1, false, 0, 0);
    for (auto _ : state) {
        modGlobo::PrepararEscenaGlobo(jd, g, true, 25.3, -104.1, false, 0, 0);
        modGlobo::BuscarEstrellaEn(300, 200, ANCHO, ALTO, g.GloboInclinacion, g.GloboGiro, g.GloboDistancia);
        modGlobo::DibujarGloboGL(g.GloboInclinacion, g.GloboGiro, ANCHO, ALTO, g.GloboDistancia);
        glFinish();
        g.GloboGiro += 0.4f;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameGloboTodasLasCapas1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scene of the frame with every layer on: the Sun, the Moon, the planets, the eclipse shadow
// of 2024-04-08 and the markers, computed.
void BM_PrepararEscenaGlobo(benchmark::State& state) {
    modGlobo::EstadoGlobo g;
    modGlobo::ReiniciarEstadoGlobo(g);
    for (int i = 0; i < modGlobo::NUM_CAPAS_GLOBO; ++i) g.EstablecerCapa(i, true);
    const double jd = modAstro::DiaJuliano(2024, 4, 8, (18 + 16 / 60.0) / 24);
    apoyo_bench::Llamadas ll(state, apoyo_bench::Previo::RepintadoYDibujo);
    for (auto _ : state) {
        ll.Antes();
        modGlobo::PrepararEscenaGlobo(jd, g, true, 25.3, -104.1, true, 25.4, -104.0);
        ll.Despues();
    }
}
BENCHMARK(BM_PrepararEscenaGlobo)->Apply(apoyo_bench::SolaYEnVentana)->Unit(benchmark::kMicrosecond);

// Reading the committed star and constellation files, as the start-up does.
void BM_CargarCatalogosCielo(benchmark::State& state) {
    const QString estrellas = gRecursos + "estrellas.dat";
    const QString constelaciones = gRecursos + "constelaciones.dat";
    for (auto _ : state) {
        modGlobo::CatalogoEstrellas e;
        modGlobo::CatalogoConstelaciones c;
        if (modGlobo::LeerFicheroEstrellas(estrellas, e) != modGlobo::LecturaCatalogo::Correcta ||
            modGlobo::LeerFicheroConstelaciones(constelaciones, c) != modGlobo::LecturaCatalogo::Correcta)
            state.SkipWithError("the sky files could not be read");
        benchmark::DoNotOptimize(e.EstrellaX.data());
    }
}
BENCHMARK(BM_CargarCatalogosCielo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    apoyo_bench::AplicacionBench app(argc, argv);
    apoyo_bench::VentanaBench pequena;
    apoyo_bench::Ventana() = &pequena;
    benchmark::Initialize(&argc, argv);
    if (!SuperficieMapa::OpenGLDisponible()) {
        std::fprintf(stderr, "No OpenGL on this display: run under xvfb-run.\n");
        return 1;
    }
    // The images beside the program; the texture caches in a folder of their own.
    gRecursos = RutaJuntoPrograma(u"recursos") + u'/';
    const QString imagenes = gRecursos + "mundo_texturas/";
    QTemporaryDir dir;
    EstablecerCarpetaPrograma(dir.path());
    modGDIPlus::IniciarGDIPlus();
    QWidget ventana;
    auto* l = new QVBoxLayout(&ventana);
    l->setContentsMargins(0, 0, 0, 0);
    auto* superficie = new SuperficieMapa;
    l->addWidget(superficie);
    ventana.resize(ANCHO, ALTO);
    ventana.show();
    QApplication::processEvents();
    if (!modOpenGL::CrearContextoGL(superficie)) {
        std::fprintf(stderr, "No OpenGL context: %s\n", qPrintable(modOpenGL::ContextoGL.UltimoErrorGL));
        return 1;
    }
    modGlobo::InicializarEstrellas(gRecursos + "estrellas.dat");
    modGlobo::InicializarConstelaciones(gRecursos + "constelaciones.dat");
    modGlobo::InicializarViaLactea(imagenes + "vialactea.jpg");
    if (!modGlobo::InicializarGlobo(imagenes + "mundo_200401.jpg") || !modGlobo::InicializarLuna(imagenes + "luna.jpg") ||
        !modGlobo::InicializarSol(imagenes + "sol.jpg")) {
        std::fprintf(stderr, "Globe images: %s\n", qPrintable(modOpenGL::ContextoGL.UltimoErrorGL));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    modOpenGL::DestruirContextoGL();
    return 0;
}
