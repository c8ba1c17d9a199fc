// What the main window asks of the 3D horizon view while it is open. The view's window
// ("frmVista3D" among the loaded windows) implements this; the main window finds it by name.
#pragma once

class ServiciosVista3D {
public:
    virtual ~ServiciosVista3D() = default;
    // The hour of the Sun and Moon markers, local hours.
    virtual void ActualizarHora(double hLocal) = 0;
    // Date, UTC offset (hours east) and local hour; the day paths are recomputed.
    virtual void ActualizarFecha(int yyyy, int mm, int dd, double tzH, double hLocal) = 0;
    // Heading, degrees; the pitch only when above -9000.
    virtual void ActualizarYaw(double yawDeg, double pitchDeg) = 0;
    // A new observer (degrees); heading and pitch each only when above -9000.
    virtual void ActualizarObservador(double lat, double lon, double yawDeg, double pitchDeg) = 0;
};
