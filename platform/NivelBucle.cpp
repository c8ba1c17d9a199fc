#include "platform/NivelBucle.h"

#include <QCoreApplication>
#include <QThread>

namespace NivelBucle {
namespace {

// processEvents() runs no QEventLoop, so QThread::loopLevel() does not count it.
thread_local int gProcesando = 0;

}  // namespace

bool Anidado() { return gProcesando > 0 || QThread::currentThread()->loopLevel() > PRINCIPAL; }

void ProcesarEventos() {
    ++gProcesando;
    QCoreApplication::processEvents();
    --gProcesando;
}

}  // namespace NivelBucle
