// Steps that can really fail at run time inside a sequence that must go on: work on files, on the
// network, on decoders and on data from outside the program (the tile pump, the map's redraw and
// its tiles in the full refresh, the wheel on the map, the terrain and light-pollution jobs, the
// services released at exit). A step that fails is skipped and says what failed in the log, once
// per distinct message in a run, so that a failure repeated on every tick does not flood it.
//
// Code that cannot fail (a label's text, a timer, drawing on a picture) is called directly: a fault
// there is a fault to see, not a step to skip.
#pragma once

#include <exception>
#include <utility>

// Writes "contexto: detalle" to the log as a warning, unless the same text was written before in
// this run. Safe from any thread.
void AvisarFalloUnaVez(const char* contexto, const char* detalle) noexcept;

// Forgets the messages already written, so that the next failure of each is written again.
void OlvidarFallosAvisados() noexcept;

// Runs one step; an exception it throws is written to the log under `contexto` (who ran the step
// and which step it was) and the caller goes on. Returns whether the step finished.
template <class F>
bool Intentar(const char* contexto, F&& paso) noexcept {
    try {
        std::forward<F>(paso)();
        return true;
    } catch (const std::exception& e) {
        AvisarFalloUnaVez(contexto, e.what());
    } catch (...) {
        AvisarFalloUnaVez(contexto, "unknown exception");
    }
    return false;
}
