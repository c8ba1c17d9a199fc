// The program's settings: one record for the whole run and the settings file
// "VelmoraFotoQuintel.ini" beside the program.
//
// Life of the settings: ConfigPorDefecto, then CargarConfig at start-up; the windows read and
// write the fields of Configuracion directly; GuardarConfig writes the record back when the
// language changes, when the settings dialog is accepted and at exit: the whole record into the
// file this run read, only this run's changes into a file that appeared or changed during the
// run. The file keeps every line the program does not write (comments, other sections such as
// Servidores).
#pragma once

#include "platform/Color.h"

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace modConfig {

// ---- constants ------------------------------------------------------------------------

inline constexpr char NombreArchivoINI[] = "VelmoraFotoQuintel.ini";

// ---- records --------------------------------------------------------------------------

struct TipoConfiguracion {
    ColorVB ColorCurvaSol = ColorRGB(255, 200, 0);     // Sun curve of the timeline
    ColorVB ColorCurvaLuna = ColorRGB(235, 235, 220);  // Moon curve of the timeline
    double ObservadorLat = 40.4168;                    // degrees north, -90..90
    double ObservadorLon = -3.7038;                    // degrees east, -180..180
    QString TexturaGlobo;                              // full path of the globe's Earth image; "" built-in
    bool TieneObservador = true;                       // an observer is saved
    double ObjetivoLat = 0;                            // degrees north, -90..90
    double ObjetivoLon = 0;                            // degrees east, -180..180
    bool TieneObjetivo = false;                        // a target is saved
    std::int32_t Transicion = 1;                       // map/globe switch: 0 none, 1 cross-fade, 2 black frame
    bool InfoConsejos = true;                          // show information and tips
    QString Idioma = QStringLiteral("es");             // "es", "en", "fr" (may be "" when read so)
    std::array<ColorVB, 16> ColoresPersonalizados{};   // custom colours of the picker; never saved

    bool operator==(const TipoConfiguracion&) const = default;
};

// The settings of the run.
extern TipoConfiguracion Configuracion;

// ---- settings file --------------------------------------------------------------------

// Every field but ColoresPersonalizados to its default.
void ConfigPorDefecto();

// The module as at start-up (a test starts from there): every field of Configuracion at its
// default, the custom colours too; no unread file waiting to be told, no failed save told; the
// warning box and Qt's colour dialog in place of any replacement.
void ReiniciarConfig();

// Reads the settings file when it exists; fields whose key yields a value are replaced.
// Saved coordinates that are not finite or outside ±90 / ±180 keep the defaults. Only "no such
// file" (ENOENT, ENOTDIR) means no file: a path that cannot be reached (a folder that cannot be
// searched, a loop of links, an input/output error), or a file that cannot be read (or is no
// regular file, or another program held it longer than the wait) leaves the defaults, and no save
// of the run writes it, even once it can be read again; AvisarSiNoSeLeyo then tells the user.
void CargarConfig();
// Tells the user, once, that the last CargarConfig could not read the file (call it once the
// language is loaded).
void AvisarSiNoSeLeyo();

// When a save happens: during the run a record that could not be saved stays in memory; at exit
// it goes with the program.
enum class MomentoGuardado { DuranteLaSesion, AlSalir };

// Writes the record into the settings file in one atomic replacement, where the file lives
// (platform/IniFile). The file as this run last read or wrote it (the run is its only writer),
// or no file, gets the whole record. A file that appeared during the run, or was edited by hand
// or saved by another copy of the program, gets only the values this run changed since it last
// read or wrote the file (a place with its flag is one value); every other value stays as that
// file holds it, and a run that changed nothing writes nothing (true). Where the file system
// keeps locks, two copies of the program saving at once never lose a change: a save holds the
// file it read until its own file has the name, and the other reads the file it left
// (IniFile::Lectura::ParaGuardar), also on a share that answers a lock held elsewhere with
// EACCES (SMB/CIFS); where no lock can be had (a file system without them, a security module
// that refuses them), a change is lost only if the other copy's file takes the name in the moment
// between this save's last look and its rename. A file another program put
// there or changed while the save wrote (a slow sync) is read again and gets this run's changes
// only. A save another copy holds longer than the wait (5 seconds) fails as one another program is
// saving. When it cannot be written, false, and the user is told with the name of the
// file that could not be written (for a settings link, its target) and the reason
// (MotivoErrorSistema for a file the system would not write): during the run (the language
// switch, the settings dialog) that the changes are kept while the program stays open, once
// until a save succeeds again, and the program goes on with the record as it is; at exit that
// this session's changes are lost, unless the file already holds exactly what the save would
// have written. In a run whose file start-up could not read, no save writes it (false): the first
// save during the run that has a change of the session to lose says, once, that this session's
// changes are not kept, since the file could not be read; at exit nothing is added to what
// start-up said.
bool GuardarConfig(MomentoGuardado momento = MomentoGuardado::DuranteLaSesion);

// Why a file could not be written (or reached), in the program's language, from the system's
// error number (errno): no space left on the device, permission denied, read-only file system,
// disk quota exceeded, a file larger than allowed, an input/output error, a missing folder, a loop
// of links, another program holding the file (EWOULDBLOCK: its rewrite in place went on longer
// than the wait); any other number is a system error with that number (never the system's own
// text, which is English), 0 a general reason.
QString MotivoErrorSistema(int error);

// Path of the settings file beside the program.
QString RutaINI();

// One value of an INI file (never cut), or porDefecto when the file or the key is missing.
QString LeerINI(const QString& ruta, const QString& seccion, const QString& clave,
                const QString& porDefecto);
// Writes one value of an INI file, atomically; false when it cannot be written.
bool EscribirINI(const QString& ruta, const QString& seccion, const QString& clave,
                 const QString& valor);

// Where a failed save is reported (a warning box by default; tests capture the text).
using AvisoFn = std::function<void(const QString& texto)>;
void EstablecerAviso(AvisoFn aviso);

// ---- value encodings ------------------------------------------------------------------

// Decimal text with a point, up to 15 significant digits, no zero before the point below 1
// (0.5 → ".5", -0.25 → "-.25").
QString NumeroATexto(double v);
// Commas become points, then the leading number (0 when there is none).
double TextoANumero(const QString& texto);
// Six upper-case hexadecimal digits, red first ("FFC800").
QString ColorAHex(ColorVB color);
// Six hexadecimal digits, red first; a pair that cannot be read counts as 0.
ColorVB HexAColor(const QString& texto);
// Six hexadecimal digits (either case), else a number (decimal, or "&H" hexadecimal) rounded
// half to even; anything else, or a number outside the 32-bit range, is 0 (black).
ColorVB LeerColor(const QString& texto);
// True when every character is 0-9, A-F or a-f (also for an empty text).
bool EsHexadecimal(const QString& texto);

// ---- paths ----------------------------------------------------------------------------

// A path inside the program folder becomes relative to it ("recursos/x.jpg"); any other path
// is returned unchanged. On Linux the folder is compared exactly, on Windows without case.
QString RutaRelativaApp(const QString& ruta);
// A stored path made absolute: drive ("D:..."), network ("\\server", "//server") and, outside
// Windows, "/..." paths are kept; any other path is relative to the program folder (one
// leading separator dropped; "\" and "/" both accepted).
QString RutaAbsolutaApp(const QString& ruta);

// ---- colour picker --------------------------------------------------------------------

// Opens the colour dialog owned by propietario with colorInicial selected and the 16 custom
// colours of the run; the user's custom colours are kept for the next opening. Returns the
// chosen colour, or colorInicial when the dialog is cancelled.
ColorVB ElegirColor(QWidget* propietario, ColorVB colorInicial);

// The dialog behind ElegirColor: gets the owner, the initial colour and the custom colours
// (to read and update); returns the chosen colour, or nothing when cancelled.
using DialogoColorFn =
    std::function<std::optional<QColor>(QWidget* propietario, const QColor& inicial,
                                        std::array<ColorVB, 16>& personalizados)>;
// Replaces the dialog (tests); an empty function restores Qt's colour dialog.
void EstablecerDialogoColor(DialogoColorFn dialogo);

}  // namespace modConfig
