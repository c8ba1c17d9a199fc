// What the main-window map tests stand on: a temporary program folder with the language files
// (none loaded until the window loads its own), every tile server pointed
// at a test server on 127.0.0.1 that answers each tile with one plain colour, and no message box
// left to block. The test makes its own window in ventana_.
#pragma once

#include "app/frmMain.h"
#include "services/modConfig.h"
#include "services/modI18n.h"
#include "ayuda_tiles.h"
#include "map/modHTTP.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "servidor_prueba.h"
#include "tests/support/apoyo_idiomas.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

class PruebaVentanaConServidor : public ::testing::Test {
protected:
    // Call from SetUp (under ASSERT_NO_FATAL_FAILURE when SetUp goes on after it).
    void PrepararEntorno(QColor colorTiles) {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(apoyo::CopiarIdiomas(dir_.path()));
        EstablecerCarpetaPrograma(dir_.path());
        modI18n::DescargarIdiomas();
        modHTTP::ServidoresTiles s;
        s.osm = s.topo = s.esri = s.lp = s.dem = servidor_.Base();
        modHTTP::FijarServidores(s);
        ServidorPrueba::Respuesta r;
        r.cuerpo = ayuda::PngSolido(256, 256, colorTiles);
        servidor_.ResponderPorDefecto(r);
        modConfig::EstablecerAviso([](const QString&) {});
    }
    // A fixed evening for the window to start at: the Sun's and the Moon's lines drawn over the
    // tiles move with the clock, and a pixel a test looks at must not be covered by chance of the
    // minute it runs. The tests' reset gives the clock back.
    static void FijarReloj() {
        Reloj::EstablecerAhora([] { return QDateTime(QDate(2025, 1, 15), QTime(21, 0)); });
    }
    // The window goes first, while the servers and the folder it used are still set.
    void TearDown() override {
        ventana_.reset();
        modHTTP::FijarServidores(std::nullopt);
        modConfig::EstablecerAviso({});
        modI18n::DescargarIdiomas();
        EstablecerCarpetaPrograma(QString());
    }

    QTemporaryDir dir_;
    ServidorPrueba servidor_;
    std::unique_ptr<frmMain> ventana_;
};
