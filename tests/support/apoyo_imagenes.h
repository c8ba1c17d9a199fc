// Image files that cost a decoder far more than their size: made here from bytes, so that the
// tests show what the image services do with them.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <cstdint>

namespace apoyo_imagenes {

// 68 bytes of MNG (its own signature, then an IHDR of 67012256 x 1 pixels).
inline QByteArray Mng68Bytes() {
    return QByteArray::fromHex(
        "8a4d4e470d0a1a0a0000000d4948445203ff86a0000000010802000000d21c81820000000b49444154789c6360800100000a00017f"
        "80745e0000000049454e44ae426082");
}

inline std::uint32_t Crc32(const QByteArray& datos) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : datos) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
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

inline QByteArray InicioPng(std::uint32_t ancho, std::uint32_t alto, int tipo, int profundidad) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr("IHDR");
    Anadir32(ihdr, ancho);
    Anadir32(ihdr, alto);
    ihdr.append(static_cast<char>(profundidad)).append(static_cast<char>(tipo)).append('\0').append('\0').append('\0');
    AnadirTrozoPng(png, ihdr);
    return png;
}

// A black PNG of ancho x alto that decodes: grey (tipo 0) or RGB (tipo 2), profundidad bits a sample.
inline QByteArray PngNegro(std::uint32_t ancho, std::uint32_t alto, int tipo = 0, int profundidad = 8) {
    QByteArray png = InicioPng(ancho, alto, tipo, profundidad);
    const std::uint64_t muestras = tipo == 2 ? 3 : 1;
    const std::uint64_t fila = 1 + (ancho * muestras * static_cast<std::uint64_t>(profundidad) + 7) / 8;
    AnadirTrozoPng(png, QByteArray("IDAT") + ZlibDeCeros(fila * alto));
    AnadirTrozoPng(png, QByteArray("IEND"));
    return png;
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

}  // namespace apoyo_imagenes
