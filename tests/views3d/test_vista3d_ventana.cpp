// The 3D horizon view as drawn and as a window: depth order of distant terrain, the compass
// rose, the ridge of the test server hiding the Sun's path, the terrain build's life (one build
// at a time, a new observer during a build, closing during a build, its tiles held until its
// mesh is built), terrain tiles the server does not give (no terrain shown, the status line says
// so), and a server that never answers (the window's thread waits in no loop of its own; closing
// the view stops its preparation at once).
#include "engine/modAstro.h"
#include "engine/modGeo.h"
#include "views3d/frmVista3D.h"

#include "tests/support/apoyo_espera.h"
#include "apoyo_gl3d.h"
#include "apoyo_proceso_hijo.h"
#include "apoyo_red.h"
#include "map/modDescargas.h"
#include "platform/Rutas.h"
#include "tests/support/apoyo_idiomas.h"
#include "map/SuperficieMapa.h"
#include "services/modI18n.h"
#include "test_dem_apoyo.h"
#include "views3d/Avisos3D.h"
#include "views3d/modDibujo3D.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace modVista3D;

namespace {

constexpr double LAT = 40.4168, LON = -3.7038;

bool Cerca(QRgb p, int r, int g, int b, int tol = 40) {
    return std::abs(qRed(p) - r) <= tol && std::abs(qGreen(p) - g) <= tol && std::abs(qBlue(p) - b) <= tol;
}

// Some pixel of the 5 x 5 square around (x, y) is the Sun path's colour above the horizon.
bool HayAmarillo(const QImage& img, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            if (!img.rect().contains(x + dx, y + dy)) continue;
            const QRgb p = img.pixel(x + dx, y + dy);
            if (qRed(p) > 220 && qGreen(p) > 180 && qBlue(p) < 110) return true;
        }
    return false;
}

class ConOpenGL : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SuperficieMapa::OpenGLDisponible()) GTEST_SKIP() << "no OpenGL on this display";
    }
};

// A wall of one colour across the north at distancia metres, from y = -100 to alto.
void Pared(modTerreno3D::MallaTerreno& m, float distancia, float alto, float r, float g, float b) {
    const std::uint32_t base = static_cast<std::uint32_t>(m.Vertices.size() / 3);
    const float puntos[4][3] = {{-3000, -100, -distancia}, {3000, -100, -distancia}, {3000, alto, -distancia},
                                {-3000, alto, -distancia}};
    for (const auto& p : puntos) {
        m.Vertices.insert(m.Vertices.end(), {p[0], p[1], p[2]});
        m.Colores.insert(m.Colores.end(), {r, g, b});
    }
    // Wound as the terrain's cells seen from their upper side: clockwise from the eye.
    m.Triangulos.insert(m.Triangulos.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    m.NumTriangulos += 2;
}

}  // namespace

// ---------------------------------------------------------------- the drawing

TEST_F(ConOpenGL, TerrenoLejanoOcultoEnOrdenPorLaProfundidad) {
    MarcoGL3D marco(1280, 800);
    ASSERT_TRUE(marco.Valido());
    // A green wall 12.03 km away drawn first, then a red wall 30 m in front of it. Only a
    // depth buffer fine enough at 12 km keeps the red one in front where both overlap.
    modTerreno3D::MallaTerreno m;
    Pared(m, 12030, 900, 0, 1, 0);
    Pared(m, 12000, 1000, 1, 0, 0);
    EstadoVista3D e;
    e.Camara.Fov = 30;
    e.Camara.Pitch = 2;
    marco.Activar();
    modDibujo3D::RenderizarVista3D(e, &m, nullptr, 1280, 800);
    marco.Terminar();
    const QImage img = marco.Imagen();
    for (float y : {150.0f, 300.0f, 600.0f, 850.0f}) {
        for (float x : {-2000.0f, 0.0f, 1500.0f}) {
            const Proyeccion p = ProyectarPunto(e.Camara, x, y, -12000, 1280, 800);
            ASSERT_TRUE(p.visible);
            EXPECT_TRUE(Cerca(img.pixel(int(p.sx), int(p.sy)), 255, 0, 0, 10))
                << x << "," << y << " " << std::hex << img.pixel(int(p.sx), int(p.sy));
        }
    }
}

TEST_F(ConOpenGL, CostaLlanaYMarSinManchasDesdeArribaNiAlNivelDelOjo) {
    // Ground a few metres above the sea, seen from afar, lies within a step of the depth buffer
    // of the sea's square (from 8 km up a step is about 4 m); the sea's own vertices of the
    // terrain lie under the square by the Earth's curve, a step or less. Neither may show
    // through the other: the ground in its colour, the sea in the square's.
    const auto costa = [](double, double lon) {  // sea from 1.5 km west, flat ground at 2 m
        return (lon - LON) * 111320 * std::cos(LAT * modAstro::GRAD_A_RAD) < -1500 ? 0.0 : 2.0;
    };
    modTerreno3D::MallaTerreno tierra, mar;
    ASSERT_TRUE(modTerreno3D::ConstruirTerreno(LAT, LON, costa, tierra));
    ASSERT_TRUE(modTerreno3D::ConstruirTerreno(LAT, LON, [](double, double) { return 0.0; }, mar));
    const auto banda = modTerreno3D::ColorBanda(1);
    const float sombra = modTerreno3D::DireccionLuz()[1];  // flat ground
    const int suelo[3] = {qRound(255 * sombra * banda[0]), qRound(255 * sombra * banda[1]),
                          qRound(255 * sombra * banda[2])};
    const int agua[3] = {qRound(255 * 0.18), qRound(255 * 0.35), qRound(255 * 0.55)};
    constexpr int W = 960, H = 600;
    MarcoGL3D marco(W, H);
    ASSERT_TRUE(marco.Valido());
    struct Punto {
        float x, y, z;  // scene frame, metres
        bool esSuelo;
    };
    // From above, heading 0: north up, east to the right, 8000 m over the observer's ground.
    EstadoVista3D cenital;
    cenital.Camara.Cenital = true;
    const auto pixelCenital = [&](const Punto& p) {
        const double t = std::tan(cenital.Camara.Fov / 2 * modAstro::GRAD_A_RAD), lejos = 8000 - p.y;
        return QPoint(int((p.x / (lejos * t * W / H) + 1) / 2 * W), int((1 + p.z / (lejos * t)) / 2 * H));
    };
    // At eye level on the shore, looking west and down at the water.
    EstadoVista3D ojo;
    ojo.Camara.Yaw = -90;
    ojo.Camara.Pitch = -12;
    const auto pixelOjo = [&](const Punto& p) {
        const Proyeccion q = ProyectarPunto(ojo.Camara, p.x, p.y, p.z, W, H);
        EXPECT_TRUE(q.visible);
        return QPoint(int(q.sx), int(q.sy));
    };
    struct Vista {
        const char* nombre;
        const EstadoVista3D* e;
        const modTerreno3D::MallaTerreno* malla;
        std::function<QPoint(const Punto&)> pixel;
        std::vector<Punto> puntos;
    };
    const Vista vistas[] = {
        {"costa_cenital", &cenital, &tierra, pixelCenital,
         {{-1000, 0, -2500, true}, {1000, 0, -1000, true}, {2500, 0, 1500, true}, {-500, 0, 2500, true},
          {300, 0, 300, true}, {-1200, 0, 800, true}, {-3000, -2, 0, false}, {-4000, -2, -2000, false},
          {-2500, -2, 2500, false}, {-1800, -2, -400, false}}},
        {"mar_ojo", &ojo, &mar, pixelOjo,
         {{-15, 0, 3, false}, {-40, 0, -10, false}, {-120, 0, 25, false}, {-400, 0, -60, false}}},
    };
    for (const Vista& v : vistas) {
        marco.Activar();
        modDibujo3D::RenderizarVista3D(*v.e, v.malla, nullptr, W, H);
        marco.Terminar();
        const QImage img = marco.Imagen();
        if (qEnvironmentVariableIsSet("VELMORA_CAPTURAS"))
            img.save(qEnvironmentVariable("VELMORA_CAPTURAS") + "/vista3d_" + v.nombre + ".png");
        for (const Punto& p : v.puntos) {
            const QPoint px = v.pixel(p);
            ASSERT_TRUE(img.rect().contains(px)) << v.nombre << " " << p.x << "," << p.z;
            const int* c = p.esSuelo ? suelo : agua;
            EXPECT_TRUE(Cerca(img.pixel(px), c[0], c[1], c[2], 8))
                << v.nombre << " " << p.x << "," << p.z << " at " << px.x() << "," << px.y() << ": " << std::hex
                << img.pixel(px);
        }
    }
}

TEST_F(ConOpenGL, RosaDeLosVientosGiraConElRumboYGuardaSuTamanoEnPantallasDensas) {
    struct Caso {
        float yaw;
        int arribaR, arribaG, arribaB;  // the needle under the index
        int izqR, izqG, izqB;           // the needle to the left
    };
    const Caso casos[] = {
        {0, 255, 64, 64, 38, 115, 38},     // north up, west left
        {90, 77, 217, 77, 255, 64, 64},    // east under the index, north to the left
        {-90, 38, 115, 38, 140, 38, 38},   // west under the index, south to the left
    };
    // A picture of 400 x 300 logical pixels at one and at two device pixels each: the rose and
    // its lines measure the same in logical pixels.
    for (int escala : {1, 2}) {
        MarcoGL3D marco(400 * escala, 300 * escala);
        ASSERT_TRUE(marco.Valido());
        const auto px = [escala](int logico) { return logico * escala; };
        const int cx = 400 - 58, cy = 58;  // centre, logical pixels from the top left
        EstadoVista3D e;
        for (const Caso& c : casos) {
            e.Camara.Yaw = c.yaw;
            marco.Activar();
            modDibujo3D::RenderizarVista3D(e, nullptr, nullptr, px(400), px(300), float(escala));
            marco.Terminar();
            const QImage img = marco.Imagen();
            if (qEnvironmentVariableIsSet("VELMORA_CAPTURAS") && c.yaw == 0)
                img.save(qEnvironmentVariable("VELMORA_CAPTURAS") + QStringLiteral("/vista3d_rosa_x%1.png").arg(escala));
            EXPECT_TRUE(Cerca(img.pixel(px(cx), px(cy - 15)), c.arribaR, c.arribaG, c.arribaB)) << escala << " " << c.yaw;
            EXPECT_TRUE(Cerca(img.pixel(px(cx - 15), px(cy)), c.izqR, c.izqG, c.izqB)) << escala << " " << c.yaw;
            EXPECT_TRUE(Cerca(img.pixel(px(cx), px(cy - 49)), 255, 255, 255, 10)) << escala << " " << c.yaw;  // index
            // The disc reaches 44 logical pixels from the centre, no further (down to the left,
            // clear of needles and letters).
            EXPECT_TRUE(Cerca(img.pixel(px(cx - 29), px(cy + 29)), 26, 33, 46, 12)) << escala << " " << c.yaw;
            EXPECT_FALSE(Cerca(img.pixel(px(cx - 33), px(cy + 33)), 26, 33, 46, 12)) << escala << " " << c.yaw;
        }
        // The outer ring, 1.5 logical pixels wide, straight below the centre.
        int anillo = 0;
        const QImage img = marco.Imagen();
        for (int y = px(cy + 40); y <= px(cy + 48); ++y) anillo += Cerca(img.pixel(px(cx), y), 179, 191, 217, 30);
        EXPECT_GE(anillo, escala == 1 ? 1 : 3) << escala;
        EXPECT_LE(anillo, escala == 1 ? 2 : 4) << escala;
    }
}

// ---------------------------------------------------------------- the window

namespace {

// A window on injected terrain: heights of a function, no download, message boxes recorded.
class VentanaVista3D : public ConOpenGL {
protected:
    void SetUp() override {
        ConOpenGL::SetUp();
        if (IsSkipped()) return;
        modI18n::DescargarIdiomas();
        modI18n::CargarIdioma(QStringLiteral("es"));
        Avisos3D::Establecer([this](QMessageBox::Icon, const QString&, const QString& texto) { mensajes_ << texto; });
        frmVista3D::EstablecerFuentesTerreno(
            [this](double lat, double lon) { return Altura(lat, lon); },
            [this](double, double, double, std::function<void(int)> listo) { return Preparar(std::move(listo)); });
        v_ = new frmVista3D;
    }
    void TearDown() override {
        delete v_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmVista3D::EstablecerFuentesTerreno({}, {});
        Avisos3D::Establecer({});
    }
    // A preparation that is ready on the next turn of the loop, with no tile missing, unless the
    // window lets it go first; alPreparar_ is told of it before.
    std::unique_ptr<QObject> Preparar(std::function<void(int)> listo) {
        ++descargas_;
        auto preparacion = std::make_unique<QObject>();
        preparaciones_.push_back(preparacion.get());
        if (alPreparar_) alPreparar_(descargas_);
        QTimer::singleShot(0, preparacion.get(), [listo = std::move(listo)] { listo(0); });
        return preparacion;
    }
    // The build has ended (its terrain ready, or the window gone).
    bool EsperarConstruccion() {
        return apoyo_espera::Hasta([this] { return v_.isNull() || !v_->Construyendo(); });
    }
    double Altura(double lat, double lon) {
        ++alturas_;
        if (alturas_ == 1 || primeraDePasada_) {
            observadores_.push_back(lat);  // the first height of a pass is the observer's own
            primeraDePasada_ = false;
        }
        if (alPedir_) alPedir_(alturas_);
        return lat * 10 + lon;
    }

    QPointer<frmVista3D> v_;
    QStringList mensajes_;
    int descargas_ = 0;
    int alturas_ = 0;
    bool primeraDePasada_ = false;
    std::vector<double> observadores_;
    std::function<void(int)> alPedir_;
    std::function<void(int)> alPreparar_;
    std::vector<QPointer<QObject>> preparaciones_;
};

}  // namespace

TEST_F(VentanaVista3D, AbreConstruyeYConservaLaCamara) {
    v_->mostrar(LAT, LON, -9999, -9999, 2026, 6, 21, 2, 21.5);
    ASSERT_TRUE(EsperarConstruccion());
    ASSERT_NE(v_->Malla(), nullptr);
    EXPECT_EQ(alturas_, 1 + modTerreno3D::NUM_VERTICES);  // one build, whatever the activations
    EXPECT_EQ(descargas_, 1);
    EXPECT_DOUBLE_EQ(v_->Malla()->AlturaSuelo, LAT * 10 + LON);
    EXPECT_FLOAT_EQ(v_->Estado().Camara.Yaw, 0);
    EXPECT_FLOAT_EQ(v_->Estado().Camara.Pitch, 0);
    EXPECT_FLOAT_EQ(v_->Estado().Camara.Fov, 60);
    ASSERT_NE(v_->Trayectorias(), nullptr);
    EXPECT_GE(v_->Trayectorias()->NumEventos, 3);
    EXPECT_EQ(v_->TextoEstado(), QStringLiteral("Vista 3D - arrastra para girar la camara"));
    EXPECT_TRUE(v_->windowTitle().startsWith(QStringLiteral("Vista 3D del horizonte  -  Observador 40")));
    EXPECT_GE(static_cast<QOpenGLWidget*>(v_->picVista())->format().depthBufferSize(), 24);
    EXPECT_TRUE(mensajes_.isEmpty());

    // Activations after the build start nothing: shown again, the window takes the showing as an
    // activation on a later turn of the loop; by the turn of a call posted after the showing, no
    // zone has been asked for.
    v_->hide();
    v_->show();
    bool trasActivar = false;
    QTimer::singleShot(0, v_, [&trasActivar] { trasActivar = true; });
    ASSERT_TRUE(apoyo_espera::Hasta([&trasActivar] { return trasActivar; }));
    EXPECT_EQ(descargas_, 1);
    EXPECT_EQ(alturas_, 1 + modTerreno3D::NUM_VERTICES);

    v_->ActualizarYaw(135, -9999);
    EXPECT_FLOAT_EQ(v_->Estado().Camara.Yaw, 135);
    v_->ActualizarHora(6);
    EXPECT_DOUBLE_EQ(v_->Estado().Hora, 6);
}

// The caption names the observer the view shows (its words are the format's own, whatever the
// language): written when the view opens, written again when the observer moves while it is open,
// and kept by a switch of language, which changes the words around it.
TEST_F(VentanaVista3D, ElTituloNombraAlObservadorQueMuestra) {
    v_->mostrar(37.11, -3.55, -9999, -9999, 2026, 6, 21, 2, 12);
    EXPECT_EQ(v_->windowTitle(), TituloObservador(37.11, -3.55));
    ASSERT_TRUE(EsperarConstruccion());

    v_->ActualizarObservador(40.11, -3.25, -9999, -9999);
    EXPECT_EQ(v_->windowTitle(), TituloObservador(40.11, -3.25));
    EXPECT_TRUE(v_->windowTitle().startsWith(QStringLiteral("Vista 3D del horizonte  -  Observador 40")));
    ASSERT_TRUE(EsperarConstruccion());

    for (const char* idioma : {"en", "fr", "es"}) {
        SCOPED_TRACE(idioma);
        modI18n::CargarIdioma(QString::fromLatin1(idioma));
        v_->Retraducir();
        EXPECT_EQ(v_->windowTitle(), TituloObservador(40.11, -3.25));
        EXPECT_EQ(v_->chkCenital()->text(), modI18n::T(QStringLiteral("vista3d.chk.cenital")));
    }
    modI18n::CargarIdioma(QStringLiteral("en"));
    v_->Retraducir();
    v_->ActualizarObservador(-33.8688, 151.2093, -9999, -9999);
    EXPECT_EQ(v_->windowTitle(), TituloObservador(-33.8688, 151.2093));
    ASSERT_TRUE(EsperarConstruccion());
}

// Run by the next test in a program of its own started with QT_SCALE_FACTOR=2 (the factor is
// read once, when the application starts): two device pixels to a logical one.
TEST_F(VentanaVista3D, DISABLED_EnPantallaDensaLaRosaMideLoMismo) {
    ASSERT_DOUBLE_EQ(v_->devicePixelRatioF(), 2.0);
    v_->resize(900, 600);
    v_->mostrar(LAT, LON, 0, 0, 2026, 6, 21, 2, 12);
    ASSERT_TRUE(EsperarConstruccion());
    const QImage img = v_->Captura();
    ASSERT_FALSE(img.isNull());
    const int ancho = v_->picVista()->width();
    ASSERT_EQ(img.width(), 2 * ancho);
    if (qEnvironmentVariableIsSet("VELMORA_CAPTURAS"))
        img.save(qEnvironmentVariable("VELMORA_CAPTURAS") + "/vista3d_densa.png");
    // The rose's centre 58 logical pixels from the right and top edges, its disc 44 across.
    const int cx = 2 * (ancho - 58), cy = 2 * 58;
    EXPECT_TRUE(Cerca(img.pixel(cx, cy - 2 * 15), 255, 64, 64)) << std::hex << img.pixel(cx, cy - 30);  // north
    EXPECT_TRUE(Cerca(img.pixel(cx, cy - 2 * 49), 255, 255, 255, 10));                                   // index
    EXPECT_TRUE(Cerca(img.pixel(cx - 2 * 29, cy + 2 * 29), 26, 33, 46, 12));
    EXPECT_FALSE(Cerca(img.pixel(cx - 2 * 33, cy + 2 * 33), 26, 33, 46, 12));
}

TEST_F(ConOpenGL, EnPantallaDensaLaRosaMideLoMismo) {
    QProcessEnvironment escala;
    escala.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    apoyo_proceso_hijo::EjecutarEnHijo(QStringLiteral("VentanaVista3D.DISABLED_EnPantallaDensaLaRosaMideLoMismo"), escala);
}

TEST_F(VentanaVista3D, RuedaArrastreYCenitalDesdeElRaton) {
    v_->mostrar(LAT, LON, 10, 5, 2026, 6, 21, 2, 12);
    ASSERT_TRUE(EsperarConstruccion());
    QWidget* pic = v_->picVista();
    QWheelEvent rueda(QPointF(50, 50), pic->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pic, &rueda);
    EXPECT_FLOAT_EQ(v_->Estado().Camara.Fov, 50);
    QWheelEvent lateral(QPointF(50, 50), pic->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(120, 0), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pic, &lateral);
    EXPECT_FLOAT_EQ(v_->Estado().Camara.Fov, 50);

    auto raton = [pic](QEvent::Type tipo, QPointF p, Qt::MouseButton b, Qt::MouseButtons bs) {
        QMouseEvent e(tipo, p, pic->mapToGlobal(p), b, bs, Qt::NoModifier);
        QCoreApplication::sendEvent(pic, &e);
    };
    raton(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    raton(QEvent::MouseMove, {140, 120}, Qt::NoButton, Qt::LeftButton);
    raton(QEvent::MouseButtonRelease, {140, 120}, Qt::LeftButton, Qt::NoButton);
    EXPECT_FLOAT_EQ(v_->Estado().Camara.Yaw, 0);    // 10 - 0.25 x 40
    EXPECT_FLOAT_EQ(v_->Estado().Camara.Pitch, 10);  // 5 + 0.25 x 20
    EXPECT_EQ(v_->TextoEstado(), QStringLiteral("Mirando az 0°  inclinacion 10°  FOV 50°"));
    // A move without a drag names what lies under the pointer, or the camera.
    raton(QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(v_->TextoEstado(), QStringLiteral("Mirando az 0°  inclinacion 10°  FOV 50°"));
    v_->chkCenital()->setChecked(true);
    EXPECT_TRUE(v_->Estado().Camara.Cenital);
    EXPECT_FALSE(v_->Captura().isNull());
}

TEST_F(VentanaVista3D, UnObservadorNuevoDuranteLaConstruccionSeConstruyeDespues) {
    // While the first zone is prepared two new observers arrive through the message loop, and
    // the window is activated again: the running build ends its pass, builds no mesh for an
    // observer that is no longer the latest, then prepares and builds the last observer once.
    alPreparar_ = [this](int n) {
        if (n != 1) return;
        QTimer::singleShot(0, v_, [this] { v_->ActualizarObservador(41.0, 2.0, -9999, -9999); });
        QTimer::singleShot(0, v_, [this] { v_->ActualizarObservador(42.0, 3.0, 45, -9999); });
        QTimer::singleShot(0, v_, [this] { v_->activateWindow(); });
    };
    v_->mostrar(LAT, LON, -9999, -9999, 2026, 6, 21, 2, 12);
    EXPECT_TRUE(v_->Construyendo());
    ASSERT_TRUE(EsperarConstruccion());
    EXPECT_EQ(descargas_, 2);
    EXPECT_EQ(alturas_, 1 + modTerreno3D::NUM_VERTICES);
    EXPECT_EQ(observadores_, (std::vector<double>{42.0}));
    ASSERT_NE(v_->Malla(), nullptr);
    EXPECT_DOUBLE_EQ(v_->Malla()->AlturaSuelo, 42.0 * 10 + 3.0);
    EXPECT_DOUBLE_EQ(v_->Estado().ObsLat, 42.0);
    EXPECT_FLOAT_EQ(v_->Estado().Camara.Yaw, 45);
    // Each pass's preparation is let go by the time its pass has ended.
    EXPECT_TRUE(std::all_of(preparaciones_.begin(), preparaciones_.end(),
                            [](const QPointer<QObject>& p) { return p.isNull(); }));
}

TEST_F(VentanaVista3D, CerrarODestruirDuranteLaConstruccionLaDetiene) {
    for (const bool destruir : {false, true}) {
        SCOPED_TRACE(destruir ? "destroyed" : "closed");
        if (!v_) v_ = new frmVista3D;
        alturas_ = 0;
        preparaciones_.clear();
        v_->mostrar(LAT, LON, -9999, -9999, 2026, 6, 21, 2, 12);
        ASSERT_EQ(preparaciones_.size(), 1u);
        ASSERT_FALSE(preparaciones_[0].isNull());
        if (destruir)
            delete v_.data();  // as the main window's unload does
        else
            v_->close();
        // The preparation is let go at once, so it never answers; nothing is built after.
        EXPECT_TRUE(preparaciones_[0].isNull());
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(alturas_, 0);
        EXPECT_TRUE(v_.isNull());
    }
}

// ---------------------------------------------------------------- the ridge of the test server

namespace {

class Cresta3D : public apoyo_dem::CacheTemporal {
protected:
    void SetUp() override {
        CacheTemporal::SetUp();
        if (!SuperficieMapa::OpenGLDisponible()) GTEST_SKIP() << "no OpenGL on this display";
        modI18n::CargarIdioma(QStringLiteral("es"));
    }

    // The picture looking east at sunrise on the equinox, and where the Sun's path lies in it.
    QImage Mirar(const apoyo_dem::Cresta& cresta, modTrayectorias3D::TrayectoriasDia& tr, Camara3D& cam) {
        ServidorPrueba servidor;
        apoyo_dem::ServirZona(servidor, LAT, LON, cresta);
        ApuntarServidorDEM(servidor.Base());
        QPointer<frmVista3D> v = new frmVista3D;
        v->resize(1000, 700);
        v->mostrar(LAT, LON, 90, 4, 2026, 3, 20, 0, 5);
        EXPECT_TRUE(apoyo_espera::Hasta([&v] { return !v->Construyendo(); }));
        EXPECT_NE(v->Malla(), nullptr);
        tr = *v->Trayectorias();
        cam = v->Estado().Camara;
        const QImage img = v->Captura();
        delete v.data();
        return img;
    }
};

}  // namespace

TEST_F(Cresta3D, LaCrestaOcultaElCaminoDelSol) {
    modTrayectorias3D::TrayectoriasDia tr;
    Camara3D cam;
    const QImage llano = Mirar(apoyo_dem::Cresta{}, tr, cam);
    // The next window finds the ridge's tiles on the server, not the flat ones in the cache.
    modDEM::LiberarTilesDEM();
    QDir zoom12 = QFileInfo(modHTTP::RutaTileDEM(modDEM::ZOOM_DEM, 0, 0)).dir();
    ASSERT_TRUE(zoom12.cdUp());
    ASSERT_TRUE(zoom12.removeRecursively());
    // A ridge 1000 m high from 9 to 11 km east: about 6 degrees above the eye.
    const QImage cresta = Mirar(apoyo_dem::CrestaAlEste(LAT, LON, 9.0, 11.0, 1000.0), tr, cam);
    ASSERT_FALSE(llano.isNull());
    ASSERT_FALSE(cresta.isNull());
    if (qEnvironmentVariableIsSet("VELMORA_CAPTURAS")) {
        llano.save(qEnvironmentVariable("VELMORA_CAPTURAS") + "/vista3d_llano.png");
        cresta.save(qEnvironmentVariable("VELMORA_CAPTURAS") + "/vista3d_cresta.png");
    }
    int bajas = 0, altas = 0;
    for (int k = 0; k < modTrayectorias3D::MUESTRAS; ++k) {
        const double alt = tr.SolAlt[k];
        const bool baja = alt > 0.8 && alt < 4.0, alta = alt > 10 && alt < 20;
        if (!baja && !alta) continue;
        const auto p3 = modTrayectorias3D::AzAltAXYZ(tr.SolAz[k], alt);
        const Proyeccion p = ProyectarPunto(cam, p3.x, p3.y, p3.z, llano.width(), llano.height());
        if (!p.visible || !llano.rect().contains(int(p.sx), int(p.sy))) continue;
        EXPECT_TRUE(HayAmarillo(llano, int(p.sx), int(p.sy))) << "flat, altitude " << alt;
        if (baja) {
            ++bajas;
            EXPECT_FALSE(HayAmarillo(cresta, int(p.sx), int(p.sy))) << "ridge, altitude " << alt;
        } else {
            ++altas;
            EXPECT_TRUE(HayAmarillo(cresta, int(p.sx), int(p.sy))) << "ridge, altitude " << alt;
        }
    }
    EXPECT_GE(bajas, 1);
    EXPECT_GE(altas, 1);
}

// ---------------------------------------------------------------- terrain tiles that fail

namespace {

constexpr double RADIO_3D = modTerreno3D::RADIO_DESCARGA_M;

// The view with its own terrain sources (the tiles of the test server), the languages as the
// program ships them and the clock of the failed tiles in the test's hand.
class TilesQueFaltan3D : public apoyo_dem::CacheTemporal {
protected:
    void SetUp() override {
        CacheTemporal::SetUp();
        if (!SuperficieMapa::OpenGLDisponible()) GTEST_SKIP() << "no OpenGL on this display";
        ASSERT_TRUE(programa_.isValid());
        ASSERT_TRUE(apoyo::CopiarIdiomas(programa_.path()));
        EstablecerCarpetaPrograma(programa_.path());
        modI18n::DescargarIdiomas();
        modI18n::CargarIdioma(QStringLiteral("es"));
        modDescargas::EstablecerReloj([this] { return ahoraMs_; });
        std::vector<std::int32_t> txs, tys;
        zona_ = modDEM::ListaTilesDEMZona(LAT, LON, RADIO_3D, txs, tys);
    }
    void TearDown() override {
        delete v_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        modDescargas::EstablecerReloj({});
        modDescargas::OlvidarFallos();
        modI18n::DescargarIdiomas();
        EstablecerCarpetaPrograma(QString());
        CacheTemporal::TearDown();
    }
    // Opens the view at (lat, lon) on the equinox, looking east and a little down, and waits
    // for its build.
    void Abrir(double lat = LAT, double lon = LON) {
        delete v_.data();
        v_ = new frmVista3D;
        v_->resize(1000, 700);
        v_->mostrar(lat, lon, 90, -3, 2026, 3, 20, 0, 12);
        ASSERT_TRUE(apoyo_espera::Hasta([this] { return !v_->Construyendo(); }));
    }
    // The colour of the picture a little below its centre: ground, when the camera looks down.
    QRgb Suelo() {
        const QImage img = v_->Captura();
        return img.isNull() ? 0 : img.pixel(img.width() / 2, img.height() * 3 / 4);
    }

    QTemporaryDir programa_;
    QPointer<frmVista3D> v_;
    std::int64_t ahoraMs_ = 1000000;
    int zona_ = 0;  // tiles of the view's zone at (LAT, LON)
};

}  // namespace

// The server answers 404, lets some tiles wait for ever, or nothing listens: the build asks for
// each tile once and reads no height from the network; no terrain is drawn (the grey ground of a
// view without terrain, not sea-level ground) and the status line counts the missing tiles.
TEST_F(TilesQueFaltan3D, SinSusTilesNoHayRelieveYNingunoSePideDosVeces) {
    const auto [otx, oty] = apoyo_dem::TileDe(LAT, LON);
    const std::set<std::pair<std::int32_t, std::int32_t>> callados{{otx, oty}, {otx + 1, oty}};
    struct Caso {
        const char* nombre;
        bool escucha;   // false: nothing listens at the server's address
        bool callados;  // true: the zone is served but for two tiles that never get an answer
        int faltan;
    };
    const Caso casos[] = {
        {"404", true, false, zona_},
        {"two tiles stalled", true, true, 2},
        {"nothing listening", false, false, zona_},
    };
    const QRgb sinTerreno = qRgb(qRound(255 * 0.27), qRound(255 * 0.30), qRound(255 * 0.34));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QDir(Raiz()).removeRecursively();
        modDEM::LiberarTilesDEM();
        modDescargas::OlvidarFallos();
        ServidorPrueba servidor;
        if (c.callados) {
            apoyo_dem::ServirZonaLlana(servidor, LAT, LON, RADIO_3D, 700, callados);
            for (const auto& [tx, ty] : callados)
                servidor.Responder(apoyo_dem::RutaServidorDEM(tx, ty), ServidorPrueba::Respuesta::Muda());
        }
        ApuntarServidorDEM(c.escucha ? servidor.Base() : QStringLiteral("http://127.0.0.1:%1").arg(ServidorPrueba::PuertoCerrado()));
        Abrir();
        EXPECT_EQ(v_->Malla(), nullptr);
        EXPECT_EQ(v_->TextoEstado().toStdString(),
                  QStringLiteral("Sin relieve: teselas del terreno sin obtener: %1").arg(c.faltan).toStdString());
        const QMap<QString, int> veces = apoyo_dem::PeticionesPorTile(servidor);
        EXPECT_EQ(veces.size(), c.escucha ? zona_ : 0);
        for (auto it = veces.cbegin(); it != veces.cend(); ++it) EXPECT_EQ(it.value(), 1) << it.key().toStdString();
        EXPECT_TRUE(Cerca(Suelo(), qRed(sinTerreno), qGreen(sinTerreno), qBlue(sinTerreno), 6)) << std::hex << Suelo();
        EXPECT_NE(v_->Trayectorias(), nullptr);
    }
}

// The notice comes in the user's language and stays first in the status line while the pointer
// moves over the view, after a change of language too.
TEST_F(TilesQueFaltan3D, ElAvisoEstaEnElIdiomaDelUsuarioYSeQuedaEnLaLineaDeEstado) {
    modI18n::CargarIdioma(QStringLiteral("en"));
    ServidorPrueba servidor;  // 404 to everything
    ApuntarServidorDEM(servidor.Base());
    Abrir();
    const QString aviso = QStringLiteral("No terrain: terrain tiles not obtained: %1").arg(zona_);
    EXPECT_EQ(v_->TextoEstado().toStdString(), aviso.toStdString());
    QWidget* pic = v_->picVista();
    QMouseEvent mover(QEvent::MouseMove, QPointF(5, 5), pic->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(pic, &mover);
    EXPECT_TRUE(v_->TextoEstado().startsWith(aviso + QStringLiteral("  ·  Mirando az"))) << v_->TextoEstado().toStdString();
    modI18n::CargarIdioma(QStringLiteral("fr"));
    v_->Retraducir();
    EXPECT_TRUE(v_->TextoEstado().startsWith(QStringLiteral("Pas de relief : tuiles du relief non obtenues : %1").arg(zona_)))
        << v_->TextoEstado().toStdString();
}

// The build holds its zone's tiles until its mesh is built: a horizon that ends meanwhile, and
// forgets every tile no build holds, leaves them (the memory's bound and the holds themselves are
// the terrain module's, tests/map/test_dem.cpp).
TEST_F(TilesQueFaltan3D, UnHorizonteQueAcabaDuranteLaConstruccionNoLeQuitaSusTiles) {
    apoyo_dem::GuardarZonaLlana(LAT, LON, RADIO_3D, 700);
    int alturas = 0;
    frmVista3D::EstablecerFuentesTerreno(
        [&alturas](double lat, double lon) {
            if (++alturas == 1) modDEM::LiberarTilesDEM();  // as the build reads its first height
            return modDEM::AlturaEnMemoria(lat, lon);
        },
        {});
    Abrir();
    frmVista3D::EstablecerFuentesTerreno({}, {});
    ASSERT_EQ(alturas, 1 + modTerreno3D::NUM_VERTICES);
    ASSERT_NE(v_->Malla(), nullptr);
    EXPECT_NEAR(v_->Malla()->AlturaSuelo, 700, 1e-3);
    const modTerreno3D::MallaTerreno& m = *v_->Malla();
    for (int i = 0; i < modTerreno3D::NUM_VERTICES; ++i) {
        // Flat ground: each vertex lies only the curvature's drop below the observer's.
        const double d = std::hypot(m.X(i), m.Z(i));
        ASSERT_NEAR(m.Y(i), -modGeo::CaidaCurvaturaM(d, modGeo::RADIO_TIERRA_EFECTIVO_M), 1e-2) << i;
    }
    // Once the build has ended its tiles are free to go: nothing holds them any more.
    modDEM::LiberarTilesDEM();
    EXPECT_EQ(modDEM::NumTilesDEM(), 0);
}

// ---------------------------------------------------------------- a server that never answers

namespace {

// The view against a terrain server that takes every request and never answers (a captive
// portal, a dead link): its zone's first requests stay open until the client gives them up, which
// it does only when the test acts (the downloads' time-outs held off).
class ServidorMudo3D : public apoyo_dem::CacheTemporal {
protected:
    void SetUp() override {
        CacheTemporal::SetUp();
        if (!SuperficieMapa::OpenGLDisponible()) GTEST_SKIP() << "no OpenGL on this display";
        modI18n::CargarIdioma(QStringLiteral("es"));
        modDescargas::OlvidarFallos();
    }
    void TearDown() override {
        delete v_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        modDescargas::OlvidarFallos();
        CacheTemporal::TearDown();
    }
    // A mute server of its own, where the terrain tiles are asked for.
    std::unique_ptr<ServidorPrueba> Mudo() {
        apoyo_red::SinTiempoAgotado();
        auto servidor = std::make_unique<ServidorPrueba>();
        servidor->ResponderPorDefecto(ServidorPrueba::Respuesta::Muda());
        ApuntarServidorDEM(servidor->Base());
        return servidor;
    }
    void Abrir() {
        v_ = new frmVista3D;
        v_->resize(1000, 700);
        v_->mostrar(LAT, LON, 90, -3, 2026, 3, 20, 0, 12);
    }
    // The zone's first requests, as many as go at once, are open at the server.
    static bool PrimerasPeticiones(const ServidorPrueba& servidor) {
        return apoyo_espera::Hasta([&servidor] { return servidor.Rutas().size() >= modHTTP::DESCARGAS_LOTE; });
    }

    QPointer<frmVista3D> v_;
};

}  // namespace

// The window's thread runs no event loop of its own while the zone is prepared: opening returns
// at once with the build under way, and no loop runs inside it nor deeper than the test's own.
TEST_F(ServidorMudo3D, MientrasPreparaLaVentanaNoEsperaEnUnBucleAnidado) {
    const auto servidor = Mudo();
    const int nivel = QThread::currentThread()->loopLevel();
    int nivelMaximo = nivel;
    bool enMostrar = false, dentroDeMostrar = false;
    int vueltasConstruyendo = 0;  // turns of the loop the probe saw while the build waited
    QTimer sonda;
    QObject::connect(&sonda, &QTimer::timeout, &sonda, [&] {
        nivelMaximo = std::max(nivelMaximo, QThread::currentThread()->loopLevel());
        dentroDeMostrar = dentroDeMostrar || enMostrar;
        if (v_ && v_->Construyendo()) ++vueltasConstruyendo;
    });
    sonda.start(0);
    enMostrar = true;
    Abrir();
    enMostrar = false;
    EXPECT_TRUE(v_->Construyendo());
    ASSERT_TRUE(PrimerasPeticiones(*servidor));
    // The requests may all be out before the test's wait turned its loop: the probe looks at least
    // once while the build waits.
    ASSERT_TRUE(apoyo_espera::Hasta([&] { return vueltasConstruyendo > 0; }));
    // Each a tile of the zone, none answered: the build still waits, its window free.
    EXPECT_TRUE(v_->Construyendo());
    EXPECT_EQ(v_->TextoEstado().toStdString(), "Descargando tiles DEM...");
    EXPECT_FALSE(dentroDeMostrar);
    EXPECT_EQ(nivelMaximo, nivel + 1);  // the test's own wait, and no loop inside it
}

// Closing the view stops its preparation at once: the window goes, and its preparation with the
// batch it ran, so nothing more can be asked for; every request the server saw is given up at its
// connection, and a stop is no failure of the server's. (The program closed with the view
// waiting, which destroys it and closes the download session: tests/app/test_vistas3d_menu.cpp.)
TEST_F(ServidorMudo3D, CerrarLaVistaDetieneSuPreparacionEnSeguida) {
    const auto servidor = Mudo();
    Abrir();
    ASSERT_TRUE(PrimerasPeticiones(*servidor));
    const QStringList pedidas = servidor->Rutas();
    v_->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(v_.isNull());
    QStringList vistas;  // the requests the server saw, each closed by the client
    ASSERT_TRUE(apoyo_espera::Hasta([&] {
        vistas = servidor->Rutas();
        return apoyo_dem::TodasCerradasPorElCliente(*servidor, vistas);
    }));
    EXPECT_EQ(vistas, pedidas);
    for (const QString& ruta : pedidas) EXPECT_TRUE(apoyo_dem::PedidaSinFalloAnotado(ruta));
}
