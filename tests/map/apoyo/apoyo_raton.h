// A main window for the pointer control (RatonMapa::ControlRaton): it records what it is asked,
// with a fake clock for the click and inertia timers; and a globe that is not there. The map's
// and the globe's pointer tests share them.
#pragma once

#include "map/GeometriaMapa.h"
#include "map/RatonMapa.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A main window that records what it is asked, with a clock for its two timers.
class VentanaFalsa : public RatonMapa::VentanaRaton {
public:
    // ---- fake state
    bool ocupado = false, cerrando = false;
    bool globo = false;  // the globe has its Earth texture (the globe's own fakes read it)
    int zoom = 6;
    std::int32_t ancho = 800, alto = 600;
    bool tieneObs = false, tieneTgt = false;
    std::int32_t obsX = -100, obsY = -100, tgtX = -100, tgtY = -100;  // marker pixels
    double centroLon = 0;  // the pixel x = 400 shows this longitude; 0.5 degree per pixel
    double obsLat = 0, obsLon = 0, tgtLat = 0, tgtLon = 0;
    double obsLonMapa = 0, tgtLonMapa = 0;  // the longitude under the pointer, unwrapped
    bool mostrarObjetivo = false;
    std::int32_t punteroX = 100, punteroY = 100;
    int indicePanel = -1, estrella = -1, constelacion = -1;  // what the globe's fakes find there
    std::vector<std::string> log;
    std::vector<std::pair<float, float>> busquedasEstrella;  // where the stars were looked for

    // ---- the clock
    int ahora = 0;
    std::optional<int> clicVence;
    int intervaloClic = 0;
    bool inercia = false;

    // ---- VentanaRaton
    bool Ocupado() const override { return ocupado; }
    bool Cerrando() const override { return cerrando; }
    int Zoom() const override { return zoom; }
    std::int32_t AnchoPx() const override { return ancho; }
    std::int32_t AltoPx() const override { return alto; }
    bool TieneObs() const override { return tieneObs; }
    bool TieneTgt() const override { return tieneTgt; }
    bool CercaDeObservador(std::int32_t x, std::int32_t y) const override {
        return GeometriaMapa::DentroDeMarcador(x - obsX, y - obsY);
    }
    bool CercaDeObjetivo(std::int32_t x, std::int32_t y) const override {
        return GeometriaMapa::DentroDeMarcador(x - tgtX, y - tgtY);
    }
    void PixelALatLon(std::int32_t x, std::int32_t y, double& lon, double& lat) const override {
        lon = centroLon + (x - 400) * 0.5;
        lat = (300 - y) * 0.1;
    }
    void EstablecerObservador(double lat, double lon, double lonMapa) override {
        obsLat = lat, obsLon = lon, obsLonMapa = lonMapa, tieneObs = true;
        log.push_back("observador");
    }
    void EstablecerObjetivo(double lat, double lon, double lonMapa) override {
        tgtLat = lat, tgtLon = lon, tgtLonMapa = lonMapa, tieneTgt = true;
        log.push_back("objetivo");
    }
    void MostrarObjetivo() override {
        mostrarObjetivo = true;
        log.push_back("mostrarObjetivo");
    }
    void ApagarHorizonteReal() override { log.push_back("horizonteReal0"); }
    void MoverVista(std::int32_t dx, std::int32_t dy) override {
        centroLon -= dx * 0.5;
        log.push_back("mover " + std::to_string(dx) + "," + std::to_string(dy));
    }
    void ZoomVistaEnPunto(std::int32_t x, std::int32_t y, int d) override {
        log.push_back("zoom " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(d));
    }
    void ZoomVistaEnCentro(int d) override { log.push_back("zoom centro," + std::to_string(d)); }
    void ActualizarPanelInfo(bool rapido) override { log.push_back(rapido ? "panelRapido" : "panel"); }
    void RedibujarMapa() override { log.push_back("repintar"); }
    void RefrescarTodo() override { log.push_back("refrescarTodo"); }
    void SincronizarVista3D(bool obs) override { log.push_back(obs ? "vista3D obs" : "vista3D tgt"); }
    void PrecargarTexturasVisibles() override { log.push_back("precargar"); }
    void ProgramarDescargas(bool vaciar) override { log.push_back(vaciar ? "descargas vaciar" : "descargas"); }
    void CargarCapaLPSiActiva() override { log.push_back("capaLP"); }
    void EscribirCursor(const QString&) override {}
    void EscribirCoordObservador(const QString& t) override { log.push_back("lblObs " + t.toStdString()); }
    void EscribirCoordObjetivo(const QString& t) override { log.push_back("lblTgt " + t.toStdString()); }
    int TiempoDobleClic() const override { return 500; }
    void ArmarClic(int ms) override {
        intervaloClic = ms;
        clicVence = ahora + ms;
    }
    void DesarmarClic() override { clicVence.reset(); }
    void IniciarInercia() override { inercia = true; }
    void DetenerInercia() override { inercia = false; }
    bool PunteroEnMapa(std::int32_t& x, std::int32_t& y) const override {
        x = punteroX, y = punteroY;
        return true;
    }
};

// No globe: zoom 1 is a map for the pointer; the globe's steps do nothing.
class GloboAusente : public RatonMapa::GloboRaton {
public:
    bool Disponible() const override { return false; }
    bool PulsarPanel(float, float) override { return false; }
    void EmpezarArrastre(std::int32_t, std::int32_t) override {}
    bool Arrastrando() const override { return false; }
    void Arrastrar(std::int32_t, std::int32_t) override {}
    bool Soltar() override { return false; }
    bool PasoInercia() override { return false; }
    void Acercar(int) override {}
    bool Picar(float, float) override { return false; }
    bool Olvidar() override { return false; }
};

// Moves the fake clock on, firing the click timer and the inertia ticks that fall due.
inline void AvanzarReloj(VentanaFalsa& v, RatonMapa::ControlRaton& c, int ms) {
    for (int t = 0; t < ms; ++t) {
        ++v.ahora;
        if (v.clicVence && v.ahora >= *v.clicVence) c.tmrClick_Timer();
        if (v.inercia && v.ahora % RatonMapa::INTERVALO_INERCIA_MS == 0) c.tmrInercia_Timer();
    }
}
