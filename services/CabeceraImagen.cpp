#include "services/CabeceraImagen.h"

#include <QByteArray>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

namespace CabeceraImagen {

namespace {

// Deflate's best case: a copy of 258 bytes in two bits (one-bit length and distance codes).
constexpr std::int64_t RAZON_MAXIMA_DEFLATE = 1032;
// What a stream's first literals and block headers may add beyond that ratio.
constexpr std::int64_t HOLGURA_DEFLATE = 4096;  // bytes

// Reads a device forwards through a buffer of its own, so that walking thousands of small
// chunks or markers costs no more than reading the file once.
class Lector {
public:
    explicit Lector(QIODevice& d) : d_(d), total_(d.size()) { d_.seek(0); }

    qint64 Posicion() const { return base_ + i_; }
    qint64 Restantes() const { return total_ - Posicion(); }

    bool Byte(unsigned char& b) {
        if (i_ >= buf_.size() && !Llenar()) return false;
        b = static_cast<unsigned char>(buf_[i_++]);
        return true;
    }

    bool Leer(char* destino, qint64 n) {
        while (n > 0) {
            if (i_ >= buf_.size() && !Llenar()) return false;
            const qint64 k = std::min<qint64>(n, buf_.size() - i_);
            std::memcpy(destino, buf_.constData() + i_, static_cast<std::size_t>(k));
            destino += k;
            i_ += k;
            n -= k;
        }
        return true;
    }

    std::uint32_t Grande32(bool& ok) {
        unsigned char b[4] = {};
        ok = Leer(reinterpret_cast<char*>(b), 4);
        return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
    }

    int Grande16(bool& ok) {
        unsigned char b[2] = {};
        ok = Leer(reinterpret_cast<char*>(b), 2);
        return (b[0] << 8) | b[1];
    }

    // Skips n bytes that must lie within the file.
    bool Saltar(qint64 n) {
        if (n < 0 || n > Restantes()) return false;
        if (n <= buf_.size() - i_) {
            i_ += n;
            return true;
        }
        const qint64 destino = Posicion() + n;
        buf_.clear();
        i_ = 0;
        base_ = destino;
        return d_.seek(destino);
    }

    // Moves to the next 0xFF byte and past it; false at the end of the file. Counts the bytes
    // passed over before it.
    bool HastaFF(qint64* saltados = nullptr) {
        for (;;) {
            if (i_ >= buf_.size() && !Llenar()) return false;
            const char* inicio = buf_.constData() + i_;
            const void* ff = std::memchr(inicio, 0xFF, static_cast<std::size_t>(buf_.size() - i_));
            if (ff != nullptr) {
                const qsizetype k = static_cast<const char*>(ff) - inicio;
                if (saltados != nullptr) *saltados += k;
                i_ += k + 1;
                return true;
            }
            if (saltados != nullptr) *saltados += buf_.size() - i_;
            i_ = buf_.size();
        }
    }

private:
    static constexpr qint64 BLOQUE = 64 * 1024;

    bool Llenar() {
        base_ += buf_.size();
        i_ = 0;
        buf_ = d_.read(BLOQUE);
        return !buf_.isEmpty();
    }

    QIODevice& d_;
    qint64 total_;
    QByteArray buf_;
    qsizetype i_ = 0;
    qint64 base_ = 0;  // the file position of buf_[0]
};

// ---- PNG ------------------------------------------------------------------------------

// Samples a pixel for a colour type with a valid bit depth; 0 for an invalid pair.
int MuestrasPng(int tipo, int bits) {
    const bool profundidadesComunes = bits == 8 || bits == 16;
    switch (tipo) {
    case 0: return (bits == 1 || bits == 2 || bits == 4 || profundidadesComunes) ? 1 : 0;
    case 2: return profundidadesComunes ? 3 : 0;
    case 3: return (bits == 1 || bits == 2 || bits == 4 || bits == 8) ? 1 : 0;
    case 4: return profundidadesComunes ? 2 : 0;
    case 6: return profundidadesComunes ? 4 : 0;
    default: return 0;
    }
}

// The bytes the decompressed image data holds: each row (of each interlace pass) a filter
// byte and its packed pixels.
std::int64_t BytesFilasPng(std::int64_t ancho, std::int64_t alto, std::int64_t bitsPixel, bool entrelazada) {
    const auto filas = [bitsPixel](std::int64_t w, std::int64_t h) {
        return w > 0 && h > 0 ? MultiplicarSaturado(h, 1 + (MultiplicarSaturado(w, bitsPixel) + 7) / 8) : 0;
    };
    if (!entrelazada) return filas(ancho, alto);
    // Adam7: the first column and row of each pass, and its steps.
    static constexpr std::array<std::array<int, 4>, 7> PASADAS{{
        {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
    std::int64_t total = 0;
    for (const auto& [x0, y0, dx, dy] : PASADAS)
        total = SumarSaturado(total, filas((ancho - x0 + dx - 1) / dx, (alto - y0 + dy - 1) / dy));
    return total;
}

// The chunks whose data a decoder keeps: text, colour profile, EXIF, suggested palettes.
bool EsMetadatoPng(const char* tipo) {
    for (const char* t : {"tEXt", "zTXt", "iTXt", "iCCP", "eXIf", "sPLT"})
        if (std::memcmp(tipo, t, 4) == 0) return true;
    return false;
}

// Inflates the n bytes of a zlib stream at the reader's position, counting what comes out, and
// stops once that passes limite (or where the stream ends or breaks: a decoder drops a broken
// one with a warning). The reader ends past the n bytes either way; -1 when they are not there.
std::int64_t BytesInflados(Lector& l, std::int64_t n, std::int64_t limite) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return -1;
    std::array<unsigned char, 16 * 1024> entrada{};
    std::array<unsigned char, 64 * 1024> salida{};
    std::int64_t fuera = 0;
    while (n > 0 && fuera <= limite) {
        const auto k = static_cast<unsigned>(std::min<std::int64_t>(n, entrada.size()));
        if (!l.Leer(reinterpret_cast<char*>(entrada.data()), k)) break;
        n -= k;
        z.next_in = entrada.data();
        z.avail_in = k;
        int r = Z_OK;
        do {
            z.next_out = salida.data();
            z.avail_out = salida.size();
            r = inflate(&z, Z_NO_FLUSH);
            fuera += static_cast<std::int64_t>(salida.size() - z.avail_out);
        } while (r == Z_OK && z.avail_out == 0 && fuera <= limite);
        // Z_BUF_ERROR: this input is used up (its output filled the buffer exactly); go on.
        if (r != Z_OK && r != Z_BUF_ERROR) break;  // the stream's end, or a broken stream
    }
    inflateEnd(&z);
    return l.Saltar(n) ? fuera : -1;
}

// What a decoder keeps of a PNG metadata chunk of largo bytes (the reader at its data): the
// chunk's bytes, with its compressed part (zTXt, iCCP, iTXt when flagged) counted as it
// inflates, at most a little past limite. The reader ends at the chunk's CRC; -1 when the
// chunk's bytes are not there.
std::int64_t BytesMetadatosPng(Lector& l, const char* tipo, std::int64_t largo, std::int64_t limite) {
    const bool ztxt = std::memcmp(tipo, "zTXt", 4) == 0, iccp = std::memcmp(tipo, "iCCP", 4) == 0;
    const bool itxt = std::memcmp(tipo, "iTXt", 4) == 0;
    if (!ztxt && !iccp && !itxt) return l.Saltar(largo) ? largo : -1;
    // Fields before the text or profile: a name and a method (zTXt, iCCP); a name, a flag, a
    // method, a language and a translated name (iTXt).
    std::int64_t leidos = 0;
    unsigned char b = 0;
    const auto leer = [&] {
        if (leidos >= largo || !l.Byte(b)) return false;
        ++leidos;
        return true;
    };
    const auto hastaCero = [&] {
        while (leer())
            if (b == 0) return true;
        return false;
    };
    bool comprimido = true;
    bool campos = hastaCero() && leer();  // the name; the method (zTXt, iCCP) or the flag (iTXt)
    if (campos && itxt) {
        comprimido = b == 1;
        campos = leer() && hastaCero() && hastaCero();  // the method, the language, the translated name
    }
    if (!campos || !comprimido) return l.Saltar(largo - leidos) ? largo : -1;
    const std::int64_t inflados = BytesInflados(l, largo - leidos, limite);
    return inflados < 0 ? -1 : leidos + inflados;
}

// ---- JPEG -----------------------------------------------------------------------------

struct Componente {
    int id = 0;
    int h = 1, v = 1;
    int escaneos = 0;  // scans that held it so far
};

bool EsMarco(unsigned char m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// Baseline, extended and progressive, Huffman-coded: what the decoders read. Lossless,
// hierarchical and arithmetic-coded frames are not.
bool MarcoAdmitido(unsigned char m) { return m == 0xC0 || m == 0xC1 || m == 0xC2; }

// Blocks of 8 × 8 of a component in the image (each costs a bit at least in its first scan).
std::int64_t BloquesComponente(QSize tamano, const Componente& c, int hMax, int vMax) {
    const std::int64_t w = (std::int64_t{tamano.width()} * c.h + hMax - 1) / hMax;
    const std::int64_t h = (std::int64_t{tamano.height()} * c.v + vMax - 1) / vMax;
    return ((w + 7) / 8) * ((h + 7) / 8);
}

// The whole-image coefficient arrays the decoder keeps, 64 of 2 bytes a block, each side's
// blocks rounded up to the component's sampling factor.
std::int64_t BytesCoeficientes(QSize tamano, const std::vector<Componente>& componentes, int hMax, int vMax) {
    const auto bloques = [](std::int64_t lado, int factor, int maximo) {
        const std::int64_t b = (lado * factor + 8 * maximo - 1) / (8 * maximo);
        return (b + factor - 1) / factor * factor;
    };
    std::int64_t total = 0;
    for (const Componente& c : componentes)
        total += bloques(tamano.width(), c.h, hMax) * bloques(tamano.height(), c.v, vMax) * 128;
    return total;
}

// Passes over entropy-coded data up to the marker that ends it (0xFF followed by neither a
// stuffed 0x00 nor a restart marker); marca receives it. bytes counts the data passed over.
bool SaltarDatosEntropia(Lector& l, unsigned char& marca, std::int64_t& bytes) {
    for (;;) {
        qint64 saltados = 0;
        if (!l.HastaFF(&saltados)) return false;
        bytes += saltados;
        unsigned char b = 0;
        do {
            if (!l.Byte(b)) return false;
        } while (b == 0xFF);  // fill bytes before a marker
        if (b == 0x00 || (b >= 0xD0 && b <= 0xD7)) {
            bytes += 2;
            continue;
        }
        marca = b;
        return true;
    }
}

}  // namespace

std::int64_t MultiplicarSaturado(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (a <= 0 || b <= 0) return 0;
    return __builtin_mul_overflow(a, b, &r) ? INT64_MAX : r;
}

std::int64_t SumarSaturado(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    return __builtin_add_overflow(std::max<std::int64_t>(a, 0), std::max<std::int64_t>(b, 0), &r) ? INT64_MAX : r;
}

Formato FormatoPorFirma(const QByteArray& b) {
    if (b.startsWith("\xFF\xD8\xFF")) return Formato::Jpeg;
    if (b.startsWith("\x89PNG\r\n\x1A\n")) return Formato::Png;
    if (b.startsWith("BM")) return Formato::Bmp;
    for (const char* tiff : {"II*\0", "MM\0*", "II+\0", "MM\0+"})
        if (b.startsWith(QByteArray(tiff, 4))) return Formato::Tiff;
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) return Formato::Gif;
    return Formato::Ninguno;
}

const char* NombreFormato(Formato f) {
    switch (f) {
    case Formato::Jpeg: return "jpeg";
    case Formato::Png: return "png";
    case Formato::Bmp: return "bmp";
    case Formato::Tiff: return "tiff";
    case Formato::Gif: return "gif";
    case Formato::Ninguno: break;
    }
    return "";
}

Estructura ExaminarPng(QIODevice& d, InfoPng* info) {
    Lector l(d);
    char firma[8] = {};
    if (!l.Leer(firma, 8) || std::memcmp(firma, "\x89PNG\r\n\x1A\n", 8) != 0) return Estructura::Danada;
    InfoPng png;
    int bitsPixel = 0, trozosMetadatos = 0;
    std::int64_t metadatos = 0;  // bytes a decoder keeps
    bool ok = true;
    for (int trozo = 0; trozo < MAX_TROZOS_PNG; ++trozo) {
        // Length, type, data, CRC: each chunk must end inside the file.
        const std::uint32_t largo = l.Grande32(ok);
        char tipo[4] = {};
        if (!ok || !l.Leer(tipo, 4) || largo > 0x7FFFFFFFu || std::int64_t{largo} + 4 > l.Restantes())
            return Estructura::Danada;
        const bool ihdr = std::memcmp(tipo, "IHDR", 4) == 0;
        if ((trozo == 0) != ihdr) return Estructura::Danada;
        if (ihdr) {
            if (largo != 13) return Estructura::Danada;
            char datos[13] = {};
            if (!l.Leer(datos, 13)) return Estructura::Danada;
            const auto u = [&datos](int i) { return std::uint32_t{static_cast<unsigned char>(datos[i])}; };
            const std::uint32_t w = u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
            const std::uint32_t h = u(4) << 24 | u(5) << 16 | u(6) << 8 | u(7);
            const int bits = static_cast<int>(u(8)), tipoColor = static_cast<int>(u(9));
            const int muestras = MuestrasPng(tipoColor, bits);
            if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu || muestras == 0 || u(10) != 0 ||
                u(11) != 0 || u(12) > 1)
                return Estructura::Danada;
            png.Tamano = QSize(static_cast<int>(w), static_cast<int>(h));
            png.BitsPorMuestra = bits;
            png.Entrelazada = u(12) == 1;
            bitsPixel = muestras * bits;
            if (!l.Saltar(4)) return Estructura::Danada;
            continue;
        }
        if (std::memcmp(tipo, "IDAT", 4) == 0) png.BytesDatos += largo;
        if (EsMetadatoPng(tipo)) {
            if (++trozosMetadatos > MAX_TROZOS_METADATOS_PNG) return Estructura::Desmedida;
            const std::int64_t bytes = BytesMetadatosPng(l, tipo, largo, MAX_BYTES_METADATOS - metadatos);
            if (bytes < 0) return Estructura::Danada;
            metadatos += bytes;
            if (metadatos > MAX_BYTES_METADATOS) return Estructura::Desmedida;
            if (!l.Saltar(4)) return Estructura::Danada;
            continue;
        }
        if (!l.Saltar(std::int64_t{largo} + 4)) return Estructura::Danada;
        if (std::memcmp(tipo, "IEND", 4) == 0) {
            const std::int64_t necesarios =
                BytesFilasPng(png.Tamano.width(), png.Tamano.height(), bitsPixel, png.Entrelazada);
            if (png.BytesDatos * RAZON_MAXIMA_DEFLATE + HOLGURA_DEFLATE < necesarios) return Estructura::Danada;
            if (info != nullptr) *info = png;
            return Estructura::Completa;
        }
    }
    return Estructura::Desmedida;
}

Estructura ExaminarJpeg(QIODevice& d, InfoJpeg* info) {
    Lector l(d);
    unsigned char b0 = 0, b1 = 0;
    if (!l.Byte(b0) || !l.Byte(b1) || b0 != 0xFF || b1 != 0xD8) return Estructura::Danada;
    InfoJpeg jpeg;
    std::vector<Componente> componentes;
    int hMax = 1, vMax = 1, escaneos = 0;
    std::int64_t metadatos = 0;  // bytes of APPn and comment segments
    bool pendiente = false;  // the marker that ended a scan's data is already read
    unsigned char marca = 0;
    bool ok = true;
    for (int marcas = 0; marcas < MAX_MARCAS_JPEG; ++marcas) {
        if (!pendiente) {
            // Stray bytes before a marker are passed over, as the decoder does.
            if (!l.HastaFF()) return Estructura::Danada;
            do {
                if (!l.Byte(marca)) return Estructura::Danada;
            } while (marca == 0xFF);
        }
        pendiente = false;
        if (marca == 0x00 || marca == 0x01 || (marca >= 0xD0 && marca <= 0xD7)) continue;
        if (marca == 0xD9) {
            if (escaneos == 0) return Estructura::Danada;
            if (info != nullptr) *info = jpeg;
            return Estructura::Completa;
        }
        if (marca == 0xD8) return Estructura::Danada;
        const int largo = l.Grande16(ok);
        if (!ok || largo < 2) return Estructura::Danada;
        if (EsMarco(marca)) {
            if (!componentes.empty()) return Estructura::NoAdmitida;  // a second frame: hierarchical
            if (!MarcoAdmitido(marca)) return Estructura::NoAdmitida;
            QByteArray f(largo - 2, '\0');
            if (!l.Leer(f.data(), f.size()) || f.size() < 6) return Estructura::Danada;
            const auto u = [&f](int i) { return static_cast<int>(static_cast<unsigned char>(f[i])); };
            const int alto = (u(1) << 8) | u(2), ancho = (u(3) << 8) | u(4), n = u(5);
            if (alto == 0) return Estructura::NoAdmitida;  // the height would come after the data
            if (ancho == 0 || n < 1 || f.size() < 6 + 3 * n) return Estructura::Danada;
            for (int i = 0; i < n; ++i) {
                const Componente c{u(6 + 3 * i), u(7 + 3 * i) >> 4, u(7 + 3 * i) & 15, 0};
                if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4) return Estructura::Danada;
                hMax = std::max(hMax, c.h);
                vMax = std::max(vMax, c.v);
                componentes.push_back(c);
            }
            jpeg.Tamano = QSize(ancho, alto);
            jpeg.Progresiva = marca == 0xC2;
        } else if (marca == 0xDA) {
            QByteArray s(largo - 2, '\0');
            if (componentes.empty() || !l.Leer(s.data(), s.size()) || s.isEmpty()) return Estructura::Danada;
            const int n = static_cast<unsigned char>(s[0]);
            if (n < 1 || s.size() < 1 + 2 * n + 3) return Estructura::Danada;
            const int inicioEspectral = static_cast<unsigned char>(s[1 + 2 * n]);
            // The first scan that holds a component codes each of its blocks in a bit or more.
            std::int64_t bitsMinimos = 0;
            for (int i = 0; i < n; ++i) {
                const int id = static_cast<unsigned char>(s[1 + 2 * i]);
                const auto c = std::find_if(componentes.begin(), componentes.end(),
                                            [id](const Componente& k) { return k.id == id; });
                if (c == componentes.end()) return Estructura::Danada;
                if (c->escaneos == 0 && inicioEspectral == 0) bitsMinimos += BloquesComponente(jpeg.Tamano, *c, hMax, vMax);
                if (++c->escaneos > MAX_ESCANEOS_COMPONENTE_JPEG) return Estructura::Desmedida;
            }
            if (escaneos == 0 && (jpeg.Progresiva || n < static_cast<int>(componentes.size())))
                jpeg.BytesCoeficientes = BytesCoeficientes(jpeg.Tamano, componentes, hMax, vMax);
            ++escaneos;
            std::int64_t bytes = 0;
            if (!SaltarDatosEntropia(l, marca, bytes)) return Estructura::Danada;
            if (bytes * 8 < bitsMinimos) return Estructura::Danada;
            pendiente = true;
        } else {
            if ((marca >= 0xE0 && marca <= 0xEF) || marca == 0xFE) {
                metadatos += largo - 2;
                if (metadatos > MAX_BYTES_METADATOS) return Estructura::Desmedida;
            }
            if (!l.Saltar(largo - 2)) return Estructura::Danada;
        }
    }
    return Estructura::Desmedida;
}

QSize PantallaGif(const QByteArray& b) {
    if (b.size() < 10) return {};
    const auto u = [&b](int i) { return static_cast<int>(static_cast<unsigned char>(b[i])); };
    return {u(6) | u(7) << 8, u(8) | u(9) << 8};
}

Estructura ExaminarBmp(QIODevice& d, InfoBmp* info) {
    Lector l(d);
    unsigned char h[54] = {};  // the file header and the 40 bytes of BITMAPINFOHEADER
    if (!l.Leer(reinterpret_cast<char*>(h), 26) || h[0] != 'B' || h[1] != 'M') return Estructura::Danada;
    const auto pequeno = [&h](int i, int n) {
        std::uint32_t v = 0;
        for (int k = n - 1; k >= 0; --k) v = v << 8 | h[i + k];
        return v;
    };
    InfoBmp bmp;
    bmp.InicioPixeles = pequeno(10, 4);
    const std::uint32_t cabecera = pequeno(14, 4);
    std::int64_t ancho = 0, alto = 0;
    std::uint32_t colores = 0;
    if (cabecera == 12) {  // the old core header: 16-bit sides, never compressed, 3-byte colours
        ancho = pequeno(18, 2);
        alto = pequeno(20, 2);
        bmp.Bits = static_cast<int>(pequeno(24, 2));
        bmp.BytesColor = 3;
    } else if (cabecera >= 40 && cabecera <= 0xFFFF) {
        if (!l.Leer(reinterpret_cast<char*>(h) + 26, 28)) return Estructura::Danada;
        ancho = static_cast<std::int32_t>(pequeno(18, 4));
        alto = static_cast<std::int32_t>(pequeno(22, 4));
        bmp.Bits = static_cast<int>(pequeno(28, 2));
        bmp.Compresion = pequeno(30, 4);
        colores = pequeno(46, 4);
    } else {
        return Estructura::Danada;
    }
    bmp.DesdeArriba = alto < 0;
    alto = alto < 0 ? -alto : alto;  // 2^31 at most: in range
    if (ancho <= 0 || alto == 0 || alto > INT_MAX || bmp.Bits <= 0 || bmp.Bits > 32) return Estructura::Danada;
    bmp.Tamano = QSize(static_cast<int>(ancho), static_cast<int>(alto));
    if (bmp.Bits <= 8) {
        const std::uint32_t maximo = 1u << bmp.Bits;
        bmp.Colores = static_cast<int>(colores == 0 || colores > maximo ? maximo : colores);
        bmp.InicioPaleta = 14 + std::int64_t{cabecera};
    }
    // Run-length coded: 8-bit codes for 8-bit pixels, 4-bit for 4-bit, after the palette. An
    // encoder that writes fewer colours than it declares starts the pixels where they end.
    if (bmp.Compresion == 1 || bmp.Compresion == 2) {
        if (bmp.Bits != (bmp.Compresion == 1 ? 8 : 4) || bmp.InicioPixeles < bmp.InicioPaleta ||
            bmp.InicioPixeles > d.size())
            return Estructura::Danada;
        bmp.Colores = static_cast<int>(
            std::min<std::int64_t>(bmp.Colores, (bmp.InicioPixeles - bmp.InicioPaleta) / bmp.BytesColor));
    }
    // Uncompressed (0) or with bit masks (3, 6): rows padded to 4 bytes, all in the file.
    if (bmp.Compresion == 0 || bmp.Compresion == 3 || bmp.Compresion == 6) {
        const std::int64_t fila = (ancho * bmp.Bits + 31) / 32 * 4;
        if (SumarSaturado(bmp.InicioPixeles, MultiplicarSaturado(fila, alto)) > d.size()) return Estructura::Danada;
    }
    if (info != nullptr) *info = bmp;
    return Estructura::Completa;
}

}  // namespace CabeceraImagen
