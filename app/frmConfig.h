// frmConfig: the settings dialog. It edits what has no other control in the program: the Sun
// and Moon curve colours of the timeline, the Earth image of the globe, the effect of the
// map/globe switch and the information-and-tips option.
//
// Colours act on the settings record at once; OK applies the rest and writes the settings file;
// Cancel restores what the record held when the dialog opened; the close box only hides (colour
// changes stay). The image in use is selected in the list; when it is not there (deleted, or in
// another folder) the default Earth image is (TEXTURA_POR_DEFECTO; the first image when that is
// gone too), and OK gives the globe that image. Otherwise the globe image changes only when the
// user picks another image than the one in use.
#pragma once

#include "services/modGDIPlus.h"
#include "platform/RegistroVentanas.h"
#include "platform/Color.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace ConfigDialogo {

inline constexpr char SIN_IMAGENES[] = "(ninguna)";
inline constexpr char TEXTURA_POR_DEFECTO[] = "mundo_200401.jpg";  // the Earth image of a new install
inline constexpr int EFECTO_MAXIMO = 2;

// The text after the last "\" or "/" of a path; the whole text without one.
QString NombreArchivoDeRuta(const QString& ruta);

// The folder of the globe images: recursos/mundo_texturas beside the program.
QString CarpetaTexturas();

// File names of the images in the folder: the .jpg files, then .jpeg, .png, .tif and .bmp (any
// case), each kind sorted by name without regard to case.
QStringList ListarTexturasGlobo(const QString& carpeta);

// The list index of the image in use: TexturaGlobo's file name, or the default Earth image when
// none is configured, compared without case; -1 when the list does not hold it.
int IndiceTexturaEnUso(const QStringList& nombres, const QString& texturaGlobo);

// The image selected when the dialog opens: the one in use; when the list does not hold it (a
// file deleted since, one in another folder), the default Earth image, so that OK gives the globe
// an Earth again (the folder also holds the Moon, Sun and Milky Way pictures); the first image
// when the default is gone too. -1 for an empty list.
int IndiceSeleccionInicial(const QStringList& nombres, const QString& texturaGlobo);

// What OK does to TexturaGlobo: the new full path when the user picked another image than the
// one preselected and its path differs from the texture of the opening; nothing otherwise.
std::optional<QString> TexturaAlAceptar(const QStringList& nombres, int indicePreseleccion, int indiceElegido,
                                        const QString& carpeta, const QString& texturaInicial);

// The effect to select when the list is refilled: the one shown before, else Transicion; within
// 0..2.
int IndiceEfecto(int seleccionPrevia, int transicion);

// The message for an Earth image the globe could not load, with the reason, in the program's
// language.
QString TextoTexturaNoCargada(const QString& ruta, modGDIPlus::FalloImagen fallo);

}  // namespace ConfigDialogo

class frmConfig : public QDialog, public VentanaTraducible {
    Q_OBJECT
public:
    // Replaces the globe's Earth texture with the image at the path; why it could not.
    using RecargaGlobo = std::function<modGDIPlus::FalloImagen(const QString& ruta)>;
    // Shows a warning (tests record it instead).
    using FuncionAviso = std::function<void(const QString& texto)>;

    frmConfig(QWidget* propietario, RecargaGlobo recargar);
    void EstablecerAviso(FuncionAviso aviso);

    // Creation: translation and font rule.
    void Form_Load();
    // The opening steps, each time before the dialog appears.
    void PrepararApertura();
    void Retraducir() override;

    void cmdPickSol_Click();
    void cmdPickLuna_Click();
    void cmdRestaurar_Click();
    void cmdAceptar_Click();
    void cmdCancelar_Click();

    QGroupBox* frColores = nullptr;
    QLabel* lblColorSol = nullptr;
    QLabel* lblSwatchSol = nullptr;
    QPushButton* cmdPickSol = nullptr;
    QLabel* lblColorLuna = nullptr;
    QLabel* lblSwatchLuna = nullptr;
    QPushButton* cmdPickLuna = nullptr;
    QPushButton* cmdRestaurar = nullptr;
    QGroupBox* frGlobo = nullptr;
    QLabel* lblTexLabel = nullptr;
    QComboBox* cmbGloboTextura = nullptr;
    QLabel* lblGloboInfo = nullptr;
    QGroupBox* frTransicion = nullptr;
    QLabel* lblTransLabel = nullptr;
    QComboBox* cmbTransicion = nullptr;
    QGroupBox* frameVarios = nullptr;
    QCheckBox* chkMostrarInfoConsejos = nullptr;
    QPushButton* cmdAceptar = nullptr;
    QPushButton* cmdCancelar = nullptr;

    // Values of the opening, restored by Cancel.
    ColorVB ColorSolInicial = 0;
    ColorVB ColorLunaInicial = 0;
    QString TexturaInicial;
    int TransicionInicial = 0;

public slots:
    // Escape and Cancel restore; the close box only hides.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CrearControles();
    void PintarMuestrasColor();
    void ListarTexturasGlobo();
    void CargarEfectosTransicion();

    void Avisar(const QString& texto);

    RecargaGlobo recargar_;
    FuncionAviso aviso_;
    QStringList texturas_;       // file names listed
    int indiceTexturaInicial_ = -1;  // the image in use in the list; -1 when it is not listed
};
