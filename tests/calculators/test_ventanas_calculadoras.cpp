// What every calculator window shares: the close box and the Close button only hide it, and what
// the user typed is still there when it comes back; a schematic too small for its drawing is
// cleared and stays clear, while one just large enough is drawn.
#include "apoyo_calculadoras.h"
#include "calculators/frmCalcAstroSujeto.h"
#include "calculators/frmCalcCdV.h"
#include "calculators/frmCalcPdC.h"
#include "calculators/frmCalcSombra.h"
#include "engine/modAstroEstado.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// One calculator: a window made afresh, a box the user types into, its schematic and the
// recalculation that redraws it, the schematic's back colour, sizes too small to draw on and a
// size that is drawn.
struct Calculadora {
    const char* nombre;
    std::function<std::unique_ptr<QWidget>()> crear;
    std::function<QLineEdit*(QWidget&)> caja;
    std::function<QPushButton*(QWidget&)> cerrar;
    std::function<PictureBox*(QWidget&)> esquema;
    std::function<void(QWidget&)> recalcular;
    QColor fondo;
    std::vector<QSize> pequenos;
    QSize dibujable;
};

template <class V>
Calculadora De(const char* nombre, QLineEdit* V::*caja, PictureBox* V::*esquema, void (V::*recalcular)(), QColor fondo,
               std::vector<QSize> pequenos, QSize dibujable) {
    const auto como = [](QWidget& w) -> V& { return static_cast<V&>(w); };
    return {nombre,
            [] { return std::make_unique<V>(); },
            [=](QWidget& w) { return como(w).*caja; },
            [=](QWidget& w) { return como(w).cmdCerrar; },
            [=](QWidget& w) { return como(w).*esquema; },
            [=](QWidget& w) { (como(w).*recalcular)(); },
            fondo,
            std::move(pequenos),
            dibujable};
}

std::vector<Calculadora> Calculadoras() {
    return {
        De<frmCalcSombra>("shadow", &frmCalcSombra::txtAltura, &frmCalcSombra::picEsq, &frmCalcSombra::CalcularSombra,
                          QColor(20, 40, 64), {{39, 208}, {544, 39}, {90, 120}}, {150, 120}),
        De<frmCalcAstroSujeto>("subject", &frmCalcAstroSujeto::txtAltura, &frmCalcAstroSujeto::picEsq,
                               &frmCalcAstroSujeto::Calcular, QColor(0, 0, 0), {{39, 200}, {360, 41}}, {360, 200}),
        De<frmCalcPdC>("depth of field", &frmCalcPdC::txtFocal, &frmCalcPdC::picEsq,
                       &frmCalcPdC::CalcularProfundidadCampo, QColor(20, 26, 32), {{59, 168}}, {336, 168}),
        De<frmCalcCdV>("field of view", &frmCalcCdV::txtFocal, &frmCalcCdV::picEsquema,
                       &frmCalcCdV::CalcularCampoVision, QColor(20, 26, 32), {{19, 152}, {60, 152}, {328, 50}},
                       {328, 152}),
    };
}

// The shadow calculator takes the Sun of the current sky at load.
class VentanasCalculadoras : public ::testing::Test {
protected:
    void SetUp() override { modAstroEstado::Estado = {}; }
    void TearDown() override { modAstroEstado::Estado = {}; }
};

TEST_F(VentanasCalculadoras, CerrarSoloOculta) {
    for (const Calculadora& c : Calculadoras()) {
        SCOPED_TRACE(c.nombre);
        const std::unique_ptr<QWidget> v = c.crear();
        QLineEdit* caja = c.caja(*v);
        EXPECT_FALSE(apoyo::ComprobarCierreSoloOculta(
            *v, [&] { apoyo::Escribir(caja, "85"); }, [&] { return caja->text() == "85"; }))
            << "the close box was accepted";
        v->show();
        c.cerrar(*v)->click();
        EXPECT_FALSE(v->isVisible());
        EXPECT_EQ(caja->text(), "85");
    }
}

TEST_F(VentanasCalculadoras, EsquemaPequenoQuedaVacio) {
    for (const Calculadora& c : Calculadoras()) {
        SCOPED_TRACE(c.nombre);
        const std::unique_ptr<QWidget> v = c.crear();  // drawn at its own size first
        PictureBox* p = c.esquema(*v);
        for (const QSize tam : c.pequenos) {
            p->setFixedSize(tam);
            c.recalcular(*v);
            EXPECT_TRUE(apoyo::SoloFondo(p, c.fondo)) << tam.width() << "x" << tam.height();
        }
        p->setFixedSize(c.dibujable);
        c.recalcular(*v);
        EXPECT_FALSE(apoyo::SoloFondo(p, c.fondo)) << c.dibujable.width() << "x" << c.dibujable.height();
    }
}

}  // namespace
