// The terrain progress window against the test server: the job runs once when shown, fetches
// the zone, computes the profile and closes itself; its close box, Escape or the program's exit
// stop the download at once; tiles that failed are not fetched again by the computation. Both
// progress windows wait for their downloads in no loop of their own.
#include "engine/modAstro.h"
#include "map/frmDEMProgreso.h"
#include "map/frmProgresoLP.h"
#include "map/modHTTP.h"
#include "platform/ArchivoSeguro.h"
#include "platform/NivelBucle.h"
#include "platform/PictureBox.h"
#include "apoyo_red.h"
#include "test_dem_apoyo.h"
#include "tests/support/apoyo_espera.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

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
    const std::int64_t sincronizaciones = SincronizacionesHechas();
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
    // The zone's tiles and the profile's file are caches: none of them waits for the disk.
    EXPECT_EQ(SincronizacionesHechas() - sincronizaciones, 0);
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
    EXPECT_EQ(dlg.TilesFaltan(), n - 5);
    EXPECT_FALSE(modDEM::HorizonteVigente(LAT, LON));  // not even for this run
    EXPECT_FALSE(modDEM::ExisteArchivoHorizonte(LAT, LON));
}

TEST_F(ProgresoDEM, ConElServidorCaidoTermina) {
    frmDEMProgreso dlg;  // the fixture's closed port
    dlg.LatObs = LAT;
    dlg.LonObs = LON;
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(static_cast<int>(dlg.TilesFallidos().size()), TilesZona());
    EXPECT_EQ(dlg.TilesFaltan(), TilesZona());
    EXPECT_FALSE(modDEM::ExisteArchivoHorizonte(LAT, LON));
    EXPECT_FALSE(modDEM::HorizonteVigente(LAT, LON));  // no flat ground at sea level standing for it
    EXPECT_EQ(modDEM::AlturaHorizonte(90), 0.0);
}

// The terrain window counting the starts of its job; at each showing, alMostrar runs from the
// dialog's loop after whatever the showing itself set going there.
class DEMProgresoContado : public frmDEMProgreso {
public:
    int trabajos = 0;
    std::function<void()> alMostrar;

protected:
    void Trabajo() override {
        ++trabajos;
        frmDEMProgreso::Trabajo();
    }
    void showEvent(QShowEvent* e) override {
        frmDEMProgreso::showEvent(e);
        if (alMostrar) QTimer::singleShot(0, this, alMostrar);
    }
};

TEST_F(ProgresoDEM, TerminadoSeCierraYNoRepiteElTrabajo) {
    ServidorPrueba servidor;
    ServirZona(servidor, LAT, LON, Cresta{});
    ApuntarServidorDEM(servidor.Base());
    DEMProgresoContado dlg;
    dlg.LatObs = LAT;
    dlg.LonObs = LON;
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.trabajos, 1);
    EXPECT_FALSE(dlg.Detenido());
    EXPECT_TRUE(modDEM::ExisteArchivoHorizonte(LAT, LON));
    // Shown again, it does not run the job again: Escape, pressed once what the showing set going
    // has run (a job started again among it), finds no job and closes it.
    const int antes = servidor.Rutas().size();
    int trabajosAlPulsar = -1;
    dlg.alMostrar = [&dlg, &trabajosAlPulsar] {
        trabajosAlPulsar = dlg.trabajos;
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dlg, &esc);
    };
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_EQ(trabajosAlPulsar, 1);
    EXPECT_EQ(servidor.Rutas().size(), antes);
}

// While a progress window's download waits on a server that never answers (a stalled server would
// hold each tile 15 s: the whole zone, minutes), the window's thread runs no loop deeper than the
// dialog's own modal one, and processes no events from inside the job; its close box, Escape and
// the program's exit still stop the download at once: every request is given up at its
// connection, nothing more is asked for, and the window closes itself once the download has ended.
// How soon after the stop that comes is measured in bench/bench_map_detener.cpp.
TEST_F(ProgresoDEM, LasVentanasEsperanSusDescargasSinUnBuclePropio) {
    const modCapaLP::RangoLP rangoLP{3, 0, 0, 3, 3, 8};  // 16 tiles
    const struct {
        const char* nombre;
        std::function<std::unique_ptr<DialogoProgreso>()> crear;
        // What the stop left: a terrain tile's stop is no failure of its server, and the zone cut
        // short gives no profile; the layer remembers every tile it did not bring for the rest of
        // its session.
        std::function<void(DialogoProgreso& dlg, const QStringList& pedidas)> comprobarFallos;
    } ventanas[] = {
        {"terrain",
         [] {
             auto d = std::make_unique<frmDEMProgreso>();
             d->LatObs = LAT;
             d->LonObs = LON;
             return std::unique_ptr<DialogoProgreso>(std::move(d));
         },
         [](DialogoProgreso& dlg, const QStringList& pedidas) {
             EXPECT_EQ(static_cast<int>(static_cast<frmDEMProgreso&>(dlg).TilesFallidos().size()), TilesZona());
             EXPECT_FALSE(modDEM::HorizonteVigente(LAT, LON));
             EXPECT_FALSE(modDEM::ExisteArchivoHorizonte(LAT, LON));
             for (const QString& ruta : pedidas) EXPECT_TRUE(PedidaSinFalloAnotado(ruta));
         }},
        {"light pollution",
         [&rangoLP] {
             auto d = std::make_unique<frmProgresoLP>();
             d->EstablecerRango(rangoLP);
             return std::unique_ptr<DialogoProgreso>(std::move(d));
         },
         [&rangoLP](DialogoProgreso&, const QStringList&) { EXPECT_EQ(modCapaLP::ContarTilesLPPendientes(rangoLP), 0); }},
    };
    const struct {
        const char* nombre;
        std::function<void(DialogoProgreso&)> detener;
        bool delUsuario;  // the window's own stop (Detenido), not the program's
    } paradas[] = {
        {"close box", [](DialogoProgreso& d) { d.close(); }, true},
        {"Escape", [](DialogoProgreso& d) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&d, &esc);
         }, true},
        {"the program's exit", [](DialogoProgreso&) { modHTTP::DetenerDescargas(); }, false},
    };
    // The tests run outside any event loop: the dialog's own is the program's main level.
    ASSERT_EQ(QThread::currentThread()->loopLevel(), NivelBucle::PRINCIPAL - 1);
    apoyo_red::SinTiempoAgotado();  // the requests stay open until the stop
    for (const auto& v : ventanas)
        for (const auto& p : paradas) {
            SCOPED_TRACE(std::string(v.nombre) + ", " + p.nombre);
            modHTTP::InicializarHTTP(modHTTP::RutaCache());  // lifts the exit's stop
            modDEM::OlvidarPerfil();
            modCapaLP::OlvidarFallosLP();
            ServidorPrueba servidor;
            servidor.ResponderPorDefecto(ServidorPrueba::Respuesta::Muda());
            modHTTP::ServidoresTiles s = modHTTP::Servidores();
            s.dem = s.lp = servidor.Base();
            modHTTP::EstablecerServidores(s);
            const std::unique_ptr<DialogoProgreso> dlg = v.crear();
            int nivelMaximo = 0;
            bool anidado = false, detenida = false, visibleTrasDetener = false;
            QStringList pedidas;
            QTimer sonda;
            QObject::connect(&sonda, &QTimer::timeout, &sonda, [&] {
                nivelMaximo = std::max(nivelMaximo, QThread::currentThread()->loopLevel());
                anidado = anidado || NivelBucle::Anidado();
                // Stopped once the first requests, as many as go at once, wait at the server.
                if (detenida || servidor.Rutas().size() < modHTTP::DESCARGAS_LOTE) return;
                detenida = true;
                pedidas = servidor.Rutas();
                p.detener(*dlg);
                visibleTrasDetener = dlg->isVisible();  // it closes itself once the batch has ended
            });
            sonda.start(0);
            EXPECT_EQ(dlg->exec(), QDialog::Accepted);
            sonda.stop();
            EXPECT_TRUE(detenida);
            EXPECT_TRUE(visibleTrasDetener);
            EXPECT_EQ(dlg->Detenido(), p.delUsuario);
            EXPECT_TRUE(dlg->TrabajoTerminado());
            EXPECT_EQ(nivelMaximo, NivelBucle::PRINCIPAL);
            EXPECT_FALSE(anidado);
            EXPECT_TRUE(apoyo_espera::Hasta([&] { return servidor.CerradasPorElCliente().size() >= pedidas.size(); }));
            // A batch that went on would ask for the next tiles as the first ones time out.
            EXPECT_EQ(servidor.Rutas(), pedidas);
            v.comprobarFallos(*dlg, pedidas);
        }
    modHTTP::InicializarHTTP(modHTTP::RutaCache());
    modCapaLP::OlvidarFallosLP();
}

TEST(BarraProgreso, Fraccion) {
    const struct {
        double entrada, salida;
    } casos[] = {{0.5, 0.5}, {-1, 0}, {2, 1}, {std::nan(""), 0}, {HUGE_VAL, 1}, {-HUGE_VAL, 0}};
    for (const auto& c : casos) EXPECT_EQ(ProgresoDescarga::FraccionBarra(c.entrada), c.salida) << c.entrada;
}

}  // namespace
