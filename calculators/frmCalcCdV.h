// frmCalcCdV: the field-of-view calculator window. Every edit recomputes the angles of view
// and the coverage at 100 m (modCalcCdV) and redraws the two-panel schematic. Shown modal by the
// tools menu; closing hides it, so its inputs and results stay for the next opening.
#pragma once

#include "platform/RegistroVentanas.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class PictureBox;

class frmCalcCdV : public QDialog, public VentanaTraducible {
    Q_OBJECT
public:
    explicit frmCalcCdV(QWidget* propietario = nullptr);

    void Retraducir() override;
    void CalcularCampoVision();
    void DibujarEsquemaCdV();

    bool DatosValidos() const { return datosValidos; }
    double AnguloH() const { return angH; }
    double AnguloV() const { return angV; }

    QGroupBox* frDatos = nullptr;
    QLabel* lblFocal = nullptr;
    QLineEdit* txtFocal = nullptr;
    QLabel* lblSensor = nullptr;
    QComboBox* cmbSensor = nullptr;
    QLabel* lblSensorW = nullptr;
    QLineEdit* txtSensorW = nullptr;
    QLabel* lblSensorH = nullptr;
    QLineEdit* txtSensorH = nullptr;
    QLabel* lblAuto = nullptr;
    QGroupBox* frResult = nullptr;
    QLabel* lblAngHN = nullptr;
    QLabel* lblAngH = nullptr;
    QLabel* lblAngVN = nullptr;
    QLabel* lblAngV = nullptr;
    QLabel* lblAngDN = nullptr;
    QLabel* lblAngD = nullptr;
    QLabel* lblCobN = nullptr;
    QLabel* lblCob = nullptr;
    QGroupBox* frEsquema = nullptr;
    PictureBox* picEsquema = nullptr;
    QPushButton* cmdCerrar = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CrearControles();
    void Form_Load();
    void cmbSensor_Click();
    void txtSensor_Change();
    void DibujarPanelAngulo(double x0, double w, double h, double angulo, const QString& titulo, bool lateral);

    bool cargando = false;
    bool datosValidos = false;
    double angH = 0;  // degrees, last valid horizontal angle
    double angV = 0;  // degrees, last valid vertical angle
};
