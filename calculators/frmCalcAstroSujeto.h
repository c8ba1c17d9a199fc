// frmCalcAstroSujeto: how large the Sun or the Moon looks behind a subject. Every change of the
// height, the distance or the body recomputes (modCalcAstroSujeto) and redraws the scene to
// scale. Shown modeless by the tools menu; closing hides it with its inputs.
#pragma once

#include "calculators/modCalcAstroSujeto.h"
#include "platform/Color.h"
#include "platform/RegistroVentanas.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class PictureBox;

class frmCalcAstroSujeto : public QDialog, public VentanaTraducible {
    Q_OBJECT
public:
    explicit frmCalcAstroSujeto(QWidget* propietario = nullptr);

    void Retraducir() override;
    void Calcular();
    void DibujarEsquema();

    bool DatosValidos() const { return datosValidos; }
    double AnguloSujeto() const { return angSujeto; }

    QGroupBox* frDatos = nullptr;
    QLabel* lblAltura = nullptr;
    QLineEdit* txtAltura = nullptr;
    QLabel* lblDist = nullptr;
    QLineEdit* txtDist = nullptr;
    QLabel* lblAstro = nullptr;
    QComboBox* cmbAstro = nullptr;
    QGroupBox* frResult = nullptr;
    QLabel* lblAngSubN = nullptr;
    QLabel* lblAngSubVal = nullptr;
    QLabel* lblAngAstroN = nullptr;
    QLabel* lblAngAstroVal = nullptr;
    QLabel* lblRelN = nullptr;
    QLabel* lblRelVal = nullptr;
    QLabel* lblDeqN = nullptr;
    QLabel* lblDeqVal = nullptr;
    QGroupBox* frEsquema = nullptr;
    PictureBox* picEsq = nullptr;
    QPushButton* cmdCerrar = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CrearControles();
    void Form_Load();
    void cmbAstro_Click();
    void Disco(double x, double y, double radio, ColorVB color);

    bool cargando = false;
    bool datosValidos = false;
    double angSujeto = 0;   // degrees, last valid subject angle
    double diamAstro = 0;   // degrees
    bool esSol = false;
    QString nombreAstro;
};
