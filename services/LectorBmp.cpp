#include "services/LectorBmp.h"

#include "services/BmpRle.h"
#include "services/ReduccionFilas.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

namespace LectorBmp {

namespace {

using CabeceraImagen::InfoBmp;
using ColorRgba = std::array<std::uint8_t, 4>;

// The info headers by their size in bytes: the old core header (16-bit sides, 3-byte colours),
// BITMAPINFOHEADER, the second and third versions some image editors write (the colour masks,
// then the alpha mask, inside the header), OS/2's second header, and the fourth and fifth
// versions (masks, alpha and colour space inside the header).
constexpr std::uint32_t CABECERA_NUCLEO = 12;
constexpr std::uint32_t CABECERA_V2 = 52;
constexpr std::uint32_t CABECERA_V3 = 56;
constexpr std::uint32_t CABECERA_V4 = 108;
constexpr std::uint32_t CABECERA_V5 = 124;
constexpr qsizetype INICIO_CABECERA = 14;  // after the file header
// Red, green, blue and alpha masks, inside a header of 52 bytes or more, lie where the masks
// after a 40-byte header lie.
constexpr qsizetype INICIO_MASCARAS = 54;

// The compressions of an uncompressed or bit-field BMP.
constexpr std::uint32_t SIN_COMPRIMIR = 0;
constexpr std::uint32_t CAMPOS_DE_BITS = 3;
constexpr std::uint32_t CAMPOS_CON_ALFA = 6;

// A field of a pixel value (red, green, blue, alpha) made 8 bits by one rule, whatever its
// width: the field's bits, read as a fraction of the largest value they hold, repeated after
// themselves and cut to 8 bits. A field of 8 bits is itself; a narrower one is widened to the
// full range, 0 to 0 and its largest value to 255 (5 bits: 31 to 255, 16 to 132; 1 bit: 0 or
// 255); a wider one gives its top 8 bits (10 bits: 1023 to 255). The bits a mask selects are
// read in order even where the mask has gaps (no encoder writes one).
struct Campo {
    enum class Modo { Corte, Tabla, Disperso };
    Modo modo = Modo::Tabla;
    std::uint32_t mascara = 0, desplazamiento = 0;
    int corte = 0;                          // Corte: a run of 8 bits or more, from this bit up
    std::array<std::uint8_t, 256> tabla{};  // Tabla: every value of a field that spans 8 bits or
                                            // fewer, after its shift; Disperso: the top 8 (or
                                            // fewer) of its bits, gathered, made 8 bits
    std::array<std::uint8_t, 8> posiciones{};  // Disperso: those bits' places, highest first
    int cuantos = 0;                           // and how many

    explicit Campo(std::uint32_t m = 0) : mascara(m) {
        desplazamiento = m == 0 ? 0 : static_cast<std::uint32_t>(std::countr_zero(m));
        const std::uint32_t bajada = m >> desplazamiento;
        const int ancho = std::popcount(m);
        if (ancho >= 8 && std::has_single_bit(std::uint64_t{bajada} + 1)) {
            modo = Modo::Corte;
            corte = static_cast<int>(desplazamiento) + ancho - 8;
        } else if (bajada < 256) {
            modo = Modo::Tabla;
            for (std::uint32_t x = 0; x < 256; ++x) tabla[x] = Ampliado(Reunidos(x & bajada, bajada), std::popcount(bajada));
        } else {
            modo = Modo::Disperso;
            for (int bit = 31; bit >= 0 && cuantos < 8; --bit)
                if ((m >> bit & 1u) != 0) posiciones[static_cast<std::size_t>(cuantos++)] = static_cast<std::uint8_t>(bit);
            for (std::uint32_t x = 0; x < (1u << cuantos); ++x) tabla[x] = Ampliado(x, cuantos);
        }
    }

    std::uint8_t operator()(std::uint32_t v) const {
        switch (modo) {
        case Modo::Corte: return static_cast<std::uint8_t>(v >> corte);
        case Modo::Tabla: return tabla[(v & mascara) >> desplazamiento];
        case Modo::Disperso: break;
        }
        std::uint32_t x = 0;
        for (int i = 0; i < cuantos; ++i) x = x << 1 | (v >> posiciones[static_cast<std::size_t>(i)] & 1u);
        return tabla[x];
    }

    // The bits of x that mascara selects, side by side from the lowest up.
    static std::uint32_t Reunidos(std::uint32_t x, std::uint32_t mascara) {
        std::uint32_t r = 0;
        for (int n = 0; mascara != 0; mascara &= mascara - 1) {
            if ((x >> std::countr_zero(mascara) & 1u) != 0) r |= 1u << n;
            ++n;
        }
        return r;
    }
    // A value of n bits (at most 8) repeated after itself to 8 bits; 0 for n = 0.
    static std::uint8_t Ampliado(std::uint32_t x, int n) {
        if (n == 0) return 0;
        std::uint32_t r = 0;
        int bits = 0;
        for (; bits < 8; bits += n) r = r << n | x;
        return static_cast<std::uint8_t>(r >> (bits - 8));
    }
};

// How the rows of an uncompressed or bit-field BMP become RGBA.
struct Pixeles {
    int bits = 0;
    bool alfa = false;  // the alpha field counts; otherwise every pixel is opaque
    std::int64_t inicio = 0, bytesFila = 0;
    std::array<ColorRgba, 256> tabla{};  // the palette's colours, at 8 bits a pixel or fewer
    std::array<Campo, 4> campos;         // red, green, blue, alpha, above 8 bits
    bool bgr24 = false;                  // 24-bit blue, green, red bytes: copied without the fields

    // A row of the file as canales bytes a pixel (RGBA or RGB).
    template <int Canales>
    void Convertir(const std::uint8_t* fila, std::uint8_t* o, std::int64_t ancho) const {
        for (std::int64_t x = 0; x < ancho; ++x, o += Canales) {
            if (bits <= 8) {
                const int i = bits == 8 ? fila[x]
                              : bits == 4 ? (fila[x >> 1] >> ((x & 1) != 0 ? 0 : 4)) & 15
                                          : (fila[x >> 3] >> (7 - (x & 7))) & 1;
                std::memcpy(o, tabla[static_cast<std::size_t>(i)].data(), Canales);
                continue;
            }
            const std::uint8_t* p = fila + x * (bits / 8);
            if (bgr24) {
                o[0] = p[2];
                o[1] = p[1];
                o[2] = p[0];
                if constexpr (Canales == 4) o[3] = 255;
                continue;
            }
            std::uint32_t v = p[0] | std::uint32_t{p[1]} << 8;
            if (bits > 16) v |= std::uint32_t{p[2]} << 16;
            if (bits > 24) v |= std::uint32_t{p[3]} << 24;
            o[0] = campos[0](v);
            o[1] = campos[1](v);
            o[2] = campos[2](v);
            if constexpr (Canales == 4) o[3] = alfa ? campos[3](v) : 255;
        }
    }
};

std::uint32_t Le(const QByteArray& b, qsizetype i, int n) {
    std::uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = v << 8 | static_cast<std::uint8_t>(b[i + k]);
    return v;
}

// The layout of an uncompressed or bit-field BMP, read as Qt's decoder reads it; false with
// the reason for a kind it refuses.
bool Preparar(QIODevice& d, const InfoBmp& info, Pixeles& p, QString& error) {
    const std::uint32_t cabecera = info.Cabecera, compresion = info.Compresion;
    p.bits = info.Bits;
    if (!CabeceraImagen::BmpLeible(cabecera, p.bits, compresion) || compresion == 1 || compresion == 2) {
        error = QStringLiteral("a kind of BMP no decoder here reads (a header of %1 bytes, %2 bits, compression %3)")
                    .arg(cabecera)
                    .arg(p.bits)
                    .arg(compresion);
        return false;
    }
    const QByteArray h = d.seek(0) ? d.read(INICIO_CABECERA + CABECERA_V5) : QByteArray();
    if (h.size() < INICIO_CABECERA + cabecera) {
        error = QStringLiteral("the file ends inside its header");
        return false;
    }
    const bool nucleo = cabecera == CABECERA_NUCLEO;
    const bool campos = compresion == CAMPOS_DE_BITS || compresion == CAMPOS_CON_ALFA;
    // The masks the header holds (OS/2's and the 40-byte one none), and those read: with bit
    // fields red, green, blue and, where the compression says so or the header holds it, alpha
    // (after the header, what it does not hold); uncompressed, a fourth or fifth version's,
    // whose alpha mask Qt's decoder reads at 32 bits. A 52- or 56-byte header thus reads as a
    // 40-byte one with its masks after it.
    const int enCabecera = cabecera == CABECERA_V2 ? 3 : cabecera == CABECERA_V3 || cabecera >= CABECERA_V4 ? 4 : 0;
    int conCampos = std::max(compresion == CAMPOS_CON_ALFA ? 4 : 3, enCabecera);
    std::int64_t posicion = INICIO_CABECERA + cabecera;  // the palette or the masks after the header
    // Alpha bit fields whose pixels start after the colour masks but where the alpha mask would
    // lie: the file holds three masks, as bit fields without alpha do, and is read as they are,
    // opaque. Its alpha mask would be its first pixels' bytes: a picture transparent wholly or
    // in stripes.
    if (compresion == CAMPOS_CON_ALFA && enCabecera < 4) {
        const std::int64_t alfa = posicion + 4 * (3 - std::min(enCabecera, 3));  // the alpha mask's place
        if (info.InicioPixeles >= alfa && info.InicioPixeles < alfa + 4) conCampos = 3;
    }
    const int leidas = campos ? conCampos : cabecera >= CABECERA_V4 ? 4 : 0;
    const int despues = std::max(0, leidas - enCabecera);
    const QByteArray tras = despues > 0 && d.seek(posicion) ? d.read(4 * despues) : QByteArray();
    if (tras.size() < 4 * despues) {
        error = QStringLiteral("the file ends inside its bit masks");
        return false;
    }
    posicion += 4 * despues;
    std::array<std::uint32_t, 4> mascaras{};
    for (int i = 0; i < leidas; ++i)
        mascaras[static_cast<std::size_t>(i)] =
            i < enCabecera ? Le(h, INICIO_MASCARAS + 4 * i, 4) : Le(tras, 4 * (i - enCabecera), 4);
    p.alfa = (campos && mascaras[3] != 0) || (compresion == SIN_COMPRIMIR && p.bits == 32 && mascaras[3] == 0xFF000000u);
    if (compresion == SIN_COMPRIMIR && p.bits >= 24)
        mascaras = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, p.alfa ? 0xFF000000u : 0};
    else if (compresion == SIN_COMPRIMIR && p.bits == 16)
        mascaras = {0x7C00u, 0x03E0u, 0x001Fu, 0};
    for (std::size_t i = 0; i < 4; ++i) p.campos[i] = Campo(mascaras[i]);
    p.bgr24 = p.bits == 24;
    if (p.bits <= 8) {
        const std::uint32_t usados = nucleo ? 0 : Le(h, 46, 4);
        const std::int64_t colores = usados != 0 ? usados : std::int64_t{1} << p.bits;
        const int bytesColor = nucleo ? 3 : 4;
        // Qt's decoder wants the whole palette and a byte after it.
        if (colores > 256 || posicion + colores * bytesColor >= d.size() || !d.seek(posicion)) {
            error = QStringLiteral("a BMP palette of %1 colours the file cannot hold").arg(colores);
            return false;
        }
        const QByteArray paleta = d.read(colores * bytesColor);
        p.tabla.fill({0, 0, 0, 255});
        // A 1-bit picture's second colour, when the palette has one colour only: white.
        if (p.bits == 1) p.tabla[1] = {255, 255, 255, 255};
        for (qsizetype i = 0; i < colores; ++i) {
            const qsizetype k = i * bytesColor;
            p.tabla[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(paleta[k + 2]),
                                                    static_cast<std::uint8_t>(paleta[k + 1]),
                                                    static_cast<std::uint8_t>(paleta[k]), 255};
        }
        posicion += colores * bytesColor;
    }
    // The pixels start where the file header says, unless that lies before what was just read.
    p.inicio = std::max(info.InicioPixeles, posicion);
    p.bytesFila = (std::int64_t{info.Tamano.width()} * p.bits + 31) / 32 * 4;
    return true;
}

// Where the rows go, in the file's order: into the output at its own size, or averaged into it.
class Salida final : public FilasBmpRle {
public:
    Salida(const InfoBmp& info, QSize destino, std::uint8_t* salida, bool alfa)
        : ancho_(info.Tamano.width()), alto_(info.Tamano.height()), desdeArriba_(info.DesdeArriba), salida_(salida),
          canales_(destino == info.Tamano || alfa ? 4 : 3) {
        if (destino != info.Tamano) {
            reductor_ = ReduccionFilas::Crear(canales_ == 4 ? ReduccionFilas::Canales::Rgba : ReduccionFilas::Canales::Rgb,
                                              info.Tamano, destino, salida, !desdeArriba_);
        }
    }
    int Canales() const { return canales_; }
    bool Escalada() const { return reductor_ != nullptr; }

    // Where the next row is written when nothing is scaled: its place in the output.
    std::uint8_t* Directa() const {
        const std::int64_t fila = desdeArriba_ ? y_ : alto_ - 1 - y_;
        return salida_ + static_cast<std::size_t>(fila) * static_cast<std::size_t>(ancho_) * 4;
    }
    // The row written at Directa, or a row to average.
    void Fila(const std::uint8_t* fila) override {
        if (reductor_) {
            reductor_->Fila(fila);
        } else if (fila != Directa()) {
            std::memcpy(Directa(), fila, static_cast<std::size_t>(ancho_) * 4);
        }
        ++y_;
    }
    // Rows left as they are in the output (zero bytes: transparent black).
    void Vacias(std::int64_t n) override {
        if (reductor_) reductor_->Vacias(static_cast<std::uint64_t>(n));
        y_ += n;
    }

private:
    std::int64_t ancho_, alto_;
    bool desdeArriba_;
    std::uint8_t* salida_;
    int canales_;
    std::unique_ptr<ReduccionFilas::Reductor> reductor_;
    std::int64_t y_ = 0;
};

// The rows of an uncompressed or bit-field BMP, from the file into s.
bool LeerFilas(QIODevice& d, const InfoBmp& info, const Pixeles& p, Salida& s) {
    const std::int64_t ancho = info.Tamano.width(), alto = info.Tamano.height();
    std::vector<std::uint8_t> fila(static_cast<std::size_t>(p.bytesFila));
    std::vector<std::uint8_t> convertida(s.Escalada() ? static_cast<std::size_t>(ancho) * 4 : 0);
    bool quedan = d.seek(p.inicio);
    for (std::int64_t y = 0; y < alto; ++y) {
        // Rows the file is too short for are zero bytes.
        const qint64 leidos = quedan ? d.read(reinterpret_cast<char*>(fila.data()), p.bytesFila) : 0;
        if (leidos < p.bytesFila) {
            std::fill(fila.begin() + std::max<qint64>(leidos, 0), fila.end(), std::uint8_t{0});
            quedan = false;
        }
        std::uint8_t* o = s.Escalada() ? convertida.data() : s.Directa();
        if (s.Canales() == 4)
            p.Convertir<4>(fila.data(), o, ancho);
        else
            p.Convertir<3>(fila.data(), o, ancho);
        s.Fila(o);
    }
    return true;
}

}  // namespace

std::int64_t BytesAparte(const InfoBmp& info) {
    return CabeceraImagen::MultiplicarSaturado(info.Tamano.width(), BYTES_COLUMNA);
}

bool LeerRGBA(QIODevice& archivo, const InfoBmp& info, QSize destino, std::vector<std::uint8_t>& bytes, QString& error) {
    if (destino.isEmpty() || destino.width() > info.Tamano.width() || destino.height() > info.Tamano.height() ||
        (destino != info.Tamano && !ReduccionFilas::Cabe(info.Tamano, destino))) {
        error = QStringLiteral("%1 x %2 cannot be read at %3 x %4")
                    .arg(info.Tamano.width())
                    .arg(info.Tamano.height())
                    .arg(destino.width())
                    .arg(destino.height());
        return false;
    }
    const bool rachas = info.Compresion == 1 || info.Compresion == 2;
    Pixeles p;
    if (!rachas && !Preparar(archivo, info, p, error)) return false;
    std::vector<std::uint8_t> salida;
    try {
        // Zero bytes: transparent black wherever run-length codes set nothing.
        ReduccionFilas::ReservarSalida(salida, static_cast<std::size_t>(destino.width()) * static_cast<std::size_t>(destino.height()) * 4);
        Salida s(info, destino, salida.data(), rachas || p.alfa);
        const bool leida = rachas ? DecodificarBmpRle(archivo, info, s) : LeerFilas(archivo, info, p, s);
        if (!leida) throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("not enough memory for %1 x %2").arg(info.Tamano.width()).arg(info.Tamano.height());
        return false;
    }
    bytes = std::move(salida);
    return true;
}

}  // namespace LectorBmp
