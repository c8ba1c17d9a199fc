// A main window started in a temporary program folder that holds the three language files: the
// fixture of the suites that open tool windows from the main window's menus.
#pragma once

#include "app/frmMain.h"
#include "platform/Rutas.h"
#include "services/modConfig.h"
#include "services/modI18n.h"
#include "tests/support/apoyo_idiomas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace apoyo_menu {

class VentanaPrincipalConIdiomas : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta_.isValid());
        ASSERT_TRUE(apoyo::CopiarIdiomas(carpeta_.path()));
        EstablecerCarpetaPrograma(carpeta_.path());
        modI18n::DescargarIdiomas();
        modConfig::EstablecerAviso([](const QString&) {});
        ventana_ = std::make_unique<frmMain>();
        ventana_->EstablecerAviso([](const QString&, const QString&) {});
        ventana_->Form_Load();
    }

    void TearDown() override {
        ventana_.reset();
        modConfig::EstablecerAviso({});
        modI18n::DescargarIdiomas();
        EstablecerCarpetaPrograma(QString());
    }

    QTemporaryDir carpeta_;
    std::unique_ptr<frmMain> ventana_;
};

}  // namespace apoyo_menu
