// Text as a Windows editor saves it as "Unicode": a UTF-16 byte-order mark, then each UTF-16 code
// unit, low byte first (or high byte first for big-endian). Written out by hand, so that a test of
// the settings reader does not check it against the converter it uses.
#pragma once

#include <QByteArray>
#include <QString>

namespace apoyo_utf16 {

inline QByteArray EnUtf16(const QString& texto, bool grandeAlFinal = false) {
    QByteArray r = grandeAlFinal ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t u = texto.utf16()[i];
        const char bajo = static_cast<char>(u & 0xFF), alto = static_cast<char>(u >> 8);
        r.append(grandeAlFinal ? alto : bajo);
        r.append(grandeAlFinal ? bajo : alto);
    }
    return r;
}

}  // namespace apoyo_utf16
