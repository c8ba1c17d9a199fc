// frmMain: the sky planners' searches, run on the window's own instant and observer.
#include "app/frmMain.h"

#include "planners/BusquedaAzimut.h"
#include "planners/EventosCelestes.h"
#include "planners/NochesViaLactea.h"

QString frmMain::BuscarAzimut(bool esLuna, double azObj, int nDias) const {
    // Every forwarder here takes a new context from this window on each call, so results follow
    // the date and observer at the time of the call, not at the planner's opening.
    return BusquedaAzimut::BuscarAzimut(BusquedaAzimut::TomarContexto(*this), esLuna, azObj, nDias);
}

int frmMain::RutaCielo(bool esLuna, std::span<double> az, std::span<double> alt) const {
    // Writes the sky path into the caller's az and alt spans and returns the planner's count.
    return BusquedaAzimut::RutaCielo(BusquedaAzimut::TomarContexto(*this), esLuna, az, alt);
}

QString frmMain::EventosCelestes(int anio) const {
    return EventosAnio::EventosCelestes(BusquedaAzimut::TomarContexto(*this), anio);
}

QString frmMain::CircunstanciasEclipseSol(double jdNew) const {
    // jdNew is handed on unchanged with the current context.
    return EventosAnio::CircunstanciasEclipseSol(BusquedaAzimut::TomarContexto(*this), jdNew);
}

QString frmMain::CircunstanciasEclipseLuna(double jdFull) const {
    return EventosAnio::CircunstanciasEclipseLuna(BusquedaAzimut::TomarContexto(*this), jdFull);
}

QString frmMain::MejoresNochesVL(int anio) const {
    return NochesViaLactea::MejoresNochesVL(BusquedaAzimut::TomarContexto(*this), anio);
}

bool frmMain::SerieAnualVL(int anio, std::span<std::int16_t> q) const {
    // Fills q for the year and returns the planner's success flag.
    return NochesViaLactea::SerieAnualVL(BusquedaAzimut::TomarContexto(*this), anio, q);
}
