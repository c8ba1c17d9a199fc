/*
 * Turns the star and constellation files' bytes into sky catalogues. A bounds-checked
 * little-endian reader pulls counts, floats and name bytes in order, each record's right ascension
 * and declination becomes a unit vector, and names are decoded from Windows-1252. The file readers
 * first fetch the bytes with a size cap and map the open result to a read result, and only then
 * parse. A parse fills a local catalogue and moves it into the caller's only after every record
 * has passed, and the constellation reader also places each figure's label at the averaged
 * direction of its segment ends.
 */
#include "views3d/modCatalogosCielo.h"

#include "engine/modAstro.h"
#include "platform/ArchivoRegular.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace modGlobo {

namespace {

using modAstro::GRAD_A_RAD;

// Little-endian fields one after another; a read past the end clears ok.
class Lector {
public:
    // Holds a reference to the bytes, not a copy, so the array must outlive the reader.
    explicit Lector(const QByteArray& d) : d_(d) {}
    qint64 Restantes() const { return d_.size() - pos_; }
    template <typename T>
    T Leer() {
        // Once ok is false every later read returns zero without moving, so a caller can read a
        // whole record and test ok once. Example: with 3 bytes left, Leer<qint32> clears ok and
        // returns 0.
        if (!ok || Restantes() < static_cast<qint64>(sizeof(T))) {
            ok = false;
            return T{};
        }
        const T v = qFromLittleEndian<T>(d_.constData() + pos_);
        pos_ += sizeof(T);
        return v;
    }
    // The 32 bits are reinterpreted as a float through memcpy; NaN or infinity clears ok, so a
    // non-finite coordinate or magnitude refuses the file.
    float Real() {
        const quint32 bits = Leer<quint32>();
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f)) ok = false;
        return f;
    }
    // A negative length or more than remains clears ok and gives an empty array; on success pos_
    // moves first, so the slice starts at pos_ - n.
    QByteArray Bytes(qint64 n) {
        if (!ok || n < 0 || Restantes() < n) {
            ok = false;
            return {};
        }
        pos_ += n;
        return d_.mid(pos_ - n, n);
    }
    bool ok = true;

private:
    const QByteArray& d_;
    qint64 pos_ = 0;
};

// 0x80..0x9F of Windows-1252; the five undefined bytes keep their own value.
constexpr char16_t CP1252_ALTO[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Only Abierto goes on to parsing; a missing file is kept apart so callers show no error text, and
// every other open result counts as defective.
LecturaCatalogo LeerDatos(const QString& ruta, std::int64_t maxBytes, QByteArray& datos) {
    switch (LeerArchivoRegular(ruta, maxBytes, datos)) {
    case AperturaArchivo::Abierto: return LecturaCatalogo::Correcta;
    case AperturaArchivo::NoExiste: return LecturaCatalogo::SinFichero;
    default: return LecturaCatalogo::Defectuoso;
    }
}

}  // namespace

// Example: magnitude -1.5 gives 8 / 8.2 ≈ 0.98; magnitude 6 gives 0.5 / 8.2 ≈ 0.06, raised to the
// floor 0.14; anything at or brighter than -1.7 reaches 1.
float BrilloEstrella(float magnitud) { return std::clamp((6.5f - magnitud) / 8.2f, 0.14f, 1.0f); }

QString DesdeWindows1252(const QByteArray& bytes) {
    QString s;
    s.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes below 0x80 and from 0xA0 up become the code point of the same value; only
        // 0x80..0x9F go through the table.
        s.append(b >= 0x80 && b < 0xA0 ? QChar(CP1252_ALTO[b - 0x80]) : QChar(b));
    }
    return s;
}

// Declination lifts the vector toward y and right ascension turns it around y from z toward x: ra
// 0, dec 0 gives (0, 0, 1); ra 90, dec 0 gives (1, 0, 0); dec 90 gives (0, 1, 0).
void VectorCielo(double raGrados, double decGrados, float& x, float& y, float& z) {
    const double a = raGrados * GRAD_A_RAD, d = decGrados * GRAD_A_RAD;
    x = static_cast<float>(std::cos(d) * std::sin(a));
    y = static_cast<float>(std::sin(d));
    z = static_cast<float>(std::cos(d) * std::cos(a));
}

LecturaCatalogo LeerEstrellas(const QByteArray& datos, CatalogoEstrellas& cat) {
    Lector l(datos);
    const auto n = l.Leer<qint32>();
    if (!l.ok) return LecturaCatalogo::Defectuoso;
    if (n < 1 || n > MAX_ESTRELLAS) return LecturaCatalogo::CuentaFueraRango;
    // Checked against the record size without names, so nothing is allocated for more stars than
    // the bytes could hold; names are checked as they are read. Example: n = 1000 needs at least
    // 14000 bytes after the count.
    if (l.Restantes() < static_cast<qint64>(n) * BYTES_ESTRELLA) return LecturaCatalogo::Defectuoso;
    CatalogoEstrellas c;
    const auto k = static_cast<std::size_t>(n);
    // All parallel arrays get the same size, so index i names the same star in each.
    for (auto* v : {&c.EstrellaX, &c.EstrellaY, &c.EstrellaZ, &c.EstrellaMag, &c.EstrellaBrillo}) v->resize(k);
    c.EstrellaNombre.resize(k);
    for (std::size_t i = 0; i < k; ++i) {
        const float ra = l.Real(), dec = l.Real(), mag = l.Real();
        const auto largo = l.Leer<qint16>();
        // A length outside 1..299, negative included, leaves the name empty and reads no bytes, so
        // the next record starts right after the length field.
        if (largo >= 1 && largo <= MAX_NOMBRE_ESTRELLA) c.EstrellaNombre[i] = DesdeWindows1252(l.Bytes(largo));
        // Tested once after every field of the record, the name bytes included.
        if (!l.ok) return LecturaCatalogo::Defectuoso;
        VectorCielo(ra, dec, c.EstrellaX[i], c.EstrellaY[i], c.EstrellaZ[i]);
        c.EstrellaMag[i] = mag;
        c.EstrellaBrillo[i] = BrilloEstrella(mag);
    }
    cat = std::move(c);
    return LecturaCatalogo::Correcta;
}

LecturaCatalogo LeerConstelaciones(const QByteArray& datos, CatalogoConstelaciones& cat) {
    Lector l(datos);
    const auto nC = l.Leer<qint32>();
    if (!l.ok) return LecturaCatalogo::Defectuoso;
    if (nC < 1 || nC > MAX_CONSTELACIONES) return LecturaCatalogo::CuentaFueraRango;
    // Each name needs at least its 2-byte length field.
    if (l.Restantes() < static_cast<qint64>(nC) * 2) return LecturaCatalogo::Defectuoso;
    CatalogoConstelaciones c;
    c.ConstelNombre.resize(static_cast<std::size_t>(nC));
    for (auto& nombre : c.ConstelNombre) {
        const auto largo = l.Leer<qint16>();
        if (!l.ok) return LecturaCatalogo::Defectuoso;
        // Unlike a star name, a bad length here refuses the whole file, and length 0 is a valid
        // empty name.
        if (largo < 0 || largo > MAX_NOMBRE_CONSTELACION) return LecturaCatalogo::CuentaFueraRango;
        nombre = DesdeWindows1252(l.Bytes(largo));
    }
    const auto nS = l.Leer<qint32>();
    if (!l.ok) return LecturaCatalogo::Defectuoso;
    if (nS < 1 || nS > MAX_SEGMENTOS) return LecturaCatalogo::CuentaFueraRango;
    if (l.Restantes() < static_cast<qint64>(nS) * BYTES_SEGMENTO) return LecturaCatalogo::Defectuoso;
    const auto k = static_cast<std::size_t>(nS);
    for (auto* v : {&c.SegX1, &c.SegY1, &c.SegZ1, &c.SegX2, &c.SegY2, &c.SegZ2}) v->resize(k);
    c.SegConstel.resize(k);
    // Per-constellation sums in double, indexed by the segment's constellation.
    std::vector<double> sx(static_cast<std::size_t>(nC)), sy(sx.size()), sz(sx.size());
    std::vector<int> cuenta(sx.size());
    for (std::size_t i = 0; i < k; ++i) {
        const auto indice = l.Leer<qint16>();
        const float ra1 = l.Real(), dec1 = l.Real(), ra2 = l.Real(), dec2 = l.Real();
        // An index outside 0..nC-1 counts as a defective file, not as a count out of range.
        if (!l.ok || indice < 0 || indice >= nC) return LecturaCatalogo::Defectuoso;
        c.SegConstel[i] = indice;
        VectorCielo(ra1, dec1, c.SegX1[i], c.SegY1[i], c.SegZ1[i]);
        VectorCielo(ra2, dec2, c.SegX2[i], c.SegY2[i], c.SegZ2[i]);
        const auto j = static_cast<std::size_t>(indice);
        // Both unit-vector ends of each segment are added, and cuenta counts the ends.
        sx[j] += static_cast<double>(c.SegX1[i]) + c.SegX2[i];
        sy[j] += static_cast<double>(c.SegY1[i]) + c.SegY2[i];
        sz[j] += static_cast<double>(c.SegZ1[i]) + c.SegZ2[i];
        cuenta[j] += 2;
    }
    // Each name at the normalised mean of its figure's segment ends.
    for (auto* v : {&c.EtiquetaX, &c.EtiquetaY, &c.EtiquetaZ}) v->assign(sx.size(), 0.0f);
    for (std::size_t j = 0; j < sx.size(); ++j) {
        // A constellation with no segments keeps the label (0, 0, 0), which the drawing code reads
        // as no label.
        if (cuenta[j] <= 0) continue;
        const double largo = std::sqrt(sx[j] * sx[j] + sy[j] * sy[j] + sz[j] * sz[j]);
        // Ends that cancel out, such as (1, 0, 0) and (-1, 0, 0), leave no direction, and the
        // label stays zero.
        if (largo <= 0.0001) continue;
        c.EtiquetaX[j] = static_cast<float>(sx[j] / largo);
        c.EtiquetaY[j] = static_cast<float>(sy[j] / largo);
        c.EtiquetaZ[j] = static_cast<float>(sz[j] / largo);
    }
    cat = std::move(c);
    return LecturaCatalogo::Correcta;
}

LecturaCatalogo LeerFicheroEstrellas(const QString& ruta, CatalogoEstrellas& cat) {
    QByteArray datos;
    const LecturaCatalogo r = LeerDatos(ruta, MAX_BYTES_ESTRELLAS, datos);
    // A failed open result is returned as it is, without parsing.
    return r == LecturaCatalogo::Correcta ? LeerEstrellas(datos, cat) : r;
}

LecturaCatalogo LeerFicheroConstelaciones(const QString& ruta, CatalogoConstelaciones& cat) {
    QByteArray datos;
    const LecturaCatalogo r = LeerDatos(ruta, MAX_BYTES_CONSTELACIONES, datos);
    return r == LecturaCatalogo::Correcta ? LeerConstelaciones(datos, cat) : r;
}

}  // namespace modGlobo
