// The terrain progress window against the test server: the job runs once when shown, fetches
// the zone, computes the profile and closes itself; it cannot be closed meanwhile; tiles that
// failed are not fetched again by the computation.
#include "engine/modAstro.h"
#include "map/frmDEMProgreso.h"
#include "platform/PictureBox.h"
#include "test_dem_apoyo.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

using namespace apoyo_dem;

namespace {

constexpr double LAT = 40.4168, LON = -3.7038;

class ProgresoDEM : public CacheTemporal {
protected:
    static int TilesZona() {
        std::vector<std::int32_t> txs, tys;
        return modDEM::ListaTilesDEMZona(LAT, LON, modDEM::RADIO_HORIZONTE_M, txs, tys);
    }
    static int PeticionesDEM(const ServidorPrueba& s) {
        int n = 0;
        for (const QString& r : s.Rutas())
            if (r.startsWith("/elevation-tiles-prod/terrarium/12/")) ++n;
        return n;
    }
};

TEST_F(ProgresoDEM, DescargaLaZonaYLaCrestaRetrasaLaSalidaDelSol) {
    ServidorPrueba servidor;
    ServirZona(servidor, LAT, LON, CrestaAlEste(LAT, LON, 9.0, 11.0, 1000.0));
    ApuntarServidorDEM(servidor.Base());

    const auto plano = modAstro::CalcularDia(2026, 3, 20, 12.0, 1.0, LAT, LON, false);
    frmDEMProgreso dlg;
    dlg.LatObs = LAT;
    dlg.LonObs = LON;
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_TRUE(dlg.TrabajoTerminado());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.windowTitle(), "Horizonte real");
    EXPECT_EQ(dlg.lblEstado->text(), "Calculando el perfil del horizonte...");
    EXPECT_TRUE(dlg.TilesFallidos().empty());

    EXPECT_EQ(PeticionesDEM(servidor), TilesZona());  // each tile once
    EXPECT_TRUE(modDEM::HorizonteVigente(LAT, LON));
    EXPECT_TRUE(modDEM::ExisteArchivoHorizonte(LAT, LON));
    const auto real = modAstro::CalcularDia(2026, 3, 20, 12.0, 1.0, LAT, LON, true);
    EXPECT_GT(real.SolOrto - plano.SolOrto, 20.0 / 1440);

    // The bar is full: its last pixel has the bar's colour.
    const QImage barra = dlg.picBarra->Imagen();
    EXPECT_EQ(QColor(barra.pixel(barra.width() - 1, barra.height() / 2)), QColor(70, 140, 220));
}

TEST_F(ProgresoDEM, TilesQueFallanNoSePidenDosVeces) {
    ServidorPrueba servidor;  // answers 404 to everything but a few tiles
    std::vector<std::int32_t> txs, tys;
    const int n = modDEM::ListaTilesDEMZona(LAT, LON, modDEM::RADIO_HORIZONTE_M, txs, tys);
    ServidorPrueba::Respuesta bien;
    bien.cuerpo = Png(ImagenTile(0, 0, [](std::int64_t, std::int64_t) { return 0.0; }));
    for (int k = 0; k < 5; ++k) servidor.Responder(RutaServidorDEM(txs[k], tys[k]), bien);
    ApuntarServidorDEM(servidor.Base());

    frmDEMProgreso dlg;
    dlg.LatObs = LAT;
    dlg.LonObs = LON;
    dlg.exec();
    EXPECT_EQ(static_cast<int>(dlg.TilesFallidos().size()), n - 5);
    EXPECT_EQ(PeticionesDEM(servidor), n);  // the computation asked for none again
    EXPECT_TRUE(modDEM::HorizonteVigente(LAT, LON));  // used for this run
    EXPECT_FALSE(modDEM::ExisteArchivoHorizonte(LAT, LON));
}

TEST_F(ProgresoDEM, ConElServidorCaidoTermina) {
    frmDEMProgreso dlg;  // the fixture's closed port
    dlg.LatObs = LAT;
    dlg.LonObs = LON;
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(static_cast<int>(dlg.TilesFallidos().size()), TilesZona());
    EXPECT_FALSE(modDEM::ExisteArchivoHorizonte(LAT, LON));
    EXPECT_NEAR(modDEM::AlturaHorizonte(90), -0.0379, 5e-5);  // 0 m where terrain is missing
}

TEST_F(ProgresoDEM, NoSeDejaCerrarMientrasTrabaja) {
    ServidorPrueba servidor;
    ServirZona(servidor, LAT, LON, Cresta{});
    ApuntarServidorDEM(servidor.Base());
    frmDEMProgreso dlg;
    dlg.LatObs = LAT;
    dlg.LonObs = LON;
    int intentos = 0, visibleTrasIntento = 0;
    // Tries to close it while the tiles download (the job lets the message loop run).
    QTimer intento;
    QObject::connect(&intento, &QTimer::timeout, &dlg, [&] {
        if (!dlg.lblEstado->text().startsWith("Descargando horizonte:") || intentos >= 3) return;
        ++intentos;
        dlg.close();
        dlg.reject();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dlg, &esc);
        if (dlg.isVisible()) ++visibleTrasIntento;
    });
    intento.start(0);
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_GT(intentos, 0);
    EXPECT_EQ(visibleTrasIntento, intentos);
    EXPECT_TRUE(modDEM::ExisteArchivoHorizonte(LAT, LON));
    // Shown again, it does not run the job again.
    const int antes = servidor.Rutas().size();
    QTimer::singleShot(50, &dlg, [&dlg] { dlg.accept(); });
    dlg.exec();
    EXPECT_EQ(servidor.Rutas().size(), antes);
}

TEST(BarraProgreso, Fraccion) {
    const struct {
        double entrada, salida;
    } casos[] = {{0.5, 0.5}, {-1, 0}, {2, 1}, {std::nan(""), 0}, {HUGE_VAL, 1}, {-HUGE_VAL, 0}};
    for (const auto& c : casos) EXPECT_EQ(ProgresoDescarga::FraccionBarra(c.entrada), c.salida) << c.entrada;
}

}  // namespace
