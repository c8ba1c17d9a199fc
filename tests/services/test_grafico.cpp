// The font rule: "MS Sans Serif" becomes "Verdana" on a window and its controls, except the
// main window's drawing surfaces; other fonts and sizes stay.
#include "services/modGrafico.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Fuente builds a font from family, point size and bold flag, so each case states just what the
// rule must keep.
QFont Fuente(const char* familia, int puntos, bool negrita = false) {
    QFont f(familia, puntos);
    f.setBold(negrita);
    return f;
}

TEST(ModernizarFuentes, OldDefaultFontBecomesVerdanaKeepingSizeAndWeight) {
    QWidget ventana;
    ventana.setFont(Fuente("MS Sans Serif", 8));
    // heredada sets no font, so it shows the change reaching a control that only inherits the
    // window's font.
    auto* heredada = new QLabel("hereda", &ventana);
    auto* propia = new QLabel("propia", &ventana);
    propia->setFont(Fuente("MS Sans Serif", 12, true));
    auto* moderna = new QLabel("moderna", &ventana);
    moderna->setFont(Fuente("Segoe UI", 9));
    auto* marco = new QFrame(&ventana);
    marco->setFont(Fuente("MS Sans Serif", 10));
    // dentro inherits from marco, which has its own 10 point font, so the change must also reach
    // grandchildren through a child that set its own font.
    auto* dentro = new QPushButton("dentro", marco);

    modGrafico::ModernizarFuentes(&ventana);

    EXPECT_EQ(ventana.font().family(), "Verdana");
    EXPECT_EQ(ventana.font().pointSize(), 8);
    EXPECT_EQ(heredada->font().family(), "Verdana");
    EXPECT_EQ(propia->font().family(), "Verdana");
    EXPECT_EQ(propia->font().pointSize(), 12);
    EXPECT_TRUE(propia->font().bold());
    EXPECT_EQ(moderna->font().family(), "Segoe UI");
    EXPECT_EQ(marco->font().family(), "Verdana");
    EXPECT_EQ(marco->font().pointSize(), 10);
    EXPECT_EQ(dentro->font().family(), "Verdana");
}

TEST(ModernizarFuentes, DrawingSurfacesKeepTheirFont) {
    QWidget ventana;
    ventana.setFont(Fuente("MS Sans Serif", 8));
    // All three surfaces inherit the window's old font, and picTimeline also gets its own 7 point
    // one, so the exemption holds whether the font is inherited or set.
    QWidget* superficies[3];
    const char* nombres[3] = {"picMap", "picTimeline", "picScrub"};
    for (int i = 0; i < 3; ++i) {
        superficies[i] = new QWidget(&ventana);
        superficies[i]->setObjectName(nombres[i]);
    }
    superficies[1]->setFont(Fuente("MS Sans Serif", 7));
    // picOtra shares the prefix but is not one of the three names, so it is expected to change.
    auto* otra = new QWidget(&ventana);
    otra->setObjectName("picOtra");

    modGrafico::ModernizarFuentes(&ventana);

    for (QWidget* s : superficies) EXPECT_EQ(s->font().family(), "MS Sans Serif") << s->objectName().toStdString();
    EXPECT_EQ(superficies[1]->font().pointSize(), 7);
    EXPECT_EQ(otra->font().family(), "Verdana");
}

TEST(ModernizarFuentes, OwnedWindowsAreLeftToTheirOwnLoad) {
    QWidget ventana;
    // The window uses Tahoma, yet its label's own old font is still expected to change, so the
    // rule looks at each widget, not just the window.
    ventana.setFont(Fuente("Tahoma", 8));
    // A QDialog child is a window of its own, so its old font is expected to stay.
    auto* herramienta = new QDialog(&ventana);
    herramienta->setFont(Fuente("MS Sans Serif", 8));
    auto* etiqueta = new QLabel("x", &ventana);
    etiqueta->setFont(Fuente("MS Sans Serif", 8));

    modGrafico::ModernizarFuentes(&ventana);

    EXPECT_EQ(ventana.font().family(), "Tahoma");
    EXPECT_EQ(etiqueta->font().family(), "Verdana");
    EXPECT_EQ(herramienta->font().family(), "MS Sans Serif");
    modGrafico::ModernizarFuentes(nullptr);  // nothing to do
}

}  // namespace
