// Loaded into the real program (LD_PRELOAD) by the tests of its exit while tiles download: when
// its event loop has ended (QApplication::exec returns; the window is unloaded and the application
// object still exists), every network thread of the program must be gone, each joined by the
// unload. A network thread still there is said on standard error, on a line that begins with
// VELMORA_RED_VIVA and names it; when none is left, a line VELMORA_RED_CERRADA says that the
// look was made (a test that reads no such line knows this library was not there to look).
// Nothing else changes in the program.
#include <cstdio>
#include <dirent.h>
#include <dlfcn.h>
#include <string>
#include <time.h>

namespace {

// The names the system keeps (15 characters) of the threads that deliver socket events: each
// Qt network manager's, and the blocking download session's.
bool HiloDeRed(const std::string& nombre) {
    return nombre == "QNetworkAccessM" || nombre == "modHTTP";
}

std::string HilosDeRed() {
    std::string hilos;
    DIR* tareas = ::opendir("/proc/self/task");
    if (tareas == nullptr) return hilos;
    while (const dirent* t = ::readdir(tareas)) {
        if (t->d_name[0] == '.') continue;
        const std::string ruta = std::string("/proc/self/task/") + t->d_name + "/comm";
        FILE* comm = std::fopen(ruta.c_str(), "r");
        if (comm == nullptr) continue;  // ended meanwhile
        char nombre[64] = {};
        if (std::fgets(nombre, sizeof nombre, comm) != nullptr) {
            std::string n(nombre);
            while (!n.empty() && (n.back() == '\n' || n.back() == ' ')) n.pop_back();
            if (HiloDeRed(n)) hilos += (hilos.empty() ? "" : ", ") + n;
        }
        std::fclose(comm);
    }
    ::closedir(tareas);
    return hilos;
}

}  // namespace

// QApplication::exec().
extern "C" int _ZN12QApplication4execEv() {
    static const auto ejecutar = reinterpret_cast<int (*)()>(::dlsym(RTLD_NEXT, "_ZN12QApplication4execEv"));
    const int resultado = ejecutar();
    // A thread that was joined may take a moment more to leave the system's list: it is looked for
    // again until it has gone, for at most two seconds.
    std::string vivos = HilosDeRed();
    for (int i = 0; i < 400 && !vivos.empty(); ++i) {
        const timespec pausa{0, 5 * 1000 * 1000};
        ::nanosleep(&pausa, nullptr);
        vivos = HilosDeRed();
    }
    if (!vivos.empty())
        std::fprintf(stderr, "VELMORA_RED_VIVA %s\n", vivos.c_str());
    else
        std::fprintf(stderr, "VELMORA_RED_CERRADA\n");
    return resultado;
}
