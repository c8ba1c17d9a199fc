// Steps that can fail inside a sequence that goes on: the failure is skipped and said once in the log.
#include "platform/Intentar.h"
#include "tests/support/apoyo_avisos.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The record of failures already written outlives a single test, so it is cleared both before and
// after each one; otherwise a failure written in one test would be silenced in the next.
class IntentarAvisos : public ::testing::Test {
protected:
    void SetUp() override { OlvidarFallosAvisados(); }
    void TearDown() override { OlvidarFallosAvisados(); }
};

// Intentar returns true when the step finishes and false when it throws, whether a std::exception
// or another value such as 42. Later steps still run, and the push done by step two before its
// throw stays, giving {1, 2, 3}.
TEST_F(IntentarAvisos, UnPasoQueFallaNoDetieneLosSiguientes) {
    std::vector<int> hechos;
    EXPECT_TRUE(Intentar("prueba: uno", [&] { hechos.push_back(1); }));
    EXPECT_FALSE(Intentar("prueba: dos", [&] {
        hechos.push_back(2);
        throw std::runtime_error("no");
    }));
    EXPECT_FALSE(Intentar("prueba: tres", [&] { throw 42; }));
    EXPECT_TRUE(Intentar("prueba: cuatro", [&] { hechos.push_back(3); }));
    EXPECT_EQ(hechos, (std::vector<int>{1, 2, 3}));
}

// The written line is "who: what()". For a thrown value that is not an exception, only the "who: "
// prefix is checked.
TEST_F(IntentarAvisos, ElFalloDiceQuienYQueFallo) {
    CapturaAvisos avisos;
    Intentar("modDescargas: tesela", [] { throw std::runtime_error("disco lleno"); });
    Intentar("frmMain: rueda", [] { throw 42; });
    // ASSERT stops the test here so the indexing below never runs on a shorter list.
    ASSERT_EQ(avisos.Avisos().size(), 2);
    EXPECT_EQ(avisos.Avisos()[0], QStringLiteral("modDescargas: tesela: disco lleno"));
    EXPECT_TRUE(avisos.Avisos()[1].startsWith(QStringLiteral("frmMain: rueda: ")));
}

TEST_F(IntentarAvisos, UnPasoQueTerminaNoEscribeNada) {
    CapturaAvisos avisos;
    Intentar("prueba", [] {});
    EXPECT_TRUE(avisos.Avisos().isEmpty());
}

// A failure on every tick of a timer is written once; another failure, or the same one after the
// log was reset, is written again.
TEST_F(IntentarAvisos, CadaFalloDistintoSeEscribeUnaVez) {
    CapturaAvisos avisos;
    for (int i = 0; i < 50; ++i) Intentar("bomba", [] { throw std::runtime_error("sin red"); });
    EXPECT_EQ(avisos.Contar(QStringLiteral("bomba: sin red")), 1);
    Intentar("bomba", [] { throw std::runtime_error("respuesta truncada"); });
    Intentar("otra", [] { throw std::runtime_error("sin red"); });
    EXPECT_EQ(avisos.Avisos().size(), 3);
    // After the reset the same pair is written again; the capture keeps the earlier line, so the
    // count becomes 2.
    OlvidarFallosAvisados();
    Intentar("bomba", [] { throw std::runtime_error("sin red"); });
    EXPECT_EQ(avisos.Contar(QStringLiteral("bomba: sin red")), 2);
}

// Four threads each make 200 calls with the same pair, 800 in all, and exactly one line is
// expected.
TEST_F(IntentarAvisos, FallosDesdeVariosHilosSeEscribenUnaVez) {
    CapturaAvisos avisos;
    std::vector<std::thread> hilos;
    for (int h = 0; h < 4; ++h)
        hilos.emplace_back([] {
            for (int i = 0; i < 200; ++i) AvisarFalloUnaVez("descarga", "tiempo agotado");
        });
    // Every thread is joined before counting, so all 800 calls have finished.
    for (std::thread& h : hilos) h.join();
    EXPECT_EQ(avisos.Contar(QStringLiteral("descarga: tiempo agotado")), 1);
}

}  // namespace
