// The dark look of the 3D view and of the panorama viewer stays on their own controls: the
// message boxes they own and the viewer's file dialog show their texts in the colours the same
// dialogs have on their own, while the windows' labels and check box stay light grey.
#include "map/SuperficieMapa.h"
#include "platform/Rutas.h"
#include "views3d/Avisos3D.h"
#include "views3d/frmFotoEsfera.h"
#include "views3d/frmVista3D.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString GRIS_CLARO = QColor(224, 224, 224).name();

// The colour a widget writes its text in, as "#rrggbb".
QString ColorTexto(const QWidget* w) {
    return w->palette().color(w->foregroundRole()).name();
}

// Runs `abrir`, which opens a modal dialog, and returns the colours of the dialog's visible
// labels, read while it is open; the dialog is then closed.
QStringList ColoresDelDialogo(const std::function<void()>& abrir) {
    QStringList colores;
    bool visto = false;
    QTimer::singleShot(0, [&] {
        QWidget* d = QApplication::activeModalWidget();
        if (!d) return;
        visto = true;
        for (const QLabel* l : d->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty()) colores << ColorTexto(l);
        if (auto* dialogo = qobject_cast<QDialog*>(d)) dialogo->reject();
    });
    abrir();
    EXPECT_TRUE(visto) << "no dialog opened";
    return colores;
}

// The colour of a message box's text when nothing around it has a look of its own.
QString ColorDeUnaCajaSola() {
    QMessageBox sola(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("texto"));
    sola.ensurePolished();
    const QLabel* l = sola.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    return l ? ColorTexto(l) : QString();
}

class DialogosPropios : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SuperficieMapa::OpenGLDisponible()) GTEST_SKIP() << "no OpenGL on this display";
        ASSERT_TRUE(programa_.isValid());
        EstablecerCarpetaPrograma(programa_.path());
        Avisos3D::Establecer({});  // real message boxes
        frmFotoEsfera::EstablecerDialogo({});  // the real file dialog
    }
    void TearDown() override { EstablecerCarpetaPrograma(QString()); }

    QTemporaryDir programa_;
};

TEST_F(DialogosPropios, LaCajaDeMensajesDeCadaVentanaConSusColores) {
    const QString propio = ColorDeUnaCajaSola();
    ASSERT_NE(propio.toStdString(), GRIS_CLARO.toStdString());
    auto esfera = std::make_unique<frmFotoEsfera>();
    auto vista = std::make_unique<frmVista3D>();
    for (QWidget* ventana : {static_cast<QWidget*>(esfera.get()), static_cast<QWidget*>(vista.get())}) {
        const QStringList colores = ColoresDelDialogo([ventana] {
            Avisos3D::Mostrar(ventana, QMessageBox::Warning, QStringLiteral("Velmora"),
                              QStringLiteral("No se pudo cargar la imagen /tmp/x.jpg"));
        });
        ASSERT_FALSE(colores.isEmpty()) << ventana->objectName().toStdString();
        for (const QString& c : colores) EXPECT_EQ(c.toStdString(), propio.toStdString()) << ventana->objectName().toStdString();
    }
    // The windows' own controls keep their light grey.
    esfera->ensurePolished();
    vista->ensurePolished();
    EXPECT_EQ(ColorTexto(esfera->lblInfo()).toStdString(), GRIS_CLARO.toStdString());
    EXPECT_EQ(ColorTexto(vista->chkCenital()).toStdString(), GRIS_CLARO.toStdString());
    for (const QLabel* l : vista->findChildren<QLabel*>()) EXPECT_EQ(ColorTexto(l).toStdString(), GRIS_CLARO.toStdString()) << l->objectName().toStdString();
}

TEST_F(DialogosPropios, ElDialogoDeArchivosDelVisorConSusColores) {
    QFileDialog solo;
    solo.setOption(QFileDialog::DontUseNativeDialog);
    solo.ensurePolished();
    const QLabel* referencia = solo.findChild<QLabel*>();
    ASSERT_NE(referencia, nullptr);
    const QString propio = ColorTexto(referencia);
    ASSERT_NE(propio.toStdString(), GRIS_CLARO.toStdString());

    auto esfera = std::make_unique<frmFotoEsfera>();
    esfera->show();
    QApplication::processEvents();
    const QStringList colores = ColoresDelDialogo([&esfera] { esfera->cmdAbrirImagen()->click(); });
    ASSERT_FALSE(colores.isEmpty());
    for (const QString& c : colores) EXPECT_EQ(c.toStdString(), propio.toStdString());
}

}  // namespace
