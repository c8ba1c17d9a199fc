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
    const modCapaLP::RangoLP rango{LpZoom, LpTx0, LpTy0, LpTx1, LpTy1, std::max<std::int32_t>(LpNT, 1)};
    const std::int64_t total =
        std::max<std::int64_t>((std::int64_t{LpTx1} - LpTx0 + 1) * (std::int64_t{LpTy1} - LpTy0 + 1), 1);
    std::int64_t k = 0;
    const auto avanzar = [&] {
        ++k;
        Avanzar(QStringLiteral("Contaminacion luminica:  %1 / %2 tiles").arg(k).arg(total),
                static_cast<double>(k) / static_cast<double>(total));
    };
    // Tiles that failed earlier in this session of the layer are not asked for again, and a
    // column the range shows twice (wider than the world) is asked for once.
    std::vector<modCapaLP::TileLP> lote;
    std::vector<modHTTP::TileLote> pedir;
    for (const modCapaLP::TileLP& t : modCapaLP::TilesRangoLP(rango)) {
        if (modCapaLP::TileLPFallido(t) || std::find(lote.begin(), lote.end(), t) != lote.end()) {
            avanzar();
            continue;
        }
        lote.push_back(t);
        pedir.push_back({t.x, t.y});
    }
    const std::vector<bool> bien =
        modHTTP::DescargarLote(modHTTP::Fuente::Lp, LpZoom, pedir, Detencion(), [&](std::int32_t) { avanzar(); });
    for (std::size_t i = 0; i < lote.size(); ++i)
        if (!bien[i]) modCapaLP::AnotarFalloLP(lote[i]);
}
