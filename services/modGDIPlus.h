// The program's image codec and the way a pixel buffer reaches a window.
//
// Image files (PNG, JPEG, BMP, TIFF, GIF...) are recognised by their content, not by their
// name. Two buffer layouts are shared with the map, the terrain reader, the globe and the
// scrub bar:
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

// Memory a single decode may take, in MB: a 16384 × 8192 source (512 MB as 32-bit pixels)
// still decodes before it is scaled to the globe's 8192 × 4096.
inline constexpr int LimiteAsignacionMB = 1024;

// ---- procedures -----------------------------------------------------------------------

// Starts the image services once (true at once when started). False, with UltimoErrorGDIP,
// when PNG or JPEG cannot be decoded on this system.
bool IniciarGDIPlus();
void CerrarGDIPlus();

// Width and height of an image file in pixels, read from its header.
bool TamanoImagen(const QString& ruta, int& ancho, int& alto);

// Decodes the whole image at its own size into the RGBA byte layout.
bool ObtenerBytesRGBA(const QString& ruta, int& ancho, int& alto, std::vector<std::uint8_t>& bytes);

// Decodes the image scaled down, proportions kept, to fit maxAncho × maxAlto (an image that
// fits is decoded at its own size). Failures record UltimoErrorGDIP.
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
