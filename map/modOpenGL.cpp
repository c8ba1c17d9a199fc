/*
 * Owns the map surface's OpenGL state and draws into it with fixed-function calls. CrearContextoGL
 * binds a SuperficieMapa to the shared ContextoGL. Each frame then starts with PrepararViewport,
 * which sets a projection in picture pixels, clears to gray and sizes the tile table to the frame;
 * it draws tiles, vector layers, icons and text, and ends with PresentarFrame or
 * PresentarFrameSiProcede. Tile and text textures live in two TablaTexturas, least-recently-used
 * tables keyed by string, whose evicted names the caller deletes while the context is current.
 * When the context is lost or recreated, the names are dropped without GL calls and gAjenas is
 * told to forget its own.
 */
#include "map/modOpenGL.h"
#include "engine/modAstro.h"

#include "services/modGDIPlus.h"
#include "map/SuperficieMapa.h"
#include "map/modHTTP.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QOpenGLContext>
#include <QPainter>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace modOpenGL {

// Shared by every function here; Listo needs both its ContextoListo flag and a Superficie.
EstadoContextoGL ContextoGL;

namespace {

// Another owner's textures, set by EstablecerTexturasAjenas; they are told to forget or delete
// them together with this file's tables.
TexturasAjenas* gAjenas = nullptr;

constexpr float GRIS = 0.5f;                 // clear colour where no tile is drawn

// Text textures by (size, weight, text); their colour is given when drawn.
TablaTexturas gTextos = [] {
    // Evicted text textures are deleted by DibujarTextoGL as it inserts.
    TablaTexturas t;
    t.EstablecerLimite(TEXTOS_EN_CACHE);
    return t;
}();

bool Listo() {
    // Almost every entry point returns early when this is false, so calls made with no surface
    // bound do nothing.
    return ContextoGL.ContextoListo && ContextoGL.Superficie;
}

void BorrarTexturas(const std::vector<std::uint32_t>& nombres) {
    // Must run with the context current; it is fed the name lists that Insertar and Vaciar return.
    for (const std::uint32_t n : nombres) {
        const GLuint nombre = n;
        glDeleteTextures(1, &nombre);
    }
}

// Forgets every texture name without GL work (they went with their context).
void OlvidarTexturas() {
    // The names Vaciar returns are discarded on purpose: deleting them would call GL for a context
    // that no longer holds them.
    ContextoGL.TexturasTiles.Vaciar();
    gTextos.Vaciar();
    if (gAjenas != nullptr) gAjenas->OlvidarTexturas();
}

void EstadoInicialGL() {
    // State does not carry over to a new context, so this runs after each one; texturing stays on
    // by default for the tile quads.
    glClearColor(GRIS, GRIS, GRIS, 1.0f);
    glEnable(GL_TEXTURE_2D);
}

// Uploads top-down RGBA bytes as a texture: linear filters, clamped (across as borde says), no
// mipmaps. 0 on failure.
GLuint SubirTextura(const std::uint8_t* rgba, int ancho, int alto, BordeS borde = BordeS::Ajustado) {
    GLuint nombre = 0;
    glGenTextures(1, &nombre);
    if (nombre == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, nombre);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Repetido lets s run past 0..1 and tile the image across; t is always clamped.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, borde == BordeS::Repetido ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are read tightly packed, as every caller's buffer is.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Drains earlier errors so the check after glTexImage2D sees only its own.
    while (glGetError() != GL_NO_ERROR) {
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, ancho, alto, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // A size or a memory the driver refuses leaves a name without an image: none rather.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &nombre);
        return 0;
    }
    return nombre;
}

// NoDecodifica makes ObtenerTexturaTile delete the file; SinTextura, a GL refusal, keeps it.
enum class Carga { Bien, NoDecodifica, SinTextura };

// Decodes an image file of at most 512 pixels a side and uploads it (context current).
Carga CargarTextura(const QString& ruta, GLuint& nombre) {
    nombre = 0;
    int ancho = 0, alto = 0;
    // The size is read first, so a large image is refused before any pixels are decoded.
    if (!modGDIPlus::TamanoImagen(ruta, ancho, alto)) return Carga::NoDecodifica;
    if (ancho < 1 || alto < 1 || ancho > modHTTP::LADO_MAXIMO_TILE || alto > modHTTP::LADO_MAXIMO_TILE)
        return Carga::NoDecodifica;
    std::vector<std::uint8_t> bytes;
    if (!modGDIPlus::ObtenerBytesRGBA(ruta, ancho, alto, bytes)) return Carga::NoDecodifica;
    // Checked again after decoding, since ancho and alto are passed by reference and the buffer
    // must hold ancho * alto * 4 bytes.
    if (ancho > modHTTP::LADO_MAXIMO_TILE || alto > modHTTP::LADO_MAXIMO_TILE ||
        bytes.size() < static_cast<std::size_t>(ancho) * static_cast<std::size_t>(alto) * 4u)
        return Carga::NoDecodifica;
    nombre = SubirTextura(bytes.data(), ancho, alto);
    return nombre != 0 ? Carga::Bien : Carga::SinTextura;
}

// A tile image (at most 512 pixels a side) uploaded (context current).
Carga SubirImagenTile(const QImage& imagen, GLuint& nombre) {
    nombre = 0;
    if (imagen.isNull()) return Carga::NoDecodifica;
    const QImage rgba = imagen.convertToFormat(QImage::Format_RGBA8888);
    const int w = rgba.width(), h = rgba.height();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * h * 4);
    // Copied row by row through constScanLine into a tight buffer, whatever the image's bytes per
    // line.
    for (int y = 0; y < h; ++y)
        std::memcpy(bytes.data() + static_cast<std::size_t>(y) * w * 4, rgba.constScanLine(y), static_cast<std::size_t>(w) * 4);
    nombre = SubirTextura(bytes.data(), w, h);
    return nombre != 0 ? Carga::Bien : Carga::SinTextura;
}

// A tile file of the cache that cannot be decoded goes, so that it is fetched again. Only files
// under the cache root, and only while the image services run (else nothing decodes).
void DescartarTileIlegible(const QString& ruta) {
    const QString raiz = modHTTP::RutaCache();
    // Only paths under the cache root and without "/../" are deleted, so a path that climbs out of
    // the root is never removed.
    if (raiz.isEmpty() || !ruta.startsWith(raiz) || ruta.contains(QStringLiteral("/../"))) return;
    if (modGDIPlus::TokenGDIP == 0) return;
    QFile::remove(ruta);
}

void Quad(GLuint tex, float x0, float y0, float w, float h, float s0, float t0, float s1, float t1) {
    // Corners run top-left, top-right, bottom-right, bottom-left, with (s0, t0) at the top-left;
    // textures are uploaded top-down and the projection's y grows downward.
    glBindTexture(GL_TEXTURE_2D, tex);
    glBegin(GL_QUADS);
    glTexCoord2f(s0, t0);
    glVertex2f(x0, y0);
    glTexCoord2f(s1, t0);
    glVertex2f(x0 + w, y0);
    glTexCoord2f(s1, t1);
    glVertex2f(x0 + w, y0 + h);
    glTexCoord2f(s0, t1);
    glVertex2f(x0, y0 + h);
    glEnd();
}

void Color(ColorVB c, float alfa = 1.0f) {
    float r, g, b;
    ColorOLEaRGB(c, r, g, b);
    glColor4f(r, g, b, alfa);
}

// Point k of an n-point circle.
void VerticeCirculo(float x, float y, float radio, int k, int n) {
    const double a = modAstro::DOS_PI * k / n;
    // k = n gives the same point as k = 0, which closes the fan.
    glVertex2f(static_cast<float>(x + radio * std::cos(a)), static_cast<float>(y + radio * std::sin(a)));
}

void Disco(float x, float y, float radio, int n) {
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(x, y);
    // n + 1 rim points, so the last triangle closes the disc.
    for (int k = 0; k <= n; ++k) VerticeCirculo(x, y, radio, k, n);
    glEnd();
}

QFont FuenteTexto(std::int32_t tamano, bool negrita) {
    QFont fuente(QStringLiteral("Tahoma"));
    // The pixel size comes from AltoFuentePx and is at least 1: tamano 9 gives 12 pixels.
    fuente.setPixelSize(std::max(1, AltoFuentePx(tamano)));
    fuente.setWeight(negrita ? QFont::Bold : QFont::Normal);
    fuente.setItalic(false);
    fuente.setUnderline(false);
    fuente.setStrikeOut(false);
    fuente.setStyleStrategy(QFont::PreferAntialias);
    return fuente;
}

// The white text of a label with its coverage as alpha, one pixel of margin on every side;
// nothing when the bitmap would be under 4 or over 1024 x 256 pixels.
TexturaGL CrearTexturaTexto(const QString& texto, std::int32_t tamano, bool negrita) {
    const QFont fuente = FuenteTexto(tamano, negrita);
    const QFontMetrics medidas(fuente);
    const int w = medidas.horizontalAdvance(texto) + 2;
    const int h = medidas.height() + 2;
    if (w < 4 || h < 4 || w > LADO_MAXIMO_TEXTO || h > ALTO_MAXIMO_TEXTO) return {};
    QImage imagen(w, h, QImage::Format_RGB32);
    imagen.fill(Qt::black);
    {
        QPainter pintor(&imagen);
        pintor.setFont(fuente);
        pintor.setPen(Qt::white);
        pintor.drawText(1, 1 + medidas.ascent(), texto);
    }
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const QRgb* fila = reinterpret_cast<const QRgb*>(imagen.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = fila[x];
            std::uint8_t* d = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            d[0] = d[1] = d[2] = 255;
            d[3] = static_cast<std::uint8_t>(std::max({qRed(p), qGreen(p), qBlue(p)}));
        }
    }
    const GLuint nombre = SubirTextura(rgba.data(), w, h);
    if (nombre == 0) return {};
    return TexturaGL{nombre, w, h};
}

}  // namespace

// A null pointer detaches the other owner.
void EstablecerTexturasAjenas(TexturasAjenas* ajenas) { gAjenas = ajenas; }

// ---- uploads --------------------------------------------------------------------------

std::uint32_t SubirTexturaRGBA(const std::uint8_t* rgba, int ancho, int alto, BordeS borde) {
    return SubirTextura(rgba, ancho, alto, borde);
}

// ---- texture table --------------------------------------------------------------------

const TexturaGL* TablaTexturas::Buscar(const QString& clave) {
    // A hit moves the entry to the front of the list, so the least recently used entry sits at the
    // back; list nodes do not move, so the returned pointer stays valid until the entry is
    // removed.
    const auto it = indice_.find(clave);
    if (it == indice_.end()) return nullptr;
    orden_.splice(orden_.begin(), orden_, it->second);
    return &it->second->second;
}

std::vector<std::uint32_t> TablaTexturas::Insertar(const QString& clave, TexturaGL textura) {
    std::vector<std::uint32_t> expulsadas;
    // Evicts from the back until the table is under its limit, then inserts. Example: limit 3 with
    // 3 entries evicts one and ends with 3; a limit of 0 empties the table and then holds just the
    // new entry.
    while (!orden_.empty() && indice_.size() >= limite_) {
        expulsadas.push_back(orden_.back().second.nombre);
        indice_.erase(orden_.back().first);
        orden_.pop_back();
    }
    orden_.emplace_front(clave, textura);
    indice_[clave] = orden_.begin();
    return expulsadas;
}

// Returns every name; the caller chooses whether to delete them (context current) or drop them
// (context gone).
std::vector<std::uint32_t> TablaTexturas::Vaciar() {
    std::vector<std::uint32_t> nombres;
    nombres.reserve(orden_.size());
    for (const Entrada& e : orden_) nombres.push_back(e.second.nombre);
    orden_.clear();
    indice_.clear();
    return nombres;
}

// ---- told by the surface --------------------------------------------------------------

void AlCrearContexto(SuperficieMapa* superficie) {
    // A context recreated under a surface that was ready starts afresh.
    if (ContextoGL.Superficie != superficie || ContextoGL.ContextoListo) return;
    OlvidarTexturas();
    ContextoGL.ContextoListo = true;
    EstadoInicialGL();
}

void AlPerderContexto(SuperficieMapa* superficie, bool definitivo) {
    if (ContextoGL.Superficie != superficie) return;
    if (ContextoGL.ContextoListo) OlvidarTexturas();
    ContextoGL.ContextoListo = false;
    // A final loss detaches the surface, so Listo stays false until CrearContextoGL binds one
    // again.
    if (definitivo) ContextoGL.Superficie = nullptr;
}

void LimpiarGris() {
    glClearColor(GRIS, GRIS, GRIS, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// ---- context and frames ---------------------------------------------------------------

bool CrearContextoGL(SuperficieMapa* superficie) {
    // An already bound and ready state is kept as it is, even when another surface is passed.
    if (Listo()) return true;
    if (superficie == nullptr) {
        ContextoGL.UltimoErrorGL = QStringLiteral("GetDC fallo (hWnd=0)");
        return false;
    }
    QOpenGLContext* contexto = superficie->context();
    if (contexto == nullptr || !contexto->isValid()) {
        ContextoGL.UltimoErrorGL = QStringLiteral("wglCreateContext fallo");
        return false;
    }
    // A core profile is refused, since all drawing here uses glBegin and the matrix stack.
    if (contexto->format().profile() == QSurfaceFormat::CoreProfile) {
        ContextoGL.UltimoErrorGL = QStringLiteral("ChoosePixelFormat fallo");
        return false;
    }
    superficie->makeCurrent();
    if (QOpenGLContext::currentContext() != contexto) {
        ContextoGL.UltimoErrorGL = QStringLiteral("wglMakeCurrent fallo");
        return false;
    }
    ContextoGL.Superficie = superficie;
    OlvidarTexturas();
    // Starts at the minimum; PrepararViewport raises the limit once the frame size is known.
    ContextoGL.TexturasTiles.EstablecerLimite(LIMITE_MINIMO_TEXTURAS);
    ContextoGL.ContextoListo = true;
    EstadoInicialGL();
    return true;
}

void DestruirContextoGL() {
    if (!Listo()) {
        ContextoGL.ContextoListo = false;
        return;
    }
    // Tile textures go first, through a function that makes the context current itself; text and
    // foreign textures are deleted only when activation succeeds, and otherwise just forgotten.
    LiberarTexturasTiles();
    if (ActivarContextoGL()) {
        BorrarTexturas(gTextos.Vaciar());
        if (gAjenas != nullptr) gAjenas->BorrarTexturas();
        ContextoGL.Superficie->doneCurrent();
    }
    OlvidarTexturas();
    ContextoGL.ContextoListo = false;
    ContextoGL.Superficie = nullptr;
}

void ReiniciarContextoGL() {
    DestruirContextoGL();
    OlvidarTexturas();
    // Also returns SinSwap, UltimoErrorGL and the tile table's settings to their defaults.
    ContextoGL = EstadoContextoGL{};
}

bool GLListo() {
    return Listo();
}

bool ActivarContextoGL() {
    if (!Listo()) return false;
    SuperficieMapa* s = ContextoGL.Superficie;
    if (s->context() == nullptr) return false;
    s->makeCurrent();
    // True only when makeCurrent really made this surface's context the current one.
    return QOpenGLContext::currentContext() == s->context();
}

bool PrepararViewport(std::int32_t ancho, std::int32_t alto) {
    if (!Listo()) return false;
    if (!ActivarContextoGL()) {
        ContextoGL.UltimoErrorGL = QStringLiteral("wglMakeCurrent fallo en PrepararViewport");
        return false;
    }
    // Twice the tiles a frame of this size shows, and never under the minimum.
    const std::size_t columnas = static_cast<std::size_t>(std::max(0, ancho)) / 256 + 2;
    const std::size_t filas = static_cast<std::size_t>(std::max(0, alto)) / 256 + 2;
    // Example: 800 x 600 gives 800/256 + 2 = 5 columns and 600/256 + 2 = 4 rows, so 2 * 5 * 4 = 40
    // textures unless the minimum is larger.
    ContextoGL.TexturasTiles.EstablecerLimite(std::max(LIMITE_MINIMO_TEXTURAS, 2 * columnas * filas));

    const qreal escala = ContextoGL.Superficie->devicePixelRatioF();
    glDisable(GL_DEPTH_TEST);
    // The viewport is in device pixels and the projection in logical ones: at scale 2 an
    // 800-pixel-wide frame gets a 1600-pixel viewport.
    glViewport(0, 0, static_cast<GLsizei>(std::lround(ancho * escala)), static_cast<GLsizei>(std::lround(alto * escala)));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Top 0 and bottom alto make y grow downward, matching picture pixels.
    glOrtho(0, ancho, alto, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(GRIS, GRIS, GRIS, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    ContextoGL.Superficie->MarcarFrame();
    return true;
}

void EstablecerSinSwap(bool valor) {
    // While set, PresentarFrameSiProcede only flushes and never asks the surface to repaint.
    ContextoGL.SinSwap = valor;
}

void LimpiarFrame3D(float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    // Depth and stencil are cleared as well, unlike the 2D frame, which clears colour only.
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void PresentarFrame() {
    if (!ActivarContextoGL()) return;
    glFlush();
    // Inside paintGL Qt shows the frame itself once paintGL returns.
    if (!ContextoGL.Superficie->Pintando()) ContextoGL.Superficie->update();
}

void PresentarFrameSiProcede() {
    if (!ActivarContextoGL()) return;
    if (ContextoGL.SinSwap) {
        glFlush();
        return;
    }
    PresentarFrame();
}

// ---- tile textures --------------------------------------------------------------------

std::uint32_t ObtenerTexturaTile(const QString& ruta) {
    // A hit returns without activating the context. A miss decodes the file with JPEG allowed,
    // deletes it only when it cannot be decoded, and deletes whatever names the insert evicts.
    if (!Listo()) return 0;
    if (const TexturaGL* t = ContextoGL.TexturasTiles.Buscar(ruta)) return t->nombre;
    if (!ActivarContextoGL()) return 0;
    GLuint nombre = 0;
    // Downloaded bytes: decoded only once their chunks are known to lie within the file.
    const Carga carga = modGDIPlus::TokenGDIP == 0 ? Carga::NoDecodifica
                                                   : SubirImagenTile(modHTTP::DecodificarArchivoTile(ruta, true), nombre);
    if (carga == Carga::NoDecodifica) DescartarTileIlegible(ruta);
    if (carga != Carga::Bien) return 0;
    // Width and height stay 0 for tiles, which are always drawn at a size the caller gives.
    BorrarTexturas(ContextoGL.TexturasTiles.Insertar(ruta, TexturaGL{nombre, 0, 0}));
    return nombre;
}

// The same as ObtenerTexturaTile, from a body in memory; a body that fails to decode deletes no
// file.
std::uint32_t TexturaTileDeBytes(const QString& ruta, const QByteArray& cuerpo) {
    if (!Listo()) return 0;
    if (const TexturaGL* t = ContextoGL.TexturasTiles.Buscar(ruta)) return t->nombre;
    if (!ActivarContextoGL()) return 0;
    GLuint nombre = 0;
    if (SubirImagenTile(modHTTP::DecodificarTile(cuerpo, true), nombre) != Carga::Bien) return 0;
    BorrarTexturas(ContextoGL.TexturasTiles.Insertar(ruta, TexturaGL{nombre, 0, 0}));
    return nombre;
}

std::uint32_t BuscarTexturaTile(const QString& ruta) {
    // No Listo check: it is a table lookup that refreshes the entry's recency and answers 0 when
    // the texture is absent.
    const TexturaGL* t = ContextoGL.TexturasTiles.Buscar(ruta);
    return t != nullptr ? t->nombre : 0;
}

void LiberarTexturasTiles() {
    if (ContextoGL.TexturasTiles.Tamano() == 0) return;
    // Without a current context the names are only dropped from the table.
    if (ActivarContextoGL())
        BorrarTexturas(ContextoGL.TexturasTiles.Vaciar());
    else
        ContextoGL.TexturasTiles.Vaciar();
}

// The texture goes into no table and the caller owns its name; it is 0 on any failure, whichever
// step failed.
std::uint32_t CrearTexturaDesdeArchivo(const QString& ruta) {
    if (!ActivarContextoGL()) return 0;
    GLuint nombre = 0;
    CargarTextura(ruta, nombre);
    return nombre;
}

void DibujarTile(std::uint32_t tex, float x, float y) {
    DibujarTileParcial(tex, x, y, 256.0f, 256.0f, 0.0f, 0.0f, 1.0f, 1.0f);
}

void DibujarTileParcial(std::uint32_t tex, float x, float y, float w, float h, float s0, float t0, float s1,
                        float t1) {
    if (tex == 0 || !Listo()) return;
    // Snaps the corner to the nearest whole pixel, so adjacent tiles meet edge to edge: 10.5
    // becomes 11 and -0.5 becomes 0.
    Quad(tex, std::floor(x + 0.5f), std::floor(y + 0.5f), w, h, s0, t0, s1, t1);
}

void ColorOLEaRGB(ColorVB color, float& r, float& g, float& b) {
    // The low byte is red, the next green, the next blue: 255 gives (1, 0, 0) and 65280 gives (0,
    // 1, 0).
    r = static_cast<float>(color % 256) / 255.0f;
    g = static_cast<float>((color / 256) % 256) / 255.0f;
    b = static_cast<float>((color / 65536) % 256) / 255.0f;
}

// ---- 2D primitives --------------------------------------------------------------------

void IniciarCapaVectorial() {
    if (!Listo()) return;
    // Texturing is turned off so coloured primitives are not sampled from a bound texture;
    // TerminarCapaVectorial turns it back on, with the white colour that tiles expect.
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void TerminarCapaVectorial() {
    if (!Listo()) return;
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
}

void DibujarLinea2D(float x1, float y1, float x2, float y2, ColorVB color, float ancho) {
    if (!Listo()) return;
    Color(color);
    glLineWidth(ancho);
    glBegin(GL_LINES);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glEnd();
}

void RellenarRect2D(float x1, float y1, float x2, float y2, ColorVB color) {
    if (!Listo()) return;
    Color(color);
    glBegin(GL_QUADS);
    glVertex2f(x1, y1);
    glVertex2f(x2, y1);
    glVertex2f(x2, y2);
    glVertex2f(x1, y2);
    glEnd();
}

void DibujarMarcadorMapa(float x, float y, float radio, ColorVB colorRelleno, ColorVB colorBorde) {
    if (!Listo()) return;
    // A filled 20-point disc, its outline, then a white disc of radius 0.3 * radio offset up and
    // left.
    Color(colorRelleno);
    Disco(x, y, radio, 20);
    Color(colorBorde);
    glLineWidth(1.0f);
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < 20; ++k) VerticeCirculo(x, y, radio, k, 20);
    glEnd();
    glColor4f(1, 1, 1, 1);
    const float brillo = 0.3f * radio;
    Disco(x - brillo, y - brillo, brillo, 8);
}

void DibujarCirculoTranslucido(float x, float y, float radio, ColorVB color, float alfa) {
    // !(alfa > 0) also rejects NaN.
    if (!Listo() || !(alfa > 0)) return;
    Color(color, alfa);
    Disco(x, y, radio, 36);
}

void DibujarIcono(std::uint32_t tex, float x, float y, float tamano, float alfa) {
    if (tex == 0 || !(alfa > 0) || !Listo()) return;
    // Enables texturing and blending itself and switches only blending off afterwards, so
    // texturing is left on.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, alfa);
    Quad(tex, std::floor(x + 0.5f), std::floor(y + 0.5f), tamano, tamano, 0, 0, 1, 1);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
}

void DibujarCuadrilatero(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float r,
                         float g, float b, float a) {
    if (!Listo() || !(a > 0)) return;
    glColor4f(r, g, b, a);
    glBegin(GL_QUADS);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glVertex2f(x3, y3);
    glVertex2f(x4, y4);
    glEnd();
}

void IniciarLoteQuads() {
    if (!Listo()) return;
    // Between this and TerminarLoteQuads every four VerticeColor calls make one quad; no state
    // change may come between them.
    glBegin(GL_QUADS);
}

void VerticeColor(float x, float y, float r, float g, float b, float a) {
    if (!Listo()) return;
    glColor4f(r, g, b, a);
    glVertex2f(x, y);
}

void TerminarLoteQuads() {
    if (!Listo()) return;
    glEnd();
    glColor4f(1, 1, 1, 1);
}

// ---- text -----------------------------------------------------------------------------

int AltoFuentePx(std::int32_t tamano) {
    // Four thirds in 64 bits, truncated: 9 gives 12 and 10 gives 13.
    return static_cast<int>((4LL * tamano) / 3);
}

std::int32_t MedirTextoGL(const QString& texto, std::int32_t tamano, bool negrita) {
    // It answers 0 without a ready context, even though the measure itself needs no GL.
    if (texto.isEmpty() || !Listo()) return 0;
    return QFontMetrics(FuenteTexto(tamano, negrita)).horizontalAdvance(texto);
}

void DibujarTextoGL(const QString& texto, float x, float y, ColorVB color, std::int32_t tamano, bool negrita) {
    if (texto.isEmpty() || !Listo()) return;
    // Size, b or n for the weight, then the text: 10, bold, "Sol" gives "10b|Sol". Colour is left
    // out of the key because glColor applies it at draw time.
    const QString clave = QString::number(tamano) + (negrita ? u'b' : u'n') + u'|' + texto;
    const TexturaGL* t = gTextos.Buscar(clave);
    if (t == nullptr) {
        const TexturaGL nueva = CrearTexturaTexto(texto, tamano, negrita);
        if (nueva.nombre == 0) return;
        BorrarTexturas(gTextos.Insertar(clave, nueva));
        // Looked up again to point at the entry stored in the table rather than the local copy.
        t = gTextos.Buscar(clave);
    }
    glEnable(GL_TEXTURE_2D);
    Color(color);
    // Drawn at x, y without rounding, unlike tiles and icons, and texturing is switched off after
    // it.
    Quad(t->nombre, x, y, static_cast<float>(t->ancho), static_cast<float>(t->alto), 0, 0, 1, 1);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
}

}  // namespace modOpenGL
