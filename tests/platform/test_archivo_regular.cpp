// Opening only regular files, without waiting, and reading no more than asked.
#include "platform/ArchivoRegular.h"

#include "apoyo_tuberia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Each test gets a temporary folder of its own; SetUp stops the test when that folder could not be
// made.
class ArchivoRegular : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Ruta(const char* nombre) const { return dir_.filePath(QString::fromLatin1(nombre)); }
    // The QFile is closed when it leaves scope, so the bytes are on disk before the returned path
    // is read.
    QString Escribir(const char* nombre, const QByteArray& bytes) const {
        QFile f(Ruta(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir dir_;
};

TEST_F(ArchivoRegular, LeeComoMuchoLosBytesPedidos) {
    const QString ruta = Escribir("diez.dat", "0123456789");
    struct Caso {
        qint64 maximo;
        QByteArray esperado;
    };
    // A limit of 4 gives "0123"; any limit at or above the 10-byte size gives the whole text; 0
    // and -1 give an empty result.
    for (const Caso& c : {Caso{4, "0123"}, Caso{10, "0123456789"}, Caso{1'000'000'000, "0123456789"}, Caso{0, ""},
                          Caso{-1, ""}}) {
        // Starting from "antes" shows that a successful read replaces datos rather than appending
        // to it, even when nothing is read.
        QByteArray datos("antes");
        ASSERT_EQ(LeerArchivoRegular(ruta, c.maximo, datos), AperturaArchivo::Abierto) << c.maximo;
        EXPECT_EQ(datos, c.esperado) << c.maximo;
    }
    // The opening call leaves the file at its start: its size is 10, and after seeking to 8 the
    // rest reads "89".
    QFile f;
    ASSERT_EQ(AbrirArchivoRegular(f, ruta), AperturaArchivo::Abierto);
    EXPECT_EQ(f.size(), 10);
    EXPECT_TRUE(f.seek(8));
    EXPECT_EQ(f.readAll(), QByteArray("89"));
}

// Pipes, folders and devices are refused without being read and without waiting; the datos
// stay untouched. A link is followed to what it names.
TEST_F(ArchivoRegular, SoloArchivosRegularesYSinEsperar) {
    ASSERT_TRUE(apoyo_tuberia::CrearTuberia(Ruta("tuberia")));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("carpeta"));
    const QString regular = Escribir("regular.dat", "abc");
    ASSERT_TRUE(QFile::link(regular, Ruta("enlace_regular")));
    ASSERT_TRUE(QFile::link(Ruta("tuberia"), Ruta("enlace_tuberia")));
    struct Caso {
        QString ruta;
        AperturaArchivo esperado;
    };
    const Caso casos[] = {
        {Ruta("tuberia"), AperturaArchivo::NoEsArchivo},
        {Ruta("enlace_tuberia"), AperturaArchivo::NoEsArchivo},
        {Ruta("carpeta"), AperturaArchivo::NoEsArchivo},
        {QStringLiteral("/dev/null"), AperturaArchivo::NoEsArchivo},
        {QStringLiteral("/dev/zero"), AperturaArchivo::NoEsArchivo},
        {Ruta("no_existe.dat"), AperturaArchivo::NoExiste},
        {Ruta("regular.dat/debajo"), AperturaArchivo::NoExiste},
        {QString(), AperturaArchivo::NoExiste},
        {Ruta("enlace_regular"), AperturaArchivo::Abierto},
    };
    for (const Caso& c : casos) {
        QByteArray datos("antes");
        AperturaArchivo r = AperturaArchivo::Abierto;
        // The read runs under the pipe watch, so opening the pipe, or the link to it, in a waiting
        // mode fails the test instead of hanging it; 1 << 20 is well above the 3 bytes of "abc".
        const bool termino = apoyo_tuberia::TerminaSinEsperar(
            {Ruta("tuberia")}, [&] { r = LeerArchivoRegular(c.ruta, 1 << 20, datos); });
        ASSERT_TRUE(termino) << c.ruta.toStdString() << " waited";
        EXPECT_EQ(r, c.esperado) << c.ruta.toStdString();
        EXPECT_EQ(datos, c.esperado == AperturaArchivo::Abierto ? QByteArray("abc") : QByteArray("antes"))
            << c.ruta.toStdString();
        // The opening call must give the same verdict, and leave the QFile closed whenever it
        // refuses.
        QFile f;
        EXPECT_EQ(AbrirArchivoRegular(f, c.ruta), c.esperado) << c.ruta.toStdString();
        EXPECT_EQ(f.isOpen(), c.esperado == AperturaArchivo::Abierto) << c.ruta.toStdString();
    }
}

TEST_F(ArchivoRegular, SinPermisoNoSeLeeYDiceElMotivo) {
    // Root passes the permission check, so the refusal could not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    const QString ruta = Escribir("cerrado.dat", "x");
    // With only the owner's write bit set, opening for reading is refused and a reason text is
    // expected.
    ASSERT_TRUE(QFile::setPermissions(ruta, QFileDevice::WriteOwner));
    QFile f;
    QString motivo;
    EXPECT_EQ(AbrirArchivoRegular(f, ruta, &motivo), AperturaArchivo::NoLegible);
    EXPECT_FALSE(motivo.isEmpty());
}

}  // namespace
