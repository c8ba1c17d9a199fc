/*
 * Plain helpers of the map's pointer control: the click timer's interval, pointer rounding, the
 * coordinate texts, the globe/map button's switch, and ControlRaton's pixel-to-point step that
 * keeps both the wrapped and the unwrapped longitude.
 */
#include "map/RatonMapa.h"

#include "services/modI18n.h"
#include "platform/Numeros.h"

namespace RatonMapa {

// A double-click time of 500 ms gives 500 / 4 + 20 = 145 ms.
int IntervaloClic(int tiempoDobleClicMs) { return tiempoDobleClicMs / 4 + 20; }

std::int32_t PixelDe(float v) { return RedondearAEntero(v); }

QString TextoCoordenadas(double lat, double lon) {
    return FormatoNumero(lat, u"0.0000") + QStringLiteral(", ") + FormatoNumero(lon, u"0.0000");
}

QString TextoCursor(double lat, double lon) {
    return modI18n::TF(QStringLiteral("main.dyn.cursor"), FormatoNumero(lat, u"0.0000"),
                       FormatoNumero(lon, u"0.0000"));
}

// Zoom 1 or below (the globe) returns to the saved zoom; otherwise zoom 5 becomes zoom 1 with 5
// saved.
CambioGloboMapa CalcularCambioGloboMapa(int zoom, int zoomGuardado) {
    CambioGloboMapa c;
    if (zoom <= 1) {
        c.zoom = static_cast<std::int16_t>(zoomGuardado);
        c.zoomGuardado = static_cast<std::int16_t>(zoomGuardado);
        c.claveTitulo = QStringLiteral("main.btn.globo_mapa");
    } else {
        c.zoom = 1;
        c.zoomGuardado = static_cast<std::int16_t>(zoom);
        c.claveTitulo = QStringLiteral("main.btn.mapa");
    }
    return c;
}

void ControlRaton::PuntoDe(std::int32_t x, std::int32_t y, double& lon, double& lat, double* lonMapa) const {
    v_.PixelALatLon(x, y, lon, lat);
    // Taken before the normalisation, so it keeps the longitude of the world copy under the pixel.
    if (lonMapa != nullptr) *lonMapa = lon;
    lon = GeometriaMapa::NormalizarLongitud(lon);
}

}  // namespace RatonMapa
