// The events window from the main window's menu: it opens owned by the main window, follows a
// language change, reads the main window's year, and a calendar click moves the main window.
#include "apoyo_menu_herramientas.h"
#include "app/frmMain.h"
#include "planners/PanelResultados.h"
#include "planners/frmEventos.h"
#include "platform/PictureBox.h"
#include "platform/RegistroVentanas.h"
#include "platform/Rutas.h"
#include "services/modConfig.h"
#include "services/modI18n.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

class VentanaEventosMenu : public apoyo_menu::VentanaPrincipalConIdiomas {};

}  // namespace

TEST_F(VentanaEventosMenu, OpensFromTheMenuAndMovesTheMainWindow) {
    frmMain& v = *ventana_;
    ASSERT_TRUE(v.mnuHerrEventos->isEnabled());
    v.IrAFechaHora(2024, 3, 1, 9, 0);
    v.mnuHerrEventos->trigger();
    auto* w = qobject_cast<frmEventos*>(RegistroVentanas::Buscar(u"frmEventos"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), &v);
    EXPECT_EQ(w->txtAno->text(), "2024");

    v.mnuIdFR_Click();
    EXPECT_EQ(w->cmdCalcular->text(), QStringLiteral("Calculer"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Événements célestes de l'année"));

    w->cmdCalcular->click();
    EXPECT_EQ(w->anioCal, 2024);
    EXPECT_EQ(v.EventosCelestes(2024), w->textoEventos);
    ASSERT_TRUE(w->geometria);
    const auto& g = *w->geometria;
    w->picCal_MouseDown(1, 0, CalendarioEventos::CentroX(g, 8), CalendarioEventos::CentroY(g, 4));
    EXPECT_EQ(v.txtYear->text(), "2024");
    EXPECT_EQ(v.txtMonth->text(), "4");
    EXPECT_EQ(v.txtDay->text(), "8");
    EXPECT_EQ(v.hsbHour->value(), 720);

    w->close();  // the close box hides it; the calculation stays
    EXPECT_FALSE(w->isVisible());
    v.mnuHerrEventos->trigger();
    EXPECT_EQ(RegistroVentanas::Buscar(u"frmEventos"), w);
    EXPECT_EQ(w->anioCal, 2024);
}
