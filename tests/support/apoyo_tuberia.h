// Named pipes in tests: whoever waits on one for ever is freed after a while, so that the test
// fails instead of hanging.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace apoyo_tuberia {

// A named pipe at ruta, in place of the file a fixture may have put there.
inline bool CrearTuberia(const QString& ruta) {
    const QByteArray nombre = QFile::encodeName(ruta);
    ::unlink(nombre.constData());
    return ::mkfifo(nombre.constData(), 0600) == 0;
}

// From another thread: once espera has passed, a writer opens and closes each pipe again and
// again until the watch ends (a reader waiting on one then reads its end). Intervino() tells
// whether that was needed.
class Vigilante {
public:
    explicit Vigilante(QStringList tuberias, std::chrono::milliseconds espera = std::chrono::seconds(10))
        : tuberias_(std::move(tuberias)), hilo_([this, espera] { Vigilar(espera); }) {}
    ~Vigilante() {
        {
            std::lock_guard<std::mutex> l(m_);
            parar_ = true;
        }
        cv_.notify_all();
        hilo_.join();
    }
    bool Intervino() const { return intervino_; }

private:
    void Vigilar(std::chrono::milliseconds espera) {
        std::unique_lock<std::mutex> l(m_);
        if (cv_.wait_for(l, espera, [this] { return parar_; })) return;
        intervino_ = true;
        do {
            for (const QString& t : tuberias_) {
                const int fd = ::open(QFile::encodeName(t).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
        } while (!cv_.wait_for(l, std::chrono::milliseconds(20), [this] { return parar_; }));
    }

    const QStringList tuberias_;
    std::mutex m_;
    std::condition_variable cv_;
    bool parar_ = false;
    std::atomic<bool> intervino_{false};
    std::thread hilo_;
};

// Runs accion here; true when it ended without waiting on the pipes (see Vigilante).
template <typename F>
bool TerminaSinEsperar(const QStringList& tuberias, F&& accion, std::chrono::milliseconds espera = std::chrono::seconds(5)) {
    Vigilante v(tuberias, espera);
    accion();
    return !v.Intervino();
}

}  // namespace apoyo_tuberia
