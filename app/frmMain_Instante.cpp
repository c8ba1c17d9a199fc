// frmMain: the program's instant. Date boxes, hour slider, UTC-offset box, the now button and
// IrAFechaHora; what each change refreshes.
#include "app/frmMain.h"

#include "services/modI18n.h"
#include "services/NombresHerramientas.h"
#include "services/ServiciosVista3D.h"
#include "platform/Reloj.h"

#include <QDateTime>
#include <cmath>
#include <QLineEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

using modI18n::T;

// ---------------------------------------------------------------- reading the controls

InstantePrograma::FechaLeida frmMain::FechaControles() const {
    // The three boxes are passed as raw text; parsing and validity are left to LeerFecha.
    return InstantePrograma::LeerFecha(txtYear->text(), txtMonth->text(), txtDay->text());
}

double frmMain::HusoControles() const { return InstantePrograma::LeerHuso(txtTZ->text()); }

QString frmMain::TextoAnio() const { return txtYear->text(); }
QString frmMain::TextoMes() const { return txtMonth->text(); }
QString frmMain::TextoDia() const { return txtDay->text(); }
int frmMain::MinutosHora() const { return hsbHour->value(); }
QString frmMain::TextoHuso() const { return txtTZ->text(); }

// Combines the date boxes, the slider's minutes and the offset box into one Julian day, which the
// globe and the footprint use as the program's instant.
double frmMain::ObtenerJDControles() const {
    return InstantePrograma::JDInstante(FechaControles(), hsbHour->value(), HusoControles());
}

double frmMain::HusoHorarioFecha(int anio, int mes, int dia) const {
    return InstantePrograma::HusoHorarioFecha(anio, mes, dia);
}

// Counts as automatic when the box's offset is within TOLERANCIA_HUSO of the last automatic
// offset.
bool frmMain::HusoEsAutomatico() const {
    return std::fabs(HusoControles() - HusoAutomatico) <= InstantePrograma::TOLERANCIA_HUSO;
}

double frmMain::HusoHorarioActual() const { return InstantePrograma::HusoHorarioActual(); }

int frmMain::DesfaseLocalUTCSegundos() const { return InstantePrograma::DesfaseLocalUTCSegundos(); }

// ---------------------------------------------------------------- the offset box

void frmMain::EscribirHusoPorCodigo(const QString& texto) {
    // The flag is raised around setText, so that txtTZ_Change and ValidarCambioHuso, which return
    // early on it, treat this write as the program's own.
    HusoPorCodigo = true;
    txtTZ->setText(texto);
    HusoPorCodigo = false;
}

void frmMain::ActualizarHusoAutomatico() {
    // ProponerHuso compares the box with the offset of the boxes' date and decides two things
    // apart: whether the automatic value changes, and whether the box is rewritten. A rewrite also
    // becomes the accepted text, the baseline for later validation.
    const InstantePrograma::PropuestaHuso p = InstantePrograma::ProponerHuso(
        FechaControles(), HusoControles(), HusoAutomatico,
        [this](int a, int m, int d) { return HusoHorarioFecha(a, m, d); });
    if (p.actualizarAutomatico) HusoAutomatico = p.nuevo;
    if (p.reescribirCaja) {
        EscribirHusoPorCodigo(InstantePrograma::TextoHuso(p.nuevo));
        TextoHusoAceptado = txtTZ->text();
    }
}

// Returns whether the box's text may be used. Writes made by code always pass. Otherwise the text
// is judged against the last accepted text. Wait leaves the box as typed. Reject restores the
// accepted text and shows a status message for 6 seconds. Ask falls through to a Yes/No question
// whose default is No.
bool frmMain::ValidarCambioHuso() {
    if (HusoPorCodigo) return true;
    switch (InstantePrograma::ClasificarTextoHuso(txtTZ->text(), TextoHusoAceptado)) {
    case InstantePrograma::DecisionHuso::Aceptar:
        return true;
    case InstantePrograma::DecisionHuso::Esperar:
        return false;
    case InstantePrograma::DecisionHuso::Rechazar:
        EscribirHusoPorCodigo(TextoHusoAceptado);
        statusBar()->showMessage(T(QStringLiteral("main.status.tz_invalido")), 6000);
        return false;
    case InstantePrograma::DecisionHuso::Preguntar:
        break;
    }
    // On Yes the typed text becomes the accepted one; on No the box is put back to the accepted
    // text.
    const QString texto = txtTZ->text();
    if (Preguntar(T(QStringLiteral("msg.tz.confirmar.pregunta")),
                  T(QStringLiteral("msg.tz.confirmar.titulo")), QMessageBox::No) == QMessageBox::Yes) {
        TextoHusoAceptado = texto;
        return true;
    }
    EscribirHusoPorCodigo(TextoHusoAceptado);
    return false;
}

// Only an accepted offset refreshes the panel and the map; a waiting or rejected text leaves both
// as they were.
void frmMain::txtTZ_Change() {
    if (HusoPorCodigo) return;
    if (!ValidarCambioHuso()) return;
    ActualizarPanelInfo(false);
    RedibujarMapa();  // direction lines, day paths, terminator and scrub bar follow the offset
}

// Leaving the box runs the same check; its result is not used, only its rollback or question.
void frmMain::txtTZ_LostFocus() { ValidarCambioHuso(); }

// ---------------------------------------------------------------- date boxes

void frmMain::CambioFecha() {
    // The automatic offset is updated first, so the panel, the map and the 3D view are computed
    // with the new date's offset.
    ActualizarHusoAutomatico();
    ActualizarPanelInfo(false);
    RedibujarMapa();  // the map's lines and paths belong to the date too
    SincronizarFechaVista3D();
}

void frmMain::txtYear_Change() { CambioFecha(); }
void frmMain::txtMonth_Change() { CambioFecha(); }
void frmMain::txtDay_Change() { CambioFecha(); }

// ---------------------------------------------------------------- hour slider

void frmMain::hsbHour_ValorCambiado() {
    // While the thumb is dragged the quick path runs; the release sets the value for good.
    if (hsbHour->isSliderDown())
        hsbHour_Scroll();
    else
        hsbHour_Change();
}

void frmMain::hsbHour_Change() {
    ActualizarPanelInfo(false);
    RedibujarMapa();
    NotificarHoraVista3D();
}

// The drag path asks for the quick panel update and repaints Frame1 at once, so the panel follows
// the thumb without waiting for the event loop.
void frmMain::hsbHour_Scroll() {
    ActualizarPanelInfo(true);
    Frame1->repaint();
    RedibujarMapa();
    NotificarHoraVista3D();
}

// Sends fractional hours, e.g. 810 minutes → 13.5, and only when the 3D view window is registered.
void frmMain::NotificarHoraVista3D() {
    auto* v = RegistroVentanas::BuscarComo<ServiciosVista3D>(NombresHerramientas::VISTA3D);
    if (!v) return;
    v->ActualizarHora(hsbHour->value() / 60.0);
}

// ---------------------------------------------------------------- now, go to a moment

void frmMain::PonerAhoraEnControles() {
    // The slider holds minutes since midnight, e.g. 14:35 → 875; seconds are dropped.
    const QDateTime ahora = Reloj::Ahora();
    const QDate f = ahora.date();
    const QTime h = ahora.time();
    txtYear->setText(QString::number(f.year()));
    txtMonth->setText(QString::number(f.month()));
    txtDay->setText(QString::number(f.day()));
    hsbHour->setValue(h.hour() * 60 + h.minute());
}

void frmMain::cmdAhora_Click() {
    PonerAhoraEnControles();
    ActualizarPanelInfo(false);
    RedibujarMapa();
}

// Unlike cmdAhora_Click, this does a full refresh and also brings the 3D view to the new date.
void frmMain::IrAFechaHora(int yy, int mm, int dd, int hh, int mn) {
    txtYear->setText(QString::number(yy));
    txtMonth->setText(QString::number(mm));
    txtDay->setText(QString::number(dd));
    hsbHour->setValue(InstantePrograma::MinutosDeHora(hh, mn));
    RefrescarTodo();
    SincronizarFechaVista3D();
}
