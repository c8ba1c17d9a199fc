// frmVista3D: the observer's surroundings as a 3D landscape seen from eye height, with the day
// paths of the Sun and the Moon, their rise, transit and set markers, the present positions,
// a compass rose and a status line naming what lies under the mouse.
//
// Life: created by the tools menu (mostrar) with no owner; kept in step by the main window's
// calls (ServiciosVista3D) while open; closing destroys it and all its state, so the next
// opening builds the terrain again (the tiles come from the cache).
//
// The terrain build lets the message loop run between its steps. One build at a time: a call
// arriving meanwhile (an activation, a new observer) does not start another; a new observer is
// built by the running build once its present pass ends; closing the window stops the build,
// which then touches nothing of the window. The build reads its heights from the tiles it
// fetched and decoded first, never downloading; when some could not be had no terrain is
// shown (never flat ground at sea level standing for it) and the status line says how many
// are missing; the next build (a new observer, the next opening) asks for them again, once the
// wait of a failed map tile has passed.
#pragma once

#include "platform/RegistroVentanas.h"
#include "services/ServiciosVista3D.h"
#include "views3d/modTerreno3D.h"
#include "views3d/modTrayectorias3D.h"
#include "views3d/modVista3D.h"

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class SuperficieGL3D;

class frmVista3D : public QWidget,
                   public VentanaTraducible,
                   public ServiciosVista3D,
                   public MostrableVista3D {
public:
    // Makes the terrain around a point ready for its heights (its tiles fetched and read);
    // answers how many tiles could not be had.
    using FuncionDescarga = std::function<int(double lat, double lon, double radioM)>;

    explicit frmVista3D(QWidget* parent = nullptr);
    ~frmVista3D() override;

    // ---- the main window's calls ----
    void Retraducir() override;
    void RuedaEvento(int delta);
    void ActualizarHora(double hLocal) override;
    void ActualizarFecha(int yyyy, int mm, int dd, double tzH, double hLocal) override;
    void ActualizarYaw(double yawDeg, double pitchDeg) override;
    void ActualizarObservador(double lat, double lon, double yawDeg, double pitchDeg) override;
    void mostrar(double lat, double lon, double yawInicial, double pitchInicial, int yyyy, int mm, int dd, double tzH,
                 double hLocal) override;

    // ---- what the window shows (tests) ----
    const modVista3D::EstadoVista3D& Estado() const { return e_; }
    const modTerreno3D::MallaTerreno* Malla() const { return e_.TerrenoListo ? malla_.get() : nullptr; }
    const modTrayectorias3D::TrayectoriasDia* Trayectorias() const {
        return e_.TrayectoriasListas ? &trayectorias_ : nullptr;
    }
    QString TextoEstado() const;
    bool Construyendo() const { return construyendo_; }
    // A frame drawn now (an empty image without OpenGL).
    QImage Captura();
    QWidget* picVista() const { return picVista_; }
    QCheckBox* chkCenital() const { return chkCenital_; }

    // ---- sources (the terrain module by default; tests give their own; empty restores) ----
    static void EstablecerFuentesTerreno(modTerreno3D::FuncionAltura altura, FuncionDescarga descarga);

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    void Form_Activate();
    void PrepararTerreno();
    void CalcularTrayectorias();
    void Redibujar();
    void Pintar(int W, int H);
    void ActualizarInfoRaton(float X, float Y);
    void Disponer();
    // The status line; while terrain tiles are missing, their notice comes first.
    void PonerEstado(const QString& texto);

    SuperficieGL3D* gl_ = nullptr;  // null when the platform has no OpenGL
    QWidget* picVista_ = nullptr;   // gl_, or a plain grey picture
    QCheckBox* chkCenital_ = nullptr;
    QLabel* lblEstado_ = nullptr;

    modVista3D::EstadoVista3D e_;
    std::unique_ptr<modTerreno3D::MallaTerreno> malla_;
    modTrayectorias3D::TrayectoriasDia trayectorias_;
    std::uint64_t generacionObservador_ = 0;  // grows with every new observer
    int tilesFaltan_ = 0;  // terrain tiles the last build could not have: no terrain shown
    bool construyendo_ = false;
    bool cerrado_ = false;
    bool arrastrando_ = false;
    int ratonX_ = 0, ratonY_ = 0;  // pixels, last drag step
};
