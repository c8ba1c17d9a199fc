// Image services: decoding to RGBA bytes, the scale rule, failures, and drawing a 0xAARRGGBB
// buffer on a drawing surface.
#include "services/modGDIPlus.h"
#include "platform/PictureBox.h"
#include "services/CabeceraImagen.h"

#include "apoyo_imagenes.h"
#include "apoyo_tuberia.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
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

// Files whose header a decoder would believe, cut files, formats no decoder here takes and
// structures that would cost a decoder far more than any real picture (thousands of scans or
// segments, megabytes of metadata) are refused from their structure, by every entry point, for
// the viewer and the globe alike, with the reason; the caller's variables stay as they were. Only
// a file refused for the memory budget still tells its size.
TEST_F(GDIPlus, LosArchivosHostilesSeRechazanPorSuEstructura) {
    for (const apoyo_imagenes::ArchivoHostil& c : apoyo_imagenes::ArchivosHostiles()) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.nombre;
        const QString ruta = Ruta(c.nombre);
        ASSERT_TRUE(apoyo_imagenes::EscribirArchivo(ruta, c)) << c.nombre;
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
        EXPECT_EQ(TamanoImagen(ruta, w, h), c.fallo == FalloImagen::Tamano) << c.nombre;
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
// picture or of the data. Decoded in a process whose heap held other bytes just before, the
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
    // RLE4: 7 pixels alternating 1 and 2; 5 of their own (3, 4, 5, 6, 7), in 3 bytes and a pad.
    const QByteArray rle4("\x07\x12\x00\x05\x34\x56\x70\x00", 8);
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
        {"rle8_sin_datos.bmp", apoyo_imagenes::Bmp(300, 300, 8, 1, paleta, {}), {}},
        {"rle4.bmp", apoyo_imagenes::Bmp(300, 300, 4, 2, paleta16, rle4), puestos4},
        {"rle4_sin_datos.bmp", apoyo_imagenes::Bmp(300, 300, 4, 2, paleta16, {}), {}},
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
