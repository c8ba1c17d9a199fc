// VelmoraFotoQuintel: a planner for landscape and night-sky photographers.
//
// Environment (for headless runs; nothing else is read from the environment):
//   VELMORA_CAPTURA=<file.png>  once the main window has started, save a picture of it to that
//                               file, then close it through the close box's path.
// SIGTERM, SIGHUP, SIGINT and the session manager's end of the session close it the same way,
// without a question (platform/FinDelSistema.h, frmMain::CerrarPorElSistema); it then ends with
// status 0. No window waits for a user then: open dialogs are cancelled, and a message (a save
// that failed) is written to standard error instead.
#include "app/frmMain.h"
#include "platform/AplicacionVelmora.h"
#include "platform/ArchivoSeguro.h"
#include "platform/FinDelSistema.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <cstdio>

namespace {

// Grabs the window into a PNG and asks it to close as a window manager's close box does.
void CapturarYCerrar(frmMain& ventana, const QString& archivo) {
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    const bool guardado = ventana.grab().save(&png, "PNG") &&
                          ReemplazarArchivo(archivo, {png.data()}, ModoReemplazo::Duradero) == ReemplazoArchivo::Hecho;
    std::fprintf(stderr, "%s %s\n", guardado ? "Screenshot saved:" : "Could not save screenshot:",
                 qPrintable(archivo));
    if (QWindow* w = ventana.windowHandle())
        QCoreApplication::postEvent(w, new QCloseEvent);
    else
        ventana.close();
}

}  // namespace

int main(int argc, char** argv) {
    // Logout, shutdown, a closed terminal and Ctrl+C close the window as its close box does, from
    // the first moment: one that comes during start-up waits for the event loop.
    FinDelSistema::AnotarSenales();
    AplicacionVelmora app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VelmoraFotoQuintel"));

    auto* ventana = new frmMain;
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    FinDelSistema::Atender([ventana = QPointer<frmMain>(ventana)] { return ventana && ventana->CerrarPorElSistema(); });
    ventana->Form_Load();

    const QString captura = qEnvironmentVariable("VELMORA_CAPTURA");
    if (!captura.isEmpty())
        QTimer::singleShot(1500, ventana, [ventana, captura] { CapturarYCerrar(*ventana, captura); });

    return app.exec();
}
