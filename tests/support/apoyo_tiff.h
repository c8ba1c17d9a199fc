// TIFF files of any kind made here with libtiff, from their samples, and the edits that damage
// them as a cut or patched file is damaged.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <tiffio.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

namespace apoyo_tiff {

// How a TIFF is laid out: its kind, its compression, strips or tiles.
struct ClaseTiff {
    std::uint16_t fotometrica = PHOTOMETRIC_RGB;
    std::uint16_t bits = 8;
    std::uint16_t muestras = 3;
    std::vector<std::uint16_t> extras;        // ExtraSamples (empty: no tag)
    std::uint16_t compresion = COMPRESSION_NONE;
    std::uint16_t formatoMuestra = SAMPLEFORMAT_UINT;
    std::uint32_t filasTira = 0;              // rows a strip (0: libtiff's choice, 8 KB strips)
    std::uint32_t anchoMosaico = 0, altoMosaico = 0;  // tiles instead of strips
    std::vector<std::uint16_t> paleta;        // red, green and blue entries, 2^bits each
};

// The bytes of a row of ancho pixels of the kind c, from its samples (packed from the high bits
// down below 8 bits; 16 and 32 bits in the machine's order, as libtiff takes them).
inline std::vector<unsigned char> FilaDe(const ClaseTiff& c, const std::uint32_t* muestras, std::uint32_t ancho) {
    std::vector<unsigned char> fila;
    const std::uint32_t n = ancho * c.muestras;
    if (c.bits < 8) {
        fila.assign((std::size_t{n} * c.bits + 7) / 8, 0);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::size_t bit = std::size_t{i} * c.bits;
            fila[bit / 8] |= static_cast<unsigned char>(muestras[i] << (8 - c.bits - bit % 8));
        }
        return fila;
    }
    fila.resize(std::size_t{n} * c.bits / 8);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (c.bits == 8) fila[i] = static_cast<unsigned char>(muestras[i]);
        if (c.bits == 16) {
            const auto v = static_cast<std::uint16_t>(muestras[i]);
            std::memcpy(&fila[i * 2], &v, 2);
        }
        if (c.bits == 32) std::memcpy(&fila[i * 4], &muestras[i], 4);
    }
    return fila;
}

// A TIFF of ancho x alto of the kind c, written by libtiff to ruta, its samples (c.muestras a
// pixel) row by row from fila(y, muestras). False when libtiff refuses to write it.
template <typename Filas>
bool EscribirTiffPorFilas(const QString& ruta, const ClaseTiff& c, std::uint32_t ancho, std::uint32_t alto, Filas fila) {
    TIFF* t = TIFFOpen(QFile::encodeName(ruta).constData(), "w");
    if (t == nullptr) return false;
    bool ok = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, ancho) && TIFFSetField(t, TIFFTAG_IMAGELENGTH, alto) &&
              TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, c.bits) && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, c.muestras) &&
              TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.fotometrica) && TIFFSetField(t, TIFFTAG_COMPRESSION, c.compresion) &&
              TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, c.formatoMuestra);
    if (!c.extras.empty())
        ok = ok && TIFFSetField(t, TIFFTAG_EXTRASAMPLES, static_cast<std::uint16_t>(c.extras.size()), c.extras.data());
    if (!c.paleta.empty()) {
        const std::size_t n = c.paleta.size() / 3;
        std::vector<std::uint16_t> p = c.paleta;
        ok = ok && TIFFSetField(t, TIFFTAG_COLORMAP, p.data(), p.data() + n, p.data() + 2 * n);
    }
    const bool mosaico = c.anchoMosaico > 0;
    if (mosaico)
        ok = ok && TIFFSetField(t, TIFFTAG_TILEWIDTH, c.anchoMosaico) && TIFFSetField(t, TIFFTAG_TILELENGTH, c.altoMosaico);
    else
        ok = ok && TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, c.filasTira > 0 ? c.filasTira : TIFFDefaultStripSize(t, 0));
    std::vector<std::uint32_t> muestras(std::size_t{ancho} * c.muestras);
    const auto bytesDe = [&](std::uint32_t y) {
        fila(y, muestras);
        return FilaDe(c, muestras.data(), ancho);
    };
    if (ok && !mosaico) {
        for (std::uint32_t y = 0; ok && y < alto; ++y) ok = TIFFWriteScanline(t, bytesDe(y).data(), y, 0) == 1;
    } else if (ok) {
        const std::size_t bytesFila = static_cast<std::size_t>(TIFFTileRowSize(t));
        const std::size_t bitsPixel = std::size_t{c.bits} * c.muestras;
        std::vector<unsigned char> mosaicoBytes(static_cast<std::size_t>(TIFFTileSize(t)));
        for (std::uint32_t y = 0; ok && y < alto; y += c.altoMosaico) {
            std::vector<std::vector<unsigned char>> filas;
            for (std::uint32_t k = 0; k < c.altoMosaico && y + k < alto; ++k) filas.push_back(bytesDe(y + k));
            for (std::uint32_t x = 0; ok && x < ancho; x += c.anchoMosaico) {
                std::fill(mosaicoBytes.begin(), mosaicoBytes.end(), 0);
                const std::size_t inicio = x * bitsPixel / 8;
                for (std::size_t k = 0; k < filas.size(); ++k)
                    std::memcpy(mosaicoBytes.data() + bytesFila * k, filas[k].data() + inicio,
                                std::min(bytesFila, filas[k].size() - inicio));
                ok = TIFFWriteTile(t, mosaicoBytes.data(), x, y, 0, 0) >= 0;
            }
        }
    }
    TIFFClose(t);
    return ok;
}

// The same from all its samples, row after row.
inline bool EscribirTiff(const QString& ruta, const ClaseTiff& c, std::uint32_t ancho, std::uint32_t alto,
                         const std::vector<std::uint32_t>& muestras) {
    const std::size_t porFila = std::size_t{ancho} * c.muestras;
    return EscribirTiffPorFilas(ruta, c, ancho, alto, [&](std::uint32_t y, std::vector<std::uint32_t>& fila) {
        std::copy(muestras.begin() + static_cast<std::ptrdiff_t>(y * porFila),
                  muestras.begin() + static_cast<std::ptrdiff_t>((y + 1) * porFila), fila.begin());
    });
}

// The same, as bytes (written through a file of its own).
inline QByteArray BytesTiff(const ClaseTiff& c, std::uint32_t ancho, std::uint32_t alto,
                            const std::vector<std::uint32_t>& muestras) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("t.tif"));
    if (!EscribirTiff(ruta, c, ancho, alto, muestras)) return {};
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The entry of a tag in the first directory of a classic little-endian TIFF (its place in the
// bytes), or -1.
inline qsizetype EntradaTiff(const QByteArray& t, std::uint16_t etiqueta) {
    const auto le = [&t](qsizetype i, int n) {
        std::uint32_t v = 0;
        for (int k = n - 1; k >= 0; --k) v = v << 8 | static_cast<std::uint8_t>(t[i + k]);
        return v;
    };
    if (t.size() < 8 || !t.startsWith("II*")) return -1;
    const qsizetype ifd = le(4, 4);
    for (std::uint32_t i = 0, n = le(ifd, 2); i < n; ++i)
        if (le(ifd + 2 + 12 * i, 2) == etiqueta) return ifd + 2 + 12 * i;
    return -1;
}

// Sets the count, or the value (of a SHORT or LONG held in the entry), of a tag of the first
// directory; false where the file has no such tag.
inline bool CambiarCuentaTiff(QByteArray& t, std::uint16_t etiqueta, std::uint32_t cuenta) {
    const qsizetype e = EntradaTiff(t, etiqueta);
    if (e < 0) return false;
    for (int k = 0; k < 4; ++k) t[e + 4 + k] = static_cast<char>(cuenta >> (8 * k));
    return true;
}
inline bool CambiarValorTiff(QByteArray& t, std::uint16_t etiqueta, std::uint32_t valor) {
    const qsizetype e = EntradaTiff(t, etiqueta);
    if (e < 0) return false;
    const bool corto = static_cast<std::uint8_t>(t[e + 2]) == 3;
    for (int k = 0; k < (corto ? 2 : 4); ++k) t[e + 8 + k] = static_cast<char>(valor >> (8 * k));
    return true;
}

}  // namespace apoyo_tiff
