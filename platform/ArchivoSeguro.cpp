#include "platform/ArchivoSeguro.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>

#ifdef Q_OS_UNIX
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

ReemplazoArchivo Fallo(ReemplazoArchivo r, QString* motivo, const QString& texto) {
    if (motivo != nullptr) *motivo = texto;
    return r;
}

#ifdef Q_OS_UNIX

// Writes all n bytes, across short writes and interrupted calls.
bool EscribirTodo(int fd, const char* datos, qsizetype n) {
    while (n > 0) {
        const ssize_t escritos = ::write(fd, datos, static_cast<size_t>(std::min<qsizetype>(n, qsizetype{1} << 30)));
        if (escritos < 0 && errno == EINTR) continue;
        if (escritos <= 0) {
            if (escritos == 0) errno = EIO;
            return false;
        }
        datos += escritos;
        n -= escritos;
    }
    return true;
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
void SincronizarCarpeta(const QString& ruta) {
    const int fd = ::open(QFile::encodeName(QFileInfo(ruta).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ++gSincronizaciones;
    ::fsync(fd);
    ::close(fd);
}

#endif

}  // namespace

ReemplazoArchivo ReemplazarArchivo(const QString& ruta, std::initializer_list<QByteArrayView> partes,
                                   QString* motivo) {
    if (ruta.isEmpty()) return Fallo(ReemplazoArchivo::NoEscrito, motivo, QStringLiteral("empty path"));
#ifdef Q_OS_UNIX
    const QByteArray nombre = QFile::encodeName(ruta);
    struct stat st {};
    const bool existe = ::lstat(nombre.constData(), &st) == 0;
    const bool regular = existe && S_ISREG(st.st_mode);
    if (existe && S_ISDIR(st.st_mode)) return Fallo(ReemplazoArchivo::NoEsArchivo, motivo, qt_error_string(EISDIR));
    if (regular && ::access(nombre.constData(), W_OK) != 0 && errno == EACCES)
        return Fallo(ReemplazoArchivo::Protegido, motivo, qt_error_string(EACCES));

    QByteArray temporal;
    const int fd = CrearTemporal(nombre, temporal);
    if (fd < 0) return Fallo(ReemplazoArchivo::NoEscrito, motivo, qt_error_string(errno));
    bool ok = true;
    for (const QByteArrayView parte : partes) {
        ok = EscribirTodo(fd, parte.data(), parte.size());
        if (!ok) break;
    }
    // An existing file keeps who may read it (the new one is made with the usual permissions).
    if (ok && regular) ::fchmod(fd, st.st_mode & 07777);
    // On some file systems a full disk shows only here.
    ok = ok && (++gSincronizaciones, ::fsync(fd) == 0);
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporal.constData(), nombre.constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporal.constData());
        return Fallo(ReemplazoArchivo::NoEscrito, motivo, qt_error_string(error));
    }
    SincronizarCarpeta(ruta);
    return ReemplazoArchivo::Hecho;
#else
    const QFileInfo info(ruta);
    if (info.isDir()) return Fallo(ReemplazoArchivo::NoEsArchivo, motivo, QStringLiteral("is a directory"));
    if (info.exists() && !info.isWritable())
        return Fallo(ReemplazoArchivo::Protegido, motivo, QStringLiteral("the existing file is not writable"));
    QSaveFile f(ruta);
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly)) return Fallo(ReemplazoArchivo::NoEscrito, motivo, f.errorString());
    bool ok = true;
    for (const QByteArrayView parte : partes) ok = ok && f.write(parte.data(), parte.size()) == parte.size();
    // commit() does not report a final flush that failed: flush first and look.
    ok = ok && f.flush() && f.error() == QFileDevice::NoError;
    if (!ok) {
        const QString texto = f.errorString();
        f.cancelWriting();
        return Fallo(ReemplazoArchivo::NoEscrito, motivo, texto);
    }
    if (!f.commit()) return Fallo(ReemplazoArchivo::NoEscrito, motivo, f.errorString());
    return ReemplazoArchivo::Hecho;
#endif
}

std::int64_t SincronizacionesHechas() { return gSincronizaciones; }

void ReiniciarCuentaSincronizaciones() { gSincronizaciones = 0; }
