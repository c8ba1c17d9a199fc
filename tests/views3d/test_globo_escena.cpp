// The globe's frame of reference, camera, day and night shade and the scene of one instant;
// no window needed.
#include "engine/modAstro.h"
#include "views3d/modGlobo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using modGlobo::Vector3f;

constexpr double RAD = modAstro::GRAD_A_RAD;

// The cases fix the frame: latitude 0, longitude 0 is +z, 90 east is +x and the north pole is +y;
// at a pole the longitude, 37 here, must not matter.
TEST(GloboMarco, DireccionesDeLugares) {
    struct Caso {
        double lat, lon;  // degrees
        Vector3f esperado;
    } casos[] = {
        {0, 0, {0, 0, 1}},
        {0, 90, {1, 0, 0}},
        {0, -90, {-1, 0, 0}},
        {90, 0, {0, 1, 0}},
        {-90, 37, {0, -1, 0}},
        {0, 180, {0, 0, -1}},
    };
    for (const Caso& c : casos) {
        const Vector3f v = modGlobo::DireccionGlobo(c.lat * RAD, c.lon * RAD);
        EXPECT_NEAR(v.x, c.esperado.x, 1e-6) << c.lat << ", " << c.lon;
        EXPECT_NEAR(v.y, c.esperado.y, 1e-6) << c.lat << ", " << c.lon;
        EXPECT_NEAR(v.z, c.esperado.z, 1e-6) << c.lat << ", " << c.lon;
    }
}

// The point (tilt, -spin) lands at the centre of the picture, whatever the size and distance.
TEST(GloboCamara, InclinacionYGiroPonenElLugarEnElCentro) {
    struct Caso {
        float tilt, spin, distancia;
        int ancho, alto;
    } casos[] = {{0, 0, 2.5f, 600, 400}, {40, 3.7f, 2.5f, 600, 400}, {-33.9f, -151.2f, 1.35f, 1920, 1080},
                 {75, 200, 5, 800, 800}};
    for (const Caso& c : casos) {
        // The camera looks at latitude tilt, longitude -spin: tilt 40, spin 3.7 aims at 40 N, 3.7
        // W, which must land at (300, 200) on a 600 x 400 picture. Spin 200 gives a longitude
        // beyond -180.
        const Vector3f p = modGlobo::DireccionGlobo(c.tilt * RAD, -c.spin * RAD);
        float x = 0, y = 0;
        ASSERT_TRUE(modGlobo::ProyectarPuntoGlobo(p, c.tilt, c.spin, c.ancho, c.alto, c.distancia, x, y));
        EXPECT_NEAR(x, c.ancho / 2.0, 0.01) << c.tilt << " " << c.spin;
        EXPECT_NEAR(y, c.alto / 2.0, 0.01) << c.tilt << " " << c.spin;
    }
}

// North is up and east is right on the picture for an upright globe.
TEST(GloboCamara, NorteArribaEsteDerecha) {
    float xc = 0, yc = 0, xn = 0, yn = 0, xe = 0, ye = 0;
    modGlobo::ProyectarPuntoGlobo(modGlobo::DireccionGlobo(0, 0), 0, 0, 600, 400, 2.5f, xc, yc);
    modGlobo::ProyectarPuntoGlobo(modGlobo::DireccionGlobo(10 * RAD, 0), 0, 0, 600, 400, 2.5f, xn, yn);
    modGlobo::ProyectarPuntoGlobo(modGlobo::DireccionGlobo(0, 10 * RAD), 0, 0, 600, 400, 2.5f, xe, ye);
    // Ten degrees north must rise more than 10 pixels, and ten degrees east must move more than 10
    // pixels right, with the other coordinate unchanged.
    EXPECT_LT(yn, yc - 10);
    EXPECT_NEAR(xn, xc, 0.01);
    EXPECT_GT(xe, xc + 10);
    EXPECT_NEAR(ye, yc, 0.01);
}

TEST(GloboCamara, UnaSuperficieSinAlturaNoDivideEntreCero) {
    float x = -1, y = -1;
    // With a picture of height 0 the projection still succeeds: x is half the width, 300, and y is
    // 0, half of the height.
    ASSERT_TRUE(modGlobo::ProyectarPuntoGlobo(modGlobo::DireccionGlobo(0, 0), 0, 0, 600, 0, 2.5f, x, y));
    EXPECT_FLOAT_EQ(x, 300);
    EXPECT_FLOAT_EQ(y, 0);
}

TEST(GloboCamara, ElCentroDeLaVistaTambienPasadoElPolo) {
    struct Caso {
        float tilt, spin;
        double lat, lon;
    } casos[] = {
        {0, 0, 0, 0},          {40.4168f, 3.7038f, 40.4168, -3.7038},
        {100, 530, 80, 10},    // over the north pole: the far side's meridian faces the camera
        {-120, -30, -60, -150}, {180, 0, 0, 180},
    };
    for (const Caso& c : casos) {
        double lat = 0, lon = 0;
        // CentroVistaGlobo inverts the camera. Tilt 100 is past the pole, so the latitude is 180 -
        // 100 = 80 and the longitude turns by 180: -530 + 180 = -350, which is 10. Tilt -120 gives
        // -60 and 30 + 180 = 210, which is -150.
        modGlobo::CentroVistaGlobo(c.tilt, c.spin, lat, lon);
        EXPECT_NEAR(lat, c.lat, 1e-4) << c.tilt << " " << c.spin;
        // std::remainder compares the longitudes modulo 360, so -350 and 10 count as equal.
        EXPECT_NEAR(std::remainder(lon - c.lon, 360.0), 0, 1e-4) << c.tilt << " " << c.spin;
    }
}

TEST(GloboLuz, FactorIluminacionAlrededorDelTerminador) {
    modGlobo::EstablecerSolLuna3D(false, 0, 0, 0, 0, 0, 1, 2.5f, 0.27f);  // the Sun over (0, 0)
    struct Caso {
        float d, factor;
    } casos[] = {{-1, 0.22f}, {-0.18f, 0.22f}, {0, 0.61f}, {0.18f, 1}, {1, 1}};
    // With the Sun along +z, d is the cosine of the Sun's angle from the point. The factor is held
    // at 0.22 at and below -0.18 and at 1 at and above 0.18. At the terminator it is 0.61,
    // halfway: (0.22 + 1) / 2.
    for (const Caso& c : casos) {
        // s makes (s, 0, d) a unit vector, a point on the Earth's surface.
        const float s = std::sqrt(std::max(0.0f, 1 - c.d * c.d));
        EXPECT_NEAR(modGlobo::FactorIluminacion(s, 0, c.d), c.factor, 1e-5) << "d = " << c.d;
    }
}

class EscenaDeUnInstante : public ::testing::Test {
protected:
    void SetUp() override { modGlobo::ReiniciarEstadoGlobo(g_); }
    static constexpr double JD = 2460390.0;  // 2024-03-20 12:00 UT
    modGlobo::EstadoGlobo g_;
};

TEST_F(EscenaDeUnInstante, ElSolApuntaAlPuntoSubsolar) {
    modGlobo::PrepararEscenaGlobo(JD, g_, false, 0, 0, false, 0, 0);
    double lat = 0, lon = 0;
    modAstro::PuntoSubsolar(JD, lat, lon);
    const Vector3f esperado = modGlobo::DireccionGlobo(lat * RAD, lon * RAD);
    const Vector3f s = modGlobo::Escena().DirSol;
    // A dot product of 1 means DirSol is the unit direction of the subsolar point in the globe's
    // frame.
    EXPECT_NEAR(s.x * esperado.x + s.y * esperado.y + s.z * esperado.z, 1.0, 1e-6);
    // From the place under the Sun's direction the Sun stands at the zenith.
    const double latS = std::asin(s.y) / RAD, lonS = std::atan2(s.x, s.z) / RAD;
    double alt = 0, az = 0;
    modAstro::AltAzCuerpo(JD, latS, lonS, 0, alt, az);
    EXPECT_NEAR(alt, 90.0, 0.01);
    // The sky's angle is Greenwich sidereal time itself, to 1e-9.
    EXPECT_NEAR(modGlobo::Escena().AnguloCielo, modAstro::TiempoSidereoGreenwich(JD), 1e-9);
    EXPECT_FLOAT_EQ(modGlobo::Escena().DistanciaLuna, 2.5f);
    EXPECT_FLOAT_EQ(modGlobo::Escena().RadioLuna, 0.27f);
}

TEST_F(EscenaDeUnInstante, MarcadoresSoloConLugarYCapa) {
    // Both markers are given places, but their flags are false: neither shows, and the observer's
    // position stays the zero vector.
    modGlobo::PrepararEscenaGlobo(JD, g_, false, 40, -3, false, 10, 10);
    EXPECT_FALSE(modGlobo::Escena().ObservadorVisible);
    EXPECT_FALSE(modGlobo::Escena().ObjetivoVisible);
    EXPECT_EQ(modGlobo::Escena().PosObservador, Vector3f{});

    // With their flags on, the observer at the north pole sits at y = 1 and the target at latitude
    // 0, longitude 90 sits at x = 1.
    modGlobo::PrepararEscenaGlobo(JD, g_, true, 90, 0, true, 0, 90);
    EXPECT_TRUE(modGlobo::Escena().ObservadorVisible);
    EXPECT_TRUE(modGlobo::Escena().ObjetivoVisible);
    EXPECT_NEAR(modGlobo::Escena().PosObservador.y, 1, 1e-6);
    EXPECT_NEAR(modGlobo::Escena().PosObjetivo.x, 1, 1e-6);

    g_.CapaObservador = false;
    g_.CapaLuna = false;
    g_.CapaSol = false;
    // Turning off the observer, Moon and Sun layers hides those three; the target's layer is
    // untouched, so it still shows.
    modGlobo::PrepararEscenaGlobo(JD, g_, true, 90, 0, true, 0, 90);
    EXPECT_FALSE(modGlobo::Escena().ObservadorVisible);
    EXPECT_TRUE(modGlobo::Escena().ObjetivoVisible);
    EXPECT_FALSE(modGlobo::Escena().SolVisible);
    // Hidden, but still where the instant puts them: the shading follows the Sun.
    EXPECT_FALSE(modGlobo::Escena().LunaVisible);
    // DirLuna is still filled in as a unit vector.
    const Vector3f l = modGlobo::Escena().DirLuna;
    EXPECT_NEAR(l.x * l.x + l.y * l.y + l.z * l.z, 1.0, 1e-5);
}

TEST_F(EscenaDeUnInstante, LasCapasSeCopianEnOrden) {
    // Layer 7 is switched on and layer 0 off, so a copy out of order or a default would show at
    // those indices.
    g_.EstablecerCapa(7, true);
    g_.EstablecerCapa(0, false);
    modGlobo::PrepararEscenaGlobo(JD, g_, false, 0, 0, false, 0, 0);
    // Every layer, up to NUM_CAPAS_GLOBO, is compared index by index with the state's Capa(i).
    for (int i = 0; i < modGlobo::NUM_CAPAS_GLOBO; ++i)
        EXPECT_EQ(modGlobo::Escena().CapaGloboEscena[static_cast<size_t>(i)], g_.Capa(i)) << i;
    EXPECT_FALSE(modGlobo::Escena().CapaGloboEscena[0]);
    EXPECT_TRUE(modGlobo::Escena().CapaGloboEscena[7]);
}

}  // namespace
