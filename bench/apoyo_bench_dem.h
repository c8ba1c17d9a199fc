// Terrain tiles for the benchmarks: rolling hills written as Terrarium tiles into a temporary
// cache around a point and decoded into the terrain module's list, with downloads pointed at a
// closed port.
#pragma once

#include "map/modDEM.h"
#include "map/modHTTP.h"
#include "services/modGDIPlus.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>

namespace apoyo_bench {

// Rolling hills: heights of a world pixel at zoom 12, metres.
inline int Colinas(long long px, long long py) {
    return static_cast<int>(600 + 400 * std::sin(px * 0.0021) * std::cos(py * 0.0017) + 90 * std::sin(px * 0.013 + py * 0.007));
}

// Writes the tiles of the zone of radioM around (lat, lon) and decodes them; false when any step fails.
inline bool PrepararTilesDEM(QTemporaryDir& dir, double lat, double lon, double radioM) {
    if (!modGDIPlus::IniciarGDIPlus()) return false;
    modHTTP::InicializarHTTP(dir.path());
    modHTTP::ServidoresTiles s = modHTTP::Servidores();
    s.dem = QStringLiteral("http://127.0.0.1:9");  // nothing is downloaded
    modHTTP::EstablecerServidores(s);
    std::vector<std::int32_t> txs, tys;
    const int n = modDEM::ListaTilesDEMZona(lat, lon, radioM, txs, tys);
    for (int k = 0; k < n; ++k) {
        QImage img(256, 256, QImage::Format_RGB32);
        for (int f = 0; f < 256; ++f)
            for (int c = 0; c < 256; ++c) {
                const int v = Colinas(txs[k] * 256LL + c, tys[k] * 256LL + f) + 32768;
                img.setPixel(c, f, qRgb(v / 256, v % 256, 0));
            }
        const QString ruta = modHTTP::RutaTileDEM(modDEM::ZOOM_DEM, txs[k], tys[k]);
        QDir().mkpath(QFileInfo(ruta).path());
        if (!img.save(ruta, "PNG")) return false;
        if (!modDEM::DecodificarTileDEMDeDisco(txs[k], tys[k])) return false;
    }
    return modDEM::NumTilesDEM() == n;
}

}  // namespace apoyo_bench
