// The program's calendar clock: every place that reads today's date or the time of day asks
// Ahora(). Tests fix it to a moment of their own, so that what they check does not move when
// midnight (or a change of summer time) passes while they run.
#pragma once

#include <QDate>
#include <QDateTime>
#include <functional>

namespace Reloj {

// The local date and time now: the system clock's, or the one a test set (in local time).
QDateTime Ahora();
// The local date now: Ahora().date().
QDate Hoy();

// Replaces the clock (tests); an empty function goes back to the system clock.
using FuenteAhora = std::function<QDateTime()>;
void EstablecerAhora(FuenteAhora fuente);

}  // namespace Reloj
