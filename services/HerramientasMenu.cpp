#include "services/HerramientasMenu.h"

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

}  // namespace HerramientasMenu
