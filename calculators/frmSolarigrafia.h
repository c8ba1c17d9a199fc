// frmSolarigrafia: the solargraphy preview window. It reads its own boxes only: the main window
// fills them once through PrefijarDesdeContexto (tools menu) and never hears from it again.
//
// Life: created by the tools menu, it loads with the saved observer, offset 1 and today; closing it
// (button or close box) destroys it, so the next opening starts afresh. The gauges follow the
// elevation and roll boxes as they are typed; the preview changes only on the button.
#pragma once

#include "calculators/modSolarigrafia.h"
#include "platform/RegistroVentanas.h"
#include "services/HerramientasMenu.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class PictureBox;

class frmSolarigrafia : public QWidget, public VentanaTraducible, public HerramientasMenu::PrefijableSolarigrafia {
    Q_OBJECT
public:
    // Builds the controls and loads the window (Form_Load).
    explicit frmSolarigrafia(QWidget* propietario = nullptr);

    void Retraducir() override;
    void PrefijarDesdeContexto(double lat, double lon, double tz, int anio, int mes, int dia, double tgtLat,
                               double tgtLon) override;

    // The preview run: checks the boxes, then draws the day arcs and the summary.
    void Previsualizar();
    // Both camera gauges, from the elevation and roll boxes.
    void DibujarIndicadores();

    QGroupBox *frLugar = nullptr, *frFechas = nullptr, *frCamara = nullptr, *frPreview = nullptr;
    QLabel *lblLat = nullptr, *lblLon = nullptr, *lblTZ = nullptr;
    QLabel *lblFechaIni = nullptr, *lblFechaFin = nullptr, *lblPaso = nullptr;
    QLabel *lblProyeccion = nullptr, *lblAzCam = nullptr, *lblElevCam = nullptr, *lblRollCam = nullptr;
    QLabel *lblDist = nullptr, *lblMatW = nullptr, *lblMatH = nullptr;
    QLabel *lblResumen = nullptr, *lblHint = nullptr;
    QLineEdit *txtLat = nullptr, *txtLon = nullptr, *txtTZ = nullptr;
    QLineEdit *txtFechaIni = nullptr, *txtFechaFin = nullptr, *txtPasoMin = nullptr;
    QLineEdit *txtAzCam = nullptr, *txtElevCam = nullptr, *txtRollCam = nullptr;
    QLineEdit *txtDist = nullptr, *txtMatW = nullptr, *txtMatH = nullptr;
    QComboBox* cmbProyeccion = nullptr;
    PictureBox *picPreview = nullptr, *picElevCam = nullptr, *picRollCam = nullptr;
    QPushButton *cmdPrevisualizar = nullptr, *cmdCerrar = nullptr;

private:
    void CrearControles();
    void Form_Load();
    modSolarigrafia::EntradasPreview Entradas() const;
};
