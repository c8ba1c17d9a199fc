#include "platform/EstadoVectorial.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define VELMORA_X86_GNU 1
#include <immintrin.h>
#endif

namespace EstadoVectorial {

#ifdef VELMORA_X86_GNU

namespace {

// AVX that the system also saves and restores (the compiler's check reads XCR0 as well).
bool TieneAVX() noexcept {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}

// Built for AVX only here, so the rest of the program stays plain x86-64; never inlined into it.
__attribute__((target("avx"), noinline)) void CeroMitadesSuperiores() noexcept { _mm256_zeroupper(); }

}  // namespace

void Limpiar() noexcept {
    static const bool avx = TieneAVX();
    if (avx) CeroMitadesSuperiores();
}

#else

void Limpiar() noexcept {}

#endif

}  // namespace EstadoVectorial
