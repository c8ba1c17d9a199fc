// The warnings the program writes to the log while a test runs: CapturaAvisos installs a message
// handler for its lifetime and keeps every warning's text (the previous handler comes back after).
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class CapturaAvisos {
public:
    CapturaAvisos() : previo_(qInstallMessageHandler(&CapturaAvisos::Anotar)), externa_(actual_) { actual_ = this; }
    ~CapturaAvisos() {
        actual_ = externa_;
        qInstallMessageHandler(previo_);
    }
    CapturaAvisos(const CapturaAvisos&) = delete;
    CapturaAvisos& operator=(const CapturaAvisos&) = delete;

    const QStringList& Avisos() const { return avisos_; }
    // How many warnings contain `texto`.
    int Contar(const QString& texto) const {
        int n = 0;
        for (const QString& a : avisos_) n += a.contains(texto) ? 1 : 0;
        return n;
    }

private:
    static void Anotar(QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
        if (tipo == QtWarningMsg && actual_ != nullptr) actual_->avisos_.append(texto);
    }

    inline static CapturaAvisos* actual_ = nullptr;
    QtMessageHandler previo_;
    CapturaAvisos* externa_;
    QStringList avisos_;
};
