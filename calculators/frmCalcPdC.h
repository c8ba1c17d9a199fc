// frmCalcPdC: the depth-of-field calculator window. Every change of an input recomputes
// (modCalcPdC) and redraws the schematic of the sharp zone. Its texts are Spanish in every
// language. Shown modal by the tools menu; closing hides it with its inputs and results.
#pragma once

#include "calculators/modCalcPdC.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class PictureBox;

class frmCalcPdC : public QDialog {
    Q_OBJECT
public:
    explicit frmCalcPdC(QWidget* propietario = nullptr);

    void CalcularProfundidadCampo();
    void DibujarEsquemaPdC();

    const modCalcPdC::ResultadoPdC& Resultado() const { return resultado; }
    bool DatosValidos() const { return datosValidos; }

    QGroupBox* frDatos = nullptr;
    QLabel* lblFocal = nullptr;
    QLineEdit* txtFocal = nullptr;
    QLabel* lblApertura = nullptr;
    QLineEdit* txtApertura = nullptr;
    QLabel* lblDist = nullptr;
    QLineEdit* txtDist = nullptr;
    QLabel* lblSensor = nullptr;
    QComboBox* cmbSensor = nullptr;
    QLabel* lblCoc = nullptr;
    QLineEdit* txtCoc = nullptr;
    QLabel* lblNota = nullptr;
    QGroupBox* frResult = nullptr;
    QLabel* lblHfN = nullptr;
    QLabel* lblHfVal = nullptr;
    QLabel* lblNearN = nullptr;
    QLabel* lblNearVal = nullptr;
    QLabel* lblFarN = nullptr;
    QLabel* lblFarVal = nullptr;
    QLabel* lblDofN = nullptr;
    QLabel* lblDofVal = nullptr;
    QLabel* lblFovEffN = nullptr;
    QLabel* lblFovEffVal = nullptr;
    QGroupBox* frEsq = nullptr;
    PictureBox* picEsq = nullptr;
    QPushButton* cmdCerrar = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CrearControles();
    void Form_Load();
    void cmbSensor_Click();
    void txtCoc_Change();

    bool cargando = false;
    // The last valid computation (an invalid one clears datosValidos alone).
    bool datosValidos = false;
    modCalcPdC::ResultadoPdC resultado;
};
