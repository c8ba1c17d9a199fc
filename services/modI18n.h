// Languages of the user interface: every translatable text is looked up by a dotted key
// ("main.lbl.tz") in the table of the chosen language, then in the Spanish table, and shows
// as "[key]" when neither has it.
//
// Language files are "recursos/lang_<code>.ini" under the program folder, else
// "lang_<code>.ini" beside the program, for the codes "es", "en" and "fr" (UTF-8):
// one "key = text" per line; blank lines, lines starting with "#" and lines without "="
// are skipped; the last occurrence of a key wins; keys compare without regard to case.
// Placeholders "%1", "%2"... in a text are filled by TF.
#pragma once

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <type_traits>

namespace modI18n {

// ---- records --------------------------------------------------------------------------

// Key (lower case) → text.
using TablaTextos = QHash<QString, QString>;

// ---- procedures -----------------------------------------------------------------------

// Loads the language: code trimmed and lower-cased, anything but "es", "en", "fr" becomes
// "es". The Spanish fallback table is read at the first load of the run only. True when the
// chosen language's table holds at least one entry.
bool CargarIdioma(const QString& codigo);

// Text of a key: the loaded language, else Spanish, else "[" + key + "]". Empty texts count
// as missing.
QString T(const QString& clave);

// The code of the loaded language ("es" before the first load).
QString IdiomaActual();

// Reads one language file, relative to the program folder; when the path has a folder part
// and that file cannot be opened (or is not a regular file), the bare file name beside the
// program is tried. Always a table, empty when nothing could be read.
TablaTextos LeerArchivoIdioma(const QString& rutaRelativa);

// Fills "%1".."%n" of a template with the values, in one pass over the template: a value's
// own text is never searched for placeholders again. A "%" followed by digits takes the
// longest run of digits that names an existing value ("%10" is the tenth value when there
// are ten, else the first followed by "0"); anything else is copied as it is.
QString RellenarMarcadores(const QString& plantilla, const QStringList& valores);

// Text form of a value handed to TF: texts as they are, integers in decimal, other numbers
// with up to 15 significant digits and the user's decimal separator.
inline QString TextoValor(const QString& v) { return v; }
inline QString TextoValor(const char* v) { return QString::fromUtf8(v); }
inline QString TextoValor(QStringView v) { return v.toString(); }
inline QString TextoValor(QLatin1String v) { return QString(v); }
inline QString TextoValor(QChar v) { return QString(v); }
template <typename N>
    requires std::is_arithmetic_v<N>
QString TextoValor(N v) {
    if constexpr (std::is_same_v<N, bool>) {
        return v ? QStringLiteral("True") : QStringLiteral("False");
    } else if constexpr (std::is_integral_v<N>) {
        return QString::number(v);
    } else {
        QLocale l = QLocale::system();
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l.toString(static_cast<double>(v), 'g', 15);
    }
}

// T(clave) with its placeholders filled from the values (any number, texts or numbers).
// Translated texts are data, never a format string.
template <typename... Valores>
QString TF(const QString& clave, const Valores&... valores) {
    return RellenarMarcadores(T(clave), QStringList{TextoValor(valores)...});
}

// Forgets both tables, the language code and Qt's translation, as at the start of a run (tests).
void DescargarIdiomas();

// Qt's own texts (standard buttons such as Yes/No, the colour dialog) in the language of the
// code: the distribution's translation ("qtbase_<code>.qm" in Qt's translations folder)
// replaces the one loaded before. English, or a language without that file, leaves Qt's
// English. True when a translation is in place.
bool CargarTraduccionQt(const QString& codigo);

}  // namespace modI18n
