// frmFotoEsfera: the spherical-panorama viewer. An equirectangular image (360 x 180 degrees)
// wrapped on a sphere, turned by dragging (with a glide after the release), brought nearer or
// farther by two buttons or the wheel; the images of a folder beside the program
// ("imag/esferas") are listed, any other is opened through the file dialog.
//
// Closing destroys it: every opening starts with the default folder, no image, zoom 2.5 and no
// rotation. The list and the folder it names always go together: a file from the dialog that
// cannot be loaded changes neither.
#pragma once

#include "platform/RegistroVentanas.h"
#include "views3d/modFotoEsfera.h"

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class SuperficieGL3D;

class frmFotoEsfera : public QWidget, public VentanaTraducible {
public:
    // The open-file dialog: the initial folder in, the chosen path out (empty: cancelled).
    using FuncionDialogo = std::function<QString(QWidget* padre, const QString& carpetaInicial)>;

    explicit frmFotoEsfera(QWidget* parent = nullptr);
    ~frmFotoEsfera() override;

    void Retraducir() override;
    void AplicarZoom(bool acercar);

    // ---- what the window shows (tests) ----
    const modFotoEsfera::CamaraEsfera& Camara() const { return camara_; }
    QString Carpeta() const { return carpeta_; }
    const QStringList& Archivos() const { return archivos_; }
    bool TieneTextura() const { return texId_ != 0; }
    bool InerciaActiva() const;
    QImage Captura();
    QListWidget* lstImagenes() const { return lstImagenes_; }
    QPushButton* cmdAbrirImagen() const { return cmdAbrirImagen_; }
    QWidget* picEsfera() const { return picEsfera_; }
    QLabel* lblInfo() const { return lblInfo_; }

    static void EstablecerDialogo(FuncionDialogo f);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    bool CargarTextura(const QString& ruta);
    void DibujarEsfera();
    void ListarImagenes(const QString& carpeta);
    void ActualizarInfoImagen(const QString& ruta);
    void LiberarGL();
    void cmdAbrirImagen_Click();
    void lstImagenes_Click();
    void tmrInerciaE_Timer();
    void Disponer();

    SuperficieGL3D* gl_ = nullptr;  // null when the platform has no OpenGL
    QWidget* picEsfera_ = nullptr;
    QListWidget* lstImagenes_ = nullptr;
    QPushButton* cmdAbrirImagen_ = nullptr;
    QPushButton* cmdZoomIn_ = nullptr;
    QPushButton* cmdZoomOut_ = nullptr;
    QLabel* lblTitulo_ = nullptr;
    QLabel* lblZoomLabel_ = nullptr;
    QLabel* lblInfo_ = nullptr;
    QTimer* tmrInerciaE_ = nullptr;

    modFotoEsfera::CamaraEsfera camara_;
    modFotoEsfera::AcumuladorRueda rueda_;
    unsigned texId_ = 0;
    QString carpeta_;
    QStringList archivos_;
    bool arrastrando_ = false;
    int ultimoX_ = 0, ultimoY_ = 0;
};
