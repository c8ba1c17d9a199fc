// Tile images and folders for the map tests.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>

namespace ayuda {

// A PNG (or JPEG) of w x h pixels of one colour.
QByteArray PngSolido(int w, int h, QColor color);
QByteArray JpegSolido(int w, int h, QColor color);
// A PNG whose four quadrants have these colours (top left, top right, bottom left, bottom right).
QByteArray PngCuadrantes(int lado, QColor ti, QColor td, QColor bi, QColor bd);
// A PNG of largo bytes (at least 57) whose chunks are well formed: the header of a w x h image,
// image data of zeros that does not decode, the closing chunk.
QByteArray CabeceraPng(std::uint32_t w, std::uint32_t h, int largo = 200);
// 101 bytes: a 256 x 256 header, then a text chunk claiming 0x7FFFFFFF bytes (a decoder that
// believes it allocates 2 GiB).
QByteArray PngTrozoDesmedido();
// A temporary folder as the program's folder, with the tile cache and the download session
// opened there; everything goes back when it goes.
class CarpetaTemporal {
public:
    CarpetaTemporal();
    ~CarpetaTemporal();
    bool valida() const { return dir_.isValid(); }
    QString ruta() const { return dir_.path(); }
    QString raiz() const { return dir_.path() + "/cache_tiles/"; }

private:
    QTemporaryDir dir_;
};

// Writes bytes to a file, creating its folders.
bool Escribir(const QString& ruta, const QByteArray& bytes);
// Size of a file, -1 when missing.
qint64 Tamano(const QString& ruta);

}  // namespace ayuda

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
