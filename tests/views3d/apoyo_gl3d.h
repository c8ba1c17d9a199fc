// An offscreen OpenGL frame for drawing the 3D view's scene without a window (tests and
// benchmarks, under xvfb-run with Mesa): a compatibility-profile context and a framebuffer of
// the asked size with a 24-bit depth buffer. Valida() is false where the platform gives no
// OpenGL.
#pragma once

#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#include <memory>

class MarcoGL3D {
public:
    MarcoGL3D(int ancho, int alto) {
        QSurfaceFormat f;
        f.setRenderableType(QSurfaceFormat::OpenGL);
        f.setProfile(QSurfaceFormat::CompatibilityProfile);
        f.setDepthBufferSize(24);
        contexto_.setFormat(f);
        if (!contexto_.create()) return;
        superficie_.setFormat(contexto_.format());
        superficie_.create();
        if (!contexto_.makeCurrent(&superficie_)) return;
        QOpenGLFramebufferObjectFormat ff;
        ff.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        fbo_ = std::make_unique<QOpenGLFramebufferObject>(ancho, alto, ff);
        valido_ = fbo_->isValid() && fbo_->bind();
    }
    ~MarcoGL3D() {
        if (contexto_.makeCurrent(&superficie_)) fbo_.reset();
    }
    bool Valido() const { return valido_; }
    // Makes the context current with the frame bound.
    void Activar() {
        contexto_.makeCurrent(&superficie_);
        fbo_->bind();
    }
    QImage Imagen() { return fbo_->toImage(); }
    void Terminar() { contexto_.functions()->glFinish(); }

private:
    QOpenGLContext contexto_;
    QOffscreenSurface superficie_;
    std::unique_ptr<QOpenGLFramebufferObject> fbo_;
    bool valido_ = false;
};
