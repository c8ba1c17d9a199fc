// frmMain: the map surface's share of start-up, of the refresh paths and of the exit, and the
// pump of the tile downloads. picMap is the OpenGL map surface (a plain picture where the
// platform has no OpenGL, and then the map is not drawn).
#include "app/frmMain.h"

#include "services/modI18n.h"
#include "map/SuperficieMapa.h"
#include "map/modDescargas.h"
#include "map/modHTTP.h"
#include "map/modMap.h"
#include "map/modOpenGL.h"
#include "platform/Intentar.h"
#include "platform/Rutas.h"
#include "views3d/modGlobo.h"
#include "views3d/modGloboTexturas.h"

#include <QCheckBox>
#include <QStatusBar>
#include <QTimer>

namespace {

// What the pump uses of the window.
modDescargas::BombaDescargas BombaDe(frmMain& v) {
    modDescargas::BombaDescargas b;
    b.vista = &v.Vista;
    b.tmrDescargas = modDescargas::TemporizadorDe(v.tmrDescargas);
    b.Cerrando = &v.Cerrando;
    b.Ocupado = &v.Ocupado;
    b.RedibujarMapa = [&v] { v.RedibujarMapa(); };
    b.ActualizarTitulo = [&v] { v.ActualizarTitulo(QString()); };
    b.AvisarCacheNoEscribible = [&v] {
        v.statusBar()->showMessage(modI18n::T(QStringLiteral("main.status.cache_no_escribible")));
    };
    return b;
}

}  // namespace

void frmMain::IniciarServiciosMapa() {
    modHTTP::InicializarHTTP(RutaJuntoPrograma(u"cache_tiles"));
    modHTTP::EstablecerProveedor(0);
    // A new run: the cache's state is told again, failed tiles get a fresh chance.
    modDescargas::ReiniciarAvisoCache();
    modDescargas::OlvidarFallos();
    if (tmrDescargas == nullptr) {
        tmrDescargas = new QTimer(this);
        tmrDescargas->setObjectName(QStringLiteral("tmrDescargas"));
        tmrDescargas->setInterval(modDescargas::INTERVALO_BOMBA_MS);
        connect(tmrDescargas, &QTimer::timeout, this, &frmMain::tmrDescargas_Timer);
    }
}

bool frmMain::CrearSuperficieMapa(QString& error) {
    error.clear();
    auto* superficie = qobject_cast<SuperficieMapa*>(picMap);
    GLListo = modOpenGL::CrearContextoGL(superficie);
    if (!GLListo) {
        error = modOpenGL::ContextoGL.UltimoErrorGL;
        return false;
    }
    // A framebuffer Qt handed over without a frame (a new context, a resize) gets the whole frame;
    // presenting from inside paint schedules nothing more.
    superficie->EstablecerRedibujo([this] { DibujarFrameMapa(); });
    return true;
}

void frmMain::RedibujarMapa() {
    if (Cerrando) return;
    ++contadores_.repintados;
    DibujarFrameMapa();
    DibujarScrub();
}

void frmMain::DibujarFrameMapa() {
    if (Cerrando) return;
    // A new context of the surface forgot the globe's textures: they come back first.
    if (GLListo) modGlobo::ReponerTexturasGlobo();
    // Zoom 1 is the globe's, while the globe can be shown.
    if (GloboVisible()) {
        DibujarGloboMapa();
        return;
    }
    const bool mapa = GLListo && modOpenGL::GLListo();
    if (mapa) modMap::DibujarMapaTiles(Vista);
    if (dibujoMapa_) dibujoMapa_();
    if (mapa) modOpenGL::PresentarFrameSiProcede();
}

void frmMain::EstablecerDibujoMapa(std::function<void()> dibujo) { dibujoMapa_ = std::move(dibujo); }

void frmMain::RefrescarTeselas() {
    modMap::PrecargarTexturasVisibles(Vista);
    RedibujarMapa();
    ProgramarDescargas(true);
    if (modDescargas::HayDescargasPendientes()) RedibujarMapa();
    if (CapaLPActiva) CargarCapaLP();
}

void frmMain::LiberarServiciosMapa() {
    if (tmrDescargas != nullptr) tmrDescargas->stop();
    // Each step on its own: the network threads must end here, before the application object,
    // whatever the OpenGL driver does.
    Intentar("frmMain::LiberarServiciosMapa: DestruirContextoGL", [] { modOpenGL::DestruirContextoGL(); });
    Intentar("frmMain::LiberarServiciosMapa: LiberarTexturasMapa", [] { modMap::LiberarTexturasMapa(); });
    modDescargas::CerrarDescargas();
    modHTTP::CerrarHTTP();
    GLListo = false;
}

void frmMain::EncolarTilesVisibles() {
    modDescargas::EncolarTilesVisibles(Vista);
}

void frmMain::ProgramarDescargas(bool vaciar) {
    modDescargas::BombaDescargas bomba = BombaDe(*this);
    modDescargas::ProgramarDescargas(bomba, vaciar);
}

void frmMain::tmrDescargas_Timer() {
    modDescargas::BombaDescargas bomba = BombaDe(*this);
    modDescargas::tmrDescargas_Timer(bomba);
}

bool frmMain::HorizonteRealMarcado() const { return chkHorizonteReal != nullptr && chkHorizonteReal->isChecked(); }
