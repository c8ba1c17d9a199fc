// Opening a file the program reads (settings, language files, sky catalogues, caches, images)
// so that the reading always ends and costs a bounded amount of memory.
//
// Only regular files are opened: opening a named pipe waits for a writer for ever, and a
// device may never end. The type is checked before the file is opened and again on the open
// file, and the open itself never waits, so a file swapped for a pipe in between is refused too.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The largest settings or language file read: 4 MiB. The program's own are a few KiB (a language
// file about 40 KiB); a larger one is a mistake or damage, and is refused whole, never read in part.
inline constexpr qint64 MAX_BYTES_ARCHIVO_TEXTO = 4 * 1024 * 1024;

enum class AperturaArchivo {
    Abierto,
    NoExiste,     // nothing at the path
    NoEsArchivo,  // a folder, a named pipe, a device, a socket
    NoLegible,    // a regular file that cannot be opened (permissions...)
};

// How a file is opened: for reading, or also for writing where the system allows it (a lock on
// the file that only a writer may take, on NFS), else for reading.
enum class AccesoArchivo { Lectura, EscrituraSiSePuede };

// Opens ruta read-only (or as acceso says) into archivo (which must be closed) when it is a
// regular file. On NoLegible, *motivo (when given) receives the system's text, in English.
AperturaArchivo AbrirArchivoRegular(QFile& archivo, const QString& ruta, QString* motivo = nullptr,
                                    AccesoArchivo acceso = AccesoArchivo::Lectura);

// Reads at most maxBytes bytes from the start of the regular file ruta into datos (untouched
// unless the result is Abierto). Bytes beyond maxBytes are never read.
AperturaArchivo LeerArchivoRegular(const QString& ruta, qint64 maxBytes, QByteArray& datos);
