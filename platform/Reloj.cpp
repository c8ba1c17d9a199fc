/*
 * Holds one replaceable time source in a function-local static; a set source's moment is converted
 * to local time.
 */
#include "platform/Reloj.h"

namespace Reloj {

namespace {
FuenteAhora& fuente() {
    static FuenteAhora f;  // empty: the system clock
    return f;
}
}  // namespace

QDateTime Ahora() {
    const FuenteAhora& f = fuente();
    return f ? f().toLocalTime() : QDateTime::currentDateTime();
}

QDate Hoy() { return Ahora().date(); }

void EstablecerAhora(FuenteAhora f) { fuente() = std::move(f); }

}  // namespace Reloj
