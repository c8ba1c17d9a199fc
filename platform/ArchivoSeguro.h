// Replacing a file the program writes (settings, caches, pictures) so that it is never left half
// written.
//
// The new content goes to a temporary file in the same folder; every write and the close are
// checked, and only then is the temporary renamed over the old file. On any failure the
// temporary is removed, the old file (never opened on this path) stays as it was, and the caller
// is told; the user's file rewritten in place (below) keeps that promise only until its writing
// begins. QSaveFile is not used: Qt 6.4's commit() reports success although its own final flush
// failed (a full disk), and it writes through a symbolic link into the link's target.
//
// The temporary file:
// - is created readable and writable by its creator alone (0600), so that no other user reads any
//   copy while it is written; only once it is complete does it get the old file's owner and group
//   (where the system lets the saver give them: root always, a user a group of theirs) and then
//   the old file's mode, or for a new file the usual mode (0666 less the umask);
// - has no name where the file system allows it (O_TMPFILE): a save killed half-way (a crash, a
//   kill, a power cut) leaves nothing. The complete file is then given the final name directly
//   when there is no file yet, else a temporary name that is at once renamed over the file;
// - when it has a name, "<file>.tmp-<pid>-<host>-<random>", says whose it is (the host name
//   escaped one to one, NombreHostTemporal, so that two machines' names never meet). For a file
//   whose name leaves no room for that within the file system's limit on a name (255 bytes: a
//   name over about 196 to 228 bytes, as the host name is long or short), "~" and the first 40
//   hexadecimal digits of the SHA-256 of the file's name stand for the name; where neither form
//   fits (a short name at the end of a path at the system's limit), the user's file is rewritten
//   in place. Its writer holds an exclusive lock on it (flock) from its creation until it is
//   renamed or removed. One a killed save left is removed by the next save of the same file (of
//   an existing file, where unnamed files are had), under either name: one of this machine whose
//   process this one does not see (gone, or in another process namespace) and whose lock is
//   free, taken by the cleaner before the name goes. The cleaner opens it for writing (never
//   creating nor cutting it), since NFS, which stands in for flock with a lock on the file's
//   bytes, refuses an exclusive lock on a descriptor open only for reading. A lock refused with
//   ENOLCK, EINVAL (a file system without locks) or EACCES (a security module that refuses them,
//   or a share, SMB/CIFS, answering so a lock held elsewhere) is followed by the system's report
//   of the locks on the file: another's lock reported keeps the temporary, none reported leaves
//   it to the process alone; a lock that fails otherwise keeps the temporary. A temporary of a
//   process that still runs, of another machine sharing the folder, or whose writer holds its
//   lock, stays; so does one the cleaner cannot open for writing (another user's, private while
//   written); a link is never followed.
// A file-size limit (ulimit -f) below the file makes a write fail with EFBIG ("file too large")
// instead of ending the program: SIGXFSZ is ignored while it has its default action.
//
// What else happens depends on what the file is (ModoReemplazo):
// - a cache is not synced: its reader refuses a damaged file and makes it again, so a power cut
//   costs a download at most, and a burst of files costs no wait for the disk;
// - any other file is synced, and its folder after the rename, so that it survives a power cut;
// - only the user's own file (the settings) is written where it lives: a symbolic link at the path
//   is followed to its target, which is replaced (the link stays a link), the new file gets the
//   old one's access list and every extended attribute the saver can list, and a folder that
//   refuses a new file while the file itself is writable gets the file rewritten in place. The
//   system lists trusted.* attributes only to a privileged process (CAP_SYS_ADMIN): a saver
//   without that privilege does not see them, and a replacement it makes has none of them (root
//   keeps them; a rewrite in place keeps every attribute, being the same file).
// Elsewhere the final path itself is never opened: a symbolic link there (or a named pipe, a
// device...) is replaced by the new file, and whatever it pointed to is left untouched.
//
// Rewriting in place has a price, paid only where a replacement cannot be made (the read-only
// folder) or would change whose the file is or who may read it: the old content is overwritten
// as the new one goes in, so a save killed (or a disk failing) while its write goes on can leave
// the file part new text, part old. A file-size limit is weighed first, where the writes end (the
// longer of the old and the new length: a file already longer than the limit is refused a rewrite
// in place even to a text within the limit, since the rewrite writes over its old length, below),
// and the blocks the new length needs are reserved without changing the file's length, so that a
// save killed before its first write leaves the file as it was, and a full disk, a quota or a
// file-size limit fail before a byte changes. Where the file system cannot reserve blocks (sync
// clients built on FUSE, NFSv3), a file that grows is first lengthened with zero bytes, which
// takes the same blocks, and synced, and only then is the text written: killed in between, it
// holds the old text followed by zero bytes. A rewrite that shortens the file writes the new text
// and zero bytes up to the old length in one call, then cuts the file: killed in between, it holds
// the new text followed by zero bytes, never the old text's tail. Zero bytes are never text: the
// settings reader drops them wherever they stand (IniFile). That holds where an overwrite writes
// into the file's own blocks: on a copy-on-write file system (btrfs, ZFS) overwriting the old text
// takes new blocks the reservation does not cover, so a full disk can still stop the rewrite
// part-way; the reason is given, but the file may then be part new, part old. Two programs never
// rewrite the same file at once: each holds an advisory lock on it (flock) for the whole rewrite,
// and a reader waits for it (EsperarReescrituraEnSitio).
#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>

enum class ReemplazoArchivo {
    Hecho,
    NoEsArchivo,  // the path is a folder: never replaced
    Protegido,    // an existing regular file that is not writable: left as the user protected it
    NoEscrito,    // the temporary file could not be created, written, synced or renamed
    Cambiado,     // the user's file is no longer the one its save read (ArchivoLeido): nothing written
};

enum class ModoReemplazo {
    // Map tiles, horizon profiles: written and renamed, never synced; a link at the path is
    // replaced.
    Cache,
    // A file read back without a check of its content (the globe's texture cache, a picture, the
    // program's data): the file and its folder are synced; a link at the path is replaced.
    Duradero,
    // The user's own file (the settings), synced like Duradero but written where it lives. A link
    // is followed (links to links, relative links from their own folder; at most 40) and its
    // target replaced with the target's permissions, access list and the extended attributes the
    // saver can list (not trusted.* without privilege, above), the temporary file beside the
    // target; a dangling link gets its target created when the target's folder exists (the link
    // keeps pointing where the user put it), else nothing is written. The file is rewritten in
    // place, under its lock, when it is writable but the folder refuses the temporary file or the
    // rename (no permission), or the system refuses the new file the old one's owner or group (a
    // user saving another's file shared through its group: a replacement would silently become
    // the saver's, in place the file stays its owner's) or one of its extended attributes (a label
    // only a privileged process may set), or no temporary's name fits beside it. The blocks of its new length are reserved first, its length kept, so
    // that a full disk fails before a byte of it changes; then the content is written (with zero
    // bytes up to the old length when it is shorter), the file cut to its length and synced.
    // A cache or a program's file the system will not give its old owner becomes the saver's.
    DelUsuario,
};

// Why a replacement failed: the system's error number (errno; 0 when the cause is not one of the
// system's), its text, in English, and the file that could not be written: the path given, or for
// the user's file behind a link the link's target (a full disk is the target's).
struct MotivoEscritura {
    int error = 0;
    QString texto;
    QString archivo;
};

// The user's file as a save read it, for a save that writes back what it read, changed (the
// settings): the file behind the path's links (device, inode, length, change time), or no file.
// ReemplazarArchivo given it replaces only that file, or puts a new one where there was none,
// checking just before the new file takes the name (and before a rewrite in place changes a
// byte): a file that appeared there, another file put there or this one changed since the read
// is never replaced unread (Cambiado; the caller reads it again). While the save goes on, its
// reader holds the save's lock on the file (TomarCerrojoDeGuardado) on the descriptor given here,
// through which a rewrite in place writes, so that no lock of the save's waits on its own.
struct ArchivoLeido {
    bool existe = false;  // false: there was no file; none is replaced
    std::uint64_t dispositivo = 0;
    std::uint64_t inodo = 0;
    std::int64_t longitud = 0;
    std::int64_t cambioSegundos = 0;     // change time (ctime)
    std::int64_t cambioNanosegundos = 0;
    int descriptor = -1;  // the file open with the save's lock, or -1
    bool conCerrojo = false;  // the save's lock is held on descriptor (not where no locks can be had)
};

// The file open as fd as a save read it now (ArchivoLeido, descriptor fd); existe false when fd
// cannot be looked at.
ArchivoLeido DescribirArchivoLeido(int fd);

// Replaces the file ruta (its folder must exist) with the pieces of partes, one after the other.
// An existing regular file keeps its permissions. On failure, *motivo (when given) says why.
// leido (the user's file only): the file its save read, which alone may be replaced (above).
ReemplazoArchivo ReemplazarArchivo(const QString& ruta, std::initializer_list<QByteArrayView> partes,
                                   ModoReemplazo modo, MotivoEscritura* motivo = nullptr,
                                   const ArchivoLeido* leido = nullptr);

// A save of the user's file (the settings) holds this lock from before it reads the file until its
// replacement has the name (or the save ends otherwise), so that no other save of the program, in
// this process or another, reads the file in between and writes over what this one wrote: a second
// save waits, then reads the file the first one left. An exclusive lock (fcntl, of the open file)
// on one byte far beyond any settings file's end: on a local file system a reader never meets it,
// and waits only for a rewrite in place (EsperarReescrituraEnSitio), whose lock is another. Where
// flock stands in for a lock on all the file's bytes (NFS), a reader's wait meets it too, and waits
// for the save as for a rewrite in place; so does any flock of the save's own open file, which
// therefore takes none while it holds this one but its own rewrite in place's (whose lock covers
// this byte too, and is let go with the file). The wait is bounded as a reader's is: false, with
// errno EWOULDBLOCK, when another save held the lock all that while. EAGAIN means another save;
// any other refusal (EACCES, with which SMB/CIFS answers a lock held elsewhere and a security
// module refuses every lock; ENOLCK...) is followed by the system's report of the locks on that
// byte (F_OFD_GETLK): another's lock reported is another save, waited for as for EAGAIN. Where
// none is reported (a file system that keeps no locks, a descriptor open only for reading on NFS,
// a security module that refuses locks, or the question too) the save goes on without it at once,
// guarded only by the checks of the file it read (ArchivoLeido), which leave a moment between the
// last check and the rename.
// conCerrojo (when given): true when the lock is held, false when the save goes on without it.
bool TomarCerrojoDeGuardado(int fd, bool* conCerrojo = nullptr);
// Lets go of a reader's wait (EsperarReescrituraEnSitio) on fd, before a save takes its lock on
// the same open file (TomarCerrojoDeGuardado).
void TerminarEsperaReescritura(int fd);
// True when ruta (its links followed) still names the file open as fd.
bool RutaNombraArchivo(const QString& ruta, int fd);

// Disk syncs (of a file or of a folder) the replacements have asked for since start-up or the
// last ReiniciarArchivoSeguro: every sync the program makes goes through here, so that a test or
// a benchmark sees which writers wait for the disk.
std::int64_t SincronizacionesHechas();

// For a reader of a file that may be rewritten in place (the settings): waits until no save holds
// the open file fd, then holds a shared lock on it until fd is closed, so that no rewrite starts
// while it is read. The wait is bounded (5 seconds; a stuck or stopped writer must not hang the
// program's start): false, with errno EWOULDBLOCK, when a save held the file all that while.
// The lock is refused and asked about as the save's is (TomarCerrojoDeGuardado), and so is the
// rewrite in place's own: EAGAIN means another holds it; any other refusal (EACCES, with which a
// share answers a lock held elsewhere; ENOLCK, EINVAL, EBADF...) is followed by the system's report
// of the locks on the file (F_OFD_GETLK) that the lock asked for would meet, on every byte (a share
// stands in for another copy's flock with a lock on all its bytes; on a local file system another
// copy shows by the save's lock it holds through its save and its rewrite). Another's lock
// reported is waited for as for EAGAIN; none reported, the reader or the rewrite goes on at once.
bool EsperarReescrituraEnSitio(int fd);

// The reservation of the blocks of a file's new length before it is rewritten in place, without
// changing its length (fallocate with FALLOC_FL_KEEP_SIZE): 0 or an error number, EOPNOTSUPP
// where the file system (or the system) has no such call.
int ReservarEspacioEnSitio(int fd, std::int64_t longitud);

// Stands in for ReservarEspacioEnSitio in a test (a file system without it answers EOPNOTSUPP;
// a save killed once it is done); an empty function restores it. Answers 0 or an error number.
using ReservaEspacioFn = std::function<int(int fd, std::int64_t longitud)>;
void EstablecerReservaEspacio(ReservaEspacioFn reserva);

// Stands in for the advisory lock call (flock) in a test, for every lock the module takes: a
// network file system answers otherwise than a local one (NFS refuses an exclusive lock on a
// descriptor not open for writing with EBADF; one without locks answers ENOLCK); an empty function
// restores it. Answers 0 or an error number.
using CerrojoFn = std::function<int(int fd, int operacion)>;
void EstablecerCerrojo(CerrojoFn cerrojo);

// Stands in for the pause (10 ms) a wait for another's lock makes between two tries, in a test:
// the moment it knows another holds the lock and waits for it; an empty function restores it.
using PausaCerrojoFn = std::function<void()>;
void EstablecerPausaCerrojo(PausaCerrojoFn pausa);

// A machine's name as it goes into the name of a temporary file: a letter, digit or "." stands
// for itself, any other byte is "_" and its two upper-case hexadecimal digits ("node-1" is
// "node_2D1", "node_1" is "node_5F1"), so that two names never meet and the field holds no "-"
// nor "/"; "_" for no name. One longer than 32 bytes so written is "~" and the start of the
// hexadecimal SHA-256 of the name, which keeps the temporary's name within the file system's limit.
QByteArray NombreHostTemporal(QByteArrayView host);

// Stands in for the disk sync (fsync) in a test: a slow USB stick or share, during whose sync
// another program acts; an empty function restores it. Answers 0 or an error number.
using SincronizacionFn = std::function<int(int fd)>;
void EstablecerSincronizacion(SincronizacionFn sincronizar);

// The module as at start-up: the sync count at 0, ReservarEspacioEnSitio as the reservation,
// flock as the lock, its own pause between a lock's tries, fsync as the sync.
void ReiniciarArchivoSeguro();
