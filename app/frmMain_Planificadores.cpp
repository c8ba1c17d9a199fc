// frmMain: the sky planners' searches, run on the window's own instant and observer.
#include "app/frmMain.h"

#include "planners/BusquedaAzimut.h"

QString frmMain::BuscarAzimut(bool esLuna, double azObj, int nDias) const {
    return BusquedaAzimut::BuscarAzimut(BusquedaAzimut::TomarContexto(*this), esLuna, azObj, nDias);
}

int frmMain::RutaCielo(bool esLuna, std::span<double> az, std::span<double> alt) const {
    return BusquedaAzimut::RutaCielo(BusquedaAzimut::TomarContexto(*this), esLuna, az, alt);
}
