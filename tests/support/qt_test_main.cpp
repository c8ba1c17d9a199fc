// Entry point of the suites that need Qt: one application for the whole run, the program's own
// (platform/AplicacionVelmora.h), so events reach the tests' windows as they reach the program's,
// and the return to the start-up state between tests (estado_inicial.h).
//
// Suites run under xvfb-run. A test that draws nothing must not die because the display went
// away (a lost Xvfb, a test run from a plain console): when the X server cannot be reached,
// Qt falls back to its offscreen platform. A platform chosen in QT_QPA_PLATFORM is kept.
#include "platform/AplicacionVelmora.h"
#include "tests/support/estado_inicial.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A write to a pipe or socket whose other end is gone (a child that ended, the X server's
    // connection) fails with EPIPE and is reported, instead of ending the whole suite at once by
    // SIGPIPE with no word of which write it was.
    std::signal(SIGPIPE, SIG_IGN);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb;offscreen");
    AplicacionVelmora app(argc, argv);
    if (QGuiApplication::platformName() != u"xcb" && !qEnvironmentVariableIsEmpty("DISPLAY"))
        std::fprintf(stderr, "note: no X display; tests run on the '%s' platform\n",
                     qPrintable(QGuiApplication::platformName()));
    apoyo::InstalarReinicioEntrePruebas();
    return RUN_ALL_TESTS();
}
