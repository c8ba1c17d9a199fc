/*
 * Every message box goes through the stored function once one is set; otherwise a real modal box
 * blocks until it is dismissed.
 */
#include "views3d/Avisos3D.h"

namespace Avisos3D {

namespace {
FuncionMensaje mensaje_;
}

void Establecer(FuncionMensaje f) { mensaje_ = std::move(f); }

void Mostrar(QWidget* padre, QMessageBox::Icon icono, const QString& titulo, const QString& texto) {
    if (mensaje_) {
        mensaje_(icono, titulo, texto);
        return;
    }
    QMessageBox caja(icono, titulo, texto, QMessageBox::Ok, padre);
    caja.exec();
}

}  // namespace Avisos3D
