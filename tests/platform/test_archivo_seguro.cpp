// Replacing a file the program writes: whole or not at all, never through a link, never over a
// folder.
#include "platform/ArchivoSeguro.h"

#include "apoyo_tuberia.h"
#include "tests/support/apoyo_disco.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using apoyo_disco::ConDiscoLleno;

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
    ASSERT_EQ(ReemplazarArchivo(ruta, {QByteArray(5000, 'a')}), ReemplazoArchivo::Hecho);
    ASSERT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("cab"), QByteArrayView(""), QByteArray(200, 'b')}),
              ReemplazoArchivo::Hecho);
    EXPECT_EQ(Leer(ruta), "cab" + QByteArray(200, 'b'));  // no tail of the longer file left
    EXPECT_EQ(Nombres(), QStringList{"datos.bin"});
    ASSERT_EQ(ReemplazarArchivo(ruta, {}), ReemplazoArchivo::Hecho);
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
        QString motivo;
        const ReemplazoArchivo r = ConDiscoLleno(c.limite, [&] { return ReemplazarArchivo(ruta, {a, b}, &motivo); });
        EXPECT_EQ(r, ReemplazoArchivo::NoEscrito);
        EXPECT_FALSE(motivo.isEmpty());
        EXPECT_EQ(Leer(ruta), anterior);
        EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
    }
    // The limit is gone again.
    EXPECT_EQ(ReemplazarArchivo(Ruta("ajustes.ini"), {QByteArray(300'000, 'z')}), ReemplazoArchivo::Hecho);
}

// A link where the file should be: the link itself is replaced by the new file; whatever it
// pointed to (another file of the user's, or nothing) is left as it was.
TEST_F(ArchivoSeguro, EnlaceSeReemplazaSinTocarSuDestino) {
    const QString ajeno = Ruta("ajeno.txt");
    Escribir(ajeno, "the user's own file");
    struct Caso {
        const char* enlace;
        QString destino;
    };
    for (const Caso& c : {Caso{"enlace.raw", ajeno}, Caso{"colgante.raw", Ruta("no_existe.txt")}}) {
        SCOPED_TRACE(c.enlace);
        const QString ruta = Ruta(c.enlace);
        ASSERT_TRUE(QFile::link(c.destino, ruta));
        ASSERT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("cache")}), ReemplazoArchivo::Hecho);
        EXPECT_FALSE(QFileInfo(ruta).isSymLink());
        EXPECT_EQ(Leer(ruta), "cache");
    }
    EXPECT_EQ(Leer(ajeno), "the user's own file");
    EXPECT_FALSE(QFile::exists(Ruta("no_existe.txt")));
    EXPECT_EQ(Nombres(), (QStringList{"ajeno.txt", "colgante.raw", "enlace.raw"}));
}

// Only the name is replaced: a named pipe there is never opened (nobody waits on it) and becomes
// the new file, as a link does. A folder is never replaced.
TEST_F(ArchivoSeguro, SoloSeReemplazaElNombreNuncaUnaCarpeta) {
    ASSERT_TRUE(QDir().mkpath(Ruta("carpeta/dentro")));
    ASSERT_TRUE(apoyo_tuberia::CrearTuberia(Ruta("tuberia")));
    ReemplazoArchivo tuberia = ReemplazoArchivo::NoEscrito;
    EXPECT_TRUE(apoyo_tuberia::TerminaSinEsperar(
        {Ruta("tuberia")}, [&] { tuberia = ReemplazarArchivo(Ruta("tuberia"), {QByteArrayView("x")}); }))
        << "the writer waited on the pipe";
    EXPECT_EQ(tuberia, ReemplazoArchivo::Hecho);
    EXPECT_EQ(Leer(Ruta("tuberia")), "x");
    QString motivo;
    EXPECT_EQ(ReemplazarArchivo(Ruta("carpeta"), {QByteArrayView("x")}, &motivo), ReemplazoArchivo::NoEsArchivo);
    EXPECT_FALSE(motivo.isEmpty());
    EXPECT_TRUE(QFileInfo(Ruta("carpeta/dentro")).isDir());
    // A folder that does not exist: nothing to write into.
    EXPECT_EQ(ReemplazarArchivo(Ruta("no/existe.ini"), {QByteArrayView("x")}), ReemplazoArchivo::NoEscrito);
    EXPECT_EQ(ReemplazarArchivo(QString(), {QByteArrayView("x")}), ReemplazoArchivo::NoEscrito);
    EXPECT_EQ(Nombres(), (QStringList{"carpeta", "tuberia"}));
}

TEST_F(ArchivoSeguro, ConservaLosPermisosDelArchivoAnterior) {
    const QString ruta = Ruta("ajustes.ini");
    Escribir(ruta, "antes");
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0640), 0);
    ASSERT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("despues")}), ReemplazoArchivo::Hecho);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ruta).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Leer(ruta), "despues");
}

TEST_F(ArchivoSeguro, ArchivoProtegidoSeRespeta) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const QString ruta = Ruta("ajustes.ini");
    Escribir(ruta, "antes");
    ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), 0444), 0);
    EXPECT_EQ(ReemplazarArchivo(ruta, {QByteArrayView("despues")}), ReemplazoArchivo::Protegido);
    EXPECT_EQ(Leer(ruta), "antes");
    EXPECT_EQ(Nombres(), QStringList{"ajustes.ini"});
}

}  // namespace
