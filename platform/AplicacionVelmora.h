// The program's application object: a QApplication whose every delivered event starts and ends
// with the vector registers clean (EstadoVectorial), so that a handler's numeric work runs at its
// plain speed whatever Qt painted before it, and so does the work that follows a nested paint
// (repaint(), grab(), processEvents()).
#pragma once

#include <QApplication>

class AplicacionVelmora : public QApplication {
    Q_OBJECT
public:
    AplicacionVelmora(int& argc, char** argv);

    bool notify(QObject* receptor, QEvent* evento) override;
};
