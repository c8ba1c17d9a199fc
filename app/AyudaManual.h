// AyudaManual: the HTML manual kept beside the program, one per language, opened with the
// desktop's default handler.
//
//   <program folder>/ayuda/<code>/velmora_foto_quintel_manual_<code>.html
//
// The language code only ever becomes "es", "en" or "fr", so no outside text reaches the path.
#pragma once

#include <QString>
#include <functional>

namespace AyudaManual {

// The language of the manual: the code trimmed and in lower case; anything but "en" and "fr"
// is "es".
QString IdiomaManual(const QString& codigo);

// The manual's path under carpeta for the language; the Spanish manual when the language's file
// does not exist (the Spanish one is not checked in turn).
QString RutaManual(const QString& codigo, const QString& carpeta);

// Opens a file with the desktop's default handler; true when the handler accepted it.
using Abridor = std::function<bool(const QString& ruta)>;
// Replaces the opener (tests); an empty function restores the desktop's handler.
void EstablecerAbridor(Abridor abridor);

// Opens the manual of the language from the program folder. False when no handler took it
// (no browser, or the handler failed); ruta, when given, receives the manual's path.
bool AbrirManual(const QString& codigo, QString* ruta = nullptr);

}  // namespace AyudaManual
