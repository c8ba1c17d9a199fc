// The sky on the globe in the main window, with the committed star and constellation files:
// Sirius shines where the sky frame puts it, its layer box switches it off, a hover over it
// labels it. Set VELMORA_CAPTURA_CIELO to a file name to keep a picture with every layer on, and
// one of the eclipse of 8 April 2024 beside it.
#include "apoyo_ventana.h"
#include "app/frmMain.h"
#include "engine/modAstro.h"
#include "map/SuperficieMapa.h"
#include "map/modOpenGL.h"
#include "platform/Reloj.h"
#include "views3d/modGlobo.h"
#include "tests/support/apoyo_espera.h"

#include <QApplication>
#include <QDateTime>
#include <QScrollBar>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double RAD = modAstro::GRAD_A_RAD;
constexpr double SIRIO_RA = 101.287, SIRIO_DEC = -16.716;  // degrees

class CieloEnLaVentana : public PruebaVentanaConServidor {
protected:
    void SetUp() override {
        if (!SuperficieMapa::OpenGLDisponible()) GTEST_SKIP() << "no OpenGL on this display";
        ASSERT_NO_FATAL_FAILURE(PrepararEntorno(QColor(200, 40, 90)));
        const QString recursos = dir_.path() + "/recursos";
        ASSERT_TRUE(QDir().mkpath(recursos + "/mundo_texturas"));
        for (const char* f : {"mundo_texturas/mundo_200401.jpg", "estrellas.dat", "constelaciones.dat"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/recursos/") + f, recursos + "/" + f)) << f;
        if (qEnvironmentVariableIsSet("VELMORA_CAPTURA_CIELO"))  // the picture as the program shows it
            for (const char* f : {"mundo_texturas/vialactea.jpg", "mundo_texturas/luna.jpg", "mundo_texturas/sol.jpg"})
                QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/recursos/") + f, recursos + "/" + f);
        // A fixed evening: the hour the window starts at leaves room for the hour's steps the
        // tests take (the slider stops at midnight).
        Reloj::EstablecerAhora([] { return QDateTime(QDate(2025, 1, 15), QTime(21, 0)); });
        ventana_ = std::make_unique<frmMain>();
        ventana_->EstablecerAviso([](const QString&, const QString&) {});
        ventana_->Form_Load();
        ventana_->cmdGloboMapa_Click();
        ASSERT_TRUE(ventana_->GloboVisible());
    }
    QImage Cuadro() {
        ventana_->RedibujarMapa();
        return static_cast<SuperficieMapa*>(ventana_->picMap)->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }
    void Raton(QEvent::Type tipo, QPointF p, Qt::MouseButton boton, Qt::MouseButtons botones) {
        QMouseEvent e(tipo, p, ventana_->picMap->mapToGlobal(p), boton, botones, Qt::NoModifier);
        QApplication::sendEvent(ventana_->picMap, &e);
    }
    // A camera from which Sirius stands clear of the Earth, the Moon (drawn when its image is
    // there), the edges and the layer panels; its
    // pixel through the globe's own point projection, the star placed by the sky frame:
    // longitude = right ascension - sidereal angle, on the sphere of radius 7.
    bool EncuadrarSirio(QPointF& pixel) {
        frmMain& v = *ventana_;
        double ra = 0, dec = 0, dist = 0, theta = 0;
        modAstro::PosicionSol(v.ObtenerJDControles(), ra, dec, dist, theta);
        const modGlobo::Vector3f s = modGlobo::DireccionGlobo(SIRIO_DEC * RAD, SIRIO_RA * RAD - theta);
        const modGlobo::Vector3f p{7 * s.x, 7 * s.y, 7 * s.z};
        const int W = v.Vista.AnchoPx, H = v.Vista.AltoPx;
        v.Globo.GloboDistancia = 4;
        for (int tilt = -60; tilt <= 60; tilt += 10)
            for (int spin = 0; spin < 360; spin += 10) {
                float x = 0, y = 0;
                if (!modGlobo::ProyectarPuntoGlobo(p, static_cast<float>(tilt), static_cast<float>(spin), W, H, 4, x, y))
                    continue;
                if (x < 60 || x > W - 200 || y < 60 || y > H - 160) continue;
                // The camera's place in the globe frame, and the line from it to the star.
                double lat = 0, lon = 0;
                modGlobo::CentroVistaGlobo(static_cast<float>(tilt), static_cast<float>(spin), lat, lon);
                const modGlobo::Vector3f c = modGlobo::DireccionGlobo(lat * RAD, lon * RAD);
                const double cx = 4 * c.x, cy = 4 * c.y, cz = 4 * c.z;
                const double dx = p.x - cx, dy = p.y - cy, dz = p.z - cz, l2 = dx * dx + dy * dy + dz * dz;
                // The least distance from the line of sight to a centre.
                const auto separacion = [&](double ox, double oy, double oz) {
                    const double t = std::clamp(-((cx - ox) * dx + (cy - oy) * dy + (cz - oz) * dz) / l2, 0.0, 1.0);
                    const double mx = cx + t * dx - ox, my = cy + t * dy - oy, mz = cz + t * dz - oz;
                    return std::sqrt(mx * mx + my * my + mz * mz);
                };
                if (separacion(0, 0, 0) < 1.3) continue;  // behind or beside the limb
                const modGlobo::EscenaGlobo& e = modGlobo::Escena();
                const double dl = e.DistanciaLuna;
                if (separacion(dl * e.DirLuna.x, dl * e.DirLuna.y, dl * e.DirLuna.z) < 2 * e.RadioLuna) continue;
                v.Globo.GloboInclinacion = static_cast<float>(tilt);
                v.Globo.GloboGiro = static_cast<float>(spin);
                pixel = QPointF(x, y);
                return true;
            }
        return false;
    }
};

int Brillo(QRgb p) { return qRed(p) + qGreen(p) + qBlue(p); }

// The brightest pixel within 1 of (x, y), and the median of a ring 6 to 10 pixels around.
void BrilloYFondo(const QImage& img, QPointF c, int& centro, int& fondo) {
    const int cx = static_cast<int>(c.x()), cy = static_cast<int>(c.y());
    centro = 0;
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x) centro = std::max(centro, Brillo(img.pixel(x, y)));
    std::vector<int> anillo;
    for (int y = cy - 10; y <= cy + 10; ++y)
        for (int x = cx - 10; x <= cx + 10; ++x) {
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 >= 36 && d2 <= 100) anillo.push_back(Brillo(img.pixel(x, y)));
        }
    std::nth_element(anillo.begin(), anillo.begin() + anillo.size() / 2, anillo.end());
    fondo = anillo[anillo.size() / 2];
}

TEST_F(CieloEnLaVentana, SirioBrillaYSuCasillaLoApaga) {
    frmMain& v = *ventana_;
    ASSERT_GT(modGlobo::Estrellas().Num(), 9000);
    ASSERT_EQ(modGlobo::Estrellas().EstrellaNombre[0], QStringLiteral("Sirius"));
    QPointF sirio;
    ASSERT_TRUE(EncuadrarSirio(sirio));
    int centro = 0, fondo = 0;
    BrilloYFondo(Cuadro(), sirio, centro, fondo);
    EXPECT_GT(centro, fondo + 400) << "Sirius at " << sirio.x() << ", " << sirio.y();

    // The stars' box: the second row of the right panel.
    const QPointF casilla(v.Vista.AnchoPx - 174 + 40, v.Vista.AltoPx - 132 + 30 + 6);
    Raton(QEvent::MouseButtonPress, casilla, Qt::LeftButton, Qt::LeftButton);
    Raton(QEvent::MouseButtonRelease, casilla, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(v.Globo.CapaEstrellas);
    EXPECT_FALSE(v.Globo.GloboArrastrando);
    BrilloYFondo(Cuadro(), sirio, centro, fondo);
    EXPECT_LT(centro, fondo + 30) << "Sirius still drawn with its layer off";
}

TEST_F(CieloEnLaVentana, SobrevolarSirioMuestraSuNombre) {
    frmMain& v = *ventana_;
    QPointF sirio;
    ASSERT_TRUE(EncuadrarSirio(sirio));
    Cuadro();  // the frame that the picking then looks at
    Raton(QEvent::MouseMove, sirio + QPointF(2, 1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(v.Globo.UltimaEstrellaHover, 0);
    EXPECT_EQ(modGlobo::Hover().EstrellaHover, 0);
    const QImage img = Cuadro();
    // The label's box to the right of the star, in its dark blue, with light text inside.
    const int x0 = static_cast<int>(modGlobo::Hover().EstrellaHoverX) + 12;
    const int y0 = static_cast<int>(modGlobo::Hover().EstrellaHoverY) - 9;
    const QRgb caja = img.pixel(x0 + 1, y0 + 1);
    EXPECT_NEAR(qRed(caja), 18, 3);
    EXPECT_NEAR(qGreen(caja), 22, 3);
    EXPECT_NEAR(qBlue(caja), 40, 3);
    int claros = 0;
    for (int y = y0 + 2; y < y0 + 18; ++y)
        for (int x = x0 + 5; x < x0 + 45; ++x)
            if (qRed(img.pixel(x, y)) > 150 && qBlue(img.pixel(x, y)) < qRed(img.pixel(x, y))) ++claros;
    EXPECT_GT(claros, 15) << "no text in the label";

    // Over the middle of the Earth, which hides every star, the label goes.
    Raton(QEvent::MouseMove, QPointF(v.Vista.AnchoPx / 2.0, v.Vista.AltoPx / 2.0), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(v.Globo.UltimaEstrellaHover, -1);
    if (const QByteArray ruta = qgetenv("VELMORA_CAPTURA_CIELO"); !ruta.isEmpty()) {
        for (int i = 0; i < modGlobo::NUM_CAPAS_GLOBO; ++i) v.Globo.EstablecerCapa(i, true);
        Raton(QEvent::MouseMove, sirio + QPointF(2, 1), Qt::NoButton, Qt::NoButton);
        Cuadro();
        v.grab().save(QString::fromLocal8Bit(ruta));
        // The total eclipse of 8 April 2024 seen from above its centre.
        v.IrAFechaHora(2024, 4, 8, 18, 16);
        v.Globo.GloboInclinacion = 25.3f;
        v.Globo.GloboGiro = 104.1f;
        v.Globo.GloboDistancia = 2.5f;
        Cuadro();
        v.grab().save(QString::fromLocal8Bit(ruta) + ".eclipse.png");
    }
}

// A star's label names a star under the pointer in the sky drawn: after the hour moves on, a
// zoom step or an animation step it follows its star, or goes when the star left the pointer;
// when the pointer leaves the map it goes.
TEST_F(CieloEnLaVentana, LaEtiquetaSigueAlPunteroCuandoElCieloSeMueveYSeVaAlSalir) {
    frmMain& v = *ventana_;
    QPointF sirio;
    ASSERT_TRUE(EncuadrarSirio(sirio));
    Cuadro();
    Raton(QEvent::MouseMove, sirio, Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(v.Globo.UltimaEstrellaHover, 0);
    // The label's star in the frame drawn now: where it is, and within the picking radius.
    const auto bajoElPuntero = [&](const char* cambio) {
        Cuadro();
        const modGlobo::HoverCielo& h = modGlobo::Hover();
        EXPECT_EQ(v.Globo.UltimaEstrellaHover, h.EstrellaHover) << cambio;
        if (h.EstrellaHover < 0) return -1;
        const auto k = static_cast<std::size_t>(h.EstrellaHover);
        const modGlobo::CatalogoEstrellas& c = modGlobo::Estrellas();
        const modGlobo::PuntoCielo p =
            modGlobo::ProyectarCielo(c.EstrellaX[k], c.EstrellaY[k], c.EstrellaZ[k], modGlobo::RADIO_CIELO,
                                     modGlobo::Escena().AnguloCielo, v.Globo.GloboInclinacion, v.Globo.GloboGiro,
                                     v.Globo.GloboDistancia, v.Vista.AnchoPx, v.Vista.AltoPx);
        EXPECT_NEAR(h.EstrellaHoverX, p.sx, 0.01) << cambio;
        EXPECT_NEAR(h.EstrellaHoverY, p.sy, 0.01) << cambio;
        EXPECT_LE(std::hypot(p.sx - sirio.x(), p.sy - sirio.y()), 8.0) << cambio;
        return h.EstrellaHover;
    };
    const float xAntes = modGlobo::Hover().EstrellaHoverX, yAntes = modGlobo::Hover().EstrellaHoverY;
    v.hsbHour->setValue(v.hsbHour->value() + 1);  // a minute: Sirius moves a few pixels
    EXPECT_EQ(bajoElPuntero("a minute on"), 0);
    if (qEnvironmentVariableIsSet("VELMORA_CAPTURAS"))
        v.picMap->grab().save(qEnvironmentVariable("VELMORA_CAPTURAS") + "/globo_etiqueta_minuto.png");
    EXPECT_GT(std::hypot(modGlobo::Hover().EstrellaHoverX - xAntes, modGlobo::Hover().EstrellaHoverY - yAntes), 1.0);
    v.cmdZoomIn_Click();
    bajoElPuntero("a zoom step");
    v.hsbHour->setValue(v.hsbHour->value() + 60);  // an hour: Sirius leaves the pointer
    EXPECT_NE(bajoElPuntero("an hour on"), 0);
    const int antes = v.hsbHour->value();
    v.tmrAnimDia->start();
    const bool paso = apoyo_espera::Hasta([&] { return v.hsbHour->value() != antes; });
    v.tmrAnimDia->stop();
    ASSERT_TRUE(paso) << "the animation never stepped";
    bajoElPuntero("an animation step");

    // Back over Sirius, then off the map: no label.
    v.hsbHour->setValue(v.hsbHour->value() - 1);
    EncuadrarSirio(sirio);
    Cuadro();
    Raton(QEvent::MouseMove, sirio, Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(v.Globo.UltimaEstrellaHover, 0);
    QEvent salida(QEvent::Leave);
    QApplication::sendEvent(v.picMap, &salida);
    EXPECT_EQ(v.Globo.UltimaEstrellaHover, -1);
    EXPECT_EQ(modGlobo::Hover().EstrellaHover, -1);
    Cuadro();
    EXPECT_EQ(modGlobo::Hover().EstrellaHover, -1);
    if (qEnvironmentVariableIsSet("VELMORA_CAPTURAS"))
        v.picMap->grab().save(qEnvironmentVariable("VELMORA_CAPTURAS") + "/globo_etiqueta_fuera.png");
}

}  // namespace
