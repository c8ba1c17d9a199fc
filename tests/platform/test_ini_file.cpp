// The settings file with profile-string semantics.
#include "platform/IniFile.h"

#include "platform/ArchivoRegular.h"
#include "tests/support/apoyo_disco.h"
#include "tests/support/apoyo_guardado_parado.h"
#include "tests/support/apoyo_pausa_cerrojo.h"
#include "tests/support/apoyo_proceso_hijo.h"
#include "tests/support/apoyo_tuberia.h"
#include "tests/support/apoyo_utf16.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <csignal>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class IniEnCarpeta : public ::testing::Test {
protected:
    QString ruta(const char* nombre = "prueba.ini") const { return dir_.filePath(QString::fromLatin1(nombre)); }

    void escribir(const QString& r, const QByteArray& bytes) const {
        QFile f(r);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray leer(const QString& r) const {
        QFile f(r);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
};

TEST_F(IniEnCarpeta, ArchivoNuevoBytesExactos) {
    IniFile ini(ruta());
    ASSERT_TRUE(ini.load());
    EXPECT_FALSE(ini.existe());
    const char* claves[][3] = {
        {"Colores", "CurvaSol", "FFC800"},  {"Colores", "CurvaLuna", "EBEBDC"}, {"Observador", "Tiene", "1"},
        {"Observador", "Lat", "40.4168"},   {"Observador", "Lon", "-3.7038"},   {"Objetivo", "Tiene", "0"},
        {"Mapa", "Transicion", "1"},        {"Interfaz", "InfoConsejos", "1"},  {"Interfaz", "Idioma", "es"},
    };
    for (const auto& c : claves)
        ASSERT_TRUE(ini.setValue(QString::fromLatin1(c[0]), QString::fromLatin1(c[1]), QString::fromLatin1(c[2])));
    ASSERT_TRUE(ini.save()) << ini.error().toStdString();
    EXPECT_TRUE(ini.existe());

    const QByteArray nl = IniFile::finDeLineaNativo();
    const QByteArray esperado = "[Colores]" + nl + "CurvaSol=FFC800" + nl + "CurvaLuna=EBEBDC" + nl +
                                "[Observador]" + nl + "Tiene=1" + nl + "Lat=40.4168" + nl + "Lon=-3.7038" + nl +
                                "[Objetivo]" + nl + "Tiene=0" + nl + "[Mapa]" + nl + "Transicion=1" + nl +
                                "[Interfaz]" + nl + "InfoConsejos=1" + nl + "Idioma=es" + nl;
    EXPECT_EQ(leer(ruta()), esperado);
}

TEST_F(IniEnCarpeta, ArchivoAusenteDaElValorPorDefecto) {
    EXPECT_EQ(LeerPerfil(ruta("no_existe.ini"), u"Colores", u"CurvaSol", QStringLiteral("def")), QStringLiteral("def"));
    IniFile ini(ruta("no_existe.ini"));
    EXPECT_TRUE(ini.load());
    EXPECT_FALSE(ini.value(u"Colores", u"CurvaSol").has_value());
    EXPECT_FALSE(QFile::exists(ruta("no_existe.ini")));  // reading never creates the file
}

TEST_F(IniEnCarpeta, ReemplazoEnSitioConservaLoDemas) {
    const QByteArray original =
        "; comentario del usuario\r\n"
        "[Colores]\r\n"
        "CurvaSol=FFC800\r\n"
        "  # otra nota  \r\n"
        "CurvaLuna = EBEBDC\r\n"
        "\r\n"
        "[Extra]\r\n"
        "Cosa=valor raro ; no es comentario\r\n"
        "[Observador]\r\n"
        "Lat=1\r\n";
    escribir(ruta(), original);
    IniFile ini(ruta());
    ASSERT_TRUE(ini.load());
    ASSERT_TRUE(ini.setValue(u"colores", u"CURVALUNA", QStringLiteral("010203")));
    ASSERT_TRUE(ini.setValue(u"Observador", u"Lon", QStringLiteral("-3.7")));  // new key at the end of its section
    ASSERT_TRUE(ini.setValue(u"Colores", u"Nueva", QStringLiteral("x")));      // after the last key, before the blank line
    ASSERT_TRUE(ini.setValue(u"Interfaz", u"Idioma", QStringLiteral("fr")));  // new section at the end
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(leer(ruta()), QByteArray(
        "; comentario del usuario\r\n"
        "[Colores]\r\n"
        "CurvaSol=FFC800\r\n"
        "  # otra nota  \r\n"
        "CurvaLuna = 010203\r\n"
        "Nueva=x\r\n"
        "\r\n"
        "[Extra]\r\n"
        "Cosa=valor raro ; no es comentario\r\n"
        "[Observador]\r\n"
        "Lat=1\r\n"
        "Lon=-3.7\r\n"
        "[Interfaz]\r\n"
        "Idioma=fr\r\n"));
}

TEST_F(IniEnCarpeta, SaltosDeLineaDeCadaArchivo) {
    const struct {
        QByteArray original, esperado;
    } casos[] = {
        {"[A]\nk=1\n", "[A]\nk=2\n[B]\nj=3\n"},
        {"[A]\r\nk=1\r\n", "[A]\r\nk=2\r\n[B]\r\nj=3\r\n"},
        {"[A]\r\nk=1", "[A]\r\nk=2\r\n[B]\r\nj=3\r\n"},  // a last line without its line break
        {"[A]\nk=1\r\nz=0", "[A]\nk=2\r\nz=0\n[B]\nj=3\n"},  // mixed: each line keeps its own
    };
    for (const auto& c : casos) {
        IniFile ini;
        ini.setBytes(c.original);
        ASSERT_TRUE(ini.setValue(u"A", u"k", QStringLiteral("2")));
        ASSERT_TRUE(ini.setValue(u"B", u"j", QStringLiteral("3")));
        EXPECT_EQ(ini.bytes(), c.esperado) << c.original.toStdString();
        EXPECT_EQ(ini.value(u"A", u"k").value_or(QString()), QStringLiteral("2"));
    }
}

TEST_F(IniEnCarpeta, LecturaSinCasoPrimeraCoincidenciaYBlancos) {
    IniFile ini;
    ini.setBytes("\xEF\xBB\xBF[Mapa]\n"
                 "Transicion = 2 \n"
                 "transicion=9\n"
                 "[MAPA]\n"
                 "Otra=3\n"
                 "[Globo]\n"
                 "Textura=\"C:\\img\\mundo.jpg\"\n"
                 "Vacia=\n"
                 "sin igual\n");
    EXPECT_EQ(ini.value(u"mapa", u"TRANSICION", {}), QStringLiteral("2"));
    EXPECT_FALSE(ini.value(u"Mapa", u"Otra").has_value());  // only the first [Mapa] counts
    EXPECT_EQ(ini.value(u"Globo", u"Textura", {}), QStringLiteral("C:\\img\\mundo.jpg"));
    EXPECT_EQ(ini.value(u"Globo", u"Vacia", QStringLiteral("def")), QString());
    EXPECT_FALSE(ini.value(u"Globo", u"sin igual").has_value());

    ASSERT_TRUE(ini.setValue(u"Mapa", u"Transicion", QStringLiteral("0")));  // the first duplicate is the one written
    EXPECT_TRUE(ini.bytes().contains("Transicion = 0 \n") || ini.bytes().contains("Transicion = 0\n"));
    EXPECT_TRUE(ini.bytes().contains("transicion=9\n"));
    EXPECT_TRUE(ini.bytes().startsWith("\xEF\xBB\xBF[Mapa]\n"));
}

// Only "no such file" (ENOENT, ENOTDIR) is a missing file, read as empty. A path that cannot be
// reached may hold the user's file: its folder cannot be searched, its links form a loop. Its
// load fails with the system's reason, and neither a save nor a one-key write replaces it.
TEST_F(IniEnCarpeta, SoloNoHayTalArchivoEsArchivoAusente) {
    escribir(ruta("normal.txt"), "x");
    ASSERT_TRUE(QDir().mkpath(ruta("cerrada")));
    escribir(ruta("cerrada/prueba.ini"), "[A]\nk=1\n");
    ASSERT_TRUE(QFile::link(ruta("bucle2.ini"), ruta("bucle1.ini")));
    ASSERT_TRUE(QFile::link(ruta("bucle1.ini"), ruta("bucle2.ini")));
    ASSERT_TRUE(QFile::link(ruta("cerrada/prueba.ini"), ruta("a_cerrada.ini")));
    ASSERT_TRUE(QFile::link(ruta("nada/prueba.ini"), ruta("colgante.ini")));
    const QByteArray cerrada = QFile::encodeName(ruta("cerrada"));
    ASSERT_EQ(::chmod(cerrada.constData(), 0600), 0);  // read, but not searched
    struct Caso {
        const char* nombre;
        int error;  // 0: no file
    };
    const Caso casos[] = {
        {"no_existe.ini", 0},
        {"normal.txt/prueba.ini", 0},  // ENOTDIR
        {"nada/prueba.ini", 0},
        {"colgante.ini", 0},
        {"cerrada/prueba.ini", EACCES},
        {"a_cerrada.ini", EACCES},
        {"bucle1.ini", ELOOP},
    };
    {
        apoyo_disco::ComoUsuarioComun comun;  // root searches every folder all the same
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nombre);
            IniFile ini(ruta(c.nombre));
            EXPECT_EQ(ini.load(), c.error == 0);
            EXPECT_FALSE(ini.existe());
            EXPECT_EQ(ini.errorSistema(), c.error);
            EXPECT_EQ(LeerPerfil(ruta(c.nombre), u"A", u"k", QStringLiteral("d")), QStringLiteral("d"));
            if (c.error == 0) continue;
            EXPECT_EQ(ini.fallo(), IniFile::Fallo::NoLegible);
            EXPECT_FALSE(ini.error().isEmpty());
            EXPECT_FALSE(EscribirPerfil(ruta(c.nombre), u"A", u"k", QStringLiteral("2")));
        }
    }
    ASSERT_EQ(::chmod(cerrada.constData(), 0700), 0);
    EXPECT_EQ(leer(ruta("cerrada/prueba.ini")), QByteArray("[A]\nk=1\n"));
    EXPECT_TRUE(QFileInfo(ruta("bucle1.ini")).isSymLink());
    EXPECT_TRUE(QFileInfo(ruta("bucle2.ini")).isSymLink());
}

TEST_F(IniEnCarpeta, ValorLargoNoSeCorta) {
    const QString largo = QString(2000, u'a') + QStringLiteral("ñ");
    ASSERT_TRUE(EscribirPerfil(ruta(), u"Globo", u"Textura", largo));
    EXPECT_EQ(LeerPerfil(ruta(), u"Globo", u"Textura", {}), largo);
}

TEST_F(IniEnCarpeta, TextoDeCodigoAntiguoSeLeeComoLatin1) {
    escribir(ruta(), "[Globo]\nTextura=C:\\im\xe1genes\\m.jpg\n");
    EXPECT_EQ(LeerPerfil(ruta(), u"Globo", u"Textura", {}), QString::fromUtf8("C:\\imágenes\\m.jpg"));
}

TEST_F(IniEnCarpeta, RechazaLoQueCambiariaElArchivo) {
    IniFile ini;
    ini.setBytes("[A]\nk=1\n");
    EXPECT_FALSE(ini.setValue(u"A", u"k", QStringLiteral("1\n[B]\nx=2")));
    EXPECT_FALSE(ini.setValue(u"A", u"k", QStringLiteral("a\rb")));
    EXPECT_FALSE(ini.setValue(u"A]", u"k", QStringLiteral("1")));
    EXPECT_FALSE(ini.setValue(u"A", u"k=", QStringLiteral("1")));
    EXPECT_FALSE(ini.setValue(u"", u"k", QStringLiteral("1")));
    EXPECT_FALSE(ini.setValue(u"A", u"  ", QStringLiteral("1")));
    // Read back as comments, these keys would vanish.
    EXPECT_FALSE(ini.setValue(u"A", u"#k", QStringLiteral("1")));
    EXPECT_FALSE(ini.setValue(u"A", u" ;k", QStringLiteral("1")));
    EXPECT_TRUE(ini.setValue(u"A", u"k#", QStringLiteral("2")));
    EXPECT_EQ(ini.value(u"A", u"k#"), QStringLiteral("2"));
    ini.setBytes("[A]\nk=1\n");
    EXPECT_EQ(ini.bytes(), QByteArray("[A]\nk=1\n"));
}

TEST_F(IniEnCarpeta, FalloDeEscrituraSeInforma) {
    const QString enCarpetaAusente = dir_.filePath(QStringLiteral("no/existe/config.ini"));
    IniFile ini(enCarpetaAusente);
    ASSERT_TRUE(ini.load());
    ASSERT_TRUE(ini.setValue(u"A", u"k", QStringLiteral("1")));
    EXPECT_FALSE(ini.save());
    EXPECT_FALSE(ini.error().isEmpty());
    EXPECT_EQ(ini.errorSistema(), ENOENT);  // for a message in the user's language
    QString error;
    EXPECT_FALSE(EscribirPerfil(enCarpetaAusente, u"A", u"k", QStringLiteral("1"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// U+FEFF is a byte-order mark only at the very start of the file: a value that begins with it
// comes back whole, and a name that begins with it (invisible, and taken for a mark by other
// readers) is refused like the other names that would not read back.
TEST_F(IniEnCarpeta, MarcaDeOrdenSoloAlPrincipioDelArchivo) {
    const QString marca(QChar(0xFEFF));
    for (const QString& valor : {marca, marca + u'x', marca + marca + u'y', u'x' + marca}) {
        IniFile ini(ruta());
        ASSERT_TRUE(ini.load());
        ASSERT_TRUE(ini.setValue(u"A", u"k", valor));
        EXPECT_EQ(ini.value(u"A", u"k"), valor) << valor.toStdString();
        ASSERT_TRUE(ini.save());
        EXPECT_EQ(LeerPerfil(ruta(), u"A", u"k", QStringLiteral("def")), valor) << valor.toStdString();
    }
    IniFile ini;
    ini.setBytes("[A]\nk=1\n");
    EXPECT_FALSE(ini.setValue(u"A", marca, QStringLiteral("v")));
    EXPECT_FALSE(ini.setValue(u"A", marca + u'k', QStringLiteral("v")));
    EXPECT_FALSE(ini.setValue(u"A", u' ' + marca + u'k', QStringLiteral("v")));
    EXPECT_FALSE(ini.setValue(marca + u'A', u"k", QStringLiteral("v")));
    EXPECT_EQ(ini.bytes(), QByteArray("[A]\nk=1\n"));

    // The file's own mark is still skipped before its first section.
    escribir(ruta(), "\xEF\xBB\xBF[A]\nk=\xEF\xBB\xBFv\n");
    EXPECT_EQ(LeerPerfil(ruta(), u"A", u"k", {}), marca + u'v');
}

// Zero bytes are never text: what a rewrite in place killed part-way leaves (zero filler after
// the new text, or after the old text of a file that grows), then whatever the user added by hand
// after it. load() drops them wherever they stand, so a section header after them is one (its
// keys are not read into the section before), and a save writes the file without them, every
// section in its place, no second copy of one.
TEST_F(IniEnCarpeta, LosCerosNoSonTexto) {
    const QByteArray relleno(56 * 1024, '\0');
    const struct {
        const char* nombre;
        QByteArray archivo, leido;
    } casos[] = {
        {"at the end", "[A]\nk=1\n" + relleno, "[A]\nk=1\n"},
        {"at the end of a last line without its break", "[A]\r\nk=1" + QByteArray(3, '\0'), "[A]\r\nk=1"},
        {"the whole file", QByteArray(40, '\0'), ""},
        {"before a section added by hand", "[A]\nk=1\n" + relleno + "[B]\nj=2\n", "[A]\nk=1\n[B]\nj=2\n"},
        {"before a section added by hand, CR LF", "[A]\r\nk=1\r\n" + QByteArray(7, '\0') + "[B]\r\nj=2\r\n",
         "[A]\r\nk=1\r\n[B]\r\nj=2\r\n"},
        {"inside a line", QByteArray("[A]\nk=1\0\0\n[B]\nj\0=2\n", 19), "[A]\nk=1\n[B]\nj=2\n"},
        {"a line of them", QByteArray("[A]\nk=1\n\0\n", 10), "[A]\nk=1\n\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        escribir(ruta(), c.archivo);
        IniFile ini(ruta());
        ASSERT_TRUE(ini.load());
        EXPECT_EQ(ini.bytes(), c.leido);
        const bool conValores = !c.leido.isEmpty();
        EXPECT_EQ(ini.value(u"A", u"k", QStringLiteral("def")), conValores ? "1" : "def");
        EXPECT_EQ(ini.value(u"A", u"j"), std::nullopt) << "a key of the section after the zeros read into the one before";
        if (c.leido.contains("[B]")) {
            EXPECT_EQ(ini.value(u"B", u"j", QStringLiteral("def")), "2");
            ASSERT_TRUE(ini.setValue(u"B", u"j", QStringLiteral("3")));
        }
        ASSERT_TRUE(ini.save());
        EXPECT_EQ(leer(ruta()), QByteArray(c.leido).replace("j=2", "j=3"));
        EXPECT_EQ(leer(ruta()).count("[B]"), c.leido.count("[B]")) << "a section written twice";
    }
}

// A named pipe where the file should be: reading it would wait for a writer for ever. The
// load is refused at once, and neither a save nor a one-key write replaces it.
TEST_F(IniEnCarpeta, TuberiaConNombreNiSeLeeNiSeReemplaza) {
    const QString tuberia = ruta("tuberia.ini");
    ASSERT_EQ(mkfifo(QFile::encodeName(tuberia).constData(), 0600), 0);
    IniFile ini(tuberia);
    bool leido = true;
    ASSERT_TRUE(apoyo_tuberia::TerminaSinEsperar({tuberia}, [&] { leido = ini.load(); })) << "load() waited on the pipe";
    EXPECT_FALSE(leido);
    EXPECT_EQ(ini.fallo(), IniFile::Fallo::NoEsArchivo);
    EXPECT_FALSE(ini.error().isEmpty());

    ini.setBytes("[A]\nk=1\n");
    bool guardado = true, escrito = true;
    QString valor;
    ASSERT_TRUE(apoyo_tuberia::TerminaSinEsperar({tuberia}, [&] {
        guardado = ini.save();
        escrito = EscribirPerfil(tuberia, u"A", u"k", QStringLiteral("1"));
        valor = LeerPerfil(tuberia, u"A", u"k", QStringLiteral("d"));
    })) << "a save or a one-key read or write waited on the pipe";
    EXPECT_FALSE(guardado);
    EXPECT_EQ(ini.fallo(), IniFile::Fallo::NoEsArchivo);
    EXPECT_FALSE(escrito);
    EXPECT_EQ(valor, QStringLiteral("d"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(tuberia).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A full disk while the file is saved (a few hundred bytes, all of them still in a write buffer
// when the disk refuses them): the save says so and the old file keeps every line.
TEST_F(IniEnCarpeta, DiscoLlenoConservaElArchivoYLoDice) {
    const QByteArray anterior = "; mine\n[Observador]\nLat=43.25\n[Servidores]\nosm=https://a.example\n";
    escribir(ruta(), anterior);
    IniFile ini(ruta());
    ASSERT_TRUE(ini.load());
    ASSERT_TRUE(ini.setValue(u"Observador", u"Lat", QStringLiteral("40.5")));
    ASSERT_TRUE(ini.setValue(u"Interfaz", u"Idioma", QString(150, u'x')));
    const bool guardado = apoyo_disco::ConDiscoLleno(0, [&] { return ini.save(); });
    EXPECT_FALSE(guardado);
    EXPECT_EQ(ini.fallo(), IniFile::Fallo::NoEscribible);
    EXPECT_FALSE(ini.error().isEmpty());
    EXPECT_EQ(ini.errorSistema(), EFBIG);  // what the size limit standing for the full disk says
    QString error;
    const bool escrito = apoyo_disco::ConDiscoLleno(
        40, [&] { return EscribirPerfil(ruta(), u"Observador", u"Lat", QStringLiteral("41"), &error); });
    EXPECT_FALSE(escrito);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(leer(ruta()), anterior);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("prueba.ini")});
    ASSERT_TRUE(ini.save());  // with room again
    EXPECT_EQ(LeerPerfil(ruta(), u"Observador", u"Lat", {}), QStringLiteral("40.5"));
}

// No settings file is megabytes long: a longer one (here full of holes, so that it costs no disk)
// is refused without being read, and neither a save nor a one-key write replaces it.
TEST_F(IniEnCarpeta, ArchivoDemasiadoGrandeNiSeLeeNiSeReemplaza) {
    struct Caso {
        qint64 longitud;
        bool legible;
    };
    for (const Caso& c : {Caso{MAX_BYTES_ARCHIVO_TEXTO, true}, Caso{MAX_BYTES_ARCHIVO_TEXTO + 1, false},
                          Caso{qint64{8} << 30, false}}) {
        SCOPED_TRACE(c.longitud);
        ASSERT_TRUE(apoyo_disco::CrearArchivoDisperso(ruta(), c.longitud));
        const apoyo_disco::Ocupacion antes = apoyo_disco::OcupacionDe(ruta());
        IniFile ini(ruta());
        EXPECT_EQ(ini.load(), c.legible);
        if (c.legible) continue;
        EXPECT_EQ(ini.fallo(), IniFile::Fallo::DemasiadoGrande);
        EXPECT_FALSE(ini.error().isEmpty());
        EXPECT_FALSE(EscribirPerfil(ruta(), u"A", u"k", QStringLiteral("1")));
        EXPECT_EQ(LeerPerfil(ruta(), u"A", u"k", QStringLiteral("d")), QStringLiteral("d"));
        EXPECT_EQ(apoyo_disco::OcupacionDe(ruta()), antes);
    }
}

// A settings file the user keeps elsewhere through a link: the save goes into the target, every
// other line kept, and the link stays; a successful save clears the last failure.
TEST_F(IniEnCarpeta, EnlaceSeSigueYSeConserva) {
    ASSERT_TRUE(QDir().mkpath(ruta("copia")));
    escribir(ruta("copia/prueba.ini"), "; mine\r\n[A]\r\nk=1\r\n[Otra]\r\nx=y\r\n");
    ASSERT_TRUE(QFile::link(QStringLiteral("copia/prueba.ini"), ruta()));
    IniFile ini(ruta());
    ASSERT_TRUE(ini.load());
    ASSERT_TRUE(ini.setValue(u"A", u"k", QStringLiteral("2")));
    ASSERT_TRUE(ini.save()) << ini.error().toStdString();
    EXPECT_EQ(ini.errorSistema(), 0);
    EXPECT_TRUE(QFileInfo(ruta()).isSymLink());
    EXPECT_EQ(leer(ruta("copia/prueba.ini")), QByteArray("; mine\r\n[A]\r\nk=2\r\n[Otra]\r\nx=y\r\n"));
}

TEST_F(IniEnCarpeta, EscrituraAtomicaNoDejaTemporales) {
    escribir(ruta(), "[A]\nk=1\n");
    ASSERT_TRUE(EscribirPerfil(ruta(), u"A", u"k", QStringLiteral("2")));
    EXPECT_EQ(leer(ruta()), QByteArray("[A]\nk=2\n"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("prueba.ini")});
}

// A reader never sees half of another program's rewrite in place: while that writer holds the
// file's lock, load() waits, and then reads the new file whole. A writer that holds the lock far
// too long (stopped, stuck on a dead disk) does not hang the start: after the bounded wait the
// file is unreadable for now (the defaults run, the file is left as it is).
TEST_F(IniEnCarpeta, LecturaEsperaAlQueReescribeEnSitio) {
    const QByteArray anterior = "[A]\nk=" + QByteArray(5000, 'o') + "\n";
    const QByteArray nuevo = "[A]\nk=" + QByteArray(8000, 'n') + "\n";
    escribir(ruta(), anterior);
    const QByteArray r = QFile::encodeName(ruta());
    const int fd = ::open(r.constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // as a rewrite in place holds it
    (void)!::pwrite(fd, nuevo.constData(), 3000, 0);
    // The writer finishes and lets go at the reader's first pause between its tries (it has met
    // the lock and waits), so that the reader's next try reads the new file.
    bool espero = false;
    apoyo_pausa_cerrojo::EnLaPrimeraPausa([&] {
        espero = true;
        (void)!::pwrite(fd, nuevo.constData() + 3000, static_cast<size_t>(nuevo.size() - 3000), 3000);
        ::close(fd);
    });
    IniFile ini(ruta());
    const bool leido = ini.load();
    EstablecerPausaCerrojo({});
    if (!espero) ::close(fd);
    EXPECT_TRUE(espero) << "the reader did not wait for the writer's lock";
    ASSERT_TRUE(leido) << ini.error().toStdString();
    EXPECT_EQ(ini.bytes(), nuevo);

    const int atascado = ::open(r.constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(atascado, LOCK_EX), 0);
    IniFile espera(ruta());
    EXPECT_FALSE(espera.load());
    EXPECT_EQ(espera.fallo(), IniFile::Fallo::Ocupado);
    EXPECT_FALSE(espera.error().isEmpty());
    ::close(atascado);
    EXPECT_TRUE(espera.load());
    EXPECT_EQ(espera.bytes(), nuevo);
}

// Another copy of the program saving ruta, in a forked child: it loads the file for its save (so
// holds the save's lock) and, once let go, adds A/primero=1 and saves.
class PrimerGuardado {
public:
    explicit PrimerGuardado(const QString& ruta)
        : hijo_([&ruta](const std::function<bool()>& enPunto) {
              IniFile ini(ruta);
              if (!ini.load(IniFile::Lectura::ParaGuardar)) return 1;
              if (!enPunto()) return 2;
              ini.setValue(u"A", u"primero", QStringLiteral("1"));
              return ini.save() ? 0 : 3;
          }) {
        leyo_ = hijo_.EnPunto() && apoyo_proceso_hijo::CerrojoQueEncuentraOtro(ruta) == F_WRLCK;
    }

    // True once it holds the file loaded for its save, its lock seen from here.
    bool Leyo() const { return leyo_; }
    // Lets it go on and waits for its end: 0 saved; 1 not read; 2 not let go; 3 not saved; -1
    // when it was already let go.
    int Terminar() { return hijo_.Soltar(); }

private:
    apoyo_proceso_hijo::HijoRetenido hijo_;
    bool leyo_ = false;
};

// Two programs saving the same file: the second one's read for its save waits until the first
// one's new file has the name, and reads that file, so that the second writes into what the first
// wrote, never over it; a plain read (start-up) does not wait for a save. A save stopped for good
// holds the others only for the wait: their read for a save is then Ocupado.
TEST_F(IniEnCarpeta, UnGuardadoLeeLoQueDejoElGuardadoQueLeyoAntes) {
    const QByteArray inicial = "[A]\nk=1\n";
    escribir(ruta(), inicial);
    PrimerGuardado primero(ruta());
    ASSERT_TRUE(primero.Leyo());

    IniFile arranque(ruta());
    ASSERT_TRUE(arranque.load()) << "start-up waited for a save";
    EXPECT_EQ(arranque.bytes(), inicial);
    // The second save's read finds the save's lock the first holds: at its first pause between
    // two tries the first is let go and saves, and the second's next try takes the lock.
    std::optional<int> primeroTerminado;  // the first's exit code, when the second waited for it
    apoyo_pausa_cerrojo::EnLaPrimeraPausa([&] { primeroTerminado = primero.Terminar(); });
    IniFile segundo(ruta());
    const bool segundoLeido = segundo.load(IniFile::Lectura::ParaGuardar);
    EstablecerPausaCerrojo({});
    ASSERT_TRUE(primeroTerminado.has_value()) << "the second save never waited for the first";
    EXPECT_EQ(*primeroTerminado, 0);
    ASSERT_TRUE(segundoLeido) << segundo.error().toStdString();
    EXPECT_EQ(segundo.bytes(), "[A]\nk=1\nprimero=1\n");
    segundo.setValue(u"A", u"segundo", QStringLiteral("1"));
    ASSERT_TRUE(segundo.save()) << segundo.error().toStdString();
    EXPECT_EQ(leer(ruta()), "[A]\nk=1\nprimero=1\nsegundo=1\n");

    // Once the stopped save holds the file, try.
    apoyo_proceso_hijo::GuardadoParado parado(ruta());
    ASSERT_TRUE(parado.Sostiene()) << parado.Motivo();
    IniFile tercero(ruta());
    EXPECT_FALSE(tercero.load(IniFile::Lectura::ParaGuardar));
    EXPECT_EQ(tercero.fallo(), IniFile::Fallo::Ocupado);
    EXPECT_TRUE(tercero.load()) << "start-up waited for a save";
    parado.Terminar();
    EXPECT_TRUE(tercero.load(IniFile::Lectura::ParaGuardar));
}

}  // namespace

namespace {

using apoyo_utf16::EnUtf16;

// A settings file saved as "Unicode" by a Windows editor (UTF-16 with its byte-order mark) is read
// as text, its first section header beside the mark included, and saved back in UTF-16 with its
// mark and its line ends: every line of the user's kept, only the values set moved, a new key and
// section in the same encoding. Zero filler a killed rewrite left after the text (zero code units)
// is dropped as in any other file.
TEST_F(IniEnCarpeta, UnArchivoUnicodeSeGuardaEnUnicode) {
    const QString lugar = QStringLiteral(u"Zakopane – przełęcz pod Świnicą, Łódź");
    const QString antes = QStringLiteral(u"[Observador]\r\n"
                                         u"; mój punkt: Kasprowy Wierch ♦\r\n"
                                         u"Lugar=") + lugar + QStringLiteral(u"\r\n"
                                         u"Tiene=1\r\n"
                                         u"Lat=49.2319\r\n"
                                         u"\r\n"
                                         u"[Interfaz]\r\n"
                                         u"Idioma=es\r\n");
    const QString despues = QString(antes).replace(QStringLiteral("Lat=49.2319"), QStringLiteral("Lat=49.25")).replace(QStringLiteral("Idioma=es"), QStringLiteral("Idioma=pl")) +
                            QStringLiteral(u"[Mapa]\r\nTransicion=1\r\n");
    struct Caso {
        const char* nombre;
        bool grandeAlFinal;
        QByteArray cola;  // after the text
    };
    const Caso casos[] = {
        {"little-endian", false, {}},
        {"big-endian", true, {}},
        {"little-endian with zero filler after it", false, QByteArray(64, '\0')},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        escribir(ruta(), EnUtf16(antes, c.grandeAlFinal) + c.cola);
        IniFile ini(ruta());
        ASSERT_TRUE(ini.load(IniFile::Lectura::ParaGuardar)) << ini.error().toStdString();
        EXPECT_EQ(ini.value(u"Observador", u"Lat"), QStringLiteral("49.2319")) << "the header beside the mark";
        EXPECT_EQ(ini.value(u"Observador", u"Lugar"), lugar);
        ASSERT_TRUE(ini.setValue(u"Observador", u"Lat", QStringLiteral("49.25")));
        ASSERT_TRUE(ini.setValue(u"Interfaz", u"Idioma", QStringLiteral("pl")));
        ASSERT_TRUE(ini.setValue(u"Mapa", u"Transicion", QStringLiteral("1")));
        ASSERT_TRUE(ini.save()) << ini.error().toStdString();
        EXPECT_EQ(leer(ruta()), EnUtf16(despues, c.grandeAlFinal));

        IniFile otra(ruta());
        ASSERT_TRUE(otra.load());
        EXPECT_EQ(otra.value(u"Observador", u"Lugar"), lugar);
        EXPECT_EQ(otra.value(u"Interfaz", u"Idioma"), QStringLiteral("pl"));
    }
}

// A file that begins with a UTF-16 mark but holds no zero byte after it is no UTF-16 text: what an
// earlier version saved of a "Unicode" file (8-bit bytes after the mark; its first header, beside
// the mark, unread, and a second one added). It is read and saved as that version did: bytes for
// bytes, the mark kept, no zero byte added.
TEST_F(IniEnCarpeta, UnaMarcaUtf16SinCerosNoEsUtf16) {
    const QByteArray antes = "\xFF\xFE[Interfaz]\r\nIdioma=fr\r\n; Krak\xC3\xB3w\r\n[Interfaz]\r\nIdioma=es\r\n";
    escribir(ruta(), antes);
    IniFile ini(ruta());
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.codificacion(), IniFile::Codificacion::Utf8);
    EXPECT_EQ(ini.bytes(), antes);
    EXPECT_EQ(ini.value(u"Interfaz", u"Idioma"), QStringLiteral("es"));
    ASSERT_TRUE(ini.setValue(u"Interfaz", u"Idioma", QStringLiteral("en")));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(leer(ruta()), QByteArray(antes).replace("Idioma=es", "Idioma=en"));
}

// After a UTF-16 mark the text decides the encoding, never zero filler. 8-bit text after the mark
// (what an earlier version saved of a "Unicode" file: its first header beside the mark, unread,
// and a second one added) that holds zero bytes anywhere, the filler a rewrite in place killed
// part-way leaves, is read as 8-bit text, the zeros dropped and every other byte kept, the mark
// too, and saved so; whatever the order of the mark, the line ends, the text's length (a line end
// then falls on either byte of a 16-bit unit) and where the zeros stand. A file whose text reads
// as UTF-16 (its section headers and line ends as 16-bit units) stays UTF-16: with filler after
// the text, without sections (its line ends tell), the mark alone or with nothing but filler after
// it (no text says otherwise), in either order and with either line end, saved back so.
TEST_F(IniEnCarpeta, LaCodificacionTrasUnaMarcaUtf16LaDecideElTexto) {
    struct Relleno {
        const char* nombre;
        QByteArray antes, ceros, despues;  // the text, then the zeros, then the rest of the text
    };
    for (const QByteArray& marca : {QByteArray("\xFF\xFE"), QByteArray("\xFE\xFF")}) {
        for (const QByteArray& fin : {QByteArray("\r\n"), QByteArray("\n")}) {
            for (const QByteArray& comentario : {QByteArray("; Krak\xC3\xB3w"), QByteArray("; Krak\xC3\xB3w!")}) {
                const QByteArray texto = marca + "[Interfaz]" + fin + "Idioma=fr" + fin + comentario + fin +
                                         "[Interfaz]" + fin + "Idioma=en" + fin + "[Observador]" + fin +
                                         "Lat=43.25" + fin;
                const qsizetype lat = texto.indexOf("43.25");
                const Relleno rellenos[] = {
                    {"one zero at the end", texto, QByteArray(1, '\0'), {}},
                    {"two zeros at the end", texto, QByteArray(2, '\0'), {}},
                    {"filler at the end", texto, QByteArray(4097, '\0'), {}},
                    {"filler, then a section added by hand", texto, QByteArray(8, '\0'),
                     "[Mapa]" + fin + "Transicion=2" + fin},
                    {"zeros inside a line", texto.left(lat + 1), QByteArray(3, '\0'), texto.mid(lat + 1)},
                };
                for (const Relleno& r : rellenos) {
                    SCOPED_TRACE(testing::Message() << (marca.startsWith('\xFF') ? "FF FE, " : "FE FF, ")
                                                    << (fin.size() == 2 ? "CR LF, " : "LF, ") << texto.size()
                                                    << " bytes, " << r.nombre);
                    IniFile ini;
                    ini.setBytes(r.antes + r.ceros + r.despues);
                    EXPECT_EQ(ini.codificacion(), IniFile::Codificacion::Utf8);
                    EXPECT_EQ(ini.bytes(), r.antes + r.despues);
                    EXPECT_EQ(ini.value(u"Interfaz", u"Idioma"), QStringLiteral("en"));
                    EXPECT_EQ(ini.value(u"Observador", u"Lat"), QStringLiteral("43.25"));
                    if (!r.despues.isEmpty() && r.despues.startsWith('[')) {
                        EXPECT_EQ(ini.value(u"Mapa", u"Transicion"), QStringLiteral("2"));
                    }
                }
            }
        }
    }
    // Loaded for a save and saved: 8-bit text, only the value set changed, no zero left.
    const QByteArray antes = "\xFF\xFE[Interfaz]\r\nIdioma=fr\r\n[Interfaz]\r\nIdioma=en\r\n[Observador]\r\nLat=43.25\r\n";
    escribir(ruta(), antes + QByteArray(300, '\0'));
    IniFile guardado(ruta());
    ASSERT_TRUE(guardado.load(IniFile::Lectura::ParaGuardar));
    ASSERT_TRUE(guardado.setValue(u"Observador", u"Lat", QStringLiteral("43.5")));
    ASSERT_TRUE(guardado.save()) << guardado.error().toStdString();
    EXPECT_EQ(leer(ruta()), QByteArray(antes).replace("43.25", "43.5"));

    struct Caso {
        const char* nombre;
        QString texto;
        qsizetype ceros;  // filler after it
    };
    const Caso casos[] = {
        {"sections", QStringLiteral(u"[Interfaz]\r\nIdioma=pl\r\n; Łódź\r\n"), 0},
        {"sections, filler after them", QStringLiteral(u"[Interfaz]\r\nIdioma=pl\r\n"), 64},
        {"sections, LF", QStringLiteral(u"[Interfaz]\nIdioma=pl\n"), 0},
        {"sections, LF, filler after them", QStringLiteral(u"[Interfaz]\nIdioma=pl\n"), 6},
        {"no section", QStringLiteral(u"; mój plik\r\nk=1\r\n"), 0},
        {"no section, LF, filler after it", QStringLiteral(u"; mój plik\nk=1\n"), 10},
        {"the mark alone", {}, 0},
        {"the mark and filler", {}, 8},
    };
    for (const bool grandeAlFinal : {false, true}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(testing::Message() << (grandeAlFinal ? "big-endian, " : "little-endian, ") << c.nombre);
            escribir(ruta(), EnUtf16(c.texto, grandeAlFinal) + QByteArray(c.ceros, '\0'));
            IniFile ini(ruta());
            ASSERT_TRUE(ini.load(IniFile::Lectura::ParaGuardar));
            EXPECT_EQ(ini.codificacion(),
                      grandeAlFinal ? IniFile::Codificacion::Utf16BE : IniFile::Codificacion::Utf16LE);
            EXPECT_EQ(ini.bytes(), EnUtf16(c.texto, grandeAlFinal));
            ASSERT_TRUE(ini.setValue(u"Mapa", u"Transicion", QStringLiteral("1")));
            ASSERT_TRUE(ini.save());
            const QString fin = c.texto.contains(u"\r\n") ? QStringLiteral("\r\n") : QStringLiteral("\n");
            EXPECT_EQ(leer(ruta()), EnUtf16(c.texto + QStringLiteral("[Mapa]") + fin + QStringLiteral("Transicion=1") + fin, grandeAlFinal));
        }
    }
}

// Where no lock can be had, a save goes on at once without it: a security module that refuses
// locks (EACCES, to fcntl's byte locks alone or to flock's too, and to the questions about locks
// as well), a file system without them (ENOLCK), with unnamed temporaries, named ones, and
// rewritten in place (a read-only folder). No other's lock is reported: nothing to wait for.
TEST_F(IniEnCarpeta, UnCerrojoQueElSistemaNiegaNoDetieneElGuardado) {
    struct Caso {
        const char* nombre;
        bool flockNegado;
        int error;
        bool consultasNegadas, sinNombre, enSitio;
    };
    const Caso casos[] = {
        {"byte locks refused", false, EACCES, false, false, false},
        {"every lock refused", true, EACCES, false, false, false},
        {"every lock refused, named temporaries", true, EACCES, false, true, false},
        {"every lock refused, rewritten in place", true, EACCES, false, false, true},
        {"every lock and every question about locks refused", true, EACCES, true, false, false},
        {"no locks on this file system", true, ENOLCK, false, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        escribir(ruta(), "[A]\r\nk=1\r\n");
        std::optional<apoyo_disco::CarpetaSoloLectura> soloLectura;
        if (c.enSitio) soloLectura.emplace(dir_.path());
        const int codigo = apoyo_proceso_hijo::EnHijo([&] {
            std::optional<apoyo_disco::ComoUsuarioComun> comun;
            if (c.enSitio) comun.emplace();
            if (c.sinNombre && !apoyo_proceso_hijo::SinArchivosSinNombre()) return 77;
            if (!apoyo_proceso_hijo::CerrojosNegados(c.flockNegado, c.error, c.consultasNegadas)) return 77;
            IniFile ini(ruta());
            if (!ini.load(IniFile::Lectura::ParaGuardar)) return 1;
            ini.setValue(u"A", u"k", QStringLiteral("2"));
            if (!ini.save()) return 2;
            return EscribirPerfil(ruta(), u"A", u"j", QStringLiteral("3")) ? 0 : 3;
        });
        if (codigo == 77) GTEST_SKIP() << "no system call filter here";
        EXPECT_EQ(codigo, 0) << "1: the read for the save was refused; 2: the save failed; 3: the one-key write failed";
        EXPECT_EQ(leer(ruta()), "[A]\r\nk=2\r\nj=3\r\n");
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("prueba.ini")});
    }
}

// A share (SMB/CIFS) answers a lock another save holds with EACCES, as fcntl allows, and other
// refusals than EAGAIN (ENOLCK) may come the same way: the system is asked who holds the byte, and
// another's lock reported is another save, waited for as for EAGAIN. A save that holds it all
// through the wait makes this one's read Ocupado; one that lets go while this one waits leaves its
// file to be read: both changes are kept. This copy's lock calls are answered by a filter while
// the other copy really holds its lock.
TEST_F(IniEnCarpeta, UnCerrojoQueOtroGuardadoTieneSeEsperaAunqueSeNiegueSinEAGAIN) {
    escribir(ruta(), "[A]\nk=1\n");
    apoyo_proceso_hijo::GuardadoParado parado(ruta());
    ASSERT_TRUE(parado.Sostiene()) << parado.Motivo();
    const int ocupado = apoyo_proceso_hijo::EnHijo([&] {
        if (!apoyo_proceso_hijo::CerrojosNegados(false)) return 77;
        IniFile ini(ruta());
        if (ini.load(IniFile::Lectura::ParaGuardar)) return 1;
        return ini.fallo() == IniFile::Fallo::Ocupado ? 0 : 2;
    });
    parado.Terminar();
    if (ocupado == 77) GTEST_SKIP() << "no system call filter here";
    EXPECT_EQ(ocupado, 0) << "1: read while another save held the file; 2: failed otherwise";

    struct Caso {
        const char* nombre;
        bool flockNegado;
        int error;
    };
    const Caso casos[] = {
        {"byte locks answered EACCES", false, EACCES},
        {"every lock answered EACCES", true, EACCES},
        {"byte locks answered ENOLCK", false, ENOLCK},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        escribir(ruta(), "[A]\nk=1\n");
        PrimerGuardado primero(ruta());
        ASSERT_TRUE(primero.Leyo());
        // Held at its first pause between two tries (it has found the first's lock, and waits)
        // while the first is let go and saves.
        apoyo_proceso_hijo::HijoRetenido segundo([&](const std::function<bool()>& enPunto) {
            if (!apoyo_proceso_hijo::CerrojosNegados(c.flockNegado, c.error)) return 77;
            apoyo_pausa_cerrojo::EnLaPrimeraPausa([&] { enPunto(); });
            IniFile ini(ruta());
            if (!ini.load(IniFile::Lectura::ParaGuardar)) return 1;
            if (!ini.value(u"A", u"primero")) return 2;
            ini.setValue(u"A", u"segundo", QStringLiteral("1"));
            return ini.save() ? 0 : 3;
        });
        const bool espero = segundo.EnPunto();
        EXPECT_EQ(primero.Terminar(), 0) << "the first save failed";
        const int codigoSegundo = segundo.Soltar();
        if (codigoSegundo == 77) GTEST_SKIP() << "no system call filter here";
        EXPECT_TRUE(espero) << "the second did not wait for the first's lock";
        EXPECT_EQ(codigoSegundo, 0) << "1: not read; 2: read before the first save had its file there; 3: not saved";
        EXPECT_EQ(leer(ruta()), "[A]\nk=1\nprimero=1\nsegundo=1\n");
    }
}

// flock as NFS's client gives it: a lock on all the file's bytes, owned by the open file, so that
// its unlock lets go of every lock of that open file. LOCK_NB is all the program asks.
int FlockComoNfs(int fd, int operacion) {
    struct flock todo {};
    todo.l_whence = SEEK_SET;
    todo.l_type = (operacion & LOCK_UN) ? F_UNLCK : (operacion & LOCK_EX) ? F_WRLCK : F_RDLCK;
    if (todo.l_type == F_WRLCK && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) return EBADF;
    return ::fcntl(fd, F_OFD_SETLK, &todo) == 0 ? 0 : errno;
}

// Where flock stands in for a lock on all the file's bytes (NFS), the read for a save still holds
// the save's lock once it is done: the wait for a rewrite in place lets go of its lock before the
// save's is taken. The save then writes, in a folder that takes new files and rewritten in place
// (through the open file that holds the save's lock, so that its own lock never waits on it), and
// lets go of every lock.
TEST_F(IniEnCarpeta, EnNfsElCerrojoDelGuardadoSigueTrasLaLectura) {
    for (const bool enSitio : {false, true}) {
        SCOPED_TRACE(enSitio ? "rewritten in place" : "replaced");
        escribir(ruta(), "[A]\nk=1\n");
        std::optional<apoyo_disco::CarpetaSoloLectura> soloLectura;
        if (enSitio) soloLectura.emplace(dir_.path());
        const int codigo = apoyo_proceso_hijo::EnHijo([&] {
            std::optional<apoyo_disco::ComoUsuarioComun> comun;
            if (enSitio) comun.emplace();
            EstablecerCerrojo(FlockComoNfs);
            IniFile ini(ruta());
            if (!ini.load(IniFile::Lectura::ParaGuardar)) return 1;
            if (apoyo_proceso_hijo::CerrojoQueEncuentraOtro(ruta()) != F_WRLCK) return 2;
            ini.setValue(u"A", u"k", QStringLiteral("2"));
            if (!ini.save()) return 3;
            return apoyo_proceso_hijo::CerrojoQueEncuentraOtro(ruta()) == F_UNLCK ? 0 : 4;
        });
        soloLectura.reset();
        EXPECT_EQ(codigo, 0) << "1: not read; 2: the save's lock was let go by the read; 3: not saved; "
                                "4: a lock was left";
        EXPECT_EQ(leer(ruta()), "[A]\nk=2\n");
    }
}

}  // namespace
