// skydata: writes the globe's sky and texture files into a resource folder from the data that
// Debian's xplanet, xplanet-images and stellarium-data packages install.
//
//   skydata [--xplanet DIR] [--stellarium DIR] RECURSOS
//
// The output depends only on those files, so running it again over the same packages gives the
// same bytes.
#include "catalogo.h"
#include "vialactea.h"

#include "platform/ArchivoSeguro.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <cstdio>

using namespace skydata;

namespace {

// A panorama resampled with the wrong layout spreads the band over the picture; the right one
// keeps the equatorial strip several times brighter than high latitudes.
constexpr double kContrasteMinimo = 2.0;
constexpr int kCalidadJpeg = 90;

void Escribir(const QString& ruta, const QByteArray& datos) {
    MotivoEscritura motivo;
    if (ReemplazarArchivo(ruta, {datos}, ModoReemplazo::Duradero, &motivo) != ReemplazoArchivo::Hecho)
        throw ErrorDatos("cannot write " + ruta.toStdString() + ": " + motivo.texto.toStdString());
    std::printf("%-45s %9lld bytes\n", qPrintable(ruta), static_cast<long long>(datos.size()));
}

QByteArray Leer(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw ErrorDatos("cannot read " + ruta.toStdString());
    return f.readAll();
}

// The globe wraps every body map as an equirectangular picture, twice as wide as high.
void ComprobarEquirectangular(const QString& ruta) {
    const QSize s = QImageReader(ruta).size();
    if (!s.isValid() || s.width() != 2 * s.height())
        throw ErrorDatos(ruta.toStdString() + " is not a 2:1 equirectangular picture");
}

// Body maps are already JPEG: copied byte for byte, no second lossy pass.
void CopiarMapa(const QString& origen, const QString& destino) {
    ComprobarEquirectangular(origen);
    Escribir(destino, Leer(origen));
}

void ViaLactea(const QString& origen, const QString& destino) {
    QImageReader lector(origen);
    const QImage fuente = lector.read();
    if (fuente.isNull())
        throw ErrorDatos("cannot decode " + origen.toStdString());
    for (const MedidaHito& m : MedirHitos(fuente, kPanoramaStellarium)) {
        std::printf("  %-24s expected RA %6.2f Dec %6.2f, found RA %6.2f Dec %6.2f (%.2f deg off)\n",
                    qPrintable(m.hito.nombre), m.hito.raGrados, m.hito.decGrados, m.raGrados, m.decGrados,
                    m.errorGrados);
        // A misplaced landmark means the packaged panorama is not laid out as the converter assumes.
        if (m.errorGrados > m.hito.toleranciaGrados)
            throw ErrorDatos("the Milky Way panorama is not laid out as expected: " + m.hito.nombre.toStdString() +
                             " is misplaced");
    }
    const QImage galactica = AGalacticas(fuente, kPanoramaStellarium, fuente.size());
    const double contraste = ContrasteDelPlano(galactica);
    std::printf("  galactic plane / high latitudes brightness: %.2f\n", contraste);
    if (contraste < kContrasteMinimo)
        throw ErrorDatos("the resampled Milky Way does not lie along the galactic equator");

    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    QImageWriter w(&jpeg, "jpeg");
    w.setQuality(kCalidadJpeg);
    if (!w.write(galactica))
        throw ErrorDatos("cannot encode " + destino.toStdString());
    Escribir(destino, jpeg.data());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription("Writes the globe's star, constellation and texture files.");
    p.addHelpOption();
    const QCommandLineOption xplanet("xplanet", "xplanet data folder.", "DIR", "/usr/share/xplanet");
    const QCommandLineOption stellarium("stellarium", "stellarium data folder.", "DIR", "/usr/share/stellarium");
    p.addOption(xplanet);
    p.addOption(stellarium);
    p.addPositionalArgument("recursos", "Resource folder to write into.");
    p.process(app);
    if (p.positionalArguments().size() != 1)
        p.showHelp(2);

    const QDir xp(p.value(xplanet)), st(p.value(stellarium));
    const QDir out(p.positionalArguments().first());
    try {
        if (!out.mkpath("mundo_texturas"))
            throw ErrorDatos("cannot create " + out.filePath("mundo_texturas").toStdString());
        const QDir texturas(out.filePath("mundo_texturas"));

        QList<Estrella> estrellas = LeerBSC(xp.filePath("stars/BSC"));
        const auto hrAHip = LeerHRaHIP(st.filePath("stars/default/cross-id.dat"));
        Nombrar(estrellas, hrAHip, LeerNombresPropios(st.filePath("skycultures/western/star_names.fab")));
        Escribir(out.filePath("estrellas.dat"), FicheroEstrellas(estrellas));
        std::printf("  %lld stars\n", static_cast<long long>(estrellas.size()));

        const Constelaciones c =
            LeerFiguras(st.filePath("skycultures/western/constellationship.fab"), estrellas, hrAHip,
                        LeerNombresConstelaciones(st.filePath("skycultures/western/constellation_names.eng.fab")));
        Escribir(out.filePath("constelaciones.dat"), FicheroConstelaciones(c));
        std::printf("  %lld constellations, %lld segments\n", static_cast<long long>(c.nombres.size()),
                    static_cast<long long>(c.segmentos.size()));

        CopiarMapa(xp.filePath("images/earth.jpg"), texturas.filePath("mundo_200401.jpg"));
        CopiarMapa(st.filePath("textures/moon_4k.jpg"), texturas.filePath("luna.jpg"));
        CopiarMapa(xp.filePath("images/sun.jpg"), texturas.filePath("sol.jpg"));
        ViaLactea(st.filePath("textures/milkyway.png"), texturas.filePath("vialactea.jpg"));
    } catch (const ErrorDatos& e) {
        std::fprintf(stderr, "skydata: %s\n", e.what());
        return 1;
    }
    return 0;
}
