#include "services/BmpRle.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

// The pixel codes, read forwards through a buffer, so that a byte costs no call to the device.
class Codigos {
public:
    explicit Codigos(QIODevice& d) : d_(d) {}

    bool Byte(std::uint8_t& b) {
        if (i_ >= buf_.size()) {
            buf_ = d_.read(64 * 1024);
            i_ = 0;
            if (buf_.isEmpty()) return false;
        }
        b = static_cast<std::uint8_t>(buf_[i_++]);
        return true;
    }

private:
    QIODevice& d_;
    QByteArray buf_;
    qsizetype i_ = 0;
};

using ColorRgba = std::array<std::uint8_t, 4>;

std::array<ColorRgba, 256> LeerPaleta(QIODevice& d, const CabeceraImagen::InfoBmp& info) {
    std::array<ColorRgba, 256> paleta;
    paleta.fill({0, 0, 0, 255});
    if (info.Colores <= 0 || !d.seek(info.InicioPaleta)) return paleta;
    const QByteArray bytes = d.read(std::int64_t{std::min(info.Colores, 256)} * info.BytesColor);
    for (qsizetype i = 0; i + info.BytesColor <= bytes.size(); i += info.BytesColor) {
        const auto u = [&bytes](qsizetype k) { return static_cast<std::uint8_t>(bytes[k]); };
        paleta[static_cast<std::size_t>(i / info.BytesColor)] = {u(i + 2), u(i + 1), u(i), 255};  // stored B, G, R
    }
    return paleta;
}

}  // namespace

QImage DecodificarBmpRle(QIODevice& d, const CabeceraImagen::InfoBmp& info) {
    const std::int64_t ancho = info.Tamano.width(), alto = info.Tamano.height();
    QImage imagen(info.Tamano, QImage::Format_RGBA8888);
    if (imagen.isNull()) return {};
    imagen.fill(0);  // every pixel transparent black until a code sets it
    const std::array<ColorRgba, 256> paleta = LeerPaleta(d, info);
    if (!d.seek(info.InicioPixeles)) return imagen;
    const bool cuatro = info.Compresion == 2;
    Codigos c(d);
    std::int64_t x = 0, y = 0;  // y counts rows in the file's order: from the bottom, unless DesdeArriba
    const auto poner = [&](std::uint8_t indice) {
        if (x < ancho && y < alto) {
            const std::int64_t fila = info.DesdeArriba ? y : alto - 1 - y;
            std::memcpy(imagen.scanLine(static_cast<int>(fila)) + x * 4, paleta[indice].data(), 4);
        }
        ++x;
    };
    std::uint8_t a = 0, b = 0;
    while (y < alto && c.Byte(a) && c.Byte(b)) {
        if (a > 0) {  // a run of a pixels: one index, or two alternating in RLE4
            const int n = static_cast<int>(std::min<std::int64_t>(a, std::max<std::int64_t>(ancho - x, 0)));
            for (int i = 0; i < n; ++i) poner(cuatro ? (i % 2 == 0 ? b >> 4 : b & 15) : b);
            x += a - n;
            continue;
        }
        if (b == 0) {  // end of line
            x = 0;
            ++y;
        } else if (b == 1) {  // end of picture
            break;
        } else if (b == 2) {  // a jump right and up
            std::uint8_t dx = 0, dy = 0;
            if (!c.Byte(dx) || !c.Byte(dy)) break;
            x += dx;
            y += dy;
        } else {  // b indices of their own, in whole 16-bit words
            const int bytes = cuatro ? (b + 1) / 2 : b;
            std::uint8_t v = 0;
            for (int i = 0, pixel = 0; i < bytes + bytes % 2; ++i) {
                if (!c.Byte(v)) return imagen;
                if (i >= bytes) break;
                if (!cuatro) {
                    poner(v);
                    continue;
                }
                poner(v >> 4);
                if (++pixel < b) poner(v & 15);
                ++pixel;
            }
        }
    }
    return imagen;
}
