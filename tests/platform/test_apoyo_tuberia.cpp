// The tests' watch on named pipes (tests/support/apoyo_tuberia.h), on which every test of a pipe
// put where a file should be relies: a thread that waits to open one of the pipes is seen and
// freed; one that opens it without waiting, or waits on something else, is not taken for one that
// waited on the pipes, however long it takes.
#include "tests/support/apoyo_espera.h"
#include "tests/support/apoyo_hilos.h"
#include "tests/support/apoyo_tuberia.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

class VigilanteDeTuberias : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(apoyo_tuberia::CrearTuberia(Tuberia()));
    }
    QString Tuberia() const { return dir_.filePath(QStringLiteral("tuberia")); }
    QTemporaryDir dir_;
};

// A reader and a writer that wait to open the pipe (through a link too): each is freed, and the
// watch says it had to.
TEST_F(VigilanteDeTuberias, QuienEsperaAAbrirlaSeVeYSeLibera) {
    ASSERT_TRUE(QFile::link(Tuberia(), dir_.filePath(QStringLiteral("enlace"))));
    const struct {
        const char* nombre;
        const char* ruta;
        int modo;
    } casos[] = {{"reader", "tuberia", O_RDONLY}, {"writer", "tuberia", O_WRONLY}, {"reader through a link", "enlace", O_RDONLY}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QByteArray ruta = QFile::encodeName(dir_.filePath(QString::fromLatin1(c.ruta)));
        int fd = -1;
        EXPECT_FALSE(apoyo_tuberia::TerminaSinEsperar({Tuberia()}, [&] { fd = ::open(ruta.constData(), c.modo | O_CLOEXEC); }));
        EXPECT_GE(fd, 0);
        if (fd >= 0) ::close(fd);
    }
}

// Opening it without waiting is not waiting; nor is waiting to open another pipe, however long
// that takes (freed here only once the thread is seen waiting there).
TEST_F(VigilanteDeTuberias, QuienNoEsperaEnEllaNoCuenta) {
    const QByteArray ruta = QFile::encodeName(Tuberia());
    EXPECT_TRUE(apoyo_tuberia::TerminaSinEsperar({Tuberia()}, [&] {
        const int fd = ::open(ruta.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        if (fd >= 0) ::close(fd);
    }));

    const QString otra = dir_.filePath(QStringLiteral("otra"));
    ASSERT_TRUE(apoyo_tuberia::CrearTuberia(otra));
    const QByteArray rutaOtra = QFile::encodeName(otra);
    std::atomic<pid_t> lector{0};
    std::atomic<bool> visto{false};
    std::thread liberador([&] {
        // The reader of the other pipe is seen asleep in its open, then freed: the writing end
        // opens without waiting only once the reader is there.
        visto = apoyo_espera::HastaSinBucle([&] {
            const auto l = lector != 0 ? apoyo_hilos::LlamadaEnCurso(lector) : std::nullopt;
            const auto a = l ? apoyo_tuberia::AperturaEn(*l) : std::nullopt;
            return a && a->ruta == rutaOtra.toStdString();
        });
        apoyo_espera::HastaSinBucle([&] {
            const int fd = ::open(rutaOtra.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            return fd >= 0;
        });
    });
    EXPECT_TRUE(apoyo_tuberia::TerminaSinEsperar({Tuberia()}, [&] {
        lector = apoyo_hilos::HiloActual();
        const int fd = ::open(rutaOtra.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
    }));
    liberador.join();
    EXPECT_TRUE(visto);
}

}  // namespace
