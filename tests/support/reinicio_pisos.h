// The start-up state of each floor's modules, one function per floor, each calling the floors
// below it. VELMORA_PISO_<floor>, the highest floor the test executable links (set by
// tests/CMakeLists.txt), brings the functions of that floor and of the floors below; the
// engine's is always there.
// A module that gains state gains its reset here, in its floor's function.
#pragma once

#if defined(VELMORA_PISO_APLICACION) && !defined(VELMORA_PISO_VISTAS3D)
#define VELMORA_PISO_VISTAS3D
#endif
#if defined(VELMORA_PISO_VISTAS3D) && !defined(VELMORA_PISO_MAPA)
#define VELMORA_PISO_MAPA
#endif
#if defined(VELMORA_PISO_MAPA) && !defined(VELMORA_PISO_SERVICIOS)
#define VELMORA_PISO_SERVICIOS
#endif
#if defined(VELMORA_PISO_SERVICIOS) && !defined(VELMORA_PISO_PLATAFORMA)
#define VELMORA_PISO_PLATAFORMA
#endif

#include "engine/modAstro.h"
#include "engine/modAstroEstado.h"

namespace apoyo {

// engine: the current sky and the day curves, the real-horizon hook.
inline void ReiniciarMotor() {
    modAstroEstado::ReiniciarEstado();
    modAstro::EstablecerFuenteHorizonte({});
}

}  // namespace apoyo

#ifdef VELMORA_PISO_PLATAFORMA
#include "platform/ArchivoSeguro.h"
#include "platform/RegistroVentanas.h"
#include "platform/Reloj.h"
#include "platform/Rutas.h"

#include <QLocale>

namespace apoyo {

// A program window a test left alive would be found by name by the next test: it goes, the last
// made first (a window takes the windows it owns with it). Before any module's reset, since a
// window's destructor may still use its modules.
inline void CerrarVentanasRegistradas() {
    for (QList<QWidget*> v = RegistroVentanas::Ventanas(); !v.isEmpty(); v = RegistroVentanas::Ventanas())
        delete v.last();
}

// platform: the program folder, the clock, the count of disk syncs, the space reservation and the
// lock call of the replacements; Qt's default locale, which tests set.
inline void ReiniciarPlataforma() {
    EstablecerCarpetaPrograma({});
    ReiniciarArchivoSeguro();
    Reloj::EstablecerAhora({});
    QLocale::setDefault(QLocale::system());
}

}  // namespace apoyo
#endif

#ifdef VELMORA_PISO_SERVICIOS
#include "services/HerramientasMenu.h"
#include "services/modConfig.h"
#include "services/modGDIPlus.h"
#include "services/modI18n.h"
#include "services/modPantalla.h"

namespace apoyo {

// services, then platform and engine.
inline void ReiniciarServicios() {
    modConfig::ReiniciarConfig();
    modI18n::DescargarIdiomas();
    HerramientasMenu::ReiniciarHerramientas();
    modPantalla::FijarAreaDisponible({});
    modGDIPlus::ReiniciarGDIPlus();
    ReiniciarPlataforma();
    ReiniciarMotor();
}

}  // namespace apoyo
#endif

#ifdef VELMORA_PISO_MAPA
#include "map/modCapaLP.h"
#include "map/modDEM.h"
#include "map/modDescargas.h"
#include "map/modHTTP.h"
#include "map/modOpenGL.h"

namespace apoyo {

// map, then services and below. The map floor's windows and the floor-4 planners and
// calculators keep no module state of their own.
inline void ReiniciarMapa() {
    modDescargas::ReiniciarDescargas();
    modHTTP::ReiniciarHTTP();
    modDEM::LiberarTilesDEM();
    modDEM::OlvidarPerfil();
    modCapaLP::OlvidarFallosLP();
    modOpenGL::ReiniciarContextoGL();
    ReiniciarServicios();
}

}  // namespace apoyo
#endif

#ifdef VELMORA_PISO_VISTAS3D
#include "views3d/Avisos3D.h"
#include "views3d/frmFotoEsfera.h"
#include "views3d/frmVista3D.h"
#include "views3d/modCielo.h"
#include "views3d/modGlobo.h"
#include "views3d/modGloboTexturas.h"
#include "views3d/modSombraEclipse.h"

namespace apoyo {

// views3d: the globe's sky, scene, shadow and texture images, the 3D windows' hooks; then map
// and below.
inline void ReiniciarVistas3D() {
    modGlobo::ReiniciarCielo();
    modGlobo::ReiniciarEscena();
    modGlobo::ReiniciarSombra();
    modGlobo::ReiniciarTexturasGlobo();
    frmVista3D::EstablecerFuentesTerreno({}, {});
    frmFotoEsfera::EstablecerDialogo({});
    Avisos3D::Establecer({});
    ReiniciarMapa();
}

}  // namespace apoyo
#endif

#ifdef VELMORA_PISO_APLICACION
#include "app/AyudaManual.h"
#include "app/modRueda.h"

namespace apoyo {

// app: the manual's opener and the map's wheel hook; then every floor below.
inline void ReiniciarAplicacion() {
    AyudaManual::EstablecerAbridor({});
    modRueda::QuitarRuedaMapa();
    ReiniciarVistas3D();
}

}  // namespace apoyo
#endif
