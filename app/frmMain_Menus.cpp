// frmMain: the menu bar and its handlers, the language switch, the help manual, the 3D view's
// synchronisation and the elevation angle to the target.
#include "app/frmMain.h"

#include "app/AyudaManual.h"
#include "services/HerramientasMenu.h"
#include "services/NombresHerramientas.h"
#include "app/frmAcercaDe.h"
#include "app/frmConfig.h"
#include "services/modConfig.h"
#include "services/modI18n.h"
#include "engine/modGeo.h"
#include "map/frmCache.h"
#include "map/modMap.h"
#include "services/ServiciosVista3D.h"
#include "platform/Intentar.h"
#include "views3d/modGloboTexturas.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <cmath>
#include <limits>

using modI18n::T;

namespace {

namespace N = NombresHerramientas;

// Adds an action captioned with texto to menu and gives it the Latin-1 name as its object name, so
// code elsewhere can find the entry by name with findChild; the returned action belongs to menu,
// which is the action's parent.
QAction* NuevaEntrada(QMenu* menu, const char* nombre, const QString& texto) {
    QAction* a = menu->addAction(texto);
    a->setObjectName(QString::fromLatin1(nombre));
    return a;
}

// The name goes on both the QMenu and its menuAction, so a lookup by that name finds it whether it
// asks for a QMenu or for a QAction.
QMenu* NuevoMenu(QMenuBar* barra, const char* nombre, const QString& texto) {
    QMenu* m = barra->addMenu(texto);
    m->setObjectName(QString::fromLatin1(nombre));
    m->menuAction()->setObjectName(QString::fromLatin1(nombre));
    return m;
}

}  // namespace

// ---------------------------------------------------------------- the menu bar

void frmMain::CrearMenus() {
    // The captions are fixed literals here, with & marking each entry's keyboard mnemonic; the
    // QAction pointers kept in the members are what the connections below and EntradasHerramientas
    // rely on.
    QMenuBar* barra = menuBar();
    mnuHerr = NuevoMenu(barra, "mnuHerr", QStringLiteral("&Herramientas"));
    mnuHerrSombra = NuevaEntrada(mnuHerr, "mnuHerrSombra", QStringLiteral("Longitud de &sombra..."));
    mnuHerrCdV = NuevaEntrada(mnuHerr, "mnuHerrCdV", QStringLiteral("Campo de &visión..."));
    mnuHerrPdC = NuevaEntrada(mnuHerr, "mnuHerrPdC", QStringLiteral("Profundidad de &campo..."));
    mnuHerrBuscar = NuevaEntrada(mnuHerr, "mnuHerrBuscar", QStringLiteral("&Buscar Sol/Luna en azimut..."));
    mnuHerrEventos = NuevaEntrada(mnuHerr, "mnuHerrEventos", QStringLiteral("&Eventos celestes del año..."));
    mnuHerrMejorVL = NuevaEntrada(mnuHerr, "mnuHerrMejorVL", QStringLiteral("Mejores noches de &Vía Láctea..."));
    mnuHerrFases = NuevaEntrada(mnuHerr, "mnuHerrFases", QStringLiteral("&Fases de la Luna del mes..."));
    mnuHerrAstroSujeto =
        NuevaEntrada(mnuHerr, "mnuHerrAstroSujeto", QStringLiteral("Sol/Luna detrás de un suj&eto..."));
    mnuHerrAstroObjeto =
        NuevaEntrada(mnuHerr, "mnuHerrAstroObjeto", QStringLiteral("Sol/Luna tras un objeto &real..."));
    mnuHerrSolarigrafia =
        NuevaEntrada(mnuHerr, "mnuHerrSolarigrafia", QStringLiteral("Previsualizar &solarigrafia..."));
    // The separator is an action too; naming it lets it be found like the entries around it.
    mnuHerrSep = mnuHerr->addSeparator();
    mnuHerrSep->setObjectName(QStringLiteral("mnuHerrSep"));
    mnuHerrVista3D = NuevaEntrada(mnuHerr, "mnuHerrVista3D", QStringLiteral("Vista 3D del &horizonte..."));
    mnuFotoEsfera = NuevaEntrada(mnuHerr, "mnuFotoEsfera", QStringLiteral("&Visor Fotoesferas"));

    mnuConfig = NuevoMenu(barra, "mnuConfig", QStringLiteral("Co&nfiguración"));
    mnuConfigGeneral = NuevaEntrada(mnuConfig, "mnuConfigGeneral", QStringLiteral("&General..."));
    mnuCdV = NuevaEntrada(mnuConfig, "mnuCdV", QStringLiteral("Campo de &visión"));
    mnuCache = NuevaEntrada(mnuConfig, "mnuCache", QStringLiteral("&Cache"));

    mnuIdioma = NuevoMenu(barra, "mnuIdioma", QStringLiteral("&Idioma"));
    mnuIdES = NuevaEntrada(mnuIdioma, "mnuIdES", QStringLiteral("Espanol"));
    mnuIdEN = NuevaEntrada(mnuIdioma, "mnuIdEN", QStringLiteral("English"));
    mnuIdFR = NuevaEntrada(mnuIdioma, "mnuIdFR", QStringLiteral("Francais"));
    // Only checkability is set here; which of the three languages shows a tick is not decided in
    // this method.
    for (QAction* a : {mnuIdES, mnuIdEN, mnuIdFR}) a->setCheckable(true);

    mnuAyuda = NuevoMenu(barra, "mnuAyuda", QStringLiteral("&Ayuda"));
    mnuAyudaUso = NuevaEntrada(mnuAyuda, "mnuAyudaUso", QStringLiteral("Como usar el programa"));
    mnuAcerca = NuevaEntrada(mnuAyuda, "mnuAcerca", QStringLiteral("&Acerca de..."));

    // Each triggered(bool) signal goes to a handler taking no arguments, which Qt accepts by
    // dropping the bool; a handler added later needs both its action and a line here.
    connect(mnuHerrSombra, &QAction::triggered, this, &frmMain::mnuHerrSombra_Click);
    connect(mnuHerrCdV, &QAction::triggered, this, &frmMain::mnuHerrCdV_Click);
    connect(mnuHerrPdC, &QAction::triggered, this, &frmMain::mnuHerrPdC_Click);
    connect(mnuHerrBuscar, &QAction::triggered, this, &frmMain::mnuHerrBuscar_Click);
    connect(mnuHerrEventos, &QAction::triggered, this, &frmMain::mnuHerrEventos_Click);
    connect(mnuHerrMejorVL, &QAction::triggered, this, &frmMain::mnuHerrMejorVL_Click);
    connect(mnuHerrFases, &QAction::triggered, this, &frmMain::mnuHerrFases_Click);
    connect(mnuHerrAstroSujeto, &QAction::triggered, this, &frmMain::mnuHerrAstroSujeto_Click);
    connect(mnuHerrAstroObjeto, &QAction::triggered, this, &frmMain::mnuHerrAstroObjeto_Click);
    connect(mnuHerrSolarigrafia, &QAction::triggered, this, &frmMain::mnuHerrSolarigrafia_Click);
    connect(mnuHerrVista3D, &QAction::triggered, this, &frmMain::mnuHerrVista3D_Click);
    connect(mnuFotoEsfera, &QAction::triggered, this, &frmMain::mnuFotoEsfera_Click);
    connect(mnuConfigGeneral, &QAction::triggered, this, &frmMain::mnuConfigGeneral_Click);
    connect(mnuCdV, &QAction::triggered, this, &frmMain::mnuCdV_Click);
    connect(mnuCache, &QAction::triggered, this, &frmMain::mnuCache_Click);
    connect(mnuIdES, &QAction::triggered, this, &frmMain::mnuIdES_Click);
    connect(mnuIdEN, &QAction::triggered, this, &frmMain::mnuIdEN_Click);
    connect(mnuIdFR, &QAction::triggered, this, &frmMain::mnuIdFR_Click);
    connect(mnuAyudaUso, &QAction::triggered, this, &frmMain::mnuAyudaUso_Click);
    connect(mnuAcerca, &QAction::triggered, this, &frmMain::mnuAcerca_Click);

    // Must come after every action above exists, because it walks them through
    // EntradasHerramientas; until then the members may still be null.
    ActualizarMenusHerramientas();
}

// Pairs each tool entry with its registry name, 13 in all; the general settings, field-of-view
// settings, language and help entries are not listed, so ActualizarMenusHerramientas never
// disables them.
std::vector<std::pair<QAction*, QStringView>> frmMain::EntradasHerramientas() const {
    return {{mnuHerrSombra, N::CALC_SOMBRA},       {mnuHerrCdV, N::CALC_CDV},
            {mnuHerrPdC, N::CALC_PDC},             {mnuHerrBuscar, N::BUSCAR},
            {mnuHerrEventos, N::EVENTOS},          {mnuHerrMejorVL, N::MEJOR_VL},
            {mnuHerrFases, N::FASES},              {mnuHerrAstroSujeto, N::ASTRO_SUJETO},
            {mnuHerrAstroObjeto, N::ASTRO_OBJETO}, {mnuHerrSolarigrafia, N::SOLARIGRAFIA},
            {mnuHerrVista3D, N::VISTA3D},          {mnuFotoEsfera, N::FOTO_ESFERA},
            {mnuCache, N::CACHE}};
}

void frmMain::ActualizarMenusHerramientas() {
    // An entry is enabled exactly when FabricaDe returns a non-empty factory for its name; null
    // actions are skipped, so this can run before or after CrearMenus.
    for (const auto& [accion, nombre] : EntradasHerramientas())
        if (accion) accion->setEnabled(bool(HerramientasMenu::FabricaDe(nombre)));
}

// ---------------------------------------------------------------- tool windows

QWidget* frmMain::InstanciaHerramienta(const QString& nombre) {
    // A window already registered under the name is returned as it is, so each tool has at most
    // one instance and a second opening reuses the first, even if its factory has since gone.
    if (QWidget* w = RegistroVentanas::Buscar(nombre)) return w;
    const HerramientasMenu::Fabrica fabrica = HerramientasMenu::FabricaDe(nombre);
    if (!fabrica) return nullptr;
    // The panorama viewer has no owner; every other tool window stays above the main window.
    QWidget* w = fabrica(nombre == N::FOTO_ESFERA ? nullptr : this);
    // nullptr comes back both when no factory exists and when the factory built nothing; callers
    // treat both as "nothing to open".
    if (!w) return nullptr;
    // The object name is the tool name, which is what RegistroVentanas::Buscar and BuscarComo
    // later look up.
    w->setObjectName(nombre);
    RegistroVentanas::Registrar(w);
    return w;
}

// An empty function makes EjecutarModal fall back to QDialog::exec.
void frmMain::EstablecerEjecucionModal(FuncionModal f) { ejecutarModal_ = std::move(f); }

int frmMain::EjecutarModal(QDialog& dialogo) {
    // The exit waits while a modal loop of this window is on the stack.
    ++preguntasAbiertas_;
    const int r = ejecutarModal_ ? ejecutarModal_(dialogo) : dialogo.exec();
    // The counter drops before ReanudarSalidaPendiente runs, so a pending exit sees that this loop
    // has ended; r is the dialog's result code, passed back unchanged.
    --preguntasAbiertas_;
    ReanudarSalidaPendiente();
    return r;
}

// modal only takes effect for a QDialog: any other widget is shown, raised and activated without a
// modal loop even when modal is true.
void frmMain::AbrirHerramienta(QStringView nombre, bool modal) {
    QWidget* w = InstanciaHerramienta(nombre.toString());
    if (!w) return;
    auto* d = qobject_cast<QDialog*>(w);
    if (modal && d) {
        EjecutarModal(*d);
        return;
    }
    w->show();
    w->raise();
    w->activateWindow();
}

void frmMain::mnuHerrSombra_Click() { AbrirHerramienta(N::CALC_SOMBRA, false); }
// Of these handlers, only the field-of-view and depth-of-field calculators run as modal dialogs.
void frmMain::mnuHerrCdV_Click() { AbrirHerramienta(N::CALC_CDV, true); }
void frmMain::mnuHerrPdC_Click() { AbrirHerramienta(N::CALC_PDC, true); }
void frmMain::mnuHerrBuscar_Click() { AbrirHerramienta(N::BUSCAR, false); }
void frmMain::mnuHerrEventos_Click() { AbrirHerramienta(N::EVENTOS, false); }
void frmMain::mnuHerrMejorVL_Click() { AbrirHerramienta(N::MEJOR_VL, false); }
void frmMain::mnuHerrFases_Click() { AbrirHerramienta(N::FASES, false); }
void frmMain::mnuHerrAstroSujeto_Click() { AbrirHerramienta(N::ASTRO_SUJETO, false); }
void frmMain::mnuHerrAstroObjeto_Click() { AbrirHerramienta(N::ASTRO_OBJETO, false); }
void frmMain::mnuFotoEsfera_Click() { AbrirHerramienta(N::FOTO_ESFERA, false); }

void frmMain::mnuHerrSolarigrafia_Click() {
    // Zone and date are read before the window is built; a non-finite zone is sent as 0 and an
    // absent target as HerramientasMenu::SIN_OBJETIVO.
    const double tz = HusoControles();
    const InstantePrograma::FechaLeida f = FechaControles();
    QWidget* w = InstanciaHerramienta(N::SOLARIGRAFIA.toString());
    if (!w) return;
    // The window is re-translated at every opening, not only when the language changes.
    if (VentanaTraducible* t = RegistroVentanas::ComoTraducible(w)) t->Retraducir();
    // A window not implementing PrefijableSolarigrafia is shown as it is, without the observer,
    // date or target filled in.
    if (auto* s = dynamic_cast<HerramientasMenu::PrefijableSolarigrafia*>(w)) {
        const double tLat = TieneTgt_ ? TgtLat_ : HerramientasMenu::SIN_OBJETIVO;
        const double tLon = TieneTgt_ ? TgtLon_ : HerramientasMenu::SIN_OBJETIVO;
        // A date part the boxes cannot hold is passed out of range, so the window starts today.
        constexpr int FUERA = std::numeric_limits<int>::max();
        // For example, a date whose month cannot be read sends INT_MAX as the month, while the
        // year and day are passed as read.
        s->PrefijarDesdeContexto(obsLat_, obsLon_, std::isfinite(tz) ? tz : 0, f.anio.value_or(FUERA),
                                 f.mes.value_or(FUERA), f.dia.value_or(FUERA), tLat, tLon);
    }
    // Shown and raised but not activated, unlike AbrirHerramienta's modeless path.
    w->show();
    w->raise();
}

void frmMain::mnuHerrVista3D_Click() {
    // Returns only when there is neither a factory nor an open view; an open view is reused
    // through InstanciaHerramienta even without a factory.
    if (!HerramientasMenu::FabricaDe(N::VISTA3D) && !Vista3DAbierta()) return;
    if (!TieneObs_) {
        QMessageBox::information(this, T(QStringLiteral("msg.titulo_v3d")), T(QStringLiteral("msg.no_observador")));
        return;
    }
    const InstantePrograma::FechaLeida f = FechaControles();
    const double tz = HusoControles();
    // The hour bar counts minutes: 630 becomes 10.5 hours.
    const double h = hsbHour->value() / 60.0;
    // Without a target both angles stay SIN_ANGULO_VISTA3D; with one, yaw is the initial bearing
    // from observer to target and pitch the elevation angle, as in SincronizarVista3D.
    double yaw = SIN_ANGULO_VISTA3D, pitch = SIN_ANGULO_VISTA3D;
    if (TieneTgt_) {
        yaw = modGeo::RumboInicial(obsLat_, obsLon_, TgtLat_, TgtLon_);
        pitch = AnguloElevacionObjetivo();
    }
    // Date parts that could not be read are sent as 0, and a non-finite zone as 0.
    if (auto* v = dynamic_cast<MostrableVista3D*>(InstanciaHerramienta(N::VISTA3D.toString())))
        v->mostrar(obsLat_, obsLon_, yaw, pitch, f.anio.value_or(0), f.mes.value_or(0), f.dia.value_or(0),
                   std::isfinite(tz) ? tz : 0, h);
}

void frmMain::mnuConfigGeneral_Click() {
    // Created at its first opening, then hidden and shown again; each opening reads the record afresh.
    auto* dialogo = RegistroVentanas::BuscarComo<frmConfig>(u"frmConfig");
    if (!dialogo) {
        // The callback reloads the globe from the path it is given and returns what
        // modGlobo::RecargarGlobo returns.
        dialogo = new frmConfig(this, [](const QString& ruta) { return modGlobo::RecargarGlobo(ruta); });
        dialogo->Form_Load();
    }
    dialogo->PrepararApertura();
    EjecutarModal(*dialogo);
    // Runs whatever the dialog returned, so a cancelled dialog also causes a full refresh.
    RefrescarTodo();
}

void frmMain::mnuCache_Click() {
    auto* d = qobject_cast<frmCache*>(InstanciaHerramienta(N::CACHE.toString()));
    if (!d) return;
    EjecutarModal(*d);
    // Only when the dialog reports a cleanup are the map textures held in memory dropped and
    // everything redrawn.
    if (d->HuboLimpieza) {
        modMap::LiberarTexturasMapa();
        RefrescarTodo();
    }
}

void frmMain::mnuAcerca_Click() {
    // Created and loaded at the first opening; closing it only hides it.
    auto* dialogo = RegistroVentanas::BuscarComo<frmAcercaDe>(u"frmAcercaDe");
    if (!dialogo) {
        dialogo = new frmAcercaDe(this);
        dialogo->Form_Load({NombrePrograma, VersionPrograma, Copyright, Web, email});
    }
    EjecutarModal(*dialogo);
}

// ---------------------------------------------------------------- language

void frmMain::mnuIdES_Click() { CambiarIdioma(QStringLiteral("es")); }
void frmMain::mnuIdEN_Click() { CambiarIdioma(QStringLiteral("en")); }
void frmMain::mnuIdFR_Click() { CambiarIdioma(QStringLiteral("fr")); }

void frmMain::CambiarIdioma(const QString& codigo) {
    // Order matters: the choice is stored, the program's strings and Qt's own translation are
    // loaded, and only then are the windows re-translated; Qt's translation follows IdiomaActual
    // rather than codigo.
    modConfig::Configuracion.Idioma = codigo;
    modI18n::CargarIdioma(codigo);
    modI18n::CargarTraduccionQt(modI18n::IdiomaActual());
    Retraducir();
    // QPointer lets windows destroyed since registration show up as null and be skipped; the main
    // window is skipped by pointer or by name because Retraducir above already handled it.
    for (const QPointer<QWidget> w : RegistroVentanas::Ventanas()) {
        if (!w || w == this || w->objectName() == u"frmMain") continue;
        if (VentanaTraducible* t = RegistroVentanas::ComoTraducible(w)) t->Retraducir();
    }
    // The configuration is saved after all windows have their new texts, then the map is redrawn.
    modConfig::GuardarConfig();
    RedibujarMapa();
}

// ---------------------------------------------------------------- help

void frmMain::mnuAyudaUso_Click() { AbrirManualAyuda(); }

void frmMain::AbrirManualAyuda() {
    QString ruta;
    // AbrirManual fills ruta with the manual's path; it is used only in the message below, in the
    // platform's separators.
    if (AyudaManual::AbrirManual(modI18n::IdiomaActual(), &ruta)) return;
    // No browser, or it refused: the user can still open the file by hand.
    Avisar(modI18n::TF(QStringLiteral("msg.ayuda.no_abierto"), QDir::toNativeSeparators(ruta)),
           modI18n::T(QStringLiteral("msg.ayuda.titulo")));
}

// ---------------------------------------------------------------- target and 3D view

double frmMain::AnguloElevacionObjetivo() const {
    // 0 when either point is missing; otherwise the elevation uses the two points and the heights
    // AlturaSiCargada gives for each.
    if (!TieneObs_ || !TieneTgt_) return 0;
    return modGeo::AnguloElevacion(obsLat_, obsLon_, TgtLat_, TgtLon_,
                                    HerramientasMenu::AlturaSiCargada(obsLat_, obsLon_),
                                    HerramientasMenu::AlturaSiCargada(TgtLat_, TgtLon_));
}

// True while a window is registered under the 3D view's name.
bool frmMain::Vista3DAbierta() const { return RegistroVentanas::Buscar(N::VISTA3D) != nullptr; }

void frmMain::SincronizarFechaVista3D() {
    // Every step returns silently: no open view, an unrepresentable date, a non-finite zone or a
    // date FechaParaVista3D refuses leaves the view's date as it was.
    auto* v = RegistroVentanas::BuscarComo<ServiciosVista3D>(N::VISTA3D);
    if (!v) return;
    const InstantePrograma::FechaLeida f = FechaControles();
    const double tz = HusoControles();
    if (!f.Representable() || !std::isfinite(tz)) return;
    if (!FechaParaVista3D(*f.anio, *f.mes, *f.dia)) return;
    // The hour is sent from the bar's minutes, e.g. 75 minutes as 1.25.
    v->ActualizarFecha(*f.anio, *f.mes, *f.dia, tz, hsbHour->value() / 60.0);
}

void frmMain::SincronizarVista3D(bool completo) {
    auto* v = RegistroVentanas::BuscarComo<ServiciosVista3D>(N::VISTA3D);
    // Nothing is sent without an open view or without an observer.
    if (!v || !TieneObs_) return;
    double yaw = SIN_ANGULO_VISTA3D, pitch = SIN_ANGULO_VISTA3D;
    if (TieneTgt_) {
        yaw = modGeo::RumboInicial(obsLat_, obsLon_, TgtLat_, TgtLon_);
        pitch = AnguloElevacionObjetivo();
    }
    // A partial call only turns the camera, and only when yaw is above UMBRAL_ANGULO_VISTA3D; the
    // terrain and the date are left as they are.
    if (!completo) {
        if (yaw > UMBRAL_ANGULO_VISTA3D) v->ActualizarYaw(yaw, pitch);
        return;
    }
    // A new observer builds the view's terrain from the elevation tiles (disk and network): a
    // failure there is said in the log and the date still reaches the view.
    Intentar("frmMain::SincronizarVista3D: ActualizarObservador",
             [&] { v->ActualizarObservador(obsLat_, obsLon_, yaw, pitch); });
    SincronizarFechaVista3D();
}
