// Loaded into the real program (LD_PRELOAD) by the tests that need it held at a point of its work:
// there it says so by writing a byte into the pipe VELMORA_RETENER_AVISO, then waits for a byte
// from the pipe VELMORA_RETENER_SEGUIR before it goes on. The point is
//   - with VELMORA_RETENER_CARPETA, its save in the middle: the first fsync of a file right in that
//     folder, before it syncs (every other fsync is the system's);
//   - with VELMORA_RETENER_ARRANQUE, a step of its start-up: "aplicacion", before its application
//     object is made (its handlers of the system's signals already in place); "bucle", with its
//     window loaded, before its event loop runs.
// Without those variables nothing changes in the program.
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

bool EnCarpeta(int fd, const char* carpeta) {
    char ruta[PATH_MAX];
    const std::string enlace = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(enlace.c_str(), ruta, sizeof ruta - 1);
    if (n <= 0) return false;
    ruta[n] = '\0';
    const std::size_t largo = std::strlen(carpeta);
    // A file right in the folder (the settings file, the save's new file), not in one below it.
    return std::strncmp(ruta, carpeta, largo) == 0 && ruta[largo] == '/' && std::strchr(ruta + largo + 1, '/') == nullptr;
}

// Opens a named pipe, writes or reads one byte; a signal's handler in between changes nothing.
void UnByte(const char* tubo, bool escribir) {
    int fd;
    while ((fd = ::open(tubo, escribir ? O_WRONLY : O_RDONLY)) < 0 && errno == EINTR) {
    }
    if (fd < 0) return;
    char c = 'r';
    while ((escribir ? ::write(fd, &c, 1) : ::read(fd, &c, 1)) < 0 && errno == EINTR) {
    }
    ::close(fd);
}

std::atomic<bool> gRetenida{false};

// Holds the program at the step of its start-up named paso, when the test asked for that one.
void RetenerArranque(const char* paso) {
    const char* pedido = std::getenv("VELMORA_RETENER_ARRANQUE");
    const char* aviso = std::getenv("VELMORA_RETENER_AVISO");
    const char* seguir = std::getenv("VELMORA_RETENER_SEGUIR");
    if (pedido && aviso && seguir && std::strcmp(pedido, paso) == 0) {
        UnByte(aviso, true);
        UnByte(seguir, false);
    }
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto sistema = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    const char* carpeta = std::getenv("VELMORA_RETENER_CARPETA");
    const char* aviso = std::getenv("VELMORA_RETENER_AVISO");
    const char* seguir = std::getenv("VELMORA_RETENER_SEGUIR");
    if (carpeta && aviso && seguir && EnCarpeta(fd, carpeta) && !gRetenida.exchange(true)) {
        UnByte(aviso, true);
        UnByte(seguir, false);
    }
    return sistema(fd);
}

// QApplication::QApplication(int&, char**, int), as the constructor of the program's own
// application object calls it.
extern "C" void _ZN12QApplicationC2ERiPPci(void* aplicacion, int& argc, char** argv, int opciones) {
    static const auto construir =
        reinterpret_cast<void (*)(void*, int&, char**, int)>(::dlsym(RTLD_NEXT, "_ZN12QApplicationC2ERiPPci"));
    RetenerArranque("aplicacion");
    construir(aplicacion, argc, argv, opciones);
}

// QApplication::exec().
extern "C" int _ZN12QApplication4execEv() {
    static const auto ejecutar = reinterpret_cast<int (*)()>(::dlsym(RTLD_NEXT, "_ZN12QApplication4execEv"));
    RetenerArranque("bucle");
    return ejecutar();
}
