// A temporary program folder as the program ships: the three language files in its "recursos",
// where the program reads them. Each test still chooses whether and which language it loads.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

namespace apoyo {

// Copies lang_es.ini, lang_en.ini and lang_fr.ini from the source tree into carpeta/recursos;
// false when one of them could not be copied.
inline bool CopiarIdiomas(const QString& carpeta) {
    if (!QDir(carpeta).mkpath(QStringLiteral("recursos"))) return false;
    bool todos = true;
    for (const char* idioma : {"es", "en", "fr"}) {
        const QString nombre = QStringLiteral("lang_%1.ini").arg(QLatin1String(idioma));
        todos = QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/recursos/") + nombre,
                            carpeta + QStringLiteral("/recursos/") + nombre) && todos;
    }
    return todos;
}

}  // namespace apoyo
