/*
 * Resolves paths beside the program from an overridable folder kept in a function-local static,
 * turning every separator into '/' when joining.
 */
#include "platform/Rutas.h"

#include <QCoreApplication>

namespace {
QString& carpetaFijada() {
    static QString carpeta;
    return carpeta;
}

QString sinSeparadorFinal(QString ruta) {
    while (ruta.size() > 1 && (ruta.endsWith(u'/') || ruta.endsWith(u'\\'))) ruta.chop(1);
    return ruta;
}
}  // namespace

QString CarpetaPrograma() {
    const QString& fijada = carpetaFijada();
    return sinSeparadorFinal(fijada.isEmpty() ? QCoreApplication::applicationDirPath() : fijada);
}

void EstablecerCarpetaPrograma(const QString& carpeta) { carpetaFijada() = carpeta; }

QString UnirRuta(const QString& carpeta, QStringView relativa) {
    QString rel = relativa.toString();
    rel.replace(u'\\', u'/');
    while (rel.startsWith(u'/')) rel.remove(0, 1);
    QString base = sinSeparadorFinal(carpeta);
    base.replace(u'\\', u'/');
    if (rel.isEmpty()) return base;
    if (base.isEmpty()) return rel;
    // A root base keeps its '/' after trimming, so "/" joined with "a\b" gives "/a/b" without a
    // doubled separator.
    return base.endsWith(u'/') ? base + rel : base + u'/' + rel;
}

QString RutaJuntoPrograma(QStringView relativa) { return UnirRuta(CarpetaPrograma(), relativa); }
