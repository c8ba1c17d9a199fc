/*
 * Turns the sky catalogue's text sources into two little-endian binary files, throwing ErrorDatos
 * at the first line a reader cannot parse. LeerBSC gives the stars and LeerHRaHIP maps HR numbers
 * to Hipparcos numbers; both must run before Nombrar, which names each star from proper names,
 * designations or HR numbers, and before LeerFiguras, which turns each figure's Hipparcos pairs
 * into segments between catalogue coordinates. FicheroEstrellas and FicheroConstelaciones then
 * check each file's limits and write counts, floats and Windows-1252 names through Escritor.
 */
#include "catalogo.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QTextStream>

#include <array>
#include <utility>

namespace skydata {

namespace {

// Text mode turns CRLF endings into plain newlines, and the stream decodes UTF-8; blank and
// comment lines are kept for the callers to skip with Ignorable.
QStringList Lineas(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw ErrorDatos("cannot read " + ruta.toStdString());
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QStringList lineas;
    while (!in.atEnd())
        lineas << in.readLine();
    return lineas;
}

// Surrounding spaces are allowed, but an empty field, a fraction or a value beyond int fails toInt
// and throws with the file's path.
int Entero(const QString& texto, const QString& donde) {
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        throw ErrorDatos("not an integer: '" + texto.toStdString() + "' in " + donde.toStdString());
    return v;
}

double Real(const QString& texto, const QString& donde) {
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    if (!ok)
        throw ErrorDatos("not a number: '" + texto.toStdString() + "' in " + donde.toStdString());
    return v;
}

bool Ignorable(const QString& linea) {
    const QString t = linea.trimmed();
    return t.isEmpty() || t.startsWith('#');
}

// Catalogue index of the first (brightest, the file being sorted by magnitude) star carrying
// each Hipparcos number.
QHash<int, int> HipAIndice(const QList<Estrella>& estrellas, const QHash<int, QList<int>>& hrAHip) {
    QHash<int, int> r;
    // A star whose HR number has no entry adds nothing; because the first index is kept, if stars
    // 3 and 9 both carry Hipparcos 100, then 100 maps to 3, and figures join that star.
    for (int i = 0; i < estrellas.size(); ++i)
        for (int hip : hrAHip.value(estrellas[i].hr))
            if (!r.contains(hip))
                r.insert(hip, i);
    return r;
}

// The 27 printable characters Windows-1252 puts in 0x80-0x9F; the rest of 0xA0-0xFF is Latin-1.
constexpr std::array<std::pair<char16_t, unsigned char>, 27> kCp1252Extra{{
    {u'\u20AC', 0x80}, {u'\u201A', 0x82}, {u'\u0192', 0x83}, {u'\u201E', 0x84}, {u'\u2026', 0x85},
    {u'\u2020', 0x86}, {u'\u2021', 0x87}, {u'\u02C6', 0x88}, {u'\u2030', 0x89}, {u'\u0160', 0x8A},
    {u'\u2039', 0x8B}, {u'\u0152', 0x8C}, {u'\u017D', 0x8E}, {u'\u2018', 0x91}, {u'\u2019', 0x92},
    {u'\u201C', 0x93}, {u'\u201D', 0x94}, {u'\u2022', 0x95}, {u'\u2013', 0x96}, {u'\u2014', 0x97},
    {u'\u02DC', 0x98}, {u'\u2122', 0x99}, {u'\u0161', 0x9A}, {u'\u203A', 0x9B}, {u'\u0153', 0x9C},
    {u'\u017E', 0x9E}, {u'\u0178', 0x9F},
}};

// Code points below 0x80 and from 0xA0 to 0xFF are their own byte, and the rest are looked up in
// the table, so U+20AC gives 0x80, while U+0080 to U+009F and anything not listed return false.
bool ByteCp1252(char16_t c, char& byte) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        byte = static_cast<char>(c);
        return true;
    }
    for (const auto& [u, b] : kCp1252Extra)
        if (u == c) {
            byte = static_cast<char>(b);
            return true;
        }
    return false;
}

// datos_ is declared before s_, so it already exists when s_ is built over it; each overload fixes
// a field's width in the file, with floats as 4 bytes.
class Escritor {
public:
    Escritor() : s_(&datos_, QIODevice::WriteOnly) {
        s_.setByteOrder(QDataStream::LittleEndian);
        s_.setFloatingPointPrecision(QDataStream::SinglePrecision);
    }
    Escritor& operator<<(qint32 v) { s_ << v; return *this; }
    Escritor& operator<<(qint16 v) { s_ << v; return *this; }
    Escritor& operator<<(float v) { s_ << v; return *this; }
    Escritor& Bytes(const QByteArray& b) {
        // Writes raw bytes with no length in front, unlike streaming a QByteArray, so the callers
        // write the length themselves.
        s_.writeRawData(b.constData(), static_cast<int>(b.size()));
        return *this;
    }
    QByteArray Datos() const { return datos_; }

private:
    QByteArray datos_;
    QDataStream s_;
};

}  // namespace

// Each line holds declination in degrees, right ascension in hours (6.75 h becomes 101.25°) and
// magnitude, then a 10-character quoted field, then three words, of which only the first, the HR
// number, is used.
QList<Estrella> LeerBSC(const QString& ruta) {
    QList<Estrella> r;
    for (const QString& linea : Lineas(ruta)) {
        if (Ignorable(linea))
            continue;
        const qsizetype a = linea.indexOf('"');
        const qsizetype b = linea.indexOf('"', a + 1);
        if (a < 0 || b < 0 || b - a - 1 != 10)
            throw ErrorDatos("bad BSC line: " + linea.toStdString());
        const QStringList antes = linea.left(a).split(' ', Qt::SkipEmptyParts);
        const QStringList despues = linea.mid(b + 1).split(' ', Qt::SkipEmptyParts);
        if (antes.size() != 3 || despues.size() != 3)
            throw ErrorDatos("bad BSC line: " + linea.toStdString());
        Estrella e;
        e.decGrados = static_cast<float>(Real(antes[0], ruta));
        e.raGrados = static_cast<float>(Real(antes[1], ruta) * 15.0);
        e.magnitud = static_cast<float>(Real(antes[2], ruta));
        e.designacion = linea.mid(a + 1, 10);
        e.hr = Entero(despues[0], ruta);
        r << e;
    }
    if (r.isEmpty())
        throw ErrorDatos("no stars in " + ruta.toStdString());
    return r;
}

// Keyed by the fifth tab-separated column, with the first column's numbers appended in file order;
// a line with fewer than five columns or an empty fifth column is skipped without error.
QHash<int, QList<int>> LeerHRaHIP(const QString& ruta) {
    QHash<int, QList<int>> r;
    for (const QString& linea : Lineas(ruta)) {
        if (Ignorable(linea))
            continue;
        const QStringList c = linea.split('\t');
        if (c.size() >= 5 && !c[4].trimmed().isEmpty())
            r[Entero(c[4], ruta)] << Entero(c[0], ruta);
    }
    return r;
}

QHash<int, QString> LeerNombresPropios(const QString& ruta) {
    // Matches a leading number, a bar and _("name"), and ignores what follows; the first name read
    // for a Hipparcos number wins.
    static const QRegularExpression re(R"re(^\s*(\d+)\|_\("([^"]*)"\))re");
    QHash<int, QString> r;
    for (const QString& linea : Lineas(ruta)) {
        if (Ignorable(linea))
            continue;
        const auto m = re.match(linea);
        if (!m.hasMatch())
            throw ErrorDatos("bad star name line: " + linea.toStdString());
        const int hip = Entero(m.captured(1), ruta);
        if (!r.contains(hip))
            r.insert(hip, m.captured(2));
    }
    return r;
}

QHash<QString, QString> LeerNombresConstelaciones(const QString& ruta) {
    // A later line with the same abbreviation replaces the earlier name.
    static const QRegularExpression re(R"re(^(\S+)\s+"([^"]*)")re");
    QHash<QString, QString> r;
    for (const QString& linea : Lineas(ruta)) {
        if (Ignorable(linea))
            continue;
        const auto m = re.match(linea);
        if (!m.hasMatch())
            throw ErrorDatos("bad constellation name line: " + linea.toStdString());
        r.insert(m.captured(1), m.captured(2));
    }
    return r;
}

// For the field "   Alp2Lib" the Bayer part is Alp2 and the result is Alp2 Lib; with no Bayer
// letter, " 61    Cyg" gives 61 Cyg; an empty star part or an empty constellation gives an empty
// string.
QString DesignacionLegible(const QString& campo) {
    // Columns: Flamsteed number (3), Bayer letter (3), Bayer index (1), constellation (3).
    const QString flamsteed = campo.mid(0, 3).trimmed();
    const QString bayer = campo.mid(3, 3).trimmed() + campo.mid(6, 1).trimmed();
    const QString constelacion = campo.mid(7, 3).trimmed();
    const QString estrella = bayer.isEmpty() ? flamsteed : bayer;
    if (estrella.isEmpty() || constelacion.isEmpty())
        return {};
    return estrella + ' ' + constelacion;
}

void Nombrar(QList<Estrella>& estrellas, const QHash<int, QList<int>>& hrAHip,
             const QHash<int, QString>& nombresPropios) {
    // Names come in order of preference: the proper name of the first Hipparcos number in the
    // star's list that has one, then the readable designation, then "HR n"; clearing first makes a
    // second run give the same names.
    for (Estrella& e : estrellas) {
        e.nombre.clear();
        for (int hip : hrAHip.value(e.hr))
            if (nombresPropios.contains(hip)) {
                e.nombre = nombresPropios.value(hip);
                break;
            }
        if (e.nombre.isEmpty())
            e.nombre = DesignacionLegible(e.designacion);
        if (e.nombre.isEmpty())
            e.nombre = QStringLiteral("HR %1").arg(e.hr);
    }
}

Constelaciones LeerFiguras(const QString& ruta, const QList<Estrella>& estrellas,
                           const QHash<int, QList<int>>& hrAHip,
                           const QHash<QString, QString>& nombres) {
    const QHash<int, int> hipAIndice = HipAIndice(estrellas, hrAHip);
    Constelaciones r;
    for (const QString& linea : Lineas(ruta)) {
        if (Ignorable(linea))
            continue;
        const QStringList c = linea.split(QRegularExpression(R"(\s+)"), Qt::SkipEmptyParts);
        const QString abr = c.value(0);
        const int pares = c.size() >= 2 ? Entero(c[1], ruta) : -1;
        // A missing count, a count of zero or a count that disagrees with the fields rejects the
        // line; "Ori 2 a b c d" needs exactly 6 fields.
        if (pares < 1 || c.size() != 2 + 2 * pares)
            throw ErrorDatos("bad figure line: " + linea.toStdString());
        if (!nombres.contains(abr))
            throw ErrorDatos("no name for constellation " + abr.toStdString());
        // The index is the name's position in r.nombres, so an abbreviation on two lines adds its
        // name twice, each copy with its own segments.
        const auto indice = static_cast<qint16>(r.nombres.size());
        r.nombres << nombres.value(abr);
        for (int p = 0; p < pares; ++p) {
            const int hip1 = Entero(c[2 + 2 * p], ruta);
            const int hip2 = Entero(c[3 + 2 * p], ruta);
            if (!hipAIndice.contains(hip1) || !hipAIndice.contains(hip2))
                throw ErrorDatos("figure " + abr.toStdString() + " ends on a star missing from the catalogue");
            const Estrella& e1 = estrellas[hipAIndice.value(hip1)];
            const Estrella& e2 = estrellas[hipAIndice.value(hip2)];
            r.segmentos << Segmento{indice, e1.raGrados, e1.decGrados, e2.raGrados, e2.decGrados};
        }
    }
    return r;
}

QByteArray ACp1252(const QString& texto) {
    QByteArray r;
    for (QChar qc : texto) {
        char b = 0;
        if (ByteCp1252(qc.unicode(), b)) {
            r += b;
            continue;
        }
        // Outside the code page: keep what survives of the decomposed letter without its marks.
        QByteArray base;
        for (QChar d : QString(qc).normalized(QString::NormalizationForm_KD)) {
            if (d.category() == QChar::Mark_NonSpacing)
                continue;
            if (ByteCp1252(d.unicode(), b))
                base += b;
        }
        r += base.isEmpty() ? QByteArray("?") : base;
    }
    return r;
}

// Layout: a qint32 count, then for each star three floats (right ascension, declination,
// magnitude), a qint16 length and that many name bytes; each name must convert to 1 to 299 bytes,
// counted after conversion.
QByteArray FicheroEstrellas(const QList<Estrella>& estrellas) {
    if (estrellas.size() > 200000)
        throw ErrorDatos("too many stars for the star file");
    Escritor w;
    w << static_cast<qint32>(estrellas.size());
    for (const Estrella& e : estrellas) {
        const QByteArray nombre = ACp1252(e.nombre);
        if (nombre.isEmpty() || nombre.size() > 299)
            throw ErrorDatos("star name of unusable length: " + e.nombre.toStdString());
        w << e.raGrados << e.decGrados << e.magnitud << static_cast<qint16>(nombre.size());
        w.Bytes(nombre);
    }
    return w.Datos();
}

// Layout: a qint32 name count, each name as a qint16 length and its bytes (an empty name is
// allowed here), then a qint32 segment count and 18 bytes for each segment: a qint16 index and
// four floats. The file allows 1 to 500 names and 1 to 50000 segments.
QByteArray FicheroConstelaciones(const Constelaciones& c) {
    if (c.nombres.isEmpty() || c.nombres.size() > 500 || c.segmentos.isEmpty() || c.segmentos.size() > 50000)
        throw ErrorDatos("constellation or segment count outside the file's limits");
    Escritor w;
    w << static_cast<qint32>(c.nombres.size());
    for (const QString& n : c.nombres) {
        const QByteArray nombre = ACp1252(n);
        if (nombre.size() > 200)
            throw ErrorDatos("constellation name too long: " + n.toStdString());
        w << static_cast<qint16>(nombre.size());
        w.Bytes(nombre);
    }
    w << static_cast<qint32>(c.segmentos.size());
    for (const Segmento& s : c.segmentos)
        w << s.constelacion << s.ra1 << s.dec1 << s.ra2 << s.dec2;
    return w.Datos();
}

}  // namespace skydata
