// Replacing a file the program writes: whole or not at all, never over a folder; a cache without
// waiting for the disk; the user's own file written where it lives (behind its links, in place in
// a folder that takes no new file); on a machine shared with other users and other copies of the
// program: private while written, its owner's, nothing left by a killed save, one writer at a time.
#include "platform/ArchivoSeguro.h"

#include "apoyo_proceso_hijo.h"
#include "apoyo_tuberia.h"
#include "platform/IniFile.h"
#include "tests/support/apoyo_disco.h"
#include "tests/support/apoyo_pausa_cerrojo.h"
#include "tests/support/apoyo_utf16.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <cstring>
#include <functional>
#include <optional>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <tuple>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using apoyo_disco::CarpetaSoloLectura;
using apoyo_disco::ComoUsuarioComun;
using apoyo_disco::ConDiscoLleno;
using apoyo_proceso_hijo::Bifurcar;
using apoyo_proceso_hijo::ComoUsuario;
using apoyo_proceso_hijo::EnHijo;
using apoyo_proceso_hijo::Esperar;
using apoyo_proceso_hijo::GRUPO_NADIE;
using apoyo_proceso_hijo::MorirEnLlamada;
using apoyo_proceso_hijo::NADIE;

// A group nobody is not in by default ("users" on Debian; only its number matters).
constexpr gid_t GRUPO_USUARIOS = 100;

bool EsRoot() { return ::geteuid() == 0; }

// A settings text of that many lines "k<i>=<60 times letra>" (66 to 69 bytes each).
QByteArray TextoDeLineas(char letra, int lineas) {
    QByteArray t;
    for (int i = 0; i < lineas; ++i) t += "k" + QByteArray::number(i) + '=' + QByteArray(60, letra) + '\n';
    return t;
}

// What a symbolic link holds, as written.
QByteArray TextoEnlace(const QString& ruta) {
    char texto[4096];
    const ssize_t n = ::readlink(QFile::encodeName(ruta).constData(), texto, sizeof texto);
    return n < 0 ? QByteArray("<no link>") : QByteArray(texto, n);
}

mode_t Modo(const QString& ruta) {
    struct stat st {};
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

ino_t Inodo(const QString& ruta) {
    struct stat st {};
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? st.st_ino : 0;
}

struct Propiedad {
    uid_t dueno = 0;
    gid_t grupo = 0;
    mode_t modo = 0;
    ino_t inodo = 0;
};
Propiedad PropiedadDe(const QString& ruta) {
    struct stat st {};
    if (::lstat(QFile::encodeName(ruta).constData(), &st) != 0) return {};
    return {st.st_uid, st.st_gid, st.st_mode & 07777, st.st_ino};
}

// The name of a temporary file as a save makes it: "<file>.tmp-<pid>-<host>-<random>".
QString NombreTemporal(const char* archivo, pid_t pid, const QString& host, const char* azar) {
    return QStringLiteral("%1.tmp-%2-%3-%4").arg(QLatin1String(archivo)).arg(pid).arg(host, QLatin1String(azar));
}

// This machine's name as it goes into a temporary's name.
QString HostEnTemporales() {
    char nombre[256] = {};
    if (::gethostname(nombre, sizeof nombre - 1) != 0) return {};
    return QString::fromLatin1(NombreHostTemporal(nombre));
}

// The id of a process that has ended (and was waited for).
pid_t ProcesoTerminado() {
    const pid_t pid = Bifurcar([] { return 0; });
    Esperar(pid);
    return pid;
}

// Ends a child the test started and waits for it. A fork that failed (-1) ends nothing: to
// kill(), -1 is every process the tests may signal.
void Terminar(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    Esperar(pid);
}

class ArchivoSeguro : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Ruta(const char* nombre) const { return dir_.filePath(QString::fromLatin1(nombre)); }
    static void Escribir(const QString& ruta, const QByteArray& bytes) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray Leer(const QString& ruta) {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // Every name in the folder, hidden ones too: a temporary file left behind shows here.
    QStringList Nombres() const {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                           QDir::Name);
    }
    QStringList Temporales() const {
        return QDir(dir_.path()).entryList({QStringLiteral("*.tmp-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
    }
    // Kills (SIGKILL) ten children saving ruta over and over, each at another moment of its
    // saves: the temporaries then left in the folder.
    QStringList MatarAMitad(const QString& ruta, ModoReemplazo modo) const {
        const QByteArray grande(1 << 20, 'k');
        for (int intento = 0; intento < 10; ++intento) {
            const pid_t hijo = Bifurcar([&] {
                for (;;) ReemplazarArchivo(ruta, {grande}, modo);
                return 0;
            });
            std::this_thread::sleep_for(std::chrono::microseconds(3000 + (intento * 1700) % 9000));
            Terminar(hijo);
        }
        return Temporales();
    }
    QTemporaryDir dir_;
};

TEST_F(ArchivoSeguro, ReemplazaEnteroConSusPiezas) {
    const QString ruta = Ruta("datos.bin");
    ASSERT_EQ(ReemplazarArchivo(ruta, {QByteArray(5000, 'a')}, ModoReemplazo::Duradero), ReemplazoArchivo::Hecho);
    ASSERT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("cab"), QByteArrayView(""), QByteArray(200, 'b')},
                                ModoReemplazo::Duradero),
              ReemplazoArchivo::Hecho);
    EXPECT_EQ(Leer(ruta), "cab" + QByteArray(200, 'b'));  // no tail of the longer file left
    EXPECT_EQ(Nombres(), QStringList{"datos.bin"});
    ASSERT_EQ(ReemplazarArchivo(ruta, {}, ModoReemplazo::Duradero), ReemplazoArchivo::Hecho);
    EXPECT_EQ(QFileInfo(ruta).size(), 0);
}

// A full disk part-way through: before the first byte, inside the first piece, inside a later
// piece, and a small file (what QSaveFile keeps in its buffer until its final flush). The old
// file stays whole, nothing is left in the folder, and the caller is told why.
TEST_F(ArchivoSeguro, DiscoLlenoConservaElArchivoAnterior) {
    const QByteArray anterior = "[Observador]\nLat=43.25\nLon=-2.5\n";
    struct Caso {
        rlim_t limite;
        qsizetype primera, segunda;
    };
    for (const Caso& c : {Caso{0, 200, 0}, Caso{100, 200, 0}, Caso{4096, 100'000, 0}, Caso{150'000, 100'000, 100'000},
                          Caso{20, 12, 200}}) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limite << ", pieces " << c.primera << "+" << c.segunda);
        const QString ruta = Ruta("ajustes.ini");
        Escribir(ruta, anterior);
        const QByteArray a(c.primera, 'x'), b(c.segunda, 'y');
        MotivoEscritura motivo;
        const ReemplazoArchivo r =
            ConDiscoLleno(c.limite, [&] { return ReemplazarArchivo(ruta, {a, b}, ModoReemplazo::Duradero, &motivo); });
        EXPECT_EQ(r, ReemplazoArchivo::NoEscrito);
        EXPECT_FALSE(motivo.texto.isEmpty());
        EXPECT_EQ(Leer(ruta), anterior);
        EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
    }
    // The limit is gone again.
    EXPECT_EQ(ReemplazarArchivo(Ruta("ajustes.ini"), {QByteArray(300'000, 'z')}, ModoReemplazo::Duradero),
              ReemplazoArchivo::Hecho);
}

// A link where a cache or a program's file should be: the link itself is replaced by the new
// file; whatever it pointed to (another file of the user's, or nothing) is left as it was.
TEST_F(ArchivoSeguro, EnlaceSeReemplazaSinTocarSuDestino) {
    const QString ajeno = Ruta("ajeno.txt");
    Escribir(ajeno, "the user's own file");
    struct Caso {
        const char* enlace;
        QString destino;
        ModoReemplazo modo;
    };
    for (const Caso& c : {Caso{"enlace.raw", ajeno, ModoReemplazo::Duradero},
                          Caso{"colgante.raw", Ruta("no_existe.txt"), ModoReemplazo::Duradero},
                          Caso{"enlace.png", ajeno, ModoReemplazo::Cache},
                          Caso{"colgante.png", Ruta("no_existe.txt"), ModoReemplazo::Cache}}) {
        SCOPED_TRACE(c.enlace);
        const QString ruta = Ruta(c.enlace);
        ASSERT_TRUE(QFile::link(c.destino, ruta));
        ASSERT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("cache")}, c.modo), ReemplazoArchivo::Hecho);
        EXPECT_FALSE(QFileInfo(ruta).isSymLink());
        EXPECT_EQ(Leer(ruta), "cache");
    }
    EXPECT_EQ(Leer(ajeno), "the user's own file");
    EXPECT_FALSE(QFile::exists(Ruta("no_existe.txt")));
    EXPECT_EQ(Nombres(), (QStringList{"ajeno.txt", "colgante.png", "colgante.raw", "enlace.png", "enlace.raw"}));
}

// Only the name is replaced: a named pipe there is never opened (nobody waits on it) and becomes
// the new file, as a link does. A folder is never replaced.
TEST_F(ArchivoSeguro, SoloSeReemplazaElNombreNuncaUnaCarpeta) {
    ASSERT_TRUE(QDir().mkpath(Ruta("carpeta/dentro")));
    ASSERT_TRUE(apoyo_tuberia::CrearTuberia(Ruta("tuberia")));
    ReemplazoArchivo tuberia = ReemplazoArchivo::NoEscrito;
    EXPECT_TRUE(apoyo_tuberia::TerminaSinEsperar(
        {Ruta("tuberia")},
        [&] { tuberia = ReemplazarArchivo(Ruta("tuberia"), {QByteArrayView("x")}, ModoReemplazo::Duradero); }))
        << "the writer waited on the pipe";
    EXPECT_EQ(tuberia, ReemplazoArchivo::Hecho);
    EXPECT_EQ(Leer(Ruta("tuberia")), "x");
    MotivoEscritura motivo;
    EXPECT_EQ(ReemplazarArchivo(Ruta("carpeta"), {QByteArrayView("x")}, ModoReemplazo::Duradero, &motivo),
              ReemplazoArchivo::NoEsArchivo);
    EXPECT_FALSE(motivo.texto.isEmpty());
    EXPECT_TRUE(QFileInfo(Ruta("carpeta/dentro")).isDir());
    // A folder that does not exist: nothing to write into.
    EXPECT_EQ(ReemplazarArchivo(Ruta("no/existe.ini"), {QByteArrayView("x")}, ModoReemplazo::Duradero),
              ReemplazoArchivo::NoEscrito);
    EXPECT_EQ(ReemplazarArchivo(QString(), {QByteArrayView("x")}, ModoReemplazo::Duradero), ReemplazoArchivo::NoEscrito);
    EXPECT_EQ(Nombres(), (QStringList{"carpeta", "tuberia"}));
}

TEST_F(ArchivoSeguro, ConservaLosPermisosDelArchivoAnterior) {
    const QString ruta = Ruta("ajustes.ini");
    Escribir(ruta, "antes");
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0640), 0);
    ASSERT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("despues")}, ModoReemplazo::Duradero), ReemplazoArchivo::Hecho);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ruta).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Leer(ruta), "despues");
}

// A file the user made read-only is left as it is, in a folder that takes new files or not.
TEST_F(ArchivoSeguro, ArchivoProtegidoSeRespeta) {
    const QString ruta = Ruta("ajustes.ini");
    Escribir(ruta, "antes");
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0444), 0);
    ComoUsuarioComun comun;
    for (const bool carpetaSoloLectura : {false, true}) {
        std::optional<CarpetaSoloLectura> soloLectura;
        if (carpetaSoloLectura) soloLectura.emplace(dir_.path());
        for (const ModoReemplazo modo : {ModoReemplazo::Cache, ModoReemplazo::Duradero, ModoReemplazo::DelUsuario}) {
            SCOPED_TRACE(testing::Message() << "read-only folder " << carpetaSoloLectura << ", mode " << int(modo));
            EXPECT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("despues")}, modo), ReemplazoArchivo::Protegido);
            EXPECT_EQ(Leer(ruta), "antes");
        }
    }
    EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
}

// Only a cache goes without the disk syncs: a program's file and the user's file wait until
// their bytes, and their folder's new name, are on the disk.
TEST_F(ArchivoSeguro, SoloLaCacheNoEsperaAlDisco) {
    const std::pair<ModoReemplazo, int> casos[] = {
        {ModoReemplazo::Cache, 0}, {ModoReemplazo::Duradero, 2}, {ModoReemplazo::DelUsuario, 2}};
    for (const auto& [modo, sincronizaciones] : casos) {
        SCOPED_TRACE(int(modo));
        const std::int64_t antes = SincronizacionesHechas();
        ASSERT_EQ(ReemplazarArchivo(Ruta("archivo.bin"), {QByteArray(3000, 'c')}, modo), ReemplazoArchivo::Hecho);
        EXPECT_EQ(SincronizacionesHechas() - antes, sincronizaciones);
        EXPECT_EQ(Leer(Ruta("archivo.bin")), QByteArray(3000, 'c'));
    }
}

// The user's file behind a link (kept in a synced or backed-up folder): the target is replaced
// where it lives, with its own permissions, and every link stays as the user made it: absolute,
// relative (read from the link's own folder), a link to a link in another folder.
TEST_F(ArchivoSeguro, ArchivoDelUsuarioSeEscribeTrasSusEnlaces) {
    ASSERT_TRUE(QDir().mkpath(Ruta("copia/sub")));
    struct Caso {
        const char* enlace;
        QByteArray texto;      // what the link holds
        const char* destino;  // the file the chain ends in
    };
    const Caso casos[] = {
        {"absoluto.ini", QFile::encodeName(Ruta("copia/a.ini")), "copia/a.ini"},
        {"relativo.ini", "copia/b.ini", "copia/b.ini"},
        {"cadena.ini", "copia/sub/paso", "copia/c.ini"},
    };
    ASSERT_EQ(::symlink("../c.ini", QFile::encodeName(Ruta("copia/sub/paso")).constData()), 0);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.enlace);
        const QString destino = Ruta(c.destino);
        Escribir(destino, "[Observador]\nLat=1\n");
        ASSERT_EQ(::chmod(QFile::encodeName(destino).constData(), 0600), 0);
        ASSERT_EQ(::symlink(c.texto.constData(), QFile::encodeName(Ruta(c.enlace)).constData()), 0);
        ASSERT_EQ(ReemplazarArchivo(Ruta(c.enlace), {QByteArrayView("[Observador]\nLat=43.25\n")},
                                    ModoReemplazo::DelUsuario),
                  ReemplazoArchivo::Hecho);
        EXPECT_EQ(TextoEnlace(Ruta(c.enlace)), c.texto);
        EXPECT_EQ(Leer(destino), "[Observador]\nLat=43.25\n");
        EXPECT_EQ(Modo(destino), 0600u);
    }
    EXPECT_EQ(TextoEnlace(Ruta("copia/sub/paso")), "../c.ini");
    EXPECT_EQ(Nombres(), (QStringList{"absoluto.ini", "cadena.ini", "copia", "relativo.ini"}));
    EXPECT_EQ(QDir(Ruta("copia")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name),
              (QStringList{"a.ini", "b.ini", "c.ini", "sub"}));
}

// A dangling link of the user's: the file is created where the link points when that folder
// exists, and the link stays; when the folder is missing (a drive not mounted) nothing is written
// anywhere, and the system's reason is given. A loop of links is refused the same way.
TEST_F(ArchivoSeguro, EnlaceColganteOCircularDelUsuario) {
    ASSERT_TRUE(QDir().mkpath(Ruta("copia")));
    struct Caso {
        const char* enlace;
        const char* texto;
        int error;  // 0: written into copia/nuevo.ini
    };
    ASSERT_EQ(::symlink("vuelta.ini", QFile::encodeName(Ruta("ida.ini")).constData()), 0);
    for (const Caso& c : {Caso{"colgante.ini", "copia/nuevo.ini", 0}, Caso{"sin_carpeta.ini", "falta/nuevo.ini", ENOENT},
                          Caso{"vuelta.ini", "ida.ini", ELOOP}}) {
        SCOPED_TRACE(c.enlace);
        ASSERT_EQ(::symlink(c.texto, QFile::encodeName(Ruta(c.enlace)).constData()), 0);
        MotivoEscritura motivo;
        const ReemplazoArchivo r =
            ReemplazarArchivo(Ruta(c.enlace), {QByteArrayView("[A]\nk=1\n")}, ModoReemplazo::DelUsuario, &motivo);
        EXPECT_EQ(r, c.error == 0 ? ReemplazoArchivo::Hecho : ReemplazoArchivo::NoEscrito);
        EXPECT_EQ(motivo.error, c.error);
        EXPECT_EQ(TextoEnlace(Ruta(c.enlace)), c.texto);
    }
    EXPECT_EQ(Leer(Ruta("copia/nuevo.ini")), "[A]\nk=1\n");
    EXPECT_EQ(TextoEnlace(Ruta("ida.ini")), "vuelta.ini");
    EXPECT_EQ(Nombres(), (QStringList{"colgante.ini", "copia", "ida.ini", "sin_carpeta.ini", "vuelta.ini"}));
    EXPECT_EQ(QDir(Ruta("copia")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"nuevo.ini"});
}

// A folder the user cannot write into (an administrator's install) holding a settings file the
// user may write: the file is rewritten in place, longer or shorter, the same file (its inode)
// with its permissions, and nothing is left beside it. A cache or a program's file there is
// refused with the system's reason, as before.
TEST_F(ArchivoSeguro, CarpetaSoloLecturaReescribeElArchivoDelUsuarioEnSitio) {
    const QString ruta = Ruta("ajustes.ini");
    Escribir(ruta, "[A]\nk=1\n; a note the user wrote\n");
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0640), 0);
    const ino_t inodo = Inodo(ruta);
    CarpetaSoloLectura soloLectura(dir_.path());
    ASSERT_TRUE(soloLectura.Activo());
    ComoUsuarioComun comun;
    for (const ModoReemplazo modo : {ModoReemplazo::Cache, ModoReemplazo::Duradero}) {
        MotivoEscritura motivo;
        EXPECT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("x")}, modo, &motivo), ReemplazoArchivo::NoEscrito);
        EXPECT_EQ(motivo.error, EACCES);
        EXPECT_EQ(Leer(ruta), "[A]\nk=1\n; a note the user wrote\n");
    }
    for (const QByteArray& nuevo : {QByteArray(70'000, 'L'), QByteArray("[A]\nk=2\n"), QByteArray()}) {
        SCOPED_TRACE(nuevo.size());
        const qsizetype corte = std::min<qsizetype>(nuevo.size(), 3);  // in two pieces
        ASSERT_EQ(ReemplazarArchivo(ruta, {nuevo.first(corte), nuevo.sliced(corte)}, ModoReemplazo::DelUsuario),
                  ReemplazoArchivo::Hecho);
        EXPECT_EQ(Leer(ruta), nuevo);
        EXPECT_EQ(Inodo(ruta), inodo);
        EXPECT_EQ(Modo(ruta), 0640u);
    }
    EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
}

// The same folder on a full disk: the new length is reserved before a byte of the file changes,
// by the file system (fallocate, the length kept) or, where it cannot (EOPNOTSUPP), by writing
// the growth first; either way the file keeps every line, and with room again it is saved whole.
TEST_F(ArchivoSeguro, EnSitioConDiscoLlenoConservaCadaLinea) {
    const QByteArray anterior = "; mine\n[Observador]\nLat=43.25\n[Servidores]\nosm=https://a.example\n";
    const QByteArray nuevo = anterior + "[Interfaz]\nIdioma=" + QByteArray(300, 'x') + "\n";
    const QString ruta = Ruta("ajustes.ini");
    struct Caso {
        const char* nombre;
        ReservaEspacioFn reserva;
    };
    const Caso casos[] = {{"fallocate", {}},
                          {"no reservation in the file system", [](int, std::int64_t) { return EOPNOTSUPP; }}};
    for (const Caso& c : casos) {
        EstablecerReservaEspacio(c.reserva);
        Escribir(ruta, anterior);
        CarpetaSoloLectura soloLectura(dir_.path());
        ComoUsuarioComun comun;
        for (const rlim_t limite : {rlim_t(anterior.size()), rlim_t(anterior.size() + 10), rlim_t(nuevo.size() - 1)}) {
            SCOPED_TRACE(testing::Message() << c.nombre << ", limit " << limite);
            MotivoEscritura motivo;
            const ReemplazoArchivo r = ConDiscoLleno(
                limite, [&] { return ReemplazarArchivo(ruta, {nuevo}, ModoReemplazo::DelUsuario, &motivo); });
            EXPECT_EQ(r, ReemplazoArchivo::NoEscrito);
            EXPECT_EQ(motivo.error, EFBIG);
            EXPECT_EQ(Leer(ruta), anterior);
        }
        EXPECT_EQ(ReemplazarArchivo(ruta, {nuevo}, ModoReemplazo::DelUsuario), ReemplazoArchivo::Hecho);
        EXPECT_EQ(Leer(ruta), nuevo);
        EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
    }
}

// A really full disk (a file system of its own, filled up): the system says ENOSPC, and the
// user's file keeps every byte whether its folder takes a temporary file or not.
TEST_F(ArchivoSeguro, DiscoRealmenteLlenoConservaElArchivoDelUsuario) {
    apoyo_disco::DiscoPequeno disco(256 * 1024);
    if (!disco.Disponible()) GTEST_SKIP() << "mounting a file system of its own needs root";
    const QString ruta = disco.Ruta() + "/ajustes.ini";
    const QByteArray anterior = "[Observador]\nLat=43.25\n";
    Escribir(ruta, anterior);
    ASSERT_TRUE(disco.Llenar());
    ComoUsuarioComun comun;
    for (const bool carpetaSoloLectura : {false, true}) {
        SCOPED_TRACE(carpetaSoloLectura);
        std::optional<CarpetaSoloLectura> soloLectura;
        if (carpetaSoloLectura) soloLectura.emplace(disco.Ruta());
        MotivoEscritura motivo;
        EXPECT_EQ(ReemplazarArchivo(ruta, {QByteArray(20'000, 'n')}, ModoReemplazo::DelUsuario, &motivo),
                  ReemplazoArchivo::NoEscrito);
        EXPECT_EQ(motivo.error, ENOSPC);
        EXPECT_EQ(Leer(ruta), anterior);
    }
    EXPECT_EQ(QDir(disco.Ruta()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"ajustes.ini", "relleno"}));
}

// A shared folder (sticky, as /tmp) where the file, writable by all, is another user's: the
// folder refuses the rename over it, and the file is rewritten in place.
TEST_F(ArchivoSeguro, CarpetaCompartidaReescribeEnSitio) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving the file to another user needs root";
    const QString carpeta = Ruta("compartida");
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString ruta = carpeta + "/ajustes.ini";
    Escribir(ruta, "antes");
    const QByteArray c = QFile::encodeName(carpeta), r = QFile::encodeName(ruta);
    ASSERT_EQ(::chmod(r.constData(), 0666), 0);
    ASSERT_EQ(::chown(r.constData(), 65534, 65534), 0);
    ASSERT_EQ(::chown(c.constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(c.constData(), 01777), 0);
    ComoUsuarioComun comun;
    EXPECT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("despues")}, ModoReemplazo::DelUsuario), ReemplazoArchivo::Hecho);
    EXPECT_EQ(Leer(ruta), "despues");
    EXPECT_EQ(QDir(carpeta).entryList(QDir::Files | QDir::Hidden), QStringList{"ajustes.ini"});
}

// While a file is saved no other user can read any copy of it: the temporary file is its
// creator's alone until it is complete. Another user (a child as nobody) opens every temporary
// file it finds in the folder while a private file (0600) is saved many times, in each mode.
TEST_F(ArchivoSeguro, NingunOtroUsuarioLeeUnaCopiaAMedias) {
    if (!EsRoot()) GTEST_SKIP() << "another user needs root";
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);  // others may look in
    const QString ruta = Ruta("ajustes.ini");
    Escribir(ruta, "[Observador]\nLat=43.25\n");
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0600), 0);
    int listo[2], parar[2];
    ASSERT_EQ(::pipe(listo), 0);
    ASSERT_EQ(::pipe(parar), 0);
    const QByteArray carpeta = QFile::encodeName(dir_.path());
    const pid_t lector = Bifurcar([&] {
        ::close(listo[0]);
        ::close(parar[1]);
        if (!ComoUsuario(NADIE, GRUPO_NADIE)) return 200;
        ::fcntl(parar[0], F_SETFL, O_NONBLOCK);
        (void)!::write(listo[1], "r", 1);
        int copias = 0;
        char c = 0;
        while (::read(parar[0], &c, 1) < 0) {  // until the writer end is closed
            DIR* dir = ::opendir(carpeta.constData());
            if (dir == nullptr) return 201;
            while (const dirent* e = ::readdir(dir)) {
                if (std::strstr(e->d_name, ".tmp-") == nullptr) continue;
                const int fd = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) continue;
                ++copias;
                ::close(fd);
            }
            ::closedir(dir);
        }
        return std::min(copias, 100);
    });
    ::close(listo[1]);
    ::close(parar[0]);
    char c = 0;
    ASSERT_EQ(::read(listo[0], &c, 1), 1) << "the other user could not start";
    for (const ModoReemplazo modo : {ModoReemplazo::Cache, ModoReemplazo::Duradero, ModoReemplazo::DelUsuario})
        for (int i = 0; i < 15; ++i)
            ASSERT_EQ(ReemplazarArchivo(ruta, {QByteArray(2 << 20, char('a' + i))}, modo), ReemplazoArchivo::Hecho);
    ::close(parar[1]);
    ::close(listo[0]);
    const int estado = Esperar(lector);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0) << "copies the other user opened (200, 201: the child failed)";
    EXPECT_EQ(Modo(ruta), 0600u);
}

// The saved file keeps its owner and group wherever the system lets the saver give them: root
// saving a user's file (the program once started with sudo), a user saving their file of a group
// they are in. Where the system refuses (a user saving a file of another user, or of a group they
// are not in), the user's file is rewritten in place, so that it stays whose it was; a cache there
// becomes the saver's, as before.
TEST_F(ArchivoSeguro, DuenoYGrupoSeConservan) {
    if (!EsRoot()) GTEST_SKIP() << "files of other users need root";
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0777), 0);  // nobody may save here too
    constexpr uid_t ROOT = 0;
    struct Caso {
        const char* nombre;
        uid_t dueno;
        gid_t grupo;
        mode_t modo;
        bool comoNadie;  // saved by nobody, in the group GRUPO_USUARIOS when enGrupo
        bool enGrupo;
        ModoReemplazo reemplazo;
        uid_t duenoFinal;
        gid_t grupoFinal;
        bool mismoInodo;
    };
    const Caso casos[] = {
        {"root saves a user's private file", NADIE, GRUPO_NADIE, 0600, false, false, ModoReemplazo::DelUsuario, NADIE,
         GRUPO_NADIE, false},
        {"root saves a user's picture", NADIE, GRUPO_NADIE, 0640, false, false, ModoReemplazo::Duradero, NADIE,
         GRUPO_NADIE, false},
        {"root saves a user's tile", NADIE, GRUPO_NADIE, 0644, false, false, ModoReemplazo::Cache, NADIE, GRUPO_NADIE,
         false},
        {"its owner saves a file of its group", NADIE, GRUPO_USUARIOS, 0660, true, true, ModoReemplazo::DelUsuario,
         NADIE, GRUPO_USUARIOS, false},
        {"its owner saves a tile of its group", NADIE, GRUPO_USUARIOS, 0664, true, true, ModoReemplazo::Cache, NADIE,
         GRUPO_USUARIOS, false},
        {"its owner, outside the file's group", NADIE, GRUPO_USUARIOS, 0660, true, false, ModoReemplazo::DelUsuario,
         NADIE, GRUPO_USUARIOS, true},
        {"a member of the group saves another's file", ROOT, GRUPO_USUARIOS, 0660, true, true,
         ModoReemplazo::DelUsuario, ROOT, GRUPO_USUARIOS, true},
        {"a member of the group saves another's tile", ROOT, GRUPO_USUARIOS, 0664, true, true, ModoReemplazo::Cache,
         NADIE, GRUPO_NADIE, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = Ruta("ajustes.ini");
        QFile::remove(ruta);
        Escribir(ruta, "[Observador]\nLat=1\n");
        const QByteArray r = QFile::encodeName(ruta);
        ASSERT_EQ(::chown(r.constData(), c.dueno, c.grupo), 0);
        ASSERT_EQ(::chmod(r.constData(), c.modo), 0);
        const ino_t inodo = Inodo(ruta);
        const int codigo = EnHijo([&] {
            if (c.comoNadie && !ComoUsuario(NADIE, GRUPO_NADIE, c.enGrupo ? std::initializer_list<gid_t>{GRUPO_USUARIOS}
                                                                          : std::initializer_list<gid_t>{}))
                return 2;
            return ReemplazarArchivo(ruta, {QByteArrayView("[Observador]\nLat=43.25\n")}, c.reemplazo) ==
                           ReemplazoArchivo::Hecho
                       ? 0
                       : 1;
        });
        EXPECT_EQ(codigo, 0);
        const Propiedad p = PropiedadDe(ruta);
        EXPECT_EQ(p.dueno, c.duenoFinal);
        EXPECT_EQ(p.grupo, c.grupoFinal);
        EXPECT_EQ(p.modo, c.modo);
        EXPECT_EQ(p.inodo == inodo, c.mismoInodo);
        EXPECT_EQ(Leer(ruta), "[Observador]\nLat=43.25\n");
        EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
    }
}

// A save killed half-way (a crash, a kill, the power button) leaves nothing once the next save
// of the same file has run, whatever the writer: the settings, a picture or the globe's cache, a
// tile or a horizon profile. (Where the file system has unnamed files a killed save leaves nothing
// at all; elsewhere its named temporary is removed by the next save.) The file is one whole save.
TEST_F(ArchivoSeguro, GuardadoMatadoNoDejaNadaTrasElSiguiente) {
    for (const ModoReemplazo modo : {ModoReemplazo::DelUsuario, ModoReemplazo::Duradero, ModoReemplazo::Cache}) {
        SCOPED_TRACE(int(modo));
        const QString ruta = Ruta("archivo.bin");
        Escribir(ruta, "antes");
        const QStringList dejados = MatarAMitad(ruta, modo);
        const QByteArray tras = Leer(ruta);
        EXPECT_TRUE(tras == "antes" || tras == QByteArray(1 << 20, 'k')) << tras.size() << " bytes";
        ASSERT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("despues")}, modo), ReemplazoArchivo::Hecho);
        EXPECT_EQ(Leer(ruta), "despues");
        EXPECT_EQ(Nombres(), QStringList{"archivo.bin"}) << "left by the kills: " << dejados.join(u' ').toStdString();
    }
}

// Only what a killed save of this file left is removed. A temporary file of a process that still
// runs (another program saving now), of another machine sharing the folder, or of another file
// stays; so does a link named like a leftover, which is never followed (its target untouched).
// The names are made as the saves make them: "<file>.tmp-<pid>-<host>-<random>".
TEST_F(ArchivoSeguro, SoloSeQuitanLosTemporalesDeGuardadosTerminados) {
    const QString ruta = Ruta("ajustes.ini");
    Escribir(ruta, "antes");
    const QString host = HostEnTemporales();
    const pid_t muerto = ProcesoTerminado();
    const pid_t vivo = Bifurcar([] {
        ::pause();
        return 0;
    });
    Escribir(Ruta("ajeno.txt"), "the user's own file");
    const auto nombre = NombreTemporal;
    const QString deVivo = nombre("ajustes.ini", vivo, host, "a1");
    const QString deOtraMaquina = nombre("ajustes.ini", muerto, QStringLiteral("otra_maquina"), "a2");
    const QString deOtroArchivo = nombre("otro.ini", muerto, host, "a3");
    const QString enlace = nombre("ajustes.ini", muerto, host, "a4");
    const QString abandonado = nombre("ajustes.ini", muerto, host, "a5");
    const QString deEsteProceso = nombre("ajustes.ini", ::getpid(), host, "a6");  // an earlier one with this id
    for (const QString& n : {deVivo, deOtraMaquina, deOtroArchivo, abandonado, deEsteProceso})
        Escribir(Ruta(qPrintable(n)), "x");
    ASSERT_TRUE(QFile::link(Ruta("ajeno.txt"), Ruta(qPrintable(enlace))));
    ASSERT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("despues")}, ModoReemplazo::DelUsuario), ReemplazoArchivo::Hecho);
    Terminar(vivo);
    QStringList quedan{"ajeno.txt", "ajustes.ini", deVivo, deOtraMaquina, deOtroArchivo, enlace};
    quedan.sort();
    EXPECT_EQ(Nombres(), quedan);
    EXPECT_EQ(Leer(Ruta("ajeno.txt")), "the user's own file");
    EXPECT_EQ(TextoEnlace(Ruta(qPrintable(enlace))), QFile::encodeName(Ruta("ajeno.txt")));
}

// Two threads of the program saving the same file at once (a tile asked for twice): each save's
// clearing of leftovers tells the other's temporary, named with the same process id, from a
// killed one, and leaves it; every save is made.
TEST_F(ArchivoSeguro, DosHilosGuardanElMismoArchivo) {
    const QString ruta = Ruta("0.png");
    std::atomic<int> fallos{0};
    auto guardar = [&](char letra) {
        for (int i = 0; i < 300; ++i)
            fallos += ReemplazarArchivo(ruta, {QByteArray(20'000, letra)}, ModoReemplazo::Cache) !=
                      ReemplazoArchivo::Hecho;
    };
    std::thread otro(guardar, 'a');
    guardar('b');
    otro.join();
    EXPECT_EQ(fallos, 0);
    EXPECT_EQ(Nombres(), QStringList{"0.png"});
}

// Two programs saving the same file in place at once (a folder the user cannot write into, two
// copies of the program closing together) and a third reading it meanwhile: one writer at a time,
// so the file is always one whole save, and every read is one. In each round the three set off
// together, each with one save or one read; one that finds the file held waits its turn
// (apoyo_pausa_cerrojo::Turnos), so that its wait ends when the others are done, never by running
// out of time on a slow machine. The children use the files as an ordinary user does (root would
// ignore the folder's permissions).
TEST_F(ArchivoSeguro, DosProgramasEnSitioNoSeMezclan) {
    auto texto = [](char letra, int lineas) {
        QByteArray t;
        for (int i = 0; i < lineas; ++i) t += "k" + QByteArray::number(i) + '=' + QByteArray(60, letra) + '\n';
        return t;
    };
    const QByteArray inicial = texto('i', 100), a = texto('a', 4000), b = texto('b', 1500);
    const QString ruta = Ruta("ajustes.ini");
    Escribir(ruta, inicial);
    CarpetaSoloLectura soloLectura(dir_.path());
    ASSERT_TRUE(soloLectura.Activo());
    ComoUsuarioComun comun;  // the children are forked from this thread, and keep it
    constexpr int COPIAS = 3, RONDAS = 40;
    apoyo_pausa_cerrojo::Turnos turnos(COPIAS);
    ASSERT_TRUE(turnos.Valido());
    // Each copy's work of a round, true when it went well: a save of a, a save of b, a whole read.
    const std::function<bool()> trabajos[COPIAS] = {
        [&] { return ReemplazarArchivo(ruta, {a}, ModoReemplazo::DelUsuario) == ReemplazoArchivo::Hecho; },
        [&] { return ReemplazarArchivo(ruta, {b}, ModoReemplazo::DelUsuario) == ReemplazoArchivo::Hecho; },
        [&] {
            IniFile ini(ruta);
            const bool leido = ini.load();
            const QByteArray bytes = ini.bytes();
            return leido && (bytes == inicial || bytes == a || bytes == b);
        },
    };
    const char* const fallos[COPIAS] = {"saves of a that failed", "saves of b that failed", "mixed or failed reads"};
    int salida[COPIAS][2];  // a byte from this process starts a round of the copy
    for (auto& s : salida) ASSERT_EQ(::pipe(s), 0);
    pid_t copias[COPIAS];
    for (int i = 0; i < COPIAS; ++i) {
        copias[i] = Bifurcar([&, i] {
            for (int j = 0; j < COPIAS; ++j) {
                ::close(salida[j][1]);
                if (j != i) ::close(salida[j][0]);
            }
            turnos.PausasPorTurno(i);
            int malos = 0;
            char c = 0;
            while (::read(salida[i][0], &c, 1) == 1) {
                malos += !trabajos[i]();
                turnos.Terminada(i);
            }
            return std::min(malos, 100);
        });
    }
    for (auto& s : salida) ::close(s[0]);
    bool rondas = true;
    for (int ronda = 0; ronda < RONDAS && rondas; ++ronda) {
        turnos.NuevaRonda();
        for (auto& s : salida) (void)!::write(s[1], "r", 1);
        rondas = turnos.EsperarRonda();
    }
    for (auto& s : salida) ::close(s[1]);
    for (int i = 0; i < COPIAS; ++i) {
        const int estado = Esperar(copias[i]);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << fallos[i] << ": " << WEXITSTATUS(estado);
    }
    EXPECT_TRUE(rondas) << "a round never ended";
    const QByteArray final = Leer(ruta);
    EXPECT_TRUE(final == a || final == b) << final.size() << " bytes, neither save";
    EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
}

// A file-size limit (ulimit -f) below the new file: the write fails with EFBIG (the user reads
// "file too large") instead of the system ending the program, nothing is left, and the old file
// is whole; in every mode, and in place. In a child whose SIGXFSZ has its default action, as a
// program's has at start.
TEST_F(ArchivoSeguro, LimiteDeTamanoFallaSinTerminarElPrograma) {
    const QByteArray anterior = "[Observador]\nLat=43.25\n";
    const QString ruta = Ruta("ajustes.ini");
    Escribir(ruta, anterior);
    struct Caso {
        ModoReemplazo modo;
        bool enSitio;
    };
    for (const Caso& c : {Caso{ModoReemplazo::Cache, false}, Caso{ModoReemplazo::Duradero, false},
                          Caso{ModoReemplazo::DelUsuario, false}, Caso{ModoReemplazo::DelUsuario, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.modo) << ", in place " << c.enSitio);
        const int codigo = EnHijo([&] {
            ::signal(SIGXFSZ, SIG_DFL);
            rlimit limite{};
            ::getrlimit(RLIMIT_FSIZE, &limite);
            limite.rlim_cur = 64 * 1024;
            if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 2;
            std::optional<CarpetaSoloLectura> soloLectura;
            std::optional<ComoUsuarioComun> comun;
            if (c.enSitio) {
                soloLectura.emplace(dir_.path());
                comun.emplace();
            }
            MotivoEscritura motivo;
            const ReemplazoArchivo r = ReemplazarArchivo(ruta, {QByteArray(200'000, 'n')}, c.modo, &motivo);
            return r == ReemplazoArchivo::NoEscrito && motivo.error == EFBIG ? 0 : 1;
        });
        EXPECT_EQ(codigo, 0) << "-" << SIGXFSZ << ": ended by SIGXFSZ";
        EXPECT_EQ(Leer(ruta), anterior);
        EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
    }
}

// A failure names the file that could not be written: the path, or for the user's file behind a
// link the link's target, whose disk or folder the reason is about.
TEST_F(ArchivoSeguro, ElMotivoNombraElArchivoNoEscrito) {
    ASSERT_TRUE(QDir().mkpath(Ruta("copia")));
    const QString destino = QFileInfo(Ruta("copia")).canonicalFilePath() + "/ajustes.ini";
    Escribir(destino, "antes");
    ASSERT_TRUE(QFile::link(QStringLiteral("copia/ajustes.ini"), Ruta("enlace.ini")));
    for (const auto& [ruta, modo, nombrado] :
         {std::tuple{Ruta("enlace.ini"), ModoReemplazo::DelUsuario, destino},
          std::tuple{Ruta("copia/otro.raw"), ModoReemplazo::Duradero, Ruta("copia/otro.raw")}}) {
        SCOPED_TRACE(ruta.toStdString());
        MotivoEscritura motivo;
        const ReemplazoArchivo r =
            ConDiscoLleno(0, [&] { return ReemplazarArchivo(ruta, {QByteArrayView("despues")}, modo, &motivo); });
        EXPECT_EQ(r, ReemplazoArchivo::NoEscrito);
        EXPECT_EQ(motivo.error, EFBIG);
        EXPECT_EQ(motivo.archivo, nombrado);
    }
    EXPECT_EQ(Leer(destino), "antes");
}

// ---- what guards the user's file: its access list and extended attributes ------------------

// An access list as the system keeps it (the extended attribute system.posix_acl_access): its
// version, then each entry's tag, permissions and id, in the order the system wants them.
QByteArray ListaAcceso(std::initializer_list<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>> entradas) {
    QByteArray lista;
    const auto anadir = [&lista](auto valor) { lista.append(reinterpret_cast<const char*>(&valor), sizeof valor); };
    anadir(std::uint32_t{2});
    for (const auto& [etiqueta, permisos, id] : entradas) {
        anadir(etiqueta);
        anadir(permisos);
        anadir(id);
    }
    return lista;
}
constexpr std::uint16_t ACL_DUENO = 0x01, ACL_USUARIO = 0x02, ACL_GRUPO_DUENO = 0x04, ACL_MASCARA = 0x10,
                        ACL_OTROS = 0x20;
constexpr std::uint32_t SIN_ID = 0xFFFFFFFF;

// The value of an extended attribute of the file (a link is not followed), or nothing.
std::optional<QByteArray> Atributo(const QString& ruta, const char* nombre) {
    const QByteArray r = QFile::encodeName(ruta);
    QByteArray valor(65536, '\0');
    const ssize_t n = ::lgetxattr(r.constData(), nombre, valor.data(), static_cast<size_t>(valor.size()));
    if (n < 0) return std::nullopt;
    valor.truncate(n);
    return valor;
}
bool PonerAtributo(const QString& ruta, const char* nombre, const QByteArray& valor) {
    return ::lsetxattr(QFile::encodeName(ruta).constData(), nombre, valor.constData(),
                       static_cast<size_t>(valor.size()), 0) == 0;
}

// Whether the user uid, with the group gid as their only group, can open the file to read it.
bool PuedeLeer(const QString& ruta, uid_t uid, gid_t gid) {
    return EnHijo([&] {
               if (!ComoUsuario(uid, gid)) return 2;
               const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_CLOEXEC);
               if (fd < 0) return 1;
               ::close(fd);
               return 0;
           }) == 0;
}

// Saves the user's file ruta with texto in a child running as uid (0: as root; another in the
// group GRUPO_NADIE and the groups given): 0 when saved, 1 when not, 2 when the child could not
// become that user.
int GuardarComo(uid_t uid, const QString& ruta, QByteArrayView texto, std::initializer_list<gid_t> grupos = {}) {
    return EnHijo([&] {
        if (uid != 0 && !ComoUsuario(uid, GRUPO_NADIE, grupos)) return 2;
        return ReemplazarArchivo(ruta, {texto}, ModoReemplazo::DelUsuario) == ReemplazoArchivo::Hecho ? 0 : 1;
    });
}

// The settings saved by replacement give access to whom the old file gave it, no one more: an
// access list naming another user is kept (they still read it, and the file's group, to which
// the list gives nothing, does not gain its mask's read right), as are the user's own extended
// attributes; where the old file had no list, none comes from the folder's default list. Saved
// by root and by the file's owner. A cache gets none of this.
TEST_F(ArchivoSeguro, ListaDeAccesoYAtributosSeConservan) {
    if (!EsRoot()) GTEST_SKIP() << "other users need root";
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0777), 0);
    constexpr uid_t LECTOR = 4242, MIEMBRO = 4343;  // a reader the list names; a member of the file's group
    const QByteArray lista = ListaAcceso({{ACL_DUENO, 6, SIN_ID},
                                          {ACL_USUARIO, 4, LECTOR},
                                          {ACL_GRUPO_DUENO, 0, SIN_ID},
                                          {ACL_MASCARA, 4, SIN_ID},
                                          {ACL_OTROS, 0, SIN_ID}});
    const QByteArray porDefecto = ListaAcceso({{ACL_DUENO, 7, SIN_ID},
                                               {ACL_USUARIO, 4, LECTOR},
                                               {ACL_GRUPO_DUENO, 5, SIN_ID},
                                               {ACL_MASCARA, 5, SIN_ID},
                                               {ACL_OTROS, 0, SIN_ID}});
    struct Caso {
        const char* nombre;
        bool listaEnArchivo;    // else the folder has a default list naming LECTOR, the file none
        uid_t dueno;            // of the file, who saves it too
        bool lectorLee;         // after the save, as before it
        bool miembroLee;
    };
    const Caso casos[] = {
        {"root saves a file whose list names a reader", true, 0, true, false},
        {"its owner saves a file whose list names a reader", true, NADIE, true, false},
        {"root saves a file without a list in a folder with a default list", false, 0, false, true},
        {"its owner saves a file without a list in a folder with a default list", false, NADIE, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString carpeta = Ruta("carpeta");
        QDir(carpeta).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(carpeta));
        ASSERT_EQ(::chmod(QFile::encodeName(carpeta).constData(), 0777), 0);
        const QString ruta = carpeta + "/ajustes.ini";
        Escribir(ruta, "[Observador]\nLat=1\n");
        const QByteArray r = QFile::encodeName(ruta);
        ASSERT_EQ(::chown(r.constData(), c.dueno, 0), 0);
        ASSERT_EQ(::chmod(r.constData(), 0640), 0);
        if (c.listaEnArchivo) {
            if (!PonerAtributo(ruta, "system.posix_acl_access", lista)) GTEST_SKIP() << "no access lists here";
        } else if (!PonerAtributo(carpeta, "system.posix_acl_default", porDefecto)) {
            GTEST_SKIP() << "no access lists here";
        }
        if (!PonerAtributo(ruta, "user.origen", "sincronizado")) GTEST_SKIP() << "no user attributes here";
        const std::optional<QByteArray> listaAntes = Atributo(ruta, "system.posix_acl_access");
        ASSERT_EQ(listaAntes.has_value(), c.listaEnArchivo);
        ASSERT_EQ(PuedeLeer(ruta, LECTOR, 5000), c.lectorLee);
        ASSERT_EQ(PuedeLeer(ruta, MIEMBRO, 0), c.miembroLee);
        const ino_t inodo = Inodo(ruta);

        ASSERT_EQ(GuardarComo(c.dueno, ruta, "[Observador]\nLat=43.25\n", {0}), 0);
        EXPECT_EQ(Leer(ruta), "[Observador]\nLat=43.25\n");
        EXPECT_NE(Inodo(ruta), inodo) << "replaced, not rewritten in place";
        EXPECT_EQ(Atributo(ruta, "system.posix_acl_access"), listaAntes);
        EXPECT_EQ(Atributo(ruta, "user.origen"), QByteArray("sincronizado"));
        const Propiedad p = PropiedadDe(ruta);
        EXPECT_EQ(p.modo, 0640u);
        EXPECT_EQ(p.dueno, c.dueno);
        EXPECT_EQ(PuedeLeer(ruta, LECTOR, 5000), c.lectorLee);
        EXPECT_EQ(PuedeLeer(ruta, MIEMBRO, 0), c.miembroLee);
        EXPECT_EQ(QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"ajustes.ini"});
    }
}

// An extended attribute the saver may not give the new file (a security label: only a privileged
// process sets one): the file is rewritten in place, which keeps it. Root may give it, and
// replaces the file as usual.
TEST_F(ArchivoSeguro, AtributoQueNoSePuedeDarReescribeEnSitio) {
    if (!EsRoot()) GTEST_SKIP() << "a security attribute and another user need root";
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0777), 0);
    for (const bool comoDueno : {true, false}) {
        SCOPED_TRACE(comoDueno ? "saved by its owner" : "saved by root");
        const QString ruta = Ruta("ajustes.ini");
        QFile::remove(ruta);
        Escribir(ruta, "[Observador]\nLat=1\n");
        const QByteArray r = QFile::encodeName(ruta);
        ASSERT_EQ(::chown(r.constData(), NADIE, GRUPO_NADIE), 0);
        ASSERT_EQ(::chmod(r.constData(), 0644), 0);
        if (!PonerAtributo(ruta, "security.velmora_prueba", "etiqueta"))
            GTEST_SKIP() << "this file system takes no security attributes";
        const ino_t inodo = Inodo(ruta);
        ASSERT_EQ(GuardarComo(comoDueno ? NADIE : 0, ruta, "[Observador]\nLat=43.25\n"), 0);
        EXPECT_EQ(Leer(ruta), "[Observador]\nLat=43.25\n");
        EXPECT_EQ(Inodo(ruta) == inodo, comoDueno);
        EXPECT_EQ(Atributo(ruta, "security.velmora_prueba"), QByteArray("etiqueta"));
        const Propiedad p = PropiedadDe(ruta);
        EXPECT_EQ(p.dueno, NADIE);
        EXPECT_EQ(p.modo, 0644u);
        EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
    }
}

// The attributes a saver cannot list are not carried over: the system lists trusted.* only to a
// privileged process, so a replacement its owner makes has none, while root's keeps them (a
// user's attributes go over either way).
TEST_F(ArchivoSeguro, AtributosQueElGuardadorNoVeNoPasan) {
    if (!EsRoot()) GTEST_SKIP() << "a trusted attribute and another user need root";
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0777), 0);
    for (const bool comoDueno : {true, false}) {
        SCOPED_TRACE(comoDueno ? "saved by its owner" : "saved by root");
        const QString ruta = Ruta("ajustes.ini");
        QFile::remove(ruta);
        Escribir(ruta, "[Observador]\nLat=1\n");
        const QByteArray r = QFile::encodeName(ruta);
        ASSERT_EQ(::chown(r.constData(), NADIE, GRUPO_NADIE), 0);
        if (!PonerAtributo(ruta, "trusted.velmora_prueba", "confiado") || !PonerAtributo(ruta, "user.origen", "mio"))
            GTEST_SKIP() << "this file system takes no trusted or user attributes";
        ASSERT_EQ(GuardarComo(comoDueno ? NADIE : 0, ruta, "[Observador]\nLat=43.25\n"), 0);
        EXPECT_EQ(Leer(ruta), "[Observador]\nLat=43.25\n");
        EXPECT_EQ(Atributo(ruta, "trusted.velmora_prueba").has_value(), !comoDueno);
        EXPECT_EQ(Atributo(ruta, "user.origen"), QByteArray("mio"));
        EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
    }
}

// A rewrite in place killed once the new length's blocks are reserved, before its first write:
// the file is as it was, not the old text followed by zeros that every later save would keep.
TEST_F(ArchivoSeguro, EnSitioMatadoTrasLaReservaQuedaComoEstaba) {
    const QByteArray anterior = "; mine\n[Observador]\nLat=43.25\n";
    const QString ruta = Ruta("ajustes.ini");
    Escribir(ruta, anterior);
    CarpetaSoloLectura soloLectura(dir_.path());
    ASSERT_TRUE(soloLectura.Activo());
    const int codigo = EnHijo([&] {
        ComoUsuarioComun comun;
        EstablecerReservaEspacio([](int fd, std::int64_t longitud) {
            const int r = ReservarEspacioEnSitio(fd, longitud);
            ::_exit(r == 0 ? 0 : 3);  // killed right after the reservation
            return r;
        });
        ReemplazarArchivo(ruta, {QByteArray(58'000, 'n')}, ModoReemplazo::DelUsuario);
        return 1;  // never reserved
    });
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(Leer(ruta), anterior);
    EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
}

// A file already longer than the file-size limit (ulimit -f) rewritten in place with a shorter
// text: the limit is weighed where the rewrite's writes end (the old length, which a shrinking
// rewrite writes over, EscribirConRelleno), before a byte changes. So the file keeps every line
// and the reason given is the limit, not the first lines new and the rest old: whether the new
// text passes the limit or not, in a read-only folder and for a saver the system refuses the
// file's owner.
TEST_F(ArchivoSeguro, EnSitioMasAllaDelLimiteDeTamanoQuedaComoEstaba) {
    const QByteArray anterior = TextoDeLineas('v', 300);  // about 20 KB
    constexpr rlim_t LIMITE = 8 * 1024;
    struct Caso {
        const char* nombre;
        bool duenoNegado;  // else a read-only folder
        int lineas;
    };
    const Caso casos[] = {
        {"read-only folder, the new text past the limit", false, 280},
        {"read-only folder, the new text within the limit", false, 20},
        {"owner refused, the new text within the limit", true, 20},
    };
    ASSERT_GT(static_cast<rlim_t>(TextoDeLineas('n', 280).size()), LIMITE);
    ASSERT_LT(static_cast<rlim_t>(TextoDeLineas('n', 20).size()), LIMITE);
    for (const Caso& c : casos) {
        if (c.duenoNegado && !EsRoot()) continue;  // another user needs root
        SCOPED_TRACE(c.nombre);
        const QString ruta = Ruta("ajustes.ini");
        QFile::remove(ruta);
        Escribir(ruta, anterior);
        if (c.duenoNegado) {
            const QByteArray r = QFile::encodeName(ruta);
            ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0777), 0);
            ASSERT_EQ(::chown(r.constData(), 0, GRUPO_USUARIOS), 0);
            ASSERT_EQ(::chmod(r.constData(), 0660), 0);
        }
        const ino_t inodo = Inodo(ruta);
        const int codigo = EnHijo([&] {
            rlimit limite{};
            ::getrlimit(RLIMIT_FSIZE, &limite);
            limite.rlim_cur = LIMITE;
            if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 2;
            std::optional<CarpetaSoloLectura> soloLectura;
            std::optional<ComoUsuarioComun> comun;
            if (c.duenoNegado) {
                if (!ComoUsuario(NADIE, GRUPO_NADIE, {GRUPO_USUARIOS})) return 2;
            } else {
                soloLectura.emplace(dir_.path());
                comun.emplace();
            }
            MotivoEscritura motivo;
            const ReemplazoArchivo r =
                ReemplazarArchivo(ruta, {TextoDeLineas('n', c.lineas)}, ModoReemplazo::DelUsuario, &motivo);
            return r == ReemplazoArchivo::NoEscrito && motivo.error == EFBIG ? 0 : 1;
        });
        EXPECT_EQ(codigo, 0) << "1: saved, or failed for another reason";
        EXPECT_TRUE(Leer(ruta) == anterior) << "lines left of the old file: " << Leer(ruta).count("=v");
        EXPECT_EQ(Inodo(ruta), inodo);
        EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
    }
}

// The moments a rewrite in place is killed at: the system calls that end the child there.
struct MomentoMuerte {
    const char* momento;
    std::vector<long> llamadas;
    bool quedaNuevo;  // the file then holds the new text (else the old one)
};

// Rewrites ruta in place (a read-only folder) from anterior to nuevo in a child killed at each
// moment; sinReserva: on a file system that cannot reserve blocks (EOPNOTSUPP). Each time, a load
// and a save give exactly the old text or the new one, as the moment says, and nothing is left
// beside the file.
void MatarEnSitioEnCadaMomento(const QTemporaryDir& dir, const QByteArray& anterior, const QByteArray& nuevo,
                               const std::vector<MomentoMuerte>& momentos, bool sinReserva) {
    const QString ruta = dir.filePath(QStringLiteral("ajustes.ini"));
    auto leer = [&ruta] {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    };
    for (const MomentoMuerte& m : momentos) {
        SCOPED_TRACE(m.momento);
        {
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(anterior), anterior.size());
        }
        {
            CarpetaSoloLectura soloLectura(dir.path());
            ASSERT_TRUE(soloLectura.Activo());
            const int codigo = EnHijo([&] {
                ComoUsuarioComun comun;
                if (sinReserva) EstablecerReservaEspacio([](int, std::int64_t) { return EOPNOTSUPP; });
                if (!MorirEnLlamada(m.llamadas)) return 77;
                ReemplazarArchivo(ruta, {nuevo}, ModoReemplazo::DelUsuario);
                return 1;
            });
            if (codigo == 77) GTEST_SKIP() << "no system call filter here";
            ASSERT_EQ(codigo, -SIGSYS) << "not ended at that call";
        }
        const QByteArray esperado = m.quedaNuevo ? nuevo : anterior;
        IniFile ini(ruta);
        ASSERT_TRUE(ini.load());
        EXPECT_TRUE(ini.bytes() == esperado) << ini.bytes().size() << " bytes read";
        ASSERT_TRUE(ini.save());
        EXPECT_TRUE(leer() == esperado) << leer().size() << " bytes saved";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"ajustes.ini"});
    }
}

// The ways a settings file holds its text: 8-bit, as a Windows editor saves it as "Unicode"
// (UTF-16 with its mark), and 8-bit text after a UTF-16 mark of either order (what an earlier
// version saved of a "Unicode" file).
struct Codificacion {
    const char* nombre;
    QByteArray marca;  // before 8-bit text
    bool utf16;
};
const Codificacion CODIFICACIONES[] = {
    {"an 8-bit file", {}, false},
    {"a UTF-16 file", {}, true},
    {"8-bit text after a little-endian UTF-16 mark", "\xFF\xFE", false},
    {"8-bit text after a big-endian UTF-16 mark", "\xFE\xFF", false},
};

// The settings text as a file of that kind holds it.
QByteArray EnSuCodificacion(const QByteArray& texto, const Codificacion& c) {
    return c.utf16 ? apoyo_utf16::EnUtf16(QString::fromLatin1(texto)) : c.marca + texto;
}

const std::vector<long> LLAMADAS_ESCRITURA = {SYS_write, SYS_pwrite64, SYS_writev, SYS_pwritev, SYS_pwritev2};
const std::vector<long> LLAMADAS_SINCRONIZACION = {SYS_fsync, SYS_fdatasync};

// A rewrite in place that shortens the file, killed at each system call that changes the file (a
// child ended as it writes, as it cuts the file, as it syncs it): the file holds the old text, or
// the new one followed by filler the next load drops. A load and a save then give exactly one of
// the two texts, never the new one followed by the old one's tail (a broken line, a section twice)
// which every later save would keep. In each kind of file (CODIFICACIONES): the filler never makes
// 8-bit text after a UTF-16 mark read as UTF-16.
TEST_F(ArchivoSeguro, EnSitioMatadoAlAcortarNoDejaLaColaAnterior) {
    const QByteArray anterior = "; mine\n[Observador]\nLat=43.25\n[Notas]\nTexto=" + QByteArray(56 * 1024, 'x') +
                                "\n[Interfaz]\nIdioma=es\n";
    const QByteArray nuevo = "; mine\n[Observador]\nLat=1.5\n[Interfaz]\nIdioma=fr\n";
    for (const Codificacion& c : CODIFICACIONES) {
        SCOPED_TRACE(c.nombre);
        MatarEnSitioEnCadaMomento(dir_, EnSuCodificacion(anterior, c), EnSuCodificacion(nuevo, c),
                                  {{"as it writes", LLAMADAS_ESCRITURA, false},
                                   {"between its write and its truncation", {SYS_ftruncate}, true},
                                   {"as it syncs", LLAMADAS_SINCRONIZACION, true}},
                                  false);
    }
}

// A rewrite in place that lengthens the file where the file system cannot reserve blocks (sync
// clients built on FUSE, NFSv3), killed at each system call: the growth is zero bytes, written and
// synced before the text, so the file holds the old text (followed by zeros the reader drops) or
// the new one, never the old head followed by the new text's tail (the language switch lost, a
// seam inside a line that later saves keep). In each kind of file, as above.
TEST_F(ArchivoSeguro, EnSitioQueCreceSinReservaMatadoNoDejaMezcla) {
    const QByteArray anterior = "; mine\n[Observador]\nLat=43.25\n[Interfaz]\nIdioma=es\n";
    const QByteArray nuevo = "; mine\n[Observador]\nLat=1.5\n[Notas]\nTexto=" + QByteArray(56 * 1024, 'x') +
                             "\n[Interfaz]\nIdioma=fr\n";
    for (const Codificacion& c : CODIFICACIONES) {
        SCOPED_TRACE(c.nombre);
        MatarEnSitioEnCadaMomento(dir_, EnSuCodificacion(anterior, c), EnSuCodificacion(nuevo, c),
                                  {{"as it lengthens the file", {SYS_write, SYS_pwrite64}, false},
                                   {"as it syncs the lengthened file", LLAMADAS_SINCRONIZACION, false},
                                   {"as it writes the text", {SYS_writev, SYS_pwritev, SYS_pwritev2}, false},
                                   {"as it cuts the file to its length", {SYS_ftruncate}, true}},
                                  true);
    }
}

// ---- the file a save read -----------------------------------------------------------------

// A save given the file it read (ArchivoLeido) replaces that file only as it was then, or puts a
// new one only where there was none. Whatever another program did while the save wrote and synced
// its new file (a slow disk: a file copied in, another file put there, this one edited or
// removed) makes the save give way (Cambiado): that program's file stays as it left it, nothing is
// left beside it, and the caller reads it again. With and without unnamed files (NFS, FUSE).
TEST_F(ArchivoSeguro, SoloSeReemplazaElArchivoQueSeLeyo) {
    const QString ruta = Ruta("ajustes.ini");
    const QByteArray leido = "[Interfaz]\nIdioma=es\n", suyo = "; theirs\n[Interfaz]\nIdioma=fr\n",
                     nuevo = "[Interfaz]\nIdioma=en\n";
    auto ponerSuyo = [&] {  // as another program's save or a copy puts it there
        Escribir(ruta + ".otro", suyo);
        return ::rename(QFile::encodeName(ruta + ".otro").constData(), QFile::encodeName(ruta).constData()) == 0;
    };
    auto editarEnSitio = [&] {  // as an editor that writes into the file, same length
        QFile f(ruta);
        return f.open(QIODevice::ReadWrite) && f.write(QByteArray(leido).replace("es", "de")) == leido.size();
    };
    struct Caso {
        const char* nombre;
        bool habiaArchivo;
        std::function<bool()> duranteLaSincronizacion;  // nothing: no other program
        QByteArray queda;
    };
    const Caso casos[] = {
        {"no file was read, none appears", false, nullptr, nuevo},
        {"no file was read, one is copied in", false, ponerSuyo, suyo},
        {"the file read stays as it was", true, nullptr, nuevo},
        {"another file is put in its place", true, ponerSuyo, suyo},
        {"the file read is edited in place", true, editarEnSitio, QByteArray(leido).replace("es", "de")},
        {"the file read is removed", true, [&] { return QFile::remove(ruta); }, "<unreadable>"},
    };
    for (const bool conNombre : {false, true}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nombre) + (conNombre ? ", named temporaries" : ", unnamed temporaries"));
            QFile::remove(ruta);
            if (c.habiaArchivo) Escribir(ruta, leido);
            const int codigo = EnHijo([&] {
                if (conNombre && !apoyo_proceso_hijo::SinArchivosSinNombre()) return 77;
                const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDWR | O_CLOEXEC);
                const ArchivoLeido lectura = c.habiaArchivo ? DescribirArchivoLeido(fd) : ArchivoLeido{};
                bool actuo = !c.duranteLaSincronizacion;
                EstablecerSincronizacion([&](int f) {
                    if (!actuo) actuo = EnHijo([&] { return c.duranteLaSincronizacion() ? 0 : 1; }) == 0;
                    return ::fsync(f) == 0 ? 0 : errno;
                });
                const ReemplazoArchivo r = ReemplazarArchivo(ruta, {nuevo}, ModoReemplazo::DelUsuario, nullptr, &lectura);
                if (!actuo) return 2;
                return r == (c.duranteLaSincronizacion ? ReemplazoArchivo::Cambiado : ReemplazoArchivo::Hecho) ? 0 : 1;
            });
            if (codigo == 77) GTEST_SKIP() << "no system call filter here";
            EXPECT_EQ(codigo, 0) << "1: the save did not give way as it should; 2: the other program did not act";
            EXPECT_EQ(Leer(ruta), c.queda);
            EXPECT_TRUE(Temporales().isEmpty()) << Temporales().join(u' ').toStdString();
        }
    }
}

// In place (a folder that takes no new file), the file read is looked at once the rewrite holds
// its lock, before a byte changes: edited by another program while the rewrite waited for the lock,
// it is left as that program left it; unchanged, it is rewritten, the same file.
TEST_F(ArchivoSeguro, EnSitioSoloSeReescribeElArchivoQueSeLeyo) {
    const QString ruta = Ruta("ajustes.ini");
    const QByteArray leido = "[Interfaz]\nIdioma=es\n", nuevo = "[Interfaz]\nIdioma=en\n";
    for (const bool editado : {true, false}) {
        SCOPED_TRACE(editado ? "edited meanwhile" : "as it was read");
        QFile::remove(ruta);
        Escribir(ruta, leido);
        const ino_t inodo = Inodo(ruta);
        const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const ArchivoLeido lectura = DescribirArchivoLeido(fd);
        CarpetaSoloLectura soloLectura(dir_.path());
        ASSERT_TRUE(soloLectura.Activo());
        const int codigo = EnHijo([&] {
            ComoUsuarioComun comun;
            bool hecho = !editado;
            EstablecerCerrojo([&](int f, int operacion) {
                if (!hecho && (operacion & LOCK_EX)) {
                    hecho = EnHijo([&] {
                        QFile otro(ruta);
                        return otro.open(QIODevice::ReadWrite) && otro.write(QByteArray(leido).replace("es", "de")) > 0 ? 0 : 1;
                    }) == 0;
                }
                return ::flock(f, operacion) == 0 ? 0 : errno;
            });
            const ReemplazoArchivo r = ReemplazarArchivo(ruta, {nuevo}, ModoReemplazo::DelUsuario, nullptr, &lectura);
            if (!hecho) return 2;
            return r == (editado ? ReemplazoArchivo::Cambiado : ReemplazoArchivo::Hecho) ? 0 : 1;
        });
        ::close(fd);
        EXPECT_EQ(codigo, 0) << "1: the rewrite did not do as it should; 2: the other program did not act";
        EXPECT_EQ(Leer(ruta), editado ? QByteArray(leido).replace("es", "de") : nuevo);
        EXPECT_EQ(Inodo(ruta), inodo);
    }
}

// ---- the temporaries of other saves --------------------------------------------------------

// A machine's name in a temporary's name is one to one: look-alike names (a "-" where the other
// has "_", the escape of one written out in the other) never meet, so a save never takes another
// machine's temporary for its own; none holds "-" or "/", and none is longer than 32 bytes.
TEST(NombreHostTemporal, DosMaquinasNuncaSeConfunden) {
    const std::pair<const char*, const char*> escritos[] = {
        {"vm", "vm"},           {"node-1", "node_2D1"}, {"node_1", "node_5F1"}, {"Estudio.local", "Estudio.local"},
        {"", "_"},              {"a/b", "a_2Fb"},       {"ñ", "_C3_B1"},
    };
    for (const auto& [host, campo] : escritos) EXPECT_EQ(NombreHostTemporal(host), campo) << host;
    const QByteArray largo(60, 'n');
    const QList<QByteArray> parecidos = {"node-1", "node_1", "node.1", "node_2D1", "node 1", "NODE-1", "_",
                                         QByteArray(32, 'x'), QByteArray(33, 'x'), QByteArray(11, '-'),
                                         QByteArray(10, '-') + 'x', largo + "-a", largo + "-b", largo + "_a"};
    QSet<QByteArray> campos;
    for (const QByteArray& host : parecidos) {
        const QByteArray campo = NombreHostTemporal(host);
        EXPECT_FALSE(campo.contains('-') || campo.contains('/')) << campo.toStdString();
        EXPECT_LE(campo.size(), 32) << campo.toStdString();
        campos.insert(campo);
    }
    EXPECT_EQ(campos.size(), parecidos.size());
}

// The exclusive lock on all of a file's bytes (fcntl, of the open file): what a share (SMB/CIFS)
// makes of a writer's flock. True when held.
bool CerrojoDeTodosLosBytes(int fd) {
    struct flock todo {};
    todo.l_type = F_WRLCK;
    todo.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &todo) == 0;
}

// A writer in a process this one cannot see (another process namespace, a container with the same
// host name) holding the exclusive lock on its temporary ruta, until Soltar(): its flock, or with
// bytes, a lock on all its bytes as a share makes of it.
class EscritorConCerrojo {
public:
    explicit EscritorConCerrojo(const QString& ruta, bool bytes = false)
        : hijo_([&ruta, bytes](const std::function<bool()>& enPunto) {
              const int fd = ::open(QFile::encodeName(ruta).constData(), O_WRONLY | O_CLOEXEC);
              if (fd < 0 || !(bytes ? CerrojoDeTodosLosBytes(fd) : ::flock(fd, LOCK_EX) == 0)) return 2;
              enPunto();
              return 0;
          }) {}

    bool Listo() const { return hijo_.EnPunto(); }
    // The writer lets its lock go and ends: its exit status (0 when it held the lock), -1 when it
    // was already let go.
    int Soltar() { return hijo_.Soltar(); }

private:
    apoyo_proceso_hijo::HijoRetenido hijo_;
};

// A temporary whose process this one does not see (in another process namespace, a container
// with the same host name) but whose writer still holds it stays: the save that clears leftovers
// takes its lock first. Once the writer lets it go, the next save removes it.
TEST_F(ArchivoSeguro, UnTemporalQueSuEscritorTieneNoSeQuita) {
    const QString ruta = Ruta("ajustes.ini");
    Escribir(ruta, "antes");
    const QString temporal = Ruta(qPrintable(NombreTemporal("ajustes.ini", ProcesoTerminado(), HostEnTemporales(), "b1")));
    Escribir(temporal, "a save being written");
    EscritorConCerrojo escritor(temporal);
    ASSERT_TRUE(escritor.Listo()) << "the writer could not start";
    EXPECT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("despues")}, ModoReemplazo::DelUsuario), ReemplazoArchivo::Hecho);
    EXPECT_TRUE(QFileInfo::exists(temporal)) << "removed under its writer";
    EXPECT_EQ(escritor.Soltar(), 0);
    EXPECT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("otra vez")}, ModoReemplazo::DelUsuario),
              ReemplazoArchivo::Hecho);
    EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
}

// Two machines sharing the folder whose names differ by a "-" and a "_": a save on "node-1"
// removes what a killed save of its own left, never what "node_1" did.
TEST_F(ArchivoSeguro, MaquinasDeNombresParecidosNoSeQuitanSusTemporales) {
    const QString ruta = Ruta("ajustes.ini");
    Escribir(ruta, "antes");
    const pid_t muerto = ProcesoTerminado();
    const auto temporalDe = [&](const char* host, const char* azar) {
        return NombreTemporal("ajustes.ini", muerto, QString::fromLatin1(NombreHostTemporal(host)), azar);
    };
    const QString propio = temporalDe("node-1", "c1"), ajeno = temporalDe("node_1", "c2");
    for (const QString& n : {propio, ajeno}) Escribir(Ruta(qPrintable(n)), "x");
    const int codigo = EnHijo([&] {
        if (::unshare(CLONE_NEWUTS) != 0) return 77;  // a host name of its own
        if (::sethostname("node-1", 6) != 0) return 2;
        return ReemplazarArchivo(ruta, {QByteArrayView("despues")}, ModoReemplazo::DelUsuario) ==
                       ReemplazoArchivo::Hecho
                   ? 0
                   : 1;
    });
    if (codigo == 77) GTEST_SKIP() << "a host name of its own needs root";
    ASSERT_EQ(codigo, 0);
    QStringList quedan{"ajustes.ini", ajeno};
    quedan.sort();
    EXPECT_EQ(Nombres(), quedan);
}

// Two copies of the program, each in a process namespace of its own (two containers sharing the
// folder and the host name: both have process id 1), saving the same file at once: neither takes
// the other's temporary for a killed save's, so every save is made and nothing is left.
TEST_F(ArchivoSeguro, ProgramasEnEspaciosDeProcesosDistintosNoSeQuitanLosTemporales) {
    const QString ruta = Ruta("0.png");
    Escribir(ruta, "antes");
    const auto guardador = [&](char letra) {
        return Bifurcar([&ruta, letra] {
            if (::unshare(CLONE_NEWPID) != 0) return 77;
            const pid_t dentro = Bifurcar([&ruta, letra] {  // process 1 of its namespace
                int fallos = 0;
                for (int i = 0; i < 400; ++i)
                    fallos += ReemplazarArchivo(ruta, {QByteArray(20'000, letra)}, ModoReemplazo::Cache) !=
                              ReemplazoArchivo::Hecho;
                return std::min(fallos, 100);
            });
            const int estado = Esperar(dentro);
            return WIFEXITED(estado) ? WEXITSTATUS(estado) : 101;
        });
    };
    const pid_t guardadores[] = {guardador('a'), guardador('b')};
    for (const pid_t g : guardadores) {
        const int estado = Esperar(g);
        ASSERT_TRUE(WIFEXITED(estado));
        if (WEXITSTATUS(estado) == 77) GTEST_SKIP() << "a process namespace of its own needs root";
        EXPECT_EQ(WEXITSTATUS(estado), 0) << "saves that failed";
    }
    EXPECT_EQ(Nombres(), QStringList{"0.png"});
}

// ---- the lock on a network file system -----------------------------------------------------

// The lock call as NFS answers it: flock stands in there for a lock on the file's bytes, and an
// exclusive one needs a descriptor open for writing (EBADF otherwise).
int CerrojoComoNfs(int fd, int operacion) {
    if ((operacion & LOCK_EX) != 0 && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) return EBADF;
    return ::flock(fd, operacion) == 0 ? 0 : errno;
}

// On NFS a temporary whose writer runs where this process cannot see it and holds its lock stays:
// the cleaner opens it for writing, so that its lock attempt is one NFS answers. Once the writer
// lets it go, the next save removes it.
TEST_F(ArchivoSeguro, EnNfsUnTemporalQueSuEscritorTieneNoSeQuita) {
    EstablecerCerrojo(CerrojoComoNfs);
    const QString ruta = Ruta("ajustes.ini");
    Escribir(ruta, "antes");
    const QString temporal =
        Ruta(qPrintable(NombreTemporal("ajustes.ini", ProcesoTerminado(), HostEnTemporales(), "n1")));
    Escribir(temporal, "a save being written");
    EscritorConCerrojo escritor(temporal);
    ASSERT_TRUE(escritor.Listo()) << "the writer could not start";
    EXPECT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("despues")}, ModoReemplazo::DelUsuario), ReemplazoArchivo::Hecho);
    EXPECT_TRUE(QFileInfo::exists(temporal)) << "removed under its writer";
    escritor.Soltar();
    EXPECT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("otra vez")}, ModoReemplazo::DelUsuario),
              ReemplazoArchivo::Hecho);
    EXPECT_EQ(Leer(ruta), "otra vez");
    EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
}

// On a share (SMB/CIFS) a writer's flock is a lock on all its temporary's bytes, and a lock asked
// for while another holds one is answered EACCES: the cleaner asks the system who holds the
// temporary, and one another holds stays, though its process is not seen. Once the writer lets it
// go, the next save removes it; with unnamed temporaries and named ones (whose own lock is
// answered EACCES too, no other's reported). This copy's lock calls are answered by a filter while
// the writer really holds its lock.
TEST_F(ArchivoSeguro, EnCifsUnTemporalQueOtroTieneNoSeQuita) {
    const QString ruta = Ruta("ajustes.ini");
    for (const bool sinNombre : {false, true}) {
        SCOPED_TRACE(sinNombre ? "named temporaries" : "unnamed temporaries");
        Escribir(ruta, "antes");
        const QString temporal =
            Ruta(qPrintable(NombreTemporal("ajustes.ini", ProcesoTerminado(), HostEnTemporales(), "s1")));
        Escribir(temporal, "a save being written");
        EscritorConCerrojo escritor(temporal, true);
        ASSERT_TRUE(escritor.Listo()) << "the writer could not start";
        const auto guardar = [&](QByteArrayView texto) {
            return EnHijo([&] {
                if (sinNombre && !apoyo_proceso_hijo::SinArchivosSinNombre()) return 77;
                if (!apoyo_proceso_hijo::CerrojosNegados(true)) return 77;
                return ReemplazarArchivo(ruta, {texto}, ModoReemplazo::DelUsuario) == ReemplazoArchivo::Hecho ? 0 : 1;
            });
        };
        const int codigo = guardar("despues");
        if (codigo == 77) GTEST_SKIP() << "no system call filter here";
        EXPECT_EQ(codigo, 0);
        EXPECT_TRUE(QFileInfo::exists(temporal)) << "removed under its writer";
        EXPECT_EQ(escritor.Soltar(), 0);
        EXPECT_EQ(guardar("otra vez"), 0);
        EXPECT_EQ(Leer(ruta), "otra vez");
        EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
    }
}

// What the lock call answers the cleaner of a leftover: only no locks to be had (a file system that
// keeps none, ENOLCK or EINVAL; a security module that refuses them, EACCES), with no other's lock
// on it reported, leaves it to the process rule (removed when its process is gone, kept while it
// runs); a lock on its bytes reported (a share answers a lock held elsewhere with EACCES) keeps it,
// as any other failure does: it cannot be told from a live writer's.
TEST_F(ArchivoSeguro, SoloSinCerrojosDecideElProcesoDelTemporal) {
    const QString ruta = Ruta("ajustes.ini");
    Escribir(ruta, "antes");
    const pid_t vivo = Bifurcar([] {
        ::pause();
        return 0;
    });
    const pid_t muerto = ProcesoTerminado();
    struct Caso {
        int error;
        bool procesoVivo;
        bool cerrojoAjeno;  // another holds a lock on its bytes
        bool seQuita;
    };
    const Caso casos[] = {{ENOLCK, false, false, true}, {EINVAL, false, false, true}, {EACCES, false, false, true},
                          {ENOLCK, true, false, false}, {EACCES, true, false, false}, {EBADF, false, false, false},
                          {EIO, false, false, false},   {ENOMEM, false, false, false}, {EACCES, false, true, false},
                          {ENOLCK, false, true, false}, {EINVAL, false, true, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "lock error " << c.error << ", its process alive " << c.procesoVivo
                                        << ", a lock on it " << c.cerrojoAjeno);
        const QString temporal =
            Ruta(qPrintable(NombreTemporal("ajustes.ini", c.procesoVivo ? vivo : muerto, HostEnTemporales(), "e1")));
        Escribir(temporal, "left");
        std::optional<EscritorConCerrojo> escritor;
        if (c.cerrojoAjeno) {
            escritor.emplace(temporal, true);
            ASSERT_TRUE(escritor->Listo()) << "the writer could not start";
        }
        const ino_t inodo = Inodo(temporal);
        EstablecerCerrojo([&](int fd, int operacion) {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && st.st_ino == inodo) return c.error;
            return ::flock(fd, operacion) == 0 ? 0 : errno;
        });
        EXPECT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("despues")}, ModoReemplazo::DelUsuario),
                  ReemplazoArchivo::Hecho);
        EstablecerCerrojo({});
        EXPECT_EQ(QFileInfo::exists(temporal), !c.seQuita);
        QFile::remove(temporal);
    }
    Terminar(vivo);
    EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
}

// The cleaner opens a leftover for writing (never creating it, never cutting it): one it may only
// read is kept, one it may write is removed, whether it may read it or not. As an ordinary user
// (root opens any file).
TEST_F(ArchivoSeguro, ElLimpiadorAbreLosTemporalesParaEscribir) {
    const QString ruta = Ruta("ajustes.ini");
    Escribir(ruta, "antes");
    const pid_t muerto = ProcesoTerminado();
    const std::pair<mode_t, bool> casos[] = {{0600, true}, {0400, false}, {0200, true}};
    for (const auto& [modo, seQuita] : casos) {
        SCOPED_TRACE(testing::Message() << "mode " << std::oct << modo);
        const QString temporal = Ruta(qPrintable(NombreTemporal("ajustes.ini", muerto, HostEnTemporales(), "m1")));
        Escribir(temporal, "left");
        ASSERT_EQ(::chmod(QFile::encodeName(temporal).constData(), modo), 0);
        {
            ComoUsuarioComun comun;
            EXPECT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("despues")}, ModoReemplazo::DelUsuario),
                      ReemplazoArchivo::Hecho);
        }
        EXPECT_EQ(QFileInfo::exists(temporal), !seQuita);
        if (QFileInfo::exists(temporal)) {
            EXPECT_EQ(Leer(temporal), "left");
        }
        QFile::remove(temporal);
    }
    EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
}

// ---- long names ------------------------------------------------------------------------------

// A name of 250 bytes (the system takes 255): "<name>.tmp-<pid>-<host>-<random>" does not fit.
QByteArray NombreLargo(char ultima) { return QByteArray(245, 'n') + ultima + ".ini"; }

// A file whose name leaves no room for a temporary's name beside it is saved all the same,
// directly or through the user's link, new or existing, in each mode, with nothing left beside it.
TEST_F(ArchivoSeguro, NombreLargoSeGuarda) {
    struct Caso {
        const char* nombre;
        bool porEnlace;
        bool existe;
        ModoReemplazo modo;
    };
    const Caso casos[] = {
        {"the settings, existing", false, true, ModoReemplazo::DelUsuario},
        {"the settings, new", false, false, ModoReemplazo::DelUsuario},
        {"the settings behind a link, existing", true, true, ModoReemplazo::DelUsuario},
        {"the settings behind a dangling link", true, false, ModoReemplazo::DelUsuario},
        {"a program's file, existing", false, true, ModoReemplazo::Duradero},
        {"a cache, existing", false, true, ModoReemplazo::Cache},
    };
    const QString largo = QString::fromLatin1(NombreLargo('a'));
    ASSERT_EQ(QFile::encodeName(largo).size(), 250);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString carpeta = Ruta("carpeta");
        QDir(carpeta).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(carpeta));
        const QString archivo = carpeta + '/' + largo;
        if (c.existe) Escribir(archivo, "[Observador]\nLat=1\n");
        QString ruta = archivo;
        if (c.porEnlace) {
            ruta = carpeta + "/ajustes.ini";
            ASSERT_TRUE(QFile::link(largo, ruta));
        }
        MotivoEscritura motivo;
        EXPECT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("[Observador]\nLat=43.25\n")}, c.modo, &motivo),
                  ReemplazoArchivo::Hecho)
            << motivo.texto.toStdString();
        EXPECT_EQ(Leer(archivo), "[Observador]\nLat=43.25\n");
        if (c.porEnlace) {
            EXPECT_EQ(TextoEnlace(ruta), QFile::encodeName(largo));
        }
        QStringList quedan{largo};
        if (c.porEnlace) quedan += QStringLiteral("ajustes.ini");
        quedan.sort();
        EXPECT_EQ(QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Name),
                  quedan);
    }
}

// A save of such a file killed before its rename leaves its temporary (named within the system's
// limit); the next save of that file removes it, a save of another long-named file does not.
TEST_F(ArchivoSeguro, TemporalDeNombreLargoLoQuitaElSiguienteGuardado) {
    const QString a = Ruta(NombreLargo('a').constData()), b = Ruta(NombreLargo('b').constData());
    Escribir(a, "antes");
    Escribir(b, "antes");
    std::vector<long> renombrar = {SYS_renameat, SYS_renameat2};
#ifdef SYS_rename
    renombrar.push_back(SYS_rename);
#endif
    const int codigo = EnHijo([&] {
        if (!MorirEnLlamada(renombrar)) return 77;
        ReemplazarArchivo(a, {QByteArrayView("killed")}, ModoReemplazo::DelUsuario);
        return 1;
    });
    if (codigo == 77) GTEST_SKIP() << "no system call filter here";
    ASSERT_EQ(codigo, -SIGSYS) << "not ended at its rename";
    const QStringList dejados = Temporales();
    ASSERT_EQ(dejados.size(), 1);
    EXPECT_LE(QFile::encodeName(dejados[0]).size(), 255);
    EXPECT_EQ(Leer(a), "antes");
    ASSERT_EQ(ReemplazarArchivo(b, {QByteArrayView("b")}, ModoReemplazo::DelUsuario), ReemplazoArchivo::Hecho);
    EXPECT_EQ(Temporales(), dejados) << "another file's save took it";
    ASSERT_EQ(ReemplazarArchivo(a, {QByteArrayView("a")}, ModoReemplazo::DelUsuario), ReemplazoArchivo::Hecho);
    QStringList quedan{QFileInfo(a).fileName(), QFileInfo(b).fileName()};
    quedan.sort();
    EXPECT_EQ(Nombres(), quedan);
    EXPECT_EQ(Leer(a), "a");
}

// A short name at the end of a path at the system's limit (4095 bytes): no temporary's name fits
// beside it in either form, and the user's file is rewritten in place instead.
TEST_F(ArchivoSeguro, SinNombreTemporalPosibleReescribeEnSitio) {
    QString carpeta = dir_.path();
    const qsizetype largoRuta = 4095;
    const QString final = QStringLiteral("/a.ini");
    while (carpeta.size() + final.size() < largoRuta) {
        const qsizetype falta = largoRuta - final.size() - carpeta.size() - 1;  // after a "/"
        carpeta += '/' + QString(std::min<qsizetype>(falta, 200), u'd');
        if (falta <= 200) break;
    }
    const QString ruta = carpeta + final;
    ASSERT_EQ(QFile::encodeName(ruta).size(), largoRuta);
    ASSERT_TRUE(QDir().mkpath(carpeta));
    Escribir(ruta, "[Observador]\nLat=1\n");
    const ino_t inodo = Inodo(ruta);
    MotivoEscritura motivo;
    EXPECT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("[Observador]\nLat=43.25\n")}, ModoReemplazo::DelUsuario,
                                &motivo),
              ReemplazoArchivo::Hecho)
        << motivo.texto.toStdString();
    EXPECT_EQ(Leer(ruta), "[Observador]\nLat=43.25\n");
    EXPECT_EQ(Inodo(ruta), inodo);
    EXPECT_EQ(QDir(carpeta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"a.ini"});
}

}  // namespace
