// RatonMapa: the pointer control of the map picture and of the globe, as plain logic.
//
// On the tile map a left drag pans (from 4 px), a short left click places the observer after
// the click timer (so that a double click can zoom instead), a left press on a marker drags the
// observer or the target (the observer wins, and both win over Shift), Shift with a left click
// places the observer at once, and a right click places and shows the target. On the globe a
// left drag turns it with inertia after the release, clicks on the layer panel switch layers,
// and hovering picks stars and constellations (the globe's own steps: views3d/GestosGlobo); the
// labels follow what is under the pointer when the sky or the camera moves (Repicar, at every
// globe frame) and go when the pointer leaves the picture. The wheel and a double click zoom
// about a point on the map, the zoom buttons about its centre; on the globe they move the camera.
//
// Life of a press on the map:
//   ModoArrastre 0 --left press--> 1 (empty map), 2 (observer marker) or 3 (target marker)
//   1: moves of 4 px or more pan (PanMovido); release: a pan ends, or a click arms tmrClick
//   tmrClick fires -> observer placed; a double click disarms it and zooms instead
//   every release -> ModoArrastre 0
// Globe drag: from a left press off the panel to the release; tmrInercia runs while the globe
// says it coasts (GloboRaton::Soltar, then PasoInercia at every tick).
//
// ControlRaton asks the globe's own gestures and picking of a GloboRaton (views3d/GestosGlobo
// implements it on the main window's globe record) and everything else of a VentanaRaton: the
// view, the observer and target, the refreshes, the timers. Tests drive it with a fake window
// and clock.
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
inline constexpr int INTERVALO_INERCIA_MS = 16;        // the globe's inertia timer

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

// What the gestures need of the globe: its camera's turns, inertia and zoom, its layer panel,
// and the labels of the star and the constellation under the pointer.
class GloboRaton {
public:
    virtual ~GloboRaton() = default;

    virtual bool Disponible() const = 0;  // the globe has its Earth texture: zoom 1 shows it
    // A press on the layer panel flips the switch under (x, y): true when there was one.
    virtual bool PulsarPanel(float x, float y) = 0;
    // ---- the camera (picture pixels)
    virtual void EmpezarArrastre(std::int32_t x, std::int32_t y) = 0;  // the globe stops and follows
    virtual bool Arrastrando() const = 0;
    virtual void Arrastrar(std::int32_t x, std::int32_t y) = 0;  // one drag step to the pointer
    virtual bool Soltar() = 0;       // the end of a drag: true when the inertia starts
    virtual bool PasoInercia() = 0;  // one inertia tick: true when the globe moved, false when it stopped
    virtual void Acercar(int pasos) = 0;  // zoom steps, positive nearer
    // ---- the labels
    virtual bool Picar(float x, float y) = 0;  // the star and constellation there: true when either changed
    virtual bool Olvidar() = 0;                // no label: true when there was one
};

// What the gestures need of the main window.
class VentanaRaton {
public:
    virtual ~VentanaRaton() = default;

    // ---- what is shown
    virtual bool Ocupado() const = 0;         // a full refresh runs
    virtual bool Cerrando() const = 0;        // the exit has begun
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

// "lat, lon" with four decimals each (system separator).
QString TextoCoordenadas(double lat, double lon);

// The status text of the pointer, from "main.dyn.cursor".
QString TextoCursor(double lat, double lon);

// The globe/map button from the zoom shown and the saved map zoom.
CambioGloboMapa CalcularCambioGloboMapa(int zoom, int zoomGuardado);

// ---- the state machine ----------------------------------------------------------------

class ControlRaton {
public:
    ControlRaton(VentanaRaton& ventana, GloboRaton& globo) : v_(ventana), g_(globo) {}

    const EstadoRaton& Estado() const { return e_; }

    // Buttons and Shift as bit sets (BOTON_*, TECLA_SHIFT); positions in picture pixels.
    void MouseDown(int boton, int shift, float X, float Y) {
        const std::int32_t x = PixelDe(X), y = PixelDe(Y);
        Puntero(X, Y);
        e_.PuntoMouseDownX = x;
        e_.PuntoMouseDownY = y;
        if (EsGlobo()) {
            if (g_.PulsarPanel(X, Y)) {
                v_.RefrescarTodo();
            } else if (boton == BOTON_IZQUIERDO) {
                v_.DetenerInercia();
                g_.EmpezarArrastre(x, y);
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
            if (g_.Arrastrando() && (boton & BOTON_IZQUIERDO)) {
                g_.Arrastrar(x, y);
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
            if (g_.Soltar()) v_.IniciarInercia();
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
        if (EsGlobo() && g_.Olvidar()) v_.RedibujarMapa();
    }

    // The sky or the camera moved (an hour, a zoom step, a turn, a new size) under a pointer
    // that did not: the star and the constellation under its last position are picked again
    // against the frame about to be drawn, or dropped when it is off the picture. True when
    // either changed. The globe's frame calls it before it draws the labels.
    bool Repicar() {
        if (!EsGlobo()) return false;
        if (!e_.PunteroDentro) return g_.Olvidar();
        return g_.Picar(e_.PunteroX, e_.PunteroY);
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
        if (g_.PasoInercia()) {
            // The sky moved under a still pointer: pick again so that a label follows its star.
            std::int32_t x = 0, y = 0;
            if (!e_.PunteroDentro)
                g_.Olvidar();
            else if (v_.PunteroEnMapa(x, y))
                g_.Picar(static_cast<float>(x), static_cast<float>(y));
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
        g_.Acercar(pasos);
        v_.RefrescarTodo();
    }

private:
    bool EsGlobo() const { return g_.Disponible() && v_.Zoom() <= 1; }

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
        if (g_.Picar(X, Y)) v_.RedibujarMapa();
    }

    void Puntero(float X, float Y) {
        e_.PunteroDentro = true;
        e_.PunteroX = X;
        e_.PunteroY = Y;
    }

    VentanaRaton& v_;
    GloboRaton& g_;
    EstadoRaton e_;
};

}  // namespace RatonMapa
