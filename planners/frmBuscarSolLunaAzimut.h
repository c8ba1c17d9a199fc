// frmBuscarSolLunaAzimut: when will the Sun or the Moon stand at a given azimuth above the
// horizon, from the main window's date on; the list moves the main window to a chosen line, and a
// compass shows the body's path around the program's instant with the searched direction.
//
// The window is created at its first opening and only hidden afterwards, so its inputs and its
// last list last the whole run. The compass is drawn when the window loads and after every
// search, at no other time.
#pragma once

#include "planners/BusquedaAzimut.h"
#include "platform/RegistroVentanas.h"

#include <QDialog>
#include <QLineF>
#include <QPointF>
#include <QString>
#include <optional>
#include <span>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class PanelResultados;
class PictureBox;
class ServiciosMain;

namespace BrujulaCielo {

// ---------------------------------------------------------------- constants

inline constexpr float MARGEN_PX = 22;  // between the outer ring and the picture's edge
inline constexpr float TIC_PX = 6;      // length of the 30-degree ticks
inline constexpr float SEPARACION_ETIQUETA_PX = 9;

// ---------------------------------------------------------------- records

// The compass in a picture: centre and radius of the horizon ring, pixels.
struct Geometria {
    float cx, cy, R;
};

// ---------------------------------------------------------------- procedures

// The compass of a picture of w × h pixels: R = the smaller of w/2 and h/2, less 22. Nothing
// when the picture is too small for a ring.
std::optional<Geometria> GeometriaDe(int w, int h);

// The point at distance r from the centre in the direction of an azimuth (north up, east right).
QPointF Punto(const Geometria& g, double azGrados, double r);

// The sky point of an altitude and an azimuth: the zenith at the centre, the horizon on the ring.
QPointF PuntoCielo(const Geometria& g, double azGrados, double altGrados);

// The path's segments: each sample at or above the horizon joined to the previous one when that
// was too; a sample below the horizon (or not finite) breaks the path.
std::vector<QLineF> TramosRuta(const Geometria& g, std::span<const double> az, std::span<const double> alt);

// The inputs of a search: the azimuth box's leading number (a comma read as a point; 0 without a
// number; nothing when it is not finite) and the days box's, halves to even, kept within 1..1100.
std::optional<double> LeerAzimut(const QString& texto);
int LeerDias(const QString& texto);

// The column header over the result lines.
QString CabeceraResultados();

}  // namespace BrujulaCielo

class frmBuscarSolLunaAzimut : public QDialog, public VentanaTraducible {
    Q_OBJECT
public:
    frmBuscarSolLunaAzimut(ServiciosMain& principal, QWidget* propietario = nullptr);

    void Retraducir() override;
    void cmdBuscar_Click();
    void cmdCerrar_Click();
    void DibujarBrujula();

    QComboBox* cmbCuerpo;
    QLineEdit* txtAzimut;
    QLineEdit* txtDias;
    QPushButton* cmdBuscar;
    QPushButton* cmdCerrar;
    PanelResultados* panel;
    PictureBox* picBrujula;
    QLabel *lblTitulo, *lblCuerpo, *lblAz, *lblAzAyuda, *lblDias, *lblDiasAyuda, *lblBrujula, *lblBrujulaInfo;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void EtiquetarPuntoCardinal(const BrujulaCielo::Geometria& g, double azGrados, const QString& texto);

    ServiciosMain& principal_;
};
