// Replacing a file the program writes (settings, caches, pictures) so that it is never left half
// written.
//
// The new content goes to a temporary file in the same folder; every write and the close are
// checked, and only then is the temporary renamed over the old file. On any failure the
// temporary is removed, the old file stays as it was, and the caller is told. QSaveFile is not
// used: Qt 6.4's commit() reports success although its own final flush failed (a full disk), and it
// writes through a symbolic link into the link's target.
//
// What else happens depends on what the file is (ModoReemplazo):
// - a cache is not synced: its reader refuses a damaged file and makes it again, so a power cut
//   costs a download at most, and a burst of files costs no wait for the disk;
// - any other file is synced, and its folder after the rename, so that it survives a power cut;
// - only the user's own file (the settings) is written where it lives: a symbolic link at the path
//   is followed to its target, which is replaced (the link stays a link), and a folder that
//   refuses a new file while the file itself is writable gets the file rewritten in place.
// Elsewhere the final path itself is never opened: a symbolic link there (or a named pipe, a
// device...) is replaced by the new file, and whatever it pointed to is left untouched.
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
    // target replaced with the target's permissions, the temporary file beside the target; a
    // dangling link gets its target created when the target's folder exists (the link keeps
    // pointing where the user put it), else nothing is written. When the folder refuses the
    // temporary file or the rename (no permission) but the file is writable, the file is rewritten
    // in place: its new length is reserved first, so that a full disk fails before a byte of it
    // changes; then the content is written, the file cut to its length and synced.
    DelUsuario,
};

// Why a replacement failed: the system's error number (errno; 0 when the cause is not one of the
// system's) and its text, in English.
struct MotivoEscritura {
    int error = 0;
    QString texto;
};

// Replaces the file ruta (its folder must exist) with the pieces of partes, one after the other.
// An existing regular file keeps its permissions. On failure, *motivo (when given) says why.
ReemplazoArchivo ReemplazarArchivo(const QString& ruta, std::initializer_list<QByteArrayView> partes,
                                   ModoReemplazo modo, MotivoEscritura* motivo = nullptr);

// Disk syncs (of a file or of a folder) the replacements have asked for since start-up or the
// last ReiniciarArchivoSeguro: every sync the program makes goes through here, so that a test or
// a benchmark sees which writers wait for the disk.
std::int64_t SincronizacionesHechas();

// The reservation of a file's new length before it is rewritten in place: posix_fallocate by
// default. A test replaces it to stand for a file system without it (it answers EOPNOTSUPP);
// an empty function restores posix_fallocate. Answers 0 or an error number.
using ReservaEspacioFn = std::function<int(int fd, std::int64_t longitud)>;
void EstablecerReservaEspacio(ReservaEspacioFn reserva);

// The module as at start-up: the sync count at 0, posix_fallocate as the reservation.
void ReiniciarArchivoSeguro();
