// The Moon's shadow on the globe: its geometry from the Sun's and the Moon's places, checked on
// collinear set-ups and on real eclipses, and the caps drawn over the Earth.
#include "engine/modAstro.h"
#include "views3d/modSombraEclipse.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace modGlobo;

namespace {

using modAstro::RADIO_LUNA_KM;
using modAstro::RADIO_SOL_KM;
using modAstro::UA_KM;
constexpr double RADIO_TIERRA_KM = modAstro::RADIO_TIERRA_ECUATORIAL_KM;
constexpr double GRADOS = modAstro::RAD_A_GRAD;

double AngSol(double distLunaKm) { return std::atan(RADIO_SOL_KM / (UA_KM - distLunaKm)); }

// Sun at 1 AU and the Moon towards right ascension 0, both on the equator; the Moon pushed off
// the Sun-Earth line by `fuera` km to the north.
SombraEclipse Alineados(double distLunaKm, double fuera) {
    return CalcularSombraEclipse(0, 0, 1, 0, std::atan2(fuera, distLunaKm), std::hypot(distLunaKm, fuera), 0);
}

TEST(SombraEclipse, AnularTotalSoloPenumbraEInactiva) {
    const SombraEclipse anular = Alineados(384400, 0);
    ASSERT_TRUE(anular.EclipseActivo);
    EXPECT_TRUE(anular.UmbraVisible);
    EXPECT_FALSE(anular.EclipseTotal);
    // The centre faces the Moon: latitude 0, longitude 0 at sidereal angle 0.
    EXPECT_NEAR(anular.EjeSombra.z, 1, 1e-6);
    // Worked by hand (Sun 696000 km across 1 AU = 149597870.7 km, Moon 1737.4 km, Earth 6378.14 km):
    // with the Moon 384400 km away the Sun subtends atan(696000 / 149213470.7) = 0.267252° and the
    // Moon atan(1737.4 / 384400) = 0.258962°; the point below the Moon is 378021.86 km from it, so
    // the penumbra's radius is 378021.86 tan 0.526214° = 3471.9 km and the umbra's (an annular
    // eclipse: the Sun is the larger) 378021.86 tan 0.008290° = 54.7 km.
    EXPECT_NEAR(anular.RadioPenumbra * RADIO_TIERRA_KM, 3471.9, 5);
    EXPECT_NEAR(anular.RadioUmbra * RADIO_TIERRA_KM, 54.7, 1);

    // At 356500 km the Moon subtends 0.279228° against the Sun's 0.267202°: a total eclipse, its
    // umbra 350121.86 tan 0.012026° = 73.5 km in radius around the point below the Moon.
    const SombraEclipse total = Alineados(356500, 0);
    ASSERT_TRUE(total.EclipseActivo);
    EXPECT_TRUE(total.EclipseTotal);
    EXPECT_NEAR(total.RadioUmbra * RADIO_TIERRA_KM, 73.5, 1);

    const SombraEclipse rozando = Alineados(384400, 7000);
    ASSERT_TRUE(rozando.EclipseActivo);
    EXPECT_FALSE(rozando.UmbraVisible);
    EXPECT_EQ(rozando.RadioUmbra, 0.0f);
    EXPECT_GT(rozando.RadioPenumbra, 0.4f);
    // Centred on the surface point nearest the axis, which passes north of the Earth: the pole.
    EXPECT_GT(rozando.EjeSombra.y, 0.99f);

    EXPECT_FALSE(Alineados(384400, 14000).EclipseActivo);
    // The Moon beyond the Earth (a full moon): the axis runs away from it.
    EXPECT_FALSE(CalcularSombraEclipse(0, 0, 1, modAstro::PI, 0, 384400, 0).EclipseActivo);
}

TEST(SombraEclipse, UmbraLimitadaEntreDoceKmYSuPenumbra) {
    // Moon's and Sun's apparent sizes equal from the surface: the umbra is raised to 12 km.
    double dTangente = 372000;
    for (int i = 0; i < 3; ++i) dTangente = RADIO_LUNA_KM / std::tan(AngSol(dTangente));
    const SombraEclipse s = Alineados(dTangente, 0);
    ASSERT_TRUE(s.UmbraVisible);
    EXPECT_NEAR(s.RadioUmbra * RADIO_TIERRA_KM, 12, 0.01);
}

struct Eclipse {
    int anio, mes, dia, hora, minuto;
    double lat, lon;  // degrees, the greatest eclipse's centre; lon east
    bool activo, total;
};

TEST(SombraEclipse, EclipsesReales) {
    const Eclipse casos[] = {
        {2024, 4, 8, 18, 16, 25.3, -104.1, true, true},
        {2017, 8, 21, 18, 24, 37.0, -87.7, true, true},
        {2023, 10, 14, 17, 59, 11.4, -83.1, true, false},
        {2024, 1, 11, 12, 0, 0, 0, false, false},
    };
    for (const Eclipse& e : casos) {
        const double jd = modAstro::DiaJuliano(e.anio, e.mes, e.dia, (e.hora + e.minuto / 60.0) / 24);
        double ra = 0, dec = 0, dist = 0, theta = 0;
        modAstro::PosicionSol(jd, ra, dec, dist, theta);
        ActualizarSombraEclipseGlobo(jd, theta);
        const SombraEclipse& s = Sombra();
        ASSERT_EQ(s.EclipseActivo, e.activo) << e.anio << "-" << e.mes;
        if (!e.activo) continue;
        EXPECT_TRUE(s.UmbraVisible);
        EXPECT_EQ(s.EclipseTotal, e.total) << e.anio;
        const double lat = std::asin(s.EjeSombra.y) * GRADOS, lon = std::atan2(s.EjeSombra.x, s.EjeSombra.z) * GRADOS;
        EXPECT_NEAR(lat, e.lat, 1.0) << e.anio;
        EXPECT_NEAR(lon, e.lon, 1.0) << e.anio;
    }
}

TEST(CasquetesEclipse, CadaVerticeSobreSuEsferaYElAnguloMenorQueUnCuarto) {
    const Vector3f ejes[] = {{0, 0, 1}, {0, 1, 0}, {0.6f, 0.0f, -0.8f}, {0.48f, -0.6f, 0.64f}};
    for (const Vector3f& eje : ejes)
        for (const float ang : {0.01f, 0.544f, 1.2f, 3.3f}) {
            const auto v = AnillosCasquete(eje, ang, 0.45f, 1.004f, true, 24, 96);
            ASSERT_EQ(v.size(), 25u * 97u);
            for (std::size_t i = 0; i < v.size(); ++i) {
                const VerticeCasquete& p = v[i];
                ASSERT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1.004, 1e-5) << ang;
                const float c = (p.x * eje.x + p.y * eje.y + p.z * eje.z) / 1.004f;
                ASSERT_GT(c, 0.0f) << "beyond a quarter turn at " << ang;
                ASSERT_NEAR(std::acos(std::min(c, 1.0f)), std::min(ang, ANGULO_MAXIMO_CASQUETE) * (i / 97) / 24.0f,
                            2e-3);
            }
            EXPECT_FLOAT_EQ(v.front().a, 0.45f);  // opaque at the centre
            EXPECT_FLOAT_EQ(v.back().a, 0.0f);    // clear at the rim
        }
    const auto solido = AnillosCasquete({0, 0, 1}, 0.1f, 0.42f, 1.008f, false, 12, 72);
    for (const VerticeCasquete& p : solido) EXPECT_FLOAT_EQ(p.a, 0.42f);
    EXPECT_TRUE(AnillosCasquete({0, 0, 1}, 0, 0.4f, 1.004f, true, 24, 96).empty());
    EXPECT_TRUE(AnillosCasquete({0, 0, 1}, 0.3f, 0, 1.004f, true, 24, 96).empty());
}

// The drawing's own ring counts: few for a small umbra, and for any cap up to a quarter turn the
// middle of every quad (where a flat facet sinks furthest) still lies above the Earth.
TEST(CasquetesEclipse, LosAnillosQueSeDibujanNoCortanLaTierra) {
    EXPECT_EQ(MallaParaCasquete(0.02f, false).anillos, 1);
    EXPECT_EQ(MallaParaCasquete(0.2f, true).anillos, 4);
    EXPECT_EQ(MallaParaCasquete(3.3f, true).anillos, 24);  // kept below a quarter turn, at the full count
    EXPECT_EQ(MallaParaCasquete(0, true).anillos, 1);
    for (const bool difuso : {true, false})
        for (const float ang : {0.01f, 0.05f, 0.051f, 0.2f, 0.526f, 1.0f, 1.5707f}) {
            const auto [anillos, segmentos] = MallaParaCasquete(ang, difuso);
            ASSERT_GE(anillos, 1);
            ASSERT_LE(anillos, difuso ? 24 : 12);
            const float radio = difuso ? 1.004f : 1.007f;
            const auto v = AnillosCasquete({0.48f, -0.6f, 0.64f}, ang, 0.4f, radio, difuso, anillos, segmentos);
            ASSERT_EQ(v.size(), static_cast<std::size_t>((anillos + 1) * (segmentos + 1)));
            const auto en = [&](int anillo, int k) {
                return v[static_cast<std::size_t>(anillo * (segmentos + 1) + k)];
            };
            for (int i = 0; i < anillos; ++i)
                for (int k = 0; k < segmentos; ++k) {
                    const VerticeCasquete a = en(i, k), b = en(i, k + 1), c = en(i + 1, k), d = en(i + 1, k + 1);
                    const float x = (a.x + b.x + c.x + d.x) / 4, y = (a.y + b.y + c.y + d.y) / 4,
                                z = (a.z + b.z + c.z + d.z) / 4;
                    ASSERT_GT(std::sqrt(x * x + y * y + z * z), 1.002f) << ang << " ring " << i << " segment " << k;
                }
        }
}

}  // namespace
