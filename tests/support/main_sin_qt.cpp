// Entry point of the suites without Qt (the engine's): GoogleTest's own, with the return to the
// start-up state between tests (estado_inicial.h).
#include "tests/support/estado_inicial.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    apoyo::InstalarReinicioEntrePruebas();
    return RUN_ALL_TESTS();
}
