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
//   short palette opaque black, except at 1 bit, where index 1 without an entry is white; a
//   field of up to 8 bits times 256 / 2^bits (5 bits: 0 to 248), as Qt scales it. Alpha
//   comes from the alpha field of a 108- or 124-byte header, with bit fields or, at 32 bits
//   uncompressed, when that field is 0xFF000000; every other BMP is opaque.
// - Kinds Qt's decoder refuses where the same pixels are read as above: a 52- or 56-byte
//   header (the colour masks, and the alpha mask, inside it) as a 40-byte header with those
//   masks after it; alpha bit fields (compression 6: red, green, blue and alpha masks, after
//   the header where it does not hold them); a field wider than 8 bits (10-bit colour, a mask
//   of all 32 bits) by its top 8 bits, where Qt's scale makes it 0, a black picture; the old
//   header's sides past 32767, which are unsigned.
// - Run-length pixels (RLE8, RLE4) as services/BmpRle decodes them.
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
