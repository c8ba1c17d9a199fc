// The main window closed while tiles download: every network manager and session of the program
// ends in the window's unload (its requests cancelled at their connections, its thread joined),
// before the application object goes; nothing network-related is left for the application's
// destructor. In this process, and in the real program closed a few times while its tiles arrive
// slowly, which must end with status 0 every time.
#include "apoyo_red.h"
#include "apoyo_ventana.h"
#include "app/frmMain.h"
#include "map/modDescargas.h"
#include "map/modHTTP.h"
#include "tests/support/apoyo_espera.h"
#include "tests/support/apoyo_idiomas.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

namespace {

// The tiles come a few bytes at a time (a whole one would take 16 s), never silent long enough for
// the download's time-out, and their last byte never comes: each download runs until the program
// gives it up (the queue after its 90 polls), one tile after another, so that downloads run for
// far longer after the first is asked for than any close takes, however slow the machine.
ServidorPrueba::Respuesta TileLento() {
    return ServidorPrueba::Respuesta::GoteoRetenido(ayuda::CabeceraPng(256, 256, 20000), 50);
}

class RedAlSalir : public PruebaVentanaConServidor {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PrepararEntorno(Qt::darkYellow));
        servidor_.ResponderPorDefecto(TileLento());
    }
};

TEST_F(RedAlSalir, LaVentanaCerradaDuranteLasDescargasCierraTodaLaRed) {
    ventana_ = std::make_unique<frmMain>();
    ventana_->EstablecerAviso([](const QString&, const QString&) {});
    ventana_->Form_Load();
    apoyo_espera::Hasta([this] { return !servidor_.Rutas().isEmpty(); });
    ASSERT_FALSE(servidor_.Rutas().isEmpty()) << "no tile was asked for";
    ASSERT_TRUE(modDescargas::HayDescargasPendientes());

    ventana_->close();
    EXPECT_FALSE(ventana_->isVisible());
    EXPECT_EQ(apoyo_red::RedesBajoLaAplicacion(), 0);
    EXPECT_FALSE(modDescargas::RedDescargasAbierta());
    EXPECT_FALSE(modHTTP::SesionAbierta());
    // Joined; the system may list a joined thread a moment more.
    apoyo_espera::Hasta([] { return apoyo_red::HilosDeRed().isEmpty(); });
    EXPECT_TRUE(apoyo_red::HilosDeRed().isEmpty()) << apoyo_red::HilosDeRed().join(", ").toStdString();
    // Each tile still coming had its connection closed by the program; none is asked for after.
    const int pedidos = servidor_.Rutas().size();
    const auto atendidos = [this] { return servidor_.CerradasPorElCliente().size() + servidor_.Completas().size(); };
    apoyo_espera::Hasta([&] { return atendidos() >= pedidos; });
    EXPECT_EQ(atendidos(), pedidos);
    EXPECT_FALSE(servidor_.CerradasPorElCliente().isEmpty());
    EXPECT_EQ(servidor_.Rutas().size(), pedidos);
}

// The real program (the executable the build makes), each run in a process of its own, closed by
// SIGTERM (the close box's path) as soon as it asks for its first tile, a tile that is never
// finished. Each run must end with status 0 while its downloads run (the server sees the program
// close a connection its answer was still coming on), and no network thread may outlive its event
// loop (tests/app/vigilar_red, loaded into it, says so on every run): a thread still delivering
// socket events while the application object is destroyed makes the crash at exit. A thread left
// running shows on every run; the crash it makes comes only now and then, and is looked for by the
// hundred closes of tools/soak-exit-while-downloading.sh, which runs this test with VELMORA_CIERRES
// and VELMORA_CARRILES set. Lanes run side by side, each in its own folder with its own server, and
// none waits for another: each lane's run moves on at its own events (its first tile asked, its
// end, the server's view of its connections), with a safety net of its own from its last step.
class ProgramaRealConDescargas : public ::testing::Test {
protected:
    static constexpr int CIERRES = 4;   // runs of a test run: the soak asks for more
    static constexpr int CARRILES = 2;  // runs side by side

    // A number the soak gives in the variable nombre, or porDefecto.
    static int Ajuste(const char* nombre, int porDefecto) {
        bool ok = false;
        const int valor = qEnvironmentVariableIntValue(nombre, &ok);
        return ok && valor > 0 ? valor : porDefecto;
    }

    // Where a lane's run stands.
    enum class Fase {
        Libre,       // no run
        Arrancado,   // started; waits for its first tile to be asked for
        Senalado,    // sent SIGTERM; waits for its end
        Terminado,   // ended; waits for the server to see the connections it closed
        Matado,      // past its safety net, killed; waits for its end, already counted as failed
    };

    struct Carril {
        QTemporaryDir carpeta;
        ServidorPrueba servidor;
        QProcess proceso;
        QString programa;
        Fase fase = Fase::Libre;
        int numero = 0;           // of the run under way, from 1, over all lanes
        bool noArranco = false;   // the system could not start it
        int pedidosAlArrancar = 0;
        int cerradasAlArrancar = 0;  // connections the program had closed before this run
        QString salida;              // the run's output, once it ended
        QDeadlineTimer tope;         // the safety net of the present step
    };

    static bool Preparar(Carril& c) {
        if (!c.carpeta.isValid() || !apoyo::CopiarIdiomas(c.carpeta.path())) return false;
        c.programa = c.carpeta.path() + QStringLiteral("/VelmoraFotoQuintel");
        if (!QFile::copy(QStringLiteral(VELMORA_PROGRAMA), c.programa)) return false;
        c.servidor.ResponderPorDefecto(TileLento());
        c.proceso.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELMORA_VIGILAR_RED));
        c.proceso.setProcessEnvironment(entorno);
        QObject::connect(&c.proceso, &QProcess::errorOccurred, [&c](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) c.noArranco = true;
        });
        return true;
    }

    // Moves c on to fase, with a new safety net counted from now.
    static void Pasar(Carril& c, Fase fase) {
        c.fase = fase;
        c.tope = QDeadlineTimer(apoyo_espera::RED);
    }

    // Starts a run: every tile server of the program is this lane's, on 127.0.0.1, and the cache
    // is empty, so that it downloads again.
    static bool Arrancar(Carril& c, int numero) {
        const QByteArray base = c.servidor.Base().toUtf8();
        QByteArray ajustes = "[Observador]\nTiene=1\nLat=43.25\nLon=-2.5\n[Servidores]\n";
        for (const char* clave : {"osm", "topo", "esri", "lp", "dem"}) ajustes += QByteArray(clave) + '=' + base + '\n';
        QFile ini(c.carpeta.path() + QStringLiteral("/VelmoraFotoQuintel.ini"));
        if (!ini.open(QIODevice::WriteOnly) || ini.write(ajustes) != ajustes.size()) return false;
        ini.close();
        QDir(c.carpeta.path() + QStringLiteral("/cache_tiles")).removeRecursively();
        c.pedidosAlArrancar = c.servidor.Rutas().size();
        c.cerradasAlArrancar = c.servidor.CerradasPorElCliente().size();
        c.numero = numero;
        c.noArranco = false;
        c.salida.clear();
        Pasar(c, Fase::Arrancado);
        c.proceso.start(c.programa, {});
        return true;
    }

    // What went wrong with the run that just ended, as far as the process itself tells; empty
    // when it closed as it should.
    static QString FalloDelProceso(const Carril& c) {
        if (c.noArranco) return QStringLiteral("did not start: ") + c.proceso.errorString();
        if (c.proceso.exitStatus() != QProcess::NormalExit)
            return QStringLiteral("ended by signal %1:\n%2").arg(c.proceso.exitCode()).arg(c.salida);
        if (c.proceso.exitCode() != 0) return QStringLiteral("status %1:\n%2").arg(c.proceso.exitCode()).arg(c.salida);
        if (c.salida.contains(QStringLiteral("VELMORA_RED_VIVA")))
            return QStringLiteral("a network thread outlived the event loop:\n") + c.salida;
        if (!c.salida.contains(QStringLiteral("VELMORA_RED_CERRADA")))
            return QStringLiteral("no word from the network threads' watcher (not loaded?):\n") + c.salida;
        return {};
    }

    // One look at the lane: moves its run on by what has happened since the last look. A run over
    // (well or not) leaves the lane Libre; fallos gets what went wrong.
    static void Atender(Carril& c, QStringList& fallos) {
        const bool vivo = c.proceso.state() != QProcess::NotRunning;
        const auto fallar = [&](const QString& que) {
            fallos << QStringLiteral("run %1 %2").arg(c.numero).arg(que);
            if (vivo) {
                c.proceso.kill();
                Pasar(c, Fase::Matado);
            } else {
                c.fase = Fase::Libre;
            }
        };
        switch (c.fase) {
        case Fase::Libre:
            return;
        case Fase::Arrancado:
            if (!vivo) {
                c.salida = QString::fromLocal8Bit(c.proceso.readAll());
                const QString fallo = FalloDelProceso(c);
                fallar(fallo.isEmpty() ? QStringLiteral("ended before asking for a tile:\n") + c.salida : fallo);
            } else if (c.proceso.state() == QProcess::Running && c.servidor.Rutas().size() > c.pedidosAlArrancar) {
                // Its first tile is on its way and stays so: the window closes now.
                if (::kill(static_cast<pid_t>(c.proceso.processId()), SIGTERM) != 0)
                    fallar(QStringLiteral("could not be signalled"));
                else
                    Pasar(c, Fase::Senalado);
            } else if (c.tope.hasExpired()) {
                fallar(QStringLiteral("asked for no tile within the safety net"));
            }
            return;
        case Fase::Senalado:
            if (!vivo) {
                c.salida = QString::fromLocal8Bit(c.proceso.readAll());
                const QString fallo = FalloDelProceso(c);
                if (fallo.isEmpty())
                    Pasar(c, Fase::Terminado);
                else
                    fallar(fallo);
            } else if (c.tope.hasExpired()) {
                fallar(QStringLiteral("still going long after its signal"));
            }
            return;
        case Fase::Terminado:
            // The end closes its connections; the server sees them go once its thread has run.
            if (c.servidor.CerradasPorElCliente().size() > c.cerradasAlArrancar)
                c.fase = Fase::Libre;
            else if (c.tope.hasExpired())
                fallar(QStringLiteral("the server never saw it close a connection:\n") + c.salida);
            return;
        case Fase::Matado:
            if (!vivo) c.fase = Fase::Libre;
            return;
        }
    }
};

TEST_F(ProgramaRealConDescargas, CerradoMientrasDescargaTerminaConEstadoCero) {
    const int cierres = Ajuste("VELMORA_CIERRES", CIERRES);
    std::vector<std::unique_ptr<Carril>> carriles(static_cast<std::size_t>(std::min(Ajuste("VELMORA_CARRILES", CARRILES), cierres)));
    int arrancados = 0;
    QStringList fallos;
    for (auto& c : carriles) {
        c = std::make_unique<Carril>();
        ASSERT_TRUE(Preparar(*c));
    }
    const auto libres = [&] {
        return std::all_of(carriles.begin(), carriles.end(), [](const auto& c) { return c->fase == Fase::Libre; });
    };
    while (arrancados < cierres || !libres()) {
        for (auto& c : carriles) {
            Atender(*c, fallos);
            if (c->fase == Fase::Libre && arrancados < cierres) {
                ++arrancados;
                ASSERT_TRUE(Arrancar(*c, arrancados));
            }
        }
        apoyo_espera::Pausa(5);  // the lanes' processes and servers report through this loop
    }
    EXPECT_TRUE(fallos.isEmpty()) << fallos.size() << " failures in " << cierres << " runs:\n"
                                  << fallos.join('\n').toStdString();
}

}  // namespace
