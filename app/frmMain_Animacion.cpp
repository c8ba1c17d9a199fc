// frmMain: the day animation. It only moves the hour slider; the slider's handler refreshes.
#include "app/frmMain.h"

#include "services/modI18n.h"
#include "platform/Numeros.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

// Toggles the timer, then labels the button from the timer's new state: "parar" while it runs and
// "play" while it is stopped.
void frmMain::cmdAnimDia_Click() {
    if (tmrAnimDia->isActive())
        tmrAnimDia->stop();
    else
        tmrAnimDia->start();
    cmdAnimDia->setText(modI18n::T(tmrAnimDia->isActive() ? QStringLiteral("main.btn.parar")
                                                          : QStringLiteral("main.btn.play")));
}

void frmMain::ActualizarEtiquetaVelocidad() {
    lblVelocidadValor->setText(FormatoNumero(hsbAnimVel->value(), u"00"));
}

// Each tick only advances the hour slider by the step SiguienteMinutoAnimacion derives from the
// current minute and the speed slider.
void frmMain::tmrAnimDia_Timer() {
    hsbHour->setValue(InstantePrograma::SiguienteMinutoAnimacion(hsbHour->value(), hsbAnimVel->value()));
}
