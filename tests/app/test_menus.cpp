// The main window's menus: entries present and disabled while their window does not exist, the
// language switch through every loaded window and the settings file, the base-map list kept
// across it, the settings dialog and the About box run from the menu, the tool notifications,
// the elevation angle to the target and the field-of-view refresh.
#include "engine/modAstro.h"
#include "services/HerramientasMenu.h"
#include "services/HerramientasNotificadas.h"
#include "app/frmAcercaDe.h"
#include "app/frmConfig.h"
#include "app/frmMain.h"
#include "services/modConfig.h"
#include "services/modI18n.h"
#include "engine/modGeo.h"
#include "map/frmCdV.h"
#include "map/modCampoVision.h"
#include "platform/Rutas.h"
#include "services/ServiciosVista3D.h"
#include "tests/support/apoyo_idiomas.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

// A shadow calculator stand-in: counts the notifications and takes its caption from a key.
class CalcSombraFalsa : public QDialog, public VentanaTraducible, public ReceptorSol {
public:
    // The owner is passed as the QDialog parent, which is what lets the tests find the main window
    // as parentWidget.
    explicit CalcSombraFalsa(QWidget* propietario) : QDialog(propietario) {}
    // The caption comes from the same key as the menu entry, so after the switch to English the
    // title keeps the "&" of the menu text.
    void Retraducir() override { setWindowTitle(modI18n::T("menu.herr.sombra")); }
    // Each sun notification from the main window adds one, which the panel-refresh test counts.
    void ActualizarDesdeSol() override { ++avisos; }
    int avisos = 0;
};

// Every modal window the main window opens is recorded, then closed with its close box.
void CerrarCadaModal(frmMain& v, QList<QDialog*>& abiertos) {
    // The runner is called in place of a blocking exec. It records the dialog, closes it at once
    // and returns 0. The list is captured by reference, so it must outlive every menu trigger in
    // the test.
    v.EstablecerEjecucionModal([&abiertos](QDialog& d) {
        abiertos << &d;
        d.close();
        return 0;
    });
}

// The fixture sets up a temporary program folder with the language files copied in and three empty
// globe texture files. It unloads all languages so that each test starts from a fresh load, and it
// sends configuration warnings nowhere.
class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta_.isValid());
        QDir(carpeta_.path()).mkpath("recursos/mundo_texturas");
        ASSERT_TRUE(apoyo::CopiarIdiomas(carpeta_.path()));
        // The files only need to exist. The settings dialog later preselects "mundo_200401.jpg"
        // from among them.
        for (const char* img : {"luna.jpg", "mundo_200401.jpg", "sol.jpg"}) {
            QFile f(carpeta_.path() + "/recursos/mundo_texturas/" + img);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        EstablecerCarpetaPrograma(carpeta_.path());
        modI18n::DescargarIdiomas();
        modConfig::EstablecerAviso([](const QString&) {});
    }

    void TearDown() override {
        // The window is destroyed first, while the program folder and the factories it was built
        // with are still in place. The fake shadow factory is then removed so that it does not
        // leak into later tests.
        ventana_.reset();
        HerramientasMenu::RegistrarFabrica("frmCalcSombra", {});
        modConfig::EstablecerAviso({});
        modI18n::DescargarIdiomas();
        EstablecerCarpetaPrograma(QString());
    }

    frmMain& Iniciar() {
        // The old window is destroyed before the new one is built. Otherwise two main windows
        // would exist for a moment, both registering their tool windows. The restart check in the
        // language test depends on this.
        ventana_.reset();
        ventana_ = std::make_unique<frmMain>();
        ventana_->EstablecerAviso([](const QString&, const QString&) {});
        ventana_->Form_Load();
        return *ventana_;
    }

    QString LeerIni(const char* seccion, const char* clave) const {
        return modConfig::LeerINI(modConfig::RutaINI(), seccion, clave, "<none>");
    }

    QTemporaryDir carpeta_;
    std::unique_ptr<frmMain> ventana_;
};

}  // namespace

// ---------------------------------------------------------------- the menu bar

TEST_F(Menus, EntradasSinVentanaEstanDesactivadas) {
    frmMain& v = Iniciar();
    // Take the shadow calculator's factory away to see an entry without its window.
    HerramientasMenu::RegistrarFabrica("frmCalcSombra", {});
    // The menu state is recomputed after the factory is removed. Without this call the shadow
    // entry would keep whatever state it had when the window started.
    v.ActualizarMenusHerramientas();
    for (QAction* a : {v.mnuHerrSombra})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QAction* a : {v.mnuHerrCdV, v.mnuHerrPdC, v.mnuHerrAstroSujeto, v.mnuHerrSolarigrafia, v.mnuHerrBuscar,
                       v.mnuHerrEventos, v.mnuHerrFases, v.mnuHerrMejorVL, v.mnuHerrAstroObjeto, v.mnuHerrVista3D,
                       v.mnuFotoEsfera, v.mnuConfigGeneral, v.mnuCdV, v.mnuCache,
                       v.mnuIdES, v.mnuIdEN, v.mnuIdFR, v.mnuAyudaUso, v.mnuAcerca, v.mnuSalir})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(v.mnuHerrSep->isSeparator());

    // A disabled entry triggered anyway opens nothing.
    v.mnuHerrSombra_Click();
    EXPECT_EQ(RegistroVentanas::Buscar(u"frmCalcSombra"), nullptr);

    // Once the window exists its entry works: created once, modeless, owned by the main window.
    HerramientasMenu::RegistrarFabrica("frmCalcSombra", [](QWidget* p) { return new CalcSombraFalsa(p); });
    v.ActualizarMenusHerramientas();
    EXPECT_TRUE(v.mnuHerrSombra->isEnabled());
    v.mnuHerrSombra->trigger();
    QWidget* w = RegistroVentanas::Buscar(u"frmCalcSombra");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->parentWidget(), &v);
    w->hide();
    // Triggering again after hide returns the same registered instance instead of building a
    // second one.
    v.mnuHerrSombra->trigger();
    EXPECT_EQ(RegistroVentanas::Buscar(u"frmCalcSombra"), w);
}

TEST_F(Menus, CaptionsDeDisenoYFijos) {
    frmMain& v = Iniciar();  // Spanish
    // With a fresh settings file in the temporary folder, the window starts in Spanish with the
    // Spanish entry checked. The "&" marks the mnemonic.
    EXPECT_EQ(v.mnuHerr->title(), QStringLiteral("&Herramientas"));
    EXPECT_EQ(v.mnuConfigGeneral->text(), "&General...");
    EXPECT_EQ(v.mnuCdV->text(), QString::fromUtf8("Campo de &visión"));
    EXPECT_EQ(v.cmdCampoVision->text(), "Conf.");
    EXPECT_TRUE(v.mnuIdES->isChecked());
    EXPECT_FALSE(v.mnuIdEN->isChecked());
}

// ---------------------------------------------------------------- language

TEST_F(Menus, CambiarIdiomaTraduceTodoYSeGuarda) {
    frmMain& v = Iniciar();
    // A hidden tool window and the field-of-view options, both loaded.
    HerramientasMenu::RegistrarFabrica("frmCalcSombra", [](QWidget* p) { return new CalcSombraFalsa(p); });
    // InstanciaHerramienta creates the tool window without showing it. This is how the tests get a
    // hidden, loaded calculator.
    auto* sombra = static_cast<CalcSombraFalsa*>(v.InstanciaHerramienta("frmCalcSombra"));
    ASSERT_NE(sombra, nullptr);
    frmCdV* cdv = v.VentanaCdV();
    ASSERT_NE(cdv, nullptr);
    EXPECT_FALSE(cdv->isVisible());

    // A base map list with the second map selected: kept, and its handler runs once.
    auto* proveedor = new QComboBox(v.centralWidget());
    proveedor->setObjectName("cmbProvider");
    proveedor->addItems({"a", "b", "c"});
    proveedor->setCurrentIndex(1);
    int cambios = 0;
    QObject::connect(proveedor, &QComboBox::currentIndexChanged, [&cambios] { ++cambios; });

    v.mnuIdEN->trigger();

    EXPECT_EQ(modI18n::IdiomaActual(), "en");
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Velmora Foto Quintel"));
    EXPECT_EQ(v.mnuHerr->title(), "&Tools");
    EXPECT_EQ(v.mnuHerrSombra->text(), QStringLiteral("&Shadow length..."));
    EXPECT_EQ(v.mnuAyudaUso->text(), QStringLiteral("&How to use the program"));
    EXPECT_EQ(v.lblYear->text(), QStringLiteral("Year:"));
    EXPECT_EQ(v.chkCdV->text(), QStringLiteral("Field of view"));
    EXPECT_EQ(v.cmdGoto->text(), QStringLiteral("Go"));
    EXPECT_TRUE(v.lblSunRise->text().startsWith("Sunrise"));
    EXPECT_FALSE(v.mnuIdES->isChecked());
    EXPECT_TRUE(v.mnuIdEN->isChecked());
    EXPECT_FALSE(v.mnuIdFR->isChecked());
    // Fixed captions stay.
    EXPECT_EQ(v.mnuConfigGeneral->text(), "&General...");

    EXPECT_EQ(sombra->windowTitle(), QStringLiteral("&Shadow length..."));
    EXPECT_EQ(cdv->windowTitle(), QStringLiteral("Field of view"));
    EXPECT_EQ(cdv->lblFocal->text(), QStringLiteral("Focal length (mm):"));

    EXPECT_EQ(proveedor->currentIndex(), 1);
    EXPECT_EQ(cambios, 1);
    EXPECT_EQ(proveedor->itemText(2), QStringLiteral("Esri satellite"));

    // The choice is saved under [Interfaz] Idioma in the settings file.
    EXPECT_EQ(LeerIni("Interfaz", "Idioma"), "en");

    // A restart comes up in English.
    frmMain& otra = Iniciar();
    EXPECT_EQ(modI18n::IdiomaActual(), "en");
    EXPECT_EQ(otra.mnuHerr->title(), "&Tools");
    EXPECT_TRUE(otra.mnuIdEN->isChecked());
}

TEST_F(Menus, TodosLosTextosVisiblesCambianDeIdioma) {
    frmMain& v = Iniciar();
    // Processing pending events first settles which widgets are visible, so the two snapshots
    // below see the same set.
    QApplication::processEvents();
    // The snapshot records "objectName=text" for each visible labelled widget and for five menu
    // actions. It is taken twice over the same widgets in the same order, so entries can be
    // compared by index.
    auto textos = [&v] {
        QStringList t;
        for (QLabel* l : v.findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty()) t << l->objectName() + "=" + l->text();
        for (QAbstractButton* b : v.findChildren<QAbstractButton*>())
            if (b->isVisible() && !b->text().isEmpty()) t << b->objectName() + "=" + b->text();
        for (QAction* a : {v.mnuHerr->menuAction(), v.mnuConfig->menuAction(), v.mnuIdioma->menuAction(),
                           v.mnuAyuda->menuAction(), v.mnuSalir})
            t << a->objectName() + "=" + a->text();
        return t;
    };
    const QStringList antes = textos();
    v.mnuIdFR->trigger();
    const QStringList despues = textos();
    // Equal sizes mean no widget appeared or vanished with the switch, which the pairwise
    // comparison below needs.
    ASSERT_EQ(antes.size(), despues.size());
    // Texts that are the same in both languages or never translated.
    const QStringList iguales{"lblObsCoord", "lblTgtCoord", "cmdCampoVision", "lblVelocidadValor", "cmdZoomIn", "cmdZoomOut", "lblEscala"};
    int cambiados = 0;
    for (qsizetype i = 0; i < antes.size(); ++i) {
        const QString nombre = antes[i].section('=', 0, 0);
        // Excluded names and unnamed widgets are skipped. Every other entry must differ after the
        // switch to French, or the test reports it by name.
        if (iguales.contains(nombre) || nombre.isEmpty()) continue;
        if (antes[i] != despues[i]) ++cambiados;
        else ADD_FAILURE() << "unchanged: " << antes[i].toStdString();
    }
    EXPECT_GT(cambiados, 20);
}

// ---------------------------------------------------------------- dialogs from the menu

TEST_F(Menus, ConfiguracionModalYRefrescoAlCerrar) {
    frmMain& v = Iniciar();
    QString preseleccion;
    // The runner checks that the dialog is a modal frmConfig, records the texture it preselects,
    // picks transition 0 and accepts it.
    v.EstablecerEjecucionModal([&preseleccion](QDialog& d) {
        auto* c = qobject_cast<frmConfig*>(&d);
        EXPECT_NE(c, nullptr);
        if (!c) return 0;
        EXPECT_TRUE(c->isModal());
        EXPECT_NE(c->parentWidget(), nullptr);  // owned by the main window
        preseleccion = c->cmbGloboTextura->currentText();
        c->cmbTransicion->setCurrentIndex(0);
        c->cmdAceptar->click();
        return int(QDialog::Accepted);
    });
    // The counters are reset so that "completos" counts only the full refresh that follows the
    // accepted dialog.
    v.ReiniciarContadores();
    v.mnuConfigGeneral->trigger();
    EXPECT_EQ(preseleccion, "mundo_200401.jpg");
    EXPECT_EQ(modConfig::Configuracion.Transicion, 0);
    // After accepting, the stored globe texture is empty even though "mundo_200401.jpg" was
    // preselected.
    EXPECT_EQ(modConfig::Configuracion.TexturaGlobo, "");
    EXPECT_EQ(LeerIni("Mapa", "Transicion"), "0");
    EXPECT_EQ(v.Contadores().completos, 1);
}

TEST_F(Menus, ConfiguracionEsUnaVentanaQueSigueTraduciendoseOculta) {
    frmMain& v = Iniciar();
    QList<QDialog*> abiertos;
    CerrarCadaModal(v, abiertos);
    v.mnuConfigGeneral->trigger();
    ASSERT_EQ(abiertos.size(), 1);
    auto* c = qobject_cast<frmConfig*>(abiertos[0]);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->parentWidget(), &v);
    c->cmbTransicion->setCurrentIndex(1);
    // The dialog is hidden but still loaded, so the language change reaches it. Transition index 1
    // now reads "Cross-fade".
    v.CambiarIdioma("en");
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(c->cmbTransicion->currentText(), QStringLiteral("Cross-fade"));
    // The second trigger runs the same dialog object again rather than building a new one.
    v.mnuConfigGeneral->trigger();
    ASSERT_EQ(abiertos.size(), 2);
    EXPECT_EQ(abiertos[1], abiertos[0]);
}

TEST_F(Menus, AcercaDeMuestraNombreYVersion) {
    frmMain& v = Iniciar();
    QStringList vistos;
    v.EstablecerEjecucionModal([&vistos](QDialog& d) {
        auto* a = qobject_cast<frmAcercaDe*>(&d);
        EXPECT_NE(a, nullptr);
        if (!a) return 0;
        vistos << a->windowTitle() << a->lblNombrePrograma->text() << a->lblVersion->text() << a->lblWeb->text();
        return 0;
    });
    v.mnuAcerca->trigger();
    ASSERT_EQ(vistos.size(), 4);
    EXPECT_EQ(vistos[0], QStringLiteral("Acerca de Velmora Foto Quintel"));
    EXPECT_EQ(vistos[1], v.NombrePrograma);
    // The version label is compared against a fixed string.
    EXPECT_EQ(vistos[2], "Vers. 1.05");
    EXPECT_EQ(vistos[3], v.Web);
}

TEST_F(Menus, AcercaDeCerradoSeVuelveAMostrarSinRecargar) {
    frmMain& v = Iniciar();
    QList<QDialog*> abiertos;
    CerrarCadaModal(v, abiertos);
    v.mnuAcerca->trigger();
    ASSERT_EQ(abiertos.size(), 1);
    auto* a = qobject_cast<frmAcercaDe*>(abiertos[0]);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->parentWidget(), &v);
    // The marker survives the second trigger, which proves the dialog is shown again without being
    // rebuilt or reloaded.
    a->lblVersion->setText("marca");
    v.mnuAcerca->trigger();
    ASSERT_EQ(abiertos.size(), 2);
    EXPECT_EQ(abiertos[1], abiertos[0]);
    EXPECT_EQ(a->lblVersion->text(), "marca");
}

// ---------------------------------------------------------------- notifications

TEST_F(Menus, LaCalculadoraOcultaRecibeCadaRefrescoDelPanel) {
    frmMain& v = Iniciar();
    // With no calculator loaded the notification goes nowhere and does not fail.
    v.NotificarCalcSombra();  // none loaded: nothing happens
    HerramientasMenu::RegistrarFabrica("frmCalcSombra", [](QWidget* p) { return new CalcSombraFalsa(p); });
    auto* sombra = static_cast<CalcSombraFalsa*>(v.InstanciaHerramienta("frmCalcSombra"));
    ASSERT_FALSE(sombra->isVisible());
    // Both a partial refresh and a full refresh of the panel notify the hidden calculator, which
    // gives a count of 2.
    v.ActualizarPanelInfo(false);
    v.ActualizarPanelInfo(true);
    EXPECT_EQ(sombra->avisos, 2);
}

// ---------------------------------------------------------------- elevation angle

TEST_F(Menus, AnguloElevacionObjetivoUsaLaAlturaCargada) {
    frmMain& v = Iniciar();
    // Without a target the angle is exactly 0.
    EXPECT_DOUBLE_EQ(v.AnguloElevacionObjetivo(), 0);  // no target
    v.EstablecerObjetivo(40.4168 + 0.09, -3.7038, true);
    const double llano = v.AnguloElevacionObjetivo();
    EXPECT_LT(llano, 0);
    // With no heights loaded the angle is negative. The injected height function then gives 1000 m
    // north of latitude 40.45, which covers the target at 40.5068, and that lifts the angle above
    // 5 degrees.
    HerramientasMenu::EstablecerAlturaSiCargada([](double lat, double) { return lat > 40.45 ? 1000.0 : 0.0; });
    EXPECT_GT(v.AnguloElevacionObjetivo(), 5);
    // The function is cleared so that later tests see no heights.
    HerramientasMenu::EstablecerAlturaSiCargada({});
}

// ---------------------------------------------------------------- field of view

TEST_F(Menus, RefrescarFOVEscribeTextoTooltipYRepinta) {
    frmMain& v = Iniciar();
    frmCdV* cdv = v.VentanaCdV();
    v.ReiniciarContadores();
    // Setting the focal-length text refreshes the label on its own. For 50 mm the label starts
    // "FOV: 39" and exactly one map repaint follows.
    cdv->txtFocal->setText("50");
    EXPECT_EQ(cdv->lblFOVInfo->text(),
              modCampoVision::TextoFOV(modCampoVision::CalcularFOV(cdv->Ajustes()), false, QLocale::system()));
    EXPECT_TRUE(cdv->lblFOVInfo->text().startsWith("FOV: 39"));
    EXPECT_EQ(v.chkCdV->toolTip(), QString::fromUtf8("Apuntar a: Centro Galáctico"));
    EXPECT_EQ(v.Contadores().repintados, 1);
    cdv->txtFocal->setText("x");
    // Text that is not a number gives a fixed invalid-focal message instead of a field of view.
    EXPECT_EQ(cdv->lblFOVInfo->text(), QString::fromUtf8("FOV: focal inválida"));

    // "Objetivo" activates the target even when none was placed in this run.
    EXPECT_FALSE(v.TieneTgt());
    // Choosing the target as the aim point turns the target on, even when none was placed.
    cdv->cmbApuntar->setCurrentIndex(modCampoVision::APUNTAR_OBJETIVO);
    EXPECT_TRUE(v.TieneTgt());

    // The button and the menu show the same window, which only hides when closed.
    v.cmdCampoVision->click();
    EXPECT_TRUE(cdv->isVisible());
    cdv->close();
    v.mnuCdV->trigger();
    // The button and the menu share one window. Closing it only hides it, so the menu brings back
    // the same pointer.
    EXPECT_EQ(v.VentanaCdV(), cdv);
    EXPECT_TRUE(cdv->isVisible());
}

// ---------------------------------------------------------------- 3D view

namespace {

// An open 3D horizon view stand-in: records what the main window tells it.
class Vista3DFalsa : public QWidget, public ServiciosVista3D {
public:
    // Registering under the name "frmVista3D" is what makes the main window report the 3D view as
    // open.
    Vista3DFalsa() { setObjectName("frmVista3D"); RegistroVentanas::Registrar(this); }
    void ActualizarHora(double h) override { llamadas << QStringLiteral("hora %1").arg(h); }
    void ActualizarFecha(int y, int m, int d, double, double) override {
        llamadas << QStringLiteral("fecha %1-%2-%3").arg(y).arg(m).arg(d);
    }
    // The yaw is rounded to whole degrees, so the expected texts use integers.
    void ActualizarYaw(double yaw, double) override { llamadas << QStringLiteral("yaw %1").arg(std::lround(yaw)); }
    void ActualizarObservador(double lat, double lon, double yaw, double) override {
        llamadas << QStringLiteral("observador %1 %2 %3").arg(lat).arg(lon).arg(std::lround(yaw));
    }
    QStringList llamadas;
};

}  // namespace

TEST_F(Menus, LaVista3DAbiertaSigueAlIrAYALaFecha) {
    frmMain& v = Iniciar();
    EXPECT_FALSE(v.Vista3DAbierta());
    // With no view open, both sync calls return without effect.
    v.SincronizarVista3D(true);  // none open: nothing happens
    v.SincronizarFechaVista3D();

    Vista3DFalsa vista;
    EXPECT_TRUE(v.Vista3DAbierta());
    v.txtGoto->setText("10, 20");
    v.cmdGoto->click();
    // "10, 20" is read as latitude 10 and longitude 20. The Go button passes the observer with a
    // yaw that prints as -9999, and the date update is sent last.
    EXPECT_TRUE(vista.llamadas.contains("observador 10 20 -9999")) << vista.llamadas.join("; ").toStdString();
    EXPECT_TRUE(vista.llamadas.last().startsWith("fecha "));

    vista.llamadas.clear();
    v.txtYear->setText("2027");
    // Editing the year alone sends a date that keeps the current month and day.
    EXPECT_TRUE(vista.llamadas.contains(QStringLiteral("fecha 2027-%1-%2").arg(v.txtMonth->text(), v.txtDay->text())));

    vista.llamadas.clear();
    v.IrAFechaHora(2026, 8, 12, 19, 30);
    EXPECT_TRUE(vista.llamadas.contains("fecha 2026-8-12"));

    vista.llamadas.clear();
    // No date call is made for a year the view rejects.
    v.txtYear->setText("1800");  // a date the view does not take
    EXPECT_FALSE(vista.llamadas.join(" ").contains("fecha"));

    // Only the target moved: the heading, towards the target due east.
    vista.llamadas.clear();
    v.EstablecerObjetivo(10, 21, true);
    // The target at (10, 21) lies due east of the observer at (10, 20), so the bearing rounds to
    // 90. Passing false sends only the heading, which gives the single call checked below.
    v.SincronizarVista3D(false);
    ASSERT_EQ(vista.llamadas.size(), 1);
    EXPECT_EQ(vista.llamadas[0], "yaw 90");
}
