// Steps of a sequence where one failing step must not stop the others (re-translating every
// control, releasing every service at exit, setting each box of a date).
#pragma once

#include <utility>

// Runs one step; an exception it throws is swallowed and the caller goes on with the next.
template <class F>
void Intentar(F&& paso) noexcept {
    try {
        std::forward<F>(paso)();
    } catch (...) {
    }
}
