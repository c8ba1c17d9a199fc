// A zone's tiles fetched without a wait (modHTTP::IniciarLote): its reports come from the calling
// thread's event loop, one a tile and then its end; letting the handle go stops the batch at once,
// at the server's connections, and nothing is reported after, even from inside its own report;
// closing the session ends it, stopped.
#include "apoyo_red.h"
#include "test_dem_apoyo.h"

#include "tests/support/apoyo_espera.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace apoyo_dem;

namespace {

// What a batch has reported.
struct Informe {
    std::vector<std::int32_t> hechos;  // alTerminarTile's counts, in order
    int fines = 0;
    modHTTP::FinLote fin;
};

class LoteSinEspera : public CacheTemporal {
protected:
    std::unique_ptr<modHTTP::LoteEnCurso> Iniciar(const std::vector<modHTTP::TileLote>& tiles, Informe& informe) {
        return modHTTP::IniciarLote(
            modHTTP::Fuente::Dem, modDEM::ZOOM_DEM, tiles,
            [&informe](const modHTTP::FinLote& fin) {
                ++informe.fines;
                informe.fin = fin;
            },
            [&informe](std::int32_t hechos) { informe.hechos.push_back(hechos); });
    }
    // Tiles of a row at zoom 12 (none cached).
    static std::vector<modHTTP::TileLote> Fila(int n) {
        std::vector<modHTTP::TileLote> tiles;
        for (int k = 0; k < n; ++k) tiles.push_back({2000 + k, 1540});
        return tiles;
    }
    // The server has seen every request it had in the batch's first round, all open; vistas
    // receives the paths it had seen then.
    static bool PrimeraRonda(const ServidorPrueba& servidor, QStringList* vistas = nullptr) {
        return apoyo_espera::Hasta([&] {
            const QStringList rutas = servidor.Rutas();
            if (vistas != nullptr) *vistas = rutas;
            return rutas.size() >= modHTTP::DESCARGAS_LOTE;
        });
    }
    // Closes the session and hands this thread what its thread had posted: joined, the session's
    // thread can post nothing more, so whatever a batch was still to report has been delivered.
    static void CerrarSesionYEntregarAvisos() {
        modHTTP::CerrarHTTP();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

}  // namespace

TEST_F(LoteSinEspera, AvisaCadaTileYSuFinDesdeElBucleDeQuienLoInicio) {
    // Ten tiles: one already cached, six the server gives, three it refuses.
    const std::vector<modHTTP::TileLote> tiles = Fila(10);
    const QByteArray llano = Png(ImagenTile(0, 0, [](std::int64_t, std::int64_t) { return 300.0; }));
    GuardarTile(tiles[0].x, tiles[0].y, llano);
    ServidorPrueba servidor;  // 404 to the rest
    for (int k = 1; k <= 6; ++k)
        servidor.Responder(RutaServidorDEM(tiles[k].x, tiles[k].y), ServidorPrueba::Respuesta::Con(200, llano));
    ApuntarServidorDEM(servidor.Base());
    Informe informe;
    const auto lote = Iniciar(tiles, informe);
    // Nothing is reported from inside the start, not even the cached tile.
    EXPECT_TRUE(informe.hechos.empty());
    ASSERT_TRUE(apoyo_espera::Hasta([&informe] { return informe.fines > 0; }));
    EXPECT_EQ(informe.hechos, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(informe.fines, 1);
    EXPECT_EQ(informe.fin.bien, (std::vector<bool>{true, true, true, true, true, true, true, false, false, false}));
    EXPECT_FALSE(informe.fin.detenido);
    EXPECT_EQ(servidor.Rutas().size(), 9);
    for (int k = 1; k <= 6; ++k) EXPECT_TRUE(modHTTP::TileDEMEnCache(modDEM::ZOOM_DEM, tiles[k].x, tiles[k].y)) << k;
}

// The handle let go while the server holds its requests: each is given up at its connection,
// the tiles not yet sent are never asked for, and nothing is reported.
TEST_F(LoteSinEspera, SoltarloDetieneSusPeticionesEnSeguidaYNoAvisaMas) {
    apoyo_red::SinTiempoAgotado();
    ServidorPrueba servidor;
    servidor.ResponderPorDefecto(ServidorPrueba::Respuesta::Muda());
    ApuntarServidorDEM(servidor.Base());
    Informe informe;
    auto lote = Iniciar(Fila(20), informe);
    QStringList pedidas;
    ASSERT_TRUE(PrimeraRonda(servidor, &pedidas));
    lote.reset();
    ASSERT_TRUE(apoyo_espera::Hasta([&] { return servidor.CerradasPorElCliente().size() >= pedidas.size(); }));
    // A while in which a batch that went on would send its next requests (a busy machine can only
    // shorten what it sees); then nothing of the session is left to report.
    apoyo_espera::Pausa(300);
    CerrarSesionYEntregarAvisos();
    EXPECT_EQ(servidor.Rutas(), pedidas);
    EXPECT_TRUE(informe.hechos.empty());
    EXPECT_EQ(informe.fines, 0);
}

// Let go from inside its own report of a tile: the reports already on their way (the four
// cached tiles come together, then the server's refusals, all answered before the first report
// runs) are dropped, and nothing else comes once the session's thread has ended.
TEST_F(LoteSinEspera, SoltarloDesdeSuPropioAvisoNoAvisaMas) {
    const std::vector<modHTTP::TileLote> tiles = Fila(12);
    const QByteArray llano = Png(ImagenTile(0, 0, [](std::int64_t, std::int64_t) { return 300.0; }));
    for (int k = 0; k < 4; ++k) GuardarTile(tiles[k].x, tiles[k].y, llano);
    ServidorPrueba servidor;  // 404 to the rest, at once
    ApuntarServidorDEM(servidor.Base());
    std::unique_ptr<modHTTP::LoteEnCurso> lote;
    int avisos = 0;
    lote = modHTTP::IniciarLote(
        modHTTP::Fuente::Dem, modDEM::ZOOM_DEM, tiles, [&avisos](const modHTTP::FinLote&) { ++avisos; },
        [&](std::int32_t) {
            ++avisos;
            lote.reset();
        });
    // This thread's loop has not run yet: the server answers all eight missing tiles meanwhile.
    ASSERT_TRUE(apoyo_espera::HastaSinBucle([&] { return servidor.Completas().size() >= 8; }));
    ASSERT_TRUE(apoyo_espera::Hasta([&avisos] { return avisos > 0; }));
    EXPECT_EQ(lote, nullptr);
    CerrarSesionYEntregarAvisos();
    EXPECT_EQ(avisos, 1);
}

// The session closed under a batch (the program's unload): its requests are given up and its end
// is reported, stopped, every tile not fetched.
TEST_F(LoteSinEspera, CerrarLaSesionLoAcabaDetenido) {
    apoyo_red::SinTiempoAgotado();
    ServidorPrueba servidor;
    servidor.ResponderPorDefecto(ServidorPrueba::Respuesta::Muda());
    ApuntarServidorDEM(servidor.Base());
    Informe informe;
    const auto lote = Iniciar(Fila(8), informe);
    ASSERT_TRUE(PrimeraRonda(servidor));
    modHTTP::CerrarHTTP();
    ASSERT_TRUE(apoyo_espera::Hasta([&informe] { return informe.fines > 0; }));
    EXPECT_EQ(informe.fines, 1);
    EXPECT_EQ(informe.hechos.size(), 8u);
    EXPECT_TRUE(informe.fin.detenido);
    EXPECT_EQ(informe.fin.bien, std::vector<bool>(8, false));
    ASSERT_TRUE(apoyo_espera::Hasta([&] { return servidor.CerradasPorElCliente().size() >= modHTTP::DESCARGAS_LOTE; }));
    EXPECT_EQ(servidor.Rutas().size(), modHTTP::DESCARGAS_LOTE);
}
