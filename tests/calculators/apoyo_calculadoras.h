// What the calculator tests share: typing into a box as the user does and reading the pixels of
// a schematic (the close box and the clear surface come from tests/support/apoyo_ventanas.h).
#pragma once

#include "platform/PictureBox.h"
#include "tests/support/apoyo_ventanas.h"

#include <QColor>
#include <QLineEdit>

namespace apoyo {

// Replaces the text of a box; its change handler runs as it does for typing.
inline void Escribir(QLineEdit* caja, const QString& texto) { caja->setText(texto); }

inline QColor Pixel(const PictureBox* p, int x, int y) { return p->Imagen().pixelColor(x, y); }

}  // namespace apoyo
