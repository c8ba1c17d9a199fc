// The run-length coded pixels of a BMP (RLE8 and RLE4), decoded here rather than by the system's
// BMP decoder, which leaves the pixels the codes skip (data ending early, end of line, end of
// picture, a jump) as whatever its memory held before.
#pragma once

#include "services/CabeceraImagen.h"

#include <QImage>
#include <QIODevice>

// The picture of a run-length coded BMP whose headers ExaminarBmp read into info, the right way
// up (pixel (0, 0) top left), as QImage::Format_RGBA8888: each pixel a code sets is its palette
// colour, opaque (an index past the palette: opaque black); each pixel no code sets is
// transparent black (0, 0, 0, 0). Codes past the right edge or the last row are passed over. A
// null image when the picture cannot be allocated.
QImage DecodificarBmpRle(QIODevice& d, const CabeceraImagen::InfoBmp& info);
