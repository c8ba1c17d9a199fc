#include "platform/ArchivoSeguro.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <QByteArray>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <limits>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <vector>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif
#else
#include <QSaveFile>
#endif

namespace {

// Longest host field of a temporary's name, so that the name stays within the file system's 255
// bytes.
constexpr qsizetype MAX_LARGO_HOST = 32;

// The byte of the user's file a save locks (TomarCerrojoDeGuardado): far beyond the end of any
// settings file (4 MiB at most), within the 31-bit offsets every network lock manager takes, so
// that no read or write of the file ever meets it, even where byte locks are enforced (SMB).
constexpr qint64 BYTE_CERROJO_GUARDADO = 0x7FFFFFFE;

std::atomic<std::int64_t> gSincronizaciones{0};
ReservaEspacioFn gReserva;
CerrojoFn gCerrojo;
PausaCerrojoFn gPausaCerrojo;
SincronizacionFn gSincronizacion;

ReemplazoArchivo Fallo(ReemplazoArchivo r, MotivoEscritura* motivo, int error, const QString& texto) {
    if (motivo != nullptr) {
        motivo->error = error;
        motivo->texto = texto;
    }
    return r;
}

#ifdef Q_OS_UNIX

ReemplazoArchivo FalloSistema(ReemplazoArchivo r, MotivoEscritura* motivo, int error) {
    return Fallo(r, motivo, error, qt_error_string(error));
}

ReemplazoArchivo ArchivoCambiado(MotivoEscritura* motivo) {
    return Fallo(ReemplazoArchivo::Cambiado, motivo, 0, QStringLiteral("the file changed since it was read"));
}

// A chain of links longer than this is a loop (the system's own limit).
constexpr int MAX_ENLACES = 40;

bool Sincronizar(int fd) {
    ++gSincronizaciones;
    if (!gSincronizacion) return ::fsync(fd) == 0;
    const int error = gSincronizacion(fd);
    if (error == 0) return true;
    errno = error;
    return false;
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

// The pieces one after the other from the start of the file.
bool EscribirPartes(int fd, std::initializer_list<QByteArrayView> partes) {
    qint64 inicio = 0;
    for (const QByteArrayView parte : partes) {
        if (!EscribirEn(fd, parte, inicio)) return false;
        inicio += parte.size();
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

// The folder refused a new name in it, not the disk its bytes.
bool CarpetaSinPermiso(int error) { return error == EACCES || error == EPERM; }

// The temporary files of a file are named "<file>.tmp-<pid>-<host>-<random>": whose they are, so
// that a later save can tell one a killed save left behind from one another save is writing.
constexpr char MARCA_TEMPORAL[] = ".tmp-";
// A file whose name leaves no room for that suffix (up to 59 bytes) within the file system's limit
// on a name (255 bytes: a name over about 196 bytes, 228 with a short host name) has its
// temporaries named with "~" and the first 40 hexadecimal digits of the SHA-256 of its name in
// place of the name: one short name per file, which the file's cleaner knows as its own.
constexpr qsizetype LARGO_RESUMEN_NOMBRE = 40;
QByteArray NombreCortoTemporal(QByteArrayView nombre) {
    return '~' + QCryptographicHash::hash(nombre, QCryptographicHash::Sha256).toHex().left(LARGO_RESUMEN_NOMBRE);
}
// What the names of destino's temporaries begin with (with its folder): "<file>.tmp-", or corto
// the short form.
QByteArray PrefijoTemporal(const QByteArray& destino, bool corto) {
    if (!corto) return destino + MARCA_TEMPORAL;
    const qsizetype barra = destino.lastIndexOf('/');
    return destino.left(barra + 1) + NombreCortoTemporal(destino.sliced(barra + 1)) + MARCA_TEMPORAL;
}
// The host name as it is read now (not kept: a process may be moved to another name).
QByteArray HostTemporal() {
    char nombre[256] = {};
    if (::gethostname(nombre, sizeof nombre - 1) != 0) nombre[0] = '\0';
    return NombreHostTemporal(QByteArrayView(nombre, static_cast<qsizetype>(std::strlen(nombre))));
}

// The names (in their folders) of the temporaries this process is writing now, from any thread:
// with its own process id in them, only this list tells them from ones an earlier process with
// the same id left.
std::mutex gMutexTemporales;
std::set<QByteArray> gTemporalesEnCurso;

QByteArray NombreEnCarpeta(const QByteArray& ruta) { return ruta.sliced(ruta.lastIndexOf('/') + 1); }

// True when the temporary nombre, whose name ends in sufijo ("<pid>-<host>-<random>"), may belong
// to a save that is gone: a process of this machine that this one does not see (gone, or in
// another process namespace: its lock tells, QuitarSiNadieLoTiene), or this process when none of
// its saves is writing it. A name of another form, another machine's, or a process that still
// exists (whoever it is now) is kept.
bool TemporalAbandonado(QByteArrayView nombre, QByteArrayView sufijo) {
    const QList<QByteArray> campos = sufijo.toByteArray().split('-');
    if (campos.size() != 3 || campos[1] != HostTemporal()) return false;
    bool numero = false;
    const qint64 pid = campos[0].toLongLong(&numero);
    if (!numero || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    if (pid == ::getpid()) {
        const std::lock_guard<std::mutex> cerrojo(gMutexTemporales);
        return !gTemporalesEnCurso.contains(nombre.toByteArray());
    }
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool MismoArchivo(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

ArchivoLeido DescripcionDe(const struct stat& st, int fd) {
    ArchivoLeido a;
    a.existe = true;
    a.dispositivo = st.st_dev;
    a.inodo = st.st_ino;
    a.longitud = st.st_size;
    a.cambioSegundos = st.st_ctim.tv_sec;
    a.cambioNanosegundos = st.st_ctim.tv_nsec;
    a.descriptor = fd;
    return a;
}

// True when st is the file a save read, as it was then: the same file, its length and change
// time unchanged (a write, a cut, new rights or attributes change the change time).
bool ComoSeLeyo(const struct stat& st, const ArchivoLeido& leido) {
    const ArchivoLeido ahora = DescripcionDe(st, -1);
    return leido.existe && ahora.dispositivo == leido.dispositivo && ahora.inodo == leido.inodo &&
           ahora.longitud == leido.longitud && ahora.cambioSegundos == leido.cambioSegundos &&
           ahora.cambioNanosegundos == leido.cambioNanosegundos;
}

// True when what the name holds now (a link is not followed: nombre is the file behind the
// user's links) is what the save read: that file as it was, or still nothing.
bool NombreComoSeLeyo(const QByteArray& nombre, const ArchivoLeido& leido) {
    struct stat st {};
    if (::lstat(nombre.constData(), &st) != 0) return !leido.existe && (errno == ENOENT || errno == ENOTDIR);
    return ComoSeLeyo(st, leido);
}

// Renames temporal to nombre unless something took that name (EEXIST): the new file of a save
// that read no file never replaces one that appeared since. Where the file system cannot rename
// so (EINVAL, ENOSYS, ENOTSUP), the name is looked at just before an ordinary rename.
bool RenombrarSinReemplazar(const QByteArray& temporal, const QByteArray& nombre) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, temporal.constData(), AT_FDCWD, nombre.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
    struct stat st {};
    if (::lstat(nombre.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(temporal.constData(), nombre.constData()) == 0;
}

// True when nombre (in the folder dfd, or a path with AT_FDCWD; a link is not followed) is still
// the open file fd: nobody removed or replaced it since it was opened.
bool NombreEsArchivo(int dfd, const char* nombre, int fd) {
    struct stat abierto {}, ahora {};
    return ::fstat(fd, &abierto) == 0 && ::fstatat(dfd, nombre, &ahora, AT_SYMLINK_NOFOLLOW) == 0 &&
           MismoArchivo(abierto, ahora);
}

// The advisory lock call (flock), or what a test put in its place (EstablecerCerrojo): 0, or -1
// with errno.
int Flock(int fd, int operacion) {
    if (!gCerrojo) return ::flock(fd, operacion);
    const int error = gCerrojo(fd, operacion);
    if (error == 0) return 0;
    errno = error;
    return -1;
}

// A lock refused otherwise than with EAGAIN: no locks to be had here, unless the system reports
// another's lock (OtroTieneCerrojo): a file system that keeps none (ENOLCK, or EINVAL from some),
// a security module that lets this program take none (EACCES: a confining profile without the
// lock right refuses every lock, flock's and fcntl's alike), or a share that answers a lock held
// elsewhere with EACCES (SMB/CIFS, as fcntl allows).
bool SinCerrojos(int error) { return error == ENOLCK || error == EINVAL || error == EACCES; }

// True when the system reports a lock of another open file (another process's, or another open
// file of this one) on the bytes of fd from inicio, largo bytes (0: to the end), that a lock of
// kind tipo (F_WRLCK, F_RDLCK) there would meet: after a refusal that does not say "held
// elsewhere" (EACCES, ENOLCK), this tells a lock another holds from no locks at all. False when
// none is reported, or the system does not answer (a security module may refuse the question too:
// nothing then says another holds it). errno is kept.
bool OtroTieneCerrojo(int fd, off_t inicio, off_t largo, short tipo = F_WRLCK) {
    const int error = errno;
    struct flock consulta {};
    consulta.l_type = tipo;
    consulta.l_whence = SEEK_SET;
    consulta.l_start = inicio;
    consulta.l_len = largo;
#ifdef F_OFD_GETLK
    const bool respondida = ::fcntl(fd, F_OFD_GETLK, &consulta) == 0;
#else
    const bool respondida = ::fcntl(fd, F_GETLK, &consulta) == 0;
#endif
    errno = error;
    return respondida && consulta.l_type != F_UNLCK;
}

// The one rule for an advisory lock (flock) of kind tipo the call refused (errno, not EINTR): true
// when another holds one it meets, errno then EWOULDBLOCK; false when there are no locks to be had
// here and the caller goes on without it. EAGAIN (EWOULDBLOCK) says another holds it. Any other
// refusal (EACCES, as a share answers a lock held elsewhere; ENOLCK, EINVAL, EBADF...) is another's
// lock only when the system reports one that a lock of that kind would meet on the bytes such a
// lock covers, asked about through fd up to hasta (0: to the end). What another copy of the
// program holds shows there: on a share, where flock stands in for a lock on all the file's bytes
// (NFS, SMB/CIFS), its flock, shared or exclusive as it was taken; on a local file system, where a
// flock is no lock of the question's kind, the save's byte it holds for its whole save
// (BYTE_CERROJO_GUARDADO), its rewrite in place included. A lock of this process's own save on that
// byte is left out with hasta (a share's server may report a lock of the same open file as held).
bool CerrojoAjeno(int fd, int tipo, off_t hasta) {
    const short encuentra = (tipo & LOCK_SH) ? F_RDLCK : F_WRLCK;
    if (errno != EWOULDBLOCK && !OtroTieneCerrojo(fd, 0, hasta, encuentra)) return false;
    errno = EWOULDBLOCK;
    return true;
}

// True when the open file's exclusive lock was free and is now held, or the file system keeps no
// locks (SinCerrojos, and no lock of another reported on the file: nothing to tell, the caller
// goes by what else it knows). False while another holds it (EWOULDBLOCK, also when a refusal
// such as a share's EACCES comes with another's lock reported), and on any other failure, with
// errno: a lock that could not be asked for is not known to be free (NFS, which stands in for
// flock with a lock on the file's bytes, refuses an exclusive one with EBADF on a descriptor not
// open for writing). The cleaner of leftovers (QuitarSiNadieLoTiene) takes its locks so.
bool TomarCerrojoLibre(int fd) {
    for (;;) {
        if (Flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (!SinCerrojos(errno)) return false;
        if (!OtroTieneCerrojo(fd, 0, 0)) return true;
        errno = EWOULDBLOCK;
        return false;
    }
}

// A new temporary's own exclusive lock, taken without waiting (CrearTemporal, and an unnamed one's
// before it is named): true when held, or there are no locks here (CerrojoAjeno: the file is then
// written without it); false with errno EWOULDBLOCK when another holds it (a cleaner took the
// named one from under it).
bool TomarCerrojoDeTemporal(int fd) {
    for (;;) {
        if (Flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        return !CerrojoAjeno(fd, LOCK_EX, 0);
    }
}

// Removes the regular file nombre of the folder dfd unless a save still holds its lock: a writer
// holds it from the temporary's creation until its rename, whatever process namespace, container
// or machine sharing the host name it runs in. The lock is taken before the name is removed, and
// the name must still be the file locked. The file is opened for writing (never created, never
// cut), as an exclusive lock on NFS needs; one this process cannot open so (another user's,
// private while written, or one it may only read) cannot be told from a live one and stays, as
// does one whose lock cannot be asked for or is reported held by another (TomarCerrojoLibre);
// only a refusal that says no locks here, with no other's lock reported, leaves the answer to the
// process (TemporalAbandonado). A link is never followed.
void QuitarSiNadieLoTiene(int dfd, const char* nombre) {
    struct stat st {};
    if (::fstatat(dfd, nombre, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return;
    const int fd = ::openat(dfd, nombre, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat abierto {};
    if (::fstat(fd, &abierto) == 0 && MismoArchivo(abierto, st) && TomarCerrojoLibre(fd) &&
        NombreEsArchivo(dfd, nombre, fd))
        ::unlinkat(dfd, nombre, 0);
    ::close(fd);  // the lock goes with it
}

// Removes the temporaries of destino that killed saves left in its folder, under either name
// (PrefijoTemporal). Only regular files are removed, by their name in the folder: a link is never
// followed (unlink removes the link itself), and what cannot be removed (another user's, in a
// shared folder) stays.
void QuitarTemporalesAbandonados(const QByteArray& destino) {
    const QByteArray carpeta = CarpetaDe(destino);
    const QByteArray prefijos[] = {NombreEnCarpeta(PrefijoTemporal(destino, false)),
                                   NombreEnCarpeta(PrefijoTemporal(destino, true))};
    const int dfd = ::open(carpeta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    DIR* dir = ::fdopendir(dfd);
    if (dir == nullptr) {
        ::close(dfd);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        const QByteArrayView nombre(e->d_name);
        for (const QByteArray& prefijo : prefijos) {
            if (nombre.startsWith(prefijo) && TemporalAbandonado(nombre, nombre.sliced(prefijo.size())))
                QuitarSiNadieLoTiene(dfd, e->d_name);
        }
    }
    ::closedir(dir);
}

// The temporary is renamed, removed or never made: no save of this process writes it any more.
void TerminarTemporal(const QByteArray& temporal) {
    const std::lock_guard<std::mutex> cerrojo(gMutexTemporales);
    gTemporalesEnCurso.erase(NombreEnCarpeta(temporal));
}

// Gives a new file a temporary name beside destino (same folder, so the rename cannot cross file
// systems): crear(nombre) makes that name (true) or fails with errno. A name already taken
// (EEXIST) is never reused or followed; another is tried. A name the file system finds too long
// (ENAMETOOLONG) is made again in the short form (PrefijoTemporal). The name is in
// gTemporalesEnCurso until TerminarTemporal. False with errno when none could be made
// (ENAMETOOLONG when neither form fits).
template <typename Crear>
bool NombrarTemporal(const QByteArray& destino, QByteArray& temporal, Crear&& crear) {
    const QByteArray propio = QByteArray::number(::getpid()) + '-' + HostTemporal() + '-';
    bool corto = false;
    for (int intento = 0; intento < 16; ++intento) {
        temporal = PrefijoTemporal(destino, corto) + propio +
                   QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        {
            const std::lock_guard<std::mutex> cerrojo(gMutexTemporales);
            gTemporalesEnCurso.insert(NombreEnCarpeta(temporal));
        }
        if (crear(temporal)) return true;
        const int error = errno;
        TerminarTemporal(temporal);
        temporal.clear();
        errno = error;
        if (error == ENAMETOOLONG && !corto) {
            corto = true;
            continue;
        }
        if (error != EEXIST) return false;
    }
    return false;
}

// A new named file beside the final one, which only its creator can open (0600) until it is
// complete, its lock held (QuitarSiNadieLoTiene). A cleaner may have found the name in the moment
// before the lock was taken: a name that is no longer this file is left, and another made. -1
// with errno when it cannot be created.
int CrearTemporal(const QByteArray& destino, QByteArray& temporal) {
    int fd = -1;
    NombrarTemporal(destino, temporal, [&fd](const QByteArray& nombre) {
        fd = ::open(nombre.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        if (TomarCerrojoDeTemporal(fd) && NombreEsArchivo(AT_FDCWD, nombre.constData(), fd)) return true;
        ::close(fd);
        fd = -1;
        errno = EEXIST;  // taken from under it: another name
        return false;
    });
    return fd;
}

// A new file without a name in the folder (O_TMPFILE), 0600: a save killed before it is named
// leaves nothing at all. Named by NombrarSinNombre, through the process's own view of its open
// files. -1 where the file system (or the system) has no such files, or the folder refuses it.
int CrearSinNombre(const QByteArray& carpeta) {
#ifdef O_TMPFILE
    static const bool vistaDeArchivos = ::access("/proc/self/fd", X_OK) == 0;
    if (vistaDeArchivos) return ::open(carpeta.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#endif
    (void)carpeta;
    errno = EOPNOTSUPP;
    return -1;
}

// Gives the file made by CrearSinNombre the name nombre; false with errno (EEXIST when taken: an
// existing name is never replaced here).
bool NombrarSinNombre(int fd, const QByteArray& nombre) {
    const QByteArray abierto = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, abierto.constData(), AT_FDCWD, nombre.constData(), AT_SYMLINK_FOLLOW) == 0;
}

// Removes a temporary that was not renamed. One already given to another user may be refused
// in a shared (sticky) folder: it is taken back first (only a saver with the right to give it
// away could have done so, and may take it back); lchown never follows a link.
void QuitarTemporal(const QByteArray& temporal) {
    if (::unlink(temporal.constData()) == 0 || !CarpetaSinPermiso(errno)) return;
    if (::lchown(temporal.constData(), ::geteuid(), static_cast<gid_t>(-1)) == 0) ::unlink(temporal.constData());
}

// The mode a new file gets (0666 less the process's umask, which the program never changes). The
// umask is read once, from the system's process status, which leaves it as it is; where that is
// missing, by setting it and putting it back.
mode_t ModoArchivoNuevo() {
    static const mode_t mascara = [] {
        QFile estado(QStringLiteral("/proc/self/status"));
        if (estado.open(QIODevice::ReadOnly)) {
            for (const QByteArray& linea : estado.readAll().split('\n')) {
                if (!linea.startsWith("Umask:")) continue;
                bool ok = false;
                const int m = linea.mid(6).trimmed().toInt(&ok, 8);
                if (ok) return static_cast<mode_t>(m);
            }
        }
        const mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return 0666 & ~mascara;
}

// Gives the complete temporary file the old file's owner and group (where they differ from the
// saver's) and then its mode (a change of owner clears the set-id bits): a file saved by root
// stays its user's, a shared file keeps its group. False with errno when the system refuses the
// owner or the group (a user who is neither root nor in that group).
bool DarDuenoYModo(int fd, const struct stat* anterior) {
    if (anterior == nullptr) return ::fchmod(fd, ModoArchivoNuevo()) == 0;
    struct stat actual {};
    if (::fstat(fd, &actual) != 0) return false;
    if (actual.st_uid != anterior->st_uid || actual.st_gid != anterior->st_gid) {
        const uid_t dueno = actual.st_uid == anterior->st_uid ? static_cast<uid_t>(-1) : anterior->st_uid;
        const gid_t grupo = actual.st_gid == anterior->st_gid ? static_cast<gid_t>(-1) : anterior->st_gid;
        if (::fchown(fd, dueno, grupo) != 0) return false;
    }
    return ::fchmod(fd, anterior->st_mode & 07777) == 0;
}

#ifdef Q_OS_LINUX
// The access list of a file, kept by the system as one of its extended attributes.
constexpr char ATRIBUTO_LISTA_ACCESO[] = "system.posix_acl_access";

// Fills datos with what leer(buffer, size) gives, asking again, larger, while it grows in between
// (ERANGE); leer(nullptr, 0) tells the size. False with errno.
template <typename Leer>
bool LeerVariable(Leer&& leer, QByteArray& datos) {
    for (;;) {
        const ssize_t tamano = leer(nullptr, 0);
        if (tamano < 0) return false;
        datos.resize(static_cast<qsizetype>(tamano));
        if (tamano == 0) return true;
        const ssize_t n = leer(datos.data(), static_cast<size_t>(tamano));
        if (n >= 0) {
            datos.truncate(static_cast<qsizetype>(n));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// Gives the complete temporary fd the extended attributes the file at anterior has (its access
// list among them; a link is not followed): each one the temporary lacks or holds otherwise. An
// access list the temporary has and the old file had not (the folder's default list) goes, so
// that the new file gives access to whom the old one gave. False with errno when one cannot be
// read or given (a label only a privileged process may set, a file system that takes no such
// attribute).
bool CopiarAtributos(const QByteArray& anterior, int fd) {
    QByteArray nombres;
    const auto listar = [&anterior](char* b, size_t n) { return ::llistxattr(anterior.constData(), b, n); };
    if (!LeerVariable(listar, nombres)) return errno == ENOTSUP;  // a file system without them
    bool conLista = false;
    for (const QByteArray& nombre : nombres.split('\0')) {
        if (nombre.isEmpty()) continue;
        conLista = conLista || nombre == ATRIBUTO_LISTA_ACCESO;
        QByteArray valor, actual;
        const auto delAnterior = [&](char* b, size_t n) { return ::lgetxattr(anterior.constData(), nombre.constData(), b, n); };
        const auto delNuevo = [&](char* b, size_t n) { return ::fgetxattr(fd, nombre.constData(), b, n); };
        if (!LeerVariable(delAnterior, valor)) {
            if (errno == ENODATA) continue;  // removed since it was listed
            return false;
        }
        if (LeerVariable(delNuevo, actual) && actual == valor) continue;
        if (::fsetxattr(fd, nombre.constData(), valor.constData(), static_cast<size_t>(valor.size()), 0) != 0)
            return false;
    }
    return conLista || ::fremovexattr(fd, ATRIBUTO_LISTA_ACCESO) == 0 || errno == ENODATA || errno == ENOTSUP;
}
#else
// Elsewhere the system's calls for them take other arguments: nothing is copied.
bool CopiarAtributos(const QByteArray&, int) { return true; }
#endif

// Holds an advisory lock of kind tipo (LOCK_SH, LOCK_EX) on the open file, waiting for the one
// who holds a conflicting lock at most ESPERA_MAXIMA_CERROJO; false with errno EWOULDBLOCK when it
// was held all that while. flock locks belong to the open file (not to the process, as fcntl's
// do), so a close of the same file elsewhere in the program does not drop them; they go when fd
// is closed. A refusal is another's lock or none by the one rule (CerrojoAjeno, the bytes asked
// about up to hasta): where there are none, the file is used without them, as before.
constexpr auto ESPERA_MAXIMA_CERROJO = std::chrono::seconds(5);  // many times a 4 MB save on a slow disk
constexpr auto PAUSA_CERROJO = std::chrono::milliseconds(10);
// Asks for a lock with intentar() (true when held; else errno) again and again while ajeno() says
// another holds it (errno EWOULDBLOCK then), at most ESPERA_MAXIMA_CERROJO. A refusal for which
// ajeno() is false means the lock cannot be had here: true, and the caller goes on without it.
template <typename Intentar, typename Ajeno>
bool EsperarCerrojo(Intentar&& intentar, Ajeno&& ajeno) {
    const auto limite = std::chrono::steady_clock::now() + ESPERA_MAXIMA_CERROJO;
    for (;;) {
        if (intentar()) return true;
        if (errno == EINTR) continue;
        if (!ajeno()) return true;
        if (std::chrono::steady_clock::now() >= limite) {
            errno = EWOULDBLOCK;
            return false;
        }
        if (gPausaCerrojo)
            gPausaCerrojo();
        else
            std::this_thread::sleep_for(PAUSA_CERROJO);
    }
}
bool Cerrojo(int fd, int tipo, off_t hasta = 0) {
    return EsperarCerrojo([fd, tipo] { return Flock(fd, tipo | LOCK_NB) == 0; },
                          [fd, tipo, hasta] { return CerrojoAjeno(fd, tipo, hasta); });
}

// Takes (F_WRLCK) or lets go of (F_UNLCK) the save's lock on the open file fd, without waiting
// (TomarCerrojoDeGuardado); false with errno. A lock of the open file (not of the process, as
// F_SETLK's): another open file of this process, another thread's save, waits for it too; it goes
// when fd is closed. Not flock, whose exclusive lock readers wait for while a rewrite in place goes
// on. Where the system has no such locks, nothing is held.
bool CerrojoDeGuardado(int fd, short tipo) {
#ifdef F_OFD_SETLK
    struct flock byte {};
    byte.l_type = tipo;
    byte.l_whence = SEEK_SET;
    byte.l_start = BYTE_CERROJO_GUARDADO;
    byte.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &byte) == 0;
#else
    (void)fd;
    (void)tipo;
    return true;
#endif
}

// A file-size limit (ulimit -f, RLIMIT_FSIZE) below a file ends the process with SIGXFSZ at the
// write that crosses it, unless that signal is ignored: ignored, the write fails with EFBIG, the
// save reports it ("file too large") and the program goes on. Every file the program writes is
// written here, so the signal is set aside here, before each save's first write, and only while
// it has its default action (a handler someone installed stays). Checked at every save, not once:
// whoever restores the default in between (a test's full-disk stand-in does) is covered too; it
// costs one system call.
void IgnorarLimiteDeTamano() {
    struct sigaction actual {};
    if (::sigaction(SIGXFSZ, nullptr, &actual) != 0 || actual.sa_handler != SIG_DFL) return;
    struct sigaction ignorar {};
    ignorar.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignorar, nullptr);
}

// So that the rename itself survives a power cut; the file is already in place, so a failure here
// is not one of the replacement.
void SincronizarCarpeta(const QByteArray& archivo) {
    const int fd = ::open(CarpetaDe(archivo).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    Sincronizar(fd);
    ::close(fd);
}

// True when a file-size limit (ulimit -f, RLIMIT_FSIZE) stands below fin: a write that ends past
// it fails part-way (EFBIG), wherever it begins, inside the file's old length too.
bool MasAllaDelLimiteDeTamano(qint64 fin) {
    rlimit limite{};
    return ::getrlimit(RLIMIT_FSIZE, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY &&
           static_cast<rlim_t>(fin) > limite.rlim_cur;
}

// Zero bytes from desde to hasta, with a write of its own (not the text's).
bool EscribirCeros(int fd, qint64 desde, qint64 hasta) {
    static const QByteArray ceros(64 * 1024, '\0');
    for (qint64 p = desde; p < hasta; p += ceros.size())
        if (!EscribirEn(fd, QByteArrayView(ceros).first(std::min<qint64>(hasta - p, ceros.size())), p)) return false;
    return true;
}

// Takes the blocks of a file that grows from anterior to longitud bytes, before any byte of its
// text changes; 0 or the error number. The reservation (ReservarEspacioEnSitio) leaves the file's
// length as it was, so that a save killed before its first write leaves the file as it was. It
// does not meet a file-size limit: that is weighed before it (ReescribirEnSitio). Where the file
// system has no such call (EOPNOTSUPP, or EINVAL from some) the file is lengthened with zero bytes,
// which takes the same blocks: killed before its text is written, it holds the old text followed
// by zero bytes, which the settings reader drops (never the new text's tail after the old head).
// The reservation is synced: a network file system may tell of a full disk only then.
int ReservarCrecimiento(int fd, qint64 anterior, qint64 longitud) {
    if (longitud <= anterior) return 0;
    int r = gReserva ? gReserva(fd, longitud) : ReservarEspacioEnSitio(fd, longitud);
    if (r == EOPNOTSUPP || r == EINVAL) r = EscribirCeros(fd, anterior, longitud) ? 0 : errno;
    if (r == 0 && !Sincronizar(fd)) r = errno;
    return r;
}

// Writes the pieces from the start of the file followed by relleno zero bytes, in one system call
// (a few where the pieces and the filler take more than the system's IOV_MAX runs): a rewrite in
// place that shrinks the file overwrites the whole old length at once, so that until the file is
// cut it holds the new text and zero bytes after it, which the settings reader drops (IniFile),
// never the tail of the old text, which it would keep as unknown lines.
bool EscribirConRelleno(int fd, std::initializer_list<QByteArrayView> partes, qint64 relleno) {
    static const QByteArray ceros(64 * 1024, '\0');
    std::vector<iovec> trozos;
    for (const QByteArrayView parte : partes)
        if (!parte.isEmpty()) trozos.push_back({const_cast<char*>(parte.data()), static_cast<size_t>(parte.size())});
    for (qint64 falta = relleno; falta > 0; falta -= ceros.size())
        trozos.push_back(
            {const_cast<char*>(ceros.constData()), static_cast<size_t>(std::min<qint64>(falta, ceros.size()))});
    off_t posicion = 0;
    size_t primero = 0;
    while (primero < trozos.size()) {
        const auto cuantos = static_cast<int>(std::min<size_t>(trozos.size() - primero, IOV_MAX));
        const ssize_t escritos = ::pwritev(fd, trozos.data() + primero, cuantos, posicion);
        if (escritos < 0 && errno == EINTR) continue;
        if (escritos <= 0) {
            if (escritos == 0) errno = EIO;
            return false;
        }
        posicion += escritos;
        // A short write: on from the first byte not written.
        for (auto n = static_cast<size_t>(escritos); n > 0;) {
            iovec& t = trozos[primero];
            const size_t tomados = std::min(n, t.iov_len);
            t.iov_base = static_cast<char*>(t.iov_base) + tomados;
            t.iov_len -= tomados;
            n -= tomados;
            if (t.iov_len == 0) ++primero;
        }
    }
    return true;
}

// The user's file rewritten where it is, for a folder that takes no new file (or a new file that
// could not be given the old one's owner). One writer at a time: an exclusive lock is held from
// before the reservation until the file is synced, and readers (EsperarReescrituraEnSitio) wait
// for it. A file-size limit is weighed first, at the end of the longer of the old and the new
// length (where the writes end: a shrinking rewrite writes over the old length), and a full disk
// or a quota fail while the length is reserved: either way before a byte of the file changes; a
// reservation that failed is cut back (the file keeps its old length and every byte it had). A
// shrinking rewrite writes the new text and zero bytes to the old length in one call, then cuts
// the file (EscribirConRelleno): killed at any moment until the file is cut, it holds the old text
// or the new one followed by zero bytes the reader drops.
ReemplazoArchivo ReescribirEnSitio(const QByteArray& nombre, std::initializer_list<QByteArrayView> partes,
                                   MotivoEscritura* motivo, const ArchivoLeido* leido) {
    int fd = ::open(nombre.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return FalloSistema(ReemplazoArchivo::NoEscrito, motivo, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // no longer the file looked at
        ::close(fd);
        return Fallo(ReemplazoArchivo::NoEsArchivo, motivo, 0, QStringLiteral("not a regular file"));
    }
    // The file its save read and holds the save's lock on is written through that open file: on
    // NFS, whose locks stand in for every kind of lock of another open file, the rewrite's lock
    // would wait on the save's own.
    if (leido != nullptr && leido->descriptor >= 0 && ComoSeLeyo(st, *leido) &&
        (::fcntl(leido->descriptor, F_GETFL) & O_ACCMODE) != O_RDONLY) {
        if (const int propio = ::fcntl(leido->descriptor, F_DUPFD_CLOEXEC, 0); propio >= 0) {
            ::close(fd);
            fd = propio;
        }
    }
    // A refusal other than EAGAIN is another's lock only when one is reported (CerrojoAjeno); the
    // byte of the save's lock is left out of the question while this rewrite's own save holds it.
    const off_t hasta = leido != nullptr && leido->conCerrojo ? BYTE_CERROJO_GUARDADO : 0;
    if (!Cerrojo(fd, LOCK_EX, hasta) || ::fstat(fd, &st) != 0) {  // its length once the other writer is done
        const int error = errno;
        ::close(fd);
        return FalloSistema(ReemplazoArchivo::NoEscrito, motivo, error);
    }
    if (leido != nullptr && !ComoSeLeyo(st, *leido)) {  // changed since its save read it
        ::close(fd);
        return ArchivoCambiado(motivo);
    }
    const qint64 anterior = st.st_size;
    const qint64 longitud = Longitud(partes);
    if (MasAllaDelLimiteDeTamano(std::max(anterior, longitud))) {
        ::close(fd);
        return FalloSistema(ReemplazoArchivo::NoEscrito, motivo, EFBIG);
    }
    if (const int error = ReservarCrecimiento(fd, anterior, longitud); error != 0) {
        ::ftruncate(fd, static_cast<off_t>(anterior));
        ::close(fd);
        return FalloSistema(ReemplazoArchivo::NoEscrito, motivo, error);
    }
    bool ok = EscribirConRelleno(fd, partes, std::max<qint64>(anterior - longitud, 0)) &&
              ::ftruncate(fd, static_cast<off_t>(longitud)) == 0 && Sincronizar(fd);
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    return ok ? ReemplazoArchivo::Hecho : FalloSistema(ReemplazoArchivo::NoEscrito, motivo, error);
}

// ReemplazarArchivo once the final name is known (the user's file: behind its links).
// leido: the file the save read (the user's file), the only one it may replace.
ReemplazoArchivo Reemplazar(const QByteArray& nombre, std::initializer_list<QByteArrayView> partes,
                            ModoReemplazo modo, MotivoEscritura* motivo, const ArchivoLeido* leido) {
    const bool delUsuario = modo == ModoReemplazo::DelUsuario;
    const bool sincronizar = modo != ModoReemplazo::Cache;
    if (leido != nullptr && !NombreComoSeLeyo(nombre, *leido)) return ArchivoCambiado(motivo);
    struct stat st {};
    const bool existe = ::lstat(nombre.constData(), &st) == 0;
    const bool regular = existe && S_ISREG(st.st_mode);
    if (existe && S_ISDIR(st.st_mode)) return FalloSistema(ReemplazoArchivo::NoEsArchivo, motivo, EISDIR);
    // With the rights the file will be opened with (the effective ones).
    if (regular && ::faccessat(AT_FDCWD, nombre.constData(), W_OK, AT_EACCESS) != 0 && errno == EACCES)
        return FalloSistema(ReemplazoArchivo::Protegido, motivo, EACCES);

    // Where the file system has unnamed files, a save killed before the end leaves nothing; a
    // named temporary can then only have been left in the moment between naming one and renaming
    // it over an existing file, so the folder is looked through only when there is a file to
    // replace (a burst of new tiles costs no folder reads).
    QByteArray temporal;  // the temporary's name, once it has one
    int fd = CrearSinNombre(CarpetaDe(nombre));
    const bool sinNombre = fd >= 0;
    if (!sinNombre || existe) QuitarTemporalesAbandonados(nombre);
    if (!sinNombre) fd = CrearTemporal(nombre, temporal);
    if (fd < 0) {
        const int error = errno;
        if (delUsuario && regular && (CarpetaSinPermiso(error) || error == ENAMETOOLONG))
            return ReescribirEnSitio(nombre, partes, motivo, leido);
        return FalloSistema(ReemplazoArchivo::NoEscrito, motivo, error);
    }
    bool ok = EscribirPartes(fd, partes);
    // The user's file keeps whom its access list lets in and its other extended attributes; where
    // the new file cannot be given them, the file is rewritten in place, which keeps them.
    bool atributosNegados = false;
    if (ok && delUsuario && regular && !CopiarAtributos(nombre, fd)) {
        atributosNegados = true;
        ok = false;
    }
    // Only the complete file is given away. A cache the system will not give its old owner
    // becomes the saver's (the program makes it again whoever owns it); the user's file is then
    // rewritten in place, which keeps its owner, group and mode.
    bool duenoNegado = false;
    if (ok && !DarDuenoYModo(fd, regular ? &st : nullptr)) {
        const int error = errno;
        duenoNegado = delUsuario && CarpetaSinPermiso(error);
        ok = !delUsuario && CarpetaSinPermiso(error) && (!regular || ::fchmod(fd, st.st_mode & 07777) == 0);
        if (!ok) errno = error;
    }
    // On some file systems a full disk shows only here.
    ok = ok && (!sincronizar || Sincronizar(fd));
    // The complete unnamed file takes the final name when there is no file there yet, else a
    // temporary one that is renamed over the file.
    // Its lock is held before it has a name anyone could see (QuitarSiNadieLoTiene).
    bool enSuSitio = false;
    bool nombreNegado = false;  // no temporary name fits (a short name at the end of a path near its limit)
    bool cambiado = false;      // the name no longer holds what the save read: nothing is replaced
    if (ok && sinNombre) {
        enSuSitio = !existe && NombrarSinNombre(fd, nombre);
        // A file that took the name since the save read none was never read: it is not replaced.
        cambiado = !existe && !enSuSitio && leido != nullptr && errno == EEXIST;
        const auto nombrar = [fd](const QByteArray& n) { return TomarCerrojoDeTemporal(fd) && NombrarSinNombre(fd, n); };
        ok = !cambiado && (enSuSitio || NombrarTemporal(nombre, temporal, nombrar));
        nombreNegado = !ok && !cambiado && errno == ENAMETOOLONG;
    }
    int error = errno;
    // A temporary's lock goes with its last descriptor: a copy keeps it through the close (whose
    // errors are the writes') until the temporary is renamed or removed.
    const int cerrojo = temporal.isEmpty() ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    bool renombreNegado = false;
    // Just before the new file takes the name, the save's file is looked at once more: another
    // program may have put a file there or changed this one while the new one was written and
    // synced (a slow disk, a share).
    if (ok && !enSuSitio && leido != nullptr && !NombreComoSeLeyo(nombre, *leido)) {
        ok = false;
        cambiado = true;
    }
    if (ok && !enSuSitio) {
        const bool sinArchivoLeido = leido != nullptr && !leido->existe;
        if (sinArchivoLeido ? !RenombrarSinReemplazar(temporal, nombre)
                            : ::rename(temporal.constData(), nombre.constData()) != 0) {
            ok = false;
            error = errno;
            cambiado = sinArchivoLeido && error == EEXIST;
            renombreNegado = CarpetaSinPermiso(error);  // a sticky folder, the file another user's
        }
    }
    if (!temporal.isEmpty()) {
        if (!ok) QuitarTemporal(temporal);
        TerminarTemporal(temporal);
    }
    if (cerrojo >= 0) ::close(cerrojo);
    if (!ok) {
        if (cambiado) return ArchivoCambiado(motivo);
        if (delUsuario && regular && (renombreNegado || duenoNegado || atributosNegados || nombreNegado))
            return ReescribirEnSitio(nombre, partes, motivo, leido);
        return FalloSistema(ReemplazoArchivo::NoEscrito, motivo, error);
    }
    // The new file has the name: the next save may read it while this one syncs the folder.
    if (leido != nullptr && leido->descriptor >= 0) CerrojoDeGuardado(leido->descriptor, F_UNLCK);
    if (sincronizar) SincronizarCarpeta(nombre);
    return ReemplazoArchivo::Hecho;
}

// The file a failure is about, as the user would look for it: the folder without its links.
QString ArchivoDelMotivo(const QByteArray& nombre) {
    char* carpeta = ::realpath(CarpetaDe(nombre).constData(), nullptr);
    if (carpeta == nullptr) return QFile::decodeName(nombre);
    QByteArray ruta(carpeta);
    std::free(carpeta);
    if (!ruta.endsWith('/')) ruta += '/';
    return QFile::decodeName(ruta + NombreEnCarpeta(nombre));
}

#endif

}  // namespace

ReemplazoArchivo ReemplazarArchivo(const QString& ruta, std::initializer_list<QByteArrayView> partes,
                                   ModoReemplazo modo, MotivoEscritura* motivo, const ArchivoLeido* leido) {
    if (motivo != nullptr) motivo->archivo = ruta;
    if (ruta.isEmpty()) return Fallo(ReemplazoArchivo::NoEscrito, motivo, 0, QStringLiteral("empty path"));
#ifdef Q_OS_UNIX
    IgnorarLimiteDeTamano();
    QByteArray nombre = QFile::encodeName(ruta);
    if (modo == ModoReemplazo::DelUsuario && !SeguirEnlaces(nombre))
        return FalloSistema(ReemplazoArchivo::NoEscrito, motivo, errno);
    const ReemplazoArchivo r = Reemplazar(nombre, partes, modo, motivo, leido);
    if (r != ReemplazoArchivo::Hecho && motivo != nullptr && nombre != QFile::encodeName(ruta))
        motivo->archivo = ArchivoDelMotivo(nombre);
    return r;
#else
    // QSaveFile writes through a link and syncs every file: the modes differ only on Unix.
    (void)modo;
    (void)leido;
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

QByteArray NombreHostTemporal(QByteArrayView host) {
    QByteArray campo;
    for (const char c : host) {
        const bool propio = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
        if (propio) {
            campo += c;
        } else {
            campo += '_';
            campo += QByteArray::number(static_cast<unsigned char>(c), 16).toUpper().rightJustified(2, '0');
        }
    }
    if (campo.isEmpty()) return QByteArrayLiteral("_");
    if (campo.size() <= MAX_LARGO_HOST) return campo;
    return '~' + QCryptographicHash::hash(host, QCryptographicHash::Sha256).toHex().left(MAX_LARGO_HOST - 1);
}

int ReservarEspacioEnSitio(int fd, std::int64_t longitud) {
#ifdef Q_OS_LINUX
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(longitud)) == 0) return 0;
    return errno == ENOSYS ? EOPNOTSUPP : errno;
#else
    (void)fd;
    (void)longitud;
    return EOPNOTSUPP;
#endif
}

std::int64_t SincronizacionesHechas() { return gSincronizaciones; }

bool EsperarReescrituraEnSitio(int fd) {
#ifdef Q_OS_UNIX
    return Cerrojo(fd, LOCK_SH);
#else
    (void)fd;
    return true;
#endif
}

void EstablecerReservaEspacio(ReservaEspacioFn reserva) { gReserva = std::move(reserva); }

void EstablecerCerrojo(CerrojoFn cerrojo) { gCerrojo = std::move(cerrojo); }

void EstablecerPausaCerrojo(PausaCerrojoFn pausa) { gPausaCerrojo = std::move(pausa); }

void EstablecerSincronizacion(SincronizacionFn sincronizar) { gSincronizacion = std::move(sincronizar); }

ArchivoLeido DescribirArchivoLeido(int fd) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::fstat(fd, &st) == 0) return DescripcionDe(st, fd);
#endif
    (void)fd;
    return {};
}

bool TomarCerrojoDeGuardado(int fd, bool* conCerrojo) {
#ifdef Q_OS_UNIX
    // EAGAIN says another save holds it. Any other refusal (EACCES: a share that answers a lock
    // held elsewhere so, or a security module's refusal; ENOLCK) is another save's lock only when
    // the system reports one on that byte; else there are no locks here.
    bool tomado = false;  // by the last try
    const bool ok = EsperarCerrojo(
        [fd, &tomado] { return tomado = CerrojoDeGuardado(fd, F_WRLCK); },
        [fd] {
            if (errno != EWOULDBLOCK && !OtroTieneCerrojo(fd, BYTE_CERROJO_GUARDADO, 1)) return false;
            errno = EWOULDBLOCK;
            return true;
        });
    if (conCerrojo != nullptr) *conCerrojo = ok && tomado;
    return ok;
#else
    (void)fd;
    if (conCerrojo != nullptr) *conCerrojo = false;
    return true;
#endif
}

void TerminarEsperaReescritura(int fd) {
#ifdef Q_OS_UNIX
    Flock(fd, LOCK_UN);
#else
    (void)fd;
#endif
}

bool RutaNombraArchivo(const QString& ruta, int fd) {
#ifdef Q_OS_UNIX
    struct stat abierto {}, ahora {};
    return ::fstat(fd, &abierto) == 0 && ::stat(QFile::encodeName(ruta).constData(), &ahora) == 0 &&
           MismoArchivo(abierto, ahora);
#else
    (void)ruta;
    (void)fd;
    return true;
#endif
}

void ReiniciarArchivoSeguro() {
    gSincronizaciones = 0;
    gReserva = {};
    gCerrojo = {};
    gPausaCerrojo = {};
    gSincronizacion = {};
}
