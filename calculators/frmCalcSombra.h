// frmCalcSombra: the shadow-length calculator window. Every change of the height or the Sun's
// altitude recomputes (modCalcSombra) and redraws the schematic. The main window calls
// ActualizarDesdeSol after every panel refresh, loaded and hidden alike, so the altitude box
// follows the Sun of the program's instant; a typed altitude lasts until the next refresh.
// Shown modeless by the tools menu; closing hides it.
#pragma once

#include "calculators/modCalcSombra.h"
#include "platform/Color.h"
#include "platform/RegistroVentanas.h"
#include "services/HerramientasNotificadas.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class PictureBox;

class frmCalcSombra : public QDialog, public VentanaTraducible, public ReceptorSol {
    Q_OBJECT
public:
    explicit frmCalcSombra(QWidget* propietario = nullptr);

    void Retraducir() override;
    // Writes the current Sun altitude into its box when one is known; the box recomputes.
    void ActualizarDesdeSol() override;
    void CalcularSombra();
    void DibujarEsquemaSombra();

    const modCalcSombra::ResultadoSombra& Resultado() const { return resultado; }

    QGroupBox* frDatos = nullptr;
    QLabel* lblAltura = nullptr;
    QLineEdit* txtAltura = nullptr;
    QLabel* lblAltSol = nullptr;
    QLineEdit* txtAltSol = nullptr;
    QLabel* lblAuto = nullptr;
    QGroupBox* frResult = nullptr;
    QLabel* lblSombraNombre = nullptr;
    QLabel* lblSombraVal = nullptr;
    QLabel* lblFactorNombre = nullptr;
    QLabel* lblFactorVal = nullptr;
    QGroupBox* frEsq = nullptr;
    PictureBox* picEsq = nullptr;
    QPushButton* cmdCerrar = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CrearControles();
    void Form_Load();
    void DibujarPersona(double x, double y, double alto);
    void DibujarSol(const QPointF& centro, double radio, double rayoDesde, double rayoHasta);

    modCalcSombra::ResultadoSombra resultado;
};
