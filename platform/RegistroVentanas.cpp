/*
 * Keeps a process-wide list of windows, looked up by object name, without owning them. Guarded
 * pointers turn null when a window is destroyed, and purgar removes those entries before a window
 * is added or the list is handed out.
 */
#include "platform/RegistroVentanas.h"

#include <QPointer>
#include <algorithm>
#include <vector>

namespace {
// Windows drop out by themselves when destroyed: their QPointer turns null.
std::vector<QPointer<QWidget>>& lista() {
    static std::vector<QPointer<QWidget>> ventanas;
    return ventanas;
}

void purgar() {
    auto& v = lista();
    v.erase(std::remove_if(v.begin(), v.end(), [](const QPointer<QWidget>& p) { return p.isNull(); }), v.end());
}
}  // namespace

namespace RegistroVentanas {

void Registrar(QWidget* ventana) {
    if (!ventana) return;
    purgar();
    auto& v = lista();
    // A window registered twice is kept once.
    if (std::find(v.begin(), v.end(), ventana) == v.end()) v.emplace_back(ventana);
}

QList<QWidget*> Ventanas() {
    purgar();
    QList<QWidget*> r;
    for (const auto& p : lista()) r.append(p.data());
    return r;
}

QWidget* Buscar(QStringView nombre) {
    // No purge here: null entries fail the check, and among windows with the same name the
    // earliest registered is returned.
    for (const auto& p : lista())
        if (p && p->objectName() == nombre) return p.data();
    return nullptr;
}

// Null when the window is null or is not a VentanaTraducible.
VentanaTraducible* ComoTraducible(QWidget* ventana) { return dynamic_cast<VentanaTraducible*>(ventana); }

}  // namespace RegistroVentanas
