/*
 * Runs the real-horizon job inside the progress dialog. DescargarHorizonteReal starts the zone's
 * tile download without waiting. Its progress callback moves the bar, and its end callback hands
 * AlDescargarZona to Paso, which computes the profile unless the job was stopped and then ends the
 * dialog. fallidos_ and tilesFaltan_ are shared by the download and the computation, and lote_
 * holds the running download so DetenerTrabajo can stop it.
 */
#include "map/frmDEMProgreso.h"

#include "map/modHTTP.h"
#include "platform/PictureBox.h"
#include "services/CursorEspera.h"

#include <QLabel>

frmDEMProgreso::frmDEMProgreso(QWidget* owner)
    : DialogoProgreso(QStringLiteral("frmDEMProgreso"), QStringLiteral("demprogreso.titulo"),
                      QStringLiteral("demprogreso.lbl.estado"), owner) {}

void frmDEMProgreso::DescargarHorizonteReal() {
    setWindowTitle(QStringLiteral("Horizonte real"));
    repaint();
    // An observer the horizon does not allow ends the dialog at once, before anything is
    // downloaded.
    if (!modDEM::HorizontePermitido(LatObs, LonObs)) {
        Terminar();
        return;
    }
    // Reset on every start, so a second run keeps no failures or missing count from the one
    // before.
    fallidos_.clear();
    tilesFaltan_ = 0;
    lote_ = modDEM::IniciarTilesDEMZona(
        LatObs, LonObs, modDEM::RADIO_HORIZONTE_M, &fallidos_,
        [this](const modDEM::FinZonaDEM&) { Paso("frmDEMProgreso::AlDescargarZona", [this] { AlDescargarZona(); }); },
        [this](std::int32_t k, std::int32_t n) {
            Avanzar(QStringLiteral("Descargando horizonte:  %1 / %2 tiles").arg(k).arg(n), static_cast<double>(k) / n);
        });
}

void frmDEMProgreso::DetenerTrabajo() {
    if (lote_) lote_->Detener();
}

void frmDEMProgreso::AlDescargarZona() {
    // Stopped by the user or by the program's exit: no profile from a zone cut short.
    if (Detenido() || modHTTP::DescargasDetenidas()) {
        Terminar();
        return;
    }
    Avanzar(QStringLiteral("Calculando el perfil del horizonte..."), 1.0);
    // Shown before the computation holds the thread.
    lblEstado->repaint();
    picBarra->repaint();
    {
        const CursorEspera espera;
        modDEM::CalcularHorizonte(LatObs, LonObs, modDEM::ALTURA_OJO_M, &fallidos_, &tilesFaltan_);
    }
    Terminar();
}
