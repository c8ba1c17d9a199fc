#include "platform/ArchivoSeguro.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>

#ifdef Q_OS_UNIX
#include <QByteArray>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#endif

namespace {

std::atomic<std::int64_t> gSincronizaciones{0};
ReservaEspacioFn gReserva;

ReemplazoArchivo Fallo(ReemplazoArchivo r, MotivoEscritura* motivo, int error, const QString& texto) {
    if (motivo != nullptr) *motivo = {error, texto};
    return r;
}

#ifdef Q_OS_UNIX

ReemplazoArchivo FalloSistema(ReemplazoArchivo r, MotivoEscritura* motivo, int error) {
    return Fallo(r, motivo, error, qt_error_string(error));
}

// A chain of links longer than this is a loop (the system's own limit).
constexpr int MAX_ENLACES = 40;

bool Sincronizar(int fd) {
    ++gSincronizaciones;
    return ::fsync(fd) == 0;
}

// Writes all the bytes at posicion, across short writes and interrupted calls.
bool EscribirEn(int fd, QByteArrayView datos, qint64 posicion) {
    const char* p = datos.data();
    qsizetype n = datos.size();
    while (n > 0) {
        const auto trozo = static_cast<size_t>(std::min<qsizetype>(n, qsizetype{1} << 30));
        const ssize_t escritos = ::pwrite(fd, p, trozo, static_cast<off_t>(posicion));
        if (escritos < 0 && errno == EINTR) continue;
        if (escritos <= 0) {
            if (escritos == 0) errno = EIO;
            return false;
        }
        p += escritos;
        n -= escritos;
        posicion += escritos;
    }
    return true;
}

// The bytes of the pieces from desde on, each at its place in the file.
bool EscribirDesde(int fd, std::initializer_list<QByteArrayView> partes, qint64 desde) {
    qint64 inicio = 0;
    for (const QByteArrayView parte : partes) {
        const qint64 fin = inicio + parte.size();
        if (fin > desde && !EscribirEn(fd, parte.sliced(std::max<qint64>(desde - inicio, 0)), std::max(inicio, desde)))
            return false;
        inicio = fin;
    }
    return true;
}

qint64 Longitud(std::initializer_list<QByteArrayView> partes) {
    qint64 n = 0;
    for (const QByteArrayView parte : partes) n += parte.size();
    return n;
}

// The folder part of a path ("." for a bare name).
QByteArray CarpetaDe(const QByteArray& ruta) {
    const qsizetype barra = ruta.lastIndexOf('/');
    if (barra < 0) return QByteArrayLiteral(".");
    return barra == 0 ? QByteArrayLiteral("/") : ruta.left(barra);
}

// The path a chain of symbolic links at ruta leads to (ruta itself when it is no link), a
// relative link read from its own folder; the last path may not exist (a dangling link). False
// with errno when a link cannot be read or the chain is a loop.
bool SeguirEnlaces(QByteArray& ruta) {
    for (int saltos = 0;; ++saltos) {
        struct stat st {};
        if (::lstat(ruta.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (saltos == MAX_ENLACES) {
            errno = ELOOP;
            return false;
        }
        QByteArray destino(std::max<qsizetype>(static_cast<qsizetype>(st.st_size), 255) + 1, Qt::Uninitialized);
        ssize_t n = 0;
        // A link whose text grew since it was looked at fills the buffer: read it again, larger.
        while ((n = ::readlink(ruta.constData(), destino.data(), static_cast<size_t>(destino.size()))) >=
               destino.size())
            destino.resize(destino.size() * 2);
        if (n < 0) return false;
        destino.truncate(n);
        ruta = destino.startsWith('/') ? destino : CarpetaDe(ruta) + '/' + destino;
    }
}

// A new file beside the final one (same folder, so the rename cannot cross file systems). O_EXCL
// never reuses a file or follows a link already there. -1 with errno when it cannot be created.
int CrearTemporal(const QByteArray& destino, QByteArray& temporal) {
    for (int intento = 0; intento < 16; ++intento) {
        temporal = destino + ".tmp-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::open(temporal.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// So that the rename itself survives a power cut; the file is already in place, so a failure here
// is not one of the replacement.
void SincronizarCarpeta(const QByteArray& archivo) {
    const int fd = ::open(CarpetaDe(archivo).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    Sincronizar(fd);
    ::close(fd);
}

// The folder refused a new name in it, not the disk its bytes.
bool CarpetaSinPermiso(int error) { return error == EACCES || error == EPERM; }

// Takes the blocks of a file that grows from anterior to longitud bytes, before any of its bytes
// changes; 0 or the error number. posix_fallocate does it; where the file system has no such call
// (EOPNOTSUPP, or EINVAL from some; glibc then writes a zero into each new block itself, other C
// libraries do not), the part of the new content beyond the old length is written first, which
// takes the same blocks. The reservation is synced: a network file system may tell of a full disk
// only then.
int ReservarCrecimiento(int fd, qint64 anterior, qint64 longitud, std::initializer_list<QByteArrayView> partes) {
    if (longitud <= anterior) return 0;
    int r = gReserva ? gReserva(fd, longitud) : ::posix_fallocate(fd, 0, static_cast<off_t>(longitud));
    if (r == EOPNOTSUPP || r == EINVAL) r = EscribirDesde(fd, partes, anterior) ? 0 : errno;
    if (r == 0 && !Sincronizar(fd)) r = errno;
    return r;
}

// The user's file rewritten where it is, for a folder that takes no new file. A full disk, a
// quota or a size limit fail while the length is reserved: the file is cut back to its old length
// (what the reservation added goes) and keeps every byte it had.
ReemplazoArchivo ReescribirEnSitio(const QByteArray& nombre, std::initializer_list<QByteArrayView> partes,
                                   MotivoEscritura* motivo) {
    const int fd = ::open(nombre.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return FalloSistema(ReemplazoArchivo::NoEscrito, motivo, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // no longer the file looked at
        ::close(fd);
        return Fallo(ReemplazoArchivo::NoEsArchivo, motivo, 0, QStringLiteral("not a regular file"));
    }
    const qint64 anterior = st.st_size;
    const qint64 longitud = Longitud(partes);
    if (const int error = ReservarCrecimiento(fd, anterior, longitud, partes); error != 0) {
        ::ftruncate(fd, static_cast<off_t>(anterior));
        ::close(fd);
        return FalloSistema(ReemplazoArchivo::NoEscrito, motivo, error);
    }
    bool ok = EscribirDesde(fd, partes, 0) && ::ftruncate(fd, static_cast<off_t>(longitud)) == 0 && Sincronizar(fd);
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    return ok ? ReemplazoArchivo::Hecho : FalloSistema(ReemplazoArchivo::NoEscrito, motivo, error);
}

#endif

}  // namespace

ReemplazoArchivo ReemplazarArchivo(const QString& ruta, std::initializer_list<QByteArrayView> partes,
                                   ModoReemplazo modo, MotivoEscritura* motivo) {
    if (ruta.isEmpty()) return Fallo(ReemplazoArchivo::NoEscrito, motivo, 0, QStringLiteral("empty path"));
#ifdef Q_OS_UNIX
    const bool delUsuario = modo == ModoReemplazo::DelUsuario;
    const bool sincronizar = modo != ModoReemplazo::Cache;
    QByteArray nombre = QFile::encodeName(ruta);
    if (delUsuario && !SeguirEnlaces(nombre)) return FalloSistema(ReemplazoArchivo::NoEscrito, motivo, errno);
    struct stat st {};
    const bool existe = ::lstat(nombre.constData(), &st) == 0;
    const bool regular = existe && S_ISREG(st.st_mode);
    if (existe && S_ISDIR(st.st_mode)) return FalloSistema(ReemplazoArchivo::NoEsArchivo, motivo, EISDIR);
    // With the rights the file will be opened with (the effective ones).
    if (regular && ::faccessat(AT_FDCWD, nombre.constData(), W_OK, AT_EACCESS) != 0 && errno == EACCES)
        return FalloSistema(ReemplazoArchivo::Protegido, motivo, EACCES);

    QByteArray temporal;
    const int fd = CrearTemporal(nombre, temporal);
    if (fd < 0) {
        const int error = errno;
        if (delUsuario && regular && CarpetaSinPermiso(error)) return ReescribirEnSitio(nombre, partes, motivo);
        return FalloSistema(ReemplazoArchivo::NoEscrito, motivo, error);
    }
    bool ok = EscribirDesde(fd, partes, 0);
    // An existing file keeps who may read it (the new one is made with the usual permissions).
    if (ok && regular) ::fchmod(fd, st.st_mode & 07777);
    // On some file systems a full disk shows only here.
    ok = ok && (!sincronizar || Sincronizar(fd));
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    bool renombreNegado = false;
    if (ok && ::rename(temporal.constData(), nombre.constData()) != 0) {
        ok = false;
        error = errno;
        renombreNegado = CarpetaSinPermiso(error);  // a sticky folder, the file another user's
    }
    if (!ok) {
        ::unlink(temporal.constData());
        if (delUsuario && regular && renombreNegado) return ReescribirEnSitio(nombre, partes, motivo);
        return FalloSistema(ReemplazoArchivo::NoEscrito, motivo, error);
    }
    if (sincronizar) SincronizarCarpeta(nombre);
    return ReemplazoArchivo::Hecho;
#else
    // QSaveFile writes through a link and syncs every file: the modes differ only on Unix.
    (void)modo;
    const QFileInfo info(ruta);
    if (info.isDir()) return Fallo(ReemplazoArchivo::NoEsArchivo, motivo, 0, QStringLiteral("is a directory"));
    if (info.exists() && !info.isWritable())
        return Fallo(ReemplazoArchivo::Protegido, motivo, 0, QStringLiteral("the existing file is not writable"));
    QSaveFile f(ruta);
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly)) return Fallo(ReemplazoArchivo::NoEscrito, motivo, 0, f.errorString());
    bool ok = true;
    for (const QByteArrayView parte : partes) ok = ok && f.write(parte.data(), parte.size()) == parte.size();
    // commit() does not report a final flush that failed: flush first and look.
    ok = ok && f.flush() && f.error() == QFileDevice::NoError;
    if (!ok) {
        const QString texto = f.errorString();
        f.cancelWriting();
        return Fallo(ReemplazoArchivo::NoEscrito, motivo, 0, texto);
    }
    if (!f.commit()) return Fallo(ReemplazoArchivo::NoEscrito, motivo, 0, f.errorString());
    return ReemplazoArchivo::Hecho;
#endif
}

std::int64_t SincronizacionesHechas() { return gSincronizaciones; }

void EstablecerReservaEspacio(ReservaEspacioFn reserva) { gReserva = std::move(reserva); }

void ReiniciarArchivoSeguro() {
    gSincronizaciones = 0;
    gReserva = {};
}
