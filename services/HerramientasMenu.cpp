#include "services/HerramientasMenu.h"
#include "engine/modAstro.h"

#include "engine/modGeo.h"

#include <QHash>
#include <cmath>

namespace HerramientasMenu {

namespace {

// Window name -> factory: the tool windows this build has. The main window registers them at
// start-up (app/Cableado.cpp), which enables their menu entries.
QHash<QString, Fabrica>& Fabricas() {
    static QHash<QString, Fabrica> tabla;
    return tabla;
}

FuncionAltura& FuenteAltura() {
    static FuncionAltura f;
    return f;
}

}  // namespace

Fabrica FabricaDe(QStringView nombre) { return Fabricas().value(nombre.toString()); }

void RegistrarFabrica(const QString& nombre, Fabrica fabrica) {
    if (fabrica)
        Fabricas().insert(nombre, std::move(fabrica));
    else
        Fabricas().remove(nombre);
}

void ReiniciarHerramientas() {
    Fabricas().clear();
    FuenteAltura() = {};
}

void EstablecerAlturaSiCargada(FuncionAltura f) { FuenteAltura() = std::move(f); }

double AlturaSiCargada(double lat, double lon) {
    const FuncionAltura& f = FuenteAltura();
    if (!f) return 0;
    const double h = f(lat, lon);
    return std::isfinite(h) ? h : 0;
}

double AnguloElevacion(double obsLat, double obsLon, double tgtLat, double tgtLon, double alturaObsM,
                       double alturaTgtM) {
    const double hO = alturaObsM + ALTURA_OJO_M;
    const double d = modGeo::DistanciaKm(obsLat, obsLon, tgtLat, tgtLon) * 1000;
    if (!(d >= 1)) return 0;
    const double caida = d * d / (2 * RADIO_TIERRA_EFECTIVO_M);
    const double r = std::atan((alturaTgtM - caida - hO) / d) * modAstro::RAD_A_GRAD;
    return std::isfinite(r) ? r : 0;
}

bool FechaParaVista3D(int anio, int mes, int dia) { return anio >= 1900 && mes >= 1 && mes <= 12 && dia >= 1; }

}  // namespace HerramientasMenu
