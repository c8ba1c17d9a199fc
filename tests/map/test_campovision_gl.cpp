// The field-of-view footprint drawn by the map repaint on a real OpenGL surface (xvfb-run with
// Mesa): yellow radial lines towards the frame's lower corners, nothing behind the camera.
#include "apoyo_gl.h"
#include "engine/modAstro.h"
#include "map/RepintadoMapa.h"
#include "map/modCampoVision.h"
#include "map/modHTTP.h"
#include "map/modOpenGL.h"
#include "platform/Rutas.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Yellow, or the edge of a yellow line blended into a darker map.
bool Amarillento(QRgb c) { return qRed(c) > 150 && qGreen(c) > 150 && qBlue(c) < 110 && std::abs(qRed(c) - qGreen(c)) < 40; }

// Any yellowish pixel within one pixel of (x, y).
bool AmarillentoCerca(const QImage& img, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (Amarillento(img.pixel(x + dx, y + dy))) return true;
    return false;
}

class CampoVisionGL : public PruebaSuperficieGL {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        EstablecerCarpetaPrograma(dir_.path());
        modHTTP::InicializarHTTP(dir_.path() + "/cache_tiles");
        if (superficie_ == nullptr) GTEST_SKIP() << "no OpenGL on this display";
        if (!modOpenGL::CrearContextoGL(superficie_)) GTEST_SKIP() << "no OpenGL context";
    }
    void TearDown() override {
        modHTTP::CerrarHTTP();
        EstablecerCarpetaPrograma(QString());
    }

    QTemporaryDir dir_;
};

}  // namespace

TEST_F(CampoVisionGL, ElContornoApuntaAlEsteYNadaDetras) {
    RepintadoMapa::EntradaRepintado e;
    e.vista.CentroLon = 0;
    e.vista.CentroLat = 0;
    e.vista.Zoom = 10;
    e.vista.AnchoPx = superficie_->width();
    e.vista.AltoPx = superficie_->height();
    e.opciones.campoVision = true;

    modCampoVision::AjustesCdV a;  // 24 mm full frame, 10 km
    a.apuntar = modCampoVision::APUNTAR_ESTE;
    const modCampoVision::ContextoApuntado c;  // observer at 0, 0
    const std::optional<modCampoVision::Contorno> contorno = modCampoVision::CalcularContorno(a, c, true, e.vista);
    ASSERT_TRUE(contorno);
    e.dibujarCampoVision = [&contorno] { modCampoVision::DibujarContorno(*contorno); };
    RepintadoMapa::RedibujarMapa(e);
    const QImage img = superficie_->grabFramebuffer().convertToFormat(QImage::Format_RGB32);

    const double ox = contorno->origen.x, oy = contorno->origen.y, r = contorno->radioPx;
    const double hH = std::atan(36.0 / 48.0) * modAstro::RAD_A_GRAD;  // half of 73.7°
    auto punto = [&](double az, double d) {
        const double a = az * modAstro::GRAD_A_RAD;
        return QPoint(int(std::lround(ox + d * std::sin(a))), int(std::lround(oy - d * std::cos(a))));
    };
    for (double az : {90 - hH, 90 + hH}) {  // the two radial lines, halfway out
        const QPoint p = punto(az, r / 2);
        EXPECT_TRUE(AmarillentoCerca(img, p.x(), p.y())) << "radial at " << az << "°";
    }
    EXPECT_TRUE(AmarillentoCerca(img, punto(90, r).x(), punto(90, r).y())) << "outline ahead";
    const QPoint detras = punto(270, r / 2);
    EXPECT_FALSE(AmarillentoCerca(img, detras.x(), detras.y())) << "behind the camera";
    const QPoint dentro = punto(90, r / 2);
    EXPECT_FALSE(AmarillentoCerca(img, dentro.x(), dentro.y())) << "nothing is filled";
}
