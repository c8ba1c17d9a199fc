// What a test of the main window's close stands on: a program folder of its own (a temporary
// folder with the language files, where the settings file is written), every tile server at a
// closed port on this machine (the map's downloads fail at once, never going out), and no language
// loaded until the window loads its own. Dejar gives the program's folder and servers back.
#pragma once

#include "map/modHTTP.h"
#include "platform/Rutas.h"
#include "services/modI18n.h"
#include "tests/support/apoyo_idiomas.h"

#include <QString>

#include <optional>

namespace apoyo_programa_sin_red {

inline bool Preparar(const QString& carpeta) {
    if (!apoyo::CopiarIdiomas(carpeta)) return false;
    EstablecerCarpetaPrograma(carpeta);
    modHTTP::ServidoresTiles locales;
    locales.osm = locales.topo = locales.esri = locales.lp = locales.dem = QStringLiteral("http://127.0.0.1:9");
    modHTTP::FijarServidores(locales);
    modI18n::DescargarIdiomas();
    return true;
}

inline void Dejar() {
    modHTTP::FijarServidores(std::nullopt);
    modI18n::DescargarIdiomas();
    EstablecerCarpetaPrograma(QString());
}

}  // namespace apoyo_programa_sin_red
