// SuperficieMapa: the map picture picMap as an OpenGL surface (legacy OpenGL, compatibility
// profile, 24-bit depth). modOpenGL draws into it from the map repaint, outside paintGL, and
// presents each frame by scheduling an update; the framebuffer keeps the last frame between
// updates. When Qt hands the widget a framebuffer without a frame of its size (first show,
// resize, new context), paintGL asks the owner to repaint through the callback given here.
#pragma once

#include <QOpenGLWidget>
#include <functional>

class SuperficieMapa : public QOpenGLWidget {
    Q_OBJECT

public:
    explicit SuperficieMapa(QWidget* parent = nullptr);
    ~SuperficieMapa() override;

    // The platform can give this surface an OpenGL context and show it. Where it cannot (Qt's
    // offscreen or minimal platform, even with a display's GLX at hand), a QOpenGLWidget would
    // break its window's painting: keep a plain widget instead.
    static bool OpenGLDisponible();

    // Called from paintGL when the framebuffer holds no frame (the map repaint of the owner).
    void EstablecerRedibujo(std::function<void()> redibujar);

    // True while Qt is inside paintGL of this surface.
    bool Pintando() const { return pintando_; }
    // A frame was started into the current framebuffer.
    void MarcarFrame() { frameValido_ = true; }

protected:
    void initializeGL() override;
    void resizeGL(int ancho, int alto) override;
    void paintGL() override;

private:
    void ContextoADestruir();

    std::function<void()> redibujar_;
    bool pintando_ = false;
    bool frameValido_ = false;
};
