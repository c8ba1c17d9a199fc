// The vector state: Limpiar() leaves the upper halves of the AVX registers clear, on any thread and
// at any time, and the program's application clears them around every event it delivers, so a
// handler's work never starts from what Qt's painting left. The state is read from the processor
// (tests/support/apoyo_estado_vectorial.h); where it cannot tell, those checks are skipped and
// only the calls themselves run.
#include "platform/AplicacionVelmora.h"
#include "platform/EstadoVectorial.h"
#include "tests/support/apoyo_estado_vectorial.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

using namespace apoyo_vectorial;

namespace {

#define SALTAR_SI_NO_SE_LEE() \
    if (!Legible()) GTEST_SKIP() << "this processor does not tell the AVX registers' state"

TEST(EstadoVectorial, LimpiarDejaLibresLasMitadesSuperiores) {
    SALTAR_SI_NO_SE_LEE();
    EnsuciarMitadesSuperiores();
    ASSERT_TRUE(MitadesSuperioresEnUso());  // the check sees what a library's AVX routine leaves
    EstadoVectorial::Limpiar();
    EXPECT_FALSE(MitadesSuperioresEnUso());
    EstadoVectorial::Limpiar();  // twice is harmless
    EXPECT_FALSE(MitadesSuperioresEnUso());
}

// Several threads at once, between their own floating-point work, with results unchanged.
TEST(EstadoVectorial, SeLlamaEnCualquierHiloSinAlterarLosCalculos) {
    constexpr int HILOS = 8, VUELTAS = 2000;
    std::atomic<int> sucios{0};
    std::vector<double> sumas(HILOS), esperadas(HILOS);
    std::vector<std::thread> hilos;
    for (int h = 0; h < HILOS; ++h) {
        double esperada = 0;
        for (int k = 0; k < VUELTAS; ++k) esperada += std::sin(h + k * 0.001);
        esperadas[static_cast<std::size_t>(h)] = esperada;
        hilos.emplace_back([&, h] {
            double suma = 0;
            for (int k = 0; k < VUELTAS; ++k) {
                EnsuciarMitadesSuperiores();
                suma += std::sin(h + k * 0.001);
                EstadoVectorial::Limpiar();
                if (MitadesSuperioresEnUso()) ++sucios;
            }
            sumas[static_cast<std::size_t>(h)] = suma;
        });
    }
    for (auto& t : hilos) t.join();
    EXPECT_EQ(sumas, esperadas);
    EXPECT_EQ(sucios.load(), 0);
}

// An object that answers one kind of event: it notes the state it finds, runs what it is given
// (a nested event, as a repaint inside a handler) and may leave the upper halves in use.
class Receptor : public QObject {
public:
    static QEvent::Type Tipo() {
        static const auto tipo = static_cast<QEvent::Type>(QEvent::registerEventType());
        return tipo;
    }
    bool event(QEvent* e) override {
        if (e->type() != Tipo()) return QObject::event(e);
        sucioAlEntrar = MitadesSuperioresEnUso();
        if (dentro) dentro();
        if (ensuciarAlSalir) EnsuciarMitadesSuperiores();
        return true;
    }
    std::function<void()> dentro;
    bool ensuciarAlSalir = false;
    bool sucioAlEntrar = false;
};

void Enviar(QObject& a) {
    QEvent e(Receptor::Tipo());
    QCoreApplication::sendEvent(&a, &e);
}

TEST(AplicacionVelmora, EsLaAplicacionDeLasPruebas) {
    EXPECT_NE(qobject_cast<AplicacionVelmora*>(QCoreApplication::instance()), nullptr);
}

TEST(AplicacionVelmora, UnEventoEmpiezaLimpioAunqueAntesSeEnsuciara) {
    SALTAR_SI_NO_SE_LEE();
    Receptor r;
    EnsuciarMitadesSuperiores();
    Enviar(r);
    EXPECT_FALSE(r.sucioAlEntrar);
}

TEST(AplicacionVelmora, UnEventoPendienteEmpiezaLimpio) {
    SALTAR_SI_NO_SE_LEE();
    Receptor r;
    QCoreApplication::postEvent(&r, new QEvent(Receptor::Tipo()));
    EnsuciarMitadesSuperiores();
    QCoreApplication::sendPostedEvents(&r, Receptor::Tipo());
    EXPECT_FALSE(r.sucioAlEntrar);
}

TEST(AplicacionVelmora, TrasUnEventoQueEnsuciaQuedaLimpio) {
    SALTAR_SI_NO_SE_LEE();
    Receptor r;
    r.ensuciarAlSalir = true;
    Enviar(r);
    EXPECT_FALSE(MitadesSuperioresEnUso());
}

// A handler that repaints a control (a nested paint event) and then computes: its work goes on
// with the registers clear.
TEST(AplicacionVelmora, TrasUnEventoAnidadoElManejadorSigueLimpio) {
    SALTAR_SI_NO_SE_LEE();
    Receptor pintado;
    pintado.ensuciarAlSalir = true;
    Receptor manejador;
    bool sucioTrasAnidado = true;
    manejador.dentro = [&] {
        Enviar(pintado);
        sucioTrasAnidado = MitadesSuperioresEnUso();
    };
    Enviar(manejador);
    EXPECT_FALSE(sucioTrasAnidado);
}

}  // namespace
