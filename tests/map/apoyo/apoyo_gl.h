// The window that the OpenGL drawing tests draw in (xvfb-run with Mesa): one map surface filling
// a 600 x 400 window, made once for a suite. Without OpenGL on the display there is no window and
// superficie_ stays null, for the suite's SetUp to skip on.
#pragma once

#include "map/SuperficieMapa.h"
#include "map/modOpenGL.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

class PruebaSuperficieGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!SuperficieMapa::OpenGLDisponible()) return;
        ventana_ = new QWidget;
        auto* l = new QVBoxLayout(ventana_);
        l->setContentsMargins(0, 0, 0, 0);
        superficie_ = new SuperficieMapa;
        l->addWidget(superficie_);
        ventana_->resize(600, 400);
        ventana_->show();
        QCoreApplication::processEvents();
    }
    static void TearDownTestSuite() {
        modOpenGL::DestruirContextoGL();
        delete ventana_;
        superficie_ = nullptr;
        ventana_ = nullptr;
    }

    // Shared by every suite built on this fixture: gtest runs one suite's tests together, and the
    // suite's end puts both back to null, so only one window is alive at a time.
    static inline QWidget* ventana_ = nullptr;
    static inline SuperficieMapa* superficie_ = nullptr;  // owned by ventana_
};
