// SuperficieGL3D: an OpenGL picture of the 3D views (legacy OpenGL, compatibility profile,
// 24-bit depth) that draws its whole frame through the function it is given, each time Qt asks
// for one. Every redraw of the window is an update() of this surface.
#pragma once

#include <QOpenGLWidget>
#include <functional>

class SuperficieGL3D : public QOpenGLWidget {
public:
    // Draws the frame into the current context; W and H in device pixels.
    using FuncionPintar = std::function<void(int W, int H)>;
    // Told once the context exists, and when it is about to go (textures to forget).
    using FuncionContexto = std::function<void(bool creado)>;

    explicit SuperficieGL3D(QWidget* parent = nullptr);
    ~SuperficieGL3D() override;

    void EstablecerPintar(FuncionPintar f) { pintar_ = std::move(f); }
    void EstablecerContexto(FuncionContexto f) { contexto_ = std::move(f); }
    // The surface has a working context (it was shown and the platform gave one).
    bool Listo() const;

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    FuncionPintar pintar_;
    FuncionContexto contexto_;
};
