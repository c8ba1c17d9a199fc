// The real program (the executable the build makes) ended by the system: SIGTERM at logout or
// shutdown, SIGHUP when its terminal closes, SIGINT on Ctrl+C. Each closes it as its close box
// does: the settings file gets the session's values and the program ends with status 0, also when
// the signal comes during start-up and when a second one comes in the middle of the save. No
// window waits for a user then: a save that fails says why on standard error, and a signal ends a
// program whose close box's save failed and shows its message. (The windows each request closes,
// the settings dialog's edits it cancels among them, are tested in the program's own steps, in
// test_mainwin_cierre_sistema.cpp.)
//
// The windows on the screen are seen and used as a user would, with xdotool (keys, the windows of
// the program's process), on an X server of the test's own, where no other test's keys arrive.
//
// Each test copies the program into a temporary folder of its own (the settings file and the
// language files are read beside the executable) and starts it there, on this run's display,
// without network access (its tile downloads fail at once), or with its tile servers pointed at a
// server of the test's own on 127.0.0.1.
#include "map/modDEM.h"
#include "platform/FinDelSistema.h"
#include "services/modConfig.h"
#include "tests/support/apoyo_disco.h"
#include "tests/support/apoyo_espera.h"
#include "tests/support/apoyo_hilos.h"
#include "tests/support/apoyo_idiomas.h"
#include "tests/support/apoyo_proceso_hijo.h"
#include "servidor_prueba.h"
#include "views3d/modTerreno3D.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <vector>

namespace {

// How long the program may take for a step before the test gives up on it: the tests' one safety
// net, far beyond what a loaded machine takes (it closes the program within seconds of a signal).
constexpr int ESPERA_MS = static_cast<int>(apoyo_espera::RED.count());

// The settings the user left: the session reads them and its save writes them in the program's
// own form (a point as the decimal separator, the language code trimmed and in lower case, every
// section).
const QByteArray AJUSTES_DEL_USUARIO = "[Observador]\nTiene=1\nLat=43,25\nLon=-2,5\n[Interfaz]\nIdioma= EN \n";

// The system call filter that refuses the program Internet sockets (its X and bus connections are
// local sockets): built here, installed in the child between fork and exec, where nothing may
// allocate.
struct SinRed {
    std::vector<sock_filter> reglas;
    sock_fprog programa{};

    SinRed() {
        reglas = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, apoyo_proceso_hijo::ARQUITECTURA_FILTRO, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_socket, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_INET, 2, 0),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_INET6, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA)),
        };
        programa = {static_cast<unsigned short>(reglas.size()), reglas.data()};
    }
};

// One line of /proc/<pid>/status ("SigCgt:", "ShdPnd:") as a mask of signals; nullopt once the
// process has ended (gone, or a zombie not yet collected).
std::optional<unsigned long long> MascaraDeEstado(qint64 pid, const char* campo) {
    QFile estado(QStringLiteral("/proc/%1/status").arg(pid));
    if (!estado.open(QIODevice::ReadOnly)) return std::nullopt;
    std::optional<unsigned long long> mascara;
    for (const QByteArray& linea : estado.readAll().split('\n')) {
        if (linea.startsWith("State:") && linea.contains("zombie")) return std::nullopt;
        if (linea.startsWith(campo)) mascara = linea.mid(qstrlen(campo)).trimmed().toULongLong(nullptr, 16);
    }
    return mascara;
}

bool EnMascara(unsigned long long mascara, int senal) { return (mascara >> (senal - 1)) & 1U; }

// A settings file as the user left it.
bool EscribirAjustes(const QString& ruta, const QByteArray& bytes) {
    QFile ajustes(ruta);
    return ajustes.open(QIODevice::WriteOnly) && ajustes.write(bytes) == bytes.size();
}

// How a save fails on the user's machine, and the reason the program gives for it (in English, the
// language of the user's settings).
enum class FallaGuardado { LimiteDeTamano, DiscoLleno };
struct CasoFalla {
    FallaGuardado falla;
    const char* nombre;
    const char* motivo;
};
constexpr CasoFalla FALLAS[] = {
    {FallaGuardado::LimiteDeTamano, "file-size limit", "the file would exceed the largest size allowed"},
    {FallaGuardado::DiscoLleno, "full disk", "no space left on the device"},
};
// Named by its failure in the tests' names and messages.
void PrintTo(const CasoFalla& caso, std::ostream* os) { *os << caso.nombre; }

// What the message of a save that failed at the close says besides its reason.
constexpr const char* CAMBIOS_PERDIDOS = "are lost as the program closes";

class ProgramaReal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta_.isValid());
        carpetaReal_ = QDir(carpeta_.path()).canonicalPath();
        ASSERT_TRUE(apoyo::CopiarIdiomas(carpetaReal_));
        programa_ = carpetaReal_ + QStringLiteral("/VelmoraFotoQuintel");
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_PROGRAMA), programa_));
        ASSERT_TRUE(EscribirAjustes(RutaIni(), AJUSTES_DEL_USUARIO));
    }

    void TearDown() override {
        if (proceso_.state() != QProcess::NotRunning) {
            proceso_.kill();
            proceso_.waitForFinished(ESPERA_MS);
        }
        if (pantalla_.state() != QProcess::NotRunning) {
            pantalla_.terminate();
            pantalla_.waitForFinished(ESPERA_MS);
        }
    }

    // A display of the program's own (an X server of this test): the keys xdotool presses there
    // reach only this program, and no key of another test running beside this one reaches it.
    void AbrirPantallaPropia() {
        // The server writes its display's number once it takes connections. It does not reset when
        // its last client goes: while it resets, the next run of the program could not connect.
        pantalla_.start(QStringLiteral("Xvfb"),
                        {"-displayfd", "1", "-screen", "0", "1366x768x24", "-nolisten", "tcp", "-noreset"});
        ASSERT_TRUE(pantalla_.waitForStarted(ESPERA_MS)) << pantalla_.errorString().toStdString();
        QByteArray numero;
        while (!numero.contains('\n') && pantalla_.waitForReadyRead(ESPERA_MS)) numero += pantalla_.readAllStandardOutput();
        ASSERT_TRUE(numero.contains('\n')) << "Xvfb gave no display";
        display_ = u':' + QString::fromLatin1(numero.trimmed());
    }

    // The environment of a program started on this test's display, when it has one.
    QProcessEnvironment EntornoConPantalla(QProcessEnvironment entorno) const {
        if (!display_.isEmpty()) entorno.insert(QStringLiteral("DISPLAY"), display_);
        return entorno;
    }

    QString RutaIni() const { return carpetaReal_ + QStringLiteral("/VelmoraFotoQuintel.ini"); }

    // Starts the program as from a desktop: the three signals at their default action, but those
    // of ignoradas ignored (as nohup leaves SIGHUP), with the variables of anadidas; with
    // limiteArchivos, under that file-size limit (ulimit -f, the limit's signal set aside).
    void Arrancar(const QProcessEnvironment& anadidas = {}, std::initializer_list<int> ignoradas = {},
                  std::optional<rlim_t> limiteArchivos = std::nullopt) {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        for (const QString& clave : anadidas.keys()) entorno.insert(clave, anadidas.value(clave));
        proceso_.setProcessEnvironment(EntornoConPantalla(entorno));
        proceso_.setProcessChannelMode(QProcess::MergedChannels);
        std::vector<int> ignorar(ignoradas);
        const sock_fprog* filtro =
            !conRed_ && apoyo_proceso_hijo::ARQUITECTURA_FILTRO != 0 ? &sinRed_.programa : nullptr;
        proceso_.setChildProcessModifier([ignorar, filtro, limiteArchivos] {
            for (const int senal : FinDelSistema::SENALES) ::signal(senal, SIG_DFL);
            for (const int senal : ignorar) ::signal(senal, SIG_IGN);
            if (limiteArchivos) {
                ::signal(SIGXFSZ, SIG_IGN);
                rlimit limite{};
                ::getrlimit(RLIMIT_FSIZE, &limite);
                limite.rlim_cur = std::min(*limiteArchivos, limite.rlim_max);
                ::setrlimit(RLIMIT_FSIZE, &limite);
            }
            sigset_t todas;
            sigemptyset(&todas);
            ::sigprocmask(SIG_SETMASK, &todas, nullptr);
            if (filtro) {
                ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
                ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, filtro);
            }
        });
        proceso_.start(programa_, {});
        ASSERT_TRUE(proceso_.waitForStarted(ESPERA_MS)) << proceso_.errorString().toStdString();
    }

    // Waits until the program has put its handler on SIGTERM (its first step).
    void EsperarManejador() {
        bool vivo = true;
        const bool puesto = apoyo_espera::HastaSinBucle([&] {
            const auto cogidas = MascaraDeEstado(proceso_.processId(), "SigCgt:");
            vivo = cogidas.has_value();
            return !vivo || EnMascara(*cogidas, SIGTERM);
        });
        ASSERT_TRUE(vivo) << "the program ended: " << ComoTermino();
        ASSERT_TRUE(puesto) << "the program never put its handler on SIGTERM";
    }

    // Waits until the program sits in its event loop: its handler on SIGTERM in place and its main
    // thread asleep waiting for events.
    void EsperarEnReposo() {
        ASSERT_NO_FATAL_FAILURE(EsperarManejador());
        bool vivo = true;
        const bool enReposo = apoyo_espera::HastaSinBucle([&] {
            vivo = Vivo();
            return !vivo || apoyo_hilos::EsperandoEventos(proceso_.processId());
        });
        ASSERT_TRUE(vivo) << "the program ended: " << ComoTermino();
        ASSERT_TRUE(enReposo) << "the program never waited for events";
    }

    // Sends the signals and waits until the program has taken every one (none pending).
    void Enviar(std::initializer_list<int> senales) {
        for (const int senal : senales) ASSERT_EQ(::kill(static_cast<pid_t>(proceso_.processId()), senal), 0);
        ASSERT_TRUE(apoyo_espera::HastaSinBucle([this] {
            const auto pendientes = MascaraDeEstado(proceso_.processId(), "ShdPnd:");
            return !pendientes || *pendientes == 0;
        })) << "the signals stayed pending";
    }

    // The program ended by itself, with status 0.
    void EsperarFinNormal() {
        ASSERT_TRUE(proceso_.waitForFinished(ESPERA_MS)) << "still running: " << Salida();
        EXPECT_EQ(proceso_.exitStatus(), QProcess::NormalExit) << Salida();
        EXPECT_EQ(proceso_.exitCode(), 0) << Salida();
    }

    // The settings file holds what the session read, written as the program writes it: the
    // close's save ran to its end.
    void EsperarAjustesDeLaSesion() {
        const auto leer = [this](const char* seccion, const char* clave) {
            return modConfig::LeerINI(RutaIni(), seccion, clave, "<none>").toStdString();
        };
        EXPECT_EQ(leer("Observador", "Lat"), "43.25");
        EXPECT_EQ(leer("Observador", "Lon"), "-2.5");
        EXPECT_EQ(leer("Objetivo", "Tiene"), "0");
        EXPECT_EQ(leer("Colores", "CurvaSol"), "FFC800");
        EXPECT_EQ(leer("Interfaz", "Idioma"), "en");
        // No temporary file of the save is left beside it.
        EXPECT_EQ(QDir(carpetaReal_).entryList({"*VelmoraFotoQuintel.ini*"}, QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"VelmoraFotoQuintel.ini"});
    }

    // How the program ended when it should not have: its status or signal, and all it wrote.
    std::string ComoTermino() {
        proceso_.waitForFinished(ESPERA_MS);
        const std::string como = proceso_.exitStatus() == QProcess::CrashExit
                                     ? "ended by signal " + std::to_string(proceso_.exitCode())
                                     : "status " + std::to_string(proceso_.exitCode());
        return como + "; its output: " + Salida();
    }

    // The program has not ended (QProcess sees its end only from an event loop).
    bool Vivo() const { return MascaraDeEstado(proceso_.processId(), "SigCgt:").has_value(); }

    // The program's windows on the screen (those of its process that are mapped) with a title that
    // matches the regular expression titulo (every condition must hold: --all).
    int VentanasEnPantalla(const QString& titulo = QStringLiteral(".")) {
        QProcess xdotool;
        xdotool.setProcessEnvironment(EntornoConPantalla(QProcessEnvironment::systemEnvironment()));
        xdotool.start(QStringLiteral("xdotool"),
                      {"search", "--all", "--onlyvisible", "--pid", QString::number(proceso_.processId()), "--name", titulo});
        if (!xdotool.waitForFinished(ESPERA_MS)) return -1;
        int ventanas = 0;
        for (const QByteArray& linea : xdotool.readAllStandardOutput().split('\n'))
            if (!linea.trimmed().isEmpty()) ++ventanas;
        return ventanas;
    }

    // Waits until the program shows that many windows with such a title (a dialog opened or gone).
    void EsperarVentanas(int cuantas, const QString& titulo = QStringLiteral(".")) {
        bool vivo = true;
        const bool vistas = apoyo_espera::HastaSinBucle([&] {
            vivo = Vivo();
            return !vivo || VentanasEnPantalla(titulo) == cuantas;
        });
        ASSERT_TRUE(vivo) << "the program ended: " << ComoTermino();
        ASSERT_TRUE(vistas) << "the program never showed " << cuantas << " windows titled " << titulo.toStdString();
    }

    // Keys pressed on the keyboard, into the window that has the focus.
    void Teclear(const QStringList& teclas) {
        QProcess xdotool;
        xdotool.setProcessEnvironment(EntornoConPantalla(QProcessEnvironment::systemEnvironment()));
        xdotool.start(QStringLiteral("xdotool"), QStringList{"key", "--delay", "40"} + teclas);
        ASSERT_TRUE(xdotool.waitForFinished(ESPERA_MS));
        ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    }

    // The keyboard's focus on the program's window with such a title (by default its main window,
    // when it is the only one on the screen): keys pressed then reach it, however late the program
    // took the focus itself.
    void EnfocarVentana(const QString& titulo = QStringLiteral(".")) {
        QProcess xdotool;
        xdotool.setProcessEnvironment(EntornoConPantalla(QProcessEnvironment::systemEnvironment()));
        xdotool.start(QStringLiteral("xdotool"), {"search", "--all", "--onlyvisible", "--pid",
                                                  QString::number(proceso_.processId()), "--name", titulo, "windowfocus",
                                                  "--sync"});
        ASSERT_TRUE(xdotool.waitForFinished(ESPERA_MS));
        ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    }

    // Starts the program as a user would find it to use with the keyboard: its main window on the
    // screen, its start-up over, the keyboard's focus on it.
    void ArrancarParaTeclear() {
        ASSERT_NO_FATAL_FAILURE(Arrancar());
        ASSERT_NO_FATAL_FAILURE(EsperarVentanas(1));
        ASSERT_NO_FATAL_FAILURE(EsperarEnReposo());
        ASSERT_NO_FATAL_FAILURE(EnfocarVentana());
    }

    // xdotool is there to see and use the windows (tools/install-deps.sh --tests installs it).
    static bool HayXdotool() { return !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(); }

    // Everything the program has written so far (standard output and error).
    std::string Salida() {
        salida_ += proceso_.readAll();
        return QString::fromLocal8Bit(salida_).toStdString();
    }

    // Waits until the program has written texto: its output is looked at each time more of it
    // comes, until the program ends (or the safety net runs out).
    void EsperarSalida(const std::string& texto) {
        const QDeadlineTimer red(apoyo_espera::RED);
        while (Salida().find(texto) == std::string::npos) {
            if (!red.hasExpired() && proceso_.waitForReadyRead(static_cast<int>(red.remainingTime()))) continue;
            if (Salida().find(texto) != std::string::npos) return;
            ASSERT_TRUE(Vivo()) << "the program ended: " << ComoTermino();
            FAIL() << "the program never wrote \"" << texto << "\": " << Salida();
        }
    }

    // The variables that load tests/app/retener_sincronizacion into the program, to hold it at the
    // point that variable's value names, with two new named pipes: through the first it says it
    // is held there, through the second it is let go on. They live beside the program folder, not
    // in it (the held sync is of a file in it).
    QProcessEnvironment Retener(const QString& variable, const QString& valor) {
        QProcessEnvironment retener;
        if (!tubos_.isValid()) {
            ADD_FAILURE() << "no folder for the pipes";
            return retener;
        }
        tuboAviso_ = tubos_.filePath(QStringLiteral("aviso%1").arg(++retenciones_));
        tuboSeguir_ = tubos_.filePath(QStringLiteral("seguir%1").arg(retenciones_));
        EXPECT_EQ(::mkfifo(QFile::encodeName(tuboAviso_).constData(), 0600), 0);
        EXPECT_EQ(::mkfifo(QFile::encodeName(tuboSeguir_).constData(), 0600), 0);
        retener.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELMORA_RETENER_SINCRONIZACION));
        retener.insert(QStringLiteral("VELMORA_RETENER_AVISO"), tuboAviso_);
        retener.insert(QStringLiteral("VELMORA_RETENER_SEGUIR"), tuboSeguir_);
        retener.insert(variable, valor);
        return retener;
    }

    // Waits until the program started with Retener says it is held at donde.
    void EsperarRetenido(const char* donde) {
        const int lectura = ::open(QFile::encodeName(tuboAviso_).constData(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(lectura, 0);
        bool vivo = true;
        const bool retenido = apoyo_espera::HastaSinBucle([&] {
            char byte = 0;
            if (::read(lectura, &byte, 1) == 1) return true;
            vivo = Vivo();
            return !vivo;
        });
        ::close(lectura);
        ASSERT_TRUE(vivo) << "the program ended before it was held at " << donde << ": " << ComoTermino();
        ASSERT_TRUE(retenido) << "the program was never held at " << donde;
    }

    // Lets the held program go on, once it waits for that (its end meanwhile is siTermino).
    void Soltar(const char* siTermino) {
        int escritura = -1;
        bool vivo = true;
        const bool espera = apoyo_espera::HastaSinBucle([&] {
            // Opened without a wait: this fails until the program waits at the pipe's other end.
            escritura = ::open(QFile::encodeName(tuboSeguir_).constData(), O_WRONLY | O_NONBLOCK);
            if (escritura >= 0) return true;
            vivo = Vivo();
            return !vivo;
        });
        ASSERT_TRUE(vivo) << siTermino << ": " << ComoTermino();
        ASSERT_TRUE(espera) << "the program never waited to go on";
        const bool escrito = ::write(escritura, "s", 1) == 1;
        ::close(escritura);
        ASSERT_TRUE(escrito);
    }

    // The settings file, byte for byte.
    QByteArray Ajustes() const {
        QFile ajustes(RutaIni());
        return ajustes.open(QIODevice::ReadOnly) ? ajustes.readAll() : QByteArray("<none>");
    }

    // Every save of the program fails as falla says, and the user's file stays as it is. False when
    // this machine cannot do it (a file system of its own needs root).
    bool HacerFallarGuardado(FallaGuardado falla) {
        if (falla == FallaGuardado::LimiteDeTamano) {
            limiteArchivos_ = AJUSTES_DEL_USUARIO.size();
            return true;
        }
        disco_ = std::make_unique<apoyo_disco::DiscoPequeno>(256 * 1024);
        if (!disco_->Disponible()) return false;
        // The settings file is a link to the file on that disk, which is then filled up.
        const QString destino = disco_->Ruta() + QStringLiteral("/VelmoraFotoQuintel.ini");
        return EscribirAjustes(destino, AJUSTES_DEL_USUARIO) && QFile::remove(RutaIni()) && QFile::link(destino, RutaIni()) && disco_->Llenar();
    }

    QTemporaryDir carpeta_;
    QString carpetaReal_, programa_;
    QProcess proceso_;
    QByteArray salida_;
    QProcess pantalla_;  // the X server of AbrirPantallaPropia
    QString display_;    // its display (":N"); empty: the display of the whole run
    SinRed sinRed_;
    bool conRed_ = false;  // the program may open Internet sockets (to a test server on 127.0.0.1)
    std::optional<rlim_t> limiteArchivos_;
    std::unique_ptr<apoyo_disco::DiscoPequeno> disco_;
    QTemporaryDir tubos_;            // the pipes of Retener
    QString tuboAviso_, tuboSeguir_;  // the last run's
    int retenciones_ = 0;
};

const char* NombreSenal(int senal) { return senal == SIGTERM ? "SIGTERM" : senal == SIGHUP ? "SIGHUP" : "SIGINT"; }

}  // namespace

TEST_F(ProgramaReal, CadaSenalDelSistemaCierraComoLaCasillaDeCierre) {
    for (const int senal : FinDelSistema::SENALES) {
        SCOPED_TRACE(NombreSenal(senal));
        ASSERT_TRUE(EscribirAjustes(RutaIni(), AJUSTES_DEL_USUARIO));
        ASSERT_NO_FATAL_FAILURE(Arrancar());
        ASSERT_NO_FATAL_FAILURE(EsperarEnReposo());
        ASSERT_NO_FATAL_FAILURE(Enviar({senal}));
        ASSERT_NO_FATAL_FAILURE(EsperarFinNormal());
        EsperarAjustesDeLaSesion();
    }
}

// A logout while the program is still starting: the close waits for the event loop, then runs.
// The program is held in its start-up until it has taken the signal: before its application
// object is made (the signal noted before anything can read it), and with its window loaded and
// told of the requests to end, before its event loop runs.
TEST_F(ProgramaReal, SenalDuranteElArranqueCierraEnCuantoCorreElBucle) {
    for (const char* paso : {"aplicacion", "bucle"}) {
        SCOPED_TRACE(paso);
        salida_.clear();
        ASSERT_TRUE(EscribirAjustes(RutaIni(), AJUSTES_DEL_USUARIO));
        ASSERT_NO_FATAL_FAILURE(Arrancar(Retener(QStringLiteral("VELMORA_RETENER_ARRANQUE"), QString::fromLatin1(paso))));
        ASSERT_NO_FATAL_FAILURE(EsperarRetenido("a step of its start-up"));
        ASSERT_NO_FATAL_FAILURE(EsperarManejador());
        ASSERT_NO_FATAL_FAILURE(Enviar({SIGTERM}));
        ASSERT_NO_FATAL_FAILURE(Soltar("the signal ended the program in its start-up"));
        ASSERT_NO_FATAL_FAILURE(EsperarFinNormal());
        EsperarAjustesDeLaSesion();
    }
}

// Started with nohup, SIGHUP stays ignored: the program outlives its terminal; the logout's
// SIGTERM still closes it.
TEST_F(ProgramaReal, SenalIgnoradaAlArrancarSigueIgnorada) {
    ASSERT_NO_FATAL_FAILURE(Arrancar({}, {SIGHUP}));
    ASSERT_NO_FATAL_FAILURE(EsperarEnReposo());
    // Ignored, not caught: the system drops the signal, and nothing of the program runs for it.
    const auto ignoradas = MascaraDeEstado(proceso_.processId(), "SigIgn:");
    const auto cogidas = MascaraDeEstado(proceso_.processId(), "SigCgt:");
    ASSERT_TRUE(ignoradas && cogidas) << "the program ended: " << ComoTermino();
    EXPECT_TRUE(EnMascara(*ignoradas, SIGHUP));
    EXPECT_FALSE(EnMascara(*cogidas, SIGHUP));
    // Dropped as it was sent: nothing of the program can run for it afterwards. The program still
    // runs (what the wait for its rest saw) and has saved nothing.
    ASSERT_NO_FATAL_FAILURE(Enviar({SIGHUP}));
    ASSERT_NO_FATAL_FAILURE(EsperarEnReposo());
    EXPECT_EQ(QFile(RutaIni()).size(), AJUSTES_DEL_USUARIO.size()) << "no save on SIGHUP";
    ASSERT_NO_FATAL_FAILURE(Enviar({SIGTERM}));
    ASSERT_NO_FATAL_FAILURE(EsperarFinNormal());
    EsperarAjustesDeLaSesion();
}

// The logout's second SIGTERM, and Ctrl+C and SIGHUP besides, while the close's save waits on a
// slow disk: the save goes on to its end and the program ends with status 0.
TEST_F(ProgramaReal, SegundaSenalDuranteElGuardadoNoLoCorta) {
    ASSERT_NO_FATAL_FAILURE(Arrancar(Retener(QStringLiteral("VELMORA_RETENER_CARPETA"), carpetaReal_)));
    ASSERT_NO_FATAL_FAILURE(EsperarEnReposo());
    ASSERT_NO_FATAL_FAILURE(Enviar({SIGTERM}));
    // The save has reached its sync: the program says so through the first pipe.
    ASSERT_NO_FATAL_FAILURE(EsperarRetenido("its save's sync"));
    ASSERT_NO_FATAL_FAILURE(Enviar({SIGTERM, SIGINT, SIGHUP}));
    // The save goes on: a byte through the second pipe, once the program waits at its end.
    ASSERT_NO_FATAL_FAILURE(Soltar("a signal ended the program in its save"));
    ASSERT_NO_FATAL_FAILURE(EsperarFinNormal());
    EsperarAjustesDeLaSesion();
}

// A save that fails while the system ends the program (a full disk, a file-size limit): no
// message waits for a click. The reason goes to standard error, the user's file stays as it was,
// and the program ends with status 0, for each of the signals.
class GuardadoFallidoAlCerrarPorElSistema : public ProgramaReal, public ::testing::WithParamInterface<CasoFalla> {};

TEST_P(GuardadoFallidoAlCerrarPorElSistema, SeDiceEnLaSalida) {
    const CasoFalla& caso = GetParam();
    if (!HacerFallarGuardado(caso.falla)) GTEST_SKIP() << "no " << caso.nombre << " here: a file system of its own needs root";
    for (const int senal : FinDelSistema::SENALES) {
        SCOPED_TRACE(NombreSenal(senal));
        salida_.clear();
        ASSERT_NO_FATAL_FAILURE(Arrancar({}, {}, limiteArchivos_));
        ASSERT_NO_FATAL_FAILURE(EsperarEnReposo());
        ASSERT_NO_FATAL_FAILURE(Enviar({senal}));
        ASSERT_NO_FATAL_FAILURE(EsperarFinNormal());
        const std::string salida = Salida();
        EXPECT_NE(salida.find(caso.motivo), std::string::npos) << salida;
        EXPECT_NE(salida.find(CAMBIOS_PERDIDOS), std::string::npos) << salida;
        EXPECT_EQ(Ajustes(), AJUSTES_DEL_USUARIO);
    }
}

INSTANTIATE_TEST_SUITE_P(Fallas, GuardadoFallidoAlCerrarPorElSistema, ::testing::ValuesIn(FALLAS),
                         [](const ::testing::TestParamInfo<CasoFalla>& i) {
                             return i.param.falla == FallaGuardado::DiscoLleno ? "DiscoLleno" : "LimiteDeTamano";
                         });

// The user closed the window with its close box, its save failed and the message says so; then
// the logout's SIGTERM (or SIGHUP, SIGINT) comes: the message is taken away, its text goes to
// standard error, and the program ends with status 0 at once, where before it was killed only by
// SIGKILL.
TEST_F(ProgramaReal, SenalConElAvisoDeLaCasillaDeCierreEnPantallaLoTermina) {
    if (!HayXdotool()) GTEST_SKIP() << "xdotool is needed to see the windows";
    ASSERT_NO_FATAL_FAILURE(AbrirPantallaPropia());
    ASSERT_TRUE(HacerFallarGuardado(FallaGuardado::LimiteDeTamano));
    for (const int senal : FinDelSistema::SENALES) {
        SCOPED_TRACE(NombreSenal(senal));
        salida_.clear();
        // The program closes itself through the close box's path once it has taken its picture.
        QProcessEnvironment cierre;
        cierre.insert(QStringLiteral("VELMORA_CAPTURA"), carpetaReal_ + QStringLiteral("/captura.png"));
        ASSERT_NO_FATAL_FAILURE(Arrancar(cierre, {}, limiteArchivos_));
        // Its picture cannot be saved under the limit either; the close follows.
        ASSERT_NO_FATAL_FAILURE(EsperarSalida("Could not save screenshot"));
        // The message beside the window, waiting for the user.
        ASSERT_NO_FATAL_FAILURE(EsperarVentanas(2));
        ASSERT_NO_FATAL_FAILURE(EsperarEnReposo());
        ASSERT_EQ(VentanasEnPantalla(), 2);
        ASSERT_NO_FATAL_FAILURE(Enviar({senal}));
        ASSERT_NO_FATAL_FAILURE(EsperarFinNormal());
        const std::string salida = Salida();
        EXPECT_NE(salida.find("the file would exceed the largest size allowed"), std::string::npos) << salida;
        EXPECT_EQ(Ajustes(), AJUSTES_DEL_USUARIO);
    }
}

// The photo sphere viewer's own modal windows, each run from the viewer's code: its file chooser,
// and the message that the file chosen is not a picture. The signal turns the window on top
// down, and the close waits until the viewer's code has returned before it unloads the windows:
// the program ends with status 0 and the session's settings are saved.
TEST_F(ProgramaReal, SenalConUnaVentanaModalDelVisorGuardaLaSesion) {
    if (!HayXdotool()) GTEST_SKIP() << "xdotool is needed to use the windows";
    ASSERT_NO_FATAL_FAILURE(AbrirPantallaPropia());
    // The viewer's folder beside the program holds a file that is not a picture.
    ASSERT_TRUE(QDir(carpetaReal_).mkpath(QStringLiteral("imag/esferas")));
    ASSERT_TRUE(EscribirAjustes(carpetaReal_ + QStringLiteral("/imag/esferas/roto.jpg"), "not a picture"));
    struct Caso {
        const char* nombre;
        QStringList teclasEnSelector;  // pressed in the file chooser once it is open
        QString titulo;                // of the window on top when the signal comes
        int ventanas;                  // of the program with that title then
    };
    const QString principal = QStringLiteral("^Velmora Foto Quintel$");
    const Caso casos[] = {
        {"file chooser", {}, QStringLiteral("^Seleccionar imagen"), 1},
        // The message has the program's name as its title, as the main window has.
        {"message", {"r", "o", "t", "o", "period", "j", "p", "g", "Return"}, principal, 2},
    };
    for (const Caso& caso : casos) {
        for (const int senal : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(std::string(caso.nombre) + ", " + NombreSenal(senal));
            salida_.clear();
            ASSERT_TRUE(EscribirAjustes(RutaIni(), AJUSTES_DEL_USUARIO));
            ASSERT_NO_FATAL_FAILURE(ArrancarParaTeclear());
            // Tools > Photo sphere viewer..., then its Open image... button.
            ASSERT_NO_FATAL_FAILURE(Teclear({"alt+t", "w"}));
            ASSERT_NO_FATAL_FAILURE(EsperarVentanas(1, QStringLiteral("^Photo sphere$")));
            ASSERT_NO_FATAL_FAILURE(EnfocarVentana(QStringLiteral("^Photo sphere$")));
            ASSERT_NO_FATAL_FAILURE(Teclear({"Tab", "space"}));
            ASSERT_NO_FATAL_FAILURE(EsperarVentanas(1, QStringLiteral("^Seleccionar imagen")));
            if (!caso.teclasEnSelector.isEmpty()) {
                ASSERT_NO_FATAL_FAILURE(EnfocarVentana(QStringLiteral("^Seleccionar imagen")));
                ASSERT_NO_FATAL_FAILURE(Teclear(caso.teclasEnSelector));
            }
            ASSERT_NO_FATAL_FAILURE(EsperarVentanas(caso.ventanas, caso.titulo));
            ASSERT_NO_FATAL_FAILURE(EsperarVentanas(3));
            ASSERT_NO_FATAL_FAILURE(Enviar({senal}));
            ASSERT_NO_FATAL_FAILURE(EsperarFinNormal());
            EsperarAjustesDeLaSesion();
        }
    }
}

// The 3D horizon view prepares its terrain while the terrain server accepts and never answers (a
// captive portal, a dead link). The program ended then, by the logout's SIGTERM or by the user's
// Exit and Yes, ends with status 0 and the session's settings saved: the view's wait for the
// network never runs the close inside its own code. (Each signal's way to the close is
// CadaSenalDelSistemaCierraComoLaCasillaDeCierre's.)
TEST_F(ProgramaReal, VistaTresDConElServidorMudoTerminaConEstadoCero) {
    if (!HayXdotool()) GTEST_SKIP() << "xdotool is needed to use the windows";
    ASSERT_NO_FATAL_FAILURE(AbrirPantallaPropia());
    conRed_ = true;
    // The terrain tiles of the view's zone around the user's observer (AJUSTES_DEL_USUARIO's): the
    // view asks for each once.
    std::vector<std::int32_t> txs, tys;
    const int zona = modDEM::ListaTilesDEMZona(43.25, -2.5, modTerreno3D::RADIO_DESCARGA_M, txs, tys);
    ASSERT_GT(zona, 0);
    struct Caso {
        const char* nombre;
        std::function<void()> terminar;
    };
    const Caso casos[] = {
        {"SIGTERM", [this] { ASSERT_NO_FATAL_FAILURE(Enviar({SIGTERM})); }},
        {"Exit, Yes", [this] {
             ASSERT_NO_FATAL_FAILURE(EnfocarVentana(QStringLiteral("^Velmora Foto Quintel$")));
             ASSERT_NO_FATAL_FAILURE(Teclear({"alt+x"}));
             ASSERT_NO_FATAL_FAILURE(EsperarVentanas(1, QStringLiteral("^Exit$")));
             ASSERT_NO_FATAL_FAILURE(EnfocarVentana(QStringLiteral("^Exit$")));
             ASSERT_NO_FATAL_FAILURE(Teclear({"Return"}));
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The program gives up each request to the silent server after its own time-out, and the
        // view asks for its zone a few tiles at a time, so the preparation ends by itself: a
        // machine slow enough could close the program after it. Each run shows afterwards whether
        // its close came while tiles of the zone were still to be asked for; the case runs again
        // until one did.
        const QDeadlineTimer red(apoyo_espera::RED);
        for (bool aMitad = false; !aMitad;) {
            ASSERT_FALSE(red.hasExpired()) << "no close came while the view prepared its terrain";
            ServidorPrueba servidor;
            servidor.ResponderPorDefecto(ServidorPrueba::Respuesta::Muda());
            QByteArray ajustes = AJUSTES_DEL_USUARIO + "[Servidores]\n";
            for (const char* clave : {"osm", "topo", "esri", "lp", "dem"})
                ajustes += QByteArray(clave) + '=' + servidor.Base().toUtf8() + '\n';
            const auto terreno = [](const QStringList& rutas) {
                QStringList pedidas = rutas;
                pedidas.removeIf([](const QString& r) { return !r.contains(QStringLiteral("/terrarium/")); });
                return pedidas;
            };
            salida_.clear();
            ASSERT_TRUE(EscribirAjustes(RutaIni(), ajustes));
            QDir(carpetaReal_ + QStringLiteral("/cache_tiles")).removeRecursively();
            ASSERT_NO_FATAL_FAILURE(ArrancarParaTeclear());
            // Tools > 3D horizon view...: the view opens and asks for its terrain.
            ASSERT_NO_FATAL_FAILURE(Teclear({"alt+t", "h"}));
            ASSERT_NO_FATAL_FAILURE(EsperarVentanas(1, QStringLiteral("^Vista 3D del horizonte")));
            bool vivo = true;
            ASSERT_TRUE(apoyo_espera::HastaSinBucle([&] {
                vivo = Vivo();
                return !vivo || !terreno(servidor.Rutas()).isEmpty();
            })) << "no terrain tile was asked for";
            ASSERT_TRUE(vivo) << "the program ended: " << ComoTermino();
            ASSERT_NO_FATAL_FAILURE(caso.terminar());
            ASSERT_NO_FATAL_FAILURE(EsperarFinNormal());
            EsperarAjustesDeLaSesion();
            // The program's end closed every connection it had left open: once the server has seen
            // the connection of each request it read closed, it has dealt with that end (a request
            // of the zone made before it was read long before).
            ASSERT_TRUE(apoyo_espera::HastaSinBucle([&] {
                return terreno(servidor.CerradasPorElCliente()).size() >= terreno(servidor.Rutas()).size();
            })) << "the server never saw the program's connections closed";
            const QStringList pedidas = terreno(servidor.Rutas());
            aMitad = QSet<QString>(pedidas.cbegin(), pedidas.cend()).size() < zona;
        }
    }
}

// Started on Qt's offscreen platform while a display with OpenGL is at hand (its GLX gives a
// context, but no OpenGL window can be shown there): the program goes on without the map surface,
// as without OpenGL, instead of crashing at its first paint; the logout ends it with status 0 and
// the session saved.
TEST_F(ProgramaReal, EnLaPlataformaOffscreenConPantallaSigueSinSuperficieGL) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "a display is needed, for its GLX";
    QProcessEnvironment offscreen;
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ASSERT_NO_FATAL_FAILURE(Arrancar(offscreen));
    ASSERT_NO_FATAL_FAILURE(EsperarEnReposo());
    ASSERT_NO_FATAL_FAILURE(Enviar({SIGTERM}));
    ASSERT_NO_FATAL_FAILURE(EsperarFinNormal());
    EsperarAjustesDeLaSesion();
    EXPECT_NE(Salida().find("OpenGL"), std::string::npos) << "the user is told the map has no OpenGL surface";
}
