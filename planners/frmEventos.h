// frmEventos: the celestial events of a year, as a list (a double click moves the main window to
// the line's date and time) and as a calendar of the year with the Moon of every day and coloured
// markers on the days of eclipses, showers, equinoxes and solstices, and supermoons (a click on
// a day moves the main window to noon of that day; hovering names the day).
//
// The calendar is drawn only by a calculation and keeps its picture; the year, the list and the
// calendar survive while the window is hidden.
#pragma once

#include "planners/CalendarioEventos.h"
#include "platform/RegistroVentanas.h"

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class PanelResultados;
class PictureBox;
class ServiciosMain;

class frmEventos : public QDialog, public VentanaTraducible {
    Q_OBJECT
public:
    frmEventos(ServiciosMain& principal, QWidget* propietario = nullptr);

    void Retraducir() override;
    void cmdCalcular_Click();
    void cmdCerrar_Click();
    void picCal_MouseDown(int button, int shift, float x, float y);
    void picCal_MouseMove(int button, int shift, float x, float y);

    QLineEdit* txtAno;
    QPushButton* cmdCalcular;
    QPushButton* cmdCerrar;
    PanelResultados* panel;  // lblCabecera, the list lstEventos and lblEstado
    PictureBox* picCal;
    QLabel *lblAno, *lblCal, *lblTitulo, *lblLeyenda;

    int anioCal = 0;          // year on screen; 0 until the first accepted calculation
    QString textoEventos;     // that year's answer
    std::optional<CalendarioEventos::Geometria> geometria;  // of the last drawing; none when degenerate
    CalendarioEventos::Celda hover{0, 0};

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void DibujarCalendario();
    void MarcarEventosCalendario(const CalendarioEventos::Geometria& g);
    std::optional<CalendarioEventos::Celda> CeldaBajo(float x, float y) const;

    ServiciosMain& principal_;
};
