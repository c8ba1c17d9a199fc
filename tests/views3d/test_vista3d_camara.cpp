// The 3D horizon view without a window: the main window's calls and their keep value, the
// camera's drag and wheel, the camera text, the projection of scene points and the hover text.
#include "engine/modAstro.h"
#include "views3d/modVista3D.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>

using namespace modVista3D;
using modTrayectorias3D::TrayectoriasDia;

namespace {

// The regional settings the run was started with (LC_ALL, else LC_NUMERIC, else LANG), as ctest
// gives them to the ConLocale tests (CMakeLists.txt); C when none.
QLocale RegionalDelEntorno() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const QByteArray valor = qgetenv(variable);
        if (valor.isEmpty()) continue;
        const QByteArray nombre = valor.left(valor.indexOf('.'));
        return nombre == "C" || nombre == "POSIX" ? QLocale::c() : QLocale(QString::fromLatin1(nombre));
    }
    return QLocale::c();
}

// The texts use the system's separators: in an expected text '#' stands for the decimal separator
// and '~' for the minus sign of the regional settings the run was started with.
QString D(const char* texto) {
    const QLocale regional = RegionalDelEntorno();
    return QString::fromUtf8(texto)
        .replace(QLatin1Char('#'), regional.decimalPoint())
        .replace(QLatin1Char('~'), regional.negativeSign());
}

// Texts with decimals, run under each regional setting ./test.sh generates (ctest starts them with
// LC_ALL set). The program must have taken those settings as the system's, or a run under Persian
// settings would pass on the C locale's point.
class ConLocale : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QLocale::system().decimalPoint(), RegionalDelEntorno().decimalPoint())
            << "system " << QLocale::system().name().toStdString() << ", environment "
            << RegionalDelEntorno().name().toStdString();
    }
};

EstadoVista3D ConCamara(float yaw, float pitch) {
    EstadoVista3D e;
    e.Camara.Yaw = yaw;
    e.Camara.Pitch = pitch;
    return e;
}

}  // namespace

// ---------------------------------------------------------------- keep value

struct CasoAngulos {
    const char* nombre;
    double yaw, pitch;
    float yawEsperado, pitchEsperado;  // from a camera at 30, 10
};

void PrintTo(const CasoAngulos& c, std::ostream* os) {
    *os << c.nombre << ": heading " << c.yaw << ", pitch " << c.pitch;
}

class AngulosConservados : public ::testing::TestWithParam<CasoAngulos> {};

TEST_P(AngulosConservados, MostrarYObservadorConservanLoQueNoSeDa) {
    const CasoAngulos c = GetParam();
    EstadoVista3D e = ConCamara(30, 10);
    e.TerrenoListo = true;
    e.TrayectoriasListas = true;
    AplicarObservador(e, 41, 2, c.yaw, c.pitch);
    EXPECT_FLOAT_EQ(e.Camara.Yaw, c.yawEsperado);
    EXPECT_FLOAT_EQ(e.Camara.Pitch, c.pitchEsperado);
    EXPECT_TRUE(e.HayObservador);
    EXPECT_FALSE(e.TerrenoListo);
    EXPECT_TRUE(e.TrayectoriasListas);  // the date call that follows recomputes them

    EstadoVista3D m = ConCamara(30, 10);
    AplicarMostrar(m, 41, 2, c.yaw, c.pitch, 0, 0, 0, 0, 0);
    EXPECT_FLOAT_EQ(m.Camara.Yaw, c.yawEsperado);
    EXPECT_FLOAT_EQ(m.Camara.Pitch, c.pitchEsperado);
}

INSTANTIATE_TEST_SUITE_P(Vista3D, AngulosConservados,
                         ::testing::Values(CasoAngulos{"ambos_se_conservan", -9999, -9999, 30, 10},
                                           CasoAngulos{"menos_9000_conserva", -9000, -9000.0, 30, 10},
                                           CasoAngulos{"por_debajo_de_9000", -12000, -9500, 30, 10},
                                           CasoAngulos{"justo_encima", -8999.5, -8999.5, -8999.5f, -8999.5f},
                                           CasoAngulos{"sin_recorte", 300, 89.5, 300, 89.5f},
                                           CasoAngulos{"solo_rumbo", 120, -9999, 120, 10}),
                         [](const auto& i) { return std::string(i.param.nombre); });

TEST(Vista3D, ActualizarYawTomaSiempreElRumbo) {
    EstadoVista3D e = ConCamara(30, 10);
    AplicarYaw(e, -9999, -9999);  // the heading has no keep value here
    EXPECT_FLOAT_EQ(e.Camara.Yaw, -9999);
    EXPECT_FLOAT_EQ(e.Camara.Pitch, 10);
    AplicarYaw(e, 200, 5);
    EXPECT_FLOAT_EQ(e.Camara.Yaw, 200);
    EXPECT_FLOAT_EQ(e.Camara.Pitch, 5);
}

TEST(Vista3D, MostrarSinAnioConservaElDiaYSusTrayectorias) {
    EstadoVista3D e;
    AplicarFecha(e, 2026, 6, 21, 2, 12);
    e.TrayectoriasListas = true;
    AplicarMostrar(e, 40, -3, -9999, -9999, 0, 1, 1, 0, 5);
    EXPECT_EQ(e.Anio, 2026);
    EXPECT_DOUBLE_EQ(e.Hora, 12);
    EXPECT_TRUE(e.TrayectoriasListas);
    AplicarMostrar(e, 40, -3, -9999, -9999, 2027, 1, 2, 1, 5);
    EXPECT_EQ(e.Anio, 2027);
    EXPECT_DOUBLE_EQ(e.Huso, 1);
    EXPECT_FALSE(e.TrayectoriasListas);
}

// ---------------------------------------------------------------- drag and wheel

TEST(Vista3D, ArrastreGiraElRumboYLimitaLaInclinacion) {
    Camara3D c;
    c.Yaw = 175;
    PasoArrastre(c, -40, 0);  // 10 degrees to the left of the landscape: heading 185 -> -175
    EXPECT_FLOAT_EQ(c.Yaw, -175);
    c.Pitch = 89.5f;  // as the main window may set it
    PasoArrastre(c, 0, 1);
    EXPECT_FLOAT_EQ(c.Pitch, 89);
    PasoArrastre(c, 0, -2000);
    EXPECT_FLOAT_EQ(c.Pitch, -89);
    c.Yaw = 300;  // a heading set from outside is wrapped at the next drag step only
    PasoArrastre(c, 0, 0);
    EXPECT_FLOAT_EQ(c.Yaw, -60);
    PasoArrastre(c, 4, 0);  // dragging to the right turns the view to the left
    EXPECT_FLOAT_EQ(c.Yaw, -61);
}

TEST(Vista3D, RuedaEntreDiezYCientoVeinteGrados) {
    Camara3D c;
    for (int i = 0; i < 10; ++i) PasoRueda(c, 120);
    EXPECT_FLOAT_EQ(c.Fov, 10);
    PasoRueda(c, 120);
    EXPECT_FLOAT_EQ(c.Fov, 10);
    Camara3D d;
    for (int i = 0; i < 12; ++i) PasoRueda(d, -120);
    EXPECT_FLOAT_EQ(d.Fov, 120);
    PasoRueda(d, -120);
    EXPECT_FLOAT_EQ(d.Fov, 120);
    Camara3D e;
    PasoRueda(e, 60);  // half a notch
    EXPECT_FLOAT_EQ(e.Fov, 57.5f);
}

TEST_F(ConLocale, TextoDeCamaraYTitulo) {
    Camara3D c;
    c.Yaw = -45.4f;
    c.Pitch = 3.6f;
    EXPECT_EQ(TextoEstadoCamara(c), D("Mirando az ~45°  inclinacion 4°  FOV 60°"));
    EXPECT_EQ(TituloObservador(40.41678, -3.70379),
              D("Vista 3D del horizonte  -  Observador 40#4168, ~3#7038"));
}

// ---------------------------------------------------------------- projection

namespace {

using Mat4 = std::array<double, 16>;  // column-major, as OpenGL

Mat4 Producto(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int f = 0; f < 4; ++f)
            for (int k = 0; k < 4; ++k) r[c * 4 + f] += a[k * 4 + f] * b[c * 4 + k];
    return r;
}

Mat4 Rotacion(double grados, double x, double y, double z) {
    const double a = grados * modAstro::GRAD_A_RAD, c = std::cos(a), s = std::sin(a);
    return {x * x * (1 - c) + c,     y * x * (1 - c) + z * s, x * z * (1 - c) - y * s, 0,
            x * y * (1 - c) - z * s, y * y * (1 - c) + c,     y * z * (1 - c) + x * s, 0,
            x * z * (1 - c) + y * s, y * z * (1 - c) - x * s, z * z * (1 - c) + c,     0,
            0,                       0,                       0,                       1};
}

Mat4 Traslacion(double x, double y, double z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

Mat4 Frustum(double l, double r, double b, double t, double n, double f) {
    return {2 * n / (r - l), 0, 0, 0, 0, 2 * n / (t - b), 0, 0, (r + l) / (r - l), (t + b) / (t - b), -(f + n) / (f - n),
            -1, 0, 0, -2 * f * n / (f - n), 0};
}

// Where the fixed-function pipeline puts a point with the view's camera: the reference.
bool Referencia(const Camara3D& c, double x, double y, double z, int W, int H, double& sx, double& sy) {
    const double t = std::tan(c.Fov / 2.0 * modAstro::GRAD_A_RAD), a = double(W) / H;
    const Mat4 mv = Producto(Producto(Rotacion(-c.Pitch, 1, 0, 0), Rotacion(c.Yaw, 0, 1, 0)), Traslacion(0, -1.7, 0));
    const Mat4 m = Producto(Frustum(-t * a, t * a, -t, t, 1, 100000), mv);
    const double cx = m[0] * x + m[4] * y + m[8] * z + m[12];
    const double cy = m[1] * x + m[5] * y + m[9] * z + m[13];
    const double cw = m[3] * x + m[7] * y + m[11] * z + m[15];
    if (cw <= 0) return false;
    sx = (cx / cw + 1) / 2 * W;
    sy = (1 - cy / cw) / 2 * H;
    return true;
}

}  // namespace

TEST(Vista3D, ProyeccionComoLaMatrizDeLaVista) {
    struct Caso {
        float yaw, pitch, fov;
        double x, y, z;
    };
    const Caso casos[] = {
        {0, 0, 60, 0, 1.7, -1000},       {0, 0, 60, 300, 500, -2000},     {90, 10, 45, 5000, 800, 1200},
        {-135, -20, 100, -7000, -300, 6500}, {200, 45, 30, -100, 2000, 100},  {33, 0, 120, 20000, 15, -9000},
    };
    for (const Caso& k : casos) {
        Camara3D c;
        c.Yaw = k.yaw;
        c.Pitch = k.pitch;
        c.Fov = k.fov;
        double rx = 0, ry = 0;
        ASSERT_TRUE(Referencia(c, k.x, k.y, k.z, 1280, 800, rx, ry));
        const Proyeccion p = ProyectarPunto(c, k.x, k.y, k.z, 1280, 800);
        ASSERT_TRUE(p.visible) << k.yaw << " " << k.x;
        EXPECT_NEAR(p.sx, rx, 0.05) << k.yaw << " " << k.x;
        EXPECT_NEAR(p.sy, ry, 0.05) << k.yaw << " " << k.x;
    }
}

TEST(Vista3D, ProyeccionDetrasOPegadaNoSeVe) {
    Camara3D c;  // looking north
    EXPECT_FALSE(ProyectarPunto(c, 0, 1.7f, 100, 800, 600).visible);      // behind
    EXPECT_FALSE(ProyectarPunto(c, 0, 1.7f, -0.05f, 800, 600).visible);   // closer than 0.1 m
    EXPECT_TRUE(ProyectarPunto(c, 0, 1.7f, -0.2f, 800, 600).visible);
}

TEST(Vista3D, ProyeccionSinAreaNoMuestraNada) {
    Camara3D c;
    for (auto [w, h] : {std::pair{800, 0}, {0, 600}, {0, 0}, {-5, 600}}) {
        const Proyeccion p = ProyectarPunto(c, 0, 1.7f, -1000, w, h);
        EXPECT_FALSE(p.visible) << w << "x" << h;
    }
    TrayectoriasDia t;
    t.NumEventos = 1;
    t.Eventos[0] = {QStringLiteral("Orto del Sol"), 7, 0, 0};
    EXPECT_EQ(TextoHover(c, &t, 12, 0, 0, 800, 0), TextoEstadoCamara(c));
}

// ---------------------------------------------------------------- hover

namespace {

// Paths whose Sun and Moon stand far off to the south, below the ground, out of the way.
TrayectoriasDia TrayectoriasLejos() {
    TrayectoriasDia t;
    t.SolAlt.fill(-60);
    t.SolAz.fill(180);
    t.LunaAlt.fill(-60);
    t.LunaAz.fill(180);
    return t;
}

// The pixel a direction lands on with the camera.
Proyeccion PixelDe(const Camara3D& c, double az, double alt) {
    const auto p = modTrayectorias3D::AzAltAXYZ(az, alt);
    return ProyectarPunto(c, p.x, p.y, p.z, 800, 600);
}

}  // namespace

TEST_F(ConLocale, HoverEligeElMarcadorMasCercanoDentroDeVeinticincoPixeles) {
    Camara3D c;
    TrayectoriasDia t = TrayectoriasLejos();
    t.NumEventos = 2;
    t.Eventos[0] = {QStringLiteral("Orto del Sol"), 7.25, 359.97, -0.833};
    t.Eventos[1] = {QStringLiteral("Transito del Sol"), 12.5, 5, 20};
    const Proyeccion orto = PixelDe(c, 359.97, -0.833);
    ASSERT_TRUE(orto.visible);
    EXPECT_EQ(TextoHover(c, &t, 12, orto.sx + 24.9f, orto.sy, 800, 600),
              D("Orto del Sol - 07:15  az=0#0°  alt=~0#8°"));
    EXPECT_EQ(TextoHover(c, &t, 12, orto.sx, orto.sy + 25.0f, 800, 600), TextoEstadoCamara(c));
    EXPECT_EQ(TextoHover(c, nullptr, 12, orto.sx, orto.sy, 800, 600), TextoEstadoCamara(c));
}

TEST_F(ConLocale, HoverConEmpateSeQuedaElEventoYElSolBajoElHorizonteCuenta) {
    Camara3D c;
    TrayectoriasDia t = TrayectoriasLejos();
    // The Sun now (12:00 -> sample 72) exactly where the set marker is, below the horizon.
    t.SolAlt[72] = t.SolAlt[73] = -3;
    t.SolAz[72] = t.SolAz[73] = 350;
    t.NumEventos = 1;
    t.Eventos[0] = {QStringLiteral("Ocaso del Sol"), 18, 350, -3};
    const Proyeccion p = PixelDe(c, 350, -3);
    ASSERT_TRUE(p.visible);
    EXPECT_TRUE(TextoHover(c, &t, 12, p.sx, p.sy, 800, 600).startsWith(QStringLiteral("Ocaso del Sol")));
    t.NumEventos = 0;
    EXPECT_EQ(TextoHover(c, &t, 12, p.sx, p.sy, 800, 600), D("Sol ahora - az=350#0°  alt=~3#0°"));
}

// ---------------------------------------------------------------- layout

TEST(Vista3D, DisposicionNuncaNegativa) {
    for (auto [w, h] : {std::pair{960, 640}, {100, 30}, {0, 0}, {20, 900}}) {
        const Disposicion3D d = Disponer(w, h, 18);
        for (const QRect& r : {d.picVista, d.chkCenital, d.lblEstado}) {
            EXPECT_GE(r.width(), 0) << w << "x" << h;
            EXPECT_GE(r.height(), 0) << w << "x" << h;
        }
    }
    const Disposicion3D d = Disponer(960, 640, 18);
    EXPECT_EQ(d.picVista, QRect(8, 8, 944, 600));
}
