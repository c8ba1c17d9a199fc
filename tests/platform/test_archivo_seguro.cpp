// Replacing a file the program writes: whole or not at all, never over a folder; a cache without
// waiting for the disk; the user's own file written where it lives (behind its links, in place in
// a folder that takes no new file).
#include "platform/ArchivoSeguro.h"

#include "apoyo_tuberia.h"
#include "tests/support/apoyo_disco.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using apoyo_disco::CarpetaSoloLectura;
using apoyo_disco::ComoUsuarioComun;
using apoyo_disco::ConDiscoLleno;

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
// by the file system (posix_fallocate) or, where it cannot (EOPNOTSUPP), by writing the growth
// first; either way the file keeps every line, and with room again it is saved whole.
TEST_F(ArchivoSeguro, EnSitioConDiscoLlenoConservaCadaLinea) {
    const QByteArray anterior = "; mine\n[Observador]\nLat=43.25\n[Servidores]\nosm=https://a.example\n";
    const QByteArray nuevo = anterior + "[Interfaz]\nIdioma=" + QByteArray(300, 'x') + "\n";
    const QString ruta = Ruta("ajustes.ini");
    struct Caso {
        const char* nombre;
        ReservaEspacioFn reserva;
    };
    const Caso casos[] = {{"posix_fallocate", {}},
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

}  // namespace
