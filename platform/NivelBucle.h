// NivelBucle: whether code of a window is running an event loop of its own right now.
//
// The windows run on the application's event loop, one level deep (QApplication::exec(), or a
// test's own loop). A window's code that opens a modal window (exec(), a file chooser, a message
// box), waits in a QEventLoop or processes the pending events itself runs a nested loop: events,
// a close among them, are then handled with that code still on the stack, and a window deleted
// there would be deleted under its own code. Work that must not run under such code (the main
// window's unload, which deletes every window) asks Anidado() and waits until it answers false.
#pragma once

namespace NivelBucle {

// The loop level of the application's own event loop (QThread::loopLevel()).
inline constexpr int PRINCIPAL = 1;

// The calling thread runs a nested loop now: its loop level is above PRINCIPAL, or code of the
// program is inside ProcesarEventos.
bool Anidado();

// Processes the pending events from inside a handler (what a long job does between its steps),
// counted as a nested loop while it runs.
void ProcesarEventos();

}  // namespace NivelBucle
