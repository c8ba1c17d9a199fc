// Named pipes in tests: whoever waits on one is seen waiting and freed, so that the test fails
// instead of hanging. Opening a pipe is the only place a reader or a writer waits on it (a read
// with no writer ends at once, a write without a reader fails at once): a thread of this process
// that opens one of the pipes without O_NONBLOCK waits there until the other end is opened. So
// the watch looks at what each thread of the process is doing (/proc/self/task/<tid>/syscall),
// never at how long the work takes: a slow machine does not make it intervene.
#pragma once

#include "apoyo_hilos.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace apoyo_tuberia {

// A named pipe at ruta, in place of the file a fixture may have put there.
inline bool CrearTuberia(const QString& ruta) {
    const QByteArray nombre = QFile::encodeName(ruta);
    ::unlink(nombre.constData());
    return ::mkfifo(nombre.constData(), 0600) == 0;
}

// A text at an address of this process, read without trusting the address (the thread that
// passed it may have left its call meanwhile): page by page, up to its end or PATH_MAX bytes.
inline std::optional<std::string> TextoEn(std::uintptr_t direccion) {
    std::string texto;
    const std::uintptr_t pagina = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    while (texto.size() < 4096) {
        char trozo[4096];
        const std::size_t n = std::min<std::size_t>(sizeof trozo, pagina - direccion % pagina);
        iovec local{trozo, n}, remoto{reinterpret_cast<void*>(direccion), n};
        if (::process_vm_readv(::getpid(), &local, 1, &remoto, 1, 0) != static_cast<ssize_t>(n)) return std::nullopt;
        for (std::size_t i = 0; i < n; ++i) {
            if (trozo[i] == '\0') return texto;
            texto.push_back(trozo[i]);
        }
        direccion += n;
    }
    return std::nullopt;
}

// How a thread opens a file: the folder the path is relative to, the path and the flags; nothing
// when its call is not an open.
struct Apertura {
    int carpeta = AT_FDCWD;
    std::string ruta;
    int flags = 0;
};
inline std::optional<Apertura> AperturaEn(const apoyo_hilos::Llamada& l) {
    std::uintptr_t ruta = 0;
    Apertura a;
    if (l.numero == SYS_openat) {
        a.carpeta = static_cast<int>(l.argumentos[0]);
        ruta = l.argumentos[1];
        a.flags = static_cast<int>(l.argumentos[2]);
#ifdef SYS_open
    } else if (l.numero == SYS_open) {
        ruta = l.argumentos[0];
        a.flags = static_cast<int>(l.argumentos[1]);
#endif
#ifdef SYS_openat2
    } else if (l.numero == SYS_openat2) {
        // Its third argument points at struct open_how, whose first field is the flags.
        a.carpeta = static_cast<int>(l.argumentos[0]);
        ruta = l.argumentos[1];
        std::uint64_t flags = 0;
        iovec local{&flags, sizeof flags}, remoto{reinterpret_cast<void*>(l.argumentos[2]), sizeof flags};
        if (::process_vm_readv(::getpid(), &local, 1, &remoto, 1, 0) != sizeof flags) return std::nullopt;
        a.flags = static_cast<int>(flags);
#endif
    } else {
        return std::nullopt;
    }
    std::optional<std::string> texto = TextoEn(ruta);
    if (!texto) return std::nullopt;
    a.ruta = std::move(*texto);
    return a;
}

// From another thread, until the watch ends: each thread of this process that waits to open one
// of the pipes (for reading or for writing, without O_NONBLOCK) is freed by opening the other end
// (a reader then reads its end at once; a writer's end stays open for it until the watch ends).
// Intervino() tells whether that was needed. Should something else of the pipes ever hold a
// thread, a generous safety net frees them all the same, and says so.
class Vigilante {
public:
    explicit Vigilante(QStringList tuberias, std::chrono::seconds red = std::chrono::seconds(120))
        : tuberias_(std::move(tuberias)), hilo_([this, red] { Vigilar(red); }) {}
    ~Vigilante() {
        {
            std::lock_guard<std::mutex> l(m_);
            parar_ = true;
        }
        cv_.notify_all();
        hilo_.join();
        for (const int fd : lectores_)
            if (fd >= 0) ::close(fd);
    }
    bool Intervino() const { return intervino_; }

private:
    struct Identidad {
        dev_t dispositivo;
        ino_t inodo;
        QByteArray ruta;
    };

    void Vigilar(std::chrono::seconds red) {
        const pid_t propio = apoyo_hilos::HiloActual();
        std::vector<Identidad> tuberias;
        for (const QString& t : tuberias_) {
            struct stat st {};
            const QByteArray ruta = QFile::encodeName(t);
            if (::stat(ruta.constData(), &st) == 0) tuberias.push_back({st.st_dev, st.st_ino, ruta});
        }
        lectores_.assign(tuberias.size(), -1);
        const auto limite = std::chrono::steady_clock::now() + red;
        std::unique_lock<std::mutex> l(m_);
        // Each pass looks at every thread; between passes the watch sleeps a moment.
        while (!cv_.wait_for(l, std::chrono::milliseconds(2), [this] { return parar_; })) {
            const bool rescate = std::chrono::steady_clock::now() >= limite;
            for (const pid_t hilo : apoyo_hilos::Hilos()) {
                if (hilo == propio) continue;
                const std::optional<apoyo_hilos::Llamada> llamada = apoyo_hilos::LlamadaEnCurso(hilo);
                const std::optional<Apertura> apertura = llamada ? AperturaEn(*llamada) : std::nullopt;
                if (!apertura) continue;
                const int acceso = apertura->flags & O_ACCMODE;
                if ((apertura->flags & (O_NONBLOCK | O_PATH)) != 0 || acceso == O_RDWR) continue;  // no wait there
                struct stat st {};
                if (::fstatat(apertura->carpeta, apertura->ruta.c_str(), &st, 0) != 0) continue;
                for (std::size_t i = 0; i < tuberias.size(); ++i) {
                    if (st.st_dev != tuberias[i].dispositivo || st.st_ino != tuberias[i].inodo) continue;
                    intervino_ = true;
                    Liberar(tuberias[i].ruta, i, acceso == O_RDONLY);
                }
            }
            if (rescate) {
                intervino_ = true;
                for (std::size_t i = 0; i < tuberias.size(); ++i) {
                    Liberar(tuberias[i].ruta, i, true);
                    Liberar(tuberias[i].ruta, i, false);
                }
            }
            // What a freed writer writes is read away, so that a full pipe never holds it either.
            char resto[4096];
            for (const int fd : lectores_)
                while (fd >= 0 && ::read(fd, resto, sizeof resto) > 0) {
                }
        }
    }
    // Opens the other end of the pipe i that a reader (lector) or a writer waits to open.
    void Liberar(const QByteArray& ruta, std::size_t i, bool lector) {
        if (lector) {
            const int fd = ::open(ruta.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        } else if (lectores_[i] < 0) {
            lectores_[i] = ::open(ruta.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        }
    }

    const QStringList tuberias_;
    std::mutex m_;
    std::condition_variable cv_;
    bool parar_ = false;
    std::atomic<bool> intervino_{false};
    std::vector<int> lectores_;  // per pipe, the read end opened for a writer (or -1), closed at the end
    std::thread hilo_;
};

// Runs accion here; true when no thread waited on the pipes meanwhile (see Vigilante).
template <typename F>
bool TerminaSinEsperar(const QStringList& tuberias, F&& accion) {
    Vigilante v(tuberias);
    accion();
    return !v.Intervino();
}

}  // namespace apoyo_tuberia
