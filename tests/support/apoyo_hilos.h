// What a thread of this process is doing, as the kernel shows it: the event a test waits for when
// the work it watches gives no sign of its own (a thread that waits on a pipe, a program waiting
// for events). A copy of the program that waits for a lock says so itself, at its pause between
// two tries (apoyo_pausa_cerrojo.h).
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace apoyo_hilos {

// This thread's id (gettid).
inline pid_t HiloActual() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// The threads of this process.
inline std::vector<pid_t> Hilos() {
    std::vector<pid_t> hilos;
    for (const QString& n : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        hilos.push_back(static_cast<pid_t>(n.toInt()));
    return hilos;
}

// The system call a thread sleeps in, with its first arguments (numbers as the registers hold
// them), read from its /proc/.../syscall; nothing while the thread runs, or sleeps outside any call.
struct Llamada {
    long numero = -1;
    std::uintptr_t argumentos[3] = {};
};
inline std::optional<Llamada> LeerLlamada(const QString& archivo) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<QByteArray> campos = f.readAll().simplified().split(' ');  // "running" while it runs
    bool ok = false;
    Llamada l;
    l.numero = campos.value(0).toLong(&ok);
    if (!ok || l.numero < 0 || campos.size() < 4) return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        l.argumentos[i] = static_cast<std::uintptr_t>(campos[i + 1].toULongLong(&ok, 0));
        if (!ok) return std::nullopt;
    }
    return l;
}
// Of a thread of this process.
inline std::optional<Llamada> LlamadaEnCurso(pid_t hilo) {
    return LeerLlamada(QStringLiteral("/proc/self/task/%1/syscall").arg(hilo));
}
// Of the main thread of another process (a child of this one).
inline std::optional<Llamada> LlamadaDelProceso(qint64 pid) {
    return LeerLlamada(QStringLiteral("/proc/%1/syscall").arg(pid));
}

// True while the main thread of the process pid sleeps waiting for events: in poll on two sources
// or more (an event loop waits on its wake-up and the program's own sources at once; a wait for one
// answer of the display server, during start-up, on that one alone), or in select or epoll.
inline bool EsperandoEventos(qint64 pid) {
    const std::optional<Llamada> l = LlamadaDelProceso(pid);
    if (!l) return false;
    if (l->numero == SYS_ppoll) return l->argumentos[1] >= 2;
#ifdef SYS_poll
    if (l->numero == SYS_poll) return l->argumentos[1] >= 2;
#endif
#ifdef SYS_select
    if (l->numero == SYS_select) return true;
#endif
#ifdef SYS_epoll_wait
    if (l->numero == SYS_epoll_wait) return true;
#endif
    return l->numero == SYS_pselect6 || l->numero == SYS_epoll_pwait;
}

}  // namespace apoyo_hilos
