// The light-pollution layer: zoom and magnification, the tiles drawn and the tiles loaded, the
// pending count, the memory of failed tiles and the progress window.
#include "ayuda_tiles.h"
#include "ayuda_vista.h"
#include "map/frmProgresoLP.h"
#include "map/modCapaLP.h"
#include "map/modOpenGL.h"
#include "map/modGeo.h"
#include "services/modI18n.h"
#include "map/modHTTP.h"
#include "platform/Rutas.h"
#include "servidor_prueba.h"

#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

using modCapaLP::PiezaLP;
using modCapaLP::RangoLP;
using modCapaLP::TileLP;

using ayuda::Vista;

TEST(CapaLP, ZoomYAumento) {
    const struct {
        std::int16_t zoom, zLP;
        double e;
    } casos[] = {{2, 2, 1}, {8, 8, 1}, {9, 8, 2}, {10, 8, 4}, {18, 8, 1024}};
    for (const auto& c : casos) {
        EXPECT_EQ(modCapaLP::ZoomLP(c.zoom), c.zLP) << c.zoom;
        EXPECT_EQ(modCapaLP::AumentoLP(c.zoom), c.e) << c.zoom;
    }
}

TEST(CapaLP, PiezasQueTocanLaImagen) {
    // Zoom 10 at (0, 0): zoom-8 tiles magnified 4 times, 1024 pixels a side; the picture's corner
    // is the zoom-8 world pixel (32768 - 100, 32768 - 75).
    const std::vector<PiezaLP> piezas = modCapaLP::PiezasCapaLP(Vista(0, 0, 10));
    ASSERT_EQ(piezas.size(), 4u);
    EXPECT_EQ(piezas[0].x, 127);
    EXPECT_EQ(piezas[0].y, 127);
    EXPECT_FLOAT_EQ(piezas[0].sx, (127 * 256 - 32668) * 4.0f);
    EXPECT_FLOAT_EQ(piezas[0].sy, (127 * 256 - 32693) * 4.0f);
    EXPECT_EQ(piezas[3].x, 128);
    EXPECT_EQ(piezas[3].y, 128);
    for (const PiezaLP& p : piezas) {
        EXPECT_EQ(p.lado, 1024.0f);
        EXPECT_LT(p.sx, 800);
        EXPECT_GT(p.sx + p.lado, 0);
        EXPECT_LT(p.sy, 600);
        EXPECT_GT(p.sy + p.lado, 0);
    }
    // Zoom 2: zoom-2 tiles at their own size, rows outside the world skipped.
    for (const PiezaLP& p : modCapaLP::PiezasCapaLP(Vista(0, 0, 2, 1200, 1200))) {
        EXPECT_EQ(p.lado, 256.0f);
        EXPECT_GE(p.y, 0);
        EXPECT_LT(p.y, 4);
    }
}

TEST(CapaLP, LineaDeCambioDeFecha) {
    const std::vector<PiezaLP> piezas = modCapaLP::PiezasCapaLP(Vista(179.9, 0, 4, 800, 256));
    std::set<int> columnas;
    for (std::size_t k = 0; k < piezas.size(); ++k) {
        columnas.insert(piezas[k].x);
        EXPECT_GE(piezas[k].x, 0);
        EXPECT_LT(piezas[k].x, 16);
        if (k > 0 && piezas[k].y == piezas[k - 1].y) { EXPECT_NEAR(piezas[k].sx - piezas[k - 1].sx, 256.0f, 1e-3); }
    }
    EXPECT_TRUE(columnas.count(15) && columnas.count(0));
}

TEST(CapaLP, RangoDeCargaDeUnaVistaEnZoom8) {
    const VistaMapa v = Vista(-3.7, 40.4, 10);
    // At zoom 8 the centre lies at world pixel (32094.4, 24715.2); an 800 x 600 picture around it
    // spans x 31694.4..32894.4 and y 24415.2..25015.2, tiles 123..126 and 95..97.
    const RangoLP esperado{8, 123, 95, 126, 97, 256};
    EXPECT_EQ(modCapaLP::RangoCargaLP(v), esperado);
    // Larger than what is drawn at zoom 10.
    EXPECT_GT(modCapaLP::TilesRangoLP(esperado).size(), modCapaLP::PiezasCapaLP(v).size());

    const RangoLP alrededor{2, -1, -1, 4, 1, 4};
    const std::vector<TileLP> tiles = modCapaLP::TilesRangoLP(alrededor);
    ASSERT_EQ(tiles.size(), 12u);  // rows 0 and 1 of columns -1..4
    EXPECT_EQ(tiles[0], (TileLP{2, 3, 0}));
    EXPECT_EQ(tiles[5], (TileLP{2, 0, 0}));
    EXPECT_EQ(tiles[6], (TileLP{2, 3, 1}));
}

class CacheLP : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        modHTTP::InicializarHTTP(dir_.path());
        previos_ = modHTTP::Servidores();
        Apuntar(QStringLiteral("http://127.0.0.1:%1").arg(ServidorPrueba::PuertoCerrado()));
        modCapaLP::OlvidarFallosLP();
    }
    void TearDown() override {
        modCapaLP::OlvidarFallosLP();
        modHTTP::EstablecerServidores(previos_);
    }
    static void Apuntar(const QString& base) {
        modHTTP::ServidoresTiles s = modHTTP::Servidores();
        s.lp = base;
        modHTTP::EstablecerServidores(s);
    }
    static QString RutaServidor(const TileLP& t) {
        return QStringLiteral("/wmts/epsg3857/best/VIIRS_Black_Marble/default/2016-01-01/GoogleMapsCompatible_Level8/"
                              "%1/%2/%3.png")
            .arg(t.z)
            .arg(t.y)
            .arg(t.x);
    }
    static void EnDisco(const TileLP& t, int bytes) {
        ASSERT_TRUE(ayuda::Escribir(modHTTP::RutaTileLP(t.z, t.x, t.y), QByteArray(bytes, 'x')));
    }

    QTemporaryDir dir_;
    modHTTP::ServidoresTiles previos_;
};

TEST_F(CacheLP, PendientesSinLosUsablesNiLosFallidos) {
    const RangoLP r{3, 2, 2, 4, 3, 8};  // 6 tiles
    EnDisco({3, 2, 2}, 51);             // usable
    EnDisco({3, 3, 2}, 50);             // too short: pending
    EXPECT_EQ(modCapaLP::ContarTilesLPPendientes(r), 5);
    EXPECT_FALSE(modCapaLP::ObtenerTileLPRecordando({3, 4, 3}));  // the network is down
    EXPECT_EQ(modCapaLP::ContarTilesLPPendientes(r), 4);
    modCapaLP::OlvidarFallosLP();
    EXPECT_EQ(modCapaLP::ContarTilesLPPendientes(r), 5);
}

TEST_F(CacheLP, UnFalloNoSePideOtraVezHastaApagarLaCapa) {
    ServidorPrueba servidor;  // 404 for every tile
    Apuntar(servidor.Base());
    const TileLP t{5, 10, 11};
    EXPECT_FALSE(modCapaLP::ObtenerTileLPRecordando(t));
    EXPECT_FALSE(modCapaLP::ObtenerTileLPRecordando(t));
    EXPECT_EQ(servidor.Rutas(), QStringList{RutaServidor(t)});
    modCapaLP::OlvidarFallosLP();  // the layer switched off and on
    ServidorPrueba::Respuesta png;
    png.cuerpo = ayuda::PngSolido(256, 256, Qt::yellow);
    servidor.Responder(RutaServidor(t), png);
    EXPECT_TRUE(modCapaLP::ObtenerTileLPRecordando(t));
    EXPECT_TRUE(modHTTP::TileLPEnCache(5, 10, 11));
    EXPECT_EQ(servidor.Rutas().size(), 2);
}

TEST_F(CacheLP, VentanaDeProgresoRecorreTodoElRectangulo) {
    ServidorPrueba servidor;
    Apuntar(servidor.Base());
    ServidorPrueba::Respuesta png;
    png.cuerpo = ayuda::PngSolido(256, 256, Qt::yellow);
    servidor.Responder(RutaServidor({2, 0, 1}), png);
    EnDisco({2, 3, 1}, 200);
    // Columns -1..4 of rows -1..1 at zoom 2: 18 counted, rows 0 and 1 (12 tiles) visited.
    const RangoLP r{2, -1, -1, 4, 1, 4};
    EstablecerCarpetaPrograma(QStringLiteral(VELMORA_SOURCE_DIR));
    modI18n::DescargarIdiomas();
    ASSERT_TRUE(modI18n::CargarIdioma("es"));
    frmProgresoLP dlg;
    dlg.EstablecerRango(r);
    modI18n::DescargarIdiomas();
    EstablecerCarpetaPrograma({});
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Contaminación lumínica"));
    EXPECT_EQ(dlg.lblEstado->text(), "Contaminacion luminica:  12 / 18 tiles");
    // Columns 3 and 0 appear twice in each row but are asked for once; (3, 1) is on disk.
    EXPECT_EQ(servidor.Rutas().size(), 8 - 1);
    EXPECT_TRUE(modHTTP::TileLPEnCache(2, 0, 1));
    EXPECT_EQ(modCapaLP::ContarTilesLPPendientes(r), 0);  // the failures are remembered

    // The loader does not open the window again for them.
    int ventanas = 0;
    double lon = 0, lat = 0;
    modGeo::PixelMundoALatLon(512, 256, 2, lon, lat);  // rows 0 and 1 of a 1024 x 256 picture
    modCapaLP::CargarCapaLP(Vista(lon, lat, 2, 1024, 256), [&](const RangoLP&) { ++ventanas; });
    EXPECT_EQ(ventanas, 0);
}

TEST(CapaLPSinContexto, DibujarNoHaceNada) {
    // Without a map surface nothing is drawn nor loaded, whatever the opacity.
    modCapaLP::DibujarCapaLP(Vista(0, 0, 5), 0.65f);
    modCapaLP::DibujarCapaLP(Vista(0, 0, 5), 0.0f);
    EXPECT_FALSE(modCapaLP::CargarTexturasLP(RangoLP{2, 0, 0, 3, 3, 4}));
    EXPECT_FALSE(modOpenGL::GLListo());
    EXPECT_EQ(modOpenGL::ContextoGL.TexturasTiles.Tamano(), 0u);  // nothing was loaded
}

}  // namespace
