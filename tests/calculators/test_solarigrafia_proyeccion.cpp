// The solargraphy geometry: camera frame, flat and cylindrical film, day colours, field of view,
// and whole preview runs with the engine's Sun.
#include "apoyo_solarigrafia.h"

#include "engine/modAstro.h"

#include <algorithm>
#include <cmath>

using namespace modSolarigrafia;

namespace {

constexpr float ANCHO_PX = 560, ALTO_PX = 280;  // the window's preview surface

void EsperarVector(const Vector3D& v, const Vector3D& esperado, const char* que) {
    EXPECT_NEAR(v.x, esperado.x, 1e-9) << que;
    EXPECT_NEAR(v.y, esperado.y, 1e-9) << que;
    EXPECT_NEAR(v.z, esperado.z, 1e-9) << que;
}

// The projection of a Sun at (az, alt) through a camera given by azimuth, elevation and roll.
PuntoPelicula Proyectar(double az, double alt, int proyeccion, double azCam = 180, double elevCam = 0,
                        double roll = 0, double dist = 40, double ancho = 120, double alto = 60) {
    const Vector3D adelante = VectorDesdeAzAlt(azCam, elevCam);
    const BaseCamaraResultado b = BaseCamara(adelante, roll);
    return ProyectarDireccion(VectorDesdeAzAlt(az, alt), b.derecha, b.arriba, adelante, proyeccion, dist, ancho, alto);
}

// A camera looking straight up at latitude 80 in June (Sun up all day), flat film of ancho × alto mm.
EntradasPreview SolDeMedianoche(const char* ini, const char* fin, const char* ancho, const char* alto) {
    EntradasPreview e = EntradasPorDefecto(ini, fin);
    e.lat = "80";
    e.lon = "0";
    e.tz = "0";
    e.elev = "90";
    e.ancho = ancho;
    e.alto = alto;
    e.proyeccion = PROY_PLANA;
    return e;
}

ParametrosPreview Parametros(EntradasPreview e) {
    const Lectura l = LeerEntradas(e);
    EXPECT_TRUE(l.parametros);
    return l.parametros.value_or(ParametrosPreview{});
}

}  // namespace

// ---------------------------------------------------------------- vectors and camera

TEST(VectoresSolarigrafia, Helpers) {
    const Vector3D a{1, 2, 3}, b{-2, 0.5, 4};
    EXPECT_DOUBLE_EQ(ProductoEscalar(a, b), -2 + 1 + 12);
    EsperarVector(ProductoVectorial(a, b), {2 * 4 - 3 * 0.5, 3 * -2 - 1 * 4, 1 * 0.5 - 2 * -2}, "cross");
    EXPECT_DOUBLE_EQ(NormaVector({3, 4, 12}), 13);
    EsperarVector(NormalizarVector({0, 0, -7}), {0, 0, -1}, "normalise");
    EXPECT_EQ(NormalizarVector({}), (Vector3D{}));
    EsperarVector(SumarVectores(EscalarVector(a, 2), b), {0, 4.5, 10}, "scale and add");
    EsperarVector(VectorDesdeAzAlt(90, 0), {1, 0, 0}, "east");
    EsperarVector(VectorDesdeAzAlt(0, 90), {0, 0, 1}, "zenith");
    EsperarVector(VectorDesdeAzAlt(225, 45), {-0.5, -0.5, std::sqrt(0.5)}, "south-west, halfway up");
}

TEST(CamaraSolarigrafia, FramesOfKnownCameras) {
    const struct {
        double az, elev, roll;
        Vector3D derecha, arriba;
    } casos[] = {
        {0, 0, 0, {1, 0, 0}, {0, 0, 1}},     // facing north: right is east
        {180, 0, 0, {-1, 0, 0}, {0, 0, 1}},  // facing south: right is west
        {90, 0, 90, {0, 0, 1}, {0, 1, 0}},   // facing east rolled 90: right up, up north
        {0, 90, 0, {1, 0, 0}, {0, -1, 0}},   // looking at the zenith from north: up points south
    };
    for (const auto& c : casos) {
        const BaseCamaraResultado b = BaseCamara(VectorDesdeAzAlt(c.az, c.elev), c.roll);
        EsperarVector(b.derecha, c.derecha, "right");
        EsperarVector(b.arriba, c.arriba, "up");
    }
}

TEST(CamaraSolarigrafia, FrameIsOrthonormalWhateverTheAngles) {
    for (double az : {0.0, 37.0, 180.0, 301.5})
        for (double elev : {-90.0, -30.0, 0.0, 15.0, 89.9, 90.0})
            for (double roll : {0.0, 45.0, -120.0}) {
                const Vector3D f = VectorDesdeAzAlt(az, elev);
                const BaseCamaraResultado b = BaseCamara(f, roll);
                EXPECT_NEAR(NormaVector(b.derecha), 1, 1e-12);
                EXPECT_NEAR(NormaVector(b.arriba), 1, 1e-12);
                EXPECT_NEAR(ProductoEscalar(b.derecha, f), 0, 1e-12);
                EXPECT_NEAR(ProductoEscalar(b.arriba, f), 0, 1e-12);
                EXPECT_NEAR(ProductoEscalar(b.derecha, b.arriba), 0, 1e-12);
                // right × up = backwards: a right-handed camera looking along forward
                EsperarVector(ProductoVectorial(b.derecha, b.arriba), EscalarVector(f, -1), "handedness");
            }
}

TEST(CamaraSolarigrafia, AxisExactlyVerticalTakesNorthAsReference) {
    const BaseCamaraResultado b = BaseCamara({0, 0, 1}, 0);
    EsperarVector(b.derecha, {-1, 0, 0}, "right");
    EsperarVector(b.arriba, {0, 1, 0}, "up");
}

// ---------------------------------------------------------------- projection

TEST(ProyeccionSolarigrafia, SunsSeenFromASouthFacingCamera) {
    // Camera south, level, 40 mm from a 120 × 60 mm sheet. A Sun 30° to the right at altitude 10:
    // flat X = 40 tan 30°, Y = 40 tan 10° / cos 30°; cylindrical X = 40 · π/6, Y = 40 tan 10°.
    const struct {
        double az, alt;
        int proy;
        bool visible;
        double u, v;
    } casos[] = {
        {210, 10, PROY_PLANA, true, 0.6925, 0.3643},
        {210, 10, PROY_CILINDRICA, true, 0.6745, 0.3824},
        {150, 10, PROY_PLANA, true, 0.3075, 0.3643},
        {150, 10, PROY_CILINDRICA, true, 0.3255, 0.3824},
        {180, 0, PROY_PLANA, true, 0.5, 0.5},  // on the axis: the centre
        {180, 0, PROY_CILINDRICA, true, 0.5, 0.5},
        {236, 0.001, PROY_PLANA, true, 0.5 + 40 * std::tan(56 * modAstro::GRAD_A_RAD) / 120, 0.5},
        {240, 0.001, PROY_PLANA, false, 0, 0},  // 40 tan 60° ≈ 69.3 mm > 60 mm
        {240, 0.001, PROY_CILINDRICA, true, 0.5 + 40 * (modAstro::PI / 3) / 120, 0.5},
        {266, 0.001, PROY_CILINDRICA, false, 0, 0},  // 86° > 1.5 rad off the axis
        {270, 10, PROY_CILINDRICA, false, 0, 0},     // 90° off the axis
        {0, 10, PROY_PLANA, false, 0, 0},            // behind
        {0, 10, PROY_CILINDRICA, false, 0, 0},
        {180, 40, PROY_PLANA, false, 0, 0},          // above the top edge
    };
    for (const auto& c : casos) {
        const PuntoPelicula p = Proyectar(c.az, c.alt, c.proy);
        EXPECT_EQ(p.visible, c.visible) << c.az << "/" << c.alt << " proj " << c.proy;
        if (!c.visible || !p.visible) continue;
        EXPECT_NEAR(p.u, c.u, 1e-4) << c.az << "/" << c.alt << " proj " << c.proy;
        EXPECT_NEAR(p.v, c.v, 1e-4) << c.az << "/" << c.alt << " proj " << c.proy;
    }
}

TEST(ProyeccionSolarigrafia, EdgesOfTheFilmAreIncluded) {
    const Vector3D derecha{1, 0, 0}, arriba{0, 0, 1}, adelante{0, 1, 0};
    // x/z = 1.5 puts the flat image exactly on the right edge (40 · 1.5 = 60 = 120 / 2).
    PuntoPelicula p = ProyectarDireccion({1.5, 1, 0}, derecha, arriba, adelante, PROY_PLANA, 40, 120, 60);
    EXPECT_TRUE(p.visible);
    EXPECT_DOUBLE_EQ(p.u, 1);
    p = ProyectarDireccion({1.5000001, 1, 0}, derecha, arriba, adelante, PROY_PLANA, 40, 120, 60);
    EXPECT_FALSE(p.visible);
    // y/z = 0.75 on the bottom edge.
    p = ProyectarDireccion({0, 1, -0.75}, derecha, arriba, adelante, PROY_PLANA, 40, 120, 60);
    EXPECT_TRUE(p.visible);
    EXPECT_DOUBLE_EQ(p.v, 1);
    // A direction with no length, or with NaN, is never on the film.
    EXPECT_FALSE(ProyectarDireccion({}, derecha, arriba, adelante, PROY_CILINDRICA, 40, 120, 60).visible);
    EXPECT_FALSE(ProyectarDireccion({NAN, NAN, NAN}, derecha, arriba, adelante, PROY_PLANA, 40, 120, 60).visible);
}

TEST(ProyeccionSolarigrafia, RollNinetyTurnsPathsUpright) {
    // Rolled 90°, a Sun to the camera's left lands above the centre, on the vertical centre line.
    const PuntoPelicula p = Proyectar(150, 0.001, PROY_PLANA, 180, 0, 90);
    ASSERT_TRUE(p.visible);
    EXPECT_NEAR(p.u, 0.5, 1e-4);
    EXPECT_NEAR(p.v, 0.5 - 40 * std::tan(30 * modAstro::GRAD_A_RAD) / 60, 1e-4);
}

// ---------------------------------------------------------------- colours and field of view

TEST(ColorDiaSolarigrafia, FirstMiddleLastAndHalves) {
    const struct {
        int i, n;
        ColorVB color;
    } casos[] = {
        {0, 1, ColorRGB(180, 90, 85)},  {0, 5, ColorRGB(180, 90, 85)},   {2, 5, ColorRGB(235, 145, 60)},
        {4, 5, ColorRGB(180, 200, 35)}, {1, 5, ColorRGB(219, 118, 73)},  // 27.5 → 28, 37.5 → 38
        {3, 5, ColorRGB(219, 172, 47)},                                   // 82.5 → 82, 12.5 → 12
        {731, 732, ColorRGB(180, 200, 35)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ColorDia(c.i, c.n), c.color) << c.i << " of " << c.n << ": " << RojoDe(ColorDia(c.i, c.n)) << ","
                                               << VerdeDe(ColorDia(c.i, c.n)) << "," << AzulDe(ColorDia(c.i, c.n));
}

TEST(CampoVisionSolarigrafia, DefaultMaterial) {
    const QString grado = QString(QChar(0x00B0));
    EXPECT_EQ(TextosCampoVision(PROY_PLANA, 40, 120, 60), std::make_pair("112,6" + grado, "73,7" + grado));
    EXPECT_EQ(TextosCampoVision(PROY_CILINDRICA, 40, 120, 60), std::make_pair("171,9" + grado, "73,7" + grado));
    EXPECT_EQ(TextosCampoVision(PROY_PLANA, 50, 100, 100), std::make_pair("90,0" + grado, "90,0" + grado));
}

// ---------------------------------------------------------------- runs with the engine's Sun

TEST(PreviewSolarigrafia, WinterDayInMadridIsOneWholeArc) {
    const ParametrosPreview p = Parametros(EntradasPorDefecto("2026-12-21", "2026-12-21"));
    const ResultadoPreview r = CalcularPreview(p, ANCHO_PX, ALTO_PX);

    // Straightforward count: samples k · 10 min over the local day with the Sun up. The low
    // winter Sun never leaves the cylindrical film, so every pair of them is one segment.
    const double jd0 = modAstro::DiaJuliano(2026, 12, 21, 0) - 1.0 / 24;
    int arriba = 0;
    for (int k = 0; k <= 144; ++k) {
        double alt, az;
        modAstro::AltAzCuerpo(jd0 + k * 10.0 / 1440, 40.4168, -3.7038, 0, alt, az);
        if (alt > 0) ++arriba;
    }
    ASSERT_GT(arriba, 50);
    EXPECT_EQ(r.nDias, 1);
    EXPECT_EQ(r.diasVistos, 1);
    EXPECT_EQ(static_cast<int>(r.segmentos.size()), arriba - 1);
    for (const Segmento& s : r.segmentos) {
        EXPECT_EQ(s.color, ColorRGB(180, 90, 85));
        for (const float x : {s.x1, s.x2}) EXPECT_TRUE(x >= 18 && x <= ANCHO_PX - 18) << x;
        for (const float y : {s.y1, s.y2}) EXPECT_TRUE(y >= 18 && y <= ALTO_PX - 18) << y;
    }
    // The arc runs from left (east, behind a south-facing camera's left hand) to right.
    EXPECT_LT(r.segmentos.front().x1, r.segmentos.back().x2);

    // The flat film is narrower: fewer segments, still one day.
    EntradasPreview e = EntradasPorDefecto("2026-12-21", "2026-12-21");
    e.proyeccion = PROY_PLANA;
    const ResultadoPreview plana = CalcularPreview(Parametros(e), ANCHO_PX, ALTO_PX);
    EXPECT_EQ(plana.diasVistos, 1);
    EXPECT_GT(plana.segmentos.size(), 0u);
    EXPECT_LT(plana.segmentos.size(), r.segmentos.size());
}

TEST(PreviewSolarigrafia, SummerSolsticeMissesTheFlatFilm) {
    EntradasPreview e = EntradasPorDefecto("2026-06-21", "2026-06-21");
    e.proyeccion = PROY_PLANA;
    const ResultadoPreview plana = CalcularPreview(Parametros(e), ANCHO_PX, ALTO_PX);
    EXPECT_EQ(plana.diasVistos, 0);
    EXPECT_TRUE(plana.segmentos.empty());
    e.proyeccion = PROY_CILINDRICA;
    const ResultadoPreview cil = CalcularPreview(Parametros(e), ANCHO_PX, ALTO_PX);
    EXPECT_EQ(cil.diasVistos, 1);
    EXPECT_FALSE(cil.segmentos.empty());
}

TEST(PreviewSolarigrafia, PolarNightDrawsNothing) {
    EntradasPreview e = EntradasPorDefecto("2026-12-01", "2026-12-31");
    e.lat = "78";
    e.lon = "15";
    const ResultadoPreview r = CalcularPreview(Parametros(e), ANCHO_PX, ALTO_PX);
    EXPECT_EQ(r.nDias, 31);
    EXPECT_EQ(r.diasVistos, 0);
    EXPECT_TRUE(r.segmentos.empty());
}

TEST(PreviewSolarigrafia, EachDayIsSampledFromMidnightToMidnight) {
    // Midnight Sun seen by a camera looking up through a huge sheet: every sample is on the film.
    // Each day is sampled at t = 0, s, 2s... up to one day and half a step (the next midnight
    // included; with 7 minutes the last sample is 1442 min), never joined across days, and the
    // colour runs from the first day to the last.
    EntradasPreview e = SolDeMedianoche("2026-06-20", "2026-06-22", "1000000", "1000000");
    for (const auto& [paso, porDia] : {std::pair{"10", 144}, std::pair{"1", 1440}, std::pair{"7", 206}}) {
        e.paso = paso;
        const ResultadoPreview r = CalcularPreview(Parametros(e), ANCHO_PX, ALTO_PX);
        EXPECT_EQ(r.diasVistos, 3) << paso;
        ASSERT_EQ(static_cast<int>(r.segmentos.size()), 3 * porDia) << paso;
        EXPECT_EQ(r.segmentos.front().color, ColorDia(0, 3));
        EXPECT_EQ(r.segmentos[porDia].color, ColorDia(1, 3));
        EXPECT_EQ(r.segmentos.back().color, ColorDia(2, 3));
    }
}

TEST(PreviewSolarigrafia, LongJumpsAreNotJoined) {
    // Looking up at latitude 80 in June, a 400 mm sheet: the midnight Sun (altitude ~13°) lies
    // about 168 mm north of the centre, the noon Sun (~33°) about 61 mm south: 57 % of the height
    // apart. Sampled every 12 h the day is seen with no segment; every hour, it is a closed ring.
    EntradasPreview e = SolDeMedianoche("2026-06-21", "2026-06-21", "400", "400");
    e.paso = "720";
    ResultadoPreview r = CalcularPreview(Parametros(e), ANCHO_PX, ALTO_PX);
    EXPECT_EQ(r.diasVistos, 1);
    EXPECT_TRUE(r.segmentos.empty());
    e.paso = "60";
    r = CalcularPreview(Parametros(e), ANCHO_PX, ALTO_PX);
    EXPECT_EQ(r.segmentos.size(), 24u);
}

TEST(PreviewSolarigrafia, StepOfADaySeesOnlyMidnights) {
    EntradasPreview e = EntradasPorDefecto("2026-06-01", "2026-06-30");
    e.paso = "1440";
    const ResultadoPreview r = CalcularPreview(Parametros(e), ANCHO_PX, ALTO_PX);
    EXPECT_EQ(r.diasVistos, 0);
    EXPECT_TRUE(r.segmentos.empty());
}

TEST(PreviewSolarigrafia, RolledCameraRunsThePathUpAndDown) {
    EntradasPreview e = EntradasPorDefecto("2026-12-21", "2026-12-21");
    e.roll = "90";
    const ResultadoPreview r = CalcularPreview(Parametros(e), ANCHO_PX, ALTO_PX);
    ASSERT_FALSE(r.segmentos.empty());
    float xMin = 1e9f, xMax = -1e9f, yMin = 1e9f, yMax = -1e9f;
    for (const Segmento& s : r.segmentos) {
        xMin = std::min({xMin, s.x1, s.x2});
        xMax = std::max({xMax, s.x1, s.x2});
        yMin = std::min({yMin, s.y1, s.y2});
        yMax = std::max({yMax, s.y1, s.y2});
    }
    EXPECT_GT((yMax - yMin) / (ALTO_PX - 36), 3 * (xMax - xMin) / (ANCHO_PX - 36));
}

TEST(PreviewSolarigrafia, UndefinedAltitudesBreakTheArc) {
    // The checks refuse non-finite boxes; should a NaN reach the run anyway, no sample is taken
    // as above the horizon and the run still ends.
    ParametrosPreview p = Parametros(EntradasPorDefecto("2026-12-21", "2026-12-22"));
    p.lat = std::nan("");
    ResultadoPreview r = CalcularPreview(p, ANCHO_PX, ALTO_PX);
    EXPECT_EQ(r.nDias, 2);
    EXPECT_EQ(r.diasVistos, 0);
    EXPECT_TRUE(r.segmentos.empty());
    p = Parametros(EntradasPorDefecto("2026-12-21", "2026-12-22"));
    p.elevCam = std::nan("");
    r = CalcularPreview(p, ANCHO_PX, ALTO_PX);
    EXPECT_EQ(r.diasVistos, 0);
    EXPECT_TRUE(r.segmentos.empty());
}

class ResumenSolarigrafia : public ConIdiomas {};

TEST_F(ResumenSolarigrafia, SummaryThenFieldOfView) {
    ParametrosPreview p = Parametros(EntradasPorDefecto());
    ResultadoPreview r;
    r.nDias = 3;
    r.diasVistos = 2;
    r.segmentos.resize(57);
    EXPECT_EQ(TextoResumen(p, r),
              QStringLiteral("3 días, 2 con el Sol sobre el material, 57 segmentos.    Campo de visión: 171,9° × 73,7°"));
    p.proyeccion = PROY_PLANA;
    r = {};
    r.nDias = 31;
    EXPECT_EQ(TextoResumen(p, r),
              QStringLiteral("31 días, 0 con el Sol sobre el material, 0 segmentos.    Campo de visión: 112,6° × 73,7°"));
}
