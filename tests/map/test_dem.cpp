// Terrain tiles: Terrarium decoding, the list of decoded tiles, bilinear heights, the heights of
// tiles already in memory, the zone of a horizon, and the tiles of a build prepared without a
// wait: held while it runs, the memory bounded, a failed tile asked for again after the wait of a
// failed map tile, a preparation let go before its end silent, one the program's exit stops with
// no failure noted.
#include "test_dem_apoyo.h"

#include "apoyo_red.h"
#include "map/modDescargas.h"
#include "tests/support/apoyo_espera.h"

#include <QFile>
#include <QCoreApplication>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <optional>
#include <set>

using namespace apoyo_dem;

namespace {

// ---- Terrarium decoding ----------------------------------------------------------------

struct CasoTerrarium {
    int r, g, b;
    float metros;
};

TEST(DecodificacionTerrarium, BytesAMetros) {
    const CasoTerrarium casos[] = {
        {128, 0, 0, 0.0f},      {0, 0, 0, -32768.0f},   {128, 0, 128, 0.5f},
        {128, 1, 64, 1.25f},    {135, 208, 0, 2000.0f}, {127, 255, 0, -1.0f},
        {255, 255, 255, 32767.99609375f},
    };
    for (const auto& c : casos)
        EXPECT_EQ(modDEM::AlturaTerrarium(c.r, c.g, c.b), c.metros) << c.r << "," << c.g << "," << c.b;
}

TEST(DecodificacionTerrarium, SoloTilesDe256) {
    std::vector<std::uint8_t> rgba(256 * 256 * 4, 0);
    rgba[(3 * 256 + 5) * 4] = 128;  // pixel (5, 3): 0 m
    std::vector<float> alturas;
    ASSERT_TRUE(modDEM::DecodificarTerrarium(rgba, 256, 256, alturas));
    ASSERT_EQ(alturas.size(), 65536u);
    EXPECT_EQ(alturas[3 * 256 + 5], 0.0f);
    EXPECT_EQ(alturas[0], -32768.0f);

    std::vector<float> intactas{1.0f};
    EXPECT_FALSE(modDEM::DecodificarTerrarium(std::vector<std::uint8_t>(512 * 512 * 4), 512, 512, intactas));
    EXPECT_FALSE(modDEM::DecodificarTerrarium(std::vector<std::uint8_t>(100), 256, 256, intactas));
    EXPECT_EQ(intactas, std::vector<float>{1.0f});
}

// ---- projection ------------------------------------------------------------------------

TEST(ProyeccionDEM, IdaYVuelta) {
    for (const auto& [lat, lon] : {std::pair{40.4168, -3.7038}, {-33.8688, 151.2093}, {0.0, 0.0}, {70.0, -179.5}}) {
        double x = 0, y = 0, lon2 = 0, lat2 = 0;
        modDEM::LatLonAPixelDEM(lon, lat, x, y);
        modDEM::PixelDEMALatLon(x, y, lon2, lat2);
        EXPECT_NEAR(lat2, lat, 1e-9);
        EXPECT_NEAR(lon2, lon, 1e-9);
    }
    double x = 0, y = 0;
    modDEM::LatLonAPixelDEM(0.0, 0.0, x, y);
    EXPECT_DOUBLE_EQ(x, 524288.0);
    EXPECT_NEAR(y, 524288.0, 1e-6);
}

// ---- heights from tiles on disk --------------------------------------------------------

class TerrenoEnDisco : public CacheTemporal {
protected:
    // A tile whose heights grow 10 m per pixel eastwards and 1 m per pixel southwards from the
    // north-west corner of tile (TX, TY), so that a bilinear blend is exact.
    static constexpr std::int32_t TX = 2005, TY = 1544;
    static double Rampa(std::int64_t px, std::int64_t py) { return 10.0 * (px - TX * 256) + (py - TY * 256); }
    static void PuntoDePixel(double x, double y, double& lat, double& lon) { modDEM::PixelDEMALatLon(x, y, lon, lat); }
    void GuardarRampa(std::int32_t tx, std::int32_t ty) { GuardarTile(tx, ty, Png(ImagenTile(tx, ty, Rampa))); }
};

TEST_F(TerrenoEnDisco, BilinealExactaDentroDeUnTile) {
    GuardarRampa(TX, TY);
    double lat = 0, lon = 0;
    PuntoDePixel(TX * 256 + 100.75, TY * 256 + 50.25, lat, lon);
    EXPECT_NEAR(modDEM::AlturaBilineal(lat, lon), 10 * 100.25 + 49.75, 1e-3);
    EXPECT_EQ(modDEM::NumTilesDEM(), 1);
    EXPECT_TRUE(modDEM::TileDEMEn(0).Cargado);
}

TEST_F(TerrenoEnDisco, UltimaColumnaMezclaConElTileDelEste) {
    GuardarRampa(TX, TY);
    GuardarRampa(TX + 1, TY);
    double lat = 0, lon = 0;
    PuntoDePixel(TX * 256 + 255.9, TY * 256 + 20.5, lat, lon);
    EXPECT_NEAR(modDEM::AlturaBilineal(lat, lon), 10 * 255.4 + 20.0, 1e-3);
    EXPECT_EQ(modDEM::NumTilesDEM(), 2);  // the eastern tile was loaded for the blend
}

TEST_F(TerrenoEnDisco, LongitudDaLaVueltaYLatitudSeRecorta) {
    // Longitude -170 lies in column 170 / 360 x 4096 = 1934.2; latitude 85.05 in row 0.
    const AlturaMundo cerro = [](std::int64_t, std::int64_t) { return 1234.0; };
    GuardarTile(1934, 1000, Png(ImagenTile(1934, 1000, cerro)));
    GuardarTile(1934, 0, Png(ImagenTile(1934, 0, cerro)));
    double lat = 0, lon = 0;
    PuntoDePixel(1934 * 256 + 128.0, 1000 * 256 + 128.0, lat, lon);
    EXPECT_NEAR(modDEM::AlturaBilineal(lat, lon), 1234.0, 1e-3);
    EXPECT_EQ(modDEM::AlturaBilineal(lat, lon + 360.0), modDEM::AlturaBilineal(lat, lon));
    EXPECT_EQ(modDEM::AlturaBilineal(89.0, lon), modDEM::AlturaBilineal(85.05112878, lon));
    EXPECT_NEAR(modDEM::AlturaBilineal(89.0, lon), 1234.0, 1e-3);
}

TEST_F(TerrenoEnDisco, ArchivoInservibleCuentaComoCeroYSeBorra) {
    const QByteArray grande = Png(ImagenTile(TX, TY, Rampa, 512, 512));
    QByteArray basura(300, 'x');
    basura.prepend("\x89PNG\r\n\x1a\n");
    for (const QByteArray& contenido : {grande, basura}) {
        modDEM::LiberarTilesDEM();
        GuardarTile(TX, TY, contenido);
        double lat = 0, lon = 0;
        PuntoDePixel(TX * 256 + 100.5, TY * 256 + 100.5, lat, lon);
        EXPECT_EQ(modDEM::AlturaBilineal(lat, lon), 0.0);
        ASSERT_EQ(modDEM::NumTilesDEM(), 1);
        EXPECT_FALSE(modDEM::TileDEMEn(0).Cargado);
        EXPECT_TRUE(modDEM::TileDEMEn(0).Alturas.empty());
        // Deleted, so that the next request fetches it again.
        EXPECT_FALSE(QFile::exists(modHTTP::RutaTileDEM(12, TX, TY)));
    }
}

TEST_F(TerrenoEnDisco, TileQueFallaNoSeReintentaMientrasVivaLaLista) {
    double lat = 0, lon = 0;
    PuntoDePixel(TX * 256 + 10.5, TY * 256 + 10.5, lat, lon);
    EXPECT_EQ(modDEM::AlturaBilineal(lat, lon), 0.0);  // not on disk, download refused
    GuardarRampa(TX, TY);                               // arrives later
    EXPECT_EQ(modDEM::AlturaBilineal(lat, lon), 0.0);
    modDEM::LiberarTilesDEM();
    EXPECT_NEAR(modDEM::AlturaBilineal(lat, lon), 10 * 10.0 + 10.0, 1e-3);
}

TEST_F(TerrenoEnDisco, ListaCreceDoblando) {
    EXPECT_EQ(modDEM::CapacidadTilesDEM(), 0);
    std::vector<std::pair<int, int>> capacidades;
    for (int k = 0; k < 17; ++k) {
        EXPECT_EQ(modDEM::IndiceTileDEM(100 + k, 200), k);
        capacidades.push_back({k + 1, modDEM::CapacidadTilesDEM()});
    }
    EXPECT_EQ(capacidades[7].second, 8);
    EXPECT_EQ(capacidades[8].second, 16);
    EXPECT_EQ(capacidades[15].second, 16);
    EXPECT_EQ(capacidades[16].second, 32);
    EXPECT_EQ(modDEM::IndiceTileDEM(103, 200), 3);  // each tile once
    EXPECT_EQ(modDEM::NumTilesDEM(), 17);
    EXPECT_EQ(modDEM::UltimoTileDEM(), 3);
}

TEST_F(TerrenoEnDisco, EnMemoriaPorLotesComoPuntoAPunto) {
    GuardarRampa(TX, TY);
    GuardarRampa(TX + 1, TY);
    ASSERT_TRUE(modDEM::DecodificarTileDEMDeDisco(TX, TY));
    ASSERT_TRUE(modDEM::DecodificarTileDEMDeDisco(TX + 1, TY));
    // Points across both tiles, their shared edge, the edge with missing tiles and outside.
    std::vector<double> lats, lons;
    for (double x = TX * 256 - 3.3; x < TX * 256 + 520; x += 1.7)
        for (const double y : {TY * 256 - 0.7, TY * 256 + 0.2, TY * 256 + 77.77, TY * 256 + 255.6, TY * 256 + 300.0}) {
            double lat = 0, lon = 0;
            PuntoDePixel(x, y, lat, lon);
            lats.push_back(lat);
            lons.push_back(lon);
        }
    lats.push_back(std::nan(""));
    lons.push_back(0.0);
    std::vector<double> lote(lats.size());
    modDEM::AlturasEnMemoria(lats.data(), lons.data(), static_cast<int>(lats.size()), lote.data());
    int dentro = 0;
    for (std::size_t k = 0; k < lats.size(); ++k) {
        // The batches read latitudes through a table good to 1e-7 pixel; the steepest step here
        // (into a missing tile) is under 5000 m per pixel.
        ASSERT_NEAR(lote[k], modDEM::AlturaEnMemoria(lats[k], lons[k]), 1e-3) << k;
        if (lote[k] > 0) ++dentro;
    }
    EXPECT_GT(dentro, 400);
    EXPECT_EQ(modDEM::NumTilesDEM(), 2);  // nothing else was loaded
    double lat = 0, lon = 0;
    PuntoDePixel(TX * 256 + 100.75, TY * 256 + 50.25, lat, lon);
    EXPECT_NEAR(modDEM::AlturaEnMemoria(lat, lon), 10 * 100.25 + 49.75, 1e-3);

    // The profile through the batches is the profile point by point.
    const auto porLotes = modDEM::CalcularPerfilPorAzimuts(lat, lon, 1.6, &modDEM::AlturasEnMemoria);
    const auto porPuntos = modDEM::CalcularPerfil(lat, lon, 1.6, &modDEM::AlturaEnMemoria);
    for (int i = 0; i < 720; ++i) ASSERT_NEAR(porLotes[i], porPuntos[i], 1e-7) << i;
    EXPECT_GT(porLotes[90], 10.0);  // the ramp rises eastwards
}

// ---- heights of tiles already in memory ------------------------------------------------

TEST_F(TerrenoEnDisco, SiCargadaNoLeeElDiscoNiLaRed) {
    GuardarRampa(TX, TY);
    GuardarRampa(TX + 1, TY);
    double lat = 0, lon = 0;
    PuntoDePixel(TX * 256 + 100.75, TY * 256 + 50.25, lat, lon);
    EXPECT_EQ(modDEM::AlturaSiCargada(lat, lon), 0.0);  // on disk but not in memory
    EXPECT_EQ(modDEM::NumTilesDEM(), 0);

    const double h = modDEM::AlturaBilineal(lat, lon);
    EXPECT_EQ(modDEM::AlturaSiCargada(lat, lon), h);

    // In the last column, the eastern neighbour is on disk but not in memory: it is not loaded,
    // and the blend takes the tile's own edge pixel.
    PuntoDePixel(TX * 256 + 255.9, TY * 256 + 20.5, lat, lon);
    EXPECT_NEAR(modDEM::AlturaSiCargada(lat, lon), 10 * 255.0 + 20.0, 1e-3);
    EXPECT_EQ(modDEM::NumTilesDEM(), 1);
}

TEST_F(TerrenoEnDisco, SiCargadaDeUnTileFallidoEsCero) {
    double lat = 0, lon = 0;
    PuntoDePixel(TX * 256 + 100.5, TY * 256 + 100.5, lat, lon);
    modDEM::AlturaBilineal(lat, lon);  // fails: not on disk
    GuardarRampa(TX, TY);
    EXPECT_EQ(modDEM::AlturaSiCargada(lat, lon), 0.0);
    EXPECT_EQ(modDEM::AlturaSiCargada(std::nan(""), lon), 0.0);
}

// ---- zones -----------------------------------------------------------------------------

struct CasoZona {
    double lat, lon, radio;
    int cuenta;
    int tx0, tx1, ty0, ty1;  // the rectangle the kept tiles lie in
};

TEST(ZonaDEM, MadridACincuentaYVeintidosKilometros) {
    const CasoZona casos[] = {
        {40.4168, -3.7038, 50000, 188, 1999, 2012, 1537, 1551},
        {40.4168, -3.7038, 22300, 47, 2002, 2008, 1541, 1547},
    };
    for (const auto& c : casos) {
        std::vector<std::int32_t> txs, tys;
        ASSERT_EQ(modDEM::ListaTilesDEMZona(c.lat, c.lon, c.radio, txs, tys), c.cuenta) << c.radio;
        ASSERT_EQ(txs.size(), static_cast<std::size_t>(c.cuenta));
        EXPECT_EQ(*std::min_element(txs.begin(), txs.end()), c.tx0);
        EXPECT_EQ(*std::max_element(txs.begin(), txs.end()), c.tx1);
        EXPECT_EQ(*std::min_element(tys.begin(), tys.end()), c.ty0);
        EXPECT_EQ(*std::max_element(tys.begin(), tys.end()), c.ty1);
        // Rows top to bottom, columns west to east inside a row.
        for (std::size_t k = 1; k < txs.size(); ++k)
            EXPECT_TRUE(tys[k] > tys[k - 1] || (tys[k] == tys[k - 1] && txs[k] > txs[k - 1])) << k;
    }
}

TEST(ZonaDEM, ColumnasDanLaVueltaJuntoAlAntimeridiano) {
    for (const double lon : {179.9, -179.9}) {
        std::vector<std::int32_t> txs, tys;
        const int n = modDEM::ListaTilesDEMZona(-16.5, lon, 50000, txs, tys);
        ASSERT_GT(n, 100);
        std::set<std::pair<int, int>> vistos;
        for (int k = 0; k < n; ++k) {
            EXPECT_GE(txs[k], 0);
            EXPECT_LT(txs[k], 4096);
            EXPECT_TRUE(vistos.insert({txs[k], tys[k]}).second) << "repeated tile";
        }
        EXPECT_TRUE(std::count(txs.begin(), txs.end(), 0) > 0) << lon;
        EXPECT_TRUE(std::count(txs.begin(), txs.end(), 4095) > 0) << lon;
    }
}

TEST(ZonaDEM, FilasFueraDelMundoSeOmiten) {
    for (const double lat : {84.9, -84.9, 90.0, -90.0}) {
        std::vector<std::int32_t> txs, tys;
        const int n = modDEM::ListaTilesDEMZona(lat, 10.0, 50000, txs, tys);
        std::set<std::pair<int, int>> vistos;
        for (int k = 0; k < n; ++k) {
            EXPECT_GE(tys[k], 0) << lat;
            EXPECT_LT(tys[k], 4096) << lat;
            EXPECT_GE(txs[k], 0) << lat;
            EXPECT_LT(txs[k], 4096) << lat;
            EXPECT_TRUE(vistos.insert({txs[k], tys[k]}).second) << lat;
        }
    }
    std::vector<std::int32_t> txs{1}, tys{1};
    EXPECT_EQ(modDEM::ListaTilesDEMZona(std::nan(""), 0.0, 50000, txs, tys), 0);
    EXPECT_TRUE(txs.empty());
}

TEST_F(TerrenoEnDisco, DescargaDeZonaCuentaYRecuerdaLosFallos) {
    // Two of the 47 tiles of the 22.3 km zone are on disk; the rest cannot be downloaded. One of
    // the two failed earlier in the job: it is not asked for again and counts as missing (first).
    // The same fetch waited for, and without a wait, whose end is told from the event loop.
    GuardarRampa(2005, 1544);
    GuardarRampa(2006, 1544);
    using Progreso = std::function<void(std::int32_t, std::int32_t)>;
    const struct {
        const char* nombre;
        std::function<int(modDEM::ConjuntoTiles*, const Progreso&)> descargar;
    } formas[] = {
        {"waited for", [](modDEM::ConjuntoTiles* fallidos, const Progreso& progreso) {
             return modDEM::DescargarTilesDEMZona(40.4168, -3.7038, 22300, fallidos, progreso);
         }},
        {"without a wait", [](modDEM::ConjuntoTiles* fallidos, const Progreso& progreso) {
             std::optional<modDEM::FinZonaDEM> fin;
             const auto lote = modDEM::IniciarTilesDEMZona(
                 40.4168, -3.7038, 22300, fallidos,
                 [&fin](const modDEM::FinZonaDEM& f) {
                     EXPECT_FALSE(fin.has_value()) << "told twice";
                     fin = f;
                 },
                 progreso);
             EXPECT_FALSE(fin.has_value()) << "told before the event loop ran";
             EXPECT_TRUE(apoyo_espera::Hasta([&fin] { return fin.has_value(); }));
             EXPECT_FALSE(fin && fin->detenida);
             return fin ? fin->faltan : -1;
         }},
    };
    for (const auto& f : formas) {
        SCOPED_TRACE(f.nombre);
        modDEM::ConjuntoTiles fallidos{{2006, 1544}};
        int llamadas = 0;
        const int faltan = f.descargar(&fallidos, [&](int k, int n) {
            EXPECT_EQ(k, ++llamadas);
            EXPECT_EQ(n, 47);
        });
        EXPECT_EQ(faltan, 46);
        EXPECT_EQ(llamadas, 47);
        EXPECT_EQ(fallidos.size(), 46u);
        EXPECT_EQ(fallidos.count({2005, 1544}), 0u);
        EXPECT_EQ(modDEM::NumTilesDEM(), 0);  // nothing decoded
        EXPECT_EQ(f.descargar(nullptr, {}), 45);
    }
}

// ---- the tiles of a build ---------------------------------------------------------------

// Places of the 3D view's zone far enough apart (a degree of longitude, 85 km) to share no tile,
// each of flat ground at its own height.
struct LugarLlano {
    double lat, lon, alturaM;
};
constexpr LugarLlano LUGARES[] = {
    {40.4168, -3.7038, 600}, {40.4168, -2.7, 700}, {40.4168, -1.7, 800}, {40.4168, -0.7, 900}, {40.4168, 0.3, 1000},
};
constexpr double RADIO_3D = modDEM::RADIO_VISTA3D_M;

// The zone of a build prepared without a wait (as the 3D view prepares it), waited for here:
// answers how many of its tiles are missing. The preparation, which holds the zone, goes on
// living in *sostenida when given; otherwise it is let go at once.
int Preparar(double lat, double lon, double radioM, std::unique_ptr<modDEM::PreparacionZonaDEM>* sostenida = nullptr) {
    std::optional<int> faltan;
    auto preparacion = std::make_unique<modDEM::PreparacionZonaDEM>(lat, lon, radioM, [&faltan](std::int32_t f) {
        EXPECT_FALSE(faltan.has_value()) << "told twice";
        faltan = f;
    });
    EXPECT_FALSE(faltan.has_value()) << "told before the event loop ran";
    EXPECT_TRUE(apoyo_espera::Hasta([&faltan] { return faltan.has_value(); }));
    if (sostenida != nullptr) *sostenida = std::move(preparacion);
    return faltan.value_or(-1);
}

TEST_F(TerrenoEnDisco, LaMemoriaQuedaAcotadaSinSoltarLosTilesDeUnaConstruccion) {
    for (const LugarLlano& l : LUGARES) GuardarZonaLlana(l.lat, l.lon, RADIO_3D, l.alturaM);
    std::vector<std::int32_t> txs, tys;
    const int porZona = modDEM::ListaTilesDEMZona(LUGARES[0].lat, LUGARES[0].lon, RADIO_3D, txs, tys);
    ASSERT_GT(static_cast<int>(std::size(LUGARES)) * porZona, modDEM::MAX_TILES_DEM_MEMORIA);

    // One build holds its zone while the others come and go (a view moved from place to place,
    // twice over), each beyond the bound together.
    std::unique_ptr<modDEM::PreparacionZonaDEM> sostenida;
    ASSERT_EQ(Preparar(LUGARES[0].lat, LUGARES[0].lon, RADIO_3D, &sostenida), 0);
    for (int vuelta = 0; vuelta < 2; ++vuelta)
        for (const LugarLlano& l : LUGARES) {
            SCOPED_TRACE(l.lon);
            std::unique_ptr<modDEM::PreparacionZonaDEM> r;
            ASSERT_EQ(Preparar(l.lat, l.lon, RADIO_3D, &r), 0);
            EXPECT_NEAR(modDEM::AlturaEnMemoria(l.lat, l.lon), l.alturaM, 1e-3);
            EXPECT_LE(modDEM::NumTilesDEM(), modDEM::MAX_TILES_DEM_MEMORIA);
            EXPECT_NEAR(modDEM::AlturaEnMemoria(LUGARES[0].lat, LUGARES[0].lon), LUGARES[0].alturaM, 1e-3);
        }
    // A horizon's end forgets every tile no running build holds.
    modDEM::LiberarTilesDEM();
    EXPECT_EQ(modDEM::NumTilesDEM(), porZona);
    EXPECT_NEAR(modDEM::AlturaEnMemoria(LUGARES[0].lat, LUGARES[0].lon), LUGARES[0].alturaM, 1e-3);
    sostenida.reset();
    modDEM::LiberarTilesDEM();
    EXPECT_EQ(modDEM::NumTilesDEM(), 0);

    // A zone larger than the bound (a horizon's) is held whole.
    GuardarZonaLlana(LUGARES[0].lat, LUGARES[0].lon, modDEM::RADIO_HORIZONTE_M, LUGARES[0].alturaM);
    const int grande = modDEM::ListaTilesDEMZona(LUGARES[0].lat, LUGARES[0].lon, modDEM::RADIO_HORIZONTE_M, txs, tys);
    ASSERT_GT(grande, modDEM::MAX_TILES_DEM_MEMORIA);
    std::unique_ptr<modDEM::PreparacionZonaDEM> horizonte;
    EXPECT_EQ(Preparar(LUGARES[0].lat, LUGARES[0].lon, modDEM::RADIO_HORIZONTE_M, &horizonte), 0);
    EXPECT_EQ(modDEM::NumTilesDEM(), grande);
    for (int k = 0; k < grande; ++k) {
        const std::int32_t i = modDEM::IndiceTileDEM(txs[k], tys[k]);
        ASSERT_TRUE(modDEM::TileDEMEn(i).Cargado) << k;
    }
}

class ZonaEnServidor : public TerrenoEnDisco {
protected:
    void SetUp() override {
        TerrenoEnDisco::SetUp();
        modDescargas::EstablecerReloj([this] { return ahoraMs_; });
    }
    void TearDown() override {
        modDescargas::EstablecerReloj({});
        modDescargas::OlvidarFallos();
        TerrenoEnDisco::TearDown();
    }
    std::int64_t ahoraMs_ = 1000000;
};

TEST_F(ZonaEnServidor, UnTileFallidoSePideOtraVezTrasLaEsperaDeUnTileDeMapaFallido) {
    const LugarLlano& l = LUGARES[1];
    std::vector<std::int32_t> txs, tys;
    const int n = modDEM::ListaTilesDEMZona(l.lat, l.lon, RADIO_3D, txs, tys);
    ServidorPrueba servidor;  // 404 to everything
    ApuntarServidorDEM(servidor.Base());
    const auto preparar = [&] { return Preparar(l.lat, l.lon, RADIO_3D); };
    // A fetch stopped before it asked is no failure.
    const std::atomic<bool> detener{true};
    EXPECT_EQ(modDEM::DescargarTilesDEMZona(l.lat, l.lon, RADIO_3D, nullptr, {}, &detener), n);
    EXPECT_TRUE(servidor.Rutas().isEmpty());
    // Refused: each asked for once.
    EXPECT_EQ(preparar(), n);
    EXPECT_EQ(servidor.Rutas().size(), n);
    // The server recovers: within the wait nothing is asked for, the tiles stay missing.
    ServirZonaLlana(servidor, l.lat, l.lon, RADIO_3D, l.alturaM);
    ahoraMs_ += modDescargas::ESPERA_FALLIDO_MS - 1;
    EXPECT_EQ(preparar(), n);
    EXPECT_EQ(servidor.Rutas().size(), n);
    // After it each is asked for once more, and read.
    ahoraMs_ += 1;
    std::unique_ptr<modDEM::PreparacionZonaDEM> r;
    EXPECT_EQ(Preparar(l.lat, l.lon, RADIO_3D, &r), 0);
    EXPECT_EQ(servidor.Rutas().size(), 2 * n);
    for (const int veces : PeticionesPorTile(servidor)) EXPECT_EQ(veces, 2);
    EXPECT_NEAR(modDEM::AlturaEnMemoria(l.lat, l.lon), l.alturaM, 1e-3);
}

// A preparation let go before its end tells nothing afterwards and puts nothing into memory:
// let go at once, while its tiles are read on the worker thread, or once they have been read but
// before their heights came back to this thread. A new preparation then has the zone whole.
TEST_F(ZonaEnServidor, UnaPreparacionSoltadaAntesDeSuFinNoAvisaNiPoneNada) {
    const LugarLlano& l = LUGARES[2];
    GuardarZonaLlana(l.lat, l.lon, RADIO_3D, l.alturaM);
    enum class Momento { AlInstante, Leyendo, Leida };
    const std::pair<Momento, const char*> momentos[] = {
        {Momento::AlInstante, "at once"},
        {Momento::Leyendo, "while read"},
        {Momento::Leida, "read, not yet in memory"}};
    for (const auto& [momento, nombre] : momentos) {
        SCOPED_TRACE(nombre);
        modDEM::LiberarTilesDEM();
        bool avisada = false;
        auto preparacion = std::make_unique<modDEM::PreparacionZonaDEM>(l.lat, l.lon, RADIO_3D,
                                                                          [&avisada](std::int32_t) { avisada = true; });
        // Every tile is on disk: the batch's end is posted at once; delivering it starts the
        // reading on the pool, whose end is posted in turn once the pool's threads are done.
        if (momento != Momento::AlInstante) QCoreApplication::sendPostedEvents();
        if (momento == Momento::Leida) QThreadPool::globalInstance()->waitForDone();
        ASSERT_FALSE(avisada);
        preparacion.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(avisada);
        EXPECT_EQ(modDEM::NumTilesDEM(), 0);
    }
    EXPECT_EQ(Preparar(l.lat, l.lon, RADIO_3D), 0);
}

// The program's exit under a preparation that waits for a server that never answers (the
// downloads stopped, then the download session closed, the preparation still alive): every
// request is given up at its connection, nothing more is asked for, the preparation tells its end
// with the tiles it did not bring missing, and none of them is noted as failed (a stop is no
// failure of the server's).
TEST_F(ZonaEnServidor, LaSalidaDelProgramaDetieneUnaPreparacionSinAnotarFallos) {
    const LugarLlano& l = LUGARES[3];
    std::vector<std::int32_t> txs, tys;
    const int n = modDEM::ListaTilesDEMZona(l.lat, l.lon, RADIO_3D, txs, tys);
    apoyo_red::SinTiempoAgotado();  // the requests stay open until the exit
    ServidorPrueba servidor;
    servidor.ResponderPorDefecto(ServidorPrueba::Respuesta::Muda());
    ApuntarServidorDEM(servidor.Base());
    std::optional<int> faltan;
    const auto preparacion = std::make_unique<modDEM::PreparacionZonaDEM>(l.lat, l.lon, RADIO_3D, [&faltan](std::int32_t f) {
        EXPECT_FALSE(faltan.has_value()) << "told twice";
        faltan = f;
    });
    ASSERT_TRUE(apoyo_espera::Hasta([&servidor] { return servidor.Rutas().size() >= modHTTP::DESCARGAS_LOTE; }));
    const QStringList pedidas = servidor.Rutas();
    modHTTP::DetenerDescargas();
    modHTTP::CerrarHTTP();  // its thread ends here: nothing can be asked for any more
    QStringList vistas;     // the requests the server saw, each closed by the client
    ASSERT_TRUE(apoyo_espera::Hasta([&] {
        vistas = servidor.Rutas();
        return faltan.has_value() && TodasCerradasPorElCliente(servidor, vistas);
    }));
    EXPECT_EQ(vistas, pedidas);
    EXPECT_EQ(*faltan, n);
    for (const QString& ruta : pedidas) EXPECT_TRUE(PedidaSinFalloAnotado(ruta));
}

}  // namespace
