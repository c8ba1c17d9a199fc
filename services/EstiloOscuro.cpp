/*
 * Gives widgets the dark look, either by setting palette roles directly or through a style sheet
 * scoped by object name.
 */
#include "services/EstiloOscuro.h"

#include <QLabel>
#include <QWidget>

namespace EstiloOscuro {

void Colorear(QWidget* w, QPalette::ColorRole rol, const QColor& color) {
    // A copy of the whole palette is edited and set back, so the widget's other roles keep their
    // colours.
    QPalette p = w->palette();
    p.setColor(rol, color);
    w->setPalette(p);
}

void AplicarFondo(QWidget* ventana) {
    ventana->setAutoFillBackground(true);
    Colorear(ventana, QPalette::Window, FONDO);
}

QLabel* Etiqueta(QWidget* padre, const char* nombre, const QString& texto, const QColor& color) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    Colorear(l, QPalette::WindowText, color);
    return l;
}

QString HojaEstilo(const QString& nombre) {
    const auto rgb = [](const QColor& c) {
        return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
    };
    // Here %1 appears three times and is filled with the object name, %2 with FONDO and %3 with
    // TEXTO.
    return QStringLiteral("QWidget#%1 { background-color: %2; } "
                          "QWidget#%1 > QLabel { color: %3; background: transparent; } "
                          "QWidget#%1 > QCheckBox { color: %3; }")
        .arg(nombre, rgb(FONDO), rgb(TEXTO));
}

}  // namespace EstiloOscuro
