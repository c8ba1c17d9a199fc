// Every test starts where the program starts. The modules keep state for the whole run (the
// settings, the sky state, the catalogues, the download queue, the hooks tests replace...); a
// test that leaves it changed would decide what the next test of the executable sees, which a
// run of one test per process (ctest) never shows, while a whole or shuffled run does.
//
// So each test executable has ReiniciarEstadoPrograma (estado_inicial.cpp), which puts every
// module of the floors it links back to its start-up state through the floors' resets
// (reinicio_pisos.h), and its main installs ReinicioEntrePruebas, which calls it after
// every test (the fixture's TearDown has run and its windows are gone) and after every suite
// (TearDownTestSuite has run). What a suite sets up for all its tests in SetUpTestSuite is
// therefore a resource of its own (a window, a table of test data), never a module's state.
#pragma once

#include <gtest/gtest.h>

// The resets of the floors this test executable links.
void ReiniciarEstadoPrograma();

namespace apoyo {

class ReinicioEntrePruebas : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override { ReiniciarEstadoPrograma(); }
    void OnTestSuiteEnd(const ::testing::TestSuite&) override { ReiniciarEstadoPrograma(); }
};

// Call from main, after InitGoogleTest.
inline void InstalarReinicioEntrePruebas() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReinicioEntrePruebas);
}

}  // namespace apoyo
