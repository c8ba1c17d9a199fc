// frmVista3D: the observer's surroundings as a 3D landscape seen from eye height, with the day
// paths of the Sun and the Moon, their rise, transit and set markers, the present positions,
// a compass rose and a status line naming what lies under the mouse.
//
// Life: created by the tools menu (mostrar) with no owner; kept in step by the main window's
// calls (ServiciosVista3D) while open; closing destroys it and all its state, so the next
// opening builds the terrain again (the tiles come from the cache).
//
// The terrain build never waits on the window's thread: a pass prepares the observer's zone
// without any wait (modDEM::PreparacionZonaDEM: its tiles fetched on the download session's
// thread, decoded on a worker thread, put into the terrain's memory on the window's thread and
// held there until the pass ends), and when it is ready the window builds the mesh in one go
// (milliseconds) on the next turn of the event loop. One build at a time: a call arriving
// meanwhile (an activation, a new observer) does not start another; a new observer is built by
// the running build once its present pass ends (a pass whose observer is no longer the latest
// builds no mesh). Closing or destroying the window stops the build at once: the zone's requests
// aborted at their connections, nothing more asked for, nothing of the window touched after.
// The mesh reads its heights from the tiles the pass decoded, never downloading; when some could
// not be had no terrain is shown (never flat ground at sea level standing for it) and the status
// line says how many are missing; the next build (a new observer, the next opening) asks for
// them again, once the wait of a failed map tile has passed.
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
    // Makes the terrain around a point ready for its heights (its tiles fetched and read) without
    // waiting: listo(faltan) comes later, from the window's thread's event loop, with how many
    // tiles could not be had. Destroying the object it answers stops the preparation at once;
    // listo is not called after. listo must not destroy that object itself.
    using FuncionPreparacion = std::function<std::unique_ptr<QObject>(double lat, double lon, double radioM,
                                                                      std::function<void(int faltan)> listo)>;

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
    // Both are called on the window's thread only.
    static void EstablecerFuentesTerreno(modTerreno3D::FuncionAltura altura, FuncionPreparacion preparacion);

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    void Form_Activate();
    void PrepararTerreno();
    // A pass of the build: the latest observer's zone asked for, then its mesh.
    void EmpezarPasada();
    void ZonaPreparada(std::uint64_t pasada, int faltan);
    // Its mesh (or none, tiles missing), or a new pass for a newer observer.
    void TerminarPasada(std::uint64_t pasada, int faltan);
    // The pass was the latest observer's: the build ends, its zone let go.
    void TerminarConstruccion();
    void CalcularTrayectorias();
    void Redibujar();
    void Pintar(int W, int H);
    void ActualizarInfoRaton(float X, float Y);
    void Disponer();
    // The status line; while terrain tiles are missing, their notice comes first.
    void PonerEstado(const QString& texto);
    // The caption: the observer shown, or the view's name before it has one.
    void PonerTitulo();

    SuperficieGL3D* gl_ = nullptr;  // null when the platform has no OpenGL
    QWidget* picVista_ = nullptr;   // gl_, or a plain grey picture
    QCheckBox* chkCenital_ = nullptr;
    QLabel* lblEstado_ = nullptr;

    modVista3D::EstadoVista3D e_;
    std::unique_ptr<modTerreno3D::MallaTerreno> malla_;
    modTrayectorias3D::TrayectoriasDia trayectorias_;
    std::uint64_t generacionObservador_ = 0;  // grows with every new observer
    std::uint64_t pasada_ = 0;                // grows with every pass of a build
    std::uint64_t generacionPasada_ = 0;      // generacionObservador_ when the present pass began
    double latPasada_ = 0, lonPasada_ = 0;    // its observer
    std::unique_ptr<QObject> preparacion_;    // its zone, held until the pass ends
    int tilesFaltan_ = 0;  // terrain tiles the last build could not have: no terrain shown
    bool construyendo_ = false;
    bool cerrado_ = false;
    bool arrastrando_ = false;
    int ratonX_ = 0, ratonY_ = 0;  // pixels, last drag step
};
