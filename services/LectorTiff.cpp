#include "services/LectorTiff.h"

#include "services/ReduccionFilas.h"

#include <QImage>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace LectorTiff {

namespace {

using CabeceraImagen::Estructura;
using CabeceraImagen::MultiplicarSaturado;
using CabeceraImagen::SumarSaturado;

// ---- the file, through libtiff ------------------------------------------------------------

QIODevice* Dispositivo(thandle_t h) { return static_cast<QIODevice*>(h); }

tmsize_t LeerProc(thandle_t h, void* destino, tmsize_t n) {
    return static_cast<tmsize_t>(Dispositivo(h)->read(static_cast<char*>(destino), static_cast<qint64>(n)));
}
tmsize_t EscribirProc(thandle_t, void*, tmsize_t) { return -1; }
toff_t BuscarProc(thandle_t h, toff_t desplazamiento, int desde) {
    QIODevice* d = Dispositivo(h);
    qint64 pos = static_cast<qint64>(desplazamiento);
    if (desde == SEEK_CUR) pos += d->pos();
    if (desde == SEEK_END) pos += d->size();
    if (pos < 0 || !d->seek(pos)) return static_cast<toff_t>(-1);
    return static_cast<toff_t>(pos);
}
int CerrarProc(thandle_t) { return 0; }
toff_t TamanoProc(thandle_t h) { return static_cast<toff_t>(Dispositivo(h)->size()); }
// Never mapped: the file's pages would count in the process's memory as they are read.
int MapearProc(thandle_t, void**, toff_t*) { return 0; }
void DesmapearProc(thandle_t, void*, toff_t) {}

// The first error libtiff reports on a file; warnings (tags it passes over, odd values it reads
// through) tell nothing the picture needs.
struct Errores {
    bool hubo = false;
    char texto[256] = {};
};

int ErrorTiff(TIFF*, void* datos, const char* modulo, const char* formato, va_list args) {
    auto* e = static_cast<Errores*>(datos);
    if (!e->hubo) {
        char mensaje[200] = {};
        std::vsnprintf(mensaje, sizeof mensaje, formato, args);
        std::snprintf(e->texto, sizeof e->texto, "%s: %s", modulo != nullptr ? modulo : "libtiff", mensaje);
    }
    e->hubo = true;
    return 1;
}

int AvisoTiff(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff's process-wide handlers print to the standard error whatever a file's own handlers
// do not take (messages before a file is open, Qt's decoder's): cleared once.
void SilenciarLibtiff() {
    static std::once_flag una;
    std::call_once(una, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

// A TIFF open on a device, its first directory read; closed on every way out.
class Tiff {
public:
    explicit Tiff(QIODevice& d) {
        SilenciarLibtiff();
        if (!d.seek(0)) return;
        TIFFOpenOptions* opciones = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetMaxSingleMemAlloc(opciones, static_cast<tmsize_t>(BYTES_MAXIMOS_ASIGNACION));
        TIFFOpenOptionsSetErrorHandlerExtR(opciones, ErrorTiff, &errores_);
        TIFFOpenOptionsSetWarningHandlerExtR(opciones, AvisoTiff, nullptr);
        tif_ = TIFFClientOpenExt("tiff", "r", &d, LeerProc, EscribirProc, BuscarProc, CerrarProc, TamanoProc,
                                 MapearProc, DesmapearProc, opciones);
        TIFFOpenOptionsFree(opciones);
    }
    ~Tiff() {
        if (tif_ != nullptr) TIFFClose(tif_);
    }
    Tiff(const Tiff&) = delete;
    Tiff& operator=(const Tiff&) = delete;

    TIFF* t() const { return tif_; }
    bool Fallo() const { return errores_.hubo; }
    QString Error(const char* otro) const {
        return QString::fromLatin1(errores_.hubo ? errores_.texto : otro);
    }

private:
    TIFF* tif_ = nullptr;
    Errores errores_;
};

// ---- what the file holds, and how it is read ----------------------------------------------

enum class Via {
    Muestras,  // read sample by sample as Qt's decoder reads them, into a picture of Plan::formato
    GrisAlfa,  // grey with alpha, 8 or 16 bits
    Rgba,      // libtiff's RGBA interface, into a picture of Plan::formato (RGB32, ARGB32...)
    Qt,        // left to Qt's decoder
};

struct Plan {
    QSize tamano;
    Via via = Via::Rgba;
    QImage::Format formato = QImage::Format_RGB32;
    QList<QRgb> tabla;          // Mono and Indexed8
    std::uint16_t fotometrica = 0, bits = 1, muestras = 1;
    bool asociada = false;      // grey with premultiplied alpha
    bool mosaico = false;
    std::uint32_t anchoMosaico = 0, altoMosaico = 0, filasTira = 0;
    std::int64_t bytesFila = 0;   // a row of the file's samples (contiguous)
    int filasBanda = 1;           // rows handed over at a time
    std::int64_t bytesAparte = 0;
};

// The rows handed over at a time: about this many bytes of RGBA, and at least one row.
constexpr std::int64_t BYTES_BANDA = std::int64_t{1} << 20;

int FilasDeBytes(int ancho) { return static_cast<int>(std::max<std::int64_t>(1, BYTES_BANDA / (std::int64_t{ancho} * 4))); }

std::int64_t Alinear4(std::int64_t n) { return (n + 3) / 4 * 4; }

// The compressed bytes of the largest strip or tile: libtiff holds one whole while it decodes it.
std::int64_t BytesCrudosMaximos(TIFF* tif) {
    const std::uint32_t n = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    std::uint64_t maximo = 0;
    for (std::uint32_t i = 0; i < n; ++i) maximo = std::max(maximo, TIFFGetStrileByteCount(tif, i));
    return static_cast<std::int64_t>(std::min<std::uint64_t>(maximo, INT64_MAX));
}

// The kind Qt's decoder gives the picture, and how this reader reads it. False with the reason
// for a kind no decoder here reads, or a directory that cannot be read.
bool Planear(const Tiff& tiff, Plan& p, Estructura& estructura, QString& detalle) {
    TIFF* tif = tiff.t();
    std::uint32_t ancho = 0, alto = 0;
    std::uint16_t compresion = 1, formatoMuestra = SAMPLEFORMAT_UINT, planos = PLANARCONFIG_CONTIG;
    estructura = Estructura::Danada;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &ancho) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &alto) ||
        !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &p.fotometrica) || ancho == 0 || alto == 0 || ancho > INT_MAX ||
        alto > INT_MAX) {
        detalle = tiff.Error("no size or photometric interpretation");
        return false;
    }
    p.tamano = QSize(static_cast<int>(ancho), static_cast<int>(alto));
    if (!TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &p.bits)) p.bits = 1;
    if (!TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &p.muestras)) p.muestras = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &formatoMuestra);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planos);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compresion);
    if (TIFFIsCODECConfigured(compresion) == 0) {
        estructura = Estructura::NoAdmitida;
        detalle = QStringLiteral("compression %1 is not read here").arg(compresion);
        return false;
    }
    std::uint16_t extras = 0;
    std::uint16_t* tipos = nullptr;
    const bool hayExtras = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extras, &tipos) && extras > 0 && tipos != nullptr;
    const std::uint16_t extra = hayExtras ? tipos[0] : EXTRASAMPLE_UNSPECIFIED;
    const bool gris = p.fotometrica == PHOTOMETRIC_MINISBLACK || p.fotometrica == PHOTOMETRIC_MINISWHITE;
    const bool contiguas = planos == PLANARCONFIG_CONTIG || p.muestras == 1;
    p.mosaico = TIFFIsTiled(tif) != 0;
    if (p.mosaico) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &p.anchoMosaico);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &p.altoMosaico);
        if (p.anchoMosaico == 0 || p.altoMosaico == 0) {
            detalle = QStringLiteral("tiles without a size");
            return false;
        }
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &p.filasTira);
        p.filasTira = std::clamp<std::uint32_t>(p.filasTira, 1, alto);
    }

    // The kinds Qt's decoder reads sample by sample, and the picture it reads them into.
    const auto muestras = [&p](QImage::Format f) {
        p.via = Via::Muestras;
        p.formato = f;
    };
    if (formatoMuestra == SAMPLEFORMAT_IEEEFP) {
        p.via = Via::Qt;
    } else if (gris && p.bits == 1 && p.muestras == 1) {
        muestras(QImage::Format_Mono);
        const QRgb negro = qRgb(0, 0, 0), blanco = qRgb(255, 255, 255);
        p.tabla = p.fotometrica == PHOTOMETRIC_MINISBLACK ? QList<QRgb>{negro, blanco} : QList<QRgb>{blanco, negro};
        // Tiles whose columns do not start on a byte go through the RGBA interface, which
        // gives the same two levels.
        if (p.mosaico && p.anchoMosaico % 8 != 0) p.via = Via::Rgba, p.formato = QImage::Format_RGB32;
    } else if (p.fotometrica == PHOTOMETRIC_MINISBLACK && p.bits == 8 && p.muestras == 1) {
        muestras(QImage::Format_Grayscale8);
    } else if (p.fotometrica == PHOTOMETRIC_MINISBLACK && p.bits == 16 && p.muestras == 1) {
        muestras(QImage::Format_Grayscale16);
    } else if ((gris || p.fotometrica == PHOTOMETRIC_PALETTE) && p.bits == 8 && p.muestras == 1) {
        muestras(QImage::Format_Indexed8);
        p.tabla.resize(256);
        if (gris) {
            for (int i = 0; i < 256; ++i) {
                const int c = p.fotometrica == PHOTOMETRIC_MINISBLACK ? i : 255 - i;
                p.tabla[i] = qRgb(c, c, c);
            }
        } else {
            std::uint16_t *rojo = nullptr, *verde = nullptr, *azul = nullptr;
            if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &rojo, &verde, &azul) || rojo == nullptr || verde == nullptr ||
                azul == nullptr) {
                detalle = QStringLiteral("a palette picture without its colour map");
                return false;
            }
            // The top 8 bits of each 16-bit entry, as libtiff and Qt take them.
            for (int i = 0; i < 256; ++i) p.tabla[i] = qRgb(rojo[i] >> 8, verde[i] >> 8, azul[i] >> 8);
        }
    } else if (p.muestras < 4) {
        if (p.bits == 16 && p.fotometrica == PHOTOMETRIC_RGB) {
            if (p.muestras == 3 && contiguas)
                muestras(QImage::Format_RGBX64);
            else
                p.via = Via::Qt;
        } else if (gris && p.muestras == 2 && (p.bits == 8 || p.bits == 16) && contiguas) {
            p.via = Via::GrisAlfa;
            p.asociada = hayExtras && extra == EXTRASAMPLE_ASSOCALPHA;
        } else if (p.bits == 16 && p.fotometrica == PHOTOMETRIC_MINISBLACK) {
            p.via = Via::Qt;
        } else {
            p.via = Via::Rgba;
            p.formato = QImage::Format_RGB32;
        }
    } else {
        // libtiff hands over premultiplied colours wherever the file says what its extra
        // sample is; Qt takes them as they are otherwise.
        bool premultiplicada = hayExtras && extra != EXTRASAMPLE_UNSPECIFIED;
        if (p.bits == 16 && p.fotometrica == PHOTOMETRIC_RGB) {
            if (extra == EXTRASAMPLE_UNASSALPHA) premultiplicada = false;
            if (p.muestras == 4 && contiguas)
                muestras(premultiplicada ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64);
            else
                p.via = Via::Qt;
        } else {
            p.via = Via::Rgba;
            p.formato = premultiplicada ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
        }
    }
    if (p.via == Via::Rgba) {
        char mensaje[1024] = {};
        if (TIFFRGBAImageOK(tif, mensaje) == 0) {
            estructura = Estructura::NoAdmitida;
            detalle = QString::fromLatin1(mensaje);
            return false;
        }
    }

    // What a read holds beside the output: a band of rows, the strip or tile libtiff decodes
    // and its compressed bytes.
    const std::int64_t ancho64 = ancho, rgba = ancho64 * 4;
    const std::int64_t crudos = BytesCrudosMaximos(tif);
    const std::int64_t trozo = p.mosaico ? static_cast<std::int64_t>(TIFFTileSize64(tif))
                                         : static_cast<std::int64_t>(TIFFStripSize64(tif));
    std::int64_t aparte = SumarSaturado(crudos, trozo);
    if (p.via == Via::Rgba) {
        // Whole strips, some together where they are short; a row of tiles.
        std::int64_t filas = p.altoMosaico;
        if (!p.mosaico) {
            filas = p.filasTira;
            const std::int64_t juntas = FilasDeBytes(p.tamano.width()) / filas;
            if (juntas > 1) filas = std::min<std::int64_t>(filas * juntas, alto);
        }
        filas = std::min<std::int64_t>(filas, alto);
        p.filasBanda = static_cast<int>(filas);
        // The band as libtiff gives it, and as RGBA (premultiplied colours divided back).
        aparte = SumarSaturado(aparte, MultiplicarSaturado(filas, MultiplicarSaturado(rgba, 2)));
    } else if (p.via != Via::Qt) {
        p.bytesFila = static_cast<std::int64_t>(TIFFScanlineSize64(tif));
        if (p.bytesFila <= 0) {
            detalle = tiff.Error("rows of no size");
            return false;
        }
        // The file's rows (16-bit RGB widened to 4 samples in place), and as RGBA.
        const std::int64_t fila = std::max(Alinear4(p.bytesFila), p.formato == QImage::Format_RGBX64 ? ancho64 * 8 : 0);
        p.filasBanda = p.mosaico ? static_cast<int>(std::min<std::int64_t>(p.altoMosaico, alto)) : FilasDeBytes(p.tamano.width());
        aparte = SumarSaturado(aparte, MultiplicarSaturado(p.filasBanda, SumarSaturado(fila, rgba)));
    }
    p.bytesAparte = aparte;
    estructura = Estructura::Completa;
    return true;
}

// ---- where the rows go --------------------------------------------------------------------

// RGBA rows, top to bottom, into the output at its own size or averaged into it.
class Salida {
public:
    Salida(QSize fuente, QSize destino, unsigned char* salida, bool opaca) : salida_(salida), bytesFila_(std::size_t(fuente.width()) * 4) {
        if (destino != fuente)
            reductor_ = ReduccionFilas::Crear(opaca ? ReduccionFilas::Canales::Rgbx : ReduccionFilas::Canales::Rgba,
                                              fuente, destino, salida);
    }
    bool Valida(QSize fuente, QSize destino) const { return fuente == destino || reductor_ != nullptr; }
    void Fila(const unsigned char* rgba) {
        if (reductor_) {
            reductor_->Fila(rgba);
        } else {
            std::memcpy(salida_ + bytesFila_ * y_, rgba, bytesFila_);
            ++y_;
        }
    }

private:
    unsigned char* salida_;
    std::size_t bytesFila_;
    std::size_t y_ = 0;
    std::unique_ptr<ReduccionFilas::Reductor> reductor_;
};

// A band of n rows in Qt's kind of picture, converted to RGBA as Qt converts the decoded picture.
bool EntregarComoQt(const Plan& p, const unsigned char* banda, std::int64_t bytesLinea, int n, Salida& salida) {
    QImage trozo(banda, p.tamano.width(), n, static_cast<qsizetype>(bytesLinea), p.formato);
    if (!p.tabla.isEmpty()) trozo.setColorTable(p.tabla);
    const QImage rgba = trozo.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) return false;
    for (int k = 0; k < n; ++k) salida.Fila(rgba.constScanLine(k));
    return true;
}

// The file's rows from y, n of them (a band), each at bytesLinea in banda: by scanline from
// strips, or a row of tiles (y on a tile's first row, n its rows in the picture).
bool LeerFilasCrudas(TIFF* tif, const Plan& p, int y, int n, unsigned char* banda, std::int64_t bytesLinea,
                     std::vector<unsigned char>& mosaico) {
    if (!p.mosaico) {
        for (int k = 0; k < n; ++k)
            if (TIFFReadScanline(tif, banda + bytesLinea * k, static_cast<std::uint32_t>(y + k), 0) < 0) return false;
        return true;
    }
    const std::int64_t bitsPixel = std::int64_t{p.bits} * p.muestras;
    const std::int64_t bytesFilaMosaico = static_cast<std::int64_t>(TIFFTileRowSize64(tif));
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(p.tamano.width()); x += p.anchoMosaico) {
        if (TIFFReadTile(tif, mosaico.data(), x, static_cast<std::uint32_t>(y), 0, 0) < 0) return false;
        const std::int64_t inicio = std::int64_t{x} * bitsPixel / 8;
        const std::int64_t copiar = std::min(bytesFilaMosaico, p.bytesFila - inicio);
        for (int k = 0; k < n; ++k)
            std::memcpy(banda + bytesLinea * k + inicio, mosaico.data() + bytesFilaMosaico * k, static_cast<std::size_t>(copiar));
    }
    return true;
}

// 16-bit RGB rows (6 bytes a pixel) widened in place to Qt's RGBX64 (8, the fourth sample
// opaque), from the last pixel back.
void Ensanchar48(unsigned char* fila, int ancho) {
    auto* m = reinterpret_cast<std::uint16_t*>(fila);
    for (int x = ancho - 1; x >= 0; --x) {
        const std::uint16_t r = m[x * 3], g = m[x * 3 + 1], b = m[x * 3 + 2];
        m[x * 4] = r;
        m[x * 4 + 1] = g;
        m[x * 4 + 2] = b;
        m[x * 4 + 3] = 0xFFFF;
    }
}

std::uint8_t A8(std::uint32_t v16) { return static_cast<std::uint8_t>((v16 * 255 + 32767) / 65535); }

// Grey and alpha samples as RGBA: white is 0 in MINISWHITE; premultiplied grey divided back.
void GrisAlfaARgba(const Plan& p, const unsigned char* fila, unsigned char* rgba) {
    const bool blancoCero = p.fotometrica == PHOTOMETRIC_MINISWHITE;
    for (int x = 0; x < p.tamano.width(); ++x, rgba += 4) {
        std::uint32_t g = 0, a = 0, maximo = 255;
        if (p.bits == 8) {
            g = fila[x * 2];
            a = fila[x * 2 + 1];
        } else {
            std::uint16_t m[2];
            std::memcpy(m, fila + x * 4, 4);
            g = m[0];
            a = m[1];
            maximo = 65535;
        }
        if (blancoCero) g = maximo - g;
        if (p.asociada) g = a == 0 ? 0 : std::min(maximo, (g * maximo + a / 2) / a);
        if (p.bits == 16) {
            g = A8(g);
            a = A8(a);
        }
        rgba[0] = rgba[1] = rgba[2] = static_cast<unsigned char>(g);
        rgba[3] = static_cast<unsigned char>(a);
    }
}

// Sample by sample (Via::Muestras, Via::GrisAlfa), a band at a time.
bool LeerMuestras(TIFF* tif, const Plan& p, Salida& salida) {
    const int ancho = p.tamano.width(), alto = p.tamano.height();
    const std::int64_t bytesLinea =
        std::max(Alinear4(p.bytesFila), p.formato == QImage::Format_RGBX64 ? std::int64_t{ancho} * 8 : 0);
    std::vector<unsigned char> banda(static_cast<std::size_t>(bytesLinea * p.filasBanda));
    std::vector<unsigned char> mosaico(p.mosaico ? static_cast<std::size_t>(TIFFTileSize64(tif)) : 0);
    std::vector<unsigned char> rgba(p.via == Via::GrisAlfa ? static_cast<std::size_t>(ancho) * 4 : 0);
    for (int y = 0; y < alto; y += p.filasBanda) {
        const int n = std::min(p.filasBanda, alto - y);
        if (!LeerFilasCrudas(tif, p, y, n, banda.data(), bytesLinea, mosaico)) return false;
        if (p.via == Via::GrisAlfa) {
            for (int k = 0; k < n; ++k) {
                GrisAlfaARgba(p, banda.data() + bytesLinea * k, rgba.data());
                salida.Fila(rgba.data());
            }
            continue;
        }
        if (p.formato == QImage::Format_RGBX64)
            for (int k = 0; k < n; ++k) Ensanchar48(banda.data() + bytesLinea * k, ancho);
        if (!EntregarComoQt(p, banda.data(), bytesLinea, n, salida)) return false;
    }
    return true;
}

// libtiff's RGBA interface (Via::Rgba), a band of strips or a row of tiles at a time, in the
// file's own orientation (no flip: rows top to bottom).
bool LeerRgba(TIFF* tif, const Plan& p, Salida& salida) {
    char mensaje[1024] = {};
    TIFFRGBAImage img{};
    if (TIFFRGBAImageBegin(&img, tif, 1, mensaje) == 0) return false;
    const std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage*)> fin(&img, TIFFRGBAImageEnd);
    img.req_orientation = img.orientation;
    const int ancho = p.tamano.width(), alto = p.tamano.height();
    const std::size_t bytesFila = static_cast<std::size_t>(ancho) * 4;
    std::vector<std::uint32_t> banda(static_cast<std::size_t>(ancho) * p.filasBanda);
    std::vector<unsigned char> fila(bytesFila);
    const bool premultiplicada = p.formato == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < alto; y += p.filasBanda) {
        const int n = std::min(p.filasBanda, alto - y);
        img.row_offset = y;
        img.col_offset = 0;
        if (TIFFRGBAImageGet(&img, banda.data(), static_cast<std::uint32_t>(ancho), static_cast<std::uint32_t>(n)) == 0)
            return false;
        if (premultiplicada) {
            // As Qt's decoder: R, G, B, A packed from the low byte made 0xAARRGGBB, then
            // converted from premultiplied.
            for (std::size_t i = 0; i < static_cast<std::size_t>(ancho) * n; ++i) {
                const std::uint32_t v = banda[i];
                banda[i] = (v & 0xFF00FF00u) | ((v << 16) & 0x00FF0000u) | ((v >> 16) & 0xFFu);
            }
            if (!EntregarComoQt(p, reinterpret_cast<const unsigned char*>(banda.data()), static_cast<std::int64_t>(bytesFila), n,
                                salida))
                return false;
            continue;
        }
        for (int k = 0; k < n; ++k) {
            const std::uint32_t* origen = banda.data() + static_cast<std::size_t>(ancho) * k;
            unsigned char* o = fila.data();
            for (int x = 0; x < ancho; ++x, o += 4) {
                const std::uint32_t v = origen[x];
                o[0] = static_cast<unsigned char>(v);
                o[1] = static_cast<unsigned char>(v >> 8);
                o[2] = static_cast<unsigned char>(v >> 16);
                o[3] = p.formato == QImage::Format_RGB32 ? 255 : static_cast<unsigned char>(v >> 24);
            }
            salida.Fila(fila.data());
        }
    }
    return true;
}

bool Opaca(const Plan& p) {
    switch (p.formato) {
    case QImage::Format_Mono:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_Indexed8:
    case QImage::Format_RGBX64:
    case QImage::Format_RGB32: return p.via != Via::GrisAlfa;
    default: return false;
    }
}

}  // namespace

Examen Examinar(QIODevice& archivo) {
    Examen e;
    const Tiff tiff(archivo);
    if (tiff.t() == nullptr) {
        e.Detalle = tiff.Error("libtiff could not read its first directory");
        return e;
    }
    Plan p;
    QString detalle;
    if (!Planear(tiff, p, e.Estructura, detalle)) {
        e.Detalle = detalle;
        return e;
    }
    e.Tamano = p.tamano;
    e.ViaQt = p.via == Via::Qt;
    e.BytesAparte = p.bytesAparte;
    return e;
}

bool LeerRGBA(QIODevice& archivo, QSize destino, std::vector<std::uint8_t>& bytes, QString& error) {
    const Tiff tiff(archivo);
    if (tiff.t() == nullptr) {
        error = tiff.Error("libtiff could not read its first directory");
        return false;
    }
    Plan p;
    Estructura estructura = Estructura::Danada;
    if (!Planear(tiff, p, estructura, error)) return false;
    if (p.via == Via::Qt) {
        error = QStringLiteral("samples of floating point are read by Qt's decoder");
        return false;
    }
    if (destino.isEmpty() || destino.width() > p.tamano.width() || destino.height() > p.tamano.height()) {
        error = QStringLiteral("%1 x %2 cannot be read at %3 x %4")
                    .arg(p.tamano.width())
                    .arg(p.tamano.height())
                    .arg(destino.width())
                    .arg(destino.height());
        return false;
    }
    std::vector<std::uint8_t> salida;
    bool leida = false;
    try {
        ReduccionFilas::ReservarSalida(salida, static_cast<std::size_t>(destino.width()) * static_cast<std::size_t>(destino.height()) * 4);
        Salida filas(p.tamano, destino, salida.data(), Opaca(p));
        if (!filas.Valida(p.tamano, destino)) {
            error = QStringLiteral("its sides cannot be averaged into %1 x %2").arg(destino.width()).arg(destino.height());
            return false;
        }
        leida = p.via == Via::Rgba ? LeerRgba(tiff.t(), p, filas) : LeerMuestras(tiff.t(), p, filas);
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("out of memory");
        return false;
    }
    // An error libtiff reported while reading through refuses the file too.
    if (!leida || tiff.Fallo()) {
        error = tiff.Error("a strip or tile could not be decoded");
        return false;
    }
    bytes = std::move(salida);
    return true;
}

}  // namespace LectorTiff
