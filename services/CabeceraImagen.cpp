#include "services/CabeceraImagen.h"

#include <QByteArray>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <set>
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

// Baseline, extended and progressive, Huffman-coded: what the decoders read. Lossless and
// hierarchical frames are not.
bool MarcoAdmitido(unsigned char m) { return m == 0xC0 || m == 0xC1 || m == 0xC2; }
// Extended and progressive, arithmetic-coded: what libjpeg reads where it is built to.
bool MarcoAritmetico(unsigned char m) { return m == 0xC9 || m == 0xCA; }
// DHP opens a hierarchical file, whatever frames follow it.
constexpr unsigned char MARCA_DHP = 0xDE;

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

// ---- TIFF -----------------------------------------------------------------------------

// A TIFF's numbers at any place of the file, in its byte order: directories and the arrays of
// strip offsets lie anywhere, so each is read where it is, a few bytes at a time.
class LectorTiff {
public:
    LectorTiff(QIODevice& d, bool grande) : d_(d), total_(d.size()), grande_(grande) {}

    qint64 Total() const { return total_; }
    bool Grande() const { return grande_; }

    // The n-byte unsigned number (n = 2, 4 or 8) at pos; false past the end of the file.
    bool Numero(std::int64_t pos, int n, std::uint64_t& v) {
        if (pos < 0 || pos > total_ - n) return false;
        // Directories written one after another, and arrays, are read a block at a time.
        if (pos < inicio_ || pos + n > inicio_ + bloque_.size()) {
            if (!d_.seek(pos)) return false;
            bloque_ = d_.read(BLOQUE);
            inicio_ = pos;
            if (bloque_.size() < n) return false;
        }
        const auto* b = reinterpret_cast<const unsigned char*>(bloque_.constData() + (pos - inicio_));
        v = 0;
        for (int i = 0; i < n; ++i) v = intel_ ? v | std::uint64_t{b[i]} << (8 * i) : v << 8 | b[i];
        return true;
    }

    void Orden(bool intel) { intel_ = intel; }

    // A directory's size fields: entries in it, and bytes of its count, an entry and its link.
    int BytesCuenta() const { return grande_ ? 8 : 2; }
    int BytesEntrada() const { return grande_ ? 20 : 12; }
    int BytesEnlace() const { return grande_ ? 8 : 4; }

private:
    static constexpr qint64 BLOQUE = 4096;

    QIODevice& d_;
    qint64 total_;
    bool grande_;
    bool intel_ = true;
    QByteArray bloque_;   // the bytes read last
    qint64 inicio_ = 0;   // their place in the file
};

// Bytes of a value of a TIFF field type: BYTE, ASCII, SHORT, LONG, RATIONAL... and BigTIFF's
// LONG8, SLONG8, IFD8; 0 for a type the decoder does not know.
int BytesTipoTiff(std::uint64_t tipo) {
    static constexpr std::array<int, 19> BYTES{0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    return tipo < BYTES.size() ? BYTES[tipo] : 0;
}

// A field of a TIFF directory: its type, its count, and where its values lie (inside the entry
// when they fit there).
struct CampoTiff {
    std::uint64_t tipo = 0, cuenta = 0;
    std::int64_t valores = 0;  // the file position of the first value
    bool presente = false;
};

// The first value of a numeric field (SHORT, LONG or LONG8), or otro when it is absent or not a
// whole number.
std::uint64_t ValorTiff(LectorTiff& l, const CampoTiff& c, std::uint64_t otro) {
    const int n = BytesTipoTiff(c.tipo);
    std::uint64_t v = 0;
    if (!c.presente || c.cuenta == 0 || (c.tipo != 3 && c.tipo != 4 && c.tipo != 16)) return otro;
    return l.Numero(c.valores, n, v) ? v : otro;
}

// ceil(a / b) for sides and steps a file declares (a step of 0: the whole side).
std::int64_t Pasos(std::uint64_t a, std::uint64_t b) {
    if (b == 0 || b > a) return 1;
    return static_cast<std::int64_t>(std::min<std::uint64_t>(a / b + (a % b != 0), INT64_MAX));
}

std::int64_t Acotado(std::uint64_t v) { return static_cast<std::int64_t>(std::min<std::uint64_t>(v, INT64_MAX)); }

// Tags of the first directory that tell its size, its compression, its strips or tiles, and the
// samples of a pixel; then the other arrays a decode may use.
enum EtiquetaTiff : std::uint16_t {
    ANCHO = 256, ALTO = 257, COMPRESION = 259, FOTOMETRICA = 262, POSICIONES_TIRAS = 273, MUESTRAS = 277,
    FILAS_TIRA = 278, BYTES_TIRAS = 279, PLANOS = 284, ANCHO_MOSAICO = 322, ALTO_MOSAICO = 323,
    POSICIONES_MOSAICOS = 324, BYTES_MOSAICOS = 325, TINTAS = 334, EXTRAS = 338,
    FUNCION_TRANSFERENCIA = 301, PUNTO_BLANCO = 318, PRIMARIOS = 319, MAPA_COLOR = 320, TABLAS_JPEG = 347,
    COEFICIENTES_YCBCR = 529, SUBMUESTREO_YCBCR = 530, NEGRO_BLANCO_REFERENCIA = 532,
};

// The tags whose values this check reads: where one of them lies past the end of the file, the
// directory cannot be read.
constexpr std::array<std::uint16_t, 15> ETIQUETAS_LEIDAS_TIFF{
    ANCHO, ALTO, COMPRESION, FOTOMETRICA, POSICIONES_TIRAS, MUESTRAS, FILAS_TIRA, BYTES_TIRAS, PLANOS,
    ANCHO_MOSAICO, ALTO_MOSAICO, POSICIONES_MOSAICOS, BYTES_MOSAICOS, TINTAS, EXTRAS,
};
// The other arrays a decode may use: transfer function, white point, primaries, colour map, JPEG
// tables, YCbCr coefficients and subsampling, reference black and white. Where one that the
// picture's decode uses (ArrayUsadoTiff) lies past the end of the file, the decoder drops it and
// reads on without it (a palette's indices shown as grey levels): the file is damaged.
constexpr std::array<std::uint16_t, 8> ARRAYS_DECODIFICACION_TIFF{
    FUNCION_TRANSFERENCIA, PUNTO_BLANCO, PRIMARIOS, MAPA_COLOR, TABLAS_JPEG, COEFICIENTES_YCBCR, SUBMUESTREO_YCBCR,
    NEGRO_BLANCO_REFERENCIA,
};

template <std::size_t N>
bool EnLista(const std::array<std::uint16_t, N>& lista, std::uint64_t etiqueta) {
    return std::find(lista.begin(), lista.end(), etiqueta) != lista.end();
}

// The least colour samples a pixel of a photometric interpretation has (L*a*b*: its L* alone; a
// separated one's inks: 4 or more); 0 for one this check does not know.
std::int64_t CanalesDeColor(std::uint64_t fotometrica, std::uint64_t tintas) {
    switch (fotometrica) {
    case 0: case 1: case 3: case 4: case 32844: return 1;  // grey, palette, mask, LogL
    case 8: case 9: case 10: return 1;                     // L*a*b* (CIE, ICC, ITU), or L* alone
    case 2: case 6: case 32845: return 3;                  // RGB, YCbCr, LogLuv
    case 5: return static_cast<std::int64_t>(std::clamp<std::uint64_t>(tintas, 4, 0xFFFF));  // separated
    default: return 0;
    }
}

// Bytes of a file's header, before anything else: the byte order, the version and the first
// directory's place (BigTIFF: and the size of an offset).
constexpr std::uint64_t BYTES_CABECERA_TIFF = 8, BYTES_CABECERA_BIGTIFF = 16;

// Whether the first n values of a numeric array field (strip offsets or byte counts) are there
// and each meets vale.
template <typename Condicion>
bool CadaValorTiff(LectorTiff& l, const CampoTiff& c, std::int64_t n, Condicion vale) {
    const int bytes = BytesTipoTiff(c.tipo);
    std::uint64_t v = 0;
    for (std::int64_t i = 0; i < n; ++i)
        if (!l.Numero(c.valores + i * bytes, bytes, v) || !vale(v)) return false;
    return true;
}

// A directory holds at most this many fields: a classic one cannot count more, and a BigTIFF
// decoder takes no more.
constexpr std::uint64_t MAX_CAMPOS_TIFF = 0xFFFF;

// The first directory, its entradas fields from inicio: a size, and strips or tiles within the
// limit whose offsets lie in the file.
Estructura ExaminarDirectorioTiff(LectorTiff& l, std::int64_t inicio, std::uint64_t entradas, InfoTiff& tiff) {
    if (entradas > MAX_CAMPOS_TIFF) return Estructura::Danada;
    std::map<std::uint16_t, CampoTiff> campos;
    const int enLinea = l.BytesEnlace();  // values this long or shorter lie in the entry
    std::vector<std::uint16_t> fuera;  // tags whose values lie past the end of the file
    for (std::uint64_t i = 0; i < entradas; ++i) {
        const std::int64_t e = inicio + static_cast<std::int64_t>(i) * l.BytesEntrada();
        std::uint64_t etiqueta = 0;
        CampoTiff c;
        if (!l.Numero(e, 2, etiqueta)) return Estructura::Danada;
        if (!EnLista(ETIQUETAS_LEIDAS_TIFF, etiqueta) && !EnLista(ARRAYS_DECODIFICACION_TIFF, etiqueta)) continue;
        if (!l.Numero(e + 2, 2, c.tipo) || !l.Numero(e + 4, enLinea, c.cuenta)) return Estructura::Danada;
        const std::int64_t bytes = MultiplicarSaturado(BytesTipoTiff(c.tipo), Acotado(c.cuenta));
        std::uint64_t lugar = 0;
        if (bytes <= enLinea) {
            c.valores = e + 4 + enLinea;
        } else if (!l.Numero(e + 4 + enLinea, enLinea, lugar) || Acotado(lugar) > l.Total() - bytes) {
            fuera.push_back(static_cast<std::uint16_t>(etiqueta));
            continue;
        } else {
            c.valores = Acotado(lugar);
        }
        c.presente = true;
        campos[static_cast<std::uint16_t>(etiqueta)] = c;
    }
    const std::uint64_t ancho = ValorTiff(l, campos[ANCHO], 0), alto = ValorTiff(l, campos[ALTO], 0);
    if (ancho == 0 || alto == 0) return Estructura::Danada;
    tiff.Tamano = QSize(static_cast<int>(std::min<std::uint64_t>(ancho, INT_MAX)),
                        static_cast<int>(std::min<std::uint64_t>(alto, INT_MAX)));
    // The size first: a file past the ceiling is too large, whatever else it holds.
    if (PixelesExcesivos(Acotado(ancho), Acotado(alto))) return Estructura::Enorme;
    // Values past the end of the file: of a tag this check reads, or of an array the picture's
    // decode uses (every one, where the directory does not say what the picture is).
    const bool conFotometrica = campos[FOTOMETRICA].presente;
    const std::uint64_t fotometrica = ValorTiff(l, campos[FOTOMETRICA], 0);
    const bool unPlano = ValorTiff(l, campos[PLANOS], 1) != 2;
    const std::uint64_t compresion = ValorTiff(l, campos[COMPRESION], 1);
    for (const std::uint16_t etiqueta : fuera)
        if (EnLista(ETIQUETAS_LEIDAS_TIFF, etiqueta) || !conFotometrica ||
            ArrayUsadoTiff(etiqueta, fotometrica, compresion, unPlano))
            return Estructura::Danada;
    // ExtraSamples naming more samples than a pixel has after its colours (at least one colour,
    // whatever the photometric interpretation): a decoder that believed them would read samples
    // no row holds. Samples the directory does not declare are extras a decoder passes over, and a
    // pixel of fewer samples than its colour model, without ExtraSamples, a kind no decoder here
    // reads.
    const std::int64_t muestras = Acotado(ValorTiff(l, campos[MUESTRAS], 1));
    const std::int64_t canales = conFotometrica ? CanalesDeColor(fotometrica, ValorTiff(l, campos[TINTAS], 4)) : 0;
    const std::int64_t extras = campos[EXTRAS].presente ? Acotado(campos[EXTRAS].cuenta) : 0;
    if (extras > 0 && extras > muestras - std::max<std::int64_t>(canales, 1)) return Estructura::Danada;
    // Separate planes: a strip or tile for each sample.
    const std::int64_t planos = unPlano ? 1 : muestras;
    tiff.Mosaico = campos[POSICIONES_MOSAICOS].presente;
    const CampoTiff& posiciones = campos[tiff.Mosaico ? POSICIONES_MOSAICOS : POSICIONES_TIRAS];
    if (!posiciones.presente) return Estructura::Danada;
    const std::int64_t porPlano =
        tiff.Mosaico ? MultiplicarSaturado(Pasos(ancho, ValorTiff(l, campos[ANCHO_MOSAICO], 0)),
                                           Pasos(alto, ValorTiff(l, campos[ALTO_MOSAICO], 0)))
                     : Pasos(alto, ValorTiff(l, campos[FILAS_TIRA], alto));
    const std::int64_t necesarios = MultiplicarSaturado(porPlano, std::max<std::int64_t>(planos, 1));
    tiff.Trozos = std::max(necesarios, Acotado(posiciones.cuenta));
    if (tiff.Trozos > MAX_TROZOS_TIFF) return Estructura::Desmedida;
    // Fewer strips or tiles than the picture needs (a table cut short, a height patched): the
    // decoder would paint the rest from whatever it finds, or from nothing.
    const CampoTiff& bytes = campos[tiff.Mosaico ? BYTES_MOSAICOS : BYTES_TIRAS];
    if (Acotado(posiciones.cuenta) < necesarios || (bytes.presente && Acotado(bytes.cuenta) < necesarios))
        return Estructura::Danada;
    // A strip or tile of no bytes (what an encoder that failed halfway leaves) holds none of its
    // rows; one said to start inside the file's header would show the header as pixels.
    if (bytes.presente && !CadaValorTiff(l, bytes, necesarios, [](std::uint64_t v) { return v > 0; }))
        return Estructura::Danada;
    const std::uint64_t cabecera = l.Grande() ? BYTES_CABECERA_BIGTIFF : BYTES_CABECERA_TIFF;
    if (!CadaValorTiff(l, posiciones, necesarios, [cabecera](std::uint64_t v) { return v >= cabecera; }))
        return Estructura::Danada;
    return Estructura::Completa;
}

}  // namespace

bool PixelesExcesivos(std::int64_t ancho, std::int64_t alto) { return MultiplicarSaturado(ancho, alto) > MAX_PIXELES; }

bool ArrayUsadoTiff(std::uint16_t etiqueta, std::uint64_t fotometrica, std::uint64_t compresion, bool unPlano) {
    constexpr std::uint64_t PALETA = 3, YCBCR = 6, CIELAB = 8, JPEG = 7;
    switch (etiqueta) {
    case POSICIONES_TIRAS:
    case BYTES_TIRAS:
    case POSICIONES_MOSAICOS:
    case BYTES_MOSAICOS: return true;
    case MAPA_COLOR: return fotometrica == PALETA;
    case PUNTO_BLANCO: return fotometrica == CIELAB;
    case SUBMUESTREO_YCBCR: return fotometrica == YCBCR;
    case COEFICIENTES_YCBCR:
    case NEGRO_BLANCO_REFERENCIA: return fotometrica == YCBCR && !(compresion == JPEG && unPlano);
    case TABLAS_JPEG: return compresion == JPEG;
    default: return false;  // a transfer function, primaries, any other tag
    }
}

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
            if (PixelesExcesivos(w, h)) {
                if (info != nullptr) *info = png;
                return Estructura::Enorme;
            }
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

Estructura ExaminarJpeg(QIODevice& d, InfoJpeg* info, bool aritmetica) {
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
        if (marca == MARCA_DHP) return Estructura::NoAdmitida;
        const int largo = l.Grande16(ok);
        if (!ok || largo < 2) return Estructura::Danada;
        if (EsMarco(marca)) {
            if (!componentes.empty()) return Estructura::NoAdmitida;  // a second frame: hierarchical
            if (!MarcoAdmitido(marca) && !(aritmetica && MarcoAritmetico(marca))) return Estructura::NoAdmitida;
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
            jpeg.Progresiva = marca == 0xC2 || marca == 0xCA;
            jpeg.Aritmetica = MarcoAritmetico(marca);
            if (PixelesExcesivos(ancho, alto)) {
                if (info != nullptr) *info = jpeg;
                return Estructura::Enorme;
            }
        } else if (marca == 0xDA) {
            QByteArray s(largo - 2, '\0');
            if (componentes.empty() || !l.Leer(s.data(), s.size()) || s.isEmpty()) return Estructura::Danada;
            const int n = static_cast<unsigned char>(s[0]);
            if (n < 1 || s.size() < 1 + 2 * n + 3) return Estructura::Danada;
            const int inicioEspectral = static_cast<unsigned char>(s[1 + 2 * n]);
            // The first scan that holds a component codes each of its blocks in a bit or more
            // with Huffman codes. Arithmetic coding has no such floor: a block like the ones
            // before it costs a small fraction of a bit (a flat picture takes a few bytes at any
            // size), so its data is not measured.
            std::int64_t bitsMinimos = 0;
            for (int i = 0; i < n; ++i) {
                const int id = static_cast<unsigned char>(s[1 + 2 * i]);
                const auto c = std::find_if(componentes.begin(), componentes.end(),
                                            [id](const Componente& k) { return k.id == id; });
                if (c == componentes.end()) return Estructura::Danada;
                if (c->escaneos == 0 && inicioEspectral == 0 && !jpeg.Aritmetica)
                    bitsMinimos += BloquesComponente(jpeg.Tamano, *c, hMax, vMax);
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

Estructura ExaminarTiff(QIODevice& d, InfoTiff* info) {
    if (!d.seek(0)) return Estructura::Danada;
    const QByteArray cabecera = d.read(16);
    if (cabecera.size() < 8) return Estructura::Danada;
    const bool intel = cabecera.startsWith("II");
    if (!intel && !cabecera.startsWith("MM")) return Estructura::Danada;
    const auto u = [&cabecera](int i) { return static_cast<unsigned char>(cabecera[i]); };
    const int version = intel ? u(2) | u(3) << 8 : u(2) << 8 | u(3);
    if (version != 42 && version != 43) return Estructura::Danada;
    LectorTiff l(d, version == 43);
    l.Orden(intel);
    std::uint64_t v = 0;
    // BigTIFF: the size of an offset (8) and a zero, then the first directory's place.
    if (l.Grande() && (!l.Numero(4, 2, v) || v != 8 || !l.Numero(6, 2, v) || v != 0)) return Estructura::Danada;
    std::uint64_t directorio = 0;
    if (!l.Numero(l.Grande() ? 8 : 4, l.BytesEnlace(), directorio)) return Estructura::Danada;

    InfoTiff tiff;
    std::set<std::uint64_t> vistos;  // the directories met, to tell a loop
    while (directorio != 0) {
        const bool primero = tiff.Directorios == 0;
        std::uint64_t entradas = 0;
        const bool dentro = directorio <= static_cast<std::uint64_t>(l.Total());
        const auto pos = static_cast<std::int64_t>(dentro ? directorio : 0);
        const std::int64_t inicioEntradas = pos + l.BytesCuenta();
        const bool cabe = dentro && l.Numero(pos, l.BytesCuenta(), entradas) &&
                          entradas <= static_cast<std::uint64_t>(l.Total()) / l.BytesEntrada() &&
                          inicioEntradas + static_cast<std::int64_t>(entradas) * l.BytesEntrada() + l.BytesEnlace() <=
                              l.Total();
        // A directory past the end of the file: the first is damaged; a later one ends the chain.
        if (!cabe) {
            if (primero) return Estructura::Danada;
            break;
        }
        if (!vistos.insert(directorio).second) return Estructura::Danada;
        if (++tiff.Directorios > MAX_DIRECTORIOS_TIFF) return Estructura::Desmedida;
        if (primero) {
            const Estructura e = ExaminarDirectorioTiff(l, inicioEntradas, entradas, tiff);
            if (e != Estructura::Completa) {
                if (info != nullptr && e == Estructura::Enorme) *info = tiff;
                return e;
            }
        }
        if (!l.Numero(inicioEntradas + static_cast<std::int64_t>(entradas) * l.BytesEntrada(), l.BytesEnlace(),
                      directorio))
            break;
    }
    if (tiff.Directorios == 0) return Estructura::Danada;
    if (info != nullptr) *info = tiff;
    return Estructura::Completa;
}

QSize PantallaGif(const QByteArray& b) {
    if (b.size() < 10) return {};
    const auto u = [&b](int i) { return static_cast<int>(static_cast<unsigned char>(b[i])); };
    return {u(6) | u(7) << 8, u(8) | u(9) << 8};
}

namespace {

// Bits of an LZW code at most: the decoder's table holds 4,096 strings.
constexpr int MAX_BITS_LZW = 12;

// Passes over data sub-blocks (a length byte, then that many bytes) up to the empty one that
// ends them; false when the file ends first.
bool SaltarSubbloques(Lector& l) {
    for (;;) {
        unsigned char n = 0;
        if (!l.Byte(n)) return false;
        if (n == 0) return true;
        if (!l.Saltar(n)) return false;
    }
}

// The bytes of a frame's image data, read across its sub-blocks; they end at the empty block
// or at the end of the file.
class DatosGif {
public:
    explicit DatosGif(Lector& l) : l_(l) {}

    bool Byte(unsigned char& b) {
        while (quedan_ == 0) {
            unsigned char n = 0;
            if (terminados_ || !l_.Byte(n) || n == 0) {
                terminados_ = true;
                return false;
            }
            quedan_ = n;
        }
        --quedan_;
        if (l_.Byte(b)) return true;
        terminados_ = true;
        return false;
    }

private:
    Lector& l_;
    int quedan_ = 0;
    bool terminados_ = false;
};

// The pixels a frame's LZW codes give, counted as its decoder paints them: each code the length
// of the string it stands for, kept in a table of string lengths (no pixel is decoded), up to the
// end code or the end of the data, or once bastan are reached. Linear in the data: each code
// costs a step. -1 where the codes are not a well-formed stream (a code past the next free one,
// a string code where the stream starts or restarts, codes of more than 12 bits): what its
// decoder paints then is for the decoder to judge.
std::int64_t PixelesLzw(DatosGif& datos, int minimo, std::int64_t bastan) {
    if (minimo >= MAX_BITS_LZW) return -1;
    const int borrar = 1 << minimo, fin = borrar + 1;
    constexpr int TABLA = 1 << MAX_BITS_LZW;
    std::array<std::int32_t, TABLA> largo{};  // of each code's string
    std::fill_n(largo.begin(), borrar, 1);    // a colour index stands for itself
    int bitsCodigo = minimo + 1, siguiente = borrar + 2, limite = 2 * borrar, anterior = 0;
    bool primero = true;  // the stream starts, or restarts after a clear code
    std::uint32_t acumulado = 0;
    int bits = 0;
    std::int64_t pixeles = 0;
    unsigned char b = 0;
    while (pixeles < bastan && datos.Byte(b)) {
        acumulado |= std::uint32_t{b} << bits;
        bits += 8;
        while (bits >= bitsCodigo) {
            const int codigo = static_cast<int>(acumulado & ((1u << bitsCodigo) - 1));
            acumulado >>= bitsCodigo;
            bits -= bitsCodigo;
            if (codigo == borrar) {
                bitsCodigo = minimo + 1;
                siguiente = borrar + 2;
                limite = 2 * borrar;
                primero = true;
                continue;
            }
            if (codigo == fin) return pixeles;
            if (primero) {
                if (codigo > borrar) return -1;
                ++pixeles;
                anterior = codigo;
                primero = false;
                continue;
            }
            // A code not yet in the table is the one being made: the previous string and its
            // first index.
            if (codigo > siguiente) return -1;
            pixeles += codigo == siguiente ? largo[static_cast<std::size_t>(anterior)] + 1
                                           : largo[static_cast<std::size_t>(codigo)];
            if (siguiente < TABLA) {
                largo[static_cast<std::size_t>(siguiente)] = largo[static_cast<std::size_t>(anterior)] + 1;
                if (++siguiente >= limite && limite < TABLA) {
                    limite *= 2;
                    ++bitsCodigo;
                }
            }
            anterior = codigo;
        }
    }
    return pixeles;
}

// The pixels of a frame of ancho × alto at (izquierda, arriba) that its decoder must be given to
// paint every one of them that lies on the screen: rows go on past the screen's right edge (their
// pixels counted, not painted) and stop at its bottom edge, interlaced or not, so the last pixel
// painted comes after alto' - 1 whole rows (alto' the rows on the screen). A screen side of 0
// is the frame's, as its decoder takes it.
std::int64_t PixelesNecesariosGif(QSize pantalla, int izquierda, int arriba, int ancho, int alto) {
    const int anchoPantalla = pantalla.width() > 0 ? pantalla.width() : izquierda + ancho;
    const int altoPantalla = pantalla.height() > 0 ? pantalla.height() : arriba + alto;
    const std::int64_t filas = std::clamp(altoPantalla - arriba, 0, alto);
    const std::int64_t columnas = std::clamp(anchoPantalla - izquierda, 0, ancho);
    return filas > 0 && columnas > 0 ? (filas - 1) * ancho + columnas : 0;
}

}  // namespace

Estructura ExaminarGif(QIODevice& d, InfoGif* info) {
    Lector l(d);
    unsigned char h[13] = {};  // the signature and the logical screen's descriptor
    if (!l.Leer(reinterpret_cast<char*>(h), 13) || std::memcmp(h, "GIF", 3) != 0) return Estructura::Danada;
    InfoGif gif;
    gif.Pantalla = QSize(h[6] | h[7] << 8, h[8] | h[9] << 8);
    if (PixelesExcesivos(gif.Pantalla.width(), gif.Pantalla.height())) {
        if (info != nullptr) *info = gif;
        return Estructura::Enorme;
    }
    const auto tabla = [](unsigned char banderas) { return (banderas & 0x80) != 0 ? 3 * (2 << (banderas & 7)) : 0; };
    if (!l.Saltar(tabla(h[10]))) return Estructura::Danada;
    for (;;) {
        unsigned char b = 0;
        if (!l.Byte(b)) return Estructura::Danada;  // the file ends before its first frame
        if (b == 0x21) {  // an extension
            unsigned char etiqueta = 0, n = 0;
            if (!l.Byte(etiqueta)) return Estructura::Danada;
            // A graphic control or application extension's first block is read whole by the
            // decoder, one of length 0 too, before its sub-blocks.
            if ((etiqueta == 0xF9 || etiqueta == 0xFF) && (!l.Byte(n) || !l.Saltar(n))) return Estructura::Danada;
            if (!SaltarSubbloques(l)) return Estructura::Danada;
            continue;
        }
        // The trailer, or a byte that opens no block: a file without a frame.
        if (b != 0x2C) return Estructura::Danada;
        unsigned char m[9] = {};  // the frame's place, its size and its flags
        unsigned char minimo = 0;  // bits of the LZW codes' colour indices
        if (!l.Leer(reinterpret_cast<char*>(m), 9) || !l.Saltar(tabla(m[8])) || !l.Byte(minimo))
            return Estructura::Danada;
        const int izquierda = m[0] | m[1] << 8, arriba = m[2] | m[3] << 8, ancho = m[4] | m[5] << 8,
                  alto = m[6] | m[7] << 8;
        gif.Marco = QSize(ancho, alto);
        const std::int64_t necesarios = PixelesNecesariosGif(gif.Pantalla, izquierda, arriba, ancho, alto);
        DatosGif datos(l);
        const std::int64_t pixeles = PixelesLzw(datos, minimo, necesarios);
        if (pixeles >= 0 && pixeles < necesarios) return Estructura::Danada;
        if (info != nullptr) *info = gif;
        return Estructura::Completa;
    }
}

bool BmpLeible(std::uint32_t cabecera, int bits, std::uint32_t compresion) {
    // Run-length codes follow the palette, wherever the header ends.
    if (compresion == 1 || compresion == 2) return bits == (compresion == 1 ? 8 : 4);
    const bool conocida = cabecera == 12 || cabecera == 40 || cabecera == 52 || cabecera == 56 || cabecera == 64 ||
                          cabecera == 108 || cabecera == 124;
    if (!conocida) return false;
    switch (compresion) {
    case 0: return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case 3:
    case 6: return bits == 16 || bits == 32;
    default: return false;
    }
}

namespace {

// Whether a BMP's run-length codes, from the reader's position, reach the end of its picture of
// ancho × alto: an end-of-picture code, codes that move past the last row, or the last row's
// last pixel set or passed over. Data that ends before them (the file's end, or a code cut
// short) leaves pixels no code reached: the file is cut short. Only the codes are read: a run
// or a row of indices of their own costs one step.
bool RachasHastaElFin(Lector& l, std::int64_t ancho, std::int64_t alto, bool cuatro) {
    std::int64_t x = 0, y = 0;
    unsigned char a = 0, b = 0;
    while (y < alto && l.Byte(a) && l.Byte(b)) {
        if (a > 0) {  // a run of a pixels
            x += a;
        } else if (b == 0) {  // end of line
            x = 0;
            ++y;
        } else if (b == 1) {  // end of picture
            return true;
        } else if (b == 2) {  // a jump right and up
            unsigned char dx = 0, dy = 0;
            if (!l.Byte(dx) || !l.Byte(dy)) break;
            x += dx;
            y += dy;
        } else {  // b indices of their own, in whole 16-bit words
            const int bytes = cuatro ? (b + 1) / 2 : b;
            if (!l.Saltar(bytes)) break;
            x += b;
            if (!l.Saltar(bytes % 2)) break;
        }
    }
    return y >= alto || (y == alto - 1 && x >= ancho);
}

}  // namespace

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
    bmp.Cabecera = pequeno(14, 4);
    std::int64_t ancho = 0, alto = 0;
    std::uint32_t colores = 0;
    if (bmp.Cabecera == 12) {  // the old core header: 16-bit sides, never compressed, 3-byte colours
        ancho = pequeno(18, 2);
        alto = pequeno(20, 2);
        bmp.Bits = static_cast<int>(pequeno(24, 2));
        bmp.BytesColor = 3;
    } else if (bmp.Cabecera >= 40 && bmp.Cabecera <= 0xFFFF) {
        if (!l.Leer(reinterpret_cast<char*>(h) + 26, 28)) return Estructura::Danada;
        ancho = static_cast<std::int32_t>(pequeno(18, 4));
        alto = static_cast<std::int32_t>(pequeno(22, 4));
        bmp.Bits = static_cast<int>(pequeno(28, 2));
        bmp.Compresion = pequeno(30, 4);
        colores = pequeno(46, 4);
    } else if (bmp.Cabecera >= 16 && bmp.Cabecera < 40) {
        return Estructura::NoAdmitida;  // OS/2's shortened headers
    } else {
        return Estructura::Danada;
    }
    bmp.DesdeArriba = alto < 0;
    alto = alto < 0 ? -alto : alto;  // 2^31 at most: in range
    if (ancho <= 0 || alto == 0 || alto > INT_MAX) return Estructura::Danada;
    bmp.Tamano = QSize(static_cast<int>(ancho), static_cast<int>(alto));
    // Run-length coded: 8-bit codes for 8-bit pixels, 4-bit for 4-bit, after the palette. An
    // encoder that writes fewer colours than it declares starts the pixels where they end.
    const bool rachas = bmp.Compresion == 1 || bmp.Compresion == 2;
    if (rachas && bmp.Bits != (bmp.Compresion == 1 ? 8 : 4)) return Estructura::Danada;
    // The kind before the size: a kind no reader here reads is that, however large it says it is.
    if (!BmpLeible(bmp.Cabecera, bmp.Bits, bmp.Compresion)) return Estructura::NoAdmitida;
    if (PixelesExcesivos(ancho, alto)) {
        if (info != nullptr) *info = bmp;
        return Estructura::Enorme;
    }
    if (bmp.Bits <= 8) {
        const std::uint32_t maximo = 1u << bmp.Bits;
        bmp.Colores = static_cast<int>(colores == 0 || colores > maximo ? maximo : colores);
        bmp.InicioPaleta = 14 + std::int64_t{bmp.Cabecera};
    }
    if (rachas) {
        if (bmp.InicioPixeles < bmp.InicioPaleta || bmp.InicioPixeles > d.size()) return Estructura::Danada;
        bmp.Colores = static_cast<int>(
            std::min<std::int64_t>(bmp.Colores, (bmp.InicioPixeles - bmp.InicioPaleta) / bmp.BytesColor));
        if (!l.Saltar(bmp.InicioPixeles - l.Posicion()) ||
            !RachasHastaElFin(l, ancho, alto, bmp.Compresion == 2))
            return Estructura::Danada;
    } else {
        // Uncompressed or with bit masks: rows padded to 4 bytes, all in the file.
        const std::int64_t fila = (ancho * bmp.Bits + 31) / 32 * 4;
        if (SumarSaturado(bmp.InicioPixeles, MultiplicarSaturado(fila, alto)) > d.size()) return Estructura::Danada;
    }
    if (info != nullptr) *info = bmp;
    return Estructura::Completa;
}

}  // namespace CabeceraImagen
