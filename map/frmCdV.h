// frmCdV: the options window of the field-of-view footprint. Its controls are the settings (the
// main window reads them through Ajustes() whenever it draws); every change calls back the main
// window's RefrescarFOV, and choosing the aim "Objetivo" first calls its ActivarDestino.
//
// Life: created and loaded hidden at the end of the main window's start-up, shown modeless and
// owned by the main window, hidden when closed, destroyed with the other windows at exit.
// Nothing is saved: each run starts from the load-time defaults.
#pragma once

#include "map/modCampoVision.h"
#include "platform/RegistroVentanas.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class PictureBox;

namespace PreviewCdV {

inline constexpr int LADO_MINIMO = 20;      // pixels: a smaller picture keeps its old sketch
inline constexpr int Y_DESTINO = 30;        // pixels from the top, target dot and axis top
inline constexpr int MARGEN_OBSERVADOR = 28;  // pixels from the bottom, observer dot

// The sketch's geometry on a w x h picture for a horizontal angle of view (degrees): the axis
// x, the observer's y and the wedge's half width and height. Nothing below 20 x 20 pixels.
struct Geometria {
    int cx = 0;
    int yObs = 0;
    int dx = 0;
    int dy = 0;
    double semiangulo = 0;  // radians, after the 0.5..88 degree limits
};
std::optional<Geometria> CalcularGeometria(int w, int h, double hFOVdeg);

// "FOV 73,7°": one decimal with the locale's separator.
QString TextoPreview(double hFOVdeg, const QLocale& locale = QLocale::system());

}  // namespace PreviewCdV

class frmCdV : public QDialog, public VentanaTraducible {
    Q_OBJECT
public:
    struct Retrollamadas {
        std::function<void()> RefrescarFOV;    // the main window's refresh of text, sketch and map
        std::function<void()> ActivarDestino;  // the main window's target becomes active
    };

    frmCdV(QWidget* propietario, Retrollamadas r);

    // Translates, applies the font rule, fills and selects the lists (each selection refreshes
    // once) and sets up the focal-length scroll bar without touching the text box.
    void Form_Load();
    void Retraducir() override;
    // The sketch of the horizontal angle (degrees, not capped; 0 for an invalid focal length).
    void DibujarPreview(double hFOVdeg);

    // The settings as the controls hold them now.
    modCampoVision::AjustesCdV Ajustes() const;

    QScrollBar* HScrollFocal = nullptr;
    QPushButton* cmdCerrar = nullptr;
    QComboBox* cmbSensor = nullptr;
    QLineEdit* txtFocal = nullptr;
    QCheckBox* chkOrient = nullptr;
    QComboBox* cmbApuntar = nullptr;
    QLineEdit* txtAzManual = nullptr;
    QComboBox* cmbRadio = nullptr;
    PictureBox* picPreview = nullptr;
    QLabel* lblSensor = nullptr;
    QLabel* lblFocal = nullptr;
    QLabel* lblApuntar = nullptr;
    QLabel* lblAzManual = nullptr;
    QLabel* lblRadio = nullptr;
    QLabel* lblFOVInfo = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CrearControles();
    void Refrescar();
    void cmdCerrar_Click();
    void txtFocal_Change();
    void cmbApuntar_Click();
    void SincronizarFocalDesdeScroll();
    static void Llenar(QComboBox* lista, const QStringList& textos, int indice);

    Retrollamadas r_;
    bool bloqueo = false;
};
