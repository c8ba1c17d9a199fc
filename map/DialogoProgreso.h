// DialogoProgreso: what the two download progress windows (terrain, light pollution) share.
//
// Life: created for one job, its public fields set, then shown modally -> at its first
// activation it runs the job once (Trabajo), letting the message loop run while tiles arrive ->
// it closes itself. The close box and the Escape key stop the job (Detenido; the downloads it
// runs end at once) and the window closes when the job has returned. It keeps its own font.
#pragma once

#include "platform/RegistroVentanas.h"

#include <QDialog>
#include <QString>

#include <atomic>

class QLabel;
class PictureBox;

namespace ProgresoDescarga {

// The filled share of a progress bar: the fraction clamped to 0..1, 0 when it is not a number.
double FraccionBarra(double fraccion);

// Colour of the filled part, RGB(70, 140, 220).
inline constexpr int ROJO_BARRA = 70, VERDE_BARRA = 140, AZUL_BARRA = 220;

}  // namespace ProgresoDescarga

class DialogoProgreso : public QDialog, public VentanaTraducible {
    Q_OBJECT
public:
    // nombre: the window's name; claveTitulo, claveEstado: the language keys of its caption and
    // of its status label.
    DialogoProgreso(const QString& nombre, const QString& claveTitulo, const QString& claveEstado,
                    QWidget* owner = nullptr);

    void Retraducir() override;
    // Clears the bar and fills the fraction of its width.
    void DibujarBarra(double fraccion);
    bool TrabajoTerminado() const { return terminado_; }
    // The user stopped the job (close box or Escape).
    bool Detenido() const { return detener_; }
    // Stops the job: its downloads watch this flag.
    void Detener() { detener_ = true; }

    QLabel* lblEstado = nullptr;
    PictureBox* picBarra = nullptr;

public slots:
    // The Escape key ends here: while the job runs it stops the job.
    void reject() override;

protected:
    // The job, run once at the first activation.
    virtual void Trabajo() = 0;
    // Shows a status text and the bar, then lets the message loop run.
    void Avanzar(const QString& estado, double fraccion);
    // The flag the job's downloads watch.
    const std::atomic<bool>* Detencion() const { return &detener_; }

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void EjecutarTrabajo();

    QString claveTitulo_, claveEstado_;
    bool TrabajoIniciado = false;
    bool terminado_ = false;
    std::atomic<bool> detener_{false};
};
