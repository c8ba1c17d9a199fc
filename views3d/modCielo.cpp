/*
 * Keeps the globe's sky in one file-wide state: the star and constellation catalogues loaded once,
 * the hover picks, the planet directions, the layer panel's boxes and the Milky Way grids built on
 * first use. Drawing runs in two kinds of pass. The 3D passes (stars, constellation lines, Milky
 * Way) turn sky vectors by the scene's sidereal angle around y and send immediate-mode vertices.
 * The 2D passes (names, planets, panel, hover labels) switch to a pixel projection and place their
 * marks with ProyeccionCielo, which repeats that turn, the camera's yaw and tilt and a perspective
 * divide in software. Picking uses the same projection, and the panel boxes hit-tested by
 * IndiceControlGloboEn are the ones the last panel draw computed.
 */
#include "views3d/modCielo.h"

#include "engine/modAstro.h"
#include "map/modOpenGL.h"
#include "platform/Color.h"
#include "services/modI18n.h"
#include "views3d/modGlobo.h"
#include "views3d/modGloboTexturas.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace modGlobo {

namespace {

using modAstro::GRAD_A_RAD;

struct EstadoCielo {
    // These flags let the Inicializar functions skip rereading; ReiniciarCielo clears them, so the
    // next call reads the files again.
    bool EstrellasCargadas = false;
    bool ConstelacionesCargadas = false;
    CatalogoEstrellas estrellas;
    CatalogoConstelaciones constelaciones;
    HoverCielo hover;
    std::int32_t numPlanetas = 0;
    std::array<float, NUM_PLANETAS> PlanetaX{}, PlanetaY{}, PlanetaZ{};
    CasillasCapas casillas{};
    // Milky Way grids, built on first use.
    bool BandaLista = false;
    // 73 columns at every 5 degrees of galactic longitude, 0 and 360 both present so the strip
    // closes; 3 rows at galactic latitude -14, 0 and +14.
    float BandaX[73][3]{}, BandaY[73][3]{}, BandaZ[73][3]{};
    float BandaBrillo[73]{};
    bool MallaLista = false;
    // Galactic latitude from +90 to -90 in 32 steps down the rows and longitude in 64 steps
    // across, with a repeated seam column.
    float MallaX[33][65]{}, MallaY[33][65]{}, MallaZ[33][65]{};
} gCielo;

// Reads the scene's layer flags; callers pass the CAPA_ constants.
bool Capa(int i) { return Escena().CapaGloboEscena[static_cast<std::size_t>(i)]; }

// The scene's turn of the sky: c, s of the sidereal angle as floats.
struct GiroCielo {
    float c, s;
    explicit GiroCielo(double angulo)
        : c(static_cast<float>(std::cos(angulo))), s(static_cast<float>(std::sin(angulo))) {}
    void Vertice(float x, float y, float z, float radio) const {
        // Rotation about y by the sidereal angle, the same first step ProyeccionCielo applies, so
        // the 3D lines and the 2D labels agree.
        glVertex3f(radio * (c * x - s * z), radio * y, radio * (s * x + c * z));
    }
};

// A sky point visible from the camera: in front of it and not behind the Earth.
bool Visible(const PuntoCielo& p, float distancia) {
    // x1, y2, z3 are camera-space coordinates, as PuntoOcultoPorTierra expects.
    return p.delante && !PuntoOcultoPorTierra(p.x1, p.y2, p.z3, distancia);
}

// The 2D pixel state for the passes after the 3D scene: y downwards, one unit a pixel.
void Proyeccion2D(std::int32_t ancho, std::int32_t alto) {
    // Depth test off so overlays draw over the scene; swapping bottom and top in glOrtho puts y
    // downwards; blending on for text alpha.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, ancho, alto, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

bool CargaCorrecta(LecturaCatalogo r, const char* prefijo, const QString& ruta) {
    // Only a defective file sets the GL error text; a missing file or a count out of range returns
    // false quietly.
    if (r == LecturaCatalogo::Defectuoso)
        modOpenGL::ContextoGL.UltimoErrorGL = QString::fromLatin1(prefijo) + ruta;
    return r == LecturaCatalogo::Correcta;
}

QString EtiquetaCapa(int i) {
    switch (i) {
    case 0: return modI18n::T(QStringLiteral("globo.chk.sol"));
    case 1: return modI18n::T(QStringLiteral("globo.chk.luna"));
    case 2: return modI18n::T(QStringLiteral("globo.chk.observador"));
    case 3: return modI18n::T(QStringLiteral("globo.chk.objetivo"));
    case 4: return modI18n::T(QStringLiteral("globo.chk.vialactea"));
    case 5: return modI18n::T(QStringLiteral("globo.chk.estrellas"));
    case 6: return modI18n::T(QStringLiteral("globo.chk.info_estrellas"));
    case 7: return modI18n::T(QStringLiteral("globo.chk.constelaciones"));
    case 8: return modI18n::T(QStringLiteral("globo.chk.info_constel"));
    case 10: return modI18n::T(QStringLiteral("globo.chk.planetas"));
    default: return {};  // the names box has no label
    }
}

// Any index from 4 up gives Saturn's name.
QString NombrePlaneta(int i) {
    switch (i) {
    case 0: return modI18n::T(QStringLiteral("globo.planeta.mercurio"));
    case 1: return modI18n::T(QStringLiteral("globo.planeta.venus"));
    case 2: return modI18n::T(QStringLiteral("globo.planeta.marte"));
    case 3: return modI18n::T(QStringLiteral("globo.planeta.jupiter"));
    default: return modI18n::T(QStringLiteral("globo.planeta.saturno"));
    }
}

// In planet index order, the same order as NombrePlaneta.
constexpr ColorVB COLOR_PLANETA[NUM_PLANETAS] = {ColorRGB(190, 175, 150), ColorRGB(255, 248, 215),
                                                 ColorRGB(255, 115, 80), ColorRGB(255, 220, 165),
                                                 ColorRGB(240, 220, 160)};
// One colour per panel box, indexed like the layers.
constexpr ColorVB COLOR_CASILLA[11] = {
    ColorRGB(255, 225, 120), ColorRGB(225, 225, 235), ColorRGB(255, 140, 55),  ColorRGB(70, 165, 255),
    ColorRGB(150, 175, 235), ColorRGB(225, 225, 255), ColorRGB(255, 240, 170), ColorRGB(110, 145, 190),
    ColorRGB(195, 235, 165), ColorRGB(150, 175, 220), ColorRGB(255, 200, 120)};
constexpr ColorVB COLOR_TEXTO_ESTRELLA = ColorRGB(255, 240, 170);
constexpr ColorVB COLOR_TEXTO_CONSTEL = ColorRGB(195, 235, 165);

}  // namespace

// ---------------------------------------------------------------- sky projection

ProyeccionCielo::ProyeccionCielo(float radio, double anguloCielo, float inclinacion, float giro, float distancia,
                                 std::int32_t ancho, std::int32_t alto)
    : radio_(radio),
      cCielo_(static_cast<float>(std::cos(anguloCielo))),
      sCielo_(static_cast<float>(std::sin(anguloCielo))),
      distancia_(distancia),
      focal_(1.0f / static_cast<float>(std::tan(0.43633231299858194))),  // half of 50 degrees
      aspecto_(alto > 0 ? static_cast<float>(ancho) / static_cast<float>(alto) : 1.0f),
      ancho_(static_cast<float>(ancho)),
      alto_(static_cast<float>(alto)) {
    // Yaw (giro) and tilt (inclinacion) arrive in degrees; their sines and cosines are kept so
    // each projected point costs only multiplications.
    const float sg = static_cast<float>(giro * GRAD_A_RAD), ti = static_cast<float>(inclinacion * GRAD_A_RAD);
    cGiro_ = std::cos(sg);
    sGiro_ = std::sin(sg);
    cInclinacion_ = std::cos(ti);
    sInclinacion_ = std::sin(ti);
}

// Steps: the sky turn scaled by the radius, yaw about y, tilt about x, then a shift back by
// distancia so the camera looks down -z; x is divided by the aspect, both axes by -z3, and the
// result mapped to pixels with y flipped. Example: a point with x1 = y2 = 0 lands at (ancho / 2,
// alto / 2).
PuntoCielo ProyeccionCielo::operator()(float x, float y, float z) const {
    const float px = radio_ * (cCielo_ * x - sCielo_ * z), py = radio_ * y, pz = radio_ * (sCielo_ * x + cCielo_ * z);
    PuntoCielo p;
    p.x1 = px * cGiro_ + pz * sGiro_;
    const float z1 = -px * sGiro_ + pz * cGiro_;
    p.y2 = py * cInclinacion_ - z1 * sInclinacion_;
    const float z2 = py * sInclinacion_ + z1 * cInclinacion_;
    p.z3 = z2 - distancia_;
    // sx and sy are filled even for points behind the camera, so callers test delante before using
    // them.
    p.delante = p.z3 < DELANTE_CAMARA;
    p.sx = ((p.x1 * focal_ / aspecto_) / -p.z3 + 1) * 0.5f * ancho_;
    p.sy = (1 - focal_ * p.y2 / -p.z3) * 0.5f * alto_;
    return p;
}

PuntoCielo ProyectarCielo(float x, float y, float z, float radio, double anguloCielo, float inclinacion, float giro,
                          float distancia, std::int32_t ancho, std::int32_t alto) {
    // Builds a projection for each call; the loops below build one and reuse it.
    return ProyeccionCielo(radio, anguloCielo, inclinacion, giro, distancia, ancho, alto)(x, y, z);
}

// Casts a ray from the camera at the origin toward the point and tests a sphere of radius 1
// centred at (0, 0, -distancia): tc is the centre's distance along the ray, d2 its squared
// distance from the ray, t0 the first hit. Example: distancia 3, point (0, 0, -10): L = 10, tc =
// 3, d2 = 0, t0 = 2, hidden; point (0, 0, -1.5): t0 = 2 > L, not hidden.
bool PuntoOcultoPorTierra(float x, float y, float z, float distancia) {
    const float L = std::sqrt(x * x + y * y + z * z);
    if (L < 0.0001f) return false;
    const float tc = -(z / L) * distancia;
    // A centre level with or behind the camera along the ray cannot be hit ahead of it.
    if (tc <= 0) return false;
    const float d2 = distancia * distancia - tc * tc;
    if (d2 > 1) return false;
    const float t0 = tc - std::sqrt(std::max(0.0f, 1 - d2));
    return t0 > 0 && t0 < L;
}

// Projects P onto AB and clamps t to 0..1, so past an end the distance is to that end; a segment
// shorter than 0.01 measures to A. Example: A (0, 0), B (10, 0), P (15, 3): t = 1, result 25 + 9 =
// 34.
float DistanciaPuntoSegmento2(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    float t = 0;
    if (l2 >= 0.0001f) t = std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0f, 1.0f);
    const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return ex * ex + ey * ey;
}

// ---------------------------------------------------------------- catalogues and hover

bool InicializarEstrellas(const QString& ruta) {
    // The hover is cleared even when the catalogue is already loaded.
    gCielo.hover.EstrellaHover = -1;
    if (gCielo.EstrellasCargadas) return true;
    CatalogoEstrellas c;
    // On failure the loaded catalogue and flag stay as they were, so a later call tries the file
    // again.
    if (!CargaCorrecta(LeerFicheroEstrellas(ruta, c), "InicializarEstrellas fallo: ", ruta)) return false;
    gCielo.estrellas = std::move(c);
    gCielo.EstrellasCargadas = true;
    return true;
}

bool InicializarConstelaciones(const QString& ruta) {
    gCielo.hover.ConstelHover = -1;
    if (gCielo.ConstelacionesCargadas) return true;
    CatalogoConstelaciones c;
    if (!CargaCorrecta(LeerFicheroConstelaciones(ruta, c), "InicializarConstelaciones fallo: ", ruta)) return false;
    gCielo.constelaciones = std::move(c);
    gCielo.ConstelacionesCargadas = true;
    return true;
}

// The Milky Way grids are kept: they do not depend on the files.
void ReiniciarCielo() {
    gCielo.estrellas = {};
    gCielo.constelaciones = {};
    gCielo.EstrellasCargadas = gCielo.ConstelacionesCargadas = false;
    gCielo.hover = {};
    gCielo.numPlanetas = 0;
    gCielo.PlanetaX = gCielo.PlanetaY = gCielo.PlanetaZ = {};
    gCielo.casillas = {};
}

const CatalogoEstrellas& Estrellas() { return gCielo.estrellas; }
const CatalogoConstelaciones& Constelaciones() { return gCielo.constelaciones; }
const HoverCielo& Hover() { return gCielo.hover; }

// Only the indices go; the stored hover positions stay.
void OlvidarHover() {
    gCielo.hover.EstrellaHover = -1;
    gCielo.hover.ConstelHover = -1;
}

// Checks every star: the nearest projected one inside RADIO_PICADO_ESTRELLA2 (squared pixels)
// wins, and the strict comparison keeps the earlier star on a tie; the Earth test runs only for a
// star that would win.
Picado PicarEstrella(const CatalogoEstrellas& c, double anguloCielo, float x, float y, std::int32_t ancho,
                     std::int32_t alto, float inclinacion, float giro, float distancia) {
    Picado r;
    // An empty catalogue or a zero-sized view returns the default Picado.
    if (c.Num() < 1 || ancho < 1 || alto < 1) return r;
    float mejor = RADIO_PICADO_ESTRELLA2;
    const ProyeccionCielo proyectar(RADIO_CIELO, anguloCielo, inclinacion, giro, distancia, ancho, alto);
    for (std::int32_t i = 0; i < c.Num(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        const PuntoCielo p = proyectar(c.EstrellaX[k], c.EstrellaY[k], c.EstrellaZ[k]);
        if (!p.delante) continue;
        const float d2 = (p.sx - x) * (p.sx - x) + (p.sy - y) * (p.sy - y);
        if (d2 < mejor && !PuntoOcultoPorTierra(p.x1, p.y2, p.z3, distancia)) {
            r = {i, p.sx, p.sy};
            mejor = d2;
        }
    }
    return r;
}

// A segment counts only when both ends are visible. The result carries the constellation index and
// the mouse position, not a projected point, so its label sits by the pointer.
Picado PicarConstelacion(const CatalogoConstelaciones& c, double anguloCielo, float x, float y, std::int32_t ancho,
                         std::int32_t alto, float inclinacion, float giro, float distancia) {
    Picado r;
    if (c.NumSegmentos() < 1 || ancho < 1 || alto < 1) return r;
    float mejor = RADIO_PICADO_LINEA2;
    std::int32_t hallado = -1;
    const ProyeccionCielo proyectar(RADIO_CIELO, anguloCielo, inclinacion, giro, distancia, ancho, alto);
    for (std::int32_t i = 0; i < c.NumSegmentos(); ++i) {
        const auto k = static_cast<std::size_t>(i);
        const PuntoCielo a = proyectar(c.SegX1[k], c.SegY1[k], c.SegZ1[k]);
        const PuntoCielo b = proyectar(c.SegX2[k], c.SegY2[k], c.SegZ2[k]);
        if (!Visible(a, distancia) || !Visible(b, distancia)) continue;
        const float d2 = DistanciaPuntoSegmento2(x, y, a.sx, a.sy, b.sx, b.sy);
        if (d2 < mejor) {
            mejor = d2;
            hallado = i;
        }
    }
    if (hallado >= 0) r = {c.SegConstel[static_cast<std::size_t>(hallado)], x, y};
    return r;
}

std::int32_t BuscarEstrellaEn(float x, float y, std::int32_t ancho, std::int32_t alto, float inclinacion, float giro,
                              float distancia) {
    HoverCielo& h = gCielo.hover;
    // The index is stored even on a miss, which clears the hover; the position changes only on a
    // hit.
    const Picado p =
        PicarEstrella(gCielo.estrellas, Escena().AnguloCielo, x, y, ancho, alto, inclinacion, giro, distancia);
    if (p.indice >= 0) {
        h.EstrellaHoverX = p.x;
        h.EstrellaHoverY = p.y;
    }
    h.EstrellaHover = p.indice;
    return p.indice;
}

std::int32_t BuscarConstelacionEn(float x, float y, std::int32_t ancho, std::int32_t alto, float inclinacion,
                                  float giro, float distancia) {
    HoverCielo& h = gCielo.hover;
    const Picado p = PicarConstelacion(gCielo.constelaciones, Escena().AnguloCielo, x, y, ancho, alto, inclinacion,
                                       giro, distancia);
    if (p.indice >= 0) {
        h.ConstelHoverX = p.x;
        h.ConstelHoverY = p.y;
    }
    h.ConstelHover = p.indice;
    return p.indice;
}

// ---------------------------------------------------------------- planets

void EstablecerPlanetas(const double* raGrados, const double* decGrados, std::int32_t cuenta) {
    // The count is clamped to 0..NUM_PLANETAS, and only that many entries are read from the
    // arrays.
    gCielo.numPlanetas = std::clamp(cuenta, 0, NUM_PLANETAS);
    for (int i = 0; i < gCielo.numPlanetas; ++i) {
        const auto k = static_cast<std::size_t>(i);
        VectorCielo(raGrados[i], decGrados[i], gCielo.PlanetaX[k], gCielo.PlanetaY[k], gCielo.PlanetaZ[k]);
    }
}

std::int32_t NumPlanetas() { return gCielo.numPlanetas; }

// ---------------------------------------------------------------- layer panel

CasillasCapas CalcularCasillasCapas(std::int32_t ancho, std::int32_t alto) {
    // The panel stands 132 px above the bottom: boxes 0..3 at x 12..117, boxes 4..7 at
    // ancho-174..ancho-12, rows 22 px apart from yP + 8; the row at yP + 96 holds box 10 on the
    // left and boxes 8 and 9 side by side on the right. Example: alto 600 gives yP 468, box 0 at
    // 476, box 3 at 542, the last row at 564.
    const float yP = static_cast<float>(alto) - 132, xR = static_cast<float>(ancho) - 174;
    CasillasCapas c{};
    for (int i = 0; i < 4; ++i) c[static_cast<std::size_t>(i)] = {12, 117, yP + 8 + 22.0f * i};
    for (int i = 4; i < 8; ++i) c[static_cast<std::size_t>(i)] = {xR, xR + 162, yP + 8 + 22.0f * (i - 4)};
    c[8] = {xR, xR + 122, yP + 96};
    c[9] = {xR + 130, xR + 162, yP + 96};
    c[10] = {12, 117, yP + 96};
    return c;
}

int IndiceCasillaEn(const CasillasCapas& c, float x, float y) {
    for (int i = 0; i < static_cast<int>(c.size()); ++i) {
        const CasillaCapa& k = c[static_cast<std::size_t>(i)];
        // The hit band runs 4 px above Y to 17 px below it, covering the 13 px square and its
        // text; the first match wins.
        if (k.X1 <= x && x <= k.X2 && k.Y - 4 <= y && y <= k.Y + 17) return i;
    }
    return -1;
}

// Tests against the boxes the last panel draw stored.
int IndiceControlGloboEn(float x, float y) { return IndiceCasillaEn(gCielo.casillas, x, y); }

void PosicionEtiquetaEstrella(float hx, float hy, float tw, std::int32_t ancho, std::int32_t alto, float& x,
                              float& y) {
    // The label goes right of the star and a little above it, flips left when it would pass the
    // right edge, then is kept 2 px from the top and left and 20 px from the bottom. Example:
    // ancho 800, hx 750, tw 60: x = 762, 762 + 72 > 800, so x = 672.
    tw = std::max(tw, 12.0f);
    x = hx + 12;
    y = hy - 9;
    if (x + tw + 12 > static_cast<float>(ancho)) x = hx - tw - 18;
    x = std::max(x, 2.0f);
    y = std::max(y, 2.0f);
    if (y + 20 > static_cast<float>(alto)) y = static_cast<float>(alto) - 20;
}

void PosicionEtiquetaConstelacion(float hx, float hy, float tw, std::int32_t ancho, std::int32_t alto, float& x,
                                  float& y) {
    tw = std::max(tw, 12.0f);
    x = hx + 14;
    // Below and right of the pointer; it moves above (hy - 24) when it would pass the bottom edge.
    y = hy + 12;
    if (x + tw + 12 > static_cast<float>(ancho)) x = hx - tw - 20;
    x = std::max(x, 2.0f);
    if (y + 20 > static_cast<float>(alto)) y = hy - 24;
    y = std::max(y, 2.0f);
}

// ---------------------------------------------------------------- drawing

void DibujarEstrellas() {
    const CatalogoEstrellas& c = gCielo.estrellas;
    if (c.Num() < 1) return;
    const GiroCielo g(Escena().AnguloCielo);
    glDisable(GL_TEXTURE_2D);
    // A star never darkens the sky behind it: a faint grey point over the bright Milky Way would
    // otherwise show as a dark speck.
    glEnable(GL_BLEND);
    glBlendEquation(GL_MAX);
    // Two passes because the point size cannot change between glBegin and glEnd: stars brighter
    // than MAGNITUD_BRILLANTE at 3 px, the rest at 1.7 px.
    for (const bool brillantes : {true, false}) {
        glPointSize(brillantes ? 3.0f : 1.7f);
        glBegin(GL_POINTS);
        for (std::size_t i = 0; i < c.EstrellaX.size(); ++i) {
            if ((c.EstrellaMag[i] < MAGNITUD_BRILLANTE) != brillantes) continue;
            const float k = c.EstrellaBrillo[i];
            glColor3f(k, k, k);
            g.Vertice(c.EstrellaX[i], c.EstrellaY[i], c.EstrellaZ[i], RADIO_CIELO);
        }
        glEnd();
    }
    // Puts back the additive blend equation and the state later passes expect: texturing on, white
    // colour, point size 1.
    glBlendEquation(GL_FUNC_ADD);
    glDisable(GL_BLEND);
    glPointSize(1);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
}

void DibujarConstelaciones() {
    const CatalogoConstelaciones& c = gCielo.constelaciones;
    if (c.NumSegmentos() < 1) return;
    const GiroCielo g(Escena().AnguloCielo);
    // -1 matches no segment, since the reader accepts only indices from 0 up.
    const int resaltada = Capa(CAPA_INFO_CONSTEL) && gCielo.hover.ConstelHover >= 0 ? gCielo.hover.ConstelHover : -1;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(1);
    glBegin(GL_LINES);
    for (std::size_t i = 0; i < c.SegConstel.size(); ++i) {
        if (c.SegConstel[i] == resaltada)
            glColor4f(0.97f, 0.86f, 0.42f, 0.95f);
        else
            glColor4f(0.42f, 0.55f, 0.72f, 0.55f);
        g.Vertice(c.SegX1[i], c.SegY1[i], c.SegZ1[i], RADIO_CIELO);
        g.Vertice(c.SegX2[i], c.SegY2[i], c.SegZ2[i], RADIO_CIELO);
    }
    glEnd();
    glColor4f(1, 1, 1, 1);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}

void DibujarNombresConstelaciones(std::int32_t ancho, std::int32_t alto, float inclinacion, float giro,
                                  float distancia) {
    const CatalogoConstelaciones& c = gCielo.constelaciones;
    if (c.NumConstelaciones() < 1 || c.EtiquetaX.size() != c.ConstelNombre.size()) return;
    Proyeccion2D(ancho, alto);
    const ProyeccionCielo proyectar(RADIO_CIELO, Escena().AnguloCielo, inclinacion, giro, distancia, ancho, alto);
    for (std::size_t k = 0; k < c.ConstelNombre.size(); ++k) {
        const float ex = c.EtiquetaX[k], ey = c.EtiquetaY[k], ez = c.EtiquetaZ[k];
        // Skips labels left at (0, 0, 0); the negated form also skips a NaN direction.
        if (!(ex * ex + ey * ey + ez * ez > 0.5f)) continue;
        const PuntoCielo p = proyectar(ex, ey, ez);
        if (!Visible(p, distancia)) continue;
        const float w = static_cast<float>(modOpenGL::MedirTextoGL(c.ConstelNombre[k], 10, false));
        // Centred horizontally on the label's direction, 7 px above it.
        modOpenGL::DibujarTextoGL(c.ConstelNombre[k], p.sx - w * 0.5f, p.sy - 7, ColorRGB(125, 155, 210), 10, false);
    }
    glDisable(GL_BLEND);
}

void DibujarPlanetas(std::int32_t ancho, std::int32_t alto, float inclinacion, float giro, float distancia) {
    // With no planets the pixel projection is not set up either.
    if (gCielo.numPlanetas == 0) return;
    Proyeccion2D(ancho, alto);
    const ProyeccionCielo proyectar(RADIO_CIELO, Escena().AnguloCielo, inclinacion, giro, distancia, ancho, alto);
    for (int i = 0; i < gCielo.numPlanetas; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const PuntoCielo p = proyectar(gCielo.PlanetaX[k], gCielo.PlanetaY[k], gCielo.PlanetaZ[k]);
        if (!Visible(p, distancia)) continue;
        glDisable(GL_TEXTURE_2D);
        // A 6 px square and the name to its right, in the planet's colour.
        modOpenGL::RellenarRect2D(p.sx - 3, p.sy - 3, p.sx + 3, p.sy + 3, COLOR_PLANETA[i]);
        modOpenGL::DibujarTextoGL(NombrePlaneta(i), p.sx + 7, p.sy - 6, COLOR_PLANETA[i], 8, false);
    }
    glDisable(GL_BLEND);
}

void DibujarControlesGlobo(std::int32_t ancho, std::int32_t alto) {
    // Without GL nothing is drawn and the stored boxes are not updated.
    if (!modOpenGL::GLListo()) return;
    Proyeccion2D(ancho, alto);
    const float yP = static_cast<float>(alto) - 132, xR = static_cast<float>(ancho) - 174;
    for (const float x1 : {12.0f, xR}) {
        // Two translucent backgrounds 120 px tall, aligned with the two box columns.
        const float x2 = x1 == 12.0f ? 117.0f : xR + 162;
        modOpenGL::DibujarCuadrilatero(x1, yP, x2, yP, x2, yP + 120, x1, yP + 120, 0.086f, 0.094f, 0.133f, 0.6f);
    }
    // Recomputed at every draw, so click tests follow the window's size.
    gCielo.casillas = CalcularCasillasCapas(ancho, alto);
    const auto& e = Escena();
    for (int i = 0; i < NUM_CAPAS_GLOBO; ++i) {
        const CasillaCapa& k = gCielo.casillas[static_cast<std::size_t>(i)];
        const float bx = k.X1 + 8, y = k.Y;
        glDisable(GL_TEXTURE_2D);
        if (e.CapaGloboEscena[static_cast<std::size_t>(i)]) {
            modOpenGL::RellenarRect2D(bx, y, bx + 13, y + 13, COLOR_CASILLA[i]);
            // These two lines draw a tick inside the filled square of a layer that is on.
            modOpenGL::DibujarLinea2D(bx + 2.6f, y + 7.15f, bx + 5.85f, y + 10.4f, ColorRGB(0, 0, 0), 2);
            modOpenGL::DibujarLinea2D(bx + 5.85f, y + 10.4f, bx + 11.05f, y + 2.6f, ColorRGB(0, 0, 0), 2);
        } else {
            modOpenGL::RellenarRect2D(bx, y, bx + 13, y + 13, ColorRGB(64, 66, 78));
        }
        const QString etiqueta = EtiquetaCapa(i);
        if (!etiqueta.isEmpty())
            modOpenGL::DibujarTextoGL(etiqueta, k.X1 + 28, k.Y - 1, ColorRGB(235, 235, 240), 8, false);
    }
    const HoverCielo& h = gCielo.hover;
    const CatalogoEstrellas& est = gCielo.estrellas;
    // Shown only with both the star layer and its info layer on and a hover index inside the
    // present catalogue.
    if (Capa(CAPA_INFO_ESTRELLAS) && Capa(CAPA_ESTRELLAS) && h.EstrellaHover >= 0 && h.EstrellaHover < est.Num()) {
        const QString& nombre = est.EstrellaNombre[static_cast<std::size_t>(h.EstrellaHover)];
        if (!nombre.isEmpty()) {
            const float tw = std::max(12.0f, static_cast<float>(modOpenGL::MedirTextoGL(nombre, 9, false)));
            float x = 0, y = 0;
            PosicionEtiquetaEstrella(h.EstrellaHoverX, h.EstrellaHoverY, tw, ancho, alto, x, y);
            glDisable(GL_TEXTURE_2D);
            modOpenGL::RellenarRect2D(x, y, x + tw + 10, y + 20, ColorRGB(18, 22, 40));
            modOpenGL::DibujarTextoGL(nombre, x + 5, y + 1, COLOR_TEXTO_ESTRELLA, 9, false);
        }
    }
    const CatalogoConstelaciones& con = gCielo.constelaciones;
    if (Capa(CAPA_INFO_CONSTEL) && Capa(CAPA_CONSTELACIONES) && h.ConstelHover >= 0 &&
        h.ConstelHover < con.NumConstelaciones()) {
        const QString& nombre = con.ConstelNombre[static_cast<std::size_t>(h.ConstelHover)];
        if (!nombre.isEmpty()) {
            const float tw = std::max(12.0f, static_cast<float>(modOpenGL::MedirTextoGL(nombre, 9, false)));
            float x = 0, y = 0;
            PosicionEtiquetaConstelacion(h.ConstelHoverX, h.ConstelHoverY, tw, ancho, alto, x, y);
            glDisable(GL_TEXTURE_2D);
            modOpenGL::RellenarRect2D(x, y, x + tw + 10, y + 20, ColorRGB(26, 38, 24));
            modOpenGL::DibujarTextoGL(nombre, x + 5, y + 1, COLOR_TEXTO_CONSTEL, 9, false);
        }
    }
}

// ---------------------------------------------------------------- Milky Way

namespace {

void InicializarBandaViaLactea() {
    for (int k = 0; k <= 72; ++k) {
        const double l = k * 360.0 / 72;
        for (int j = 0; j < 3; ++j) {
            double ra = 0, dec = 0;
            modAstro::GalacticaAEcuatorial(l, -14.0 + 14.0 * j, ra, dec);
            // The conversion's ra and dec are divided by GRAD_A_RAD to give VectorCielo degrees.
            VectorCielo(ra / GRAD_A_RAD, dec / GRAD_A_RAD, gCielo.BandaX[k][j], gCielo.BandaY[k][j],
                        gCielo.BandaZ[k][j]);
        }
        // Brightness falls linearly with distance from longitude 0: 1 at 0, 0.4 at 180; for
        // example l = 90 gives 0.7.
        const double d = l <= 180 ? l : 360 - l;
        gCielo.BandaBrillo[k] = static_cast<float>(1 - (d / 180) * 0.6);
    }
    gCielo.BandaLista = true;
}

void InicializarMallaViaLactea() {
    for (int r = 0; r <= 32; ++r)
        for (int q = 0; q <= 64; ++q) {
            double ra = 0, dec = 0;
            // Longitude runs from 180 down to -180 across the columns and latitude from +90 down
            // to -90 down the rows, matching texture coordinates (q / 64, r / 32).
            modAstro::GalacticaAEcuatorial(180.0 - q * 360.0 / 64, 90.0 - r * 180.0 / 32, ra, dec);
            VectorCielo(ra / GRAD_A_RAD, dec / GRAD_A_RAD, gCielo.MallaX[r][q], gCielo.MallaY[r][q],
                        gCielo.MallaZ[r][q]);
        }
    gCielo.MallaLista = true;
}

void DibujarViaLacteaTextura() {
    if (!gCielo.MallaLista) InicializarMallaViaLactea();
    const float a = static_cast<float>(Escena().AnguloCielo * modAstro::RAD_A_GRAD);
    // The texels carry the sky colour already (MezclarViaLacteaConFondo): no blending.
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor3f(1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, Texturas.TexturaViaLactea);
    glPushMatrix();
    // Turning by -a degrees about y gives the same rotation as GiroCielo.
    glRotatef(-a, 0, 1, 0);
    for (int r = 0; r < 32; ++r) {
        glBegin(GL_QUAD_STRIP);
        for (int q = 0; q <= 64; ++q) {
            // Each strip pairs row r with row r + 1 at every column.
            for (const int f : {r, r + 1}) {
                glTexCoord2f(static_cast<float>(q) / 64, static_cast<float>(f) / 32);
                glVertex3f(RADIO_VIA_LACTEA * gCielo.MallaX[f][q], RADIO_VIA_LACTEA * gCielo.MallaY[f][q],
                           RADIO_VIA_LACTEA * gCielo.MallaZ[f][q]);
            }
        }
        glEnd();
    }
    glPopMatrix();
}

}  // namespace

// Bakes the sky colour into the texture: each colour channel is scaled by BRILLO_VIA_LACTEA, the
// sky channel times 255 is added, and the result is rounded and capped at 255, with alpha made
// opaque; a trailing partial pixel is left alone. Example with a factor of 0.5 and a sky channel
// of 0.1: 100 becomes 50 + 25.5, rounded to 76.
void MezclarViaLacteaConFondo(std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            const float v = rgba[i + c] * BRILLO_VIA_LACTEA + COLOR_CIELO_GLOBO[c] * 255.0f;
            rgba[i + c] = static_cast<std::uint8_t>(std::min(255.0f, std::round(v)));
        }
        rgba[i + 3] = 255;
    }
}

void DibujarViaLactea() {
    // With no texture loaded the band of vertex colours is drawn instead.
    if (Texturas.TexturaViaLactea != 0) {
        DibujarViaLacteaTextura();
        return;
    }
    if (!gCielo.BandaLista) InicializarBandaViaLactea();
    const GiroCielo g(Escena().AnguloCielo);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // One strip runs from the centre row to the lower edge, the other to the upper edge; alpha
    // fades from 0.256..0.46 at the centre, by longitude brightness, to 0 at the edges.
    for (const int borde : {0, 2}) {
        glBegin(GL_QUAD_STRIP);
        for (int k = 0; k <= 72; ++k) {
            glColor4f(0.72f, 0.78f, 0.94f, gCielo.BandaBrillo[k] * 0.34f + 0.12f);
            g.Vertice(gCielo.BandaX[k][1], gCielo.BandaY[k][1], gCielo.BandaZ[k][1], RADIO_CIELO);
            glColor4f(0.72f, 0.78f, 0.94f, 0);
            g.Vertice(gCielo.BandaX[k][borde], gCielo.BandaY[k][borde], gCielo.BandaZ[k][borde], RADIO_CIELO);
        }
        glEnd();
    }
    glColor4f(1, 1, 1, 1);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
}

}  // namespace modGlobo
