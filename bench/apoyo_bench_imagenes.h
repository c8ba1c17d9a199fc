// Pictures the benchmarks hand the program as files or download bodies.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace apoyo_bench {

// The bytes of img encoded as a PNG file.
inline QByteArray PngDe(const QImage& img) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// A PNG chunk: its length, type and data (tipoYDatos), and its CRC.
inline void AnadirTrozoPng(QByteArray& png, const QByteArray& tipoYDatos) {
    const auto anadir32 = [&png](std::uint32_t v) {
        for (const int d : {24, 16, 8, 0}) png.append(static_cast<char>(v >> d));
    };
    anadir32(static_cast<std::uint32_t>(tipoYDatos.size() - 4));
    png.append(tipoYDatos);
    anadir32(static_cast<std::uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(tipoYDatos.constData()), static_cast<z_size_t>(tipoYDatos.size()))));
}

// img as an 8-bit RGB PNG whose zlib stream goes on after the last row with zeros, at deflate's
// best ratio (about 1000 : 1), until the file is close to bytesMaximos: what a hostile server
// can put in a tile body of 512 KiB (some 500 MB of zeros). Empty if zlib fails.
inline QByteArray PngConColaDeCeros(const QImage& img, std::int64_t bytesMaximos) {
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    QByteArray filas;
    for (int y = 0; y < rgb.height(); ++y)
        filas.append('\0').append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) return {};
    QByteArray idat("IDAT");
    std::vector<unsigned char> salida(1 << 16);
    const auto comprimir = [&](const char* datos, std::size_t n, int modo) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(datos));
        z.avail_in = static_cast<uInt>(n);
        int r = Z_OK;
        do {
            z.next_out = salida.data();
            z.avail_out = static_cast<uInt>(salida.size());
            r = deflate(&z, modo);
            idat.append(reinterpret_cast<const char*>(salida.data()), static_cast<qsizetype>(salida.size() - z.avail_out));
        } while (z.avail_out == 0 || (modo == Z_FINISH && r == Z_OK));
        return r;
    };
    comprimir(filas.constData(), static_cast<std::size_t>(filas.size()), Z_NO_FLUSH);
    // deflate holds back a few kilobytes of what it has taken in: stop well before the limit.
    const QByteArray ceros(1 << 20, '\0');
    while (idat.size() + 4 * 1024 < bytesMaximos) comprimir(ceros.constData(), static_cast<std::size_t>(ceros.size()), Z_NO_FLUSH);
    const int fin = comprimir(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    if (fin != Z_STREAM_END) return {};
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr("IHDR");
    for (const std::uint32_t v : {static_cast<std::uint32_t>(rgb.width()), static_cast<std::uint32_t>(rgb.height())})
        for (const int d : {24, 16, 8, 0}) ihdr.append(static_cast<char>(v >> d));
    ihdr.append(QByteArray("\x08\x02\x00\x00\x00", 5));  // 8 bits, RGB, deflate, no filter choice, not interlaced
    AnadirTrozoPng(png, ihdr);
    AnadirTrozoPng(png, idat);
    AnadirTrozoPng(png, QByteArray("IEND"));
    return png;
}

}  // namespace apoyo_bench
