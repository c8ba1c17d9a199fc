// The panorama viewer as a window: the folder beside the program, a generated equirectangular
// image shown with its centre facing the camera, the wheel, and the dialog's failed load that
// leaves the list and its folder together.
#include "views3d/frmFotoEsfera.h"

#include "map/SuperficieMapa.h"
#include "platform/Rutas.h"
#include "services/modGDIPlus.h"
#include "services/modI18n.h"
#include "views3d/Avisos3D.h"
#include "tests/support/apoyo_idiomas.h"

#include "apoyo_imagenes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

class VentanaFotoEsfera : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(programa_.isValid());
        ASSERT_TRUE(modGDIPlus::IniciarGDIPlus());
        QDir(programa_.path()).mkpath(QStringLiteral("imag/esferas"));
        ASSERT_TRUE(apoyo::CopiarIdiomas(programa_.path()));
        EstablecerCarpetaPrograma(programa_.path());
        modI18n::DescargarIdiomas();
        modI18n::CargarIdioma(QStringLiteral("es"));
        if (qEnvironmentVariableIsSet("VELMORA_CAPTURAS")) capturas_ = qEnvironmentVariable("VELMORA_CAPTURAS");
        Avisos3D::Establecer([this](QMessageBox::Icon, const QString&, const QString& texto) { mensajes_ << texto; });
        carpeta_ = programa_.path() + "/imag/esferas";
    }
    void TearDown() override {
        delete v_.data();
        frmFotoEsfera::EstablecerDialogo({});
        Avisos3D::Establecer({});
        EstablecerCarpetaPrograma(QString());
    }
    void Abrir() {
        v_ = new frmFotoEsfera;
        v_->show();
        QApplication::processEvents();
    }
    // 512 x 256, blue with a red band around the centre column and a green top row band.
    static QImage Panorama() {
        QImage img(512, 256, QImage::Format_RGB32);
        img.fill(QColor(0, 0, 255));
        QPainter p(&img);
        p.fillRect(QRect(226, 0, 60, 256), QColor(255, 0, 0));
        p.fillRect(QRect(0, 0, 512, 20), QColor(0, 255, 0));
        return img;
    }
    void Rueda(QPoint delta) {
        QWheelEvent e(QPointF(50, 50), QPointF(50, 50), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(v_->picEsfera(), &e);
    }
    bool ConOpenGL() const { return SuperficieMapa::OpenGLDisponible(); }
    // A click of the left button on a line of the list.
    void Elegir(int fila) {
        QListWidget* l = v_->lstImagenes();
        const QPointF p = l->visualItemRect(l->item(fila)).center();
        for (const QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(tipo, p, l->viewport()->mapToGlobal(p), Qt::LeftButton,
                          tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(l->viewport(), &e);
        }
    }
    void Tecla(QWidget* w, int tecla) {
        for (const QEvent::Type tipo : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(tipo, tecla, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
        }
    }

    QTemporaryDir programa_;
    QString carpeta_;
    QPointer<frmFotoEsfera> v_;
    QStringList mensajes_;
    QString capturas_;  // folder for pictures to look at, when asked for
};

}  // namespace

TEST_F(VentanaFotoEsfera, ListaDeLaCarpetaJuntoAlPrograma) {
    Abrir();
    EXPECT_EQ(v_->lstImagenes()->count(), 1);
    EXPECT_EQ(v_->lstImagenes()->item(0)->text(), QStringLiteral("(sin imágenes)"));
    EXPECT_EQ(v_->windowTitle(), QStringLiteral("Fotoesfera"));
    Elegir(0);  // a notice line does nothing
    EXPECT_TRUE(mensajes_.isEmpty());
    delete v_.data();
    QDir(carpeta_).removeRecursively();
    Abrir();
    EXPECT_EQ(v_->lstImagenes()->item(0)->text(), QStringLiteral("(carpeta no encontrada)"));
}

TEST_F(VentanaFotoEsfera, MuestraElCentroDeLaImagenDeFrente) {
    if (!ConOpenGL()) GTEST_SKIP() << "no OpenGL on this display";
    ASSERT_TRUE(Panorama().save(carpeta_ + "/prueba.png"));
    Abrir();
    ASSERT_EQ(v_->lstImagenes()->item(0)->text(), QStringLiteral("prueba.png"));
    Elegir(0);
    ASSERT_TRUE(v_->TieneTextura());
    EXPECT_EQ(v_->windowTitle(), QStringLiteral("Fotosfera | prueba.png"));
    EXPECT_TRUE(v_->lblInfo()->text().endsWith(QStringLiteral("512x256 pixels")));
    const QImage img = v_->Captura();
    ASSERT_FALSE(img.isNull());
    if (!capturas_.isEmpty()) v_->grab().save(capturas_ + "/fotoesfera.png");
    const QRgb centro = img.pixel(img.width() / 2, img.height() / 2);
    EXPECT_GT(qRed(centro), 200);
    EXPECT_LT(qBlue(centro), 60);
    // Well to the side of the centre: the blue of the rest of the image.
    const QRgb lado = img.pixel(img.width() / 2 + img.height() * 2 / 5, img.height() / 2);
    EXPECT_GT(qBlue(lado), 200);
    EXPECT_LT(qRed(lado), 60);
}

TEST_F(VentanaFotoEsfera, RuedaPorMuescasEnterasYSinLateral) {
    Abrir();
    Rueda({120, 0});  // horizontal scrolling
    EXPECT_FLOAT_EQ(v_->Camara().Distancia, 2.5f);
    Rueda({0, 40});
    Rueda({0, 40});
    EXPECT_FLOAT_EQ(v_->Camara().Distancia, 2.5f);
    Rueda({0, 40});
    EXPECT_NEAR(v_->Camara().Distancia, 2.05f, 1e-5);
    Rueda({0, -240});
    EXPECT_NEAR(v_->Camara().Distancia, 2.5f * 0.82f / 0.82f / 0.82f, 1e-4);
    for (int i = 0; i < 10; ++i) Rueda({0, 120});
    EXPECT_FLOAT_EQ(v_->Camara().Distancia, 1.5f);
}

TEST_F(VentanaFotoEsfera, UnaCargaFallidaDelDialogoNoCambiaLaCarpeta) {
    if (!ConOpenGL()) GTEST_SKIP() << "no OpenGL on this display";
    ASSERT_TRUE(Panorama().save(carpeta_ + "/propia.png"));
    QTemporaryDir otra;
    ASSERT_TRUE(otra.isValid());
    {
        QFile roto(otra.path() + "/rota.jpg");
        ASSERT_TRUE(roto.open(QIODevice::WriteOnly));
        roto.write("no es una imagen");
    }
    ASSERT_TRUE(Panorama().save(otra.path() + "/buena.png"));
    Abrir();
    QString elegido = otra.path() + "/rota.jpg";
    frmFotoEsfera::EstablecerDialogo([&elegido](QWidget*, const QString&) { return elegido; });
    v_->cmdAbrirImagen()->click();
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].contains(QStringLiteral("rota.jpg")));
    EXPECT_EQ(QDir(v_->Carpeta()), QDir(carpeta_));
    EXPECT_EQ(v_->Archivos(), QStringList{QStringLiteral("propia.png")});
    // The list still finds its own file.
    Elegir(0);
    EXPECT_TRUE(v_->TieneTextura());
    EXPECT_EQ(v_->windowTitle(), QStringLiteral("Fotosfera | propia.png"));
    EXPECT_EQ(mensajes_.size(), 1);

    // A good file from the dialog moves the folder and the list together.
    elegido = otra.path() + "/buena.png";
    v_->cmdAbrirImagen()->click();
    EXPECT_EQ(QDir(v_->Carpeta()), QDir(otra.path()));
    EXPECT_EQ(v_->Archivos(), (QStringList{QStringLiteral("rota.jpg"), QStringLiteral("buena.png")}));
    EXPECT_EQ(v_->windowTitle(), QStringLiteral("Fotosfera | buena.png"));

    // Cancelled: nothing changes.
    elegido.clear();
    v_->cmdAbrirImagen()->click();
    EXPECT_EQ(QDir(v_->Carpeta()), QDir(otra.path()));
    EXPECT_EQ(mensajes_.size(), 1);
}

TEST_F(VentanaFotoEsfera, ImagenDemasiadoGrandeAvisaYSeMuestraReducida) {
    if (!ConOpenGL()) GTEST_SKIP() << "no OpenGL on this display";
    QImage grande(8200, 1000, QImage::Format_RGB32);  // wider than 8192
    grande.fill(QColor(255, 0, 0));
    ASSERT_TRUE(grande.save(carpeta_ + "/grande.png"));
    QImage justa(8192, 512, QImage::Format_RGB32);  // at the limit: no notice
    justa.fill(QColor(0, 255, 0));
    ASSERT_TRUE(justa.save(carpeta_ + "/justa.png"));
    Abrir();
    ASSERT_EQ(v_->Archivos(), (QStringList{"grande.png", "justa.png"}));
    Elegir(1);
    EXPECT_TRUE(v_->TieneTextura());
    EXPECT_TRUE(mensajes_.isEmpty());
    Elegir(0);
    ASSERT_EQ(mensajes_.size(), 1);
    EXPECT_TRUE(mensajes_[0].contains(QStringLiteral("8200x1000"))) << mensajes_[0].toStdString();
    EXPECT_TRUE(v_->TieneTextura());
    EXPECT_EQ(v_->windowTitle(), QStringLiteral("Fotosfera | grande.png"));
    const QImage img = v_->Captura();
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(qRed(img.pixel(img.width() / 2, img.height() / 2)), 200);
}

// Each image of the list a little over the size limit, so that every load tells itself by its
// notice: the arrow keys load the line they reach, once; a click loads once; a click on the line
// already shown, or the list taking the focus, loads nothing.
TEST_F(VentanaFotoEsfera, LasFlechasDelTecladoCarganLaLineaUnaVez) {
    if (!ConOpenGL()) GTEST_SKIP() << "no OpenGL on this display";
    const QColor colores[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    for (int k = 0; k < 3; ++k) {
        QImage img(8200, 64, QImage::Format_RGB32);
        img.fill(colores[k]);
        ASSERT_TRUE(img.save(carpeta_ + QStringLiteral("/p%1.png").arg(k)));
    }
    Abrir();
    ASSERT_EQ(v_->Archivos(), (QStringList{"p0.png", "p1.png", "p2.png"}));
    QListWidget* l = v_->lstImagenes();
    QFocusEvent foco(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(l, &foco);
    EXPECT_TRUE(mensajes_.isEmpty());
    EXPECT_FALSE(v_->TieneTextura());

    Elegir(0);
    EXPECT_EQ(mensajes_.size(), 1);
    EXPECT_EQ(v_->windowTitle(), QStringLiteral("Fotosfera | p0.png"));
    Tecla(l, Qt::Key_Down);
    EXPECT_EQ(mensajes_.size(), 2);
    EXPECT_EQ(v_->windowTitle(), QStringLiteral("Fotosfera | p1.png"));
    Tecla(l, Qt::Key_End);
    EXPECT_EQ(mensajes_.size(), 3);
    EXPECT_EQ(v_->windowTitle(), QStringLiteral("Fotosfera | p2.png"));
    const QImage img = v_->Captura();
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(qBlue(img.pixel(img.width() / 2, img.height() / 2)), 200);
    Tecla(l, Qt::Key_Down);  // already the last line
    Elegir(2);               // the line shown
    EXPECT_EQ(mensajes_.size(), 3);
    Tecla(l, Qt::Key_Up);
    EXPECT_EQ(mensajes_.size(), 4);
    EXPECT_EQ(v_->windowTitle(), QStringLiteral("Fotosfera | p1.png"));
    if (!capturas_.isEmpty()) v_->grab().save(capturas_ + "/fotoesfera_teclado.png");
}

// Files whose header claims more than their data can fill, cut files and formats no decoder
// here takes. Each is refused with the viewer's message alone (no notice that it will be shown
// reduced), and the panorama shown before stays; a real 8192 x 4096 JPEG loads.
TEST_F(VentanaFotoEsfera, LosArchivosHostilesSeRechazanYElPanoramaRealSeCarga) {
    if (!ConOpenGL()) GTEST_SKIP() << "no OpenGL on this display";
    // The viewer lists .jpg, .jpeg, .png and .bmp files: each hostile file under such a name.
    QStringList hostiles;
    for (const apoyo_imagenes::ArchivoHostil& c : apoyo_imagenes::ArchivosHostiles()) {
        const QString nombre = QString::fromLatin1(c.nombre).section(u'.', 0, 0) + QStringLiteral(".png");
        ASSERT_TRUE(apoyo_imagenes::EscribirArchivo(carpeta_ + "/" + nombre, c)) << c.nombre;
        hostiles << nombre;
    }
    ASSERT_TRUE(Panorama().scaled(8192, 4096).save(carpeta_ + "/real_8192.jpg", "JPEG", 85));
    Abrir();
    const QStringList archivos = v_->Archivos();
    Elegir(static_cast<int>(archivos.indexOf(QStringLiteral("real_8192.jpg"))));
    ASSERT_TRUE(v_->TieneTextura());
    EXPECT_TRUE(mensajes_.isEmpty()) << mensajes_.join(" | ").toStdString();
    const QString info = v_->lblInfo()->text();
    EXPECT_TRUE(info.endsWith(QStringLiteral("8192x4096 pixels"))) << info.toStdString();
    for (const QString& nombre : hostiles) {
        mensajes_.clear();
        Elegir(static_cast<int>(archivos.indexOf(nombre)));
        const QString ruta = carpeta_ + "/" + nombre;
        ASSERT_EQ(mensajes_.size(), 1) << nombre.toStdString() << ": " << mensajes_.join(" | ").toStdString();
        EXPECT_EQ(QDir::cleanPath(mensajes_[0]), QDir::cleanPath(modI18n::TF(QStringLiteral("msg.foto_no_cargar"), ruta)));
        EXPECT_TRUE(v_->TieneTextura());
        EXPECT_EQ(v_->windowTitle(), QStringLiteral("Fotosfera | real_8192.jpg"));
        EXPECT_EQ(v_->lblInfo()->text(), info);
    }
    const QImage img = v_->Captura();
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(qRed(img.pixel(img.width() / 2, img.height() / 2)), 200) << "the real panorama's centre";
}

// A picture larger than 8192 x 4096 that will be decoded is announced first, then shown reduced
// to 4096 x 2048; one of that size that cannot be decoded gets only the message that it could not
// be loaded.
TEST_F(VentanaFotoEsfera, ElAvisoDeTamanoVaAntesDeDecodificar) {
    if (!ConOpenGL()) GTEST_SKIP() << "no OpenGL on this display";
    const auto escribir = [this](const char* nombre, const QByteArray& bytes) {
        QFile f(carpeta_ + "/" + nombre);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    ASSERT_NO_FATAL_FAILURE(escribir("a_10000x5000.png", apoyo_imagenes::PngNegro(10000, 5000, 2)));
    QByteArray sinDatos = apoyo_imagenes::InicioPng(10000, 5000, 2, 8);
    apoyo_imagenes::AnadirTrozoPng(sinDatos, QByteArray("IDAT") + QByteArray(100, '\0'));
    apoyo_imagenes::AnadirTrozoPng(sinDatos, QByteArray("IEND"));
    ASSERT_NO_FATAL_FAILURE(escribir("b_10000x5000_sin_datos.png", sinDatos));
    // The notice, then the decode: the texture does not exist yet when the notice is shown.
    QStringList orden;
    Avisos3D::Establecer([this, &orden](QMessageBox::Icon icono, const QString&, const QString& texto) {
        mensajes_ << texto;
        orden << QStringLiteral("%1 %2").arg(icono == QMessageBox::Information ? "aviso" : "error").arg(v_->TieneTextura());
    });
    Abrir();
    Elegir(0);
    ASSERT_EQ(mensajes_.size(), 1) << mensajes_.join(" | ").toStdString();
    EXPECT_EQ(mensajes_[0], modI18n::TF(QStringLiteral("msg.foto_size"), QStringLiteral("10000x5000")));
    EXPECT_EQ(orden, QStringList{"aviso 0"});
    EXPECT_TRUE(v_->TieneTextura());
    EXPECT_TRUE(v_->lblInfo()->text().endsWith(QStringLiteral("10000x5000 pixels"))) << v_->lblInfo()->text().toStdString();
    mensajes_.clear();
    orden.clear();
    Elegir(1);
    ASSERT_EQ(mensajes_.size(), 1) << mensajes_.join(" | ").toStdString();
    EXPECT_EQ(QDir::cleanPath(mensajes_[0]),
              QDir::cleanPath(modI18n::TF(QStringLiteral("msg.foto_no_cargar"), carpeta_ + "/b_10000x5000_sin_datos.png")));
    EXPECT_EQ(orden, QStringList{"error 1"});
    EXPECT_EQ(v_->windowTitle(), QStringLiteral("Fotosfera | a_10000x5000.png"));
}

// The image services did not start: a picture larger than the viewer takes gets only the message
// that it could not be loaded, nothing announced that will not be shown.
TEST_F(VentanaFotoEsfera, SinServiciosDeImagenSoloDiceQueNoSePudoCargar) {
    if (!ConOpenGL()) GTEST_SKIP() << "no OpenGL on this display";
    QFile f(carpeta_ + "/a_10000x5000.png");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(apoyo_imagenes::PngNegro(10000, 5000, 2));
    f.close();
    Abrir();
    modGDIPlus::CerrarGDIPlus();
    Elegir(0);
    ASSERT_EQ(mensajes_.size(), 1) << mensajes_.join(" | ").toStdString();
    EXPECT_EQ(QDir::cleanPath(mensajes_[0]),
              QDir::cleanPath(modI18n::TF(QStringLiteral("msg.foto_no_cargar"), f.fileName())));
    EXPECT_FALSE(v_->TieneTextura());
    EXPECT_EQ(v_->windowTitle(), QStringLiteral("Fotoesfera"));
}
