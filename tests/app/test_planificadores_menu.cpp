// The azimuth search, the Moon's phases and the object window from the main window's Tools menu:
// each entry opens the real window, modeless (no modal loop runs and the main window stays
// usable) and owned by the main window, and the same window comes back on the next opening.
#include "apoyo_menu_herramientas.h"
#include "app/frmMain.h"
#include "platform/RegistroVentanas.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <gtest/gtest.h>

namespace {

class MenuPlanificadores : public apoyo_menu::VentanaPrincipalConIdiomas {
protected:
    void SetUp() override {
        VentanaPrincipalConIdiomas::SetUp();
        if (HasFatalFailure()) return;
        ventana_->EstablecerEjecucionModal([this](QDialog& d) {
            modales_ << d.objectName();
            d.close();
            return 0;
        });
    }
    QStringList modales_;
};

TEST_F(MenuPlanificadores, AbrenSinModoYPropiedadDeLaVentanaPrincipal) {
    frmMain& v = *ventana_;
    const std::pair<QAction*, const char*> entradas[] = {
        {v.mnuHerrBuscar, "frmBuscarSolLunaAzimut"},
        {v.mnuHerrFases, "frmFasesLuna"},
        {v.mnuHerrAstroObjeto, "frmAstroObjeto"},
    };
    for (const auto& [entrada, nombre] : entradas) {
        SCOPED_TRACE(nombre);
        ASSERT_TRUE(entrada->isEnabled());
        EXPECT_EQ(RegistroVentanas::Buscar(QString::fromLatin1(nombre)), nullptr);  // created on first use
        entrada->trigger();
        QWidget* w = RegistroVentanas::Buscar(QString::fromLatin1(nombre));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->parentWidget(), &v);
        EXPECT_TRUE(w->isWindow());
        EXPECT_EQ(w->windowModality(), Qt::NonModal);
        if (auto* d = qobject_cast<QDialog*>(w)) {
            EXPECT_FALSE(d->isModal());
        }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(modales_.isEmpty()) << modales_.join(", ").toStdString();
        // Hidden and opened again: the same window.
        w->hide();
        entrada->trigger();
        EXPECT_EQ(RegistroVentanas::Buscar(QString::fromLatin1(nombre)), w);
        EXPECT_TRUE(w->isVisible());
    }
    // The three stay open together beside the main window.
    for (const auto& [entrada, nombre] : entradas)
        EXPECT_TRUE(RegistroVentanas::Buscar(QString::fromLatin1(nombre))->isVisible()) << nombre;
    EXPECT_TRUE(v.isEnabled());
}

}  // namespace
