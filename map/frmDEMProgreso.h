// frmDEMProgreso: downloads the terrain tiles of the 50 km zone around the observer with a
// progress bar, without any wait (modDEM::IniciarTilesDEMZona), then, when the zone's download
// has reported its end, computes the horizon profile there (modDEM::CalcularHorizonte: its tiles
// are then on disk or failed, so it waits for no network) and closes. Tiles that fail here are
// remembered for the job, so the computation does not ask for them again. A stopped download
// computes no profile, and neither does a zone with tiles missing (TilesFaltan says how many).
#pragma once

#include "map/DialogoProgreso.h"
#include "map/modDEM.h"

#include <memory>

class frmDEMProgreso : public DialogoProgreso {
    Q_OBJECT
public:
    explicit frmDEMProgreso(QWidget* owner = nullptr);

    double LatObs = 0;  // degrees, the observer of the job
    double LonObs = 0;

    // Starts the job: the zone's tiles, six at a time; the profile follows their end.
    void DescargarHorizonteReal();
    // The tiles that could not be obtained during the job.
    const modDEM::ConjuntoTiles& TilesFallidos() const { return fallidos_; }
    // The zone's tiles that could not be had when the computation refused the profile, else 0.
    std::int32_t TilesFaltan() const { return tilesFaltan_; }

protected:
    void Trabajo() override { DescargarHorizonteReal(); }
    void DetenerTrabajo() override;

private:
    void AlDescargarZona();

    modDEM::ConjuntoTiles fallidos_;
    std::unique_ptr<modHTTP::LoteEnCurso> lote_;  // the zone's download, until the window goes
    std::int32_t tilesFaltan_ = 0;
};
