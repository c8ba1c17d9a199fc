// The globe drawn on the map surface with the committed Earth image: day and night, the Sun's
// disc, the depth buffer, the texture loaders and a new context, the cross-fade's capture.
// Needs a display with OpenGL (xvfb-run with Mesa); without one the suite is skipped.
#include "apoyo_gl.h"
#include "engine/modAstro.h"
#include "platform/Rutas.h"
#include "services/modGDIPlus.h"
#include "views3d/TransicionGlobo.h"
#include "views3d/modGlobo.h"
#include "views3d/modGloboTexturas.h"

#include "apoyo_imagenes.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr double RAD = modAstro::GRAD_A_RAD;
constexpr int ANCHO = 600, ALTO = 400;
const QString IMAGEN_TIERRA = QStringLiteral(VELMORA_SOURCE_DIR "/recursos/mundo_texturas/mundo_200401.jpg");

struct Rgb {
    double r, g, b;
};

Rgb Media(const QImage& img, int cx, int cy, int radio) {
    Rgb m{0, 0, 0};
    int n = 0;
    for (int y = cy - radio; y <= cy + radio; ++y)
        for (int x = cx - radio; x <= cx + radio; ++x) {
            const QRgb p = img.pixel(x, y);
            m.r += qRed(p);
            m.g += qGreen(p);
            m.b += qBlue(p);
            ++n;
        }
    return {m.r / n, m.g / n, m.b / n};
}

double Brillo(const Rgb& c) { return c.r + c.g + c.b; }

class GloboGL : public PruebaSuperficieGL {
protected:
    void SetUp() override {
        ASSERT_TRUE(modGDIPlus::IniciarGDIPlus());
        ASSERT_TRUE(dir_.isValid());
        EstablecerCarpetaPrograma(dir_.path());
        if (superficie_ == nullptr) GTEST_SKIP() << "no OpenGL on this display";
        if (!modOpenGL::CrearContextoGL(superficie_))
            GTEST_SKIP() << "no OpenGL: " << modOpenGL::ContextoGL.UltimoErrorGL.toStdString();
        ASSERT_TRUE(modGlobo::InicializarGlobo(IMAGEN_TIERRA)) << modOpenGL::ContextoGL.UltimoErrorGL.toStdString();
        tierra_ = QImage(IMAGEN_TIERRA).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(tierra_.isNull());
        modGlobo::ReiniciarEstadoGlobo(g_);
    }
    void TearDown() override {
        modGlobo::RecargarGlobo(QString());
        EstablecerCarpetaPrograma(QString());
    }

    QImage Cuadro(float tilt, float spin, float distancia) {
        modGlobo::DibujarGloboGL(tilt, spin, ANCHO, ALTO, distancia);
        return superficie_->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }
    // The Earth image's mean colour around a place.
    Rgb Textura(double lat, double lon) const {
        const int x = static_cast<int>((lon + 180) / 360 * tierra_.width());
        const int y = static_cast<int>((90 - lat) / 180 * tierra_.height());
        return Media(tierra_, std::clamp(x, 2, tierra_.width() - 3), std::clamp(y, 2, tierra_.height() - 3), 2);
    }
    // The scene of 2024-06-21 11:00 UT: the Sun over the Sahara.
    void EscenaSolsticio(double& latSol, double& lonSol) {
        jd_ = modAstro::DiaJuliano(2024, 6, 21, 11.0 / 24.0);
        modGlobo::PrepararEscenaGlobo(jd_, g_, false, 0, 0, false, 0, 0);
        const modGlobo::Vector3f s = modGlobo::Escena().DirSol;
        latSol = std::asin(s.y) / RAD;
        lonSol = std::atan2(s.x, s.z) / RAD;
    }

    // A Milky Way image all of one grey, loaded as the globe's; OlvidarViaLactea lets it go again,
    // since the loader keeps its texture for good.
    void CargarViaLacteaGris(int gris) {
        QImage imagen(64, 32, QImage::Format_RGB32);
        imagen.fill(QColor(gris, gris, gris));
        CargarViaLactea(imagen);
    }
    void CargarViaLactea(const QImage& imagen) {
        const QString ruta = dir_.path() + "/vialactea.png";
        ASSERT_TRUE(imagen.save(ruta));
        ASSERT_TRUE(modGlobo::InicializarViaLactea(ruta)) << modOpenGL::ContextoGL.UltimoErrorGL.toStdString();
    }
    // A star catalogue of unnamed stars (right ascension, declination in degrees, magnitude) in the
    // program's file format, loaded as the globe's after whatever an earlier test loaded.
    struct Estrella {
        float ra, dec, mag;
    };
    void CargarEstrellas(std::initializer_list<Estrella> lista) {
        const QString ruta = dir_.path() + "/estrellas.dat";
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const auto i32 = [&f](qint32 v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        const auto f32 = [&f](float v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        i32(static_cast<qint32>(lista.size()));
        for (const Estrella& e : lista) {
            f32(e.ra);
            f32(e.dec);
            f32(e.mag);
            f.write("\0\0", 2);  // no name
        }
        f.close();
        modGlobo::ReiniciarCielo();  // the fixture's catalogue gives way to this one
        ASSERT_TRUE(modGlobo::InicializarEstrellas(ruta)) << modOpenGL::ContextoGL.UltimoErrorGL.toStdString();
    }
    // Only the given layers of the globe on, for the scene of jd_.
    void SoloCapas(std::initializer_list<int> capas) {
        for (int i = 0; i < modGlobo::NUM_CAPAS_GLOBO; ++i) g_.EstablecerCapa(i, false);
        for (const int i : capas) g_.EstablecerCapa(i, true);
        modGlobo::PrepararEscenaGlobo(jd_, g_, false, 0, 0, false, 0, 0);
    }
    // A camera (tilt 0, -30 or 30, the first spin that does it) that shows the sky direction of
    // right ascension and declination (degrees) on a sphere of the given radius clear of the Earth,
    // of the picture's edges and of the layer panels; false when none does.
    bool CamaraQueMuestra(double raGrados, double decGrados, float radio, float& tilt, float& spin,
                          modGlobo::PuntoCielo& p) const {
        const float x = static_cast<float>(std::cos(decGrados * RAD) * std::sin(raGrados * RAD));
        const float y = static_cast<float>(std::sin(decGrados * RAD));
        const float z = static_cast<float>(std::cos(decGrados * RAD) * std::cos(raGrados * RAD));
        for (const float t : {0.0f, -30.0f, 30.0f})
            for (int s = 0; s < 360; ++s) {
                p = modGlobo::ProyectarCielo(x, y, z, radio, modGlobo::Escena().AnguloCielo, t, static_cast<float>(s),
                                             2.5f, ANCHO, ALTO);
                if (p.delante && !modGlobo::PuntoOcultoPorTierra(p.x1, p.y2, p.z3, 2.5f) && p.sx > 40 &&
                    p.sx < ANCHO - 100 && p.sy > 40 && p.sy < ALTO - 140) {
                    tilt = t;
                    spin = static_cast<float>(s);
                    return true;
                }
            }
        return false;
    }
    static void OlvidarViaLactea() {
        GLuint textura = modGlobo::Texturas.TexturaViaLactea;
        glDeleteTextures(1, &textura);
        modGlobo::Texturas.TexturaViaLactea = 0;
    }

    QTemporaryDir dir_;
    QImage tierra_;
    modGlobo::EstadoGlobo g_;
    double jd_ = 0;
};

TEST_F(GloboGL, IluminadoBajoElSolOscuroEnLasAntipodas) {
    double lat = 0, lon = 0;
    EscenaSolsticio(lat, lon);
    ASSERT_GT(lat, 23);
    // Under the Sun the texture shows in full.
    const Rgb dia = Media(Cuadro(static_cast<float>(lat), static_cast<float>(-lon), 2.5f), ANCHO / 2, ALTO / 2, 2);
    const Rgb texDia = Textura(lat, lon);
    EXPECT_NEAR(Brillo(dia), Brillo(texDia), 0.15 * Brillo(texDia) + 6);
    // At the antipode the night keeps 22 % of it.
    const double latA = -lat, lonA = lon > 0 ? lon - 180 : lon + 180;
    const Rgb noche = Media(Cuadro(static_cast<float>(latA), static_cast<float>(-lonA), 2.5f), ANCHO / 2, ALTO / 2, 2);
    EXPECT_NEAR(Brillo(noche), 0.22 * Brillo(Textura(latA, lonA)), 0.15 * Brillo(Textura(latA, lonA)) + 6);
    // The same sand with the Sun on the other side: 22 %.
    const modGlobo::Vector3f s = modGlobo::Escena().DirSol;
    modGlobo::EstablecerSolLuna3D(false, 0, 0, 0, -s.x, -s.y, -s.z, 2.5f, 0.27f);
    const Rgb arenaDeNoche = Media(Cuadro(static_cast<float>(lat), static_cast<float>(-lon), 2.5f), ANCHO / 2, ALTO / 2, 2);
    EXPECT_NEAR(Brillo(arenaDeNoche), 0.22 * Brillo(dia), 0.05 * Brillo(dia) + 6);
    EXPECT_GT(Brillo(dia), 300);  // the Sahara is bright: the comparison means something
}

TEST_F(GloboGL, ElDiscoDelSolDondeLoPoneElMotor) {
    double lat = 0, lon = 0;
    EscenaSolsticio(lat, lon);
    // The camera over the equator, 150 degrees of longitude away from the Sun, 5 radii out:
    // the Sun shows beside the Earth, behind it.
    const double lonCam = lon + 150, d = 5;
    const modGlobo::Vector3f s = modGlobo::Escena().DirSol;
    const double S[3] = {6.0 * s.x, 6.0 * s.y, 6.0 * s.z};
    // A pinhole camera: forward to the globe's centre, up the north axis, right to the east.
    const double adelante[3] = {std::sin(lonCam * RAD), 0, std::cos(lonCam * RAD)};
    const double derecha[3] = {std::cos(lonCam * RAD), 0, -std::sin(lonCam * RAD)};
    const double xe = S[0] * derecha[0] + S[2] * derecha[2];
    const double ye = S[1];
    const double profundidad = d - (S[0] * adelante[0] + S[2] * adelante[2]);
    const double mitad = std::tan(25 * RAD), aspecto = static_cast<double>(ANCHO) / ALTO;
    const int px = static_cast<int>(std::lround(ANCHO / 2.0 * (1 + xe / profundidad / (mitad * aspecto))));
    const int py = static_cast<int>(std::lround(ALTO / 2.0 * (1 - ye / profundidad / mitad)));
    ASSERT_GT(px, 20);
    ASSERT_LT(px, ANCHO - 20);
    ASSERT_GT(py, 20);
    ASSERT_LT(py, ALTO - 20);

    const QImage img = Cuadro(0, static_cast<float>(-lonCam), static_cast<float>(d));
    // Without a Sun image the Sun is the plain pale-yellow sphere.
    const Rgb centro = Media(img, px, py, 1);
    EXPECT_NEAR(centro.r, 255, 4);
    EXPECT_NEAR(centro.g, 237, 4);
    EXPECT_NEAR(centro.b, 140, 4);
    // 40 pixels beyond its edge (about 28 pixels in radius) lies the sky.
    const double dx = px - ANCHO / 2.0, dy = py - ALTO / 2.0, n = std::hypot(dx, dy);
    const QRgb cielo = img.pixel(static_cast<int>(px + 70 * dx / n), static_cast<int>(py + 70 * dy / n));
    EXPECT_NEAR(qRed(cielo), 10, 2);
    EXPECT_NEAR(qGreen(cielo), 10, 2);
    EXPECT_NEAR(qBlue(cielo), 31, 2);
}

// Caps 0.004 radii apart, seen from 5 radii: the outer one must hide the inner one everywhere.
TEST_F(GloboGL, ElBufferDeProfundidadSeparaCapasMuyJuntas) {
    modGlobo::EstablecerSolLuna3D(false, 0, 0, 0, 0, 0, 1, 2.5f, 0.27f);
    modGlobo::EstablecerMarcadoresGlobo(false, false, 0, 0, 0, false, 0, 0, 0);
    modGlobo::DibujarGloboGL(20, 30, ANCHO, ALTO, 5);
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    EXPECT_GE(superficie_->format().depthBufferSize(), 24);
    EXPECT_GE(bits, 24);
    // With the globe's camera, on a cleared picture: the outer cap first, then the inner one.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    modGlobo::DibujarEsferaMarcador(0, 0, 0, 1.008f, 1, 0, 0);
    modGlobo::DibujarEsferaMarcador(0, 0, 0, 1.004f, 0, 1, 0);
    glFinish();
    const QImage img = superficie_->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    int rojos = 0, verdes = 0;
    for (int y = ALTO / 2 - 60; y <= ALTO / 2 + 60; y += 2)
        for (int x = ANCHO / 2 - 60; x <= ANCHO / 2 + 60; x += 2) {
            const QRgb p = img.pixel(x, y);
            if (qGreen(p) > 0) ++verdes;
            if (qRed(p) > 200) ++rojos;
        }
    EXPECT_EQ(rojos, 61 * 61);
    EXPECT_EQ(verdes, 0);
}

// The textured Milky Way is opaque and drawn after the Earth: it fills the sky with the image on
// the sky colour and leaves the Earth exactly as it was.
TEST_F(GloboGL, LaViaLacteaLlenaElCieloYNoTapaLaTierra) {
    ASSERT_NO_FATAL_FAILURE(CargarViaLacteaGris(100));
    double lat = 0, lon = 0;
    EscenaSolsticio(lat, lon);
    const QImage sinVia = Cuadro(static_cast<float>(lat), static_cast<float>(-lon), 2.5f);
    g_.EstablecerCapa(modGlobo::CAPA_VIA_LACTEA, true);
    modGlobo::PrepararEscenaGlobo(jd_, g_, false, 0, 0, false, 0, 0);
    const QImage conVia = Cuadro(static_cast<float>(lat), static_cast<float>(-lon), 2.5f);
    OlvidarViaLactea();

    const Rgb cielo = Media(sinVia, 10, 10, 2), via = Media(conVia, 10, 10, 2);
    EXPECT_NEAR(cielo.r, 10, 1);
    EXPECT_NEAR(cielo.b, 31, 1);
    EXPECT_NEAR(via.r, 100, 1);
    EXPECT_NEAR(via.g, 100, 1);
    EXPECT_NEAR(via.b, 121, 1);
    for (int y = ALTO / 2 - 40; y <= ALTO / 2 + 40; y += 8)
        for (int x = ANCHO / 2 - 40; x <= ANCHO / 2 + 40; x += 8)
            ASSERT_EQ(conVia.pixel(x, y), sinVia.pixel(x, y)) << "the sky drawn over the Earth at " << x << ", " << y;
}

// Over a bright Milky Way a faint star, a darker grey than the sky there, leaves the sky as it
// is instead of punching a dark speck into it; a bright one still shines above it.
TEST_F(GloboGL, UnaEstrellaDebilNoOscureceLaViaLactea) {
    // Two stars on the celestial equator: magnitude 6 at right ascension 90, -1 at 92.
    ASSERT_NO_FATAL_FAILURE(CargarEstrellas({{90, 0, 6}, {92, 0, -1}}));
    ASSERT_NO_FATAL_FAILURE(CargarViaLacteaGris(200));
    g_.EstablecerCapa(modGlobo::CAPA_VIA_LACTEA, true);
    double lat = 0, lon = 0;
    EscenaSolsticio(lat, lon);
    // A camera that shows both stars clear of the Earth.
    const double angulo = modGlobo::Escena().AnguloCielo;
    const auto proyectar = [&](int i, float tilt, float spin) {
        const auto& c = modGlobo::Estrellas();
        const auto k = static_cast<std::size_t>(i);
        return modGlobo::ProyectarCielo(c.EstrellaX[k], c.EstrellaY[k], c.EstrellaZ[k], 7, angulo, tilt, spin, 2.5f,
                                        ANCHO, ALTO);
    };
    const auto claro = [&](const modGlobo::PuntoCielo& p) {
        return p.delante && !modGlobo::PuntoOcultoPorTierra(p.x1, p.y2, p.z3, 2.5f) && p.sx > 20 &&
               p.sx < ANCHO - 20 && p.sy > 20 && p.sy < ALTO - 140;  // clear of the layer panels
    };
    float tilt = 0, spin = 0;
    bool hallada = false;
    for (int s = 0; s < 360 && !hallada; ++s) {
        spin = static_cast<float>(s);
        hallada = claro(proyectar(0, tilt, spin)) && claro(proyectar(1, tilt, spin));
    }
    ASSERT_TRUE(hallada);
    const QImage img = Cuadro(tilt, spin, 2.5f);
    OlvidarViaLactea();

    // The darkest and the brightest red within 2 pixels of a star.
    const auto extremos = [&img](const modGlobo::PuntoCielo& p) {
        int menor = 255, mayor = 0;
        for (int y = static_cast<int>(p.sy) - 2; y <= static_cast<int>(p.sy) + 2; ++y)
            for (int x = static_cast<int>(p.sx) - 2; x <= static_cast<int>(p.sx) + 2; ++x) {
                menor = std::min(menor, qRed(img.pixel(x, y)));
                mayor = std::max(mayor, qRed(img.pixel(x, y)));
            }
        return std::pair{menor, mayor};
    };
    const modGlobo::PuntoCielo debil = proyectar(0, tilt, spin), brillante = proyectar(1, tilt, spin);
    EXPECT_GE(extremos(debil).first, 189) << "a dark speck where the faint star is";  // the sky: 0.9 x 200 + 10
    EXPECT_GE(extremos(brillante).second, 232);  // 7.5 / 8.2 of white
}

// The Milky Way image laid on the sky where it belongs: its centre is the galactic centre, a
// quarter from its left edge galactic longitude 90. The directions are the IAU's (J2000): the
// galactic centre at right ascension 266.405, declination -28.936; l 90, b 0 at 318.004, +48.330.
TEST_F(GloboGL, LaViaLacteaEnSuSitioDelCielo) {
    QImage imagen(256, 128, QImage::Format_RGB32);
    imagen.fill(QColor(60, 60, 60));
    const auto marca = [&imagen](double u, QColor color) {
        for (int y = 58; y < 70; ++y)
            for (int x = static_cast<int>(u * 256) - 6; x < static_cast<int>(u * 256) + 6; ++x)
                imagen.setPixelColor(x, y, color);
    };
    marca(0.5, QColor(255, 0, 0));
    marca(0.25, QColor(0, 0, 255));
    ASSERT_NO_FATAL_FAILURE(CargarViaLactea(imagen));
    double lat = 0, lon = 0;
    EscenaSolsticio(lat, lon);
    SoloCapas({modGlobo::CAPA_VIA_LACTEA});
    struct Caso {
        const char* que;
        double ra, dec;
        bool rojo;
    } casos[] = {{"galactic centre", 266.405, -28.936, true}, {"l 90", 318.004, 48.330, false}};
    for (const Caso& c : casos) {
        float tilt = 0, spin = 0;
        modGlobo::PuntoCielo p;
        ASSERT_TRUE(CamaraQueMuestra(c.ra, c.dec, modGlobo::RADIO_VIA_LACTEA, tilt, spin, p)) << c.que;
        const Rgb m = Media(Cuadro(tilt, spin, 2.5f), static_cast<int>(p.sx), static_cast<int>(p.sy), 1);
        // The texel at nine tenths over the sky colour (10, 10, 31).
        EXPECT_NEAR(c.rojo ? m.r : m.b, c.rojo ? 240 : 255, 6) << c.que;
        EXPECT_NEAR(c.rojo ? m.b : m.r, c.rojo ? 31 : 10, 6) << c.que;
        EXPECT_NEAR(m.g, 10, 6) << c.que;
    }
    OlvidarViaLactea();
}

// A planet is drawn where the engine puts it, on the same spot as a star of the same right
// ascension and declination (stars go through the 3D scene, planets through the 2D pass), and not
// at all when it stands behind the Earth.
TEST_F(GloboGL, LosPlanetasDondeLosPoneElMotorYNoTrasLaTierra) {
    double lat = 0, lon = 0;
    EscenaSolsticio(lat, lon);
    double ra = 0, dec = 0;
    modAstro::PosicionPlaneta(jd_, 4, ra, dec);  // Jupiter
    const QRgb jupiter = qRgb(255, 220, 165);
    ASSERT_NO_FATAL_FAILURE(CargarEstrellas({{static_cast<float>(ra), static_cast<float>(dec), -1}}));

    float tilt = 0, spin = 0;
    modGlobo::PuntoCielo p;
    ASSERT_TRUE(CamaraQueMuestra(ra, dec, modGlobo::RADIO_CIELO, tilt, spin, p));
    SoloCapas({modGlobo::CAPA_ESTRELLAS});
    const QImage conEstrella = Cuadro(tilt, spin, 2.5f);
    int xs = 0, ys = 0, mayor = -1;
    for (int y = static_cast<int>(p.sy) - 10; y <= static_cast<int>(p.sy) + 10; ++y)
        for (int x = static_cast<int>(p.sx) - 10; x <= static_cast<int>(p.sx) + 10; ++x)
            if (qRed(conEstrella.pixel(x, y)) > mayor) mayor = qRed(conEstrella.pixel(x, y)), xs = x, ys = y;
    ASSERT_GT(mayor, 200) << "the reference star is not drawn";
    SoloCapas({modGlobo::CAPA_PLANETAS});
    const QImage conPlaneta = Cuadro(tilt, spin, 2.5f);
    EXPECT_EQ(conPlaneta.pixel(xs, ys), jupiter) << xs << ", " << ys;
    for (const auto& [dx, dy] : {std::pair{-6, 0}, {0, -6}, {0, 6}})  // the square is 7 pixels wide
        EXPECT_NE(conPlaneta.pixel(xs + dx, ys + dy), jupiter) << dx << ", " << dy;

    // The camera over the point opposite the planet: it stands straight behind the Earth's centre.
    const double lonPlaneta = ra - modGlobo::Escena().AnguloCielo / RAD;
    const QImage detras = Cuadro(static_cast<float>(-dec), static_cast<float>(-(lonPlaneta + 180)), 2.5f);
    int pintados = 0;
    for (int y = ALTO / 2 - 12; y <= ALTO / 2 + 12; ++y)
        for (int x = ANCHO / 2 - 12; x <= ANCHO / 2 + 60; ++x) pintados += detras.pixel(x, y) == jupiter;
    EXPECT_EQ(pintados, 0) << "Jupiter drawn over the Earth";
}

TEST_F(GloboGL, LaCacheSeEscribeYSeUsaEnLaSiguienteCarga) {
    const QString cache = modGlobo::RutaCacheGlobo(IMAGEN_TIERRA, 8192, 4096);
    ASSERT_TRUE(QFile::exists(cache));
    int w = 0, h = 0;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(modGlobo::LeerCacheRaw(cache, 8192, 4096, w, h, bytes));
    EXPECT_EQ(w, tierra_.width());  // never enlarged
    EXPECT_EQ(h, tierra_.height());
    // A second load reads the cache: a recognisable cache wins over the image.
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{255});
    ASSERT_TRUE(modGlobo::GuardarCacheRaw(cache, w, h, bytes));
    modGlobo::RecargarGlobo(IMAGEN_TIERRA);
    ASSERT_TRUE(modGlobo::GloboTieneTextura());
    modGlobo::EstablecerSolLuna3D(false, 0, 0, 0, 0, 0, 1, 2.5f, 0.27f);
    const Rgb blanco = Media(Cuadro(0, 0, 2.5f), ANCHO / 2, ALTO / 2, 2);
    EXPECT_NEAR(Brillo(blanco), 765, 6);
}

TEST_F(GloboGL, UnaCacheMayorQueElLimiteSeRechazaYSeRehace) {
    const QString cache = modGlobo::RutaCacheGlobo(IMAGEN_TIERRA, 8192, 4096);
    // 8193 x 1 within 16384 but beyond the limit the name records.
    QFile f(cache);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    char c[12];
    qToLittleEndian<qint32>(8193, c);
    qToLittleEndian<qint32>(1, c + 4);
    std::memcpy(c + 8, "RGBA", 4);
    f.write(c, 12);
    f.write(QByteArray(8193 * 4, '\0'));
    f.close();
    modGlobo::RecargarGlobo(IMAGEN_TIERRA);
    ASSERT_TRUE(modGlobo::GloboTieneTextura());
    glBindTexture(GL_TEXTURE_2D, modGlobo::Texturas.TexturaTierra);
    GLint ancho = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &ancho);
    EXPECT_EQ(ancho, tierra_.width());
    EXPECT_EQ(QFile(cache).size(), 12 + 4LL * tierra_.width() * tierra_.height());
}

TEST_F(GloboGL, UnaTexturaQueElControladorNoAdmiteNoDejaGlobo) {
    ASSERT_TRUE(modOpenGL::ActivarContextoGL());
    GLint maximo = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximo);
    ASSERT_GT(maximo, 0);
    const std::vector<std::uint8_t> fila(static_cast<std::size_t>(maximo + 1) * 4, 128);
    EXPECT_EQ(modGlobo::SubirTexturaGlobo(fila, maximo + 1, 1), 0u);
    EXPECT_EQ(modGlobo::SubirTexturaGlobo(std::vector<std::uint8_t>(63, 1), 4, 4), 0u);  // fewer bytes than the size
    EXPECT_NE(modGlobo::SubirTexturaGlobo(fila, 4, 2), 0u);
}

TEST_F(GloboGL, CargasQueFallanYRecargaVacia) {
    EXPECT_TRUE(modGlobo::InicializarGlobo(QStringLiteral("/no/existe.jpg")));  // loaded once already
    modGlobo::RecargarGlobo(QStringLiteral("/no/existe.jpg"));
    EXPECT_FALSE(modGlobo::GloboTieneTextura());
    EXPECT_EQ(modOpenGL::ContextoGL.UltimoErrorGL, QStringLiteral("RecargarGlobo fallo: /no/existe.jpg"));
    EXPECT_FALSE(modGlobo::InicializarGlobo(QStringLiteral("/no/existe.jpg")));
    EXPECT_EQ(modOpenGL::ContextoGL.UltimoErrorGL, QStringLiteral("InicializarGlobo fallo: /no/existe.jpg"));
    modGlobo::ReponerTexturasGlobo();  // nothing to put back: a failed image is not retried
    EXPECT_FALSE(modGlobo::GloboTieneTextura());
    modGlobo::RecargarGlobo(IMAGEN_TIERRA);
    EXPECT_TRUE(modGlobo::GloboTieneTextura());
    modGlobo::RecargarGlobo(QString());
    EXPECT_FALSE(modGlobo::GloboTieneTextura());
}

// An Earth image whose header claims more than its data can fill, a cut file or a format no
// decoder here takes is refused: no Earth, the failure text, the reason for the settings
// dialog, no cache written.
TEST_F(GloboGL, UnaImagenHostilNoDejaGloboNiCache) {
    for (const apoyo_imagenes::ArchivoHostil& c : apoyo_imagenes::ArchivosHostiles()) {
        const QString ruta = dir_.filePath(QString::fromLatin1(c.nombre));
        ASSERT_TRUE(apoyo_imagenes::EscribirArchivo(ruta, c)) << c.nombre;
        EXPECT_EQ(modGlobo::RecargarGlobo(ruta), c.fallo) << c.nombre;
        EXPECT_FALSE(modGlobo::GloboTieneTextura()) << c.nombre;
        EXPECT_EQ(modOpenGL::ContextoGL.UltimoErrorGL, QStringLiteral("RecargarGlobo fallo: ") + ruta);
        EXPECT_FALSE(QFile::exists(modGlobo::RutaCacheGlobo(ruta, modGlobo::MAX_ANCHO_TEXTURA_GLOBO,
                                                             modGlobo::MAX_ALTO_TEXTURA_GLOBO)))
            << c.nombre;
    }
    EXPECT_EQ(modGlobo::RecargarGlobo(QStringLiteral("/no/existe.jpg")), modGDIPlus::FalloImagen::NoLegible);
    EXPECT_EQ(modGlobo::RecargarGlobo(IMAGEN_TIERRA), modGDIPlus::FalloImagen::Ninguno);
    EXPECT_TRUE(modGlobo::GloboTieneTextura());
}

// Without the image services an Earth image that must be decoded is not loaded, and the reason
// the settings dialog says is that the file cannot be read; its cache, the program's own copy,
// still loads.
TEST_F(GloboGL, SinServiciosDeImagenLaTierraNoSeDecodifica) {
    const QString ruta = dir_.filePath(QStringLiteral("tierra_roja.png"));
    QImage roja(64, 32, QImage::Format_RGB32);
    roja.fill(Qt::red);
    ASSERT_TRUE(roja.save(ruta));
    modGDIPlus::CerrarGDIPlus();
    EXPECT_EQ(modGlobo::RecargarGlobo(ruta), modGDIPlus::FalloImagen::NoLegible);
    EXPECT_FALSE(modGlobo::GloboTieneTextura());
    EXPECT_EQ(modOpenGL::ContextoGL.UltimoErrorGL, QStringLiteral("RecargarGlobo fallo: ") + ruta);
    ASSERT_TRUE(modGDIPlus::IniciarGDIPlus());
    ASSERT_EQ(modGlobo::RecargarGlobo(ruta), modGDIPlus::FalloImagen::Ninguno);
    modGDIPlus::CerrarGDIPlus();
    EXPECT_EQ(modGlobo::RecargarGlobo(ruta), modGDIPlus::FalloImagen::Ninguno);
    EXPECT_TRUE(modGlobo::GloboTieneTextura());
}

// An Earth image without its cache (the first start, another image chosen) is decoded, seconds
// for a large one, under the hourglass; it is gone when the texture is loaded, or when the image
// could not be decoded. From its cache nothing is decoded.
TEST_F(GloboGL, UnaImagenSinCacheSeDecodificaBajoElRelojDeArena) {
    QStringList cursores;  // the cursor at each image file the services open
    modGDIPlus::EstablecerConsultaDecodificadores([&cursores] {
        const QCursor* c = QGuiApplication::overrideCursor();
        cursores << (c == nullptr ? QStringLiteral("own") : c->shape() == Qt::WaitCursor ? QStringLiteral("hourglass")
                                                                                        : QStringLiteral("another"));
        return QImageReader::supportedImageFormats();
    });
    const QString buena = dir_.filePath(QStringLiteral("tierra_roja.png"));
    QImage roja(64, 32, QImage::Format_RGB32);
    roja.fill(Qt::red);
    ASSERT_TRUE(roja.save(buena));
    const QString danada = dir_.filePath(QStringLiteral("tierra_cortada.png"));
    QFile f(danada);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(apoyo_imagenes::PngNegro(64, 32, 2).chopped(20));
    f.close();

    modGlobo::RecargarGlobo(QString());
    ASSERT_TRUE(modGlobo::InicializarGlobo(buena));  // as at start-up
    EXPECT_EQ(cursores, QStringList{"hourglass"});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    cursores.clear();
    EXPECT_EQ(modGlobo::RecargarGlobo(danada), modGDIPlus::FalloImagen::Danada);  // as the settings dialog
    EXPECT_EQ(cursores, QStringList{"hourglass"});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    cursores.clear();
    EXPECT_EQ(modGlobo::RecargarGlobo(buena), modGDIPlus::FalloImagen::Ninguno);
    EXPECT_TRUE(cursores.isEmpty()) << cursores.join(" ").toStdString();
}

// A 21600 x 10800 Earth image is stored in the cache at 8192 x 4096, proportions kept.
TEST_F(GloboGL, UnaTierraDe21600x10800SeGuardaA8192x4096) {
    const QString ruta = dir_.filePath(QStringLiteral("tierra_21600.jpg"));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(apoyo_imagenes::JpegLiso(21600, 10800));
    f.close();
    ASSERT_EQ(modGlobo::RecargarGlobo(ruta), modGDIPlus::FalloImagen::Ninguno) << modGDIPlus::UltimoErrorGDIP.toStdString();
    EXPECT_TRUE(modGlobo::GloboTieneTextura());
    const QString cache = modGlobo::RutaCacheGlobo(ruta, modGlobo::MAX_ANCHO_TEXTURA_GLOBO, modGlobo::MAX_ALTO_TEXTURA_GLOBO);
    EXPECT_TRUE(cache.endsWith(QStringLiteral("_8192x4096.raw"))) << cache.toStdString();
    int ancho = 0, alto = 0;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(modGlobo::LeerCacheRaw(cache, modGlobo::MAX_ANCHO_TEXTURA_GLOBO, modGlobo::MAX_ALTO_TEXTURA_GLOBO, ancho,
                                       alto, bytes));
    EXPECT_EQ(QSize(ancho, alto), QSize(8192, 4096));
}

// Qt gives the surface a new context when it moves to another window: every name is forgotten
// and the globe's images come back on the next frame.
TEST_F(GloboGL, UnContextoNuevoRecargaLasTexturas) {
    ASSERT_TRUE(modGlobo::GloboTieneTextura());
    QWidget otra;
    auto* capa = new QVBoxLayout(&otra);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(superficie_);
    otra.resize(ANCHO, ALTO);
    otra.show();
    QCoreApplication::processEvents();
    superficie_->grabFramebuffer();  // makes sure the new context exists
    EXPECT_EQ(modGlobo::Texturas.TexturaTierra, 0u);
    ASSERT_TRUE(modOpenGL::GLListo());

    modGlobo::ReponerTexturasGlobo();
    ASSERT_TRUE(modGlobo::GloboTieneTextura());
    modGlobo::EstablecerSolLuna3D(false, 0, 0, 0, 0, 0, 1, 2.5f, 0.27f);
    const Rgb centro = Media(Cuadro(0, 0, 2.5f), ANCHO / 2, ALTO / 2, 2);
    EXPECT_NEAR(Brillo(centro), Brillo(Textura(0, 0)), 0.15 * Brillo(Textura(0, 0)) + 6);

    ventana_->layout()->addWidget(superficie_);  // back for the next tests
    QCoreApplication::processEvents();
    superficie_->grabFramebuffer();
    modGlobo::ReponerTexturasGlobo();
}

TEST_F(GloboGL, LaCapturaSeSuperponeDerecha) {
    // Old picture: red on top, blue below.
    ASSERT_TRUE(modOpenGL::PrepararViewport(ANCHO, ALTO));
    glDisable(GL_TEXTURE_2D);
    modOpenGL::RellenarRect2D(0, 0, ANCHO, ALTO / 2, 255);
    modOpenGL::RellenarRect2D(0, ALTO / 2, ANCHO, ALTO, 255 * 65536);
    glFinish();
    const std::uint32_t captura = modGlobo::CapturarPantallaATextura(ANCHO, ALTO);
    ASSERT_NE(captura, 0u);
    // New picture: green; the capture laid over it at half opacity.
    ASSERT_TRUE(modOpenGL::PrepararViewport(ANCHO, ALTO));
    glDisable(GL_TEXTURE_2D);
    modOpenGL::RellenarRect2D(0, 0, ANCHO, ALTO, 255 * 256);
    modGlobo::DibujarTexturaPantalla(captura, ANCHO, ALTO, 0.5f);
    const QImage img = superficie_->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const QRgb arriba = img.pixel(ANCHO / 2, ALTO / 4), abajo = img.pixel(ANCHO / 2, 3 * ALTO / 4);
    EXPECT_NEAR(qRed(arriba), 128, 3);
    EXPECT_NEAR(qGreen(arriba), 128, 3);
    EXPECT_NEAR(qBlue(arriba), 0, 3);
    EXPECT_NEAR(qBlue(abajo), 128, 3);
    EXPECT_NEAR(qRed(abajo), 0, 3);
    modGlobo::LiberarTextura(captura);
    glDisable(GL_BLEND);
}

// Closing during a cross-fade: the frame under way ends the effect, SinSwap goes off.
TEST_F(GloboGL, ElFundidoParaAlCerrarYDejaElIntercambio) {
    ASSERT_TRUE(modOpenGL::PrepararViewport(ANCHO, ALTO));
    int repintados = 0;
    modGlobo::AccionesTransicion a;
    a.redibujar = [&] {
        ++repintados;
        EXPECT_TRUE(modOpenGL::ContextoGL.SinSwap);
        modGlobo::DibujarGloboGL(0, 0, ANCHO, ALTO, 2.5f);
    };
    a.cerrando = [&] { return repintados >= 3; };
    modGlobo::AnimarTransicion(6, 1, modGlobo::TRANSICION_FUNDIDO, ANCHO, ALTO, a);
    EXPECT_EQ(repintados, 3);
    EXPECT_FALSE(modOpenGL::ContextoGL.SinSwap);

    repintados = 0;
    a.cerrando = [] { return false; };
    modGlobo::AnimarTransicion(1, 6, modGlobo::TRANSICION_FUNDIDO, ANCHO, ALTO, a);
    EXPECT_EQ(repintados, 17);
    EXPECT_FALSE(modOpenGL::ContextoGL.SinSwap);
}

}  // namespace
