// A copy of the program that finds a lock held by another waits for it, trying again after each
// pause (platform/ArchivoSeguro.h, EstablecerPausaCerrojo), at most a few seconds in all: the time
// limit is read before each pause. A test that lets the other go while this copy waits holds this
// copy in its pause until the other is done, so that the next try finds the lock free and the
// wait's end is that event, never the limit running out on a slow machine.
#pragma once

#include "platform/ArchivoSeguro.h"
#include "tests/support/apoyo_espera.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <sys/mman.h>
#include <thread>
#include <utility>

namespace apoyo_pausa_cerrojo {

// The program's own pause between two tries.
inline void PausaPropia() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

// At this process's first pause (it has found another's lock held, and waits for it) runs accion,
// which lets the other go on and returns once it is done; later pauses are the program's own. For
// a test whose one thread waits for locks.
inline void EnLaPrimeraPausa(std::function<void()> accion) {
    EstablecerPausaCerrojo([accion = std::move(accion), hecha = false]() mutable {
        if (std::exchange(hecha, true)) {
            PausaPropia();
            return;
        }
        accion();
    });
}

// Copies of the program forked from this process that take the same file's locks in rounds, each
// copy one piece of work a round. A copy's pause lasts until its turn: until every other copy of
// the round has finished its work, or has paused since this one did. So the copy that paused
// first goes on first, and only once no other is at work; those waiting behind it hold no lock it
// waits for (a read lets go of its wait's lock before it waits for the save's), so its next try
// takes the lock. Made in this process before the copies are forked: they share its state.
class Turnos {
public:
    static constexpr int MAX_COPIAS = 4;

    explicit Turnos(int copias) : copias_(copias) {
        void* memoria = ::mmap(nullptr, sizeof(Compartido), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memoria != MAP_FAILED && copias > 0 && copias <= MAX_COPIAS) c_ = new (memoria) Compartido;
        else if (memoria != MAP_FAILED) ::munmap(memoria, sizeof(Compartido));
    }
    ~Turnos() {
        if (c_ != nullptr) ::munmap(c_, sizeof(Compartido));
    }
    Turnos(const Turnos&) = delete;
    Turnos& operator=(const Turnos&) = delete;

    bool Valido() const { return c_ != nullptr; }

    // Before a round, with no copy at work: every copy to work again, none paused nor finished.
    void NuevaRonda() {
        for (int i = 0; i < copias_; ++i) {
            c_->enPausa[i] = 0;
            c_->pauso[i] = false;
            c_->terminada[i] = false;
        }
    }

    // In copy i: from now on each pause of its waits for its turn.
    void PausasPorTurno(int i) {
        EstablecerPausaCerrojo([this, i] {
            const int orden = ++c_->orden;
            c_->pauso[i] = true;
            c_->enPausa[i] = orden;
            apoyo_espera::HastaSinBucle([&] {
                for (int j = 0; j < copias_; ++j) {
                    if (j == i || c_->terminada[j]) continue;
                    const int suya = c_->enPausa[j];
                    if (suya == 0 || suya < orden) return false;
                }
                return true;
            });
            c_->enPausa[i] = 0;
        });
    }

    // In copy i: its work of the round is done, every lock of that work let go.
    void Terminada(int i) { c_->terminada[i] = true; }

    // Copy j has paused for a lock this round, or finished its work.
    bool PausoOTermino(int j) const { return c_->pauso[j] || c_->terminada[j]; }

    // In this process: true once every copy has finished the round's work; false when the safety
    // net ran out first.
    bool EsperarRonda() const {
        return apoyo_espera::HastaSinBucle([this] {
            for (int i = 0; i < copias_; ++i)
                if (!c_->terminada[i]) return false;
            return true;
        });
    }

private:
    static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
                  "shared between processes");
    struct Compartido {
        std::atomic<int> orden{0};                  // of the pauses, in the order they began
        std::atomic<int> enPausa[MAX_COPIAS] = {};  // the order of the copy's pause under way; 0 at work
        std::atomic<bool> pauso[MAX_COPIAS] = {};
        std::atomic<bool> terminada[MAX_COPIAS] = {};
    };
    Compartido* c_ = nullptr;
    const int copias_;
};

}  // namespace apoyo_pausa_cerrojo
