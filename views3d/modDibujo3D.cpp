#include "views3d/modDibujo3D.h"

#include "engine/modAstro.h"
#include "map/modOpenGL.h"

#include <GL/gl.h>

#include <cmath>

namespace modDibujo3D {

namespace {

using modAstro::PI;
constexpr double ALTURA_CENITAL_M = 8000;  // the zenith camera above the observer's ground
using modTrayectorias3D::AzAltAXYZ;
using modTrayectorias3D::Punto3D;

void Disco3D(const Punto3D& p, float r, float cr, float cg, float cb) {
    const float largo = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (largo < 0.0001f) return;
    const float dx = p.x / largo, dy = p.y / largo, dz = p.z / largo;
    float sx = 1, sy = 0, sz = 0;
    if (std::fabs(dy) < 0.95f) {
        sx = dz;
        sz = -dx;
        const float l = std::sqrt(sx * sx + sz * sz);
        if (l > 0) {
            sx /= l;
            sz /= l;
        }
    }
    // u = d x side
    const float ux = dy * sz - dz * sy, uy = dz * sx - dx * sz, uz = dx * sy - dy * sx;
    glColor3f(cr, cg, cb);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(p.x, p.y, p.z);
    for (int i = 0; i <= 16; ++i) {
        const double a = 2 * PI * i / 16;
        const float c = static_cast<float>(std::cos(a)) * r, s = static_cast<float>(std::sin(a)) * r;
        glVertex3f(p.x + sx * c + ux * s, p.y + sy * c + uy * s, p.z + sz * c + uz * s);
    }
    glEnd();
}

// A line width given in the picture's logical pixels, in the device pixels OpenGL counts.
void AnchoLinea(float ancho, float escala) { glLineWidth(ancho * escala); }

void Trayectoria(const std::array<double, modTrayectorias3D::MUESTRAS>& alt,
                 const std::array<double, modTrayectorias3D::MUESTRAS>& az, float ancho, float escala,
                 const float arriba[3], const float abajo[3]) {
    AnchoLinea(ancho, escala);
    glBegin(GL_LINE_STRIP);
    for (int k = 0; k < modTrayectorias3D::MUESTRAS; ++k) {
        const float* c = alt[k] >= modTrayectorias3D::UMBRAL_GRADOS ? arriba : abajo;
        glColor3f(c[0], c[1], c[2]);
        const Punto3D p = AzAltAXYZ(az[k], alt[k]);
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
}

void AnilloHorizonte(float escala) {
    AnchoLinea(1, escala);
    glColor3f(0.7f, 0.7f, 0.8f);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i <= 72; ++i) {
        const double a = 2 * PI * i / 72;
        glVertex3f(static_cast<float>(std::sin(a)) * 30000.0f, 0, -static_cast<float>(std::cos(a)) * 30000.0f);
    }
    glEnd();
}

void MarcadorEvento(double az, double alt, float r, float g, float b, bool transito, float escala) {
    const double a = az * PI / 180;
    const Punto3D p = AzAltAXYZ(az, alt);
    AnchoLinea(1.5f, escala);
    glColor3f(r * 0.6f, g * 0.6f, b * 0.6f);
    glBegin(GL_LINES);
    glVertex3f(static_cast<float>(std::sin(a) * 30000), 0, static_cast<float>(-std::cos(a) * 30000));
    glVertex3f(p.x, p.y, p.z);
    glEnd();
    Disco3D(p, transito ? 400.0f : 300.0f, r, g, b);
}

void Trayectorias(const modTrayectorias3D::TrayectoriasDia& t, double hora, float escala) {
    static const float solArriba[3] = {1, 0.85f, 0.2f}, solAbajo[3] = {0.5f, 0.4f, 0.15f};
    static const float lunaArriba[3] = {0.9f, 0.92f, 1.0f}, lunaAbajo[3] = {0.45f, 0.45f, 0.5f};
    Trayectoria(t.SolAlt, t.SolAz, 2.5f, escala, solArriba, solAbajo);
    Trayectoria(t.LunaAlt, t.LunaAz, 2.0f, escala, lunaArriba, lunaAbajo);
    const auto sol = modTrayectorias3D::PosicionActual(t.SolAlt, t.SolAz, hora);
    const auto luna = modTrayectorias3D::PosicionActual(t.LunaAlt, t.LunaAz, hora);
    Disco3D(AzAltAXYZ(sol.Az, sol.Alt), 800, 1, 0.92f, 0.3f);
    Disco3D(AzAltAXYZ(luna.Az, luna.Alt), 500, 0.95f, 0.95f, 1.0f);
    AnilloHorizonte(escala);
    for (int i = 0; i < t.NumEventos; ++i) {
        const auto& e = t.Eventos[i];
        const bool esSol = e.Nombre.contains(QStringLiteral("Sol"), Qt::CaseInsensitive);
        const bool transito = e.Nombre.contains(QStringLiteral("Transito"), Qt::CaseInsensitive);
        if (esSol)
            MarcadorEvento(e.Az, e.Alt, 1, 0.85f, 0.2f, transito, escala);
        else
            MarcadorEvento(e.Az, e.Alt, 0.85f, 0.9f, 1.0f, transito, escala);
    }
}

void Cuadrado(float lado, float y, float r, float g, float b) {
    glColor3f(r, g, b);
    glBegin(GL_TRIANGLES);
    glVertex3f(-lado, y, -lado);
    glVertex3f(lado, y, -lado);
    glVertex3f(lado, y, lado);
    glVertex3f(-lado, y, -lado);
    glVertex3f(lado, y, lado);
    glVertex3f(-lado, y, lado);
    glEnd();
}

// The terrain on the eye's side of the sea's plane.
void Terreno(const modTerreno3D::MallaTerreno& m, const modTerreno3D::LadoDeMalla& lado) {
    // Client-side vertex arrays (OpenGL 1.1): the same triangles in the same order as one
    // vertex at a time, without 86400 calls a frame.
    // Seen from above the cells run clockwise; the undersides of a height field are always hidden
    // behind nearer ground, so they are not drawn at all.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, m.Vertices.data());
    glColorPointer(3, GL_FLOAT, 0, m.Colores.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(lado.Enteros.size()), GL_UNSIGNED_INT, lado.Enteros.data());
    if (!lado.Vertices.empty()) {
        glVertexPointer(3, GL_FLOAT, 0, lado.Vertices.data());
        glColorPointer(3, GL_FLOAT, 0, lado.Colores.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(lado.Vertices.size() / 3));
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

// The sea-level square and the terrain. Seen from afar, ground a few metres above the sea lies
// within one step of the depth buffer (from the zenith camera 8 km up a step is about 4 m), so
// the two are not told apart by depth: the sea is painted first without depth, the terrain is
// cut by the sea's plane and only its part on the eye's side is drawn over the sea (the sea,
// a plane, never hides that part), and then the sea's depth is laid down without colour, so
// that it hides what lies beyond it as before. What shows is what a solid square at sea level
// shows, at any distance.
void TerrenoYMar(const modTerreno3D::MallaTerreno& m, float ojoY) {
    constexpr float LADO_MAR = 200000, R = 0.18f, G = 0.35f, B = 0.55f;
    const float marY = static_cast<float>(-m.AlturaSuelo);
    glDepthMask(GL_FALSE);
    Cuadrado(LADO_MAR, marY, R, G, B);
    glDepthMask(GL_TRUE);
    static thread_local modTerreno3D::LadoDeMalla lado;  // kept between frames: no allocation a frame
    modTerreno3D::LadoDelPlano(m, marY, ojoY >= marY, lado);
    Terreno(m, lado);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    Cuadrado(LADO_MAR, marY, R, G, B);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void Circulo(float cx, float cy, float radio, GLenum modo) {
    glBegin(modo);
    for (int i = 0; i < 32; ++i) {
        const double a = 2 * PI * i / 32;
        glVertex2f(cx + static_cast<float>(std::cos(a)) * radio, cy + static_cast<float>(std::sin(a)) * radio);
    }
    glEnd();
}

void Triangulo(float x1, float y1, float x2, float y2, float x3, float y3) {
    glBegin(GL_TRIANGLES);
    glVertex2f(x1, y1);
    glVertex2f(x2, y2);
    glVertex2f(x3, y3);
    glEnd();
}

}  // namespace

void DibujarLetra(QChar letra, float x, float y, float tamano) {
    const float w = 2 * tamano, h = 3 * tamano;
    if (letra == u'N') {
        glBegin(GL_LINE_STRIP);
        glVertex2f(x - w, y - h);
        glVertex2f(x - w, y + h);
        glVertex2f(x + w, y - h);
        glVertex2f(x + w, y + h);
        glEnd();
    } else if (letra == u'S') {
        glBegin(GL_LINE_STRIP);
        glVertex2f(x + w, y + h);
        glVertex2f(x - w, y + h);
        glVertex2f(x - w, y);
        glVertex2f(x + w, y);
        glVertex2f(x + w, y - h);
        glVertex2f(x - w, y - h);
        glEnd();
    } else if (letra == u'E') {
        glBegin(GL_LINES);
        glVertex2f(x - w, y + h);
        glVertex2f(x - w, y - h);
        glVertex2f(x - w, y + h);
        glVertex2f(x + w, y + h);
        glVertex2f(x - w, y);
        glVertex2f(x + tamano, y);
        glVertex2f(x - w, y - h);
        glVertex2f(x + w, y - h);
        glEnd();
    } else if (letra == u'O') {
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < 12; ++k) {
            const double a = 2 * PI * k / 12;
            glVertex2f(x + w * static_cast<float>(std::cos(a)), y + h * static_cast<float>(std::sin(a)));
        }
        glEnd();
    }
}

void DibujarRosaBrujula(float yaw, int W, int H, float escala) {
    if (!(escala > 0)) escala = 1;
    // The frame counts logical pixels, so the rose keeps its size on a dense screen.
    const float ancho = W / escala, alto = H / escala;
    const float cx = ancho - 58, cy = alto - 58;
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, ancho, 0, alto, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glColor3f(0.10f, 0.13f, 0.18f);
    Circulo(cx, cy, 44, GL_POLYGON);

    glPushMatrix();
    glTranslatef(cx, cy, 0);
    glRotatef(yaw, 0, 0, 1);
    AnchoLinea(1.5f, escala);
    glColor3f(0.70f, 0.75f, 0.85f);
    Circulo(0, 0, 44, GL_LINE_LOOP);
    AnchoLinea(1.0f, escala);
    glColor3f(0.55f, 0.60f, 0.70f);
    Circulo(0, 0, 28, GL_LINE_LOOP);
    glColor3f(1.00f, 0.25f, 0.25f);
    Triangulo(0, 25, -4, 0, 4, 0);
    glColor3f(0.30f, 0.85f, 0.30f);
    Triangulo(25, 0, 0, -4, 0, 4);
    glColor3f(0.55f, 0.15f, 0.15f);
    Triangulo(0, -25, -4, 0, 4, 0);
    glColor3f(0.15f, 0.45f, 0.15f);
    Triangulo(-25, 0, 0, -4, 0, 4);
    AnchoLinea(1.5f, escala);
    glColor3f(0.95f, 0.95f, 0.80f);
    DibujarLetra(u'N', 0, 36, 1.3f);
    DibujarLetra(u'E', 36, 0, 1.3f);
    DibujarLetra(u'S', 0, -36, 1.3f);
    DibujarLetra(u'O', -36, 0, 1.3f);
    glPopMatrix();

    glColor3f(1, 1, 1);
    Triangulo(cx, cy + 52, cx - 5, cy + 43, cx + 5, cy + 43);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
}

void RenderizarVista3D(const modVista3D::EstadoVista3D& e, const modTerreno3D::MallaTerreno* malla,
                       const modTrayectorias3D::TrayectoriasDia* trayectorias, int W, int H, float escala) {
    if (W < 1 || H < 1) return;
    if (!(escala > 0)) escala = 1;
    const modVista3D::Camara3D& c = e.Camara;
    glViewport(0, 0, W, H);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double cerca = modVista3D::PLANO_CERCANO_M;
    const double t = cerca * std::tan(c.Fov / 2.0 * PI / 180.0);
    const double a = static_cast<double>(W) / H;
    glFrustum(-t * a, t * a, -t, t, cerca, modVista3D::PLANO_LEJANO_M);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (c.Cenital) {
        glRotatef(90, 1, 0, 0);
        glRotatef(c.Yaw, 0, 1, 0);
        glTranslatef(0, static_cast<float>(-ALTURA_CENITAL_M), 0);
    } else {
        glRotatef(-c.Pitch, 1, 0, 0);
        glRotatef(c.Yaw, 0, 1, 0);
        glTranslatef(0, static_cast<float>(-modVista3D::ALTURA_OJO_M), 0);
    }

    modOpenGL::LimpiarFrame3D(0.42f, 0.58f, 0.78f);

    if (malla && malla->NumTriangulos > 0) {
        TerrenoYMar(*malla, static_cast<float>(c.Cenital ? ALTURA_CENITAL_M : modVista3D::ALTURA_OJO_M));
    } else {
        Cuadrado(50000, 0, 0.27f, 0.30f, 0.34f);
    }

    AnchoLinea(2, escala);
    glBegin(GL_LINES);
    glColor3f(1, 0.3f, 0.3f);
    glVertex3f(0, 1.7f, 0);
    glVertex3f(0, 1.7f, -30);
    glColor3f(0.3f, 1, 0.3f);
    glVertex3f(0, 1.7f, 0);
    glVertex3f(30, 1.7f, 0);
    glColor3f(0.6f, 0.15f, 0.15f);
    glVertex3f(0, 1.7f, 0);
    glVertex3f(0, 1.7f, 30);
    glColor3f(0.15f, 0.6f, 0.15f);
    glVertex3f(0, 1.7f, 0);
    glVertex3f(-30, 1.7f, 0);
    glEnd();

    if (trayectorias) Trayectorias(*trayectorias, e.Hora, escala);
    DibujarRosaBrujula(c.Yaw, W, H, escala);
    glFlush();
}

}  // namespace modDibujo3D
