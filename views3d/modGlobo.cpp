/*
 * Builds and draws the 3D globe from one module-wide scene record. PrepararEscenaGlobo turns a
 * Julian date and the view state into Earth-fixed directions of the Sun, Moon and planets, the
 * eclipse shadow, the markers and the layer switches, and stores them through the Establecer
 * functions. DibujarGloboGL then reads that record and the shared textures to draw the sunlit
 * Earth, the sky, the shadow, the markers and the Moon, and last the flat pixel layers. The GL
 * camera, CentroVistaGlobo and ProyectarPuntoGlobo all apply the turn about y before the tilt
 * about x, so screen positions agree with the drawing.
 */
#include "views3d/modGlobo.h"

#include "views3d/modGloboTexturas.h"
#include "views3d/modSombraEclipse.h"

#include "engine/modAstro.h"
#include "map/SuperficieMapa.h"
#include "map/modOpenGL.h"
#include "platform/EstadoVectorial.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace modGlobo {

namespace {

constexpr float PI_F = static_cast<float>(modAstro::PI);
constexpr float DOS_PI_F = static_cast<float>(modAstro::DOS_PI);
using modAstro::GRAD_A_RAD;

// The scene shared by the setters and the drawing. It keeps what was last prepared until
// ReiniciarEscena resets it to its default member values.
EscenaGlobo gEscena;

// A sphere of n bands and m segments around c: one quad strip per band from the south pole,
// each vertex with its normal, texture coordinates and the colour sombra(N) gives it.
template <class Sombra>
void Esfera(const Vector3f& c, float r, int n, int m, bool texturada, Sombra sombra) {
    // Bands run from latitude -90° to +90° and segments from longitude -180° to +180°. The last
    // segment repeats the first longitude so each strip closes.
    for (int i = 0; i < n; ++i) {
        const float phi0 = (static_cast<float>(i) / n - 0.5f) * PI_F;
        const float phi1 = (static_cast<float>(i + 1) / n - 0.5f) * PI_F;
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j <= m; ++j) {
            const float lam = static_cast<float>(j) * DOS_PI_F / m - PI_F;
            const float sl = std::sin(lam), cl = std::cos(lam);
            for (const float phi : {phi0, phi1}) {
                const float cp = std::cos(phi), sp = std::sin(phi);
                // Uses the same axes as DireccionGlobo (y up, longitude 0 toward +z), so texture,
                // lighting and markers agree.
                const Vector3f nrm{cp * sl, sp, cp * cl};
                // Called before the vertex so the colour it sets applies to this vertex. For the
                // Earth, the callback passes the normal to FactorIluminacion.
                sombra(nrm);
                // u runs from 0 to 1 west to east, starting at longitude -180°, and v is 0 at the
                // north pole.
                if (texturada) glTexCoord2f((lam + PI_F) / DOS_PI_F, 0.5f - phi / PI_F);
                glNormal3f(nrm.x, nrm.y, nrm.z);
                glVertex3f(c.x + r * nrm.x, c.y + r * nrm.y, c.z + r * nrm.z);
            }
        }
        glEnd();
    }
}

float Punto(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector3f Escalar(const Vector3f& v, float k) { return {v.x * k, v.y * k, v.z * k}; }

}  // namespace

// ---------------------------------------------------------------- state

bool EstadoGlobo::Capa(int i) const {
    // The order here must match EstablecerCapa and the layer index constants, so that index i
    // picks the same switch in both.
    const std::array<bool, NUM_CAPAS_GLOBO> capas{CapaSol, CapaLuna, CapaObservador, CapaObjetivo,
                                                  CapaViaLactea, CapaEstrellas, CapaInfoEstrellas,
                                                  CapaConstelaciones, CapaInfoConstel,
                                                  CapaNombresConstel, CapaPlanetas};
    // An index outside 0..NUM_CAPAS_GLOBO-1 reads as off rather than failing.
    return i >= 0 && i < NUM_CAPAS_GLOBO && capas[static_cast<size_t>(i)];
}

void EstadoGlobo::EstablecerCapa(int i, bool valor) {
    std::array<bool*, NUM_CAPAS_GLOBO> capas{&CapaSol, &CapaLuna, &CapaObservador, &CapaObjetivo,
                                             &CapaViaLactea, &CapaEstrellas, &CapaInfoEstrellas,
                                             &CapaConstelaciones, &CapaInfoConstel,
                                             &CapaNombresConstel, &CapaPlanetas};
    // Out-of-range indices are ignored.
    if (i >= 0 && i < NUM_CAPAS_GLOBO) *capas[static_cast<size_t>(i)] = valor;
}

void ReiniciarEstadoGlobo(EstadoGlobo& g) {
    g.CapaSol = g.CapaLuna = g.CapaObservador = g.CapaObjetivo = true;
    g.CapaViaLactea = false;
    g.CapaEstrellas = g.CapaInfoEstrellas = true;
    g.CapaConstelaciones = g.CapaInfoConstel = g.CapaNombresConstel = g.CapaPlanetas = false;
    g.UltimaEstrellaHover = -1;
    g.UltimaConstelHover = -1;
    // 2.5 is the camera's distance from the centre of a globe of radius 1.
    g.GloboDistancia = 2.5f;
}

const EscenaGlobo& Escena() { return gEscena; }

void ReiniciarEscena() { gEscena = EscenaGlobo{}; }

void EstablecerSolLuna3D(bool lunaVisible, float lunaX, float lunaY, float lunaZ, float solX, float solY,
                         float solZ, float distanciaLuna, float radioLuna) {
    gEscena.LunaVisible = lunaVisible;
    gEscena.DirLuna = {lunaX, lunaY, lunaZ};
    gEscena.DirSol = {solX, solY, solZ};
    gEscena.DistanciaLuna = distanciaLuna;
    gEscena.RadioLuna = radioLuna;
}

void EstablecerMarcadoresGlobo(bool solVisible, bool obsVisible, float obsX, float obsY, float obsZ,
                               bool tgtVisible, float tgtX, float tgtY, float tgtZ) {
    gEscena.SolVisible = solVisible;
    gEscena.ObservadorVisible = obsVisible;
    gEscena.PosObservador = {obsX, obsY, obsZ};
    gEscena.ObjetivoVisible = tgtVisible;
    gEscena.PosObjetivo = {tgtX, tgtY, tgtZ};
}

void EstablecerCapasGlobo(const std::array<bool, NUM_CAPAS_GLOBO>& capas, double anguloCielo) {
    gEscena.CapaGloboEscena = capas;
    gEscena.AnguloCielo = anguloCielo;
}

bool GloboTieneTextura() { return Texturas.TexturaTierra != 0; }

// ---------------------------------------------------------------- geometry

Vector3f DireccionGlobo(double latRad, double lonRad) {
    const double c = std::cos(latRad);
    return {static_cast<float>(c * std::sin(lonRad)), static_cast<float>(std::sin(latRad)),
            static_cast<float>(c * std::cos(lonRad))};
}

float FactorIluminacion(float nx, float ny, float nz) {
    const float d = Punto({nx, ny, nz}, gEscena.DirSol);
    // A linear ramp across a band around the terminator. A normal at right angles to the Sun (d =
    // 0) gets f = 0.5, halfway between NOCHE_MINIMA and full light; beyond the band it is clamped
    // to night or day.
    float f = (d + MEDIA_BANDA_TERMINADOR) / (2 * MEDIA_BANDA_TERMINADOR);
    f = std::clamp(f, 0.0f, 1.0f);
    return NOCHE_MINIMA + (1 - NOCHE_MINIMA) * f;
}

void CentroVistaGlobo(float inclinacion, float giro, double& latGrados, double& lonGrados) {
    // The point facing the camera: Ry(-giro) Rx(-inclinacion) (0, 0, 1).
    const double t = inclinacion * GRAD_A_RAD, s = giro * GRAD_A_RAD;
    // Example: no tilt and a turn of 90° give (-1, 0, 0), so latitude 0 and longitude -90°. A
    // positive turn brings western longitudes to the front.
    const double x = -std::cos(t) * std::sin(s), y = std::sin(t), z = std::cos(t) * std::cos(s);
    latGrados = std::asin(std::clamp(y, -1.0, 1.0)) / GRAD_A_RAD;
    // Looking straight at a pole leaves the longitude undefined, so 0 is returned.
    lonGrados = (x == 0 && z == 0) ? 0.0 : std::atan2(x, z) / GRAD_A_RAD;
}

bool ProyectarPuntoGlobo(const Vector3f& p, float inclinacion, float giro, std::int32_t ancho, std::int32_t alto,
                         float distancia, float& x, float& y) {
    const double t = inclinacion * GRAD_A_RAD, s = giro * GRAD_A_RAD;
    // Ry(giro), then Rx(inclinacion), then the camera distance.
    const double x1 = p.x * std::cos(s) + p.z * std::sin(s);
    const double z1 = -p.x * std::sin(s) + p.z * std::cos(s);
    const double y2 = p.y * std::cos(t) - z1 * std::sin(t);
    const double z2 = p.y * std::sin(t) + z1 * std::cos(t) - distancia;
    // A point at or behind the camera plane has no projection. Points on the far side of the globe
    // still project and are not hidden here.
    if (z2 >= 0) return false;
    // A zero height falls back to aspect 1 instead of dividing by zero.
    const double aspecto = alto > 0 ? static_cast<double>(ancho) / alto : 1.0;
    const double mitad = std::tan(CAMPO_VERTICAL / 2 * GRAD_A_RAD);
    const double nx = x1 / -z2 / (mitad * aspecto), ny = y2 / -z2 / mitad;
    x = static_cast<float>((nx + 1) / 2 * ancho);
    // Screen y grows downward. Example: the globe's centre, with no turn or tilt, lands at
    // (ancho/2, alto/2).
    y = static_cast<float>((1 - ny) / 2 * alto);
    return true;
}

void PrepararEscenaGlobo(double jd, const EstadoGlobo& g, bool tieneObs, double obsLat, double obsLon,
                         bool tieneTgt, double tgtLat, double tgtLon) {
    EstadoVectorial::Limpiar();  // pictures drawn earlier in the same handler may leave it dirty
    double raL = 0, decL = 0, distKm = 0;
    modAstro::PosicionLuna(jd, raL, decL, distKm);
    double raS = 0, decS = 0, distUA = 0, theta = 0;
    modAstro::PosicionSol(jd, raS, decS, distUA, theta);
    // Subtracting theta turns right ascension into an Earth-fixed longitude, while declination
    // serves as latitude. The Sun and Moon therefore sit over the places where they are overhead
    // at jd.
    const Vector3f luna = DireccionGlobo(decL, raL - theta);
    const Vector3f sol = DireccionGlobo(decS, raS - theta);
    EstablecerSolLuna3D(g.CapaLuna, luna.x, luna.y, luna.z, sol.x, sol.y, sol.z, DISTANCIA_LUNA, RADIO_LUNA);
    ActualizarSombraEclipseGlobo(jd, theta);
    // The observer and target arrive in degrees and are converted. The Sun and Moon angles are
    // passed on in radians as returned.
    const Vector3f obs = tieneObs ? DireccionGlobo(obsLat * GRAD_A_RAD, obsLon * GRAD_A_RAD) : Vector3f{};
    const Vector3f tgt = tieneTgt ? DireccionGlobo(tgtLat * GRAD_A_RAD, tgtLon * GRAD_A_RAD) : Vector3f{};
    // A marker is shown only when its layer is on and a position was given.
    EstablecerMarcadoresGlobo(g.CapaSol, g.CapaObservador && tieneObs, obs.x, obs.y, obs.z,
                              g.CapaObjetivo && tieneTgt, tgt.x, tgt.y, tgt.z);
    std::array<double, NUM_PLANETAS> ra{}, dec{};
    // Planets are numbered from 1 in modAstro::PosicionPlaneta, hence i + 1.
    for (int i = 0; i < NUM_PLANETAS; ++i)
        modAstro::PosicionPlaneta(jd, i + 1, ra[static_cast<std::size_t>(i)], dec[static_cast<std::size_t>(i)]);
    EstablecerPlanetas(ra.data(), dec.data(), NUM_PLANETAS);
    std::array<bool, NUM_CAPAS_GLOBO> capas{};
    for (int i = 0; i < NUM_CAPAS_GLOBO; ++i) capas[static_cast<size_t>(i)] = g.Capa(i);
    // The sky angle stored here is the same theta used to place the Sun and Moon.
    EstablecerCapasGlobo(capas, theta);
}

// ---------------------------------------------------------------- drawing

void DibujarGloboGL(float inclinacion, float giro, std::int32_t ancho, std::int32_t alto, float distancia) {
    auto& gl = modOpenGL::ContextoGL;
    const TexturasGlobo& tex = Texturas;
    // Without a GL context or the Earth texture nothing is drawn, not even the background.
    if (!modOpenGL::GLListo() || tex.TexturaTierra == 0) return;
    if (!modOpenGL::ActivarContextoGL()) {
        gl.UltimoErrorGL = QStringLiteral("wglMakeCurrent fallo en DibujarGloboGL");
        return;
    }
    // The viewport in device pixels; the surface then holds a frame of its own.
    const double escala = gl.Superficie->devicePixelRatioF();
    // ancho and alto are logical pixels, and the flat layers receive them as such; only the
    // viewport is scaled. For example, 800 x 600 at ratio 1.5 gives 1200 x 900.
    glViewport(0, 0, static_cast<GLsizei>(std::lround(ancho * escala)), static_cast<GLsizei>(std::lround(alto * escala)));
    gl.Superficie->MarcarFrame();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double aspecto = alto > 0 ? static_cast<double>(ancho) / alto : 1.0;
    const double t = PLANO_CERCANO * std::tan(78.53981633974475 / 180.0);  // half of 50 degrees
    glFrustum(-t * aspecto, t * aspecto, -t, t, PLANO_CERCANO, PLANO_LEJANO);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, 0, -distancia);
    glRotatef(inclinacion, 1, 0, 0);
    glRotatef(giro, 0, 1, 0);

    glEnable(GL_DEPTH_TEST);
    // Depth, blending and lighting are set explicitly each frame, so whatever earlier drawing in
    // the context left switched does not carry into the globe.
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    modOpenGL::LimpiarFrame3D(COLOR_CIELO_GLOBO[0], COLOR_CIELO_GLOBO[1], COLOR_CIELO_GLOBO[2]);
    const EscenaGlobo& e = gEscena;
    const auto capa = [&e](int i) { return e.CapaGloboEscena[static_cast<std::size_t>(i)]; };

    // Closed spheres: their far halves are never seen, so they are not filled.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the strips run east with the lower vertex first: clockwise from outside

    // The Earth.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex.TexturaTierra);
    // Modulate multiplies the texture by the vertex colour, so the grey from FactorIluminacion
    // darkens the night side.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    Esfera({}, 1.0f, 24, 48, true, [](const Vector3f& n) {
        const float k = FactorIluminacion(n.x, n.y, n.z);
        glColor4f(k, k, k, 1);
    });

    // The sky after the Earth and tested against its depth, so that no sky pixel is shaded behind
    // the disc (the textured Milky Way is opaque). The sky writes no depth.
    glDisable(GL_CULL_FACE);
    // Depth is tested but not written. Sky drawn after the Earth stays hidden behind it, and the
    // sky layers hide neither each other nor the later objects.
    glDepthMask(GL_FALSE);
    if (capa(CAPA_VIA_LACTEA)) DibujarViaLactea();
    if (capa(CAPA_CONSTELACIONES)) DibujarConstelaciones();
    if (capa(CAPA_ESTRELLAS)) DibujarEstrellas();
    glDepthMask(GL_TRUE);
    // Blending is switched off again, whatever the sky layers left, before the opaque objects.
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);

    if (Sombra().EclipseActivo) {
        glDisable(GL_CULL_FACE);  // the caps are seen from outside whichever way they wind
        DibujarSombraEclipse();
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
    }
    if (e.SolVisible) {
        // Without a Sun texture, the Sun falls back to a flat pale-yellow sphere of the same size
        // and distance.
        if (tex.TexturaSol != 0) {
            DibujarSolTexturado();
        } else {
            const Vector3f c = Escalar(e.DirSol, DISTANCIA_SOL);
            DibujarEsferaMarcador(c.x, c.y, c.z, RADIO_SOL, 1, 0.93f, 0.55f);
        }
    }
    if (e.ObservadorVisible) {
        // Markers are placed at ALTURA_MARCADOR along their unit direction.
        const Vector3f c = Escalar(e.PosObservador, ALTURA_MARCADOR);
        DibujarEsferaMarcador(c.x, c.y, c.z, RADIO_MARCADOR, 1, 0.32f, 0.12f);
    }
    if (e.ObjetivoVisible) {
        const Vector3f c = Escalar(e.PosObjetivo, ALTURA_MARCADOR);
        DibujarEsferaMarcador(c.x, c.y, c.z, RADIO_MARCADOR, 0.2f, 0.8f, 1);
    }
    // The Moon needs its texture; without one it is skipped rather than drawn plain.
    if (e.LunaVisible && tex.TexturaLuna != 0) DibujarLuna3D();

    glDisable(GL_CULL_FACE);  // the map's own drawing winds either way
    glColor4f(1, 1, 1, 1);

    // The flat layers over the scene, in pixels; afterwards the scene's camera and switches are
    // back, so that what is drawn after the frame lands in the globe's space.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_LINE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (capa(CAPA_INFO_CONSTEL) && capa(CAPA_NOMBRES_CONSTEL))
        DibujarNombresConstelaciones(ancho, alto, inclinacion, giro, distancia);
    if (capa(CAPA_PLANETAS)) DibujarPlanetas(ancho, alto, inclinacion, giro, distancia);
    DibujarControlesGlobo(ancho, alto);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    glColor4f(1, 1, 1, 1);
    glFlush();
    modOpenGL::PresentarFrameSiProcede();
}

void DibujarLuna3D() {
    const EscenaGlobo& e = gEscena;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, Texturas.TexturaLuna);
    const Vector3f sol = e.DirSol;
    Esfera(Escalar(e.DirLuna, e.DistanciaLuna), e.RadioLuna, 18, 36, true, [&sol](const Vector3f& n) {
        // The Moon has a hard terminator: the lit side follows the cosine to the Sun, and the
        // night side is held at 0.06 instead of the Earth's soft band.
        const float k = std::max(0.06f, Punto(n, sol));
        glColor4f(k, k, k, 1);
    });
    glColor4f(1, 1, 1, 1);
}

void DibujarSolTexturado() {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, Texturas.TexturaSol);
    glColor4f(1, 1, 1, 1);
    // With no shading, the Sun shows its texture at full brightness.
    Esfera(Escalar(gEscena.DirSol, DISTANCIA_SOL), RADIO_SOL, 18, 36, true, [](const Vector3f&) {});
}

void DibujarEsferaMarcador(float x, float y, float z, float radio, float r, float g, float b) {
    glDisable(GL_TEXTURE_2D);
    glColor4f(r, g, b, 1);
    Esfera({x, y, z}, radio, 10, 16, false, [](const Vector3f&) {});
    // Texturing and white are restored after the marker, so textured drawing that follows is
    // neither tinted nor left untextured.
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
}

}  // namespace modGlobo
