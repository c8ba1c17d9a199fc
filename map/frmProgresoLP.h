// frmProgresoLP: downloads a rectangle of light-pollution tiles with a progress bar. Tiles on disk
// are skipped, tiles that failed earlier in this session of the layer are not asked for again.
// The tiles are fetched without any wait (modHTTP::IniciarLote); the window closes when the batch
// has reported its end, every tile it did not bring noted as failed (modCapaLP::AnotarFalloLP).
#pragma once

#include "map/DialogoProgreso.h"
#include "map/modCapaLP.h"
#include "map/modHTTP.h"

#include <cstdint>
#include <memory>
#include <vector>

class frmProgresoLP : public DialogoProgreso {
    Q_OBJECT
public:
    explicit frmProgresoLP(QWidget* owner = nullptr);

    std::int16_t LpZoom = 0;  // zoom of the tiles (8 at most)
    std::int32_t LpTx0 = 0;   // inclusive column range, possibly outside the world
    std::int32_t LpTy0 = 0;   // inclusive row range
    std::int32_t LpTx1 = 0;
    std::int32_t LpTy1 = 0;
    std::int32_t LpNT = 1;    // tiles a side at LpZoom

    void EstablecerRango(const modCapaLP::RangoLP& rango);
    // Starts the job: every tile of the rectangle, counted against the total (the tiles not asked
    // for first); it ends when the batch reports its end.
    void DescargarTilesLP();

protected:
    void Trabajo() override { DescargarTilesLP(); }
    void DetenerTrabajo() override;

private:
    void AvanzarTile();
    void AlAcabarLote(const modHTTP::FinLote& fin);

    std::int64_t hechos_ = 0, total_ = 1;
    std::vector<modCapaLP::TileLP> pedidos_;  // the batch's tiles, in its order
    std::unique_ptr<modHTTP::LoteEnCurso> lote_;
};
