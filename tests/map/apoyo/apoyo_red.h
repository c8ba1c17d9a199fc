// What of the network is alive in this process: the network managers under the application
// object, and the threads that deliver socket events (each network manager's, named by Qt, and
// the blocking session's, named by modHTTP). And the downloads' time-outs a test holds off.
#pragma once

#include "map/modHTTP.h"
#include "tests/support/apoyo_espera.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QStringList>

namespace apoyo_red {

// Network managers the application object would delete in its destructor.
inline int RedesBajoLaAplicacion() {
    return static_cast<int>(QCoreApplication::instance()->findChildren<QNetworkAccessManager*>().size());
}

// Threads of this process whose name is one of the network's (the system keeps 15 characters
// of a thread's name).
inline QStringList HilosDeRed() {
    QStringList hilos;
    const QStringList tareas = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& tarea : tareas) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tarea));
        if (!comm.open(QIODevice::ReadOnly)) continue;  // ended meanwhile
        const QString nombre = QString::fromUtf8(comm.readAll()).trimmed();
        const bool deUnGestor = nombre.size() >= 8 && QStringLiteral("QNetworkAccessManager thread").startsWith(nombre);
        if (deUnGestor || nombre == u"modHTTP") hilos << nombre;
    }
    return hilos;
}

// The time-outs of the blocking and batch downloads as long as the tests' safety net: a request to
// a server that never answers stays open until the test acts, however slow the machine, instead of
// racing the program's own 4 s. The tests' reset of modHTTP puts the program's back.
inline void SinTiempoAgotado() {
    const int red = static_cast<int>(apoyo_espera::RED.count());
    modHTTP::EstablecerEsperas({red, red});
}

}  // namespace apoyo_red
