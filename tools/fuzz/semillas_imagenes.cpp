// Writes small images of every kind the image services read into a folder: the fuzz targets'
// first inputs.
//
//   semillas_imagenes carpeta
#include "apoyo_imagenes.h"
#include "apoyo_tiff.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

// Returns 2 when no folder is given or it cannot be made, 1 at the first seed that cannot be
// opened or written in full, and 0 once every seed is written.
int main(int argc, char** argv) {
    // Set before QGuiApplication is made, because the platform is read then; the images are built
    // and written without any display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2 || !QDir().mkpath(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: semillas_imagenes folder\n");
        return 2;
    }
    using namespace apoyo_imagenes;
    // Every channel varies across the 24 x 16 picture, and alpha runs from 128 at the left to 151
    // at the right, so each pixel is half transparent; at x = 23, y = 15 the red is 230, the green
    // 225 and the blue 345 & 255 = 89.
    QImage foto(24, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) foto.setPixel(x, y, qRgba(x * 10, y * 15, (x * y) & 255, 128 + x));
    OpcionesJpeg color;
    color.componentes = 3;
    color.muestreoY = 0x22;
    // A copy of color, so the progressive JPEG keeps its three components and sampling and differs
    // only in the two settings below.
    OpcionesJpeg progresiva = color;
    progresiva.progresiva = true;
    progresiva.escaneosExtra = 3;
    // Settings for TiffGris: tiras cuts 8 rows into strips of 3, which gives 3, 3 and 2, over two
    // directories; mosaicos uses a tile side of 16 on 40 x 20, which gives 3 tiles across and 2
    // down, the last ones running past the edge.
    OpcionesTiff tiras, mosaicos;
    tiras.motorola = true;
    tiras.filasTira = 3;
    tiras.directorios = 2;
    mosaicos.grande = true;
    mosaicos.ladoMosaico = 16;
    std::vector<QRgb> paleta;
    // Sixteen entries serve both the 4-bit and the 8-bit BMP; red rises by 16 as green falls by
    // 16, from (0, 255, 7) to (240, 15, 7).
    for (int i = 0; i < 16; ++i) paleta.push_back(qRgb(i * 16, 255 - i * 16, 7));
    // Wider than the target's 512 x 256, so that they are scaled: pictures decoded whole, and
    // BMPs of the headers and bit fields only the program's reader reads.
    QImage ancha(600, 6, QImage::Format_RGBA64);
    // Each product fits 16 bits before the cast (the largest, x * 109 at x = 599, is 65291), and
    // alpha grows from 0 at the left edge, so the scaled decode meets every degree of
    // transparency.
    for (int y = 0; y < ancha.height(); ++y)
        for (int x = 0; x < ancha.width(); ++x)
            ancha.setPixelColor(x, y, QColor::fromRgba64(static_cast<quint16>(x * 100), static_cast<quint16>(y * 9000),
                                                         static_cast<quint16>(x * y * 7), static_cast<quint16>(x * 109)));
    // 3600 bytes hold 600 x 3 pixels of 16 bits, low byte first, with the low byte i * 7 wrapping
    // at 256; a row is 1200 bytes, already a multiple of 4, so the BMPs below need no row padding.
    QByteArray campos;
    for (int i = 0; i < 600 * 3; ++i) campos.append(static_cast<char>(i * 7)).append(static_cast<char>(i >> 3));
    // Four masks over bits 10-14, 5-9, 0-4 and 15, which cover all 16 bits of a pixel without
    // overlap.
    const std::vector<std::uint32_t> argb1555{0x7C00, 0x03E0, 0x001F, 0x8000};
    // GIFs whose LZW codes hold strings: flat runs, a ramp and noise.
    std::vector<std::uint8_t> lzw, dosBits;
    // 384 indices, one for each pixel of 24 x 16: a constant 7 for the first 100, a ramp of i % 40
    // for the next 150, then (i * 7919) % 251, so every index is below 251; dosBits keeps each
    // index's low two bits, so it holds only 0 to 3, for the GIF set with minimo = 2.
    for (int i = 0; i < 24 * 16; ++i) {
        lzw.push_back(static_cast<std::uint8_t>(i < 100 ? 7 : i < 250 ? i % 40 : (i * 7919) % 251));
        dosBits.push_back(static_cast<std::uint8_t>(lzw.back() & 3));
    }
    OpcionesGif extensiones, entrelazada, sinFin;
    extensiones.extensiones = true;
    entrelazada.entrelazada = true;
    sinFin.minimo = 2;
    sinFin.codigoFin = false;
    sinFin.final = false;
    // TIFFs of the kinds and damages the structure check and the reader tell apart: ExtraSamples
    // naming more samples than a pixel holds, undeclared multispectral bands, signed samples, a
    // colour map cut short, strips said to start inside the header, JPEG strips libjpeg warns of;
    // and the ones below.
    const auto tiff = [](std::uint16_t fotometrica, std::uint16_t bits, std::uint16_t muestras, std::vector<std::uint16_t> extras = {},
                         std::uint16_t compresion = COMPRESSION_NONE, std::uint16_t formato = SAMPLEFORMAT_UINT) {
        apoyo_tiff::ClaseTiff c = apoyo_tiff::Clase(fotometrica, bits, muestras, std::move(extras), compresion);
        c.formatoMuestra = formato;
        c.filasTira = 8;  // JPEG strips hold a multiple of 8 rows
        return c;
    };
    // Fills 12 x 8 pixels of c.muestras samples each; integer samples take (i * 37) & 255, which
    // stays within 8 bits whatever the depth, and floating-point samples all take one bit pattern.
    const auto bytesTiff = [](const apoyo_tiff::ClaseTiff& c) {
        std::vector<std::uint32_t> m(std::size_t{12} * 8 * c.muestras);
        for (std::size_t i = 0; i < m.size(); ++i) m[i] = c.formatoMuestra == SAMPLEFORMAT_IEEEFP ? 0x3F000000u : (i * 37) & 255;
        return apoyo_tiff::BytesTiff(c, 12, 8, m);
    };
    // A 256-entry map for each of three colours: 768 values of i * 85, all of which fit 16 bits
    // (767 * 85 = 65195).
    apoyo_tiff::ClaseTiff paletaTiff = tiff(PHOTOMETRIC_PALETTE, 8, 1);
    for (int i = 0; i < 3 * 256; ++i) paletaTiff.paleta.push_back(static_cast<std::uint16_t>(i * 85));
    const QByteArray paletaEntera = bytesTiff(paletaTiff);
    QByteArray jpegSalto = bytesTiff(tiff(PHOTOMETRIC_RGB, 8, 3, {}, COMPRESSION_JPEG));
    // Strip 0 gets three zero bytes just ahead of its first FF DA start-of-scan marker and is then
    // put back, which gives the stray bytes libjpeg warns of.
    QByteArray tira = apoyo_tiff::TrozoTiff(jpegSalto, 0);
    tira.insert(tira.indexOf(QByteArray("\xFF\xDA", 2)), QByteArray(3, '\0'));
    apoyo_tiff::CambiarTrozoTiff(jpegSalto, 0, tira);
    QByteArray jpegAlta = bytesTiff(tiff(PHOTOMETRIC_RGB, 8, 3, {}, COMPRESSION_JPEG));
    apoyo_tiff::CambiarValorTiff(jpegAlta, TIFFTAG_IMAGELENGTH, 6);  // its one strip coded 8 rows high
    OpcionesTiff enCabecera;
    enCabecera.pixelesEn = 2;
    // Kinds no decoder reads (L* alone, two inks), complex samples, a pixel of 425 bands of floating
    // point, YCbCr whose reference black and white and coefficients libtiff drops for their
    // count, RGB whose transfer function it drops (cut short), which no decode uses.
    apoyo_tiff::ClaseTiff ycbcr = tiff(PHOTOMETRIC_YCBCR, 8, 3, {}, COMPRESSION_LZW);
    ycbcr.submuestreo = {1, 1};
    ycbcr.racionales = {{TIFFTAG_REFERENCEBLACKWHITE, {16, 235, 128, 240, 128, 240}}, {TIFFTAG_YCBCRCOEFFICIENTS, {0.299f, 0.587f, 0.114f}}};
    QByteArray ycbcrContado = bytesTiff(ycbcr);
    // Each count is one short of the 6 and 3 values written, the counts for which libtiff drops
    // these tags.
    apoyo_tiff::CambiarCuentaTiff(ycbcrContado, TIFFTAG_REFERENCEBLACKWHITE, 5);
    apoyo_tiff::CambiarCuentaTiff(ycbcrContado, TIFFTAG_YCBCRCOEFFICIENTS, 2);
    apoyo_tiff::ClaseTiff rgbTransferencia = tiff(PHOTOMETRIC_RGB, 8, 3);
    for (int i = 0; i < 256; ++i) rgbTransferencia.transferencia.push_back(static_cast<std::uint16_t>(i * 257));
    QByteArray transferenciaCortada = bytesTiff(rgbTransferencia);
    // Moves the transfer function's array to the end of the file, so the three bytes chopped next
    // come out of it and leave it cut short.
    apoyo_tiff::ArrayAlFinalTiff(transferenciaCortada, TIFFTAG_TRANSFERFUNCTION);
    transferenciaCortada.chop(3);
    apoyo_tiff::ClaseTiff hiper = tiff(PHOTOMETRIC_MINISBLACK, 32, 425, std::vector<std::uint16_t>(424, EXTRASAMPLE_UNSPECIFIED),
                                       COMPRESSION_NONE, SAMPLEFORMAT_IEEEFP);
    // Built at 3 x 2 rather than through bytesTiff: 3 * 2 * 425 samples of 4 bytes come to 10200
    // bytes, where 12 x 8 would come to 163200.
    const QByteArray hiperBytes = apoyo_tiff::BytesTiff(hiper, 3, 2, std::vector<std::uint32_t>(3 * 2 * 425, 0x3F000000u));
    // Each name becomes a file in the folder; a name given twice would keep only the later bytes,
    // because WriteOnly truncates on open.
    const std::vector<std::pair<const char*, QByteArray>> semillas{
        {"tiff_flotante_gris_alfa_de_mas.tif", bytesTiff(tiff(PHOTOMETRIC_MINISBLACK, 32, 1, {EXTRASAMPLE_ASSOCALPHA}, COMPRESSION_NONE, SAMPLEFORMAT_IEEEFP))},
        {"tiff_flotante_gris_alfa.tif", bytesTiff(tiff(PHOTOMETRIC_MINISBLACK, 32, 2, {EXTRASAMPLE_ASSOCALPHA}, COMPRESSION_LZW, SAMPLEFORMAT_IEEEFP))},
        {"tiff_rgb_y_2_sin_declarar.tif", bytesTiff(tiff(PHOTOMETRIC_RGB, 8, 5, {}, COMPRESSION_LZW))},
        {"tiff_rgb16_y_2_sin_declarar.tif", bytesTiff(tiff(PHOTOMETRIC_RGB, 16, 5))},
        {"tiff_gris_con_signo.tif", bytesTiff(tiff(PHOTOMETRIC_MINISBLACK, 16, 1, {}, COMPRESSION_NONE, SAMPLEFORMAT_INT))},
        {"tiff_paleta.tif", paletaEntera},
        {"tiff_paleta_mapa_cortado.tif", paletaEntera.left(paletaEntera.size() - 700)},
        {"tiff_jpeg_bytes_antes_del_escaneo.tif", jpegSalto},
        {"tiff_jpeg_ultima_tira_entera.tif", jpegAlta},
        {"tiff_tira_en_la_cabecera.tif", TiffGris(12, 8, enCabecera)},
        {"tiff_lab_solo_l.tif", bytesTiff(tiff(PHOTOMETRIC_CIELAB, 8, 1))},
        {"tiff_separada_2_tintas.tif", bytesTiff(tiff(PHOTOMETRIC_SEPARATED, 8, 2, {}, COMPRESSION_LZW))},
        {"tiff_complejo_16.tif", bytesTiff(tiff(PHOTOMETRIC_MINISBLACK, 16, 1, {}, COMPRESSION_NONE, SAMPLEFORMAT_COMPLEXINT))},
        {"tiff_hiper_425_flotante.tif", hiperBytes},
        {"tiff_ycbcr_referencia_de_5.tif", ycbcrContado},
        {"tiff_rgb_transferencia_cortada.tif", transferenciaCortada},
        {"png_gris.png", PngNegro(16, 8)},
        {"png_rgb16.png", PngNegro(8, 8, 2, 16)},
        {"png_texto.png", PngConTrozos(8, 8, {QByteArray("zTXtComment\0\0", 13) + ZlibCompacto(100),
                                              QByteArray("iTXtXML:com.adobe.xmp\0\x01\0\0\0", 26) + ZlibCompacto(50)})},
        {"png_qt.png", Escrita(foto, "png")},
        {"jpeg_qt.jpg", Escrita(foto, "jpeg")},
        {"jpeg_liso.jpg", JpegLiso(24, 16, color)},
        {"jpeg_progresiva.jpg", JpegLiso(24, 16, progresiva)},
        {"bmp_qt.bmp", Escrita(foto, "bmp")},
        {"bmp_arriba.bmp", BmpDesdeArriba(Escrita(foto.convertToFormat(QImage::Format_RGB32), "bmp"))},
        {"bmp_rle8.bmp", Bmp(24, 16, 8, 1, paleta, QByteArray("\x05\x01\x00\x03\x02\x03\x04\x00\x00\x00\x00\x02\x03\x01\x04\x05\x00\x01", 18))},
        {"bmp_rle4.bmp", Bmp(24, 16, 4, 2, paleta, QByteArray("\x07\x12\x00\x05\x34\x56\x70\x00\x00\x01", 10))},
        {"tiff_qt.tif", Escrita(foto, "tiff")},
        {"bigtiff.tif", BigTiffLiso(12, 8, qRgb(10, 200, 30))},
        {"tiff_tiras_mm.tif", TiffGris(12, 8, tiras)},
        {"bigtiff_mosaicos.tif", TiffGris(40, 20, mosaicos)},
        {"jpeg_aritmetica.jpg", JpegAritmetica()},
        {"jpeg_aritmetica_progresiva.jpg", JpegAritmeticaProgresiva()},
        {"png_entrelazada.png", PngNegro(12, 9, 3, 4, true)},
        {"gif.gif", GifLiso(12, 8, qRgb(1, 2, 3))},
        {"gif_lzw.gif", GifDeIndices(24, 16, lzw, extensiones)},
        {"gif_lzw_entrelazada_cortada.gif", GifDeIndices(24, 16, lzw, entrelazada).left(800)},
        {"gif_lzw_2_bits_sin_fin.gif", GifDeIndices(24, 16, dosBits, sinFin)},
        {"bmp_rle8_sin_fin.bmp", Bmp(24, 16, 8, 1, paleta, QByteArray("\x05\x01\x00\x03\x02\x03\x04\x00\x00\x00", 10))},
        {"tiff_rgba16_ancha.tif", Escrita(ancha, "tiff")},
        {"tiff_1_bit_ancha.tif", Escrita(ancha.convertToFormat(QImage::Format_Mono), "tiff")},
        {"tiff_paleta_ancha.tif", Escrita(ancha.convertToFormat(QImage::Format_Indexed8), "tiff")},
        {"png_entrelazada_ancha.png", PngNegro(600, 5, 2, 8, true)},
        {"bmp_56_ancha.bmp", BmpCon(600, 3, 16, 3, {}, campos, {56, argb1555})},
        {"bmp_campos_alfa_ancha.bmp", BmpCon(600, -3, 16, 6, {}, campos, {40, argb1555})},
    };
    for (const auto& [nombre, bytes] : semillas) {
        QFile f(QDir(QString::fromLocal8Bit(argv[1])).filePath(QString::fromLatin1(nombre)));
        // A failed open or a short write stops at once with 1 and leaves the seeds already written
        // in place.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return 1;
    }
    return 0;
}
