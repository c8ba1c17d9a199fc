// Image services: decoding to RGBA bytes, the scale rule, failures, and drawing a 0xAARRGGBB
// buffer on a drawing surface.
#include "services/modGDIPlus.h"
#include "platform/PictureBox.h"

#include "apoyo_imagenes.h"
#include "apoyo_tuberia.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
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

TEST_F(GDIPlus, NothingWorksBeforeStartOrAfterShutdown) {
    const QString ruta = Guardar(Muestra(), "m.png", "PNG");
    CerrarGDIPlus();
    int w = -1, h = -1;
    std::vector<std::uint8_t> b;
    UltimoErrorGDIP = "antes";
    EXPECT_FALSE(TamanoImagen(ruta, w, h));
    EXPECT_FALSE(ObtenerBytesRGBA(ruta, w, h, b));
    EXPECT_FALSE(ObtenerBytesRGBAEscalado(ruta, 10, 10, w, h, b));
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

// Only JPEG, PNG and BMP are decoded, recognised by their first bytes, whatever the system's
// decoders would take and whatever the name says; the size of those three is still told.
TEST_F(GDIPlus, SoloJpegPngYBmpPorSuContenido) {
    const auto escrito = [](const QImage& img, const char* formato) {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        QImageWriter w(&b, formato);
        return w.write(img) ? b.data() : QByteArray();
    };
    const QImage lisa = Lisa(40, 20, Qt::green);
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        bool decodifica;
    };
    const Caso casos[] = {
        {"mng.jpg", apoyo_imagenes::Mng68Bytes(), false},
        {"tiff.png", escrito(lisa, "tiff"), false},
        {"webp.jpg", escrito(lisa, "webp"), false},
        {"gif.bmp", QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b"), false},
        {"ico.png", escrito(lisa, "ico"), false},
        // JPEG starts that never reach a frame and a scan: stray bytes, endless markers.
        {"sin_marco.jpg", QByteArray("\xFF\xD8\xFF\xE0\x00\x10", 6) + QByteArray(1 << 20, '\0'), false},
        {"marcas.jpg", QByteArray("\xFF\xD8", 2) + QByteArray("\xFF\x01", 2).repeated(5000) + escrito(lisa, "jpeg").mid(2), false},
        {"png.jpg", escrito(lisa, "png"), true},
        {"jpeg.bmp", escrito(lisa, "jpeg"), true},
        {"bmp.png", escrito(lisa, "bmp"), true},
    };
    for (const Caso& c : casos) {
        if (c.bytes.isEmpty()) continue;  // no writer for it on this system
        const QString ruta = GuardarBytes(c.nombre, c.bytes);
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        UltimoErrorGDIP.clear();
        EXPECT_EQ(ObtenerBytesRGBAEscalado(ruta, 4096, 2048, w, h, b), c.decodifica) << c.nombre;
        EXPECT_EQ(ObtenerBytesRGBA(ruta, w, h, b), c.decodifica) << c.nombre;
        EXPECT_EQ(TamanoImagen(ruta, w, h), c.decodifica) << c.nombre;
        if (c.decodifica) {
            EXPECT_EQ(QSize(w, h), QSize(40, 20)) << c.nombre;
        } else {
            EXPECT_TRUE(UltimoErrorGDIP.startsWith("ObtenerBytesRGBAEscalado: load status=13")) << c.nombre;
        }
    }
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

// A file whose declared size needs more memory than the largest picture (8192 x 4096 at 32
// bits) is refused before a pixel is decoded, for the panorama viewer's 4096 x 2048 and the
// globe's 8192 x 4096 alike; its size is still told. PNG and BMP count whole, a 16-bit PNG at
// 64 bits a pixel; a JPEG counts at the reduced size it is decoded to (M/8 a side), which is
// taken smaller, down to 1/8, when the one that reaches the size asked for does not fit; a
// progressive JPEG also with every coefficient its decoder keeps.
TEST_F(GDIPlus, LoQueNoCabeSeRechazaAntesDeDecodificar) {
    using namespace apoyo_imagenes;
    const QSize visor(4096, 2048), globo(8192, 4096), rechazo;
    struct Caso {
        const char* nombre;
        QByteArray bytes;
        QSize declarado, maximo, resultado;
    };
    const QByteArray jpeg30000 = JpegQueDiceMedir(30000, 15000);
    const Caso casos[] = {
        {"gris_16383.png", PngNegro(16383, 16383), {16383, 16383}, visor, rechazo},
        {"gris_16383.png", PngNegro(16383, 16383), {16383, 16383}, globo, rechazo},
        {"jpeg_65000.jpg", JpegQueDiceMedir(65000, 65000), {65000, 65000}, visor, rechazo},  // 1/8: 8125 x 8125
        {"jpeg_65000.jpg", JpegQueDiceMedir(65000, 65000), {65000, 65000}, globo, rechazo},
        {"progresivo_30000.jpg", JpegQueDiceMedir(30000, 15000, true), {30000, 15000}, visor, rechazo},
        {"rgb16_5000.png", PngNegro(5000, 5000, 2, 16), {5000, 5000}, globo, rechazo},
        {"gris_8192x4097.png", PngNegro(8192, 4097), {8192, 4097}, globo, rechazo},
        // At the limits.
        {"gris_8192x4096.png", PngNegro(8192, 4096), {8192, 4096}, globo, {8192, 4096}},
        {"jpeg_30000.jpg", jpeg30000, {30000, 15000}, visor, {4096, 2048}},  // 2/8: 7500 x 3750, then scaled
        {"jpeg_16384.jpg", JpegQueDiceMedir(16384, 8192), {16384, 8192}, visor, {4096, 2048}},
        {"progresivo_8192.jpg", JpegQueDiceMedir(8192, 4096, true), {8192, 4096}, visor, {4096, 2048}},
        // Smaller than asked: 3/8 and 4/8 would not fit.
        {"jpeg_30000.jpg", jpeg30000, {30000, 15000}, globo, {7500, 3750}},
        {"jpeg_21600.jpg", JpegQueDiceMedir(21600, 10800), {21600, 10800}, globo, {8100, 4050}},
        {"jpeg_21601.jpg", JpegQueDiceMedir(21601, 10801), {21601, 10801}, globo, {8100, 4050}},
    };
    for (const Caso& c : casos) {
        const QString ruta = GuardarBytes(c.nombre, c.bytes);
        const std::string donde = std::string(c.nombre) + " in " + std::to_string(c.maximo.width());
        int w = 0, h = 0;
        ASSERT_TRUE(TamanoImagen(ruta, w, h)) << donde;
        EXPECT_EQ(QSize(w, h), c.declarado) << donde;
        std::vector<std::uint8_t> b;
        UltimoErrorGDIP.clear();
        w = h = -1;
        EXPECT_EQ(ObtenerBytesRGBAEscalado(ruta, c.maximo.width(), c.maximo.height(), w, h, b), c.resultado.isValid())
            << donde;
        if (c.resultado.isValid()) {
            EXPECT_EQ(QSize(w, h), c.resultado) << donde;
        } else {
            EXPECT_TRUE(UltimoErrorGDIP.startsWith("ObtenerBytesRGBAEscalado: load status=3 ")) << UltimoErrorGDIP.toStdString();
            EXPECT_EQ(w, -1) << donde;
        }
    }
    // Decoded whole, the same rule.
    int w = 0, h = 0;
    std::vector<std::uint8_t> b;
    EXPECT_FALSE(ObtenerBytesRGBA(GuardarBytes("entera.png", PngNegro(8193, 4096)), w, h, b));
    EXPECT_FALSE(ObtenerBytesRGBA(GuardarBytes("entera.jpg", JpegQueDiceMedir(8193, 4096)), w, h, b));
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
