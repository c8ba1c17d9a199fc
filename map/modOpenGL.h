// modOpenGL, map part: the OpenGL context of the map surface (picMap), its state record
// ContextoGL, the pixel projection of the tile map, frame presentation, the table of tile
// textures, the 2D primitives and the text drawn by the overlays and the globe's 2D layer.
//
// Every GL call of the map surface happens here, with the surface's context current. While the
// context is not ready every entry point that would issue GL commands does nothing (returning 0
// or false). When Qt destroys the context (the surface is reparented, moves to another screen,
// or goes), the texture table and every texture name of ContextoGL are forgotten, never reused,
// and so are those of the module that keeps textures of its own on this context (the globe's,
// TexturasAjenas); CrearContextoGL on the new context starts afresh.
//
// Life of a tile texture: ObtenerTexturaTile(path) decodes the file (at most 512 pixels a side)
// and uploads it -> the table keeps it under the path, most recently used first -> every lookup
// by the repaint (BuscarTexturaTile) or the preload renews it -> when the table is full the least
// recently used textures are deleted (the bound is at least 512 and twice the tiles a frame of
// the current size shows) -> LiberarTexturasTiles deletes them all.
#pragma once

#include "platform/Color.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

class SuperficieMapa;

namespace modOpenGL {

// ---- constants ------------------------------------------------------------------------

inline constexpr std::size_t LIMITE_MINIMO_TEXTURAS = 512;  // tile textures kept at least
inline constexpr int LADO_MAXIMO_TEXTO = 1024;              // pixels, text bitmap width
inline constexpr int ALTO_MAXIMO_TEXTO = 256;               // pixels, text bitmap height
inline constexpr std::size_t TEXTOS_EN_CACHE = 256;         // text textures kept between frames

// ---- records --------------------------------------------------------------------------

// A texture name with the size of its image.
struct TexturaGL {
    std::uint32_t nombre = 0;  // GL texture name
    int ancho = 0;             // pixels
    int alto = 0;              // pixels
};

// Textures by key (for tiles the file path, compared exactly), least recently used evicted
// first. Holds names only: the GL work is the caller's.
class TablaTexturas {
public:
    // The entry of clave (nullptr when absent); a hit becomes the most recently used.
    const TexturaGL* Buscar(const QString& clave);
    bool Contiene(const QString& clave) const { return indice_.count(clave) != 0; }
    // Adds clave (not present) as the most recently used; returns the names evicted to stay
    // within the limit.
    std::vector<std::uint32_t> Insertar(const QString& clave, TexturaGL textura);
    // Removes every entry and returns their names.
    std::vector<std::uint32_t> Vaciar();
    void EstablecerLimite(std::size_t limite) { limite_ = limite < 1 ? 1 : limite; }
    std::size_t Limite() const { return limite_; }
    std::size_t Tamano() const { return indice_.size(); }

private:
    using Entrada = std::pair<QString, TexturaGL>;
    std::list<Entrada> orden_;  // most recently used first
    std::unordered_map<QString, std::list<Entrada>::iterator> indice_;
    std::size_t limite_ = LIMITE_MINIMO_TEXTURAS;
};

struct EstadoContextoGL {
    QString UltimoErrorGL;               // last failure of a context operation
    QPointer<SuperficieMapa> Superficie; // the map picture carrying the context
    bool ContextoListo = false;          // context created; GL entry points work
    TablaTexturas TexturasTiles;         // tile textures (base maps and light pollution)
    bool SinSwap = false;                // the repaint draws without presenting the frame
};

extern EstadoContextoGL ContextoGL;

// Texture names another module keeps on the map surface's context (the globe's images, in
// views3d/): OlvidarTexturas when the context went or was replaced (the names went with it),
// BorrarTexturas when the map surface lets its context go (the context current: delete them,
// then forget them).
class TexturasAjenas {
public:
    virtual ~TexturasAjenas() = default;
    virtual void OlvidarTexturas() = 0;
    virtual void BorrarTexturas() = 0;
};

// The module that keeps textures of its own on this context (nullptr: none); it registers itself.
void EstablecerTexturasAjenas(TexturasAjenas* ajenas);

// ---- context and frames ---------------------------------------------------------------

// Takes the context of the map surface (it exists once the surface has been shown); true when
// ready, at once when it already is. Failures set UltimoErrorGL.
bool CrearContextoGL(SuperficieMapa* superficie);
// Deletes the tile and text textures and those of TexturasAjenas, and lets the context go.
void DestruirContextoGL();
// DestruirContextoGL, then ContextoGL as at start-up: no error text, no texture name, frames
// presented (a test starts from there).
void ReiniciarContextoGL();
bool GLListo();
// Makes the map surface's context current (for the globe's own GL work); false without one.
bool ActivarContextoGL();

// Starts a tile-map frame of ancho x alto picture pixels: context current, pixel projection
// (origin top left, y down), grey clear, colour white. False, drawing nothing, when the
// surface has no context or it cannot be made current.
bool PrepararViewport(std::int32_t ancho, std::int32_t alto);
void EstablecerSinSwap(bool valor);
// Clears a 3D frame to the colour (r, g, b) and the far depth, stencil included: the surfaces
// hold one combined depth-stencil buffer, and a depth-only clear makes the software renderer
// rewrite it word by word, about a millisecond of every frame at 1920 x 1080.
void LimpiarFrame3D(float r, float g, float b);
// Finishes the frame and shows it.
void PresentarFrame();
// Finishes the frame and shows it unless SinSwap.
void PresentarFrameSiProcede();

// ---- uploads --------------------------------------------------------------------------

// How a texture meets its left and right edges: clamped (tiles, text, the globe's images) or
// repeated (a panorama, whose edges meet at its seam).
enum class BordeS { Ajustado, Repetido };

// Uploads rows of RGBA bytes (bottom-up or top-down as the caller draws them) as a texture of
// ancho x alto: linear filters, clamped top and bottom, across as borde says, no mipmaps. 0 when
// no name is given or the upload fails (the name is then deleted). The one texture upload of
// the program: it works on the context current, the map surface's or that of another surface
// whose module made it current for the call (the panorama viewer's).
std::uint32_t SubirTexturaRGBA(const std::uint8_t* rgba, int ancho, int alto, BordeS borde = BordeS::Ajustado);

// ---- tile textures --------------------------------------------------------------------

// The texture of a tile file, loading it when not in the table; 0 on failure. A cache file that
// cannot be decoded is deleted so that it is fetched again.
std::uint32_t ObtenerTexturaTile(const QString& ruta);
// The texture of a downloaded tile body kept under the tile's path without a file (the cache
// cannot be written); 0 when the body does not decode.
std::uint32_t TexturaTileDeBytes(const QString& ruta, const QByteArray& cuerpo);
// The texture of a tile file when in the table, else 0; never loads.
std::uint32_t BuscarTexturaTile(const QString& ruta);
void LiberarTexturasTiles();
// A texture of the image file (at most 512 pixels a side), 0 on failure.
std::uint32_t CrearTexturaDesdeArchivo(const QString& ruta);

// A whole texture as a 256 x 256 quad with its top left corner at (x, y) rounded half up.
void DibujarTile(std::uint32_t tex, float x, float y);
// The texture rectangle (s0, t0)-(s1, t1) as a w x h quad at (x, y) rounded half up.
void DibujarTileParcial(std::uint32_t tex, float x, float y, float w, float h, float s0, float t0, float s1,
                        float t1);

// R + 256 G + 65536 B to three components 0..1.
void ColorOLEaRGB(ColorVB color, float& r, float& g, float& b);

// ---- 2D primitives (picture pixels, origin top left) ----------------------------------

void IniciarCapaVectorial();
void TerminarCapaVectorial();
void DibujarLinea2D(float x1, float y1, float x2, float y2, ColorVB color, float ancho);
void RellenarRect2D(float x1, float y1, float x2, float y2, ColorVB color);
void DibujarMarcadorMapa(float x, float y, float radio, ColorVB colorRelleno, ColorVB colorBorde);
void DibujarCirculoTranslucido(float x, float y, float radio, ColorVB color, float alfa);
void DibujarIcono(std::uint32_t tex, float x, float y, float tamano, float alfa);
void DibujarCuadrilatero(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float r,
                         float g, float b, float a);
void IniciarLoteQuads();
void VerticeColor(float x, float y, float r, float g, float b, float a);
void TerminarLoteQuads();

// ---- text -----------------------------------------------------------------------------

// Em height in pixels of the text font for a size in points: (4 x size) / 3, truncated.
int AltoFuentePx(std::int32_t tamano);
// Width in pixels of the text in Tahoma of that size and weight; 0 for "" or without context.
std::int32_t MedirTextoGL(const QString& texto, std::int32_t tamano, bool negrita);
// The text with the top left corner of its bitmap (one pixel larger than the text on every
// side) at (x, y), in that colour; nothing when the bitmap is under 4 or over 1024 x 256 pixels.
void DibujarTextoGL(const QString& texto, float x, float y, ColorVB color, std::int32_t tamano, bool negrita);

}  // namespace modOpenGL
