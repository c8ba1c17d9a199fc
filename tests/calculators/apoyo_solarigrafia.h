// What the solargraphy tests stand on: the program's own language files, loaded in the language
// a test asks for, and the default inputs of the window.
#pragma once

#include "calculators/modSolarigrafia.h"
#include "platform/Rutas.h"
#include "services/modI18n.h"

#include <gtest/gtest.h>

class ConIdiomas : public ::testing::Test {
protected:
    void SetUp() override {
        EstablecerCarpetaPrograma(QStringLiteral(VELMORA_SOURCE_DIR));
        modI18n::DescargarIdiomas();
        ASSERT_TRUE(modI18n::CargarIdioma("es"));
    }
    void TearDown() override {
        modI18n::DescargarIdiomas();
        EstablecerCarpetaPrograma({});
    }
};

// The window's boxes as they stand after opening at Madrid, with a fixed range.
inline modSolarigrafia::EntradasPreview EntradasPorDefecto(const char* ini = "2026-12-21", const char* fin = "2026-12-21") {
    modSolarigrafia::EntradasPreview e;
    e.lat = "40,4168";
    e.lon = "-3,7038";
    e.tz = "1";
    e.fechaIni = ini;
    e.fechaFin = fin;
    return e;
}
