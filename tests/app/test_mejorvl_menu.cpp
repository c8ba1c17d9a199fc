// The best-Milky-Way-nights window from the main window: its menu entry opens the real window
// (modeless, owned by the main window, one instance for the run), the main window's own services
// give what the window shows, a click on the band moves the main window, and a language change
// reaches the window.
#include "apoyo_menu_herramientas.h"
#include "app/frmMain.h"
#include "planners/TextoResultados.h"
#include "planners/frmMejorVL.h"
#include "platform/PictureBox.h"
#include "platform/RegistroVentanas.h"
#include "platform/Rutas.h"
#include "services/modConfig.h"
#include "services/modI18n.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class MenuMejorVL : public apoyo_menu::VentanaPrincipalConIdiomas {};

TEST_F(MenuMejorVL, AbreCalculaYMueveLaVentanaPrincipal) {
    frmMain& v = *ventana_;
    v.EstablecerObservador(-29.2567, -70.7346);
    ASSERT_TRUE(v.mnuHerrMejorVL->isEnabled());
    v.mnuHerrMejorVL->trigger();
    auto* w = RegistroVentanas::BuscarComo<frmMejorVL>(u"frmMejorVL");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->parentWidget(), &v);
    EXPECT_EQ(w->txtAno->text(), v.TextoAnio());

    w->txtAno->setText("2026");
    w->cmdCalcular->click();
    const QStringList lineas = TextoResultados::PartirLineas(v.MejoresNochesVL(2026));
    ASSERT_GT(lineas.size(), 30);
    ASSERT_EQ(w->lstNoches->count(), lineas.size());
    EXPECT_EQ(w->lstNoches->item(0)->text(), lineas[0]);
    std::vector<std::int16_t> q(365);
    EXPECT_TRUE(v.SerieAnualVL(2026, q));
    EXPECT_EQ(w->calidad, q);
    EXPECT_FALSE(v.SerieAnualVL(2201, q));

    // A click on the band: 01:00 of that night's date in the main window.
    const int i = 150;
    w->picFranja_MouseDown(1, 0, w->picFranja->ScaleWidth() * (i + 0.5f) / 365, 20);
    const QDate d = QDate(2026, 1, 1).addDays(i);
    EXPECT_EQ(v.TextoAnio().toInt(), d.year());
    EXPECT_EQ(v.TextoMes().toInt(), d.month());
    EXPECT_EQ(v.TextoDia().toInt(), d.day());
    EXPECT_EQ(v.MinutosHora(), 60);

    // Hidden on close, the same window comes back with its results.
    w->close();
    v.mnuHerrMejorVL->trigger();
    EXPECT_EQ(RegistroVentanas::BuscarComo<frmMejorVL>(u"frmMejorVL"), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->lstNoches->count(), lineas.size());

    v.mnuIdEN->trigger();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Best Milky Way nights"));
    EXPECT_EQ(w->cmdCalcular->text(), "Calculate");
}

}  // namespace
