/*
 * Downloads a rectangle of light-pollution tiles and moves the bar once per tile, whether the tile
 * was skipped or fetched. DescargarTilesLP builds the request list and starts the batch. The
 * batch's per-tile callback advances the bar, and its end callback goes through Paso to
 * AlAcabarLote. AlAcabarLote matches the results to pedidos_ by index, records the failures and
 * ends the dialog.
 */
#include "map/frmProgresoLP.h"

#include "map/modHTTP.h"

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
    // The side count is kept at 1 or more before it is handed to TilesRangoLP.
    const modCapaLP::RangoLP rango{LpZoom, LpTx0, LpTy0, LpTx1, LpTy1, std::max<std::int32_t>(LpNT, 1)};
    // The total is counted in 64 bits and is at least 1, so the ratio in AvanzarTile never divides
    // by zero. For example, columns 3..5 and rows 2..3 give 3 × 2 = 6.
    total_ = std::max<std::int64_t>((std::int64_t{LpTx1} - LpTx0 + 1) * (std::int64_t{LpTy1} - LpTy0 + 1), 1);
    hechos_ = 0;
    // Tiles that failed earlier in this session of the layer are not asked for again, and a
    // column the range shows twice (wider than the world) is asked for once.
    pedidos_.clear();
    std::vector<modHTTP::TileLote> pedir;
    for (const modCapaLP::TileLP& t : modCapaLP::TilesRangoLP(rango)) {
        // Skipped tiles still call AvanzarTile, so the count reaches the total even when few tiles
        // are requested. The duplicate search is linear in the tiles already requested.
        if (modCapaLP::TileLPFallido(t) || std::find(pedidos_.begin(), pedidos_.end(), t) != pedidos_.end()) {
            AvanzarTile();
            continue;
        }
        // Both vectors grow together, so entry i of the batch's result belongs to pedidos_[i].
        pedidos_.push_back(t);
        pedir.push_back({t.x, t.y});
    }
    lote_ = modHTTP::IniciarLote(
        modHTTP::Fuente::Lp, LpZoom, std::move(pedir),
        [this](const modHTTP::FinLote& fin) {
            Paso("frmProgresoLP::AlAcabarLote", [this, &fin] { AlAcabarLote(fin); });
        },
        [this](std::int32_t) { AvanzarTile(); });
}

void frmProgresoLP::DetenerTrabajo() {
    if (lote_) lote_->Detener();
}

void frmProgresoLP::AvanzarTile() {
    ++hechos_;
    Avanzar(QStringLiteral("Contaminacion luminica:  %1 / %2 tiles").arg(hechos_).arg(total_),
            static_cast<double>(hechos_) / static_cast<double>(total_));
}

void frmProgresoLP::AlAcabarLote(const modHTTP::FinLote& fin) {
    // A tile counts as failed when it has no entry in fin.bien (a shorter result) or when its
    // entry is false. The next DescargarTilesLP then skips it.
    for (std::size_t i = 0; i < pedidos_.size(); ++i)
        if (i >= fin.bien.size() || !fin.bien[i]) modCapaLP::AnotarFalloLP(pedidos_[i]);
    Terminar();
}
