// Web Mercator projection, picture pixels, pan, zoom and the visible tile range.
#include "ayuda_vista.h"
#include "map/modGeo.h"
#include "map/modMap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

using ayuda::Vista;

TEST(ProyeccionMercator, OrigenEnElCentroDelMundo) {
    double x = 0, y = 0;
    // At zoom 2 the world measures 256 × 4 = 1024 pixels, and latitude 0, longitude 0 maps to its
    // middle.
    modGeo::LatLonAPixelMundo(0, 0, 2, x, y);
    EXPECT_NEAR(x, 512.0, 1e-9);
    EXPECT_NEAR(y, 512.0, 1e-9);
    EXPECT_DOUBLE_EQ(modGeo::AnchoMundo(2), 1024.0);
}

TEST(ProyeccionMercator, LimitesDeLatitud) {
    double lon = 0, lat = 0;
    // World pixel 0,0 is the top-left corner, at the Mercator latitude limit and longitude -180.
    // Pixel 1024,1024 is the opposite corner.
    modGeo::PixelMundoALatLon(0, 0, 2, lon, lat);
    EXPECT_NEAR(lat, 85.0511287798, 1e-9);
    EXPECT_NEAR(lon, -180.0, 1e-12);
    modGeo::PixelMundoALatLon(1024, 1024, 2, lon, lat);
    EXPECT_NEAR(lat, -85.0511287798, 1e-9);
    EXPECT_NEAR(lon, 180.0, 1e-12);
    // Beyond the limit the projection neither clamps nor fails: +-90 gives a finite y outside.
    double x = 0, y = 0;
    modGeo::LatLonAPixelMundo(0, 90, 2, x, y);
    EXPECT_TRUE(std::isfinite(y));
    EXPECT_LT(y, 0.0);
}

// Every zoom from 1 to 18 is checked, including points near both latitude limits and the date
// line, to 1e-9 degrees.
TEST(ProyeccionMercator, IdaYVueltaEnTodosLosZooms) {
    for (std::int16_t z = 1; z <= 18; ++z) {
        for (const auto& [lon, lat] : std::vector<std::pair<double, double>>{
                 {-3.7038, 40.4168}, {151.2, -33.87}, {-179.9, 84.9}, {0.0001, -84.99}}) {
            double x = 0, y = 0, lon2 = 0, lat2 = 0;
            modGeo::LatLonAPixelMundo(lon, lat, z, x, y);
            modGeo::PixelMundoALatLon(x, y, z, lon2, lat2);
            EXPECT_NEAR(lon2, lon, 1e-9) << "z=" << z;
            EXPECT_NEAR(lat2, lat, 1e-9) << "z=" << z;
        }
    }
    EXPECT_NEAR(modGeo::SenoHiperbolico(1.0), std::sinh(1.0), 1e-15);
}

TEST(PixelesDeVista, ElCentroRedondeaAlPar) {
    struct Caso {
        std::int32_t ancho, alto, px, py;
    };
    // The centre pixel is half the size, rounded to even. 801/2 = 400.5 gives 400, 803/2 = 401.5
    // gives 402 and 601/2 = 300.5 gives 300.
    for (const Caso c : {Caso{800, 600, 400, 300}, Caso{801, 600, 400, 300}, Caso{803, 601, 402, 300}}) {
        std::int32_t px = -1, py = -1;
        modMap::LatLonAPixelVista(Vista(-3.7, 40.4, 7, c.ancho, c.alto), -3.7, 40.4, px, py);
        EXPECT_EQ(px, c.px) << c.ancho;
        EXPECT_EQ(py, c.py) << c.alto;
    }
}

TEST(PixelesDeVista, PixelPuntoPixel) {
    // Both an even and an odd width are checked, with an odd height of 577. Corners and interior
    // pixels must come back to the same integer pixel.
    for (const std::int32_t ancho : {800, 801}) {
        const VistaMapa v = Vista(2.35, 48.85, 12, ancho, 577);
        for (const auto& [px, py] : std::vector<std::pair<int, int>>{{0, 0}, {17, 300}, {ancho - 1, 576}, {400, 288}}) {
            double lon = 0, lat = 0;
            modMap::PixelVistaALatLon(v, px, py, lon, lat);
            std::int32_t qx = -1, qy = -1;
            modMap::LatLonAPixelVista(v, lon, lat, qx, qy);
            EXPECT_EQ(qx, px) << "ancho " << ancho;
            EXPECT_EQ(qy, py) << "ancho " << ancho;
        }
    }
}

TEST(PixelesDeVista, CoordenadasExtremasSaturan) {
    const VistaMapa v = Vista(0, 0, 18, 800, 600);
    std::int32_t px = 0, py = 0;
    // Longitudes far out of range saturate to the int32 limits. Latitude 90 lands above the top
    // edge, and a NaN longitude gives 0.
    modMap::LatLonAPixelVista(v, 1e300, -90, px, py);
    EXPECT_EQ(px, INT32_MAX);
    modMap::LatLonAPixelVista(v, -1e300, 90, px, py);
    EXPECT_EQ(px, INT32_MIN);
    EXPECT_LT(py, 0);
    modMap::LatLonAPixelVista(v, std::nan(""), 0, px, py);
    EXPECT_EQ(px, 0);
}

TEST(Paneo, ElNorteSeDetieneEnElBorde) {
    VistaMapa v = Vista(10, 80, 3, 800, 600);
    // A positive vertical drag pulls the centre north until it stops at the Mercator limit. A
    // large negative drag stops it at the southern limit. The zoom and picture size are untouched.
    modMap::MoverVista(v, 0, 100000);
    EXPECT_NEAR(v.CentroLat, 85.0511287798, 1e-9);
    modMap::MoverVista(v, 0, -1000000);
    EXPECT_NEAR(v.CentroLat, -85.0511287798, 1e-9);
    EXPECT_EQ(v.Zoom, 3);
    EXPECT_EQ(v.AnchoPx, 800);
}

TEST(Paneo, SigueAlPunteroYNoEnvuelveLaLongitud) {
    VistaMapa v = Vista(179, 0, 4, 800, 600);
    double lon0 = 0, lat0 = 0;
    modMap::PixelVistaALatLon(v, 300, 200, lon0, lat0);
    // The drag is the pointer's motion: the point at 300,200 ends up under 150,240.
    modMap::MoverVista(v, -150, 40);  // the map follows a pointer moved left and down
    double lon1 = 0, lat1 = 0;
    modMap::PixelVistaALatLon(v, 150, 240, lon1, lat1);
    EXPECT_NEAR(lon1, lon0, 1e-9);
    EXPECT_NEAR(lat1, lat0, 1e-9);
    // The centre moves east past 180 and keeps that longitude unwrapped.
    EXPECT_GT(v.CentroLon, 180.0);
}

TEST(Zoom, ElPuntoBajoElPunteroSeQueda) {
    VistaMapa v = Vista(-3.7038, 40.4168, 9, 1000, 700);
    double lon = 0, lat = 0;
    modMap::PixelVistaALatLon(v, 823, 94, lon, lat);
    // The zoom goes 9, 10, 11, 10, 13. After each step the same geographic point must stay under
    // pixel 823,94.
    for (const std::int16_t delta : {1, 1, -1, 3}) {
        modMap::ZoomVistaEnPunto(v, 823, 94, delta);
        std::int32_t px = 0, py = 0;
        modMap::LatLonAPixelVista(v, lon, lat, px, py);
        EXPECT_EQ(px, 823) << "zoom " << v.Zoom;
        EXPECT_EQ(py, 94) << "zoom " << v.Zoom;
    }
    EXPECT_EQ(v.Zoom, 13);
}

TEST(Zoom, LimitesDeNivel) {
    struct Caso {
        std::int16_t antes, delta, despues;
    };
    // Levels are clamped to 1 through 18, so 17 + 5 stops at 18. Zooming at pixel 320,240, the
    // exact centre of 640 by 480, leaves the centre where it was.
    for (const Caso c : {Caso{18, 1, 18}, Caso{1, -1, 1}, Caso{2, -1, 1}, Caso{17, 5, 18}}) {
        VistaMapa v = Vista(5, 45, c.antes, 640, 480);
        modMap::ZoomVistaEnPunto(v, 320, 240, c.delta);
        EXPECT_EQ(v.Zoom, c.despues) << c.antes << " + " << c.delta;
        EXPECT_NEAR(v.CentroLon, 5, 1e-9);
        EXPECT_NEAR(v.CentroLat, 45, 1e-9);
        // About the centre of a picture of odd size, which lies between two pixels.
        VistaMapa impar = Vista(5, 45, c.antes, 641, 481);
        // The centre of 641 by 481 lies at 320.5, 240.5, between pixels. Zooming about the centre
        // must keep the centre coordinates exactly equal, not just near.
        modMap::ZoomVistaEnCentro(impar, c.delta);
        EXPECT_EQ(impar.Zoom, c.despues) << c.antes << " + " << c.delta;
        EXPECT_EQ(impar.CentroLon, 5);
        EXPECT_EQ(impar.CentroLat, 45);
    }
}

TEST(RangoDeTiles, BordesYColumnasEnvueltas) {
    // Left edge at world x -300: the range starts at column -2, stored as n - 2.
    // At zoom 2 (W 1024) a centre at world x 100 with width 800 puts the left edge at -300.
    double lon = 0, lat = 0;
    // The geographic point of world pixel 100,512 becomes the view centre, so the left edge is 100
    // - 400 = -300.
    modGeo::PixelMundoALatLon(100, 512, 2, lon, lat);
    VistaMapa v = Vista(lon, lat, 2, 800, 512);
    std::int32_t tx0, ty0, tx1, ty1, n;
    modMap::RangoTilesVisibles(v, tx0, ty0, tx1, ty1, n);
    // floor(-300/256) gives -2 and floor(500/256) gives 1. The top edge at 256 gives row 1, and
    // the bottom edge at 768 gives row 3. At zoom 2 there are 4 tiles per row.
    EXPECT_EQ(tx0, -2);
    EXPECT_EQ(tx1, 1);   // right edge 500
    EXPECT_EQ(ty0, 1);   // top 256
    EXPECT_EQ(ty1, 3);   // bottom 768 lies exactly on a boundary: one row more
    EXPECT_EQ(n, 4);
    // Columns wrap into [0, n): -2 becomes 2, -5 becomes 3 and 9 becomes 1.
    EXPECT_EQ(modMap::ColumnaAlmacenada(-2, 4), 2);
    EXPECT_EQ(modMap::ColumnaAlmacenada(-5, 4), 3);
    EXPECT_EQ(modMap::ColumnaAlmacenada(9, 4), 1);
}

TEST(RangoDeTiles, RecorridoSaltaFilasFueraYRepiteColumnas) {
    // Zoom 2 world is 1024 wide; a 2000-pixel picture shows it about twice.
    VistaMapa v = Vista(0, 80, 2, 2000, 600);
    std::vector<modMap::TileVisible> tiles;
    modMap::RecorrerTilesVisibles(v, [&](const modMap::TileVisible& t) { tiles.push_back(t); });
    ASSERT_FALSE(tiles.empty());
    int vecesColumna0 = 0;
    for (const auto& t : tiles) {
        EXPECT_GE(t.y, 0);
        EXPECT_LT(t.y, 4);
        EXPECT_GE(t.x, 0);
        EXPECT_LT(t.x, 4);
        if (t.x == 0 && t.y == 0) ++vecesColumna0;
    }
    EXPECT_GE(vecesColumna0, 2);
    // The first tile visited is the top-left one, placed from its unwrapped column.
    double cx = 0, cy = 0;
    // The test rebuilds the picture's left and top edges in world pixels. The first tile's offset
    // is its unwrapped column start minus the left edge. Its row is 0, because the rows above the
    // world were skipped.
    modGeo::LatLonAPixelMundo(0, 80, 2, cx, cy);
    const double left = cx - 1000, top = cy - 300;
    EXPECT_FLOAT_EQ(tiles.front().sx, static_cast<float>(std::floor(left / 256) * 256 - left));
    EXPECT_FLOAT_EQ(tiles.front().sy, static_cast<float>(0 * 256 - top));
}

TEST(RangoDeTiles, VistasAbsurdasNoDesbordan) {
    // A typed latitude of 90 or a huge longitude must neither overflow nor loop for ever.
    for (const auto& [lon, lat] : std::vector<std::pair<double, double>>{
             {0, 90}, {0, -90}, {1e300, 0}, {-1e300, 45}, {std::nan(""), 0}, {0, 1e10}}) {
        // At zoom 18, 1920 by 1080 pixels touch at most 9 columns and 6 rows of 256-pixel tiles.
        // This bounds the visits at 54 even for NaN, polar or huge coordinates.
        VistaMapa v = Vista(lon, lat, 18, 1920, 1080);
        std::int32_t tx0, ty0, tx1, ty1, n;
        modMap::RangoTilesVisibles(v, tx0, ty0, tx1, ty1, n);
        // tx0 may exceed tx1 by one, which is an empty range. The widening to 64 bits keeps tx1 +
        // 1 from overflowing.
        EXPECT_LE(std::int64_t{tx0}, std::int64_t{tx1} + 1);
        long visitas = 0;
        modMap::RecorrerTilesVisibles(v, [&](const modMap::TileVisible& t) {
            ++visitas;
            EXPECT_GE(t.x, 0);
            EXPECT_LT(t.x, n);
        });
        EXPECT_LE(visitas, 9 * 6) << lon << ", " << lat;
    }
}

}  // namespace
