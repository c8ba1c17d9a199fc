// A settings file with the semantics of the classic profile-string functions:
//
// - sections and keys compare without regard to case; surrounding blanks are ignored;
// - the first matching section and the first matching key in it win;
// - writing a key replaces its value in place; a missing key is added after the last key
//   of its section, a missing section is appended at the end of the file;
// - every other line stays byte for byte (comments, unknown sections, blank lines), and
//   the file keeps its own line ending (CR LF or LF) and its final line break or lack of one;
// - values are never cut; reading a missing file or key gives the caller's default;
// - the file is written whole, atomically and synced, where it lives (platform/ArchivoSeguro, the
//   user's file: a symbolic link is followed and its target replaced, the link kept, with its
//   owner, group, mode, access list and extended attributes; a folder that takes no new file gets
//   a writable file rewritten in place after the blocks of its new length are reserved, one
//   writer at a time, and a reader waits for that writer), and a failure is reported to the
//   caller.
//
// Life of a batch: load() once, any number of value()/setValue() in memory, save() once. A batch
// that writes back what it read, changed, loads for its save (Lectura::ParaGuardar): no other
// such save of the program comes between its read and its replacement, and a file another
// program put there or changed meanwhile is never replaced unread (Fallo::Cambiado: load again).
// Values are read as UTF-8; a line that is not valid UTF-8 (an older file in an 8-bit code
// page) is read as Latin-1. Values are written as UTF-8. A UTF-8 byte-order mark is skipped only
// at the start of the file. A file that begins with a UTF-16 byte-order mark (FF FE, as Windows'
// editors save "Unicode", or FE FF) is UTF-16 text when its text reads so (its section headers and
// line ends as 16-bit units), and is then written back in UTF-16 with its mark; 8-bit text after
// such a mark (as an earlier version saved a "Unicode" file) is read and written as 8-bit text,
// the mark kept, whatever zero bytes it holds. Zero bytes are never text: load() and setBytes()
// drop them wherever they stand (what a rewrite in place killed part-way leaves beside the old
// text or the new one), and the character U+0000 from UTF-16 text.
#pragma once

#include "platform/ArchivoSeguro.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <vector>

class QFile;

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(QString ruta) : ruta_(std::move(ruta)) {}

    const QString& ruta() const { return ruta_; }

    // What went wrong in the last load() or save(), for a message in the user's language.
    enum class Fallo {
        Ninguno,
        NoEsArchivo,       // the path is a folder, a named pipe, a device...: never read nor replaced
        NoLegible,         // an existing file that cannot be opened or read
        DemasiadoGrande,   // longer than MAX_BYTES_ARCHIVO_TEXTO: never read nor replaced
        ArchivoProtegido,  // an existing file that is not writable
        NoEscribible,      // the file cannot be created or written (its folder, a full disk...)
        Ocupado,           // another program held the file (a save, a rewrite in place) longer than the wait
        Cambiado,          // the file is no longer the one loaded for this save: nothing written
    };

    // What a load is for: reading, or a save of what it read (the save's lock is held from the
    // read until save(), on the file that the path still names once the lock is held).
    enum class Lectura { Compartida, ParaGuardar };
    // How many times a save loads the file again when it changed under it (Cambiado) before it
    // gives up as on a file another program holds (Ocupado).
    static constexpr int MAX_INTENTOS_GUARDADO = 8;

    // Reads the file. A missing file (ENOENT, ENOTDIR) is not an error: the content is empty and
    // existe() is false. Returns false (with error()) only when the path cannot be reached (a
    // folder that cannot be searched, a loop of links, an input/output error: NoLegible, with
    // errorSistema()), or exists but cannot be read, is not a regular file (a named pipe would
    // block the reader), or is longer than MAX_BYTES_ARCHIVO_TEXTO (platform/ArchivoRegular.h). A
    // rewrite in place by another program is waited for (platform/ArchivoSeguro:
    // EsperarReescrituraEnSitio); one that goes on for longer than that wait makes the file
    // Ocupado (for now: it may be read later). A lock refused otherwise than with EAGAIN (a share's
    // EACCES, ENOLCK...) is waited for only where the system reports another's lock it would meet;
    // else the file is read at once. ParaGuardar: then waits as long for another save of
    // the program (TomarCerrojoDeGuardado), and holds that lock until save() is done, or this
    // object and its copies are gone; no lock of the program lets go of it before then.
    bool load(Lectura lectura = Lectura::Compartida);
    bool existe() const { return existe_; }

    // Replaces the content with these bytes (as if they were the file).
    void setBytes(const QByteArray& datos);
    // The bytes save() would write: in the file's own encoding.
    QByteArray bytes() const;

    // How the file's text is encoded: UTF-8 (or an 8-bit code page, line by line; also after a
    // UTF-16 mark that 8-bit text follows), or UTF-16 after its byte-order mark.
    enum class Codificacion { Utf8, Utf16LE, Utf16BE };
    Codificacion codificacion() const { return codificacion_; }

    // The value of section/key, or nothing when missing.
    std::optional<QString> value(QStringView seccion, QStringView clave) const;
    // The value of section/key, or porDefecto when missing.
    QString value(QStringView seccion, QStringView clave, const QString& porDefecto) const;

    // Sets section/key to valor, creating what is missing. Refuses (false, nothing changed)
    // a section or key that is empty, holds "[", "]", "=" or a line break or begins with
    // U+FEFF, a key beginning with "#" or ";" (read back as a comment), and a value holding a
    // line break: each would change what the file means when read back.
    bool setValue(QStringView seccion, QStringView clave, const QString& valor);

    // Writes the file atomically where it lives. False with error() when it cannot be written;
    // Ocupado when another program's rewrite in place held it longer than the wait. After a load
    // for this save: the file loaded is replaced only as it was then (or a new one made only
    // where there was none); else Cambiado, nothing written. The save's lock goes either way.
    bool save();

    // Text of the last failure of load() or save() (the system's, in English), its kind, and the
    // system's error number when a save failed on one, or a load on a path it could not reach
    // (0 otherwise).
    const QString& error() const { return error_; }
    Fallo fallo() const { return fallo_; }
    int errorSistema() const { return errorSistema_; }
    // The file the last load() or save() was about: ruta(), or, for a save that failed behind a
    // symbolic link, the link's target (where the disk was full or the folder refused).
    const QString& archivoFallido() const { return archivoFallido_; }

    // Line ending of new files: CR LF on Windows, LF elsewhere.
    static QByteArray finDeLineaNativo();

private:
    struct Linea {
        QByteArray texto;  // without its line ending
        QByteArray fin;    // its own line ending as read ("\r\n", "\n", or "" for a last line without one)
    };
    void partirLineas(const QByteArray& bytes);                 // UTF-8 (or 8-bit) text into lineas_
    int buscarSeccion(QStringView seccion) const;              // header line index or -1
    int finSeccion(int cabecera) const;                         // first line after the section
    int buscarClave(int cabecera, QStringView clave) const;     // key line index or -1

    QString ruta_;
    // After a load for a save: the file as read (no file: existe false) and, open on it, its lock.
    std::optional<ArchivoLeido> leidoParaGuardar_;
    std::shared_ptr<QFile> cerrojoGuardado_;
    std::vector<Linea> lineas_;
    QByteArray finDeLinea_ = finDeLineaNativo();  // for new lines: the file's first line ending
    Codificacion codificacion_ = Codificacion::Utf8;
    bool existe_ = false;
    QString error_;
    Fallo fallo_ = Fallo::Ninguno;
    int errorSistema_ = 0;
    QString archivoFallido_ = ruta_;
};

// One-shot helpers over a file path (load, read or write one key, save).
QString LeerPerfil(const QString& ruta, QStringView seccion, QStringView clave, const QString& porDefecto);
bool EscribirPerfil(const QString& ruta, QStringView seccion, QStringView clave, const QString& valor,
                    QString* error = nullptr);
