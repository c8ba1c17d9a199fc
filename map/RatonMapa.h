// RatonMapa: the pointer control of the map picture and of the globe, as plain logic.
//
// On the tile map a left drag pans (from 4 px), a short left click places the observer after
// the click timer (so that a double click can zoom instead), a left press on a marker drags the
// observer or the target (the observer wins, and both win over Shift), Shift with a left click
// places the observer at once, and a right click places and shows the target. On the globe a
// left drag turns it (0.4 degrees per pixel) with inertia after the release, clicks on the
// layer panel switch layers, and hovering picks stars and constellations; the labels follow
// what is under the pointer when the sky or the camera moves (Repicar, at every globe frame) and
// go when the pointer leaves the picture. The wheel and a
// double click zoom about a point on the map, the zoom buttons about its centre; on the globe
// they move the camera.
//
// Life of a press on the map:
//   ModoArrastre 0 --left press--> 1 (empty map), 2 (observer marker) or 3 (target marker)
//   1: moves of 4 px or more pan (PanMovido); release: a pan ends, or a click arms tmrClick
//   tmrClick fires -> observer placed; a double click disarms it and zooms instead
//   every release -> ModoArrastre 0
// Globe drag: GloboArrastrando from a left press off the panel to the release; tmrInercia
// runs after a release whose last step exceeded 0.1 degree, decays by 0.88 per tick and stops
// below 0.05 degree.
//
// ControlRaton works on the globe record of the main window (any record with the EstadoGlobo
// fields and Capa / EstablecerCapa) and asks everything else of a VentanaRaton: the view, the
// observer and target, the refreshes, the timers. Tests drive it with a fake window and clock.
#pragma once

#include "map/GeometriaMapa.h"

#include <QString>
#include <cmath>
#include <cstdint>

namespace RatonMapa {

// ---- constants ------------------------------------------------------------------------

inline constexpr int BOTON_IZQUIERDO = 1;
inline constexpr int BOTON_DERECHO = 2;
inline constexpr int BOTON_CENTRAL = 4;
inline constexpr int TECLA_SHIFT = 1;

inline constexpr int UMBRAL_PAN = 4;                   // pixels on either axis
inline constexpr float GRADOS_POR_PIXEL = 0.4f;        // globe drag
inline constexpr float DECAIMIENTO_INERCIA = 0.88f;    // per tick
inline constexpr float PARADA_INERCIA = 0.05f;         // degrees per tick: stops below on both axes
inline constexpr float ARRANQUE_INERCIA = 0.1f;        // degrees per tick: starts above on either axis
inline constexpr int INTERVALO_INERCIA_MS = 16;
inline constexpr float PASO_CAMARA = 0.22f;            // Earth radii per zoom step
inline constexpr float DISTANCIA_MINIMA = 1.35f;       // Earth radii
inline constexpr float DISTANCIA_MAXIMA = 5.0f;

enum ModoArrastre : std::int16_t { NADA = 0, MAPA = 1, OBSERVADOR = 2, OBJETIVO = 3 };

// ---- records --------------------------------------------------------------------------

// The press state of the map picture.
struct EstadoRaton {
    std::int16_t ModoArrastre = NADA;
    bool PanMovido = false;        // the current left press has panned
    std::int32_t AnclaPanX = 0;    // pointer at the press, then at the last pan step
    std::int32_t AnclaPanY = 0;
    std::int32_t PuntoMouseDownX = 0;  // the last press; a double click zooms about it
    std::int32_t PuntoMouseDownY = 0;
    std::int32_t ClicPendienteX = 0;   // a click waiting for tmrClick
    std::int32_t ClicPendienteY = 0;
    bool PunteroDentro = false;        // a pointer event came and the pointer has not left since
    float PunteroX = 0, PunteroY = 0;  // where the last one was, picture pixels
};

// What the globe/map button does: the new zoom, the zoom saved for the way back and the
// translation key of the button's new caption.
struct CambioGloboMapa {
    std::int16_t zoom = 0;
    std::int16_t zoomGuardado = 0;
    QString claveTitulo;
};

// What the gestures need of the main window.
class VentanaRaton {
public:
    virtual ~VentanaRaton() = default;

    // ---- what is shown
    virtual bool Ocupado() const = 0;         // a full refresh runs
    virtual bool Cerrando() const = 0;        // the exit has begun
    virtual bool GloboDisponible() const = 0; // the globe has its Earth texture
    virtual int Zoom() const = 0;
    virtual std::int32_t AnchoPx() const = 0;
    virtual std::int32_t AltoPx() const = 0;

    // ---- observer and target
    virtual bool TieneObs() const = 0;
    virtual bool TieneTgt() const = 0;
    virtual bool CercaDeObservador(std::int32_t x, std::int32_t y) const = 0;  // on its marker
    virtual bool CercaDeObjetivo(std::int32_t x, std::int32_t y) const = 0;
    virtual void PixelALatLon(std::int32_t x, std::int32_t y, double& lon, double& lat) const = 0;
    // lon within -180..180; lonMapa the same point on the copy of the world under the pointer.
    virtual void EstablecerObservador(double lat, double lon, double lonMapa) = 0;
    virtual void EstablecerObjetivo(double lat, double lon, double lonMapa) = 0;  // and marks it active
    virtual void MostrarObjetivo() = 0;       // ticks chkMostrarObjetivo when clear
    virtual void ApagarHorizonteReal() = 0;   // clears chkHorizonteReal

    // ---- the view
    virtual void MoverVista(std::int32_t dx, std::int32_t dy) = 0;
    virtual void ZoomVistaEnPunto(std::int32_t x, std::int32_t y, int delta) = 0;
    virtual void ZoomVistaEnCentro(int delta) = 0;  // the picture's centre stays where it is

    // ---- refreshes
    virtual void ActualizarPanelInfo(bool rapido) = 0;
    virtual void RedibujarMapa() = 0;
    virtual void RefrescarTodo() = 0;
    virtual void SincronizarVista3D(bool observador) = 0;
    virtual void PrecargarTexturasVisibles() = 0;
    virtual void ProgramarDescargas(bool vaciar) = 0;
    virtual void CargarCapaLPSiActiva() = 0;  // the light-pollution layer, when shown

    // ---- status texts
    virtual void EscribirCursor(const QString& texto) = 0;
    virtual void EscribirCoordObservador(const QString& texto) = 0;
    virtual void EscribirCoordObjetivo(const QString& texto) = 0;

    // ---- the globe's picking (layer panel, stars, constellations; -1 for none)
    virtual int IndiceControlGloboEn(float x, float y) = 0;
    virtual int BuscarEstrellaEn(float x, float y) = 0;
    virtual int BuscarConstelacionEn(float x, float y) = 0;
    virtual void OlvidarHoverCielo() = 0;  // no star and no constellation labelled

    // ---- timers and pointer
    virtual int TiempoDobleClic() const = 0;        // milliseconds
    virtual void ArmarClic(int intervaloMs) = 0;    // tmrClick on with that interval
    virtual void DesarmarClic() = 0;                // tmrClick off
    virtual void IniciarInercia() = 0;              // tmrInercia on (16 ms)
    virtual void DetenerInercia() = 0;
    // The pointer in pixels of the map picture now; false when it cannot be told.
    virtual bool PunteroEnMapa(std::int32_t& x, std::int32_t& y) const = 0;
};

// ---- plain functions ------------------------------------------------------------------

// The click timer's interval: the double-click time / 4 (integer division) + 20 ms.
int IntervaloClic(int tiempoDobleClicMs);

// A pointer coordinate rounded to the nearest pixel (halves to even, saturated).
std::int32_t PixelDe(float v);

// A tilt brought back within -180..180 after a step.
float EnvolverInclinacion(float inclinacion);

// "lat, lon" with four decimals each (system separator).
QString TextoCoordenadas(double lat, double lon);

// The status text of the pointer, from "main.dyn.cursor".
QString TextoCursor(double lat, double lon);

// The globe/map button from the zoom shown and the saved map zoom.
CambioGloboMapa CalcularCambioGloboMapa(int zoom, int zoomGuardado);

// ---- globe steps (any record with the EstadoGlobo fields) -----------------------------

// One drag step to the pointer (x, y): tilt by 0.4 dy, spin by 0.4 dx (reversed while the
// globe is upside down), velocities set to the step.
// Turns the globe by a tilt and a spin step (degrees): the spin goes the other way while the
// new tilt leaves the globe upside down; the tilt is brought back within -180..180.
template <class Globo>
void GirarGlobo(Globo& g, float inclinacion, float giro) {
    g.GloboInclinacion += inclinacion;
    const float sentido = std::abs(g.GloboInclinacion) > 90 ? -1.0f : 1.0f;
    g.GloboGiro += sentido * giro;
    g.GloboInclinacion = EnvolverInclinacion(g.GloboInclinacion);
}

template <class Globo>
void ArrastrarGlobo(Globo& g, std::int32_t x, std::int32_t y) {
    const float giro = GRADOS_POR_PIXEL * static_cast<float>(x - g.GloboUltimoX);
    const float inclinacion = GRADOS_POR_PIXEL * static_cast<float>(y - g.GloboUltimoY);
    g.GloboVelInclinacion = inclinacion;
    g.GloboVelGiro = giro;
    GirarGlobo(g, inclinacion, giro);
    g.GloboUltimoX = x;
    g.GloboUltimoY = y;
}

// End of a drag: true when the inertia starts (either velocity above 0.1), else both
// velocities are cleared.
template <class Globo>
bool SoltarGlobo(Globo& g) {
    g.GloboArrastrando = false;
    if (std::abs(g.GloboVelInclinacion) <= ARRANQUE_INERCIA && std::abs(g.GloboVelGiro) <= ARRANQUE_INERCIA) {
        g.GloboVelInclinacion = 0;
        g.GloboVelGiro = 0;
        return false;
    }
    return true;
}

// One inertia tick: true when the globe moved (repaint), false when it stopped.
template <class Globo>
bool PasoInercia(Globo& g) {
    g.GloboVelInclinacion *= DECAIMIENTO_INERCIA;
    g.GloboVelGiro *= DECAIMIENTO_INERCIA;
    if (std::abs(g.GloboVelInclinacion) < PARADA_INERCIA && std::abs(g.GloboVelGiro) < PARADA_INERCIA) {
        g.GloboVelInclinacion = 0;
        g.GloboVelGiro = 0;
        return false;
    }
    GirarGlobo(g, g.GloboVelInclinacion, g.GloboVelGiro);
    return true;
}

// The camera distance after pasos zoom steps (positive nearer), within 1.35..5.0.
template <class Globo>
void AcercarCamaraGlobo(Globo& g, int pasos) {
    float d = g.GloboDistancia - static_cast<float>(pasos) * PASO_CAMARA;
    if (d < DISTANCIA_MINIMA) d = DISTANCIA_MINIMA;
    if (d > DISTANCIA_MAXIMA) d = DISTANCIA_MAXIMA;
    g.GloboDistancia = d;
}

// ---- the state machine ----------------------------------------------------------------

template <class Globo>
class ControlRaton {
public:
    ControlRaton(VentanaRaton& ventana, Globo& globo) : v_(ventana), g_(globo) {}

    const EstadoRaton& Estado() const { return e_; }

    // Buttons and Shift as bit sets (BOTON_*, TECLA_SHIFT); positions in picture pixels.
    void MouseDown(int boton, int shift, float X, float Y) {
        const std::int32_t x = PixelDe(X), y = PixelDe(Y);
        Puntero(X, Y);
        e_.PuntoMouseDownX = x;
        e_.PuntoMouseDownY = y;
        if (EsGlobo()) {
            const int k = v_.IndiceControlGloboEn(X, Y);
            if (k >= 0) {
                g_.EstablecerCapa(k, !g_.Capa(k));
                v_.RefrescarTodo();
            } else if (boton == BOTON_IZQUIERDO) {
                v_.DetenerInercia();
                g_.GloboVelInclinacion = 0;
                g_.GloboVelGiro = 0;
                g_.GloboUltimoX = x;
                g_.GloboUltimoY = y;
                g_.GloboArrastrando = true;
            }
            return;
        }
        if (boton == BOTON_IZQUIERDO) {
            if (v_.TieneObs() && v_.CercaDeObservador(x, y)) {
                e_.ModoArrastre = OBSERVADOR;
            } else if (v_.TieneTgt() && v_.CercaDeObjetivo(x, y)) {
                e_.ModoArrastre = OBJETIVO;
            } else if (shift & TECLA_SHIFT) {
                ColocarObservador(x, y);
            } else {
                e_.ModoArrastre = MAPA;
                e_.AnclaPanX = x;
                e_.AnclaPanY = y;
                e_.PanMovido = false;
            }
        } else if (boton == BOTON_DERECHO) {
            double lon = 0, lat = 0, lonMapa = 0;
            PuntoDe(x, y, lon, lat, &lonMapa);
            v_.EstablecerObjetivo(lat, lon, lonMapa);
            v_.MostrarObjetivo();
            v_.ActualizarPanelInfo(false);
            v_.RedibujarMapa();
            v_.SincronizarVista3D(false);
        }
    }

    void MouseMove(int boton, int /*shift*/, float X, float Y) {
        const std::int32_t x = PixelDe(X), y = PixelDe(Y);
        Puntero(X, Y);
        if (EsGlobo()) {
            if (g_.GloboArrastrando && (boton & BOTON_IZQUIERDO)) {
                ArrastrarGlobo(g_, x, y);
                v_.RedibujarMapa();
            } else {
                Sobrevolar(X, Y);
            }
            return;
        }
        double lon = 0, lat = 0, lonMapa = 0;
        PuntoDe(x, y, lon, lat, &lonMapa);
        v_.EscribirCursor(TextoCursor(lat, lon));
        switch (e_.ModoArrastre) {
        case OBSERVADOR:
            v_.EstablecerObservador(lat, lon, lonMapa);
            v_.RedibujarMapa();
            v_.EscribirCoordObservador(TextoCoordenadas(lat, lon));
            break;
        case OBJETIVO:
            v_.EstablecerObjetivo(lat, lon, lonMapa);
            v_.RedibujarMapa();
            v_.EscribirCoordObjetivo(TextoCoordenadas(lat, lon));
            v_.SincronizarVista3D(false);
            break;
        case MAPA: {
            const std::int32_t dx = x - e_.AnclaPanX, dy = y - e_.AnclaPanY;
            if (std::abs(dx) >= UMBRAL_PAN || std::abs(dy) >= UMBRAL_PAN) {
                e_.PanMovido = true;
                v_.MoverVista(dx, dy);
                e_.AnclaPanX = x;
                e_.AnclaPanY = y;
                v_.PrecargarTexturasVisibles();
                v_.ProgramarDescargas(true);
                v_.RedibujarMapa();
            }
            break;
        }
        default:
            break;
        }
    }

    void MouseUp(int /*boton*/, int /*shift*/, float X, float Y) {
        if (EsGlobo()) {
            if (SoltarGlobo(g_)) v_.IniciarInercia();
            return;
        }
        switch (e_.ModoArrastre) {
        case OBSERVADOR:
        case OBJETIVO:
            v_.ApagarHorizonteReal();
            v_.ActualizarPanelInfo(false);
            v_.RedibujarMapa();
            v_.SincronizarVista3D(e_.ModoArrastre == OBSERVADOR);
            break;
        case MAPA:
            if (e_.PanMovido) {
                v_.ProgramarDescargas(true);
                v_.CargarCapaLPSiActiva();
            } else {
                e_.ClicPendienteX = PixelDe(X);
                e_.ClicPendienteY = PixelDe(Y);
                v_.DesarmarClic();
                v_.ArmarClic(IntervaloClic(v_.TiempoDobleClic()));
            }
            break;
        default:
            break;
        }
        e_.ModoArrastre = NADA;
        e_.PanMovido = false;
    }

    // The pointer left the picture: the labels under it go.
    void MouseLeave() {
        e_.PunteroDentro = false;
        if (EsGlobo() && Olvidar()) v_.RedibujarMapa();
    }

    // The sky or the camera moved (an hour, a zoom step, a turn, a new size) under a pointer
    // that did not: the star and the constellation under its last position are picked again
    // against the frame about to be drawn, or dropped when it is off the picture. True when
    // either changed. The globe's frame calls it before it draws the labels.
    bool Repicar() {
        if (!EsGlobo()) return false;
        if (!e_.PunteroDentro) return Olvidar();
        return Picar(e_.PunteroX, e_.PunteroY);
    }

    void DblClick() {
        v_.DesarmarClic();
        if (v_.Zoom() > 1) {
            v_.ZoomVistaEnPunto(e_.PuntoMouseDownX, e_.PuntoMouseDownY, +1);
            v_.RefrescarTodo();
        } else {
            ZoomGlobo(1);
        }
    }

    void tmrClick_Timer() {
        v_.DesarmarClic();
        ColocarObservador(e_.ClicPendienteX, e_.ClicPendienteY);
    }

    void tmrInercia_Timer() {
        if (PasoInercia(g_)) {
            // The sky moved under a still pointer: pick again so that a label follows its star.
            std::int32_t x = 0, y = 0;
            if (!e_.PunteroDentro)
                Olvidar();
            else if (v_.PunteroEnMapa(x, y))
                Picar(static_cast<float>(x), static_cast<float>(y));
            v_.RedibujarMapa();
        } else {
            v_.DetenerInercia();
        }
    }

    // The wheel: only the sign of delta counts; 0 is no rotation.
    void RuedaEvento(int delta) {
        if (v_.Ocupado() || v_.Cerrando() || delta == 0) return;
        std::int32_t x = 0, y = 0;
        if (!v_.PunteroEnMapa(x, y)) return;
        if (x < 0 || x >= v_.AnchoPx() || y < 0 || y >= v_.AltoPx()) return;
        const int d = delta >= 1 ? +1 : -1;
        if (v_.Zoom() > 1) {
            if (d < 0 && v_.Zoom() == 2) return;  // the wheel never opens the globe
            v_.ZoomVistaEnPunto(x, y, d);
            v_.RefrescarTodo();
        } else {
            ZoomGlobo(d);
        }
    }

    void cmdZoomIn_Click() {
        if (v_.Zoom() > 1) {
            v_.ZoomVistaEnCentro(+1);
            v_.RefrescarTodo();
        } else {
            ZoomGlobo(+1);
        }
    }

    void cmdZoomOut_Click() {
        if (v_.Zoom() <= 1) {
            ZoomGlobo(-1);
        } else if (v_.Zoom() > 2) {
            v_.ZoomVistaEnCentro(-1);
            v_.RefrescarTodo();
        }
    }

    void ZoomGlobo(int pasos) {
        AcercarCamaraGlobo(g_, pasos);
        v_.RefrescarTodo();
    }

private:
    bool EsGlobo() const { return v_.GloboDisponible() && v_.Zoom() <= 1; }

    // The point under a pixel; the longitude on the world copy within -180..180, and in lonMapa
    // (when given) as the pixel's own copy of the world has it.
    void PuntoDe(std::int32_t x, std::int32_t y, double& lon, double& lat, double* lonMapa = nullptr) const;

    void ColocarObservador(std::int32_t x, std::int32_t y) {
        double lon = 0, lat = 0, lonMapa = 0;
        PuntoDe(x, y, lon, lat, &lonMapa);
        v_.EstablecerObservador(lat, lon, lonMapa);
        v_.ApagarHorizonteReal();
        v_.ActualizarPanelInfo(false);
        v_.RedibujarMapa();
        v_.SincronizarVista3D(true);
    }

    void Sobrevolar(float X, float Y) {
        if (Picar(X, Y)) v_.RedibujarMapa();
    }

    void Puntero(float X, float Y) {
        e_.PunteroDentro = true;
        e_.PunteroX = X;
        e_.PunteroY = Y;
    }

    // No label: true when there was one.
    bool Olvidar() {
        v_.OlvidarHoverCielo();
        if (g_.UltimaEstrellaHover == -1 && g_.UltimaConstelHover == -1) return false;
        g_.UltimaEstrellaHover = -1;
        g_.UltimaConstelHover = -1;
        return true;
    }

    // The star and constellation under the pointer; true when either changed.
    bool Picar(float X, float Y) {
        int estrella = -1, constelacion = -1;
        if (g_.CapaEstrellas && g_.CapaInfoEstrellas) estrella = v_.BuscarEstrellaEn(X, Y);
        if (g_.CapaConstelaciones && g_.CapaInfoConstel) constelacion = v_.BuscarConstelacionEn(X, Y);
        if (estrella == g_.UltimaEstrellaHover && constelacion == g_.UltimaConstelHover) return false;
        g_.UltimaEstrellaHover = estrella;
        g_.UltimaConstelHover = constelacion;
        return true;
    }

    VentanaRaton& v_;
    Globo& g_;
    EstadoRaton e_;
};

template <class Globo>
void ControlRaton<Globo>::PuntoDe(std::int32_t x, std::int32_t y, double& lon, double& lat, double* lonMapa) const {
    v_.PixelALatLon(x, y, lon, lat);
    if (lonMapa != nullptr) *lonMapa = lon;
    lon = GeometriaMapa::NormalizarLongitud(lon);
}

}  // namespace RatonMapa
