/*
 * Finds the HTML manual of a language under a folder and opens it. IdiomaManual narrows the code
 * to three languages, and RutaManual falls back to the Spanish file when the chosen one is not a
 * file. AbrirManual passes the path to the opener set through EstablecerAbridor or, when none is
 * set, to the desktop's URL handler.
 */
#include "app/AyudaManual.h"

#include "platform/Rutas.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace AyudaManual {

namespace {

Abridor& AbridorActual() {
    // A function-local static: built empty on first use, filled by EstablecerAbridor and read by
    // every later AbrirManual.
    static Abridor a;
    return a;
}

QString RutaDe(const QString& carpeta, const QString& idioma) {
    return UnirRuta(carpeta, QStringLiteral("ayuda/%1/velmora_foto_quintel_manual_%1.html").arg(idioma));
}

}  // namespace

QString IdiomaManual(const QString& codigo) {
    const QString c = codigo.trimmed().toLower();
    return (c == u"en" || c == u"fr") ? c : QStringLiteral("es");
}

QString RutaManual(const QString& codigo, const QString& carpeta) {
    const QString ruta = RutaDe(carpeta, IdiomaManual(codigo));
    if (QFileInfo(ruta).isFile()) return ruta;
    return RutaDe(carpeta, QStringLiteral("es"));
}

void EstablecerAbridor(Abridor abridor) { AbridorActual() = std::move(abridor); }

bool AbrirManual(const QString& codigo, QString* rutaAbierta) {
    const QString ruta = RutaManual(codigo, CarpetaPrograma());
    if (rutaAbierta) *rutaAbierta = ruta;
    // A handler that cannot be started answers false; the caller tells the user.
    if (const Abridor& a = AbridorActual()) return a(ruta);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
}

}  // namespace AyudaManual
