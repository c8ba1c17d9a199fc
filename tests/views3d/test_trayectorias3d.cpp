// Sun and Moon paths of the 3D view: samples, events against the engine's day record, the
// event texts and the points of the sky sphere.
#include "views3d/modTrayectorias3D.h"

#include "engine/modAstro.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>

using namespace modTrayectorias3D;

namespace {

QString D(const char* texto) {
    return QString::fromUtf8(texto).replace(QLatin1Char('#'), QLocale::system().decimalPoint());
}

// A UT day fraction of the engine's record as local hours.
double HoraLocal(double fraccionUT, double tz) {
    double h = fraccionUT * 24 + tz;
    if (h < 0) h += 24;
    if (h >= 24) h -= 24;
    return h;
}

const EventoVista3D* Buscar(const TrayectoriasDia& t, const QString& nombre) {
    for (int i = 0; i < t.NumEventos; ++i)
        if (t.Eventos[i].Nombre == nombre) return &t.Eventos[i];
    return nullptr;
}

}  // namespace

TEST(Trayectorias3D, EventosComoElRegistroDelDiaDelMotor) {
    struct Caso {
        int anio, mes, dia;
        double tz, lat, lon;
    };
    const Caso casos[] = {{2026, 6, 21, 2, 40.4168, -3.7038}, {2026, 12, 21, 1, 48.85, 2.35},
                          {2025, 3, 14, -5, 40.71, -74.0},    {2026, 9, 7, 10, -33.87, 151.2}};
    for (const Caso& c : casos) {
        const TrayectoriasDia t = CalcularTrayectorias(c.anio, c.mes, c.dia, c.tz, c.lat, c.lon);
        const modAstro::DatosDia d = modAstro::CalcularDia(c.anio, c.mes, c.dia, 12, c.tz, c.lat, c.lon, false);
        const struct {
            const char* nombre;
            double fraccion, az;
        } esperados[] = {{"Orto del Sol", d.SolOrto, d.SolOrtoAz},   {"Ocaso del Sol", d.SolOcaso, d.SolOcasoAz},
                         {"Orto del Luna", d.LunaOrto, d.LunaOrtoAz}, {"Ocaso del Luna", d.LunaOcaso, d.LunaOcasoAz},
                         {"Transito del Sol", d.SolTransito, d.SolTransitoAz}};
        for (const auto& e : esperados) {
            const EventoVista3D* v = Buscar(t, QString::fromLatin1(e.nombre));
            if (e.fraccion < 0) {
                EXPECT_EQ(v, nullptr) << e.nombre << " " << c.mes;
                continue;
            }
            ASSERT_NE(v, nullptr) << e.nombre << " " << c.mes;
            // Interpolated between 10-minute samples: within those 10 minutes; a transit is
            // the highest sample, within 5 minutes.
            double dh = std::fabs(v->Hora - HoraLocal(e.fraccion, c.tz));
            dh = std::min(dh, 24 - dh);
            EXPECT_LT(dh * 60, 10.0) << e.nombre << " " << c.mes;
            if (v->Nombre.startsWith(QStringLiteral("Transito"))) continue;  // fast in azimuth
            double daz = std::fabs(std::fmod(v->Az - e.az + 540.0, 360.0) - 180.0);
            EXPECT_LT(daz, 2.0) << e.nombre << " " << c.mes;
        }
        // Samples: the Sun at local noon against the engine.
        double alt = 0, az = 0;
        modAstro::AltAzCuerpo(modAstro::DiaJuliano(c.anio, c.mes, c.dia, 0.5) - c.tz / 24, c.lat, c.lon, 0, alt, az);
        EXPECT_NEAR(t.SolAlt[72], alt, 1e-6);
        EXPECT_NEAR(t.SolAz[72], az, 1e-6);
    }
}

TEST(Trayectorias3D, BusquedaEnMuestras) {
    TrayectoriasDia t;
    std::array<double, MUESTRAS> a{}, z{};
    // Up from -10 to +10 and down: a rise at k = 50 exactly at the threshold, a set later.
    for (int k = 0; k < MUESTRAS; ++k) {
        a[k] = 10 - std::fabs(k - 72) * 0.5;
        z[k] = k * 2.5;
    }
    a[49] = -1;
    a[50] = -0.833;  // exactly at the threshold after being below: risen at 50 (fraction 1)
    BuscarEventos(a, z, QStringLiteral("Sol"), t);
    ASSERT_EQ(t.NumEventos, 3);
    EXPECT_EQ(t.Eventos[0].Nombre, QStringLiteral("Orto del Sol"));
    EXPECT_DOUBLE_EQ(t.Eventos[0].Hora, 50 * 24.0 / 144);
    EXPECT_DOUBLE_EQ(t.Eventos[0].Az, 125);
    EXPECT_EQ(t.Eventos[1].Nombre, QStringLiteral("Ocaso del Sol"));
    EXPECT_EQ(t.Eventos[2].Nombre, QStringLiteral("Transito del Sol"));
    EXPECT_DOUBLE_EQ(t.Eventos[2].Hora, 12);
    EXPECT_DOUBLE_EQ(t.Eventos[2].Alt, 10);

    // Polar night: the highest sample at the threshold gives no transit and no events.
    TrayectoriasDia noche;
    std::array<double, MUESTRAS> bajo{};
    bajo.fill(-0.833);
    bajo[0] = -5;
    BuscarEventos(bajo, z, QStringLiteral("Sol"), noche);
    EXPECT_EQ(noche.NumEventos, 1);  // the rise from -5 at sample 1 only
    bajo[0] = -0.833;
    TrayectoriasDia noche2;
    BuscarEventos(bajo, z, QStringLiteral("Sol"), noche2);
    EXPECT_EQ(noche2.NumEventos, 0);
}

TEST(Trayectorias3D, NoMasDeOchoEventos) {
    TrayectoriasDia t;
    for (int i = 0; i < 11; ++i) AgregarEvento(t, QStringLiteral("Orto del Sol"), i, 0, 0);
    EXPECT_EQ(t.NumEventos, MAX_EVENTOS);
    EXPECT_DOUBLE_EQ(t.Eventos[7].Hora, 7);
}

TEST(Trayectorias3D, TextoDelEventoConAzimutEntreCeroYTrescientosSesenta) {
    struct Caso {
        double hora, az, alt;
        const char* texto;
    };
    const Caso casos[] = {
        {7.25, 118.34, -0.833, "Orto del Sol - 07:15  az=118#3°  alt=-0#8°"},
        {23 + 59.7 / 60, 90, 1, "Orto del Sol - 24:00  az=90#0°  alt=1#0°"},  // minutes carry into the hour
        {6, 359.97, 0, "Orto del Sol - 06:00  az=0#0°  alt=0#0°"},            // would round to 360,0
        {6, 360, 0, "Orto del Sol - 06:00  az=0#0°  alt=0#0°"},
        {6, -0.5, 0, "Orto del Sol - 06:00  az=359#5°  alt=0#0°"},             // interpolated past north
        {6, 721.25, 0, "Orto del Sol - 06:00  az=1#3°  alt=0#0°"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TextoEvento(EventoVista3D{QStringLiteral("Orto del Sol"), c.hora, c.az, c.alt}), D(c.texto)) << c.az;
    for (double az : {-720.0, -0.04, 359.95, 1e9, -1e9}) {
        EXPECT_GE(AzimutMostrado(az), 0) << az;
        EXPECT_LT(AzimutMostrado(az), 359.95) << az;
    }
}

TEST(Trayectorias3D, PuntosDelCieloEInterpolacion) {
    const Punto3D norte = AzAltAXYZ(0, 0);
    EXPECT_FLOAT_EQ(norte.z, -30000);
    EXPECT_NEAR(norte.x, 0, 1e-3);
    const Punto3D este = AzAltAXYZ(90, 30);
    EXPECT_NEAR(este.x, 30000 * std::cos(30 * modAstro::GRAD_A_RAD), 0.01);
    EXPECT_NEAR(este.y, 15000, 0.01);
    EXPECT_DOUBLE_EQ(InterpolarAngulo(359, 1, 0.5), 360);
    EXPECT_DOUBLE_EQ(InterpolarAngulo(1, 359, 0.5), 0);
    EXPECT_DOUBLE_EQ(InterpolarAngulo(10, 30, 0.25), 15);
}

TEST(Trayectorias3D, PosicionAhoraConExtrapolacionAlFinal) {
    std::array<double, MUESTRAS> a{}, z{};
    for (int k = 0; k < MUESTRAS; ++k) {
        a[k] = k;
        z[k] = 2.0 * k;
    }
    const PosicionCuerpo medio = PosicionActual(a, z, 12.05);  // sample 72.3
    EXPECT_NEAR(medio.Alt, 72.3, 1e-9);
    EXPECT_NEAR(medio.Az, 144.6, 1e-9);
    const PosicionCuerpo fin = PosicionActual(a, z, 24);  // 144: two steps past sample 142
    EXPECT_NEAR(fin.Alt, 144, 1e-9);
    const PosicionCuerpo inicio = PosicionActual(a, z, 0);
    EXPECT_DOUBLE_EQ(inicio.Alt, 0);
}
