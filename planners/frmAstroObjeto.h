// frmAstroObjeto: when does the Sun or the Moon stand behind a real object seen from a
// standpoint? The inputs, the object's geometry, the day scan, the range scan with its pass list
// and the framing sketch of the chosen instant (AlineacionObjeto holds the logic).
//
// Created at its first opening and only hidden afterwards, so inputs, list and sketch survive.
// The main window calls RefrescarDesdeMapa after every panel refresh: the observer (and an
// active target) are copied into the coordinate boxes and everything is recalculated.
#pragma once

#include "planners/AlineacionObjeto.h"
#include "platform/RegistroVentanas.h"
#include "services/HerramientasNotificadas.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class PictureBox;
class ServiciosMain;

class frmAstroObjeto : public QDialog, public VentanaTraducible, public ReceptorMapa {
    Q_OBJECT
public:
    frmAstroObjeto(ServiciosMain& principal, QWidget* propietario = nullptr);

    void Retraducir() override;
    void RefrescarDesdeMapa() override;

    void Recalcular();
    void DibujarEsquema();
    void cmbAstro_Click();
    void cmdDia_Click();
    void cmdRango_Click();
    void RellenarLista();
    void lstAlin_Click();
    void lstAlin_DblClick();

    QLineEdit *txtObsLat, *txtObsLon, *txtObsAlt, *txtObsCam;
    QLineEdit *txtObjLat, *txtObjLon, *txtObjAlt, *txtObjH, *txtObjW;
    QComboBox *cmbAstro, *cmbSensor;
    QRadioButton *optVertical, *optHorizontal;
    QLineEdit *txtFocal, *txtDias, *txtIlumMin;
    QCheckBox* chkLlena;
    QPushButton *cmdDia, *cmdRango, *cmdVerTodos, *cmdVerCoinc, *cmdCerrar;
    QLabel *lblDistV, *lblAzV, *lblElevV, *lblAngObjV, *lblAngAstV;
    QLabel *lblEstado, *lblCabecera, *lblLista;
    QListWidget* lstAlin;
    PictureBox* picEsq;
    QGroupBox *frObs, *frObj, *frOpc, *frRes, *frEsq;
    QLabel *lblObsLat, *lblObsLon, *lblObsAlt, *lblObsCam, *lblObjLat, *lblObjLon, *lblObjAlt, *lblObjH, *lblObjW;
    QLabel *lblAstro, *lblFocal, *lblSensor, *lblEncuadre, *lblDias;
    QLabel *lblDistN, *lblAzN, *lblElevN, *lblAngObjN, *lblAngAstN;

    // The window's state, read by the tests.
    AlineacionObjeto::Geometria geo;
    AlineacionObjeto::Instante sim;
    AlineacionObjeto::TablaPasos tabla;
    bool soloCoinc = false;

protected:
    void closeEvent(QCloseEvent* e) override;
    // The sketch is drawn again at the size its box takes (the first showing, a resize, a
    // language whose texts move the columns).
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    void Form_Load();
    AlineacionObjeto::Entradas LeerEntradas() const;
    bool EsLuna() const;
    AlineacionObjeto::Fuente FuenteObservador(bool luna) const;
    void CopiarDesdeMain();

    ServiciosMain& principal_;
    bool cargando = false;
};
