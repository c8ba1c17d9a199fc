// A full disk and a huge file in tests, without root and without using the disk.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace apoyo_disco {

// For its lifetime no regular file of this process can grow beyond `bytes` (the soft
// RLIMIT_FSIZE), and a write past it fails with EFBIG instead of ending the process (SIGXFSZ
// ignored): what a full disk does to a writer. Both come back as they were at the end. The limit
// holds for the whole process, whose own output may go to a file: run only the code under test
// inside, and assert after.
class DiscoLleno {
public:
    explicit DiscoLleno(rlim_t bytes) {
        struct sigaction ignorar {};
        ignorar.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignorar, &senalPrevia_);
        activo_ = ::getrlimit(RLIMIT_FSIZE, &previo_) == 0;
        if (!activo_) return;
        rlimit limite = previo_;
        limite.rlim_cur = std::min(bytes, previo_.rlim_max);
        activo_ = ::setrlimit(RLIMIT_FSIZE, &limite) == 0;
    }
    ~DiscoLleno() {
        if (activo_) ::setrlimit(RLIMIT_FSIZE, &previo_);
        ::sigaction(SIGXFSZ, &senalPrevia_, nullptr);
    }
    DiscoLleno(const DiscoLleno&) = delete;
    DiscoLleno& operator=(const DiscoLleno&) = delete;

    bool Activo() const { return activo_; }

private:
    rlimit previo_{};
    struct sigaction senalPrevia_ {};
    bool activo_ = false;
};

// accion() run with files limited to `bytes` (see DiscoLleno); its result.
template <typename F>
auto ConDiscoLleno(rlim_t bytes, F&& accion) {
    DiscoLleno lleno(bytes);
    return accion();
}

// A file of `tamano` bytes that holds no data (a hole), so that it costs no disk: what a reader
// sees is a file of that length full of zeros.
inline bool CrearArchivoDisperso(const QString& ruta, qint64 tamano) {
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = ::ftruncate(fd, tamano) == 0;
    return ::close(fd) == 0 && ok;
}

// The length of the file and the bytes it really holds on disk (-1, -1 when it cannot be seen).
struct Ocupacion {
    qint64 longitud = -1;
    qint64 enDisco = -1;
    bool operator==(const Ocupacion&) const = default;
};
inline Ocupacion OcupacionDe(const QString& ruta) {
    struct stat st {};
    if (::stat(QFile::encodeName(ruta).constData(), &st) != 0) return {};
    return {static_cast<qint64>(st.st_size), static_cast<qint64>(st.st_blocks) * 512};
}

}  // namespace apoyo_disco
