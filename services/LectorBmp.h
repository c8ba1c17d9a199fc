// A BMP read row by row straight into the program's RGBA bytes (the layout
// services/modGDIPlus.h documents: rows top to bottom, R G B A, not premultiplied), at the
// image's own size or scaled down with the PNG reader's averaging (services/ReduccionFilas).
// Only the output is held whole, with a row or two of the source beside it: a BMP of any size
// decodes within the memory of the picture it gives, whichever way its rows run, and a
// run-length file whose codes stop early costs the rows they set.
//
// - Uncompressed (1, 4, 8, 16, 24 and 32 bits a pixel) and bit-field (16 and 32 bits) pixels
//   come out as Qt's BMP decoder gives them once converted to RGBA, for every header it reads
//   (the old 12-byte one, 40, 64, 108 and 124 bytes): palette colours opaque; an index past a
//   short palette opaque black, except at 1 bit, where index 1 without an entry is white. Alpha
//   comes from the alpha field of a 108- or 124-byte header, with bit fields or, at 32 bits
//   uncompressed, when that field is 0xFF000000; every other BMP is opaque.
// - Every field (red, green, blue, alpha; bit fields, and 16-bit pixels uncompressed, 5-5-5) is
//   made 8 bits by one rule: its bits repeated after themselves, the first 8 kept. A field of 8
//   bits is itself; a narrower one reaches the full range, as 8-bit channels have it (5 bits:
//   31 to 255, 16 to 132; 6 bits: 63 to 255; a 1-bit alpha 0 or 255), where Qt's decoder shifts
//   it (31 to 248, white shown 248, 252, 248); a wider one (10-bit colour, a mask of all 32
//   bits) gives its top 8 bits, where Qt's scale makes it 0, a black picture. The bits of a mask
//   with gaps are read in order, side by side.
// - Kinds Qt's decoder refuses where the same pixels are read as above: a 52- or 56-byte
//   header (the colour masks, and the alpha mask, inside it) as a 40-byte header with those
//   masks after it; alpha bit fields (compression 6: red, green, blue and alpha masks, after
//   the header where it does not hold them; where the pixels start right after the colour
//   masks, the file has no room for an alpha mask and is read as bit fields without alpha,
//   opaque, rather than taking its first pixels' bytes for the mask); the old header's sides
//   past 32767, which are unsigned.
// - Run-length pixels (RLE8, RLE4) as services/BmpRle decodes them. A file whose codes end
//   before the picture does (no end-of-picture code, the last pixel not reached) is refused
//   before it is read, by CabeceraImagen::ExaminarBmp.
// - The kinds no decoder here reads (CabeceraImagen::BmpLeible) are refused, and so is a
//   palette of more than 256 colours or one the file cannot hold, as Qt's decoder refuses
//   them. Rows the file is too short for are read as zero bytes, as Qt's decoder leaves them.
#pragma once

#include "services/CabeceraImagen.h"

#include <QIODevice>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

namespace LectorBmp {

// What a read holds beside its output for each pixel of the source's width, in bytes: the
// file's row (up to 4) and the row in RGBA (4) and, scaled, the averaging's sums of 4 samples
// at 8 bytes and the weight and output column of each source column (12), rounded up.
inline constexpr std::int64_t BYTES_COLUMNA = 56;

// The memory a read of the BMP holds beside its output, in bytes (saturated).
std::int64_t BytesAparte(const CabeceraImagen::InfoBmp& info);

// Reads the BMP whose headers ExaminarBmp read into info into destino.width() ×
// destino.height() RGBA bytes (the image's own size, or smaller on either side). False, bytes
// untouched and the reason in error (in English), for a kind it does not read, a palette or
// masks the file cannot hold, a size it cannot give, or memory it cannot allocate.
bool LeerRGBA(QIODevice& archivo, const CabeceraImagen::InfoBmp& info, QSize destino, std::vector<std::uint8_t>& bytes,
              QString& error);

}  // namespace LectorBmp
