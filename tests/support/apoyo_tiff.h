// TIFF files of any kind made here with libtiff, from their samples, and the edits that damage
// them as a cut or patched file is damaged.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFloat16>
#include <QString>
#include <QTemporaryDir>

#include <tiffio.h>

#include <cstdint>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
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
    std::uint16_t planos = PLANARCONFIG_CONTIG;  // PLANARCONFIG_SEPARATE: a plane for each sample
    // Arrays of rational numbers, by tag: WhitePoint (2), PrimaryChromaticities (6),
    // YCbCrCoefficients (3), ReferenceBlackWhite (6).
    std::vector<std::pair<std::uint32_t, std::vector<float>>> racionales;
    std::vector<std::uint16_t> submuestreo;   // YCbCrSubsampling, across and down (empty: no tag)
    std::vector<std::uint16_t> transferencia;  // TransferFunction: 2^bits entries, for each colour
};

// A kind of TIFF: photometric interpretation, bits and samples a pixel, extra samples,
// compression, tiles of a side (0: strips of 5 rows), planes.
inline ClaseTiff Clase(std::uint16_t fotometrica, std::uint16_t bits, std::uint16_t muestras,
                       std::vector<std::uint16_t> extras = {}, std::uint16_t compresion = COMPRESSION_NONE,
                       std::uint32_t mosaico = 0, std::uint16_t planos = PLANARCONFIG_CONTIG) {
    ClaseTiff c;
    c.fotometrica = fotometrica;
    c.bits = bits;
    c.muestras = muestras;
    c.extras = std::move(extras);
    c.compresion = compresion;
    c.filasTira = 5;
    c.anchoMosaico = c.altoMosaico = mosaico;
    c.planos = planos;
    return c;
}

// The kind c with samples of floating point.
inline ClaseTiff Flotante(ClaseTiff c) {
    c.formatoMuestra = SAMPLEFORMAT_IEEEFP;
    return c;
}

// The bytes of a row of ancho pixels of the kind c, from its samples (packed from the high bits
// down below 8 bits; 16 and 32 bits in the machine's order, as libtiff takes them); porPixel
// samples a pixel (c.muestras; 1 for a row of one plane).
inline std::vector<unsigned char> FilaDe(const ClaseTiff& c, const std::uint32_t* muestras, std::uint32_t ancho,
                                         std::uint32_t porPixel) {
    std::vector<unsigned char> fila;
    const std::uint32_t n = ancho * porPixel;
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
// pixel) row by row from fila(y, muestras); with separate planes, each sample's plane after the
// one before (the rows asked for again for each). False when libtiff refuses to write it.
template <typename Filas>
bool EscribirTiffPorFilas(const QString& ruta, const ClaseTiff& c, std::uint32_t ancho, std::uint32_t alto, Filas fila) {
    TIFF* t = TIFFOpen(QFile::encodeName(ruta).constData(), "w");
    if (t == nullptr) return false;
    bool ok = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, ancho) && TIFFSetField(t, TIFFTAG_IMAGELENGTH, alto) &&
              TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, c.bits) && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, c.muestras) &&
              TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.fotometrica) && TIFFSetField(t, TIFFTAG_COMPRESSION, c.compresion) &&
              TIFFSetField(t, TIFFTAG_PLANARCONFIG, c.planos) &&
              TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, c.formatoMuestra);
    if (!c.extras.empty())
        ok = ok && TIFFSetField(t, TIFFTAG_EXTRASAMPLES, static_cast<std::uint16_t>(c.extras.size()), c.extras.data());
    if (!c.paleta.empty()) {
        const std::size_t n = c.paleta.size() / 3;
        std::vector<std::uint16_t> p = c.paleta;
        ok = ok && TIFFSetField(t, TIFFTAG_COLORMAP, p.data(), p.data() + n, p.data() + 2 * n);
    }
    for (const auto& [etiqueta, valores] : c.racionales) {
        std::vector<float> v = valores;
        ok = ok && TIFFSetField(t, etiqueta, v.data());
    }
    if (c.submuestreo.size() == 2) ok = ok && TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, c.submuestreo[0], c.submuestreo[1]);
    if (!c.transferencia.empty()) {
        std::vector<std::uint16_t> f = c.transferencia;
        ok = ok && TIFFSetField(t, TIFFTAG_TRANSFERFUNCTION, f.data(), f.data(), f.data());
    }
    // YCbCr in JPEG from RGB samples, as tiffcp -c jpeg writes it: libjpeg converts them.
    if (c.compresion == COMPRESSION_JPEG && c.fotometrica == PHOTOMETRIC_YCBCR)
        ok = ok && TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    const bool mosaico = c.anchoMosaico > 0;
    if (mosaico)
        ok = ok && TIFFSetField(t, TIFFTAG_TILEWIDTH, c.anchoMosaico) && TIFFSetField(t, TIFFTAG_TILELENGTH, c.altoMosaico);
    else
        ok = ok && TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, c.filasTira > 0 ? c.filasTira : TIFFDefaultStripSize(t, 0));
    const bool separadas = c.planos == PLANARCONFIG_SEPARATE;
    const std::uint32_t porPixel = separadas ? 1 : c.muestras;
    std::vector<std::uint32_t> muestras(std::size_t{ancho} * c.muestras), plano(ancho);
    // Row y of plane s (every sample of a pixel when they are contiguous).
    const auto bytesDe = [&](std::uint32_t y, std::uint16_t s) {
        fila(y, muestras);
        if (!separadas) return FilaDe(c, muestras.data(), ancho, porPixel);
        for (std::uint32_t x = 0; x < ancho; ++x) plano[x] = muestras[std::size_t{x} * c.muestras + s];
        return FilaDe(c, plano.data(), ancho, 1);
    };
    const std::uint16_t planos = separadas ? c.muestras : 1;
    if (ok && !mosaico) {
        for (std::uint16_t s = 0; s < planos; ++s)
            for (std::uint32_t y = 0; ok && y < alto; ++y) ok = TIFFWriteScanline(t, bytesDe(y, s).data(), y, s) == 1;
    } else if (ok) {
        const std::size_t bytesFila = static_cast<std::size_t>(TIFFTileRowSize(t));
        const std::size_t bitsPixel = std::size_t{c.bits} * porPixel;
        std::vector<unsigned char> mosaicoBytes(static_cast<std::size_t>(TIFFTileSize(t)));
        for (std::uint16_t s = 0; s < planos; ++s) {
            for (std::uint32_t y = 0; ok && y < alto; y += c.altoMosaico) {
                std::vector<std::vector<unsigned char>> filas;
                for (std::uint32_t k = 0; k < c.altoMosaico && y + k < alto; ++k) filas.push_back(bytesDe(y + k, s));
                for (std::uint32_t x = 0; ok && x < ancho; x += c.anchoMosaico) {
                    std::fill(mosaicoBytes.begin(), mosaicoBytes.end(), 0);
                    const std::size_t inicio = x * bitsPixel / 8;
                    for (std::size_t k = 0; k < filas.size(); ++k)
                        std::memcpy(mosaicoBytes.data() + bytesFila * k, filas[k].data() + inicio,
                                    std::min(bytesFila, filas[k].size() - inicio));
                    ok = TIFFWriteTile(t, mosaicoBytes.data(), x, y, 0, s) >= 0;
                }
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
// The same, the tag made a LONG (a SHORT holds no value past 65535).
inline bool CambiarValorLargoTiff(QByteArray& t, std::uint16_t etiqueta, std::uint32_t valor) {
    const qsizetype e = EntradaTiff(t, etiqueta);
    if (e < 0) return false;
    t[e + 2] = 4;
    t[e + 3] = 0;
    for (int k = 0; k < 4; ++k) t[e + 8 + k] = static_cast<char>(valor >> (8 * k));
    return true;
}

// Sets the type of a tag of the first directory (its count and values as they are).
inline bool CambiarTipoTiff(QByteArray& t, std::uint16_t etiqueta, std::uint16_t tipo) {
    const qsizetype e = EntradaTiff(t, etiqueta);
    if (e < 0) return false;
    t[e + 2] = static_cast<char>(tipo);
    t[e + 3] = static_cast<char>(tipo >> 8);
    return true;
}

// The values of a tag of the first directory that lie outside its entry (an array) copied to
// the end of the file and pointed at there, so that cutting the file's last bytes cuts them.
// False where the file has no such tag or its values lie in the entry.
inline bool ArrayAlFinalTiff(QByteArray& t, std::uint16_t etiqueta) {
    static constexpr int BYTES_TIPO[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    const qsizetype e = EntradaTiff(t, etiqueta);
    if (e < 0) return false;
    std::uint16_t tipo = 0;
    std::uint32_t cuenta = 0, lugar = 0;
    std::memcpy(&tipo, t.constData() + e + 2, 2);
    std::memcpy(&cuenta, t.constData() + e + 4, 4);
    std::memcpy(&lugar, t.constData() + e + 8, 4);
    if (tipo == 0 || tipo >= std::size(BYTES_TIPO)) return false;
    const qsizetype bytes = static_cast<qsizetype>(cuenta) * BYTES_TIPO[tipo];
    if (bytes <= 4 || lugar + bytes > t.size()) return false;
    const QByteArray valores = t.mid(lugar, bytes);
    if (t.size() % 2 != 0) t.append('\0');
    const auto final = static_cast<std::uint32_t>(t.size());
    std::memcpy(t.data() + e + 8, &final, 4);
    t.append(valores);
    return true;
}

// The values of a SHORT or LONG array field of the first directory of a classic little-endian
// TIFF (strip offsets, byte counts...), and the place of each in the bytes; empty where the file
// has no such tag.
struct ArrayTiff {
    std::vector<std::uint32_t> valores;
    std::vector<qsizetype> lugares;
    int bytes = 4;  // of a value
};
inline ArrayTiff LeerArrayTiff(const QByteArray& t, std::uint16_t etiqueta) {
    ArrayTiff a;
    const qsizetype e = EntradaTiff(t, etiqueta);
    if (e < 0) return a;
    const auto le = [&t](qsizetype i, int n) {
        std::uint32_t v = 0;
        for (int k = n - 1; k >= 0; --k) v = v << 8 | static_cast<std::uint8_t>(t[i + k]);
        return v;
    };
    a.bytes = le(e + 2, 2) == 3 ? 2 : 4;
    const std::uint32_t n = le(e + 4, 4);
    const qsizetype inicio = static_cast<qsizetype>(n) * a.bytes <= 4 ? e + 8 : static_cast<qsizetype>(le(e + 8, 4));
    for (std::uint32_t i = 0; i < n; ++i) {
        a.lugares.push_back(inicio + static_cast<qsizetype>(i) * a.bytes);
        a.valores.push_back(le(a.lugares.back(), a.bytes));
    }
    return a;
}

// The compressed bytes of strip or tile i of a classic little-endian TIFF.
inline QByteArray TrozoTiff(const QByteArray& t, std::size_t i) {
    const bool mosaicos = EntradaTiff(t, TIFFTAG_TILEOFFSETS) >= 0;
    const ArrayTiff posiciones = LeerArrayTiff(t, mosaicos ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS);
    const ArrayTiff cuentas = LeerArrayTiff(t, mosaicos ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS);
    return t.mid(posiciones.valores.at(i), cuentas.valores.at(i));
}

// Strip or tile i of a classic little-endian TIFF made nuevos, put at the end of the file (its
// offset and byte count changed; a byte count that a SHORT does not hold is not written).
inline bool CambiarTrozoTiff(QByteArray& t, std::size_t i, const QByteArray& nuevos) {
    const bool mosaicos = EntradaTiff(t, TIFFTAG_TILEOFFSETS) >= 0;
    const ArrayTiff posiciones = LeerArrayTiff(t, mosaicos ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS);
    const ArrayTiff cuentas = LeerArrayTiff(t, mosaicos ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS);
    if (i >= posiciones.valores.size() || i >= cuentas.valores.size()) return false;
    const auto poner = [&t](const ArrayTiff& a, std::size_t k, std::uint32_t v) {
        if (a.bytes == 2 && v > 0xFFFF) return false;
        for (int b = 0; b < a.bytes; ++b) t[a.lugares[k] + b] = static_cast<char>(v >> (8 * b));
        return true;
    };
    const auto final = static_cast<std::uint32_t>(t.size());
    t.append(nuevos);
    return poner(posiciones, i, final) && poner(cuentas, i, static_cast<std::uint32_t>(nuevos.size()));
}

// The RGBA bytes a picture of the kind c shows, from the samples it was written from (c.muestras a
// pixel, row after row): grey of 1 to 16 bits spread over 0 to 255 (white 0 turned over), a
// palette's entries (their top 8 bits), RGB of 8 or 16 bits, and floats of 0 to 1, each level
// rounded to nearest; the first extra sample the alpha, unassociated, where RGB has a fourth
// sample or grey a second. 16-bit samples should be multiples of 257 where a level must be
// exact whatever way it is rounded.
inline std::vector<std::uint8_t> RgbaDeMuestras(const ClaseTiff& c, const std::vector<std::uint32_t>& muestras) {
    const bool gris = c.fotometrica != PHOTOMETRIC_RGB;
    const std::size_t color = gris ? 1 : 3;
    const bool alfa = c.muestras > color;
    const double maximo = c.bits >= 16 ? 65535.0 : (1u << c.bits) - 1.0;
    const auto nivel = [&c, maximo](std::uint32_t v) {
        double x = v / maximo;
        if (c.formatoMuestra == SAMPLEFORMAT_IEEEFP) {
            float f = 0;
            if (c.bits == 16) {
                f = static_cast<float>(std::bit_cast<qfloat16>(static_cast<std::uint16_t>(v)));
            } else {
                std::memcpy(&f, &v, 4);
            }
            x = std::clamp(static_cast<double>(f), 0.0, 1.0);
        }
        return static_cast<std::uint8_t>(std::lround(x * 255.0));
    };
    std::vector<std::uint8_t> rgba;
    for (std::size_t i = 0; i + c.muestras <= muestras.size(); i += c.muestras) {
        std::uint8_t p[4] = {0, 0, 0, 255};
        if (c.fotometrica == PHOTOMETRIC_PALETTE) {
            const std::size_t n = c.paleta.size() / 3;
            for (std::size_t k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(c.paleta[k * n + muestras[i]] >> 8);
        } else {
            for (std::size_t k = 0; k < 3; ++k) p[k] = nivel(muestras[i + (gris ? 0 : k)]);
            if (c.fotometrica == PHOTOMETRIC_MINISWHITE) p[0] = p[1] = p[2] = static_cast<std::uint8_t>(255 - p[0]);
        }
        if (alfa) p[3] = nivel(muestras[i + color]);
        rgba.insert(rgba.end(), p, p + 4);
    }
    return rgba;
}

}  // namespace apoyo_tiff
