#include "map/DialogoProgreso.h"

#include "services/modI18n.h"
#include "platform/Intentar.h"
#include "platform/PictureBox.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ProgresoDescarga {

double FraccionBarra(double fraccion) {
    if (std::isnan(fraccion)) return 0.0;
    return std::clamp(fraccion, 0.0, 1.0);
}

}  // namespace ProgresoDescarga

DialogoProgreso::DialogoProgreso(const QString& nombre, const QString& claveTitulo, const QString& claveEstado,
                                 QWidget* owner)
    : QDialog(owner), claveTitulo_(claveTitulo), claveEstado_(claveEstado) {
    setObjectName(nombre);
    RegistroVentanas::Registrar(this);
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    lblEstado = new QLabel(QStringLiteral("Preparando..."), this);
    lblEstado->setObjectName(QStringLiteral("lblEstado"));
    lblEstado->setMinimumWidth(360);
    picBarra = new PictureBox(this);
    picBarra->setObjectName(QStringLiteral("picBarra"));
    picBarra->setFixedHeight(18);
    auto* capa = new QVBoxLayout(this);
    capa->addWidget(lblEstado);
    capa->addWidget(picBarra);
    Retraducir();
}

void DialogoProgreso::Retraducir() {
    setWindowTitle(modI18n::T(claveTitulo_));
    lblEstado->setText(modI18n::T(claveEstado_));
}

void DialogoProgreso::DibujarBarra(double fraccion) {
    const double f = ProgresoDescarga::FraccionBarra(fraccion);
    picBarra->Cls();
    picBarra->FilledBox(0, 0, picBarra->ScaleWidth() * f, picBarra->ScaleHeight(),
                        ColorRGB(ProgresoDescarga::ROJO_BARRA, ProgresoDescarga::VERDE_BARRA, ProgresoDescarga::AZUL_BARRA));
    picBarra->update();
}

void DialogoProgreso::Avanzar(const QString& estado, double fraccion) {
    lblEstado->setText(estado);
    DibujarBarra(fraccion);
}

void DialogoProgreso::Detener() {
    detener_ = true;
    if (!terminado_) DetenerTrabajo();
}

void DialogoProgreso::reject() {
    if (terminado_) {
        QDialog::reject();
        return;
    }
    Detener();  // the window closes itself once the job has ended
}

void DialogoProgreso::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (TrabajoIniciado) return;
    TrabajoIniciado = true;
    // Once the window is on screen, from the message loop of its modal run.
    QTimer::singleShot(0, this, &DialogoProgreso::IniciarTrabajo);
}

void DialogoProgreso::closeEvent(QCloseEvent* e) {
    if (!terminado_) {
        Detener();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void DialogoProgreso::IniciarTrabajo() {
    repaint();
    // The jobs download and read tiles: a failure ends the job and is said in the log; the window
    // still closes and the caller goes on.
    Paso("DialogoProgreso::IniciarTrabajo", [this] {
        Trabajo();
        // Stopped before it started: its downloads stop as soon as they start.
        if (detener_ && !terminado_) DetenerTrabajo();
    });
}

void DialogoProgreso::Paso(const char* contexto, const std::function<void()>& paso) {
    if (!Intentar(contexto, paso)) Terminar();
}

void DialogoProgreso::Terminar() {
    if (terminado_) return;
    terminado_ = true;
    accept();
}
