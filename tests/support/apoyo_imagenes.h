// Image files that cost a decoder far more than their size: made here from bytes, so that the
// tests show what the image services do with them.
#pragma once

#include "services/modGDIPlus.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <optional>
#include <utility>
#include <vector>

namespace apoyo_imagenes {

// 68 bytes of MNG (its own signature, then an IHDR of 67012256 x 1 pixels).
inline QByteArray Mng68Bytes() {
    return QByteArray::fromHex(
        "8a4d4e470d0a1a0a0000000d4948445203ff86a0000000010802000000d21c81820000000b49444154789c6360800100000a00017f"
        "80745e0000000049454e44ae426082");
}

// Arithmetic-coded JPEGs of a 24 x 16 colour picture (red 10 x, green 15 y, blue 5 x y) as
// cjpeg -arithmetic writes them at quality 90: sequential with 2 x 2 chroma subsampling,
// progressive, and grey with a restart marker after every block row.
inline QByteArray JpegAritmetica() {
    return QByteArray::fromHex(
        "ffd8ffdb0043000302020302020303030304030304050805050404050a070706080c0a0c0c0b0a0b0b0d0e12100d0e110e0b0b1016101113"
        "141515150c0f171816141812141514ffdb00430103040405040509050509140d0b0d14141414141414141414141414141414141414141414"
        "14141414141414141414141414141414141414141414141414141414ffc90011080010001803012200021101031101ffcc000a0010100501"
        "101105ffda000c03010002110311003f00ff00e91cd6e9b633af7cd120f9ec6e23ec63745fa475a7c39774c41e45a717162ecd965d0e8d6a"
        "616cc99cd95ea99f1c18946d87281aa928aa6a40b4a4ba101d63f890a61801bc3a72aa65001e76d6dbbfc10f5107459b33605a4eeed8a014"
        "766fd97c5a5ed3de5b9b8f67137bb334df650f9da4b35d71e4cf3bb5199972b4292587a90004b50feb8192f9530cbc9c0e1c5ddbd291c534"
        "595e530a9828e255c0abe2a297c5381dc85bbf9d903f114cf5ae1a8fdd1ff4897f5145f3201d6ca0996b7e16c8b3895596ec7902df470a0a"
        "b0d9cd46654434dbdbce90ef440b4320ffd9");
}
inline QByteArray JpegAritmeticaProgresiva() {
    return QByteArray::fromHex(
        "ffd8ffdb0043000302020302020303030304030304050805050404050a070706080c0a0c0c0b0a0b0b0d0e12100d0e110e0b0b1016101113"
        "141515150c0f171816141812141514ffdb00430103040405040509050509140d0b0d14141414141414141414141414141414141414141414"
        "14141414141414141414141414141414141414141414141414141414ffca0011080010001803012200021101031101ffcc000600100110ff"
        "da000c03010002100310000001ff00d1ff0041ed419baeee3f60946f3825b0ffcc00041005ffda000801010001050215a8f2cdcb0aa0cf1b"
        "b4ebfd6cde56b3444667d0ffcc00041105ffda0008010301013f011630875713ee52309eeb06ffcc00041105ffda0008010201013f011e3a"
        "64e493cb589ef2b19700441cf6da2a459000c10e0390e8b540ffcc00041005ffda0008010100063f025e6cfe27917ab02e8de221d93e77ff"
        "cc00041005ffda0008010100013f2127c3f70a04739bc8d66215f504fa117cc28163e5aa5ec6bc2ca4ffda000c03010002000300000010fa"
        "58ffcc00041105ffda0008010301013f10aa4da4e5dbf540ffcc00041105ffda0008010201013f10b307a00ecc275b25d47ef40b0f06cc8a"
        "04f935b2df0c2afaf75765a5b4ffcc00041005ffda0008010100013f10d6287d8cca96fe10a700bef0edc5dc45973252fb4d8959731df8e1"
        "7882ec4f43ef2c95f90fe64a939f212813ff0058ea2002008db37f005ae618d5ffd9");
}
inline QByteArray JpegAritmeticaGrisReinicios() {
    return QByteArray::fromHex(
        "ffd8ffdb0043000302020302020303030304030304050805050404050a070706080c0a0c0c0b0a0b0b0d0e12100d0e110e0b0b1016101113"
        "141515150c0f171816141812141514ffc9000b080010001801011100ffcc000600101005ffdd00040003ffda0008010100003f00ff00e91c"
        "d6e9b633af7cd120f9ec6e23ec63745fa475a7c39774c41e45a717162ecd965d0e8d5d594c667cb766aa1bbabd9e6eaaa05dbe0e6a40b7d4"
        "496f4affd0fdd70663d81a80a2a674ccb8ec4de67aee8273c1bd6329042936277a0ac2548e80c9c9c424efa51809f516f64f6d9377e0a2b3"
        "71d72ebfa387b2a6815de8c5201eb3166b985e52195dfcbbb44fec5467ffd9");
}

// A flat grey 2048 x 1024 picture (level 90), arithmetic-coded by cjpeg -arithmetic: 110 bytes,
// 8 of them its coded data, where Huffman codes take at least a bit for each of its 32,768
// blocks.
inline QByteArray JpegAritmeticaLisa() {
    return QByteArray::fromHex(
        "ffd8ffdb004300080606070605080707070909080a0c140d0c0b0b0c1912130f141d1a1f1e1d1a1c1c20242e2720222c231c1c2837292c30"
        "313434341f27393d38323c2e333432ffc9000b080400080001011100ffcc000600101005ffda0008010100003f00ff006efbc750ffd9");
}

// The CRC-32 of PNG chunks, going on from crc.
inline std::uint32_t Crc32(const char* datos, std::int64_t n, std::uint32_t crc = 0) {
    return static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(datos), static_cast<z_size_t>(n)));
}
inline std::uint32_t Crc32(const QByteArray& datos) { return Crc32(datos.constData(), datos.size()); }

// The CRC-32 of datos followed by n zero bytes.
inline std::uint32_t Crc32ConCeros(const QByteArray& datos, std::int64_t n) {
    static const QByteArray ceros(1 << 20, '\0');
    std::uint32_t crc = Crc32(datos);
    for (; n > 0; n -= ceros.size()) crc = Crc32(ceros.constData(), std::min<std::int64_t>(n, ceros.size()), crc);
    return crc;
}

inline void Anadir32(QByteArray& b, std::uint32_t v) {
    for (const int d : {24, 16, 8, 0}) b.append(static_cast<char>(v >> d));
}

// A zlib stream of n zero bytes: one literal, then copies of 258 bytes from one byte back
// (fixed Huffman codes), so that hundreds of megabytes take a few hundred kilobytes.
inline QByteArray ZlibDeCeros(std::uint64_t n) {
    QByteArray salida("\x78\x01", 2);
    std::uint32_t acumulado = 0;
    int bits = 0;
    const auto poner = [&](std::uint32_t valor, int cuantos) {  // least significant bit first
        acumulado |= valor << bits;
        bits += cuantos;
        while (bits >= 8) {
            salida.append(static_cast<char>(acumulado & 0xFF));
            acumulado >>= 8;
            bits -= 8;
        }
    };
    const auto codigo = [&](std::uint32_t c, int cuantos) {  // Huffman codes go most significant bit first
        std::uint32_t r = 0;
        for (int i = 0; i < cuantos; ++i) r |= ((c >> i) & 1u) << (cuantos - 1 - i);
        poner(r, cuantos);
    };
    poner(1, 1);  // the last block
    poner(1, 2);  // fixed codes
    std::uint64_t restantes = n;
    if (restantes > 0) {
        codigo(0x30, 8);  // literal 0
        --restantes;
    }
    for (; restantes >= 258; restantes -= 258) {
        codigo(0xC5, 8);  // length 258
        codigo(0, 5);     // distance 1
    }
    for (; restantes > 0; --restantes) codigo(0x30, 8);
    codigo(0, 7);  // end of block
    if (bits > 0) poner(0, 8 - bits);
    Anadir32(salida, static_cast<std::uint32_t>((n % 65521) << 16 | 1));  // Adler-32 of n zeros
    return salida;
}

// The start of a PNG: its signature and an IHDR chunk (colour type tipo, profundidad bits a
// sample); the chunks that follow go on with AnadirTrozoPng.
inline void AnadirTrozoPng(QByteArray& png, const QByteArray& tipoYDatos) {
    Anadir32(png, static_cast<std::uint32_t>(tipoYDatos.size() - 4));
    png.append(tipoYDatos);
    Anadir32(png, Crc32(tipoYDatos));
}

inline QByteArray InicioPng(std::uint32_t ancho, std::uint32_t alto, int tipo, int profundidad, bool entrelazada = false) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr("IHDR");
    Anadir32(ihdr, ancho);
    Anadir32(ihdr, alto);
    ihdr.append(static_cast<char>(profundidad)).append(static_cast<char>(tipo)).append('\0').append('\0');
    ihdr.append(entrelazada ? '\1' : '\0');
    AnadirTrozoPng(png, ihdr);
    return png;
}

// A black PNG of ancho x alto that decodes: grey (tipo 0), RGB (tipo 2) or palette (tipo 3, one
// black entry), profundidad bits a sample, its rows in Adam7's passes when entrelazada.
// cola: zero bytes the zlib stream holds after the last row (written as fast as the rows).
inline QByteArray PngNegro(std::uint32_t ancho, std::uint32_t alto, int tipo = 0, int profundidad = 8,
                           bool entrelazada = false, std::uint64_t cola = 0) {
    QByteArray png = InicioPng(ancho, alto, tipo, profundidad, entrelazada);
    if (tipo == 3) AnadirTrozoPng(png, QByteArray("PLTE") + QByteArray(3, '\0'));
    const std::uint64_t bitsPixel = (tipo == 2 ? 3 : 1) * static_cast<std::uint64_t>(profundidad);
    const auto filas = [bitsPixel](std::uint64_t w, std::uint64_t h) { return w > 0 ? h * (1 + (w * bitsPixel + 7) / 8) : 0; };
    std::uint64_t bytes = filas(ancho, alto);
    if (entrelazada) {
        // Each pass: its first column and row, and its steps.
        static constexpr int PASADAS[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                              {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        bytes = 0;
        for (const auto& [x0, y0, dx, dy] : PASADAS)
            if (ancho > static_cast<std::uint32_t>(x0) && alto > static_cast<std::uint32_t>(y0))
                bytes += filas((ancho - x0 + dx - 1) / dx, (alto - y0 + dy - 1) / dy);
    }
    AnadirTrozoPng(png, QByteArray("IDAT") + ZlibDeCeros(bytes + cola));
    AnadirTrozoPng(png, QByteArray("IEND"));
    return png;
}

// A PNG of any kind made from its rows as the file stores them (samples packed from the high
// bits down, 16-bit ones high byte first, no filter byte), each row given filter filtro (0:
// none) and the whole compressed at zlib's default level. trozos, each its type and its data,
// go between IHDR and the pixel data (PLTE, tRNS, text...).
inline QByteArray PngDeFilas(std::uint32_t ancho, std::uint32_t alto, int tipo, int profundidad, const QByteArray& filas,
                             const std::vector<QByteArray>& trozos = {}, char filtro = 0) {
    QByteArray png = InicioPng(ancho, alto, tipo, profundidad);
    for (const QByteArray& t : trozos) AnadirTrozoPng(png, t);
    const qsizetype bytesFila = filas.size() / alto;
    QByteArray datos;
    for (std::uint32_t y = 0; y < alto; ++y) datos.append(filtro).append(filas.mid(y * bytesFila, bytesFila));
    AnadirTrozoPng(png, QByteArray("IDAT") + qCompress(datos).mid(4));  // qCompress puts the length first
    AnadirTrozoPng(png, QByteArray("IEND"));
    return png;
}

// Samples (each below 2^bits) packed into the rows of a PNG, porFila to a row.
inline QByteArray EmpaquetarMuestras(const std::vector<std::uint32_t>& muestras, int bits, std::size_t porFila) {
    QByteArray filas;
    for (std::size_t inicio = 0; inicio < muestras.size(); inicio += porFila) {
        if (bits >= 8) {
            for (std::size_t i = inicio; i < inicio + porFila; ++i) {
                if (bits == 16) filas.append(static_cast<char>(muestras[i] >> 8));
                filas.append(static_cast<char>(muestras[i] & 0xFF));
            }
            continue;
        }
        std::uint32_t byte = 0;
        int ocupados = 0;
        for (std::size_t i = inicio; i < inicio + porFila; ++i) {
            byte = byte << bits | muestras[i];
            ocupados += bits;
            if (ocupados == 8) {
                filas.append(static_cast<char>(byte));
                byte = 0;
                ocupados = 0;
            }
        }
        if (ocupados > 0) filas.append(static_cast<char>(byte << (8 - ocupados)));
    }
    return filas;
}

// An interlaced PNG (Adam7) of ancho x alto pixels of canales samples each (muestras, row after
// row, each below 2^bits): each pass's pixels packed into its own rows, filter 0, compressed at
// zlib's default level; trozos between IHDR and the pixel data.
inline QByteArray PngEntrelazada(std::uint32_t ancho, std::uint32_t alto, int tipo, int profundidad, int canales,
                                 const std::vector<std::uint32_t>& muestras, const std::vector<QByteArray>& trozos = {}) {
    static constexpr std::uint32_t PASADAS[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    QByteArray datos;
    for (const auto& [x0, y0, dx, dy] : PASADAS) {
        if (x0 >= ancho || y0 >= alto) continue;  // an empty pass has no rows at all
        const std::uint32_t w = (ancho - x0 + dx - 1) / dx;
        for (std::uint32_t y = y0; y < alto; y += dy) {
            std::vector<std::uint32_t> fila;
            for (std::uint32_t x = x0; x < ancho; x += dx)
                for (int k = 0; k < canales; ++k) fila.push_back(muestras[(std::size_t{y} * ancho + x) * canales + k]);
            datos.append('\0').append(EmpaquetarMuestras(fila, profundidad, std::size_t{w} * canales));
        }
    }
    QByteArray png = InicioPng(ancho, alto, tipo, profundidad, true);
    for (const QByteArray& t : trozos) AnadirTrozoPng(png, t);
    AnadirTrozoPng(png, QByteArray("IDAT") + qCompress(datos).mid(4));
    AnadirTrozoPng(png, QByteArray("IEND"));
    return png;
}

// The RGBA bytes of a picture, row after row without padding: what a caller that converts a
// decoded image to RGBA8888 and copies its rows gets.
inline std::vector<std::uint8_t> BytesRGBA(const QImage& imagen) {
    const QImage rgba = imagen.convertToFormat(QImage::Format_RGBA8888);
    std::vector<std::uint8_t> b;
    for (int y = 0; y < rgba.height(); ++y)
        b.insert(b.end(), rgba.constScanLine(y), rgba.constScanLine(y) + static_cast<std::size_t>(rgba.width()) * 4);
    return b;
}

// Where two RGBA byte strings first differ, for a failure's message.
inline std::string PrimeraDiferencia(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return "pixel " + std::to_string(i / 4) + " channel " + std::to_string(i % 4) + ": " + std::to_string(a[i]) +
                   " against " + std::to_string(b[i]);
    return "none";
}

// The exact mean of each output pixel's area, from RGBA bytes at the image's own size: a source
// pixel weighs the part of it inside the output pixel (source pixel i covers [i·w, (i+1)·w),
// output pixel j covers [j·W, (j+1)·W)), its colours also its alpha; rounded to nearest,
// halves up; colours 0 where the whole area is transparent.
inline std::vector<std::uint8_t> MediaExacta(const std::vector<std::uint8_t>& rgba, QSize origen, QSize destino) {
    const std::uint64_t W = origen.width(), H = origen.height(), w = destino.width(), h = destino.height();
    const auto parte = [](std::uint64_t i, std::uint64_t n, std::uint64_t j, std::uint64_t N) -> std::uint64_t {
        const std::uint64_t a = std::max(i * n, j * N), b = std::min((i + 1) * n, (j + 1) * N);
        return b > a ? b - a : 0;
    };
    std::vector<std::uint8_t> salida(w * h * 4);
    for (std::uint64_t oy = 0; oy < h; ++oy) {
        for (std::uint64_t ox = 0; ox < w; ++ox) {
            std::uint64_t color[3] = {}, alfa = 0;
            for (std::uint64_t y = oy * H / h; y < std::min(H, ((oy + 1) * H + h - 1) / h); ++y) {
                for (std::uint64_t x = ox * W / w; x < std::min(W, ((ox + 1) * W + w - 1) / w); ++x) {
                    const std::uint8_t* p = &rgba[(y * W + x) * 4];
                    const std::uint64_t peso = parte(x, w, ox, W) * parte(y, h, oy, H);
                    alfa += peso * p[3];
                    for (int k = 0; k < 3; ++k) color[k] += peso * p[3] * p[k];
                }
            }
            std::uint8_t* o = &salida[(oy * w + ox) * 4];
            o[3] = static_cast<std::uint8_t>((2 * alfa + W * H) / (2 * W * H));
            for (int k = 0; k < 3; ++k) o[k] = alfa == 0 ? 0 : static_cast<std::uint8_t>((2 * color[k] + alfa) / (2 * alfa));
        }
    }
    return salida;
}

// ---- every kind of PNG ------------------------------------------------------------------

// A kind of PNG: colour type tipo, bits a sample, canales samples a pixel, and the chunks that
// go between IHDR and the pixel data.
struct ClasePng {
    const char* nombre;
    int tipo, bits, canales;
    std::vector<QByteArray> trozos;
    std::uint32_t limite = 0;            // samples below it (0: any the depth holds)
    std::vector<std::uint32_t> clave{};  // the transparent colour of a tRNS chunk
    bool revueltaPorQt = false;          // Qt's decoder reads its 6-byte pixels into 8-byte ones
};

// Every kind the format has: grey, grey with alpha, RGB, RGBA and palette, of every depth, with
// and without a tRNS chunk, palettes shorter than the indices, and metadata the program never
// uses (text, a profile no decoder could read...).
inline std::vector<ClasePng> ClasesDePng() {
    const auto plte = [](int n) {
        QByteArray t("PLTE");
        for (int i = 0; i < n; ++i) t.append(static_cast<char>(i * 37)).append(static_cast<char>(255 - i * 11)).append(static_cast<char>(i * 101));
        return t;
    };
    const auto trnsPaleta = [](int n) {
        QByteArray t("tRNS");
        for (int i = 0; i < n; ++i) t.append(static_cast<char>(i * 53 + 7));
        return t;
    };
    const auto trns = [](std::vector<std::uint32_t> clave) {
        QByteArray t("tRNS");
        for (const std::uint32_t v : clave) t.append(static_cast<char>(v >> 8)).append(static_cast<char>(v & 0xFF));
        return t;
    };
    // Metadata the program never uses, and a profile no decoder could read: passed over.
    QByteArray ztxt("zTXtComment");
    ztxt.append('\0').append('\0').append(qCompress(QByteArray(5000, 'v')).mid(4));
    const std::vector<QByteArray> metadatos{QByteArray("gAMA\x00\x00\xB1\x8F", 8),
                                            QByteArray("sRGB\x00", 5),
                                            QByteArray("iCCPperfil\0\0", 12) + qCompress(QByteArray(300, 'x')).mid(4),
                                            QByteArray("tEXtTitle\0Tierra", 16),
                                            ztxt,
                                            QByteArray("iTXtAuthor\0\0\0\0\0Ana", 18),
                                            QByteArray("pHYs\0\0\x0B\x13\0\0\x0B\x13\x01", 13),
                                            QByteArray("eXIfMM\0*\0\0\0\x08\0\0", 14)};
    return {
        {"gris_1", 0, 1, 1, {}},
        {"gris_2", 0, 2, 1, {}},
        {"gris_4", 0, 4, 1, {}},
        {"gris_8", 0, 8, 1, {}},
        {"gris_16", 0, 16, 1, {}},
        {"gris_1_trns_0", 0, 1, 1, {trns({0})}, 0, {0}},
        {"gris_1_trns_1", 0, 1, 1, {trns({1})}, 0, {1}},
        {"gris_2_trns", 0, 2, 1, {trns({2})}, 0, {2}},
        {"gris_4_trns", 0, 4, 1, {trns({9})}, 0, {9}},
        {"gris_8_trns", 0, 8, 1, {trns({77})}, 0, {77}},
        {"gris_16_trns", 0, 16, 1, {trns({40000})}, 0, {40000}},
        {"gris_alfa_8", 4, 8, 2, {}},
        {"gris_alfa_16", 4, 16, 2, {}},
        {"rgb_8", 2, 8, 3, {}},
        {"rgb_16", 2, 16, 3, {}},
        {"rgb_8_trns", 2, 8, 3, {trns({10, 20, 30})}, 0, {10, 20, 30}},
        {"rgb_16_trns", 2, 16, 3, {trns({1000, 20000, 65535})}, 0, {1000, 20000, 65535}, true},
        {"rgba_8", 6, 8, 4, {}},
        {"rgba_16", 6, 16, 4, {}},
        {"paleta_1", 3, 1, 1, {plte(2)}},
        {"paleta_2", 3, 2, 1, {plte(4)}},
        {"paleta_4", 3, 4, 1, {plte(16)}},
        {"paleta_8", 3, 8, 1, {plte(256)}},
        {"paleta_1_trns", 3, 1, 1, {plte(2), trnsPaleta(1)}},
        {"paleta_2_trns", 3, 2, 1, {plte(4), trnsPaleta(3)}},
        {"paleta_4_trns", 3, 4, 1, {plte(16), trnsPaleta(9)}},
        {"paleta_8_trns", 3, 8, 1, {plte(200), trnsPaleta(120)}},
        // Indices past a short palette.
        {"paleta_4_corta", 3, 4, 1, {plte(10)}},
        {"paleta_8_corta_trns", 3, 8, 1, {plte(100), trnsPaleta(60)}},
        {"paleta_1_de_una_entrada", 3, 1, 1, {plte(1)}},
        {"rgb_8_con_metadatos", 2, 8, 3, metadatos},
    };
}

// Random samples for a picture of the kind c, ancho x alto, row after row; a fifth of the
// pixels take the colour its tRNS chunk makes transparent.
inline std::vector<std::uint32_t> MuestrasDe(const ClasePng& c, std::uint32_t ancho, std::uint32_t alto, std::mt19937& azar) {
    const std::uint32_t limite = c.limite != 0 ? c.limite : std::uint32_t{1} << c.bits;
    std::vector<std::uint32_t> muestras;
    for (std::uint32_t i = 0; i < ancho * alto; ++i)
        for (int k = 0; k < c.canales; ++k)
            muestras.push_back(!c.clave.empty() && i % 5 == 0 ? c.clave[k] : azar() % limite);
    return muestras;
}

// The RGBA bytes Qt's conversion would give a 16-bit RGB picture with a tRNS key (MuestrasDe's
// samples, the key on every fifth pixel), had its decoder not mixed up the pixels: v / 257 to
// nearest, the key transparent.
inline std::vector<std::uint8_t> RgbaSinRevolver(const std::vector<std::uint32_t>& muestras) {
    std::vector<std::uint8_t> rgba;
    for (std::size_t i = 0; i < muestras.size() / 3; ++i) {
        for (int k = 0; k < 3; ++k) rgba.push_back(static_cast<std::uint8_t>((muestras[i * 3 + k] * 2 + 257) / 514));
        rgba.push_back(i % 5 == 0 ? 0 : 255);
    }
    return rgba;
}

// An RGB PNG of random rows, and that PNG damaged in the ways a decoder must refuse whole, or
// only after its last row, where nothing is read.
struct PngsDanados {
    QByteArray filas;                                          // its RGB rows, 3 bytes a pixel
    QByteArray bueno;                                          // the PNG whole
    std::vector<std::pair<const char*, QByteArray>> danados;   // refused: a file name, the bytes
    std::vector<std::pair<const char*, QByteArray>> trasLaUltimaFila;  // readable: its rows are whole
};
inline PngsDanados PngsDanadosDe(std::uint32_t ancho, std::uint32_t alto, std::uint32_t semilla) {
    PngsDanados p;
    std::mt19937 azar(semilla);
    for (std::uint32_t i = 0; i < ancho * alto * 3; ++i) p.filas.append(static_cast<char>(azar()));
    QByteArray datos;
    for (std::uint32_t y = 0; y < alto; ++y) datos.append('\0').append(p.filas.mid(y * ancho * 3, ancho * 3));
    const QByteArray zlib = qCompress(datos).mid(4);
    // A PNG of colour type tipo around the zlib stream z.
    const auto conDatos = [&](const QByteArray& z, int tipo = 2) {
        QByteArray png = InicioPng(ancho, alto, tipo, 8);
        AnadirTrozoPng(png, QByteArray("IDAT") + z);
        AnadirTrozoPng(png, QByteArray("IEND"));
        return png;
    };
    p.bueno = conDatos(zlib);
    QByteArray bloqueMalo = zlib;
    bloqueMalo[2] = '\xFF';  // the first block of a reserved type
    QByteArray adler = zlib;
    adler[adler.size() - 1] = static_cast<char>(adler[adler.size() - 1] ^ 1);
    p.danados = {
        {"datos_cortados.png", conDatos(zlib.left(zlib.size() / 2))},
        {"filtro_desconocido.png", PngDeFilas(ancho, alto, 2, 8, p.filas, {}, 5)},
        {"bloque_zlib_malo.png", conDatos(bloqueMalo)},
        {"suma_adler_mala.png", conDatos(adler)},
        {"filas_de_menos.png", conDatos(qCompress(datos.left(datos.size() - (ancho * 3 + 1))).mid(4))},
        {"paleta_ausente.png", conDatos(qCompress(QByteArray(alto * (ancho + 1), '\0')).mid(4), 3)},
    };
    QByteArray crc = p.bueno, finMalo = p.bueno;
    const qsizetype finIdat = crc.indexOf("IEND") - 4;  // the IDAT chunk's CRC ends there
    crc[finIdat - 1] = static_cast<char>(crc[finIdat - 1] ^ 0x55);
    finMalo[finMalo.size() - 1] = static_cast<char>(finMalo[finMalo.size() - 1] ^ 0x55);  // IEND's CRC
    p.trasLaUltimaFila = {{"crc_de_los_datos.png", crc}, {"crc_del_final.png", finMalo}};
    return p;
}

// A picture like an Earth image, for files with real work in them: smooth land and sea (a few
// octaves of value noise) with a grain of a few levels on every pixel. With alfa, a second
// field makes it transparent in places, wholly or in part.
inline QImage TerrenoReal(int ancho, int alto, bool alfa = false) {
    const auto mezcla = [](std::uint32_t x, std::uint32_t y, std::uint32_t semilla) {
        std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ semilla * 0xC2B2AE3Du;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        h *= 0x297A2D39u;
        return h ^ (h >> 15);
    };
    // Value noise in [0, 1): a lattice of random values, smoothly interpolated.
    const auto ruido = [&mezcla](float x, float y, std::uint32_t semilla) {
        const int xi = static_cast<int>(x), yi = static_cast<int>(y);
        const float fx = x - xi, fy = y - yi;
        const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const auto v = [&](int a, int b) { return static_cast<float>(mezcla(a, b, semilla) >> 8) / 16777216.0f; };
        const float arriba = v(xi, yi) + (v(xi + 1, yi) - v(xi, yi)) * sx;
        const float abajo = v(xi, yi + 1) + (v(xi + 1, yi + 1) - v(xi, yi + 1)) * sx;
        return arriba + (abajo - arriba) * sy;
    };
    const auto relieve = [&ruido, ancho](int x, int y, std::uint32_t semilla) {
        float h = 0, amplitud = 0.5f, escala = ancho / 8.0f;
        for (int o = 0; o < 5; ++o, amplitud *= 0.5f, escala *= 0.5f)
            h += amplitud * ruido(x / escala, y / escala, semilla + o);
        return h;
    };
    QImage img(ancho, alto, alfa ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < alto; ++y) {
        auto* fila = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < ancho; ++x) {
            const float h = relieve(x, y, 0);
            const int grano = static_cast<int>(mezcla(x, y, 99) & 15) - 8;
            const auto c = [grano](float v) { return std::clamp(static_cast<int>(v) + grano, 0, 255); };
            int a = 255;
            if (alfa) a = std::clamp(static_cast<int>((relieve(x, y, 50) - 0.35f) * 1200), 0, 255);
            if (h < 0.5f)
                fila[x] = qRgba(c(10 + 60 * h), c(40 + 160 * h), c(90 + 240 * h), a);
            else if (h < 0.7f)
                fila[x] = qRgba(c(60 + 450 * (h - 0.5f)), c(120 + 200 * (h - 0.5f)), c(50 + 100 * (h - 0.5f)), a);
            else
                fila[x] = qRgba(c(150 + 330 * (h - 0.7f)), c(140 + 360 * (h - 0.7f)), c(110 + 460 * (h - 0.7f)), a);
        }
    }
    return img;
}

// A zlib stream of n zero bytes at deflate's best ratio (about 1000 : 1), from the system's zlib.
inline QByteArray ZlibCompacto(std::uint64_t n) {
    return qCompress(QByteArray(static_cast<qsizetype>(n), '\0'), 9).mid(4);  // less Qt's length prefix
}

// A black grey PNG of ancho x alto with the chunks trozos (type and data each) before its pixels.
inline QByteArray PngConTrozos(std::uint32_t ancho, std::uint32_t alto, const std::vector<QByteArray>& trozos) {
    const QByteArray negro = PngNegro(ancho, alto);
    QByteArray png = negro.left(8 + 25);  // the signature and IHDR
    for (const QByteArray& t : trozos) AnadirTrozoPng(png, t);
    return png + negro.mid(8 + 25);
}

// A small JPEG, baseline or progressive, with its frame header claiming ancho x alto.
inline QByteArray JpegQueDiceMedir(int ancho, int alto, bool progresivo = false) {
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter w(&buffer, "jpeg");
    w.setProgressiveScanWrite(progresivo);
    w.write(img);
    QByteArray b = buffer.data();
    // Markers after the start of the image, up to the frame header (SOF0 or SOF2).
    for (qsizetype i = 2; i + 9 < b.size();) {
        const auto marca = static_cast<unsigned char>(b[i + 1]);
        const int largo = (static_cast<unsigned char>(b[i + 2]) << 8) | static_cast<unsigned char>(b[i + 3]);
        if (marca == 0xC0 || marca == 0xC2) {
            b[i + 5] = static_cast<char>(alto >> 8);
            b[i + 6] = static_cast<char>(alto);
            b[i + 7] = static_cast<char>(ancho >> 8);
            b[i + 8] = static_cast<char>(ancho);
            return b;
        }
        i += 2 + largo;
    }
    return {};
}

// ---- JPEG files made bit by bit -----------------------------------------------------------

// How JpegLiso lays out its file.
struct OpcionesJpeg {
    int componentes = 1;      // 1 grey, 3 YCbCr, 4 CMYK (with an Adobe marker)
    bool progresiva = false;  // a DC scan of every component, then an AC scan of each
    int muestreoY = 0x11;     // the first component's sampling factors (0x22: 4:2:0)
    std::int64_t bytesDatos = -1;  // cut the first scan's data to so many bytes (-1: whole)
    bool fin = true;          // end with the end-of-image marker
    int escaneosExtra = 0;    // progressive: so many more AC scans of the first component
};

// Entropy-coded bits, most significant first, with a 0x00 stuffed after each 0xFF byte.
class BitsJpeg {
public:
    void Poner(std::uint32_t valor, int cuantos) {
        for (int i = cuantos - 1; i >= 0; --i) {
            byte_ = static_cast<std::uint8_t>(byte_ << 1 | ((valor >> i) & 1u));
            if (++bits_ == 8) Volcar();
        }
    }
    // Pads the last byte with ones.
    QByteArray Terminar() {
        while (bits_ != 0) Poner(1, 1);
        return datos_;
    }

private:
    void Volcar() {
        datos_.append(static_cast<char>(byte_));
        if (byte_ == 0xFF) datos_.append('\0');
        byte_ = 0;
        bits_ = 0;
    }
    QByteArray datos_;
    std::uint8_t byte_ = 0;
    int bits_ = 0;
};

// A complete Huffman-coded JPEG of ancho x alto, every block flat grey: one-bit codes for a DC
// difference of 0 and for the end of block, so each block costs two bits (one in each scan of
// a progressive file). Real decoders read it whole; it stays small (21600 x 10800 grey: 0.9 MB).
inline QByteArray JpegLiso(int ancho, int alto, OpcionesJpeg o = {}) {
    QByteArray b("\xFF\xD8", 2);
    const auto segmento = [&b](unsigned char marca, const QByteArray& datos) {
        b.append('\xFF').append(static_cast<char>(marca));
        const int largo = static_cast<int>(datos.size()) + 2;
        b.append(static_cast<char>(largo >> 8)).append(static_cast<char>(largo));
        b.append(datos);
    };
    if (o.componentes == 4) segmento(0xEE, QByteArray("Adobe\0\x64\0\0\0\0\0", 12));  // no colour transform
    segmento(0xDB, QByteArray(1, '\0') + QByteArray(64, '\x01'));
    QByteArray marco;
    marco.append('\x08').append(static_cast<char>(alto >> 8)).append(static_cast<char>(alto));
    marco.append(static_cast<char>(ancho >> 8)).append(static_cast<char>(ancho)).append(static_cast<char>(o.componentes));
    for (int i = 0; i < o.componentes; ++i)
        marco.append(static_cast<char>(i + 1)).append(static_cast<char>(i == 0 ? o.muestreoY : 0x11)).append('\0');
    segmento(o.progresiva ? 0xC2 : 0xC0, marco);
    // Table 0 of each class: a single one-bit code, symbol 0 (DC: difference 0; AC: end of block).
    QByteArray tabla(1 + 16 + 1, '\0');
    tabla[1] = 1;
    segmento(0xC4, QByteArray(1, '\x00') + tabla.mid(1));
    segmento(0xC4, QByteArray(1, '\x10') + tabla.mid(1));
    const int hMax = o.muestreoY >> 4, vMax = o.muestreoY & 15;
    const std::int64_t mcus = std::int64_t{(ancho + 8 * hMax - 1) / (8 * hMax)} * ((alto + 8 * vMax - 1) / (8 * vMax));
    const std::int64_t bloquesMcu = hMax * vMax + (o.componentes - 1);
    const auto datos = [](std::int64_t bits) {
        QByteArray d((bits + 7) / 8, '\0');
        if (bits % 8 != 0) d[d.size() - 1] = static_cast<char>((1 << (8 - bits % 8)) - 1);  // padded with ones
        return d;
    };
    const auto escaneo = [&](const QByteArray& componentes, int ss, int se, std::int64_t bits, bool primero) {
        QByteArray s(1, static_cast<char>(componentes.size()));
        for (const char c : componentes) s.append(c).append('\0');
        s.append(static_cast<char>(ss)).append(static_cast<char>(se)).append('\0');
        segmento(0xDA, s);
        QByteArray d = datos(bits);
        if (primero && o.bytesDatos >= 0) d.truncate(o.bytesDatos);
        b.append(d);
    };
    QByteArray todas;
    for (int i = 0; i < o.componentes; ++i) todas.append(static_cast<char>(i + 1));
    // One component alone is coded block by block, without MCU padding.
    const auto bloquesSolo = [&](int i) {
        const int h = i == 0 ? hMax : 1, v = i == 0 ? vMax : 1;
        const std::int64_t w = (std::int64_t{ancho} * h + hMax - 1) / hMax, a = (std::int64_t{alto} * v + vMax - 1) / vMax;
        return ((w + 7) / 8) * ((a + 7) / 8);
    };
    const std::int64_t bloques = o.componentes == 1 ? bloquesSolo(0) : mcus * bloquesMcu;
    if (!o.progresiva) {
        escaneo(todas, 0, 63, 2 * bloques, true);
    } else {
        escaneo(todas, 0, 0, bloques, true);
        for (int i = 0; i < o.componentes; ++i) escaneo(QByteArray(1, static_cast<char>(i + 1)), 1, 63, bloquesSolo(i), false);
    }
    if (o.progresiva && o.escaneosExtra > 0) {
        // AC table 1: a one-bit code for EOB14, a run of 16384 to 32767 blocks that end at once
        // (14 more bits), so that a scan of the whole component takes a few dozen bytes.
        QByteArray eob(1 + 16 + 1, '\0');
        eob[0] = '\x11';
        eob[1] = 1;
        eob[17] = '\xE0';
        segmento(0xC4, eob);
        QByteArray datosEob;
        {
            BitsJpeg bits;
            for (std::int64_t hechos = 0; hechos < bloquesSolo(0); hechos += 32767) {
                bits.Poner(0, 1);
                bits.Poner(32767 - 16384, 14);
            }
            datosEob = bits.Terminar();
        }
        for (int i = 0; i < o.escaneosExtra; ++i) {
            segmento(0xDA, QByteArray("\x01\x01\x01\x01\x3F\x00", 6));
            b.append(datosEob);
        }
    }
    if (o.fin) b.append("\xFF\xD9", 2);
    return b;
}

// ---- GIF ------------------------------------------------------------------------------------

// A GIF of ancho x alto in one colour (index 1 of a two-colour table), its LZW data written as
// literal codes only; pantalla (when valid) is the logical screen it declares instead.
inline QByteArray GifLiso(int ancho, int alto, QRgb color, QSize pantalla = {}) {
    const QSize p = pantalla.isValid() ? pantalla : QSize(ancho, alto);
    QByteArray g("GIF89a");
    const auto le16 = [&g](int v) { g.append(static_cast<char>(v & 255)).append(static_cast<char>(v >> 8)); };
    le16(p.width());
    le16(p.height());
    g.append('\xF7').append('\0').append('\0');  // a global table of 256 colours
    QByteArray tabla(256 * 3, '\0');
    tabla[3] = static_cast<char>(qRed(color));
    tabla[4] = static_cast<char>(qGreen(color));
    tabla[5] = static_cast<char>(qBlue(color));
    g.append(tabla);
    g.append(',');
    le16(0);
    le16(0);
    le16(ancho);
    le16(alto);
    g.append('\0').append('\x08');  // no local table; LZW minimum code size 8
    // Nine-bit codes, a clear code before the table would need a tenth bit.
    QByteArray lzw;
    std::uint32_t acumulado = 0;
    int bits = 0;
    const auto poner = [&](std::uint32_t codigo) {
        acumulado |= codigo << bits;
        bits += 9;
        while (bits >= 8) {
            lzw.append(static_cast<char>(acumulado & 255));
            acumulado >>= 8;
            bits -= 8;
        }
    };
    const std::int64_t pixeles = std::int64_t{ancho} * alto;
    for (std::int64_t i = 0; i < pixeles; ++i) {
        if (i % 200 == 0) poner(256);
        poner(1);
    }
    poner(257);
    if (bits > 0) lzw.append(static_cast<char>(acumulado & 255));
    for (qsizetype i = 0; i < lzw.size(); i += 255) {
        const QByteArray bloque = lzw.mid(i, 255);
        g.append(static_cast<char>(bloque.size())).append(bloque);
    }
    g.append('\0').append(';');
    return g;
}

// How GifDeIndices lays out its file.
struct OpcionesGif {
    QSize pantalla;             // the logical screen (invalid: the frame's size)
    QPoint posicion;            // the frame's place on it
    bool entrelazada = false;   // the frame's rows in the four interlaced passes
    int minimo = 8;             // bits of the colour indices in the LZW codes (2 to 8)
    bool codigoFin = true;      // the LZW end code after the last index
    bool terminador = true;     // the empty block that ends the frame's data
    bool final = true;          // the trailer (';') after it
    bool extensiones = false;   // a graphic control extension and a comment before the frame
};

// A GIF of one frame of ancho x alto (its size; the screen's too unless o says otherwise) whose
// LZW data codes indices (row after row as the file stores them, each below 2^minimo), coded as
// encoders code them: strings of the table, its codes widening up to 12 bits, a clear code when
// the table is full. A table of 2^minimo grey levels (index i: level i * 255 / (2^minimo - 1)).
inline QByteArray GifDeIndices(int ancho, int alto, const std::vector<std::uint8_t>& indices, const OpcionesGif& o = {}) {
    const QSize p = o.pantalla.isValid() ? o.pantalla : QSize(ancho, alto);
    QByteArray g("GIF89a");
    const auto le16 = [&g](int v) { g.append(static_cast<char>(v & 255)).append(static_cast<char>(v >> 8)); };
    le16(p.width());
    le16(p.height());
    const int colores = 1 << std::max(o.minimo, 1);
    g.append(static_cast<char>(0xF0 | (std::max(o.minimo, 1) - 1))).append('\0').append('\0');
    for (int i = 0; i < colores; ++i) g.append(QByteArray(3, static_cast<char>(i * 255 / (colores - 1))));
    if (o.extensiones) {
        g.append(QByteArray("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8));
        g.append(QByteArray("\x21\xFE\x05hello\x00", 9));
    }
    g.append(',');
    le16(o.posicion.x());
    le16(o.posicion.y());
    le16(ancho);
    le16(alto);
    g.append(o.entrelazada ? '\x40' : '\0').append(static_cast<char>(o.minimo));
    // The codes, least significant bit first.
    QByteArray lzw;
    std::uint32_t acumulado = 0;
    int bits = 0, bitsCodigo = o.minimo + 1;
    const auto poner = [&](int codigo) {
        acumulado |= static_cast<std::uint32_t>(codigo) << bits;
        bits += bitsCodigo;
        while (bits >= 8) {
            lzw.append(static_cast<char>(acumulado & 255));
            acumulado >>= 8;
            bits -= 8;
        }
    };
    const int borrar = 1 << o.minimo;
    std::map<std::pair<int, int>, int> tabla;  // (string's code, next index) -> code
    int siguiente = borrar + 2;
    poner(borrar);
    int actual = -1;
    for (const std::uint8_t i : indices) {
        if (actual < 0) {
            actual = i;
            continue;
        }
        const auto hallado = tabla.find({actual, i});
        if (hallado != tabla.end()) {
            actual = hallado->second;
            continue;
        }
        poner(actual);
        if (siguiente < 4096) {
            tabla[{actual, i}] = siguiente++;
            // The decoder widens its codes once the table it keeps (one entry behind) is full.
            if (siguiente > (1 << bitsCodigo) && bitsCodigo < 12) ++bitsCodigo;
        } else {
            poner(borrar);
            tabla.clear();
            siguiente = borrar + 2;
            bitsCodigo = o.minimo + 1;
        }
        actual = i;
    }
    if (actual >= 0) poner(actual);
    if (o.codigoFin) poner(borrar + 1);
    if (bits > 0) lzw.append(static_cast<char>(acumulado & 255));
    for (qsizetype i = 0; i < lzw.size(); i += 255) {
        const QByteArray bloque = lzw.mid(i, 255);
        g.append(static_cast<char>(bloque.size())).append(bloque);
    }
    if (o.terminador) g.append('\0');
    if (o.terminador && o.final) g.append(';');
    return g;
}

// ---- BMP ------------------------------------------------------------------------------------

// A BMP (BITMAPINFOHEADER, 40 bytes) of ancho x alto (negative: rows from the top), bits a
// pixel and compresion (0 none, 1 RLE8, 2 RLE4), its palette colores, then pixeles as they are.
inline QByteArray Bmp(std::int32_t ancho, std::int32_t alto, int bits, int compresion, const std::vector<QRgb>& colores,
                      const QByteArray& pixeles) {
    QByteArray b("BM");
    const auto le = [&b](std::uint32_t v, int n) {
        for (int k = 0; k < n; ++k) b.append(static_cast<char>(v >> (8 * k)));
    };
    const auto inicio = static_cast<std::uint32_t>(14 + 40 + 4 * colores.size());
    le(inicio + static_cast<std::uint32_t>(pixeles.size()), 4);
    le(0, 4);
    le(inicio, 4);
    le(40, 4);
    le(static_cast<std::uint32_t>(ancho), 4);
    le(static_cast<std::uint32_t>(alto), 4);
    le(1, 2);
    le(static_cast<std::uint32_t>(bits), 2);
    le(static_cast<std::uint32_t>(compresion), 4);
    le(static_cast<std::uint32_t>(pixeles.size()), 4);
    le(2835, 4);
    le(2835, 4);
    le(static_cast<std::uint32_t>(colores.size()), 4);
    le(0, 4);
    for (const QRgb c : colores) {
        b.append(static_cast<char>(qBlue(c))).append(static_cast<char>(qGreen(c))).append(static_cast<char>(qRed(c)));
        b.append('\0');
    }
    return b + pixeles;
}

// The headers a BMP may have, beside the 40-byte one Bmp writes.
struct OpcionesBmp {
    std::uint32_t cabecera = 40;           // 12 (the old core header), 40, 52, 56, 64, 108, 124
    std::vector<std::uint32_t> mascaras;   // red, green, blue (and alpha): inside a header of 52 or
                                           // more, else after the header (bit fields)
    std::uint16_t planos = 1;
    std::int64_t coloresUsados = -1;       // the count the header declares (-1: the palette's)
};

// A BMP of ancho x alto (negative: rows from the top) with the header o describes, bits a pixel,
// compresion, its palette colores (3 bytes an entry in the core header), then pixeles as they
// are.
inline QByteArray BmpCon(std::int32_t ancho, std::int32_t alto, int bits, int compresion, const std::vector<QRgb>& colores,
                         const QByteArray& pixeles, const OpcionesBmp& o) {
    QByteArray cab;
    const auto le = [](QByteArray& b, std::uint32_t v, int n) {
        for (int k = 0; k < n; ++k) b.append(static_cast<char>(v >> (8 * k)));
    };
    le(cab, o.cabecera, 4);
    if (o.cabecera == 12) {
        le(cab, static_cast<std::uint32_t>(ancho), 2);
        le(cab, static_cast<std::uint32_t>(alto), 2);
        le(cab, o.planos, 2);
        le(cab, static_cast<std::uint32_t>(bits), 2);
    } else {
        le(cab, static_cast<std::uint32_t>(ancho), 4);
        le(cab, static_cast<std::uint32_t>(alto), 4);
        le(cab, o.planos, 2);
        le(cab, static_cast<std::uint32_t>(bits), 2);
        le(cab, static_cast<std::uint32_t>(compresion), 4);
        le(cab, static_cast<std::uint32_t>(pixeles.size()), 4);
        le(cab, 2835, 4);
        le(cab, 2835, 4);
        le(cab, static_cast<std::uint32_t>(o.coloresUsados >= 0 ? o.coloresUsados : static_cast<std::int64_t>(colores.size())), 4);
        le(cab, 0, 4);
    }
    QByteArray despues;  // masks after the header
    for (std::size_t i = 0; i < o.mascaras.size(); ++i) {
        const bool dentro = o.cabecera >= 52 && 40 + 4 * (i + 1) <= o.cabecera;
        le(dentro ? cab : despues, o.mascaras[i], 4);
    }
    if (o.cabecera > 40) cab.append(QByteArray(static_cast<int>(o.cabecera) - cab.size(), '\0'));
    if (o.cabecera >= 108) cab.replace(56, 4, "BGRs");  // the colour space: sRGB
    for (const QRgb c : colores) {
        despues.append(static_cast<char>(qBlue(c))).append(static_cast<char>(qGreen(c))).append(static_cast<char>(qRed(c)));
        if (o.cabecera != 12) despues.append('\0');
    }
    QByteArray b("BM");
    const auto inicio = static_cast<std::uint32_t>(14 + cab.size() + despues.size());
    le(b, inicio + static_cast<std::uint32_t>(pixeles.size()), 4);
    le(b, 0, 4);
    le(b, inicio, 4);
    return b + cab + despues + pixeles;
}

// The uncompressed BMP bmp (bottom row first, as the system's encoder writes it) stored the
// other way: a negative height and its top row first, as some encoders write every BMP.
inline QByteArray BmpDesdeArriba(const QByteArray& bmp) {
    const auto le = [&bmp](qsizetype i) {
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<std::uint8_t>(bmp[i + k]);
        return v;
    };
    const qsizetype inicio = le(10);
    const auto alto = static_cast<std::int32_t>(le(22));
    if (alto <= 0) return {};
    const qsizetype fila = (bmp.size() - inicio) / alto;
    QByteArray b = bmp.left(inicio);
    for (std::int32_t y = alto - 1; y >= 0; --y) b.append(bmp.mid(inicio + y * fila, fila));
    const auto negativo = static_cast<std::uint32_t>(-alto);
    for (int k = 0; k < 4; ++k) b[22 + k] = static_cast<char>(negativo >> (8 * k));
    return b;
}

// ---- TIFF -----------------------------------------------------------------------------------

// A BigTIFF (64-bit offsets, as tiffcp -8 writes) of ancho x alto RGB in one colour, one strip.
inline QByteArray BigTiffLiso(int ancho, int alto, QRgb color) {
    QByteArray t("II\x2B\0\x08\0\0\0", 8);
    const auto le = [&t](std::uint64_t v, int n) {
        for (int k = 0; k < n; ++k) t.append(static_cast<char>(v >> (8 * k)));
    };
    struct Entrada {
        int etiqueta, tipo;  // 3 SHORT, 4 LONG
        std::uint64_t valor;
    };
    const std::uint64_t pixeles = 16;  // right after the header
    const std::uint64_t bytes = std::uint64_t{3} * ancho * alto;
    const std::vector<Entrada> ifd{{256, 4, static_cast<std::uint64_t>(ancho)},
                                   {257, 4, static_cast<std::uint64_t>(alto)},
                                   {258, 3, 8 | 8ull << 16 | 8ull << 32},  // 8 bits for each of 3 samples
                                   {259, 3, 1},                            // no compression
                                   {262, 3, 2},                            // RGB
                                   {273, 4, pixeles},
                                   {277, 3, 3},
                                   {278, 4, static_cast<std::uint64_t>(alto)},
                                   {279, 4, bytes},
                                   {284, 3, 1}};
    le(pixeles + bytes, 8);  // the first IFD, after the pixels
    for (std::uint64_t i = 0; i < bytes; i += 3)
        t.append(static_cast<char>(qRed(color))).append(static_cast<char>(qGreen(color))).append(static_cast<char>(qBlue(color)));
    le(ifd.size(), 8);
    for (const Entrada& e : ifd) {
        le(static_cast<std::uint64_t>(e.etiqueta), 2);
        le(static_cast<std::uint64_t>(e.tipo), 2);
        le(e.etiqueta == 258 ? 3 : 1, 8);
        le(e.valor, 8);
    }
    le(0, 8);  // no next IFD
    return t;
}

// How TiffGris lays out its file.
struct OpcionesTiff {
    bool grande = false;        // BigTIFF (64-bit offsets)
    bool motorola = false;      // "MM": the most significant byte first
    std::uint32_t filasTira = 0;  // rows a strip (0: the whole picture in one)
    std::uint32_t ladoMosaico = 0;  // tiles of this side instead of strips
    int directorios = 1;        // the same picture in each, chained
    bool bucle = false;         // the last directory links back to the first
    bool directorioFuera = false;  // the header points past the end of the file
    bool posicionesFuera = false;  // the strip or tile offsets lie past the end of the file
    std::optional<std::uint64_t> pixelesEn;  // where every offset says the pixels start (not their place)
};

// An 8-bit grey TIFF of ancho x alto in black, written byte by byte: every strip or tile holds
// the same bytes (one copy in the file), as a tool that writes the pixels once and points every
// offset at them does.
inline QByteArray TiffGris(std::uint32_t ancho, std::uint32_t alto, const OpcionesTiff& o = {}) {
    QByteArray t;
    const auto num = [&t, &o](std::uint64_t v, int n) {
        for (int k = 0; k < n; ++k) t.append(static_cast<char>(v >> (8 * (o.motorola ? n - 1 - k : k))));
    };
    const int enlace = o.grande ? 8 : 4;  // bytes of an offset, a count and an entry's value
    const bool mosaico = o.ladoMosaico > 0;
    const std::uint64_t filas = o.filasTira > 0 ? std::min(o.filasTira, alto) : alto;
    const std::uint64_t trozos = mosaico ? std::uint64_t{(ancho + o.ladoMosaico - 1) / o.ladoMosaico} *
                                               ((alto + o.ladoMosaico - 1) / o.ladoMosaico)
                                         : (alto + filas - 1) / filas;
    const std::uint64_t bytesTrozo = mosaico ? std::uint64_t{o.ladoMosaico} * o.ladoMosaico : filas * ancho;
    t.append(o.motorola ? "MM" : "II");
    num(o.grande ? 43 : 42, 2);
    if (o.grande) {
        num(8, 2);
        num(0, 2);
    }
    const qsizetype enlacePrimero = t.size();
    num(0, enlace);  // the first directory, set below
    const std::uint64_t pixeles = o.pixelesEn.value_or(static_cast<std::uint64_t>(t.size()));
    t.append(QByteArray(static_cast<qsizetype>(bytesTrozo), '\0'));
    // The offsets and the byte counts, each an array of trozos values (in the entry when one).
    const int tipoPosicion = o.grande ? 16 : 4;  // LONG8 or LONG
    std::uint64_t posiciones = static_cast<std::uint64_t>(t.size());
    for (std::uint64_t i = 0; i < trozos && trozos > 1; ++i) num(pixeles, enlace);
    const std::uint64_t cuentas = static_cast<std::uint64_t>(t.size());
    for (std::uint64_t i = 0; i < trozos && trozos > 1; ++i) num(bytesTrozo, enlace);
    if (o.posicionesFuera) posiciones = static_cast<std::uint64_t>(t.size()) + (std::uint64_t{1} << 20);
    struct Entrada {
        int etiqueta, tipo;  // 3 SHORT, 4 LONG, 16 LONG8
        std::uint64_t cuenta, valor;
    };
    std::vector<Entrada> ifd{{256, 4, 1, ancho}, {257, 4, 1, alto}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1}};
    if (mosaico) {
        ifd.push_back({277, 3, 1, 1});
        ifd.push_back({322, 4, 1, o.ladoMosaico});
        ifd.push_back({323, 4, 1, o.ladoMosaico});
        ifd.push_back({324, tipoPosicion, trozos, trozos > 1 ? posiciones : pixeles});
        ifd.push_back({325, tipoPosicion, trozos, trozos > 1 ? cuentas : bytesTrozo});
    } else {
        ifd.push_back({273, tipoPosicion, trozos, trozos > 1 ? posiciones : pixeles});
        ifd.push_back({277, 3, 1, 1});
        ifd.push_back({278, 4, 1, filas});
        ifd.push_back({279, tipoPosicion, trozos, trozos > 1 ? cuentas : bytesTrozo});
    }
    const qsizetype bytesDirectorio = (o.grande ? 8 : 2) + static_cast<qsizetype>(ifd.size()) * (o.grande ? 20 : 12) + enlace;
    const std::uint64_t primero = static_cast<std::uint64_t>(t.size());
    for (int d = 0; d < o.directorios; ++d) {
        num(ifd.size(), o.grande ? 8 : 2);
        for (const Entrada& e : ifd) {
            num(static_cast<std::uint64_t>(e.etiqueta), 2);
            num(static_cast<std::uint64_t>(e.tipo), 2);
            num(e.cuenta, enlace);
            // A value shorter than its field starts at the field's first byte.
            const int bytes = e.tipo == 3 ? 2 : e.tipo == 4 ? 4 : 8;
            num(e.valor, std::min(bytes, enlace));
            if (bytes < enlace) num(0, enlace - bytes);
        }
        const bool ultimo = d + 1 == o.directorios;
        num(ultimo ? (o.bucle ? primero : 0) : static_cast<std::uint64_t>(t.size()) + enlace, enlace);
    }
    Q_ASSERT(t.size() == static_cast<qsizetype>(primero) + bytesDirectorio * o.directorios);
    const std::uint64_t inicio = o.directorioFuera ? static_cast<std::uint64_t>(t.size()) + 4096 : primero;
    QByteArray cabecera;
    std::swap(t, cabecera);
    num(inicio, enlace);
    std::swap(t, cabecera);
    t.replace(enlacePrimero, enlace, cabecera);
    return t;
}

// ---- files that lie about their size ----------------------------------------------------------

// An image written by the system's own encoder (empty when it has none for the format).
inline QByteArray Escrita(const QImage& img, const char* formato) {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    QImageWriter w(&b, formato);
    return w.write(img) ? b.data() : QByteArray();
}

// A TIFF written by the system's encoder, its width and height tags then set to ancho x alto.
inline QByteArray TiffQueDiceMedir(std::uint32_t ancho, std::uint32_t alto) {
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::green);
    QByteArray t = Escrita(img, "tiff");
    if (t.size() < 8 || !t.startsWith("II")) return {};
    const auto le = [&t](qsizetype i, int n) {
        std::uint32_t v = 0;
        for (int k = n - 1; k >= 0; --k) v = v << 8 | static_cast<std::uint8_t>(t[i + k]);
        return v;
    };
    const qsizetype ifd = le(4, 4);
    for (std::uint32_t i = 0, n = le(ifd, 2); i < n; ++i) {
        const qsizetype e = ifd + 2 + 12 * i;
        const std::uint32_t etiqueta = le(e, 2);
        if (etiqueta != 256 && etiqueta != 257) continue;
        const std::uint32_t v = etiqueta == 256 ? ancho : alto;
        t[e + 2] = 4;  // LONG
        t[e + 3] = 0;
        for (int k = 0; k < 4; ++k) t[e + 8 + k] = static_cast<char>(v >> (8 * k));
    }
    return t;
}

// A file each image decoder would believe, and why the image services refuse it.
// A run of zero bytes after byte en of a file's bytes: written as a hole, so that a file of
// 100 MB costs neither the memory nor the time to fill it.
struct Hueco {
    qsizetype en;
    qint64 largo;
};

struct ArchivoHostil {
    const char* nombre;
    QByteArray bytes;
    modGDIPlus::FalloImagen fallo;
    std::vector<Hueco> huecos = {};  // in the order of en
};

// Writes the file: its bytes with its runs of zeros.
inline bool EscribirArchivo(const QString& ruta, const ArchivoHostil& a) {
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    qsizetype hecho = 0;
    qint64 posicion = 0;
    for (const Hueco& h : a.huecos) {
        if (f.write(a.bytes.constData() + hecho, h.en - hecho) != h.en - hecho) return false;
        posicion += h.en - hecho + h.largo;
        hecho = h.en;
        if (!f.seek(posicion)) return false;
    }
    const qint64 resto = a.bytes.size() - hecho;
    if (f.write(a.bytes.constData() + hecho, resto) != resto) return false;
    return f.resize(posicion + resto);
}

// The JPEG jpeg with cuantos segments of the marker marca (0xFE a comment, 0xE1 APP1...) of
// bytesCada zero bytes each (at most 65533) after its start; large ones written as holes.
inline ArchivoHostil JpegConSegmentos(const char* nombre, const QByteArray& jpeg, unsigned char marca, int cuantos,
                                      int bytesCada) {
    ArchivoHostil a{nombre, jpeg.left(2), modGDIPlus::FalloImagen::Danada};
    const bool huecos = bytesCada >= 4096;
    for (int i = 0; i < cuantos; ++i) {
        a.bytes.append('\xFF').append(static_cast<char>(marca));
        a.bytes.append(static_cast<char>((bytesCada + 2) >> 8)).append(static_cast<char>(bytesCada + 2));
        if (huecos)
            a.huecos.push_back({a.bytes.size(), bytesCada});
        else
            a.bytes.append(QByteArray(bytesCada, '\0'));
    }
    a.bytes.append(jpeg.mid(2));
    return a;
}

// A valid header and a size its data cannot fill, cut files, formats no decoder here takes,
// structures far beyond what any encoder writes (thousands of scans or segments, megabytes of
// metadata, a TIFF strip for each of millions of rows), far more pixels than any real picture,
// and sides whose arithmetic passes 2^63. Cheap to write: the 100 MB ones are holes.
inline std::vector<ArchivoHostil> ArchivosHostiles() {
    using modGDIPlus::FalloImagen;
    // 76 bytes: a 1 x 1 PNG, then a text chunk that claims 1.3 GB.
    QByteArray pngTexto = InicioPng(1, 1, 0, 8);
    AnadirTrozoPng(pngTexto, QByteArray("IDAT") + ZlibDeCeros(2));
    Anadir32(pngTexto, 1'300'000'000u);
    pngTexto.append("tEXtComment\0", 12);
    pngTexto.append(QByteArray(76 - pngTexto.size(), 'x'));
    // Every chunk in place, but 100 bytes of pixel data for 8192 x 4096 RGB.
    QByteArray pngCorto = InicioPng(8192, 4096, 2, 8);
    AnadirTrozoPng(pngCorto, QByteArray("IDAT") + QByteArray(100, '\0'));
    AnadirTrozoPng(pngCorto, QByteArray("IEND"));
    const QByteArray pngEntero = PngNegro(64, 64, 2);
    QImage foto(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) foto.setPixel(x, y, qRgb(x, y, (x * y) & 255));
    const QByteArray jpegReal = Escrita(foto, "jpeg");
    // A lossless frame (SOF3); a hierarchical file (DHP before the frame).
    QByteArray sinPerdidas = jpegReal;
    const qsizetype sof = sinPerdidas.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof >= 0) sinPerdidas[sof + 1] = '\xC3';
    const QByteArray jerarquica =
        jpegReal.left(2) + QByteArray::fromHex("ffde000b080100010001011100") + jpegReal.mid(2);
    const QByteArray bmp = Escrita(foto, "bmp");
    QImage lisa(40, 20, QImage::Format_RGB32);
    lisa.fill(Qt::green);
    OpcionesJpeg base;
    base.componentes = 3;
    base.bytesDatos = 200;
    OpcionesJpeg cmyk = base;
    cmyk.componentes = 4;
    OpcionesJpeg progresiva = base;
    progresiva.progresiva = true;
    OpcionesJpeg sinFin;
    sinFin.fin = false;
    // 8192 x 4096 grey, progressive, with thousands of scans that each cost the decoder a pass
    // over every block.
    const auto escaneos = [](int n) {
        OpcionesJpeg o;
        o.progresiva = true;
        o.escaneosExtra = n - 2;
        return JpegLiso(8192, 4096, o);
    };
    const QByteArray jpegPequena = JpegLiso(800, 400);
    // 1,000 comments of 4 MB once inflated, and a comment of 100 MB, before the pixels.
    const QByteArray zlib4MB = ZlibCompacto(4u << 20);
    const std::vector<QByteArray> ztxt(1000, QByteArray("zTXtComment\0\0", 13) + zlib4MB);
    // A text chunk of 100 MB (the text's zeros a hole) after IHDR.
    const QByteArray negro64 = PngNegro(64, 64);
    QByteArray pngTexto100MB = negro64.left(8 + 25);
    Anadir32(pngTexto100MB, 8 + 100'000'000);
    pngTexto100MB.append("tEXtComment\0", 12);
    Anadir32(pngTexto100MB, Crc32ConCeros("tEXtComment" + QByteArray(1, '\0'), 100'000'000));
    pngTexto100MB.append(negro64.mid(8 + 25));
    // Sides of 2^31 - 1 in 69 bytes; a BMP 2^31 - 1 wide and 2^31 high, rows from the top.
    QByteArray pngEnorme = InicioPng(0x7FFFFFFFu, 0x7FFFFFFFu, 2, 8);
    AnadirTrozoPng(pngEnorme, QByteArray("IDAT") + QByteArray(12, '\0'));
    AnadirTrozoPng(pngEnorme, QByteArray("IEND"));
    // The header, PLTE for a palette, then an IDAT chunk of n bytes (its data a hole) and IEND.
    const auto unBit = [](std::uint32_t ancho, std::uint32_t alto, int tipo, std::uint32_t n) {
        QByteArray png = InicioPng(ancho, alto, tipo, 1);
        if (tipo == 3) AnadirTrozoPng(png, QByteArray("PLTE") + QByteArray::fromHex("000000ffffff"));
        Anadir32(png, n);
        png.append("IDAT");
        Anadir32(png, 0);  // the CRC
        AnadirTrozoPng(png, QByteArray("IEND"));
        return png;
    };
    const QByteArray pngGris1 = unBit(100'000, 100'000, 0, 1'200'000);
    const QByteArray pngPaleta1 = unBit(1'000'000, 20'000, 3, 2'400'000);
    const QByteArray gifEntero = GifLiso(300, 200, qRgb(200, 30, 30));
    QByteArray gif16Filas = GifDeIndices(16384, 16, std::vector<std::uint8_t>(16384 * 16, 0));
    // The screen's height and the frame's (after 13 bytes, 768 of colour table, ',' and its
    // place) made 0x4000.
    for (const int i : {8, 13 + 768 + 7}) {
        gif16Filas[i] = 0;
        gif16Filas[i + 1] = 0x40;
    }
    OpcionesTiff unaFila, bucle, fuera;
    unaFila.filasTira = 1;
    bucle.directorios = 3;
    bucle.bucle = true;
    fuera.directorioFuera = true;
    return {
        {"png_texto_1300MB.png", pngTexto, FalloImagen::Danada},
        {"png_datos_cortos.png", pngCorto, FalloImagen::Danada},
        {"png_sin_fin.png", pngEntero.left(pngEntero.size() - 12), FalloImagen::Danada},
        {"jpeg_65500x32750.jpg", JpegLiso(65500, 32750, base), FalloImagen::Tamano},
        {"jpeg_cmyk_65500x32750.jpg", JpegLiso(65500, 32750, cmyk), FalloImagen::Tamano},
        {"jpeg_progresiva_8192x4096.jpg", JpegLiso(8192, 4096, progresiva), FalloImagen::Danada},
        {"jpeg_cortada.jpg", jpegReal.left(jpegReal.size() / 2), FalloImagen::Danada},
        {"jpeg_sin_fin.jpg", JpegLiso(800, 400, sinFin), FalloImagen::Danada},
        {"jpeg_sin_perdidas.jpg", sinPerdidas, FalloImagen::Formato},
        {"jpeg_jerarquica.jpg", jerarquica, FalloImagen::Formato},
        {"bmp_cortado.bmp", bmp.left(1000), FalloImagen::Danada},
        // Run-length codes that stop after a row, with no end of picture; a GIF cut in its LZW
        // data; a GIF that declares a frame of 16384 x 16384 and holds the codes of 16 rows.
        {"bmp_rle_cortado.bmp", Bmp(300, 300, 8, 1, {qRgb(1, 2, 3)}, QByteArray("\xFF\x00\x2D\x00\x00\x00", 6)),
         FalloImagen::Danada},
        {"gif_cortado.gif", gifEntero.left(gifEntero.size() / 2), FalloImagen::Danada},
        {"gif_16384_de_16_filas.gif", gif16Filas, FalloImagen::Danada},
        {"gif_65535.gif", GifLiso(4, 4, qRgb(0, 0, 255), QSize(65535, 65535)), FalloImagen::Tamano},
        {"tiff_60000.tif", TiffQueDiceMedir(60000, 60000), FalloImagen::Tamano},
        {"mng.jpg", Mng68Bytes(), FalloImagen::Formato},
        {"webp.jpg", Escrita(lisa, "webp"), FalloImagen::Formato},
        {"jpeg_1000_escaneos.jpg", escaneos(1000), FalloImagen::Danada},
        {"jpeg_10000_escaneos.jpg", escaneos(10000), FalloImagen::Danada},
        {"jpeg_65000_escaneos.jpg", escaneos(65000), FalloImagen::Danada},
        JpegConSegmentos("jpeg_65500_comentarios.jpg", jpegPequena, 0xFE, 65500, 4),
        JpegConSegmentos("jpeg_65500_app1.jpg", jpegPequena, 0xE1, 65500, 4),
        JpegConSegmentos("jpeg_comentarios_100MB.jpg", jpegPequena, 0xFE, 1526, 65533),
        {"png_1000_ztxt_4MB.png", PngConTrozos(64, 64, ztxt), FalloImagen::Danada},
        {"png_texto_100MB.png", pngTexto100MB, FalloImagen::Danada, {{8 + 25 + 8 + 8, 100'000'000}}},
        {"png_2147483647.png", pngEnorme, FalloImagen::Tamano},
        // Far more pixels than any real picture, in a file that holds them all: zero rows,
        // 1.2 and 2.4 MB of compressed data (written as holes: nothing reads them).
        {"png_gris1_100000x100000.png", pngGris1, FalloImagen::Tamano, {{pngGris1.size() - 16, 1'200'000}}},
        {"png_paleta1_1000000x20000.png", pngPaleta1, FalloImagen::Tamano, {{pngPaleta1.size() - 16, 2'400'000}}},
        // A strip for each row, 8 and 32 MB of offsets to the same bytes; directories without
        // end, or past the end of the file.
        {"tiff_64x1000000_tiras.tif", TiffGris(64, 1'000'000, unaFila), FalloImagen::Danada},
        {"tiff_16x4000000_tiras.tif", TiffGris(16, 4'000'000, unaFila), FalloImagen::Danada},
        {"tiff_bucle.tif", TiffGris(8, 8, bucle), FalloImagen::Danada},
        {"tiff_directorio_fuera.tif", TiffGris(8, 8, fuera), FalloImagen::Danada},
        // A BigTIFF whose first directory is at 2^64 - 1: no sum of places may pass 2^63.
        {"bigtiff_directorio_2_64.tif", QByteArray::fromHex("49492b0008000000ffffffffffffffff0000000001010400"),
         FalloImagen::Danada},
        {"bmp_2147483648_desde_arriba.bmp", Bmp(0x7FFFFFFF, INT32_MIN, 32, 0, {}, QByteArray(146, '\0')), FalloImagen::Danada},
        // Run-length codes (never measured) and TIFF tags for sides of 2^31 - 1: the budget's
        // arithmetic, not the structure, refuses them.
        {"bmp_rle_2147483647.bmp", Bmp(0x7FFFFFFF, 0x7FFFFFFF, 8, 1, {qRgb(0, 0, 0)}, QByteArray("\0\1", 2)),
         FalloImagen::Tamano},
        {"tiff_2147483647.tif", TiffQueDiceMedir(0x7FFFFFFFu, 0x7FFFFFFFu), FalloImagen::Tamano},
    };
}

}  // namespace apoyo_imagenes
