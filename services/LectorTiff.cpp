#include "services/LectorTiff.h"

#include "services/ReduccionFilas.h"

#include <QFloat16>
#include <QImage>
#include <QThread>

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

namespace LectorTiff {

namespace {

using CabeceraImagen::Estructura;
using CabeceraImagen::MultiplicarSaturado;
using CabeceraImagen::SumarSaturado;

// ---- the file, through libtiff ------------------------------------------------------------

// The device a handle reads through, at the handle's own position: the handles of a read on
// worker threads all read one device, under one lock.
struct Fuente {
    QIODevice* dispositivo;
    std::mutex* cerrojo;
    qint64 pos = 0;
};

Fuente* FuenteDe(thandle_t h) { return static_cast<Fuente*>(h); }

tmsize_t LeerProc(thandle_t h, void* destino, tmsize_t n) {
    Fuente* f = FuenteDe(h);
    const std::lock_guard<std::mutex> bloqueo(*f->cerrojo);
    if (f->dispositivo->pos() != f->pos && !f->dispositivo->seek(f->pos)) return -1;
    const qint64 leidos = f->dispositivo->read(static_cast<char*>(destino), static_cast<qint64>(n));
    if (leidos > 0) f->pos += leidos;
    return static_cast<tmsize_t>(leidos);
}
tmsize_t EscribirProc(thandle_t, void*, tmsize_t) { return -1; }
toff_t BuscarProc(thandle_t h, toff_t desplazamiento, int desde) {
    Fuente* f = FuenteDe(h);
    const std::lock_guard<std::mutex> bloqueo(*f->cerrojo);
    qint64 pos = static_cast<qint64>(desplazamiento);
    if (desde == SEEK_CUR) pos += f->pos;
    if (desde == SEEK_END) pos += f->dispositivo->size();
    if (pos < 0 || !f->dispositivo->seek(pos)) return static_cast<toff_t>(-1);
    f->pos = pos;
    return static_cast<toff_t>(pos);
}
int CerrarProc(thandle_t) { return 0; }
toff_t TamanoProc(thandle_t h) {
    Fuente* f = FuenteDe(h);
    const std::lock_guard<std::mutex> bloqueo(*f->cerrojo);
    return static_cast<toff_t>(f->dispositivo->size());
}
// Never mapped: the file's pages would count in the process's memory as they are read.
int MapearProc(thandle_t, void**, toff_t*) { return 0; }
void DesmapearProc(thandle_t, void*, toff_t) {}

// An array libtiff dropped: its tag, libtiff's words, and the picture as libtiff had read it by
// then (photometric interpretation, compression, planar configuration; known: whether it had
// read the first), which it may change after: a palette it drops the colour map of is made grey.
struct Descartado {
    std::uint16_t etiqueta = 0;
    std::string texto;
    bool conocida = false;
    std::uint16_t fotometrica = 0, compresion = COMPRESSION_NONE, planos = PLANARCONFIG_CONTIG;
};

// The first error libtiff reports on a file. Its warnings (tags it passes over, odd values it
// reads through) tell nothing the picture needs, but for two kinds:
// - an array libtiff drops, cut short or of the wrong count or type (see ArrayDescartado),
//   kept in descartados: where the picture's decode uses it (a palette's colour map, whose
//   indices libtiff would show as grey levels), the directory is damaged (Planear);
// - the JPEG codec's, errors here once strips or tiles are being decoded (leyendo): a JPEG
//   stream smaller than its strip or tile, or data its decoder found cut short or corrupt, whose
//   pixels it makes up. Two of its warnings leave every pixel decoded, as libtiff and its tools
//   read them: a last strip coded at the whole strip's height, which libtiff crops; bytes
//   libjpeg skipped before a marker. libjpeg tells only the first warning of a stream, so a
//   strip or tile whose skipped bytes it told of is held to end with its end marker
//   (sospechosos, checked by Tiff::Fallo): one cut short after them, whose end libjpeg made up
//   without a word, is an error.
struct Errores {
    bool hubo = false;
    bool leyendo = false;
    // libtiff found samples ExtraSamples does not declare and took them as unspecified extras.
    bool extrasSinDeclarar = false;
    char texto[256] = {};
    std::vector<std::uint32_t> sospechosos;  // strips or tiles whose JPEG data must end with its end marker
    std::vector<Descartado> descartados;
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

// The array a warning of libtiff's says it drops, whatever its words. A warning that names one
// of the arrays a decode may use (colour map, transfer function, white point, primaries, YCbCr
// coefficients and subsampling, reference black and white, JPEG tables, strip and tile tables)
// tells of leaving it out, however it says so: "IO error during reading of "ColorMap"; tag
// ignored" (cut short), "Incorrect count for "ColorMap"; tag ignored", "incorrect count for
// field "ReferenceBlackWhite", expected 6, got 5", "Incompatible type for "WhitePoint"; tag
// ignored", "Incorrect value for "JPEGTables"; tag ignored", "Sanity check on size of
// "JPEGTables" value failed; tag ignored", "Invalid data type for tag StripOffsets", "Ignoring
// ColorMap since BitsPerSample tag not found". But for two, which leave out nothing the picture
// has: the byte counts of an uncompressed strip libtiff calculates from the picture's height
// where the file's are missing or wrong ("... "StripByteCounts" field, calculating from
// imagelength"), and a colour map or transfer function it passes over for samples of more than
// 24 bits ("Ignoring TransferFunction because BitsPerSample=32>24"), which no decode of such
// samples uses. 0 for any other warning.
std::uint16_t ArrayDescartado(const char* mensaje) {
    static constexpr std::array<std::pair<const char*, std::uint16_t>, 12> ARRAYS{{
        {"ColorMap", TIFFTAG_COLORMAP}, {"TransferFunction", TIFFTAG_TRANSFERFUNCTION}, {"WhitePoint", TIFFTAG_WHITEPOINT},
        {"PrimaryChromaticities", TIFFTAG_PRIMARYCHROMATICITIES}, {"YCbCrCoefficients", TIFFTAG_YCBCRCOEFFICIENTS},
        {"YCbCrSubsampling", TIFFTAG_YCBCRSUBSAMPLING}, {"ReferenceBlackWhite", TIFFTAG_REFERENCEBLACKWHITE},
        {"JPEGTables", TIFFTAG_JPEGTABLES}, {"StripOffsets", TIFFTAG_STRIPOFFSETS}, {"StripByteCounts", TIFFTAG_STRIPBYTECOUNTS},
        {"TileOffsets", TIFFTAG_TILEOFFSETS}, {"TileByteCounts", TIFFTAG_TILEBYTECOUNTS},
    }};
    for (const char* guarda : {"calculating from imagelength", "because BitsPerSample"})
        if (std::strstr(mensaje, guarda) != nullptr) return 0;
    for (const auto& [nombre, etiqueta] : ARRAYS)
        if (std::strstr(mensaje, nombre) != nullptr) return etiqueta;
    return 0;
}

int AvisoTiff(TIFF* tif, void* datos, const char* modulo, const char* formato, va_list args) {
    auto* e = static_cast<Errores*>(datos);
    char mensaje[200] = {};
    va_list copia;
    va_copy(copia, args);
    std::vsnprintf(mensaje, sizeof mensaje, formato, copia);
    va_end(copia);
    if (const std::uint16_t etiqueta = ArrayDescartado(mensaje); etiqueta != 0) {
        Descartado d;
        d.etiqueta = etiqueta;
        d.texto = std::string(modulo != nullptr ? modulo : "libtiff") + ": " + mensaje;
        d.conocida = tif != nullptr && TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &d.fotometrica) != 0;
        if (d.conocida) {
            TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &d.compresion);
            TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &d.planos);
        }
        e->descartados.push_back(std::move(d));
        return 1;
    }
    if (std::strstr(mensaje, "Defining non-color channels as ExtraSamples") != nullptr) e->extrasSinDeclarar = true;
    if (!e->leyendo || modulo == nullptr || std::strncmp(modulo, "JPEG", 4) != 0) return 1;
    if (std::strstr(mensaje, "JPEG strip size exceeds expected dimensions") != nullptr) return 1;
    if (std::strstr(mensaje, "extraneous bytes before marker") != nullptr) {
        e->sospechosos.push_back(TIFFIsTiled(tif) ? TIFFCurrentTile(tif) : TIFFCurrentStrip(tif));
        return 1;
    }
    return ErrorTiff(tif, datos, modulo, formato, args);
}

// Whether JPEG data holds its end marker after the start of its last scan: one cut short does
// not (inside the coded data a 0xFF byte is followed only by 0 or a restart marker).
bool TerminaJpeg(const QByteArray& datos) {
    const qsizetype escaneo = datos.lastIndexOf(QByteArrayView("\xFF\xDA", 2));
    return escaneo >= 0 && datos.indexOf(QByteArrayView("\xFF\xD9", 2), escaneo + 2) >= 0;
}

// libtiff's process-wide handlers print to the standard error whatever a file's own handlers
// do not take (messages before a file is open, Qt's decoder's): cleared once.
void SilenciarLibtiff() {
    static std::once_flag una;
    std::call_once(una, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

// A TIFF open on a device, its first directory read; closed on every way out. Every handle on
// the same device is given the same lock.
class Tiff {
public:
    Tiff(QIODevice& d, std::mutex& cerrojo) : fuente_{&d, &cerrojo} {
        SilenciarLibtiff();
        {
            const std::lock_guard<std::mutex> bloqueo(cerrojo);
            if (!d.seek(0)) return;
        }
        TIFFOpenOptions* opciones = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetMaxSingleMemAlloc(opciones, static_cast<tmsize_t>(BYTES_MAXIMOS_ASIGNACION));
        TIFFOpenOptionsSetErrorHandlerExtR(opciones, ErrorTiff, &errores_);
        TIFFOpenOptionsSetWarningHandlerExtR(opciones, AvisoTiff, &errores_);
        tif_ = TIFFClientOpenExt("tiff", "r", &fuente_, LeerProc, EscribirProc, BuscarProc, CerrarProc, TamanoProc,
                                 MapearProc, DesmapearProc, opciones);
        TIFFOpenOptionsFree(opciones);
    }
    ~Tiff() {
        if (tif_ != nullptr) TIFFClose(tif_);
    }
    Tiff(const Tiff&) = delete;
    Tiff& operator=(const Tiff&) = delete;

    TIFF* t() const { return tif_; }
    // Whether libtiff reported an error on the file, or a strip or tile whose JPEG data libjpeg
    // skipped bytes of does not end with its end marker (see Errores).
    bool Fallo() {
        for (const std::uint32_t trozo : errores_.sospechosos) {
            if (errores_.hubo || TerminaJpeg(Crudos(trozo))) continue;
            std::snprintf(errores_.texto, sizeof errores_.texto, "JPEG data of strip or tile %u ends before its end marker", trozo);
            errores_.hubo = true;
        }
        errores_.sospechosos.clear();
        return errores_.hubo;
    }
    // Strips or tiles are decoded from here on (see Errores).
    void Leyendo() { errores_.leyendo = true; }
    // Whether the first directory has samples its ExtraSamples does not declare (see Errores).
    bool ExtrasSinDeclarar() const { return errores_.extrasSinDeclarar; }
    // libtiff's words dropping an array the decode of a picture of this kind (as libtiff reads it
    // now: it may have changed it since, see Descartado) uses; empty where it dropped none.
    std::string DescartadoUsado(std::uint16_t fotometrica, std::uint16_t compresion, std::uint16_t planos) const {
        const auto usado = [](std::uint16_t etiqueta, std::uint16_t f, std::uint16_t c, std::uint16_t pl) {
            return CabeceraImagen::ArrayUsadoTiff(etiqueta, f, c, pl == PLANARCONFIG_CONTIG);
        };
        for (const Descartado& d : errores_.descartados)
            if (!d.conocida || usado(d.etiqueta, d.fotometrica, d.compresion, d.planos) ||
                usado(d.etiqueta, fotometrica, compresion, planos))
                return d.texto;
        return {};
    }
    // libtiff's RGBA interface refuses an uncompressed tile unless the buffer libtiff reads it
    // into is exactly a tile, and libtiff rounds its own up to 1 KiB (a tile of 16 x 16 RGB
    // pixels is 768 bytes): the handle is given one of that size, which it keeps while open.
    bool BufferDeTile(std::size_t bytes) {
        crudo_.assign(bytes, 0);
        return TIFFReadBufferSetup(tif_, crudo_.data(), static_cast<tmsize_t>(bytes)) != 0;
    }
    QString Error(const char* otro) const {
        return QString::fromLatin1(errores_.hubo ? errores_.texto : otro);
    }

private:
    // The compressed bytes of a strip or tile, read from the device (libtiff's own buffers
    // untouched).
    QByteArray Crudos(std::uint32_t trozo) {
        const std::uint64_t inicio = TIFFGetStrileOffset(tif_, trozo), bytes = TIFFGetStrileByteCount(tif_, trozo);
        const std::lock_guard<std::mutex> bloqueo(*fuente_.cerrojo);
        QIODevice& d = *fuente_.dispositivo;
        if (inicio > static_cast<std::uint64_t>(d.size()) || !d.seek(static_cast<qint64>(inicio))) return {};
        return d.read(static_cast<qint64>(std::min<std::uint64_t>(bytes, static_cast<std::uint64_t>(d.size()) - inicio)));
    }

    Fuente fuente_;
    TIFF* tif_ = nullptr;
    Errores errores_;
    std::vector<unsigned char> crudo_;  // BufferDeTile's
};

// ---- what the file holds, and how it is read ----------------------------------------------

enum class Via {
    Muestras,  // read sample by sample into a picture of Plan::formato, converted as Qt converts it
    GrisAlfa,  // grey with alpha, 8 or 16 bits
    Flotante,  // samples of floating point, 16 or 32 bits, grey or RGB, into Plan::formato
    Rgba,      // libtiff's RGBA interface, into a picture of Plan::formato (RGB32, ARGB32...)
};

struct Plan {
    QSize tamano;
    Via via = Via::Rgba;
    QImage::Format formato = QImage::Format_RGB32;
    QList<QRgb> tabla;          // Mono and Indexed8
    std::uint16_t fotometrica = 0, bits = 1, muestras = 1;
    int usadas = 1;             // samples kept of each pixel read sample by sample: its first ones
    bool separadas = false;     // those in planes of their own (a strip or tile each), interleaved here
    bool asociada = false;      // premultiplied alpha (grey, floating point)
    bool blancoCero = false;    // 16-bit grey whose white is 0, turned over
    bool comoQt = true;         // Qt's decoder gives the same pixels
    bool mosaico = false;
    std::uint32_t anchoMosaico = 0, altoMosaico = 0, filasTira = 0;
    std::int64_t bytesFila = 0;   // a row of the file's samples, contiguous (separate planes: the
                                  // usadas interleaved)
    std::int64_t bytesPlano = 0;  // separate planes: a row of one
    int filasBanda = 1;           // rows handed over at a time
    std::int64_t bytesAparte = 0;
    // Read on worker threads (hilos > 0): bands of filasHilos rows, whole strips or a row of
    // tiles, holding bytesAparteHilos.
    int hilos = 0, filasHilos = 0;
    std::int64_t bytesAparteHilos = 0;
};

// The rows handed over at a time: about this many bytes of rows, and at least one row.
constexpr std::int64_t BYTES_BANDA = std::int64_t{1} << 20;

// Rows of bytesFila bytes in a band: at least one, at most the picture's alto.
int FilasDeBytes(std::int64_t bytesFila, int alto) {
    return static_cast<int>(std::clamp<std::int64_t>(BYTES_BANDA / bytesFila, 1, alto));
}

std::int64_t Alinear4(std::int64_t n) { return (n + 3) / 4 * 4; }

// A compressed file is decoded on this many worker threads at most, each on its own handle of
// the file, when it has at least BANDAS_MINIMAS_HILOS bands (a picture of some megabytes: a
// smaller one does not pay for the threads), its strips or tiles decode to BYTES_TROZO_MINIMOS
// at least (smaller ones cost more to fetch, each handle reading elsewhere in the file, than
// their decoding gains: 32,768 strips of a row of 64 pixels took 3 times as long) and its
// bands in flight hold at most BYTES_HILOS_MAXIMOS; one at a time otherwise.
constexpr int HILOS_MAXIMOS = 4;
constexpr std::int64_t BANDAS_MINIMAS_HILOS = 8;
constexpr std::int64_t BYTES_TROZO_MINIMOS = 4096;
constexpr std::int64_t BYTES_HILOS_MAXIMOS = std::int64_t{64} << 20;

// The compressed bytes of the largest strip or tile: libtiff holds one whole while it decodes it.
std::int64_t BytesCrudosMaximos(TIFF* tif) {
    const std::uint32_t n = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    std::uint64_t maximo = 0;
    for (std::uint32_t i = 0; i < n; ++i) maximo = std::max(maximo, TIFFGetStrileByteCount(tif, i));
    return static_cast<std::int64_t>(std::min<std::uint64_t>(maximo, INT64_MAX));
}

// The kind Qt's decoder gives the picture, and how this reader reads it. False with the reason
// for a kind no decoder here reads, or a directory that cannot be read.
bool Planear(Tiff& tiff, Plan& p, Estructura& estructura, QString& detalle) {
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
    // An error met reading the directory refuses the file before a strip is read, as it would
    // after; so does an array the picture's decode uses that libtiff dropped. One no decode of
    // the picture uses (a white point on RGB) is passed over.
    if (tiff.Fallo()) {
        detalle = tiff.Error("");
        return false;
    }
    if (const std::string texto = tiff.DescartadoUsado(p.fotometrica, compresion, planos); !texto.empty()) {
        detalle = QString::fromStdString(texto);
        return false;
    }
    // Signed samples would be shown as unsigned ones, -1 as white, and complex ones (a real and
    // an imaginary part a sample) as one unsigned number: not read here.
    if (formatoMuestra == SAMPLEFORMAT_INT || formatoMuestra == SAMPLEFORMAT_COMPLEXINT ||
        formatoMuestra == SAMPLEFORMAT_COMPLEXIEEEFP) {
        estructura = Estructura::NoAdmitida;
        detalle = formatoMuestra == SAMPLEFORMAT_INT ? QStringLiteral("signed integer samples are not read here")
                                                     : QStringLiteral("complex samples are not read here");
        return false;
    }
    // A row of the file's samples past its budget (a count of samples patched to 65,535) is not
    // read, whatever is shown of it: the budget of its pixels, and never more than a whole decode.
    const auto bytesFila = static_cast<std::int64_t>(TIFFScanlineSize64(tif));
    if (bytesFila > BYTES_MAXIMOS_ASIGNACION || bytesFila > std::int64_t{ancho} * BYTES_MAXIMOS_MUESTRAS_PIXEL) {
        detalle = QStringLiteral("one row of its samples costs more than its pixels may");
        return false;
    }
    std::uint16_t extras = 0;
    std::uint16_t* tipos = nullptr;
    const bool hayExtras = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extras, &tipos) && extras > 0 && tipos != nullptr;
    const std::uint16_t extra = hayExtras ? tipos[0] : EXTRASAMPLE_UNSPECIFIED;
    const bool gris = p.fotometrica == PHOTOMETRIC_MINISBLACK || p.fotometrica == PHOTOMETRIC_MINISWHITE;
    // The samples of a grey or RGB pixel read sample by sample: its colours, then its alpha
    // where it has a sample after them (a sample ExtraSamples does not declare is taken as an
    // unspecified extra, as libtiff takes it, but for the bands below) and, for grey, that sample
    // is one (the only sample after the grey, or declared an alpha); the rest passed over. Never
    // more samples than the pixel has, whatever ExtraSamples says.
    const int color = gris ? 1 : 3;
    const int sobrantes = std::max(0, p.muestras - color);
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

    // The kinds read sample by sample (as Qt's decoder reads them, where it reads them right),
    // the picture they are read into, and the samples of a pixel they keep.
    const auto muestras = [&p](QImage::Format f, int usadas, bool comoQt) {
        p.via = Via::Muestras;
        p.formato = f;
        p.usadas = usadas;
        p.comoQt = comoQt;
    };
    const bool alfa = extra == EXTRASAMPLE_ASSOCALPHA || extra == EXTRASAMPLE_UNASSALPHA;
    // Two or more samples after the colours that the file does not declare are bands of other
    // light (near-infrared, red edge: multispectral cameras, GIS tools), never an alpha: passed
    // over. One alone is an alpha, as writers that leave ExtraSamples out mean it.
    const bool bandas = !gris && tiff.ExtrasSinDeclarar() && sobrantes >= 2 && !alfa;
    const bool conAlfa = sobrantes > 0 && !bandas && (!gris || sobrantes == 1 || alfa);
    if (formatoMuestra == SAMPLEFORMAT_IEEEFP) {
        // Half and single floats, 0 to 1, grey or RGB (the kinds Qt's decoder reads, and grey
        // with or without alpha, which it does not), with an alpha where RGB has a fourth sample
        // or grey a second.
        if ((p.bits != 16 && p.bits != 32) || (p.fotometrica != PHOTOMETRIC_MINISBLACK && p.fotometrica != PHOTOMETRIC_RGB) ||
            p.muestras < color) {
            estructura = Estructura::NoAdmitida;
            detalle = QStringLiteral("samples of floating point of %1 bits, photometric interpretation %2, are not read here")
                          .arg(p.bits)
                          .arg(p.fotometrica);
            return false;
        }
        p.via = Via::Flotante;
        p.usadas = color + (conAlfa ? 1 : 0);
        p.asociada = extra == EXTRASAMPLE_ASSOCALPHA && p.usadas % 2 == 0;
        p.formato = p.usadas % 2 == 0 ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888;
        p.comoQt = false;
    } else if (gris && p.bits == 1 && p.muestras == 1) {
        muestras(QImage::Format_Mono, 1, true);
        const QRgb negro = qRgb(0, 0, 0), blanco = qRgb(255, 255, 255);
        p.tabla = p.fotometrica == PHOTOMETRIC_MINISBLACK ? QList<QRgb>{negro, blanco} : QList<QRgb>{blanco, negro};
        // Tiles whose columns do not start on a byte go through the RGBA interface, which
        // gives the same two levels.
        if (p.mosaico && p.anchoMosaico % 8 != 0) p.via = Via::Rgba, p.formato = QImage::Format_RGB32;
    } else if (p.fotometrica == PHOTOMETRIC_MINISBLACK && p.bits == 8 && p.muestras == 1) {
        muestras(QImage::Format_Grayscale8, 1, true);
    } else if (p.fotometrica == PHOTOMETRIC_MINISBLACK && p.bits == 16 && p.muestras == 1) {
        muestras(QImage::Format_Grayscale16, 1, true);
    } else if ((gris || p.fotometrica == PHOTOMETRIC_PALETTE) && p.bits == 8 && p.muestras == 1) {
        muestras(QImage::Format_Indexed8, 1, true);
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
    } else if (gris && (p.bits == 8 || p.bits == 16) && conAlfa) {
        // Grey and its alpha (the first extra sample), whatever follows them.
        p.via = Via::GrisAlfa;
        p.usadas = 2;
        p.asociada = extra == EXTRASAMPLE_ASSOCALPHA;
        p.comoQt = false;
    } else if (gris && p.bits == 16) {
        // White 0 (libtiff's RGBA interface shows it the other way round), or grey followed by
        // samples that are not its alpha: the grey alone, white 0 turned over.
        muestras(QImage::Format_Grayscale16, 1, false);
        p.blancoCero = p.fotometrica == PHOTOMETRIC_MINISWHITE;
    } else if (p.fotometrica == PHOTOMETRIC_RGB && p.bits == 16 && p.muestras >= 3) {
        // Qt's decoder reads the 16-bit samples as they are, premultiplied where the file says
        // what its extra sample is but for unassociated alpha.
        const bool premultiplicada = hayExtras && extra != EXTRASAMPLE_UNSPECIFIED && extra != EXTRASAMPLE_UNASSALPHA;
        const bool comoQt = contiguas && p.muestras <= 4;
        if (!conAlfa)
            muestras(QImage::Format_RGBX64, 3, comoQt);
        else
            muestras(premultiplicada ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64, 4, comoQt);
    } else if (p.fotometrica == PHOTOMETRIC_RGB && p.bits == 8 && bandas) {
        // The colours alone: libtiff's RGBA interface would show the first band as an alpha.
        muestras(QImage::Format_RGB888, 3, false);
    } else if (p.fotometrica == PHOTOMETRIC_RGB && p.bits == 8 && p.muestras >= 4 && extra == EXTRASAMPLE_UNASSALPHA) {
        // The colours as stored: libtiff's RGBA interface premultiplies them, and dividing them
        // back loses most of their levels where alpha is low.
        muestras(QImage::Format_RGBA8888, 4, false);
    } else if (p.muestras < 4) {
        p.via = Via::Rgba;
        p.formato = QImage::Format_RGB32;
    } else {
        // libtiff hands over premultiplied colours wherever the file says what its extra
        // sample is; Qt takes them as they are otherwise.
        p.via = Via::Rgba;
        p.formato = hayExtras && extra != EXTRASAMPLE_UNSPECIFIED ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
    }
    p.separadas = !contiguas && p.via != Via::Rgba;
    if (p.via == Via::Rgba) {
        // Whether the interface has a conversion for the kind (it has none for 16-bit CMYK,
        // which its first check lets through).
        char mensaje[1024] = {};
        TIFFRGBAImage img{};
        const bool lee = TIFFRGBAImageOK(tif, mensaje) != 0 && TIFFRGBAImageBegin(&img, tif, 1, mensaje) != 0;
        if (lee) TIFFRGBAImageEnd(&img);
        if (!lee) {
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
    // A row as the file's samples, converted in place (the RGBA interface: a 32-bit word a pixel).
    std::int64_t fila = rgba;
    if (p.via != Via::Rgba) {
        const std::int64_t porMuestra = p.bits / 8;
        p.bytesPlano = p.separadas ? static_cast<std::int64_t>(TIFFScanlineSize64(tif)) : 0;
        p.bytesFila = p.separadas ? ancho64 * p.usadas * porMuestra : static_cast<std::int64_t>(TIFFScanlineSize64(tif));
        if (p.bytesFila <= 0 || (p.separadas && p.bytesPlano != ancho64 * porMuestra)) {
            detalle = tiff.Error("rows of no size");
            return false;
        }
        // The file's rows (16-bit RGB widened to 4 samples in place), and as RGBA.
        fila = std::max(Alinear4(p.bytesFila), p.formato == QImage::Format_RGBX64 ? ancho64 * 8 : 0);
    }
    // A band holds rows of the file's samples and as RGBA: about BYTES_BANDA of the wider (a
    // thousand bands a pixel make a row of megabytes), never more rows than the picture has. By
    // the RGBA interface, in separate planes and in tiles, whole strips, some together where
    // they are short, or a row of tiles.
    const int filasBanda = FilasDeBytes(std::max(fila, rgba), alto);
    const auto filasEnteras = [&p, filasBanda, alto] {
        std::int64_t filas = p.altoMosaico;
        if (!p.mosaico) {
            filas = p.filasTira;
            const std::int64_t juntas = filasBanda / filas;
            if (juntas > 1) filas = std::min<std::int64_t>(filas * juntas, alto);
        }
        return static_cast<int>(std::min<std::int64_t>(filas, alto));
    };
    p.filasBanda = p.via == Via::Rgba || p.mosaico || p.separadas ? filasEnteras() : filasBanda;
    const auto aparte = [&](std::int64_t filas) {
        return SumarSaturado(SumarSaturado(crudos, trozo), MultiplicarSaturado(filas, SumarSaturado(fila, rgba)));
    };
    p.bytesAparte = aparte(p.filasBanda);
    // On worker threads, each holds all that and the band's RGBA rows it hands over.
    const std::int64_t hilos = std::min(HILOS_MAXIMOS, QThread::idealThreadCount());
    if (compresion != COMPRESSION_NONE && trozo >= BYTES_TROZO_MINIMOS && hilos >= 2) {
        const int filas = filasEnteras();
        const std::int64_t bytes = MultiplicarSaturado(hilos, SumarSaturado(aparte(filas), MultiplicarSaturado(filas, rgba)));
        if ((std::int64_t{alto} + filas - 1) / filas >= BANDAS_MINIMAS_HILOS && bytes <= BYTES_HILOS_MAXIMOS) {
            p.hilos = static_cast<int>(hilos);
            p.filasHilos = filas;
            p.bytesAparteHilos = bytes;
        }
    }
    estructura = Estructura::Completa;
    return true;
}

// ---- where the rows go --------------------------------------------------------------------

// Where RGBA rows go, top to bottom.
class Filas {
public:
    virtual ~Filas() = default;
    virtual void Fila(const unsigned char* rgba) = 0;
};

// Into the output at its own size or averaged into it.
class Salida final : public Filas {
public:
    Salida(QSize fuente, QSize destino, unsigned char* salida, bool opaca) : salida_(salida), bytesFila_(std::size_t(fuente.width()) * 4) {
        if (destino != fuente)
            reductor_ = ReduccionFilas::Crear(opaca ? ReduccionFilas::Canales::Rgbx : ReduccionFilas::Canales::Rgba,
                                              fuente, destino, salida);
    }
    bool Valida(QSize fuente, QSize destino) const { return fuente == destino || reductor_ != nullptr; }
    void Fila(const unsigned char* rgba) override {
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
bool EntregarComoQt(const Plan& p, const unsigned char* banda, std::int64_t bytesLinea, int n, Filas& salida) {
    QImage trozo(banda, p.tamano.width(), n, static_cast<qsizetype>(bytesLinea), p.formato);
    if (!p.tabla.isEmpty()) trozo.setColorTable(p.tabla);
    const QImage rgba = trozo.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) return false;
    for (int k = 0; k < n; ++k) salida.Fila(rgba.constScanLine(k));
    return true;
}

// Separate planes: the strips or tiles of the first p.usadas planes from y (a strip's or tile's
// first row), n rows, each plane's samples put in their place in the band's rows. A strip or
// tile that decodes to fewer bytes than it holds is a failure.
bool LeerPlanos(TIFF* tif, const Plan& p, int y, int n, unsigned char* banda, std::int64_t bytesLinea,
                std::vector<unsigned char>& trozo) {
    const std::size_t porMuestra = p.bits / 8, porPixel = porMuestra * static_cast<std::size_t>(p.usadas);
    const int ancho = p.tamano.width();
    // Columns [x0, x1) of rows k0 .. k0 + filas of plane s, from origen (a row every bytesOrigen).
    const auto repartir = [&](int s, int k0, int filas, int x0, int x1, const unsigned char* origen, std::int64_t bytesOrigen) {
        for (int k = 0; k < filas; ++k) {
            const unsigned char* o = origen + bytesOrigen * k;
            unsigned char* d = banda + bytesLinea * (k0 + k) + porPixel * static_cast<std::size_t>(x0) + porMuestra * static_cast<std::size_t>(s);
            for (int x = x0; x < x1; ++x, o += porMuestra, d += porPixel) std::memcpy(d, o, porMuestra);
        }
    };
    if (!p.mosaico) {
        for (int fila = y; fila < y + n; fila += static_cast<int>(p.filasTira)) {
            const int filas = std::min(static_cast<int>(p.filasTira), y + n - fila);
            const tmsize_t esperados = static_cast<tmsize_t>(p.bytesPlano * filas);
            for (int s = 0; s < p.usadas; ++s) {
                const std::uint32_t tira = TIFFComputeStrip(tif, static_cast<std::uint32_t>(fila), static_cast<std::uint16_t>(s));
                if (TIFFReadEncodedStrip(tif, tira, trozo.data(), esperados) != esperados) return false;
                repartir(s, fila - y, filas, 0, ancho, trozo.data(), p.bytesPlano);
            }
        }
        return true;
    }
    const tmsize_t bytesMosaico = TIFFTileSize(tif);
    const std::int64_t bytesFilaMosaico = static_cast<std::int64_t>(TIFFTileRowSize64(tif));
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(ancho); x += p.anchoMosaico) {
        const int x1 = static_cast<int>(std::min<std::uint32_t>(x + p.anchoMosaico, static_cast<std::uint32_t>(ancho)));
        for (int s = 0; s < p.usadas; ++s) {
            if (TIFFReadTile(tif, trozo.data(), x, static_cast<std::uint32_t>(y), 0, static_cast<std::uint16_t>(s)) != bytesMosaico)
                return false;
            repartir(s, 0, n, static_cast<int>(x), x1, trozo.data(), bytesFilaMosaico);
        }
    }
    return true;
}

// The file's rows from y, n of them (a band), each at bytesLinea in banda: by scanline from
// strips, or a row of tiles (y on a tile's first row, n its rows in the picture); separate
// planes interleaved.
bool LeerFilasCrudas(TIFF* tif, const Plan& p, int y, int n, unsigned char* banda, std::int64_t bytesLinea,
                     std::vector<unsigned char>& trozo) {
    if (p.separadas) return LeerPlanos(tif, p, y, n, banda, bytesLinea, trozo);
    if (!p.mosaico) {
        for (int k = 0; k < n; ++k)
            if (TIFFReadScanline(tif, banda + bytesLinea * k, static_cast<std::uint32_t>(y + k), 0) < 0) return false;
        return true;
    }
    const std::int64_t bitsPixel = std::int64_t{p.bits} * p.muestras;
    const tmsize_t bytesMosaico = TIFFTileSize(tif);
    const std::int64_t bytesFilaMosaico = static_cast<std::int64_t>(TIFFTileRowSize64(tif));
    for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(p.tamano.width()); x += p.anchoMosaico) {
        if (TIFFReadTile(tif, trozo.data(), x, static_cast<std::uint32_t>(y), 0, 0) != bytesMosaico) return false;
        const std::int64_t inicio = std::int64_t{x} * bitsPixel / 8;
        const std::int64_t copiar = std::min(bytesFilaMosaico, p.bytesFila - inicio);
        for (int k = 0; k < n; ++k)
            std::memcpy(banda + bytesLinea * k + inicio, trozo.data() + bytesFilaMosaico * k, static_cast<std::size_t>(copiar));
    }
    return true;
}

// The first usadas of each pixel's muestras samples (of porMuestra bytes), moved to the row's
// start, from the first pixel on.
void Compactar(unsigned char* fila, int ancho, int muestras, int usadas, std::size_t porMuestra) {
    const std::size_t de = porMuestra * static_cast<std::size_t>(muestras), a = porMuestra * static_cast<std::size_t>(usadas);
    for (int x = 1; x < ancho; ++x) std::memmove(fila + a * static_cast<std::size_t>(x), fila + de * static_cast<std::size_t>(x), a);
}

// A row of floating-point samples (half or single, p.usadas a pixel, 0 to 1) as RGBA, each level
// rounded to nearest as Qt converts a picture of floats: grey made R = G = B, opaque without
// alpha, premultiplied colours divided back (wholly transparent: 0); a sample that is not a
// number is 0.
void FlotantesARgba(const Plan& p, const unsigned char* fila, unsigned char* rgba) {
    const int usadas = p.usadas;
    const bool gris = usadas <= 2, conAlfa = usadas == 2 || usadas == 4;
    const auto muestra = [&p, fila](std::size_t i) {
        float v = 0;
        if (p.bits == 16) {
            std::uint16_t h = 0;
            std::memcpy(&h, fila + i * 2, 2);
            v = static_cast<float>(std::bit_cast<qfloat16>(h));
        } else {
            std::memcpy(&v, fila + i * 4, 4);
        }
        return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    };
    const auto nivel = [](float v) { return static_cast<unsigned char>(qRound(std::min(v, 1.0f) * 255.0f)); };
    for (std::size_t x = 0, i = 0; x < static_cast<std::size_t>(p.tamano.width()); ++x, i += static_cast<std::size_t>(usadas), rgba += 4) {
        const float a = conAlfa ? muestra(i + static_cast<std::size_t>(usadas) - 1) : 1.0f;
        for (std::size_t k = 0; k < 3; ++k) {
            const float c = muestra(gris ? i : i + k);
            rgba[k] = p.asociada ? (a > 0 ? nivel(c / a) : 0) : nivel(c);
        }
        rgba[3] = nivel(a);
    }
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

// Grey and alpha samples as RGBA: premultiplied grey divided back (wholly transparent: 0), then
// turned over where white is 0.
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
        if (p.asociada) g = a == 0 ? 0 : std::min(maximo, (g * maximo + a / 2) / a);
        if (blancoCero && (a > 0 || !p.asociada)) g = maximo - g;
        if (p.bits == 16) {
            g = A8(g);
            a = A8(a);
        }
        rgba[0] = rgba[1] = rgba[2] = static_cast<unsigned char>(g);
        rgba[3] = static_cast<unsigned char>(a);
    }
}

// A band of rows from y, n of them, read on one handle and handed over as RGBA; the buffers
// it needs for a band of p.filasBanda rows made once.
class LectorBandas {
public:
    virtual ~LectorBandas() = default;
    // False when a strip or tile cannot be decoded.
    virtual bool Banda(int y, int n, Filas& salida) = 0;
};

// Sample by sample (Via::Muestras, Via::GrisAlfa, Via::Flotante).
class LectorMuestras final : public LectorBandas {
public:
    LectorMuestras(TIFF* tif, const Plan& p)
        : tif_(tif), p_(p),
          bytesLinea_(std::max(Alinear4(p.bytesFila), p.formato == QImage::Format_RGBX64 ? std::int64_t{p.tamano.width()} * 8 : 0)),
          banda_(static_cast<std::size_t>(bytesLinea_ * p.filasBanda)),
          trozo_(p.mosaico    ? static_cast<std::size_t>(TIFFTileSize64(tif))
                 : p.separadas ? static_cast<std::size_t>(TIFFStripSize64(tif))
                               : 0),
          rgba_(p.via == Via::GrisAlfa || p.via == Via::Flotante ? static_cast<std::size_t>(p.tamano.width()) * 4 : 0) {}

    bool Banda(int y, int n, Filas& salida) override {
        if (!LeerFilasCrudas(tif_, p_, y, n, banda_.data(), bytesLinea_, trozo_)) return false;
        const int ancho = p_.tamano.width();
        if (!p_.separadas && p_.muestras > p_.usadas)
            for (int k = 0; k < n; ++k) Compactar(banda_.data() + bytesLinea_ * k, ancho, p_.muestras, p_.usadas, p_.bits / 8);
        if (p_.via == Via::GrisAlfa || p_.via == Via::Flotante) {
            for (int k = 0; k < n; ++k) {
                if (p_.via == Via::GrisAlfa)
                    GrisAlfaARgba(p_, banda_.data() + bytesLinea_ * k, rgba_.data());
                else
                    FlotantesARgba(p_, banda_.data() + bytesLinea_ * k, rgba_.data());
                salida.Fila(rgba_.data());
            }
            return true;
        }
        if (p_.formato == QImage::Format_RGBX64)
            for (int k = 0; k < n; ++k) Ensanchar48(banda_.data() + bytesLinea_ * k, ancho);
        if (p_.blancoCero)
            for (int k = 0; k < n; ++k) {
                auto* g = reinterpret_cast<std::uint16_t*>(banda_.data() + bytesLinea_ * k);
                for (int x = 0; x < ancho; ++x) g[x] = static_cast<std::uint16_t>(0xFFFF - g[x]);
            }
        return EntregarComoQt(p_, banda_.data(), bytesLinea_, n, salida);
    }

private:
    TIFF* tif_;
    const Plan& p_;
    std::int64_t bytesLinea_;
    std::vector<unsigned char> banda_, trozo_, rgba_;
};

// libtiff's RGBA interface (Via::Rgba), whole strips or a row of tiles a band, in the file's
// own orientation (no flip: rows top to bottom).
class LectorRgba final : public LectorBandas {
public:
    LectorRgba(Tiff& tiff, const Plan& p)
        : p_(p), banda_(static_cast<std::size_t>(p.tamano.width()) * p.filasBanda),
          fila_(static_cast<std::size_t>(p.tamano.width()) * 4) {
        TIFF* tif = tiff.t();
        std::uint16_t compresion = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compresion);
        if (p.mosaico && compresion == COMPRESSION_NONE && !tiff.BufferDeTile(static_cast<std::size_t>(TIFFTileSize64(tif)))) return;
        char mensaje[1024] = {};
        empezada_ = TIFFRGBAImageBegin(&img_, tif, 1, mensaje) != 0;
        img_.req_orientation = img_.orientation;
    }
    ~LectorRgba() override {
        if (empezada_) TIFFRGBAImageEnd(&img_);
    }
    LectorRgba(const LectorRgba&) = delete;
    LectorRgba& operator=(const LectorRgba&) = delete;
    bool Empezada() const { return empezada_; }

    bool Banda(int y, int n, Filas& salida) override {
        const int ancho = p_.tamano.width();
        img_.row_offset = y;
        img_.col_offset = 0;
        if (TIFFRGBAImageGet(&img_, banda_.data(), static_cast<std::uint32_t>(ancho), static_cast<std::uint32_t>(n)) == 0)
            return false;
        if (p_.formato == QImage::Format_ARGB32_Premultiplied) {
            // As Qt's decoder: R, G, B, A packed from the low byte made 0xAARRGGBB, then
            // converted from premultiplied.
            for (std::size_t i = 0; i < static_cast<std::size_t>(ancho) * n; ++i) {
                const std::uint32_t v = banda_[i];
                banda_[i] = (v & 0xFF00FF00u) | ((v << 16) & 0x00FF0000u) | ((v >> 16) & 0xFFu);
            }
            return EntregarComoQt(p_, reinterpret_cast<const unsigned char*>(banda_.data()), std::int64_t{ancho} * 4, n, salida);
        }
        for (int k = 0; k < n; ++k) {
            const std::uint32_t* origen = banda_.data() + static_cast<std::size_t>(ancho) * k;
            unsigned char* o = fila_.data();
            for (int x = 0; x < ancho; ++x, o += 4) {
                const std::uint32_t v = origen[x];
                o[0] = static_cast<unsigned char>(v);
                o[1] = static_cast<unsigned char>(v >> 8);
                o[2] = static_cast<unsigned char>(v >> 16);
                o[3] = p_.formato == QImage::Format_RGB32 ? 255 : static_cast<unsigned char>(v >> 24);
            }
            salida.Fila(fila_.data());
        }
        return true;
    }

private:
    const Plan& p_;
    TIFFRGBAImage img_{};
    bool empezada_ = false;
    std::vector<std::uint32_t> banda_;
    std::vector<unsigned char> fila_;
};

// Null when libtiff's RGBA interface cannot start on the handle.
std::unique_ptr<LectorBandas> CrearLector(Tiff& tiff, const Plan& p) {
    if (p.via != Via::Rgba) return std::make_unique<LectorMuestras>(tiff.t(), p);
    auto rgba = std::make_unique<LectorRgba>(tiff, p);
    if (!rgba->Empezada()) return nullptr;
    return rgba;
}

// Band after band on one handle, p.filasBanda rows each.
bool LeerUnaATiempo(Tiff& tiff, const Plan& p, Filas& salida) {
    const std::unique_ptr<LectorBandas> lector = CrearLector(tiff, p);
    if (!lector) return false;
    const int alto = p.tamano.height();
    for (int y = 0; y < alto; y += p.filasBanda)
        if (!lector->Banda(y, std::min(p.filasBanda, alto - y), salida)) return false;
    return true;
}

// RGBA rows copied one after another into a band's buffer.
class EnBuffer final : public Filas {
public:
    EnBuffer(unsigned char* destino, std::size_t bytesFila) : destino_(destino), bytesFila_(bytesFila) {}
    void Fila(const unsigned char* rgba) override {
        std::memcpy(destino_, rgba, bytesFila_);
        destino_ += bytesFila_;
    }

private:
    unsigned char* destino_;
    std::size_t bytesFila_;
};

enum class Lectura { Leida, Fallida, SinHilos };

// The bands of p.filasHilos rows decoded on p.hilos worker threads, each with its own handle
// on the file, and handed to salida in order on this thread: band k by worker k % p.hilos,
// into its slot, which it fills again once this thread has taken the band. The first band in
// order that fails (libtiff failed or reported an error on it) ends the read, with its
// handle's first error: the one a read one at a time would have met first. SinHilos, nothing
// handed over, when the threads cannot be started.
Lectura LeerEnHilos(QIODevice& archivo, std::mutex& cerrojo, const Plan& p, Filas& salida, QString& error) {
    Plan plan = p;
    plan.filasBanda = p.filasHilos;
    const int alto = p.tamano.height(), bandas = (alto + p.filasHilos - 1) / p.filasHilos;
    const std::size_t bytesFila = static_cast<std::size_t>(p.tamano.width()) * 4;
    struct Puesto {
        std::vector<unsigned char> filas;  // the band's RGBA rows
        int banda = -1;                    // the band it holds; -1: free
        bool fallo = false;
        QString error;
    };
    std::vector<Puesto> puestos(static_cast<std::size_t>(p.hilos));
    for (Puesto& puesto : puestos) puesto.filas.resize(bytesFila * static_cast<std::size_t>(p.filasHilos));
    std::mutex m;
    std::condition_variable_any cambio;

    const auto trabajar = [&](std::stop_token parar, int w) {
        Puesto& puesto = puestos[static_cast<std::size_t>(w)];
        const auto dejar = [&](int k, bool fallo, const QString& texto) {
            {
                const std::lock_guard<std::mutex> bloqueo(m);
                puesto.banda = k;
                puesto.fallo = fallo;
                if (fallo) puesto.error = texto;
            }
            cambio.notify_all();
        };
        int k = w;
        try {
            Tiff tiff(archivo, cerrojo);
            tiff.Leyendo();
            const std::unique_ptr<LectorBandas> lector = tiff.t() != nullptr ? CrearLector(tiff, plan) : nullptr;
            for (; k < bandas; k += p.hilos) {
                {
                    std::unique_lock<std::mutex> bloqueo(m);
                    if (!cambio.wait(bloqueo, parar, [&] { return puesto.banda < 0; })) return;
                }
                const int y = k * p.filasHilos;
                EnBuffer destino(puesto.filas.data(), bytesFila);
                const bool leida = lector && lector->Banda(y, std::min(p.filasHilos, alto - y), destino) && !tiff.Fallo();
                dejar(k, !leida, leida ? QString() : tiff.Error("a strip or tile could not be decoded"));
                if (!leida) return;
            }
        } catch (const std::bad_alloc&) {
            dejar(k, true, QStringLiteral("out of memory"));
        }
    };

    // Last, so that on every way out the workers are told to stop and waited for first.
    std::vector<std::jthread> hilos;
    try {
        for (int w = 0; w < p.hilos; ++w) hilos.emplace_back(trabajar, w);
    } catch (const std::system_error&) {
        return Lectura::SinHilos;
    }
    for (int k = 0; k < bandas; ++k) {
        Puesto& puesto = puestos[static_cast<std::size_t>(k % p.hilos)];
        {
            std::unique_lock<std::mutex> bloqueo(m);
            cambio.wait(bloqueo, [&] { return puesto.banda == k; });
            if (puesto.fallo) {
                error = puesto.error;
                return Lectura::Fallida;
            }
        }
        const int n = std::min(p.filasHilos, alto - k * p.filasHilos);
        for (int i = 0; i < n; ++i) salida.Fila(puesto.filas.data() + bytesFila * static_cast<std::size_t>(i));
        {
            const std::lock_guard<std::mutex> bloqueo(m);
            puesto.banda = -1;
        }
        cambio.notify_all();
    }
    return Lectura::Leida;
}

bool Opaca(const Plan& p) {
    switch (p.formato) {
    case QImage::Format_Mono:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_Indexed8:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGB32: return p.via != Via::GrisAlfa;
    default: return false;
    }
}

}  // namespace

Examen Examinar(QIODevice& archivo) {
    Examen e;
    std::mutex cerrojo;
    Tiff tiff(archivo, cerrojo);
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
    e.ComoQt = p.comoQt;
    e.BytesAparte = p.bytesAparte;
    e.BytesAparteHilos = p.bytesAparteHilos;
    return e;
}

bool LeerRGBA(QIODevice& archivo, QSize destino, std::vector<std::uint8_t>& bytes, QString& error, bool enHilos) {
    std::mutex cerrojo;
    Tiff tiff(archivo, cerrojo);
    if (tiff.t() == nullptr) {
        error = tiff.Error("libtiff could not read its first directory");
        return false;
    }
    Plan p;
    Estructura estructura = Estructura::Danada;
    if (!Planear(tiff, p, estructura, error)) return false;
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
        tiff.Leyendo();
        Lectura lectura = enHilos && p.hilos > 0 ? LeerEnHilos(archivo, cerrojo, p, filas, error) : Lectura::SinHilos;
        if (lectura == Lectura::SinHilos) {
            lectura = LeerUnaATiempo(tiff, p, filas) ? Lectura::Leida : Lectura::Fallida;
            error.clear();
        }
        leida = lectura == Lectura::Leida;
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("out of memory");
        return false;
    }
    // An error libtiff reported while reading through refuses the file too; the first one on
    // this handle (met reading the directory) comes before a worker's.
    if (!leida || tiff.Fallo()) {
        if (tiff.Fallo() || error.isEmpty()) error = tiff.Error("a strip or tile could not be decoded");
        return false;
    }
    bytes = std::move(salida);
    return true;
}

}  // namespace LectorTiff
