#include "platform/FinDelSistema.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace FinDelSistema {
namespace {

// The handler writes into [1]; the event loop reads [0].
int gTuberia[2] = {-1, -1};

// Only what a signal handler may call: write, and errno kept for the code it interrupted.
void AnotarSenal(int senal) {
    const int errnoInterrumpido = errno;
    const auto numero = static_cast<unsigned char>(senal);
    // A full pipe already holds a request that has not been read: this one adds nothing.
    [[maybe_unused]] const ssize_t escritos = ::write(gTuberia[1], &numero, 1);
    errno = errnoInterrumpido;
}

// Reads the pipe on the event loop and watches the application's Quit event.
class Receptor : public QObject {
public:
    explicit Receptor(QObject* padre) : QObject(padre) {
        if (gTuberia[0] < 0) return;  // no signals noted: the session's end alone
        auto* aviso = new QSocketNotifier(gTuberia[0], QSocketNotifier::Read, this);
        connect(aviso, &QSocketNotifier::activated, this, &Receptor::LeerSenales);
    }

    std::function<bool()> cerrar;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        return evento->type() == QEvent::Quit && objeto == QCoreApplication::instance() && cerrar && cerrar();
    }

private:
    void LeerSenales() {
        // However many signals came, they ask for the same thing.
        unsigned char numeros[64];
        while (::read(gTuberia[0], numeros, sizeof numeros) > 0) {
        }
        if (cerrar) cerrar();
    }
};

QPointer<Receptor> gReceptor;

}  // namespace

bool AnotarSenales() {
    if (gTuberia[0] >= 0) return true;
    if (::pipe2(gTuberia, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction accion {};
    accion.sa_handler = AnotarSenal;
    sigemptyset(&accion.sa_mask);
    // The program's own system calls go on after the handler (a save is never cut short by one).
    accion.sa_flags = SA_RESTART;
    bool todas = true;
    for (const int senal : SENALES) {
        struct sigaction antes {};
        if (::sigaction(senal, nullptr, &antes) != 0) {
            todas = false;
            continue;
        }
        // A signal the program was started ignoring (nohup, a background job of a script) stays
        // ignored: whoever started it asked for the program to outlive that signal.
        if (antes.sa_handler == SIG_IGN) continue;
        todas = ::sigaction(senal, &accion, nullptr) == 0 && todas;
    }
    return todas;
}

void Atender(std::function<bool()> cerrar) {
    if (!gReceptor) {
        gReceptor = new Receptor(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(gReceptor);
    }
    gReceptor->cerrar = std::move(cerrar);
}

}  // namespace FinDelSistema
