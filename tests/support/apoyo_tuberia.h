// Named pipes in tests: a read that would wait on one for ever is freed after a while, so that
// the test fails instead of hanging.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace apoyo_tuberia {

inline bool CrearTuberia(const QString& ruta) { return ::mkfifo(QFile::encodeName(ruta).constData(), 0600) == 0; }

// Runs accion on another thread; true when it ended within the wait. Otherwise a writer opens
// and closes each pipe of tuberias until accion ends (a reader waiting on one then reads its
// end), and the result is false.
template <typename F>
bool TerminaSinEsperar(const QStringList& tuberias, F&& accion, std::chrono::milliseconds espera = std::chrono::seconds(5)) {
    auto tarea = std::async(std::launch::async, std::forward<F>(accion));
    const bool terminado = tarea.wait_for(espera) == std::future_status::ready;
    while (tarea.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        for (const QString& t : tuberias) {
            const int fd = ::open(QFile::encodeName(t).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
    }
    tarea.get();
    return terminado;
}

}  // namespace apoyo_tuberia
