/*
 * Each event delivery is bracketed by EstadoVectorial::Limpiar before and after Qt's own notify,
 * whose result passes through unchanged.
 */
#include "platform/AplicacionVelmora.h"

#include "platform/EstadoVectorial.h"

AplicacionVelmora::AplicacionVelmora(int& argc, char** argv) : QApplication(argc, argv) {}

bool AplicacionVelmora::notify(QObject* receptor, QEvent* evento) {
    EstadoVectorial::Limpiar();
    const bool atendido = QApplication::notify(receptor, evento);
    EstadoVectorial::Limpiar();
    return atendido;
}
