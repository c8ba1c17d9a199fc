// frmFasesLuna: the Moon of every day of a month as a wheel of small moon pictures (day 1 at the
// top, the days following clockwise, the month and year in the centre); a click on a day moves
// the main window to noon of that day.
//
// The wheel is drawn when the user asks (cmdMostrar) and stays until the next request; the
// click uses the month and year of the wheel on screen, not the boxes' current contents. The
// window is created at its first opening and only hidden afterwards.
#pragma once

#include "platform/RegistroVentanas.h"

#include <QDialog>
#include <QPointF>
#include <QString>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class PictureBox;
class ServiciosMain;

namespace RuedaFases {

// ---------------------------------------------------------------- constants

inline constexpr float MARGEN_PX = 36;           // between the wheel and the picture's edge
inline constexpr float RADIO_MAX_LUNA_PX = 17;   // largest moon picture
inline constexpr float DISTANCIA_CLIC_PX = 30;   // a click farther from every day does nothing
inline constexpr int ANIO_MIN = 1900;
inline constexpr int ANIO_MAX = 2200;

// ---------------------------------------------------------------- records

// The wheel in a picture, pixels: centre, wheel radius, moon-picture radius, days shown.
struct Geometria {
    float cx, cy, R, r;
    int dias;
};

// ---------------------------------------------------------------- procedures

// The twelve Spanish month names of the list, January first.
QStringList NombresMeses();

// Days of a month: the day of the month of the day before the 1st of the next month.
int DiasDelMes(int mes, int anio);

// The year box: its leading number rounded half to even, when it lies within 1900..2200.
std::optional<int> LeerAnio(const QString& texto);

// The wheel of n days in a picture of w × h pixels: R = min(w/2, h/2) - 36, r = 0.84 pi R / n but
// at most 17. Nothing for fewer than one day or a picture too small for a wheel.
std::optional<Geometria> GeometriaDe(int w, int h, int dias);

// The centre of day d's picture: day 1 straight above the centre, the days clockwise.
QPointF CentroDia(const Geometria& g, int d);

// The day whose centre lies nearest to (x, y), the lower day winning a tie; nothing when that
// centre is 30 pixels or farther.
std::optional<int> DiaEnPunto(const Geometria& g, float x, float y);

// Local noon of a day as a UT Julian day, for an offset of tz hours east.
double JDMediodiaLocal(int anio, int mes, int dia, double tz);

}  // namespace RuedaFases

class frmFasesLuna : public QDialog, public VentanaTraducible {
    Q_OBJECT
public:
    frmFasesLuna(ServiciosMain& principal, QWidget* propietario = nullptr);

    void Retraducir() override;
    void DibujarRueda();
    void cmdCerrar_Click();
    void picRueda_MouseDown(int button, int shift, float x, float y);

    QComboBox* cmbMes;
    QLineEdit* txtAno;
    QPushButton* cmdMostrar;
    QPushButton* cmdCerrar;
    PictureBox* picRueda;
    QLabel *lblMes, *lblAno, *lblInstr;

    int anioRueda = 0;  // year of the wheel on screen
    int mesRueda = 0;   // month 1..12 of the wheel on screen
    int diasRueda = 0;  // days of that month; 0 when no wheel is on screen

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();

    ServiciosMain& principal_;
};
