#include "services/BmpRle.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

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

// The row the codes are painting and the rows before it: a row is handed over once the codes
// leave it, rows no code set as a count of empty ones.
class Filas {
public:
    Filas(std::vector<std::uint8_t>& fila, std::int64_t alto, FilasBmpRle& destino)
        : fila_(fila), alto_(alto), destino_(destino) {}

    std::int64_t y() const { return y_; }

    void Poner(std::int64_t x, const ColorRgba& c) {
        std::memcpy(fila_.data() + x * 4, c.data(), 4);
        puesta_ = true;
    }

    // The codes move n rows on (an end of line, a jump, the end of the picture).
    void Avanzar(std::int64_t n) {
        n = std::min(n, alto_ - y_);
        if (n <= 0) return;
        if (puesta_) {
            Soltar();
            destino_.Fila(fila_.data());
            std::fill(fila_.begin(), fila_.end(), std::uint8_t{0});
            puesta_ = false;
            --n;
            ++y_;
        }
        vacias_ += n;
        y_ += n;
    }

    // Every row left, handed over.
    void Terminar() {
        Avanzar(alto_ - y_);
        Soltar();
    }

private:
    void Soltar() {
        if (vacias_ > 0) destino_.Vacias(vacias_);
        vacias_ = 0;
    }

    std::vector<std::uint8_t>& fila_;
    std::int64_t alto_, y_ = 0, vacias_ = 0;
    bool puesta_ = false;
    FilasBmpRle& destino_;
};

}  // namespace

bool DecodificarBmpRle(QIODevice& d, const CabeceraImagen::InfoBmp& info, FilasBmpRle& filas) {
    const std::int64_t ancho = info.Tamano.width(), alto = info.Tamano.height();
    std::vector<std::uint8_t> fila;
    try {
        fila.assign(static_cast<std::size_t>(ancho) * 4, 0);  // every pixel transparent black until a code sets it
    } catch (const std::bad_alloc&) {
        return false;
    }
    const std::array<ColorRgba, 256> paleta = LeerPaleta(d, info);
    Filas f(fila, alto, filas);
    if (!d.seek(info.InicioPixeles)) {
        f.Terminar();
        return true;
    }
    const bool cuatro = info.Compresion == 2;
    Codigos c(d);
    std::int64_t x = 0;
    const auto poner = [&](std::uint8_t indice) {
        if (x < ancho) f.Poner(x, paleta[indice]);
        ++x;
    };
    std::uint8_t a = 0, b = 0;
    while (f.y() < alto && c.Byte(a) && c.Byte(b)) {
        if (a > 0) {  // a run of a pixels: one index, or two alternating in RLE4
            const int n = static_cast<int>(std::min<std::int64_t>(a, std::max<std::int64_t>(ancho - x, 0)));
            for (int i = 0; i < n; ++i) poner(cuatro ? (i % 2 == 0 ? b >> 4 : b & 15) : b);
            x += a - n;
            continue;
        }
        if (b == 0) {  // end of line
            x = 0;
            f.Avanzar(1);
        } else if (b == 1) {  // end of picture
            break;
        } else if (b == 2) {  // a jump right and up
            std::uint8_t dx = 0, dy = 0;
            if (!c.Byte(dx) || !c.Byte(dy)) break;
            x += dx;
            f.Avanzar(dy);
        } else {  // b indices of their own, in whole 16-bit words
            const int bytes = cuatro ? (b + 1) / 2 : b;
            std::uint8_t v = 0;
            bool leidos = true;
            for (int i = 0, pixel = 0; i < bytes + bytes % 2; ++i) {
                if (!c.Byte(v)) {
                    leidos = false;
                    break;
                }
                if (i >= bytes) break;
                if (!cuatro) {
                    poner(v);
                    continue;
                }
                poner(v >> 4);
                if (++pixel < b) poner(v & 15);
                ++pixel;
            }
            if (!leidos) break;
        }
    }
    f.Terminar();
    return true;
}
