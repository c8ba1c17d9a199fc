#include "services/modGDIPlus.h"

#include "platform/ArchivoRegular.h"
#include "platform/Numeros.h"
#include "platform/PictureBox.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace modGDIPlus {

QString UltimoErrorGDIP;
std::int32_t TokenGDIP = 0;

namespace {

// Status numbers of the failure texts, as the image services of other systems report them.
constexpr int EstadoSinMemoria = 3;
constexpr int EstadoArchivoNoEncontrado = 10;
constexpr int EstadoFormatoDesconocido = 13;

// A JPEG's markers are looked for in its first bytes only, and so many of them (real headers
// take a few hundred KB in a few dozen markers).
constexpr qint64 MAX_BYTES_CABECERA_JPEG = 16 << 20;
constexpr int MAX_MARCAS_CABECERA_JPEG = 4096;

enum class Formato { Ninguno, Jpeg, Png, Bmp };

// The format by the file's first bytes.
Formato FormatoPorFirma(const QByteArray& b) {
    if (b.startsWith("\xFF\xD8\xFF")) return Formato::Jpeg;
    if (b.startsWith("\x89PNG\r\n\x1A\n")) return Formato::Png;
    if (b.startsWith("BM")) return Formato::Bmp;
    return Formato::Ninguno;
}

const char* NombreFormato(Formato f) {
    switch (f) {
    case Formato::Jpeg: return "jpeg";
    case Formato::Png: return "png";
    case Formato::Bmp: return "bmp";
    case Formato::Ninguno: break;
    }
    return "";
}

// What a JPEG's header says about the memory its decoder needs.
struct CabeceraJpeg {
    std::int64_t BytesCoeficientes = 0;  // kept whole while decoding (progressive, or scans of
                                         // fewer than all components); 0 otherwise
};

// Reads the markers up to the first scan: the frame's components and whether the decoder will
// keep every coefficient. False for a file without a frame and a scan in its first bytes, or
// with a kind of frame the decoder does not take (lossless, hierarchical).
bool LeerCabeceraJpeg(QIODevice& f, CabeceraJpeg& c) {
    if (!f.seek(2)) return false;  // after the start-of-image marker
    struct Componente {
        int h, v;
    };
    std::vector<Componente> componentes;
    int ancho = 0, alto = 0;
    bool progresivo = false;
    // Past stray bytes (the decoder skips them too) to the next 0xFF, a block at a time.
    char b = 0;
    const auto hastaFF = [&f, &b] {
        if (f.getChar(&b) && static_cast<unsigned char>(b) == 0xFF) return true;
        while (f.pos() < MAX_BYTES_CABECERA_JPEG) {
            const QByteArray bloque = f.peek(4096);
            const qsizetype i = bloque.indexOf('\xFF');
            if (i >= 0) return f.skip(i + 1) == i + 1;
            if (bloque.isEmpty() || f.skip(bloque.size()) != bloque.size()) return false;
        }
        return false;
    };
    for (int marcas = 0; marcas < MAX_MARCAS_CABECERA_JPEG && hastaFF(); ++marcas) {
        while (f.pos() < MAX_BYTES_CABECERA_JPEG && f.getChar(&b) && static_cast<unsigned char>(b) == 0xFF) {
        }
        const auto marca = static_cast<unsigned char>(b);
        if (marca == 0x00 || marca == 0x01 || marca == 0xD8 || (marca >= 0xD0 && marca <= 0xD7)) continue;
        if (marca == 0xD9) return false;  // the end before any scan
        const qint64 inicio = f.pos();
        const QByteArray largoBytes = f.read(2);
        if (largoBytes.size() != 2) return false;
        const int largo = (static_cast<unsigned char>(largoBytes[0]) << 8) | static_cast<unsigned char>(largoBytes[1]);
        if (largo < 2) return false;
        const bool esMarco = marca >= 0xC0 && marca <= 0xCF && marca != 0xC4 && marca != 0xC8 && marca != 0xCC;
        if (esMarco) {
            // Baseline, extended, progressive, and their arithmetic-coded kinds.
            if (marca != 0xC0 && marca != 0xC1 && marca != 0xC2 && marca != 0xC9 && marca != 0xCA) return false;
            const QByteArray d = f.read(largo - 2);
            if (d.size() < 6) return false;
            const auto u = [&d](int i) { return static_cast<int>(static_cast<unsigned char>(d[i])); };
            alto = (u(1) << 8) | u(2);
            ancho = (u(3) << 8) | u(4);
            const int n = u(5);
            if (n < 1 || d.size() < 6 + 3 * n || ancho < 1 || alto < 1) return false;
            componentes.clear();
            for (int i = 0; i < n; ++i) {
                const int h = u(6 + 3 * i + 1) >> 4, v = u(6 + 3 * i + 1) & 15;
                if (h < 1 || h > 4 || v < 1 || v > 4) return false;
                componentes.push_back({h, v});
            }
            progresivo = marca == 0xC2 || marca == 0xCA;
        } else if (marca == 0xDA) {
            if (componentes.empty()) return false;
            char n = 0;
            if (!f.getChar(&n)) return false;
            c = {};
            if (progresivo || static_cast<unsigned char>(n) < componentes.size()) {
                // Whole-image coefficient arrays, 64 of 2 bytes a block, as the decoder sizes them.
                int hMax = 1, vMax = 1;
                for (const Componente& k : componentes) {
                    hMax = std::max(hMax, k.h);
                    vMax = std::max(vMax, k.v);
                }
                const auto bloques = [](std::int64_t lado, int factor, int maximo) {
                    const std::int64_t b = (lado * factor + 8 * maximo - 1) / (8 * maximo);
                    return (b + factor - 1) / factor * factor;
                };
                for (const Componente& k : componentes)
                    c.BytesCoeficientes += bloques(ancho, k.h, hMax) * bloques(alto, k.v, vMax) * 128;
            }
            return true;
        }
        if (!f.seek(inicio + largo)) return false;
    }
    return false;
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

std::int64_t BytesRGB32(QSize s) { return std::int64_t{s.width()} * s.height() * 4; }

// The size a JPEG is given when the reduction that reaches destino would decode more pixels
// than the limit: the next smaller reductions, down to 1/8, until one fits, and the largest
// size that the decoder reaches at that reduction (a little under destino). Otherwise destino.
QSize DestinoJpeg(QSize original, QSize destino) {
    const int pedida = EscalaJpeg(original, destino);
    int m = pedida;
    while (m > 1 && BytesRGB32(TamanoJpeg(original, m)) > MEMORIA_MAXIMA_PIXELES) --m;
    if (m == pedida) return destino;
    const QSize dct = TamanoJpeg(original, m);
    QSize s = TamanoEscalado(original.width(), original.height(), dct.width(), dct.height());
    while (EscalaJpeg(original, s) > m && s.width() > 1 && s.height() > 1)
        s = TamanoEscalado(original.width(), original.height(), s.width() - 1, s.height() - 1);
    return s;
}

// An image file open for decoding: a regular file with the first bytes of one of the three
// formats, its reader bound to that format's decoder alone.
struct ImagenAbierta {
    QFile archivo;
    QImageReader lector;
    Formato formato = Formato::Ninguno;
    CabeceraJpeg cabecera;
    int estado = 0;   // why it could not be opened
    QString detalle;  // and in words

    explicit ImagenAbierta(const QString& ruta) {
        // The decoders' own limit, a second net under the checks below.
        QImageReader::setAllocationLimit(static_cast<int>(MEMORIA_MAXIMA_DECODIFICACION >> 20));
        if (AbrirArchivoRegular(archivo, ruta) != AperturaArchivo::Abierto) {
            estado = EstadoArchivoNoEncontrado;
            detalle = QStringLiteral("not a readable file");
            return;
        }
        const Formato f = FormatoPorFirma(archivo.peek(8));
        if (f == Formato::Ninguno) {
            estado = EstadoFormatoDesconocido;
            detalle = QStringLiteral("not a JPEG, PNG or BMP image");
            return;
        }
        // Read before the decoder reads the file from its start.
        if (f == Formato::Jpeg && (!LeerCabeceraJpeg(archivo, cabecera) || !archivo.seek(0))) {
            estado = EstadoFormatoDesconocido;
            detalle = QStringLiteral("no frame and scan the decoder takes in the JPEG header");
            return;
        }
        formato = f;
        // Neither the content nor the name may hand the file to another decoder.
        lector.setDecideFormatFromContent(false);
        lector.setAutoDetectImageFormat(false);
        lector.setDevice(&archivo);
        lector.setFormat(NombreFormato(formato));
        lector.setAutoTransform(false);
    }
    bool Abierta() const { return formato != Formato::Ninguno; }

    // Whether decoding the image of tamano into destino stays within the memory limits.
    bool CabeEnMemoria(QSize tamano, QSize destino) {
        const std::int64_t w = tamano.width(), h = tamano.height();
        std::int64_t ancho = w, alto = h, coeficientes = 0;
        if (formato == Formato::Jpeg) {
            coeficientes = cabecera.BytesCoeficientes;
            const QSize decodificado = TamanoJpeg(tamano, EscalaJpeg(tamano, destino));
            ancho = decodificado.width();
            alto = decodificado.height();
        }
        // At 32 bits a pixel at least: smaller kinds are widened to be scaled or copied.
        const QImage::Format f = lector.imageFormat();
        const int bits = f == QImage::Format_Invalid ? 64 : QImage::toPixelFormat(f).bitsPerPixel();
        const std::int64_t pixeles = ancho * alto * std::max(4, bits / 8);
        return pixeles <= MEMORIA_MAXIMA_PIXELES && pixeles + coeficientes <= MEMORIA_MAXIMA_DECODIFICACION;
    }
};

QString TextoCarga(int estado, const QString& detalle) {
    return QStringLiteral("ObtenerBytesRGBAEscalado: load status=%1 (%2)").arg(estado).arg(detalle);
}

QString TextoCarga(const QImageReader& lector) {
    return TextoCarga(static_cast<int>(lector.error()), lector.errorString());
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

// Decodes the image of ruta to fit maxAncho × maxAlto (its own size when both are 0); false with
// the failure's text in error.
bool Decodificar(const QString& ruta, int maxAncho, int maxAlto, QImage& imagen, QString& error) {
    ImagenAbierta img(ruta);
    if (!img.Abierta()) {
        error = TextoCarga(img.estado, img.detalle);
        return false;
    }
    const QSize original = img.lector.size();
    if (!original.isValid() || original.isEmpty()) {
        error = TextoCarga(img.lector);
        return false;
    }
    const bool entera = maxAncho == 0 && maxAlto == 0;
    QSize destino = entera ? original : TamanoEscalado(original.width(), original.height(), maxAncho, maxAlto);
    if (!entera && img.formato == Formato::Jpeg) destino = DestinoJpeg(original, destino);
    if (!img.CabeEnMemoria(original, destino)) {
        error = TextoCarga(EstadoSinMemoria, QStringLiteral("%1 x %2 needs more memory than it can show")
                                                 .arg(original.width())
                                                 .arg(original.height()));
        return false;
    }
    // Decoded straight to the size needed where the format allows it (JPEG); others are
    // scaled after decoding.
    if (destino != original) img.lector.setScaledSize(destino);
    if (!img.lector.read(&imagen)) {
        error = TextoCarga(img.lector);
        return false;
    }
    if (imagen.size() != destino) imagen = imagen.scaled(destino, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return !imagen.isNull();
}

}  // namespace

bool IniciarGDIPlus() {
    if (TokenGDIP != 0) return true;
    const QList<QByteArray> formatos = QImageReader::supportedImageFormats();
    QStringList faltan;
    for (const char* f : {"png", "jpeg", "bmp"})
        if (!formatos.contains(f)) faltan << QString::fromLatin1(f);
    if (!faltan.isEmpty()) {
        UltimoErrorGDIP = QStringLiteral("QImageReader: no decoder for ") + faltan.join(QStringLiteral(", "));
        return false;
    }
    TokenGDIP = 1;
    return true;
}

void CerrarGDIPlus() { TokenGDIP = 0; }

bool TamanoImagen(const QString& ruta, int& ancho, int& alto) {
    if (TokenGDIP == 0) return false;
    ImagenAbierta img(ruta);
    if (!img.Abierta()) return false;
    const QSize s = img.lector.size();
    if (!s.isValid() || s.isEmpty()) return false;
    ancho = s.width();
    alto = s.height();
    return true;
}

bool ObtenerBytesRGBA(const QString& ruta, int& ancho, int& alto, std::vector<std::uint8_t>& bytes) {
    if (TokenGDIP == 0) return false;
    QImage imagen;
    QString error;
    return Decodificar(ruta, 0, 0, imagen, error) && CopiarRGBA(std::move(imagen), ancho, alto, bytes);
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
                              std::vector<std::uint8_t>& bytes) {
    if (TokenGDIP == 0) return false;
    QImage imagen;
    QString error;
    if (!Decodificar(ruta, std::max(maxAncho, 1), std::max(maxAlto, 1), imagen, error)) {
        UltimoErrorGDIP = error;
        return false;
    }
    if (!CopiarRGBA(std::move(imagen), ancho, alto, bytes)) {
        UltimoErrorGDIP = QStringLiteral("ObtenerBytesRGBAEscalado: CreateBitmap status=%1").arg(EstadoSinMemoria);
        return false;
    }
    return true;
}

bool DibujarRGBAEnHDC(PictureBox& destino, int ancho, int alto, std::span<const std::uint32_t> pixeles) {
    if (TokenGDIP == 0 || ancho <= 0 || alto <= 0) return false;
    if (pixeles.size() < static_cast<std::size_t>(ancho) * static_cast<std::size_t>(alto)) return false;
    return destino.DibujarARGB(pixeles.data(), ancho, alto);
}

}  // namespace modGDIPlus
