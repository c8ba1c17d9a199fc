// The tools menu opens the solargraphy preview filled from the main window's observer, date,
// offset and target; closing the window unloads it, and the next opening starts afresh.
#include "apoyo_menu_herramientas.h"
#include "app/frmMain.h"
#include "calculators/frmSolarigrafia.h"
#include "engine/modGeo.h"
#include "platform/Numeros.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"
#include "services/modConfig.h"
#include "services/modI18n.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The fixture reuses the shared main window with languages loaded. Abrir fires the tools-menu
// entry and then looks up the window in the registry by its object name. It returns null when no
// window is registered, so every test asserts the pointer before using it.
class MenuSolarigrafia : public apoyo_menu::VentanaPrincipalConIdiomas {
protected:
    frmSolarigrafia* Abrir() {
        ventana_->mnuHerrSolarigrafia->trigger();
        return RegistroVentanas::BuscarComo<frmSolarigrafia>(u"frmSolarigrafia");
    }
};

}  // namespace

TEST_F(MenuSolarigrafia, OpensFilledFromTheMainWindow) {
    frmMain& v = *ventana_;
    ASSERT_TRUE(v.mnuHerrSolarigrafia->isEnabled());
    // The target sits one degree east on the same latitude, so the expected camera azimuth is the
    // initial great-circle bearing from observer to target, formatted with two decimals.
    v.EstablecerObservador(43.6047, 1.4442);
    v.EstablecerObjetivo(43.6047, 2.4442, true);
    v.txtYear->setText("2025");
    v.txtMonth->setText("8");
    v.txtDay->setText("31");

    frmSolarigrafia* s = Abrir();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->parentWidget(), &v);
    // The window shows coordinates with a comma as the decimal separator.
    EXPECT_EQ(s->txtLat->text(), "43,6047");
    EXPECT_EQ(s->txtLon->text(), "1,4442");
    EXPECT_EQ(s->txtTZ->text(), modSolarigrafia::TextoHuso(v.HusoControles()));
    EXPECT_EQ(s->txtFechaIni->text(), "2025-08-31");
    // The end date is six months after the start and is clamped to the end of the month.
    // 2025-08-31 gives 2026-02-28, and in the reopened case 2027-08-31 gives 2028-02-29 because
    // 2028 is a leap year.
    EXPECT_EQ(s->txtFechaFin->text(), "2026-02-28");
    EXPECT_EQ(s->txtAzCam->text(), FormatoComaDecimal(modGeo::RumboInicial(43.6047, 1.4442, 43.6047, 2.4442), u"0.00"));
    EXPECT_EQ(s->windowTitle(), QStringLiteral("Previsualizador de solarigrafía"));

    // Opened again while open: the same window, filled again.
    v.txtYear->setText("2027");
    // Opening the window while it is already open returns the same instance, with its fields
    // filled again from the main window.
    EXPECT_EQ(Abrir(), s);
    EXPECT_EQ(s->txtFechaIni->text(), "2027-08-31");
    EXPECT_EQ(s->txtFechaFin->text(), "2028-02-29");
}

TEST_F(MenuSolarigrafia, ClosedWindowStartsAfreshWithoutTarget) {
    frmMain& v = *ventana_;
    v.EstablecerObjetivo(0, 0, false);
    frmSolarigrafia* s = Abrir();
    ASSERT_NE(s, nullptr);
    // With the target off, the camera azimuth falls back to "180".
    EXPECT_EQ(s->txtAzCam->text(), "180");
    s->txtPasoMin->setText("30");
    // The QPointer goes null once the widget is deleted. Delivering the deferred-delete events
    // makes a deleteLater from the close button take effect before the check.
    QPointer<frmSolarigrafia> vigilada(s);
    s->cmdCerrar->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vigilada.isNull());

    // A month the box cannot hold as a 16-bit number: the window starts today.
    Reloj::EstablecerAhora([] { return QDateTime(QDate(2027, 3, 1), QTime(0, 0)); });
    v.txtMonth->setText("99999");
    s = Abrir();
    ASSERT_NE(s, nullptr);
    // The step is back to "10" rather than the "30" typed earlier, which shows that a new window
    // was built.
    EXPECT_EQ(s->txtPasoMin->text(), "10");
    EXPECT_EQ(s->txtFechaIni->text(), "2027-03-01");
}

TEST_F(MenuSolarigrafia, LanguageChangeRetranslatesTheOpenWindow) {
    frmSolarigrafia* s = Abrir();
    ASSERT_NE(s, nullptr);
    s->cmbProyeccion->setCurrentIndex(0);
    s->txtElevCam->setText("33");
    // Switching to English retranslates the captions and the combo items in place, while the
    // selected index and the typed elevation stay as they were.
    ventana_->mnuIdEN->trigger();
    EXPECT_EQ(s->windowTitle(), "Solargraphy preview");
    EXPECT_EQ(s->lblElevCam->text(), QStringLiteral("Camera elevation (°):"));
    EXPECT_EQ(s->cmbProyeccion->currentIndex(), 0);
    EXPECT_EQ(s->cmbProyeccion->itemText(0), "Flat");
    EXPECT_EQ(s->txtElevCam->text(), "33");  // what was typed stays
}
