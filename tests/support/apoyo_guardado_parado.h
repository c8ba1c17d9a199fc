// Another copy of the program stopped for good in the middle of its save of a settings file (a
// debugger, a frozen session): a forked copy of this process that has read the file for its save,
// and so holds the save's lock, and then stops (apoyo_proceso_hijo::PararParaSiempre). It is ended
// (SIGKILL) and waited for at Terminar, or when it goes out of scope.
#pragma once

#include "platform/IniFile.h"
#include "tests/support/apoyo_proceso_hijo.h"

#include <QString>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/types.h>

namespace apoyo_proceso_hijo {

class GuardadoParado {
public:
    explicit GuardadoParado(const QString& ruta) {
        pid_ = Bifurcar([&ruta] {
            IniFile ini(ruta);
            if (!ini.load(IniFile::Lectura::ParaGuardar)) return 1;
            PararParaSiempre();
        });
        if (!EsperarParado(pid_)) {
            pid_ = -1;  // it has ended, and been waited for
            motivo_ = "the other copy ended instead of stopping (it could not read the file for its save)";
        } else if (CerrojoQueEncuentraOtro(ruta) != F_WRLCK) {
            motivo_ = "the other copy stopped without the save's lock";
            Terminar();
        }
    }
    GuardadoParado(const GuardadoParado&) = delete;
    GuardadoParado& operator=(const GuardadoParado&) = delete;
    ~GuardadoParado() { Terminar(); }

    // It is stopped, holding the save's lock; otherwise Motivo says what went wrong.
    bool Sostiene() const { return motivo_.empty(); }
    const std::string& Motivo() const { return motivo_; }

    // Ends it: its lock goes with it.
    void Terminar() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        Esperar(pid_);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string motivo_;
};

}  // namespace apoyo_proceso_hijo
