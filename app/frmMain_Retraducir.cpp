// frmMain: the re-translation of the main window, at start-up and after a language change.
// Every assignment stands alone: a control that is missing is skipped and the next one runs.
#include "app/frmMain.h"

#include "app/PanelInfo.h"
#include "services/modI18n.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTimer>

using modI18n::T;

namespace {

void PonerTexto(QAction* a, const char* clave) {
    if (a) a->setText(T(QString::fromLatin1(clave)));
}

void PonerTexto(QMenu* m, const char* clave) {
    if (m) m->menuAction()->setText(T(QString::fromLatin1(clave)));
}

// Labels and buttons of the window found by name, so that the controls of every part of the
// window are translated whichever part creates them.
void PonerTextoControl(QWidget* ventana, const char* nombre, const QString& texto) {
    QWidget* w = ventana->findChild<QWidget*>(QString::fromLatin1(nombre));
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(texto);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(texto);
}

void PonerTooltipControl(QWidget* ventana, const char* nombre, const QString& texto) {
    if (QWidget* w = ventana->findChild<QWidget*>(QString::fromLatin1(nombre))) w->setToolTip(texto);
}

}  // namespace

void frmMain::Retraducir() {
    // 1. Caption.
    ActualizarTitulo(QString());

    // 2. Menus. "&General..." and "Campo de &visión" keep their captions in every language.
    PonerTexto(mnuHerr, "menu.herramientas");
    PonerTexto(mnuConfig, "menu.config");
    PonerTexto(mnuCache, "menu.cache");
    PonerTexto(mnuAcerca, "menu.acerca");
    PonerTexto(mnuSalir, "menu.salir");
    PonerTexto(mnuFotoEsfera, "menu.foto_esfera");
    PonerTexto(mnuHerrSombra, "menu.herr.sombra");
    PonerTexto(mnuHerrCdV, "menu.herr.cdv");
    PonerTexto(mnuHerrPdC, "menu.herr.pdc");
    PonerTexto(mnuHerrBuscar, "menu.herr.buscar");
    PonerTexto(mnuHerrEventos, "menu.herr.eventos");
    PonerTexto(mnuHerrMejorVL, "menu.herr.mejorvl");
    PonerTexto(mnuHerrFases, "menu.herr.fases");
    PonerTexto(mnuHerrAstroSujeto, "menu.herr.astro_sujeto");
    PonerTexto(mnuHerrAstroObjeto, "menu.herr.astro_objeto");
    PonerTexto(mnuHerrSolarigrafia, "menu.herr.solarigrafia");
    PonerTexto(mnuHerrVista3D, "menu.herr.vista3d");
    PonerTexto(mnuIdioma, "menu.idioma");
    PonerTexto(mnuIdES, "menu.idioma.es");
    PonerTexto(mnuIdEN, "menu.idioma.en");
    PonerTexto(mnuIdFR, "menu.idioma.fr");
    PonerTexto(mnuAyuda, "menu.ayuda");
    PonerTexto(mnuAyudaUso, "menu.ayuda.usar");

    // 3. The check mark of the current language.
    const QString idioma = modI18n::IdiomaActual();
    if (mnuIdES) mnuIdES->setChecked(idioma == u"es");
    if (mnuIdEN) mnuIdEN->setChecked(idioma == u"en");
    if (mnuIdFR) mnuIdFR->setChecked(idioma == u"fr");

    // 4. Base-map list, rebuilt quietly; the selection then runs its handler exactly once.
    if (auto* lista = findChild<QComboBox*>(QStringLiteral("cmbProvider"))) {
        const int recordado = lista->currentIndex();
        lista->blockSignals(true);
        lista->clear();
        lista->addItems({T(QStringLiteral("main.provider.osm")), T(QStringLiteral("main.provider.topo")),
                         T(QStringLiteral("main.provider.esri"))});
        lista->setCurrentIndex(-1);
        lista->blockSignals(false);
        lista->setCurrentIndex(recordado >= 0 && recordado <= 2 ? recordado : 0);
    }

    // 5. Captions and the two tooltips.
    const std::pair<const char*, const char*> textos[] = {
        {"lblSecSol", "main.sec.sol"},
        {"lblSecLuna", "main.sec.luna"},
        {"lblSecGeo", "main.sec.geo"},
        {"lblTZ", "main.lbl.tz"},
        {"lblYear", "main.lbl.year"},
        {"lblMonth", "main.lbl.month"},
        {"lblDay", "main.lbl.day"},
        {"lblBuscar", "main.lbl.buscar"},
        {"lblObsTitulo", "main.lbl.obs_titulo"},
        {"lblTgtTitulo", "main.lbl.tgt_titulo"},
        {"lblPanelTitulo", "main.lbl.panel.mapa"},
        {"chkMostrarObjetivo", "main.chk.mostrar_objetivo"},
        {"chkViaLactea", "main.chk.via_lactea"},
        {"chkTerminador", "main.chk.terminador"},
    };
    for (const auto& [nombre, clave] : textos) PonerTextoControl(this, nombre, T(QString::fromLatin1(clave)));
    PonerTooltipControl(this, "chkTerminadorFases", T(QStringLiteral("main.chk.terminador_fases_tip")));
    const std::pair<const char*, const char*> textos2[] = {
        {"chkCapaLP", "main.chk.capa_lp"},
        {"chkCdV", "main.chk.cdv"},
        {"chkHorizonteReal", "main.chk.horizonte_real"},
        {"chkTrayectoriaCeleste", "main.chk.trayectoria"},
        {"cmdCentrar", "main.btn.centrar"},
        {"cmdAhora", "main.btn.ahora"},
    };
    for (const auto& [nombre, clave] : textos2) PonerTextoControl(this, nombre, T(QString::fromLatin1(clave)));
    const bool animando = tmrAnimDia && tmrAnimDia->isActive();
    PonerTextoControl(this, "cmdAnimDia", T(animando ? QStringLiteral("main.btn.parar") : QStringLiteral("main.btn.play")));
    PonerTooltipControl(this, "cmdAnimDia", T(QStringLiteral("main.tip.anim_dia")));
    PonerTextoControl(this, "lblVelocidad", T(QStringLiteral("main.lbl.velocidad")));
    ActualizarEtiquetaVelocidad();
    PonerTextoControl(this, "cmdGoto", T(QStringLiteral("main.btn.goto")));
    PonerTextoControl(this, "cmdGloboMapa",
                      T(Vista.Zoom > 1 ? QStringLiteral("main.btn.globo_mapa") : QStringLiteral("main.btn.mapa")));

    // 6. Placeholders of the panel's value labels.
    const PanelInfo::TextosMarcadores m = PanelInfo::TextosDeMarcadores();
    EscribirTextosLugar(m.lugar);
    lblHour->setText(m.Hour);
    lblCursor->setText(m.Cursor);
    EscribirTextosDia(m.dia);

    // 7. With an observer the panel shows its values in the new language at once.
    if (TieneObs_) ActualizarPanelInfo(false);

    // 8. The texts' sizes decide how small the window may get.
    AjustarTamanoMinimo();
}
