// A full disk and a huge file in tests, without root and without using the disk; a really full
// file system and a folder that refuses its owner, for the tests that need the real thing.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// A file system of its own of `bytes` bytes (a tmpfs mounted on a temporary folder), to be filled
// up: its writes fail with ENOSPC, as on the user's full disk, where DiscoLleno gives EFBIG.
// Mounting needs the right to (root); Disponible() is false without it, and the test skips.
class DiscoPequeno {
public:
    explicit DiscoPequeno(qint64 bytes) {
        if (!dir_.isValid()) return;
        const QByteArray opciones = "size=" + QByteArray::number(bytes) + ",mode=0700";
        montado_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                           opciones.constData()) == 0;
    }
    ~DiscoPequeno() {
        if (montado_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    DiscoPequeno(const DiscoPequeno&) = delete;
    DiscoPequeno& operator=(const DiscoPequeno&) = delete;

    bool Disponible() const { return montado_; }
    QString Ruta() const { return dir_.path(); }

    // Takes every free block with one file ("relleno"): from then on a write that needs a new
    // block fails with ENOSPC. False when it could not.
    bool Llenar() const {
        const int fd = ::open(QFile::encodeName(dir_.path() + QStringLiteral("/relleno")).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const QByteArray bloque(4096, 'r');
        ssize_t n = 0;
        do {
            n = ::write(fd, bloque.constData(), static_cast<size_t>(bloque.size()));
        } while (n > 0 || (n < 0 && errno == EINTR));
        const int error = errno;
        ::close(fd);
        return error == ENOSPC;
    }

private:
    QTemporaryDir dir_;
    bool montado_ = false;
};

// For its lifetime the calling thread uses files as an ordinary user does: its capabilities to
// override file permissions (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER) are off, so that a
// read-only folder or file refuses root too. They come back at the end (they stay permitted).
// Without them (not root) nothing changes.
class ComoUsuarioComun {
public:
    ComoUsuarioComun() {
        if (::syscall(SYS_capget, &cabecera_, previas_) != 0) return;
        __user_cap_data_struct nuevas[2];
        std::memcpy(nuevas, previas_, sizeof nuevas);
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            nuevas[cap / 32].effective &= ~(1u << (cap % 32));
        activo_ = ::syscall(SYS_capset, &cabecera_, nuevas) == 0;
    }
    ~ComoUsuarioComun() {
        if (activo_) ::syscall(SYS_capset, &cabecera_, previas_);
    }
    ComoUsuarioComun(const ComoUsuarioComun&) = delete;
    ComoUsuarioComun& operator=(const ComoUsuarioComun&) = delete;

private:
    __user_cap_header_struct cabecera_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct previas_[2]{};
    bool activo_ = false;
};

// A folder made read-only (0555) for its lifetime, with its own permissions again at the end (so
// that it can be removed).
class CarpetaSoloLectura {
public:
    explicit CarpetaSoloLectura(const QString& carpeta) : carpeta_(QFile::encodeName(carpeta)) {
        struct stat st {};
        activo_ = ::stat(carpeta_.constData(), &st) == 0 && ::chmod(carpeta_.constData(), 0555) == 0;
        modo_ = st.st_mode & 07777;
    }
    ~CarpetaSoloLectura() {
        if (activo_) ::chmod(carpeta_.constData(), modo_);
    }
    CarpetaSoloLectura(const CarpetaSoloLectura&) = delete;
    CarpetaSoloLectura& operator=(const CarpetaSoloLectura&) = delete;

    bool Activo() const { return activo_; }

private:
    QByteArray carpeta_;
    mode_t modo_ = 0700;
    bool activo_ = false;
};

}  // namespace apoyo_disco
