// The program's image codec and the way a pixel buffer reaches a window.
//
// Image files are PNG, JPEG, BMP, TIFF (classic or BigTIFF) or GIF, recognised by their first
// bytes, not by their name; any other content (MNG, WebP, ICO...) is refused whatever decoders
// the system has. PNG, JPEG and BMP are always decoded; TIFF and GIF where the system has their
// decoders (TIFF's comes with Qt's optional image format plugins, though TIFFs are read here
// with libtiff): without it such a file is refused as
// a format the system cannot read, by every operation alike. Only regular files are
// read. Before any pixel is decoded, and before a size is told, the file must declare no more
// pixels than any picture the program is for (CabeceraImagen::MAX_PIXELES, 43200 × 21600 Earth
// maps with room to spare), its structure must be able to fill the size it declares and stay
// within what real encoders write (services/CabeceraImagen: scans, segments, metadata, a TIFF's
// strips, tiles and directories), and the decode must fit the memory budget below; a decoder
// that reports a failure, or paints a picture its file cannot fill, gives a failure. A file cut
// short is damaged in every format: a GIF whose first frame's LZW codes give fewer pixels than
// the frame shows, a run-length BMP whose codes end before the picture does (no end-of-picture
// code), as a PNG, JPEG, TIFF or plain BMP short of its data is. A BMP of a kind no reader here
// reads is that (FalloImagen::Formato) whatever size it declares: the kind is read first. A JPEG is
// baseline, extended or progressive, Huffman-coded or, where the system's decoder reads them
// (asked once), arithmetic-coded; lossless and hierarchical ones are refused. A PNG is read up
// to its last row: whatever its pixel data holds after it is neither inflated nor checked. PNGs
// and BMPs are decoded here (services/LectorPng, services/LectorBmp), row by row straight into
// the picture asked for where they can: a BMP gives the pixels Qt's BMP decoder gives, the
// right way up whichever way its rows run, and is read too where Qt's decoder refuses a kind
// whose pixels are read alike (52- and 56-byte headers, alpha bit fields); its bit fields have
// their full range whatever their width (a 5-bit 31 is 255, where Qt's decoder gives 248:
// services/LectorBmp); the pixels a run-length coded BMP's codes leave unset before its end of
// picture are transparent black (0, 0, 0, 0), never what memory held before. A TIFF is read
// with libtiff a strip or a tile at a time straight into the picture asked for
// (services/LectorTiff), with the pixels Qt's TIFF decoder gives where it gives them right, in
// strips or tiles of any size; grey with alpha keeps its alpha, 8-bit RGBA with unassociated
// alpha its colours, separate planes and floating-point samples are read right. A TIFF of a
// kind libtiff cannot read (32-bit integer samples, a compression it lacks, 16-bit CMYK) is a
// kind no decoder here reads, one whose strip or tile table is shorter than its picture or
// whose pixels hold samples its directory does not describe is damaged, and so is one whose
// JPEG strips or tiles do not match the size the file gives them. Scaled, every picture but a JPEG is the exact mean of each output pixel's
// area over the picture at its own size, colours weighted by alpha (services/ReduccionFilas):
// one rule for PNG, BMP and TIFF read by rows and for pictures decoded whole (GIF, interlaced
// PNGs, BMPs too wide for their rows, TIFFs whose strips are too large), whatever their depth,
// palette or alpha, and however wide the size asked for. A JPEG is reduced by its decoder (M/8
// a side, then to the size asked for).
// Two buffer layouts are shared with the map, the terrain reader, the globe and the scrub bar:
//
// - decoded image (ObtenerBytesRGBA, ObtenerBytesRGBAEscalado): width × height × 4 bytes,
//   rows top to bottom without padding, pixel (x, y) at (y × width + x) × 4, bytes red,
//   green, blue, alpha (255 opaque), not premultiplied;
// - drawing buffer (DibujarRGBAEnHDC): width × height 32-bit values 0xAARRGGBB, rows top to
//   bottom, element y × width + x, not premultiplied.
//
// Every operation fails (false, the caller's variables untouched) before IniciarGDIPlus or
// after CerrarGDIPlus, or when IniciarGDIPlus failed: the file cannot be read then
// (FalloImagen::NoLegible, from ExaminarImagen and ObtenerBytesRGBAEscalado).
#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class PictureBox;

namespace modGDIPlus {

// ---- state ----------------------------------------------------------------------------

// Last failure of IniciarGDIPlus or ObtenerBytesRGBAEscalado; never cleared.
extern QString UltimoErrorGDIP;
// Non-zero while the image services are started.
extern std::int32_t TokenGDIP;

// ---- constants ------------------------------------------------------------------------

// The picture a decoder builds before it is scaled to the size asked for, counted at 32 bits
// a pixel or more (smaller kinds are widened to be scaled or copied): 256 MiB, an 8192 × 8192
// picture. Where the decoder can, it decodes straight to a smaller size and only that counts:
// a JPEG at the reduction M/8 a side (M from 8 down to 1) that reaches the size asked for; a
// PNG that is not interlaced, of any kind, read row by row into the RGBA picture asked for
// (services/LectorPng, up to a million pixels a side); a BMP, plain or run-length, read row by
// row into that picture, with its source rows beside it (LectorBmp::BYTES_COLUMNA a pixel of
// its width), so that a run-length file declaring 16384 × 4096 counts 65 MiB for the globe;
// a TIFF read by strips or tiles into that picture, with a band of rows, the strip or tile
// libtiff decodes and its compressed bytes beside it (LectorTiff::Examen::BytesAparte; a few
// of each on worker threads where they fit too, LectorTiff::Examen::BytesAparteHilos), so
// that a 21600 × 10800 RGB Earth map or a 16384 × 8192 16-bit RGBA one counts 128 MiB and a
// few for the globe. A BMP so wide that its rows and the picture asked for pass this limit
// together (millions of pixels wide, a few rows high) is read whole and scaled after, and
// counts at its own size, as do GIF, interlaced PNGs (read whole by LectorPng, then scaled),
// and a TIFF whose strips are too large to be held beside the picture asked for (one strip of
// compressed data for most of a large picture), decoded whole by Qt's decoder where that
// decoder gives its pixels (LectorTiff::Examen::ComoQt); one it shows wrong is too large.
inline constexpr std::int64_t MEMORIA_MAXIMA_PIXELES = std::int64_t{256} << 20;  // bytes
// With what the decoder keeps beside the picture (every coefficient of a progressive JPEG, at
// full size; the averaging's sums and a band of rows converted to RGBA, for a picture decoded
// whole and scaled after), at most half as much again.
inline constexpr std::int64_t MEMORIA_MAXIMA_DECODIFICACION = MEMORIA_MAXIMA_PIXELES * 3 / 2;  // bytes

// Why an image file cannot be decoded.
enum class FalloImagen {
    Ninguno,    // it can
    NoLegible,  // missing, not a regular file, or unreadable
    Formato,    // not a PNG, JPEG, BMP, TIFF or GIF, a kind of one that no decoder here reads (at any
                // size it declares), or a TIFF or GIF whose decoder the system lacks
    Tamano,     // larger than the memory budget allows, or more pixels than CabeceraImagen::MAX_PIXELES
    Danada,     // cut short, inconsistent, a structure far beyond what any encoder writes
                // (thousands of scans or segments, megabytes of metadata), or its decoder failed
};

// What a decode of an image file to fit a maximum size would meet, learnt without decoding.
struct ExamenImagen {
    FalloImagen Fallo = FalloImagen::NoLegible;
    QSize Tamano;   // the size the file declares (invalid when unknown)
    QSize Destino;  // the size the decode gives (invalid when it would fail)
};

// ---- procedures -----------------------------------------------------------------------

// Starts the image services once (true at once when started). False, with UltimoErrorGDIP,
// when PNG, JPEG or BMP cannot be decoded on this system; TIFF and GIF are not needed to start.
bool IniciarGDIPlus();
void CerrarGDIPlus();

// The decoders' names of the formats the system decodes ("png", "jpeg", "tiff"...), asked at the
// start and at each file opened: QImageReader::supportedImageFormats unless replaced.
using ConsultaDecodificadores = std::function<QList<QByteArray>()>;
// Replaces the query ({}: the system's again), so that a test can take a decoder away.
void EstablecerConsultaDecodificadores(ConsultaDecodificadores consulta);
// The start-up state: the services stopped, no failure text, the system's decoders.
void ReiniciarGDIPlus();
// Whether the system's JPEG decoder reads arithmetic-coded files (libjpeg does where it is
// built to): asked once, by decoding a one-pixel file, whether the services are started or
// not. Image files and map tiles (modHTTP) accept such JPEGs on this answer alone.
bool LeeJpegAritmetico();

// Width and height of an image file in pixels, read from its header once its structure is
// checked as for a decode (a read of the file, never a decode): false for a file the image
// services refuse from its structure, true for one too large for the memory budget, and true
// with its header's size for one past CabeceraImagen::MAX_PIXELES (nothing after the header is
// read then).
bool TamanoImagen(const QString& ruta, int& ancho, int& alto);

// Decodes the whole image at its own size into the RGBA byte layout.
bool ObtenerBytesRGBA(const QString& ruta, int& ancho, int& alto, std::vector<std::uint8_t>& bytes);

// Decodes the image scaled down, proportions kept, to fit maxAncho × maxAlto (an image that
// fits is decoded at its own size): 21600 × 10800 in 8192 × 4096 gives 8192 × 4096, decoded at
// 4/8 and scaled. Only a JPEG so large that even the reduction reaching the size asked for
// exceeds MEMORIA_MAXIMA_PIXELES comes out smaller: at the largest reduction that fits.
// Failures record UltimoErrorGDIP, "ObtenerBytesRGBAEscalado: load status=" and the status:
// 10 unreadable, 13 format, 3 too large, 2 damaged; fallo (when given) receives the reason.
// Without the image services UltimoErrorGDIP keeps the start's failure and fallo is NoLegible.
bool ObtenerBytesRGBAEscalado(const QString& ruta, int maxAncho, int maxAlto, int& ancho, int& alto,
                              std::vector<std::uint8_t>& bytes, FalloImagen* fallo = nullptr);

// What ObtenerBytesRGBAEscalado would meet with this file and maximum, from the file's headers
// and structure alone; a decoder may still fail on a file that passes (FalloImagen::Danada).
// Without the image services: NoLegible, whatever the file.
ExamenImagen ExaminarImagen(const QString& ruta, int maxAncho, int maxAlto);

// The size an image of ancho × alto is decoded to for that maximum: scale f = the smaller of
// maxAncho / ancho and maxAlto / alto, sides rounded half to even and at least 1; the image's
// own size when it fits.
QSize TamanoEscalado(int ancho, int alto, int maxAncho, int maxAlto);

// Draws the drawing buffer with its top-left corner at (0, 0) of the surface, one buffer pixel
// per surface pixel, composited by alpha. False for a size of 0 or less or a buffer shorter
// than ancho × alto.
bool DibujarRGBAEnHDC(PictureBox& destino, int ancho, int alto, std::span<const std::uint32_t> pixeles);

}  // namespace modGDIPlus
