/*
 * Builds tile bodies in memory, from solid or four-coloured images to hand-made PNGs with
 * well-formed chunks and data that does not decode, and sets up a throwaway program folder holding
 * the tile cache and the download session.
 */
#include "ayuda_tiles.h"

#include "map/modHTTP.h"
#include "platform/Rutas.h"

#include "apoyo_imagenes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace ayuda {
namespace {

// Encodes the image into an in-memory buffer with Qt's writer for formato.
QByteArray Guardar(const QImage& imagen, const char* formato) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, formato);
    return bytes;
}

}  // namespace

QByteArray PngSolido(int w, int h, QColor color) {
    QImage imagen(w, h, QImage::Format_RGB32);
    imagen.fill(color);
    return Guardar(imagen, "PNG");
}

QByteArray JpegSolido(int w, int h, QColor color) {
    QImage imagen(w, h, QImage::Format_RGB32);
    imagen.fill(color);
    return Guardar(imagen, "JPEG");
}

QByteArray PngCuadrantes(int lado, QColor ti, QColor td, QColor bi, QColor bd) {
    QImage imagen(lado, lado, QImage::Format_RGB32);
    // With an odd side the right and bottom quadrants take the extra pixel: lado 5 gives widths 2
    // and 3.
    const int m = lado / 2;
    QPainter p(&imagen);
    p.fillRect(0, 0, m, m, ti);
    p.fillRect(m, 0, lado - m, m, td);
    p.fillRect(0, m, m, lado - m, bi);
    p.fillRect(m, m, lado - m, lado - m, bd);
    // The painter is ended before encoding, so all four fills are in the image.
    p.end();
    return Guardar(imagen, "PNG");
}

QByteArray CabeceraPng(std::uint32_t w, std::uint32_t h, int largo) {
    // One bit a pixel, so that a body of 100 bytes could hold the compressed rows of 256 x 256.
    QByteArray b = apoyo_imagenes::InicioPng(w, h, 0, 1);
    // Image data that does not decode, as long as the body must be; then the closing chunk.
    const int datos = std::max(0, largo - static_cast<int>(b.size()) - 12 - 12);
    // Each chunk adds 12 bytes to its data (length, type, CRC), hence the two 12s; a largo below
    // the minimum clamps the data to zero and the PNG comes out longer than asked.
    apoyo_imagenes::AnadirTrozoPng(b, QByteArray("IDAT").append(QByteArray(datos, '\0')));
    apoyo_imagenes::AnadirTrozoPng(b, QByteArray("IEND"));
    return b;
}

QByteArray PngTrozoDesmedido() {
    return QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000100000001000802000000d3103f317fffffff74455874") +
           QByteArray(60, '\0');
}

CarpetaTemporal::CarpetaTemporal() {
    EstablecerCarpetaPrograma(dir_.path());
    modHTTP::InicializarHTTP(dir_.path() + "/cache_tiles");
    modHTTP::EstablecerProveedor(0);
}

CarpetaTemporal::~CarpetaTemporal() {
    // The session closes here, before dir_ is destroyed after this body, so nothing stays open in
    // the folder being removed.
    modHTTP::CerrarHTTP();
    modHTTP::EstablecerProveedor(0);
    modHTTP::EstablecerServidores({});
    EstablecerCarpetaPrograma(QString());
}

bool Escribir(const QString& ruta, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(ruta).path());
    QFile f(ruta);
    // True only when the whole array was written; an existing file is truncated first.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

qint64 Tamano(const QString& ruta) {
    const QFileInfo info(ruta);
    return info.exists() ? info.size() : -1;
}

}  // namespace ayuda
