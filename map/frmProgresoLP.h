// frmProgresoLP: downloads a rectangle of light-pollution tiles with a progress bar. Tiles on disk
// are skipped, tiles that failed earlier in this session of the layer are not asked for again.
#pragma once

#include "map/DialogoProgreso.h"
#include "map/modCapaLP.h"

#include <cstdint>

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
    // The job: every tile of the rectangle, counted against the total.
    void DescargarTilesLP();

protected:
    void Trabajo() override { DescargarTilesLP(); }
};
