// Waits in tests. A wait is decided by the event it waits for (a condition the test can look at),
// never by a time: the time given is only a safety net, so generous that a loaded machine never
// reaches it, and reaching it fails the test (the functions answer false).
#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace apoyo_espera {

// Runs this thread's event loop for ms milliseconds: the pace of a pump or of a user between two
// gestures, or a while in which nothing may happen (a busy machine can only shorten what such a
// while sees, never turn it into a failure).
inline void Pausa(int ms) {
    QEventLoop bucle;
    QTimer::singleShot(ms, &bucle, &QEventLoop::quit);
    bucle.exec();
}

// The safety net of a wait: far beyond what any event of the tests takes on a busy machine.
inline constexpr std::chrono::milliseconds RED = std::chrono::minutes(2);

// Runs this thread's event loop (in short nested loops, which also delete the objects let go
// with deleteLater meanwhile) until condicion holds. False when the safety net ran out first.
template <typename Condicion>
bool Hasta(Condicion&& condicion, std::chrono::milliseconds red = RED) {
    const QDeadlineTimer tope(red);
    while (!condicion()) {
        if (tope.hasExpired()) return false;
        Pausa(5);
    }
    return true;
}

// Looks at condicion again and again, without an event loop (another thread or process does the
// work meanwhile), until it holds. False when the safety net ran out first.
template <typename Condicion>
bool HastaSinBucle(Condicion&& condicion, std::chrono::milliseconds red = RED) {
    const auto tope = std::chrono::steady_clock::now() + red;
    while (!condicion()) {
        if (std::chrono::steady_clock::now() >= tope) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace apoyo_espera
