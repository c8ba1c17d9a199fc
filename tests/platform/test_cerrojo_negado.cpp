// The settings file's locks refused otherwise than with EAGAIN: EACCES, with which a share
// (SMB/CIFS) answers a lock held elsewhere and a security module refuses every lock, ENOLCK, EINVAL,
// EBADF. Every lock of the program then asks the system whether another holds one it would meet:
// the start-up read's wait, the rewrite in place's lock and the save's own. Another copy's lock
// reported is waited for; none reported, the work goes on at once. A copy that waits is held at
// its first pause between two tries until the other copy is done: the test knows it waited, and
// its wait cannot run out of time on a slow machine meanwhile.
#include "platform/ArchivoSeguro.h"
#include "platform/IniFile.h"

#include "tests/support/apoyo_disco.h"
#include "tests/support/apoyo_pausa_cerrojo.h"
#include "tests/support/apoyo_proceso_hijo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using apoyo_disco::CarpetaSoloLectura;
using apoyo_disco::ComoUsuarioComun;
using apoyo_proceso_hijo::CerrojoQueEncuentraOtro;
using apoyo_proceso_hijo::CerrojosNegados;
using apoyo_proceso_hijo::HijoRetenido;

// The refusals of a lock call that do not say "held elsewhere".
struct Negativa {
    const char* nombre;
    int error;
};
constexpr Negativa NEGATIVAS[] = {{"EACCES", EACCES}, {"ENOLCK", ENOLCK}, {"EINVAL", EINVAL}, {"EBADF", EBADF}};

// A child's code when the system has no call filter for it: the test skips.
constexpr int SIN_FILTRO = 77;

// In a copy of the program: its first pause between two tries for a lock (it has found another's
// lock held and waits for it) tells the test and waits there until the test lets it go (enPunto).
void AvisarEnLaPrimeraPausa(const std::function<bool()>& enPunto) {
    apoyo_pausa_cerrojo::EnLaPrimeraPausa([enPunto] { enPunto(); });
}

// Another copy of the program saving ruta in place (its folder takes no new file: the caller makes
// it read-only), as an ordinary user: it adds A/otra=1, and stops once it holds its locks (the
// save's byte and the rewrite's flock) and before a byte of the file changes, until let go.
class ReescrituraParada {
public:
    explicit ReescrituraParada(const QString& ruta)
        : hijo_([&ruta](const std::function<bool()>& enPunto) {
              ComoUsuarioComun comun;
              EstablecerReservaEspacio([&](int fd, std::int64_t longitud) {
                  return enPunto() ? ReservarEspacioEnSitio(fd, longitud) : EIO;
              });
              return EscribirPerfil(ruta, u"A", u"otra", QStringLiteral("1")) ? 0 : 1;
          }) {
        parada_ = hijo_.EnPunto() && CerrojoQueEncuentraOtro(ruta) == F_WRLCK;
    }

    // True once it holds its locks, the save's seen from here.
    bool Parada() const { return parada_; }
    // Lets it go on and waits for its end: 0 saved, 1 not; -1 when already let go.
    int Soltar() { return hijo_.Soltar(); }

private:
    HijoRetenido hijo_;
    bool parada_ = false;
};

class CerrojoNegado : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString ruta() const { return dir_.filePath(QStringLiteral("ajustes.ini")); }
    void escribir(const QByteArray& bytes) const {
        QFile f(ruta());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray leer() const {
        QFile f(ruta());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    QTemporaryDir dir_;
};

// The start-up read, its lock calls refused by a filter without EAGAIN while another copy really
// rewrites the file in place (on a local file system its flock is no byte lock the system reports,
// but the save's lock it holds all through is): the read waits, and reads the finished file. With
// no lock held elsewhere the same refusals read at once.
TEST_F(CerrojoNegado, LaLecturaDeArranqueEsperaLaReescrituraDeOtraCopia) {
    const QByteArray inicial = "[A]\nk=1\n", nuevo = "[A]\nk=1\notra=1\n";
    CarpetaSoloLectura soloLectura(dir_.path());
    ASSERT_TRUE(soloLectura.Activo());
    for (const Negativa& n : NEGATIVAS) {
        SCOPED_TRACE(n.nombre);
        escribir(inicial);
        const auto lector = [&](const std::function<bool()>& enPunto) {
            if (!CerrojosNegados(true, n.error)) return SIN_FILTRO;
            AvisarEnLaPrimeraPausa(enPunto);
            IniFile ini(ruta());
            if (!ini.load()) return 2;
            return ini.bytes() == nuevo ? 0 : ini.bytes() == inicial ? 1 : 3;
        };
        ReescrituraParada otra(ruta());
        ASSERT_TRUE(otra.Parada()) << "the other copy never held its locks";
        // Started once the other copy holds its locks; held at its first pause, if it makes one.
        HijoRetenido lectura(lector);
        const bool espero = lectura.EnPunto();
        EXPECT_EQ(otra.Soltar(), 0) << "the other copy's save failed";
        const int codigo = lectura.Soltar();
        if (codigo == SIN_FILTRO) GTEST_SKIP() << "no system call filter here";
        EXPECT_TRUE(espero) << "the read did not wait for the other copy";
        EXPECT_EQ(codigo, 0) << "1: read the file the other copy was rewriting; 2: not read; 3: read something else";

        HijoRetenido sola(lector);
        EXPECT_FALSE(sola.EnPunto()) << "alone, the read waited";
        EXPECT_EQ(sola.Soltar(), 0) << "alone, the read did not go on";
    }
}

// A save rewritten in place, its lock calls refused by a filter without EAGAIN (so that it read
// the file without any lock), while another copy that read the file after it really rewrites it:
// the rewrite waits for the other's, finds the file changed, reads it again, and both changes are
// kept. With no lock held elsewhere the same refusals save at the first try.
TEST_F(CerrojoNegado, LaReescrituraEnSitioEsperaLaDeOtraCopiaYAmbosCambiosQuedan) {
    const QByteArray inicial = "[A]\nk=1\n";
    CarpetaSoloLectura soloLectura(dir_.path());
    ASSERT_TRUE(soloLectura.Activo());
    for (const Negativa& n : NEGATIVAS) {
        SCOPED_TRACE(n.nombre);
        escribir(inicial);
        // Held once it has read the file for its save, then at its first pause in the save.
        HijoRetenido esta([&](const std::function<bool()>& enPunto) {
            ComoUsuarioComun comun;
            if (!CerrojosNegados(true, n.error)) return SIN_FILTRO;
            IniFile ini(ruta());
            if (!ini.load(IniFile::Lectura::ParaGuardar)) return 1;
            if (!enPunto()) return 4;
            AvisarEnLaPrimeraPausa(enPunto);
            ini.setValue(u"A", u"esta", QStringLiteral("1"));
            if (ini.save()) return 2;
            if (ini.fallo() != IniFile::Fallo::Cambiado) return 3;
            return EscribirPerfil(ruta(), u"A", u"esta", QStringLiteral("1")) ? 0 : 5;
        });
        std::optional<ReescrituraParada> otra;
        if (esta.EnPunto()) otra.emplace(ruta());
        const bool parada = otra && otra->Parada();
        const bool espero = parada && esta.SiguientePunto();
        const int codigoOtra = otra ? otra->Soltar() : -1;
        const int codigo = esta.Soltar();
        if (codigo == SIN_FILTRO) GTEST_SKIP() << "no system call filter here";
        ASSERT_TRUE(parada) << "the other copy never held its locks; this one's code " << codigo;
        EXPECT_TRUE(espero) << "the rewrite did not wait for the other copy's";
        EXPECT_EQ(codigoOtra, 0) << "the other copy's save failed";
        EXPECT_EQ(codigo, 0) << "1: not read; 2: rewritten over the other copy's rewrite; 3: failed otherwise; "
                                "4: not let go; 5: not saved once read again";
        EXPECT_EQ(leer(), "[A]\nk=1\notra=1\nesta=1\n");

        escribir(inicial);
        HijoRetenido sola([&](const std::function<bool()>& enPunto) {
            ComoUsuarioComun comun;
            if (!CerrojosNegados(true, n.error)) return SIN_FILTRO;
            AvisarEnLaPrimeraPausa(enPunto);
            IniFile ini(ruta());
            if (!ini.load(IniFile::Lectura::ParaGuardar)) return 1;
            ini.setValue(u"A", u"sola", QStringLiteral("1"));
            return ini.save() ? 0 : 2;
        });
        EXPECT_FALSE(sola.EnPunto()) << "alone, the save waited";
        EXPECT_EQ(sola.Soltar(), 0) << "alone, 1: not read; 2: not saved at the first try";
        EXPECT_EQ(leer(), "[A]\nk=1\nsola=1\n");
    }
}

// On a share (NFS, SMB/CIFS) another copy's flock is a lock on all the file's bytes, shared for a
// read and exclusive for a rewrite, and this copy's flock meeting it may be answered EACCES. Only
// a lock this one's would meet is waited for: a read waits for a rewrite, never for another read
// (which would make start-up read nothing while another copy reads); a rewrite waits for a read.
// The other copy's lock stands for its flock here; this copy's flock is answered EACCES.
TEST_F(CerrojoNegado, EnUnaCarpetaCompartidaSoloSeEsperaElCerrojoQueSeEncuentra) {
    const QByteArray inicial = "[A]\nk=1\n", deLaOtra = "[A]\nk=2\n", deEsta = "[A]\nk=3\n";
    struct Caso {
        const char* nombre;
        short otro;          // the other copy's lock on all the bytes
        bool reescritura;    // this copy rewrites in place (else it reads)
        bool espera;
    };
    const Caso casos[] = {
        {"a read while another copy reads", F_RDLCK, false, false},
        {"a read while another copy rewrites", F_WRLCK, false, true},
        {"a rewrite while another copy reads", F_RDLCK, true, true},
    };
    CarpetaSoloLectura soloLectura(dir_.path());
    ASSERT_TRUE(soloLectura.Activo());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        escribir(inicial);
        // The other copy: its lock, and for a rewrite its new text before it lets go.
        HijoRetenido otra([&](const std::function<bool()>& enPunto) {
            const int fd = ::open(QFile::encodeName(ruta()).constData(), O_RDWR | O_CLOEXEC);
            struct flock todo {};
            todo.l_type = c.otro;
            todo.l_whence = SEEK_SET;
            if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &todo) != 0) return 1;
            if (!enPunto()) return 2;
            if (c.otro == F_WRLCK &&
                (::pwrite(fd, deLaOtra.constData(), static_cast<size_t>(deLaOtra.size()), 0) != deLaOtra.size() ||
                 ::ftruncate(fd, deLaOtra.size()) != 0))
                return 3;
            return 0;
        });
        const bool conCerrojo = otra.EnPunto() && CerrojoQueEncuentraOtro(ruta()) == c.otro;
        // Started once the other copy holds its lock; held at its first pause, if it makes one.
        HijoRetenido esta([&](const std::function<bool()>& enPunto) {
            ComoUsuarioComun comun;
            EstablecerCerrojo([](int, int) { return EACCES; });
            AvisarEnLaPrimeraPausa(enPunto);
            if (c.reescritura)
                return ReemplazarArchivo(ruta(), {deEsta}, ModoReemplazo::DelUsuario) == ReemplazoArchivo::Hecho ? 0 : 1;
            IniFile ini(ruta());
            if (!ini.load()) return 1;
            return ini.bytes() == (c.otro == F_WRLCK ? deLaOtra : inicial) ? 0 : 2;
        });
        const bool espero = esta.EnPunto();
        EXPECT_EQ(otra.Soltar(), 0) << "the other copy failed";
        const int codigo = esta.Soltar();
        ASSERT_TRUE(conCerrojo) << "the other copy never held its lock";
        EXPECT_EQ(espero, c.espera);
        EXPECT_EQ(codigo, 0) << "1: not read or not written; 2: read a file another copy was writing";
        EXPECT_EQ(leer(), c.reescritura ? deEsta : c.otro == F_WRLCK ? deLaOtra : inicial);
    }
}

// A save rewritten in place whose file another program (an editor, a sync client) changed after
// the save's first look, while the rewrite's flock is answered EACCES and the save's own lock on
// its byte is really held (through the open file it read, the rewrite writing through another once
// the file is no longer as read): that lock is its own, never waited for; the rewrite finds the file
// changed at once (Cambiado: it is read again), not as held by another program (Ocupado). The
// change comes while the save looks through the folder for a killed save's leftover.
TEST_F(CerrojoNegado, UnaReescrituraNoEsperaElCerrojoDeSuPropioGuardado) {
    const pid_t terminado = apoyo_proceso_hijo::Bifurcar([] { return 0; });
    apoyo_proceso_hijo::Esperar(terminado);
    char host[256] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    const QString temporal = dir_.filePath(QStringLiteral("ajustes.ini.tmp-%1-%2-x1")
                                               .arg(terminado)
                                               .arg(QString::fromLatin1(NombreHostTemporal(host))));
    {
        QFile t(temporal);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("left");
    }
    escribir("[A]\nk=1\n");
    CarpetaSoloLectura soloLectura(dir_.path());
    ASSERT_TRUE(soloLectura.Activo());
    const int codigo = apoyo_proceso_hijo::EnHijo([&] {
        ComoUsuarioComun comun;
        struct stat st {};
        if (::stat(QFile::encodeName(temporal).constData(), &st) != 0) return 6;
        bool editado = false;
        EstablecerCerrojo([&](int fd, int) {
            struct stat abierto {};
            if (!editado && ::fstat(fd, &abierto) == 0 && abierto.st_ino == st.st_ino) {
                QFile editor(ruta());
                editado = editor.open(QIODevice::Append) && editor.write("; editado\n") > 0;
            }
            return EACCES;
        });
        IniFile ini(ruta());
        if (!ini.load(IniFile::Lectura::ParaGuardar)) return 1;
        ini.setValue(u"A", u"k", QStringLiteral("2"));
        if (ini.save()) return 2;
        if (!editado) return 3;
        return ini.fallo() == IniFile::Fallo::Cambiado ? 0 : ini.fallo() == IniFile::Fallo::Ocupado ? 4 : 5;
    });
    EXPECT_EQ(codigo, 0) << "1: not read; 2: written over the change; 3: the file was not changed; 4: waited for "
                            "its own lock; 5: failed otherwise; 6: no leftover";
    EXPECT_EQ(leer(), "[A]\nk=1\n; editado\n");
}

// A save's new temporary takes its own lock by the same rule: a refusal other than EAGAIN with no
// other's lock reported (EBADF, EIO, EOPNOTSUPP as well as EACCES, ENOLCK) means no locks here,
// and the temporary, unnamed or named from the start (a file system without unnamed files), is
// written and renamed without it.
TEST_F(CerrojoNegado, UnTemporalNuevoSeEscribeSinCerrojoDondeNoLoHay) {
    for (const bool sinNombre : {false, true}) {
        for (const int error : {EACCES, ENOLCK, EBADF, EIO, EOPNOTSUPP}) {
            SCOPED_TRACE(testing::Message() << (sinNombre ? "named temporaries" : "unnamed temporaries")
                                            << ", lock error " << error);
            escribir("antes");
            const int codigo = apoyo_proceso_hijo::EnHijo([&] {
                if (sinNombre && !apoyo_proceso_hijo::SinArchivosSinNombre()) return SIN_FILTRO;
                EstablecerCerrojo([error](int, int) { return error; });
                return ReemplazarArchivo(ruta(), {QByteArrayView("despues")}, ModoReemplazo::DelUsuario) ==
                               ReemplazoArchivo::Hecho
                           ? 0
                           : 1;
            });
            if (codigo == SIN_FILTRO) GTEST_SKIP() << "no system call filter here";
            EXPECT_EQ(codigo, 0);
            EXPECT_EQ(leer(), "despues");
            EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ajustes.ini")});
        }
    }
}

}  // namespace
