#include "platform/Intentar.h"

#include <QtGlobal>

#include <mutex>
#include <set>
#include <string>

namespace {

// The messages written in this run, and the lock of the threads that may fail at once (the
// synchronous downloads run in a worker thread).
std::mutex gMutexAvisos;
std::set<std::string> gAvisados;

}  // namespace

void AvisarFalloUnaVez(const char* contexto, const char* detalle) noexcept {
    try {
        std::string texto = contexto != nullptr ? contexto : "";
        texto += ": ";
        texto += detalle != nullptr ? detalle : "";
        {
            const std::lock_guard<std::mutex> cierre(gMutexAvisos);
            if (!gAvisados.insert(texto).second) return;
        }
        qWarning("%s", texto.c_str());
    } catch (...) {
        // Out of memory while reporting: nothing more can be said.
    }
}

void OlvidarFallosAvisados() noexcept {
    const std::lock_guard<std::mutex> cierre(gMutexAvisos);
    gAvisados.clear();
}
