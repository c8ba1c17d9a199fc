// The system's requests to end the program, handed to the program's own close on the main
// thread's event loop:
//   SIGTERM  logout, shutdown, the user's session or service stopped;
//   SIGHUP   the terminal the program was started from closed;
//   SIGINT   Ctrl+C in that terminal;
//   the session manager's end of the session: Qt hands its "die" to the application as a Quit
//   event.
// A signal's handler may do almost nothing safely: it only writes the signal's number into a
// pipe, which a socket notifier reads on the event loop. From the moment AnotarSenales has run
// until the process ends, these signals never end the process by themselves: one that arrives
// while the close runs (a second Ctrl+C, the logout's repeated SIGTERM) is read and passed on like
// the first, and the close decides what to do with it.
#pragma once

#include <array>
#include <csignal>
#include <functional>

namespace FinDelSistema {

// The signals taken as a request to end the program.
inline constexpr std::array<int, 3> SENALES = {SIGTERM, SIGHUP, SIGINT};

// From now on each of SENALES is noted instead of ending the process. Called first thing in
// main(), before the application and the window exist, so that a signal during start-up waits
// in the pipe until the event loop runs. Calling it again does nothing. False when the system
// refused (the signals then end the process as before).
bool AnotarSenales();

// Hands each request to end the program to cerrar, on the event loop of the calling thread (the
// application's must exist): every signal noted once AnotarSenales has run, those noted before
// this call included, and the
// application's Quit event while cerrar takes it (answers true). Once cerrar answers false (there
// is nothing left to close) a Quit event goes on to Qt, which ends the event loop. A second call
// replaces cerrar.
void Atender(std::function<bool()> cerrar);

}  // namespace FinDelSistema
