// The run-length coded pixels of a BMP (RLE8 and RLE4), decoded here rather than by the system's
// BMP decoder, which leaves the pixels the codes skip (data ending early, end of line, end of
// picture, a jump) as whatever its memory held before. The rows come out one at a time, in the
// file's order, so that the BMP reader (services/LectorBmp) writes them straight into its
// output: a file whose codes stop early costs the rows it sets, not the rows it declares.
#pragma once

#include "services/CabeceraImagen.h"

#include <QIODevice>

#include <cstdint>

// Where the decoded rows go, in the file's order (from the bottom row up, unless DesdeArriba).
class FilasBmpRle {
public:
    // The next row: width × 4 bytes of RGBA.
    virtual void Fila(const std::uint8_t* rgba) = 0;
    // The next n rows, every pixel transparent black: no code set any of them.
    virtual void Vacias(std::int64_t n) = 0;

protected:
    ~FilasBmpRle() = default;
};

// Decodes the codes of a run-length coded BMP whose headers ExaminarBmp read into info, handing
// every one of its rows to filas: each pixel a code sets is its palette colour, opaque (an
// index past the palette: opaque black); each pixel no code sets is transparent black
// (0, 0, 0, 0). Codes past the right edge or the last row are passed over; an end of picture
// leaves the rest unset, and so does data that ends early (a file the image services refuse as
// cut short before it comes here: CabeceraImagen::ExaminarBmp). False when a row cannot be
// allocated.
bool DecodificarBmpRle(QIODevice& d, const CabeceraImagen::InfoBmp& info, FilasBmpRle& filas);
