// The solargraphy window itself: what it shows when it opens, the prefill, the button's preview
// and refusals, the gauges following their boxes, re-translation and closing.
#include "apoyo_solarigrafia.h"

#include "calculators/frmSolarigrafia.h"
#include "platform/PictureBox.h"
#include "platform/Reloj.h"
#include "services/modConfig.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// Counts the pixels of the box's image whose colour, converted back to ColorVB, equals c exactly.
// An empty image gives 0. The tests use it to tell whether something was drawn in a given colour.
int PixelesDeColor(const PictureBox& p, ColorVB c) {
    const QImage& img = p.Imagen();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (DeQColor(img.pixelColor(x, y)) == c) ++n;
    return n;
}

// Today for the window: the last day of a month, six months before the end of a February.
const QDateTime AHORA(QDate(2026, 8, 31), QTime(23, 59, 30));

class VentanaSolarigrafia : public ConIdiomas {
protected:
    // The order matters. Defaults and the clock are set before the window is built, because the
    // opening test shows the window already holds the saved observer and today's dates.
    void SetUp() override {
        ConIdiomas::SetUp();
        modConfig::ConfigPorDefecto();
        // With today at 31 August, the six-month end clamps to 2027-02-28.
        Reloj::EstablecerAhora([] { return AHORA; });
        ventana_ = new frmSolarigrafia();
    }
    void TearDown() override {
        // If the window deleted itself on closing, the QPointer is null and this delete does
        // nothing.
        delete ventana_.data();
        ConIdiomas::TearDown();
    }
    // Sets both date boxes, ready for a preview click.
    void Rango(const char* ini, const char* fin) {
        ventana_->txtFechaIni->setText(ini);
        ventana_->txtFechaFin->setText(fin);
    }

    // QPointer becomes null when the window is destroyed, which the closing test relies on.
    QPointer<frmSolarigrafia> ventana_;
};

// The colour of the first day, the same as ColorDia(0, n) for any n.
constexpr ColorVB PRIMER_DIA = ColorRGB(180, 90, 85);

}  // namespace

TEST_F(VentanaSolarigrafia, OpensWithTheSavedObserverAndToday) {
    frmSolarigrafia& v = *ventana_;
    EXPECT_EQ(v.objectName(), "frmSolarigrafia");
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Previsualizador de solarigrafía"));
    EXPECT_EQ(v.lblElevCam->text(), QStringLiteral("Elevación de la cámara (°):"));
    EXPECT_EQ(v.frCamara->title(), QStringLiteral("Cámara y material"));
    ASSERT_EQ(v.cmbProyeccion->count(), 2);
    // The second entry, cylindrical, is selected on opening.
    EXPECT_EQ(v.cmbProyeccion->currentIndex(), 1);
    EXPECT_EQ(v.cmbProyeccion->itemText(1), QStringLiteral("Cilíndrica"));

    EXPECT_EQ(v.txtLat->text(), "40,4168");
    EXPECT_EQ(v.txtLon->text(), "-3,7038");
    EXPECT_EQ(v.txtTZ->text(), "1");
    EXPECT_EQ(v.txtFechaIni->text(), "2026-08-31");
    // 31 August 2026 plus six months clamps to the end of February. 2027 is not a leap year, so
    // the end is 2027-02-28.
    EXPECT_EQ(v.txtFechaFin->text(), "2027-02-28");
    // Boxes and expected texts are paired by index, seven of each.
    const QLineEdit* cajas[] = {v.txtPasoMin, v.txtAzCam, v.txtElevCam, v.txtRollCam, v.txtDist, v.txtMatW, v.txtMatH};
    const char* valores[] = {"10", "180", "15", "0", "40", "120", "60"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(cajas[i]->text(), valores[i]) << cajas[i]->objectName().toStdString();

    EXPECT_EQ(v.lblResumen->text(), QStringLiteral("Introduce parámetros válidos y pulsa Previsualizar."));
    // Before any preview the film is filled with its empty colour.
    EXPECT_EQ(DeQColor(v.picPreview->Imagen().pixelColor(5, 5)), ColorRGB(24, 24, 24));  // the empty film
    // The gauges are already drawn when the window opens.
    EXPECT_GT(PixelesDeColor(*v.picElevCam, ColorRGB(255, 210, 90)), 20);                 // the gauges
    EXPECT_GT(PixelesDeColor(*v.picRollCam, ColorRGB(170, 170, 170)), 60);
}

TEST_F(VentanaSolarigrafia, PrefillFromTheMainWindow) {
    frmSolarigrafia& v = *ventana_;
    v.txtAzCam->setText("200");
    v.PrefijarDesdeContexto(0, 0, 5.5, 2027, 8, 31, modSolarigrafia::SIN_OBJETIVO, modSolarigrafia::SIN_OBJETIVO);
    EXPECT_EQ(v.txtLat->text(), "0,0000");
    EXPECT_EQ(v.txtTZ->text(), "5,5");
    EXPECT_EQ(v.txtFechaIni->text(), "2027-08-31");
    EXPECT_EQ(v.txtFechaFin->text(), "2028-02-29");
    // Without a target the prefill leaves the azimuth box alone. Latitude 0 still gets four
    // decimals, and the end falls on 29 February because 2028 is a leap year.
    EXPECT_EQ(v.txtAzCam->text(), "200");  // no target: the azimuth stays as typed

    // Year 30000 cannot be formed, so today's date is used. The target at (0, 1) from (0, 0) fills
    // the azimuth with due east.
    v.PrefijarDesdeContexto(0, 0, -3.75, 30000, 1, 1, 0, 1);
    EXPECT_EQ(v.txtTZ->text(), "-3,75");
    EXPECT_EQ(v.txtFechaIni->text(), "2026-08-31");  // a year the window cannot take: today
    EXPECT_EQ(v.txtAzCam->text(), "90,00");
    EXPECT_EQ(v.lblResumen->text(), QStringLiteral("Introduce parámetros válidos y pulsa Previsualizar."));  // nothing previewed
}

TEST_F(VentanaSolarigrafia, PreviewDrawsTheDayAndItsSummary) {
    frmSolarigrafia& v = *ventana_;
    Rango("2026-12-21", "2026-12-21");
    // The click both previews and sets the summary. The summary begins with the day counts and
    // ends with the field of view of the default cylindrical film.
    v.cmdPrevisualizar->click();
    // One day, seen; the segment count is the engine's business (checked without the window).
    const QString resumen = QStringLiteral("1 días, 1 con el Sol sobre el material, ");
    EXPECT_TRUE(v.lblResumen->text().startsWith(resumen)) << v.lblResumen->text().toStdString();
    EXPECT_TRUE(v.lblResumen->text().endsWith(
        QStringLiteral("Campo de visión: 171,9° × 73,7°")));
    EXPECT_GT(PixelesDeColor(*v.picPreview, PRIMER_DIA), 200);

    // A refused input leaves the empty film and says why.
    v.txtPasoMin->setText("0,0001");
    v.cmdPrevisualizar->click();
    EXPECT_EQ(v.lblResumen->text(), QStringLiteral("Datos no válidos: revisa las fechas (aaaa-mm-dd, de 1900 a 2200, el fin no antes del inicio), que distancia, ancho y alto sean mayores que 0 y que el paso sea de al menos 1 minuto."));
    EXPECT_EQ(PixelesDeColor(*v.picPreview, PRIMER_DIA), 0);
    EXPECT_EQ(v.txtPasoMin->text(), "0,0001");  // nothing typed is lost

    v.txtPasoMin->setText("10");
    // An inclusive 733-day span triggers the Rango text rather than the generic one.
    Rango("2026-01-01", "2028-01-03");
    v.cmdPrevisualizar->click();
    EXPECT_EQ(v.lblResumen->text(), QStringLiteral("Intervalo demasiado largo: como máximo 732 días."));
}

TEST_F(VentanaSolarigrafia, GaugesFollowTheirBoxes) {
    frmSolarigrafia& v = *ventana_;
    // Scribble over the elevation gauge: a change of the roll box redraws both.
    v.picElevCam->FilledBox(0, 0, 90, 56, ColorRGB(0, 255, 0));
    const int antes = PixelesDeColor(*v.picRollCam, ColorRGB(170, 170, 170));
    v.txtRollCam->setText("90");
    EXPECT_EQ(PixelesDeColor(*v.picElevCam, ColorRGB(0, 255, 0)), 0);
    EXPECT_GT(PixelesDeColor(*v.picElevCam, ColorRGB(255, 210, 90)), 20);
    // Confirms the roll gauge had been drawn before the change.
    EXPECT_GT(antes, 0);
    v.picRollCam->FilledBox(0, 0, 90, 56, ColorRGB(0, 255, 0));
    // Even an unreadable elevation redraws the roll gauge.
    v.txtElevCam->setText("abc");
    EXPECT_EQ(PixelesDeColor(*v.picRollCam, ColorRGB(0, 255, 0)), 0);
}

TEST_F(VentanaSolarigrafia, RetranslationKeepsTheProjection) {
    frmSolarigrafia& v = *ventana_;
    v.cmbProyeccion->setCurrentIndex(0);
    ASSERT_TRUE(modI18n::CargarIdioma("fr"));
    // Retraducir replaces the texts but keeps the selected projection, index 0, plane.
    v.Retraducir();
    EXPECT_EQ(v.windowTitle(), QString::fromUtf8("Aperçu de solarigraphie"));
    EXPECT_EQ(v.cmdCerrar->text(), "Fermer");
    EXPECT_EQ(v.cmbProyeccion->count(), 2);
    EXPECT_EQ(v.cmbProyeccion->currentIndex(), 0);
    EXPECT_EQ(v.cmbProyeccion->itemText(0), "Plane");
    EXPECT_EQ(v.lblHint->text(), QStringLiteral("Ni horizon réel ni obstacles : seulement la géométrie du Soleil et la projection."));
}

TEST_F(VentanaSolarigrafia, ClosingUnloadsTheWindow) {
    ventana_->show();
    ventana_->cmdCerrar->click();
    // Closing only posts a deferred delete. Processing DeferredDelete events carries it out so the
    // QPointer can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ventana_.isNull());
}
