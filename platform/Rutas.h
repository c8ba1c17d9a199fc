// Files "beside the program": addressed from the folder of the executable. Paths stored
// with "\" (the settings file, the language files) and with "/" are both accepted.
#pragma once

#include <QString>
#include <QStringView>

// The folder of the program (QCoreApplication::applicationDirPath(), or the folder set by
// EstablecerCarpetaPrograma), without a trailing separator.
QString CarpetaPrograma();

// Points "beside the program" at another folder (tests use a temporary one); an empty
// text goes back to the executable's folder.
void EstablecerCarpetaPrograma(const QString& carpeta);

// Joins a relative path written with "\" or "/" to a folder: separators become "/",
// leading separators of the relative part are dropped, no doubled "/".
QString UnirRuta(const QString& carpeta, QStringView relativa);

// UnirRuta(CarpetaPrograma(), relativa).
QString RutaJuntoPrograma(QStringView relativa);
