// What reading a file costs the globe and the panorama viewer: a real 8192 x 4096 JPEG
// panorama decoded for the viewer (4096 x 2048, half its size: the decoder paints its 4/8
// reduction straight into the bytes returned) and for the globe (8192 x 4096, at its own size);
// a 7680 x 3840 panorama for the viewer (its 5/8 reduction, 4800 x 2400, is decoded into a
// picture of its own, then scaled); the large images the program meets (a 21600 x 10800 JPEG
// Earth and a 16384 x 8192 PNG for the globe, a 10000 x 5000 PNG panorama for the viewer, a grey
// PNG of 32768 x 16384 for the globe), and the size of that Earth image alone; a 100 x 100 PNG
// whose pixel data goes on with 1 GB of zeros after its last row, interlaced or not; each hostile
// file, its size asked for and then decoded, as a window does (refused from its structure or its
// declared size, before any decoder sees it: among them thousands of JPEG scans and segments,
// 100 MB of comments, PNG text inflating to gigabytes, 1-bit PNGs of 10 and 20 billion pixels,
// TIFFs of a strip a row for millions of rows); a constellation file of 1.5 GB (read only as
// far as the format reaches); BMPs for the globe, read row by row into its 8192 x 4096:
// run-length ones of 16384 x 4096 and 8192 x 8192 whose codes end the picture at once (1 KB),
// and an uncompressed 24-bit one of 16384 x 4096; Earth-like TIFFs decoded whole and averaged:
// 16-bit RGBA of 8192 x 4096 for the viewer, 8-bit RGB of 8192 x 8192 for the globe. pico_MB
// is the growth of the resident set's peak during the benchmark (Linux).
//
// PNG Earth images against the best tool: a 16384 x 8192 Earth-like picture (smooth land and
// sea with a grain, zlib's default level) as RGB, grey and palette files, written once, decoded
// into 8192 x 4096, and on the same file in the same run `vipsthumbnail --size 8192x4096` into
// a .v file (vips' own raw format, so that no encoding of its result is counted; it may use
// every core). The time is ours; vips_s is vips', razon ours over vips'; pico_total_MB the
// process's resident peak during our decode. Skipped without vipsthumbnail. The same for TIFF
// Earth images past the budget of a picture decoded whole, read by strips: a 21600 x 10800
// 8-bit RGB one (LZW, strips of 16 rows) and a 16384 x 8192 16-bit RGBA one (uncompressed, as
// Qt's encoder writes it). And a 256 x 256 map
// tile, RGB and palette, decoded at its own size (qt_us: Qt's decoder alone on the same file).
#include "services/modGDIPlus.h"
#include "views3d/modCatalogosCielo.h"

#include "../tests/support/apoyo_imagenes.h"
#include "../tests/support/apoyo_tiff.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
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

// A panorama with detail everywhere, so that the decoder has real work (made once a size).
QString PanoramaReal(int ancho = 8192, int alto = 4096) {
    const QString r = gDir->filePath(QStringLiteral("panorama_%1x%2.jpg").arg(ancho).arg(alto));
    if (QFile::exists(r)) return r;
    QImage img(ancho, alto, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* fila = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            fila[x] = qRgb((x * 7 + y) & 255, (x ^ y) & 255, (y * 3 + (x >> 4)) & 255);
    }
    img.save(r, "JPEG", 90);
    return r;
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
void BM_Panorama7680_Visor(benchmark::State& state) { Decodificar(state, PanoramaReal(7680, 3840), 4096, 2048); }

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
// A grey PNG of 32768 x 16384 (537 million pixels, past any memory budget at its own size) into
// the globe's 8192 x 4096: only the output and a few rows are held.
void BM_PngGris32768_Globo(benchmark::State& state) {
    Decodificar(state, Escribir("gris_32768x16384.png", apoyo_imagenes::PngNegro(32768, 16384)), 8192, 4096);
}
// A 100 x 100 RGB PNG whose zlib stream goes on after the last row with 1 GB of zeros (6.5 MB of
// file), interlaced or not, for the globe: read to the last row, no further.
void BM_PngCola1GB(benchmark::State& state) {
    const bool entrelazada = state.range(0) != 0;
    const QString ruta = Escribir(entrelazada ? "cola_1GB_entrelazada.png" : "cola_1GB.png",
                                  apoyo_imagenes::PngNegro(100, 100, 2, 8, entrelazada, std::uint64_t{1} << 30));
    Decodificar(state, ruta, 8192, 4096, true);
}

// ---- BMPs read straight into the output ----------------------------------------------------

// A run-length BMP of ancho x alto (RLE8, a palette of 256 colours: 1 KB) whose codes end the
// picture at once: every pixel transparent, and nothing to decode.
QString BmpRleQueTermina(int ancho, int alto) {
    std::vector<QRgb> paleta;
    for (int i = 0; i < 256; ++i) paleta.push_back(qRgb(i, i, i));
    const std::string nombre = "rle_termina_" + std::to_string(ancho) + "x" + std::to_string(alto) + ".bmp";
    return Escribir(nombre.c_str(), apoyo_imagenes::Bmp(ancho, alto, 8, 1, paleta, QByteArray("\x00\x01", 2)));
}

// An uncompressed 24-bit BMP of 16384 x 4096 (192 MiB) with detail everywhere, for the globe.
QString Bmp24_16384() {
    static const QString ruta = [] {
        constexpr int ancho = 16384, alto = 4096;
        QByteArray pixeles(std::int64_t{ancho} * alto * 3, Qt::Uninitialized);
        char* p = pixeles.data();
        for (int y = 0; y < alto; ++y)
            for (int x = 0; x < ancho; ++x) {
                *p++ = static_cast<char>((x * 7 + y) & 255);
                *p++ = static_cast<char>((x ^ y) & 255);
                *p++ = static_cast<char>((y * 3 + (x >> 4)) & 255);
            }
        return Escribir("bmp24_16384x4096.bmp", apoyo_imagenes::Bmp(ancho, alto, 24, 0, {}, pixeles));
    }();
    return ruta;
}

void BM_BmpRleQueTermina16384x4096_Globo(benchmark::State& state) {
    Decodificar(state, BmpRleQueTermina(16384, 4096), 8192, 4096);
}
void BM_BmpRleQueTermina8192x8192_Globo(benchmark::State& state) {
    Decodificar(state, BmpRleQueTermina(8192, 8192), 8192, 4096);
}
void BM_Bmp24_16384x4096_Globo(benchmark::State& state) { Decodificar(state, Bmp24_16384(), 8192, 4096); }

// ---- TIFFs, decoded whole and averaged ------------------------------------------------------

// An Earth-like picture as a TIFF the system's encoder writes, made once a kind: a 16-bit RGBA
// one of 8192 x 4096 (256 MiB decoded, the largest the budget takes) for the viewer, and an
// 8-bit RGB one of 8192 x 8192 for the globe.
QString TiffTierra(bool rgba16) {
    static QString rutas[2];
    QString& r = rutas[rgba16 ? 1 : 0];
    if (!r.isEmpty()) return r;
    const QImage tierra = rgba16 ? apoyo_imagenes::TerrenoReal(8192, 4096, true).convertToFormat(QImage::Format_RGBA64)
                                 : apoyo_imagenes::TerrenoReal(8192, 8192);
    r = gDir->filePath(rgba16 ? QStringLiteral("tierra_rgba16_8192x4096.tif")
                              : QStringLiteral("tierra_rgb_8192x8192.tif"));
    if (!tierra.save(r, "tiff")) r.clear();
    return r;
}

void BM_TiffRgba16_8192x4096_Visor(benchmark::State& state) { Decodificar(state, TiffTierra(true), 4096, 2048); }
void BM_TiffRgb_8192x8192_Globo(benchmark::State& state) { Decodificar(state, TiffTierra(false), 8192, 4096); }

// ---- PNG Earth images against vipsthumbnail ----------------------------------------------

// The picture in 252 colours (a cube of 6 reds, 7 greens and 6 blues), as a palette file holds it.
QImage EnPaleta(const QImage& rgb) {
    QImage p(rgb.size(), QImage::Format_Indexed8);
    QList<QRgb> tabla;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
            for (int b = 0; b < 6; ++b) tabla << qRgb(r * 51, g * 255 / 6, b * 51);
    p.setColorTable(tabla);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* origen = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* fila = p.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            fila[x] = static_cast<uchar>(qRed(origen[x]) * 6 / 256 * 42 + qGreen(origen[x]) * 7 / 256 * 6 + qBlue(origen[x]) * 6 / 256);
    }
    return p;
}

// Written at zlib's default level (Qt's compression 67 is level 6).
QString EscribirPng(const QImage& img, const char* nombre) {
    const QString ruta = gDir->filePath(QString::fromLatin1(nombre));
    QImageWriter w(ruta, "png");
    w.setCompression(67);
    return w.write(img) ? ruta : QString();
}

struct ArchivosTierra {
    QString rgb, gris, paleta;
};

// The 16384 x 8192 files, made once (the picture and its encoding take a while).
const ArchivosTierra& Tierra16384() {
    static const ArchivosTierra archivos = [] {
        const QImage tierra = apoyo_imagenes::TerrenoReal(16384, 8192);
        return ArchivosTierra{EscribirPng(tierra, "tierra_rgb_16384x8192.png"),
                              EscribirPng(tierra.convertToFormat(QImage::Format_Grayscale8), "tierra_gris_16384x8192.png"),
                              EscribirPng(EnPaleta(tierra), "tierra_paleta_16384x8192.png")};
    }();
    return archivos;
}

// archivo: the file, made only when vipsthumbnail is there to compare with.
void ContraVips(benchmark::State& state, QString (*archivo)()) {
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        state.SkipWithError("skipped: vipsthumbnail is not installed");
        return;
    }
    const QString ruta = archivo();
    if (ruta.isEmpty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    const QString salidaVips = gDir->filePath(QStringLiteral("vips.v"));
    double nuestro = 0, suyo = 0, pico = 0, picoTotal = 0;
    bool ok = true;
    for (auto _ : state) {
        const double antes = EmpezarPico();
        QElapsedTimer t;
        t.start();
        {
            int w = 0, h = 0;
            std::vector<std::uint8_t> b;
            ok = modGDIPlus::ObtenerBytesRGBAEscalado(ruta, 8192, 4096, w, h, b) && ok;
            benchmark::DoNotOptimize(b.data());
        }
        const double segundos = t.nsecsElapsed() / 1e9;
        pico = std::max(pico, PicoMB(antes));
        picoTotal = std::max(picoTotal, CampoMB("VmHWM"));
        state.SetIterationTime(segundos);
        nuestro += segundos;
        QProcess proceso;
        t.restart();
        proceso.start(vips, {ruta, QStringLiteral("--size"), QStringLiteral("8192x4096"), QStringLiteral("-o"), salidaVips});
        if (!proceso.waitForFinished(-1) || proceso.exitCode() != 0) {
            state.SkipWithError("vipsthumbnail failed");
            return;
        }
        suyo += t.nsecsElapsed() / 1e9;
        QFile::remove(salidaVips);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cargada"] = ok ? 1 : 0;
    state.counters["vips_s"] = suyo / n;
    state.counters["razon"] = nuestro / suyo;
    state.counters["pico_MB"] = pico;
    state.counters["pico_total_MB"] = picoTotal;
}

// ---- TIFF Earth images past the budget of a picture decoded whole, against vipsthumbnail ----

// A 21600 x 10800 8-bit RGB Earth map, LZW in strips of 16 rows as tiffcp and ImageMagick
// write them, with detail everywhere (made once).
QString TiffRgb21600() {
    static const QString ruta = [] {
        apoyo_tiff::ClaseTiff c;
        c.compresion = COMPRESSION_LZW;
        c.filasTira = 16;
        const QString r = gDir->filePath(QStringLiteral("tierra_rgb_lzw_21600x10800.tif"));
        const bool ok = apoyo_tiff::EscribirTiffPorFilas(r, c, 21600, 10800, [](std::uint32_t y, std::vector<std::uint32_t>& f) {
            for (std::uint32_t x = 0; x < 21600; ++x) {
                f[x * 3] = (x * 3 + y) & 255;
                f[x * 3 + 1] = (x ^ (y * 5)) & 255;
                f[x * 3 + 2] = (y + (x >> 3)) & 255;
            }
        });
        return ok ? r : QString();
    }();
    return ruta;
}

// A 16384 x 8192 16-bit RGBA one (unassociated alpha, uncompressed in 4 MB strips, as Qt's
// encoder writes it: 1 GiB), transparent in places (made once).
QString TiffRgba16_16384() {
    static const QString ruta = [] {
        apoyo_tiff::ClaseTiff c;
        c.bits = 16;
        c.muestras = 4;
        c.extras = {EXTRASAMPLE_UNASSALPHA};
        c.filasTira = 32;
        const QString r = gDir->filePath(QStringLiteral("tierra_rgba16_16384x8192.tif"));
        const bool ok = apoyo_tiff::EscribirTiffPorFilas(r, c, 16384, 8192, [](std::uint32_t y, std::vector<std::uint32_t>& f) {
            for (std::uint32_t x = 0; x < 16384; ++x) {
                f[x * 4] = (x * 37 + y * 11) & 0xFFFF;
                f[x * 4 + 1] = ((x ^ y) * 97) & 0xFFFF;
                f[x * 4 + 2] = (y * 53 + (x >> 2)) & 0xFFFF;
                f[x * 4 + 3] = ((x >> 6) + (y >> 6)) % 3 == 0 ? 0 : (x * 251 + y) & 0xFFFF;
            }
        });
        return ok ? r : QString();
    }();
    return ruta;
}

void BM_TiffTierraRgbLzw21600_Globo(benchmark::State& state) { ContraVips(state, TiffRgb21600); }
void BM_TiffTierraRgba16_16384_Globo(benchmark::State& state) { ContraVips(state, TiffRgba16_16384); }

void BM_PngTierraRgb16384_Globo(benchmark::State& state) {
    ContraVips(state, [] { return Tierra16384().rgb; });
}
void BM_PngTierraGris16384_Globo(benchmark::State& state) {
    ContraVips(state, [] { return Tierra16384().gris; });
}
void BM_PngTierraPaleta16384_Globo(benchmark::State& state) {
    ContraVips(state, [] { return Tierra16384().paleta; });
}

// A map tile at its own size, as the map reads them by the thousand.
void Tesela(benchmark::State& state, const QImage& img, const char* nombre) {
    const QString ruta = EscribirPng(img, nombre);
    QElapsedTimer t;
    t.start();
    constexpr int vecesQt = 200;
    for (int i = 0; i < vecesQt; ++i)
        benchmark::DoNotOptimize(QImageReader(ruta, "png").read().convertToFormat(QImage::Format_RGBA8888).constBits());
    const double qt = t.nsecsElapsed() / 1e3 / vecesQt;
    bool ok = true;
    for (auto _ : state) {
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        ok = modGDIPlus::ObtenerBytesRGBA(ruta, w, h, b) && ok;
        benchmark::DoNotOptimize(b.data());
    }
    state.counters["cargada"] = ok ? 1 : 0;
    state.counters["qt_us"] = qt;
}

void BM_TeselaRgb256(benchmark::State& state) { Tesela(state, apoyo_imagenes::TerrenoReal(256, 256), "tesela_rgb.png"); }
void BM_TeselaPaleta256(benchmark::State& state) {
    Tesela(state, EnPaleta(apoyo_imagenes::TerrenoReal(256, 256)), "tesela_paleta.png");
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
BENCHMARK(BM_Panorama7680_Visor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png10000_Visor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Png16384_Globo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PngGris32768_Globo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PngCola1GB)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->ArgName("entrelazada");
BENCHMARK(BM_Jpeg21600_Globo)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Jpeg21600_Tamano)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpRleQueTermina16384x4096_Globo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpRleQueTermina8192x8192_Globo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bmp24_16384x4096_Globo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TiffRgba16_8192x4096_Visor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TiffRgb_8192x8192_Globo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TeselaRgb256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TeselaPaleta256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PngTierraRgb16384_Globo)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_PngTierraGris16384_Globo)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_PngTierraPaleta16384_Globo)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_TiffTierraRgbLzw21600_Globo)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_TiffTierraRgba16_16384_Globo)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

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
