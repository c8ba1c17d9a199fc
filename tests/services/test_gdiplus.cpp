// Image services: decoding to RGBA bytes, the scale rule, failures, and drawing a 0xAARRGGBB
// buffer on a drawing surface.
#include "services/modGDIPlus.h"
#include "platform/PictureBox.h"

#include "apoyo_imagenes.h"
#include "apoyo_proceso_hijo.h"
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
#include <gtest/gtest.h>

#include <vector>

using namespace modGDIPlus;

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
            const std::size_t centro = (100 * 400 + 200) * 4;
            EXPECT_NEAR(b[centro + 1], 200, 8) << c.nombre;
            EXPECT_NEAR(b[centro + 0], 0, 8) << c.nombre;
            EXPECT_EQ(b[centro + 3], 255) << c.nombre;
            EXPECT_TRUE(ObtenerBytesRGBA(ruta, w, h, b)) << c.nombre;
            EXPECT_TRUE(TamanoImagen(ruta, w, h)) << c.nombre;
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
// and the viewer's 4096 x 2048. RGB PNGs are read row by row at that size, JPEGs at the
// reduction that reaches it; TIFF, GIF and BMP whole.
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
// JPEG's coefficients 384 MiB. The cases at and just over it, for the globe's maximum.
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
        // Grey and 16-bit PNGs are decoded whole, then widened to be scaled.
        {"gris_8192x8192.png", PngNegro(8192, 8192), {8192, 8192}, {4096, 4096}},
        {"gris_8192x8193.png", PngNegro(8192, 8193), {8192, 8193}, fallo},
        {"rgb16_8192x4096.png", PngNegro(8192, 4096, 2, 16), {8192, 4096}, {8192, 4096}},
        {"rgb16_8192x4097.png", PngNegro(8192, 4097, 2, 16), {8192, 4097}, fallo},
        // An RGB PNG is read row by row at the size asked for, whatever its own.
        {"rgb_40000x20000.png", PngNegro(40000, 20000, 2), {40000, 20000}, {8192, 4096}},
        {"tiff_8192x8192.tif", TiffQueDiceMedir(8192, 8192), {8192, 8192}, {4096, 4096}},
        {"tiff_8193x8192.tif", TiffQueDiceMedir(8193, 8192), {8193, 8192}, fallo},
        {"gif_8192x8192.gif", GifLiso(4, 4, qRgb(1, 2, 3), QSize(8192, 8192)), {8192, 8192}, {4096, 4096}},
        {"gif_8192x8193.gif", GifLiso(4, 4, qRgb(1, 2, 3), QSize(8192, 8193)), {8192, 8193}, fallo},
        // A JPEG at 1/8 takes 8125 x 8125: it fits, then is scaled to 4096 x 4096.
        {"jpeg_65000x65000.jpg", JpegLiso(65000, 65000), {65000, 65000}, {4096, 4096}},
        // 2/8 would reach 8192 x 4096 but takes 15000 x 7500: 1/8 and a little less.
        {"jpeg_60000x30000.jpg", JpegLiso(60000, 30000, color), {60000, 30000}, {7500, 3750}},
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
}

// Files whose header a decoder would believe, cut files and formats no decoder here takes are
// refused from their structure, for the viewer and the globe alike, with the reason; the
// caller's variables stay as they were.
TEST_F(GDIPlus, LosArchivosHostilesSeRechazanPorSuEstructura) {
    for (const apoyo_imagenes::ArchivoHostil& c : apoyo_imagenes::ArchivosHostiles()) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.nombre;
        const QString ruta = GuardarBytes(c.nombre, c.bytes);
        for (const QSize maximo : {QSize(4096, 2048), QSize(8192, 4096)}) {
            int w = -5, h = -6;
            std::vector<std::uint8_t> b{1, 2, 3};
            FalloImagen motivo = FalloImagen::Ninguno;
            UltimoErrorGDIP.clear();
            EXPECT_FALSE(ObtenerBytesRGBAEscalado(ruta, maximo.width(), maximo.height(), w, h, b, &motivo)) << c.nombre;
            EXPECT_EQ(motivo, c.fallo) << c.nombre;
            EXPECT_EQ(ExaminarImagen(ruta, maximo.width(), maximo.height()).Fallo, c.fallo) << c.nombre;
            const int estado = c.fallo == FalloImagen::Danada ? 2 : c.fallo == FalloImagen::Tamano ? 3 : 13;
            EXPECT_TRUE(UltimoErrorGDIP.startsWith(QStringLiteral("ObtenerBytesRGBAEscalado: load status=%1 ").arg(estado)))
                << c.nombre << ": " << UltimoErrorGDIP.toStdString();
            EXPECT_EQ(w, -5) << c.nombre;
            EXPECT_EQ(h, -6) << c.nombre;
            EXPECT_EQ(b, (std::vector<std::uint8_t>{1, 2, 3})) << c.nombre;
        }
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        EXPECT_FALSE(ObtenerBytesRGBA(ruta, w, h, b)) << c.nombre;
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

// ---- drawing a buffer -----------------------------------------------------------------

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

}  // namespace
