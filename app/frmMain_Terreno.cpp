// frmMain: the real horizon (its check box and the preparation of the observer's profile), the
// light-pollution layer (its check box, the loading of its tiles and its drawing) and the ground
// heights of the elevation angle.
#include "app/frmMain.h"

#include "services/modI18n.h"
#include "map/frmDEMProgreso.h"
#include "map/frmProgresoLP.h"
#include "map/modCapaLP.h"
#include "map/modDEM.h"
#include "map/modMap.h"
#include "platform/Intentar.h"
#include "services/CursorEspera.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QStatusBar>
#include <QVBoxLayout>

void frmMain::CrearControlesTerreno() {
    chkHorizonteReal = new QCheckBox(QStringLiteral("Horizonte real"), Frame1);
    chkHorizonteReal->setObjectName(QStringLiteral("chkHorizonteReal"));
    chkCapaLP = new QCheckBox(QString::fromUtf8("Contaminación lumínica"), Frame1);
    chkCapaLP->setObjectName(QStringLiteral("chkCapaLP"));
    auto* fila = new QHBoxLayout;
    fila->addWidget(chkHorizonteReal, 1);
    fila->addWidget(chkCapaLP, 1);
    // Below the panel's rows, above its closing stretch.
    layoutFrame1->insertLayout(layoutFrame1->count() - 1, fila);
    connect(chkHorizonteReal, &QCheckBox::toggled, this, &frmMain::chkHorizonteReal_Click);
    connect(chkCapaLP, &QCheckBox::toggled, this, &frmMain::chkCapaLP_Click);
}

// ---- real horizon ---------------------------------------------------------------------

void frmMain::chkHorizonteReal_Click() {
    if (chkHorizonteReal && chkHorizonteReal->isChecked() && TieneObs_) {
        if (!modDEM::HorizontePermitido(obsLat_, obsLon_)) {
            statusBar()->showMessage(modI18n::T(QStringLiteral("main.status.horizonte_latitud")), 8000);
            chkHorizonteReal->setChecked(false);  // its handler refreshes the panel
            return;
        }
        PrepararHorizonteDEM();
    }
    ActualizarPanelInfo(false);
}

void frmMain::PrepararHorizonteDEM() {
    // The profile is read from its file or built from elevation tiles fetched from the network: a
    // failure is said in the log and the panel is refreshed all the same, with whatever profile is
    // loaded. A zone whose tiles could not all be had gives no profile: the box is cleared and the
    // status line says why, so that the next tick asks again.
    std::int32_t faltan = 0;
    bool detenido = false;
    Intentar("frmMain::PrepararHorizonteDEM", [this, &faltan, &detenido] {
        if (modDEM::HorizonteVigente(obsLat_, obsLon_)) return;
        if (modDEM::ExisteArchivoHorizonte(obsLat_, obsLon_)) {
            const CursorEspera espera;
            if (modDEM::CargarHorizonteArchivo(obsLat_, obsLon_, modDEM::ALTURA_OJO_M)) return;
        }
        // No profile file, or one that turns out invalid: the zone's tiles are fetched by the
        // progress window, whose downloads never hold this window's thread in a wait.
        frmDEMProgreso dlg(this);
        dlg.LatObs = obsLat_;
        dlg.LonObs = obsLon_;
        EjecutarModal(dlg);
        detenido = dlg.Detenido();
        faltan = dlg.TilesFaltan();
    });
    if (Cerrando || !chkHorizonteReal) return;
    if (!detenido && faltan == 0) {
        // The refusal of an earlier tick no longer holds.
        if (!avisoHorizonte_.isEmpty() && statusBar()->currentMessage() == avisoHorizonte_) statusBar()->clearMessage();
        avisoHorizonte_.clear();
        return;
    }
    avisoHorizonte_ = detenido ? modI18n::T(QStringLiteral("main.status.horizonte_detenido"))
                               : modI18n::TF(QStringLiteral("main.status.horizonte_incompleto"), faltan);
    statusBar()->showMessage(avisoHorizonte_);
    chkHorizonteReal->setChecked(false);  // its handler refreshes the panel
}

// ---- light-pollution layer ------------------------------------------------------------

void frmMain::chkCapaLP_Click() {
    CapaLPActiva = chkCapaLP && chkCapaLP->isChecked();
    modCapaLP::OlvidarFallosLP();
    if (CapaLPActiva && Vista.Zoom > 1) CargarCapaLP();
    RedibujarMapa();
}

void frmMain::CargarCapaLP() {
    if (!CapaLPActiva || CapaLPOcupada) return;
    CapaLPOcupada = true;
    bool detenida = false;
    // Tiles that could not be had are simply missing from the layer; a failure is said in the log.
    Intentar("frmMain::CargarCapaLP", [this, &detenida] {
        const bool cargada = modCapaLP::CargarCapaLP(Vista, [this, &detenida](const modCapaLP::RangoLP& rango) {
            frmProgresoLP dlg(this);
            dlg.EstablecerRango(rango);
            EjecutarModal(dlg);
            detenida = dlg.Detenido();
        });
        if (cargada) {
            modMap::PrecargarTexturasVisibles(Vista);
            RedibujarMapa();
        }
    });
    CapaLPOcupada = false;
    if (detenida && !Cerrando && chkCapaLP) {
        statusBar()->showMessage(modI18n::T(QStringLiteral("main.status.capalp_detenida")));
        chkCapaLP->setChecked(false);  // its handler takes the layer away
    }
}

void frmMain::DibujarCapaLP() {
    if (CapaLPActiva) modCapaLP::DibujarCapaLP(Vista, modCapaLP::OPACIDAD_CAPA_LP);
}
