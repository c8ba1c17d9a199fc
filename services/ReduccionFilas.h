// Rows of a picture averaged, one at a time as a decoder gives them, straight into a smaller
// RGBA output (the layout services/modGDIPlus.h documents: rows top to bottom, R G B A, not
// premultiplied), so that a decoder holds the output and a few rows, never the whole source.
// Every picture the image services scale goes through it: the PNG, BMP and TIFF readers
// (services/LectorPng, services/LectorBmp, services/LectorTiff) hand it their rows as they read
// them, and services/modGDIPlus the rows of a picture decoded whole (GIF, an interlaced PNG, a
// BMP too wide to be read by rows, a TIFF whose strips are too large to be read by strips).
//
// Each output pixel is the mean of the source area it covers, weighted by the exact fraction of
// each source pixel inside it, in integer sums (no rounding until the pixel is written, halves
// up); with alpha, colours are weighted by alpha as well, so that the colour of an invisible
// pixel never bleeds into its neighbours (an output pixel whose whole area is transparent is
// 0, 0, 0, 0). Averaging the same area in the other order gives the same sums: rows may come
// from the bottom up, as most BMPs store them.
//
// What it holds beside the output: the sums of the output row being built, kept for each
// source column (each row is added where it lies, the columns summed across once the output
// row is complete), or, for a source so wide that those sums would pass
// SUMAS_POR_COLUMNA_MAXIMAS, for each output column (each row summed across first): the same
// sums, the same pixels, in memory that goes with the output's width and not the source's.
#pragma once

#include <QSize>

#include <cstdint>
#include <memory>
#include <vector>

namespace ReduccionFilas {

// The samples of a source pixel, 8 bits each.
enum class Canales {
    Gris,      // grey, opaque
    GrisAlfa,  // grey, alpha
    Rgb,       // opaque
    Rgba,
    Rgbx,      // R, G, B and a fourth byte that is ignored: opaque
};

// The bytes of sums kept for each source column at most; past them, the rows are summed across
// first. 16 MiB: a source of some 380,000 columns of RGBA (far wider than any picture the
// program is for) at 8 bytes a sum, with the weights of its columns.
inline constexpr std::int64_t SUMAS_POR_COLUMNA_MAXIMAS = std::int64_t{16} << 20;  // bytes

class Reductor {
public:
    virtual ~Reductor() = default;
    // The next source row, in the order the reductor was made for.
    virtual void Fila(const unsigned char* fila) = 0;
    // The next n source rows, every sample 0 (with alpha: transparent), at the cost of the
    // output rows they finish: a run-length picture that sets nothing costs nothing.
    virtual void Vacias(std::uint64_t n) = 0;
};

// The output of a reader, n zero bytes. A large one is asked of the system in huge pages
// where it has them: touching 128 MiB a 4 KiB page at a time can cost as long as inflating a
// whole PNG, and more than a run-length BMP that sets nothing.
void ReservarSalida(std::vector<std::uint8_t>& salida, std::size_t n);

// The sums of a fuente × destino reduction fit in 64 bits: every weight of an output pixel
// (the source's sides over their greatest common divisors with the output's, multiplied)
// times the largest sample, alpha included.
bool Cabe(QSize fuente, QSize destino);

// A reduction of fuente (every side at least destino's) into salida, destino.width() ×
// destino.height() × 4 bytes, each output row written once its area is complete. deAbajo:
// the rows come bottom first, and the output is filled from its last row up. Null when Cabe
// is false.
std::unique_ptr<Reductor> Crear(Canales canales, QSize fuente, QSize destino, unsigned char* salida,
                                bool deAbajo = false);

// The bytes that reduction holds beside its output and the rows it is handed (0 when Cabe is
// false).
std::int64_t BytesAparte(Canales canales, QSize fuente, QSize destino);

}  // namespace ReduccionFilas
