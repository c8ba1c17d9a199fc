// What of the network is alive in this process: the network managers under the application
// object, and the threads that deliver socket events (each network manager's, named by Qt, and
// the blocking session's, named by modHTTP).
#pragma once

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

}  // namespace apoyo_red
