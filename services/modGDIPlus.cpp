#include "services/modGDIPlus.h"

#include "platform/Numeros.h"
#include "platform/PictureBox.h"

#include <QImage>
#include <QImageReader>
#include <QStringList>
#include <algorithm>
#include <cstring>

namespace modGDIPlus {

QString UltimoErrorGDIP;
std::int32_t TokenGDIP = 0;

namespace {

// Status numbers of the failure texts, as the image services of other systems report them.
constexpr int EstadoSinMemoria = 3;

// A reader that decides the format from the bytes (a JPEG saved as ".png" still decodes)
// and may take the memory of a globe-sized image.
void PrepararLector(QImageReader& lector) {
    QImageReader::setAllocationLimit(LimiteAsignacionMB);
    lector.setDecideFormatFromContent(true);
    lector.setAutoTransform(false);
}

QString TextoCarga(const QImageReader& lector) {
    return QStringLiteral("ObtenerBytesRGBAEscalado: load status=%1 (%2)")
        .arg(static_cast<int>(lector.error()))
        .arg(lector.errorString());
}

// The image as RGBA bytes, rows top to bottom without padding.
bool CopiarRGBA(const QImage& imagen, int& ancho, int& alto, std::vector<std::uint8_t>& bytes) {
    const QImage rgba = imagen.convertToFormat(QImage::Format_RGBA8888);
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

}  // namespace

bool IniciarGDIPlus() {
    if (TokenGDIP != 0) return true;
    const QList<QByteArray> formatos = QImageReader::supportedImageFormats();
    QStringList faltan;
    for (const char* f : {"png", "jpeg"})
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
    QImageReader lector(ruta);
    PrepararLector(lector);
    const QSize s = lector.size();
    if (!s.isValid() || s.isEmpty()) return false;
    ancho = s.width();
    alto = s.height();
    return true;
}

bool ObtenerBytesRGBA(const QString& ruta, int& ancho, int& alto, std::vector<std::uint8_t>& bytes) {
    if (TokenGDIP == 0) return false;
    QImageReader lector(ruta);
    PrepararLector(lector);
    QImage imagen;
    if (!lector.read(&imagen)) return false;
    return CopiarRGBA(imagen, ancho, alto, bytes);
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
    QImageReader lector(ruta);
    PrepararLector(lector);
    const QSize original = lector.size();
    // Decoded straight to the size needed where the format allows it (JPEG); others are
    // scaled after decoding.
    QSize destino;
    if (original.isValid() && !original.isEmpty()) {
        destino = TamanoEscalado(original.width(), original.height(), maxAncho, maxAlto);
        if (destino != original) lector.setScaledSize(destino);
    }
    QImage imagen;
    if (!lector.read(&imagen)) {
        UltimoErrorGDIP = TextoCarga(lector);
        return false;
    }
    if (!destino.isValid()) destino = TamanoEscalado(imagen.width(), imagen.height(), maxAncho, maxAlto);
    if (imagen.size() != destino)
        imagen = imagen.scaled(destino, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (imagen.isNull() || !CopiarRGBA(imagen, ancho, alto, bytes)) {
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
