// Image services: decoding to RGBA bytes, the scale rule, failures, and drawing a 0xAARRGGBB
// buffer on a drawing surface.
#include "services/modGDIPlus.h"
#include "platform/PictureBox.h"
#include "services/CabeceraImagen.h"
#include "services/LectorTiff.h"
#include "services/ReduccionFilas.h"

#include "apoyo_imagenes.h"
#include "apoyo_proceso_hijo.h"
#include "apoyo_tiff.h"
#include "apoyo_tuberia.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace modGDIPlus;
using apoyo_imagenes::MediaExacta;
using apoyo_imagenes::PrimeraDiferencia;

namespace {

class GDIPlus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(IniciarGDIPlus());
    }
    void TearDown() override { CerrarGDIPlus(); }

    QString Ruta(const char* nombre) const { return dir_.filePath(nombre); }
    QString Guardar(const QImage& img, const char* nombre, const char* formato) {
        const QString ruta = Ruta(nombre);
        EXPECT_TRUE(img.save(ruta, formato));
        return ruta;
    }
    QString GuardarBytes(const char* nombre, const QByteArray& bytes) {
        QFile f(Ruta(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    static QImage Lisa(int w, int h, QColor c) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        return img;
    }

    QTemporaryDir dir_;
};

// A 3 × 2 PNG: opaque red, green, blue; a transparent pixel; a half-transparent one; white.
QImage Muestra() {
    QImage img(3, 2, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(255, 0, 0, 255));
    img.setPixel(1, 0, qRgba(0, 255, 0, 255));
    img.setPixel(2, 0, qRgba(0, 0, 255, 255));
    img.setPixel(0, 1, qRgba(10, 20, 30, 0));
    img.setPixel(1, 1, qRgba(200, 100, 50, 128));
    img.setPixel(2, 1, qRgba(255, 255, 255, 255));
    return img;
}

TEST_F(GDIPlus, PngDecodesToExactRgbaBytesTopRowFirst) {
    const QString ruta = Guardar(Muestra(), "muestra.png", "PNG");
    int w = 0, h = 0;
    std::vector<std::uint8_t> b;
    ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, b));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    const std::vector<std::uint8_t> esperado{255, 0,   0,  255, 0,  255, 0,  255, 0,   0,   255, 255,
                                             10,  20,  30, 0,   200, 100, 50, 128, 255, 255, 255, 255};
    EXPECT_EQ(b, esperado);
}

TEST_F(GDIPlus, FormatIsDecidedByContentNotByName) {
    const QString ruta = Guardar(Lisa(16, 8, QColor(0, 0, 200)), "foto_jpeg.png", "JPEG");
    int w = 0, h = 0;
    std::vector<std::uint8_t> b;
    ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, b));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    const std::size_t centro = (4 * 16 + 8) * 4;
    EXPECT_NEAR(b[centro + 2], 200, 8);
    EXPECT_NEAR(b[centro + 0], 0, 8);
    EXPECT_EQ(b[centro + 3], 255);
}

TEST_F(GDIPlus, ImageSizeFromTheFile) {
    const QString ruta = Guardar(Lisa(640, 320, Qt::gray), "t.bmp", "BMP");
    int w = 0, h = 0;
    ASSERT_TRUE(TamanoImagen(ruta, w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 320);
}

TEST_F(GDIPlus, CorruptOrMissingFilesFail) {
    const QString corrupto = GuardarBytes("roto.png", "\x89PNG\r\n\x1a\n esto no es una imagen");
    const QString cortado = GuardarBytes("cortado.jpg", [this] {
        QFile f(Guardar(Lisa(64, 64, Qt::red), "ok.jpg", "JPEG"));
        f.open(QIODevice::ReadOnly);
        return f.read(20);
    }());
    for (const QString& ruta : {corrupto, cortado, Ruta("no_existe.png")}) {
        int w = -5, h = -6;
        std::vector<std::uint8_t> b{1, 2, 3};
        EXPECT_FALSE(ObtenerBytesRGBA(ruta, w, h, b)) << ruta.toStdString();
        if (ruta != cortado) { EXPECT_FALSE(TamanoImagen(ruta, w, h)) << ruta.toStdString(); }
        UltimoErrorGDIP.clear();
        EXPECT_FALSE(ObtenerBytesRGBAEscalado(ruta, 100, 100, w, h, b));
        EXPECT_TRUE(UltimoErrorGDIP.startsWith("ObtenerBytesRGBAEscalado: load status=")) << UltimoErrorGDIP.toStdString();
        EXPECT_EQ(w, -5);
        EXPECT_EQ(h, -6);
        EXPECT_EQ(b, (std::vector<std::uint8_t>{1, 2, 3}));
    }
}

// Without the services a file cannot be read, whatever it holds: the examination says so too,
// so that a caller announces nothing it will not show. The start's failure text stays.
TEST_F(GDIPlus, NothingWorksBeforeStartOrAfterShutdown) {
    const QString ruta = Guardar(Muestra(), "m.png", "PNG");
    const QString grande = GuardarBytes("grande.png", apoyo_imagenes::PngNegro(10000, 5000, 2));
    CerrarGDIPlus();
    int w = -1, h = -1;
    std::vector<std::uint8_t> b;
    UltimoErrorGDIP = "antes";
    EXPECT_FALSE(TamanoImagen(ruta, w, h));
    EXPECT_FALSE(ObtenerBytesRGBA(ruta, w, h, b));
    EXPECT_FALSE(ObtenerBytesRGBAEscalado(ruta, 10, 10, w, h, b));
    for (const QString& r : {ruta, grande}) {
        FalloImagen motivo = FalloImagen::Ninguno;
        EXPECT_FALSE(ObtenerBytesRGBAEscalado(r, 4096, 2048, w, h, b, &motivo));
        EXPECT_EQ(motivo, FalloImagen::NoLegible);
        const ExamenImagen e = ExaminarImagen(r, 4096, 2048);
        EXPECT_EQ(e.Fallo, FalloImagen::NoLegible);
        EXPECT_FALSE(e.Tamano.isValid());
        EXPECT_FALSE(e.Destino.isValid());
    }
    EXPECT_EQ(UltimoErrorGDIP, "antes");
    EXPECT_EQ(w, -1);
    PictureBox pic;
    pic.resize(4, 4);
    const std::uint32_t px[1] = {0xFFFF0000u};
    EXPECT_FALSE(DibujarRGBAEnHDC(pic, 1, 1, px));
    EXPECT_TRUE(IniciarGDIPlus());
    EXPECT_TRUE(IniciarGDIPlus());  // a second start is harmless
    EXPECT_TRUE(ObtenerBytesRGBA(ruta, w, h, b));
}

// ---- scaling --------------------------------------------------------------------------

TEST(TamanoEscalado, FitsTheMaximumKeepingProportions) {
    struct Caso {
        int w, h, maxW, maxH, nw, nh;
    };
    for (const Caso& k : {Caso{16384, 8192, 8192, 4096, 8192, 4096}, Caso{10000, 3000, 8192, 4096, 8192, 2458},
                          Caso{20000, 1, 8192, 4096, 8192, 1}, Caso{1, 20000, 8192, 4096, 1, 4096},
                          Caso{8192, 4096, 8192, 4096, 8192, 4096}, Caso{300, 200, 8192, 4096, 300, 200},
                          Caso{8193, 10, 8192, 4096, 8192, 10}, Caso{400, 100, 100, 100, 100, 25}})
        EXPECT_EQ(modGDIPlus::TamanoEscalado(k.w, k.h, k.maxW, k.maxH), QSize(k.nw, k.nh))
            << k.w << "x" << k.h << " in " << k.maxW << "x" << k.maxH;
}

TEST_F(GDIPlus, ScaledDecodeFitsTheMaximum) {
    QImage img = Lisa(400, 100, QColor(30, 160, 90));
    const QString ruta = Guardar(img, "ancha.png", "PNG");
    int w = 0, h = 0;
    std::vector<std::uint8_t> b;
    ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, 100, 100, w, h, b));
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 25);
    ASSERT_EQ(b.size(), 100u * 25u * 4u);
    const std::size_t i = (12 * 100 + 50) * 4;
    EXPECT_EQ((std::vector<int>{b[i], b[i + 1], b[i + 2], b[i + 3]}), (std::vector<int>{30, 160, 90, 255}));
}

TEST_F(GDIPlus, ScaledDecodeOfAThinLineKeepsOneRow) {
    const QString ruta = Guardar(Lisa(20000, 1, Qt::white), "linea.png", "PNG");
    int w = 0, h = 0;
    std::vector<std::uint8_t> b;
    ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, 8192, 4096, w, h, b));
    EXPECT_EQ(w, 8192);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(b.size(), 8192u * 4u);
}

TEST_F(GDIPlus, ScaledDecodeOfAJpegGoesStraightToTheSize) {
    const QString ruta = Guardar(Lisa(1000, 500, QColor(200, 40, 40)), "grande.jpg", "JPEG");
    int w = 0, h = 0;
    std::vector<std::uint8_t> b;
    ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, 256, 256, w, h, b));
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 128);
    EXPECT_NEAR(b[(64 * 256 + 128) * 4], 200, 10);
}

TEST_F(GDIPlus, ImageThatFitsIsDecodedUnscaled) {
    const QString ruta = Guardar(Muestra(), "m.png", "PNG");
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    std::vector<std::uint8_t> b1, b2;
    ASSERT_TRUE(ObtenerBytesRGBA(ruta, w1, h1, b1));
    ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, 3, 2, w2, h2, b2));
    EXPECT_EQ(w2, w1);
    EXPECT_EQ(h2, h1);
    EXPECT_EQ(b2, b1);
}

// ---- what is decoded at all ---------------------------------------------------------------

// PNG, JPEG, BMP, TIFF and GIF are decoded, recognised by their first bytes whatever the name
// says; other formats are refused, even where the system has a decoder for them.
TEST_F(GDIPlus, CincoFormatosPorSuContenido) {
    using apoyo_imagenes::Escrita;
    const QImage lisa = Lisa(400, 200, QColor(0, 200, 0));
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        bool decodifica;
    };
    const Caso casos[] = {
        {"png.jpg", Escrita(lisa, "png"), true},
        {"jpeg.bmp", Escrita(lisa, "jpeg"), true},
        {"bmp.png", Escrita(lisa, "bmp"), true},
        {"tiff.png", Escrita(lisa, "tiff"), true},
        {"gif.bmp", apoyo_imagenes::GifLiso(400, 200, qRgb(0, 200, 0)), true},
        // Rows from the top (a negative height), and a TIFF of 64-bit offsets.
        {"bmp_desde_arriba.png", apoyo_imagenes::BmpDesdeArriba(Escrita(lisa, "bmp")), true},
        {"bigtiff.png", apoyo_imagenes::BigTiffLiso(400, 200, qRgb(0, 200, 0)), true},
        {"mng.jpg", apoyo_imagenes::Mng68Bytes(), false},
        {"webp.jpg", Escrita(lisa, "webp"), false},
        {"ico.png", Escrita(lisa.scaled(64, 32), "ico"), false},
        // JPEG starts that never reach a frame and a scan: stray bytes, endless markers.
        {"sin_marco.jpg", QByteArray("\xFF\xD8\xFF\xE0\x00\x10", 6) + QByteArray(1 << 20, '\0'), false},
        {"marcas.jpg", QByteArray("\xFF\xD8", 2) + QByteArray("\xFF\x01", 2).repeated(70000) + Escrita(lisa, "jpeg").mid(2), false},
    };
    for (const Caso& c : casos) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.nombre << ": no encoder on this system";
        const QString ruta = GuardarBytes(c.nombre, c.bytes);
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        UltimoErrorGDIP.clear();
        EXPECT_EQ(ObtenerBytesRGBAEscalado(ruta, 4096, 2048, w, h, b), c.decodifica) << c.nombre;
        if (c.decodifica) {
            EXPECT_EQ(QSize(w, h), QSize(400, 200)) << c.nombre;
            if (b.size() != 400u * 200u * 4u) continue;
            const std::size_t centro = (100 * 400 + 200) * 4;
            EXPECT_NEAR(b[centro + 1], 200, 8) << c.nombre;
            EXPECT_NEAR(b[centro + 0], 0, 8) << c.nombre;
            EXPECT_EQ(b[centro + 3], 255) << c.nombre;
            EXPECT_TRUE(ObtenerBytesRGBA(ruta, w, h, b)) << c.nombre;
            EXPECT_TRUE(TamanoImagen(ruta, w, h)) << c.nombre;
            EXPECT_EQ(QSize(w, h), QSize(400, 200)) << c.nombre;
        } else {
            EXPECT_FALSE(ObtenerBytesRGBA(ruta, w, h, b)) << c.nombre;
            EXPECT_TRUE(UltimoErrorGDIP.startsWith("ObtenerBytesRGBAEscalado: load status=")) << c.nombre;
        }
    }
}

// ---- a system without the optional decoders ------------------------------------------------

// The system's query of its decoders, less those named.
ConsultaDecodificadores Sin(const QList<QByteArray>& quitar) {
    return [quitar] {
        QList<QByteArray> formatos = QImageReader::supportedImageFormats();
        for (const QByteArray& f : quitar) formatos.removeAll(f);
        return formatos;
    };
}

// One image of each format, 40 x 20, green.
struct ArchivoDeFormato {
    const char* nombre;
    QByteArray bytes;
    QByteArray formato;  // the decoder's name
};

std::vector<ArchivoDeFormato> UnoDeCadaFormato() {
    using apoyo_imagenes::Escrita;
    QImage lisa(40, 20, QImage::Format_RGB32);
    lisa.fill(QColor(0, 200, 0));
    return {{"png.png", Escrita(lisa, "png"), "png"},
            {"jpeg.jpg", Escrita(lisa, "jpeg"), "jpeg"},
            {"bmp.bmp", Escrita(lisa, "bmp"), "bmp"},
            {"tiff.tif", Escrita(lisa, "tiff"), "tiff"},
            {"gif.gif", apoyo_imagenes::GifLiso(40, 20, qRgb(0, 200, 0)), "gif"}};
}

// Every operation on one file with the decoders the system has: the formats it decodes give
// the picture; a TIFF or GIF without its decoder is refused as a format the system cannot
// read, with a status text that names the missing decoder, the caller's variables untouched.
void ComprobarFormato(const QString& ruta, const QByteArray& formato, bool hayDecodificador) {
    const std::string caso = ruta.toStdString();
    int w = -5, h = -6;
    std::vector<std::uint8_t> b{1, 2, 3};
    FalloImagen motivo = FalloImagen::Danada;
    UltimoErrorGDIP.clear();
    const bool decodifica = ObtenerBytesRGBAEscalado(ruta, 4096, 2048, w, h, b, &motivo);
    const ExamenImagen e = ExaminarImagen(ruta, 4096, 2048);
    if (hayDecodificador) {
        EXPECT_TRUE(decodifica) << caso << ": " << UltimoErrorGDIP.toStdString();
        EXPECT_EQ(QSize(w, h), QSize(40, 20)) << caso;
        EXPECT_EQ(e.Fallo, FalloImagen::Ninguno) << caso;
        EXPECT_TRUE(TamanoImagen(ruta, w, h)) << caso;
        EXPECT_TRUE(ObtenerBytesRGBA(ruta, w, h, b)) << caso;
        return;
    }
    EXPECT_FALSE(decodifica) << caso;
    EXPECT_EQ(motivo, FalloImagen::Formato) << caso;
    EXPECT_EQ(UltimoErrorGDIP, QStringLiteral("ObtenerBytesRGBAEscalado: load status=13 (no %1 decoder on this system)")
                                   .arg(QString::fromLatin1(formato).toUpper()));
    EXPECT_EQ(e.Fallo, FalloImagen::Formato) << caso;
    EXPECT_FALSE(e.Destino.isValid()) << caso;
    EXPECT_FALSE(TamanoImagen(ruta, w, h)) << caso;
    EXPECT_FALSE(ObtenerBytesRGBA(ruta, w, h, b)) << caso;
    EXPECT_EQ(w, -5) << caso;
    EXPECT_EQ(h, -6) << caso;
    EXPECT_EQ(b, (std::vector<std::uint8_t>{1, 2, 3})) << caso;
}

// PNG, JPEG and BMP are all the services need to start; a TIFF or GIF whose decoder is missing
// is refused by itself.
TEST_F(GDIPlus, SinLosDecodificadoresOpcionalesArrancaYLosRechaza) {
    const std::vector<ArchivoDeFormato> archivos = UnoDeCadaFormato();
    for (const QList<QByteArray>& faltan : {QList<QByteArray>{"tiff"}, {"gif"}, {"tiff", "gif"}}) {
        CerrarGDIPlus();
        EstablecerConsultaDecodificadores(Sin(faltan));
        ASSERT_TRUE(IniciarGDIPlus()) << UltimoErrorGDIP.toStdString();
        for (const ArchivoDeFormato& a : archivos) {
            ASSERT_FALSE(a.bytes.isEmpty()) << a.nombre << ": no encoder on this system";
            ComprobarFormato(GuardarBytes(a.nombre, a.bytes), a.formato, !faltan.contains(a.formato));
        }
    }
}

// Without PNG, JPEG or BMP the services do not start, and the failure names what is missing.
TEST_F(GDIPlus, SinPngJpegOBmpNoArranca) {
    for (const char* falta : {"png", "jpeg", "bmp"}) {
        CerrarGDIPlus();
        UltimoErrorGDIP.clear();
        EstablecerConsultaDecodificadores(Sin({falta}));
        EXPECT_FALSE(IniciarGDIPlus()) << falta;
        EXPECT_EQ(TokenGDIP, 0) << falta;
        EXPECT_EQ(UltimoErrorGDIP, QStringLiteral("QImageReader: no decoder for ") + falta);
    }
    EstablecerConsultaDecodificadores({});
    EXPECT_TRUE(IniciarGDIPlus());
}

// Run by the next test in a program of its own: before any image is read, Qt looks for its
// plugins in VELMORA_PLUGINS_SIN_TIFF alone, which holds every image decoder but TIFF's, so the
// services meet the system's own answer. The images are in VELMORA_IMAGENES_SIN_TIFF.
TEST(GDIPlusEnProcesoPropio, DISABLED_UnSistemaSinDecodificadorTiff) {
    const QString plugins = qEnvironmentVariable("VELMORA_PLUGINS_SIN_TIFF");
    const QDir imagenes(qEnvironmentVariable("VELMORA_IMAGENES_SIN_TIFF"));
    ASSERT_FALSE(plugins.isEmpty());
    QCoreApplication::setLibraryPaths({plugins});
    const QList<QByteArray> formatos = QImageReader::supportedImageFormats();
    ASSERT_FALSE(formatos.contains("tiff")) << "the TIFF decoder is still found";
    ASSERT_TRUE(formatos.contains("jpeg") && formatos.contains("gif")) << "the other decoders were not found";
    ASSERT_TRUE(IniciarGDIPlus()) << UltimoErrorGDIP.toStdString();
    for (const ArchivoDeFormato& a : UnoDeCadaFormato())
        ComprobarFormato(imagenes.filePath(QString::fromLatin1(a.nombre)), a.formato, a.formato != "tiff");
}

TEST(GDIPlusSinTiff, UnSistemaSinDecodificadorTiff) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString decodificadores = dir.filePath(QStringLiteral("plugins/imageformats"));
    const QString imagenes = dir.filePath(QStringLiteral("imagenes"));
    ASSERT_TRUE(QDir().mkpath(decodificadores) && QDir().mkpath(imagenes));
    // Each image decoder of the folders Qt searches, by a link, but the one that reads TIFF.
    bool habiaTiff = false;
    for (const QString& raiz : QCoreApplication::libraryPaths()) {
        for (const QFileInfo& f : QDir(raiz + QStringLiteral("/imageformats")).entryInfoList(QDir::Files)) {
            const QJsonArray claves = QPluginLoader(f.absoluteFilePath())
                                          .metaData()
                                          .value(QStringLiteral("MetaData"))
                                          .toObject()
                                          .value(QStringLiteral("Keys"))
                                          .toArray();
            if (claves.contains(QStringLiteral("tiff"))) {
                habiaTiff = true;
                continue;
            }
            QFile::link(f.absoluteFilePath(), decodificadores + u'/' + f.fileName());
        }
    }
    if (!habiaTiff) GTEST_SKIP() << "this system has no TIFF decoder to take away";
    for (const ArchivoDeFormato& a : UnoDeCadaFormato()) {
        ASSERT_FALSE(a.bytes.isEmpty()) << a.nombre;
        QFile f(imagenes + u'/' + QString::fromLatin1(a.nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(a.bytes);
    }
    QProcessEnvironment carpetas;
    carpetas.insert(QStringLiteral("VELMORA_PLUGINS_SIN_TIFF"), dir.filePath(QStringLiteral("plugins")));
    carpetas.insert(QStringLiteral("VELMORA_IMAGENES_SIN_TIFF"), imagenes);
    apoyo_proceso_hijo::EjecutarEnHijo(QStringLiteral("GDIPlusEnProcesoPropio.DISABLED_UnSistemaSinDecodificadorTiff"), carpetas);
}

// An image path that is a named pipe is not waited on.
TEST_F(GDIPlus, UnaTuberiaNoSeEspera) {
    const QString tuberia = Ruta("tuberia.jpg");
    ASSERT_TRUE(apoyo_tuberia::CrearTuberia(tuberia));
    bool leida = true, tamano = true;
    EXPECT_TRUE(apoyo_tuberia::TerminaSinEsperar({tuberia}, [&] {
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        leida = ObtenerBytesRGBAEscalado(tuberia, 4096, 2048, w, h, b);
        tamano = TamanoImagen(tuberia, w, h);
    })) << "the decoder waited on the pipe";
    EXPECT_FALSE(leida);
    EXPECT_FALSE(tamano);
}

// The sizes the program meets, decoded to the size the caller asks for: the globe's 8192 x 4096
// and the viewer's 4096 x 2048. PNGs of every kind are read row by row at that size, JPEGs at
// the reduction that reaches it, BMPs row by row and TIFFs by strips into that size; GIFs whole.
TEST_F(GDIPlus, CadaTamanoSeDecodificaAlTamanoPedido) {
    using namespace apoyo_imagenes;
    const QSize visor(4096, 2048), globo(8192, 4096);
    OpcionesJpeg color;
    color.componentes = 3;
    color.muestreoY = 0x22;
    OpcionesJpeg progresiva = color;
    progresiva.progresiva = true;
    OpcionesJpeg cmyk;
    cmyk.componentes = 4;
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        QSize maximo, resultado;
    };
    const Caso casos[] = {
        {"png_16384x8192.png", PngNegro(16384, 8192, 2), globo, {8192, 4096}},
        {"png_10000x3000.png", PngNegro(10000, 3000, 2), globo, {8192, 2458}},
        {"png_20000x1.png", PngNegro(20000, 1, 2), globo, {8192, 1}},
        {"png_10000x5000.png", PngNegro(10000, 5000, 2), visor, {4096, 2048}},
        {"gris_8192x4096.png", PngNegro(8192, 4096), globo, {8192, 4096}},
        {"rgb_entrelazada_5000x2500.png", PngNegro(5000, 2500, 2, 8, true), visor, {4096, 2048}},
        {"gris_16384x8192.png", PngNegro(16384, 8192), globo, {8192, 4096}},
        {"paleta_16384x8192.png", PngNegro(16384, 8192, 3), globo, {8192, 4096}},
        {"jpeg_gris_21600x10800.jpg", JpegLiso(21600, 10800), globo, {8192, 4096}},
        {"jpeg_color_21600x10800.jpg", JpegLiso(21600, 10800, color), globo, {8192, 4096}},
        {"jpeg_progresiva_8192x4096.jpg", JpegLiso(8192, 4096, progresiva), visor, {4096, 2048}},
        {"jpeg_cmyk_800x400.jpg", JpegLiso(800, 400, cmyk), visor, {800, 400}},
        {"tiff_400x200.tif", Escrita(Lisa(400, 200, Qt::gray), "tiff"), globo, {400, 200}},
        {"gif_400x200.gif", GifLiso(400, 200, qRgb(128, 128, 128)), globo, {400, 200}},
        {"bmp_5000x500.bmp", Escrita(Lisa(5000, 500, Qt::gray), "bmp"), visor, {4096, 410}},
    };
    for (const Caso& c : casos) {
        const QString ruta = GuardarBytes(c.nombre, c.bytes);
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, c.maximo.width(), c.maximo.height(), w, h, b))
            << c.nombre << ": " << UltimoErrorGDIP.toStdString();
        EXPECT_EQ(QSize(w, h), c.resultado) << c.nombre;
        ASSERT_EQ(b.size(), static_cast<std::size_t>(w) * h * 4) << c.nombre;
        EXPECT_EQ(b[b.size() / 2 / 4 * 4 + 3], 255) << c.nombre;
        const ExamenImagen e = ExaminarImagen(ruta, c.maximo.width(), c.maximo.height());
        EXPECT_EQ(e.Fallo, FalloImagen::Ninguno) << c.nombre;
        EXPECT_EQ(e.Destino, c.resultado) << c.nombre;
    }
}

// The memory a decode needs is weighed from the headers, before a pixel is decoded: the picture
// the decoder builds may take 256 MiB (8192 x 8192 at 32 bits a pixel), with a progressive
// JPEG's coefficients 384 MiB. The cases at and just over it, for the globe's maximum. A PNG
// that is not interlaced builds only the picture it gives, whatever its size.
TEST_F(GDIPlus, ElPresupuestoSePesaAntesDeDecodificar) {
    using namespace apoyo_imagenes;
    const QSize globo(8192, 4096), fallo;
    OpcionesJpeg color;
    color.componentes = 3;
    color.muestreoY = 0x22;
    OpcionesJpeg progresiva;
    progresiva.componentes = 3;
    progresiva.progresiva = true;
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        QSize declarado, destino;  // destino invalid: refused for its size
    };
    const Caso casos[] = {
        // Interlaced PNGs are decoded whole, widened to 32 bits a pixel (16-bit ones to 64).
        {"gris_entrelazada_8192x8192.png", PngNegro(8192, 8192, 0, 8, true), {8192, 8192}, {4096, 4096}},
        {"gris_entrelazada_8192x8193.png", PngNegro(8192, 8193, 0, 8, true), {8192, 8193}, fallo},
        {"rgb16_entrelazada_8192x4096.png", PngNegro(8192, 4096, 2, 16, true), {8192, 4096}, {8192, 4096}},
        {"rgb16_entrelazada_8192x4097.png", PngNegro(8192, 4097, 2, 16, true), {8192, 4097}, fallo},
        // The others are read row by row at the size asked for, whatever their own and kind.
        {"gris_8192x8193.png", PngNegro(8192, 8193), {8192, 8193}, {4096, 4096}},
        {"rgb16_8192x4097.png", PngNegro(8192, 4097, 2, 16), {8192, 4097}, {8190, 4096}},
        {"rgb_40000x20000.png", PngNegro(40000, 20000, 2), {40000, 20000}, {8192, 4096}},
        {"gris16_43200x21600.png", PngNegro(43200, 21600, 0, 16), {43200, 21600}, {8192, 4096}},
        // Past CabeceraImagen::MAX_PIXELES whatever the memory it would take.
        {"gris16_60000x30000.png", PngNegro(60000, 30000, 0, 16), {60000, 30000}, fallo},
        // TIFFs are read by strips or tiles at the size asked for, whatever their own.
        {"tiff_8192x8192.tif", TiffQueDiceMedir(8192, 8192), {8192, 8192}, {4096, 4096}},
        {"tiff_8193x8192.tif", TiffQueDiceMedir(8193, 8192), {8193, 8192}, {4096, 4096}},
        {"tiff_21600x10800.tif", TiffQueDiceMedir(21600, 10800), {21600, 10800}, {8192, 4096}},
        {"gif_8192x8192.gif", GifLiso(4, 4, qRgb(1, 2, 3), QSize(8192, 8192)), {8192, 8192}, {4096, 4096}},
        {"gif_8192x8193.gif", GifLiso(4, 4, qRgb(1, 2, 3), QSize(8192, 8193)), {8192, 8193}, fallo},
        // A JPEG of 2^30 pixels at 1/8 takes 4096 x 4096: it fits.
        {"jpeg_32768x32768.jpg", JpegLiso(32768, 32768), {32768, 32768}, {4096, 4096}},
        // 3/8 would reach 8192 x 4096 but takes 12000 x 6000: 2/8, a little under.
        {"jpeg_32000x16000.jpg", JpegLiso(32000, 16000, color), {32000, 16000}, {8000, 4000}},
        // Past CabeceraImagen::MAX_PIXELES, though 1/8 would fit.
        {"jpeg_65000x65000.jpg", JpegLiso(65000, 65000), {65000, 65000}, fallo},
        // 8192 x 4096 progressive: 192 MiB of coefficients beside the 128 MiB picture.
        {"progresiva_8192x4096.jpg", JpegLiso(8192, 4096, progresiva), {8192, 4096}, {8192, 4096}},
        {"progresiva_10000x5000.jpg", JpegLiso(10000, 5000, progresiva), {10000, 5000}, fallo},
    };
    for (const Caso& c : casos) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.nombre;
        const QString ruta = GuardarBytes(c.nombre, c.bytes);
        const ExamenImagen e = ExaminarImagen(ruta, globo.width(), globo.height());
        EXPECT_EQ(e.Tamano, c.declarado) << c.nombre;
        EXPECT_EQ(e.Destino, c.destino) << c.nombre;
        EXPECT_EQ(e.Fallo, c.destino.isValid() ? FalloImagen::Ninguno : FalloImagen::Tamano) << c.nombre;
        int w = 0, h = 0;
        ASSERT_TRUE(TamanoImagen(ruta, w, h)) << c.nombre;
        EXPECT_EQ(QSize(w, h), c.declarado) << c.nombre;
        if (c.destino.isValid()) continue;
        std::vector<std::uint8_t> b;
        UltimoErrorGDIP.clear();
        FalloImagen motivo = FalloImagen::Ninguno;
        w = h = -1;
        EXPECT_FALSE(ObtenerBytesRGBAEscalado(ruta, globo.width(), globo.height(), w, h, b, &motivo)) << c.nombre;
        EXPECT_EQ(motivo, FalloImagen::Tamano) << c.nombre;
        EXPECT_TRUE(UltimoErrorGDIP.startsWith("ObtenerBytesRGBAEscalado: load status=3 ")) << UltimoErrorGDIP.toStdString();
        EXPECT_EQ(w, -1) << c.nombre;
    }
    // Decoded whole, the same budget.
    int w = 0, h = 0;
    std::vector<std::uint8_t> b;
    EXPECT_FALSE(ObtenerBytesRGBA(GuardarBytes("entera.png", PngNegro(8193, 8192, 2)), w, h, b));
    // Past a million pixels a side, libpng's limit: too large, whatever the size asked for.
    const QString ancha = GuardarBytes("ancha.png", PngNegro(1'000'001, 1));
    const ExamenImagen e = ExaminarImagen(ancha, globo.width(), globo.height());
    EXPECT_EQ(e.Tamano, QSize(1'000'001, 1));
    EXPECT_EQ(e.Fallo, FalloImagen::Tamano);
    FalloImagen motivo = FalloImagen::Ninguno;
    EXPECT_FALSE(ObtenerBytesRGBAEscalado(ancha, globo.width(), globo.height(), w, h, b, &motivo));
    EXPECT_EQ(motivo, FalloImagen::Tamano);
}

// A decode of ruta to fit maximo fails for fallo, with its status in the failure's text, and
// leaves the caller's variables as they were.
void EsperarRechazo(const QString& ruta, QSize maximo, FalloImagen fallo, const char* nombre) {
    int w = -5, h = -6;
    std::vector<std::uint8_t> b{1, 2, 3};
    FalloImagen motivo = FalloImagen::Ninguno;
    UltimoErrorGDIP.clear();
    EXPECT_FALSE(ObtenerBytesRGBAEscalado(ruta, maximo.width(), maximo.height(), w, h, b, &motivo)) << nombre;
    EXPECT_EQ(motivo, fallo) << nombre;
    const int estado = fallo == FalloImagen::Danada ? 2 : fallo == FalloImagen::Tamano ? 3 : 13;
    EXPECT_TRUE(UltimoErrorGDIP.startsWith(QStringLiteral("ObtenerBytesRGBAEscalado: load status=%1 ").arg(estado)))
        << nombre << ": " << UltimoErrorGDIP.toStdString();
    EXPECT_EQ(w, -5) << nombre;
    EXPECT_EQ(h, -6) << nombre;
    EXPECT_EQ(b, (std::vector<std::uint8_t>{1, 2, 3})) << nombre;
}

// The file decodes at its own size (tamano) to esperada, and into maximo to the exact area mean
// of esperada.
void EsperarPixelesYMediaExacta(const QString& ruta, const std::vector<std::uint8_t>& esperada, QSize tamano,
                                QSize maximo, const std::string& nombre) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> b;
    ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, b)) << nombre << ": " << UltimoErrorGDIP.toStdString();
    ASSERT_EQ(QSize(w, h), tamano) << nombre;
    EXPECT_TRUE(b == esperada) << nombre << ": first difference at " << PrimeraDiferencia(b, esperada);
    ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, maximo.width(), maximo.height(), w, h, b)) << nombre;
    const std::vector<std::uint8_t> exacta = MediaExacta(esperada, tamano, QSize(w, h));
    EXPECT_TRUE(b == exacta) << nombre << " scaled: first difference at " << PrimeraDiferencia(b, exacta);
}

// A file refused for fallo (damaged, or a kind not read) by every operation alike: the scaled
// decode (for each of maximos) and its examination, the decode at its own size and the size
// query, with the caller's variables left untouched.
void EsperarRechazoEnTodo(const QString& ruta, FalloImagen fallo, std::initializer_list<QSize> maximos, const char* nombre) {
    for (const QSize maximo : maximos) {
        EsperarRechazo(ruta, maximo, fallo, nombre);
        EXPECT_EQ(ExaminarImagen(ruta, maximo.width(), maximo.height()).Fallo, fallo) << nombre;
    }
    int w = -5, h = -6;
    std::vector<std::uint8_t> b{1, 2, 3};
    EXPECT_FALSE(ObtenerBytesRGBA(ruta, w, h, b)) << nombre;
    EXPECT_FALSE(TamanoImagen(ruta, w, h)) << nombre;
    EXPECT_EQ(QSize(w, h), QSize(-5, -6)) << nombre;
}

void EsperarDanadaEnTodo(const QString& ruta, std::initializer_list<QSize> maximos, const char* nombre) {
    EsperarRechazoEnTodo(ruta, FalloImagen::Danada, maximos, nombre);
}

// Files whose header a decoder would believe, cut files, formats no decoder here takes and
// structures that would cost a decoder far more than any real picture (thousands of scans or
// segments, megabytes of metadata) are refused from their structure, by every entry point, for
// the viewer and the globe alike, with the reason; the caller's variables stay as they were. Only
// a file refused as too large (for the memory budget, or past the pixel ceiling) still tells its
// size.
TEST_F(GDIPlus, LosArchivosHostilesSeRechazanPorSuEstructura) {
    for (const apoyo_imagenes::ArchivoHostil& c : apoyo_imagenes::ArchivosHostiles()) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.nombre;
        const QString ruta = Ruta(c.nombre);
        ASSERT_TRUE(apoyo_imagenes::EscribirArchivo(ruta, c)) << c.nombre;
        for (const QSize maximo : {QSize(4096, 2048), QSize(8192, 4096)}) {
            EsperarRechazo(ruta, maximo, c.fallo, c.nombre);
            EXPECT_EQ(ExaminarImagen(ruta, maximo.width(), maximo.height()).Fallo, c.fallo) << c.nombre;
        }
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        EXPECT_FALSE(ObtenerBytesRGBA(ruta, w, h, b)) << c.nombre;
        EXPECT_EQ(TamanoImagen(ruta, w, h), c.fallo == FalloImagen::Tamano) << c.nombre;
    }
}

// The RGBA bytes are the decoder's own pixels, whether it painted them into the bytes returned
// (a JPEG at its own size or at the reduction M/8 that is the size asked for) or into a picture
// of its own, widened or scaled after: the bytes Qt's reader gives at that size.
TEST_F(GDIPlus, LosBytesSonLosDelDecodificador) {
    QImage foto(256, 128, QImage::Format_RGB32);
    for (int y = 0; y < foto.height(); ++y)
        for (int x = 0; x < foto.width(); ++x) foto.setPixel(x, y, qRgb(x, (y * 2) & 255, (x * y) & 255));
    const QString color = Guardar(foto, "color.jpg", "JPEG");
    const QString gris = Guardar(foto.convertToFormat(QImage::Format_Grayscale8), "gris.jpg", "JPEG");
    struct Caso {
        QString ruta;
        QSize tamano;  // asked for and given
    };
    const Caso casos[] = {
        {color, {256, 128}},  // 8/8
        {color, {128, 64}},   // 4/8
        {color, {96, 48}},    // 3/8
        {color, {100, 50}},   // 4/8, then scaled
        {gris, {256, 128}},   // grey, widened after decoding
        {gris, {128, 64}},
    };
    for (const Caso& c : casos) {
        const std::string nombre = QStringLiteral("%1 at %2 x %3").arg(c.ruta).arg(c.tamano.width()).arg(c.tamano.height()).toStdString();
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        ASSERT_TRUE(ObtenerBytesRGBAEscalado(c.ruta, c.tamano.width(), c.tamano.height(), w, h, b)) << nombre;
        ASSERT_EQ(QSize(w, h), c.tamano) << nombre;
        QImageReader lector(c.ruta, "jpeg");
        lector.setAutoTransform(false);
        if (c.tamano != foto.size()) lector.setScaledSize(c.tamano);
        const QImage esperada = lector.read().convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(esperada.size(), c.tamano) << nombre;
        std::vector<std::uint8_t> bytes;
        for (int y = 0; y < h; ++y) bytes.insert(bytes.end(), esperada.constScanLine(y), esperada.constScanLine(y) + w * 4);
        EXPECT_EQ(b, bytes) << nombre;
    }
}

// A real panorama of 8192 x 4096 loads in the viewer (decoded at half size) and on the globe.
TEST_F(GDIPlus, UnPanoramaRealDe8192x4096SeCarga) {
    QImage img(8192, 4096, QImage::Format_RGB32);
    img.fill(QColor(20, 60, 160));
    for (int x = 0; x < 8192; x += 512) img.setPixelColor(x, 2048, Qt::white);
    const QString ruta = Guardar(img, "panorama.jpg", "JPEG");
    img = QImage();
    for (const QSize maximo : {QSize(4096, 2048), QSize(8192, 4096)}) {
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, maximo.width(), maximo.height(), w, h, b)) << UltimoErrorGDIP.toStdString();
        EXPECT_EQ(QSize(w, h), maximo);
        const std::size_t i = (static_cast<std::size_t>(h / 4) * w + w / 4) * 4;
        EXPECT_NEAR(b[i + 2], 160, 8);
    }
}

// The limits of a file's structure sit above what real encoders write: a file at each limit is
// decoded, one past it refused as damaged, whichever entry point reads it.
TEST_F(GDIPlus, LosLimitesDeEstructuraDejanPasarLoQueEscribenLosCodificadores) {
    using namespace apoyo_imagenes;
    using CabeceraImagen::MAX_BYTES_METADATOS;
    // A progressive JPEG whose first component is in so many scans: the DC scan of all, an AC
    // scan of each, then more of the first alone.
    const auto progresiva = [](int escaneos, int componentes = 1) {
        OpcionesJpeg o;
        o.componentes = componentes;
        o.progresiva = true;
        o.escaneosExtra = escaneos - 2;
        return ArchivoHostil{"", JpegLiso(64, 64, o), FalloImagen::Ninguno};
    };
    const QByteArray jpeg = JpegLiso(64, 64);
    // APP2 segments of 64 KB (an ICC profile's), then one that brings them to n bytes in all.
    const auto metadatosJpeg = [&jpeg](std::int64_t n) {
        const int enteros = static_cast<int>(n / 65533);
        const ArchivoHostil resto = JpegConSegmentos("", jpeg, 0xE2, 1, static_cast<int>(n % 65533));
        return JpegConSegmentos("", resto.bytes, 0xE2, enteros, 65533);
    };
    // A PNG whose comment inflates to n bytes with its name ("Comment", a zero) and method.
    const auto ztxt = [](std::int64_t n) {
        return PngConTrozos(8, 8, {QByteArray("zTXtComment\0\0", 13) + ZlibCompacto(n - 9)});
    };
    const auto privados = [](int n) { return PngConTrozos(8, 8, std::vector<QByteArray>(n, QByteArray("prIv"))); };
    const auto textos = [](int n) { return PngConTrozos(8, 8, std::vector<QByteArray>(n, QByteArray("tEXtA\0b", 7))); };
    // An XMP packet, compressed, in an iTXt chunk (name, flag, method, language, translated name).
    const QByteArray itxt = QByteArray("iTXtXML:com.adobe.xmp\0\x01\0\0\0", 26) + ZlibCompacto(MAX_BYTES_METADATOS);
    const QByteArray iccp = QByteArray("iCCPICC\0\0", 9) + ZlibCompacto(MAX_BYTES_METADATOS);
    const QSize jpg(64, 64), png(8, 8), no;  // no: refused
    struct Caso {
        const char* nombre;
        ArchivoHostil archivo;
        QSize tamano;
    };
    const Caso casos[] = {
        {"64_escaneos.jpg", progresiva(CabeceraImagen::MAX_ESCANEOS_COMPONENTE_JPEG), jpg},
        {"65_escaneos.jpg", progresiva(CabeceraImagen::MAX_ESCANEOS_COMPONENTE_JPEG + 1), no},
        // Luma in 64 scans, each chroma component in 2: 66 in all, as a jpegtran script that
        // codes each coefficient of luma alone writes.
        {"66_escaneos_color.jpg", progresiva(CabeceraImagen::MAX_ESCANEOS_COMPONENTE_JPEG, 3), jpg},
        {"1000_segmentos.jpg", JpegConSegmentos("", jpeg, 0xE1, 1000, 8), jpg},
        {"1024_segmentos.jpg", JpegConSegmentos("", jpeg, 0xE1, CabeceraImagen::MAX_MARCAS_JPEG, 8), no},
        {"metadatos_16MiB.jpg", metadatosJpeg(MAX_BYTES_METADATOS), jpg},
        {"metadatos_16MiB_mas_1.jpg", metadatosJpeg(MAX_BYTES_METADATOS + 1), no},
        {"ztxt_16MiB.png", {"", ztxt(MAX_BYTES_METADATOS), {}}, png},
        {"ztxt_16MiB_mas_1.png", {"", ztxt(MAX_BYTES_METADATOS + 1), {}}, no},
        {"1000_textos.png", {"", textos(CabeceraImagen::MAX_TROZOS_METADATOS_PNG), {}}, png},
        {"1001_textos.png", {"", textos(CabeceraImagen::MAX_TROZOS_METADATOS_PNG + 1), {}}, no},
        // Private chunks, passed over by every decoder, up to the number of chunks in all
        // (with IHDR, IDAT and IEND).
        {"trozos_todos.png", {"", privados(CabeceraImagen::MAX_TROZOS_PNG - 3), {}}, png},
        {"trozos_uno_mas.png", {"", privados(CabeceraImagen::MAX_TROZOS_PNG - 2), {}}, no},
        {"itxt_16MiB_mas_22.png", {"", PngConTrozos(8, 8, {itxt}), {}}, no},
        {"iccp_16MiB_mas_5.png", {"", PngConTrozos(8, 8, {iccp}), {}}, no},
    };
    for (const Caso& c : casos) {
        const QString ruta = Ruta(c.nombre);
        ASSERT_TRUE(EscribirArchivo(ruta, c.archivo)) << c.nombre;
        const bool decodifica = c.tamano.isValid();
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        FalloImagen motivo = FalloImagen::Ninguno;
        EXPECT_EQ(ObtenerBytesRGBAEscalado(ruta, 8192, 4096, w, h, b, &motivo), decodifica) << c.nombre;
        EXPECT_EQ(motivo, decodifica ? FalloImagen::Ninguno : FalloImagen::Danada) << c.nombre;
        EXPECT_EQ(ExaminarImagen(ruta, 8192, 4096).Fallo, motivo) << c.nombre;
        EXPECT_EQ(ObtenerBytesRGBA(ruta, w, h, b), decodifica) << c.nombre;
        w = h = 0;
        EXPECT_EQ(TamanoImagen(ruta, w, h), decodifica) << c.nombre;
        EXPECT_EQ(QSize(w, h), decodifica ? c.tamano : QSize(0, 0)) << c.nombre;
    }
}

// ---- BMP rows and runs ----------------------------------------------------------------

// Fills and frees heap blocks of a byte, so that a decoder that leaves pixels unset would show it.
void EnsuciarMemoria(std::size_t bytes, std::uint8_t patron) {
    static volatile std::uintptr_t sumidero = 0;
    std::vector<std::unique_ptr<std::uint8_t[]>> bloques;
    for (int i = 0; i < 32; ++i) {
        bloques.emplace_back(new std::uint8_t[bytes]);
        std::memset(bloques.back().get(), patron, bytes);
        sumidero = sumidero + reinterpret_cast<std::uintptr_t>(bloques.back().get());
    }
}

// The RGBA bytes of pixel (x, y) of a decoded picture of ancho pixels a row.
std::vector<int> Pixel(const std::vector<std::uint8_t>& b, int ancho, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * ancho + x) * 4;
    return {b[i], b[i + 1], b[i + 2], b[i + 3]};
}

// A BMP whose rows run from the top (a negative height) is shown the right way up, at its size.
TEST_F(GDIPlus, UnBmpDesdeArribaSeVeDelDerecho) {
    QImage img = Lisa(400, 200, QColor(0, 200, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 400; ++x) img.setPixel(x, y, qRgb(255, 0, 0));
    const QString ruta = GuardarBytes("desde_arriba.bmp", apoyo_imagenes::BmpDesdeArriba(apoyo_imagenes::Escrita(img, "bmp")));
    int w = 0, h = 0;
    ASSERT_TRUE(TamanoImagen(ruta, w, h));
    EXPECT_EQ(QSize(w, h), QSize(400, 200));
    EXPECT_EQ(ExaminarImagen(ruta, 200, 100).Destino, QSize(200, 100));
    std::vector<std::uint8_t> b;
    ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, b)) << UltimoErrorGDIP.toStdString();
    ASSERT_EQ(QSize(w, h), QSize(400, 200));
    EXPECT_EQ(Pixel(b, w, 0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(b, w, 399, 19), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(b, w, 0, 20), (std::vector<int>{0, 200, 0, 255}));
    EXPECT_EQ(Pixel(b, w, 399, 199), (std::vector<int>{0, 200, 0, 255}));
    ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, 200, 100, w, h, b));
    ASSERT_EQ(QSize(w, h), QSize(200, 100));
    EXPECT_EQ(Pixel(b, w, 100, 2), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(b, w, 100, 90), (std::vector<int>{0, 200, 0, 255}));
}

// A run-length coded BMP (RLE8, RLE4) shows the colours its codes set, opaque, and transparent
// black wherever they set nothing: past the end of a row, over a jump, after the end of the
// picture (at once, too). Decoded in a process whose heap held other bytes just before, the
// unset pixels never show them.
TEST_F(GDIPlus, UnBmpPorRachasNoMuestraMemoriaQueElArchivoNoPuso) {
    std::vector<QRgb> paleta;
    for (int i = 0; i < 256; ++i) paleta.push_back(qRgb(i, 255 - i, 37));
    const auto color = [&paleta](int i) {
        return std::vector<int>{qRed(paleta[i]), qGreen(paleta[i]), qBlue(paleta[i]), 255};
    };
    const std::vector<int> nada{0, 0, 0, 0};
    // RLE8, rows from the bottom: 100 pixels of 10, end of line; 3 of their own (20, 21, 22,
    // padded to a word); a jump 50 right and 2 up; 5 of 30; the end of the picture.
    const QByteArray rle8("\x64\x0A\x00\x00"
                          "\x00\x03\x14\x15\x16\x00"
                          "\x00\x02\x32\x02"
                          "\x05\x1E"
                          "\x00\x01",
                          18);
    // RLE4: 7 pixels alternating 1 and 2; 5 of their own (3, 4, 5, 6, 7), in 3 bytes and a pad;
    // the end of the picture.
    const QByteArray rle4("\x07\x12\x00\x05\x34\x56\x70\x00\x00\x01", 10);
    const QByteArray fin("\x00\x01", 2);
    const std::vector<QRgb> paleta16(paleta.begin(), paleta.begin() + 16);
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        std::vector<std::pair<QPoint, int>> puestos;  // pixels the codes set, and their index
    };
    std::vector<std::pair<QPoint, int>> puestos8, puestos4;
    for (int x = 0; x < 100; ++x) puestos8.push_back({{x, 299}, 10});
    for (int x = 0; x < 3; ++x) puestos8.push_back({{x, 298}, 20 + x});
    for (int x = 53; x < 58; ++x) puestos8.push_back({{x, 296}, 30});
    for (int x = 0; x < 7; ++x) puestos4.push_back({{x, 299}, x % 2 == 0 ? 1 : 2});
    for (int x = 7; x < 12; ++x) puestos4.push_back({{x, 299}, x - 4});
    const Caso casos[] = {
        {"rle8.bmp", apoyo_imagenes::Bmp(300, 300, 8, 1, paleta, rle8), puestos8},
        {"rle8_fin_inmediato.bmp", apoyo_imagenes::Bmp(300, 300, 8, 1, paleta, fin), {}},
        {"rle4.bmp", apoyo_imagenes::Bmp(300, 300, 4, 2, paleta16, rle4), puestos4},
        {"rle4_fin_inmediato.bmp", apoyo_imagenes::Bmp(300, 300, 4, 2, paleta16, fin), {}},
    };
    for (const Caso& c : casos) {
        const QString ruta = GuardarBytes(c.nombre, c.bytes);
        EnsuciarMemoria(300 * 300 * 4, 0xA5);
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, b)) << c.nombre << ": " << UltimoErrorGDIP.toStdString();
        ASSERT_EQ(QSize(w, h), QSize(300, 300)) << c.nombre;
        std::vector<std::uint8_t> esperado(b.size(), 0);
        for (const auto& [p, indice] : c.puestos) {
            EXPECT_EQ(Pixel(b, w, p.x(), p.y()), color(indice)) << c.nombre << " at " << p.x() << "," << p.y();
            const std::vector<int> px = color(indice);
            std::copy(px.begin(), px.end(), esperado.begin() + (static_cast<std::size_t>(p.y()) * w + p.x()) * 4);
        }
        int sinPoner = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (Pixel(b, w, x, y) != Pixel(esperado, w, x, y) && ++sinPoner <= 3)
                    ADD_FAILURE() << c.nombre << ": pixel " << x << "," << y << " is not what the file set";
        EXPECT_EQ(sinPoner, 0) << c.nombre;
        EXPECT_EQ(Pixel(b, w, 150, 150), nada) << c.nombre;
    }
}

// ---- PNG, read row by row ------------------------------------------------------------------

// The RGBA bytes Qt's own PNG decoder gives for a file, and its picture scaled as it scales them.
std::vector<std::uint8_t> BytesDeQt(const QString& ruta, QSize escalada = {}) {
    QImageReader lector(ruta, "png");
    if (escalada.isValid()) lector.setScaledSize(escalada);
    return apoyo_imagenes::BytesRGBA(lector.read());
}

// Every kind of PNG, at its own size, gives the very bytes Qt's decoder gives once converted to
// RGBA, interlaced or not: map tiles of every kind look as they always have; an interlaced one
// scaled is the exact mean of each area of those bytes. Samples are random, 16-bit ones
// included, and a fifth of the pixels take the colour a tRNS chunk makes transparent.
TEST_F(GDIPlus, CadaClaseDePngASuTamanoDaLosBytesDeQt) {
    using apoyo_imagenes::EmpaquetarMuestras;
    constexpr std::uint32_t ancho = 37, alto = 7;
    std::mt19937 azar(2024);
    for (const apoyo_imagenes::ClasePng& c : apoyo_imagenes::ClasesDePng()) {
        const std::vector<std::uint32_t> muestras = apoyo_imagenes::MuestrasDe(c, ancho, alto, azar);
        const QString ruta = GuardarBytes(
            (std::string(c.nombre) + ".png").c_str(),
            apoyo_imagenes::PngDeFilas(ancho, alto, c.tipo, c.bits, EmpaquetarMuestras(muestras, c.bits, ancho * c.canales), c.trozos));
        std::vector<std::uint8_t> qt = BytesDeQt(ruta);
        ASSERT_EQ(qt.size(), std::size_t{ancho} * alto * 4) << c.nombre << ": Qt did not decode it";
        if (c.revueltaPorQt) qt = apoyo_imagenes::RgbaSinRevolver(muestras);
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, b)) << c.nombre << ": " << UltimoErrorGDIP.toStdString();
        EXPECT_EQ(QSize(w, h), QSize(ancho, alto)) << c.nombre;
        EXPECT_TRUE(b == qt) << c.nombre << ": first difference at " << PrimeraDiferencia(b, qt);
        // Interlaced, the same bytes; scaled, the exact mean of each area of those bytes, as a
        // PNG that is not interlaced is scaled.
        const QString entrelazada =
            GuardarBytes((std::string(c.nombre) + "_entrelazada.png").c_str(),
                         apoyo_imagenes::PngEntrelazada(ancho, alto, c.tipo, c.bits, c.canales, muestras, c.trozos));
        ASSERT_TRUE(ObtenerBytesRGBA(entrelazada, w, h, b)) << c.nombre << ": " << UltimoErrorGDIP.toStdString();
        EXPECT_TRUE(b == qt) << c.nombre << " interlaced: first difference at " << PrimeraDiferencia(b, qt);
        ASSERT_TRUE(ObtenerBytesRGBAEscalado(entrelazada, 20, 4, w, h, b)) << c.nombre;
        const std::vector<std::uint8_t> exacta = MediaExacta(qt, QSize(ancho, alto), QSize(w, h));
        EXPECT_TRUE(b == exacta) << c.nombre << " interlaced, scaled: first difference at " << PrimeraDiferencia(b, exacta);
    }
}

// Files of the kinds the program meets, with an Earth-like picture in them.
QByteArray PngDeTerreno(const char* clase, int ancho, int alto) {
    using namespace apoyo_imagenes;
    const std::string c = clase;
    const QImage tierra = TerrenoReal(ancho, alto, c == "rgba_8" || c == "rgba_16" || c == "gris_alfa_8" || c == "paleta_alfa");
    if (c == "rgb_8" || c == "rgba_8") return Escrita(tierra, "png");
    if (c == "rgb_16") return Escrita(tierra.convertToFormat(QImage::Format_RGBX64), "png");
    if (c == "rgba_16") return Escrita(tierra.convertToFormat(QImage::Format_RGBA64), "png");
    if (c == "gris_8") return Escrita(tierra.convertToFormat(QImage::Format_Grayscale8), "png");
    if (c == "gris_16") return Escrita(tierra.convertToFormat(QImage::Format_Grayscale16), "png");
    if (c == "paleta" || c == "paleta_alfa") return Escrita(tierra.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither), "png");
    // Grey with alpha, and 2-bit grey, which Qt's encoder does not write.
    std::vector<std::uint32_t> muestras;
    for (int y = 0; y < alto; ++y)
        for (int x = 0; x < ancho; ++x) {
            const QRgb p = tierra.pixel(x, y);
            if (c == "gris_alfa_8") {
                muestras.push_back(static_cast<std::uint32_t>(qGray(p)));
                muestras.push_back(static_cast<std::uint32_t>(qAlpha(p)));
            } else {
                muestras.push_back(static_cast<std::uint32_t>(qGray(p)) >> 6);
            }
        }
    if (c == "gris_alfa_8") return PngDeFilas(ancho, alto, 4, 8, EmpaquetarMuestras(muestras, 8, ancho * 2));
    return PngDeFilas(ancho, alto, 0, 2, EmpaquetarMuestras(muestras, 2, ancho));
}

// Scaled, every kind is the exact mean of each output pixel's area over the picture the file
// holds (as decoded at its own size): by whole steps, by fractions, along one side, odd sizes.
TEST_F(GDIPlus, UnPngReducidoEsLaMediaExactaDeCadaArea) {
    struct Medidas {
        QSize origen, maximo;
    };
    const Medidas medidas[] = {{{400, 200}, {200, 100}}, {{250, 125}, {102, 102}}, {{300, 150}, {100, 100}},
                               {{37, 23}, {10, 10}},     {{300, 1}, {150, 150}},   {{1, 300}, {150, 150}},
                               {{61, 300}, {61, 130}}};
    for (const char* clase : {"rgb_8", "rgba_8", "rgb_16", "rgba_16", "gris_8", "gris_16", "gris_alfa_8", "gris_2", "paleta",
                              "paleta_alfa"}) {
        for (const Medidas& m : medidas) {
            const std::string nombre = std::string(clase) + "_" + std::to_string(m.origen.width()) + "x" + std::to_string(m.origen.height());
            const QString ruta = GuardarBytes((nombre + ".png").c_str(), PngDeTerreno(clase, m.origen.width(), m.origen.height()));
            int w = 0, h = 0;
            std::vector<std::uint8_t> entera, reducida;
            ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, entera)) << nombre;
            ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, m.maximo.width(), m.maximo.height(), w, h, reducida)) << nombre;
            const QSize destino = TamanoEscalado(m.origen.width(), m.origen.height(), m.maximo.width(), m.maximo.height());
            ASSERT_EQ(QSize(w, h), destino) << nombre;
            const std::vector<std::uint8_t> exacta = MediaExacta(entera, m.origen, destino);
            EXPECT_TRUE(reducida == exacta) << nombre << ": first difference at " << PrimeraDiferencia(reducida, exacta);
        }
    }
}

// A transparent pixel's colour is not seen: halving stripes of opaque red and wholly transparent
// green gives red at half alpha, not a brownish mix.
TEST_F(GDIPlus, LoTransparenteNoTineAlReducir) {
    QImage img(64, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) img.setPixel(x, y, x % 2 == 0 ? qRgba(255, 0, 0, 255) : qRgba(0, 255, 0, 0));
    const QString ruta = Guardar(img, "rayas.png", "PNG");
    int w = 0, h = 0;
    std::vector<std::uint8_t> b;
    ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, 32, 32, w, h, b));
    ASSERT_EQ(QSize(w, h), QSize(32, 16));
    for (std::size_t i = 0; i < b.size(); i += 4)
        ASSERT_EQ((std::vector<int>{b[i], b[i + 1], b[i + 2], b[i + 3]}), (std::vector<int>{255, 0, 0, 128})) << "pixel " << i / 4;
}

// What a picture shows (colours times alpha, and alpha) within one level on average, channel by
// channel, of what the program showed before; each mean recorded as a property of the test.
void EsperarQueSeVeComoAntes(const std::vector<std::uint8_t>& b, const std::vector<std::uint8_t>& antes,
                             const std::string& nombre) {
    ASSERT_EQ(antes.size(), b.size()) << nombre;
    double diferencia[4] = {};
    for (std::size_t i = 0; i < b.size(); i += 4) {
        for (int k = 0; k < 3; ++k) diferencia[k] += std::abs(b[i + k] * b[i + 3] - antes[i + k] * antes[i + 3]) / 255.0;
        diferencia[3] += std::abs(b[i + 3] - antes[i + 3]);
    }
    for (int k = 0; k < 4; ++k) {
        const double media = diferencia[k] / (b.size() / 4);
        EXPECT_LT(media, 1.0) << nombre << " channel " << k;
        ::testing::Test::RecordProperty(nombre + "_" + "RGBA"[k], std::to_string(media));
    }
}

// The Earth images and panoramas that loaded before look the same: the same size, and within
// one level on average, channel by channel, of what Qt's decoder gave them (what a picture shows:
// colours times alpha, and alpha). Qt's scaled reading truncates twice (rows, then columns), so
// it is darker than the exact mean by up to a level; that is all of the difference.
TEST_F(GDIPlus, UnPngReducidoSeVeComoAntes) {
    struct Caso {
        const char* clase;
        QSize origen, maximo;
    };
    // The globe's halving (16384 x 8192 into 8192 x 4096) and the viewer's 10000 x 5000 into
    // 4096 x 2048, at a smaller scale (grey at least 1024 wide, where Qt scaled it as it does the
    // program's sizes). Qt scaled a palette image by sampling, not by area, at other steps than
    // halving, and a 16-bit RGBA one without weighing its alpha (colours and alpha both wrong):
    // those were not alike.
    const Caso casos[] = {{"rgb_8", {1024, 512}, {512, 256}},  {"rgb_8", {1250, 625}, {512, 256}},
                          {"rgba_8", {1024, 512}, {512, 256}}, {"rgba_8", {1250, 625}, {512, 256}},
                          {"gris_8", {2048, 1024}, {1024, 512}}, {"gris_8", {2500, 1250}, {1024, 512}},
                          {"rgb_16", {1024, 512}, {512, 256}}, {"rgb_16", {1250, 625}, {512, 256}},
                          {"gris_16", {1250, 625}, {512, 256}}, {"gris_alfa_8", {1250, 625}, {512, 256}},
                          {"paleta", {1024, 512}, {512, 256}}};
    for (const Caso& c : casos) {
        const std::string nombre = std::string(c.clase) + "_" + std::to_string(c.origen.width());
        const QString ruta = GuardarBytes((nombre + ".png").c_str(), PngDeTerreno(c.clase, c.origen.width(), c.origen.height()));
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, c.maximo.width(), c.maximo.height(), w, h, b)) << nombre;
        ASSERT_EQ(QSize(w, h), TamanoEscalado(c.origen.width(), c.origen.height(), c.maximo.width(), c.maximo.height()));
        const std::vector<std::uint8_t> antes = BytesDeQt(ruta, QSize(w, h));
        EsperarQueSeVeComoAntes(b, antes, nombre);
    }
}

// A damaged PNG is refused whole, as damaged, with libpng's reason: nothing of it is returned and
// the caller's variables stay as they were; libpng writes nothing to the terminal, for these
// nor for a file it only warns about.
TEST_F(GDIPlus, UnPngDanadoSeRechazaEntero) {
    using namespace apoyo_imagenes;
    constexpr std::uint32_t ancho = 64, alto = 32;
    const PngsDanados pngs = PngsDanadosDe(ancho, alto, 7);
    std::fflush(stderr);
    const int stderrPrevio = dup(STDERR_FILENO);
    std::FILE* captura = std::tmpfile();
    ASSERT_NE(captura, nullptr);
    dup2(fileno(captura), STDERR_FILENO);
    for (const auto& [nombre, bytes] : pngs.danados) {
        const QString ruta = GuardarBytes(nombre, bytes);
        for (const QSize maximo : {QSize(ancho, alto), QSize(ancho / 2, alto / 2)})
            EsperarRechazo(ruta, maximo, FalloImagen::Danada, nombre);
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        EXPECT_FALSE(ObtenerBytesRGBA(ruta, w, h, b)) << nombre;
    }
    // Readable: a text chunk whose CRC is wrong is passed over (libpng warns of it); the read ends
    // with the last row, so the CRC of the chunk that holds it and IEND's are never read.
    QByteArray textoMalo = PngDeFilas(ancho, alto, 2, 8, pngs.filas, {QByteArray("tEXtTitle\0Tierra", 16)});
    const qsizetype texto = textoMalo.indexOf("tEXt") + 4 + 12;
    textoMalo[texto] = static_cast<char>(textoMalo[texto] ^ 1);
    std::vector<std::uint8_t> rgba;
    for (qsizetype i = 0; i < pngs.filas.size(); i += 3)
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(pngs.filas[i]), static_cast<std::uint8_t>(pngs.filas[i + 1]),
                                 static_cast<std::uint8_t>(pngs.filas[i + 2]), 255});
    std::vector<std::pair<const char*, QByteArray>> legibles = pngs.trasLaUltimaFila;
    legibles.emplace_back("texto_malo.png", textoMalo);
    for (const auto& [nombre, bytes] : legibles) {
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        EXPECT_TRUE(ObtenerBytesRGBA(GuardarBytes(nombre, bytes), w, h, b)) << nombre;
        EXPECT_EQ(b, rgba) << nombre;
    }
    std::fflush(stderr);
    dup2(stderrPrevio, STDERR_FILENO);
    close(stderrPrevio);
    std::fseek(captura, 0, SEEK_END);
    EXPECT_EQ(std::ftell(captura), 0) << "something was written to the terminal";
    std::fclose(captura);
}

// ---- drawing a buffer -----------------------------------------------------------------

// ---- arithmetic-coded JPEGs, the pixel ceiling, TIFF structure, the end of a PNG --------

// The RGBA bytes Qt's reader gives for a file of the format, at its own size or at escalada.
std::vector<std::uint8_t> BytesDeQtComo(const QString& ruta, const char* formato, QSize escalada = {}) {
    QImageReader lector(ruta, formato);
    if (escalada.isValid()) lector.setScaledSize(escalada);
    return apoyo_imagenes::BytesRGBA(lector.read());
}

// Arithmetic-coded JPEGs (sequential, progressive, with restart markers; a flat picture whose
// coded data is 8 bytes for 32,768 blocks) load where Qt's decoder reads them, with its pixels,
// at their own size and reduced; the limits of Huffman-coded ones hold for them.
TEST_F(GDIPlus, UnJpegAritmeticoSeLeeConLosPixelesDeQt) {
    using namespace apoyo_imagenes;
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        QSize tamano, reducida;
    };
    const Caso casos[] = {
        {"aritmetica.jpg", JpegAritmetica(), {24, 16}, {12, 8}},
        {"aritmetica_progresiva.jpg", JpegAritmeticaProgresiva(), {24, 16}, {12, 8}},
        {"aritmetica_gris_reinicios.jpg", JpegAritmeticaGrisReinicios(), {24, 16}, {6, 4}},
        {"aritmetica_lisa.jpg", JpegAritmeticaLisa(), {2048, 1024}, {512, 256}},
    };
    for (const Caso& c : casos) {
        const QString ruta = GuardarBytes(c.nombre, c.bytes);
        const std::vector<std::uint8_t> qt = BytesDeQtComo(ruta, "jpeg");
        if (qt.empty()) GTEST_SKIP() << "this system's JPEG decoder does not read arithmetic-coded files";
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, b)) << c.nombre << ": " << UltimoErrorGDIP.toStdString();
        EXPECT_EQ(QSize(w, h), c.tamano) << c.nombre;
        EXPECT_TRUE(b == qt) << c.nombre << ": first difference at " << PrimeraDiferencia(b, qt);
        ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, c.reducida.width(), c.reducida.height(), w, h, b)) << c.nombre;
        const std::vector<std::uint8_t> reducida = BytesDeQtComo(ruta, "jpeg", c.reducida);
        EXPECT_TRUE(b == reducida) << c.nombre << " reduced: first difference at " << PrimeraDiferencia(b, reducida);
        ASSERT_TRUE(TamanoImagen(ruta, w, h)) << c.nombre;
        EXPECT_EQ(QSize(w, h), c.tamano) << c.nombre;
    }
    // Cut before its end marker: damaged. Its frame claiming 65500 x 65500: too large, though
    // arithmetic codes have no floor on the data a size needs.
    const QByteArray entera = JpegAritmetica();
    EsperarRechazo(GuardarBytes("aritmetica_cortada.jpg", entera.left(entera.size() - 2)), {8192, 4096},
                   FalloImagen::Danada, "aritmetica_cortada.jpg");
    QByteArray enorme = JpegAritmeticaLisa();
    const qsizetype sof = enorme.indexOf(QByteArray("\xFF\xC9", 2));
    ASSERT_GT(sof, 0);
    enorme.replace(sof + 5, 4, QByteArray::fromHex("ffdcffdc"));
    const QString rutaEnorme = GuardarBytes("aritmetica_65500.jpg", enorme);
    EsperarRechazo(rutaEnorme, {8192, 4096}, FalloImagen::Tamano, "aritmetica_65500.jpg");
    EXPECT_EQ(ExaminarImagen(rutaEnorme, 8192, 4096).Tamano, QSize(65500, 65500));
}

// CabeceraImagen::MAX_PIXELES holds for every format, read from the header before anything
// after it: a file at it passes to the memory budget (a PNG read row by row fits it), one a row
// past it is refused as too large by every entry point, and TamanoImagen tells its size as for
// any file too large. A PNG past it is refused before its chunks are walked: with more of them
// than MAX_TROZOS_PNG it is still too large, not damaged.
TEST_F(GDIPlus, ElTechoDePixelesSeLeeEnLaCabecera) {
    using namespace apoyo_imagenes;
    constexpr std::uint32_t lado = 32768;  // lado x lado is MAX_PIXELES
    static_assert(std::int64_t{lado} * lado == CabeceraImagen::MAX_PIXELES);
    // A 1-bit grey PNG whose IDAT chunk holds n bytes (a hole: only the structure is read).
    const auto unBit = [](std::uint32_t ancho, std::uint32_t alto, std::uint32_t n, int trozosAntes = 0) {
        QByteArray png = InicioPng(ancho, alto, 0, 1);
        for (int i = 0; i < trozosAntes; ++i) AnadirTrozoPng(png, QByteArray("prIv"));
        Anadir32(png, n);
        png.append("IDAT");
        const qsizetype hueco = png.size();
        Anadir32(png, 0);
        AnadirTrozoPng(png, QByteArray("IEND"));
        return ArchivoHostil{"", png, FalloImagen::Ninguno, {{hueco, n}}};
    };
    const std::uint32_t datosLado = (lado / 8 + 1) * lado / 1000;  // over the rows / 1032
    EXPECT_EQ(ExaminarImagen([&] {
                  const QString ruta = Ruta("gris1_techo.png");
                  EXPECT_TRUE(EscribirArchivo(ruta, unBit(lado, lado, datosLado)));
                  return ruta;
              }(),
                             8192, 4096)
                  .Destino,
              QSize(4096, 4096));
    OpcionesJpeg color;
    color.componentes = 3;
    ArchivoHostil rle{"", Bmp(lado, lado + 1, 8, 1, {qRgb(0, 0, 0)}, QByteArray("\0\1", 2)), FalloImagen::Tamano};
    OpcionesTiff tiras;
    tiras.filasTira = 1;
    tiras.posicionesFuera = true;
    struct Caso {
        const char* nombre;
        ArchivoHostil archivo;
        QSize declarado;
    };
    const Caso casos[] = {
        {"png_techo_mas_una_fila.png", unBit(lado, lado + 1, datosLado), {lado, lado + 1}},
        {"png_techo_trozos.png", unBit(lado * 2, lado, 2 * datosLado, CabeceraImagen::MAX_TROZOS_PNG), {lado * 2, lado}},
        {"jpeg_techo_mas_una_fila.jpg", {"", JpegLiso(lado, lado + 1, color), FalloImagen::Tamano}, {lado, lado + 1}},
        {"bmp_techo_mas_una_fila.bmp", rle, {lado, lado + 1}},
        {"gif_techo_mas_una_fila.gif", {"", GifLiso(4, 4, qRgb(1, 2, 3), QSize(lado, lado + 1)), FalloImagen::Tamano},
         {lado, lado + 1}},
        {"tiff_techo_mas_una_fila.tif", {"", TiffGris(lado, lado + 1, tiras), FalloImagen::Tamano}, {lado, lado + 1}},
    };
    for (const Caso& c : casos) {
        const QString ruta = Ruta(c.nombre);
        ASSERT_TRUE(EscribirArchivo(ruta, c.archivo)) << c.nombre;
        for (const QSize maximo : {QSize(4096, 2048), QSize(8192, 4096)}) {
            EsperarRechazo(ruta, maximo, FalloImagen::Tamano, c.nombre);
            const ExamenImagen e = ExaminarImagen(ruta, maximo.width(), maximo.height());
            EXPECT_EQ(e.Fallo, FalloImagen::Tamano) << c.nombre;
            EXPECT_EQ(e.Tamano, c.declarado) << c.nombre;
            EXPECT_FALSE(e.Destino.isValid()) << c.nombre;
        }
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        EXPECT_FALSE(ObtenerBytesRGBA(ruta, w, h, b)) << c.nombre;
        ASSERT_TRUE(TamanoImagen(ruta, w, h)) << c.nombre;
        EXPECT_EQ(QSize(w, h), c.declarado) << c.nombre;
    }
}

// A TIFF's structure is read before its decoder sees it, classic or BigTIFF, in either byte
// order: strips or tiles up to CabeceraImagen::MAX_TROZOS_TIFF and directories up to
// MAX_DIRECTORIOS_TIFF pass, one more is refused as damaged; so is a directory chain that loops,
// a first directory past the end of the file, and strip offsets past it.
TEST_F(GDIPlus, UnTiffSeExaminaAntesDeDecodificar) {
    using namespace apoyo_imagenes;
    const auto maxTrozos = static_cast<std::uint32_t>(CabeceraImagen::MAX_TROZOS_TIFF);
    struct Caso {
        const char* nombre;
        std::uint32_t ancho, alto;
        OpcionesTiff o;
        bool pasa;
        bool decodificar = false;  // decoded whole, not only examined
    };
    const auto con = [](auto cambio) {
        OpcionesTiff o;
        cambio(o);
        return o;
    };
    const Caso casos[] = {
        {"ocho", 8, 8, {}, true, true},
        {"tiras_todas", 1, maxTrozos, con([](OpcionesTiff& o) { o.filasTira = 1; }), true},
        {"tiras_una_mas", 1, maxTrozos + 1, con([](OpcionesTiff& o) { o.filasTira = 1; }), false},
        {"mosaicos_todos", 16, 16 * maxTrozos, con([](OpcionesTiff& o) { o.ladoMosaico = 16; }), true},
        {"mosaicos_uno_mas", 16, 16 * (maxTrozos + 1), con([](OpcionesTiff& o) { o.ladoMosaico = 16; }), false},
        {"directorios_todos", 8, 8, con([](OpcionesTiff& o) { o.directorios = CabeceraImagen::MAX_DIRECTORIOS_TIFF; }),
         true, true},
        {"directorios_uno_mas", 8, 8,
         con([](OpcionesTiff& o) { o.directorios = CabeceraImagen::MAX_DIRECTORIOS_TIFF + 1; }), false},
        {"bucle", 8, 8, con([](OpcionesTiff& o) { o.directorios = 2, o.bucle = true; }), false},
        {"directorio_fuera", 8, 8, con([](OpcionesTiff& o) { o.directorioFuera = true; }), false},
        {"posiciones_fuera", 8, 64, con([](OpcionesTiff& o) { o.filasTira = 8, o.posicionesFuera = true; }), false},
    };
    for (const bool grande : {false, true}) {
        for (const bool motorola : {false, true}) {
            for (Caso c : casos) {
                c.o.grande = grande;
                c.o.motorola = motorola;
                const std::string nombre =
                    std::string(c.nombre) + (grande ? "_bigtiff" : "") + (motorola ? "_mm" : "_ii") + ".tif";
                const QString ruta = GuardarBytes(nombre.c_str(), TiffGris(c.ancho, c.alto, c.o));
                const ExamenImagen e = ExaminarImagen(ruta, 8192, 4096);
                EXPECT_EQ(e.Fallo, c.pasa ? FalloImagen::Ninguno : FalloImagen::Danada) << nombre;
                if (!c.pasa) EsperarRechazo(ruta, {8192, 4096}, FalloImagen::Danada, nombre.c_str());
                if (!c.decodificar) continue;
                int w = 0, h = 0;
                std::vector<std::uint8_t> b;
                ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, b)) << nombre << ": " << UltimoErrorGDIP.toStdString();
                EXPECT_EQ(QSize(w, h), QSize(c.ancho, c.alto)) << nombre;
                std::vector<std::uint8_t> negro;
                for (int i = 0; i < w * h; ++i) negro.insert(negro.end(), {0, 0, 0, 255});
                EXPECT_TRUE(b == negro) << nombre;
            }
        }
    }
}

// A PNG ends with its last row: a zlib stream that goes on after it (64 MB of zeros here) is
// not inflated, and the picture is the rows', interlaced or not, at its own size or reduced.
TEST_F(GDIPlus, UnPngTerminaEnSuUltimaFila) {
    using apoyo_imagenes::PngNegro;
    for (const bool entrelazada : {false, true}) {
        for (const int tipo : {2, 3}) {
            const std::string nombre = std::string("cola_") + (tipo == 2 ? "rgb" : "paleta") +
                                       (entrelazada ? "_entrelazada" : "") + ".png";
            const QString ruta = GuardarBytes(nombre.c_str(), PngNegro(100, 100, tipo, 8, entrelazada, 64u << 20));
            for (const QSize maximo : {QSize(100, 100), QSize(50, 50)}) {
                int w = 0, h = 0;
                std::vector<std::uint8_t> b;
                ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, maximo.width(), maximo.height(), w, h, b))
                    << nombre << ": " << UltimoErrorGDIP.toStdString();
                EXPECT_EQ(QSize(w, h), maximo) << nombre;
                std::vector<std::uint8_t> negro;
                for (int i = 0; i < w * h; ++i) negro.insert(negro.end(), {0, 0, 0, 255});
                EXPECT_TRUE(b == negro) << nombre << ": first difference at " << PrimeraDiferencia(b, negro);
            }
        }
    }
}

TEST_F(GDIPlus, BufferIsDrawnTopLeftAndCompositedByAlpha) {
    PictureBox pic;
    pic.resize(10, 6);
    pic.SetBackColor(ColorRGB(255, 255, 255));
    // 3 × 2: opaque red, transparent, half blue / opaque green, opaque black, opaque blue.
    const std::vector<std::uint32_t> px{0xFFFF0000u, 0x00000000u, 0x800000FFu,
                                        0xFF00FF00u, 0xFF000000u, 0xFF0000FFu};
    ASSERT_TRUE(DibujarRGBAEnHDC(pic, 3, 2, px));
    const QImage& img = pic.Imagen();
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(img.pixel(1, 0)), QColor(255, 255, 255));
    const QColor mezcla(img.pixel(2, 0));
    EXPECT_NEAR(mezcla.red(), 127, 2);
    EXPECT_EQ(mezcla.blue(), 255);
    EXPECT_EQ(QColor(img.pixel(0, 1)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(img.pixel(1, 1)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(img.pixel(2, 1)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(img.pixel(3, 0)), QColor(255, 255, 255));  // nothing beyond the buffer
    EXPECT_EQ(QColor(img.pixel(0, 2)), QColor(255, 255, 255));
}

TEST_F(GDIPlus, BadBufferSizesDrawNothing) {
    PictureBox pic;
    pic.resize(4, 4);
    pic.SetBackColor(ColorRGB(255, 255, 255));
    const std::vector<std::uint32_t> px(4, 0xFF000000u);
    EXPECT_FALSE(DibujarRGBAEnHDC(pic, 0, 2, px));
    EXPECT_FALSE(DibujarRGBAEnHDC(pic, 2, -1, px));
    EXPECT_FALSE(DibujarRGBAEnHDC(pic, 3, 2, px));  // the buffer is shorter than 3 × 2
    EXPECT_EQ(QColor(pic.Imagen().pixel(0, 0)), QColor(255, 255, 255));
}

// ---- BMP, read row by row ------------------------------------------------------------------

// The RGBA bytes Qt's own BMP decoder gives for a file, and, given a size, its picture scaled
// as the program scaled BMPs before it read them itself (smoothly, after decoding).
std::vector<std::uint8_t> BytesDeQtBmp(const QString& ruta, QSize escalada = {}) {
    QImage img = QImageReader(ruta, "bmp").read();
    if (escalada.isValid()) img = img.scaled(escalada, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return apoyo_imagenes::BytesRGBA(img);
}

// A BMP of every kind, its rows random bytes.
struct ClaseBmp {
    const char* nombre;
    int bits, compresion;
    int colores;  // palette entries (at most 256)
    apoyo_imagenes::OpcionesBmp opciones;
};

// filas (when given) receives the rows as the file stores them.
QByteArray BmpAlAzar(const ClaseBmp& c, int ancho, int alto, std::mt19937& azar, QByteArray* filas = nullptr) {
    std::vector<QRgb> paleta;
    for (int i = 0; i < c.colores; ++i) paleta.push_back(qRgb(i * 37 & 255, 255 - (i * 11 & 255), i * 101 & 255));
    const int fila = (ancho * c.bits + 31) / 32 * 4;
    QByteArray pixeles;
    for (int i = 0; i < fila * std::abs(alto); ++i) pixeles.append(static_cast<char>(azar()));
    if (filas != nullptr) *filas = pixeles;
    return apoyo_imagenes::BmpCon(ancho, alto, c.bits, c.compresion, paleta, pixeles, c.opciones);
}

// The 8-bit level of the field mascara selects in a pixel value v, written out bit by bit: the
// field's bits, highest first, repeated after themselves, the first 8 of them (5 bits: 31 is 255,
// 16 is 132; 10 bits: the top 8).
int NivelDeCampo(std::uint32_t v, std::uint32_t mascara) {
    std::vector<int> bits;
    for (int b = 31; b >= 0; --b)
        if ((mascara >> b & 1u) != 0) bits.push_back(static_cast<int>(v >> b & 1u));
    int nivel = 0;
    for (std::size_t i = 0; i < 8 && !bits.empty(); ++i) nivel = nivel * 2 + bits[i % bits.size()];
    return nivel;
}

// Whether Qt's BMP decoder gives a field its full range: one of 8 bits in a row. It shifts a
// narrower one up (5 bits: 31 is 248) and scales one with gaps by 256 over its largest value.
bool QtDaElRangoEntero(std::uint32_t mascara) {
    return std::popcount(mascara) == 8 && std::has_single_bit((mascara >> std::countr_zero(mascara)) + 1);
}

// The bytes Qt's decoder gives a bit-field BMP (rows filas as the file stores them, bits a
// pixel, alto negative for rows from the top), each field it does not give its full range as
// the program's reader gives it: the field's level (NivelDeCampo). mascaras: red, green, blue,
// and alpha (0 where the alpha does not come from a field).
std::vector<std::uint8_t> ConCamposAmpliados(std::vector<std::uint8_t> qt, const QByteArray& filas, int ancho, int alto,
                                             int bits, const std::array<std::uint32_t, 4>& mascaras) {
    const int bytesFila = (ancho * bits + 31) / 32 * 4, filasTotal = std::abs(alto);
    for (int y = 0; y < filasTotal; ++y) {
        const int enArchivo = alto < 0 ? y : filasTotal - 1 - y;
        for (int x = 0; x < ancho; ++x) {
            std::uint32_t v = 0;
            for (int k = bits / 8 - 1; k >= 0; --k)
                v = v << 8 | static_cast<std::uint8_t>(filas[enArchivo * bytesFila + x * (bits / 8) + k]);
            for (std::size_t canal = 0; canal < 4; ++canal)
                if (mascaras[canal] != 0 && !QtDaElRangoEntero(mascaras[canal]))
                    qt[(static_cast<std::size_t>(y) * ancho + x) * 4 + canal] =
                        static_cast<std::uint8_t>(NivelDeCampo(v, mascaras[canal]));
        }
    }
    return qt;
}

// The masks the reader takes a kind's fields from, for ConCamposAmpliados: bit fields' own
// (alpha where the header holds its mask), 5-5-5 for 16 bits uncompressed; none (8-bit fields,
// or palettes) otherwise.
std::array<std::uint32_t, 4> MascarasDe(int bits, int compresion, const apoyo_imagenes::OpcionesBmp& o) {
    std::array<std::uint32_t, 4> m{};
    if (compresion == 0 && bits == 16) return {0x7C00, 0x03E0, 0x001F, 0};
    if (compresion != 3 && compresion != 6) return m;
    for (std::size_t i = 0; i < std::min<std::size_t>(4, o.mascaras.size()); ++i) m[i] = o.mascaras[i];
    return m;
}

// The kinds Qt's decoder reads: every depth, the old core header, OS/2's, the fourth and fifth
// versions, bit fields of 16 and 32 bits with and without alpha, palettes shorter than the depth
// holds (indices past them), rows both ways.
std::vector<ClaseBmp> ClasesBmp() {
    using apoyo_imagenes::OpcionesBmp;
    const std::vector<std::uint32_t> rgb565{0xF800, 0x07E0, 0x001F}, argb1555{0x7C00, 0x03E0, 0x001F, 0x8000},
        argb4444{0x0F00, 0x00F0, 0x000F, 0xF000}, rgb32{0xFF0000, 0xFF00, 0xFF}, argb32{0xFF0000, 0xFF00, 0xFF, 0xFF000000u},
        alfa4{0xFF0000, 0xFF00, 0xFF, 0xF0000000u}, raras{0x5000, 0x0F0F, 0x00F0}, sinAzul{0xFF0000, 0xFF00, 0};
    return {
        {"bmp_1", 1, 0, 2, {}},
        {"bmp_1_una_entrada", 1, 0, 1, {}},
        {"bmp_4", 4, 0, 16, {}},
        {"bmp_4_corta", 4, 0, 5, {}},
        {"bmp_8", 8, 0, 256, {}},
        {"bmp_8_corta", 8, 0, 40, {}},
        {"bmp_16_555", 16, 0, 0, {}},
        {"bmp_24", 24, 0, 0, {}},
        {"bmp_32", 32, 0, 0, {}},
        {"bmp_16_565", 16, 3, 0, {40, rgb565}},
        {"bmp_16_mascaras_raras", 16, 3, 0, {40, raras}},
        {"bmp_32_campos", 32, 3, 0, {40, rgb32}},
        {"bmp_32_sin_azul", 32, 3, 0, {40, sinAzul}},
        {"bmp_v4_16_4444", 16, 3, 0, {108, argb4444}},
        {"bmp_v5_16_1555", 16, 3, 0, {124, argb1555}},
        {"bmp_v4_24", 24, 0, 0, {108, argb32}},
        {"bmp_v4_32_alfa", 32, 0, 0, {108, argb32}},
        {"bmp_v4_32_alfa_de_4_bits", 32, 0, 0, {108, alfa4}},
        {"bmp_v5_32_campos_alfa", 32, 3, 0, {124, argb32}},
        {"bmp_v5_32_campos_alfa_de_4_bits", 32, 3, 0, {124, alfa4}},
        {"bmp_v5_8", 8, 0, 256, {124, {}}},
        {"bmp_os2_64_8", 8, 0, 256, {64, {}}},
        {"bmp_os2_64_24", 24, 0, 0, {64, {}}},
        {"bmp_nucleo_1", 1, 0, 2, {12, {}}},
        {"bmp_nucleo_4", 4, 0, 16, {12, {}}},
        {"bmp_nucleo_8", 8, 0, 256, {12, {}}},
        {"bmp_nucleo_24", 24, 0, 0, {12, {}}},
        {"bmp_1_paleta_de_256", 1, 0, 256, {}},
    };
}

// Every kind of BMP Qt's decoder reads gives, at its own size, the very bytes Qt's decoder
// gives once converted to RGBA, rows from the bottom or from the top, odd widths (padded rows),
// but for the fields of fewer than 8 bits (16-bit pixels, a 4-bit alpha) or with gaps, which
// have their full range here (UnBmpDeCamposEstrechosLlegaAlBlanco).
TEST_F(GDIPlus, CadaClaseDeBmpASuTamanoDaLosBytesDeQt) {
    std::mt19937 azar(43);
    for (const ClaseBmp& c : ClasesBmp()) {
        for (const int alto : {7, -7}) {
            // The old header's sides are unsigned here (as the structure check reads them).
            if (alto < 0 && c.opciones.cabecera == 12) continue;
            const std::string nombre = std::string(c.nombre) + (alto < 0 ? "_desde_arriba" : "");
            QByteArray filas;
            const QString ruta = GuardarBytes((nombre + ".bmp").c_str(), BmpAlAzar(c, 37, alto, azar, &filas));
            const std::vector<std::uint8_t> qt = BytesDeQtBmp(ruta);
            ASSERT_EQ(qt.size(), std::size_t{37} * 7 * 4) << nombre << ": Qt did not decode it";
            const std::vector<std::uint8_t> esperado =
                ConCamposAmpliados(qt, filas, 37, alto, c.bits, MascarasDe(c.bits, c.compresion, c.opciones));
            int w = 0, h = 0;
            std::vector<std::uint8_t> b;
            ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, b)) << nombre << ": " << UltimoErrorGDIP.toStdString();
            EXPECT_EQ(QSize(w, h), QSize(37, 7)) << nombre;
            EXPECT_TRUE(b == esperado) << nombre << ": first difference at " << PrimeraDiferencia(b, esperado);
        }
    }
}

// Bit fields wider than 8 bits (10-bit colour, 2-10-10-10) give their top 8 bits. Qt's decoder
// scales such a field by 256 / 1024, which is 0: it showed a black picture.
TEST_F(GDIPlus, UnBmpDeCamposDe10BitsSeVe) {
    const std::vector<std::uint32_t> valores{0x3FFFFFFFu, 0x20080200u, 0x0u, 0x12345678u, 0xC00FFC00u};
    QByteArray fila;
    for (const std::uint32_t v : valores)
        for (int k = 0; k < 4; ++k) fila.append(static_cast<char>(v >> (8 * k)));
    const QString ruta = GuardarBytes(
        "campos_10.bmp", apoyo_imagenes::BmpCon(5, 1, 32, 3, {}, fila, {40, {0x3FF00000u, 0x000FFC00u, 0x000003FFu}}));
    int w = 0, h = 0;
    std::vector<std::uint8_t> b;
    ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, b)) << UltimoErrorGDIP.toStdString();
    ASSERT_EQ(QSize(w, h), QSize(5, 1));
    for (int x = 0; x < 5; ++x) {
        const std::uint32_t v = valores[static_cast<std::size_t>(x)];
        EXPECT_EQ(Pixel(b, w, x, 0), (std::vector<int>{static_cast<int>(v >> 22 & 255), static_cast<int>(v >> 12 & 255),
                                                       static_cast<int>(v >> 2 & 255), 255}))
            << "pixel " << x;
    }
}

// Scaled, every kind of BMP, run-length ones and rows both ways included, is the exact mean of
// each output pixel's area over the picture the file holds as decoded at its own size: by whole
// steps, by fractions, along one side, odd sizes.
TEST_F(GDIPlus, UnBmpReducidoEsLaMediaExactaDeCadaArea) {
    struct Medidas {
        QSize origen, maximo;
    };
    const Medidas medidas[] = {{{400, 200}, {200, 100}}, {{250, 125}, {102, 102}}, {{37, 23}, {10, 10}},
                               {{300, 1}, {150, 150}},   {{1, 300}, {150, 150}},   {{61, 300}, {61, 130}}};
    std::vector<ClaseBmp> clases;
    for (const char* nombre : {"bmp_1", "bmp_4_corta", "bmp_8", "bmp_16_565", "bmp_24", "bmp_32", "bmp_v4_32_alfa",
                               "bmp_v5_16_1555", "bmp_nucleo_24"})
        for (const ClaseBmp& c : ClasesBmp())
            if (std::string(c.nombre) == nombre) clases.push_back(c);
    std::mt19937 azar(44);
    std::vector<QRgb> paleta;
    for (int i = 0; i < 256; ++i) paleta.push_back(qRgb(i, 255 - i, i * 7 & 255));
    for (const Medidas& m : medidas) {
        const int ancho = m.origen.width(), alto = m.origen.height();
        std::vector<std::pair<std::string, QByteArray>> archivos;
        for (const ClaseBmp& c : clases) {
            archivos.push_back({c.nombre, BmpAlAzar(c, ancho, alto, azar)});
            if (c.opciones.cabecera != 12)  // the old header's sides are unsigned here
                archivos.push_back({std::string(c.nombre) + "_desde_arriba", BmpAlAzar(c, ancho, -alto, azar)});
        }
        // Run-length: a run and a few indices of their own on each row, a jump now and then,
        // rows left unset (transparent), and the codes ending before the last row.
        for (const int signo : {1, -1}) {
            QByteArray rle;
            for (int y = 0; y < alto * 3 / 4; ++y) {
                if (y % 7 == 3) {
                    rle.append(QByteArray("\x00\x02\x05\x02", 4));
                    y += 1;
                    continue;
                }
                const int racha = static_cast<int>(azar() % 200) + 1;
                rle.append(static_cast<char>(racha)).append(static_cast<char>(azar()));
                rle.append('\0').append('\3');
                for (int k = 0; k < 3; ++k) rle.append(static_cast<char>(azar()));
                rle.append('\0');
                rle.append(QByteArray("\x00\x00", 2));
            }
            rle.append(QByteArray("\x00\x01", 2));
            archivos.push_back({signo > 0 ? "rle8" : "rle8_desde_arriba", apoyo_imagenes::Bmp(ancho, signo * alto, 8, 1, paleta, rle)});
        }
        for (const auto& [clase, bytes] : archivos) {
            const std::string nombre = clase + "_" + std::to_string(ancho) + "x" + std::to_string(alto);
            const QString ruta = GuardarBytes((nombre + ".bmp").c_str(), bytes);
            int w = 0, h = 0;
            std::vector<std::uint8_t> entera, reducida;
            ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, entera)) << nombre << ": " << UltimoErrorGDIP.toStdString();
            ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, m.maximo.width(), m.maximo.height(), w, h, reducida)) << nombre;
            const QSize destino = TamanoEscalado(ancho, alto, m.maximo.width(), m.maximo.height());
            ASSERT_EQ(QSize(w, h), destino) << nombre;
            const std::vector<std::uint8_t> exacta = MediaExacta(entera, m.origen, destino);
            EXPECT_TRUE(reducida == exacta) << nombre << ": first difference at " << PrimeraDiferencia(reducida, exacta);
        }
    }
}

// Earth pictures stored as BMPs look as they did when Qt's decoder read them and the program
// scaled them smoothly after: within one level on average, channel by channel (colours times
// alpha, and alpha), at the globe's halving and the viewer's 10000 x 5000 into 4096 x 2048, at
// a smaller scale. Qt scaled a palette picture by sampling, not by area, at other steps than
// halving (6.8, 4.8 and 4.1 levels from the mean of each area at 1250 into 512): those were
// not alike.
TEST_F(GDIPlus, UnBmpReducidoSeVeComoAntes) {
    using apoyo_imagenes::OpcionesBmp;
    struct Caso {
        const char* clase;
        QSize origen, maximo;
    };
    const Caso casos[] = {{"24", {1024, 512}, {512, 256}},      {"24", {1250, 625}, {512, 256}},
                          {"24_desde_arriba", {1250, 625}, {512, 256}}, {"32_alfa", {1024, 512}, {512, 256}},
                          {"32_alfa", {1250, 625}, {512, 256}}, {"8", {1024, 512}, {512, 256}}};
    for (const Caso& c : casos) {
        const std::string clase = c.clase, nombre = clase + "_" + std::to_string(c.origen.width());
        const bool alfa = clase == "32_alfa";
        const QImage tierra = apoyo_imagenes::TerrenoReal(c.origen.width(), c.origen.height(), alfa);
        QByteArray bytes;
        if (clase == "8") {
            bytes = apoyo_imagenes::Escrita(tierra.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither), "bmp");
        } else if (alfa) {
            // A fifth-version header with alpha bit fields, as encoders write BMPs with alpha.
            QByteArray pixeles;
            for (int y = tierra.height() - 1; y >= 0; --y)
                for (int x = 0; x < tierra.width(); ++x) {
                    const QRgb p = tierra.pixel(x, y);
                    pixeles.append(static_cast<char>(qBlue(p))).append(static_cast<char>(qGreen(p)));
                    pixeles.append(static_cast<char>(qRed(p))).append(static_cast<char>(qAlpha(p)));
                }
            bytes = apoyo_imagenes::BmpCon(tierra.width(), tierra.height(), 32, 3, {}, pixeles,
                                           {124, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}});
        } else {
            bytes = apoyo_imagenes::Escrita(tierra, "bmp");
            if (clase == "24_desde_arriba") bytes = apoyo_imagenes::BmpDesdeArriba(bytes);
        }
        const QString ruta = GuardarBytes((nombre + ".bmp").c_str(), bytes);
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, c.maximo.width(), c.maximo.height(), w, h, b)) << nombre;
        ASSERT_EQ(QSize(w, h), TamanoEscalado(c.origen.width(), c.origen.height(), c.maximo.width(), c.maximo.height()));
        const std::vector<std::uint8_t> antes = BytesDeQtBmp(ruta, QSize(w, h));
        EsperarQueSeVeComoAntes(b, antes, nombre);
    }
}

// A run-length BMP is read straight into the output: one that declares 16384 x 4096 or
// 20000 x 20000 and ends its picture at once fits the globe's memory (counted at the output's
// size, with its rows) and comes out wholly transparent; so does one whose codes jump over
// nearly every row. One so wide that its rows would not fit beside the output (5,000,000 x 2)
// is read whole, as before, and still loads; sides of 2^31 - 1 are still too large.
TEST_F(GDIPlus, UnBmpPorRachasCuestaLaSalida) {
    const std::vector<QRgb> paleta{qRgb(200, 10, 10), qRgb(10, 200, 10)};
    QByteArray saltos;
    for (int i = 0; i < 4096 / 255; ++i) saltos.append(QByteArray("\x00\x02\x00\xFF", 4));
    saltos.append(QByteArray("\x04\x01\x00\x01", 4));  // 4 green pixels on the last row reached, the end
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        QSize destino;
    };
    const Caso casos[] = {
        {"fin_16384x4096.bmp", apoyo_imagenes::Bmp(16384, 4096, 8, 1, paleta, QByteArray("\x00\x01", 2)), {8192, 2048}},
        {"fin_20000x20000.bmp", apoyo_imagenes::Bmp(20000, 20000, 8, 1, paleta, QByteArray("\x00\x01", 2)), {4096, 4096}},
        {"fin_4_bits_20000x20000.bmp", apoyo_imagenes::Bmp(20000, -20000, 4, 2, paleta, QByteArray("\x00\x01", 2)),
         {4096, 4096}},
        {"saltos_16384x4096.bmp", apoyo_imagenes::Bmp(16384, 4096, 8, 1, paleta, saltos), {8192, 2048}},
        {"ancha_5000000x2.bmp", apoyo_imagenes::Bmp(5'000'000, 2, 8, 1, paleta, QByteArray("\x00\x01", 2)), {8192, 1}},
    };
    for (const Caso& c : casos) {
        const QString ruta = GuardarBytes(c.nombre, c.bytes);
        const ExamenImagen e = ExaminarImagen(ruta, 8192, 4096);
        EXPECT_EQ(e.Fallo, FalloImagen::Ninguno) << c.nombre;
        EXPECT_EQ(e.Destino, c.destino) << c.nombre;
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, 8192, 4096, w, h, b)) << c.nombre << ": " << UltimoErrorGDIP.toStdString();
        ASSERT_EQ(QSize(w, h), c.destino) << c.nombre;
        std::size_t puestos = 0;  // output pixels not wholly transparent
        for (std::size_t i = 3; i < b.size(); i += 4) puestos += b[i] != 0 ? 1 : 0;
        if (std::string(c.nombre).starts_with("saltos")) {
            // The four green pixels of row 4080 from the bottom (row 15 from the top): output
            // pixels (0, 7) and (1, 7) each hold two of them in an area of four.
            EXPECT_EQ(Pixel(b, w, 0, 7), (std::vector<int>{10, 200, 10, 128})) << c.nombre;
            EXPECT_EQ(Pixel(b, w, 1, 7), (std::vector<int>{10, 200, 10, 128})) << c.nombre;
            EXPECT_EQ(puestos, std::size_t{2}) << c.nombre;
        } else {
            EXPECT_EQ(puestos, std::size_t{0}) << c.nombre << ": a pixel no code set is not transparent";
        }
    }
    const QString enorme = GuardarBytes("rle_2147483647.bmp", apoyo_imagenes::Bmp(0x7FFFFFFF, 0x7FFFFFFF, 8, 1, paleta, QByteArray("\0\1", 2)));
    EXPECT_EQ(ExaminarImagen(enorme, 8192, 4096).Fallo, FalloImagen::Tamano);
}

// Sides whose ratios to the output's share no factor make the averaging divide by more than
// 2^32 (100003 x 50021 into 512 x 256: 5.0e9 parts to an output pixel; 24 x 385875969 into
// 1 x 256, a fuzzer's file): still the exact mean, the bottom output row wholly opaque where
// the codes fill the first 196 rows, the next one at 155 parts in 50021 (alpha 1).
TEST_F(GDIPlus, UnBmpDeLadosSinFactorComunSePromediaExacto) {
    // Sides with no factor in common with the output's, as large as the pixel ceiling allows:
    // every output pixel sums 32771 x 32749 parts of source pixels, a divisor near 2^30.
    constexpr int ancho = 32771, alto = 32749, filasPintadas = 196;
    const std::vector<QRgb> paleta{qRgb(0, 0, 0), qRgb(30, 140, 250)};
    QByteArray rle;
    for (int y = 0; y < filasPintadas; ++y) {
        for (int x = 0; x < ancho; x += 255) rle.append('\xFF').append('\x01');
        rle.append(QByteArray("\x00\x00", 2));
    }
    rle.append(QByteArray("\x00\x01", 2));
    const QString ruta = GuardarBytes("primos.bmp", apoyo_imagenes::Bmp(ancho, alto, 8, 1, paleta, rle));
    int w = 0, h = 0;
    std::vector<std::uint8_t> b;
    ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, 512, 256, w, h, b)) << UltimoErrorGDIP.toStdString();
    ASSERT_EQ(QSize(w, h), QSize(256, 256));
    // The painted rows are the picture's bottom 196. Output row 255 covers the last 32749 / 256
    // (127.9) source rows, all painted; row 254 the 127.9 before them, of which
    // 196 - 127.9 are painted: alpha 255 x (196 x 256 / 32749 - 1) = 135.7, rounded to 136.
    for (int x = 0; x < w; ++x) {
        ASSERT_EQ(Pixel(b, w, x, 255), (std::vector<int>{30, 140, 250, 255})) << "pixel " << x << ", 255";
        ASSERT_EQ(Pixel(b, w, x, 254), (std::vector<int>{30, 140, 250, 136})) << "pixel " << x << ", 254";
        ASSERT_EQ(Pixel(b, w, x, 253), (std::vector<int>{0, 0, 0, 0})) << "pixel " << x << ", 253";
    }
    // A run-length file the fuzzer found, 24 x 385875969: past the ceiling, refused at once.
    const QByteArray delFuzzer = QByteArray::fromBase64(
        "Qk2IAAAAAAAAAHYAAAAoAAAAGAAAAAEAABcBAAgAAQAAAF4AAAABAAAAAAAAABAAAAAAAAAAB/8AAHsAAAAAAAAAAAAAAAAA"
        "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAALS0tLS0tLS0tLS0tLS0tLS0tLS0");
    const QString fuzzer = GuardarBytes("rle_24x385875969.bmp", delFuzzer);
    FalloImagen fallo = FalloImagen::Ninguno;
    EXPECT_FALSE(ObtenerBytesRGBAEscalado(fuzzer, 512, 256, w, h, b, &fallo));
    EXPECT_EQ(fallo, FalloImagen::Tamano);
}

// ---- pictures decoded whole, scaled ---------------------------------------------------------

// A 64 x 4 ramp of 16-bit RGBA: alpha rises by 4 levels (times 257) a column, so that each run
// of 4 columns averages 6, 22, 38, 54 ... 246; red rises, green falls, blue goes by row.
QImage RampaRgba64() {
    QImage img(64, 4, QImage::Format_RGBA64);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixelColor(x, y, QColor::fromRgba64(static_cast<quint16>(x * 1000), static_cast<quint16>(65535 - x * 1000),
                                                       static_cast<quint16>(y * 20000), static_cast<quint16>(x * 4 * 257)));
    return img;
}

// A 64 x 8 checker of single black and white pixels, 1 bit a pixel.
QImage Damero() {
    QImage img(64, 8, QImage::Format_Mono);
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, static_cast<uint>((x + y) % 2));
    return img;
}

// A picture decoded whole (TIFF of every kind the system's encoder writes, GIF) is scaled by the
// rule PNGs and BMPs are: each output pixel the exact mean of its area over the picture the
// file holds (Qt's own decode at full size; for 8-bit RGBA, whose colours Qt's decoder
// premultiplies and divides back, the picture written), colours weighted by alpha. Qt's smooth scaling,
// used before, squared a 16-bit picture's alpha (the ramp came out 0, 2, 6, 11 ... where its
// areas average 6, 22, 38, 54 ...), kept a 1-bit picture black and white and snapped a palette
// picture to its colours.
TEST_F(GDIPlus, UnaImagenDecodificadaEnteraSeReduceALaMediaExacta) {
    using apoyo_imagenes::Escrita;
    const QImage tierra = apoyo_imagenes::TerrenoReal(250, 125), tierraAlfa = apoyo_imagenes::TerrenoReal(250, 125, true);
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        QSize maximo;
        const QImage* escrita = nullptr;  // the picture the file holds, where Qt's decode is not it
    };
    const Caso casos[] = {
        {"rampa_rgba16.tif", Escrita(RampaRgba64(), "tiff"), {16, 16}},
        {"rampa_rgba16_fraccion.tif", Escrita(RampaRgba64(), "tiff"), {48, 48}},
        {"rampa_rgba16_premultiplicada.tif",
         Escrita(RampaRgba64().convertToFormat(QImage::Format_RGBA64_Premultiplied), "tiff"), {16, 16}},
        {"damero_1_bit.tif", Escrita(Damero(), "tiff"), {32, 32}},
        {"damero_1_bit_fraccion.tif", Escrita(Damero(), "tiff"), {40, 40}},
        {"paleta.tif", Escrita(tierra.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither), "tiff"), {102, 102}},
        {"gris_8.tif", Escrita(tierra.convertToFormat(QImage::Format_Grayscale8), "tiff"), {102, 102}},
        {"gris_16.tif", Escrita(tierra.convertToFormat(QImage::Format_Grayscale16), "tiff"), {102, 102}},
        {"rgb_8.tif", Escrita(tierra, "tiff"), {102, 102}},
        {"rgba_8.tif", Escrita(tierraAlfa, "tiff"), {102, 102}, &tierraAlfa},
        {"rgb_16.tif", Escrita(tierra.convertToFormat(QImage::Format_RGBX64), "tiff"), {100, 100}},
        {"rgba_16.tif", Escrita(tierraAlfa.convertToFormat(QImage::Format_RGBA64), "tiff"), {100, 100}},
        {"gif.gif", apoyo_imagenes::GifLiso(250, 125, qRgb(30, 140, 250)), {102, 102}},
    };
    for (const Caso& c : casos) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.nombre << ": no encoder on this system";
        const QString ruta = GuardarBytes(c.nombre, c.bytes);
        int w = 0, h = 0;
        std::vector<std::uint8_t> entera, reducida;
        ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, entera)) << c.nombre << ": " << UltimoErrorGDIP.toStdString();
        const QSize origen(w, h);
        if (c.escrita != nullptr)
            EXPECT_TRUE(entera == apoyo_imagenes::BytesRGBA(*c.escrita)) << c.nombre << ": not the picture written";
        else
            EXPECT_TRUE(entera == apoyo_imagenes::BytesRGBA(QImageReader(ruta).read())) << c.nombre << ": not Qt's own decode";
        ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, c.maximo.width(), c.maximo.height(), w, h, reducida)) << c.nombre;
        const QSize destino = TamanoEscalado(origen.width(), origen.height(), c.maximo.width(), c.maximo.height());
        ASSERT_EQ(QSize(w, h), destino) << c.nombre;
        const std::vector<std::uint8_t> exacta = MediaExacta(entera, origen, destino);
        EXPECT_TRUE(reducida == exacta) << c.nombre << ": first difference at " << PrimeraDiferencia(reducida, exacta);
        const std::string nombre = c.nombre;
        if (nombre == "rampa_rgba16.tif") {
            for (int x = 0; x < w; ++x) EXPECT_EQ(Pixel(reducida, w, x, 0)[3], 16 * x + 6) << c.nombre << ": alpha of pixel " << x;
        } else if (nombre == "damero_1_bit.tif") {
            std::vector<std::uint8_t> gris;
            for (int i = 0; i < w * h; ++i) gris.insert(gris.end(), {128, 128, 128, 255});
            EXPECT_TRUE(reducida == gris) << c.nombre << ": first difference at " << PrimeraDiferencia(reducida, gris);
        }
    }
}

// A picture asked for far wider than any window shows it (a BMP of 2^23 x 2 into 262,144
// columns, or 300,000: 27.96 source columns each) is scaled like any other: exactly, in memory
// that goes with the output's width (its rows summed across first), where Qt's smooth scaler,
// used before for a BMP too wide to be read by rows, crashed.
TEST_F(GDIPlus, UnaSalidaMuyAnchaSeReduceSinCaer) {
    constexpr int ancho = 1 << 23, alto = 2;
    QByteArray pixeles(std::int64_t{ancho} * alto * 4, Qt::Uninitialized);
    std::mt19937 azar(48);
    for (qsizetype i = 0; i < pixeles.size(); i += 4) {
        const std::uint32_t v = azar();
        for (int k = 0; k < 4; ++k) pixeles[i + k] = static_cast<char>(v >> (8 * k));
    }
    const QString ruta = GuardarBytes(
        "ancha_8388608x2.bmp",
        apoyo_imagenes::BmpCon(ancho, alto, 32, 3, {}, pixeles, {124, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}}));
    pixeles = QByteArray();
    int w = 0, h = 0;
    std::vector<std::uint8_t> entera;
    ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, entera)) << UltimoErrorGDIP.toStdString();
    for (const QSize maximo : {QSize(262144, 4096), QSize(300000, 4096)}) {
        const QSize destino = TamanoEscalado(ancho, alto, maximo.width(), maximo.height());
        EXPECT_EQ(ExaminarImagen(ruta, maximo.width(), maximo.height()).Destino, destino) << maximo.width();
        std::vector<std::uint8_t> b;
        ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, maximo.width(), maximo.height(), w, h, b)) << UltimoErrorGDIP.toStdString();
        ASSERT_EQ(QSize(w, h), destino);
        const std::vector<std::uint8_t> exacta = MediaExacta(entera, QSize(ancho, alto), destino);
        EXPECT_TRUE(b == exacta) << maximo.width() << " columns: first difference at " << PrimeraDiferencia(b, exacta);
    }
}

// The averaging of a source too wide for sums by source column (1,100,003 columns of RGBA: its
// rows summed across first) gives the exact mean of every area, by whole and fractional steps
// both ways, with alpha and without.
TEST(ReduccionFilas, UnaFuenteMuyAnchaSePromediaExacta) {
    const QSize fuente(1'100'003, 7);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(fuente.width()) * fuente.height() * 4);
    std::mt19937 azar(1100);
    for (auto& v : rgba) v = static_cast<std::uint8_t>(azar());
    for (std::size_t i = 3; i < rgba.size(); i += 4 * 5) rgba[i] = 0;  // every fifth pixel transparent
    std::vector<std::uint8_t> opaca = rgba;
    for (std::size_t i = 3; i < opaca.size(); i += 4) opaca[i] = 255;
    for (const QSize destino : {QSize(3001, 3), QSize(1009, 7), QSize(550'001, 2)}) {
        // Two rows of sums by output column, of 4 samples at 8 bytes at most.
        const std::int64_t aparte = ReduccionFilas::BytesAparte(ReduccionFilas::Canales::Rgba, fuente, destino);
        ASSERT_GT(aparte, 0);
        ASSERT_LE(aparte, std::int64_t{destino.width()} * 2 * 4 * 8) << "the sums are kept by source column";
        for (const bool alfa : {true, false}) {
            const std::vector<std::uint8_t>& origen = alfa ? rgba : opaca;
            std::vector<std::uint8_t> salida(static_cast<std::size_t>(destino.width()) * destino.height() * 4);
            const auto r = ReduccionFilas::Crear(alfa ? ReduccionFilas::Canales::Rgba : ReduccionFilas::Canales::Rgbx, fuente,
                                                 destino, salida.data());
            ASSERT_TRUE(r);
            for (int y = 0; y < fuente.height(); ++y) r->Fila(origen.data() + static_cast<std::size_t>(y) * fuente.width() * 4);
            const std::vector<std::uint8_t> exacta = MediaExacta(origen, fuente, destino);
            EXPECT_TRUE(salida == exacta) << destino.width() << " x " << destino.height() << (alfa ? " with alpha" : "")
                                          << ": first difference at " << PrimeraDiferencia(salida, exacta);
        }
    }
}

// ---- BMP headers and kinds Qt's decoder does not read -----------------------------------------

// The kinds of BMP Qt's decoder refuses whose pixels the program's reader reads as it reads a
// kind Qt does read: each is read as its twin, written with the 40-byte or fifth-version header
// Qt reads, is read by Qt, at its own size (the same bytes) and scaled (the exact mean of each
// area). A 52- or 56-byte header (written by some image editors, the masks inside it) reads as
// a 40-byte header with its masks after it; alpha bit fields (compression 6) as bit fields with
// an alpha mask; two planes as one; the old header's sides past 32767 as the 40-byte header's;
// a mask of all 32 bits as the top 8 of them.
TEST_F(GDIPlus, LasClasesDeBmpQueQtNoLeePeroElLectorSiSeLeen) {
    using apoyo_imagenes::BmpCon;
    using apoyo_imagenes::OpcionesBmp;
    const std::vector<std::uint32_t> rgb565{0xF800, 0x07E0, 0x001F}, argb1555{0x7C00, 0x03E0, 0x001F, 0x8000},
        argb4444{0x0F00, 0x00F0, 0x000F, 0xF000}, rgb32{0xFF0000, 0xFF00, 0xFF}, argb32{0xFF0000, 0xFF00, 0xFF, 0xFF000000u},
        xrgb32{0xFF0000, 0xFF00, 0xFF, 0}, rojo32{0xFFFFFFFFu, 0xFF00, 0xFF}, rojoArriba{0xFF000000u, 0xFF00, 0xFF};
    OpcionesBmp dosPlanos;
    dosPlanos.planos = 2;
    struct Caso {
        const char* nombre;
        int bits, compresion;
        OpcionesBmp opciones;
        int gemeloCompresion;  // the twin's
        OpcionesBmp gemelo;
        int ancho = 37;
    };
    const Caso casos[] = {
        {"cabecera_52_16_565", 16, 3, {52, rgb565}, 3, {40, rgb565}},
        {"cabecera_52_32", 32, 3, {52, rgb32}, 3, {40, rgb32}},
        {"cabecera_56_16_1555", 16, 3, {56, argb1555}, 3, {124, argb1555}},
        {"cabecera_56_16_4444", 16, 3, {56, argb4444}, 3, {124, argb4444}},
        {"cabecera_56_32_alfa", 32, 3, {56, argb32}, 3, {124, argb32}},
        {"cabecera_56_32_sin_alfa", 32, 3, {56, xrgb32}, 3, {40, rgb32}},
        {"cabecera_52_32_sin_comprimir", 32, 0, {52, rgb32}, 0, {}},
        {"cabecera_56_24_sin_comprimir", 24, 0, {56, argb32}, 0, {}},
        {"campos_alfa_40_32", 32, 6, {40, argb32}, 3, {124, argb32}},
        {"campos_alfa_40_16", 16, 6, {40, argb4444}, 3, {124, argb4444}},
        {"campos_alfa_52_32", 32, 6, {52, argb32}, 3, {124, argb32}},
        {"campos_alfa_56_16", 16, 6, {56, argb1555}, 3, {124, argb1555}},
        {"campos_alfa_v5_32", 32, 6, {124, argb32}, 3, {124, argb32}},
        {"dos_planos_8", 8, 0, dosPlanos, 0, {}},
        {"mascara_de_32_bits", 32, 3, {40, rojo32}, 3, {40, rojoArriba}},
        {"nucleo_24_de_40000", 24, 0, {12, {}}, 0, {}, 40000},
    };
    std::vector<QRgb> paleta;
    for (int i = 0; i < 256; ++i) paleta.push_back(qRgb(i, 255 - i, i * 7 & 255));
    std::mt19937 azar(52);
    for (const Caso& c : casos) {
        const int alto = 7;
        const int fila = (c.ancho * c.bits + 31) / 32 * 4;
        QByteArray pixeles;
        for (int i = 0; i < fila * alto; ++i) pixeles.append(static_cast<char>(azar()));
        const std::vector<QRgb> colores = c.bits <= 8 ? paleta : std::vector<QRgb>{};
        const QString ruta = GuardarBytes((std::string(c.nombre) + ".bmp").c_str(),
                                          BmpCon(c.ancho, alto, c.bits, c.compresion, colores, pixeles, c.opciones));
        const QString gemelo = GuardarBytes((std::string(c.nombre) + "_gemelo.bmp").c_str(),
                                            BmpCon(c.ancho, alto, c.bits, c.gemeloCompresion, colores, pixeles, c.gemelo));
        EXPECT_TRUE(QImageReader(ruta, "bmp").read().isNull()) << c.nombre << ": Qt reads it";
        const std::vector<std::uint8_t> qtGemelo = BytesDeQtBmp(gemelo);
        ASSERT_EQ(qtGemelo.size(), std::size_t{4} * c.ancho * alto) << c.nombre << ": Qt does not read its twin";
        // The twin's fields Qt does not give their full range, as the reader gives them.
        const std::vector<std::uint8_t> qt = ConCamposAmpliados(qtGemelo, pixeles, c.ancho, alto, c.bits,
                                                                MascarasDe(c.bits, c.gemeloCompresion, c.gemelo));
        int w = 0, h = 0;
        ASSERT_TRUE(TamanoImagen(ruta, w, h)) << c.nombre;
        EXPECT_EQ(QSize(w, h), QSize(c.ancho, alto)) << c.nombre;
        EXPECT_EQ(ExaminarImagen(ruta, 16, 16).Fallo, FalloImagen::Ninguno) << c.nombre;
        std::vector<std::uint8_t> b;
        ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, b)) << c.nombre << ": " << UltimoErrorGDIP.toStdString();
        EXPECT_TRUE(b == qt) << c.nombre << ": first difference at " << PrimeraDiferencia(b, qt);
        ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, 16, 16, w, h, b)) << c.nombre;
        const std::vector<std::uint8_t> exacta = MediaExacta(qt, QSize(c.ancho, alto), QSize(w, h));
        EXPECT_TRUE(b == exacta) << c.nombre << " scaled: first difference at " << PrimeraDiferencia(b, exacta);
    }
}

// Kinds no reader here reads are refused as a kind of file not read (FalloImagen::Formato) by
// every entry point alike: the size is not told, the examination says why, as the decode does:
// 2 or 64 bits a pixel, bit fields at 24 bits, JPEG or PNG inside, CMYK, OS/2's 24-bit
// run-length coding, a 16-byte OS/2 header, a header of 48 bytes. A palette longer than 256
// colours or than the file is damaged, as before. The caller's variables stay as they were.
TEST_F(GDIPlus, LasClasesDeBmpQueNingunLectorLeeSonDeFormatoNoLeido) {
    using apoyo_imagenes::BmpCon;
    using apoyo_imagenes::OpcionesBmp;
    const QByteArray fila(8 * 8 * 2, '\x55');
    const std::vector<QRgb> dos{qRgb(0, 0, 0), qRgb(255, 255, 255)};
    OpcionesBmp muchos;
    muchos.coloresUsados = 300;
    OpcionesBmp largaParaElArchivo;
    largaParaElArchivo.coloresUsados = 256;
    QByteArray os2Corta = BmpCon(8, 2, 24, 0, {}, fila, {});
    os2Corta[14] = 16;  // OS/2's header of 16 bytes
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        FalloImagen fallo;
    };
    const Caso casos[] = {
        {"2_bits.bmp", BmpCon(8, 2, 2, 0, dos, fila, {}), FalloImagen::Formato},
        {"64_bits.bmp", BmpCon(8, 2, 64, 0, {}, fila, {}), FalloImagen::Formato},
        {"campos_24.bmp", BmpCon(8, 2, 24, 3, {}, fila, {40, {0xFF0000, 0xFF00, 0xFF}}), FalloImagen::Formato},
        {"jpeg_dentro.bmp", BmpCon(8, 2, 0, 4, {}, fila, {}), FalloImagen::Formato},
        {"png_dentro.bmp", BmpCon(8, 2, 0, 5, {}, fila, {}), FalloImagen::Formato},
        {"cmyk.bmp", BmpCon(8, 2, 32, 11, {}, fila, {}), FalloImagen::Formato},
        {"os2_rle24.bmp", BmpCon(8, 2, 24, 4, {}, fila, {64, {}}), FalloImagen::Formato},
        {"os2_cabecera_16.bmp", os2Corta, FalloImagen::Formato},
        {"cabecera_48.bmp", BmpCon(8, 2, 24, 0, {}, fila, {48, {}}), FalloImagen::Formato},
        {"paleta_de_300.bmp", BmpCon(8, 2, 8, 0, dos, fila, muchos), FalloImagen::Danada},
        {"paleta_mas_larga_que_el_archivo.bmp", BmpCon(8, 2, 8, 0, dos, fila, largaParaElArchivo), FalloImagen::Danada},
    };
    for (const Caso& c : casos) {
        const QString ruta = GuardarBytes(c.nombre, c.bytes);
        EXPECT_TRUE(QImageReader(ruta, "bmp").read().isNull()) << c.nombre << ": Qt reads it";
        EsperarRechazo(ruta, QSize(4, 4), c.fallo, c.nombre);
        int w = -5, h = -6;
        std::vector<std::uint8_t> b{1, 2, 3};
        EXPECT_FALSE(ObtenerBytesRGBA(ruta, w, h, b)) << c.nombre;
        if (c.fallo != FalloImagen::Formato) continue;  // a damaged palette is found by the decode alone
        EXPECT_EQ(ExaminarImagen(ruta, 4, 4).Fallo, FalloImagen::Formato) << c.nombre;
        EXPECT_FALSE(TamanoImagen(ruta, w, h)) << c.nombre;
        EXPECT_EQ(QSize(w, h), QSize(-5, -6)) << c.nombre;
    }
}

// ---- TIFF read by strips and tiles ---------------------------------------------------------

// Samples of a picture of ancho x alto, canales a pixel, each row's samples its row number (and
// the channel) spread over the depth: rows constant across, so that their exact mean is known
// from a column alone.
std::vector<std::uint32_t> FilasConstantes(std::uint32_t ancho, std::uint32_t alto, int canales) {
    std::vector<std::uint32_t> m(std::size_t{ancho} * alto * canales);
    for (std::uint32_t y = 0; y < alto; ++y)
        for (std::size_t i = 0; i < std::size_t{ancho} * canales; ++i)
            m[std::size_t{y} * ancho * canales + i] = (y * 7 + (i % canales) * 50) & 255;
    return m;
}

using apoyo_tiff::Clase;

// Random samples of a picture of ancho x alto of the kind c: 16-bit ones multiples of 257 (so
// that every level is exact however it is rounded), the alpha where a kind has one made 0, low
// (1 to 40) or whole in turn.
std::vector<std::uint32_t> MuestrasAlAzar(const apoyo_tiff::ClaseTiff& c, QSize tamano, std::mt19937& azar) {
    const std::size_t color = c.fotometrica == PHOTOMETRIC_RGB ? 3 : 1;
    std::vector<std::uint32_t> m(static_cast<std::size_t>(tamano.width()) * tamano.height() * c.muestras);
    for (std::size_t i = 0; i < m.size(); ++i) {
        std::uint32_t v = azar() % (c.bits >= 8 ? 256 : 1u << c.bits);
        if (c.muestras > color && i % c.muestras == color) {
            const std::uint32_t pixel = static_cast<std::uint32_t>(i / c.muestras);
            v = pixel % 3 == 0 ? 0 : pixel % 3 == 1 ? 1 + azar() % 40 : 255;
        }
        m[i] = c.bits == 16 ? v * 257 : v;
    }
    return m;
}

// A TIFF past the budget of a picture decoded whole (8193 x 8192 at 4 bytes a pixel is more
// than 256 MiB) is read by strips straight into the size asked for: examined as decodable, its
// size told, every output pixel the exact mean of its area. Decoded whole it was refused as
// too large. At its own size it is still too large.
TEST_F(GDIPlus, UnTiffMayorQueElPresupuestoSeLeePorTiras) {
    using apoyo_tiff::ClaseTiff;
    constexpr std::uint32_t ancho = 8193, alto = 8192;
    ClaseTiff gris;
    gris.fotometrica = PHOTOMETRIC_MINISBLACK;
    gris.muestras = 1;
    gris.compresion = COMPRESSION_ADOBE_DEFLATE;
    gris.filasTira = 64;
    ClaseTiff rgb = gris;
    rgb.fotometrica = PHOTOMETRIC_RGB;
    rgb.muestras = 3;
    rgb.filasTira = 16;
    const QSize globo(8192, 4096);
    for (const ClaseTiff& c : {gris, rgb}) {
        const std::string nombre = c.muestras == 1 ? "gris_8193x8192.tif" : "rgb_8193x8192.tif";
        const QString ruta = Ruta(nombre.c_str());
        ASSERT_TRUE(apoyo_tiff::EscribirTiffPorFilas(ruta, c, ancho, alto, [&c](std::uint32_t y, std::vector<std::uint32_t>& fila) {
            const std::vector<std::uint32_t> una = FilasConstantes(1, 1, c.muestras);
            for (std::size_t i = 0; i < fila.size(); ++i) fila[i] = (y * 7 + una[i % c.muestras]) & 255;
        })) << nombre;
        const QSize destino = TamanoEscalado(ancho, alto, globo.width(), globo.height());
        const ExamenImagen e = ExaminarImagen(ruta, globo.width(), globo.height());
        EXPECT_EQ(e.Fallo, FalloImagen::Ninguno) << nombre;
        EXPECT_EQ(e.Destino, destino) << nombre;
        int w = 0, h = 0;
        ASSERT_TRUE(TamanoImagen(ruta, w, h)) << nombre;
        EXPECT_EQ(QSize(w, h), QSize(ancho, alto)) << nombre;
        std::vector<std::uint8_t> b;
        ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, globo.width(), globo.height(), w, h, b)) << nombre << ": "
                                                                                          << UltimoErrorGDIP.toStdString();
        ASSERT_EQ(QSize(w, h), destino) << nombre;
        // The rows are constant across: the exact mean of a column of them is every column's.
        std::vector<std::uint8_t> columna;
        const std::vector<std::uint32_t> m = FilasConstantes(1, alto, c.muestras);
        for (std::uint32_t y = 0; y < alto; ++y) {
            for (int k = 0; k < 3; ++k) columna.push_back(static_cast<std::uint8_t>(m[y * c.muestras + (c.muestras == 1 ? 0 : k)]));
            columna.push_back(255);
        }
        const std::vector<std::uint8_t> exacta = MediaExacta(columna, QSize(1, alto), QSize(1, h));
        std::vector<std::uint8_t> esperada;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) esperada.insert(esperada.end(), exacta.begin() + y * 4, exacta.begin() + y * 4 + 4);
        EXPECT_TRUE(b == esperada) << nombre << ": first difference at " << PrimeraDiferencia(b, esperada);
        EXPECT_FALSE(ObtenerBytesRGBA(ruta, w, h, b)) << nombre;
        EsperarRechazo(ruta, {ancho, alto}, FalloImagen::Tamano, nombre.c_str());
    }
}

// Grey with alpha, 8 or 16 bits, associated (premultiplied) or not, white 0 or black 0: the
// alpha is kept (Qt's decoder dropped it), the grey is the file's (16 bits rounded to 8,
// premultiplied ones divided by their alpha), at its own size and averaged, strips or tiles.
TEST_F(GDIPlus, UnTiffGrisConAlfaConservaElAlfa) {
    using apoyo_tiff::ClaseTiff;
    constexpr std::uint32_t ancho = 20, alto = 12;
    // Levels whose premultiplication is exact: alpha 0, a fifth, a third and all; greys that
    // alpha divides.
    const std::uint32_t alfas8[] = {0, 51, 85, 255}, alfas16[] = {0, 13107, 21845, 65535};
    struct Caso {
        const char* nombre;
        std::uint16_t bits, fotometrica, extra;
        std::uint32_t mosaico;
    };
    const Caso casos[] = {
        {"gris_alfa_8.tif", 8, PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_UNASSALPHA, 0},
        {"gris_alfa_8_asociada.tif", 8, PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_ASSOCALPHA, 0},
        {"gris_alfa_8_blanco_cero.tif", 8, PHOTOMETRIC_MINISWHITE, EXTRASAMPLE_UNASSALPHA, 0},
        {"gris_alfa_16.tif", 16, PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_UNASSALPHA, 0},
        {"gris_alfa_16_asociada.tif", 16, PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_ASSOCALPHA, 0},
        {"gris_alfa_8_mosaicos.tif", 8, PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_UNASSALPHA, 16},
    };
    for (const Caso& c : casos) {
        ClaseTiff clase;
        clase.fotometrica = c.fotometrica;
        clase.bits = c.bits;
        clase.muestras = 2;
        clase.extras = {c.extra};
        clase.compresion = COMPRESSION_LZW;
        clase.filasTira = 5;
        clase.anchoMosaico = clase.altoMosaico = c.mosaico;
        const bool asociada = c.extra == EXTRASAMPLE_ASSOCALPHA;
        const std::uint32_t maximo = c.bits == 8 ? 255 : 65535;
        std::vector<std::uint32_t> muestras;
        std::vector<std::uint8_t> esperada;
        for (std::uint32_t i = 0; i < ancho * alto; ++i) {
            const std::uint32_t a = (c.bits == 8 ? alfas8 : alfas16)[i % 4];
            const std::uint32_t g = (i * 37 % (maximo / 15)) * 15;  // a multiple of 3 and 5
            std::uint32_t guardado = asociada ? g * a / maximo : g;
            if (c.fotometrica == PHOTOMETRIC_MINISWHITE) guardado = maximo - guardado;
            muestras.insert(muestras.end(), {guardado, a});
            const auto ocho = [&c](std::uint32_t v) { return static_cast<std::uint8_t>(c.bits == 8 ? v : (v * 2 + 257) / 514); };
            const std::uint8_t g8 = asociada && a == 0 ? 0 : ocho(g);
            esperada.insert(esperada.end(), {g8, g8, g8, ocho(a)});
        }
        const QString ruta = Ruta(c.nombre);
        ASSERT_TRUE(apoyo_tiff::EscribirTiff(ruta, clase, ancho, alto, muestras)) << c.nombre;
        EsperarPixelesYMediaExacta(ruta, esperada, QSize(ancho, alto), QSize(7, 7), c.nombre);
    }
}

// A TIFF whose strips or tiles hold fewer rows than its height says is damaged: a strip table
// cut short, a height patched past its strips (found from its structure, before a decoder
// fills the rest with whatever it finds), or a single strip whose data ends before the rows do
// (found by the decode), uncompressed or LZW, strips or tiles.
TEST_F(GDIPlus, UnTiffConTirasDeMenosEstaDanado) {
    using apoyo_tiff::ClaseTiff;
    constexpr std::uint32_t ancho = 16, alto = 64;
    ClaseTiff tiras;
    tiras.fotometrica = PHOTOMETRIC_MINISBLACK;
    tiras.muestras = 1;
    tiras.filasTira = 8;
    ClaseTiff una = tiras;
    una.filasTira = alto;
    ClaseTiff unaLzw = una;
    unaLzw.compresion = COMPRESSION_LZW;
    ClaseTiff mosaicos = tiras;
    mosaicos.anchoMosaico = mosaicos.altoMosaico = 16;
    std::vector<std::uint32_t> muestras(std::size_t{ancho} * alto);
    for (std::size_t i = 0; i < muestras.size(); ++i) muestras[i] = (i * 13) & 255;
    const QByteArray bytesTiras = apoyo_tiff::BytesTiff(tiras, ancho, alto, muestras);
    ASSERT_FALSE(bytesTiras.isEmpty());
    // Half the strip table (its offsets and counts), or its offsets alone.
    QByteArray tablaCortada = bytesTiras, posicionesCortadas = bytesTiras;
    ASSERT_TRUE(apoyo_tiff::CambiarCuentaTiff(tablaCortada, TIFFTAG_STRIPOFFSETS, 4));
    ASSERT_TRUE(apoyo_tiff::CambiarCuentaTiff(tablaCortada, TIFFTAG_STRIPBYTECOUNTS, 4));
    ASSERT_TRUE(apoyo_tiff::CambiarCuentaTiff(posicionesCortadas, TIFFTAG_STRIPOFFSETS, 7));
    // Twice the height: strips for half the rows.
    const auto dobleAlto = [](QByteArray t, bool unaTira) {
        apoyo_tiff::CambiarValorTiff(t, TIFFTAG_IMAGELENGTH, 2 * alto);
        if (unaTira) apoyo_tiff::CambiarValorTiff(t, TIFFTAG_ROWSPERSTRIP, 0xFFFFFFFFu);
        return t;
    };
    QByteArray mosaicosCortados = apoyo_tiff::BytesTiff(mosaicos, ancho, alto, muestras);
    ASSERT_TRUE(apoyo_tiff::CambiarCuentaTiff(mosaicosCortados, TIFFTAG_TILEOFFSETS, 3));
    ASSERT_TRUE(apoyo_tiff::CambiarCuentaTiff(mosaicosCortados, TIFFTAG_TILEBYTECOUNTS, 3));
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        bool porSuEstructura;  // found before decoding (ExaminarImagen tells)
    };
    const Caso casos[] = {
        {"tabla_cortada.tif", tablaCortada, true},
        {"posiciones_cortadas.tif", posicionesCortadas, true},
        {"alto_parcheado.tif", dobleAlto(bytesTiras, false), true},
        {"mosaicos_cortados.tif", mosaicosCortados, true},
        {"una_tira_alto_parcheado.tif", dobleAlto(apoyo_tiff::BytesTiff(una, ancho, alto, muestras), true), false},
        {"una_tira_lzw_alto_parcheado.tif", dobleAlto(apoyo_tiff::BytesTiff(unaLzw, ancho, alto, muestras), true), false},
    };
    for (const Caso& c : casos) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.nombre;
        const QString ruta = GuardarBytes(c.nombre, c.bytes);
        for (const QSize maximo : {QSize(ancho, 2 * alto), QSize(8, 8)}) EsperarRechazo(ruta, maximo, FalloImagen::Danada, c.nombre);
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        EXPECT_FALSE(ObtenerBytesRGBA(ruta, w, h, b)) << c.nombre;
        if (c.porSuEstructura) {
            EXPECT_EQ(ExaminarImagen(ruta, 8192, 4096).Fallo, FalloImagen::Danada) << c.nombre;
        }
    }
    // The file whole reads.
    int w = 0, h = 0;
    std::vector<std::uint8_t> b;
    EXPECT_TRUE(ObtenerBytesRGBA(GuardarBytes("entera.tif", bytesTiras), w, h, b)) << UltimoErrorGDIP.toStdString();
}

// Tiled TIFFs as tiffcp -t and ImageMagick write them (tiles of 256 x 256, larger than the
// picture on a side or both; of 16 x 16), of every common kind, give the pixels the same
// picture gives in strips (Qt's decoder's, where it reads that kind right: not 8-bit RGBA with
// unassociated alpha, whose colours it premultiplies and divides back), at their own size and
// averaged. Qt's decoder refused tiles larger than the picture.
TEST_F(GDIPlus, UnTiffEnMosaicosSeLee) {
    using apoyo_tiff::ClaseTiff;
    const auto clase = [](std::uint16_t fotometrica, std::uint16_t bits, std::uint16_t muestras,
                          std::vector<std::uint16_t> extras = {}) {
        ClaseTiff c = apoyo_tiff::Clase(fotometrica, bits, muestras, std::move(extras), COMPRESSION_LZW);
        c.filasTira = ClaseTiff{}.filasTira;  // strips of libtiff's own size
        return c;
    };
    std::vector<std::uint16_t> paleta;
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 256; ++i) paleta.push_back(static_cast<std::uint16_t>(((i * (k + 3) * 41) & 255) * 257));
    ClaseTiff conPaleta = clase(PHOTOMETRIC_PALETTE, 8, 1);
    conPaleta.paleta = paleta;
    struct Caso {
        const char* nombre;
        ClaseTiff c;
        bool deQt;  // Qt's decoder reads the picture in strips: its pixels are the reference
    };
    const Caso casos[] = {
        {"rgb_8", clase(PHOTOMETRIC_RGB, 8, 3), true},
        {"rgba_8", clase(PHOTOMETRIC_RGB, 8, 4, {EXTRASAMPLE_UNASSALPHA}), false},
        {"rgba_8_asociada", clase(PHOTOMETRIC_RGB, 8, 4, {EXTRASAMPLE_ASSOCALPHA}), true},
        {"gris_8", clase(PHOTOMETRIC_MINISBLACK, 8, 1), true},
        {"gris_16", clase(PHOTOMETRIC_MINISBLACK, 16, 1), true},
        {"gris_1", clase(PHOTOMETRIC_MINISWHITE, 1, 1), true},
        {"gris_4", clase(PHOTOMETRIC_MINISBLACK, 4, 1), true},
        {"paleta_8", conPaleta, true},
        {"rgb_16", clase(PHOTOMETRIC_RGB, 16, 3), true},
        {"rgba_16", clase(PHOTOMETRIC_RGB, 16, 4, {EXTRASAMPLE_UNASSALPHA}), true},
        {"gris_alfa_8", clase(PHOTOMETRIC_MINISBLACK, 8, 2, {EXTRASAMPLE_UNASSALPHA}), false},
    };
    const QSize tamanos[] = {{300, 200}, {100, 70}, {40, 30}};
    const std::uint32_t lados[] = {256, 16};
    std::mt19937 azar(52);
    for (const Caso& c : casos) {
        for (const QSize t : tamanos) {
            std::vector<std::uint32_t> muestras(static_cast<std::size_t>(t.width()) * t.height() * c.c.muestras);
            const std::uint32_t limite = c.c.bits >= 16 ? 65536 : 1u << c.c.bits;
            for (auto& v : muestras) v = azar() % limite;
            const std::string base = std::string(c.nombre) + "_" + std::to_string(t.width()) + "x" + std::to_string(t.height());
            const QString enTiras = Ruta((base + "_tiras.tif").c_str());
            ASSERT_TRUE(apoyo_tiff::EscribirTiff(enTiras, c.c, t.width(), t.height(), muestras)) << base;
            int w = 0, h = 0;
            std::vector<std::uint8_t> referencia;
            ASSERT_TRUE(ObtenerBytesRGBA(enTiras, w, h, referencia)) << base << ": " << UltimoErrorGDIP.toStdString();
            if (c.deQt) {
                const std::vector<std::uint8_t> qt = apoyo_imagenes::BytesRGBA(QImageReader(enTiras, "tiff").read());
                EXPECT_TRUE(referencia == qt) << base << " in strips: first difference at " << PrimeraDiferencia(referencia, qt);
            }
            for (const std::uint32_t lado : lados) {
                ClaseTiff mosaicos = c.c;
                mosaicos.anchoMosaico = mosaicos.altoMosaico = lado;
                const std::string nombre = base + "_mosaicos_" + std::to_string(lado) + ".tif";
                const QString ruta = Ruta(nombre.c_str());
                ASSERT_TRUE(apoyo_tiff::EscribirTiff(ruta, mosaicos, t.width(), t.height(), muestras)) << nombre;
                EsperarPixelesYMediaExacta(ruta, referencia, t, QSize(t.width() * 3 / 7, t.height() * 3 / 7), nombre);
            }
        }
    }
}

// A TIFF of many compressed strips or tiles, read on worker threads, and one at a time.
struct TiffDeMuchasTiras {
    const char* nombre;
    apoyo_tiff::ClaseTiff c;
    std::uint32_t ancho, alto;
    bool enHilos = true;  // read on worker threads
};

apoyo_tiff::ClaseTiff ClaseComprimida(std::uint16_t fotometrica, std::uint16_t bits, std::uint16_t muestras,
                                      std::uint16_t compresion, std::uint32_t filasTira, std::vector<std::uint16_t> extras = {}) {
    apoyo_tiff::ClaseTiff c = Clase(fotometrica, bits, muestras, std::move(extras), compresion);
    c.filasTira = filasTira;
    return c;
}

// Written to ruta with samples that change from row to row and column to column (floats of 0
// to 1).
bool EscribirTiffDeMuchasTiras(const QString& ruta, const TiffDeMuchasTiras& t) {
    const bool flotante = t.c.formatoMuestra == SAMPLEFORMAT_IEEEFP;
    const std::uint32_t limite = flotante ? 256 : t.c.bits >= 16 ? 65536 : 1u << t.c.bits;
    const std::uint32_t muestras = t.c.muestras;
    return apoyo_tiff::EscribirTiffPorFilas(ruta, t.c, t.ancho, t.alto, [&](std::uint32_t y, std::vector<std::uint32_t>& fila) {
        for (std::uint32_t i = 0; i < fila.size(); ++i) {
            const std::uint32_t x = i / muestras, s = i % muestras;
            fila[i] = (x * 7 + y * 13 + s * 71 + ((x * y) >> 5) * 257) % limite;
            if (flotante) fila[i] = std::bit_cast<std::uint32_t>(static_cast<float>(fila[i]) / 255.0f);
        }
    });
}

// LectorTiff's read of ruta into destino, on worker threads or one at a time.
bool LeerTiff(const QString& ruta, QSize destino, bool enHilos, std::vector<std::uint8_t>& bytes, QString& error) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return LectorTiff::LeerRGBA(f, destino, bytes, error, enHilos);
}

LectorTiff::Examen ExaminarTiff(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return LectorTiff::Examinar(f);
}

// Compressed strips and tiles of every way of reading (libtiff's RGBA interface, with and
// without premultiplied colours; sample by sample, 8 and 16 bits, unassociated 8-bit RGBA,
// separate planes, floating point; strips of a row) are decoded
// several at once on worker threads, and the rows handed to the averaging in order: the bytes,
// at its own size and averaged, are those of a read one at a time, and the image services give
// them. Strips too small to pay for the threads (the most a file may have, a row of 64 pixels
// each) are read one at a time.
TEST_F(GDIPlus, UnTiffDeMuchasTirasSeLeeEnHilosConLosBytesDeUnaATiempo) {
    if (QThread::idealThreadCount() < 2) GTEST_SKIP() << "one processor: no file is read on worker threads";
    apoyo_tiff::ClaseTiff mosaicos = ClaseComprimida(PHOTOMETRIC_RGB, 8, 3, COMPRESSION_LZW, 0);
    mosaicos.anchoMosaico = mosaicos.altoMosaico = 64;
    apoyo_tiff::ClaseTiff planos = ClaseComprimida(PHOTOMETRIC_RGB, 16, 3, COMPRESSION_LZW, 16);
    planos.planos = PLANARCONFIG_SEPARATE;
    apoyo_tiff::ClaseTiff flotante = ClaseComprimida(PHOTOMETRIC_MINISBLACK, 32, 1, COMPRESSION_ADOBE_DEFLATE, 16);
    flotante.formatoMuestra = SAMPLEFORMAT_IEEEFP;
    const TiffDeMuchasTiras casos[] = {
        {"rgb_lzw.tif", ClaseComprimida(PHOTOMETRIC_RGB, 8, 3, COMPRESSION_LZW, 16), 4096, 650},
        {"rgba_asociada_lzw.tif", ClaseComprimida(PHOTOMETRIC_RGB, 8, 4, COMPRESSION_LZW, 16, {EXTRASAMPLE_ASSOCALPHA}), 4096, 520},
        {"gris_deflate.tif", ClaseComprimida(PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_ADOBE_DEFLATE, 16), 4096, 650},
        {"rgba16_lzw.tif", ClaseComprimida(PHOTOMETRIC_RGB, 16, 4, COMPRESSION_LZW, 16, {EXTRASAMPLE_UNASSALPHA}), 2048, 1030},
        {"rgb_lzw_mosaicos.tif", mosaicos, 1000, 650},
        {"rgba_sin_asociar_lzw.tif", ClaseComprimida(PHOTOMETRIC_RGB, 8, 4, COMPRESSION_LZW, 16, {EXTRASAMPLE_UNASSALPHA}), 4096, 520},
        {"rgb16_planos_lzw.tif", planos, 2048, 1030},
        {"gris_flotante_deflate.tif", flotante, 2048, 1030},
        {"gris_tiras_de_una_fila.tif", ClaseComprimida(PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_LZW, 1), 4096, 600},
        {"gris_32768_tiras_pequenas.tif", ClaseComprimida(PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_LZW, 1), 64,
         static_cast<std::uint32_t>(CabeceraImagen::MAX_TROZOS_TIFF), false},
    };
    for (const TiffDeMuchasTiras& t : casos) {
        const QString ruta = Ruta(t.nombre);
        ASSERT_TRUE(EscribirTiffDeMuchasTiras(ruta, t)) << t.nombre;
        const LectorTiff::Examen e = ExaminarTiff(ruta);
        ASSERT_EQ(e.Estructura, CabeceraImagen::Estructura::Completa) << t.nombre;
        if (t.enHilos)
            EXPECT_GT(e.BytesAparteHilos, e.BytesAparte) << t.nombre << ": not read on worker threads";
        else
            EXPECT_EQ(e.BytesAparteHilos, 0) << t.nombre << ": read on worker threads";
        const QSize tamano(static_cast<int>(t.ancho), static_cast<int>(t.alto));
        for (const QSize maximo : {tamano, QSize(tamano.width() * 2 / 7, tamano.height() / 3)}) {
            const QSize destino = TamanoEscalado(tamano.width(), tamano.height(), maximo.width(), maximo.height());
            std::vector<std::uint8_t> unaATiempo, enHilos;
            QString error;
            ASSERT_TRUE(LeerTiff(ruta, destino, false, unaATiempo, error)) << t.nombre << ": " << error.toStdString();
            ASSERT_TRUE(LeerTiff(ruta, destino, true, enHilos, error)) << t.nombre << ": " << error.toStdString();
            EXPECT_TRUE(enHilos == unaATiempo) << t.nombre << " into " << destino.width() << " x " << destino.height()
                                               << ": first difference at " << PrimeraDiferencia(enHilos, unaATiempo);
            int w = 0, h = 0;
            std::vector<std::uint8_t> b;
            ASSERT_TRUE(ObtenerBytesRGBAEscalado(ruta, maximo.width(), maximo.height(), w, h, b)) << t.nombre;
            EXPECT_EQ(QSize(w, h), destino) << t.nombre;
            EXPECT_TRUE(b == unaATiempo) << t.nombre << ": first difference at " << PrimeraDiferencia(b, unaATiempo);
        }
    }
}

// One strip that cannot be decoded (its compressed bytes overwritten), first, in the middle or
// last of many read on worker threads, refuses the whole file as damaged, with the reason a
// read one at a time gives; the caller's variables stay as they were.
TEST_F(GDIPlus, UnaTiraDanadaRechazaEnteroUnTiffLeidoEnHilos) {
    if (QThread::idealThreadCount() < 2) GTEST_SKIP() << "one processor: no file is read on worker threads";
    const TiffDeMuchasTiras clases[] = {
        {"rgb_lzw", ClaseComprimida(PHOTOMETRIC_RGB, 8, 3, COMPRESSION_LZW, 16), 4096, 650},
        {"gris_deflate", ClaseComprimida(PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_ADOBE_DEFLATE, 16), 4096, 650},
    };
    for (const TiffDeMuchasTiras& t : clases) {
        const QString sana = Ruta((std::string(t.nombre) + ".tif").c_str());
        ASSERT_TRUE(EscribirTiffDeMuchasTiras(sana, t)) << t.nombre;
        std::vector<std::uint64_t> posiciones, cuentas;
        {
            TIFF* tif = TIFFOpen(sana.toLocal8Bit().constData(), "r");
            ASSERT_NE(tif, nullptr) << t.nombre;
            for (std::uint32_t i = 0; i < TIFFNumberOfStrips(tif); ++i) {
                posiciones.push_back(TIFFGetStrileOffset(tif, i));
                cuentas.push_back(TIFFGetStrileByteCount(tif, i));
            }
            TIFFClose(tif);
        }
        QFile f(sana);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << t.nombre;
        const QByteArray bytes = f.readAll();
        for (const std::size_t tira : {std::size_t{0}, posiciones.size() / 2 + 1, posiciones.size() - 1}) {
            const std::string nombre = std::string(t.nombre) + "_tira_" + std::to_string(tira) + ".tif";
            QByteArray danada = bytes;
            std::memset(danada.data() + posiciones[tira], 0xFF, cuentas[tira]);
            const QString ruta = GuardarBytes(nombre.c_str(), danada);
            ASSERT_GT(ExaminarTiff(ruta).BytesAparteHilos, 0) << nombre;
            for (const QSize maximo : {QSize(8192, 4096), QSize(1000, 500)}) EsperarRechazo(ruta, maximo, FalloImagen::Danada, nombre.c_str());
            std::vector<std::uint8_t> b{1, 2, 3};
            QString unaATiempo, enHilos;
            EXPECT_FALSE(LeerTiff(ruta, QSize(1000, 158), false, b, unaATiempo)) << nombre;
            EXPECT_FALSE(LeerTiff(ruta, QSize(1000, 158), true, b, enHilos)) << nombre;
            EXPECT_FALSE(enHilos.isEmpty()) << nombre;
            EXPECT_EQ(enHilos, unaATiempo) << nombre;
            EXPECT_EQ(b, (std::vector<std::uint8_t>{1, 2, 3})) << nombre;
        }
    }
}

// ---- every kind of TIFF read right, or refused as a kind not read ------------------------------

// A picture of the kind c written to ruta from random samples (MuestrasAlAzar) decodes to those
// samples at its own size (tamano), and into maximo to their exact mean.
void EsperarLasMuestrasEscritas(const QString& ruta, const apoyo_tiff::ClaseTiff& c, QSize tamano, QSize maximo,
                                std::mt19937& azar, const std::string& nombre) {
    const std::vector<std::uint32_t> muestras = MuestrasAlAzar(c, tamano, azar);
    ASSERT_TRUE(apoyo_tiff::EscribirTiff(ruta, c, tamano.width(), tamano.height(), muestras)) << nombre;
    EsperarPixelesYMediaExacta(ruta, apoyo_tiff::RgbaDeMuestras(c, muestras), tamano, maximo, nombre);
}

// Uncompressed tiles whose bytes are not a whole number of KiB, as tiffcp -t -w 16 -l 16 and
// ImageMagick's tile-geometry 16x16 write them, read through libtiff's RGBA interface (8-bit
// RGB, 768 bytes a tile; in separate planes, 256 a plane; 4-bit grey and palette, 128; tiles of
// 48 x 32), at the edge of the picture too: every pixel the samples written, and scaled the exact
// mean of those. libtiff refused them: the buffer it reads a tile into, rounded up to 1 KiB, was
// not a tile.
TEST_F(GDIPlus, UnTiffEnMosaicosPequenosSinComprimirSeLee) {
    using apoyo_tiff::ClaseTiff;
    ClaseTiff paleta = Clase(PHOTOMETRIC_PALETTE, 4, 1, {}, COMPRESSION_NONE, 16);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 16; ++i) paleta.paleta.push_back(static_cast<std::uint16_t>(((i * (k + 5) * 37) & 255) * 257));
    ClaseTiff rectangulos = Clase(PHOTOMETRIC_RGB, 8, 3, {}, COMPRESSION_NONE, 0);
    rectangulos.anchoMosaico = 48;
    rectangulos.altoMosaico = 32;
    const std::pair<const char*, ClaseTiff> casos[] = {
        {"rgb_8_mosaicos_16.tif", Clase(PHOTOMETRIC_RGB, 8, 3, {}, COMPRESSION_NONE, 16)},
        {"rgb_8_planos_mosaicos_16.tif", Clase(PHOTOMETRIC_RGB, 8, 3, {}, COMPRESSION_NONE, 16, PLANARCONFIG_SEPARATE)},
        {"gris_4_mosaicos_16.tif", Clase(PHOTOMETRIC_MINISBLACK, 4, 1, {}, COMPRESSION_NONE, 16)},
        {"paleta_4_mosaicos_16.tif", paleta},
        {"rgb_8_mosaicos_48x32.tif", rectangulos},
    };
    const QSize tamano(57, 35);
    std::mt19937 azar(56);
    for (const auto& [nombre, c] : casos) EsperarLasMuestrasEscritas(Ruta(nombre), c, tamano, QSize(20, 20), azar, nombre);
}

// Samples in separate planes (a strip or tile for each), whatever way they are read: 16-bit RGB
// and RGBA, grey with alpha of 8 and 16 bits, in strips and tiles, compressed or not, with a
// sample after the alpha (its plane never read); and the same extra sample in contiguous RGBA.
// Every pixel the samples written, and scaled the exact mean of those. Qt's decoder read the
// first plane as if it held every sample (39,105,193 came out 39,185,32), and dropped grey's alpha.
TEST_F(GDIPlus, UnTiffDePlanosSeparadosSeLeeConSusCanales) {
    constexpr std::uint16_t separadas = PLANARCONFIG_SEPARATE;
    const std::pair<const char*, apoyo_tiff::ClaseTiff> casos[] = {
        {"rgb_16_planos_tiras_lzw.tif", Clase(PHOTOMETRIC_RGB, 16, 3, {}, COMPRESSION_LZW, 0, separadas)},
        {"rgb_16_planos_mosaicos.tif", Clase(PHOTOMETRIC_RGB, 16, 3, {}, COMPRESSION_NONE, 16, separadas)},
        {"rgba_16_planos_tiras.tif", Clase(PHOTOMETRIC_RGB, 16, 4, {EXTRASAMPLE_UNASSALPHA}, COMPRESSION_NONE, 0, separadas)},
        {"rgba_16_planos_mosaicos_deflate.tif",
         Clase(PHOTOMETRIC_RGB, 16, 4, {EXTRASAMPLE_UNASSALPHA}, COMPRESSION_ADOBE_DEFLATE, 32, separadas)},
        {"rgba_16_y_otra_planos.tif",
         Clase(PHOTOMETRIC_RGB, 16, 5, {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED}, COMPRESSION_LZW, 0, separadas)},
        {"rgba_16_y_otra_contiguas.tif",
         Clase(PHOTOMETRIC_RGB, 16, 5, {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED}, COMPRESSION_LZW, 16)},
        {"gris_alfa_8_planos_tiras.tif", Clase(PHOTOMETRIC_MINISBLACK, 8, 2, {EXTRASAMPLE_UNASSALPHA}, COMPRESSION_LZW, 0, separadas)},
        {"gris_alfa_8_planos_mosaicos.tif", Clase(PHOTOMETRIC_MINISBLACK, 8, 2, {EXTRASAMPLE_UNASSALPHA}, COMPRESSION_NONE, 16, separadas)},
        {"gris_alfa_16_planos_tiras.tif", Clase(PHOTOMETRIC_MINISBLACK, 16, 2, {EXTRASAMPLE_UNASSALPHA}, COMPRESSION_NONE, 0, separadas)},
        {"gris_alfa_16_planos_mosaicos_lzw.tif",
         Clase(PHOTOMETRIC_MINISBLACK, 16, 2, {EXTRASAMPLE_UNASSALPHA}, COMPRESSION_LZW, 16, separadas)},
    };
    const QSize tamano(45, 27);
    std::mt19937 azar(2);
    for (const auto& [nombre, c] : casos) EsperarLasMuestrasEscritas(Ruta(nombre), c, tamano, QSize(16, 16), azar, nombre);
}

// 8-bit RGBA with unassociated alpha (what ImageMagick and most editors write), in strips, tiles
// and separate planes, with a sample after the alpha: the colours stored, at alpha 0, at 1 to 40
// and whole; scaled, the exact mean of each area weighted by alpha. They went through libtiff's
// premultiplication and back, up to 127 levels off at low alpha.
TEST_F(GDIPlus, UnTiffRgbaDe8BitsSinAsociarDaSusColores) {
    const std::vector<std::uint16_t> sinAsociar{EXTRASAMPLE_UNASSALPHA};
    const std::pair<const char*, apoyo_tiff::ClaseTiff> casos[] = {
        {"rgba_8_tiras_lzw.tif", Clase(PHOTOMETRIC_RGB, 8, 4, sinAsociar, COMPRESSION_LZW)},
        {"rgba_8_mosaicos_16.tif", Clase(PHOTOMETRIC_RGB, 8, 4, sinAsociar, COMPRESSION_NONE, 16)},
        {"rgba_8_planos.tif", Clase(PHOTOMETRIC_RGB, 8, 4, sinAsociar, COMPRESSION_ADOBE_DEFLATE, 0, PLANARCONFIG_SEPARATE)},
        {"rgba_8_y_otra.tif", Clase(PHOTOMETRIC_RGB, 8, 5, {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED}, COMPRESSION_LZW)},
    };
    const QSize tamano(61, 33);
    std::mt19937 azar(3);
    for (const auto& [nombre, c] : casos) EsperarLasMuestrasEscritas(Ruta(nombre), c, tamano, QSize(25, 25), azar, nombre);
}

// Samples of floating point (0 to 1) of grey, grey with alpha, RGB and RGBA, single and half,
// in strips, in tiles larger than the picture and in separate planes: every level the nearest
// to the sample written, and scaled the exact mean of those; the examination says so first. Qt's
// decoder, which read them whole, refused grey and tiles larger than the picture after the
// examination had said they decode.
TEST_F(GDIPlus, UnTiffDeComaFlotanteSeLee) {
    const std::pair<const char*, apoyo_tiff::ClaseTiff> casos[] = {
        {"gris_32.tif", apoyo_tiff::Flotante(Clase(PHOTOMETRIC_MINISBLACK, 32, 1, {}, COMPRESSION_LZW))},
        {"gris_16.tif", apoyo_tiff::Flotante(Clase(PHOTOMETRIC_MINISBLACK, 16, 1))},
        {"gris_alfa_32_planos.tif",
         apoyo_tiff::Flotante(Clase(PHOTOMETRIC_MINISBLACK, 32, 2, {EXTRASAMPLE_UNASSALPHA}, COMPRESSION_NONE, 0, PLANARCONFIG_SEPARATE))},
        {"rgb_32_mosaicos_mayores.tif", apoyo_tiff::Flotante(Clase(PHOTOMETRIC_RGB, 32, 3, {}, COMPRESSION_ADOBE_DEFLATE, 256))},
        {"rgb_16_mosaicos_mayores.tif", apoyo_tiff::Flotante(Clase(PHOTOMETRIC_RGB, 16, 3, {}, COMPRESSION_NONE, 64))},
        {"rgba_32_tiras.tif", apoyo_tiff::Flotante(Clase(PHOTOMETRIC_RGB, 32, 4, {EXTRASAMPLE_UNASSALPHA}))},
    };
    const QSize tamano(40, 30);
    std::mt19937 azar(4);
    for (const auto& [nombre, c] : casos) {
        // Levels a quarter above a whole one: the nearest is that one, in half floats too.
        std::vector<std::uint32_t> muestras(static_cast<std::size_t>(tamano.width()) * tamano.height() * c.muestras);
        for (std::uint32_t& v : muestras) {
            const float f = (static_cast<float>(azar() % 256) + 0.25f) / 255.0f;
            if (c.bits == 32) {
                std::memcpy(&v, &f, 4);
            } else {
                v = std::bit_cast<std::uint16_t>(qfloat16(f));
            }
        }
        const QString ruta = Ruta(nombre);
        ASSERT_TRUE(apoyo_tiff::EscribirTiff(ruta, c, tamano.width(), tamano.height(), muestras)) << nombre;
        const ExamenImagen e = ExaminarImagen(ruta, 16, 16);
        EXPECT_EQ(e.Fallo, FalloImagen::Ninguno) << nombre;
        EXPECT_EQ(e.Destino, QSize(16, 12)) << nombre;
        EsperarPixelesYMediaExacta(ruta, apoyo_tiff::RgbaDeMuestras(c, muestras), tamano, QSize(16, 16), nombre);
    }
}

// A strip or tile whose data does not match what the file says of it refuses the file as
// damaged: JPEG tiles whose width was changed to 65536 (libjpeg decodes 64 x 64, the rest of
// each tile was left black), JPEG strips cut short (libjpeg makes up their end), also after
// bytes libjpeg skipped before the scan (it warns of those alone), the strip of one plane whose
// compressed bytes end before its rows. libtiff only warns of the JPEG ones; they were shown, and
// so was the last, its plane never read.
TEST_F(GDIPlus, UnTiffCuyosDatosNoCasanConSusTirasEstaDanado) {
    const QSize tamano(100, 70);
    std::mt19937 azar(65);
    const auto bytesDe = [&](const apoyo_tiff::ClaseTiff& c) {
        return apoyo_tiff::BytesTiff(c, tamano.width(), tamano.height(), MuestrasAlAzar(c, tamano, azar));
    };
    const QByteArray mosaicosJpeg = bytesDe(Clase(PHOTOMETRIC_RGB, 8, 3, {}, COMPRESSION_JPEG, 64));
    QByteArray anchoCambiado = mosaicosJpeg;
    ASSERT_TRUE(apoyo_tiff::CambiarValorLargoTiff(anchoCambiado, TIFFTAG_TILEWIDTH, 65536));
    apoyo_tiff::ClaseTiff tiraJpeg = Clase(PHOTOMETRIC_RGB, 8, 3, {}, COMPRESSION_JPEG);
    tiraJpeg.filasTira = 80;  // one strip
    const QByteArray tiraEntera = bytesDe(tiraJpeg);
    QByteArray tiraCortada = tiraEntera;
    const qsizetype cuenta = apoyo_tiff::EntradaTiff(tiraCortada, TIFFTAG_STRIPBYTECOUNTS);
    ASSERT_GE(cuenta, 0);
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, tiraCortada.constData() + cuenta + 8, 4);
    ASSERT_TRUE(apoyo_tiff::CambiarValorTiff(tiraCortada, TIFFTAG_STRIPBYTECOUNTS, bytes / 2));
    // The green plane's only strip: half its compressed bytes.
    apoyo_tiff::ClaseTiff planos = Clase(PHOTOMETRIC_RGB, 16, 3, {}, COMPRESSION_LZW, 0, PLANARCONFIG_SEPARATE);
    planos.filasTira = 80;
    QByteArray planoCortado = bytesDe(planos);
    const qsizetype cuentas = apoyo_tiff::EntradaTiff(planoCortado, TIFFTAG_STRIPBYTECOUNTS);
    ASSERT_GE(cuentas, 0);
    std::uint32_t tabla = 0, verde = 0;
    std::memcpy(&tabla, planoCortado.constData() + cuentas + 8, 4);
    std::memcpy(&verde, planoCortado.constData() + tabla + 4, 4);
    verde /= 2;
    std::memcpy(planoCortado.data() + tabla + 4, &verde, 4);
    // Bytes libjpeg skips before the scan, then the strip cut short: libjpeg tells only of the
    // first, and makes up the rest without a word.
    QByteArray saltoYCorte = tiraEntera;
    {
        QByteArray tira = apoyo_tiff::TrozoTiff(saltoYCorte, 0);
        const qsizetype escaneo = tira.indexOf(QByteArray("\xFF\xDA", 2));
        ASSERT_GE(escaneo, 0);
        tira.insert(escaneo, QByteArray("\x00\x00\x00", 3));
        ASSERT_TRUE(apoyo_tiff::CambiarTrozoTiff(saltoYCorte, 0, tira.left(tira.size() * 2 / 3)));
    }
    for (const auto& [nombre, b] : {std::pair{"mosaicos_jpeg_de_65536.tif", anchoCambiado},
                                    std::pair{"tira_jpeg_cortada.tif", tiraCortada},
                                    std::pair{"tira_jpeg_con_bytes_saltados_cortada.tif", saltoYCorte},
                                    std::pair{"plano_cortado.tif", planoCortado}}) {
        ASSERT_FALSE(b.isEmpty()) << nombre;
        const QString ruta = GuardarBytes(nombre, b);
        for (const QSize maximo : {tamano, QSize(30, 30)}) EsperarRechazo(ruta, maximo, FalloImagen::Danada, nombre);
        int w = -5, h = -6;
        std::vector<std::uint8_t> p{1, 2, 3};
        EXPECT_FALSE(ObtenerBytesRGBA(ruta, w, h, p)) << nombre;
        EXPECT_EQ(p, (std::vector<std::uint8_t>{1, 2, 3})) << nombre;
    }
    // Whole, they read.
    for (const QByteArray& b : {mosaicosJpeg, tiraEntera}) {
        int w = 0, h = 0;
        std::vector<std::uint8_t> p;
        EXPECT_TRUE(ObtenerBytesRGBA(GuardarBytes("entera.tif", b), w, h, p)) << UltimoErrorGDIP.toStdString();
    }
}

// What the structure check says of a TIFF's bytes.
CabeceraImagen::Estructura EstructuraTiff(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return CabeceraImagen::ExaminarTiff(buffer);
}

// libtiff's own reading of ruta (TIFFReadRGBAImage), top row first, as RGBA bytes; its size in tamano.
std::vector<std::uint8_t> RgbaDeLibtiff(const QString& ruta, QSize& tamano) {
    std::vector<std::uint8_t> bytes;
    TIFF* tif = TIFFOpen(QFile::encodeName(ruta).constData(), "r");
    if (tif == nullptr) return bytes;
    std::uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    std::vector<std::uint32_t> rgba(std::size_t{w} * h);
    if (TIFFReadRGBAImageOriented(tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0) != 0) {
        tamano = QSize(static_cast<int>(w), static_cast<int>(h));
        for (const std::uint32_t v : rgba)
            for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    }
    TIFFClose(tif);
    return bytes;
}

// ExtraSamples that name more samples than a pixel has after its colours (float grey of one
// sample whose extra sample is an alpha; 8-bit grey, palette, RGB of 8 and 16 bits, two extras
// for RGBA) are a directory that does not describe its pixels: damaged, from the structure alone,
// by every operation. The float grey one was read 4 bytes a pixel past its rows and shown.
// Extras that the pixel holds are read.
TEST_F(GDIPlus, UnTiffCuyasMuestrasExtraNoEstanEnElPixelEstaDanado) {
    const QSize tamano(20, 10);
    std::mt19937 azar(60);
    const std::vector<std::uint16_t> alfa{EXTRASAMPLE_UNASSALPHA}, dos{EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED};
    apoyo_tiff::ClaseTiff paleta = Clase(PHOTOMETRIC_PALETTE, 8, 1, alfa);
    for (int i = 0; i < 3 * 256; ++i) paleta.paleta.push_back(static_cast<std::uint16_t>(i * 85));
    struct Caso {
        const char* nombre;
        apoyo_tiff::ClaseTiff c;
        bool danada;
    };
    const Caso casos[] = {
        {"gris_flotante_1_muestra_y_alfa.tif", apoyo_tiff::Flotante(Clase(PHOTOMETRIC_MINISBLACK, 32, 1, alfa)), true},
        {"gris_flotante_16_1_muestra_y_alfa.tif", apoyo_tiff::Flotante(Clase(PHOTOMETRIC_MINISBLACK, 16, 1, alfa, COMPRESSION_LZW)), true},
        {"gris_8_1_muestra_y_alfa.tif", Clase(PHOTOMETRIC_MINISBLACK, 8, 1, alfa), true},
        {"paleta_1_muestra_y_alfa.tif", paleta, true},
        {"rgb_8_3_muestras_y_alfa.tif", Clase(PHOTOMETRIC_RGB, 8, 3, alfa, COMPRESSION_LZW), true},
        {"rgb_16_3_muestras_y_alfa.tif", Clase(PHOTOMETRIC_RGB, 16, 3, alfa), true},
        {"rgba_8_y_2_extras.tif", Clase(PHOTOMETRIC_RGB, 8, 4, dos), true},
        {"gris_flotante_y_alfa.tif", apoyo_tiff::Flotante(Clase(PHOTOMETRIC_MINISBLACK, 32, 2, alfa)), false},
        {"rgba_8_y_otra.tif", Clase(PHOTOMETRIC_RGB, 8, 5, dos), false},
    };
    for (const Caso& c : casos) {
        std::vector<std::uint32_t> muestras = MuestrasAlAzar(c.c, tamano, azar);
        if (c.c.formatoMuestra == SAMPLEFORMAT_IEEEFP)
            for (std::uint32_t& v : muestras) {
                const float f = static_cast<float>(v & 255) / 255.0f;
                v = c.c.bits == 32 ? std::bit_cast<std::uint32_t>(f) : std::bit_cast<std::uint16_t>(qfloat16(f));
            }
        const QByteArray bytes = apoyo_tiff::BytesTiff(c.c, tamano.width(), tamano.height(), muestras);
        ASSERT_FALSE(bytes.isEmpty()) << c.nombre;
        EXPECT_EQ(EstructuraTiff(bytes), c.danada ? CabeceraImagen::Estructura::Danada : CabeceraImagen::Estructura::Completa)
            << c.nombre;
        const QString ruta = GuardarBytes(c.nombre, bytes);
        if (c.danada)
            EsperarDanadaEnTodo(ruta, {QSize(8192, 4096), QSize(8, 8)}, c.nombre);
        else
            EsperarPixelesYMediaExacta(ruta, apoyo_tiff::RgbaDeMuestras(c.c, muestras), tamano, QSize(8, 8), c.nombre);
    }
}

// Samples a pixel holds that ExtraSamples does not declare (RGB with near-infrared and red-edge
// bands, as multispectral cameras and GIS tools write them; grey with two; an alpha old encoders
// leave undeclared) are read as unspecified extras: RGB and two or more of them, its colours as
// written, opaque, the bands passed over (libtiff's RGBA interface would show the first as an
// alpha); grey and two, every pixel libtiff's own reading gives; one alone, an alpha (RGBA as
// libtiff reads it; grey and one, which libtiff drops, the samples written); in strips, tiles and
// separate planes, at 8 and 16 bits and in floating point, at their own size and averaged. Two or
// more were refused as damaged. A count of samples that makes one row of the file cost more than
// its pixels may (65,535 a pixel: 20 pixels, 64 KiB each) or than a whole decode holds (8,192
// pixels) is refused by that cost before a strip is read, as damaged by every operation; 242
// bands of 16 bits and 1,024 of 32 bits a pixel are not.
TEST_F(GDIPlus, LasMuestrasQueElDirectorioNoDeclaraSeLeenComoLasLeeLibtiff) {
    const QSize tamano(23, 13);
    std::mt19937 azar(7);
    constexpr std::uint16_t separadas = PLANARCONFIG_SEPARATE;
    const std::pair<const char*, apoyo_tiff::ClaseTiff> casos[] = {
        {"rgb_y_2_sin_declarar.tif", Clase(PHOTOMETRIC_RGB, 8, 5, {}, COMPRESSION_LZW)},
        {"rgb_y_3_sin_declarar_mosaicos.tif", Clase(PHOTOMETRIC_RGB, 8, 6, {}, COMPRESSION_NONE, 16)},
        {"rgb_y_2_sin_declarar_planos.tif", Clase(PHOTOMETRIC_RGB, 8, 5, {}, COMPRESSION_ADOBE_DEFLATE, 0, separadas)},
        {"rgb_16_y_2_sin_declarar.tif", Clase(PHOTOMETRIC_RGB, 16, 5, {}, COMPRESSION_LZW)},
        {"rgb_16_y_2_sin_declarar_planos.tif", Clase(PHOTOMETRIC_RGB, 16, 5, {}, COMPRESSION_NONE, 0, separadas)},
        {"rgb_flotante_y_2_sin_declarar.tif", apoyo_tiff::Flotante(Clase(PHOTOMETRIC_RGB, 32, 5))},
        {"gris_y_2_sin_declarar.tif", Clase(PHOTOMETRIC_MINISBLACK, 8, 3, {}, COMPRESSION_LZW)},
        {"gris_16_y_2_sin_declarar.tif", Clase(PHOTOMETRIC_MINISBLACK, 16, 3)},
        {"rgba_sin_declarar_16.tif", Clase(PHOTOMETRIC_RGB, 16, 4)},
        {"gris_alfa_sin_declarar.tif", Clase(PHOTOMETRIC_MINISBLACK, 8, 2)},
    };
    for (const auto& [nombre, c] : casos) {
        std::vector<std::uint32_t> muestras = MuestrasAlAzar(c, tamano, azar);
        if (c.formatoMuestra == SAMPLEFORMAT_IEEEFP)
            for (std::uint32_t& v : muestras) v = std::bit_cast<std::uint32_t>(static_cast<float>(v & 255) / 255.0f);
        const QByteArray bytes = apoyo_tiff::BytesTiff(c, tamano.width(), tamano.height(), muestras);
        ASSERT_FALSE(bytes.isEmpty()) << nombre;
        EXPECT_EQ(EstructuraTiff(bytes), CabeceraImagen::Estructura::Completa) << nombre;
        const QString ruta = GuardarBytes(nombre, bytes);
        QSize leida = tamano;
        const bool bandas = c.fotometrica == PHOTOMETRIC_RGB && c.muestras >= 5;
        // Grey and one undeclared sample keep it as their alpha, which libtiff drops.
        const bool comoLibtiff = !bandas && c.formatoMuestra != SAMPLEFORMAT_IEEEFP &&
                                 !(c.muestras == 2 && c.fotometrica == PHOTOMETRIC_MINISBLACK);
        std::vector<std::uint8_t> esperada = comoLibtiff ? RgbaDeLibtiff(ruta, leida) : apoyo_tiff::RgbaDeMuestras(c, muestras);
        if (bandas)
            for (std::size_t i = 3; i < esperada.size(); i += 4) esperada[i] = 255;
        ASSERT_FALSE(esperada.empty()) << nombre;
        EsperarPixelesYMediaExacta(ruta, esperada, tamano, QSize(9, 9), nombre);
    }

    // Grey pixels, their samples a pixel set to 65,535: 20 of them (1.3 MB a row, 64 KiB a pixel)
    // and 8,192 (512 MiB a row, past a whole decode).
    for (const int ancho : {20, 8192}) {
        SCOPED_TRACE(ancho);
        apoyo_tiff::ClaseTiff gris = Clase(PHOTOMETRIC_MINISBLACK, 8, 1, {}, COMPRESSION_LZW);
        gris.filasTira = 1;
        QByteArray muchas = apoyo_tiff::BytesTiff(gris, ancho, 2, std::vector<std::uint32_t>(ancho * 2, 9));
        ASSERT_TRUE(apoyo_tiff::CambiarValorTiff(muchas, TIFFTAG_SAMPLESPERPIXEL, 65535));
        QBuffer buffer;
        buffer.setData(muchas);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        const LectorTiff::Examen e = LectorTiff::Examinar(buffer);
        EXPECT_EQ(e.Estructura, CabeceraImagen::Estructura::Danada);
        EXPECT_TRUE(e.Detalle.contains(QStringLiteral("one row of its samples"))) << e.Detalle.toStdString();
        EsperarDanadaEnTodo(GuardarBytes("gris_65535_muestras.tif", muchas), {QSize(8192, 4096), QSize(8, 8)},
                            "gris_65535_muestras.tif");
    }
    // The neighbours that stay: 242 bands of 16 bits and 1,024 of 32-bit floating point a pixel.
    for (const auto& [bandas, bits] : {std::pair{242, 16}, std::pair{1024, 32}}) {
        SCOPED_TRACE(bandas);
        apoyo_tiff::ClaseTiff gris = Clase(PHOTOMETRIC_MINISBLACK, 8, 1, {}, COMPRESSION_NONE);
        QByteArray hiper = apoyo_tiff::BytesTiff(gris, 4, 2, std::vector<std::uint32_t>(4 * 2, 9));
        ASSERT_TRUE(apoyo_tiff::CambiarValorTiff(hiper, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint32_t>(bandas)));
        ASSERT_TRUE(apoyo_tiff::CambiarValorTiff(hiper, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint32_t>(bits)));
        QBuffer buffer;
        buffer.setData(hiper);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        const LectorTiff::Examen e = LectorTiff::Examinar(buffer);
        EXPECT_FALSE(e.Detalle.contains(QStringLiteral("one row of its samples"))) << e.Detalle.toStdString();
    }
}

// JPEG strips and tiles that libtiff reads whole though it warns: a last strip coded at the
// whole strip's height (libtiff crops it), bytes libjpeg skips before a marker (before the end
// marker, before the scan, of a tile): every pixel libtiff's own reading gives, at its own size
// and averaged. Every JPEG warning refused them as damaged. Those whose pixels are missing or
// made up are still damaged (UnTiffCuyosDatosNoCasanConSusTirasEstaDanado).
TEST_F(GDIPlus, UnTiffJpegQueLibtiffLeeEnteroSeLeeComoLibtiff) {
    const QSize tamano(64, 48);
    std::mt19937 azar(61);
    const auto bytesDe = [&](const apoyo_tiff::ClaseTiff& c) {
        return apoyo_tiff::BytesTiff(c, tamano.width(), tamano.height(), MuestrasAlAzar(c, tamano, azar));
    };
    apoyo_tiff::ClaseTiff tiras = Clase(PHOTOMETRIC_RGB, 8, 3, {}, COMPRESSION_JPEG);
    tiras.filasTira = 16;
    apoyo_tiff::ClaseTiff grises = Clase(PHOTOMETRIC_MINISBLACK, 8, 1, {}, COMPRESSION_JPEG);
    grises.filasTira = 16;
    const QByteArray rgb = bytesDe(tiras), gris = bytesDe(grises), mosaicos = bytesDe(Clase(PHOTOMETRIC_RGB, 8, 3, {}, COMPRESSION_JPEG, 32));
    ASSERT_FALSE(rgb.isEmpty());
    ASSERT_FALSE(gris.isEmpty());
    ASSERT_FALSE(mosaicos.isEmpty());
    // The last of three strips of 16 rows holds 16 though the picture ends 8 rows into it.
    const auto cortoDeAlto = [](QByteArray t) {
        return apoyo_tiff::CambiarValorTiff(t, TIFFTAG_IMAGELENGTH, 40) ? t : QByteArray();
    };
    // Strip or tile i with bytes put before the marker of the kind given (0xD9: the end; 0xDA: the scan).
    const auto conBytesAntesDe = [](QByteArray t, std::size_t i, char marca) {
        QByteArray trozo = apoyo_tiff::TrozoTiff(t, i);
        const qsizetype lugar = trozo.lastIndexOf(QByteArray("\xFF", 1) + marca);
        if (lugar < 0) return QByteArray();
        trozo.insert(lugar, QByteArray("\x00\x00\x00", 3));
        return apoyo_tiff::CambiarTrozoTiff(t, i, trozo) ? t : QByteArray();
    };
    const std::pair<const char*, QByteArray> casos[] = {
        {"rgb_ultima_tira_entera.tif", cortoDeAlto(rgb)},
        {"gris_ultima_tira_entera.tif", cortoDeAlto(gris)},
        {"rgb_bytes_antes_del_fin.tif", conBytesAntesDe(rgb, 1, '\xD9')},
        {"rgb_bytes_antes_del_escaneo.tif", conBytesAntesDe(rgb, 2, '\xDA')},
        {"gris_bytes_antes_del_escaneo.tif", conBytesAntesDe(gris, 0, '\xDA')},
        {"mosaicos_bytes_antes_del_fin.tif", conBytesAntesDe(mosaicos, 3, '\xD9')},
    };
    for (const auto& [nombre, bytes] : casos) {
        ASSERT_FALSE(bytes.isEmpty()) << nombre;
        const QString ruta = GuardarBytes(nombre, bytes);
        QSize leida;
        const std::vector<std::uint8_t> libtiff = RgbaDeLibtiff(ruta, leida);
        ASSERT_FALSE(libtiff.empty()) << nombre;
        EsperarPixelesYMediaExacta(ruta, libtiff, leida, QSize(20, 20), nombre);
    }
}

// A file that does not hold whole an array its decode uses is damaged, by every operation: an
// 8-bit palette whose colour map comes after the directory (as libtiff, ImageMagick and tiffcp
// write it) cut inside the map, as a download stopped early; a 16-bit palette cut so; a colour
// map of the wrong count. libtiff dropped the map and the indices were shown as grey levels
// (the 16-bit one, a kind not read whole, as 16-bit grey). The file whole shows its colours.
TEST_F(GDIPlus, UnTiffSinEnteroUnArrayQueSuLecturaUsaEstaDanado) {
    const QSize tamano(24, 16);
    std::mt19937 azar(62);
    apoyo_tiff::ClaseTiff paleta = Clase(PHOTOMETRIC_PALETTE, 8, 1, {}, COMPRESSION_LZW);
    for (int i = 0; i < 3 * 256; ++i) paleta.paleta.push_back(static_cast<std::uint16_t>((i * 37 % 256) * 257));
    apoyo_tiff::ClaseTiff paleta16 = Clase(PHOTOMETRIC_PALETTE, 16, 1);
    for (int i = 0; i < 3 * 65536; ++i) paleta16.paleta.push_back(static_cast<std::uint16_t>(i * 7));
    const std::vector<std::uint32_t> indices = MuestrasAlAzar(paleta, tamano, azar);
    const QByteArray entera = apoyo_tiff::BytesTiff(paleta, tamano.width(), tamano.height(), indices);
    const QByteArray entera16 = apoyo_tiff::BytesTiff(paleta16, tamano.width(), tamano.height(), indices);
    ASSERT_FALSE(entera.isEmpty());
    ASSERT_FALSE(entera16.isEmpty());
    // Where the map lies: after the directory, up to the end of the file.
    const qsizetype mapa = apoyo_tiff::EntradaTiff(entera, TIFFTAG_COLORMAP);
    ASSERT_GE(mapa, 0);
    std::uint32_t inicio = 0;
    std::memcpy(&inicio, entera.constData() + mapa + 8, 4);
    ASSERT_GT(inicio, static_cast<std::uint32_t>(apoyo_tiff::EntradaTiff(entera, TIFFTAG_IMAGEWIDTH)));
    ASSERT_EQ(static_cast<qsizetype>(inicio) + 3 * 256 * 2, entera.size());
    QByteArray cuentaMala = entera;
    ASSERT_TRUE(apoyo_tiff::CambiarCuentaTiff(cuentaMala, TIFFTAG_COLORMAP, 3 * 255));
    const std::pair<std::string, QByteArray> casos[] = {
        {"paleta_cortada_al_empezar_el_mapa.tif", entera.left(inicio + 2)},
        {"paleta_cortada_en_el_rojo.tif", entera.left(inicio + 300)},
        {"paleta_cortada_en_el_azul.tif", entera.left(entera.size() - 1)},
        {"paleta_16_cortada.tif", entera16.left(entera16.size() - 1000)},
        {"paleta_de_cuenta_mala.tif", cuentaMala},
    };
    for (const auto& [nombre, bytes] : casos) {
        if (nombre != "paleta_de_cuenta_mala.tif") {
            EXPECT_EQ(EstructuraTiff(bytes), CabeceraImagen::Estructura::Danada) << nombre;
        }
        EsperarDanadaEnTodo(GuardarBytes(nombre.c_str(), bytes), {QSize(8192, 4096), QSize(8, 8)}, nombre.c_str());
    }
    EsperarPixelesYMediaExacta(GuardarBytes("paleta_entera.tif", entera), apoyo_tiff::RgbaDeMuestras(paleta, indices), tamano,
                               QSize(8, 8), "paleta_entera.tif");
}

// A transfer function libtiff passes over for samples of more than 24 bits (it warns "Ignoring
// TransferFunction because BitsPerSample=32>24") is no array the decode of floating-point samples
// uses: the picture is read, its levels as written.
TEST_F(GDIPlus, UnTiffFlotanteConFuncionDeTransferenciaSeLee) {
    // A little-endian TIFF written out by hand: 2 x 2 grey of 32-bit floats, its directory's
    // entries in tag order, one strip after it and a transfer function of three entries after that.
    const float niveles[] = {0.0f, 0.5f, 1.0f, 0.25f};
    const auto corto = [](std::uint16_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    const auto largo = [](std::uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    const auto entrada = [&](std::uint16_t etiqueta, std::uint16_t tipo, std::uint32_t cuenta, std::uint32_t valor) {
        return corto(etiqueta) + corto(tipo) + largo(cuenta) + largo(valor);
    };
    constexpr std::uint16_t CORTO = 3, LARGO = 4;
    constexpr std::uint32_t entradas = 11, datos = 8 + 2 + entradas * 12 + 4, funcion = datos + 16;
    QByteArray t = QByteArray("II*\0", 4) + largo(8) + corto(entradas);
    t += entrada(TIFFTAG_IMAGEWIDTH, CORTO, 1, 2) + entrada(TIFFTAG_IMAGELENGTH, CORTO, 1, 2) +
         entrada(TIFFTAG_BITSPERSAMPLE, CORTO, 1, 32) + entrada(TIFFTAG_COMPRESSION, CORTO, 1, COMPRESSION_NONE) +
         entrada(TIFFTAG_PHOTOMETRIC, CORTO, 1, PHOTOMETRIC_MINISBLACK) + entrada(TIFFTAG_STRIPOFFSETS, LARGO, 1, datos) +
         entrada(TIFFTAG_SAMPLESPERPIXEL, CORTO, 1, 1) + entrada(TIFFTAG_ROWSPERSTRIP, CORTO, 1, 2) +
         entrada(TIFFTAG_STRIPBYTECOUNTS, LARGO, 1, 16) + entrada(TIFFTAG_TRANSFERFUNCTION, CORTO, 3, funcion) +
         entrada(TIFFTAG_SAMPLEFORMAT, CORTO, 1, SAMPLEFORMAT_IEEEFP) + largo(0);
    ASSERT_EQ(static_cast<std::uint32_t>(t.size()), datos);
    std::vector<std::uint32_t> muestras;
    for (const float v : niveles) {
        t += QByteArray(reinterpret_cast<const char*>(&v), 4);
        muestras.push_back(std::bit_cast<std::uint32_t>(v));
    }
    t += corto(0) + corto(30000) + corto(65535);
    const char* nombre = "gris_flotante_con_funcion_de_transferencia.tif";
    EXPECT_EQ(EstructuraTiff(t), CabeceraImagen::Estructura::Completa);
    EsperarPixelesYMediaExacta(GuardarBytes(nombre, t),
                               apoyo_tiff::RgbaDeMuestras(apoyo_tiff::Flotante(Clase(PHOTOMETRIC_MINISBLACK, 32, 1)), muestras),
                               QSize(2, 2), QSize(1, 1), nombre);
}

// Strips or tiles said to start inside the file's header (its first 8 bytes, 16 in a BigTIFF),
// in either byte order, are damaged, from the structure alone, by every operation: they were
// read, the header's bytes shown as pixels. Those that start right after it are read.
TEST_F(GDIPlus, UnTiffCuyosDatosEmpiezanEnSuCabeceraEstaDanado) {
    using apoyo_imagenes::OpcionesTiff;
    struct Caso {
        std::string nombre;
        OpcionesTiff o;
        bool danada;
    };
    std::vector<Caso> casos;
    for (const bool grande : {false, true})
        for (const bool motorola : {false, true})
            for (const std::uint64_t en : {0, 4, 7, 8, 15, 16}) {
                OpcionesTiff o;
                o.grande = grande;
                o.motorola = motorola;
                o.filasTira = en % 2 == 0 ? 0 : 2;  // one strip, or four
                o.ladoMosaico = en == 4 ? 16 : 0;
                o.pixelesEn = en;
                const std::uint64_t cabecera = grande ? 16 : 8;
                if (en > cabecera) continue;
                casos.push_back({std::string(grande ? "bigtiff" : "tiff") + (motorola ? "_mm" : "_ii") + "_en_" + std::to_string(en) + ".tif",
                                 o, en < cabecera});
            }
    for (const Caso& c : casos) {
        const QByteArray bytes = apoyo_imagenes::TiffGris(16, 8, c.o);
        EXPECT_EQ(EstructuraTiff(bytes), c.danada ? CabeceraImagen::Estructura::Danada : CabeceraImagen::Estructura::Completa)
            << c.nombre;
        const QString ruta = GuardarBytes(c.nombre.c_str(), bytes);
        if (c.danada) {
            EsperarDanadaEnTodo(ruta, {QSize(8192, 4096), QSize(8, 8)}, c.nombre.c_str());
            continue;
        }
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, b)) << c.nombre << ": " << UltimoErrorGDIP.toStdString();
        for (std::size_t i = 0; i < b.size(); ++i) ASSERT_EQ(b[i], i % 4 == 3 ? 255 : 0) << c.nombre << " at byte " << i;
    }
}

// ---- kinds not read, bands of other light, arrays libtiff drops ----------------------------------

// Kinds no decoder here reads, refused as such by every operation, before any pixel, their
// structure whole: not as damaged (the examination says whether they decode):
// - 32-bit integer samples, grey or RGB; a compression libtiff does not know or was built
//   without; 16-bit CMYK and RGB of 4 bits, which libtiff's RGBA interface has no conversion for;
//   floating point with white 0;
// - signed integer samples (SampleFormat 2: vips' char and short pictures, terrain heights in
//   Int16), grey or RGB, 8 or 16 bits, strips or tiles. They were shown as if unsigned, -1 as white;
// - complex samples (SampleFormat 5, integer, and 6, floating point: a real and an imaginary part a
//   sample, as radar and interferometry tools write them) of 8 and 16 bits, grey or RGB, strips or
//   tiles. They were shown as if unsigned, as signed samples were;
// - pixels of fewer samples than their colour model, without ExtraSamples, as TIFF allows them:
//   CIE L*a*b* of its L* alone (8 and 16 bits, strips or tiles, and with an alpha ExtraSamples
//   names), separated of two and three inks (duotones, tritones). They were refused as damaged,
//   the ExtraSamples rule counting the samples their colour model lacks. ExtraSamples naming a
//   sample the pixel does not hold after its L* is still damaged.
TEST_F(GDIPlus, LasClasesDeTiffQueNingunLectorLeeSonDeFormatoNoLeido) {
    const std::vector<std::uint16_t> alfa{EXTRASAMPLE_UNASSALPHA};
    const auto conFormato = [](apoyo_tiff::ClaseTiff c, std::uint16_t formato) {
        c.formatoMuestra = formato;
        return c;
    };
    constexpr std::uint16_t SIGNO = SAMPLEFORMAT_INT, COMPLEJO = SAMPLEFORMAT_COMPLEXINT, COMPLEJO_FLOTANTE = SAMPLEFORMAT_COMPLEXIEEEFP;
    struct Caso {
        const char* nombre;
        apoyo_tiff::ClaseTiff c;
        std::optional<std::uint32_t> muestra;  // every sample's value; none: samples at random
        FalloImagen fallo;
    };
    const Caso casos[] = {
        // Signed samples, all -100.
        {"gris_8_con_signo.tif", conFormato(Clase(PHOTOMETRIC_MINISBLACK, 8, 1), SIGNO), 0xFF9C, FalloImagen::Formato},
        {"gris_16_con_signo.tif", conFormato(Clase(PHOTOMETRIC_MINISBLACK, 16, 1, {}, COMPRESSION_LZW), SIGNO), 0xFF9C,
         FalloImagen::Formato},
        {"gris_16_con_signo_mosaicos.tif", conFormato(Clase(PHOTOMETRIC_MINISBLACK, 16, 1, {}, COMPRESSION_NONE, 16), SIGNO),
         0xFF9C, FalloImagen::Formato},
        {"rgb_8_con_signo.tif", conFormato(Clase(PHOTOMETRIC_RGB, 8, 3), SIGNO), 0xFF9C, FalloImagen::Formato},
        {"rgba_16_con_signo.tif", conFormato(Clase(PHOTOMETRIC_RGB, 16, 4, alfa), SIGNO), 0xFF9C, FalloImagen::Formato},
        // Complex samples.
        {"complejo_entero_8.tif", conFormato(Clase(PHOTOMETRIC_MINISBLACK, 8, 1), COMPLEJO), 0x1234, FalloImagen::Formato},
        {"complejo_entero_16_lzw.tif", conFormato(Clase(PHOTOMETRIC_MINISBLACK, 16, 1, {}, COMPRESSION_LZW), COMPLEJO), 0x1234,
         FalloImagen::Formato},
        {"complejo_entero_16_mosaicos.tif",
         conFormato(Clase(PHOTOMETRIC_MINISBLACK, 16, 1, {}, COMPRESSION_NONE, 16), COMPLEJO), 0x1234, FalloImagen::Formato},
        {"complejo_flotante_16.tif", conFormato(Clase(PHOTOMETRIC_MINISBLACK, 16, 1), COMPLEJO_FLOTANTE), 0x1234,
         FalloImagen::Formato},
        {"complejo_flotante_16_rgb.tif", conFormato(Clase(PHOTOMETRIC_RGB, 16, 3), COMPLEJO_FLOTANTE), 0x1234,
         FalloImagen::Formato},
        {"complejo_entero_8_rgb.tif", conFormato(Clase(PHOTOMETRIC_RGB, 8, 3, {}, COMPRESSION_ADOBE_DEFLATE), COMPLEJO), 0x1234,
         FalloImagen::Formato},
        // Fewer samples than the colour model.
        {"lab_solo_l_8.tif", Clase(PHOTOMETRIC_CIELAB, 8, 1), std::nullopt, FalloImagen::Formato},
        {"lab_solo_l_16_lzw.tif", Clase(PHOTOMETRIC_CIELAB, 16, 1, {}, COMPRESSION_LZW), std::nullopt, FalloImagen::Formato},
        {"lab_solo_l_mosaicos.tif", Clase(PHOTOMETRIC_CIELAB, 8, 1, {}, COMPRESSION_NONE, 16), std::nullopt, FalloImagen::Formato},
        {"lab_solo_l_y_alfa.tif", Clase(PHOTOMETRIC_CIELAB, 8, 2, alfa), std::nullopt, FalloImagen::Formato},
        {"separada_2_tintas.tif", Clase(PHOTOMETRIC_SEPARATED, 8, 2), std::nullopt, FalloImagen::Formato},
        {"separada_3_tintas_lzw.tif", Clase(PHOTOMETRIC_SEPARATED, 8, 3, {}, COMPRESSION_LZW), std::nullopt, FalloImagen::Formato},
        {"separada_2_tintas_16_mosaicos.tif", Clase(PHOTOMETRIC_SEPARATED, 16, 2, {}, COMPRESSION_NONE, 16), std::nullopt,
         FalloImagen::Formato},
        {"lab_solo_alfa.tif", Clase(PHOTOMETRIC_CIELAB, 8, 1, alfa), std::nullopt, FalloImagen::Danada},
    };
    const QSize tamano(20, 10);
    std::mt19937 azar(64);
    struct Archivo {
        const char* nombre;
        QByteArray bytes;
        FalloImagen fallo;
    };
    std::vector<Archivo> archivos;
    for (const Caso& c : casos) {
        const std::vector<std::uint32_t> muestras =
            c.muestra ? std::vector<std::uint32_t>(static_cast<std::size_t>(tamano.width()) * tamano.height() * c.c.muestras, *c.muestra)
                      : MuestrasAlAzar(c.c, tamano, azar);
        archivos.push_back({c.nombre, apoyo_tiff::BytesTiff(c.c, tamano.width(), tamano.height(), muestras), c.fallo});
    }
    // Samples of 32-bit integers, unknown compressions (an RGB picture's tag changed), and the kinds
    // libtiff cannot turn into RGBA.
    apoyo_tiff::ClaseTiff gris32 = Clase(PHOTOMETRIC_MINISBLACK, 32, 1), rgb32 = Clase(PHOTOMETRIC_RGB, 32, 3);
    apoyo_tiff::ClaseTiff flotanteBlancoCero = apoyo_tiff::Flotante(Clase(PHOTOMETRIC_MINISWHITE, 32, 1));
    const std::vector<std::uint32_t> mil(static_cast<std::size_t>(tamano.width()) * tamano.height() * 4, 1000);
    const QByteArray rgb = apoyo_tiff::BytesTiff(apoyo_tiff::ClaseTiff{}, tamano.width(), tamano.height(), mil);
    QByteArray desconocida = rgb, jpeg2000 = rgb;
    ASSERT_TRUE(apoyo_tiff::CambiarValorTiff(desconocida, TIFFTAG_COMPRESSION, 60000));
    ASSERT_TRUE(apoyo_tiff::CambiarValorTiff(jpeg2000, TIFFTAG_COMPRESSION, 34712));
    const auto conClase = [&](const apoyo_tiff::ClaseTiff& c) { return apoyo_tiff::BytesTiff(c, tamano.width(), tamano.height(), mil); };
    for (const auto& [nombre, bytes] : {std::pair<const char*, QByteArray>{"gris_32_bits.tif", conClase(gris32)},
                                        {"rgb_32_bits.tif", conClase(rgb32)},
                                        {"compresion_desconocida.tif", desconocida},
                                        {"compresion_jpeg2000.tif", jpeg2000},
                                        {"cmyk_16_bits.tif", conClase(Clase(PHOTOMETRIC_SEPARATED, 16, 4))},
                                        {"rgb_4_bits.tif", conClase(Clase(PHOTOMETRIC_RGB, 4, 3))},
                                        {"gris_blanco_cero_flotante.tif", conClase(flotanteBlancoCero)}})
        archivos.push_back({nombre, bytes, FalloImagen::Formato});
    for (const Archivo& a : archivos) {
        ASSERT_FALSE(a.bytes.isEmpty()) << a.nombre;
        const bool danada = a.fallo == FalloImagen::Danada;
        EXPECT_EQ(EstructuraTiff(a.bytes), danada ? CabeceraImagen::Estructura::Danada : CabeceraImagen::Estructura::Completa)
            << a.nombre;
        // Asked for at its own size, smaller, and at the largest the program asks for.
        EsperarRechazoEnTodo(GuardarBytes(a.nombre, a.bytes), a.fallo, {tamano, QSize(8, 8), QSize(8192, 4096)}, a.nombre);
    }
}

// The first of each pixel's samples, spp of them, as a picture of one sample a pixel.
std::vector<std::uint32_t> PrimerasMuestras(const std::vector<std::uint32_t>& muestras, std::size_t spp, std::size_t n) {
    std::vector<std::uint32_t> primeras;
    for (std::size_t i = 0; i + spp <= muestras.size(); i += spp)
        primeras.insert(primeras.end(), muestras.begin() + static_cast<std::ptrdiff_t>(i),
                        muestras.begin() + static_cast<std::ptrdiff_t>(i + n));
    return primeras;
}

// Pixels of hundreds of samples in one plane: 425 bands of 32-bit floating point that
// ExtraSamples names unspecified, as hyperspectral tools write them; 8-bit RGB and 1,597 bands it
// does not declare; 1,024 bands of floating point, declared or not, the 4 KiB a pixel may cost.
// Each is read a few of its rows at a time, never more rows than the picture has, where its
// decode fits the budget: the grey of its first band or its colours as written, opaque, at its
// own size and averaged. They were refused as too large whatever their size: a read was counted
// as holding 262,144 / width of their rows (1 GiB for a picture of 4 x 2). The 65,535-sample
// file stays refused before a strip is read
// (LasMuestrasQueElDirectorioNoDeclaraSeLeenComoLasLeeLibtiff).
TEST_F(GDIPlus, UnTiffDeCientosDeBandasSeLeeSiSuLecturaCabe) {
    const auto flotante = [](std::uint16_t bandas, std::uint16_t compresion, bool declaradas) {
        apoyo_tiff::ClaseTiff c = apoyo_tiff::Flotante(Clase(PHOTOMETRIC_MINISBLACK, 32, bandas, {}, compresion));
        if (declaradas) c.extras.assign(bandas - 1u, EXTRASAMPLE_UNSPECIFIED);
        c.filasTira = 0;  // libtiff's own strips: a row each
        return c;
    };
    apoyo_tiff::ClaseTiff rgb = Clase(PHOTOMETRIC_RGB, 8, 1600, {}, COMPRESSION_LZW);
    rgb.filasTira = 3;
    struct Caso {
        const char* nombre;
        apoyo_tiff::ClaseTiff c;
        QSize tamano;
    };
    const Caso casos[] = {
        {"hiper_425_flotante.tif", flotante(425, COMPRESSION_NONE, true), QSize(40, 30)},
        {"rgb_y_1597_bandas.tif", rgb, QSize(33, 21)},
        {"hiper_1024_flotante_deflate.tif", flotante(1024, COMPRESSION_ADOBE_DEFLATE, true), QSize(24, 16)},
        {"hiper_1024_flotante_4x2.tif", flotante(1024, COMPRESSION_NONE, false), QSize(4, 2)},
    };
    std::mt19937 azar(66);
    for (const Caso& c : casos) {
        std::vector<std::uint32_t> muestras = MuestrasAlAzar(c.c, c.tamano, azar);
        const bool esFlotante = c.c.formatoMuestra == SAMPLEFORMAT_IEEEFP;
        if (esFlotante)
            for (std::uint32_t& v : muestras) v = std::bit_cast<std::uint32_t>(static_cast<float>(v & 255) / 255.0f);
        const QString ruta = Ruta(c.nombre);
        ASSERT_TRUE(apoyo_tiff::EscribirTiff(ruta, c.c, c.tamano.width(), c.tamano.height(), muestras)) << c.nombre;
        // What a read holds: a few rows of 4 KiB a pixel at most and a strip, not thousands of rows.
        const LectorTiff::Examen e = ExaminarTiff(ruta);
        EXPECT_EQ(e.Estructura, CabeceraImagen::Estructura::Completa) << c.nombre << ": " << e.Detalle.toStdString();
        EXPECT_LT(e.BytesAparte, std::int64_t{8} << 20) << c.nombre;
        const apoyo_tiff::ClaseTiff vista = esFlotante ? apoyo_tiff::Flotante(Clase(PHOTOMETRIC_MINISBLACK, 32, 1))
                                                       : Clase(PHOTOMETRIC_RGB, 8, 3);
        const std::vector<std::uint32_t> vistas = PrimerasMuestras(muestras, c.c.muestras, vista.muestras);
        EsperarPixelesYMediaExacta(ruta, apoyo_tiff::RgbaDeMuestras(vista, vistas), c.tamano, QSize(9, 9), c.nombre);
    }
}

// libtiff's messages, warnings and errors, reading the first directory of ruta.
QString MensajesDeLibtiff(const QString& ruta) {
    QString mensajes;
    const TIFFErrorHandlerExtR apuntar = [](TIFF*, void* datos, const char*, const char* formato, va_list args) {
        char texto[512] = {};
        std::vsnprintf(texto, sizeof texto, formato, args);
        *static_cast<QString*>(datos) += QString::fromLatin1(texto) + QLatin1Char('\n');
        return 1;
    };
    TIFFOpenOptions* opciones = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opciones, apuntar, &mensajes);
    TIFFOpenOptionsSetWarningHandlerExtR(opciones, apuntar, &mensajes);
    TIFF* tif = TIFFOpenExt(QFile::encodeName(ruta).constData(), "r", opciones);
    TIFFOpenOptionsFree(opciones);
    if (tif != nullptr) TIFFClose(tif);
    return mensajes;
}

// Kinds whose decode may use arrays besides their strips, each with the arrays it may have: YCbCr
// (of samples 1 x 1, or in JPEG from RGB), its reference black and white of studio range and the
// usual coefficients; CIE L*a*b* with a D50 white point; RGB with a white point,
// primaries, reference black and white and a transfer function.
apoyo_tiff::ClaseTiff ClaseConArrays(std::uint16_t fotometrica, std::uint16_t compresion) {
    apoyo_tiff::ClaseTiff c = Clase(fotometrica, 8, 3, {}, compresion);
    if (compresion == COMPRESSION_JPEG) c.filasTira = 16;
    switch (fotometrica) {
    case PHOTOMETRIC_YCBCR:
        c.racionales = {{TIFFTAG_REFERENCEBLACKWHITE, {16, 235, 128, 240, 128, 240}},
                        {TIFFTAG_YCBCRCOEFFICIENTS, {0.299f, 0.587f, 0.114f}}};
        if (compresion != COMPRESSION_JPEG) c.submuestreo = {1, 1};
        break;
    case PHOTOMETRIC_CIELAB: c.racionales = {{TIFFTAG_WHITEPOINT, {0.3457f, 0.3585f}}}; break;
    default:
        c.racionales = {{TIFFTAG_WHITEPOINT, {0.3127f, 0.329f}},
                        {TIFFTAG_PRIMARYCHROMATICITIES, {0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f}},
                        {TIFFTAG_REFERENCEBLACKWHITE, {0, 255, 0, 255, 0, 255}}};
        for (int i = 0; i < 256; ++i) c.transferencia.push_back(static_cast<std::uint16_t>(i * 257));
        break;
    }
    return c;
}

// The edits by which a file's array is not there whole: its count, its type, the file cut
// inside it (the array moved to the end first); or a tag left out (renamed 65000, a private tag
// no reader knows).
QByteArray ConCuenta(QByteArray t, std::uint16_t etiqueta, std::uint32_t cuenta) {
    return apoyo_tiff::CambiarCuentaTiff(t, etiqueta, cuenta) ? t : QByteArray();
}
QByteArray ConTipo(QByteArray t, std::uint16_t etiqueta, std::uint16_t tipo) {
    return apoyo_tiff::CambiarTipoTiff(t, etiqueta, tipo) ? t : QByteArray();
}
QByteArray CortadoEn(QByteArray t, std::uint16_t etiqueta) {
    return apoyo_tiff::ArrayAlFinalTiff(t, etiqueta) ? t.left(t.size() - 3) : QByteArray();
}
QByteArray SinEtiqueta(QByteArray t, std::uint16_t etiqueta) {
    const qsizetype e = apoyo_tiff::EntradaTiff(t, etiqueta);
    if (e < 0) return {};
    t[e] = static_cast<char>(0xE8);
    t[e + 1] = static_cast<char>(0xFD);
    return t;
}

// A TIFF of the kind c made from random samples (tamano pixels), and the samples.
struct TiffEscrito {
    QByteArray bytes;
    std::vector<std::uint32_t> muestras;
};
TiffEscrito Escrito(const apoyo_tiff::ClaseTiff& c, QSize tamano, std::mt19937& azar) {
    TiffEscrito t;
    t.muestras = MuestrasAlAzar(c, tamano, azar);
    t.bytes = apoyo_tiff::BytesTiff(c, tamano.width(), tamano.height(), t.muestras);
    return t;
}

// A file that does not hold whole an array its decode uses is damaged by every operation,
// whatever words libtiff drops it with; each wording this libtiff writes: YCbCr with reference
// black and white of 5 values, coefficients of 2 or subsampling of 1 ("incorrect count for field
// "ReferenceBlackWhite", expected 6, got 5"), its reference cut short ("IO error during reading of
// ...; tag ignored") or of another type ("Incompatible type for ...; tag ignored"); CIE L*a*b*
// with a white point of 1 value; a palette whose colour map is of a wrong count ("Incorrect count
// for ...; tag ignored") or another type, or that has no BitsPerSample ("Ignoring ColorMap since
// BitsPerSample tag not found"); JPEG tables of another type ("Incorrect value for ...; tag
// ignored") or of 4 GB ("Sanity check on size of ... value failed; tag ignored"); strip offsets
// of another type ("Invalid data type for tag StripOffsets"). Those of a wrong count without
// "tag ignored" were shown whole with libtiff's default colours (up to 20 levels off). Whole,
// each is read as libtiff reads it; an uncompressed one whose strip byte counts libtiff
// calculates itself ("TIFF directory is missing required "StripByteCounts" field, calculating
// from imagelength") is read as written: they leave out nothing.
TEST_F(GDIPlus, UnTiffSinEnteroUnArrayQueSuLecturaUsaEstaDanadoDigaLoQueDigaLibtiff) {
    const QSize tamano(40, 32);
    std::mt19937 azar(67);
    apoyo_tiff::ClaseTiff paleta = Clase(PHOTOMETRIC_PALETTE, 8, 1, {}, COMPRESSION_LZW);
    for (int i = 0; i < 3 * 256; ++i) paleta.paleta.push_back(static_cast<std::uint16_t>((i * 53 % 256) * 257));
    apoyo_tiff::ClaseTiff jpeg = Clase(PHOTOMETRIC_RGB, 8, 3, {}, COMPRESSION_JPEG);
    jpeg.filasTira = 16;
    const QByteArray ycbcr = Escrito(ClaseConArrays(PHOTOMETRIC_YCBCR, COMPRESSION_LZW), tamano, azar).bytes;
    const QByteArray lab = Escrito(ClaseConArrays(PHOTOMETRIC_CIELAB, COMPRESSION_NONE), tamano, azar).bytes;
    const QByteArray conPaleta = Escrito(paleta, tamano, azar).bytes, conJpeg = Escrito(jpeg, tamano, azar).bytes;
    for (const auto& [nombre, entera] : {std::pair{"ycbcr_entera.tif", ycbcr}, std::pair{"lab_entera.tif", lab},
                                         std::pair{"paleta_entera.tif", conPaleta}, std::pair{"jpeg_entera.tif", conJpeg}}) {
        ASSERT_FALSE(entera.isEmpty()) << nombre;
        const QString ruta = GuardarBytes(nombre, entera);
        EXPECT_TRUE(MensajesDeLibtiff(ruta).isEmpty()) << nombre << ": " << MensajesDeLibtiff(ruta).toStdString();
        QSize leida;
        const std::vector<std::uint8_t> libtiff = RgbaDeLibtiff(ruta, leida);
        ASSERT_FALSE(libtiff.empty()) << nombre;
        EsperarPixelesYMediaExacta(ruta, libtiff, tamano, QSize(9, 9), nombre);
    }
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        const char* palabras;  // what libtiff says of it
    };
    const Caso casos[] = {
        {"ycbcr_referencia_de_5.tif", ConCuenta(ycbcr, TIFFTAG_REFERENCEBLACKWHITE, 5),
         "incorrect count for field \"ReferenceBlackWhite\", expected 6, got 5"},
        {"ycbcr_coeficientes_de_2.tif", ConCuenta(ycbcr, TIFFTAG_YCBCRCOEFFICIENTS, 2),
         "incorrect count for field \"YCbCrCoefficients\", expected 3, got 2"},
        {"ycbcr_submuestreo_de_1.tif", ConCuenta(ycbcr, TIFFTAG_YCBCRSUBSAMPLING, 1),
         "incorrect count for field \"YCbCrSubsampling\", expected 2, got 1"},
        {"ycbcr_referencia_cortada.tif", CortadoEn(ycbcr, TIFFTAG_REFERENCEBLACKWHITE),
         "IO error during reading of \"ReferenceBlackWhite\"; tag ignored"},
        {"ycbcr_referencia_de_otro_tipo.tif", ConTipo(ycbcr, TIFFTAG_REFERENCEBLACKWHITE, TIFF_UNDEFINED),
         "Incompatible type for \"ReferenceBlackWhite\"; tag ignored"},
        {"lab_punto_blanco_de_1.tif", ConCuenta(lab, TIFFTAG_WHITEPOINT, 1),
         "incorrect count for field \"WhitePoint\", expected 2, got 1"},
        {"paleta_mapa_de_255.tif", ConCuenta(conPaleta, TIFFTAG_COLORMAP, 3 * 255), "Incorrect count for \"ColorMap\"; tag ignored"},
        {"paleta_mapa_de_otro_tipo.tif", ConTipo(conPaleta, TIFFTAG_COLORMAP, TIFF_FLOAT),
         "Incompatible type for \"ColorMap\"; tag ignored"},
        {"paleta_sin_bits.tif", SinEtiqueta(conPaleta, TIFFTAG_BITSPERSAMPLE), "Ignoring ColorMap since BitsPerSample tag not found"},
        {"jpeg_tablas_de_otro_tipo.tif",
         ConCuenta(ConTipo(conJpeg, TIFFTAG_JPEGTABLES, TIFF_SHORT), TIFFTAG_JPEGTABLES,
                   static_cast<std::uint32_t>(apoyo_tiff::LeerArrayTiff(conJpeg, TIFFTAG_JPEGTABLES).valores.size() / 2)),
         "Incorrect value for \"JPEGTables\"; tag ignored"},
        {"jpeg_tablas_de_4_gb.tif", ConCuenta(conJpeg, TIFFTAG_JPEGTABLES, 0xFFFFFFFFu),
         "Sanity check on size of \"JPEGTables\" value failed; tag ignored"},
        {"lab_tiras_de_otro_tipo.tif", ConTipo(lab, TIFFTAG_STRIPOFFSETS, TIFF_DOUBLE), "Invalid data type for tag StripOffsets"},
    };
    for (const Caso& c : casos) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.nombre;
        const QString ruta = GuardarBytes(c.nombre, c.bytes);
        EXPECT_TRUE(MensajesDeLibtiff(ruta).contains(QLatin1String(c.palabras))) << c.nombre << ": "
                                                                                << MensajesDeLibtiff(ruta).toStdString();
        EsperarDanadaEnTodo(ruta, {QSize(8192, 4096), QSize(8, 8)}, c.nombre);
    }
    // Byte counts libtiff calculates from the picture's height, where an uncompressed file's are
    // missing or wrong, leave out nothing it needs: such a file is read as written.
    apoyo_tiff::ClaseTiff rgb = Clase(PHOTOMETRIC_RGB, 8, 3);
    rgb.filasTira = static_cast<std::uint32_t>(tamano.height());
    const TiffEscrito unaTira = Escrito(rgb, tamano, azar);
    QByteArray cuentaMala = unaTira.bytes;
    ASSERT_TRUE(apoyo_tiff::CambiarValorTiff(cuentaMala, TIFFTAG_STRIPBYTECOUNTS, 1));
    const std::pair<const char*, QByteArray> calculadas[] = {
        {"rgb_sin_cuentas_de_bytes.tif", SinEtiqueta(unaTira.bytes, TIFFTAG_STRIPBYTECOUNTS)},
        {"rgb_cuenta_de_bytes_mala.tif", cuentaMala},
    };
    for (const auto& [nombre, bytes] : calculadas) {
        ASSERT_FALSE(bytes.isEmpty()) << nombre;
        const QString ruta = GuardarBytes(nombre, bytes);
        EXPECT_TRUE(MensajesDeLibtiff(ruta).contains(QLatin1String("\"StripByteCounts\" field, calculating from imagelength")) ||
                    MensajesDeLibtiff(ruta).contains(QLatin1String("\"StripByteCounts\" field, ignoring and calculating from imagelength")))
            << nombre << ": " << MensajesDeLibtiff(ruta).toStdString();
        EsperarPixelesYMediaExacta(ruta, apoyo_tiff::RgbaDeMuestras(rgb, unaTira.muestras), tamano, QSize(9, 9), nombre);
    }
}

// An array no decode of the file uses does not make it damaged, whole or not, whatever libtiff
// says of it: on RGB a transfer function or primaries cut short, a white point of 1 value, a
// transfer function of another type, reference black and white of 5 values; on YCbCr in JPEG,
// which libjpeg converts by its own constants, reference black and white of 5 values or cut
// short, coefficients of 2. Each is read, RGB as written, YCbCr in JPEG as libtiff reads it, its
// structure whole. A transfer function, primaries or reference cut short, or a transfer function
// of another type, were refused as damaged.
TEST_F(GDIPlus, UnArrayQueNingunaLecturaDelTiffUsaNoLoDana) {
    const QSize tamano(48, 32);
    std::mt19937 azar(68);
    const apoyo_tiff::ClaseTiff claseRgb = ClaseConArrays(PHOTOMETRIC_RGB, COMPRESSION_LZW);
    const TiffEscrito rgb = Escrito(claseRgb, tamano, azar);
    const QByteArray jpeg = Escrito(ClaseConArrays(PHOTOMETRIC_YCBCR, COMPRESSION_JPEG), tamano, azar).bytes;
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        const char* palabras;  // what libtiff says of it ("": nothing)
    };
    const Caso casos[] = {
        {"rgb_entera.tif", rgb.bytes, ""},
        {"rgb_funcion_de_transferencia_cortada.tif", CortadoEn(rgb.bytes, TIFFTAG_TRANSFERFUNCTION),
         "IO error during reading of \"TransferFunction\"; tag ignored"},
        {"rgb_primarios_cortados.tif", CortadoEn(rgb.bytes, TIFFTAG_PRIMARYCHROMATICITIES),
         "IO error during reading of \"PrimaryChromaticities\"; tag ignored"},
        {"rgb_punto_blanco_de_1.tif", ConCuenta(rgb.bytes, TIFFTAG_WHITEPOINT, 1),
         "incorrect count for field \"WhitePoint\", expected 2, got 1"},
        {"rgb_funcion_de_transferencia_de_otro_tipo.tif", ConTipo(rgb.bytes, TIFFTAG_TRANSFERFUNCTION, TIFF_FLOAT),
         "Incompatible type for \"TransferFunction\"; tag ignored"},
        {"rgb_referencia_de_5.tif", ConCuenta(rgb.bytes, TIFFTAG_REFERENCEBLACKWHITE, 5),
         "incorrect count for field \"ReferenceBlackWhite\", expected 6, got 5"},
        {"jpeg_ycbcr_entera.tif", jpeg, ""},
        {"jpeg_ycbcr_referencia_de_5.tif", ConCuenta(jpeg, TIFFTAG_REFERENCEBLACKWHITE, 5),
         "incorrect count for field \"ReferenceBlackWhite\", expected 6, got 5"},
        {"jpeg_ycbcr_referencia_cortada.tif", CortadoEn(jpeg, TIFFTAG_REFERENCEBLACKWHITE),
         "IO error during reading of \"ReferenceBlackWhite\"; tag ignored"},
        {"jpeg_ycbcr_coeficientes_de_2.tif", ConCuenta(jpeg, TIFFTAG_YCBCRCOEFFICIENTS, 2),
         "incorrect count for field \"YCbCrCoefficients\", expected 3, got 2"},
    };
    for (const Caso& c : casos) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.nombre;
        const QString ruta = GuardarBytes(c.nombre, c.bytes);
        const QString mensajes = MensajesDeLibtiff(ruta);
        if (*c.palabras == '\0') {
            EXPECT_TRUE(mensajes.isEmpty()) << c.nombre << ": " << mensajes.toStdString();
        } else {
            EXPECT_TRUE(mensajes.contains(QLatin1String(c.palabras))) << c.nombre << ": " << mensajes.toStdString();
        }
        EXPECT_EQ(EstructuraTiff(c.bytes), CabeceraImagen::Estructura::Completa) << c.nombre;
        const bool esRgb = QByteArray(c.nombre).startsWith("rgb");
        QSize leida = tamano;
        const std::vector<std::uint8_t> esperada =
            esRgb ? apoyo_tiff::RgbaDeMuestras(claseRgb, rgb.muestras) : RgbaDeLibtiff(ruta, leida);
        ASSERT_FALSE(esperada.empty()) << c.nombre;
        EsperarPixelesYMediaExacta(ruta, esperada, tamano, QSize(9, 9), c.nombre);
    }
}

// Bit fields of fewer than 8 bits (16-bit pixels: 5-6-5, 5-5-5 uncompressed, 1-5-5-5, 4-4-4-4;
// a 2- or 4-bit alpha beside 8- or 10-bit colour) have the full range of an 8-bit field: their
// bits repeated after themselves (NivelDeCampo), white 255 and black 0, as the top 8 bits of a
// wider field are taken. Qt's decoder shifted them: white came out 248, 252, 248, a 1-bit alpha
// 128, a 4-bit one 240.
TEST_F(GDIPlus, UnBmpDeCamposEstrechosLlegaAlBlanco) {
    using apoyo_imagenes::OpcionesBmp;
    const std::vector<std::uint32_t> rgb565{0xF800, 0x07E0, 0x001F}, rgb555{0x7C00, 0x03E0, 0x001F},
        argb1555{0x7C00, 0x03E0, 0x001F, 0x8000}, argb4444{0x0F00, 0x00F0, 0x000F, 0xF000},
        alfa4{0xFF0000, 0xFF00, 0xFF, 0xF0000000u}, argb2101010{0x3FF00000u, 0x000FFC00u, 0x000003FFu, 0xC0000000u};
    struct Valor {
        std::uint32_t v;
        int r, g, b, a;  // what it shows
    };
    struct Caso {
        const char* nombre;
        int bits, compresion;
        OpcionesBmp opciones;
        int cuantos;
        Valor valores[5];
    };
    const Caso casos[] = {
        {"565", 16, 3, {40, rgb565},
         5, {{0xFFFF, 255, 255, 255, 255}, {0x0000, 0, 0, 0, 255}, {0x8410, 132, 130, 132, 255}, {0x0821, 8, 4, 8, 255},
          {0x7BEF, 123, 125, 123, 255}}},
        {"555_sin_comprimir", 16, 0, {},
         4, {{0x7FFF, 255, 255, 255, 255}, {0x0000, 0, 0, 0, 255}, {0x4210, 132, 132, 132, 255}, {0x0421, 8, 8, 8, 255}}},
        {"555_campos", 16, 3, {40, rgb555}, 2, {{0x7FFF, 255, 255, 255, 255}, {0x3DEF, 123, 123, 123, 255}}},
        {"1555", 16, 3, {124, argb1555},
         3, {{0xFFFF, 255, 255, 255, 255}, {0x7FFF, 255, 255, 255, 0}, {0x8000, 0, 0, 0, 255}}},
        {"4444", 16, 3, {108, argb4444},
         3, {{0xFFFF, 255, 255, 255, 255}, {0x8421, 68, 34, 17, 136}, {0x0000, 0, 0, 0, 0}}},
        {"4444_campos_con_alfa", 16, 6, {40, argb4444}, 2, {{0xFFFF, 255, 255, 255, 255}, {0x8421, 68, 34, 17, 136}}},
        {"alfa_de_4_bits", 32, 3, {124, alfa4}, 2, {{0xF0FFFFFFu, 255, 255, 255, 255}, {0x80102030u, 16, 32, 48, 136}}},
        {"2_10_10_10", 32, 3, {124, argb2101010}, 2, {{0xFFFFFFFFu, 255, 255, 255, 255}, {0x40000000u, 0, 0, 0, 85}}},
    };
    for (const Caso& c : casos) {
        QByteArray fila;
        for (int i = 0; i < c.cuantos; ++i)
            for (int k = 0; k < c.bits / 8; ++k) fila.append(static_cast<char>(c.valores[i].v >> (8 * k)));
        while (fila.size() % 4 != 0) fila.append('\0');
        const QString ruta = GuardarBytes((std::string(c.nombre) + ".bmp").c_str(),
                                          apoyo_imagenes::BmpCon(c.cuantos, 1, c.bits,
                                                                 c.compresion, {}, fila, c.opciones));
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, b)) << c.nombre << ": " << UltimoErrorGDIP.toStdString();
        ASSERT_EQ(QSize(w, h), QSize(c.cuantos, 1)) << c.nombre;
        for (int x = 0; x < w; ++x) {
            const Valor& v = c.valores[x];
            EXPECT_EQ(Pixel(b, w, x, 0), (std::vector<int>{v.r, v.g, v.b, v.a})) << c.nombre << ", pixel " << x;
        }
    }
}

// Alpha bit fields (compression 6) whose pixels start right after the colour masks, where the
// alpha mask would lie (a 40-byte header and three masks after it; a 52-byte header, the three
// masks inside it, and the pixels at once) are read as the same pixels with bit fields without
// alpha (compression 3) are: opaque, every pixel where it lies. The alpha mask was read from the
// first pixel's bytes: the picture came out transparent.
TEST_F(GDIPlus, LosCamposConAlfaSinSuMascaraSeLeenOpacos) {
    using apoyo_imagenes::BmpCon;
    const std::vector<std::uint32_t> rgb32{0xFF0000, 0xFF00, 0xFF}, rgb565{0xF800, 0x07E0, 0x001F};
    struct Caso {
        const char* nombre;
        int bits;
        apoyo_imagenes::OpcionesBmp opciones;
    };
    const Caso casos[] = {
        {"40_32", 32, {40, rgb32}},
        {"40_16", 16, {40, rgb565}},
        {"52_32", 32, {52, rgb32}},
    };
    std::mt19937 azar(70);
    for (const Caso& c : casos) {
        constexpr int ancho = 13, alto = 5;
        const int fila = (ancho * c.bits + 31) / 32 * 4;
        QByteArray pixeles;
        for (int i = 0; i < fila * alto; ++i) pixeles.append(static_cast<char>(azar()));
        pixeles.replace(0, 4, QByteArray("\xFF\x00\xFF\x80", 4));  // the first pixel: what an alpha mask read there would be
        const QString ruta = GuardarBytes((std::string("campos_alfa_") + c.nombre + ".bmp").c_str(),
                                          BmpCon(ancho, alto, c.bits, 6, {}, pixeles, c.opciones));
        const QString gemelo = GuardarBytes((std::string("campos_") + c.nombre + ".bmp").c_str(),
                                            BmpCon(ancho, alto, c.bits, 3, {}, pixeles, {40, c.opciones.mascaras}));
        const std::vector<std::uint8_t> esperado =
            ConCamposAmpliados(BytesDeQtBmp(gemelo), pixeles, ancho, alto, c.bits, MascarasDe(c.bits, 3, c.opciones));
        ASSERT_EQ(esperado.size(), std::size_t{ancho} * alto * 4) << c.nombre << ": Qt does not read the twin";
        EsperarPixelesYMediaExacta(ruta, esperado, QSize(ancho, alto), QSize(6, 6), c.nombre);
    }
}

// A kind of BMP no reader here reads is refused as such (FalloImagen::Formato) by every entry
// point, whatever size it declares: past the pixel ceiling (50000 x 50000, 2^31 - 1 a side),
// past the memory budget, or small. The kind is read before the size: a file that could never
// be read does not send its user to make it smaller. A kind that is read, at the same sizes,
// is still too large.
TEST_F(GDIPlus, UnaClaseDeBmpNoLeidaEsDeFormatoNoLeidoSeaCualSeaSuTamano) {
    using apoyo_imagenes::BmpCon;
    const QByteArray pocos(64, '\x55');
    struct Clase {
        const char* nombre;
        int bits, compresion;
        apoyo_imagenes::OpcionesBmp opciones;
        FalloImagen fallo;  // when it declares a size past the ceiling
    };
    const Clase clases[] = {
        {"jpeg_dentro", 0, 4, {}, FalloImagen::Formato},
        {"png_dentro", 0, 5, {}, FalloImagen::Formato},
        {"64_bits", 64, 0, {}, FalloImagen::Formato},
        {"2_bits", 2, 0, {}, FalloImagen::Formato},
        {"cmyk", 32, 11, {}, FalloImagen::Formato},
        {"campos_24", 24, 3, {40, {0xFF0000, 0xFF00, 0xFF}}, FalloImagen::Formato},
        {"os2_rle24", 24, 4, {64, {}}, FalloImagen::Formato},
        {"cabecera_48", 24, 0, {48, {}}, FalloImagen::Formato},
        {"leida_24", 24, 0, {}, FalloImagen::Tamano},
    };
    const QSize lados[] = {{50000, 50000}, {0x7FFFFFFF, 3}, {30000, 30000}, {8, 2}};
    for (const Clase& c : clases) {
        for (const QSize l : lados) {
            const std::string nombre = std::string(c.nombre) + "_" + std::to_string(l.width()) + "x" + std::to_string(l.height());
            const QString ruta = GuardarBytes((nombre + ".bmp").c_str(),
                                              BmpCon(l.width(), l.height(), c.bits, c.compresion, {}, pocos, c.opciones));
            // A kind that is read is too large past the ceiling, and short of its rows below it.
            const FalloImagen fallo = c.fallo == FalloImagen::Formato ? FalloImagen::Formato
                                      : CabeceraImagen::PixelesExcesivos(l.width(), l.height()) ? FalloImagen::Tamano
                                                                                                : FalloImagen::Danada;
            if (c.fallo != FalloImagen::Formato && l.width() == 8) continue;  // read: its rows are there
            EsperarRechazo(ruta, QSize(8192, 4096), fallo, nombre.c_str());
            EXPECT_EQ(ExaminarImagen(ruta, 8192, 4096).Fallo, fallo) << nombre;
            int w = -5, h = -6;
            std::vector<std::uint8_t> b{1, 2, 3};
            EXPECT_FALSE(ObtenerBytesRGBA(ruta, w, h, b)) << nombre;
            // Only a file too large tells its size.
            EXPECT_EQ(TamanoImagen(ruta, w, h), fallo == FalloImagen::Tamano) << nombre;
            if (fallo != FalloImagen::Tamano) {
                EXPECT_EQ(QSize(w, h), QSize(-5, -6)) << nombre;
            }
        }
    }
}

// ---- files cut short ------------------------------------------------------------------------

// The indices of a picture with every kind of LZW string in it: a flat band (long strings, a
// code that stands for the string being made), a repeating ramp and noise (the table filled up
// and cleared), colores levels.
std::vector<std::uint8_t> IndicesGif(int ancho, int alto, int colores, std::uint32_t semilla) {
    std::mt19937 azar(semilla);
    std::vector<std::uint8_t> v;
    for (int y = 0; y < alto; ++y)
        for (int x = 0; x < ancho; ++x)
            v.push_back(static_cast<std::uint8_t>(x < ancho / 3       ? 1 % colores
                                                  : x < 2 * ancho / 3 ? (x + y) % colores
                                                                      : static_cast<int>(azar() % colores)));
    return v;
}

// A GIF whose first frame's LZW codes give fewer pixels than the frame has is refused as damaged
// by every entry point: a file cut anywhere in that data (with or without the rows of an
// interlaced frame), codes that end (their end code, the empty block, the trailer) a pixel
// short or before any pixel. Qt's decoder showed each, every pixel it did not have transparent
// or black. A frame whose codes give every pixel on the screen is read as Qt reads it, whatever
// closes it: no end code, no trailer, not even the empty block (the file ends after the data);
// a frame that goes on past the screen's edges needs only the pixels on it. The codes are
// counted exactly: across table clears, 12-bit codes, 2-bit indices.
TEST_F(GDIPlus, UnGifCortadoSeRechazaComoDanado) {
    using apoyo_imagenes::GifDeIndices;
    using apoyo_imagenes::OpcionesGif;
    constexpr int ancho = 300, alto = 200;
    const std::vector<std::uint8_t> indices = IndicesGif(ancho, alto, 256, 71);
    const std::vector<std::uint8_t> unoMenos(indices.begin(), indices.end() - 1);
    const std::vector<std::uint8_t> cuatro = IndicesGif(61, 37, 4, 72);
    OpcionesGif entrelazada, sinFin, sinFinal, sinTerminador, extensiones, dosBits, fuera, dentro;
    entrelazada.entrelazada = true;
    sinFin.codigoFin = false;
    sinFinal.final = false;
    sinTerminador.terminador = false;
    sinTerminador.codigoFin = false;
    extensiones.extensiones = true;
    dosBits.minimo = 2;
    fuera.pantalla = QSize(250, 150);  // the frame goes 50 columns and 50 rows past it
    dentro.pantalla = QSize(400, 300);
    dentro.posicion = QPoint(60, 70);
    // Past the screen: the on-screen pixels are those up to row 149's column 249.
    const std::vector<std::uint8_t> enPantalla(indices.begin(), indices.begin() + 149 * ancho + 250);
    const QByteArray entera = GifDeIndices(ancho, alto, indices), entrelazadaEntera = GifDeIndices(ancho, alto, indices, entrelazada);
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        bool danado;
    };
    const Caso casos[] = {
        {"cortado_a_la_mitad.gif", entera.left(entera.size() / 2), true},
        // The header and colour table (13 + 768 bytes), the frame's descriptor (10), and 100
        // bytes of its first block; the last block without its last 4 bytes (the empty block
        // and the trailer gone too): the end code, and the last string's code with it.
        {"cortado_en_el_primer_bloque.gif", entera.left(13 + 768 + 10 + 1 + 100), true},
        {"cortado_en_el_ultimo_bloque.gif", entera.left(entera.size() - 6), true},
        {"entrelazado_cortado.gif", entrelazadaEntera.left(entrelazadaEntera.size() * 3 / 5), true},
        {"un_pixel_de_menos.gif", GifDeIndices(ancho, alto, unoMenos), true},
        {"un_pixel_de_menos_sin_terminador.gif", GifDeIndices(ancho, alto, unoMenos, sinTerminador), true},
        {"sin_pixeles.gif", GifDeIndices(ancho, alto, {}), true},
        {"dos_bits_un_pixel_de_menos.gif", GifDeIndices(61, 37, {cuatro.begin(), cuatro.end() - 1}, dosBits), true},
        {"fuera_de_la_pantalla_un_pixel_de_menos.gif",
         GifDeIndices(ancho, alto, {enPantalla.begin(), enPantalla.end() - 1}, fuera), true},
        {"entero.gif", entera, false},
        {"entrelazado.gif", entrelazadaEntera, false},
        {"sin_codigo_fin.gif", GifDeIndices(ancho, alto, indices, sinFin), false},
        {"sin_final.gif", GifDeIndices(ancho, alto, indices, sinFinal), false},
        {"sin_terminador.gif", GifDeIndices(ancho, alto, indices, sinTerminador), false},
        {"con_extensiones.gif", GifDeIndices(ancho, alto, indices, extensiones), false},
        {"dos_bits.gif", GifDeIndices(61, 37, cuatro, dosBits), false},
        {"fuera_de_la_pantalla.gif", GifDeIndices(ancho, alto, enPantalla, fuera), false},
        {"dentro_de_la_pantalla.gif", GifDeIndices(ancho, alto, indices, dentro), false},
    };
    for (const Caso& c : casos) {
        const QString ruta = GuardarBytes(c.nombre, c.bytes);
        const QImage qt = QImageReader(ruta, "gif").read();
        ASSERT_FALSE(qt.isNull()) << c.nombre << ": Qt's decoder does not show it";
        int w = -5, h = -6;
        std::vector<std::uint8_t> b{1, 2, 3};
        if (c.danado) {
            EsperarDanadaEnTodo(ruta, {QSize(8192, 4096), QSize(100, 100)}, c.nombre);
            continue;
        }
        EXPECT_EQ(ExaminarImagen(ruta, 8192, 4096).Fallo, FalloImagen::Ninguno) << c.nombre;
        ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, b)) << c.nombre << ": " << UltimoErrorGDIP.toStdString();
        const std::vector<std::uint8_t> esperado = apoyo_imagenes::BytesRGBA(qt);
        EXPECT_EQ(QSize(w, h), qt.size()) << c.nombre;
        EXPECT_TRUE(b == esperado) << c.nombre << ": first difference at " << PrimeraDiferencia(b, esperado);
    }
}

// A run-length BMP whose codes end before the picture does (the file ends, or ends inside a code,
// with neither an end-of-picture code nor the last row's last pixel reached) is refused as
// damaged by every entry point, as an uncompressed one short of its rows is: Qt's decoder and
// the reader showed it with the rest transparent. Codes that end with their end-of-picture code,
// early too, that reach the last pixel, or that pass the last row, end the picture: read.
TEST_F(GDIPlus, UnBmpPorRachasCortadoSeRechazaComoDanado) {
    const std::vector<QRgb> paleta{qRgb(200, 10, 10), qRgb(10, 200, 10), qRgb(10, 10, 200)};
    constexpr int ancho = 20, alto = 6;
    // Each row: 20 pixels of index 1, an end of line.
    const auto filas = [](int n) {
        QByteArray r;
        for (int i = 0; i < n; ++i) r.append(QByteArray("\x14\x01\x00\x00", 4));
        return r;
    };
    const QByteArray fin("\x00\x01", 2);
    // RLE4: each row 20 pixels alternating 1 and 2.
    QByteArray filas4;
    for (int i = 0; i < alto; ++i) filas4.append(QByteArray("\x14\x12\x00\x00", 4));
    struct Caso {
        const char* nombre;
        int bits;
        QByteArray codigos;
        bool danado;
    };
    const Caso casos[] = {
        {"tres_filas.bmp", 8, filas(3), true},
        {"sin_codigos.bmp", 8, {}, true},
        {"ultima_fila_corta.bmp", 8, filas(5) + QByteArray("\x13\x01", 2), true},
        {"indices_propios_cortados.bmp", 8, filas(5) + QByteArray("\x00\x05\x01\x02", 4), true},
        {"salto_cortado.bmp", 8, filas(2) + QByteArray("\x00\x02\x05", 3), true},
        {"codigo_cortado.bmp", 8, filas(5) + QByteArray("\x14", 1), true},
        {"rle4_tres_filas.bmp", 4, filas4.left(12), true},
        {"fin_tras_tres_filas.bmp", 8, filas(3) + fin, false},
        {"fin_inmediato.bmp", 8, fin, false},
        {"todas_las_filas.bmp", 8, filas(alto), false},
        {"ultima_fila_entera.bmp", 8, filas(5) + QByteArray("\x14\x01", 2), false},
        {"ultima_fila_de_indices_propios.bmp", 8, filas(5) + QByteArray("\x0A\x01\x00\x0A\x00\x01\x02\x00\x01\x02\x00\x01\x02\x00", 14), false},
        {"salto_tras_la_ultima_fila.bmp", 8, filas(3) + QByteArray("\x00\x02\x00\x09", 4), false},
        {"rle4_todas_las_filas.bmp", 4, filas4, false},
    };
    for (const Caso& c : casos) {
        const QString ruta = GuardarBytes(c.nombre, apoyo_imagenes::Bmp(ancho, alto, c.bits, c.bits == 8 ? 1 : 2, paleta, c.codigos));
        int w = -5, h = -6;
        std::vector<std::uint8_t> b{1, 2, 3};
        if (c.danado) {
            EsperarDanadaEnTodo(ruta, {QSize(8192, 4096), QSize(10, 3)}, c.nombre);
            continue;
        }
        EXPECT_EQ(ExaminarImagen(ruta, 8192, 4096).Fallo, FalloImagen::Ninguno) << c.nombre;
        ASSERT_TRUE(ObtenerBytesRGBA(ruta, w, h, b)) << c.nombre << ": " << UltimoErrorGDIP.toStdString();
        EXPECT_EQ(QSize(w, h), QSize(ancho, alto)) << c.nombre;
        // The bottom row (the file's first) is set wherever codes set a pixel.
        EXPECT_EQ(Pixel(b, w, 0, alto - 1)[3], c.codigos == fin ? 0 : 255) << c.nombre;
    }
}

}  // namespace
