// ServiciosMain: what a tool window reads of the main window and the one way it moves it.
//
// The main window implements this interface; the factories that create the tool windows (app/)
// hand it to each window, so no window below app/ knows the main window's class. The date, hour
// and offset are the main window's own controls, read as they stand: a tool window parses them
// with the program's number rules and never writes them except through IrAFechaHora.
#pragma once

#include <QString>

class ServiciosMain {
public:
    virtual ~ServiciosMain() = default;

    // ---- the observer and the target (degrees, north and east positive) ----------------
    virtual double obsLat() const = 0;
    virtual double obsLon() const = 0;
    virtual bool TieneObs() const = 0;
    virtual double TgtLat() const = 0;
    virtual double TgtLon() const = 0;
    virtual bool TieneTgt() const = 0;

    // ---- the program's instant, as the controls hold it --------------------------------
    virtual QString TextoAnio() const = 0;  // the year box
    virtual QString TextoMes() const = 0;   // the month box
    virtual QString TextoDia() const = 0;   // the day box
    virtual int MinutosHora() const = 0;    // the hour slider: minutes since local midnight, 0..1440
    virtual QString TextoHuso() const = 0;  // the offset box: hours east of UTC
    // The instant as a UT Julian day (2451545.0 for a year outside 1900..2200).
    virtual double ObtenerJDControles() const = 0;
    // True while the offset box holds the offset the main window proposed for its date (the
    // user has not typed one of their own); a move to another date then proposes that date's.
    virtual bool HusoEsAutomatico() const { return false; }
    // The offset in hours the main window proposes for a date (the system's zone rules).
    virtual double HusoHorarioFecha(int /*anio*/, int /*mes*/, int /*dia*/) const { return 0; }

    // ---- moving the main window --------------------------------------------------------
    // Writes the date boxes and the slider (kept within 0..1440), then runs the full refresh.
    virtual void IrAFechaHora(int yy, int mm, int dd, int hh, int mn) = 0;
};
