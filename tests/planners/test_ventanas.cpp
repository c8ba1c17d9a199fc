// The planner windows: the plain functions beside them (compass, wheel, inputs) and the windows
// themselves driven as a user would, on a fake main window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cmath>
#include <limits>

#include "engine/modAstro.h"
#include "planners/PanelResultados.h"
#include "planners/frmBuscarSolLunaAzimut.h"
#include "planners/frmFasesLuna.h"
#include "platform/PictureBox.h"
#include "apoyo_discos.h"
#include "platform/Rutas.h"
#include "platform/Reloj.h"
#include "principal_falso.h"
#include "services/modI18n.h"

#include <QDate>

namespace {

// ---------------------------------------------------------------- compass

TEST(BrujulaCielo, GeometriaYPuntos) {
    const auto g = BrujulaCielo::GeometriaDe(240, 200);
    ASSERT_TRUE(g);
    EXPECT_FLOAT_EQ(g->cx, 120);
    EXPECT_FLOAT_EQ(g->cy, 100);
    EXPECT_FLOAT_EQ(g->R, 78);
    const QPointF este = BrujulaCielo::Punto(*g, 90, 10);
    EXPECT_NEAR(este.x(), 130, 1e-9);
    EXPECT_NEAR(este.y(), 100, 1e-9);
    const QPointF cenit = BrujulaCielo::PuntoCielo(*g, 200, 90);
    EXPECT_NEAR(cenit.x(), 120, 1e-9);
    const QPointF surHorizonte = BrujulaCielo::PuntoCielo(*g, 180, 0);
    EXPECT_NEAR(surHorizonte.y(), 178, 1e-9);
}

// Too small a picture has no compass: nothing is drawn there.
TEST(BrujulaCielo, TamanosDegenerados) {
    const std::pair<int, int> tamanos[] = {{0, 0}, {44, 300}, {300, 50}, {-10, 100}};
    for (auto [w, h] : tamanos) EXPECT_FALSE(BrujulaCielo::GeometriaDe(w, h)) << w << "x" << h;
}

// Samples below the horizon (or not finite) break the path.
TEST(BrujulaCielo, RutaSeCortaBajoElHorizonte) {
    const auto g = *BrujulaCielo::GeometriaDe(200, 200);
    const double az[] = {90, 100, 110, 120, 130, 140, 150};
    const double alt[] = {1, 5, -1, 3, 4, NAN, 8};
    const auto tramos = BrujulaCielo::TramosRuta(g, az, alt);
    ASSERT_EQ(tramos.size(), 2u);
    EXPECT_EQ(tramos[0].p2(), BrujulaCielo::PuntoCielo(g, 100, 5));
    EXPECT_EQ(tramos[1].p1(), BrujulaCielo::PuntoCielo(g, 120, 3));
}

TEST(BrujulaCielo, LecturaDeLasCajas) {
    struct Caso { const char* texto; int dias; };
    const Caso casos[] = {{"0", 1}, {"-7", 1}, {"5000", 1100}, {"2.5", 2}, {"3.5", 4}, {"2,5", 2},
                          {"abc", 1}, {"1e20", 1100}, {"1e999", 1100}, {"-1e999", 1}, {"365", 365}};
    for (const Caso& c : casos) EXPECT_EQ(BrujulaCielo::LeerDias(c.texto), c.dias) << c.texto;
    EXPECT_EQ(BrujulaCielo::LeerAzimut("270,5"), 270.5);
    EXPECT_EQ(BrujulaCielo::LeerAzimut("norte"), 0.0);
    EXPECT_EQ(BrujulaCielo::LeerAzimut("1e20"), 1e20);
    EXPECT_FALSE(BrujulaCielo::LeerAzimut("1e999"));
    EXPECT_EQ(BrujulaCielo::CabeceraResultados(), QString::fromUtf8("Fecha y hora       Elev (°)   Azimut"));
}

// ---------------------------------------------------------------- wheel

TEST(RuedaFases, DiasDelMes) {
    struct Caso { int mes, anio, dias; };
    const Caso casos[] = {{2, 2024, 29}, {2, 2023, 28}, {2, 1900, 28}, {2, 2000, 29}, {4, 2026, 30}, {12, 2026, 31}, {1, 2200, 31}};
    for (const Caso& c : casos) EXPECT_EQ(RuedaFases::DiasDelMes(c.mes, c.anio), c.dias) << c.mes << "/" << c.anio;
}

TEST(RuedaFases, LeerAnio) {
    EXPECT_EQ(RuedaFases::LeerAnio("2026"), 2026);
    EXPECT_EQ(RuedaFases::LeerAnio("1900"), 1900);
    EXPECT_EQ(RuedaFases::LeerAnio("2200.5"), 2200);  // halves to even
    EXPECT_FALSE(RuedaFases::LeerAnio("2201"));
    EXPECT_FALSE(RuedaFases::LeerAnio("1899"));
    EXPECT_FALSE(RuedaFases::LeerAnio("1e999"));
    EXPECT_FALSE(RuedaFases::LeerAnio("abc"));
}

// The moon pictures keep to 17 pixels, and shrink with more days on a small wheel.
TEST(RuedaFases, Geometria) {
    const auto g = RuedaFases::GeometriaDe(420, 400, 15);
    ASSERT_TRUE(g);
    EXPECT_FLOAT_EQ(g->R, 164);
    EXPECT_FLOAT_EQ(g->r, 17);
    EXPECT_NEAR(RuedaFases::GeometriaDe(420, 400, 31)->r, 0.84 * modAstro::PI * 164 / 31, 1e-4);
    const auto p = RuedaFases::GeometriaDe(150, 150, 31);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->r, 0.84 * modAstro::PI * 39 / 31, 1e-4);
    const QPointF uno = RuedaFases::CentroDia(*g, 1);
    EXPECT_NEAR(uno.x(), 210, 1e-4);
    EXPECT_NEAR(uno.y(), 200 - 164, 1e-4);
    const QPointF ocho = RuedaFases::CentroDia(*RuedaFases::GeometriaDe(400, 400, 28), 8);  // a quarter turn on
    EXPECT_NEAR(ocho.x(), 200 + 164, 1e-3);
    EXPECT_NEAR(ocho.y(), 200, 1e-3);
    EXPECT_FALSE(RuedaFases::GeometriaDe(72, 400, 30));  // no room for a wheel
    EXPECT_FALSE(RuedaFases::GeometriaDe(400, 400, 0));
}

// The nearest day within 30 pixels; the lower day on a tie; nothing from the centre.
TEST(RuedaFases, DiaEnPunto) {
    const auto g = *RuedaFases::GeometriaDe(400, 400, 30);
    for (int d : {1, 7, 15, 30}) {
        const QPointF c = RuedaFases::CentroDia(g, d);
        EXPECT_EQ(RuedaFases::DiaEnPunto(g, c.x() + 3, c.y() - 2), d);
    }
    // A wheel of four days with a radius of 20: its centre lies 20 px from every day.
    const auto pequena = *RuedaFases::GeometriaDe(112, 112, 4);
    EXPECT_EQ(RuedaFases::DiaEnPunto(pequena, pequena.cx, pequena.cy), 1);
    EXPECT_FALSE(RuedaFases::DiaEnPunto(g, g.cx, g.cy));
    const QPointF uno = RuedaFases::CentroDia(g, 1);
    EXPECT_FALSE(RuedaFases::DiaEnPunto(g, uno.x(), uno.y() - 30));      // 30 px is too far
    EXPECT_EQ(RuedaFases::DiaEnPunto(g, uno.x(), uno.y() - 29.9f), 1);
}

TEST(RuedaFases, MediodiaLocal) {
    EXPECT_DOUBLE_EQ(RuedaFases::JDMediodiaLocal(2000, 1, 1, 0), 2451545.0);
    EXPECT_DOUBLE_EQ(RuedaFases::JDMediodiaLocal(2000, 1, 1, 5.5), 2451545.0 - 5.5 / 24);
}

// ---------------------------------------------------------------- windows

TEST(VentanaBuscar, SinObservadorUnTextoYNadaAlHacerDobleClic) {
    PrincipalFalso p;
    p.tieneObs = false;
    frmBuscarSolLunaAzimut w(p);
    EXPECT_EQ(w.cmbCuerpo->count(), 2);
    EXPECT_EQ(w.panel->lblEstado->text(), "");
    w.cmdBuscar->click();
    ASSERT_EQ(w.panel->lstResultados->count(), 1);
    EXPECT_EQ(w.panel->lstResultados->item(0)->text(), "(Define primero un observador en el mapa)");
    EXPECT_EQ(w.panel->lblEstado->text(), "1 resultado(s)");
    w.panel->lstResultados->setCurrentRow(0);
    w.panel->lstResultados_DblClick();
    EXPECT_TRUE(p.movimientos.empty());
}

TEST(VentanaBuscar, ListaYDobleClicMueveLaVentanaPrincipal) {
    PrincipalFalso p;
    p.mes = "6";
    frmBuscarSolLunaAzimut w(p);
    w.txtAzimut->setText("90");
    w.txtDias->setText("3");
    w.cmdBuscar->click();
    ASSERT_EQ(w.panel->lstResultados->count(), 3);
    EXPECT_EQ(w.panel->lblEstado->text(), "3 resultado(s)");
    const QString linea = w.panel->lstResultados->item(1)->text();
    w.panel->lstResultados->setCurrentRow(1);
    w.panel->lstResultados_DblClick();
    ASSERT_EQ(p.movimientos.size(), 1u);
    EXPECT_EQ(p.movimientos[0].anio, 2026);
    EXPECT_EQ(p.movimientos[0].mes, 6);
    EXPECT_EQ(p.movimientos[0].dia, 2);
    EXPECT_EQ(p.movimientos[0].hora, linea.mid(11, 2).toInt());
    EXPECT_EQ(p.movimientos[0].minuto, linea.mid(14, 2).toInt());
}

// A number too large to hold is refused with a message in the program's language; the list stays.
TEST(VentanaBuscar, AzimutNoFinitoSeRechaza) {
    EstablecerCarpetaPrograma(QStringLiteral(VELMORA_SOURCE_DIR));
    modI18n::DescargarIdiomas();
    ASSERT_TRUE(modI18n::CargarIdioma("es"));
    PrincipalFalso p;
    frmBuscarSolLunaAzimut w(p);
    w.txtAzimut->setText("1e999");
    w.cmdBuscar->click();
    EXPECT_EQ(w.panel->lstResultados->count(), 0);
    EXPECT_EQ(w.panel->lblEstado->text(), QStringLiteral("Azimut no válido: escribe un número de grados, por ejemplo 90."));
    EXPECT_EQ(w.txtAzimut->text(), "1e999");
    modI18n::DescargarIdiomas();
    EstablecerCarpetaPrograma({});
}

// The compass: rings, and the path of the Sun above the horizon in its colour; a picture too
// small draws nothing at all.
TEST(VentanaBuscar, BrujulaDibujaYNadaEnTamanoDegenerado) {
    PrincipalFalso p;
    p.jd = 2461208.0;  // noon UT, 16 June 2026: the Sun high over Madrid
    frmBuscarSolLunaAzimut w(p);
    w.DibujarBrujula();
    const QImage& img = w.picBrujula->Imagen();
    int sol = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == QColor(255, 200, 60)) ++sol;
    EXPECT_GT(sol, 50);
    w.picBrujula->setFixedSize(40, 40);
    w.DibujarBrujula();
    const QImage& vacia = w.picBrujula->Imagen();
    const QColor fondo = vacia.pixelColor(0, 0);
    for (int y = 0; y < vacia.height(); ++y)
        for (int x = 0; x < vacia.width(); ++x) ASSERT_EQ(vacia.pixelColor(x, y), fondo) << x << "," << y;
}

TEST(VentanaFases, RuedaYClicEnUnDia) {
    PrincipalFalso p;
    p.anio = "2024";
    frmFasesLuna w(p);
    EXPECT_EQ(w.txtAno->text(), "2024");
    EXPECT_EQ(w.cmbMes->count(), 12);
    EXPECT_EQ(w.diasRueda, 0);  // nothing drawn at load
    w.cmbMes->setCurrentIndex(1);
    w.cmdMostrar->click();
    EXPECT_EQ(w.diasRueda, 29);
    const auto g = *RuedaFases::GeometriaDe(w.picRueda->ScaleWidth(), w.picRueda->ScaleHeight(), 29);
    std::vector<QPointF> centros;
    for (int d = 1; d <= 29; ++d) centros.push_back(RuedaFases::CentroDia(g, d));
    EXPECT_EQ(DiscosDibujados(w.picRueda->Imagen(), centros, g.r), 29);
    const QPointF c = RuedaFases::CentroDia(g, 10);
    w.txtAno->setText("2030");  // the click uses the wheel on screen, not the box
    w.picRueda_MouseDown(1, 0, c.x(), c.y());
    ASSERT_EQ(p.movimientos.size(), 1u);
    EXPECT_EQ(p.movimientos[0], (Movimiento{2024, 2, 10, 12, 0}));
    w.picRueda_MouseDown(1, 0, g.cx, g.cy);  // the centre: nothing
    EXPECT_EQ(p.movimientos.size(), 1u);
}

TEST(VentanaFases, AnioNoValidoDesactivaElClic) {
    Reloj::EstablecerAhora([] { return QDateTime(QDate(2031, 11, 30), QTime(23, 59, 59)); });
    PrincipalFalso p;
    p.anio = "1850";  // the main window's year is no use: today's
    frmFasesLuna w(p);
    EXPECT_EQ(w.txtAno->text(), "2031");
    EXPECT_EQ(w.cmbMes->currentIndex(), 10);  // November
    w.cmdMostrar->click();
    EXPECT_GT(w.diasRueda, 27);
    w.txtAno->setText("2201");
    w.cmdMostrar->click();
    EXPECT_EQ(w.diasRueda, 0);
    const auto g = *RuedaFases::GeometriaDe(w.picRueda->ScaleWidth(), w.picRueda->ScaleHeight(), 30);
    const QPointF c = RuedaFases::CentroDia(g, 1);
    w.picRueda_MouseDown(1, 0, c.x(), c.y());
    EXPECT_TRUE(p.movimientos.empty());
}

// A picture too small for a wheel draws no moon and ignores the mouse.
TEST(VentanaFases, RuedaDegenerada) {
    PrincipalFalso p;
    frmFasesLuna w(p);
    w.picRueda->setFixedSize(60, 60);
    w.cmdMostrar->click();
    EXPECT_TRUE(SinDiscos(w.picRueda->Imagen()));
    w.picRueda_MouseDown(1, 0, 30, 6);
    w.picRueda_MouseDown(1, 0, 30, 30);
    EXPECT_TRUE(p.movimientos.empty());
}

// Closing hides the window: it keeps its inputs for the next opening.
TEST(VentanaFases, CerrarOculta) {
    PrincipalFalso p;
    frmFasesLuna w(p);
    w.show();
    w.txtAno->setText("2031");
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.txtAno->text(), "2031");
}

}  // namespace
