#include "services/LectorPng.h"

#include "services/ReduccionFilas.h"

#include <QIODevice>

#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace LectorPng {

namespace {

// ---- the file, through libpng -----------------------------------------------------------

// The file is read this much at a time, and libpng inflates its pixel data in steps of the same
// size: few system calls for a 150 MB image, little memory for a 30 KB map tile.
constexpr qint64 BLOQUE_MAXIMO = qint64{1} << 20;  // bytes
constexpr qint64 BLOQUE_MINIMO = 8192;             // bytes, libpng's own step
// The compressed pixel data libpng takes in at a time. What it holds when the last row comes
// out is inflated to its end before libpng asks for more (where the read stops): 8 KB inflate
// to 8.5 MB at most, a few ms, whatever follows the rows.
constexpr std::size_t ENTRADA_COMPRIMIDA = 8192;    // bytes

// What libpng's callbacks share with the steps below. Plain data only: libpng leaves a failed
// call by longjmp, which runs no destructor; the buffers belong to LeerRGBA.
struct Lectura {
    png_structp png = nullptr;
    png_infop info = nullptr;
    QIODevice* archivo = nullptr;
    unsigned char* bloque = nullptr;  // the part of the file read ahead
    std::size_t capacidad = 0, inicio = 0, fin = 0;
    // Rows libpng has still to hand over (of every pass); once none is left the picture is
    // complete, and whatever libpng would read or check after it ends the read.
    std::uint64_t filasPendientes = 0;
    bool completa = false;
    std::uint32_t filaEnCurso = 0;  // the row being read when the picture became complete
    char error[160] = {};
};

[[noreturn]] void ErrorPng(png_structp png, png_const_charp texto) {
    auto* l = static_cast<Lectura*>(png_get_error_ptr(png));
    std::snprintf(l->error, sizeof l->error, "%s", texto != nullptr ? texto : "libpng error");
    png_longjmp(png, 1);
}

// A warning is about a chunk libpng passes over or an oddity it reads through: nothing to tell.
void AvisoPng(png_structp, png_const_charp) {}

void LeerDatos(png_structp png, png_bytep destino, std::size_t n) {
    auto* l = static_cast<Lectura*>(png_get_io_ptr(png));
    // After the last row libpng inflates the rest of the pixel data to its end, however long
    // it goes on (a few bytes in a real file, gigabytes of zeros in a hostile one), and reads
    // the chunks after it: nothing the picture needs.
    if (l->completa) png_longjmp(png, 1);
    while (n > 0) {
        if (l->inicio == l->fin) {
            const qint64 leidos = l->archivo->read(reinterpret_cast<char*>(l->bloque), static_cast<qint64>(l->capacidad));
            if (leidos <= 0) png_error(png, "the file ends inside the image");
            l->inicio = 0;
            l->fin = static_cast<std::size_t>(leidos);
        }
        const std::size_t k = std::min(n, l->fin - l->inicio);
        std::memcpy(destino, l->bloque + l->inicio, k);
        l->inicio += k;
        destino += k;
        n -= k;
    }
}

// libpng's structures, destroyed on every way out of LeerRGBA.
struct EstructurasPng {
    Lectura& l;
    explicit EstructurasPng(Lectura& lectura) : l(lectura) {
        l.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &l, ErrorPng, AvisoPng);
        if (l.png != nullptr) l.info = png_create_info_struct(l.png);
    }
    ~EstructurasPng() {
        if (l.png != nullptr) png_destroy_read_struct(&l.png, l.info != nullptr ? &l.info : nullptr, nullptr);
    }
    EstructurasPng(const EstructurasPng&) = delete;
    EstructurasPng& operator=(const EstructurasPng&) = delete;
};

// ---- what libpng hands over ---------------------------------------------------------------

// The rows libpng writes, after the transformations it is asked for.
enum class Forma {
    Gris,      // 1 byte a pixel
    GrisAlfa,  // 2
    Rgb,       // 3
    Rgba,      // 4
    Indice,    // 1: an entry of Plan::tabla
};

struct Plan {
    std::uint32_t ancho = 0, alto = 0;
    int bits = 0, tipo = 0;
    bool entrelazada = false;
    int pasadas = 1;  // of Adam7, as libpng hands the rows over
    Forma forma = Forma::Rgba;
    std::size_t bytesFila = 0;
    // Palette, and grey of up to 8 bits where Qt's colours are not plain grey levels: RGBA.
    std::array<std::array<unsigned char, 4>, 256> tabla{};
    bool tablaOpaca = true;
};

// The colours Qt's decoder gives palette indices and grey levels of up to 8 bits. Grey levels
// are i × 255 / (levels - 1); the grey a tRNS chunk names is transparent black (at 1 bit,
// transparent black or white). A palette index past the palette takes the first entry, except
// at 1 bit, whose table of two starts as opaque black and white.
void TablaComoQt(png_structp png, png_infop info, Plan& p) {
    auto& t = p.tabla;
    t.fill({0, 0, 0, 0});
    const int niveles = 1 << std::min(p.bits, 8);
    if (p.tipo == PNG_COLOR_TYPE_PALETTE) {
        t[0] = {0, 0, 0, 255};
        t[1] = {255, 255, 255, 255};
        png_colorp paleta = nullptr;
        int n = 0;
        png_get_PLTE(png, info, &paleta, &n);
        png_bytep alfas = nullptr;
        int nAlfas = 0;
        png_color_16p gris = nullptr;
        if (png_get_tRNS(png, info, &alfas, &nAlfas, &gris) == 0 || alfas == nullptr) nAlfas = 0;
        n = std::clamp(n, 0, 256);
        for (int i = 0; i < n; ++i)
            t[i] = {paleta[i].red, paleta[i].green, paleta[i].blue,
                    static_cast<unsigned char>(i < nAlfas ? alfas[i] : 255)};
        if (p.bits > 1)
            for (int i = n; i < 256; ++i) t[i] = t[0];
    } else {
        for (int i = 0; i < niveles; ++i) {
            const auto c = static_cast<unsigned char>(i * 255 / (niveles - 1));
            t[i] = {c, c, c, 255};
        }
        png_bytep alfas = nullptr;
        int nAlfas = 0;
        png_color_16p gris = nullptr;
        if (png_get_tRNS(png, info, &alfas, &nAlfas, &gris) != 0 && gris != nullptr && gris->gray < niveles) {
            if (p.bits == 1)
                t[gris->gray][3] = 0;
            else
                t[gris->gray] = {0, 0, 0, 0};
        }
    }
    p.tablaOpaca = std::all_of(t.begin(), t.begin() + niveles, [](const auto& c) { return c[3] == 255; });
}

// Asks libpng for the rows the read needs: RGBA at the image's own size (an index where the
// table gives the colours), the fewest channels that keep the picture when scaled. 16-bit
// samples become 8-bit ones rounded to nearest, as Qt's conversion does.
Forma Transformar(png_structp png, png_infop info, bool entera, Plan& p) {
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (p.bits == 16) png_set_scale_16(png);
    switch (p.tipo) {
    case PNG_COLOR_TYPE_PALETTE:
        if (p.bits < 8) png_set_packing(png);
        TablaComoQt(png, info, p);
        return Forma::Indice;
    case PNG_COLOR_TYPE_GRAY:
        if (p.bits <= 8 && (entera || trns)) {
            if (p.bits < 8) png_set_packing(png);
            TablaComoQt(png, info, p);
            return Forma::Indice;
        }
        if (p.bits < 8) png_set_expand_gray_1_2_4_to_8(png);
        if (trns) png_set_tRNS_to_alpha(png);  // 16 bits: the grey keeps its level, as with Qt
        if (!entera) return trns ? Forma::GrisAlfa : Forma::Gris;
        png_set_gray_to_rgb(png);
        if (!trns) png_set_filler(png, 0xFFFF, PNG_FILLER_AFTER);
        return Forma::Rgba;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        if (!entera) return Forma::GrisAlfa;
        png_set_gray_to_rgb(png);
        return Forma::Rgba;
    case PNG_COLOR_TYPE_RGB:
        if (trns) {
            png_set_tRNS_to_alpha(png);
            return Forma::Rgba;
        }
        if (!entera) return Forma::Rgb;
        png_set_filler(png, 0xFFFF, PNG_FILLER_AFTER);
        return Forma::Rgba;
    default:
        return Forma::Rgba;
    }
}

// The steps that call libpng, each with plain locals only: a libpng error comes back here by
// longjmp.

// The header, with the limits and the chunks skipped set first.
bool LeerCabecera(Lectura& l, Plan& p) {
    if (setjmp(png_jmpbuf(l.png))) return false;
    png_set_user_limits(l.png, LADO_MAXIMO, LADO_MAXIMO);
    png_set_chunk_cache_max(l.png, 32);
    png_set_chunk_malloc_max(l.png, 1 << 20);
    // Everything but IHDR, PLTE, tRNS, IDAT and IEND is passed over unread (its CRC still read).
    png_set_keep_unknown_chunks(l.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // Files whose zlib header claims too small a window still decode, as with Qt.
    png_set_option(l.png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
    png_set_compression_buffer_size(l.png, ENTRADA_COMPRIMIDA);
    png_set_read_fn(l.png, &l, LeerDatos);
    png_read_info(l.png, l.info);
    png_uint_32 ancho = 0, alto = 0;
    int bits = 0, tipo = 0, entrelazado = 0;
    png_get_IHDR(l.png, l.info, &ancho, &alto, &bits, &tipo, &entrelazado, nullptr, nullptr);
    p.ancho = ancho;
    p.alto = alto;
    p.bits = bits;
    p.tipo = tipo;
    p.entrelazada = entrelazado != PNG_INTERLACE_NONE;
    return true;
}

// Counts the rows libpng hands over: called for each, after its pixels are ready.
void FilaLista(png_structp png, png_row_infop, png_bytep) {
    auto* l = static_cast<Lectura*>(png_get_io_ptr(png));
    if (l->filasPendientes > 0 && --l->filasPendientes == 0) l->completa = true;
}

// The rows libpng hands over: every row, or each pass's rows of an interlaced picture (a pass
// without columns has none).
std::uint64_t FilasLeidas(const Plan& p) {
    if (!p.entrelazada) return p.alto;
    std::uint64_t filas = 0;
    for (int pasada = 0; pasada < 7; ++pasada)
        if (PNG_PASS_COLS(p.ancho, pasada) > 0) filas += PNG_PASS_ROWS(p.alto, pasada);
    return filas;
}

bool PrepararFilas(Lectura& l, bool entera, Plan& p) {
    if (setjmp(png_jmpbuf(l.png))) return false;
    p.forma = Transformar(l.png, l.info, entera, p);
    if (p.entrelazada) p.pasadas = png_set_interlace_handling(l.png);
    l.filasPendientes = FilasLeidas(p);
    png_set_read_user_transform_fn(l.png, FilaLista);
    png_read_update_info(l.png, l.info);
    p.bytesFila = png_get_rowbytes(l.png, l.info);
    return true;
}

// Where each source row goes: libpng writes row y at Fila(y), then Recibida(y) takes it.
class Receptor {
public:
    virtual unsigned char* Fila(std::uint32_t y) = 0;
    virtual void Recibida(std::uint32_t y) = 0;

protected:
    ~Receptor() = default;
};

// Each pass writes its pixels into the rows of the last ones (libpng's interlace handling), so
// a row is received once the last pass is over it.
void RecorrerFilas(Lectura& l, const Plan& p, Receptor& r) {
    for (int pasada = 0; pasada < p.pasadas; ++pasada) {
        for (std::uint32_t y = 0; y < p.alto; ++y) {
            l.filaEnCurso = y;
            png_read_row(l.png, r.Fila(y), nullptr);
            if (pasada == p.pasadas - 1) r.Recibida(y);
        }
    }
}

// The picture ends with its last row: the rest of the pixel data, the last chunk's CRC and the
// chunks after it are neither inflated nor checked (the stream's checksum only where it sits in
// the input the last row came out of), and a failure there leaves the picture as it is. The row being read then holds its pixels; those after it in the
// last pass hold theirs from the passes before.
bool LeerFilas(Lectura& l, const Plan& p, Receptor& r) {
    if (setjmp(png_jmpbuf(l.png))) {
        if (!l.completa) return false;
        for (std::uint32_t y = l.filaEnCurso; y < p.alto; ++y) r.Recibida(y);
        return true;
    }
    RecorrerFilas(l, p, r);
    return true;
}

// ---- at the image's own size ------------------------------------------------------------

// RGBA rows written by libpng straight into the output.
class FilasDirectas final : public Receptor {
public:
    FilasDirectas(unsigned char* salida, std::uint32_t ancho) : salida_(salida), bytesFila_(std::size_t{ancho} * 4) {}
    unsigned char* Fila(std::uint32_t y) override { return salida_ + bytesFila_ * y; }
    void Recibida(std::uint32_t) override {}

private:
    unsigned char* salida_;
    std::size_t bytesFila_;
};

// Indices turned into RGBA through the table. An interlaced picture keeps every row's indices
// until its last pass (a byte a pixel beside the output's four).
class FilasDeTabla final : public Receptor {
public:
    FilasDeTabla(unsigned char* salida, const Plan& p, std::size_t bytesFila)
        : salida_(salida), plan_(p), bytesFila_(bytesFila),
          filas_(p.entrelazada ? bytesFila * p.alto : bytesFila) {}
    unsigned char* Fila(std::uint32_t y) override { return filas_.data() + (plan_.entrelazada ? bytesFila_ * y : 0); }
    void Recibida(std::uint32_t y) override {
        const unsigned char* indices = Fila(y);
        unsigned char* o = salida_ + std::size_t{plan_.ancho} * 4 * y;
        for (std::uint32_t x = 0; x < plan_.ancho; ++x, o += 4) std::memcpy(o, plan_.tabla[indices[x]].data(), 4);
    }

private:
    unsigned char* salida_;
    const Plan& plan_;
    std::size_t bytesFila_;
    std::vector<unsigned char> filas_;
};

// ---- scaled -----------------------------------------------------------------------------

// Source rows averaged into the output; indices turned into colours first.
class FilasEscaladas final : public Receptor {
public:
    FilasEscaladas(unsigned char* salida, const Plan& p, QSize destino) : plan_(p), fila_(p.bytesFila) {
        using ReduccionFilas::Canales;
        Canales canales = Canales::Rgba;
        switch (p.forma) {
        case Forma::Gris: canales = Canales::Gris; break;
        case Forma::GrisAlfa: canales = Canales::GrisAlfa; break;
        case Forma::Rgb: canales = Canales::Rgb; break;
        case Forma::Rgba: canales = Canales::Rgba; break;
        case Forma::Indice:
            color_.resize(std::size_t{p.ancho} * (p.tablaOpaca ? 3 : 4));
            canales = p.tablaOpaca ? Canales::Rgb : Canales::Rgba;
            break;
        }
        const QSize fuente(static_cast<int>(p.ancho), static_cast<int>(p.alto));
        reductor_ = ReduccionFilas::Crear(canales, fuente, destino, salida);
    }
    unsigned char* Fila(std::uint32_t) override { return fila_.data(); }
    void Recibida(std::uint32_t) override {
        if (plan_.forma != Forma::Indice) {
            reductor_->Fila(fila_.data());
            return;
        }
        const std::size_t canales = plan_.tablaOpaca ? 3 : 4;
        unsigned char* o = color_.data();
        for (std::uint32_t x = 0; x < plan_.ancho; ++x, o += canales)
            std::memcpy(o, plan_.tabla[fila_[x]].data(), canales);
        reductor_->Fila(color_.data());
    }

private:
    const Plan& plan_;
    std::vector<unsigned char> fila_, color_;
    std::unique_ptr<ReduccionFilas::Reductor> reductor_;
};

}  // namespace

bool LeerRGBA(QIODevice& archivo, QSize destino, std::vector<std::uint8_t>& bytes, QString& error) {
    if (!archivo.seek(0)) {
        error = QStringLiteral("the file cannot be read from its start");
        return false;
    }
    std::vector<unsigned char> bloque(static_cast<std::size_t>(std::clamp(archivo.size(), BLOQUE_MINIMO, BLOQUE_MAXIMO)));
    Lectura l;
    l.archivo = &archivo;
    l.bloque = bloque.data();
    l.capacidad = bloque.size();
    const EstructurasPng estructuras(l);
    if (l.png == nullptr || l.info == nullptr) {
        error = QStringLiteral("libpng could not start");
        return false;
    }
    Plan p;
    if (!LeerCabecera(l, p)) {
        error = QString::fromLatin1(l.error);
        return false;
    }
    const QSize tamano(static_cast<int>(p.ancho), static_cast<int>(p.alto));
    if (p.entrelazada && destino != tamano) {
        error = QStringLiteral("an interlaced PNG is read at its own size only");
        return false;
    }
    if (destino.isEmpty() || destino.width() > tamano.width() || destino.height() > tamano.height()) {
        error = QStringLiteral("%1 x %2 cannot be read at %3 x %4")
                    .arg(tamano.width())
                    .arg(tamano.height())
                    .arg(destino.width())
                    .arg(destino.height());
        return false;
    }
    const bool entera = destino == tamano;
    if (!PrepararFilas(l, entera, p)) {
        error = QString::fromLatin1(l.error);
        return false;
    }
    std::vector<std::uint8_t> salida;
    ReduccionFilas::ReservarSalida(salida, static_cast<std::size_t>(destino.width()) * static_cast<std::size_t>(destino.height()) * 4);
    bool leida = false;
    if (entera && p.forma == Forma::Rgba) {
        FilasDirectas filas(salida.data(), p.ancho);
        leida = LeerFilas(l, p, filas);
    } else if (entera) {
        FilasDeTabla filas(salida.data(), p, p.bytesFila);
        leida = LeerFilas(l, p, filas);
    } else {
        FilasEscaladas filas(salida.data(), p, destino);
        leida = LeerFilas(l, p, filas);
    }
    if (!leida) {
        error = QString::fromLatin1(l.error);
        return false;
    }
    bytes = std::move(salida);
    return true;
}

}  // namespace LectorPng
