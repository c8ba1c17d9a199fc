#include "services/modGDIPlus.h"

#include "services/CabeceraImagen.h"
#include "services/LectorBmp.h"
#include "services/LectorPng.h"
#include "services/LectorTiff.h"
#include "services/ReduccionFilas.h"

#include "platform/ArchivoRegular.h"
#include "platform/Numeros.h"
#include "platform/PictureBox.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>

namespace modGDIPlus {

QString UltimoErrorGDIP;
std::int32_t TokenGDIP = 0;

namespace {

using CabeceraImagen::Estructura;
using CabeceraImagen::Formato;

// Status numbers of the failure texts, as the image services of other systems report them.
constexpr int EstadoParametroNoValido = 2;
constexpr int EstadoSinMemoria = 3;
constexpr int EstadoArchivoNoEncontrado = 10;
constexpr int EstadoFormatoDesconocido = 13;

ConsultaDecodificadores gConsulta;  // empty: the system's

QList<QByteArray> Decodificadores() { return gConsulta ? gConsulta() : QImageReader::supportedImageFormats(); }

bool HayDecodificador(Formato f) { return Decodificadores().contains(CabeceraImagen::NombreFormato(f)); }

// A JPEG of one grey pixel of level 32, arithmetic-coded (quantisation all 1: the level comes
// back exact), as cjpeg -arithmetic writes it.
constexpr char JPEG_ARITMETICO[] =
    "ffd8ffdb004300010101010101010101010101010101010101010101010101010101010101010101010101010101"
    "01010101010101010101010101010101010101010101010101ffc9000b080001000101011100ffcc000600101005"
    "ffda0008010100003f00ff00f6f8ffd9";

// Whether the JPEG decoder reads arithmetic-coded files (libjpeg reads them where it is built
// to): asked once, by decoding the pixel above. -1 not asked yet, 0 no, 1 yes.
std::atomic<int> gLeeAritmetico{-1};

int EstadoDe(FalloImagen f) {
    switch (f) {
    case FalloImagen::NoLegible: return EstadoArchivoNoEncontrado;
    case FalloImagen::Formato: return EstadoFormatoDesconocido;
    case FalloImagen::Tamano: return EstadoSinMemoria;
    case FalloImagen::Danada: return EstadoParametroNoValido;
    case FalloImagen::Ninguno: break;
    }
    return 0;
}

// The reduction M/8 a side (1 <= M <= 8) the JPEG decoder picks to give at least destino:
// M = ceil(8 / f), f the smaller ratio of the sides; 8 when nothing is scaled.
int EscalaJpeg(QSize original, QSize destino) {
    if (destino == original) return 8;
    const double f = std::min(static_cast<double>(original.width()) / destino.width(),
                              static_cast<double>(original.height()) / destino.height());
    return std::clamp(static_cast<int>(std::ceil(8 / f)), 1, 8);
}

// The size a JPEG of original is decoded to at M/8 a side.
QSize TamanoJpeg(QSize original, int m) {
    return {static_cast<int>((std::int64_t{original.width()} * m + 7) / 8),
            static_cast<int>((std::int64_t{original.height()} * m + 7) / 8)};
}

std::int64_t Pixeles(QSize s) { return std::int64_t{s.width()} * s.height(); }

// The bytes of a picture of s at bytesPixel a pixel (saturated: sides near 2^31 at 8 bytes a
// pixel pass 2^63).
std::int64_t BytesImagen(QSize s, int bytesPixel) { return CabeceraImagen::MultiplicarSaturado(Pixeles(s), bytesPixel); }

// The size a JPEG is given when the reduction that reaches destino would decode a picture
// over the limit: the next smaller reductions, down to 1/8, until one fits, and the largest
// size that the decoder reaches at that reduction (a little under destino). Otherwise destino.
QSize DestinoJpeg(QSize original, QSize destino, int bytesPixel) {
    const int pedida = EscalaJpeg(original, destino);
    int m = pedida;
    while (m > 1 && BytesImagen(TamanoJpeg(original, m), bytesPixel) > MEMORIA_MAXIMA_PIXELES) --m;
    if (m == pedida) return destino;
    const QSize dct = TamanoJpeg(original, m);
    QSize s = TamanoEscalado(original.width(), original.height(), dct.width(), dct.height());
    while (EscalaJpeg(original, s) > m && s.width() > 1 && s.height() > 1)
        s = TamanoEscalado(original.width(), original.height(), s.width() - 1, s.height() - 1);
    return s;
}

// How the rows of a picture decoded whole reach the averaging: as they lie, where their bytes
// are already samples it sums (the readers' RGBA; grey levels; the decoders' 32-bit pixels,
// B, G, R, A in memory, whose red and blue are exchanged in the output after), or converted to
// RGBA a band of rows at a time, as CopiarRGBA converts the picture at its own size.
struct FilasDecodificadas {
    ReduccionFilas::Canales canales = ReduccionFilas::Canales::Rgba;
    bool convertir = true;
    bool rojoPorAzul = false;
};

FilasDecodificadas FilasDe(QImage::Format formato, bool alfa) {
    using ReduccionFilas::Canales;
    constexpr bool bgra = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    switch (formato) {
    case QImage::Format_RGBA8888: return {alfa ? Canales::Rgba : Canales::Rgbx, false, false};
    case QImage::Format_RGBX8888: return {Canales::Rgbx, false, false};
    case QImage::Format_Grayscale8: return {Canales::Gris, false, false};
    case QImage::Format_RGB32:
        if (bgra) return {Canales::Rgbx, false, true};
        break;
    case QImage::Format_ARGB32:
        if (bgra) return {Canales::Rgba, false, true};
        break;
    default: break;
    }
    return {alfa ? Canales::Rgba : Canales::Rgbx, true, false};
}

// The rows converted at a time: about this many bytes of RGBA, and at least one row.
constexpr std::int64_t BYTES_BANDA = std::int64_t{1} << 20;

int FilasBanda(int ancho) {
    return static_cast<int>(std::max<std::int64_t>(1, BYTES_BANDA / (std::int64_t{ancho} * 4)));
}

// What averaging a picture of original decoded whole into destino holds beside the picture and
// the output: its sums and, for a kind whose rows are converted, a band of rows (decoder: the
// kind the decoder says it paints; Invalid when it does not tell, counted as converted).
std::int64_t BytesReduccion(QSize original, QSize destino, QImage::Format decoder) {
    std::int64_t bytes = ReduccionFilas::BytesAparte(ReduccionFilas::Canales::Rgba, original, destino);
    if (FilasDe(decoder, true).convertir)
        bytes = CabeceraImagen::SumarSaturado(bytes, std::int64_t{FilasBanda(original.width())} * original.width() * 4);
    return bytes;
}

// An image file open for decoding: a regular file of one of the five formats whose structure
// can fill the size it declares, its reader bound to that format's decoder alone.
struct ImagenAbierta {
    QFile archivo;
    QImageReader lector;
    Formato formato = Formato::Ninguno;
    CabeceraImagen::InfoPng png;
    CabeceraImagen::InfoJpeg jpeg;
    CabeceraImagen::InfoBmp bmp;
    CabeceraImagen::InfoTiff tiff;
    LectorTiff::Examen lecturaTiff;  // what libtiff reads of its first directory
    bool tiffPorTrozos = false;      // read by LectorTiff at the size asked for (Destino decides)
    bool tiffEnHilos = false;        // and on worker threads
    CabeceraImagen::InfoGif gif;
    QSize enorme;  // the size a file past CabeceraImagen::MAX_PIXELES declares
    QSize bmpLeida;  // the size a BMP is read at: the output's, or its own when read whole and scaled after
    FalloImagen fallo = FalloImagen::NoLegible;  // why it could not be opened
    QString detalle;                             // and in words

    explicit ImagenAbierta(const QString& ruta) {
        // The decoders' own limit, a second net under the checks below.
        QImageReader::setAllocationLimit(static_cast<int>(MEMORIA_MAXIMA_DECODIFICACION >> 20));
        if (AbrirArchivoRegular(archivo, ruta) != AperturaArchivo::Abierto) {
            detalle = QStringLiteral("not a readable file");
            return;
        }
        const Formato f = CabeceraImagen::FormatoPorFirma(archivo.peek(8));
        if (f == Formato::Ninguno) {
            Fallar(FalloImagen::Formato, QStringLiteral("not a PNG, JPEG, BMP, TIFF or GIF image"));
            return;
        }
        // A TIFF or GIF where the system lacks its decoder.
        if (!HayDecodificador(f)) {
            Fallar(FalloImagen::Formato, QStringLiteral("no %1 decoder on this system")
                                             .arg(QString::fromLatin1(CabeceraImagen::NombreFormato(f)).toUpper()));
            return;
        }
        // Read before the decoder reads the file from its start.
        const Estructura e = Examinar(f);
        if (e == Estructura::Enorme) {
            enorme = TamanoDeclarado(f);
            Fallar(FalloImagen::Tamano, TextoEnorme(enorme));
            return;
        }
        if (e == Estructura::NoAdmitida) {
            Fallar(FalloImagen::Formato, QStringLiteral("a kind of %1 no decoder here reads")
                                             .arg(QLatin1String(CabeceraImagen::NombreFormato(f))));
            return;
        }
        if (e == Estructura::Desmedida) {
            Fallar(FalloImagen::Danada, QStringLiteral("its structure is far beyond what any encoder writes"));
            return;
        }
        if (e == Estructura::Danada || !archivo.seek(0)) {
            Fallar(FalloImagen::Danada, QStringLiteral("its data cannot fill the image it declares"));
            return;
        }
        // A TIFF's kind, as libtiff reads its first directory.
        if (f == Formato::Tiff) {
            lecturaTiff = LectorTiff::Examinar(archivo);
            if (lecturaTiff.Estructura == Estructura::NoAdmitida) {
                Fallar(FalloImagen::Formato, QStringLiteral("a kind of tiff no decoder here reads (%1)").arg(lecturaTiff.Detalle));
                return;
            }
            if (lecturaTiff.Estructura != Estructura::Completa || !archivo.seek(0)) {
                Fallar(FalloImagen::Danada, lecturaTiff.Detalle);
                return;
            }
        }
        formato = f;
        fallo = FalloImagen::Ninguno;
        // Neither the content nor the name may hand the file to another decoder.
        lector.setDecideFormatFromContent(false);
        lector.setAutoDetectImageFormat(false);
        lector.setDevice(&archivo);
        lector.setFormat(CabeceraImagen::NombreFormato(formato));
        lector.setAutoTransform(false);
    }
    bool Abierta() const { return fallo == FalloImagen::Ninguno; }

    // The file's structure.
    Estructura Examinar(Formato f) {
        switch (f) {
        case Formato::Png: return CabeceraImagen::ExaminarPng(archivo, &png);
        case Formato::Jpeg: return CabeceraImagen::ExaminarJpeg(archivo, &jpeg, LeeJpegAritmetico());
        case Formato::Bmp: return CabeceraImagen::ExaminarBmp(archivo, &bmp);
        case Formato::Tiff: return CabeceraImagen::ExaminarTiff(archivo, &tiff);
        case Formato::Gif: return CabeceraImagen::ExaminarGif(archivo, &gif);
        case Formato::Ninguno: break;
        }
        return Estructura::Completa;
    }

    // The size the examination read from the header of a file it found too large.
    QSize TamanoDeclarado(Formato f) const {
        switch (f) {
        case Formato::Png: return png.Tamano;
        case Formato::Jpeg: return jpeg.Tamano;
        case Formato::Bmp: return bmp.Tamano;
        case Formato::Tiff: return tiff.Tamano;
        case Formato::Gif: return gif.Pantalla;
        case Formato::Ninguno: break;
        }
        return {};
    }

    static QString TextoEnorme(QSize s) {
        return QStringLiteral("%1 x %2 is more pixels than any picture it can show").arg(s.width()).arg(s.height());
    }

    void Fallar(FalloImagen f, const QString& texto) {
        fallo = f;
        detalle = texto;
    }

    // The size of the picture the file declares. A GIF's first frame is painted on its logical
    // screen, which is the picture's size; a BMP's rows from the top have a negative height,
    // which the BMP decoder reports as it is. A PNG's is its header's, read by the examination:
    // Qt's decoder need not read it again.
    QSize Tamano() {
        if (formato == Formato::Bmp) return bmp.Tamano;
        if (formato == Formato::Png) return png.Tamano;
        if (formato == Formato::Tiff) return lecturaTiff.Tamano;
        const QSize s = lector.size();
        if (formato != Formato::Gif || !s.isValid()) return s;
        return s.expandedTo(gif.Pantalla);
    }

    // At 32 bits a pixel at least: smaller kinds are widened to be scaled or copied. The GIF
    // decoder does not tell its kind before decoding: it paints 32-bit pictures; a BMP is read
    // here into RGBA.
    int BytesPixel() {
        if (formato == Formato::Bmp) return 4;
        const QImage::Format f = lector.imageFormat();
        if (f == QImage::Format_Invalid) return formato == Formato::Gif ? 4 : 8;
        return std::max(4, QImage::toPixelFormat(f).bitsPerPixel() / 8);
    }

    // Whether the file is a PNG read row by row at the size asked for (services/LectorPng):
    // every kind that is not interlaced. An interlaced one is read whole, and scaled after.
    bool PngPorFilas() const { return formato == Formato::Png && !png.Entrelazada; }

    // The size the file declares and the size its decode gives for the maximum (0 × 0: the
    // image's own size), with the reason when it cannot be decoded (then Destino is invalid).
    ExamenImagen Examinar(int maxAncho, int maxAlto) {
        ExamenImagen e;
        e.Tamano = enorme;
        if (Abierta()) {
            e.Tamano = Tamano();
            if (!e.Tamano.isValid() || e.Tamano.isEmpty())
                Fallar(FalloImagen::Danada, lector.errorString());
            else if (CabeceraImagen::PixelesExcesivos(e.Tamano.width(), e.Tamano.height()))
                Fallar(FalloImagen::Tamano, TextoEnorme(e.Tamano));  // a GIF's frame past its screen
            else
                e.Destino = Destino(e.Tamano, maxAncho, maxAlto);
        }
        e.Fallo = fallo;
        if (!Abierta()) e.Destino = QSize();
        return e;
    }

    // The size the decode gives for the maximum (0 × 0: the image's own size), or an invalid
    // size with the reason when it does not fit the memory budget.
    QSize Destino(QSize original, int maxAncho, int maxAlto) {
        const bool entera = maxAncho == 0 && maxAlto == 0;
        QSize destino = entera ? original : TamanoEscalado(original.width(), original.height(), maxAncho, maxAlto);
        if (TiffCabePorTrozos(original, destino)) {
            tiffPorTrozos = true;
            return destino;
        }
        // A TIFF whose strips do not fit beside the output is decoded whole by Qt's decoder
        // only where it gives the same pixels.
        if (formato == Formato::Tiff && !lecturaTiff.ComoQt) {
            Fallar(FalloImagen::Tamano, QStringLiteral("%1 x %2 needs more memory than it can show")
                                            .arg(original.width())
                                            .arg(original.height()));
            return {};
        }
        // Read row by row, a PNG holds only its RGBA output (and a few source rows).
        const int bytesPixel = PngPorFilas() ? 4 : BytesPixel();
        QSize decodificado = original;  // the picture the decoder builds
        std::int64_t aparte = 0;
        bool cabe = true;
        if (formato == Formato::Jpeg) {
            if (!entera) destino = DestinoJpeg(original, destino, bytesPixel);
            decodificado = TamanoJpeg(original, EscalaJpeg(original, destino));
            aparte = jpeg.BytesCoeficientes;
        } else if (PngPorFilas()) {
            decodificado = destino;
            cabe = std::max(original.width(), original.height()) <= LectorPng::LADO_MAXIMO;
        } else if (formato == Formato::Bmp) {
            // Read row by row into the output, with its rows beside it. A picture so wide that
            // its rows would not fit beside the output is read whole and scaled after, counted
            // at its own size as every BMP once was.
            const std::int64_t filas = LectorBmp::BytesAparte(bmp);
            const bool porFilas = destino == original || ReduccionFilas::Cabe(original, destino);
            if (porFilas && CabeceraImagen::SumarSaturado(BytesImagen(destino, bytesPixel), filas) <= MEMORIA_MAXIMA_PIXELES) {
                decodificado = destino;
                aparte = filas;
            }
            bmpLeida = decodificado;
        }
        // Decoded whole and averaged after: the averaging beside the picture.
        if (formato != Formato::Jpeg && decodificado == original && destino != original)
            aparte = BytesReduccion(original, destino, PorFilas() ? QImage::Format_RGBA8888 : lector.imageFormat());
        const std::int64_t imagen = BytesImagen(decodificado, bytesPixel);
        if (!cabe || imagen > MEMORIA_MAXIMA_PIXELES ||
            CabeceraImagen::SumarSaturado(imagen, aparte) > MEMORIA_MAXIMA_DECODIFICACION) {
            Fallar(FalloImagen::Tamano, QStringLiteral("%1 x %2 needs more memory than it can show")
                                            .arg(original.width())
                                            .arg(original.height()));
            return {};
        }
        return destino;
    }

    // Whether a TIFF is read by strips or tiles straight into destino (services/LectorTiff):
    // every kind, when the output, the averaging's sums and what the reader holds beside them
    // fit the budget. One that does not (a strip holding most of a large picture) is decoded
    // whole by Qt's decoder as before, where that fits and that decoder gives its pixels
    // (Destino). Read on worker threads (tiffEnHilos) where what they hold fits too.
    bool TiffCabePorTrozos(QSize original, QSize destino) {
        if (formato != Formato::Tiff) return false;
        const bool escalada = destino != original;
        if (escalada && !ReduccionFilas::Cabe(original, destino)) return false;
        const std::int64_t salida = BytesImagen(destino, 4);
        const std::int64_t reduccion = escalada ? ReduccionFilas::BytesAparte(ReduccionFilas::Canales::Rgba, original, destino) : 0;
        const auto cabe = [&](std::int64_t lector) {
            return salida <= MEMORIA_MAXIMA_PIXELES &&
                   CabeceraImagen::SumarSaturado(salida, CabeceraImagen::SumarSaturado(lector, reduccion)) <= MEMORIA_MAXIMA_DECODIFICACION;
        };
        tiffEnHilos = lecturaTiff.BytesAparteHilos > 0 && cabe(lecturaTiff.BytesAparteHilos);
        return cabe(lecturaTiff.BytesAparte);
    }

    // Whether the file is read here (services/LectorPng, services/LectorBmp,
    // services/LectorTiff) rather than by Qt's decoder: every PNG and every BMP, and a TIFF
    // Destino found to be read by strips or tiles.
    bool PorFilas() const { return formato == Formato::Png || formato == Formato::Bmp || tiffPorTrozos; }

    // The size a file PorFilas is read at for the size Destino gave: the output's, but an
    // interlaced PNG's own and a BMP's bmpLeida.
    QSize TamanoLeido(QSize destino, QSize original) const {
        if (formato == Formato::Bmp) return bmpLeida;
        return PngPorFilas() || tiffPorTrozos ? destino : original;
    }

    // Reads a file PorFilas into RGBA bytes of leido (TamanoLeido).
    bool LeerPorFilas(QSize leido, std::vector<std::uint8_t>& salida, QString& detalle) {
        if (formato == Formato::Bmp) return LectorBmp::LeerRGBA(archivo, bmp, leido, salida, detalle);
        if (formato == Formato::Tiff) return LectorTiff::LeerRGBA(archivo, leido, salida, detalle, tiffEnHilos);
        return LectorPng::LeerRGBA(archivo, leido, salida, detalle);
    }
};

QString TextoCarga(FalloImagen fallo, const QString& detalle) {
    return QStringLiteral("ObtenerBytesRGBAEscalado: load status=%1 (%2)").arg(EstadoDe(fallo)).arg(detalle);
}

// The image as RGBA bytes, rows top to bottom without padding (converted in place when it can).
bool CopiarRGBA(QImage imagen, int& ancho, int& alto, std::vector<std::uint8_t>& bytes) {
    const QImage rgba = std::move(imagen).convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) return false;
    const int w = rgba.width();
    const int h = rgba.height();
    const std::size_t fila = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> salida(fila * static_cast<std::size_t>(h));
    if (static_cast<std::size_t>(rgba.bytesPerLine()) == fila) {
        std::memcpy(salida.data(), rgba.constBits(), salida.size());
    } else {
        for (int y = 0; y < h; ++y) std::memcpy(salida.data() + fila * y, rgba.constScanLine(y), fila);
    }
    ancho = w;
    alto = h;
    bytes = std::move(salida);
    return true;
}

// Whether the decoder paints its picture of destino into one that the caller hands it when it
// has that size and kind: the JPEG decoder does when destino is exactly the size of a reduction
// M/8 (its own size at 8/8, half of it at 4/8): it paints the reduced picture into the one it is
// given and scales nothing after. A JPEG scaled after its reduction and the formats scaled after
// decoding come out in a picture of their own (PNGs are read by LectorPng).
bool PintaEnLienzoAjeno(ImagenAbierta& img, QSize original, QSize destino) {
    if (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) return false;  // RojoPorAzul is for B, G, R, A
    const QImage::Format f = img.lector.imageFormat();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32) return false;
    return img.formato == Formato::Jpeg && destino == TamanoJpeg(original, EscalaJpeg(original, destino));
}

// The decoders' 32-bit pixels (B, G, R, A in memory) made R, G, B, A where they lie, a pixel at a
// time as one 32-bit word, the alpha byte as the decoder left it. Qt's own exchange and
// conversions (QImage::rgbSwap, convertTo) copy a picture whose bytes they do not own.
void RojoPorAzul(std::span<std::uint8_t> bytes) {
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t p;
        std::memcpy(&p, bytes.data() + i, 4);
        p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
        std::memcpy(bytes.data() + i, &p, 4);
    }
}

// Whether every pixel of RGBA bytes is opaque.
bool Opaca(std::span<const std::uint8_t> rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

// A picture decoded whole, averaged into destino (no larger on either side) by the rule the row
// readers scale by (services/ReduccionFilas), its rows handed over one at a time; false when
// memory runs out.
bool ReducirImagen(const QImage& imagen, QSize destino, std::vector<std::uint8_t>& bytes) {
    const int ancho = imagen.width(), alto = imagen.height();
    const bool rgba = imagen.format() == QImage::Format_RGBA8888;
    const bool alfa = rgba ? !Opaca({imagen.constBits(), static_cast<std::size_t>(imagen.sizeInBytes())})
                           : imagen.hasAlphaChannel();
    const FilasDecodificadas filas = FilasDe(imagen.format(), alfa);
    std::vector<std::uint8_t> salida;
    try {
        ReduccionFilas::ReservarSalida(salida, static_cast<std::size_t>(Pixeles(destino)) * 4);
        const auto reductor = ReduccionFilas::Crear(filas.canales, imagen.size(), destino, salida.data());
        if (!reductor) return false;
        if (!filas.convertir) {
            for (int y = 0; y < alto; ++y) reductor->Fila(imagen.constScanLine(y));
        } else {
            const int banda = FilasBanda(ancho);
            for (int y = 0; y < alto; y += banda) {
                const int n = std::min(banda, alto - y);
                QImage trozo(imagen.constScanLine(y), ancho, n, imagen.bytesPerLine(), imagen.format());
                if (!imagen.colorTable().isEmpty()) trozo.setColorTable(imagen.colorTable());
                const QImage convertido = trozo.convertToFormat(QImage::Format_RGBA8888);
                if (convertido.isNull()) return false;
                for (int k = 0; k < n; ++k) reductor->Fila(convertido.constScanLine(k));
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (filas.rojoPorAzul) RojoPorAzul(salida);
    bytes = std::move(salida);
    return true;
}

// The decoded picture, at destino or averaged into it, as the RGBA bytes. A decoder that gives
// a picture smaller than destino on a side has not painted the picture its file declares.
bool ReducirYCopiar(QImage imagen, QSize destino, int& ancho, int& alto, std::vector<std::uint8_t>& bytes,
                    FalloImagen& fallo, QString& error) {
    if (!imagen.isNull() && imagen.size() != destino && !ReduccionFilas::Cabe(imagen.size(), destino)) {
        fallo = FalloImagen::Danada;
        error = TextoCarga(fallo, QStringLiteral("the decoder gave %1 x %2 for %3 x %4")
                                      .arg(imagen.width())
                                      .arg(imagen.height())
                                      .arg(destino.width())
                                      .arg(destino.height()));
        return false;
    }
    bool hecho = false;
    if (!imagen.isNull() && imagen.size() == destino) {
        hecho = CopiarRGBA(std::move(imagen), ancho, alto, bytes);
    } else if (!imagen.isNull() && ReducirImagen(imagen, destino, bytes)) {
        ancho = destino.width();
        alto = destino.height();
        hecho = true;
    }
    if (!hecho) {
        fallo = FalloImagen::Tamano;
        error = QStringLiteral("ObtenerBytesRGBAEscalado: CreateBitmap status=%1").arg(EstadoSinMemoria);
    }
    return hecho;
}

// Decodes the image of ruta to fit maxAncho × maxAlto (its own size when both are 0) into the
// RGBA bytes; false with the failure's reason and text, the caller's variables untouched.
bool DecodificarRGBA(const QString& ruta, int maxAncho, int maxAlto, int& ancho, int& alto,
                     std::vector<std::uint8_t>& bytes, FalloImagen& fallo, QString& error) {
    ImagenAbierta img(ruta);
    const ExamenImagen examen = img.Examinar(maxAncho, maxAlto);
    const QSize original = examen.Tamano, destino = examen.Destino;
    if (!img.Abierta()) {
        fallo = img.fallo;
        error = TextoCarga(fallo, img.detalle);
        return false;
    }
    if (img.PorFilas()) {
        // Read here, and scaled after only when it could not be read at the size asked for (an
        // interlaced PNG, a BMP too wide for its rows beside the output).
        const QSize leido = img.TamanoLeido(destino, original);
        std::vector<std::uint8_t> salida;
        QString detalle;
        if (!img.LeerPorFilas(leido, salida, detalle)) {
            fallo = FalloImagen::Danada;
            error = TextoCarga(fallo, detalle);
            return false;
        }
        if (leido == destino) {
            ancho = destino.width();
            alto = destino.height();
            bytes = std::move(salida);
            return true;
        }
        const QImage leida(salida.data(), leido.width(), leido.height(), leido.width() * 4, QImage::Format_RGBA8888);
        return ReducirYCopiar(leida, destino, ancho, alto, bytes, fallo, error);
    }
    // A JPEG is decoded straight to the size needed (its decoder reduces it); the others are
    // decoded whole and averaged after.
    if (destino != original && img.formato == Formato::Jpeg) img.lector.setScaledSize(destino);
    // Where the decoder paints into the caller's picture, it paints straight into the bytes
    // returned: no second copy of the picture (128 MiB at 8192 x 4096) is ever held.
    std::vector<std::uint8_t> salida;
    QImage imagen;
    if (PintaEnLienzoAjeno(img, original, destino)) {
        salida.resize(static_cast<std::size_t>(Pixeles(destino)) * 4);
        imagen = QImage(salida.data(), destino.width(), destino.height(), destino.width() * 4, img.lector.imageFormat());
    }
    if (!img.lector.read(&imagen)) {
        fallo = FalloImagen::Danada;
        error = TextoCarga(fallo, img.lector.errorString());
        return false;
    }
    if (!salida.empty() && imagen.constBits() == salida.data() && imagen.size() == destino) {
        RojoPorAzul(salida);
        ancho = destino.width();
        alto = destino.height();
        bytes = std::move(salida);
        return true;
    }
    std::vector<std::uint8_t>().swap(salida);
    return ReducirYCopiar(std::move(imagen), destino, ancho, alto, bytes, fallo, error);
}

}  // namespace

bool LeeJpegAritmetico() {
    if (gLeeAritmetico.load() < 0) {
        QBuffer buffer;
        buffer.setData(QByteArray::fromHex(JPEG_ARITMETICO));
        buffer.open(QIODevice::ReadOnly);
        QImageReader lector(&buffer, "jpeg");
        lector.setDecideFormatFromContent(false);
        QImage pixel;
        const bool lee = lector.read(&pixel) && pixel.size() == QSize(1, 1) && qGray(pixel.pixel(0, 0)) == 32;
        gLeeAritmetico.store(lee ? 1 : 0);
    }
    return gLeeAritmetico.load() == 1;
}

bool IniciarGDIPlus() {
    if (TokenGDIP != 0) return true;
    // PNG, JPEG and BMP come with Qt's base package (the map's tiles are PNG and JPEG, the
    // program's own images JPEG). TIFF's decoder is optional, GIF's may be: a file of either is
    // refused when it is opened without it.
    const QList<QByteArray> formatos = Decodificadores();
    QStringList faltan;
    for (const Formato f : {Formato::Png, Formato::Jpeg, Formato::Bmp})
        if (!formatos.contains(CabeceraImagen::NombreFormato(f)))
            faltan << QString::fromLatin1(CabeceraImagen::NombreFormato(f));
    if (!faltan.isEmpty()) {
        UltimoErrorGDIP = QStringLiteral("QImageReader: no decoder for ") + faltan.join(QStringLiteral(", "));
        return false;
    }
    TokenGDIP = 1;
    return true;
}

void CerrarGDIPlus() { TokenGDIP = 0; }

void EstablecerConsultaDecodificadores(ConsultaDecodificadores consulta) { gConsulta = std::move(consulta); }

void ReiniciarGDIPlus() {
    CerrarGDIPlus();
    UltimoErrorGDIP.clear();
    gConsulta = {};
    gLeeAritmetico.store(-1);
}

bool TamanoImagen(const QString& ruta, int& ancho, int& alto) {
    if (TokenGDIP == 0) return false;
    ImagenAbierta img(ruta);
    // Past the pixel ceiling a file is too large, as past the memory budget: its size is told.
    const QSize s = img.Abierta() ? img.Tamano() : img.enorme;
    if (!s.isValid() || s.isEmpty()) return false;
    ancho = s.width();
    alto = s.height();
    return true;
}

bool ObtenerBytesRGBA(const QString& ruta, int& ancho, int& alto, std::vector<std::uint8_t>& bytes) {
    if (TokenGDIP == 0) return false;
    FalloImagen fallo = FalloImagen::Ninguno;
    QString error;
    return DecodificarRGBA(ruta, 0, 0, ancho, alto, bytes, fallo, error);
}

QSize TamanoEscalado(int ancho, int alto, int maxAncho, int maxAlto) {
    if (ancho <= maxAncho && alto <= maxAlto) return {ancho, alto};
    const double fx = static_cast<double>(maxAncho) / ancho;
    const double fy = static_cast<double>(maxAlto) / alto;
    const double f = fx < fy ? fx : fy;
    auto lado = [f](int v) { return std::max(1, RedondearAEntero(v * f)); };
    return {lado(ancho), lado(alto)};
}

bool ObtenerBytesRGBAEscalado(const QString& ruta, int maxAncho, int maxAlto, int& ancho, int& alto,
                              std::vector<std::uint8_t>& bytes, FalloImagen* fallo) {
    if (TokenGDIP == 0) {
        if (fallo != nullptr) *fallo = FalloImagen::NoLegible;
        return false;
    }
    FalloImagen motivo = FalloImagen::Ninguno;
    QString error;
    if (!DecodificarRGBA(ruta, std::max(maxAncho, 1), std::max(maxAlto, 1), ancho, alto, bytes, motivo, error))
        UltimoErrorGDIP = error;
    if (fallo != nullptr) *fallo = motivo;
    return motivo == FalloImagen::Ninguno;
}

ExamenImagen ExaminarImagen(const QString& ruta, int maxAncho, int maxAlto) {
    if (TokenGDIP == 0) return {};  // NoLegible
    ImagenAbierta img(ruta);
    return img.Examinar(std::max(maxAncho, 1), std::max(maxAlto, 1));
}

bool DibujarRGBAEnHDC(PictureBox& destino, int ancho, int alto, std::span<const std::uint32_t> pixeles) {
    if (TokenGDIP == 0 || ancho <= 0 || alto <= 0) return false;
    if (pixeles.size() < static_cast<std::size_t>(ancho) * static_cast<std::size_t>(alto)) return false;
    return destino.DibujarARGB(pixeles.data(), ancho, alto);
}

}  // namespace modGDIPlus
