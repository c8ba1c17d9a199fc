// The globe in the main window: zoom level 1 shows the Earth on a sphere, the globe/map button
// goes there and back with the place in view and its effect, and input during the effect waits.
// Set VELMORA_CAPTURA_GLOBO to a file name to keep the picture of the globe.
#include "apoyo_ventana.h"
#include "app/frmConfig.h"
#include "app/frmMain.h"
#include "map/SuperficieMapa.h"
#include "map/modOpenGL.h"
#include "services/modGDIPlus.h"
#include "services/modConfig.h"
#include "services/modI18n.h"
#include "views3d/modGlobo.h"
#include "views3d/modGloboTexturas.h"

#include "apoyo_tuberia.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QMouseEvent>
#include <QFile>
#include <QImageReader>
#include <QPushButton>
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class GloboEnLaVentana : public PruebaVentanaConServidor {
protected:
    void SetUp() override {
        if (!SuperficieMapa::OpenGLDisponible()) GTEST_SKIP() << "no OpenGL on this display";
        ASSERT_NO_FATAL_FAILURE(PrepararEntorno(QColor(200, 40, 90)));
        FijarReloj();
        // The committed Earth image where the program looks for it.
        const QString carpeta = dir_.path() + "/recursos/mundo_texturas";
        ASSERT_TRUE(QDir().mkpath(carpeta));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/recursos/mundo_texturas/mundo_200401.jpg"),
                                carpeta + "/mundo_200401.jpg"));
    }
    frmMain& Iniciar(int transicion) {
        ventana_ = std::make_unique<frmMain>();
        ventana_->EstablecerAviso([](const QString&, const QString&) {});
        ventana_->EstablecerPregunta([](const QString&, const QString&, QMessageBox::StandardButton) {
            return QMessageBox::Yes;
        });
        ventana_->Form_Load();
        modConfig::Configuracion.Transicion = transicion;
        return *ventana_;
    }
    static QImage Cuadro(frmMain& v) {
        return static_cast<SuperficieMapa*>(v.picMap)->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    }
    static QString TextoBoton(frmMain& v) {
        auto* b = v.findChild<QPushButton*>(QStringLiteral("cmdGloboMapa"));
        return b != nullptr ? b->text() : QString();
    }
};

bool EsCielo(QRgb p) { return std::abs(qRed(p) - 10) <= 2 && std::abs(qGreen(p) - 10) <= 2 && std::abs(qBlue(p) - 31) <= 2; }

TEST_F(GloboEnLaVentana, ElBotonVaAlGloboYVuelveAlZoomDelMapa) {
    for (const int transicion : {0, 1, 2}) {
        frmMain& v = Iniciar(transicion);
        ASSERT_TRUE(v.GLListo);
        ASSERT_TRUE(modGlobo::GloboTieneTextura()) << modOpenGL::ContextoGL.UltimoErrorGL.toStdString();
        ASSERT_TRUE(v.TieneObs());
        v.Vista.Zoom = 9;

        v.cmdGloboMapa_Click();
        EXPECT_EQ(v.Vista.Zoom, 1) << "effect " << transicion;
        EXPECT_TRUE(v.GloboVisible());
        EXPECT_EQ(v.ZoomMapaGuardado, 9);
        EXPECT_FLOAT_EQ(v.Globo.GloboInclinacion, static_cast<float>(v.obsLat()));
        EXPECT_FLOAT_EQ(v.Globo.GloboGiro, -static_cast<float>(v.obsLon()));
        EXPECT_EQ(TextoBoton(v), QStringLiteral("Mapa"));
        EXPECT_FALSE(modOpenGL::ContextoGL.SinSwap);
        // The Earth on a sphere: sky in the corners, the globe in the middle.
        const QImage globo = Cuadro(v);
        EXPECT_TRUE(EsCielo(globo.pixel(3, 3)));
        EXPECT_FALSE(EsCielo(globo.pixel(globo.width() / 2, globo.height() / 2)));

        v.Vista.CentroLat = 0;
        v.Vista.CentroLon = 0;
        v.cmdGloboMapa_Click();
        EXPECT_EQ(v.Vista.Zoom, 9) << "effect " << transicion;
        EXPECT_FALSE(v.GloboVisible());
        EXPECT_DOUBLE_EQ(v.Vista.CentroLat, v.obsLat());
        EXPECT_DOUBLE_EQ(v.Vista.CentroLon, v.obsLon());
        EXPECT_EQ(TextoBoton(v), QStringLiteral("Globo"));
        EXPECT_FALSE(modOpenGL::ContextoGL.SinSwap);
        EXPECT_FALSE(EsCielo(Cuadro(v).pixel(3, 3)));
        ventana_.reset();
    }
}

// The effect lets the message loop run: a press of the button, the wheel or the zoom buttons
// arriving then must not start another switch or move the camera.
TEST_F(GloboEnLaVentana, LaEntradaDuranteElEfectoSeIgnora) {
    for (const int transicion : {1, 2}) {
        frmMain& v = Iniciar(transicion);
        ASSERT_TRUE(modGlobo::GloboTieneTextura());
        v.Vista.Zoom = 9;
        bool llegada = false;
        QTimer::singleShot(0, &v, [&] {
            llegada = true;
            v.cmdGloboMapa_Click();
            v.cmdZoomIn_Click();
            v.cmdZoomOut_Click();
            v.RuedaEvento(120);
        });
        v.cmdGloboMapa_Click();
        EXPECT_TRUE(llegada) << "effect " << transicion;
        EXPECT_EQ(v.Vista.Zoom, 1);
        EXPECT_EQ(v.ZoomMapaGuardado, 9);
        EXPECT_FLOAT_EQ(v.Globo.GloboDistancia, 2.5f);
        EXPECT_FALSE(v.TransicionEnCurso);
        // Afterwards the controls work again.
        v.cmdZoomIn_Click();
        EXPECT_LT(v.Globo.GloboDistancia, 2.5f);
        ventana_.reset();
    }
}

TEST_F(GloboEnLaVentana, RetratoDelGloboEnNivelUno) {
    frmMain& v = Iniciar(0);
    ASSERT_TRUE(modGlobo::GloboTieneTextura());
    v.cmdGloboMapa_Click();
    ASSERT_EQ(v.Vista.Zoom, 1);
    const QImage img = v.grab().toImage();
    const QImage globo = Cuadro(v);
    // The Earth's disc fills a good part of the picture.
    int tierra = 0, total = 0;
    for (int y = 0; y < globo.height(); y += 4)
        for (int x = 0; x < globo.width(); x += 4) {
            ++total;
            if (!EsCielo(globo.pixel(x, y))) ++tierra;
        }
    EXPECT_GT(tierra, total / 8);
    if (const QByteArray ruta = qgetenv("VELMORA_CAPTURA_GLOBO"); !ruta.isEmpty()) {
        img.save(QString::fromLocal8Bit(ruta));
        globo.save(QString::fromLocal8Bit(ruta) + ".superficie.png");
    }
}

// A drag on the globe turns it and the picture follows.
TEST_F(GloboEnLaVentana, ArrastrarGiraElGlobo) {
    frmMain& v = Iniciar(0);
    v.cmdGloboMapa_Click();
    ASSERT_TRUE(v.GloboVisible());
    const QImage antes = Cuadro(v);
    const float giro = v.Globo.GloboGiro;
    auto raton = [&v](QEvent::Type tipo, QPointF p, Qt::MouseButton boton, Qt::MouseButtons botones) {
        QMouseEvent e(tipo, p, v.picMap->mapToGlobal(p), boton, botones, Qt::NoModifier);
        QApplication::sendEvent(v.picMap, &e);
    };
    raton(QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton);
    raton(QEvent::MouseMove, QPointF(150, 100), Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(v.Globo.GloboGiro, giro + 20, 1e-3);  // 0.4 degrees per pixel
    EXPECT_NE(Cuadro(v), antes);
    raton(QEvent::MouseButtonRelease, QPointF(150, 100), Qt::LeftButton, Qt::NoButton);
    v.tmrInercia->stop();
}

// The settings dialog's globe image replaces the Earth at once.
TEST_F(GloboEnLaVentana, LaImagenElegidaEnLaConfiguracionSeVeEnSeguida) {
    ASSERT_TRUE(ayuda::Escribir(dir_.path() + "/recursos/mundo_texturas/rojo.png", ayuda::PngSolido(64, 32, Qt::red)));
    frmMain& v = Iniciar(0);
    v.cmdGloboMapa_Click();
    ASSERT_TRUE(v.GloboVisible());
    v.EstablecerEjecucionModal([](QDialog& d) {
        auto& c = static_cast<frmConfig&>(d);
        c.cmbGloboTextura->setCurrentText(QStringLiteral("rojo.png"));
        c.cmdAceptar->click();
        return static_cast<int>(QDialog::Accepted);
    });
    v.mnuConfigGeneral_Click();
    EXPECT_EQ(modConfig::Configuracion.TexturaGlobo, dir_.path() + "/recursos/mundo_texturas/rojo.png");
    ASSERT_TRUE(modGlobo::GloboTieneTextura());
    // Red on the lit or the dark side: no green or blue left.
    const QImage img = Cuadro(v);
    // Beside the centre, where the observer's marker is.
    const QRgb centro = img.pixel(img.width() / 2 + 20, img.height() / 2 + 20);
    EXPECT_GT(qRed(centro), 50);
    EXPECT_LT(qGreen(centro), 5);
    EXPECT_LT(qBlue(centro), 5);
}

// The image services did not start (no JPEG decoder): the settings dialog's OK with another
// Earth image says why the globe has none, the file cannot be read.
TEST_F(GloboEnLaVentana, SinServiciosDeImagenElDialogoDiceQueNoSePuedeLeer) {
    ASSERT_TRUE(ayuda::Escribir(dir_.path() + "/recursos/mundo_texturas/rojo.png", ayuda::PngSolido(64, 32, Qt::red)));
    modGDIPlus::EstablecerConsultaDecodificadores([] {
        QList<QByteArray> formatos = QImageReader::supportedImageFormats();
        formatos.removeAll("jpeg");
        return formatos;
    });
    frmMain& v = Iniciar(0);
    ASSERT_EQ(modGDIPlus::TokenGDIP, 0);
    QStringList avisos;
    v.EstablecerEjecucionModal([&avisos](QDialog& d) {
        auto& c = static_cast<frmConfig&>(d);
        c.EstablecerAviso([&avisos](const QString& texto) { avisos << texto; });
        c.cmbGloboTextura->setCurrentText(QStringLiteral("rojo.png"));
        c.cmdAceptar->click();
        return static_cast<int>(QDialog::Accepted);
    });
    v.mnuConfigGeneral_Click();
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos[0], modI18n::TF(QStringLiteral("msg.tierra_no_cargar"), QStringLiteral("rojo.png"),
                                     modI18n::T(QStringLiteral("msg.imagen.motivo.no_legible"))));
    EXPECT_FALSE(modGlobo::GloboTieneTextura());
}

}  // namespace

// Resource files made named pipes (the star and constellation files, the Earth's texture cache,
// the Moon's image, the Spanish language file): start-up waits on none of them; the globe still
// has its Earth, decoded from the image, and the cache becomes a file again.
TEST_F(GloboEnLaVentana, ElArranqueNoEsperaATuberiasEnLosRecursos) {
    const QString recursos = dir_.path() + "/recursos/";
    const QString cache = modGlobo::RutaCacheGlobo(recursos + "mundo_texturas/mundo_200401.jpg",
                                                   modGlobo::MAX_ANCHO_TEXTURA_GLOBO, modGlobo::MAX_ALTO_TEXTURA_GLOBO);
    const QStringList tuberias{recursos + "estrellas.dat", recursos + "constelaciones.dat", cache,
                               recursos + "mundo_texturas/luna.jpg", recursos + "lang_es.ini"};
    for (const QString& t : tuberias) ASSERT_TRUE(apoyo_tuberia::CrearTuberia(t)) << t.toStdString();
    bool intervino = true;
    {
        apoyo_tuberia::Vigilante vigilante(tuberias);
        Iniciar(0);
        intervino = vigilante.Intervino();
    }
    ASSERT_FALSE(intervino) << "start-up waited on a pipe";
    EXPECT_TRUE(modGlobo::GloboTieneTextura());
    EXPECT_TRUE(QFileInfo(cache).isFile());
}
