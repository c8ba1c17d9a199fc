// The photographic calculators from the main window: their menu entries open the real windows
// (modal or modeless, owned by the main window, one instance for the run), the shadow
// calculator follows the Sun of every panel refresh, and a language change reaches them.
#include "apoyo_menu_herramientas.h"
#include "app/frmMain.h"
#include "calculators/frmCalcAstroSujeto.h"
#include "calculators/frmCalcCdV.h"
#include "calculators/frmCalcPdC.h"
#include "calculators/frmCalcSombra.h"
#include "engine/modAstro.h"
#include "engine/modAstroEstado.h"
#include "platform/Numeros.h"
#include "platform/RegistroVentanas.h"
#include "platform/Rutas.h"
#include "services/modConfig.h"
#include "services/modI18n.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Replaces the main window's modal run with a hook, so the modal calculators do not block the
// test: each dialog handed to it is recorded, closed at once and given the result 0.
class Calculadoras : public apoyo_menu::VentanaPrincipalConIdiomas {
protected:
    void SetUp() override {
        VentanaPrincipalConIdiomas::SetUp();
        if (HasFatalFailure()) return;
        ventana_->EstablecerEjecucionModal([this](QDialog& d) {
            modales_ << &d;
            d.close();
            return 0;
        });
    }

    // Every dialog the hook received, in call order and with repeats, so one window opened twice
    // appears twice.
    QList<QDialog*> modales_;
};

}  // namespace

TEST_F(Calculadoras, LosMenusAbrenLasCuatroVentanas) {
    frmMain& v = *ventana_;
    for (QAction* a : {v.mnuHerrSombra, v.mnuHerrCdV, v.mnuHerrPdC, v.mnuHerrAstroSujeto})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    v.mnuHerrCdV->trigger();
    v.mnuHerrPdC->trigger();
    // One entry per modal trigger, in trigger order: CdV first, then PdC.
    ASSERT_EQ(modales_.size(), 2);
    EXPECT_NE(qobject_cast<frmCalcCdV*>(modales_[0]), nullptr);
    EXPECT_NE(qobject_cast<frmCalcPdC*>(modales_[1]), nullptr);
    EXPECT_FALSE(modales_[0]->isVisible());  // closing hid it, the window stays
    v.mnuHerrCdV->trigger();
    ASSERT_EQ(modales_.size(), 3);
    // The third trigger hands over the same dialog as the first, so the modal window is built once
    // and reused.
    EXPECT_EQ(modales_[2], modales_[0]);

    v.mnuHerrSombra->trigger();
    v.mnuHerrAstroSujeto->trigger();
    // The modeless windows never reach the hook; they are found by name in the window registry.
    auto* sombra = qobject_cast<frmCalcSombra*>(RegistroVentanas::Buscar(u"frmCalcSombra"));
    auto* sujeto = qobject_cast<frmCalcAstroSujeto*>(RegistroVentanas::Buscar(u"frmCalcAstroSujeto"));
    ASSERT_NE(sombra, nullptr);
    ASSERT_NE(sujeto, nullptr);
    EXPECT_TRUE(sombra->isVisible());
    EXPECT_TRUE(sujeto->isVisible());
    // The two modeless windows and the two modal dialogs all have the main window as parent.
    for (QWidget* w : {static_cast<QWidget*>(sombra), static_cast<QWidget*>(sujeto), static_cast<QWidget*>(modales_[0]),
                       static_cast<QWidget*>(modales_[1])})
        EXPECT_EQ(w->parentWidget(), &v) << w->objectName().toStdString();
    EXPECT_EQ(modales_.size(), 3);  // the modeless ones run no modal loop
}

TEST_F(Calculadoras, LaSombraSigueAlSolDeCadaRefresco) {
    frmMain& v = *ventana_;
    v.EstablecerObservador(40.4168, -3.7038);
    v.IrAFechaHora(2024, 6, 21, 14, 0);
    v.mnuHerrSombra->trigger();
    auto* s = qobject_cast<frmCalcSombra*>(RegistroVentanas::Buscar(u"frmCalcSombra"));
    ASSERT_NE(s, nullptr);
    const double alt14 = modAstroEstado::Estado.SolAlt;
    // Above 30 degrees, so the drop checked after the move to 19:00 is a real change and not noise
    // near the horizon.
    ASSERT_GT(alt14, 30);  // early afternoon in Madrid at midsummer
    // 0.005 is half of the last of the two decimals the box shows, so only the rounding may
    // differ.
    EXPECT_NEAR(ValorNumero(s->txtAltSol->text()), alt14, 0.005);

    // A typed altitude lasts until the next refresh, hidden or shown; the height stays.
    s->txtAltSol->setText("5");
    s->txtAltura->setText("3");
    s->hide();
    // The window is hidden, yet moving the hour still rewrites its altitude, replacing the typed
    // 5.
    v.IrAFechaHora(2024, 6, 21, 19, 0);
    const double alt19 = modAstroEstado::Estado.SolAlt;
    EXPECT_LT(alt19, alt14);
    EXPECT_NEAR(ValorNumero(s->txtAltSol->text()), alt19, 0.005);
    EXPECT_EQ(s->txtAltura->text(), "3");
    // The expected length is height / tan(altitude), taken from the altitude text the box shows so
    // both sides round alike; for example, height 3 at an altitude of 45 gives "3.00 m".
    EXPECT_EQ(s->lblSombraVal->text(),
              FormatoComaDecimal(3 / std::tan(ValorNumero(s->txtAltSol->text()) * modAstro::GRAD_A_RAD), u"0.00") + " m");
}

// All four windows are opened before the language change, so the change must reach windows that
// already exist.
TEST_F(Calculadoras, CambioDeIdioma) {
    frmMain& v = *ventana_;
    v.mnuHerrSombra->trigger();
    v.mnuHerrCdV->trigger();
    v.mnuHerrPdC->trigger();
    v.mnuHerrAstroSujeto->trigger();
    v.CambiarIdioma("en");
    auto* s = qobject_cast<frmCalcSombra*>(RegistroVentanas::Buscar(u"frmCalcSombra"));
    auto* c = qobject_cast<frmCalcCdV*>(RegistroVentanas::Buscar(u"frmCalcCdV"));
    auto* p = qobject_cast<frmCalcPdC*>(RegistroVentanas::Buscar(u"frmCalcPdC"));
    auto* a = qobject_cast<frmCalcAstroSujeto*>(RegistroVentanas::Buscar(u"frmCalcAstroSujeto"));
    ASSERT_TRUE(s && c && p && a);
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Shadow length calculator"));
    EXPECT_EQ(s->lblAltura->text(), QStringLiteral("Object height (m):"));
    // Rules out a label that matches the English text and still holds the Spanish one.
    EXPECT_NE(s->lblAltura->text(), QString::fromUtf8("Altura del objeto (m):"));
    EXPECT_EQ(c->lblFocal->text(), QStringLiteral("Focal length (mm):"));
    EXPECT_EQ(a->lblDist->text(), QStringLiteral("Distance to the subject (m):"));
    // The result words stay as the calculators write them.
    EXPECT_EQ(p->lblFocal->text(), "Distancia focal (mm):");
    EXPECT_EQ(a->windowTitle(), QString::fromUtf8("Sol / Luna detrás de un sujeto"));
    // Entry 6 of the sensor list keeps its Spanish word after the change to English.
    EXPECT_EQ(c->cmbSensor->itemText(6), "Personalizado");
}
