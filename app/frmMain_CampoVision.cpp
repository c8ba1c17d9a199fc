// frmMain: the field-of-view footprint: its check box and options button, the options window,
// the refresh of its text and sketch, the aim "Objetivo" and the drawing on the map.
#include "app/frmMain.h"

#include "engine/modAstroEstado.h"
#include "map/frmCdV.h"
#include "map/modCampoVision.h"
#include "map/modMap.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void frmMain::CrearControlesCampoVision() {
    chkCdV = new QCheckBox(QStringLiteral("Campo de visión"), Frame1);
    chkCdV->setObjectName(QStringLiteral("chkCdV"));
    cmdCampoVision = new QPushButton(QStringLiteral("Conf."), Frame1);
    cmdCampoVision->setObjectName(QStringLiteral("cmdCampoVision"));
    auto* fila = new QHBoxLayout;
    fila->addWidget(chkCdV, 1);
    fila->addWidget(cmdCampoVision);
    // Below the panel's rows, above its closing stretch.
    layoutFrame1->insertLayout(layoutFrame1->count() - 1, fila);
    connect(chkCdV, &QCheckBox::toggled, this, &frmMain::chkCdV_Click);
    connect(cmdCampoVision, &QPushButton::clicked, this, &frmMain::cmdCampoVision_Click);
}

// Creates the options window on first use and keeps it in frmCdV_, so Form_Load runs once. Later
// calls return that same window. Its two callbacks let it ask for a footprint refresh and for the
// aim to be activated.
frmCdV* frmMain::VentanaCdV() {
    if (!frmCdV_) {
        frmCdV_ = new frmCdV(this, {[this] { RefrescarFOV(); }, [this] { ActivarDestino(); }});
        frmCdV_->Form_Load();
    }
    return frmCdV_;
}

// Marks that a target is set, so the footprint and the globe use TgtLat_/TgtLon_ from the next
// redraw.
void frmMain::ActivarDestino() {
    TieneTgt_ = true;
    RedibujarMapa();
}

// Does nothing before the options window exists or while closing. The info text uses the
// FOVRecortado left by the last map drawing, because RedibujarMapa runs after it.
void frmMain::RefrescarFOV() {
    if (Cerrando || !frmCdV_) return;
    const modCampoVision::AjustesCdV a = frmCdV_->Ajustes();
    const modCampoVision::CampoVision fov = modCampoVision::CalcularFOV(a);
    frmCdV_->lblFOVInfo->setText(modCampoVision::TextoFOV(fov, FOVRecortado));
    if (chkCdV) chkCdV->setToolTip(modCampoVision::TextoTooltipCdV(a.textoApuntar));
    frmCdV_->DibujarPreview(fov.h);
    RedibujarMapa();
}

// Gathers the observer, the target, the Sun and Moon positions from the shared astro state and the
// controls' Julian day into one context. When CalcularContorno returns nothing, nothing is drawn
// and FOVRecortado keeps its previous value.
void frmMain::DibujarCampoVision() {
    if (!frmCdV_) return;
    const modAstroEstado::EstadoAstroActual& e = modAstroEstado::Estado;
    modCampoVision::ContextoApuntado c;
    c.obsLat = obsLat_;
    c.obsLon = obsLon_;
    c.tieneTgt = TieneTgt_;
    c.tgtLat = TgtLat_;
    c.tgtLon = TgtLon_;
    c.solAz = e.SolAz;
    c.solAlt = e.SolAlt;
    c.lunaAz = e.LunaAz;
    c.lunaAlt = e.LunaAlt;
    c.jd = ObtenerJDControles();
    const std::optional<modCampoVision::Contorno> contorno =
        modCampoVision::CalcularContorno(frmCdV_->Ajustes(), c, TieneObs_, Vista);
    if (!contorno) return;
    FOVRecortado = contorno->recortado;
    modCampoVision::DibujarContorno(*contorno);
}

// The check box's state is not read here; a toggle only requests a redraw.
void frmMain::chkCdV_Click() {
    if (!Cerrando) RedibujarMapa();
}

// Creates the window if needed and brings it to the front; cmdCampoVision_Click goes through here
// too.
void frmMain::mnuCdV_Click() {
    frmCdV* v = VentanaCdV();
    v->show();
    v->raise();
    v->activateWindow();
}

void frmMain::cmdCampoVision_Click() { mnuCdV_Click(); }
