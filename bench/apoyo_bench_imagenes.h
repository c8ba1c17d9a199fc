// Pictures the benchmarks hand the program as files or download bodies.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace apoyo_bench {

// The bytes of img encoded as a PNG file.
inline QByteArray PngDe(const QImage& img) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

}  // namespace apoyo_bench
