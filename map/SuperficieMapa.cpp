#include "map/SuperficieMapa.h"

#include "map/modOpenGL.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QStringList>

namespace modOpenGL {
// Told by the surface when its context is created and when it is about to go.
void AlCrearContexto(SuperficieMapa* superficie);
void AlPerderContexto(SuperficieMapa* superficie, bool definitivo);
void LimpiarGris();
}  // namespace modOpenGL

namespace {

// Legacy OpenGL: compatibility profile, 24-bit depth.
QSurfaceFormat FormatoMapa() {
    QSurfaceFormat formato = QSurfaceFormat::defaultFormat();
    formato.setRenderableType(QSurfaceFormat::OpenGL);
    formato.setProfile(QSurfaceFormat::CompatibilityProfile);
    formato.setDepthBufferSize(24);
    return formato;
}

// Qt's platforms that draw windows into memory only: an OpenGL context may still be had there (a
// display's GLX), but a QOpenGLWidget cannot be shown, and Qt crashes when it paints one.
bool PlataformaSinVentanasGL() {
    static const QStringList sinVentanasGL{QStringLiteral("offscreen"), QStringLiteral("minimal")};
    return sinVentanasGL.contains(QGuiApplication::platformName());
}

}  // namespace

bool SuperficieMapa::OpenGLDisponible() {
    static const bool disponible = [] {
        if (PlataformaSinVentanasGL()) return false;
        QOpenGLContext prueba;
        prueba.setFormat(FormatoMapa());
        return prueba.create();
    }();
    return disponible;
}

SuperficieMapa::SuperficieMapa(QWidget* parent) : QOpenGLWidget(parent) {
    setFormat(FormatoMapa());
    // The map repaint draws outside paintGL: keep the framebuffer between updates.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
}

SuperficieMapa::~SuperficieMapa() {
    // The base class emits aboutToBeDestroyed after this part of the object is gone.
    if (context()) disconnect(context(), nullptr, this, nullptr);
    modOpenGL::AlPerderContexto(this, true);
}

void SuperficieMapa::EstablecerRedibujo(std::function<void()> redibujar) {
    redibujar_ = std::move(redibujar);
}

void SuperficieMapa::initializeGL() {
    frameValido_ = false;
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &SuperficieMapa::ContextoADestruir,
            Qt::DirectConnection);
    modOpenGL::AlCrearContexto(this);
}

void SuperficieMapa::resizeGL(int, int) {
    frameValido_ = false;
}

void SuperficieMapa::paintGL() {
    if (frameValido_) return;
    pintando_ = true;
    if (redibujar_) redibujar_();
    if (!frameValido_) modOpenGL::LimpiarGris();
    pintando_ = false;
}

void SuperficieMapa::ContextoADestruir() {
    frameValido_ = false;
    modOpenGL::AlPerderContexto(this, false);
}
