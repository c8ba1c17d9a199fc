// The main window's share of the terrain: the real-horizon check box with its progress window,
// its refusal near the poles and when the terrain could not all be had, the light-pollution check
// box and loader, the cache menu and the ground heights of the elevation angle.
#include "services/HerramientasMenu.h"
#include "app/frmMain.h"
#include "services/modI18n.h"
#include "map/modCapaLP.h"
#include "platform/Rutas.h"
#include "apoyo_red.h"
#include "test_dem_apoyo.h"
#include "tests/support/apoyo_idiomas.h"
#include "tests/support/apoyo_espera.h"

#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QEventLoop>
#include <QStatusBar>
#include <QTimer>

#include <memory>

using namespace apoyo_dem;

namespace {

constexpr double LAT = 40.4168, LON = -3.7038;

class TerrenoEnVentana : public CacheTemporal {
protected:
    void SetUp() override {
        CacheTemporal::SetUp();
        ASSERT_TRUE(programa_.isValid());
        ASSERT_TRUE(apoyo::CopiarIdiomas(programa_.path()));
        EstablecerCarpetaPrograma(programa_.path());
        modI18n::DescargarIdiomas();
        modI18n::CargarIdioma("es");
        modCapaLP::OlvidarFallosLP();
        v_ = std::make_unique<frmMain>();
        // Every modal window of the main window runs for real; only counted.
        v_->EstablecerEjecucionModal([this](QDialog& d) {
            ventanas_ << d.objectName();
            return d.exec();
        });
    }
    void TearDown() override {
        v_.reset();
        modCapaLP::OlvidarFallosLP();
        EstablecerCarpetaPrograma(QString());
        CacheTemporal::TearDown();
    }
    static int PeticionesDEM(const ServidorPrueba& s) {
        int n = 0;
        for (const QString& r : s.Rutas())
            if (r.startsWith("/elevation-tiles-prod/")) ++n;
        return n;
    }

    // The observer placed; the progress window gets `accion` once its download has asked the
    // server for a tile (the window is shown and the download runs). A request to a server that
    // never answers stays open until then, however slow the machine (the time-outs held off).
    void AlPedirseElPrimerTile(const ServidorPrueba& servidor, std::function<void(QDialog&)> accion) {
        apoyo_red::SinTiempoAgotado();
        v_->EstablecerEjecucionModal([this, &servidor, accion](QDialog& d) {
            ventanas_ << d.objectName();
            auto* sondeo = new QTimer(&d);
            QObject::connect(sondeo, &QTimer::timeout, &d, [&d, &servidor, accion, sondeo] {
                if (PeticionesDEM(servidor) == 0) return;
                sondeo->stop();
                accion(d);
            });
            sondeo->start(5);
            return d.exec();
        });
        v_->EstablecerObservador(LAT, LON);
    }

    QTemporaryDir programa_;
    std::unique_ptr<frmMain> v_;
    QStringList ventanas_;
};

TEST_F(TerrenoEnVentana, HorizonteRealConVentanaDeProgreso) {
    ServidorPrueba servidor;
    ServirZona(servidor, LAT, LON, CrestaAlEste(LAT, LON, 9.0, 11.0, 1000.0));
    ApuntarServidorDEM(servidor.Base());
    v_->EstablecerObservador(LAT, LON);
    v_->txtYear->setText("2026");
    v_->txtMonth->setText("6");
    v_->txtDay->setText("21");
    const QString salidaLlana = v_->lblSunRise->text();
    v_->chkHorizonteReal->setChecked(true);
    EXPECT_EQ(ventanas_, QStringList{"frmDEMProgreso"});
    // The ridge to the east hides the Sun for a while after it clears the flat horizon:
    // the panel's "hh:mm" sunrise text moves later.
    EXPECT_GT(v_->lblSunRise->text().right(5), salidaLlana.right(5));
    EXPECT_TRUE(modDEM::HorizonteVigente(LAT, LON));
    EXPECT_TRUE(modDEM::ExisteArchivoHorizonte(LAT, LON));
    const int pedidas = PeticionesDEM(servidor);
    EXPECT_GT(pedidas, 100);

    // Unticking keeps the profile; ticking again at the same place only refreshes the panel.
    v_->chkHorizonteReal->setChecked(false);
    EXPECT_TRUE(modDEM::HorizonteVigente(LAT, LON));
    v_->chkHorizonteReal->setChecked(true);
    EXPECT_EQ(ventanas_.size(), 1);
    EXPECT_EQ(PeticionesDEM(servidor), pedidas);

    // Another place whose file exists: read without the window.
    modDEM::OlvidarPerfil();
    v_->chkHorizonteReal->setChecked(false);
    v_->chkHorizonteReal->setChecked(true);
    EXPECT_EQ(ventanas_.size(), 1);
    EXPECT_TRUE(modDEM::HorizonteVigente(LAT, LON));
}

// Tiles of the zone that fail: the box is cleared and the status line says why in the user's
// language; no profile is taken for the place nor written; the panel keeps the flat horizon; the
// next tick asks for them again, and once the server recovers the profile is used and the text
// goes. A damaged profile file, computed again through the window, takes the same way.
TEST_F(TerrenoEnVentana, TerrenoIncompletoNoSeUsaYElSiguienteClicLoPideOtraVez) {
    std::vector<std::int32_t> txs, tys;
    modDEM::ListaTilesDEMZona(LAT, LON, modDEM::RADIO_HORIZONTE_M, txs, tys);
    const std::set<std::pair<std::int32_t, std::int32_t>> malos{{txs[60], tys[60]}, {txs[61], tys[61]}, {txs[62], tys[62]}};
    ServidorPrueba servidor;  // 404 for those
    const Cresta cresta = CrestaAlEste(LAT, LON, 9.0, 11.0, 1000.0);
    ServirZona(servidor, LAT, LON, cresta, malos);
    ApuntarServidorDEM(servidor.Base());
    v_->EstablecerObservador(LAT, LON);
    v_->txtYear->setText("2026");
    v_->txtMonth->setText("6");
    v_->txtDay->setText("21");
    v_->chkHorizonteReal->setChecked(false);
    const QString salidaLlana = v_->lblSunRise->text();
    const auto pedidosMalos = [&] {
        int n = 0;
        for (const auto& [tx, ty] : malos) n += PeticionesPorTile(servidor).value(RutaServidorDEM(tx, ty));
        return n;
    };
    const struct {
        const char* idioma;
        QString mensaje;
    } idiomas[] = {
        {"es", QStringLiteral("Horizonte real: no se han podido obtener todas las teselas del terreno (faltan 3); no se ha calculado el perfil.")},
        {"en", QStringLiteral("Real horizon: not all terrain tiles could be obtained (3 missing); the profile was not computed.")},
    };
    int pedidos = 0;
    for (const auto& i : idiomas) {
        modI18n::CargarIdioma(i.idioma);
        v_->chkHorizonteReal->setChecked(true);
        EXPECT_FALSE(v_->chkHorizonteReal->isChecked()) << i.idioma;
        EXPECT_EQ(v_->statusBar()->currentMessage(), i.mensaje);
        EXPECT_FALSE(modDEM::HorizonteVigente(LAT, LON)) << i.idioma;
        EXPECT_FALSE(modDEM::ExisteArchivoHorizonte(LAT, LON)) << i.idioma;
        EXPECT_EQ(v_->lblSunRise->text().right(5), salidaLlana.right(5)) << i.idioma;
        EXPECT_GT(pedidosMalos(), pedidos) << i.idioma;  // asked for at each tick
        pedidos = pedidosMalos();
    }
    EXPECT_EQ(ventanas_, (QStringList{"frmDEMProgreso", "frmDEMProgreso"}));

    // A damaged profile file of the place is computed again, its zone fetched through the progress
    // window as for a place without a file: the same refusal.
    const QString ruta = modDEM::RutaArchivoHorizonte(LAT, LON);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ruta).path()));
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ZIZIVOZE2\r\n");
    }
    v_->chkHorizonteReal->setChecked(true);
    EXPECT_FALSE(v_->chkHorizonteReal->isChecked());
    EXPECT_EQ(v_->statusBar()->currentMessage(), idiomas[1].mensaje);
    EXPECT_EQ(ventanas_.size(), 3);
    EXPECT_GT(pedidosMalos(), pedidos);
    EXPECT_FALSE(modDEM::HorizonteVigente(LAT, LON));

    // The server recovers: the next tick gives the profile, used by the panel; the refusal's
    // text goes.
    ServirZona(servidor, LAT, LON, cresta);
    QFile::remove(ruta);
    v_->chkHorizonteReal->setChecked(true);
    EXPECT_TRUE(v_->chkHorizonteReal->isChecked());
    EXPECT_TRUE(v_->statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(modDEM::HorizonteVigente(LAT, LON));
    EXPECT_TRUE(modDEM::ExisteArchivoHorizonte(LAT, LON));
    EXPECT_GT(v_->lblSunRise->text().right(5), salidaLlana.right(5));
    EXPECT_EQ(ventanas_.size(), 4);
}

TEST_F(TerrenoEnVentana, MasAllaDe85GradosSeRechaza) {
    ServidorPrueba servidor;
    ApuntarServidorDEM(servidor.Base());
    for (const double lat : {86.0, -89.0}) {
        v_->EstablecerObservador(lat, 10.0);
        v_->chkHorizonteReal->setChecked(true);
        EXPECT_FALSE(v_->chkHorizonteReal->isChecked()) << lat;
        EXPECT_TRUE(v_->statusBar()->currentMessage().contains("85")) << lat;
    }
    EXPECT_TRUE(ventanas_.isEmpty());
    EXPECT_TRUE(servidor.Rutas().isEmpty());
}

TEST_F(TerrenoEnVentana, CapaLPNoReabreLaVentanaPorLosMismosFallos) {
    v_->Vista.CentroLon = 0;
    v_->Vista.CentroLat = 0;
    v_->Vista.Zoom = 3;
    v_->Vista.AnchoPx = 512;
    v_->Vista.AltoPx = 512;
    v_->chkCapaLP->setChecked(true);  // the network is down
    EXPECT_TRUE(v_->CapaLPActiva);
    EXPECT_EQ(ventanas_, QStringList{"frmProgresoLP"});
    EXPECT_GT(modCapaLP::NumFallosLP(), 0u);
    v_->CargarCapaLP();  // a refresh or a pan
    EXPECT_EQ(ventanas_.size(), 1);
    EXPECT_FALSE(v_->CapaLPOcupada);

    v_->chkCapaLP->setChecked(false);
    EXPECT_FALSE(v_->CapaLPActiva);
    v_->CargarCapaLP();  // off: nothing
    EXPECT_EQ(ventanas_.size(), 1);
    v_->chkCapaLP->setChecked(true);  // on again: the failed tiles are tried again
    EXPECT_EQ(ventanas_.size(), 2);
}

TEST_F(TerrenoEnVentana, MenuCacheYAlturasDelAnguloDeElevacion) {
    EXPECT_TRUE(v_->mnuCache->isEnabled());
    v_->EstablecerEjecucionModal([this](QDialog& d) {
        ventanas_ << d.objectName();
        return 0;
    });
    v_->mnuCache_Click();
    EXPECT_EQ(ventanas_, QStringList{"frmCache"});

    // The ground heights come from terrain tiles already in memory only.
    GuardarTile(2005, 1544, Png(ImagenTile(2005, 1544, [](std::int64_t, std::int64_t) { return 700.0; })));
    double lon = 0, lat = 0;
    modDEM::PixelDEMALatLon(2005 * 256 + 100.0, 1544 * 256 + 100.0, lon, lat);
    EXPECT_EQ(HerramientasMenu::AlturaSiCargada(lat, lon), 0.0);
    modDEM::AlturaBilineal(lat, lon);
    EXPECT_NEAR(HerramientasMenu::AlturaSiCargada(lat, lon), 700.0, 1e-3);
}

TEST_F(TerrenoEnVentana, CerrarLaVentanaDeProgresoDetieneLaDescargaYDesmarcaLaCasilla) {
    ServidorPrueba servidor;  // a stalled terrain server: each tile waits until the stop
    servidor.ResponderPorDefecto(ServidorPrueba::Respuesta::Muda());
    ApuntarServidorDEM(servidor.Base());
    AlPedirseElPrimerTile(servidor, [](QDialog& d) { d.close(); });
    v_->chkHorizonteReal->setChecked(true);
    // Stopped within the first tiles asked for at once: none waited for its answer and none
    // came after them.
    EXPECT_LE(PeticionesDEM(servidor), modHTTP::DESCARGAS_LOTE);
    EXPECT_EQ(ventanas_, QStringList{"frmDEMProgreso"});
    EXPECT_FALSE(v_->chkHorizonteReal->isChecked());
    EXPECT_EQ(v_->statusBar()->currentMessage(), QStringLiteral("Horizonte real: descarga del terreno detenida; no se ha calculado el perfil."));
    EXPECT_FALSE(modDEM::HorizonteVigente(LAT, LON));
    EXPECT_FALSE(modDEM::ExisteArchivoHorizonte(LAT, LON));
}

TEST_F(TerrenoEnVentana, CerrarElProgramaDuranteLaDescargaLaDetieneYSale) {
    ServidorPrueba servidor;
    servidor.ResponderPorDefecto(ServidorPrueba::Respuesta::Muda());
    ApuntarServidorDEM(servidor.Base());
    AlPedirseElPrimerTile(servidor, [this](QDialog&) { v_->close(); });  // the program is asked to close
    v_->chkHorizonteReal->setChecked(true);
    EXPECT_LE(PeticionesDEM(servidor), modHTTP::DESCARGAS_LOTE);
    // The exit held back by the progress window goes on once it has closed.
    EXPECT_TRUE(apoyo_espera::Hasta([] { return !modHTTP::SesionAbierta(); }))  // the window unloaded its services
        << "the exit never went on";
    EXPECT_TRUE(v_->Cerrando);
    EXPECT_FALSE(modDEM::HorizonteVigente(LAT, LON));
    EXPECT_FALSE(modDEM::ExisteArchivoHorizonte(LAT, LON));
    modHTTP::InicializarHTTP(modHTTP::RutaCache());
}

}  // namespace
