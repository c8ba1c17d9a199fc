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
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

namespace {

// The tiles come a few bytes at a time: downloads are running whenever the window closes.
ServidorPrueba::Respuesta TileLento() {
    return ServidorPrueba::Respuesta::Goteo(ayuda::CabeceraPng(256, 256, 20000), 2);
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
// SIGTERM (the close box's path) as soon as it asks for its first tile, while its tiles come
// slowly. Each run must end with status 0 while its downloads run (the server sees the program
// close a connection before the tile's end), and no network thread may outlive its event loop
// (tests/app/vigilar_red, loaded into it, says so on every run): a thread still delivering socket
// events while the application object is destroyed makes the crash at exit. A thread left running
// shows on every run; the crash it makes comes only now and then, and is looked for by the hundred
// closes of tools/soak-exit-while-downloading.sh, which runs this test with VELMORA_CIERRES and
// VELMORA_CARRILES set. Lanes run side by side, each in its own folder with its own server.
class ProgramaRealConDescargas : public ::testing::Test {
protected:
    static constexpr int CIERRES = 4;   // runs of a test run: the soak asks for more
    static constexpr int CARRILES = 2;  // runs side by side
    static constexpr int ESPERA_MS = 60000;  // a run that takes longer has failed

    // A number the soak gives in the variable nombre, or porDefecto.
    static int Ajuste(const char* nombre, int porDefecto) {
        bool ok = false;
        const int valor = qEnvironmentVariableIntValue(nombre, &ok);
        return ok && valor > 0 ? valor : porDefecto;
    }

    struct Carril {
        QTemporaryDir carpeta;
        ServidorPrueba servidor;
        QProcess proceso;
        QString programa;
        bool activo = false;      // a run is under way and not yet counted
        bool senalado = false;    // it was sent SIGTERM
        bool noArranco = false;   // the system could not start it
        int pedidosAlArrancar = 0;
        int cerradasAlArrancar = 0;  // connections the program had closed before this run
        QDeadlineTimer tope;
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

    // Starts a run: every tile server of the program is this lane's, on 127.0.0.1, and the cache
    // is empty, so that it downloads again.
    static bool Arrancar(Carril& c) {
        const QByteArray base = c.servidor.Base().toUtf8();
        QByteArray ajustes = "[Observador]\nTiene=1\nLat=43.25\nLon=-2.5\n[Servidores]\n";
        for (const char* clave : {"osm", "topo", "esri", "lp", "dem"}) ajustes += QByteArray(clave) + '=' + base + '\n';
        QFile ini(c.carpeta.path() + QStringLiteral("/VelmoraFotoQuintel.ini"));
        if (!ini.open(QIODevice::WriteOnly) || ini.write(ajustes) != ajustes.size()) return false;
        ini.close();
        QDir(c.carpeta.path() + QStringLiteral("/cache_tiles")).removeRecursively();
        c.pedidosAlArrancar = c.servidor.Rutas().size();
        c.cerradasAlArrancar = c.servidor.CerradasPorElCliente().size();
        c.activo = true;
        c.senalado = false;
        c.noArranco = false;
        c.tope = QDeadlineTimer(ESPERA_MS);
        c.proceso.start(c.programa, {});
        return true;
    }

    // What went wrong with the run that just ended; empty when it closed as it should.
    static QString Fallo(Carril& c) {
        const QString salida = QString::fromLocal8Bit(c.proceso.readAll());
        if (c.noArranco) return QStringLiteral("did not start: ") + c.proceso.errorString();
        if (!c.senalado) return QStringLiteral("ended before asking for a tile:\n") + salida;
        if (c.proceso.exitStatus() != QProcess::NormalExit)
            return QStringLiteral("ended by signal %1:\n%2").arg(c.proceso.exitCode()).arg(salida);
        if (c.proceso.exitCode() != 0) return QStringLiteral("status %1:\n%2").arg(c.proceso.exitCode()).arg(salida);
        if (salida.contains(QStringLiteral("VELMORA_RED_VIVA")))
            return QStringLiteral("a network thread outlived the event loop:\n") + salida;
        if (!salida.contains(QStringLiteral("VELMORA_RED_CERRADA")))
            return QStringLiteral("no word from the network threads' watcher (not loaded?):\n") + salida;
        // The program's end closes its connections; the server sees them go once it has run.
        apoyo_espera::Hasta([&c] { return c.servidor.CerradasPorElCliente().size() > c.cerradasAlArrancar; });
        if (c.servidor.CerradasPorElCliente().size() <= c.cerradasAlArrancar)
            return QStringLiteral("no tile was downloading when it closed:\n") + salida;
        return {};
    }
};

TEST_F(ProgramaRealConDescargas, CerradoMientrasDescargaTerminaConEstadoCero) {
    const int cierres = Ajuste("VELMORA_CIERRES", CIERRES);
    std::vector<std::unique_ptr<Carril>> carriles(static_cast<std::size_t>(std::min(Ajuste("VELMORA_CARRILES", CARRILES), cierres)));
    int arrancados = 0, terminados = 0;
    QStringList fallos;
    for (auto& c : carriles) {
        c = std::make_unique<Carril>();
        ASSERT_TRUE(Preparar(*c));
        ASSERT_TRUE(Arrancar(*c));
        ++arrancados;
    }
    while (terminados < arrancados) {
        apoyo_espera::Pausa(5);
        for (auto& c : carriles) {
            if (!c->activo) continue;
            if (c->proceso.state() == QProcess::NotRunning) {
                c->activo = false;
                ++terminados;
                const QString fallo = Fallo(*c);
                if (!fallo.isEmpty()) fallos << QStringLiteral("run %1 %2").arg(terminados).arg(fallo);
                if (arrancados < cierres) {
                    ASSERT_TRUE(Arrancar(*c));
                    ++arrancados;
                }
            } else if (!c->senalado && c->proceso.state() == QProcess::Running &&
                       c->servidor.Rutas().size() > c->pedidosAlArrancar) {
                // Its first tile is on its way: the window closes now.
                ASSERT_EQ(::kill(static_cast<pid_t>(c->proceso.processId()), SIGTERM), 0);
                c->senalado = true;
            } else if (c->tope.hasExpired()) {
                fallos << QStringLiteral("a run still going after %1 ms").arg(ESPERA_MS);
                c->proceso.kill();
                c->proceso.waitForFinished(ESPERA_MS);
            }
        }
    }
    EXPECT_TRUE(fallos.isEmpty()) << fallos.size() << " of " << cierres << " runs:\n"
                                  << fallos.join('\n').toStdString();
}

}  // namespace
