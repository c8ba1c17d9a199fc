#include "views3d/SuperficieGL3D.h"

#include <QOpenGLContext>
#include <QSurfaceFormat>

SuperficieGL3D::SuperficieGL3D(QWidget* parent) : QOpenGLWidget(parent) {
    QSurfaceFormat formato = QSurfaceFormat::defaultFormat();
    formato.setRenderableType(QSurfaceFormat::OpenGL);
    formato.setProfile(QSurfaceFormat::CompatibilityProfile);
    // 24 bits: with 16 the depth of ridges tens of kilometres away cannot be told apart.
    formato.setDepthBufferSize(24);
    setFormat(formato);
}

SuperficieGL3D::~SuperficieGL3D() {
    // The window releases its textures itself before it goes.
    if (context()) disconnect(context(), nullptr, this, nullptr);
}

bool SuperficieGL3D::Listo() const { return context() && context()->isValid(); }

void SuperficieGL3D::initializeGL() {
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        if (contexto_) {
            makeCurrent();
            contexto_(false);
            doneCurrent();
        }
    }, Qt::DirectConnection);
    if (contexto_) contexto_(true);
}

void SuperficieGL3D::paintGL() {
    const qreal r = devicePixelRatioF();
    if (pintar_) pintar_(static_cast<int>(width() * r + 0.5), static_cast<int>(height() * r + 0.5));
}
