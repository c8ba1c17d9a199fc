// A PNG read row by row with libpng straight into the program's RGBA bytes (the layout
// services/modGDIPlus.h documents: rows top to bottom, R G B A, not premultiplied): one that is
// not interlaced at the image's own size or scaled down, an interlaced one at its own size.
// Only the output is held whole, with a few source rows beside it (an interlaced palette or
// grey picture: its indices, a byte a pixel), so a PNG that is not interlaced decodes within
// the memory of the picture it gives: a 16384 × 8192 Earth image into 8192 × 4096 takes
// 128 MiB and a little.
//
// - At the image's own size the bytes are those Qt's PNG decoder gives once converted to RGBA:
//   map tiles come through here, from the cache or just downloaded (modHTTP::DecodificarTile),
//   as do image files (modGDIPlus::ObtenerBytesRGBA), and look as they did when Qt's decoder
//   read them. Grey, grey with alpha, RGB, RGBA and palette of every depth, with or without a
//   tRNS chunk; 16-bit samples rounded to 8 bits (v / 257, to nearest). Only a 16-bit RGB
//   picture with a tRNS colour differs: Qt's decoder mixes up its pixels, this reader does not.
// - The read ends with the picture's last row: what the pixel data holds after it is neither
//   inflated nor checked (a zlib stream may go on for gigabytes of zeros), nor are the chunks
//   after it.
// - Scaled (services/ReduccionFilas, by which every picture the image services scale is
//   scaled), each output pixel is the mean of the source area it covers, weighted by the exact
//   fraction of each source pixel inside it; colours are weighted by alpha as well, so that
//   the colour of an invisible pixel never bleeds into its neighbours (an output pixel whose
//   whole area is transparent is 0, 0, 0, 0). An interlaced PNG, read at its own size, is
//   scaled after by the same rule (services/modGDIPlus).
// - No gamma or colour-profile conversion (the program ignores profiles, as Qt's decoder does);
//   text, profile and other chunks the program never uses are skipped unread.
// - A damaged file (a chunk's CRC, a zlib error, a bad filter byte, pixel data that ends
//   before the last row) is refused whole: never a partly painted picture. Past the last row
//   nothing more is read: the rest of the last chunk, its CRC and the chunks after it go
//   unchecked. The stream's checksum is checked only where it already lies in the compressed
//   data libpng holds as the last row comes out (zlib checks it on reaching it, in the same
//   step): a wrong one there refuses the file (one IDAT chunk holding the whole stream, say); one
//   in a chunk of its own, or beyond the 8 KB libpng takes in at a time, is never read.
#pragma once

#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

namespace LectorPng {

// The widest and tallest PNG read, in pixels: libpng's own safety limit. It keeps the source
// rows (at most 8 MB) and the sums of the scaled path within bounds.
inline constexpr int LADO_MAXIMO = 1'000'000;

// Reads the PNG on archivo, from its start, into destino.width() × destino.height() RGBA bytes
// (the image's own size, or smaller on either side; never larger). False, bytes untouched and
// the reason in error (libpng's words, in English), for a size it cannot give (an interlaced
// PNG: any but its own), or a file that cannot be decoded whole.
bool LeerRGBA(QIODevice& archivo, QSize destino, std::vector<std::uint8_t>& bytes, QString& error);

}  // namespace LectorPng
