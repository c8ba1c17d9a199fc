// Reading and dirtying the upper halves of the AVX registers, for the tests and benchmarks of the
// vector state (platform/EstadoVectorial.h). The state is read with XGETBV 1 (which state
// components are in use); where the processor has no AVX or cannot tell, Legible() is false and
// the rest does nothing.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <cstdint>

namespace apoyo_vectorial {

inline bool Legible() {
    static const bool legible = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        __builtin_cpu_init();
        if (!__builtin_cpu_supports("avx") || !__get_cpuid_count(0xD, 1, &a, &b, &c, &d)) return false;
        return (a & (1u << 2)) != 0;  // XGETBV with ECX = 1
    }();
    return legible;
}

// The upper halves of the YMM registers are in use (not in their cleared state).
inline bool MitadesSuperioresEnUso() {
    if (!Legible()) return false;
    unsigned bajo = 0, alto = 0;
    __asm__ volatile("xgetbv" : "=a"(bajo), "=d"(alto) : "c"(1));
    return (bajo & (1u << 2)) != 0;
}

// Leaves the upper halves in use, as a library's AVX2 routine that returns without vzeroupper.
// Written in assembly so that no compiler adds the vzeroupper itself.
inline void EnsuciarMitadesSuperiores() {
    if (!Legible()) return;
    __asm__ volatile("vpcmpeqd %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");
}

// Clears the upper halves (vzeroupper), as a process that never ran AVX code has them.
inline void LimpiarMitadesSuperiores() {
    if (!Legible()) return;
    __asm__ volatile("vzeroupper");
}

}  // namespace apoyo_vectorial

#else

namespace apoyo_vectorial {
inline bool Legible() { return false; }
inline bool MitadesSuperioresEnUso() { return false; }
inline void EnsuciarMitadesSuperiores() {}
inline void LimpiarMitadesSuperiores() {}
}  // namespace apoyo_vectorial

#endif
