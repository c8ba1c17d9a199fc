// Windows on small screens: the size a window opens at within the screen's available area, and
// the scroll area that takes a window's layout, so that the window grows with its content while
// the screen has room and scrolls beyond it.
#include "services/modPantalla.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

using modPantalla::TamanoQueCabe;

TEST(TamanoQueCabe, CadaLadoDentroDelAreaMenosElMarco) {
    struct Caso {
        QSize deseado, disponible, marco, esperado;
    };
    const Caso casos[] = {
        {{800, 500}, {1366, 720}, {16, 40}, {800, 500}},      // room to spare
        {{960, 640}, {1024, 600}, {16, 40}, {960, 560}},      // too tall
        {{1280, 860}, {1024, 600}, {16, 40}, {1008, 560}},    // too tall and too wide
        {{1280, 693}, {1366, 720}, {2, 25}, {1280, 693}},     // exactly what a thin frame leaves... 
        {{1280, 696}, {1366, 720}, {2, 25}, {1280, 695}},     // ...and one pixel more
        {{960, 640}, {0, 0}, {16, 40}, {960, 640}},           // no screen known: no limit
        {{960, 640}, {-1, -1}, {16, 40}, {960, 640}},
        {{300, 200}, {10, 30}, {16, 40}, {1, 1}},             // absurd screen: still a window
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TamanoQueCabe(c.deseado, c.disponible, c.marco), c.esperado)
            << c.deseado.width() << "x" << c.deseado.height() << " on " << c.disponible.width() << "x"
            << c.disponible.height();
}

// A window of `filas` buttons under a label, its layout handed to the scroll area, on a screen
// whose available area is 1024 x 600 with frames of 16 x 40.
class VentanaDesplazable : public ::testing::Test {
protected:
    void SetUp() override { modPantalla::FijarAreaDisponible({1024, 600}, {16, 40}); }
    void TearDown() override {
        ventana_.reset();
        modPantalla::FijarAreaDisponible({});
    }
    void Crear(int filas) {
        ventana_ = std::make_unique<QWidget>();
        auto* v = new QVBoxLayout(ventana_.get());
        etiqueta_ = new QLabel(QStringLiteral("Una línea"), ventana_.get());
        v->addWidget(etiqueta_);
        for (int i = 0; i < filas; ++i) {
            auto* b = new QPushButton(QStringLiteral("Botón %1").arg(i), ventana_.get());
            b->setMinimumHeight(40);
            botones_ << b;
            v->addWidget(b);
        }
        area_ = modPantalla::EnvolverEnDesplazable(ventana_.get());
        ASSERT_NE(area_, nullptr);
        modPantalla::AjustarAPantalla(ventana_.get());
        ventana_->show();
        QApplication::processEvents();
    }
    // Every button lies whole inside the scroll area's content, which the scroll bars cover.
    void TodoAlAlcance() {
        QWidget* contenido = area_->widget();
        for (QPushButton* b : botones_) {
            EXPECT_TRUE(contenido->isAncestorOf(b));
            EXPECT_TRUE(contenido->rect().contains(QRect(b->mapTo(contenido, QPoint()), b->size()))) << b->text().toStdString();
            EXPECT_GE(b->height(), 40);
        }
        EXPECT_LE(contenido->height(), area_->viewport()->height() + area_->verticalScrollBar()->maximum());
    }

    std::unique_ptr<QWidget> ventana_;
    QLabel* etiqueta_ = nullptr;
    QList<QPushButton*> botones_;
    QScrollArea* area_ = nullptr;
};

TEST_F(VentanaDesplazable, CabeEnteraSinDesplazarse) {
    Crear(5);
    EXPECT_EQ(ventana_->size(), modPantalla::TamanoUsual(ventana_.get()));
    EXPECT_EQ(area_->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(ventana_->minimumHeight(), area_->widget()->minimumSizeHint().height());
    TodoAlAlcance();
}

TEST_F(VentanaDesplazable, MasAltaQueLaPantallaSeDesplaza) {
    Crear(20);  // 20 rows of 40 px: more than the 560 px a window can have
    EXPECT_EQ(ventana_->height(), 560);
    EXPECT_LE(ventana_->minimumHeight(), 560);
    EXPECT_GT(area_->verticalScrollBar()->maximum(), 0);
    // The vertical scroll bar does not push the buttons sideways out of reach.
    EXPECT_EQ(area_->horizontalScrollBar()->maximum(), 0);
    TodoAlAlcance();
    ventana_->resize(ventana_->width(), 300);  // the user may make it smaller still
    QApplication::processEvents();
    TodoAlAlcance();
}

// A longer text (another language) makes the window grow while the screen has room for it.
TEST_F(VentanaDesplazable, UnTextoMasLargoAgrandaLaVentana) {
    Crear(3);
    const int antes = ventana_->height();
    etiqueta_->setText(QStringLiteral("Una\nlínea\nmás\nlarga\nen\notro\nidioma"));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GT(ventana_->height(), antes);
    EXPECT_EQ(area_->verticalScrollBar()->maximum(), 0);
}

TEST(EnvolverEnDesplazable, SinDisposicionNoHaceNada) {
    QWidget w;
    EXPECT_EQ(modPantalla::EnvolverEnDesplazable(&w), nullptr);
    EXPECT_EQ(w.layout(), nullptr);
}

}  // namespace
