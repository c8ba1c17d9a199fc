// The 3D horizon view and the panorama viewer opened from the main window's tools menu: both
// stand alone, the 3D view builds the terrain of the observer (flat tiles of the test
// server, 600 m) and follows the language; the program closed while the view waits for a
// server that never answers ends its requests.
#include "apoyo_red.h"
#include "apoyo_ventana.h"
#include "tests/support/apoyo_espera.h"
#include "map/SuperficieMapa.h"
#include "map/modDescargas.h"
#include "map/modHTTP.h"
#include "platform/RegistroVentanas.h"
#include "services/modI18n.h"
#include "test_dem_apoyo.h"
#include "views3d/frmFotoEsfera.h"
#include "views3d/frmVista3D.h"
#include "views3d/modVista3D.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace {

class MenuVistas3D : public PruebaVentanaConServidor {
protected:
    void SetUp() override {
        if (!SuperficieMapa::OpenGLDisponible()) GTEST_SKIP() << "no OpenGL on this display";
        // Terrarium (130, 88, 0) is 600 m.
        ASSERT_NO_FATAL_FAILURE(PrepararEntorno(QColor(130, 88, 0)));
        modI18n::CargarIdioma("es");
        ventana_ = std::make_unique<frmMain>();
        ventana_->EstablecerAviso([](const QString&, const QString&) {});
        ventana_->Form_Load();
        ventana_->show();
        QApplication::processEvents();
        capturas_ = qEnvironmentVariable("VELMORA_CAPTURAS");
    }

    QString capturas_;  // folder for pictures to look at, when asked for
};

}  // namespace

TEST_F(MenuVistas3D, AmbasVentanasDesdeElMenu) {
    frmMain& v = *ventana_;
    EXPECT_TRUE(v.mnuHerrVista3D->isEnabled());
    EXPECT_TRUE(v.mnuFotoEsfera->isEnabled());
    v.EstablecerObservador(40.4168, -3.7038);
    v.txtYear->setText("2026");
    v.txtMonth->setText("6");
    v.txtDay->setText("21");
    v.mnuHerrVista3D->trigger();
    QPointer<frmVista3D> vista = RegistroVentanas::BuscarComo<frmVista3D>(u"frmVista3D");
    ASSERT_FALSE(vista.isNull());
    EXPECT_TRUE(vista->isVisible());
    EXPECT_EQ(vista->parentWidget(), nullptr);
    EXPECT_EQ(vista->windowTitle(), modVista3D::TituloObservador(40.4168, -3.7038));
    // The terrain comes without a wait on the window's thread: the test waits for it.
    ASSERT_TRUE(apoyo_espera::Hasta([&vista] { return !vista->Construyendo(); }));
    ASSERT_NE(vista->Malla(), nullptr);
    EXPECT_DOUBLE_EQ(vista->Malla()->AlturaSuelo, 600);
    ASSERT_NE(vista->Trayectorias(), nullptr);
    EXPECT_EQ(vista->Estado().Anio, 2026);
    EXPECT_TRUE(v.Vista3DAbierta());
    QApplication::processEvents();
    if (!capturas_.isEmpty()) {
        vista->grab().save(capturas_ + "/menu_vista3d.png");
        vista->chkCenital()->setChecked(true);
        QApplication::processEvents();
        vista->grab().save(capturas_ + "/menu_vista3d_cenital.png");
        vista->chkCenital()->setChecked(false);
    }

    // The main window keeps it in step: a new observer rebuilds the terrain for it.
    v.txtGoto->setText("41, 2");
    v.cmdGoto->click();
    EXPECT_DOUBLE_EQ(vista->Estado().ObsLat, 41);
    EXPECT_EQ(vista->windowTitle(), modVista3D::TituloObservador(41, 2));
    ASSERT_TRUE(apoyo_espera::Hasta([&vista] { return !vista->Construyendo(); }));
    EXPECT_NE(vista->Malla(), nullptr);

    v.mnuFotoEsfera->trigger();
    QPointer<frmFotoEsfera> esfera = RegistroVentanas::BuscarComo<frmFotoEsfera>(u"frmFotoEsfera");
    ASSERT_FALSE(esfera.isNull());
    EXPECT_TRUE(esfera->isVisible());
    EXPECT_EQ(esfera->parentWidget(), nullptr);
    EXPECT_EQ(esfera->lstImagenes()->item(0)->text(), QStringLiteral("(carpeta no encontrada)"));
    QApplication::processEvents();
    if (!capturas_.isEmpty()) esfera->grab().save(capturas_ + "/menu_fotoesfera.png");

    v.mnuIdEN->trigger();
    EXPECT_EQ(vista->windowTitle(), modVista3D::TituloObservador(41, 2));  // still the observer shown
    EXPECT_EQ(vista->chkCenital()->text(), QStringLiteral("View from above"));
    EXPECT_EQ(esfera->cmdAbrirImagen()->text(), QStringLiteral("Open image..."));
    if (!capturas_.isEmpty()) {
        vista->resize(420, 260);  // a small screen
        QApplication::processEvents();
        vista->grab().save(capturas_ + "/menu_vista3d_en_pequena.png");
        esfera->grab().save(capturas_ + "/menu_fotoesfera_en.png");
    }

    // Closing unloads them: the main window no longer finds the 3D view.
    vista->close();
    esfera->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vista.isNull());
    EXPECT_TRUE(esfera.isNull());
    EXPECT_FALSE(v.Vista3DAbierta());
}

// The program closed (its close box, Exit, the system's end) while the 3D view waits for a
// terrain server that takes every request and never answers: the view goes with the unload, each
// of its requests is given up at its connection, nothing is asked for after, none of its tiles is
// noted as failed, and the networks are closed before the test goes on.
TEST_F(MenuVistas3D, CerrarElProgramaMientrasLaVistaEsperaSuTerreno) {
    apoyo_red::SinTiempoAgotado();  // the requests stay open until the program closes
    servidor_.ResponderPorDefecto(ServidorPrueba::Respuesta::Muda());
    const auto terreno = [this] {
        QStringList rutas = servidor_.Rutas();
        rutas.removeIf([](const QString& r) { return !r.startsWith(QStringLiteral("/elevation-tiles-prod/")); });
        return rutas;
    };
    frmMain& v = *ventana_;
    v.EstablecerObservador(40.4168, -3.7038);
    v.mnuHerrVista3D->trigger();
    QPointer<frmVista3D> vista = RegistroVentanas::BuscarComo<frmVista3D>(u"frmVista3D");
    ASSERT_FALSE(vista.isNull());
    EXPECT_TRUE(vista->Construyendo());
    ASSERT_TRUE(apoyo_espera::Hasta([&] { return terreno().size() >= modHTTP::DESCARGAS_LOTE; }));
    const QStringList pedidas = terreno();

    v.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vista.isNull());
    // The download session's thread and the queue's network have ended: nothing can be asked for
    // any more.
    ASSERT_FALSE(modHTTP::SesionAbierta());
    EXPECT_FALSE(modDescargas::RedDescargasAbierta());
    QStringList vistas;  // the terrain requests the server saw, each closed by the client
    ASSERT_TRUE(apoyo_espera::Hasta([&] {
        vistas = terreno();
        return apoyo_dem::TodasCerradasPorElCliente(servidor_, vistas);
    }));
    EXPECT_EQ(vistas, pedidas);
    // A stop is no failure of the server's: none of the tiles asked for is noted as failed.
    for (const QString& ruta : pedidas) EXPECT_TRUE(apoyo_dem::PedidaSinFalloAnotado(ruta));
}
