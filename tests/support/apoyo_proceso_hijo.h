// A test that must run in a program of its own (something Qt reads once, when the application
// starts or before its first use): this test executable started again with that test, kept
// disabled so that the whole run skips it, as its only filter. A test that needs another process
// doing something at the same time (another user, a second program, one that is killed): a
// forked copy of this one.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <deque>
#include <memory>
#include <utility>
#include <functional>
#include <cstddef>
#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace apoyo_proceso_hijo {

// Runs the disabled test prueba ("Suite.DISABLED_Name") in a child process, with this run's
// environment and the variables of anadidas on top; it fails, showing the child's output, unless
// that test ran and passed.
inline void EjecutarEnHijo(const QString& prueba, const QProcessEnvironment& anadidas = {}) {
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    for (const QString& clave : anadidas.keys()) entorno.insert(clave, anadidas.value(clave));
    QProcess hijo;
    hijo.setProcessEnvironment(entorno);
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    hijo.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=") + prueba, QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(hijo.waitForFinished(120000)) << prueba.toStdString();
    const QString salida = QString::fromLocal8Bit(hijo.readAll());
    EXPECT_EQ(hijo.exitCode(), 0) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("[  PASSED  ] 1 test."))) << salida.toStdString();
}

// One run of a disabled test in a child process: its name in the failures, and the variables it
// gets on top of this run's environment.
struct CasoEnHijo {
    QString nombre;
    QProcessEnvironment anadidas;
};

// Runs the disabled test prueba once for each case, each in a child process as EjecutarEnHijo
// does, at most aLaVez of them at once: the cases of a test that each needs a program of its own
// take the time of a few, not the sum of all. Each case fails, named, unless its run passed.
inline void EjecutarEnHijos(const QString& prueba, const std::vector<CasoEnHijo>& casos, int aLaVez = 4) {
    const QStringList argumentos{QStringLiteral("--gtest_filter=") + prueba, QStringLiteral("--gtest_also_run_disabled_tests")};
    std::deque<std::pair<const CasoEnHijo*, std::unique_ptr<QProcess>>> corriendo;
    // The oldest run still going: waited for, then judged.
    const auto terminarUno = [&] {
        auto [caso, hijo] = std::move(corriendo.front());
        corriendo.pop_front();
        SCOPED_TRACE(caso->nombre.toStdString());
        const bool termino = hijo->waitForFinished(120000);
        const QString salida = QString::fromLocal8Bit(hijo->readAll());
        if (!termino) {
            hijo->kill();
            hijo->waitForFinished();
        }
        EXPECT_TRUE(termino) << prueba.toStdString() << " still running: " << salida.toStdString();
        EXPECT_EQ(hijo->exitStatus(), QProcess::NormalExit) << salida.toStdString();
        EXPECT_EQ(hijo->exitCode(), 0) << salida.toStdString();
        EXPECT_TRUE(salida.contains(QStringLiteral("[  PASSED  ] 1 test."))) << salida.toStdString();
    };
    for (const CasoEnHijo& caso : casos) {
        if (static_cast<int>(corriendo.size()) >= aLaVez) terminarUno();
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        for (const QString& clave : caso.anadidas.keys()) entorno.insert(clave, caso.anadidas.value(clave));
        auto hijo = std::make_unique<QProcess>();
        hijo->setProcessEnvironment(entorno);
        hijo->setProcessChannelMode(QProcess::MergedChannels);
        hijo->start(QCoreApplication::applicationFilePath(), argumentos);
        corriendo.emplace_back(&caso, std::move(hijo));
    }
    while (!corriendo.empty()) terminarUno();
}

// The user nobody of Linux systems: another user, without any right to the test's files.
inline constexpr uid_t NADIE = 65534;
inline constexpr gid_t GRUPO_NADIE = 65534;

// Starts hijo() in a forked copy of this process (only the calling thread goes on in it); the copy
// ends with _exit and hijo's value (no gtest report, no handlers at exit of its own), 99 on an
// exception. The child's id, or -1.
inline pid_t Bifurcar(const std::function<int()>& hijo) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    int codigo = 99;
    try {
        codigo = hijo();
    } catch (...) {
    }
    ::_exit(codigo);
}

// The wait status of the child pid (for WIFEXITED, WEXITSTATUS, WIFSIGNALED), once it has ended.
inline int Esperar(pid_t pid) {
    int estado = 0;
    while (::waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
    return estado;
}

// In a child: stops it for good, as a debugger or a frozen session stops a program, until it is
// killed. In a session of its own, so that no job control of the test's process group reaches it:
// when that group is orphaned while one of its members is stopped (the shell that started the
// tests ends), the system sends each member SIGHUP and SIGCONT, which would end or continue the
// child, and so let go of what it holds. Continued all the same (a SIGCONT to every process of the
// user), it stops again.
[[noreturn]] inline void PararParaSiempre() {
    ::setsid();
    for (;;) ::raise(SIGSTOP);
}

// Waits until the child pid has stopped (PararParaSiempre): true once it has; false when it
// ended instead (it has then been waited for), or is no child (a fork that failed: -1).
inline bool EsperarParado(pid_t pid) {
    if (pid <= 0) return false;
    int estado = 0;
    pid_t r = -1;
    while ((r = ::waitpid(pid, &estado, WUNTRACED)) < 0 && errno == EINTR) {
    }
    return r == pid && WIFSTOPPED(estado);
}

// The kind of lock (fcntl's, F_WRLCK or F_RDLCK) another open file of ruta would meet anywhere in
// it: what a child holds there. F_UNLCK: none; -1: the file cannot be opened or asked.
inline short CerrojoQueEncuentraOtro(const QString& ruta) {
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDWR | O_CLOEXEC);
    struct flock todo {};
    todo.l_whence = SEEK_SET;
    todo.l_type = F_WRLCK;
    const bool ok = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &todo) == 0;
    if (fd >= 0) ::close(fd);
    return ok ? todo.l_type : short{-1};
}

// A forked copy of this process held at points of its work until let go (another copy of the
// program in the middle of a save). trabajo runs in the copy and calls enPunto() where it must
// wait: that tells this process, and returns once this process lets it go on (false when this
// process is gone or let it go for good); trabajo's value is the copy's exit code. The
// constructor returns once the copy is at its first point, or has ended without reaching one.
// It is let go for good and waited for at Soltar, or when it goes out of scope.
class HijoRetenido {
public:
    using Trabajo = std::function<int(const std::function<bool()>& enPunto)>;

    explicit HijoRetenido(const Trabajo& trabajo) {
        int aviso[2];
        if (::pipe2(aviso, O_CLOEXEC) != 0) return;
        if (::pipe2(seguir_, O_CLOEXEC) != 0) {
            ::close(aviso[0]);
            ::close(aviso[1]);
            return;
        }
        pid_ = Bifurcar([&] {
            ::close(aviso[0]);
            ::close(seguir_[1]);
            return trabajo([&] {
                char b = 0;
                return ::write(aviso[1], "p", 1) == 1 && ::read(seguir_[0], &b, 1) == 1;
            });
        });
        ::close(aviso[1]);
        ::close(seguir_[0]);
        aviso_ = aviso[0];
        if (pid_ <= 0) return;
        EsperarPunto();
    }
    ~HijoRetenido() { Soltar(); }
    HijoRetenido(const HijoRetenido&) = delete;
    HijoRetenido& operator=(const HijoRetenido&) = delete;

    // It has reached a point and waits there.
    bool EnPunto() const { return enPunto_; }
    // Lets it go on from the point it waits at, and waits until it reaches the next one (true) or
    // ends without reaching another (false; Soltar then gives its exit code).
    bool SiguientePunto() {
        if (!enPunto_ || ::write(seguir_[1], "s", 1) != 1) return false;
        EsperarPunto();
        return enPunto_;
    }
    // Lets it go on for good (from the point it waits at; a later point does not hold it) and
    // waits for its end: its exit code; -1 when a signal ended it, or when it was already let go.
    int Soltar() {
        if (pid_ <= 0) return -1;
        if (enPunto_) (void)!::write(seguir_[1], "s", 1);
        ::close(seguir_[1]);
        const int estado = Esperar(pid_);
        ::close(aviso_);
        pid_ = -1;
        enPunto_ = false;
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }

private:
    // Waits for the copy's word that it is at a point: none comes when it ends first.
    void EsperarPunto() {
        char b = 0;
        ssize_t leido = -1;
        while ((leido = ::read(aviso_, &b, 1)) < 0 && errno == EINTR) {
        }
        enPunto_ = leido == 1;
    }

    int seguir_[2] = {-1, -1};
    int aviso_ = -1;
    pid_t pid_ = -1;
    bool enPunto_ = false;
};

// The exit code of hijo() run in a forked copy; -signal when a signal ended it.
inline int EnHijo(const std::function<int()>& hijo) {
    const int estado = Esperar(Bifurcar(hijo));
    return WIFSIGNALED(estado) ? -WTERMSIG(estado) : WEXITSTATUS(estado);
}

// In a child: becomes uid with the primary group gid and the supplementary groups given, for
// good (it needs root). False when the system refused.
inline bool ComoUsuario(uid_t uid, gid_t gid, std::initializer_list<gid_t> grupos = {}) {
    const std::vector<gid_t> lista(grupos);
    return ::setgroups(lista.size(), lista.data()) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
}

// The processor's architecture as a system call filter names it; 0 where the tests have none.
#if defined(__x86_64__)
inline constexpr __u32 ARQUITECTURA_FILTRO = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr __u32 ARQUITECTURA_FILTRO = AUDIT_ARCH_AARCH64;
#else
inline constexpr __u32 ARQUITECTURA_FILTRO = 0;
#endif

// In a child: from now on each system call goes through reglas, which begin with the call's
// number loaded (a call of another architecture is let through). False when the system (or this
// processor) has no such filter; the test then skips.
inline bool FiltrarLlamadas(const std::vector<sock_filter>& reglas) {
    if (ARQUITECTURA_FILTRO == 0) return false;
    std::vector<sock_filter> filtro = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ARQUITECTURA_FILTRO, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    filtro.insert(filtro.end(), reglas.begin(), reglas.end());
    const sock_fprog programa{static_cast<unsigned short>(filtro.size()), filtro.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programa) == 0;
}

// In a child: from now on the process is ended (SIGSYS, without a core file) when it makes any
// of the system calls given (their numbers, SYS_...), before the call does anything: a program
// killed at that moment of its work. False when the system (or this processor) has no such
// filter; the test then skips.
inline bool MorirEnLlamada(const std::vector<long>& llamadas) {
    std::vector<sock_filter> reglas;
    for (const long llamada : llamadas) {
        reglas.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(llamada), 0, 1));
        reglas.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    }
    reglas.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const rlimit sinNucleo{0, 0};
    return ::setrlimit(RLIMIT_CORE, &sinNucleo) == 0 && FiltrarLlamadas(reglas);
}

// In a child: from now on the file system has no unnamed files, as NFS and many sync clients
// built on FUSE have none: an open with O_TMPFILE fails with EOPNOTSUPP, so that a save names its
// temporary file from the start. False when the system (or this processor) has no such filter.
inline bool SinArchivosSinNombre() {
    // The flags are openat's third argument; their low 32 bits hold O_TMPFILE, which is O_DIRECTORY
    // and a bit of its own: all of it must be there, so that a folder still opens (a save's look
    // through its folder for leftovers, the folder's sync).
    return FiltrarLlamadas({
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, O_TMPFILE),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, O_TMPFILE, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
    });
}

// In a child: from now on every lock on a file's bytes this process asks for (fcntl's, taken or
// let go) is refused with error: EACCES as a security module refuses it (a confining profile
// without the lock right), or as a share (SMB/CIFS) answers a lock another holds; with flock,
// every flock as well; with consultas, the questions about locks (F_GETLK, F_OFD_GETLK) too, as a
// security module that checks them refuses them. False when the system (or this processor) has
// no such filter.
inline bool CerrojosNegados(bool flock, int error = EACCES, bool consultas = false) {
    const __u32 negado = SECCOMP_RET_ERRNO | (static_cast<__u32>(error) & SECCOMP_RET_DATA);
    std::vector<__u32> ordenes = {F_SETLK, F_SETLKW, F_OFD_SETLK, F_OFD_SETLKW};
    if (consultas) ordenes.insert(ordenes.end(), {F_GETLK, F_OFD_GETLK});
    const auto n = static_cast<__u8>(ordenes.size());
    // fcntl: its command (the second argument) decides; any other call goes on to flock.
    std::vector<sock_filter> reglas = {
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fcntl, 0, static_cast<__u8>(n + 3)),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
    };
    for (__u8 i = 0; i < n; ++i)
        reglas.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ordenes[i], static_cast<__u8>(n - 1 - i),
                                  static_cast<__u8>(i + 1 == n ? 1 : 0)));
    reglas.insert(reglas.end(), {
                                    BPF_STMT(BPF_RET | BPF_K, negado),
                                    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                                    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_flock, 0, 1),
                                    BPF_STMT(BPF_RET | BPF_K, flock ? negado : SECCOMP_RET_ALLOW),
                                    BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
                                });
    return FiltrarLlamadas(reglas);
}

}  // namespace apoyo_proceso_hijo
