#include "map/frmProgresoLP.h"

#include <algorithm>

frmProgresoLP::frmProgresoLP(QWidget* owner)
    : DialogoProgreso(QStringLiteral("frmProgresoLP"), QStringLiteral("progresolp.titulo"),
                      QStringLiteral("progresolp.lbl.estado"), owner) {}

void frmProgresoLP::EstablecerRango(const modCapaLP::RangoLP& rango) {
    LpZoom = rango.z;
    LpTx0 = rango.x0;
    LpTy0 = rango.y0;
    LpTx1 = rango.x1;
    LpTy1 = rango.y1;
    LpNT = rango.n;
}

void frmProgresoLP::DescargarTilesLP() {
    repaint();
    const modCapaLP::RangoLP rango{LpZoom, LpTx0, LpTy0, LpTx1, LpTy1, std::max<std::int32_t>(LpNT, 1)};
    const std::int64_t total =
        std::max<std::int64_t>((std::int64_t{LpTx1} - LpTx0 + 1) * (std::int64_t{LpTy1} - LpTy0 + 1), 1);
    std::int64_t k = 0;
    for (const modCapaLP::TileLP& t : modCapaLP::TilesRangoLP(rango)) {
        modCapaLP::ObtenerTileLPRecordando(t);
        ++k;
        Avanzar(QStringLiteral("Contaminacion luminica:  %1 / %2 tiles").arg(k).arg(total),
                static_cast<double>(k) / static_cast<double>(total));
    }
}
