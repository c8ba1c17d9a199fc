// DialogoProgreso: what the two download progress windows (terrain, light pollution) share.
//
// Life: created for one job, its public fields set, then shown modally (exec) -> at its first
// activation, from the message loop of its modal run, it starts the job once (Trabajo): the job's
// downloads run without any wait and report back to that same loop, which paints the label and
// the bar each report updates (Avanzar) -> the job ends (Terminar, from its last report, or at
// once when a step of it fails) -> it closes itself. The window's thread never runs a loop of its
// own beyond the dialog's. The close box and the Escape key stop the job (Detenido; the downloads
// it runs are stopped at once) and the window closes when their end has been reported; the
// program's exit (modHTTP::DetenerDescargas) ends it the same way. It keeps its own font.
#pragma once

#include "platform/RegistroVentanas.h"

#include <QDialog>
#include <QString>

#include <functional>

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
    // Stops the job: its running downloads are stopped (DetenerTrabajo) and it ends once they have
    // reported their end.
    void Detener();

    QLabel* lblEstado = nullptr;
    PictureBox* picBarra = nullptr;

public slots:
    // The Escape key ends here: while the job runs it stops the job.
    void reject() override;

protected:
    // Starts the job, once, at the first activation. It ends by Terminar, called by the job's last
    // report (or from here when there is nothing to wait for); its steps run under Paso.
    virtual void Trabajo() = 0;
    // Stops the job's running downloads; their end is still reported (a stop asked for before
    // the job started stops them as soon as they start: Detenido() then holds).
    virtual void DetenerTrabajo() {}
    // The job has ended: the window closes. Once only.
    void Terminar();
    // Runs one step of the job (its start, a report of its downloads): a failure is said in the
    // log and ends the job, so the window still closes and the caller goes on.
    void Paso(const char* contexto, const std::function<void()>& paso);
    // Shows a status text and the bar; the dialog's own message loop paints them.
    void Avanzar(const QString& estado, double fraccion);

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void IniciarTrabajo();

    QString claveTitulo_, claveEstado_;
    bool TrabajoIniciado = false;
    bool terminado_ = false;
    bool detener_ = false;
};
