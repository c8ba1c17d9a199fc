// frmAcercaDe: the About box, a small modal window with the program's name, version, author
// line, web address and mail address, as the main window's public texts hold them.
#pragma once

#include "platform/RegistroVentanas.h"

#include <QDialog>
#include <QString>

class QLabel;

class frmAcercaDe : public QDialog, public VentanaTraducible {
    Q_OBJECT
public:
    // The main window's public identification texts.
    struct TextosPrograma {
        QString NombrePrograma;
        QString VersionPrograma;  // "1.05"
        QString Copyright;
        QString Web;
        QString email;
    };

    explicit frmAcercaDe(QWidget* propietario);

    // Translates the caption and writes the texts ("Vers. " before the version).
    void Form_Load(const TextosPrograma& t);
    void Retraducir() override;

    QLabel* Image1 = nullptr;
    QLabel* lblNombrePrograma = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCopyright = nullptr;
    QLabel* lblWeb = nullptr;
    QLabel* lblEmail = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
};
