/*
 * Draws one frame of the tile map from an EntradaRepintado, or hands the frame to the globe
 * callback. RedibujarMapa draws the tiles, then DibujarSuperposiciones, then presents the frame.
 * DibujarSuperposiciones clears the vector state and draws the light-pollution layer before it
 * opens the vector layer. It then draws the overlays in a fixed order, later ones over earlier
 * ones, and closes the layer. The azimuth-line, notice and scale procedures are its steps and
 * share no state.
 */
#include "map/RepintadoMapa.h"

#include "map/modDescargas.h"
#include "map/modEclipse.h"
#include "map/modOpenGL.h"
#include "map/modTerminador.h"
#include "map/modTrayectorias.h"
#include "platform/EstadoVectorial.h"

#include <algorithm>

namespace RepintadoMapa {

using namespace GeometriaMapa;

namespace {

// The marker pixel on the copy of the world given by lonMapa, as whole pixels in floats.
Punto2D PixelDe(const VistaMapa& vista, double lat, double lon, double lonMapa) {
    std::int32_t x = 0, y = 0;
    PixelMarcador(vista, lon, lat, lonMapa, x, y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

// A distance whose opacity is not positive draws no glow.
void DibujarBrillo(Punto2D p, double distancia, ColorVB color) {
    const float alfa = OpacidadBrillo(distancia);
    if (alfa > 0) modOpenGL::DibujarCirculoTranslucido(p.x, p.y, RADIO_BRILLO, color, alfa);
}

}  // namespace

void RedibujarMapa(const EntradaRepintado& e) {
    if (e.cerrando) return;
    const VistaMapa& v = e.vista;
    // The globe needs zoom 1 or below, both callbacks set and the texture present.
    // Short-circuiting tests that the callback is non-empty before calling it. Otherwise zoom 1
    // falls through to the tiles.
    if (v.Zoom <= 1 && e.globoDisponible && e.globoDisponible() && e.dibujarGlobo) {
        // The globe callback presents its own frame, so the map's presentation below is skipped.
        e.dibujarGlobo();
        return;
    }

    modMap::DibujarMapaTiles(v);
    DibujarSuperposiciones(e);
    modOpenGL::PresentarFrameSiProcede();
}

void DibujarSuperposiciones(const EntradaRepintado& e) {
    EstadoVectorial::Limpiar();  // tiles, labels and pictures drawn before may leave it dirty
    const VistaMapa& v = e.vista;
    // Drawn before the vector layer is opened.
    if (e.opciones.capaLPActiva && e.dibujarCapaLP) e.dibujarCapaLP(v);
    modOpenGL::IniciarCapaVectorial();
    // Drawn on every frame, whatever the options.
    modEclipse::DibujarEclipse2026(v, e.jd);
    if (e.opciones.terminadorActivo) modTerminador::DibujarTerminador(v, e.jd, e.opciones.terminadorFases);

    // Both pixels are computed even without an observer or a target; each use below checks
    // tieneObs or tieneTgt.
    const Punto2D obs = PixelDe(v, e.obsLat, e.obsLon, e.obsLonMapa);
    const Punto2D tgt = PixelDe(v, e.tgtLat, e.tgtLon, e.tgtLonMapa);
    // The Milky Way and the day paths take integer pixels; the values are already whole from
    // PixelDe.
    const std::int32_t ox = static_cast<std::int32_t>(obs.x), oy = static_cast<std::int32_t>(obs.y);
    if (e.opciones.viaLactea && e.tieneObs) {
        modTrayectorias::DibujarViaLacteaMapa(e.jd, e.obsLat, e.obsLon, ox, oy, v.AnchoPx, v.AltoPx);
    }
    if (e.opciones.campoVision && e.dibujarCampoVision) e.dibujarCampoVision();
    // The line needs both ends, so it needs both the observer and the target.
    if (e.opciones.mostrarObjetivo && e.tieneTgt && e.tieneObs) {
        modOpenGL::DibujarLinea2D(obs.x, obs.y, tgt.x, tgt.y, COLOR_LINEA_OBJETIVO, ANCHO_LINEA_OBJETIVO);
    }
    if (e.tieneObs) {
        const auto& a = e.astro;
        // Each glow sits on the observer, with its opacity taken from how far the body's azimuth
        // is from its rise or set azimuth.
        DibujarBrillo(obs, DistanciaASalidaPuesta(a.SolAz, a.SolOrtoAz, a.SolOcasoAz), COLOR_BRILLO_SOL);
        DibujarBrillo(obs, DistanciaASalidaPuesta(a.LunaAz, a.LunaOrtoAz, a.LunaOcasoAz), COLOR_BRILLO_LUNA);
        // One length is shared by all six lines, so they end together.
        const std::int32_t L = LongitudLineaAzimut(v.AnchoPx, v.AltoPx);
        DibujarLineaAstro(obs, a.SolAz, a.SolAlt, COLOR_SOL, L);
        DibujarLineaAstro(obs, a.LunaAz, a.LunaAlt, COLOR_LUNA, L);
        DibujarLineaAzimut(obs, a.SolOrtoAz, COLOR_ORTO_SOL, ANCHO_SALIDA_PUESTA, L);
        DibujarLineaAzimut(obs, a.SolOcasoAz, COLOR_OCASO_SOL, ANCHO_SALIDA_PUESTA, L);
        DibujarLineaAzimut(obs, a.LunaOrtoAz, COLOR_ORTO_LUNA, ANCHO_SALIDA_PUESTA, L);
        DibujarLineaAzimut(obs, a.LunaOcasoAz, COLOR_OCASO_LUNA, ANCHO_SALIDA_PUESTA, L);
    }
    if (e.opciones.trayectorias && e.tieneObs) modTrayectorias::DibujarTrayectoriasMapa(ox, oy);
    // The markers come after the lines and paths, so they cover them.
    if (e.tieneObs) modOpenGL::DibujarMarcadorMapa(obs.x, obs.y, RADIO_MARCADOR, COLOR_OBSERVADOR, COLOR_BORDE_MARCADOR);
    // The target marker needs the switch and a target, not an observer.
    if (e.opciones.mostrarObjetivo && e.tieneTgt) {
        modOpenGL::DibujarMarcadorMapa(tgt.x, tgt.y, RADIO_MARCADOR, COLOR_OBJETIVO, COLOR_BORDE_MARCADOR);
    }
    if (modDescargas::HayDescargasPendientes()) DibujarAvisoDescarga(v.AnchoPx, v.AltoPx);
    DibujarEscala(v, v.AltoPx);
    // This closes the vector layer, leaving the presentation to the caller.
    modOpenGL::TerminarCapaVectorial();
}

void DibujarLineaAzimut(Punto2D observador, double az, ColorVB color, float ancho, std::int32_t L) {
    // A negative azimuth means there is no direction, so nothing is drawn.
    if (az < 0) return;
    const Punto2D fin = ExtremoAzimut(observador.x, observador.y, az, L);
    modOpenGL::DibujarLinea2D(observador.x, observador.y, fin.x, fin.y, color, ancho);
}

void DibujarLineaAstro(Punto2D observador, double az, double alt, ColorVB color, std::int32_t L) {
    if (az < 0) return;
    DibujarLineaAzimut(observador, az, color, AnchoLineaAstro(alt), L);
    // A negative length makes ExtremoAzimut return the point on the opposite side of the observer.
    if (TieneLineaOpuesta(alt)) {
        const Punto2D atras = ExtremoAzimut(observador.x, observador.y, az, -static_cast<double>(L));
        modOpenGL::DibujarLinea2D(observador.x, observador.y, atras.x, atras.y, color, ANCHO_LINEA_OPUESTA);
    }
}

void DibujarAvisoDescarga(std::int32_t anchoPx, std::int32_t altoPx) {
    const TextosAviso t = TextosAvisoDescarga(modDescargas::NumDescargasEnCurso());
    const std::int32_t wT = modOpenGL::MedirTextoGL(t.titulo, TAMANO_TITULO_AVISO, true);
    const std::int32_t wS = modOpenGL::MedirTextoGL(t.subtitulo, TAMANO_SUBTITULO_AVISO, false);
    // The box width comes from both text widths; its height is always ALTO_AVISO.
    const CajaAviso c = GeometriaAviso(anchoPx, altoPx, wT, wS);
    const float x2 = c.x + c.ancho, y2 = c.y + ALTO_AVISO;
    modOpenGL::DibujarCuadrilatero(c.x, c.y, x2, c.y, x2, y2, c.x, y2, 0.04f, 0.055f, 0.085f, 0.82f);
    modOpenGL::DibujarLinea2D(c.x, c.y, x2, c.y, COLOR_FILETE_AVISO, 1);
    modOpenGL::DibujarLinea2D(c.x, y2, x2, y2, COLOR_FILETE_AVISO, 1);
    // Centred horizontally: with a box 200 px wide and a title 120 px wide, the title starts 40 px
    // in.
    modOpenGL::DibujarTextoGL(t.titulo, c.x + (c.ancho - wT) / 2, c.y + 10, COLOR_TITULO_AVISO, TAMANO_TITULO_AVISO,
                              true);
    modOpenGL::DibujarTextoGL(t.subtitulo, c.x + (c.ancho - wS) / 2, c.y + 31, COLOR_SUBTITULO_AVISO,
                              TAMANO_SUBTITULO_AVISO, false);
}

void DibujarEscala(const VistaMapa& vista, std::int32_t alto) {
    // No bar when GL is not ready or the picture is shorter than ALTO_MINIMO_ESCALA.
    if (!modOpenGL::GLListo() || alto < ALTO_MINIMO_ESCALA) return;
    const auto escala = CalcularEscala(vista.CentroLat, vista.Zoom);
    // An empty result from CalcularEscala draws nothing.
    if (!escala) return;
    const std::int32_t wM = modOpenGL::MedirTextoGL(escala->metrica, TAMANO_TEXTO_ESCALA, false);
    const std::int32_t wI = modOpenGL::MedirTextoGL(escala->imperial, TAMANO_TEXTO_ESCALA, false);
    const CajaEscala c = GeometriaEscala(escala->barraPx, wM, wI);
    const float h = static_cast<float>(alto);
    const float b = static_cast<float>(escala->barraPx);
    // For a picture with h = 600: the background spans 556..596, the bar 584..592 from x = 12 to
    // 12 + b, and the end ticks 581..595, each 2 px wide.
    modOpenGL::RellenarRect2D(c.izquierda, h - 44, c.derecha, h - 4, COLOR_FONDO_ESCALA);
    modOpenGL::RellenarRect2D(12, h - 16, 12 + b, h - 8, COLOR_BARRA_ESCALA);
    modOpenGL::RellenarRect2D(12, h - 19, 14, h - 5, COLOR_MARCAS_ESCALA);
    modOpenGL::RellenarRect2D(b + 10, h - 19, b + 12, h - 5, COLOR_MARCAS_ESCALA);
    // The metric text is drawn above the imperial one.
    modOpenGL::DibujarTextoGL(escala->metrica, c.xMetrica, h - 42, COLOR_TEXTO_METRICO, TAMANO_TEXTO_ESCALA, false);
    modOpenGL::DibujarTextoGL(escala->imperial, c.xImperial, h - 29, COLOR_TEXTO_IMPERIAL, TAMANO_TEXTO_ESCALA,
                              false);
}

}  // namespace RepintadoMapa
