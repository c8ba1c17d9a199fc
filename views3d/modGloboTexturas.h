// modGloboTexturas: the Earth, Moon and Sun textures of the globe and their raw cache files.
//
// Life of a globe texture: Inicializar* (start-up, map surface's context ready) -> the loader
// reads the cache file "recursos/cache_globo_<name>_<bytes>_8192x4096.raw", or decodes the
// image (scaled to fit 8192 x 4096) and writes that cache atomically -> uploads it (checked
// against the largest texture the driver takes) -> its name lives in Texturas, on the map
// surface's context. RecargarGlobo replaces the Earth texture. The record is registered with
// modOpenGL (TexturasAjenas) at the first load: when Qt recreates the map surface's context every
// name is forgotten, and when the map surface lets its context go they are deleted;
// ReponerTexturasGlobo loads again each image that was loaded before.
//
// Cache file, little-endian: width (int32), height (int32), "RGBA", then width x height x 4
// bytes, rows from the top. Valid only with that tag, sizes within 1 and the limits the file
// name records, and the exact length.
#pragma once

#include "services/modGDIPlus.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace modGlobo {

// ---------------------------------------------------------------- constants

inline constexpr int MAX_ANCHO_TEXTURA_GLOBO = 8192;  // pixels
inline constexpr int MAX_ALTO_TEXTURA_GLOBO = 4096;   // pixels
inline constexpr std::int64_t CABECERA_CACHE_RAW = 12;  // bytes

// ---------------------------------------------------------------- records

// The names of the globe's textures on the map surface's context, 0 none.
struct TexturasGlobo {
    std::uint32_t TexturaTierra = 0;
    std::uint32_t TexturaLuna = 0;
    std::uint32_t TexturaSol = 0;
    std::uint32_t TexturaViaLactea = 0;
};

extern TexturasGlobo Texturas;

// ---------------------------------------------------------------- cache file

// "<program>/recursos/cache_globo_<name without last extension>_<file length or 0>_<maxAncho>x<maxAlto>.raw"
QString RutaCacheGlobo(const QString& ruta, int maxAncho, int maxAlto);

// Reads a valid cache file whose sizes lie within 1..maxAncho and 1..maxAlto; false otherwise
// (a named pipe or anything else that is not a regular file is not even opened).
bool LeerCacheRaw(const QString& ruta, int maxAncho, int maxAlto, int& ancho, int& alto,
                  std::vector<std::uint8_t>& bytes);

// Writes a cache file (creating "recursos" one level deep), through a temporary file that
// replaces the old one only when complete and synced to disk (the file is read back without a
// check of its pixels); false when it could not be written.
bool GuardarCacheRaw(const QString& ruta, int ancho, int alto, const std::vector<std::uint8_t>& bytes);

// ---------------------------------------------------------------- textures

// A change made to an image's RGBA bytes before they become its texture (the cache keeps the image).
using AjusteTexeles = void (*)(std::vector<std::uint8_t>& rgba);

// The texture of an image file (through its cache), its bytes first passed through ajustar when
// given; 0 on failure with UltimoErrorGL set and, when fallo is given, why: the decoder's reason,
// or Tamano when the driver refuses the picture. An image without its cache is decoded under the
// hourglass. Uses the current context.
std::uint32_t CargarTexturaGlobo(const QString& ruta, AjusteTexeles ajustar = nullptr,
                                 modGDIPlus::FalloImagen* fallo = nullptr);

// Uploads top-down RGBA bytes; 0 when the size exceeds the driver's largest texture or the
// upload fails (the name is then deleted). Uses the current context.
std::uint32_t SubirTexturaGlobo(const std::vector<std::uint8_t>& bytes, int ancho, int alto);

// Each loads once; false without a context or on failure ("Inicializar... fallo: " + ruta).
bool InicializarGlobo(const QString& ruta);
bool InicializarLuna(const QString& ruta);
bool InicializarSol(const QString& ruta);
// The Milky Way image; without it the globe draws a band along the galactic equator instead.
bool InicializarViaLactea(const QString& ruta);

// Replaces the Earth texture by the image at ruta; "" removes it (and with it the globe). The
// result says why the image could not be loaded: Ninguno when it was, when ruta is "" and when
// there is no context to load it in.
modGDIPlus::FalloImagen RecargarGlobo(const QString& ruta);

// After the map surface got a new context: loads again every image loaded before whose texture
// name was forgotten. Cheap when nothing is missing.
void ReponerTexturasGlobo();

// Forgets which images were loaded, as at start-up (a test starts from there); the texture
// names themselves belong to modOpenGL::ContextoGL.
void ReiniciarTexturasGlobo();

}  // namespace modGlobo
