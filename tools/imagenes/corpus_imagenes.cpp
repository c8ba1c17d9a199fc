// Runs image files through the program's image services and through a plain QImageReader, one
// line a file, so that a change to the structure checks or the decode can be tried on many real
// pictures before it refuses any: build it before and after the change, run both on the same
// list and compare.
//
//   corpus_imagenes [--sin-decodificar | --solo-servicios | --media-exacta] < lista.txt > resultado.tsv
//
// --sin-decodificar asks Qt whether it can read each file and decodes nothing; --solo-servicios
// leaves Qt's own reader out (to time the services alone).
// Columns: path; Qt decodes it (1/0) and its size; TamanoImagen (1/0) and its size; the reason
// ExaminarImagen gives for the globe's 8192 x 4096; the reason ObtenerBytesRGBAEscalado gives for
// 8192 x 4096, the size it returns, a checksum of its bytes and its time in ms.
//
// --media-exacta scales each file Qt decodes to half its size and to 0.37 of it (a ratio that is
// not whole), and measures how far the services' pixels lie from the exact mean of each area of
// Qt's own decode at full size: what a pixel shows, colours times alpha and alpha, in levels,
// averaged over every channel of every pixel. Columns: path; Qt's format and size; for each
// scale the size asked for and given, and the mean difference (-1 where the services refused).
#include "services/modGDIPlus.h"

#include "apoyo_imagenes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

const char* Nombre(modGDIPlus::FalloImagen f) {
    using modGDIPlus::FalloImagen;
    switch (f) {
    case FalloImagen::Ninguno: return "ninguno";
    case FalloImagen::NoLegible: return "no_legible";
    case FalloImagen::Formato: return "formato";
    case FalloImagen::Tamano: return "tamano";
    case FalloImagen::Danada: return "danada";
    }
    return "?";
}

// FNV-1a over the bytes: enough to tell whether two decodes gave the same picture.
std::uint64_t Suma(const std::vector<std::uint8_t>& b) {
    std::uint64_t h = 1469598103934665603ull;
    for (const std::uint8_t c : b) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The mean difference, in levels, of what two RGBA pictures of one size show: colours times
// alpha, and alpha.
double Diferencia(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double suma = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        for (int k = 0; k < 3; ++k) suma += std::abs(a[i + k] * a[i + 3] - b[i + k] * b[i + 3]) / 255.0;
        suma += std::abs(a[i + 3] - b[i + 3]);
    }
    return a.empty() ? 0 : suma / static_cast<double>(a.size());
}

// One line of --media-exacta.
void MediaExactaDe(const QString& ruta, const std::string& linea) {
    QImageReader qt(ruta);
    qt.setAutoTransform(false);
    const QImage img = qt.read();
    if (img.isNull()) return;
    const std::vector<std::uint8_t> entera = apoyo_imagenes::BytesRGBA(img);
    std::printf("%s\t%d\t%d\t%d", linea.c_str(), static_cast<int>(img.format()), img.width(), img.height());
    for (const double f : {0.5, 0.37}) {
        const int mw = std::max(1, static_cast<int>(img.width() * f)), mh = std::max(1, static_cast<int>(img.height() * f));
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        double diferencia = -1;
        if (modGDIPlus::ObtenerBytesRGBAEscalado(ruta, mw, mh, w, h, b))
            diferencia = Diferencia(b, apoyo_imagenes::MediaExacta(entera, img.size(), QSize(w, h)));
        std::printf("\t%dx%d\t%dx%d\t%.3f", mw, mh, w, h, diferencia);
    }
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const std::string opcion = argc > 1 ? argv[1] : "";
    const bool decodificar = opcion != "--sin-decodificar", conQt = opcion != "--solo-servicios";
    if (!modGDIPlus::IniciarGDIPlus()) {
        std::cerr << modGDIPlus::UltimoErrorGDIP.toStdString() << "\n";
        return 1;
    }
    std::string linea;
    while (std::getline(std::cin, linea)) {
        if (linea.empty()) continue;
        const QString ruta = QString::fromStdString(linea);
        if (opcion == "--media-exacta") {
            MediaExactaDe(ruta, linea);
            continue;
        }
        QImageReader qt(ruta);
        QImage img;
        const bool qtOk = !conQt ? false : decodificar ? qt.read(&img) : qt.canRead();
        int tw = 0, th = 0;
        const bool tam = modGDIPlus::TamanoImagen(ruta, tw, th);
        const modGDIPlus::ExamenImagen e = modGDIPlus::ExaminarImagen(ruta, 8192, 4096);
        int w = 0, h = 0;
        std::vector<std::uint8_t> b;
        modGDIPlus::FalloImagen fallo = modGDIPlus::FalloImagen::Ninguno;
        QElapsedTimer t;
        t.start();
        if (decodificar) modGDIPlus::ObtenerBytesRGBAEscalado(ruta, 8192, 4096, w, h, b, &fallo);
        const qint64 ms = t.elapsed();
        std::printf("%s\t%d\t%d\t%d\t%d\t%d\t%d\t%s\t%s\t%d\t%d\t%016llx\t%lld\n", linea.c_str(), qtOk ? 1 : 0,
                    img.width(), img.height(), tam ? 1 : 0, tw, th, Nombre(e.Fallo), Nombre(fallo), w, h,
                    static_cast<unsigned long long>(b.empty() ? 0 : Suma(b)), static_cast<long long>(ms));
        std::fflush(stdout);
    }
    return 0;
}
