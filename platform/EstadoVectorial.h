// The vector registers' state between our code and the libraries that share the thread.
//
// Qt's image routines (fills and blends, in their AVX2 versions) can return with the upper halves
// of the AVX registers still in use. The program itself is built for plain x86-64 (SSE2), and on
// many Intel processors every SSE instruction that follows pays a penalty until that state is
// cleared: a search can run several times slower on the window's thread than on its own.
// Limpiar() clears it. The engine stays free of it; its callers above clear the state.
#pragma once

namespace EstadoVectorial {

// Clears the upper halves of the AVX registers (the vzeroupper instruction) where the processor
// and the system have AVX; does nothing elsewhere or on other architectures. Costs a few cycles;
// safe on any thread, at any time outside AVX code (the compiler keeps nothing there across a
// call to it).
void Limpiar() noexcept;

}  // namespace EstadoVectorial
