// What reading a file costs the globe and the panorama viewer: a real 8192 x 4096 JPEG
// panorama decoded for the viewer (4096 x 2048) and for the globe (8192 x 4096); the large
// images the program meets (a 21600 x 10800 JPEG Earth and a 16384 x 8192 PNG for the globe, a
// 10000 x 5000 PNG panorama for the viewer), and the size of that Earth image alone; each
// hostile file, its size asked for and then decoded, as a window does (refused from its
// structure, before any decoder sees it: among them thousands of JPEG scans and segments,
// 100 MB of comments, PNG text inflating to gigabytes); and a constellation file of 1.5 GB
// (read only as far as the format reaches). pico_MB is the growth of the resident set's peak
// during the benchmark (Linux).
#include "services/modGDIPlus.h"
#include "views3d/modCatalogosCielo.h"

#include "../tests/support/apoyo_imagenes.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

QTemporaryDir* gDir = nullptr;

// A field of /proc/self/status in MB (VmRSS now, VmHWM the peak since the last reset).
double CampoMB(const char* campo) {
    std::ifstream f("/proc/self/status");
    std::string linea;
    while (std::getline(f, linea))
        if (linea.rfind(campo, 0) == 0) return std::stod(linea.substr(std::strlen(campo) + 1)) / 1024.0;
    return 0;
}

// The resident set now, with the peak counted again from here (Linux: clear_refs 5).
double EmpezarPico() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return CampoMB("VmRSS");
}

double PicoMB(double antes) { return CampoMB("VmHWM") - antes; }

QString Escribir(const char* nombre, const QByteArray& bytes) {
    QFile f(gDir->filePath(QString::fromLatin1(nombre)));
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return f.fileName();
}

// A panorama with detail everywhere, so that the decoder has real work.
QString PanoramaReal() {
    static const QString ruta = [] {
        QImage img(8192, 4096, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* fila = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                fila[x] = qRgb((x * 7 + y) & 255, (x ^ y) & 255, (y * 3 + (x >> 4)) & 255);
        }
        const QString r = gDir->filePath(QStringLiteral("panorama_8192x4096.jpg"));
        img.save(r, "JPEG", 90);
        return r;
    }();
    return ruta;
}

// tamano: the size is asked for first (TamanoImagen), as the viewer's info line does.
void Decodificar(benchmark::State& state, const QString& ruta, int maxAncho, int maxAlto, bool tamano = false) {
    const double antes = EmpezarPico();
    bool ok = false;
    for (auto _ : state) {
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        if (tamano) benchmark::DoNotOptimize(modGDIPlus::TamanoImagen(ruta, w, h));
        ok = modGDIPlus::ObtenerBytesRGBAEscalado(ruta, maxAncho, maxAlto, w, h, b);
        benchmark::DoNotOptimize(b.data());
    }
    state.counters["cargada"] = ok ? 1 : 0;
    state.counters["pico_MB"] = PicoMB(antes);
}

void BM_PanoramaReal_Visor(benchmark::State& state) { Decodificar(state, PanoramaReal(), 4096, 2048); }
void BM_PanoramaReal_Globo(benchmark::State& state) { Decodificar(state, PanoramaReal(), 8192, 4096); }

// A real photograph-like Earth image of 21600 x 10800 (made once; encoding it takes a while).
QString TierraReal21600() {
    static const QString ruta = [] {
        QImage img(21600, 10800, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* fila = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) fila[x] = qRgb((x * 3 + y) & 255, (x ^ (y * 5)) & 255, (y + (x >> 3)) & 255);
        }
        const QString r = gDir->filePath(QStringLiteral("tierra_21600x10800.jpg"));
        img.save(r, "JPEG", 85);
        return r;
    }();
    return ruta;
}

void BM_Jpeg21600_Globo(benchmark::State& state) { Decodificar(state, TierraReal21600(), 8192, 4096); }
// The size of that Earth image, as the viewer's info line asks it: its structure read through,
// nothing decoded.
void BM_Jpeg21600_Tamano(benchmark::State& state) {
    const QString ruta = TierraReal21600();
    for (auto _ : state) {
        int w = 0, h = 0;
        benchmark::DoNotOptimize(modGDIPlus::TamanoImagen(ruta, w, h));
    }
}
void BM_Png16384_Globo(benchmark::State& state) {
    Decodificar(state, Escribir("png_16384x8192.png", apoyo_imagenes::PngNegro(16384, 8192, 2)), 8192, 4096);
}
void BM_Png10000_Visor(benchmark::State& state) {
    Decodificar(state, Escribir("png_10000x5000.png", apoyo_imagenes::PngNegro(10000, 5000, 2)), 4096, 2048);
}

// Each hostile file, for the globe's maximum (the viewer's costs the same: nothing is decoded).
void RegistrarHostiles() {
    for (const apoyo_imagenes::ArchivoHostil& a : apoyo_imagenes::ArchivosHostiles()) {
        const QString ruta = gDir->filePath(QString::fromLatin1(a.nombre));
        apoyo_imagenes::EscribirArchivo(ruta, a);
        benchmark::RegisterBenchmark((std::string("BM_Hostil/") + a.nombre).c_str(),
                                     [ruta](benchmark::State& state) { Decodificar(state, ruta, 8192, 4096, true); })
            ->Unit(benchmark::kMillisecond);
    }
}

void BM_Constelaciones1500MB(benchmark::State& state) {
    QFile f(gDir->filePath(QStringLiteral("constelaciones.dat")));
    if (!f.open(QIODevice::WriteOnly) || !f.resize(1'500'000'000)) {
        state.SkipWithError("no room for the file");
        return;
    }
    f.close();
    const double antes = EmpezarPico();
    for (auto _ : state) {
        modGlobo::CatalogoConstelaciones c;
        benchmark::DoNotOptimize(modGlobo::LeerFicheroConstelaciones(f.fileName(), c));
    }
    state.counters["pico_MB"] = PicoMB(antes);
    QFile::remove(f.fileName());
}

BENCHMARK(BM_Constelaciones1500MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanoramaReal_Visor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanoramaReal_Globo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png10000_Visor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Png16384_Globo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Jpeg21600_Globo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Jpeg21600_Tamano)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    gDir = &dir;
    modGDIPlus::IniciarGDIPlus();
    RegistrarHostiles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
