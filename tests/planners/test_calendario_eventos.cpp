// The events window and its calendar: marker colours and their priority, the day under the
// mouse (days a month lacks, the margins, degenerate sizes) and the window driven on a fake main
// window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include "planners/CalendarioEventos.h"
#include "planners/EventosCelestes.h"
#include "planners/PanelResultados.h"
#include "planners/frmEventos.h"
#include "platform/PictureBox.h"
#include "apoyo_discos.h"
#include "principal_falso.h"

using namespace CalendarioEventos;

namespace {

constexpr ColorVB ROJO = ColorRGB(255, 70, 60), NARANJA = ColorRGB(255, 150, 50), CIAN = ColorRGB(80, 210, 230),
                  VERDE = ColorRGB(120, 230, 120), AMARILLO = ColorRGB(255, 230, 90);

TEST(CalendarioEventos, MarkerColoursAndPriority) {
    const struct {
        const char* linea;
        std::optional<ColorVB> color;
    } casos[] = {
        {"08/04/2024 18:21  Luna nueva  Eclipse de Sol total mag 1.02 17:40-20:02", ROJO},
        {"03/03/2026 12:38  Luna llena  Eclipse de Luna total mag 1.15 10:04-13:17  (SUPERLUNA)", NARANJA},
        {"12/08/2026        Lluvia de meteoros: Perseidas  (~100 met/h)", CIAN},
        {"21/06/2026 06:00  Solsticio de junio", VERDE},
        {"20/03/2026 14:46  Equinoccio de marzo", VERDE},
        {"24/12/2026 01:28  Luna llena  (SUPERLUNA)", AMARILLO},
        {"17/02/2026 12:01  Luna nueva  (posible eclipse de Sol)", std::nullopt},
        {"17/02/2026 12:01  Luna nueva", std::nullopt},
        {"17/02/2026 12:01  Luna nueva  ECLIPSE DE SOL", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(ColorMarcador(QString::fromUtf8(c.linea)), c.color) << c.linea;
}

// The last marked line of a day paints over the earlier ones.
TEST(CalendarioEventos, MarksInTextOrder) {
    const QString texto = "22/12/2026        Lluvia de meteoros: Ursidas  (~10 met/h)\r\n"
                          "22/12/2026 02:50  Solsticio de diciembre\r\n"
                          "23/12/2026 10:00  Cuarto creciente\r\n"
                          "(Sin eventos)\r\n"
                          "31/02/2026 10:00  Solsticio\r\n"
                          "00/13/2026 10:00  Solsticio\r\n";
    const std::vector<Marca> m = Marcas(texto);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].color, CIAN);
    EXPECT_EQ(m[1].color, VERDE);
    EXPECT_EQ(m[1].dia, 22);
    EXPECT_EQ(m[1].mes, 12);
    EXPECT_EQ(m[2].dia, 31);  // a day the month lacks is still marked where its cell would be
    EXPECT_EQ(m[2].mes, 2);
}

TEST(CalendarioEventos, GeometryAndDayUnderTheMouse) {
    const std::optional<Geometria> g = GeometriaDe(340, 125, 22, 13);  // cells of 10 × 9 px
    ASSERT_TRUE(g);
    EXPECT_FLOAT_EQ(g->calIzq, 30);
    EXPECT_FLOAT_EQ(g->calSup, 18);
    EXPECT_FLOAT_EQ(g->celdaAncho, 10);
    EXPECT_FLOAT_EQ(g->celdaAlto, 107.0f / 12);
    EXPECT_FLOAT_EQ(g->radioLuna, 107.0f / 24 - 1.5f);  // the smaller half cell less 1.5
    EXPECT_FLOAT_EQ(CentroX(*g, 1), 35);
    EXPECT_FLOAT_EQ(MarcaX(*g, 1), 36);
    EXPECT_FLOAT_EQ(MarcaY(*g, 1), 19);

    const float yFeb = 18 + 1.5f * g->celdaAlto, yAbr = 18 + 3.5f * g->celdaAlto;
    EXPECT_EQ(CeldaEnPunto(*g, 2026, 30, 18), (Celda{1, 1}));
    EXPECT_EQ(CeldaEnPunto(*g, 2026, 30 + 27.5f * 10, yFeb), (Celda{28, 2}));
    EXPECT_FALSE(CeldaEnPunto(*g, 2026, 30 + 28.5f * 10, yFeb));  // 29 February 2026
    EXPECT_EQ(CeldaEnPunto(*g, 2024, 30 + 28.5f * 10, yFeb), (Celda{29, 2}));
    EXPECT_FALSE(CeldaEnPunto(*g, 2024, 30 + 29.5f * 10, yFeb));  // 30 February
    EXPECT_FALSE(CeldaEnPunto(*g, 2026, 30 + 30.5f * 10, yAbr));  // 31 April
    EXPECT_FALSE(CeldaEnPunto(*g, 2026, 29.9f, 50));              // left margin
    EXPECT_FALSE(CeldaEnPunto(*g, 2026, 100, 17.9f));             // the day numbers' row
    EXPECT_FALSE(CeldaEnPunto(*g, 2026, 339.99f + 1, 50));        // right of the grid
    EXPECT_FALSE(CeldaEnPunto(*g, 2026, 100, 125.5f));            // below the grid
}

TEST(CalendarioEventos, DegenerateSizesHaveNoGrid) {
    EXPECT_FALSE(GeometriaDe(30, 125, 22, 13));  // no width left for the days
    EXPECT_FALSE(GeometriaDe(340, 18, 22, 13));
    EXPECT_FALSE(GeometriaDe(0, 0, 22, 13));
    EXPECT_FALSE(GeometriaDe(-5, 200, 22, 13));
    const std::optional<Geometria> pequena = GeometriaDe(32, 20, 22, 13);  // tiny cells: Moons of 1 px
    ASSERT_TRUE(pequena);
    EXPECT_FLOAT_EQ(pequena->radioLuna, 1);
}

TEST(CalendarioEventos, DayNames) {
    EXPECT_EQ(Abreviatura(1), "Ene");
    EXPECT_EQ(Abreviatura(12), "Dic");
    EXPECT_EQ(TextoDia(2026, 8, 12, QLocale(QLocale::Spanish)), QString::fromUtf8("miércoles, 12 de agosto de 2026"));
    EXPECT_EQ(TextoDia(2026, 2, 30), "");
}

// ---------------------------------------------------------------- the window

TEST(VentanaEventos, InvalidYearKeepsTheLastCalculation) {
    PrincipalFalso p;
    frmEventos w(p);
    w.picCal->resize(560, 300);
    EXPECT_EQ(w.txtAno->text(), "2026");
    // Before any calculation the calendar ignores the mouse.
    w.picCal_MouseDown(1, 0, 300, 150);
    w.picCal_MouseMove(0, 0, 300, 150);
    EXPECT_TRUE(p.movimientos.empty());
    EXPECT_EQ(w.picCal->toolTip(), "");

    w.cmdCalcular->click();
    const int n = w.panel->lstResultados->count();
    EXPECT_GT(n, 80);
    EXPECT_EQ(w.panel->lblEstado->text(), QString::number(n) + " evento(s)");
    EXPECT_EQ(w.anioCal, 2026);
    ASSERT_TRUE(w.geometria);
    std::vector<QPointF> centros;
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= QDate(2026, m, 1).daysInMonth(); ++d)
            centros.emplace_back(CentroX(*w.geometria, d), CentroY(*w.geometria, m));
    EXPECT_GT(DiscosDibujados(w.picCal->Imagen(), centros, w.geometria->radioLuna), 364);

    w.txtAno->setText("1899");
    w.cmdCalcular->click();
    EXPECT_EQ(w.panel->lblEstado->text(), QString::fromUtf8("Año no válido."));
    EXPECT_EQ(w.panel->lstResultados->count(), n);
    EXPECT_EQ(w.anioCal, 2026);
}

TEST(VentanaEventos, ClicksAndDoubleClicksMoveTheMainWindow) {
    PrincipalFalso p;
    frmEventos w(p);
    w.picCal->resize(560, 300);
    w.cmdCalcular->click();
    ASSERT_TRUE(w.geometria);
    const Geometria g = *w.geometria;
    w.picCal_MouseDown(1, 0, CentroX(g, 12), CentroY(g, 8));
    ASSERT_EQ(p.movimientos.size(), 1u);
    EXPECT_EQ(p.movimientos[0], (Movimiento{2026, 8, 12, 12, 0}));
    w.picCal_MouseDown(1, 0, CentroX(g, 30), CentroY(g, 2));  // 30 February
    w.picCal_MouseDown(1, 0, 2, 2);                            // the margin
    EXPECT_EQ(p.movimientos.size(), 1u);

    w.picCal_MouseMove(0, 0, CentroX(g, 12), CentroY(g, 8));
    EXPECT_FALSE(w.picCal->toolTip().isEmpty());
    w.picCal_MouseMove(0, 0, 2, 2);
    EXPECT_EQ(w.picCal->toolTip(), "");

    for (int i = 0; i < w.panel->lstResultados->count(); ++i)
        if (w.panel->lstResultados->item(i)->text().contains("Perseidas")) w.panel->lstResultados->setCurrentRow(i);
    w.panel->lstResultados_DblClick();
    ASSERT_EQ(p.movimientos.size(), 2u);
    EXPECT_EQ(p.movimientos[1], (Movimiento{2026, 8, 12, 0, 0}));
}

// A picture with no room for the grid draws nothing and ignores the mouse.
TEST(VentanaEventos, DegenerateCalendarIgnoresTheMouse) {
    PrincipalFalso p;
    frmEventos w(p);
    w.picCal->setMinimumSize(0, 0);
    w.picCal->resize(20, 10);
    w.cmdCalcular->click();
    EXPECT_FALSE(w.geometria);
    EXPECT_TRUE(SinDiscos(w.picCal->Imagen()));
    w.picCal_MouseDown(1, 0, 15, 8);
    w.picCal_MouseMove(0, 0, 15, 8);
    EXPECT_TRUE(p.movimientos.empty());
}

// The window opens wide enough for the longest line of a year: no event needs sideways
// scrolling (the list's fixed-pitch lines of 2012 in Madrid hold the longest one).
TEST(VentanaEventos, AbreConAnchoParaLasLineasDeEclipse) {
    PrincipalFalso p;
    p.anio = "2012";
    frmEventos w(p);
    w.show();
    QApplication::processEvents();
    w.cmdCalcular->click();
    QApplication::processEvents();
    QListWidget* lista = w.panel->lstResultados;
    int largo = 0;
    for (int i = 0; i < lista->count(); ++i) largo = std::max<int>(largo, lista->item(i)->text().size());
    EXPECT_EQ(largo, EventosAnio::CARACTERES_LINEA_MAX);
    EXPECT_EQ(lista->horizontalScrollBar()->maximum(), 0) << "list " << lista->width() << " px wide";
}

}  // namespace
