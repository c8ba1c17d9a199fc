// The 3D horizon view as the main window sees it: how it opens the view on the observer
// (MostrableVista3D), what it asks of it while it is open (ServiciosVista3D), and the special
// values they pass. The view's window ("frmVista3D" among the loaded windows) implements both;
// the main window finds it by name.
#pragma once

// ---- special values -------------------------------------------------------------------

inline constexpr double SIN_ANGULO_VISTA3D = -9999;     // heading or pitch the 3D view keeps
inline constexpr double UMBRAL_ANGULO_VISTA3D = -9000;  // at or below: the view keeps its own

// A date the 3D view can take: year 1900 or later, month 1..12, day 1 or later.
inline bool FechaParaVista3D(int anio, int mes, int dia) { return anio >= 1900 && mes >= 1 && mes <= 12 && dia >= 1; }

// ---- interfaces -----------------------------------------------------------------------

// The 3D horizon view opens on the observer; heading and pitch -9999 keep the view's own.
class MostrableVista3D {
public:
    virtual ~MostrableVista3D() = default;
    virtual void mostrar(double lat, double lon, double yawInicial, double pitchInicial, int anio, int mes,
                         int dia, double tzH, double hLocal) = 0;
};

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
