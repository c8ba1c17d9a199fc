// The main window's wheel hook: whole notches from any deltas, zero ignored, one hook at most.
#include "app/modRueda.h"
#include "platform/Intentar.h"
#include "tests/support/apoyo_avisos.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

using modRueda::AcumuladorRueda;

// QEvent lets this one class mark an event as coming from the window system, so that a wheel
// event propagates from a child to its parents as a real one does.
class QSpontaneKeyEvent {
public:
    static void setSpontaneous(QEvent* e) { e->setSpontaneous(); }
};

namespace {

struct CasoRueda {
    std::vector<int> deltas;
    std::vector<int> muescas;
};

TEST(AcumuladorRueda, GathersDeltasIntoWholeNotches) {
    const CasoRueda casos[] = {
        {{120}, {1}},
        {{-120}, {-1}},
        {{0, 0}, {0, 0}},                    // horizontal scrolling
        {{40, 40, 40}, {0, 0, 1}},           // a touchpad
        {{-30, -30, -30, -30, -30}, {0, 0, 0, -1, 0}},
        {{60, -60, 60}, {0, 0, 0}},          // a turn back drops what was gathered
        {{240}, {2}},
        {{100, 100, 100}, {0, 1, 1}},
    };
    for (const auto& c : casos) {
        AcumuladorRueda a;
        std::vector<int> obtenidas;
        for (const int d : c.deltas) obtenidas.push_back(a.Sumar(d));
        EXPECT_EQ(obtenidas, c.muescas) << "first delta " << c.deltas.front();
    }
}

// Sends a vertical wheel event of delta to a widget, as the system would.
void Girar(QWidget* w, int delta) {
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);  // sendEvent would clear the mark
}

TEST(RuedaMapa, WheelOverAChildReachesTheWindowsHandlerOneNotchAtATime) {
    QWidget ventana;
    auto* mapa = new QWidget(&ventana);
    std::vector<int> recibidos;
    modRueda::InstalarRuedaMapa(&ventana, [&](int d) { recibidos.push_back(d); });
    EXPECT_EQ(modRueda::VentanaConRueda(), &ventana);

    Girar(mapa, 120);
    Girar(mapa, -120);
    Girar(mapa, 0);
    Girar(&ventana, 60);
    Girar(&ventana, 60);
    EXPECT_EQ(recibidos, (std::vector<int>{120, -120, 120}));

    // A second hook changes nothing.
    std::vector<int> otros;
    modRueda::InstalarRuedaMapa(&ventana, [&](int d) { otros.push_back(d); });
    Girar(mapa, 120);
    EXPECT_TRUE(otros.empty());
    EXPECT_EQ(recibidos.size(), 4u);

    modRueda::QuitarRuedaMapa();
    Girar(mapa, 120);
    EXPECT_EQ(recibidos.size(), 4u);
    EXPECT_EQ(modRueda::VentanaConRueda(), nullptr);
    modRueda::QuitarRuedaMapa();  // without a hook: nothing
}

TEST(RuedaMapa, AHookOnADestroyedWindowGivesWayToTheNextWindow) {
    auto primera = std::make_unique<QWidget>();
    modRueda::InstalarRuedaMapa(primera.get(), [](int) {});
    primera.reset();
    QWidget segunda;
    int llamadas = 0;
    modRueda::InstalarRuedaMapa(&segunda, [&](int) { ++llamadas; });
    Girar(&segunda, 120);
    EXPECT_EQ(llamadas, 1);
    modRueda::QuitarRuedaMapa();
}

// The zoom fails (a tile that cannot be read): the wheel keeps working and the log says what
// failed, once however often the same failure comes back.
TEST(RuedaMapa, AFailingHandlerLeavesTheWheelWorking) {
    OlvidarFallosAvisados();
    CapturaAvisos avisos;
    QWidget ventana;
    int llamadas = 0;
    modRueda::InstalarRuedaMapa(&ventana, [&](int) {
        ++llamadas;
        throw std::runtime_error("zoom failed");
    });
    Girar(&ventana, 120);
    Girar(&ventana, 120);
    EXPECT_EQ(llamadas, 2);
    ASSERT_EQ(avisos.Avisos().size(), 1) << avisos.Avisos().join('\n').toStdString();
    EXPECT_TRUE(avisos.Avisos()[0].contains("wheel")) << avisos.Avisos()[0].toStdString();
    EXPECT_TRUE(avisos.Avisos()[0].endsWith("zoom failed")) << avisos.Avisos()[0].toStdString();
    modRueda::QuitarRuedaMapa();
    OlvidarFallosAvisados();
}

}  // namespace
