#include "views3d/modGlobo.h"

namespace modGlobo {

namespace {
QString g_ultimoError;

bool NoListo(const char* prefijo, const QString& ruta) {
    g_ultimoError = QString::fromLatin1(prefijo) + ruta + QStringLiteral(" (not ready)");
    return false;
}
}  // namespace

bool EstadoGlobo::Capa(int i) const {
    const std::array<bool, NUM_CAPAS_GLOBO> capas{CapaSol, CapaLuna, CapaObservador, CapaObjetivo,
                                                  CapaViaLactea, CapaEstrellas, CapaInfoEstrellas,
                                                  CapaConstelaciones, CapaInfoConstel,
                                                  CapaNombresConstel, CapaPlanetas};
    return i >= 0 && i < NUM_CAPAS_GLOBO && capas[static_cast<size_t>(i)];
}

void EstadoGlobo::EstablecerCapa(int i, bool valor) {
    std::array<bool*, NUM_CAPAS_GLOBO> capas{&CapaSol, &CapaLuna, &CapaObservador, &CapaObjetivo,
                                             &CapaViaLactea, &CapaEstrellas, &CapaInfoEstrellas,
                                             &CapaConstelaciones, &CapaInfoConstel,
                                             &CapaNombresConstel, &CapaPlanetas};
    if (i >= 0 && i < NUM_CAPAS_GLOBO) *capas[static_cast<size_t>(i)] = valor;
}

void ReiniciarEstadoGlobo(EstadoGlobo& g) {
    g.CapaSol = g.CapaLuna = g.CapaObservador = g.CapaObjetivo = true;
    g.CapaViaLactea = false;
    g.CapaEstrellas = g.CapaInfoEstrellas = true;
    g.CapaConstelaciones = g.CapaInfoConstel = g.CapaNombresConstel = g.CapaPlanetas = false;
    g.UltimaEstrellaHover = -1;
    g.UltimaConstelHover = -1;
    g.GloboDistancia = 2.5f;
}

bool InicializarGlobo(const QString& ruta) { return NoListo("InicializarGlobo fallo: ", ruta); }
bool InicializarLuna(const QString& ruta) { return NoListo("InicializarLuna fallo: ", ruta); }
bool InicializarSol(const QString& ruta) { return NoListo("InicializarSol fallo: ", ruta); }
bool InicializarViaLactea(const QString& ruta) {
    return NoListo("InicializarViaLactea fallo: ", ruta);
}
bool InicializarEstrellas(const QString& ruta) {
    return NoListo("InicializarEstrellas fallo: ", ruta);
}
bool InicializarConstelaciones(const QString& ruta) {
    return NoListo("InicializarConstelaciones fallo: ", ruta);
}

bool GloboTieneTextura() { return false; }

QString UltimoErrorGlobo() { return g_ultimoError; }

}  // namespace modGlobo
