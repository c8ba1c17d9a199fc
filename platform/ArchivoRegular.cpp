/*
 * Opens a path only when it names a regular file, and reads a bounded prefix of one. On Unix, stat
 * screens the type, open runs without blocking, fstat checks the opened file again, and the
 * descriptor is then handed to QFile. Elsewhere QFileInfo screens the path and Qt opens it
 * read-only. LeerArchivoRegular opens through AbrirArchivoRegular and reads once.
 */
#include "platform/ArchivoRegular.h"

#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

AperturaArchivo NoLegible(QString* motivo, const QString& texto) {
    if (motivo != nullptr) *motivo = texto;
    return AperturaArchivo::NoLegible;
}

}  // namespace

AperturaArchivo AbrirArchivoRegular(QFile& archivo, const QString& ruta, QString* motivo, AccesoArchivo acceso) {
#ifdef Q_OS_UNIX
    if (ruta.isEmpty()) return AperturaArchivo::NoExiste;
    const QByteArray nombre = QFile::encodeName(ruta);
    struct stat st {};
    if (::stat(nombre.constData(), &st) != 0) {
        // A missing entry, or a path component that is no folder, means nothing is there; any
        // other failure is a reading problem.
        if (errno == ENOENT || errno == ENOTDIR) return AperturaArchivo::NoExiste;
        return NoLegible(motivo, qt_error_string(errno));
    }
    // A folder, pipe or device is never opened at all (opening some devices has effects).
    if (!S_ISREG(st.st_mode)) return AperturaArchivo::NoEsArchivo;
    // Without waiting: the path may have become a pipe since it was looked at.
    constexpr int SIN_ESPERA = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = -1;
    QIODevice::OpenMode modo = QIODevice::ReadOnly;
    if (acceso == AccesoArchivo::EscrituraSiSePuede) {
        fd = ::open(nombre.constData(), O_RDWR | SIN_ESPERA);
        // Without write rights this open fails and the read-only one below is tried; modo records
        // which one succeeded.
        if (fd >= 0) modo = QIODevice::ReadWrite;
    }
    if (fd < 0) fd = ::open(nombre.constData(), O_RDONLY | SIN_ESPERA);
    if (fd < 0) return errno == ENOENT ? AperturaArchivo::NoExiste : NoLegible(motivo, qt_error_string(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return AperturaArchivo::NoEsArchivo;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Blocking mode is restored for QFile's later reads; if the flags cannot be read, they stay as
    // opened.
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile owns fd once open succeeds, so fd is closed by hand only on
    // failure.
    if (!archivo.open(fd, modo, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return NoLegible(motivo, archivo.errorString());
    }
    return AperturaArchivo::Abierto;
#else
    const QFileInfo info(ruta);
    if (ruta.isEmpty() || !info.exists()) return AperturaArchivo::NoExiste;
    if (!info.isFile()) return AperturaArchivo::NoEsArchivo;
    (void)acceso;
    archivo.setFileName(ruta);
    return archivo.open(QIODevice::ReadOnly) ? AperturaArchivo::Abierto : NoLegible(motivo, archivo.errorString());
#endif
}

AperturaArchivo LeerArchivoRegular(const QString& ruta, qint64 maxBytes, QByteArray& datos) {
    QFile archivo;
    const AperturaArchivo r = AbrirArchivoRegular(archivo, ruta);
    if (r != AperturaArchivo::Abierto) return r;
    // The length asked for is allocated up front: never more than the file holds.
    const qint64 n = std::min(archivo.size(), std::max<qint64>(maxBytes, 0));
    QByteArray leidos = archivo.read(n);
    // On a read error, datos keeps its old content.
    if (archivo.error() != QFileDevice::NoError) return AperturaArchivo::NoLegible;
    datos = std::move(leidos);
    return AperturaArchivo::Abierto;
}
