// A TIFF read with libtiff a strip or a tile at a time straight into the program's RGBA bytes
// (the layout services/modGDIPlus.h documents: rows top to bottom, R G B A, not
// premultiplied), at the image's own size or scaled down by the averaging every picture is
// scaled by (services/ReduccionFilas). Only the output is held whole, with a band of rows and
// the strip or tile libtiff is decoding beside it: a 21600 × 10800 RGB Earth map or a
// 16384 × 8192 16-bit RGBA one reaches the globe's 8192 × 4096 within the memory of the
// picture it gives and a few megabytes.
//
// - A compressed file of many strips or tiles (LZW, deflate...: each decoded on its own) may
//   be decoded a band at a time on up to 4 worker threads, each with its own libtiff handle on
//   the same device (reads under one lock, each handle at its own position), while this thread
//   hands the rows to the averaging in order: the same bytes as one band at a time, and the
//   same refusals (the first band that fails, in order, refuses the file with its handle's
//   error). Examen::BytesAparteHilos counts the bands in flight; the caller asks for threads
//   only where they fit its budget. A file of a few bands, of strips or tiles smaller than
//   4 KiB decoded (each costs more to fetch than it gains) or of bands too large to hold
//   several, uncompressed, or a machine of one processor, is read one band at a time.
//
// - The first directory is read, as Qt's TIFF decoder reads it, and every pixel comes out as
//   that decoder gives it once converted to RGBA, wherever it gives them right: the kinds it
//   reads sample by sample (1-bit and 8-bit grey, 8-bit palette, 16-bit grey, 16-bit RGB and
//   RGBA, associated alpha or not) from the rows libtiff decodes, and the rest through
//   libtiff's RGBA interface (TIFFRGBAImageGet, a band of strips or a row of tiles at a time,
//   in the file's own orientation, as Qt asks for it): 8-bit RGB, 8-bit RGBA with associated
//   alpha or none declared, YCbCr, 8-bit CMYK, CIE L*a*b*, grey and palette of 2 and 4 bits,
//   and whatever else that interface converts. Where libtiff hands over premultiplied colours
//   (associated alpha), they are divided back as Qt divides them. Examen::ComoQt says whether
//   Qt's decoder gives a file's pixels too.
// - Read here where Qt's decoder shows them wrong: 8-bit RGBA with unassociated alpha (libtiff
//   premultiplies its colours, and dividing them back lost most of their levels at low alpha):
//   the colours stored. Grey with alpha (8 or 16 bits a sample, the alpha associated or not),
//   whose alpha Qt's decoder drops: its grey levels are the file's (16 bits rounded to 8, to
//   nearest; associated ones divided by alpha first; white 0 turned over after). 16-bit grey
//   with white 0, which libtiff's RGBA interface shows the other way round. Samples in separate
//   planes (a strip or tile for each) of the kinds read sample by sample: each plane's strip or
//   tile decoded and the samples interleaved, where Qt's decoder read the first plane as every
//   sample. Samples of floating point (16 and 32 bits, 0 to 1), grey or RGB with or without
//   alpha: each level the nearest to the sample, as Qt converts the kinds it reads. Samples
//   after the alpha are passed over (their planes never read). Samples ExtraSamples does not
//   declare are taken as unspecified extras, as libtiff takes them: one alone is an alpha; RGB
//   and two or more (multispectral bands: near-infrared, red edge) shows its colours, opaque, the
//   bands passed over, where libtiff's RGBA interface would show the first as an alpha.
// - Tiles of any size, as tiffcp -t and ImageMagick write them, where Qt's decoder refuses
//   tiles larger than the picture or not a multiple of 16; uncompressed ones of any number of
//   bytes (libtiff's RGBA interface refuses them unless the buffer it reads a tile into is
//   exactly a tile: each handle is given one).
// - A kind libtiff cannot read (32-bit integer samples, a compression it was built without, a
//   kind its RGBA interface does not convert: 16-bit CMYK, RGB below 8 bits...; floating point
//   of other kinds) is refused as such (NoAdmitida), before any pixel is read, and so are
//   signed integer and complex samples, which every decoder here would show as unsigned; the
//   examination and the read agree on every kind. A directory libtiff reports an error on, or
//   one of whose arrays the picture's decode uses (CabeceraImagen::ArrayUsadoTiff: a palette's
//   colour map, JPEG tables, strip tables...) libtiff drops, whatever its words, or one whose
//   row of samples alone is past the decode budget, is damaged before a strip is read; an array
//   no decode of the picture uses (a transfer function, a white point on RGB) is passed over.
//   A strip or tile libtiff fails to decode, one that decodes to fewer bytes than it holds, one
//   it reports an error on, or one whose JPEG data its codec warns does not match it (a JPEG
//   stream smaller than its strip or tile, cut short or corrupt) refuses the file whole: never
//   a partly painted picture. Two JPEG warnings after which every pixel is decoded are read
//   through, as libtiff reads them: a last strip coded at the whole strip's height (cropped),
//   bytes skipped before a marker (where the data then ends with its end marker). libtiff's
//   messages never reach the standard error (its process-wide handlers are cleared once).
#pragma once

#include "services/CabeceraImagen.h"

#include <QIODevice>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

namespace LectorTiff {

// The largest block libtiff may allocate at once while reading (a strip's compressed bytes,
// its tables): the image services' whole decode budget.
inline constexpr std::int64_t BYTES_MAXIMOS_ASIGNACION = std::int64_t{384} << 20;
// The most a row of a file's samples may cost for each pixel it shows: a thousand bands of 32-bit
// floating point, more than any multispectral or hyperspectral camera writes. A directory whose
// pixels hold more (a count of samples patched to 65,535) does not describe its pixels: decoding
// it would take seconds for a picture of a few pixels. One within it is read a few rows at a
// time (a band of about a megabyte of its rows), where its decode fits the budget.
inline constexpr std::int64_t BYTES_MAXIMOS_MUESTRAS_PIXEL = 4096;

// What libtiff's reading of the first directory says of the file.
struct Examen {
    CabeceraImagen::Estructura Estructura = CabeceraImagen::Estructura::Danada;  // Completa, NoAdmitida or Danada
    QSize Tamano;                  // pixels
    bool ComoQt = false;           // Qt's decoder gives the same pixels (it may read the file whole)
    std::int64_t BytesAparte = 0;  // what a read holds beside its output and the averaging's sums
    std::int64_t BytesAparteHilos = 0;  // the same, read on worker threads (0: it is not)
    QString Detalle;               // why, when it is not Completa (libtiff's words, in English)
};

// Reads the TIFF's first directory on archivo, from its start (the device is left anywhere).
Examen Examinar(QIODevice& archivo);

// Reads the TIFF on archivo, from its start, into destino.width() × destino.height() RGBA
// bytes (the image's own size, or smaller on either side; never larger). False, bytes
// untouched and the reason in error (in English), for a kind it does not read (NoAdmitida), a
// size it cannot give, or a file libtiff cannot decode whole. enHilos: on worker
// threads where the file is (BytesAparteHilos is not 0), the same bytes and the same refusals.
bool LeerRGBA(QIODevice& archivo, QSize destino, std::vector<std::uint8_t>& bytes, QString& error, bool enHilos = false);

}  // namespace LectorTiff
