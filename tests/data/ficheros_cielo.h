// A strict reader of the globe's star and constellation files, used to check what is committed
// under recursos/. Stricter than the globe's loader: a record that runs past the end, or bytes
// left after the last one, make the read fail.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstring>
#include <optional>

namespace ficheros_cielo {

inline QString Recurso(const char* relativa) {
    return QStringLiteral(VELMORA_SOURCE_DIR "/recursos/") + QString::fromUtf8(relativa);
}

// Little-endian fields read one after another; any read past the end clears `ok`.
class Lector {
public:
    explicit Lector(QByteArray datos) : d_(std::move(datos)) {}

    template <typename T>
    T Leer() {
        T v{};
        if (ok && pos_ + qsizetype(sizeof(T)) <= d_.size()) {
            std::memcpy(&v, d_.constData() + pos_, sizeof(T));  // the test machine is little-endian
            pos_ += sizeof(T);
        } else {
            ok = false;
        }
        return v;
    }
    QByteArray Bytes(qsizetype n) {
        if (!ok || n < 0 || pos_ + n > d_.size()) {
            ok = false;
            return {};
        }
        pos_ += n;
        return d_.mid(pos_ - n, n);
    }
    bool AlFinal() const { return pos_ == d_.size(); }

    bool ok = true;

private:
    QByteArray d_;
    qsizetype pos_ = 0;
};

inline QByteArray LeerFichero(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Estrella {
    float ra, dec, mag;  // degrees, degrees, visual magnitude
    QByteArray nombre;   // Windows-1252 bytes; empty when the record has none
};

inline std::optional<QList<Estrella>> LeerEstrellas(const QString& ruta) {
    Lector l(LeerFichero(ruta));
    const auto n = l.Leer<std::int32_t>();
    if (!l.ok || n < 1 || n > 200000)
        return std::nullopt;
    QList<Estrella> r;
    for (int i = 0; i < n && l.ok; ++i) {
        Estrella e{l.Leer<float>(), l.Leer<float>(), l.Leer<float>(), {}};
        const auto largo = l.Leer<std::int16_t>();
        if (largo >= 1 && largo <= 299)
            e.nombre = l.Bytes(largo);
        r << e;
    }
    if (!l.ok || !l.AlFinal())
        return std::nullopt;
    return r;
}

struct Segmento {
    std::int16_t constelacion;
    float ra1, dec1, ra2, dec2;  // degrees
};

struct Constelaciones {
    QList<QByteArray> nombres;
    QList<Segmento> segmentos;
};

inline std::optional<Constelaciones> LeerConstelaciones(const QString& ruta) {
    Lector l(LeerFichero(ruta));
    Constelaciones r;
    const auto nC = l.Leer<std::int32_t>();
    if (!l.ok || nC < 1 || nC > 500)
        return std::nullopt;
    for (int i = 0; i < nC && l.ok; ++i) {
        const auto largo = l.Leer<std::int16_t>();
        if (largo < 0 || largo > 200)
            return std::nullopt;
        r.nombres << l.Bytes(largo);
    }
    const auto nS = l.Leer<std::int32_t>();
    if (!l.ok || nS < 1 || nS > 50000)
        return std::nullopt;
    for (int i = 0; i < nS && l.ok; ++i) {
        Segmento s{};
        s.constelacion = l.Leer<std::int16_t>();
        s.ra1 = l.Leer<float>();
        s.dec1 = l.Leer<float>();
        s.ra2 = l.Leer<float>();
        s.dec2 = l.Leer<float>();
        r.segmentos << s;
    }
    if (!l.ok || !l.AlFinal())
        return std::nullopt;
    return r;
}

}  // namespace ficheros_cielo
