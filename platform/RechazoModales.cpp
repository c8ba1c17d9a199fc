#include "platform/RechazoModales.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QThread>

#include <cstdio>

namespace {

QList<QPointer<QWidget>> ModalesVisibles() {
    QList<QPointer<QWidget>> modales;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isModal()) modales << w;
    return modales;
}

// What a message box said, for whoever reads the program's standard error (a session's log).
void AnotarMensaje(const QMessageBox& caja) {
    if (caja.icon() == QMessageBox::Question) return;
    QString texto = caja.text();
    if (!caja.informativeText().isEmpty()) texto += u' ' + caja.informativeText();
    const QString linea = caja.windowTitle().isEmpty() ? texto : caja.windowTitle() + QStringLiteral(": ") + texto;
    std::fprintf(stderr, "%s\n", linea.toLocal8Bit().constData());
    std::fflush(stderr);
}

void Rechazar(QWidget& ventana) {
    if (auto* caja = qobject_cast<QMessageBox*>(&ventana)) {
        AnotarMensaje(*caja);
        // Its close box presses its Escape button; without one it ignores the close box.
        caja->close();
        if (caja->isVisible()) caja->reject();
    } else if (auto* dialogo = qobject_cast<QDialog*>(&ventana)) {
        dialogo->reject();
    } else {
        ventana.close();
    }
}

}  // namespace

RechazoModales::RechazoModales(QObject* padre) : QObject(padre) {
    // A modal window's loop waits for events at each turn: a window opened since, or one whose
    // upper window's code has returned, is turned down there.
    if (QAbstractEventDispatcher* despachador = QAbstractEventDispatcher::instance())
        connect(despachador, &QAbstractEventDispatcher::aboutToBlock, this, &RechazoModales::Ronda);
    Ronda();
}

void RechazoModales::Ronda() {
    QWidget* arriba = QApplication::activeModalWidget();
    if (arriba == nullptr) return;
    // Each modal window runs its own loop, one level deeper than the one under it.
    const int nivel = QThread::currentThread()->loopLevel();
    if (nivel >= nivelRechazo_ && esperan_.contains(arriba)) return;  // the one turned down has not returned yet
    nivelRechazo_ = nivel;
    esperan_ = ModalesVisibles();
    Rechazar(*arriba);
}
