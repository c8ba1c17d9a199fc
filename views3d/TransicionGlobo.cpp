/*
 * Decides whether a zoom change crosses between the globe (zoom 1 or less) and the tile map,
 * carries the viewed place across, and plays one of two effects over the map surface. The
 * cross-fade captures the current framebuffer into a texture, then for k from 16 down to 0
 * repaints the new view, lays the capture over it at opacity k/16, presents, pauses and runs the
 * message loop. The black frame instead repaints and covers everything outside a centre rectangle
 * that grows with k from 0 to 16. Both loops leave early once the window reports that it is
 * closing.
 */
#include "views3d/TransicionGlobo.h"

#include "map/GeometriaMapa.h"
#include "map/SuperficieMapa.h"
#include "map/modOpenGL.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

namespace modGlobo {

namespace {

// Zoom 0 or a negative zoom also counts as the globe.
bool EsGlobo(int zoom) { return zoom <= 1; }

// Pixel projection over the whole surface, y downwards, without depth.
void ProyeccionPixeles(float ancho, float alto) {
    // Depth test off so the flat quad or boxes cover the 3D picture whatever its depth; glOrtho
    // with top 0 and bottom alto makes y grow downwards in pixels.
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, ancho, alto, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Fundido(std::int32_t ancho, std::int32_t alto, const AccionesTransicion& a) {
    // The capture reads the current framebuffer, so the context must be current first.
    if (!modOpenGL::ActivarContextoGL()) return;
    const std::uint32_t textura = CapturarPantallaATextura(ancho, alto);
    // No capture (no context, empty size, driver refusal): no effect, and SinSwap is never
    // touched.
    if (textura == 0) return;
    modOpenGL::EstablecerSinSwap(true);
    // 17 frames: at k 16 the old picture covers the new view fully, and at k 0 the new view shows
    // alone; 17 pauses of 25 ms add about 425 ms.
    for (int k = PASOS_TRANSICION; k >= 0; --k) {
        if (a.redibujar) a.redibujar();
        // At k 0 the capture would have opacity 0, so it is not drawn.
        if (k > 0 && modOpenGL::ActivarContextoGL())
            DibujarTexturaPantalla(textura, static_cast<float>(ancho), static_cast<float>(alto), AlfaFundido(k));
        modOpenGL::PresentarFrame();
        if (a.dormir) a.dormir(PAUSA_FUNDIDO_MS);
        if (a.procesarEventos) a.procesarEventos();
        if (a.cerrando && a.cerrando()) break;
    }
    // Also reached after a break, so a closing window still gets SinSwap off and the capture
    // deleted.
    modOpenGL::EstablecerSinSwap(false);
    LiberarTextura(textura);
}

void MarcoNegro(std::int32_t ancho, std::int32_t alto, const AccionesTransicion& a) {
    // Example on 800 x 600: at k 0 two boxes cover all; at k 8 the opening is 400 x 300 from
    // (200,150); at k 16 there are no boxes and nothing is drawn.
    for (int k = 0; k <= PASOS_TRANSICION; ++k) {
        if (a.redibujar) a.redibujar();
        DibujarRectangulosNegros(RectangulosMarcoNegro(k, ancho, alto), ancho, alto);
        modOpenGL::PresentarFrame();
        if (a.procesarEventos) a.procesarEventos();
        if (a.cerrando && a.cerrando()) break;
    }
}

}  // namespace

// ---------------------------------------------------------------- plain functions

bool CruzaGloboMapa(int zoomAnterior, int zoom) { return EsGlobo(zoom) != EsGlobo(zoomAnterior); }

// Example, map to globe with an observer at latitude 40, longitude -3: tilt 40, spin 3.
void SincronizarVistaGloboMapa(int zoomAnterior, VistaMapa& vista, EstadoGlobo& g, bool tieneObs, double obsLat,
                               double obsLon) {
    if (!CruzaGloboMapa(zoomAnterior, vista.Zoom)) return;
    if (EsGlobo(vista.Zoom)) {
        const double lat = tieneObs ? obsLat : vista.CentroLat;
        const double lon = tieneObs ? obsLon : vista.CentroLon;
        g.GloboInclinacion = static_cast<float>(lat);
        g.GloboGiro = -static_cast<float>(lon);
        return;
    }
    if (tieneObs) {
        vista.CentroLat = obsLat;
        vista.CentroLon = obsLon;
        return;
    }
    // The point at the centre of the globe's picture, also with the globe turned over a pole.
    double lat = 0, lon = 0;
    CentroVistaGlobo(g.GloboInclinacion, g.GloboGiro, lat, lon);
    // A globe turned over a pole yields latitude 90, which lands at 85.05.
    vista.CentroLat = std::clamp(lat, -LATITUD_MAXIMA_MAPA, LATITUD_MAXIMA_MAPA);
    vista.CentroLon = GeometriaMapa::NormalizarLongitud(lon);
}

// Frame 16 gives 1.0, frame 8 gives 0.5, frame 0 gives 0.
float AlfaFundido(int k) { return static_cast<float>(k) / PASOS_TRANSICION; }

std::vector<QRect> RectangulosMarcoNegro(int k, std::int32_t ancho, std::int32_t alto) {
    const std::int32_t cx = ancho / 2, cy = alto / 2;
    // The 64-bit product keeps k times a very large width from overflowing 32 bits.
    const std::int32_t rw = static_cast<std::int32_t>((static_cast<std::int64_t>(k) * ancho) / PASOS_TRANSICION);
    const std::int32_t rh = static_cast<std::int32_t>((static_cast<std::int64_t>(k) * alto) / PASOS_TRANSICION);
    const std::int32_t izquierda = cx - rw / 2, derecha = cx + rw / 2;
    const std::int32_t arriba = cy - rh / 2, abajo = cy + rh / 2;
    std::vector<QRect> cajas;
    auto caja = [&cajas](std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
        // Empty or inverted boxes are dropped, such as the side boxes at k 0, whose top equals
        // their bottom.
        if (x2 > x1 && y2 > y1) cajas.emplace_back(x1, y1, x2 - x1, y2 - y1);
    };
    if (arriba > 0) caja(0, 0, ancho, arriba);
    if (abajo < alto) caja(0, abajo, ancho, alto);
    if (izquierda > 0) caja(0, arriba, izquierda, abajo);
    if (derecha < ancho) caja(derecha, arriba, ancho, abajo);
    return cajas;
}

// ---------------------------------------------------------------- map surface

std::uint32_t CapturarPantallaATextura(std::int32_t ancho, std::int32_t alto) {
    if (!modOpenGL::GLListo() || ancho <= 0 || alto <= 0) return 0;
    // Logical size scaled to framebuffer pixels: 800 x 600 at ratio 1.5 reads 1200 x 900.
    const double escala = modOpenGL::ContextoGL.Superficie ? modOpenGL::ContextoGL.Superficie->devicePixelRatioF() : 1.0;
    const GLsizei w = static_cast<GLsizei>(ancho * escala + 0.5), h = static_cast<GLsizei>(alto * escala + 0.5);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    // Rows packed tightly, so the read fits the w x h x 4 buffer exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    return modOpenGL::SubirTexturaRGBA(bytes.data(), w, h);
}

void DibujarTexturaPantalla(std::uint32_t textura, float ancho, float alto, float alfa) {
    if (!modOpenGL::GLListo() || textura == 0) return;
    ProyeccionPixeles(ancho, alto);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindTexture(GL_TEXTURE_2D, textura);
    glColor4f(1, 1, 1, alfa);
    glBegin(GL_QUADS);
    // Captured rows run bottom up, so the top screen edge takes texture row 1.
    glTexCoord2f(0, 1);
    glVertex2f(0, 0);
    glTexCoord2f(1, 1);
    glVertex2f(ancho, 0);
    glTexCoord2f(1, 0);
    glVertex2f(ancho, alto);
    glTexCoord2f(0, 0);
    glVertex2f(0, alto);
    glEnd();
    // White colour and depth test restored for the next frame's own drawing.
    glColor4f(1, 1, 1, 1);
    glEnable(GL_DEPTH_TEST);
}

void LiberarTextura(std::uint32_t textura) {
    if (textura == 0 || !modOpenGL::ActivarContextoGL()) return;
    const GLuint nombre = textura;
    glDeleteTextures(1, &nombre);
}

void DibujarRectangulosNegros(const std::vector<QRect>& cajas, std::int32_t ancho, std::int32_t alto) {
    if (cajas.empty() || !modOpenGL::ActivarContextoGL()) return;
    ProyeccionPixeles(static_cast<float>(ancho), static_cast<float>(alto));
    // Texture and blending off so the boxes fill plain, not textured or see-through.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    for (const QRect& c : cajas)
        modOpenGL::RellenarRect2D(static_cast<float>(c.left()), static_cast<float>(c.top()),
                                  static_cast<float>(c.left() + c.width()), static_cast<float>(c.top() + c.height()),
                                  0);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
}

void AnimarTransicion(int zoomAnterior, int zoom, std::int32_t transicion, std::int32_t ancho, std::int32_t alto,
                      const AccionesTransicion& a) {
    if (!CruzaGloboMapa(zoomAnterior, zoom)) return;
    if (ancho <= 0 || alto <= 0) return;
    // Any other value, such as TRANSICION_NINGUNA, plays nothing.
    if (transicion == TRANSICION_FUNDIDO) Fundido(ancho, alto, a);
    if (transicion == TRANSICION_MARCO_NEGRO) MarcoNegro(ancho, alto, a);
}

}  // namespace modGlobo
