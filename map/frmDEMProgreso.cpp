#include "map/frmDEMProgreso.h"

#include "map/modHTTP.h"
#include "services/CursorEspera.h"

frmDEMProgreso::frmDEMProgreso(QWidget* owner)
    : DialogoProgreso(QStringLiteral("frmDEMProgreso"), QStringLiteral("demprogreso.titulo"),
                      QStringLiteral("demprogreso.lbl.estado"), owner) {}

void frmDEMProgreso::DescargarHorizonteReal() {
    setWindowTitle(QStringLiteral("Horizonte real"));
    repaint();
    if (!modDEM::HorizontePermitido(LatObs, LonObs)) return;
    fallidos_.clear();
    tilesFaltan_ = 0;
    modDEM::DescargarTilesDEMZona(
        LatObs, LonObs, modDEM::RADIO_HORIZONTE_M, &fallidos_,
        [this](std::int32_t k, std::int32_t n) {
            Avanzar(QStringLiteral("Descargando horizonte:  %1 / %2 tiles").arg(k).arg(n), static_cast<double>(k) / n);
        },
        Detencion());
    // Stopped by the user or by the program's exit: no profile from a zone cut short.
    if (Detenido() || modHTTP::DescargasDetenidas()) return;
    Avanzar(QStringLiteral("Calculando el perfil del horizonte..."), 1.0);
    const CursorEspera espera;
    modDEM::CalcularHorizonte(LatObs, LonObs, modDEM::ALTURA_OJO_M, &fallidos_, &tilesFaltan_);
}
