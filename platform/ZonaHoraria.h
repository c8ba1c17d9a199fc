// The system's time-zone rules through the C library: offsets from the zone database,
// also before 1970 and across summer-time changes.
#pragma once

#include <optional>

// True for a real civil date of the Gregorian calendar (31 April and 29 February 2023 are not).
bool FechaCivilValida(int anio, int mes, int dia);

// UTC offset in hours east of the system's current zone at the universal instant
// anio-mes-dia hora:minuto UT: local minus universal clock time with seconds ignored on
// both sides, in whole minutes (rounded half to even), divided by 60 (5.5, 5.75, -3.5...).
// No value for an impossible date or time, or when the C library cannot convert it.
std::optional<double> DesfaseHorasUTC(int anio, int mes, int dia, int hora = 12, int minuto = 0);

// The offset of local from universal clock time now (Reloj::Ahora) in seconds, whole minutes.
int DesfaseLocalUTCSegundos();
