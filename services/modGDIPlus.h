// The program's image codec and the way a pixel buffer reaches a window.
//
// Image files are JPEG, PNG or BMP, recognised by their first bytes, not by their name; any
// other content (MNG, TIFF, WebP, GIF...) is refused whatever decoders the system has. Only
// regular files are read. The size a file declares is checked before any pixel is decoded: a
// decode that would take more memory than the largest picture the program shows is refused.
// Two buffer layouts are shared with the map, the terrain reader, the globe and the scrub bar:
//
// - decoded image (ObtenerBytesRGBA, ObtenerBytesRGBAEscalado): width × height × 4 bytes,
//   rows top to bottom without padding, pixel (x, y) at (y × width + x) × 4, bytes red,
//   green, blue, alpha (255 opaque), not premultiplied;
// - drawing buffer (DibujarRGBAEnHDC): width × height 32-bit values 0xAARRGGBB, rows top to
//   bottom, element y × width + x, not premultiplied.
//
// Every operation fails (false, the caller's variables untouched) before IniciarGDIPlus or
// after CerrarGDIPlus.
#pragma once

#include <QSize>
#include <QString>
#include <cstdint>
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

// The pixels one decode produces (before any scaling, at 32 bits a pixel or more) may fill
// at most the largest picture the program shows: the globe's 8192 × 4096 texture, 128 MiB. A
// JPEG counts at the reduced size it is decoded to (M/8 a side, M from 8 down to 1), PNG and
// BMP at their own size.
inline constexpr std::int64_t MEMORIA_MAXIMA_PIXELES = std::int64_t{8192} * 4096 * 4;  // bytes
// With what the decoder keeps beside them (every coefficient of a progressive JPEG, at full
// size), at most twice that.
inline constexpr std::int64_t MEMORIA_MAXIMA_DECODIFICACION = 2 * MEMORIA_MAXIMA_PIXELES;  // bytes

// ---- procedures -----------------------------------------------------------------------

// Starts the image services once (true at once when started). False, with UltimoErrorGDIP,
// when PNG or JPEG cannot be decoded on this system.
bool IniciarGDIPlus();
void CerrarGDIPlus();

// Width and height of an image file in pixels, read from its header (also for an image too
// large to decode).
bool TamanoImagen(const QString& ruta, int& ancho, int& alto);

// Decodes the whole image at its own size into the RGBA byte layout.
bool ObtenerBytesRGBA(const QString& ruta, int& ancho, int& alto, std::vector<std::uint8_t>& bytes);

// Decodes the image scaled down, proportions kept, to fit maxAncho × maxAlto (an image that
// fits is decoded at its own size); a JPEG is decoded straight to a reduced size, and comes out
// a little smaller than that when the reduction reaching the full size would decode more than
// MEMORIA_MAXIMA_PIXELES (21600 × 10800 in 8192 × 4096: 8100 × 4050, decoded at 3/8). Failures
// record UltimoErrorGDIP: "... load status=" for a file that is missing, not an image of the
// three formats, or damaged, with status 3 (out of memory) for one too large to decode.
bool ObtenerBytesRGBAEscalado(const QString& ruta, int maxAncho, int maxAlto, int& ancho, int& alto,
                              std::vector<std::uint8_t>& bytes);

// The size an image of ancho × alto is decoded to for that maximum: scale f = the smaller of
// maxAncho / ancho and maxAlto / alto, sides rounded half to even and at least 1; the image's
// own size when it fits.
QSize TamanoEscalado(int ancho, int alto, int maxAncho, int maxAlto);

// Draws the drawing buffer with its top-left corner at (0, 0) of the surface, one buffer pixel
// per surface pixel, composited by alpha. False for a size of 0 or less or a buffer shorter
// than ancho × alto.
bool DibujarRGBAEnHDC(PictureBox& destino, int ancho, int alto, std::span<const std::uint32_t> pixeles);

}  // namespace modGDIPlus
