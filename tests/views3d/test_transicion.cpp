// The globe/map switch: the place carried across, the effect's frames and its loop; no window.
#include "views3d/TransicionGlobo.h"

#include <gtest/gtest.h>

namespace {

struct Lado {
    int zoomAnterior, zoom;
    bool tieneObs;
    double obsLat, obsLon;
    double centroLat, centroLon;  // map centre before
    float tilt, spin;             // camera before
    // after
    double centroLatDespues, centroLonDespues;
    float tiltDespues, spinDespues;
};

TEST(SincronizarVista, LlevaElLugarDeUnLadoAlOtro) {
    const Lado casos[] = {
        // map -> globe: the observer, else the map centre, faces the camera
        {6, 1, true, 40.4168, -3.7038, 10, 20, 0, 0, 10, 20, 40.4168f, 3.7038f},
        {9, 1, false, 0, 0, -33.9, 151.2, 5, 5, -33.9, 151.2, -33.9f, -151.2f},
        // globe -> map: the observer, else the point at the centre of the picture
        {1, 6, true, 40.4168, -3.7038, 0, 0, 12, 80, 40.4168, -3.7038, 12, 80},
        {1, 6, false, 0, 0, 0, 0, 30, -45, 30, 45, 30, -45},
        {1, 6, false, 0, 0, 0, 0, 89, 0, 85.05, 0, 89, 0},
        // turned over the north pole: latitude 80 on the far meridian, spin wrapped whole turns
        {1, 6, false, 0, 0, 0, 0, 100, 530, 80, 10, 100, 530},
        {1, 6, false, 0, 0, 0, 0, 0, 1e6f, 0, -1e6 + 2778 * 360.0, 0, 1e6f},
        // same side: nothing moves
        {5, 6, true, 40, -3, 10, 20, 7, 8, 10, 20, 7, 8},
        {1, 1, true, 40, -3, 10, 20, 7, 8, 10, 20, 7, 8},
    };
    for (const Lado& c : casos) {
        VistaMapa v;
        v.Zoom = static_cast<std::int16_t>(c.zoom);
        v.CentroLat = c.centroLat;
        v.CentroLon = c.centroLon;
        modGlobo::EstadoGlobo g;
        g.GloboInclinacion = c.tilt;
        g.GloboGiro = c.spin;
        modGlobo::SincronizarVistaGloboMapa(c.zoomAnterior, v, g, c.tieneObs, c.obsLat, c.obsLon);
        const std::string fila = std::to_string(c.zoomAnterior) + "->" + std::to_string(c.zoom) + " tilt " +
                                 std::to_string(c.tilt) + " spin " + std::to_string(c.spin);
        EXPECT_NEAR(v.CentroLat, c.centroLatDespues, 1e-4) << fila;
        EXPECT_NEAR(v.CentroLon, c.centroLonDespues, 1e-3) << fila;
        EXPECT_GE(v.CentroLon, -180.0) << fila;
        EXPECT_LE(v.CentroLon, 180.0) << fila;
        EXPECT_NEAR(g.GloboInclinacion, c.tiltDespues, 1e-4) << fila;
        EXPECT_NEAR(g.GloboGiro, c.spinDespues, 1e-4) << fila;
    }
}

TEST(EfectoTransicion, OpacidadDelFundido) {
    EXPECT_FLOAT_EQ(modGlobo::AlfaFundido(16), 1.0f);
    EXPECT_FLOAT_EQ(modGlobo::AlfaFundido(8), 0.5f);
    EXPECT_FLOAT_EQ(modGlobo::AlfaFundido(4), 0.25f);
    EXPECT_FLOAT_EQ(modGlobo::AlfaFundido(0), 0.0f);
}

TEST(EfectoTransicion, CajasDelMarcoNegro) {
    using V = std::vector<QRect>;
    // k = 0: all black (the two halves)
    EXPECT_EQ(modGlobo::RectangulosMarcoNegro(0, 600, 400), (V{QRect(0, 0, 600, 200), QRect(0, 200, 600, 200)}));
    // k = 8: a 300 x 200 window open in the middle
    EXPECT_EQ(modGlobo::RectangulosMarcoNegro(8, 600, 400),
              (V{QRect(0, 0, 600, 100), QRect(0, 300, 600, 100), QRect(0, 100, 150, 200), QRect(450, 100, 150, 200)}));
    // k = 16: nothing covered
    EXPECT_TRUE(modGlobo::RectangulosMarcoNegro(16, 600, 400).empty());
    // An odd width leaves the last column covered in the last step.
    EXPECT_EQ(modGlobo::RectangulosMarcoNegro(16, 601, 400), (V{QRect(600, 0, 1, 400)}));
}

struct Registro {
    int repintados = 0, eventos = 0, pausas = 0;
    int cerrarTras = -1;  // frames
    modGlobo::AccionesTransicion Acciones() {
        modGlobo::AccionesTransicion a;
        a.redibujar = [this] { ++repintados; };
        a.procesarEventos = [this] { ++eventos; };
        a.cerrando = [this] { return cerrarTras >= 0 && repintados >= cerrarTras; };
        a.dormir = [this](int) { ++pausas; };
        return a;
    }
};

TEST(EfectoTransicion, ElMarcoNegroDa17CuadrosYParaAlCerrar) {
    Registro r;
    modGlobo::AnimarTransicion(6, 1, modGlobo::TRANSICION_MARCO_NEGRO, 600, 400, r.Acciones());
    EXPECT_EQ(r.repintados, 17);
    EXPECT_EQ(r.eventos, 17);
    EXPECT_EQ(r.pausas, 0);

    Registro cierre;
    cierre.cerrarTras = 3;
    modGlobo::AnimarTransicion(1, 6, modGlobo::TRANSICION_MARCO_NEGRO, 600, 400, cierre.Acciones());
    EXPECT_EQ(cierre.repintados, 3);
}

TEST(EfectoTransicion, SinEfectoCuandoNoHayQueHacerlo) {
    struct Caso {
        int anterior, zoom, transicion, ancho, alto;
    } casos[] = {
        {6, 1, 0, 600, 400},   // none configured
        {5, 6, 2, 600, 400},   // no crossing
        {6, 1, 2, 0, 400},     // minimised
        {6, 1, 7, 600, 400},   // unknown effect
        {6, 1, 1, 600, 400},   // cross-fade without a context: nothing to capture
    };
    for (const Caso& c : casos) {
        Registro r;
        modGlobo::AnimarTransicion(c.anterior, c.zoom, c.transicion, c.ancho, c.alto, r.Acciones());
        EXPECT_EQ(r.repintados, 0) << c.anterior << "->" << c.zoom << " effect " << c.transicion;
    }
}

}  // namespace
