// The best-Milky-Way-nights window driven as a user would, on a fake main window: the calculation,
// the band and its mouse, the list and its clicks, refusals, and the texts in another language.
#include <gtest/gtest.h>

#include <QDate>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "planners/BusquedaAzimut.h"
#include "planners/NochesViaLactea.h"
#include "planners/PanelResultados.h"
#include "planners/frmMejorVL.h"
#include "platform/PictureBox.h"
#include "platform/Rutas.h"
#include "principal_falso.h"
#include "services/modI18n.h"

namespace {

QDate Noche(int indice) { return QDate(2026, 1, 1).addDays(indice); }

// The window at Madrid with the year 2026 calculated.
struct Calculada {
    PrincipalFalso p;
    frmMejorVL w{p};
    Calculada() { w.cmdCalcular->click(); }
    float W() const { return static_cast<float>(w.picFranja->ScaleWidth()); }
    float XDe(int i) const { return W() * (i + 0.5f) / 365; }
};

// Every pixel of the band is its background.
bool FranjaVacia(const PictureBox& pic) {
    const QImage& img = pic.Imagen();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != AQColor(FranjaVL::COLOR_FONDO)) return false;
    return true;
}

TEST(VentanaMejorVL, AbreConElAnioDeLaVentanaPrincipalYSinFranja) {
    PrincipalFalso p;
    p.anio = "2031";
    frmMejorVL w(p);
    EXPECT_EQ(w.objectName(), "frmMejorVL");
    EXPECT_EQ(w.txtAno->text(), "2031");
    EXPECT_EQ(w.lblEstado->text(), "");
    EXPECT_EQ(w.lblFranjaInfo->text(), "");
    EXPECT_EQ(w.anioSerie, 0);
    EXPECT_EQ(w.lstNoches->count(), 0);
    EXPECT_TRUE(FranjaVacia(*w.picFranja));
    EXPECT_EQ(w.lstNoches->font().family(), "Courier New");
    EXPECT_EQ(w.lblCabecera->font().family(), "Courier New");
}

TEST(VentanaMejorVL, CalculoListaYFranja) {
    Calculada v;
    EXPECT_EQ(v.w.anioSerie, 2026);
    EXPECT_EQ(v.w.diasAnio, 365);
    ASSERT_EQ(v.w.calidad.size(), 365u);
    const QStringList esperadas = TextoResultados::PartirLineas(
        NochesViaLactea::MejoresNochesVL(BusquedaAzimut::TomarContexto(v.p), 2026));
    ASSERT_GT(esperadas.size(), 30);
    ASSERT_EQ(v.w.lstNoches->count(), esperadas.size());
    for (int i = 0; i < esperadas.size(); ++i) EXPECT_EQ(v.w.lstNoches->item(i)->text(), esperadas[i]);
    EXPECT_EQ(v.w.lblEstado->text(), QString::number(esperadas.size()) + " noche(s) recomendada(s)");

    // Each column in its level's colour, inside the band; the initials below it.
    const QImage& img = v.w.picFranja->Imagen();
    int niveles[5] = {};
    for (int i = 3; i < 365; i += 7) {
        const int nivel = v.w.calidad[i];
        ++niveles[std::clamp(nivel, 0, 4)];
        EXPECT_EQ(img.pixelColor(static_cast<int>(v.XDe(i)), 30), AQColor(FranjaVL::ColorNivel(nivel))) << i;
    }
    EXPECT_GT(niveles[4], 3);
    EXPECT_GT(niveles[0], 3);
    EXPECT_EQ(img.pixelColor(5, 0), AQColor(FranjaVL::COLOR_FONDO));  // row 0 is left clear
}

TEST(VentanaMejorVL, RatonSobreLaFranja) {
    Calculada v;
    const int i = 200;
    v.w.picFranja_MouseMove(0, 0, v.XDe(i), 20);
    EXPECT_EQ(v.w.lblFranjaInfo->text(), FranjaVL::TextoNoche(2026, i, v.w.calidad[i]));
    EXPECT_TRUE(v.w.lblFranjaInfo->text().startsWith(Noche(i).toString("dd/MM/yyyy") + "  -  "));
    v.w.picFranja_MouseDown(1, 0, v.XDe(i), 20);
    v.w.picFranja_MouseDown(2, 0, -40, 20);        // any button; left of the band: 1 January
    v.w.picFranja_MouseDown(1, 0, v.W() + 40, 20);  // right of it: 31 December
    const std::vector<Movimiento> esperados = {
        {2026, Noche(i).month(), Noche(i).day(), 1, 0}, {2026, 1, 1, 1, 0}, {2026, 12, 31, 1, 0}};
    EXPECT_EQ(v.p.movimientos, esperados);
}

// A click on an evening line names the night that starts that evening (the next date's column);
// a double click moves the main window to the line's own moment.
TEST(VentanaMejorVL, ClicYDobleClicEnUnaLinea) {
    Calculada v;
    int fila = -1;
    for (int r = 0; r < v.w.lstNoches->count() && fila < 0; ++r)
        if (v.w.lstNoches->item(r)->text().mid(11, 2).toInt() >= 20) fila = r;
    ASSERT_GE(fila, 0);
    const QString linea = v.w.lstNoches->item(fila)->text();
    const QDate fecha = QDate::fromString(linea.left(10), "dd/MM/yyyy");
    const int indice = QDate(2026, 1, 1).daysTo(fecha) + 1;
    v.w.lstNoches->setCurrentRow(fila);
    EXPECT_EQ(v.w.lblFranjaInfo->text(), FranjaVL::TextoNoche(2026, indice, v.w.calidad[indice]));
    EXPECT_TRUE(v.w.lblFranjaInfo->text().startsWith(fecha.addDays(1).toString("dd/MM/yyyy")));
    EXPECT_EQ(NochesViaLactea::PalabraNivel(v.w.calidad[indice]), linea.mid(59));
    v.w.panel->lstResultados_DblClick();
    ASSERT_EQ(v.p.movimientos.size(), 1u);
    EXPECT_EQ(v.p.movimientos[0], (Movimiento{fecha.year(), fecha.month(), fecha.day(), linea.mid(11, 2).toInt(),
                                              linea.mid(14, 2).toInt()}));
}

// A year that cannot be used says so and keeps the list, the band and the year shown.
TEST(VentanaMejorVL, AnioNoValidoConservaLoAnterior) {
    Calculada v;
    const int lineas = v.w.lstNoches->count();
    const std::vector<std::int16_t> calidad = v.w.calidad;
    const QImage franja = v.w.picFranja->Imagen().copy();
    for (const char* texto : {"1899", "2201", "", "abc", "1e999", "99999999999", "-2026"}) {
        v.w.txtAno->setText(texto);
        v.w.cmdCalcular->click();
        EXPECT_EQ(v.w.lblEstado->text(), QString::fromUtf8("Año no válido.")) << texto;
        EXPECT_EQ(v.w.lstNoches->count(), lineas) << texto;
        EXPECT_EQ(v.w.anioSerie, 2026) << texto;
        EXPECT_EQ(v.w.calidad, calidad) << texto;
        EXPECT_EQ(v.w.picFranja->Imagen(), franja) << texto;
    }
    v.w.txtAno->setText("2024");
    v.w.cmdCalcular->click();
    EXPECT_EQ(v.w.anioSerie, 2024);
    EXPECT_EQ(v.w.diasAnio, 366);
    EXPECT_EQ(v.w.calidad.size(), 366u);
}

// Without an observer: the band's notice, one explanatory line counted as one, and neither the
// band nor the line reacts to the mouse.
TEST(VentanaMejorVL, SinObservador) {
    PrincipalFalso p;
    p.tieneObs = false;
    frmMejorVL w(p);
    w.cmdCalcular->click();
    EXPECT_EQ(w.anioSerie, 0);
    ASSERT_EQ(w.lstNoches->count(), 1);
    EXPECT_EQ(w.lstNoches->item(0)->text(), TextoResultados::SIN_OBSERVADOR);
    EXPECT_EQ(w.lblEstado->text(), "1 noche(s) recomendada(s)");
    EXPECT_FALSE(FranjaVacia(*w.picFranja));  // the notice is printed
    w.lstNoches->setCurrentRow(0);
    w.panel->lstResultados_DblClick();
    w.picFranja_MouseMove(0, 0, 100, 20);
    w.picFranja_MouseDown(1, 0, 100, 20);
    EXPECT_EQ(w.lblFranjaInfo->text(), "");
    EXPECT_TRUE(p.movimientos.empty());
}

// A band too low for its columns draws nothing and ignores the mouse.
TEST(VentanaMejorVL, FranjaDegenerada) {
    PrincipalFalso p;
    frmMejorVL w(p);
    w.picFranja->setFixedSize(300, 12);
    w.cmdCalcular->click();
    EXPECT_EQ(w.anioSerie, 2026);
    EXPECT_GT(w.lstNoches->count(), 30);  // the list is there all the same
    EXPECT_TRUE(FranjaVacia(*w.picFranja));
    w.picFranja_MouseMove(0, 0, 100, 5);
    w.picFranja_MouseDown(1, 0, 100, 5);
    EXPECT_EQ(w.lblFranjaInfo->text(), "");
    EXPECT_TRUE(p.movimientos.empty());
}

// Closing hides the window: the year, the list and the band survive.
TEST(VentanaMejorVL, CerrarOculta) {
    Calculada v;
    v.w.show();
    const int lineas = v.w.lstNoches->count();
    v.w.close();
    EXPECT_FALSE(v.w.isVisible());
    EXPECT_EQ(v.w.lstNoches->count(), lineas);
    EXPECT_EQ(v.w.anioSerie, 2026);
    v.w.show();
    v.w.cmdCerrar->click();
    EXPECT_FALSE(v.w.isVisible());
}

class VentanaMejorVLIdiomas : public ::testing::Test {
protected:
    void SetUp() override {
        EstablecerCarpetaPrograma(QStringLiteral(VELMORA_SOURCE_DIR));
        modI18n::DescargarIdiomas();
    }
    void TearDown() override {
        modI18n::DescargarIdiomas();
        EstablecerCarpetaPrograma({});
    }
};

// The captions follow the language; the header keeps its columns over the result lines in every
// language; the results and the band's words stay the program's own.
TEST_F(VentanaMejorVLIdiomas, RetraducirYCabeceras) {
    PrincipalFalso p;
    frmMejorVL w(p);
    struct Textos {
        const char* idioma;
        QString titulo, calcular, franja;
    };
    const Textos textos[] = {
        {"es", QStringLiteral("Mejores noches de Vía Láctea"), QStringLiteral("Calcular"),
         QStringLiteral("Calidad de la Vía Láctea noche a noche  (clic en la franja para ir a esa fecha):")},
        {"en", QStringLiteral("Best Milky Way nights"), QStringLiteral("Calculate"),
         QStringLiteral("Milky Way quality night by night  (click the band to go to that date):")},
        {"fr", QStringLiteral("Meilleures nuits pour la Voie lactée"), QStringLiteral("Calculer"),
         QStringLiteral("Qualité de la Voie lactée nuit après nuit  (cliquez sur la bande pour aller à cette date) :")},
    };
    for (const auto& [idioma, titulo, calcular, franja] : textos) {
        ASSERT_TRUE(modI18n::CargarIdioma(idioma)) << idioma;
        w.Retraducir();
        EXPECT_EQ(w.windowTitle(), titulo) << idioma;
        EXPECT_EQ(w.cmdCalcular->text(), calcular) << idioma;
        EXPECT_EQ(w.lblFranja->text(), franja) << idioma;
        const QString cabecera = w.lblCabecera->text();
        for (int columna : {19, 31, 43, 59}) {
            EXPECT_EQ(cabecera[columna - 1], u' ') << idioma << " column " << columna;
            EXPECT_NE(cabecera[columna], u' ') << idioma << " column " << columna;
        }
    }
    ASSERT_TRUE(modI18n::CargarIdioma("es"));
    w.Retraducir();
    EXPECT_EQ(w.lblCabecera->text(), FranjaVL::Cabecera());
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Mejores noches de Vía Láctea"));
}

}  // namespace
