// Loaded into the real program (LD_PRELOAD) by the tests of its exit while tiles download: when
// its event loop has ended (QApplication::exec returns; the window is unloaded and the application
// object still exists), every network thread of the program must be gone, each joined by the
// unload. A network thread still there is said on standard error, on a line that begins with
// VELMORA_RED_VIVA and names it; when none is left, a line VELMORA_RED_CERRADA says that the
// look was made (a test that reads no such line knows this library was not there to look).
// Nothing else changes in the program.
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <string>
#include <sys/syscall.h>
#include <time.h>

namespace {

// The names the system keeps (15 characters) of the threads that deliver socket events: each
// Qt network manager's, and the blocking download session's.
bool HiloDeRed(const std::string& nombre) {
    return nombre == "QNetworkAccessM" || nombre == "modHTTP";
}

// The first line of a file of the thread tarea of this process, without its line end; empty when
// it cannot be read (the thread has gone meanwhile).
std::string Linea(const char* tarea, const char* archivo) {
    const std::string ruta = std::string("/proc/self/task/") + tarea + '/' + archivo;
    FILE* f = std::fopen(ruta.c_str(), "r");
    if (f == nullptr) return {};
    char linea[256] = {};
    std::string l;
    if (std::fgets(linea, sizeof linea, f) != nullptr) l = linea;
    std::fclose(f);
    while (!l.empty() && (l.back() == '\n' || l.back() == ' ')) l.pop_back();
    return l;
}

// True while the thread sleeps waiting for events, as an event loop waits (poll, select, epoll):
// a thread on its way out never waits there again.
bool EsperandoEventos(const char* tarea) {
    const std::string llamada = Linea(tarea, "syscall");  // "running" while it runs
    char* fin = nullptr;
    const long numero = std::strtol(llamada.c_str(), &fin, 10);
    if (fin == llamada.c_str()) return false;
    switch (numero) {
#ifdef SYS_poll
    case SYS_poll:
#endif
#ifdef SYS_select
    case SYS_select:
#endif
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
#ifdef SYS_epoll_pwait2
    case SYS_epoll_pwait2:
#endif
    case SYS_ppoll:
    case SYS_pselect6:
    case SYS_epoll_pwait:
        return true;
    default:
        return false;
    }
}

// The network threads still on the system's list: those that still wait for events (vivos), and
// the others (on their way out, or neither).
struct Vistos {
    std::string vivos, otros;
};
Vistos HilosDeRed() {
    Vistos vistos;
    DIR* tareas = ::opendir("/proc/self/task");
    if (tareas == nullptr) return vistos;
    while (const dirent* t = ::readdir(tareas)) {
        if (t->d_name[0] == '.') continue;
        const std::string nombre = Linea(t->d_name, "comm");
        if (!HiloDeRed(nombre)) continue;  // also one gone meanwhile
        std::string& lista = EsperandoEventos(t->d_name) ? vistos.vivos : vistos.otros;
        lista += (lista.empty() ? "" : ", ") + nombre;
    }
    ::closedir(tareas);
    return vistos;
}

double Segundos() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// How long a network thread that neither goes nor waits for events is looked at before it is named:
// far beyond the last steps of a thread's exit on a loaded machine, and within the tests' own
// safety net for the program's end (two minutes from its signal), so that the word comes first.
constexpr double RED_S = 60;

}  // namespace

// QApplication::exec().
extern "C" int _ZN12QApplication4execEv() {
    static const auto ejecutar = reinterpret_cast<int (*)()>(::dlsym(RTLD_NEXT, "_ZN12QApplication4execEv"));
    const int resultado = ejecutar();
    // A thread whose end the unload waited for may stay on the system's list a moment more, while
    // it runs the last steps of its exit (Qt's wait returns before them): it is looked at again
    // until it has gone. One that still waits for events has not ended: it is named at once.
    const double inicio = Segundos();
    Vistos vistos = HilosDeRed();
    while (vistos.vivos.empty() && !vistos.otros.empty() && Segundos() - inicio < RED_S) {
        const timespec pausa{0, 5 * 1000 * 1000};
        ::nanosleep(&pausa, nullptr);
        vistos = HilosDeRed();
    }
    if (!vistos.vivos.empty())
        std::fprintf(stderr, "VELMORA_RED_VIVA %s (waiting for events)\n", vistos.vivos.c_str());
    else if (!vistos.otros.empty())
        std::fprintf(stderr, "VELMORA_RED_VIVA %s (never ended)\n", vistos.otros.c_str());
    else
        std::fprintf(stderr, "VELMORA_RED_CERRADA\n");
    return resultado;
}
