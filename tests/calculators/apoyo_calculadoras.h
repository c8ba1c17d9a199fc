// What the calculator tests share: typing into a box as the user does and reading the pixels of
// a schematic.
#pragma once

#include "platform/PictureBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QLineEdit>

namespace apoyo {

// Replaces the text of a box; its change handler runs as it does for typing.
inline void Escribir(QLineEdit* caja, const QString& texto) { caja->setText(texto); }

inline QColor Pixel(const PictureBox* p, int x, int y) { return p->Imagen().pixelColor(x, y); }

// What the window manager's close box sends; true when the window let itself be closed.
inline bool CerrarConLaCaja(QWidget& ventana) {
    QCloseEvent e;
    QApplication::sendEvent(&ventana, &e);
    return e.isAccepted();
}

// Nothing drawn: every pixel is the back colour.
inline bool SoloFondo(const PictureBox* p, const QColor& fondo) {
    const QImage& img = p->Imagen();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != fondo) return false;
    return true;
}

}  // namespace apoyo
