// modGlobo: the globe and sky as the main window sees them.
//
// Until the globe is built these entry points load nothing: each initialiser records why in
// UltimoErrorGlobo() and answers false, so the main window runs on with the tile map only.
// The globe's own module replaces the bodies; the names and what callers rely on stay.
#pragma once

#include <QString>
#include <array>

namespace modGlobo {

// ---------------------------------------------------------------- records

// Number of layer switches of the globe's panel, indexed 0 to 10 in the order of EstadoGlobo.
inline constexpr int NUM_CAPAS_GLOBO = 11;

// The globe camera, layer switches and pointer state kept by the main window.
struct EstadoGlobo {
    float GloboInclinacion = 0.0f;   // degrees, kept within -180..180 after every drag step
    float GloboGiro = 0.0f;          // degrees, not wrapped
    float GloboDistancia = 2.5f;     // Earth radii, 1.35..5.0
    // Layer switches, in panel order 0..10.
    bool CapaSol = true;
    bool CapaLuna = true;
    bool CapaObservador = true;
    bool CapaObjetivo = true;
    bool CapaViaLactea = false;
    bool CapaEstrellas = true;
    bool CapaInfoEstrellas = true;
    bool CapaConstelaciones = false;
    bool CapaInfoConstel = false;
    bool CapaNombresConstel = false;
    bool CapaPlanetas = false;
    int GloboUltimoX = 0;            // picture pixels, last pointer position of a drag
    int GloboUltimoY = 0;
    bool GloboArrastrando = false;
    float GloboVelInclinacion = 0.0f;  // degrees per inertia step
    float GloboVelGiro = 0.0f;
    int UltimaEstrellaHover = -1;    // last hover results, -1 none
    int UltimaConstelHover = -1;

    // The switch of panel index i (0..10); false outside.
    bool Capa(int i) const;
    void EstablecerCapa(int i, bool valor);
};

// The start-up values of the layer switches (Sun, Moon, observer, target, stars and star
// labels on; the rest off) and of the hover indices and camera distance.
void ReiniciarEstadoGlobo(EstadoGlobo& g);

// ---------------------------------------------------------------- procedures

// Resource loaders of the start-up; each loads once and answers false on failure.
bool InicializarGlobo(const QString& ruta);
bool InicializarLuna(const QString& ruta);
bool InicializarSol(const QString& ruta);
bool InicializarViaLactea(const QString& ruta);
bool InicializarEstrellas(const QString& ruta);
bool InicializarConstelaciones(const QString& ruta);

// True while the globe has an Earth texture and can be shown at zoom 1.
bool GloboTieneTextura();

// The last failure text of the loaders above.
QString UltimoErrorGlobo();

}  // namespace modGlobo
