// What the window tests of every suite share: the window manager's close box, a window that only
// hides when closed, and a drawing surface left clear.
#pragma once

#include "platform/PictureBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace apoyo {

// What the window manager's close box sends; true when the window let itself be closed.
inline bool CerrarConLaCaja(QWidget& ventana) {
    QCloseEvent e;
    QApplication::sendEvent(&ventana, &e);
    return e.isAccepted();
}

// A tool window that keeps its inputs: shown, changed by the user (cambiar), closed with the
// close box, it is hidden and stays alive, and shown again it still has what the user changed
// (conservado). Answers whether the close event was accepted: a dialog accepts it and hides, a
// window that keeps itself ignores it and hides.
inline bool ComprobarCierreSoloOculta(QWidget& ventana, const std::function<void()>& cambiar,
                                      const std::function<bool()>& conservado) {
    ventana.show();
    cambiar();
    const QPointer<QWidget> viva = &ventana;
    const bool aceptado = CerrarConLaCaja(ventana);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!viva) {
        ADD_FAILURE() << "the close box destroyed the window";
        return aceptado;
    }
    EXPECT_FALSE(ventana.isVisible());
    ventana.show();
    EXPECT_TRUE(conservado()) << "the user's change was lost";
    ventana.hide();
    return aceptado;
}

// Nothing drawn: every pixel is the back colour.
inline bool SoloFondo(const QImage& img, const QColor& fondo) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != fondo) return false;
    return true;
}
inline bool SoloFondo(const PictureBox* p, const QColor& fondo) { return SoloFondo(p->Imagen(), fondo); }

}  // namespace apoyo
