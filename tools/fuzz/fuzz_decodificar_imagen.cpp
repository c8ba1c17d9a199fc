// The image services on any bytes, through a file as the program reads one: the size, the
// examination and the decode for a maximum of 512 x 256 and at the file's own size (within the
// memory budget, as always).
#include "services/modGDIPlus.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct Entorno {
    Entorno() {
        static int argc = 1;
        static char nombre[] = "fuzz_decodificar_imagen";
        static char* argv[] = {nombre, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QGuiApplication(argc, argv);
        modGDIPlus::IniciarGDIPlus();
        ruta = dir.filePath(QStringLiteral("imagen"));
    }
    QGuiApplication* app;
    QTemporaryDir dir;
    QString ruta;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
    static Entorno entorno;
    {
        QFile f(entorno.ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(datos), static_cast<qint64>(n));
    }
    int w = 0, h = 0;
    std::vector<std::uint8_t> b;
    modGDIPlus::TamanoImagen(entorno.ruta, w, h);
    modGDIPlus::ExaminarImagen(entorno.ruta, 512, 256);
    if (modGDIPlus::ObtenerBytesRGBAEscalado(entorno.ruta, 512, 256, w, h, b) &&
        b.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)
        __builtin_trap();  // a decode gives exactly its size's bytes
    if (modGDIPlus::TamanoImagen(entorno.ruta, w, h) && static_cast<std::int64_t>(w) * h <= 1 << 20)
        modGDIPlus::ObtenerBytesRGBA(entorno.ruta, w, h, b);
    return 0;
}
