/*
 * Reads the go-to box as latitude and longitude. The first two comma-separated pieces are trimmed,
 * read as numbers and range-checked, and any third piece is ignored. Any failure gives no
 * coordinates.
 */
#include "app/CajaIrA.h"

#include "platform/Numeros.h"

#include <QStringList>
#include <cmath>

namespace CajaIrA {

std::optional<Coordenadas> LeerIrA(const QString& texto) {
    const QStringList piezas = texto.split(u',');
    if (piezas.size() < 2) return std::nullopt;
    const LecturaNumero lat = LeerNumero(piezas[0].trimmed());
    const LecturaNumero lon = LeerNumero(piezas[1].trimmed());
    if (!lat.valido() || !lon.valido()) return std::nullopt;
    if (std::fabs(lat.valor) > 90 || std::fabs(lon.valor) > 180) return std::nullopt;
    return Coordenadas{lat.valor, lon.valor};
}

}  // namespace CajaIrA
