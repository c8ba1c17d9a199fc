// The calls as the user gets them. A tool window runs its work on the window's thread right after
// Qt repainted it (the windows repaint their status line before a search) and, in some windows,
// after drawing on a picture box; both can leave the upper halves of the AVX registers in use,
// and on many processors every SSE instruction of our code then pays a penalty
// (platform/EstadoVectorial.h).
//
// A benchmark registered with ->Apply(apoyo_bench::SolaYEnVentana) runs twice in the same run:
// /0 the call alone, starting with the registers clean as in a plain process; /1 the call right
// after a small window of the program's application was repainted (and its picture drawn)
// outside the measured time. Counters, where the processor can
// tell: sucio_antes, the share of calls that began with the upper halves in use; sucio_despues,
// the share that ended with them in use (nothing cleared them: the call ran in that state).
#pragma once

#include "platform/AplicacionVelmora.h"
#include "platform/PictureBox.h"
#include "tests/support/apoyo_estado_vectorial.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <functional>

namespace apoyo_bench {

using AplicacionBench = AplicacionVelmora;

// What the window does on its thread right before the call.
enum class Previo {
    Repintado,         // Qt repaints the window
    RepintadoYDibujo,  // and the window then draws on its picture box
};

class VentanaBench {
public:
    VentanaBench() {
        auto* l = new QVBoxLayout(&ventana_);
        estado_ = new QLabel(QStringLiteral("Buscando..."));
        pic_ = new PictureBox;
        l->addWidget(estado_);
        l->addWidget(pic_, 1);
        ventana_.resize(320, 200);
        ventana_.show();
        QApplication::processEvents();
    }
    void Preparar(Previo p) {
        ventana_.repaint();
        if (p == Previo::RepintadoYDibujo) {
            pic_->Cls();
            pic_->Line(0, 0, pic_->ScaleWidth(), pic_->ScaleHeight(), ColorRGB(200, 40, 40));
        }
    }

private:
    QWidget ventana_;
    QLabel* estado_ = nullptr;
    PictureBox* pic_ = nullptr;
};

inline VentanaBench*& Ventana() {
    static VentanaBench* v = nullptr;
    return v;
}

// The steps of one benchmark around each call: Antes() right before it, Despues() right after.
class Llamadas {
public:
    Llamadas(benchmark::State& s, Previo p) : s_(s), previo_(p), enVentana_(s.range(0) != 0 && Ventana() != nullptr) {
        s.SetLabel(!enVentana_ ? "plain" : p == Previo::Repintado ? "after a repaint" : "after a repaint and a drawing");
    }
    Llamadas(const Llamadas&) = delete;
    Llamadas& operator=(const Llamadas&) = delete;
    ~Llamadas() {
        if (!apoyo_vectorial::Legible()) return;
        s_.counters["sucio_antes"] = benchmark::Counter(sucioAntes_, benchmark::Counter::kAvgIterations);
        s_.counters["sucio_despues"] = benchmark::Counter(sucioDespues_, benchmark::Counter::kAvgIterations);
    }
    void Antes() {
        if (enVentana_) {
            s_.PauseTiming();
            Ventana()->Preparar(previo_);
            s_.ResumeTiming();
        } else {
            apoyo_vectorial::LimpiarMitadesSuperiores();
        }
        sucioAntes_ += apoyo_vectorial::MitadesSuperioresEnUso();
    }
    void Despues() { sucioDespues_ += apoyo_vectorial::MitadesSuperioresEnUso(); }

private:
    benchmark::State& s_;
    Previo previo_;
    bool enVentana_;
    double sucioAntes_ = 0, sucioDespues_ = 0;
};

inline void SolaYEnVentana(benchmark::internal::Benchmark* b) { b->Arg(0)->Arg(1); }

// The benchmarks' main: the program's application (off-screen unless a platform is set), the
// window, an optional preparation (false stops with 1), the run, an optional ending while the
// application still lives.
inline int Ejecutar(int argc, char** argv, const std::function<bool()>& preparar = {},
                    const std::function<void()>& terminar = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    AplicacionBench app(argc, argv);
    VentanaBench ventana;
    Ventana() = &ventana;
    benchmark::Initialize(&argc, argv);
    if (preparar && !preparar()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (terminar) terminar();
    Ventana() = nullptr;
    return 0;
}

}  // namespace apoyo_bench
