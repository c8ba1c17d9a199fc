// The OpenGL map surface: context, tile textures, tile drawing with substitutes, primitives and
// text. Needs a display with OpenGL (xvfb-run with Mesa); without one only the no-context
// checks run.
#include "services/modGDIPlus.h"
#include "apoyo_bomba.h"
#include "apoyo_gl.h"
#include "ayuda_tiles.h"
#include "map/SuperficieMapa.h"
#include "map/modHTTP.h"
#include "map/modDescargas.h"
#include "map/modMap.h"
#include "servidor_prueba.h"
#include "map/modOpenGL.h"

#include <QCoreApplication>
#include <QFile>
#include <QOpenGLContext>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr QRgb GRIS = 0xFF808080;

bool Parecido(QRgb a, QRgb b, int tolerancia = 3) {
    return std::abs(qRed(a) - qRed(b)) <= tolerancia && std::abs(qGreen(a) - qGreen(b)) <= tolerancia &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerancia;
}

class SuperficieGL : public PruebaSuperficieGL {
protected:
    void SetUp() override {
        ASSERT_TRUE(modGDIPlus::IniciarGDIPlus());
        ASSERT_TRUE(carpeta_.valida());
        if (superficie_ == nullptr) GTEST_SKIP() << "no OpenGL on this display";
        if (!modOpenGL::CrearContextoGL(superficie_)) GTEST_SKIP() << "no OpenGL: " << modOpenGL::ContextoGL.UltimoErrorGL.toStdString();
        modOpenGL::LiberarTexturasTiles();
        ancho_ = superficie_->width();
        alto_ = superficie_->height();
        modOpenGL::PrepararViewport(ancho_, alto_);
    }
    void TearDown() override { modOpenGL::LiberarTexturasTiles(); }

    QImage Cuadro() {
        modOpenGL::PresentarFrame();
        return superficie_->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }
    // A tile image file in the cache and its texture.
    std::uint32_t Textura(std::int16_t z, std::int32_t x, std::int32_t y, const QByteArray& png) {
        const QString ruta = modHTTP::RutaTileCache(z, x, y);
        EXPECT_TRUE(ayuda::Escribir(ruta, png));
        return modOpenGL::ObtenerTexturaTile(ruta);
    }

    ayuda::CarpetaTemporal carpeta_;
    int ancho_ = 0;
    int alto_ = 0;
};

TEST_F(SuperficieGL, UnTileSeColocaEnPixelesEnteros) {
    const std::uint32_t tex = Textura(5, 1, 1, ayuda::PngSolido(256, 256, Qt::red));
    ASSERT_NE(tex, 0u);
    modOpenGL::DibujarTile(tex, 10.5f, -0.5f);  // rounded half up to (11, 0)
    const QImage img = Cuadro();
    EXPECT_TRUE(Parecido(img.pixel(11, 0), qRgb(255, 0, 0)));
    EXPECT_TRUE(Parecido(img.pixel(266, 255), qRgb(255, 0, 0)));
    EXPECT_EQ(img.pixel(10, 0), GRIS);
    EXPECT_EQ(img.pixel(267, 0), GRIS);
    EXPECT_EQ(img.pixel(11, 256), GRIS);
}

TEST_F(SuperficieGL, SustitutoDelPadreYLosHijos) {
    // Parent (9, 10, 20) coloured by quadrant; its child (10, 21, 41) is the bottom right quarter.
    const std::uint32_t padre =
        Textura(9, 10, 20, ayuda::PngCuadrantes(256, Qt::red, Qt::green, Qt::blue, Qt::yellow));
    ASSERT_NE(padre, 0u);
    modMap::DibujarTileSustituto(10, 21, 41, 0, 0);
    // The top right quarter of the same parent for the child (10, 21, 40), 300 pixels right.
    modMap::DibujarTileSustituto(10, 21, 40, 300, 0);
    const QImage img = Cuadro();
    for (const QPoint p : {QPoint(4, 4), QPoint(128, 128), QPoint(251, 251)}) {
        EXPECT_TRUE(Parecido(img.pixel(p), qRgb(255, 255, 0))) << p.x() << "," << p.y();
        EXPECT_TRUE(Parecido(img.pixel(p + QPoint(300, 0)), qRgb(0, 255, 0))) << p.x() << "," << p.y();
    }

    // Zoomed out: two of the four children of (4, 3, 2) are in memory; the others stay grey.
    modOpenGL::PrepararViewport(ancho_, alto_);
    ASSERT_NE(Textura(5, 6, 4, ayuda::PngSolido(256, 256, Qt::red)), 0u);   // top left
    ASSERT_NE(Textura(5, 7, 5, ayuda::PngSolido(256, 256, Qt::blue)), 0u);  // bottom right
    modMap::DibujarTileSustituto(4, 3, 2, 0, 0);
    const QImage img2 = Cuadro();
    EXPECT_TRUE(Parecido(img2.pixel(60, 60), qRgb(255, 0, 0)));
    EXPECT_TRUE(Parecido(img2.pixel(200, 200), qRgb(0, 0, 255)));
    EXPECT_EQ(img2.pixel(200, 60), GRIS);
    EXPECT_EQ(img2.pixel(60, 200), GRIS);
    EXPECT_EQ(img2.pixel(260, 60), GRIS);  // the quarters are 128 pixels
}

TEST_F(SuperficieGL, AncestrosHastaSeisNiveles) {
    // (12, 64 + 40, 16): its ancestor six levels up is (6, 1, 0), seven levels up (5, 0, 0); the
    // 1/64 piece is column 40 and row 16 of 64, in the parent's top right quarter.
    ASSERT_NE(Textura(6, 1, 0, ayuda::PngCuadrantes(256, Qt::red, Qt::green, Qt::blue, Qt::yellow)), 0u);
    modMap::DibujarTileSustituto(12, 64 + 40, 16, 0, 0);
    const QImage img = Cuadro();
    EXPECT_TRUE(Parecido(img.pixel(128, 128), qRgb(0, 255, 0), 12));

    modOpenGL::LiberarTexturasTiles();
    modOpenGL::PrepararViewport(ancho_, alto_);
    ASSERT_NE(Textura(5, 0, 0, ayuda::PngSolido(256, 256, Qt::red)), 0u);
    modMap::DibujarTileSustituto(12, 64 + 40, 16, 0, 0);
    EXPECT_EQ(Cuadro().pixel(128, 128), GRIS);
}

TEST_F(SuperficieGL, MapaEnteroSinFilasFueraDelMundo) {
    // Zoom 2 around latitude 80: the top of the picture lies north of the world.
    VistaMapa v;
    v.CentroLon = 0;
    v.CentroLat = 80;
    v.Zoom = 2;
    v.AnchoPx = ancho_;
    v.AltoPx = alto_;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y) ASSERT_TRUE(ayuda::Escribir(modHTTP::RutaTileCache(2, x, y), ayuda::PngSolido(256, 256, Qt::blue)));
    // A 100-byte file is not preloaded.
    ASSERT_TRUE(ayuda::Escribir(modHTTP::RutaTileCache(2, 3, 1), ayuda::CabeceraPng(256, 256, 100)));
    modMap::PrecargarTexturasVisibles(v);
    EXPECT_EQ(modOpenGL::ContextoGL.TexturasTiles.Tamano(), 7u);
    modMap::DibujarMapaTiles(v);
    const QImage img = Cuadro();
    std::int32_t px = 0, py = 0;
    modMap::LatLonAPixelVista(v, 0, 85.0511287798, px, py);
    ASSERT_GT(py, 4);
    EXPECT_EQ(img.pixel(ancho_ / 2, py - 3), GRIS);
    EXPECT_TRUE(Parecido(img.pixel(ancho_ / 2 - 20, py + 3), qRgb(0, 0, 255)));
}

TEST_F(SuperficieGL, ArchivosQueNoSirvenNoEntran) {
    const QString corrupto = modHTTP::RutaTileCache(7, 1, 1);
    ASSERT_TRUE(ayuda::Escribir(corrupto, QByteArray("\x89PNG").append(QByteArray(300, 'x'))));
    const QString enorme = modHTTP::RutaTileCache(7, 1, 2);
    ASSERT_TRUE(ayuda::Escribir(enorme, ayuda::CabeceraPng(30000, 30000)));
    const QString fuera = carpeta_.ruta() + "/fuera.png";
    ASSERT_TRUE(ayuda::Escribir(fuera, QByteArray(300, 'x')));

    EXPECT_EQ(modOpenGL::ObtenerTexturaTile(modHTTP::RutaTileCache(7, 9, 9)), 0u);  // missing
    EXPECT_EQ(modOpenGL::ObtenerTexturaTile(corrupto), 0u);
    EXPECT_EQ(modOpenGL::ObtenerTexturaTile(enorme), 0u);
    EXPECT_EQ(modOpenGL::ObtenerTexturaTile(fuera), 0u);
    EXPECT_EQ(modOpenGL::ContextoGL.TexturasTiles.Tamano(), 0u);
    // Undecodable cache files go, so that they are fetched again; other files stay.
    EXPECT_FALSE(QFile::exists(corrupto));
    EXPECT_FALSE(QFile::exists(enorme));
    EXPECT_TRUE(QFile::exists(fuera));
    // Looking up never loads.
    const QString bueno = modHTTP::RutaTileCache(7, 2, 2);
    ASSERT_TRUE(ayuda::Escribir(bueno, ayuda::PngSolido(256, 256, Qt::red)));
    EXPECT_EQ(modOpenGL::BuscarTexturaTile(bueno), 0u);
    const std::uint32_t tex = modOpenGL::ObtenerTexturaTile(bueno);
    EXPECT_NE(tex, 0u);
    EXPECT_EQ(modOpenGL::BuscarTexturaTile(bueno), tex);
    EXPECT_EQ(modOpenGL::ObtenerTexturaTile(bueno), tex);
}

TEST_F(SuperficieGL, LaTablaCreceConLaPantalla) {
    modOpenGL::PrepararViewport(1920, 1080);
    EXPECT_EQ(modOpenGL::ContextoGL.TexturasTiles.Limite(), 512u);
    modOpenGL::PrepararViewport(7680, 4320);  // 32 x 18 columns and rows: 2 x 34 x 18
    EXPECT_EQ(modOpenGL::ContextoGL.TexturasTiles.Limite(), 2u * 32 * 18);
    modOpenGL::PrepararViewport(ancho_, alto_);
}

TEST_F(SuperficieGL, TranslucidosConOpacidadCeroNoPintan) {
    modOpenGL::IniciarCapaVectorial();
    modOpenGL::DibujarCirculoTranslucido(50, 50, 20, ColorRGB(255, 0, 0), 0.0f);
    modOpenGL::DibujarCuadrilatero(100, 10, 150, 10, 150, 60, 100, 60, 1, 0, 0, 0.0f);
    modOpenGL::DibujarCirculoTranslucido(250, 50, 20, ColorRGB(255, 0, 0), 1.0f);
    modOpenGL::DibujarCuadrilatero(300, 10, 350, 10, 350, 60, 300, 60, 0, 0, 1, 1.0f);
    modOpenGL::RellenarRect2D(400, 10, 450, 60, ColorRGB(0, 255, 0));
    modOpenGL::DibujarMarcadorMapa(500, 50, 10, ColorRGB(0, 0, 255), ColorRGB(0, 0, 0));
    modOpenGL::TerminarCapaVectorial();
    const QImage img = Cuadro();
    EXPECT_EQ(img.pixel(50, 50), GRIS);
    EXPECT_EQ(img.pixel(125, 35), GRIS);
    EXPECT_TRUE(Parecido(img.pixel(250, 50), qRgb(255, 0, 0)));
    EXPECT_TRUE(Parecido(img.pixel(325, 35), qRgb(0, 0, 255)));
    EXPECT_TRUE(Parecido(img.pixel(425, 35), qRgb(0, 255, 0)));
    // The marker's white highlight of radius 3 sits 3 pixels up and left of the centre.
    EXPECT_TRUE(Parecido(img.pixel(497, 47), qRgb(255, 255, 255), 30));
    EXPECT_TRUE(Parecido(img.pixel(505, 55), qRgb(0, 0, 255), 30));
}

TEST_F(SuperficieGL, ElTextoQuedaDentroDeSuCaja) {
    const QString texto = QStringLiteral("Descargando 12");
    const int w = modOpenGL::MedirTextoGL(texto, 11, true);
    ASSERT_GT(w, 20);
    modOpenGL::IniciarCapaVectorial();
    modOpenGL::DibujarTextoGL(texto, 40, 30, ColorRGB(255, 255, 255), 11, true);
    modOpenGL::DibujarTextoGL(texto, 40, 130, ColorRGB(255, 255, 255), 11, true);  // the cached texture
    modOpenGL::TerminarCapaVectorial();
    const QImage img = Cuadro();
    const QRect caja(40, 30, w + 2, 14 * 2);  // generous height, exact width plus margins
    int dentro = 0, fuera = 0, segunda = 0;
    for (int y = 20; y < 70; ++y)
        for (int x = 30; x < 40 + w + 20; ++x) {
            if (img.pixel(x, y) == GRIS) continue;
            if (caja.contains(x, y)) ++dentro; else ++fuera;
            if (img.pixel(x, y + 100) != GRIS) ++segunda;
        }
    EXPECT_GT(dentro, 30);
    EXPECT_EQ(fuera, 0);
    EXPECT_EQ(segunda, dentro);
}

TEST_F(SuperficieGL, TextosQueNoCabenNoSeDibujan) {
    EXPECT_EQ(modOpenGL::MedirTextoGL(QString(), 9, false), 0);
    const QString largo = QString(200, QChar(u'W'));
    ASSERT_GT(modOpenGL::MedirTextoGL(largo, 11, false) + 2, modOpenGL::LADO_MAXIMO_TEXTO);
    modOpenGL::IniciarCapaVectorial();
    modOpenGL::DibujarTextoGL(largo, 0, 0, ColorRGB(255, 255, 255), 11, false);
    modOpenGL::DibujarTextoGL(QStringLiteral("Alto"), 0, 100, ColorRGB(255, 255, 255), 200, false);  // over 256 high
    modOpenGL::DibujarTextoGL(QString(), 0, 200, ColorRGB(255, 255, 255), 11, false);
    modOpenGL::TerminarCapaVectorial();
    const QImage img = Cuadro();
    for (int y = 0; y < alto_; y += 3)
        for (int x = 0; x < ancho_; x += 3) ASSERT_EQ(img.pixel(x, y), GRIS) << x << "," << y;
}

// The one texture upload: clamped across or repeated (a panorama's seam), and a size the driver
// refuses gives no texture rather than a name without an image.
TEST_F(SuperficieGL, LaSubidaDeTexturasAjustaORepiteYNoDaNombreSinImagen) {
    ASSERT_TRUE(modOpenGL::ActivarContextoGL());
    const std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
    for (const auto& [borde, esperado] : {std::pair{modOpenGL::BordeS::Ajustado, GL_CLAMP_TO_EDGE},
                                          std::pair{modOpenGL::BordeS::Repetido, GL_REPEAT}}) {
        GLuint nombre = modOpenGL::SubirTexturaRGBA(rgba.data(), 4, 4, borde);
        ASSERT_NE(nombre, 0u);
        GLint s = 0, t = 0, ancho = 0;
        glBindTexture(GL_TEXTURE_2D, nombre);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &t);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &ancho);
        EXPECT_EQ(s, esperado);
        EXPECT_EQ(t, GL_CLAMP_TO_EDGE);
        EXPECT_EQ(ancho, 4);
        glDeleteTextures(1, &nombre);
    }
    GLint maximo = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximo);
    const std::vector<std::uint8_t> ancha(static_cast<std::size_t>(maximo + 1) * 4, 200);
    EXPECT_EQ(modOpenGL::SubirTexturaRGBA(ancha.data(), maximo + 1, 1), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Textures another module keeps on the map surface's context (the globe's), as modOpenGL tells
// them what happened to the context; registered for one test.
struct TexturasAjenasPrueba : modOpenGL::TexturasAjenas {
    TexturasAjenasPrueba() { modOpenGL::EstablecerTexturasAjenas(this); }
    ~TexturasAjenasPrueba() override { modOpenGL::EstablecerTexturasAjenas(nullptr); }
    void OlvidarTexturas() override { ++olvidadas; }
    void BorrarTexturas() override {
        ++borradas;
        conContexto = QOpenGLContext::currentContext() != nullptr;
    }
    int olvidadas = 0, borradas = 0;
    bool conContexto = false;
};

TEST_F(SuperficieGL, UnContextoNuevoOlvidaLasTexturas) {
    ASSERT_NE(Textura(5, 1, 1, ayuda::PngSolido(256, 256, Qt::red)), 0u);
    TexturasAjenasPrueba ajenas;
    // Moving the surface to another window gives it a new context.
    QWidget otra;
    auto* l = new QVBoxLayout(&otra);
    l->addWidget(superficie_);
    otra.resize(400, 300);
    otra.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(modOpenGL::ContextoGL.TexturasTiles.Tamano(), 0u);
    EXPECT_GE(ajenas.olvidadas, 1);
    EXPECT_EQ(ajenas.borradas, 0);
    EXPECT_TRUE(modOpenGL::GLListo());
    EXPECT_NE(Textura(5, 1, 2, ayuda::PngSolido(256, 256, Qt::green)), 0u);
    // Back home for the other tests.
    ventana_->layout()->addWidget(superficie_);
    QCoreApplication::processEvents();
    EXPECT_TRUE(modOpenGL::CrearContextoGL(superficie_));
}

TEST_F(SuperficieGL, UnMarcoNuevoPideElCuadroYNoProgramaOtroPintado) {
    int repintados = 0;
    superficie_->EstablecerRedibujo([&] {
        ++repintados;
        modOpenGL::PrepararViewport(superficie_->width(), superficie_->height());
        modOpenGL::RellenarRect2D(0, 0, superficie_->width(), superficie_->height(), ColorRGB(0, 0, 255));
        modOpenGL::PresentarFrame();
    });
    ventana_->resize(620, 410);
    QCoreApplication::processEvents();
    const QImage img = superficie_->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    // Presenting from inside paint schedules nothing: the loop settles with one more frame at most.
    const int tras = repintados;
    for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
    superficie_->EstablecerRedibujo({});
    ventana_->resize(600, 400);
    QCoreApplication::processEvents();
    EXPECT_GE(tras, 1);
    EXPECT_EQ(repintados, tras);
    EXPECT_TRUE(Parecido(img.pixel(img.width() / 2, img.height() / 2), qRgb(0, 0, 255)));
}

TEST_F(SuperficieGL, SinContextoListoNadaLlegaAlCuadro) {
    modOpenGL::RellenarRect2D(0, 0, ancho_, alto_, ColorRGB(0, 160, 0));
    ASSERT_TRUE(Parecido(Cuadro().pixel(ancho_ / 2, alto_ / 2), qRgb(0, 160, 0)));
    // The module lets the context go: every entry point now draws nothing and loads nothing, and
    // the textures another module keeps on it are deleted while it is still current.
    TexturasAjenasPrueba ajenas;
    modOpenGL::DestruirContextoGL();
    EXPECT_EQ(ajenas.borradas, 1);
    EXPECT_TRUE(ajenas.conContexto);
    EXPECT_FALSE(modOpenGL::GLListo());
    EXPECT_FALSE(modOpenGL::PrepararViewport(ancho_, alto_));
    const QString ruta = modHTTP::RutaTileCache(5, 3, 3);
    ASSERT_TRUE(ayuda::Escribir(ruta, ayuda::PngSolido(256, 256, Qt::red)));
    EXPECT_EQ(modOpenGL::ObtenerTexturaTile(ruta), 0u);
    EXPECT_EQ(modOpenGL::TexturaTileDeBytes(ruta, ayuda::PngSolido(256, 256, Qt::red)), 0u);
    EXPECT_EQ(modOpenGL::CrearTexturaDesdeArchivo(ruta), 0u);
    EXPECT_EQ(modOpenGL::MedirTextoGL("Hola", 9, false), 0);
    modOpenGL::RellenarRect2D(0, 0, ancho_, alto_, ColorRGB(255, 255, 255));
    modOpenGL::DibujarLinea2D(0, 0, ancho_, alto_, ColorRGB(255, 0, 0), 9);
    modOpenGL::DibujarMarcadorMapa(ancho_ / 2.0f, alto_ / 2.0f, 30, ColorRGB(255, 0, 0), 0);
    modOpenGL::DibujarCirculoTranslucido(ancho_ / 2.0f, alto_ / 2.0f, 60, ColorRGB(255, 0, 0), 1);
    modOpenGL::DibujarCuadrilatero(0, 0, ancho_, 0, ancho_, alto_, 0, alto_, 1, 0, 0, 1);
    modOpenGL::DibujarTextoGL("Hola", 0, 0, ColorRGB(255, 0, 0), 40, true);
    VistaMapa v;
    v.Zoom = 5;
    v.AnchoPx = ancho_;
    v.AltoPx = alto_;
    modMap::PrecargarTexturasVisibles(v);
    modMap::DibujarMapaTiles(v);
    modOpenGL::PresentarFrame();
    EXPECT_EQ(modOpenGL::ContextoGL.TexturasTiles.Tamano(), 0u);
    // Taken again, the surface still holds the green frame: nothing reached it.
    ASSERT_TRUE(modOpenGL::CrearContextoGL(superficie_));
    const QImage img = superficie_->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    for (const QPoint p : {QPoint(ancho_ / 2, alto_ / 2), QPoint(5, 5), QPoint(ancho_ - 5, alto_ - 5)})
        EXPECT_TRUE(Parecido(img.pixel(p), qRgb(0, 160, 0))) << p.x() << "," << p.y();
}

TEST_F(SuperficieGL, SinCacheEscribibleLosTilesSeVenDesdeMemoriaYSeAvisaUnaVez) {
    // The cache root lies under an ordinary file: nothing can be written there, whoever runs this.
    const QString raizPrevia = modHTTP::RutaCache();
    const QString archivo = raizPrevia + QStringLiteral("no_es_carpeta");
    ASSERT_TRUE(ayuda::Escribir(archivo, "x"));
    modHTTP::InicializarHTTP(archivo + QStringLiteral("/cache_tiles"));
    ServidorPrueba servidor;
    ServidorPrueba::Respuesta png;
    png.cuerpo = ayuda::PngSolido(256, 256, Qt::red);
    servidor.ResponderPorDefecto(png);
    modHTTP::ServidoresTiles s;
    s.osm = servidor.Base();
    modHTTP::EstablecerServidores(s);
    modDescargas::ReiniciarAvisoCache();
    modDescargas::OlvidarFallos();

    VistaMapa vista;
    vista.Zoom = 3;
    vista.AnchoPx = ancho_;
    vista.AltoPx = alto_;
    QTimer tmr;
    bool cerrando = false, ocupado = false;
    int avisos = 0;
    modDescargas::BombaDescargas bomba;
    bomba.vista = &vista;
    bomba.tmrDescargas = modDescargas::TemporizadorDe(&tmr);
    bomba.Cerrando = &cerrando;
    bomba.Ocupado = &ocupado;
    bomba.RedibujarMapa = [&] {
        modMap::DibujarMapaTiles(vista);
        modOpenGL::PresentarFrame();
    };
    bomba.AvisarCacheNoEscribible = [&] { ++avisos; };
    modDescargas::ProgramarDescargas(bomba, true);
    // The pump's ticks, each when it has something to do, until it switches itself off.
    EXPECT_TRUE(apoyo_bomba::HastaQueSeApague([&] { return tmr.isActive(); }, [&] { modDescargas::tmrDescargas_Timer(bomba); }))
        << "the pump never stopped";

    EXPECT_EQ(avisos, 1);
    EXPECT_TRUE(modDescargas::CacheNoEscribible());
    EXPECT_FALSE(modHTTP::TileEnCache(3, 4, 4));
    EXPECT_NE(modOpenGL::BuscarTexturaTile(modHTTP::RutaTileCache(3, 4, 4)), 0u);
    modMap::DibujarMapaTiles(vista);
    EXPECT_TRUE(Parecido(Cuadro().pixel(ancho_ / 2, alto_ / 2), qRgb(255, 0, 0)));
    // The tiles in memory are not asked for again, and the status line heard it once.
    const int pedidos = servidor.Rutas().size();
    modDescargas::ProgramarDescargas(bomba, true);
    EXPECT_FALSE(tmr.isActive());
    EXPECT_EQ(servidor.Rutas().size(), pedidos);
    EXPECT_EQ(avisos, 1);

    modDescargas::ReiniciarAvisoCache();
    modHTTP::InicializarHTTP(raizPrevia);
}

// ---- without a context ----------------------------------------------------------------

TEST(SinContextoGL, ElErrorDiceQueFalta) {
    modOpenGL::DestruirContextoGL();
    EXPECT_FALSE(modOpenGL::GLListo());
    EXPECT_FALSE(modOpenGL::CrearContextoGL(nullptr));
    EXPECT_EQ(modOpenGL::ContextoGL.UltimoErrorGL, "GetDC fallo (hWnd=0)");
    if (SuperficieMapa::OpenGLDisponible()) {
        SuperficieMapa oculta;  // never shown: no context yet
        EXPECT_FALSE(modOpenGL::CrearContextoGL(&oculta));
        EXPECT_EQ(modOpenGL::ContextoGL.UltimoErrorGL, "wglCreateContext fallo");
    }
    EXPECT_FALSE(modOpenGL::ActivarContextoGL());
    EXPECT_EQ(modOpenGL::BuscarTexturaTile("/no/existe.png"), 0u);
}

// ---- pure parts -----------------------------------------------------------------------

TEST(TablaDeTexturas, ExpulsaLaMenosUsada) {
    modOpenGL::TablaTexturas t;
    t.EstablecerLimite(3);
    EXPECT_TRUE(t.Insertar("a", {1}).empty());
    EXPECT_TRUE(t.Insertar("b", {2}).empty());
    EXPECT_TRUE(t.Insertar("c", {3}).empty());
    ASSERT_NE(t.Buscar("a"), nullptr);  // a is used again: b is now the oldest
    EXPECT_EQ(t.Insertar("d", {4}), std::vector<std::uint32_t>{2});
    EXPECT_EQ(t.Buscar("b"), nullptr);
    EXPECT_EQ(t.Buscar("a")->nombre, 1u);
    t.EstablecerLimite(1);
    EXPECT_EQ(t.Insertar("e", {5}).size(), 3u);
    EXPECT_EQ(t.Tamano(), 1u);
    EXPECT_EQ(t.Vaciar(), std::vector<std::uint32_t>{5});
    EXPECT_EQ(t.Tamano(), 0u);
}

TEST(ColoresYFuentes, Conversiones) {
    float r = 0, g = 0, b = 0;
    modOpenGL::ColorOLEaRGB(255 + 256 * 128, r, g, b);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(b, 0.0f);
    modOpenGL::ColorOLEaRGB(ColorRGB(1, 2, 3), r, g, b);
    EXPECT_FLOAT_EQ(b, 3.0f / 255.0f);
    for (const auto& [puntos, px] : std::vector<std::pair<int, int>>{{7, 9}, {8, 10}, {9, 12}, {11, 14}})
        EXPECT_EQ(modOpenGL::AltoFuentePx(puntos), px) << puntos;
}

}  // namespace
