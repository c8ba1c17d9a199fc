#include "services/modI18n.h"

#include "platform/ArchivoRegular.h"
#include "platform/Rutas.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <algorithm>
#include <optional>

namespace modI18n {

namespace {

// State of the run: the loaded language and the Spanish fallback (read once).
QString IdiomaCodigo;
std::optional<TablaTextos> TablaIdioma;
std::optional<TablaTextos> TablaEspanol;
// Qt's own texts in the loaded language; owned by the application object, so that it never
// outlives it.
QPointer<QTranslator> TraduccionQt;

void QuitarTraduccionQt() {
    if (!TraduccionQt) return;
    QCoreApplication::removeTranslator(TraduccionQt);
    delete TraduccionQt;
}

// Only the space is trimmed: a tab is part of the key or the text.
QStringView SinEspaciosIzquierda(QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ') ++i;
    return s.mid(i);
}

QStringView SinEspacios(QStringView s) {
    s = SinEspaciosIzquierda(s);
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ') --n;
    return s.first(n);
}

// One line of a language file into the table, following the line grammar.
void AnadirLinea(QStringView linea, TablaTextos& tabla) {
    linea = SinEspacios(linea);
    if (linea.isEmpty() || linea.front() == u'#') return;
    const qsizetype igual = linea.indexOf(u'=');
    if (igual < 0) return;
    const QStringView clave = SinEspacios(linea.first(igual));
    if (clave.isEmpty()) return;
    tabla.insert(clave.toString().toLower(), SinEspaciosIzquierda(linea.mid(igual + 1)).toString());
}

// Reads the lines of an open file: the length it had when opened, and never more than
// MAX_BYTES_ARCHIVO_TEXTO (a file that grows meanwhile is not followed). A read error keeps the
// lines read before it.
TablaTextos LeerLineas(QFile& f) {
    const QByteArray datos = f.read(std::min(f.size(), MAX_BYTES_ARCHIVO_TEXTO));
    TablaTextos tabla;
    qsizetype inicio = 0;
    while (inicio < datos.size()) {
        qsizetype salto = datos.indexOf('\n', inicio);
        if (salto < 0) salto = datos.size();
        QByteArrayView bytes = QByteArrayView(datos).sliced(inicio, salto - inicio);
        // Files saved on Windows: CR LF endings and a UTF-8 byte-order mark.
        if (bytes.endsWith('\r')) bytes.chop(1);
        if (inicio == 0 && bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
        inicio = salto + 1;
        AnadirLinea(QString::fromUtf8(bytes), tabla);
    }
    return tabla;
}

std::optional<QString> Buscar(const std::optional<TablaTextos>& tabla, const QString& clave) {
    if (!tabla) return std::nullopt;
    const auto it = tabla->constFind(clave);
    if (it == tabla->constEnd() || it->isEmpty()) return std::nullopt;
    return *it;
}

// The language file, then the bare file name beside the program when that table is empty.
TablaTextos LeerIdioma(const QString& codigo) {
    TablaTextos t = LeerArchivoIdioma(QStringLiteral("recursos/lang_%1.ini").arg(codigo));
    if (t.isEmpty()) t = LeerArchivoIdioma(QStringLiteral("lang_%1.ini").arg(codigo));
    return t;
}

}  // namespace

TablaTextos LeerArchivoIdioma(const QString& rutaRelativa) {
    QStringList candidatos{RutaJuntoPrograma(rutaRelativa)};
    const qsizetype barra = std::max(rutaRelativa.lastIndexOf(u'/'), rutaRelativa.lastIndexOf(u'\\'));
    if (barra >= 0) candidatos << RutaJuntoPrograma(rutaRelativa.mid(barra + 1));
    for (const QString& ruta : candidatos) {
        QFile f;  // a named pipe would hold start-up for ever
        if (AbrirArchivoRegular(f, ruta) != AperturaArchivo::Abierto) continue;
        // No language file is that long: one that is counts as missing, and is never read.
        if (f.size() > MAX_BYTES_ARCHIVO_TEXTO) continue;
        return LeerLineas(f);
    }
    return {};
}

bool CargarIdioma(const QString& codigo) {
    QString c = codigo.trimmed().toLower();
    if (c != u"en" && c != u"es" && c != u"fr") c = QStringLiteral("es");
    IdiomaCodigo = c;
    TablaIdioma = LeerIdioma(c);
    // An empty Spanish table stays empty: it is not retried at later loads.
    if (!TablaEspanol) TablaEspanol = LeerIdioma(QStringLiteral("es"));
    return !TablaIdioma->isEmpty();
}

QString T(const QString& clave) {
    const QString k = clave.toLower();
    if (auto s = Buscar(TablaIdioma, k)) return *s;
    if (auto s = Buscar(TablaEspanol, k)) return *s;
    return u'[' + clave + u']';
}

QString IdiomaActual() {
    if (IdiomaCodigo.isEmpty()) IdiomaCodigo = QStringLiteral("es");
    return IdiomaCodigo;
}

QString RellenarMarcadores(const QString& plantilla, const QStringList& valores) {
    QString s;
    s.reserve(plantilla.size());
    const qsizetype n = plantilla.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = plantilla[i];
        if (c != u'%') {
            s += c;
            ++i;
            continue;
        }
        qsizetype fin = i + 1;
        while (fin < n && plantilla[fin].isDigit() && plantilla[fin].unicode() < 128) ++fin;
        // Longest run of digits that names a value.
        bool hecho = false;
        for (qsizetype f = fin; f > i + 1 && !hecho; --f) {
            bool ok = false;
            const qsizetype indice = QStringView(plantilla).mid(i + 1, f - i - 1).toLongLong(&ok);
            if (ok && indice >= 1 && indice <= valores.size()) {
                s += valores[indice - 1];
                i = f;
                hecho = true;
            }
        }
        if (!hecho) {
            s += c;
            ++i;
        }
    }
    return s;
}

void DescargarIdiomas() {
    IdiomaCodigo.clear();
    TablaIdioma.reset();
    TablaEspanol.reset();
    QuitarTraduccionQt();
}

bool CargarTraduccionQt(const QString& codigo) {
    QuitarTraduccionQt();
    const QString c = codigo.trimmed().toLower();
    if (c.isEmpty() || c == u"en" || QCoreApplication::instance() == nullptr) return false;
    auto* traductor = new QTranslator(QCoreApplication::instance());
    if (!traductor->load(QStringLiteral("qtbase_") + c, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traductor;
        return false;
    }
    QCoreApplication::installTranslator(traductor);
    TraduccionQt = traductor;
    return true;
}

}  // namespace modI18n
