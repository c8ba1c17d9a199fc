// frmDEMProgreso: downloads the terrain tiles of the 50 km zone around the observer with a
// progress bar, then computes the horizon profile (modDEM::CalcularHorizonte). Tiles that fail
// here are remembered for the job, so the computation does not ask for them again. A stopped
// download computes no profile, and neither does a zone with tiles missing (TilesFaltan says
// how many).
#pragma once

#include "map/DialogoProgreso.h"
#include "map/modDEM.h"

class frmDEMProgreso : public DialogoProgreso {
    Q_OBJECT
public:
    explicit frmDEMProgreso(QWidget* owner = nullptr);

    double LatObs = 0;  // degrees, the observer of the job
    double LonObs = 0;

    // The job: the zone's tiles, six at a time, then the profile.
    void DescargarHorizonteReal();
    // The tiles that could not be obtained during the job.
    const modDEM::ConjuntoTiles& TilesFallidos() const { return fallidos_; }
    // The zone's tiles that could not be had when the computation refused the profile, else 0.
    std::int32_t TilesFaltan() const { return tilesFaltan_; }

protected:
    void Trabajo() override { DescargarHorizonteReal(); }

private:
    modDEM::ConjuntoTiles fallidos_;
    std::int32_t tilesFaltan_ = 0;
};
