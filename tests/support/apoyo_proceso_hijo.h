// A test that must run in a program of its own (something Qt reads once, when the application
// starts or before its first use): this test executable started again with that test, kept
// disabled so that the whole run skips it, as its only filter.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

namespace apoyo_proceso_hijo {

// Runs the disabled test prueba ("Suite.DISABLED_Name") in a child process, with this run's
// environment and the variables of anadidas on top; it fails, showing the child's output, unless
// that test ran and passed.
inline void EjecutarEnHijo(const QString& prueba, const QProcessEnvironment& anadidas = {}) {
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    for (const QString& clave : anadidas.keys()) entorno.insert(clave, anadidas.value(clave));
    QProcess hijo;
    hijo.setProcessEnvironment(entorno);
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    hijo.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=") + prueba, QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(hijo.waitForFinished(120000)) << prueba.toStdString();
    const QString salida = QString::fromLocal8Bit(hijo.readAll());
    EXPECT_EQ(hijo.exitCode(), 0) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("[  PASSED  ] 1 test."))) << salida.toStdString();
}

}  // namespace apoyo_proceso_hijo
