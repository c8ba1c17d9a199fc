// Avisos3D: the message boxes of the 3D view and the panorama viewer, through one function that
// tests replace to record them instead of waiting for a click.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

namespace Avisos3D {

// Icon, title, text.
using FuncionMensaje = std::function<void(QMessageBox::Icon, const QString& titulo, const QString& texto)>;

// Replaces the message boxes (empty: real ones again).
void Establecer(FuncionMensaje f);
// A modal box with an OK button, owned by padre.
void Mostrar(QWidget* padre, QMessageBox::Icon icono, const QString& titulo, const QString& texto);

}  // namespace Avisos3D
