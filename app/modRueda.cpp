#include "app/modRueda.h"

#include "platform/Intentar.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace modRueda {
namespace {

class FiltroRueda : public QObject {
public:
    explicit FiltroRueda(FuncionRueda funcion) : funcion_(std::move(funcion)) {}

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() != QEvent::Wheel) return QObject::eventFilter(objeto, evento);
        const int delta = static_cast<QWheelEvent*>(evento)->angleDelta().y();
        const int muescas = acumulador_.Sumar(delta);
        for (int i = 0; i < std::abs(muescas); ++i) {
            // The map's zoom loads tiles and pictures: a failure there is said in the log and
            // the wheel keeps working.
            Intentar("modRueda: the map's wheel handler", [&] {
                if (funcion_) funcion_(muescas > 0 ? DELTA_MUESCA : -DELTA_MUESCA);
            });
        }
        evento->accept();
        return true;
    }

private:
    FuncionRueda funcion_;
    AcumuladorRueda acumulador_;
};

QPointer<QWidget> RuedaVentana;           // the hooked window
std::unique_ptr<FiltroRueda> RuedaFiltro;  // the hook, owned here

}  // namespace

int AcumuladorRueda::Sumar(int delta) {
    if (delta == 0) return 0;
    if ((delta > 0) != (resto_ > 0) && resto_ != 0) resto_ = 0;
    resto_ += delta;
    const int muescas = resto_ / DELTA_MUESCA;  // towards zero: the remainder keeps its sign
    resto_ -= muescas * DELTA_MUESCA;
    return muescas;
}

void InstalarRuedaMapa(QWidget* ventana, FuncionRueda ruedaEvento) {
    if (RuedaFiltro && !RuedaVentana) RuedaFiltro.reset();  // the hooked window is gone
    if (RuedaFiltro || ventana == nullptr) return;
    RuedaFiltro = std::make_unique<FiltroRueda>(std::move(ruedaEvento));
    RuedaVentana = ventana;
    ventana->installEventFilter(RuedaFiltro.get());
}

void QuitarRuedaMapa() {
    if (!RuedaFiltro) return;
    if (RuedaVentana) RuedaVentana->removeEventFilter(RuedaFiltro.get());
    RuedaFiltro.reset();
    RuedaVentana = nullptr;
}

QWidget* VentanaConRueda() { return RuedaFiltro ? RuedaVentana.data() : nullptr; }

}  // namespace modRueda
