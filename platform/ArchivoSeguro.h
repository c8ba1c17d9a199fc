// Replacing a file the program writes (settings, caches) so that it is never left half written.
//
// The new content goes to a temporary file in the same folder; every write, the sync to disk and
// the close are checked, and only then is the temporary renamed over the old file. On any failure
// the temporary is removed, the old file stays as it was, and the caller is told. QSaveFile is not
// used: Qt 6.4's commit() reports success although its own final flush failed (a full disk), and it
// writes through a symbolic link into the link's target.
//
// The final path itself is never opened: a symbolic link there (or a named pipe, a device...) is
// replaced by the new file, and whatever it pointed to is left untouched. A caller that must keep
// such a path (the settings file) checks it before.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <initializer_list>

enum class ReemplazoArchivo {
    Hecho,
    NoEsArchivo,  // the path is a folder: never replaced
    Protegido,    // an existing regular file that is not writable: left as the user protected it
    NoEscrito,    // the temporary file could not be created, written, synced or renamed
};

// Replaces the file ruta (its folder must exist) with the pieces of partes, one after the other.
// An existing regular file keeps its permissions. On failure, *motivo (when given) receives the
// system's text, in English.
ReemplazoArchivo ReemplazarArchivo(const QString& ruta, std::initializer_list<QByteArrayView> partes,
                                   QString* motivo = nullptr);

// Disk syncs (of a file or of a folder) the replacements have asked for since start-up or the
// last ReiniciarCuentaSincronizaciones: every sync the program makes goes through here, so that a
// test or a benchmark sees which writers wait for the disk.
std::int64_t SincronizacionesHechas();
void ReiniciarCuentaSincronizaciones();
