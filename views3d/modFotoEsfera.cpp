/*
 * Keeps the spherical-panorama viewer's logic apart from its window. The camera record is changed
 * by zoom steps, drag steps and inertia ticks, and every turn goes through Girar. Wheel deltas
 * become notches through an accumulator, and a folder listing yields parallel display and
 * file-name lists. DibujarEsfera draws a unit sphere around a camera placed by the record, either
 * with a texture made by CrearTextura or shaded with a grid. The drawing calls need the viewer's
 * OpenGL context current, and each texture made is released with BorrarTextura.
 */
#include "views3d/modFotoEsfera.h"

#include "engine/modAstro.h"
#include "map/modOpenGL.h"
#include "platform/Numeros.h"

#include <QDir>
#include <QFileInfo>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace modFotoEsfera {

namespace {
using modAstro::PI;
}

// Integer division truncates toward zero, so the remainder keeps the sign of the running total.
// From 0, a delta of 200 gives one notch and leaves 80; a following -50 first drops those 80 and
// leaves -50 with no notch.
int AcumuladorRueda::Sumar(int deltaY) {
    // A zero delta neither counts nor clears the remainder.
    if (deltaY == 0) return 0;
    if ((deltaY > 0 && resto_ < 0) || (deltaY < 0 && resto_ > 0)) resto_ = 0;
    resto_ += deltaY;
    const int muescas = resto_ / UNIDADES_MUESCA;
    resto_ -= muescas * UNIDADES_MUESCA;
    return muescas;
}

// Example: 2.5 nearer becomes 2.05; 1.6 nearer would be 1.312 and is held at 1.5; 5.5 farther
// would be about 6.71 and is held at 6.0.
float PasoZoom(float d, bool acercar) {
    if (acercar) return std::max(d * FACTOR_ZOOM, DISTANCIA_MIN);
    return std::min(d / FACTOR_ZOOM, DISTANCIA_MAX);
}

void Girar(CamaraEsfera& c, float pasoPitch, float pasoYaw) {
    c.Pitch += pasoPitch;
    // The sign is chosen after the pitch step. From pitch 80, a step of 20 gives 100, so the yaw
    // step is reversed while the sphere is upside down. A pitch of 190 is then wrapped to -170
    // below and keeps the reversal, since |-170| is also above 90.
    const float signo = std::fabs(c.Pitch) > 90 ? -1.0f : 1.0f;
    c.Yaw += signo * pasoYaw;
    if (c.Pitch > 180) c.Pitch -= 360;
    if (c.Pitch < -180) c.Pitch += 360;
}

void PasoArrastre(CamaraEsfera& c, int dx, int dy) {
    const float pasoPitch = static_cast<float>(dy) * GRADOS_POR_PIXEL;
    const float pasoYaw = static_cast<float>(dx) * GRADOS_POR_PIXEL;
    Girar(c, pasoPitch, pasoYaw);
    // The last step, not an average, becomes the glide speed, so the release speed is that of the
    // final mouse move.
    c.VelPitch = pasoPitch;
    c.VelYaw = pasoYaw;
}

bool Soltar(CamaraEsfera& c) {
    // Both axes must be at or below the threshold to stop; a fast move on either axis starts the
    // glide with both velocities kept.
    if (std::fabs(c.VelPitch) <= UMBRAL_SOLTAR && std::fabs(c.VelYaw) <= UMBRAL_SOLTAR) {
        c.VelPitch = c.VelYaw = 0;
        return false;
    }
    return true;
}

bool PasoInercia(CamaraEsfera& c) {
    // Damping comes before the stop test. A velocity of 1 degree per step turns 23 more times
    // (0.88^23 is about 0.053) and stops on the 24th tick (0.88^24 is about 0.047).
    c.VelPitch *= FRENO_INERCIA;
    c.VelYaw *= FRENO_INERCIA;
    if (std::fabs(c.VelPitch) < UMBRAL_PARAR && std::fabs(c.VelYaw) < UMBRAL_PARAR) {
        c.VelPitch = c.VelYaw = 0;
        return false;
    }
    Girar(c, c.VelPitch, c.VelYaw);
    return true;
}

ListaImagenes ListarImagenes(const QString& carpeta) {
    ListaImagenes l;
    const QFileInfo info(carpeta);
    // Each notice line is paired with an empty file name, so Lineas and Archivos keep the same
    // length and a row's index finds its file.
    if (carpeta.isEmpty() || !info.isDir()) {
        l.Lineas << QStringLiteral("(carpeta no encontrada)");
        l.Archivos << QString();
        return l;
    }
    const QDir dir(carpeta);
    // Each pattern is listed separately and appended, so the result is grouped by extension, and
    // each group is sorted by name ignoring case.
    for (const char* patron : {"*.jpg", "*.jpeg", "*.png", "*.bmp"}) {
        const QStringList nombres =
            dir.entryList({QString::fromLatin1(patron)}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
        for (const QString& n : nombres) {
            l.Lineas << n;
            l.Archivos << n;
        }
    }
    if (l.Lineas.isEmpty()) {
        l.Lineas << QStringLiteral("(sin imágenes)");
        l.Archivos << QString();
    }
    return l;
}

QString TituloConArchivo(const QString& ruta) {
    return QStringLiteral("Fotosfera | ") + QFileInfo(ruta).fileName();
}

QString TextoInfoImagen(qint64 bytes, bool hayTamano, int ancho, int alto) {
    const QString w = hayTamano ? QString::number(ancho) : QStringLiteral("--");
    const QString h = hayTamano ? QString::number(alto) : QStringLiteral("--");
    // 1048576 bytes make one mebibyte; the size is shown to one decimal.
    return QStringLiteral("Tamaño: ") + FormatoNumero(bytes / 1048576.0, u"0.0") + QStringLiteral(" MB | ") + w +
           QLatin1Char('x') + h + QStringLiteral(" pixels");
}

// ---------------------------------------------------------------- drawing

namespace {

// Gives the point on the unit sphere at latitude fi and longitude la, in radians. Y points up,
// longitude 0 points toward +z and +90° toward +x.
void Vertice(double fi, double la) {
    glVertex3f(static_cast<float>(std::sin(la) * std::cos(fi)), static_cast<float>(std::sin(fi)),
               static_cast<float>(std::cos(la) * std::cos(fi)));
}

float Sombra(double fi, double la) {
    const double x = std::sin(la) * std::cos(fi), y = std::sin(fi), z = std::cos(la) * std::cos(fi);
    // Lighting comes from a fixed direction (0.25, 0.55, 0.8). The dot product spans about -1 to
    // 1, so the brightness lies between about 0.24 and 0.76 and is highest toward the upper front.
    return static_cast<float>((1 + 0.25 * x + 0.55 * y + 0.8 * z) * 0.52 / 2 + 0.24);
}

}  // namespace

void DibujarEsfera(const CamaraEsfera& c, unsigned textura, int W, int H) {
    if (W < 1 || H < 1) return;
    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Half the vertical field is 25° at the near plane 0.1, and the horizontal half-width follows
    // the aspect ratio. The far plane at 20 lies beyond the farthest camera, which is at 6 plus
    // the radius.
    const double top = 0.1 * std::tan(25 * PI / 180), right = top * W / H;
    glFrustum(-right, right, -top, top, 0.1, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The sphere is turned by yaw first, about its own axis, then by pitch about the screen's
    // horizontal axis, and is then pushed away by the distance.
    glTranslatef(0, 0, -c.Distancia);
    glRotatef(c.Pitch, 1, 0, 0);
    glRotatef(c.Yaw, 0, 1, 0);
    glEnable(GL_DEPTH_TEST);
    modOpenGL::LimpiarFrame3D(0.04f, 0.04f, 0.12f);
    if (textura) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, textura);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    // The grid lies on the sphere itself: the sphere is pushed back a little so that the lines
    // win the depth test all along.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    for (int i = 0; i < 24; ++i) {
        const double f0 = (i / 24.0 - 0.5) * PI, f1 = ((i + 1) / 24.0 - 0.5) * PI;
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j <= 48; ++j) {
            // The last column wraps longitude back to the first so the seam closes exactly.
            // Meanwhile u runs on to 1, so the texture's last column is not stretched back to 0.
            const double la = (j % 48) * 2 * PI / 48 - PI;
            const float u = j / 48.0f;
            for (const double fi : {f0, f1}) {
                if (textura) {
                    glColor3f(1, 1, 1);
                    // v is 0 at the north pole and 1 at the south, matching texture rows stored
                    // from the top.
                    glTexCoord2f(u, static_cast<float>(0.5 - fi / PI));
                } else {
                    const float s = Sombra(fi, la);
                    glColor3f(0.78f * s, 0.86f * s, s);
                }
                Vertice(fi, la);
            }
        }
        glEnd();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (!textura) {
        glColor3f(0.32f, 0.42f, 0.58f);
        // Twelve meridians every 30°, each drawn from pole to pole in 24 steps of 7.5°.
        for (int m = 0; m < 12; ++m) {
            const double la = (m * 30 - 180) * PI / 180;
            glBegin(GL_LINE_STRIP);
            for (int k = 0; k <= 24; ++k) Vertice((-90 + k * 7.5) * PI / 180, la);
            glEnd();
        }
        for (const int lat : {-60, -30, 0, 30, 60}) {
            const double fi = lat * PI / 180;
            // Only the equator passes this test (sin 30° is 0.5), so it alone is drawn brighter.
            if (std::fabs(std::sin(fi)) < 0.12)
                glColor3f(0.42f, 0.56f, 0.74f);
            else
                glColor3f(0.32f, 0.42f, 0.58f);
            glBegin(GL_LINE_STRIP);
            for (int j = 0; j <= 48; ++j) Vertice(fi, j * 2 * PI / 48 - PI);
            glEnd();
        }
    }
    glDisable(GL_TEXTURE_2D);
    glFlush();
}

unsigned CrearTextura(int ancho, int alto, const std::vector<std::uint8_t>& rgba) {
    // The product is taken in size_t. A buffer shorter than width x height x 4 bytes gives 0 and
    // no texture.
    if (ancho < 1 || alto < 1 || rgba.size() < static_cast<std::size_t>(ancho) * alto * 4) return 0;
    return modOpenGL::SubirTexturaRGBA(rgba.data(), ancho, alto, modOpenGL::BordeS::Repetido);
}

void BorrarTextura(unsigned textura) {
    // Zero stands for no texture, which is what CrearTextura returns on failure.
    if (!textura) return;
    GLuint t = textura;
    glDeleteTextures(1, &t);
}

}  // namespace modFotoEsfera
