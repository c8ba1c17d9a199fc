// The dark look of the tool windows: a grey background RGB(64,64,64), captions in light grey
// RGB(224,224,224) and notes in RGB(192,192,192), set through the palette of the window and of
// its labels. The 3D windows use a style sheet instead, so that the message boxes and the file
// dialog they own keep their own colours.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QLabel;
class QWidget;

namespace EstiloOscuro {

inline const QColor FONDO(64, 64, 64);
inline const QColor TEXTO(224, 224, 224);
inline const QColor NOTA(192, 192, 192);

// One role of a widget's palette.
void Colorear(QWidget* w, QPalette::ColorRole rol, const QColor& color);

// The window's own background filled with FONDO.
void AplicarFondo(QWidget* ventana);

// A label with its object name, in a colour (captions TEXTO, notes NOTA).
QLabel* Etiqueta(QWidget* padre, const char* nombre, const QString& texto, const QColor& color = TEXTO);

// The style sheet of the window named nombre: FONDO behind it, TEXTO for the labels (on a
// transparent background) and check boxes it holds directly.
QString HojaEstilo(const QString& nombre);

}  // namespace EstiloOscuro
