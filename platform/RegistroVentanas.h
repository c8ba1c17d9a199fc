// The loaded windows of the program: every window registers when it is created and drops
// out by itself when destroyed. The list keeps creation order, so the main window can walk
// it forwards (re-translation) or backwards (unloading at exit) and find a window by name.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QWidget>

// A window whose texts come from the language tables.
class VentanaTraducible {
public:
    virtual ~VentanaTraducible() = default;
    // Sets the window's caption and control texts from its language keys.
    virtual void Retraducir() = 0;
};

namespace RegistroVentanas {

// Adds a window (once; a second call is ignored). Its objectName is its name.
void Registrar(QWidget* ventana);

// The live registered windows, hidden ones included, in order of registration.
QList<QWidget*> Ventanas();

// The first live window whose objectName is nombre (exact), or nullptr.
QWidget* Buscar(QStringView nombre);

// Buscar, cast to a window class; nullptr when absent or of another class.
template <class T>
T* BuscarComo(QStringView nombre) {
    return dynamic_cast<T*>(Buscar(nombre));
}

// The window's Retraducir when it has one, else nullptr.
VentanaTraducible* ComoTraducible(QWidget* ventana);

}  // namespace RegistroVentanas
