// The look and the small habits the calculator windows share: the dark background, labels,
// frames, boxes and buttons built with their object names, the drawing surface of a schematic,
// captions set from language keys with errors ignored, and the close box that only hides.
#pragma once

#include "platform/Color.h"
#include "services/EstiloOscuro.h"

#include <QColor>
#include <QString>
#include <initializer_list>
#include <utility>

class QCloseEvent;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class PictureBox;

namespace AspectoCalculadora {

using EstiloOscuro::FONDO;
using EstiloOscuro::NOTA;
using EstiloOscuro::TEXTO;

// Dark background and Verdana 8.25 points for the window and what it holds.
void PrepararVentana(QWidget* ventana);

// Controls with their object names; labels and frame titles in the window's light grey.
using EstiloOscuro::Etiqueta;
// A result label starting at "--" that never widens its window, however long its text grows
// (bold: Verdana 9.75 points).
QLabel* EtiquetaValor(QWidget* padre, const char* nombre, bool negrita = false);
QGroupBox* Marco(QWidget* padre, const char* nombre, const QString& titulo);
QLineEdit* Caja(QWidget* padre, const char* nombre, const QString& texto);
QPushButton* Boton(QWidget* padre, const char* nombre, const QString& texto);

// A caption and its control on each row of a new grid in the frame (a null control: the caption
// spans both columns).
using Fila = std::pair<QWidget*, QWidget*>;
QGridLayout* Filas(QWidget* marco, std::initializer_list<Fila> filas);

// The schematic surface of a frame: a fixed size in pixels, its back colour, Verdana 8.25 points.
PictureBox* Superficie(QGroupBox* marco, const char* nombre, int ancho, int alto, ColorVB fondo);

// The window's layout: the inputs above the results on the left and the schematic on the right,
// or (esquemaDebajo) inputs and results side by side over the schematic; the close button at the
// bottom right hides the window. The window keeps the size its contents ask for.
void Disponer(QWidget* ventana, QWidget* datos, QWidget* resultado, QWidget* esquema, QPushButton* cerrar,
              bool esquemaDebajo);

// Text in a colour, centred across the surface, its top at y.
void TextoCentrado(PictureBox& p, double y, const QString& texto, ColorVB color);

// Sets the caption of a window, frame, label or button (a missing control is passed over).
void PonerTexto(QWidget* control, const QString& texto);

// The user's close box hides the window, which stays loaded with its inputs.
void CerrarOcultando(QWidget* ventana, QCloseEvent* e);

}  // namespace AspectoCalculadora
