// The base-map download pump driven by a test at the pace of the server's answers instead of its
// timer's: a pump step is taken only when it has something to do, so the polls the program gives
// a request (modDescargas::TICKS_MAXIMOS) are never used up while a busy machine keeps the server,
// or Qt's network thread, from answering. A test that counts the polls takes them itself.
#pragma once

#include "map/modDescargas.h"
#include "tests/support/apoyo_espera.h"

#include <QNetworkReply>

#include <functional>

namespace apoyo_bomba {

// A pump step has something to do: a running request has finished (or its reply is gone), a slot
// is free while entries wait, or nothing is left at all (the pump's tick then switches it off).
inline bool PasoConTrabajo() {
    using namespace modDescargas;
    if (!HayDescargasPendientes()) return true;
    for (int i = 0; i < NUM_SLOTS; ++i) {
        if (!ColaDescargas.SlotOcupado[i]) {
            if (ColaDescargas.ColaCuenta > 0) return true;
        } else if (ColaDescargas.SlotHTTP[i] == nullptr || ColaDescargas.SlotHTTP[i]->isFinished()) {
            return true;
        }
    }
    return false;
}

// Runs the event loop while the pump is on (encendida), playing one of its timer's ticks (tick)
// whenever the step has something to do, until the pump has switched itself off. False when the
// safety net ran out first.
inline bool HastaQueSeApague(const std::function<bool()>& encendida, const std::function<void()>& tick) {
    return apoyo_espera::Hasta([&] {
        if (encendida() && PasoConTrabajo()) tick();
        return !encendida();
    });
}

}  // namespace apoyo_bomba
