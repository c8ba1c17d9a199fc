// Settings record and settings file: the file's bytes, the read rules, the value encodings,
// the path rules and the colour picker.
#include "services/modConfig.h"
#include "services/modI18n.h"
#include "platform/ArchivoRegular.h"
#include "platform/ArchivoSeguro.h"
#include "platform/IniFile.h"
#include "platform/Rutas.h"
#include "tests/support/apoyo_disco.h"
#include "tests/support/apoyo_espera.h"
#include "tests/support/apoyo_guardado_parado.h"
#include "tests/support/apoyo_pausa_cerrojo.h"
#include "tests/support/apoyo_proceso_hijo.h"
#include "tests/support/apoyo_tuberia.h"
#include "tests/support/apoyo_utf16.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace modConfig;

namespace {

class Config : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        EstablecerCarpetaPrograma(dir_.path());
        EstablecerAviso([this](const QString& t) { avisos_ << t; });
        Configuracion = TipoConfiguracion{};
        Rearmar();
    }
    void TearDown() override {
        EstablecerCarpetaPrograma({});
        EstablecerAviso({});
        EstablecerDialogoColor({});
    }

    QString Carpeta() const { return QDir(dir_.path()).absolutePath(); }
    // A save that succeeds: the next failure is reported again. Leaves no file behind.
    void Rearmar() {
        const QString antes = CarpetaPrograma();
        EstablecerCarpetaPrograma(Carpeta());
        ASSERT_TRUE(GuardarConfig());
        QFile::remove(RutaINI());
        EstablecerCarpetaPrograma(antes);
    }
    void EscribirArchivo(const QByteArray& bytes) {
        QFile f(RutaINI());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray LeerArchivo() {
        QFile f(RutaINI());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Start-up with the file as it is now: the defaults, the file read, the language chosen, and
    // the user told of a file that could not be read.
    void Arrancar(const char* idioma) {
        ConfigPorDefecto();
        CargarConfig();
        EstablecerCarpetaPrograma(VELMORA_SOURCE_DIR);
        modI18n::CargarIdioma(idioma);
        EstablecerCarpetaPrograma(Carpeta());
        AvisarSiNoSeLeyo();
    }
    // Defaults, then the file holding these bytes.
    void Cargar(const QByteArray& bytes) {
        EscribirArchivo(bytes);
        ConfigPorDefecto();
        CargarConfig();
    }

    QTemporaryDir dir_;
    QStringList avisos_;
};

const QByteArray ArchivoPorDefecto =
    "[Colores]\nCurvaSol=FFC800\nCurvaLuna=EBEBDC\n"
    "[Observador]\nTiene=1\nLat=40.4168\nLon=-3.7038\n"
    "[Objetivo]\nTiene=0\n"
    "[Mapa]\nTransicion=1\n"
    "[Interfaz]\nInfoConsejos=1\nIdioma=es\n";

// ---- the settings file ----------------------------------------------------------------

TEST_F(Config, FileIsBesideTheProgram) {
    EXPECT_EQ(RutaINI(), Carpeta() + "/VelmoraFotoQuintel.ini");
}

TEST_F(Config, WithoutFileTheDefaultsStayAndNothingIsCreated) {
    Configuracion.Idioma = "fr";
    ConfigPorDefecto();
    CargarConfig();
    const TipoConfiguracion c = Configuracion;
    EXPECT_EQ(c.ColorCurvaSol, 51455);
    EXPECT_EQ(c.ColorCurvaLuna, 14478315);
    EXPECT_DOUBLE_EQ(c.ObservadorLat, 40.4168);
    EXPECT_DOUBLE_EQ(c.ObservadorLon, -3.7038);
    EXPECT_TRUE(c.TieneObservador);
    EXPECT_FALSE(c.TieneObjetivo);
    EXPECT_EQ(c.Transicion, 1);
    EXPECT_TRUE(c.InfoConsejos);
    EXPECT_EQ(c.Idioma, "es");
    EXPECT_TRUE(c.TexturaGlobo.isEmpty());
    EXPECT_FALSE(QFile::exists(RutaINI()));
}

TEST_F(Config, DefaultsKeepTheCustomColoursOfTheRun) {
    Configuracion.ColoresPersonalizados[5] = 1234;
    Configuracion.Transicion = 2;
    ConfigPorDefecto();
    EXPECT_EQ(Configuracion.ColoresPersonalizados[5], 1234);
    EXPECT_EQ(Configuracion.Transicion, 1);
}

TEST_F(Config, FreshFileHasTheKeysInWriteOrder) {
    ConfigPorDefecto();
    ASSERT_TRUE(GuardarConfig());
    EXPECT_EQ(LeerArchivo(), ArchivoPorDefecto);
    EXPECT_TRUE(avisos_.isEmpty());
}

TEST_F(Config, FreshFileWithTextureAndTargetPutsGloboSecondAndWritesThePosition) {
    ConfigPorDefecto();
    Configuracion.TexturaGlobo = Carpeta() + "/recursos/mundo_texturas/mundo.jpg";
    Configuracion.TieneObjetivo = true;
    Configuracion.ObjetivoLat = 0.5;
    Configuracion.ObjetivoLon = -0.25;
    ASSERT_TRUE(GuardarConfig());
    EXPECT_EQ(LeerArchivo(),
              "[Colores]\nCurvaSol=FFC800\nCurvaLuna=EBEBDC\n"
              "[Globo]\nTextura=recursos/mundo_texturas/mundo.jpg\n"
              "[Observador]\nTiene=1\nLat=40.4168\nLon=-3.7038\n"
              "[Objetivo]\nTiene=1\nLat=.5\nLon=-.25\n"
              "[Mapa]\nTransicion=1\n"
              "[Interfaz]\nInfoConsejos=1\nIdioma=es\n");
}

TEST_F(Config, SaveThenLoadGivesTheSameRecord) {
    ConfigPorDefecto();
    TipoConfiguracion& c = Configuracion;
    c.ColorCurvaSol = ColorRGB(1, 2, 3);
    c.ColorCurvaLuna = ColorRGB(250, 128, 7);
    c.ObservadorLat = -33.856784;
    c.ObservadorLon = 151.215297;
    c.TieneObservador = false;
    c.TexturaGlobo = Carpeta() + "/recursos/mundo_texturas/otra.png";
    c.TieneObjetivo = true;
    c.ObjetivoLat = 1.0 / 3.0;
    c.ObjetivoLon = -179.999999999;
    c.Transicion = 2;
    c.InfoConsejos = false;
    c.Idioma = "fr";
    const TipoConfiguracion guardada = c;
    ASSERT_TRUE(GuardarConfig());
    ConfigPorDefecto();
    CargarConfig();
    EXPECT_EQ(c.ColorCurvaSol, guardada.ColorCurvaSol);
    EXPECT_EQ(c.ColorCurvaLuna, guardada.ColorCurvaLuna);
    EXPECT_NEAR(c.ObservadorLat, guardada.ObservadorLat, 1e-13);
    EXPECT_NEAR(c.ObservadorLon, guardada.ObservadorLon, 1e-13);
    EXPECT_NEAR(c.ObjetivoLat, guardada.ObjetivoLat, 1e-14);
    EXPECT_NEAR(c.ObjetivoLon, guardada.ObjetivoLon, 1e-12);
    EXPECT_EQ(c.TieneObservador, false);
    EXPECT_EQ(c.TieneObjetivo, true);
    EXPECT_EQ(c.TexturaGlobo, guardada.TexturaGlobo);
    EXPECT_EQ(c.Transicion, 2);
    EXPECT_EQ(c.InfoConsejos, false);
    EXPECT_EQ(c.Idioma, "fr");
}

TEST_F(Config, SaveReplacesValuesInPlaceAndKeepsEveryOtherLine) {
    // A file edited by hand on Windows: comments, the tile servers, upper-case names, blanks,
    // a texture while none is chosen and a target position while no target is saved.
    const QByteArray antes =
        "; ajustes\r\n"
        "[Servidores]\r\n"
        "osm=http://127.0.0.1:8080\r\n"
        "\r\n"
        "[COLORES]\r\n"
        "curvasol = 00FF00\r\n"
        "Extra=keep me\r\n"
        "[Objetivo]\r\n"
        "Tiene=0\r\n"
        "Lat=1.5\r\n"
        "Lon=2.5\r\n"
        "[Globo]\r\n"
        "Textura=recursos\\mundo_texturas\\vieja.jpg\r\n"
        "# fin\r\n";
    Cargar(antes);
    EXPECT_EQ(Configuracion.ColorCurvaSol, ColorRGB(0, 255, 0));
    EXPECT_FALSE(Configuracion.TieneObjetivo);
    EXPECT_DOUBLE_EQ(Configuracion.ObjetivoLat, 0);
    Configuracion.TexturaGlobo.clear();
    Configuracion.ColorCurvaSol = ColorRGB(255, 200, 0);
    ASSERT_TRUE(GuardarConfig());
    EXPECT_EQ(LeerArchivo(),
              "; ajustes\r\n"
              "[Servidores]\r\n"
              "osm=http://127.0.0.1:8080\r\n"
              "\r\n"
              "[COLORES]\r\n"
              "curvasol = FFC800\r\n"
              "Extra=keep me\r\n"
              "CurvaLuna=EBEBDC\r\n"
              "[Objetivo]\r\n"
              "Tiene=0\r\n"
              "Lat=1.5\r\n"
              "Lon=2.5\r\n"
              "[Globo]\r\n"
              "Textura=recursos\\mundo_texturas\\vieja.jpg\r\n"
              "# fin\r\n"
              "[Observador]\r\n"
              "Tiene=1\r\n"
              "Lat=40.4168\r\n"
              "Lon=-3.7038\r\n"
              "[Mapa]\r\n"
              "Transicion=1\r\n"
              "[Interfaz]\r\n"
              "InfoConsejos=1\r\n"
              "Idioma=es\r\n");
}

TEST_F(Config, InactiveTargetPositionSurvivesLaterSaves) {
    Cargar("[Objetivo]\nTiene=0\nLat=1.5\nLon=2.5\n");
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(GuardarConfig());
        ConfigPorDefecto();
        CargarConfig();
    }
    EXPECT_FALSE(Configuracion.TieneObjetivo);
    EXPECT_TRUE(LeerArchivo().contains("[Objetivo]\nTiene=0\nLat=1.5\nLon=2.5\n"));
}

TEST_F(Config, DuplicateSectionsAndKeysTakeTheFirst) {
    Cargar("[Mapa]\nTransicion=2\nTransicion=0\n[mapa]\nTransicion=0\n");
    EXPECT_EQ(Configuracion.Transicion, 2);
}

TEST_F(Config, LongValuesAreNotCut) {
    const QString larga = "recursos/" + QString(2000, u'x') + ".jpg";
    Cargar("[Globo]\nTextura=" + larga.toUtf8() + "\n");
    EXPECT_EQ(Configuracion.TexturaGlobo, Carpeta() + "/" + larga);
    EXPECT_EQ(LeerINI(RutaINI(), "Globo", "Textura", {}), larga);
    ASSERT_TRUE(EscribirINI(RutaINI(), "Globo", "Otra", QString(2000, u'y')));
    EXPECT_EQ(LeerINI(RutaINI(), "globo", "OTRA", {}).size(), 2000);
}

TEST_F(Config, LeerINIGivesTheDefaultForMissingFileOrKey) {
    EXPECT_EQ(LeerINI(RutaINI(), "Mapa", "Transicion", "d"), "d");
    EscribirArchivo("[Mapa]\nTransicion=2\n");
    EXPECT_EQ(LeerINI(RutaINI(), "Mapa", "Nada", "d"), "d");
    EXPECT_EQ(LeerINI(RutaINI(), "Mapa", "Transicion", "d"), "2");
}

TEST_F(Config, FailedSaveTellsTheUserOnceWithTheFileName) {
    for (bool conIdioma : {false, true}) {
        modI18n::DescargarIdiomas();
        if (conIdioma) {
            EstablecerCarpetaPrograma(VELMORA_SOURCE_DIR);
            modI18n::CargarIdioma("es");
        }
        Rearmar();
        avisos_.clear();
        EstablecerCarpetaPrograma(Carpeta() + "/no/existe");
        ConfigPorDefecto();
        EXPECT_FALSE(GuardarConfig());
        ASSERT_EQ(avisos_.size(), 1);
        EXPECT_TRUE(avisos_[0].contains(QDir::toNativeSeparators(RutaINI()))) << avisos_[0].toStdString();
        if (conIdioma) {
            EXPECT_FALSE(avisos_[0].startsWith(u'[')) << avisos_[0].toStdString();
            // Why, from the language file too: none of the system's English text.
            EXPECT_TRUE(avisos_[0].contains(QStringLiteral("la carpeta del archivo no existe"))) << avisos_[0].toStdString();
            EXPECT_TRUE(avisos_[0].contains(QStringLiteral("se mantienen mientras el programa siga abierto")))
                << avisos_[0].toStdString();
            EXPECT_FALSE(avisos_[0].contains(QStringLiteral("writ"), Qt::CaseInsensitive))
                << avisos_[0].toStdString();
        }
        EXPECT_EQ(Configuracion.Idioma, "es");  // the record keeps its values
    }
    modI18n::DescargarIdiomas();
}

TEST_F(Config, RepeatedFailuresAreToldOnceUntilASaveSucceeds) {
    EstablecerCarpetaPrograma(Carpeta() + "/no/existe");
    EXPECT_FALSE(GuardarConfig());
    EXPECT_FALSE(GuardarConfig());  // at the next language change, at exit...
    EXPECT_EQ(avisos_.size(), 1);
    Rearmar();
    EXPECT_FALSE(GuardarConfig());
    EXPECT_EQ(avisos_.size(), 2);
}

TEST_F(Config, UnreadableFileIsNotOverwritten) {
    // A folder where the file should be: it cannot be read, and nothing replaces it.
    ASSERT_TRUE(QDir().mkpath(RutaINI()));
    ConfigPorDefecto();
    CargarConfig();
    EXPECT_EQ(Configuracion, TipoConfiguracion{});
    AvisarSiNoSeLeyo();
    EXPECT_FALSE(GuardarConfig());
    EXPECT_EQ(avisos_.size(), 1);
    EXPECT_TRUE(QFileInfo(RutaINI()).isDir());
}

// The disk fills up before the settings are saved: the user's file keeps every line it had,
// and the user is told, as for a folder that cannot be written.
TEST_F(Config, FullDiskKeepsTheFileAndTellsTheUser) {
    const QByteArray suyo = "; my notes\n[Observador]\nTiene=1\nLat=43.25\nLon=-2.5\n[Servidores]\nosm=https://a.example\n";
    EstablecerCarpetaPrograma(VELMORA_SOURCE_DIR);
    modI18n::CargarIdioma("es");
    EstablecerCarpetaPrograma(Carpeta());
    Cargar(suyo);
    EXPECT_DOUBLE_EQ(Configuracion.ObservadorLat, 43.25);
    Configuracion.ObservadorLat = 10;
    const bool guardado = apoyo_disco::ConDiscoLleno(0, [] { return GuardarConfig(); });
    EXPECT_FALSE(guardado);
    EXPECT_EQ(LeerArchivo(), suyo);
    EXPECT_EQ(QDir(Carpeta()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("VelmoraFotoQuintel.ini")});
    ASSERT_EQ(avisos_.size(), 1);
    EXPECT_TRUE(avisos_[0].startsWith(QStringLiteral("No se pudo guardar la configuración"))) << avisos_[0].toStdString();
    EXPECT_TRUE(avisos_[0].contains(QDir::toNativeSeparators(RutaINI()))) << avisos_[0].toStdString();
    // What the size limit standing for the full disk makes the system say.
    EXPECT_TRUE(avisos_[0].contains(QStringLiteral("el archivo superaría el tamaño máximo permitido")))
        << avisos_[0].toStdString();
    EXPECT_TRUE(GuardarConfig());  // room again
    EXPECT_EQ(LeerINI(RutaINI(), "Observador", "Lat", {}), "10");
    EXPECT_EQ(LeerINI(RutaINI(), "Servidores", "osm", {}), "https://a.example");
    modI18n::DescargarIdiomas();
}

// Saving the settings waits until the file and its folder's new entry are on the disk.
TEST_F(Config, TheSaveWaitsForTheDisk) {
    const std::int64_t antes = SincronizacionesHechas();
    ASSERT_TRUE(GuardarConfig());
    EXPECT_EQ(SincronizacionesHechas() - antes, 2);
}

// Why a save failed is what the system said, in the program's language: the common errors from
// the language files, any other as a system error with its number.
TEST_F(Config, TheReasonIsWhatTheSystemSaidInTheProgramsLanguage) {
    struct Caso {
        int error;
        const char* clave;
        const char* ingles;
    };
    const Caso casos[] = {
        {ENOSPC, "msg.config.motivo.sin_espacio", "no space left on the device"},
        {EACCES, "msg.config.motivo.permiso", "permission denied"},
        {EPERM, "msg.config.motivo.permiso", "permission denied"},
        {EROFS, "msg.config.motivo.solo_lectura", "the file system is read-only"},
        {EDQUOT, "msg.config.motivo.cuota", "the disk quota is exceeded"},
        {EFBIG, "msg.config.motivo.limite_tamano", "the file would exceed the largest size allowed"},
        {EIO, "msg.config.motivo.entrada_salida", "input/output error of the disk"},
        {ENOENT, "msg.config.motivo.carpeta_ausente", "the file's folder does not exist"},
        {ELOOP, "msg.config.motivo.enlaces", "the symbolic links form a loop"},
        {EWOULDBLOCK, "msg.config.motivo.ocupado", "another program is saving this file"},
        {0, "msg.config.motivo.no_escribible", "the file cannot be created or written in its folder"},
    };
    EstablecerCarpetaPrograma(VELMORA_SOURCE_DIR);
    for (const char* idioma : {"es", "en", "fr"}) {
        modI18n::CargarIdioma(idioma);
        for (const Caso& c : casos) {
            SCOPED_TRACE(testing::Message() << idioma << " " << c.clave);
            const QString motivo = MotivoErrorSistema(c.error);
            EXPECT_EQ(motivo, modI18n::T(QString::fromLatin1(c.clave)));
            EXPECT_FALSE(motivo.startsWith(u'[') || motivo.isEmpty()) << motivo.toStdString();
            if (idioma == std::string_view("en")) {
                EXPECT_EQ(motivo, QString::fromLatin1(c.ingles));
            }
        }
    }
    modI18n::DescargarIdiomas();
}

// An error without a text of its own (a name longer than the system allows, a link across
// devices...) is a system error with its number in the user's language: no English in a Spanish
// or French message, neither from MotivoErrorSistema nor in a failed save's message.
TEST_F(Config, AnErrorWithoutATextOfItsOwnIsASystemErrorWithItsNumber) {
    struct Caso {
        const char* idioma;
        const char* general;  // for error number 36
    };
    const Caso casos[] = {
        {"es", "un error del sistema (número 36)"},
        {"en", "a system error (number 36)"},
        {"fr", "une erreur du système (numéro 36)"},
    };
    ASSERT_EQ(ENAMETOOLONG, 36);
    // A program folder whose name passes the system's limit for one name.
    const QString demasiadoLargo = Carpeta() + "/" + QString(300, u'x');
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.idioma);
        EstablecerCarpetaPrograma(VELMORA_SOURCE_DIR);
        modI18n::CargarIdioma(c.idioma);
        const QString general = QString::fromUtf8(c.general);
        EXPECT_EQ(MotivoErrorSistema(ENAMETOOLONG), general);
        for (const int error : {EXDEV, EMLINK, ETXTBSY, EOVERFLOW}) {
            const QString motivo = MotivoErrorSistema(error);
            EXPECT_EQ(motivo, QString(general).replace(QStringLiteral("36"), QString::number(error)));
            EXPECT_FALSE(motivo.contains(qt_error_string(error))) << motivo.toStdString();
        }

        Rearmar();
        avisos_.clear();
        EstablecerCarpetaPrograma(demasiadoLargo);
        for (const MomentoGuardado momento : {MomentoGuardado::DuranteLaSesion, MomentoGuardado::AlSalir})
            EXPECT_FALSE(GuardarConfig(momento));
        ASSERT_EQ(avisos_.size(), 2);
        for (const QString& aviso : avisos_) {
            EXPECT_TRUE(aviso.contains(general)) << aviso.toStdString();
            EXPECT_FALSE(aviso.contains(QStringLiteral("too long"), Qt::CaseInsensitive)) << aviso.toStdString();
        }
    }
    modI18n::DescargarIdiomas();
}

// At exit the user hears that this session's changes are lost, in the program's language, with
// the reason; also after a save of the run has said that they are kept while the program is open.
TEST_F(Config, AtExitTheUserHearsThatTheSessionsChangesAreLost) {
    struct Caso {
        const char* idioma;
        const char* perdidos;
        const char* conservados;
        const char* motivo;
    };
    const Caso casos[] = {
        {"es", "Los cambios de esta sesión se pierden al cerrar el programa",
         "Los cambios se mantienen mientras el programa siga abierto", "la carpeta del archivo no existe"},
        {"en", "The changes of this session are lost as the program closes",
         "The changes are kept while the program stays open", "the file's folder does not exist"},
        {"fr", "Les modifications de cette session sont perdues à la fermeture du programme",
         "Les modifications sont conservées tant que le programme reste ouvert", "le dossier du fichier n'existe pas"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.idioma);
        EstablecerCarpetaPrograma(VELMORA_SOURCE_DIR);
        modI18n::CargarIdioma(c.idioma);
        EstablecerCarpetaPrograma(Carpeta() + "/no/existe");
        for (const bool antesEnLaSesion : {false, true}) {
            Rearmar();
            avisos_.clear();
            if (antesEnLaSesion) {
                EXPECT_FALSE(GuardarConfig());
                ASSERT_EQ(avisos_.size(), 1);
                EXPECT_TRUE(avisos_[0].contains(QString::fromUtf8(c.conservados))) << avisos_[0].toStdString();
            }
            EXPECT_FALSE(GuardarConfig(MomentoGuardado::AlSalir));
            ASSERT_EQ(avisos_.size(), antesEnLaSesion ? 2 : 1);
            const QString& salida = avisos_.back();
            EXPECT_TRUE(salida.contains(QString::fromUtf8(c.perdidos))) << salida.toStdString();
            EXPECT_FALSE(salida.contains(QString::fromUtf8(c.conservados))) << salida.toStdString();
            EXPECT_TRUE(salida.contains(QString::fromUtf8(c.motivo))) << salida.toStdString();
            EXPECT_TRUE(salida.contains(QDir::toNativeSeparators(RutaINI()))) << salida.toStdString();
        }
    }
    modI18n::DescargarIdiomas();
}

// A really full disk (a file system of its own holding the program, filled up): the user reads
// that no space is left, during the run and at exit, and the file keeps every line.
TEST_F(Config, ARealFullDiskIsSaidAsNoSpaceLeft) {
    apoyo_disco::DiscoPequeno disco(256 * 1024);
    if (!disco.Disponible()) GTEST_SKIP() << "mounting a file system of its own needs root";
    const QByteArray suyo = "; my notes\n[Observador]\nTiene=1\nLat=43.25\nLon=-2.5\n[Servidores]\nosm=https://a.example\n";
    EstablecerCarpetaPrograma(VELMORA_SOURCE_DIR);
    modI18n::CargarIdioma("fr");
    EstablecerCarpetaPrograma(disco.Ruta());
    Cargar(suyo);
    ASSERT_TRUE(disco.Llenar());
    Configuracion.TexturaGlobo = Carpeta() + "/" + QString(6000, u'x') + ".jpg";  // a longer file
    EXPECT_FALSE(GuardarConfig());
    EXPECT_FALSE(GuardarConfig(MomentoGuardado::AlSalir));
    ASSERT_EQ(avisos_.size(), 2);
    for (const QString& aviso : avisos_)
        EXPECT_TRUE(aviso.contains(QStringLiteral("il ne reste plus d'espace sur le périphérique"))) << aviso.toStdString();
    EXPECT_TRUE(avisos_[1].contains(QStringLiteral("perdues à la fermeture"))) << avisos_[1].toStdString();
    EXPECT_EQ(LeerArchivo(), suyo);
    EXPECT_EQ(QDir(disco.Ruta()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"VelmoraFotoQuintel.ini", "relleno"}));
    modI18n::DescargarIdiomas();
}

// The settings file kept elsewhere through a link (a synced folder): after a run the link is
// still the user's link, its target holds the saved settings with every line of other sections,
// and its permissions.
TEST_F(Config, ASettingsFileThatIsALinkStaysALink) {
    QTemporaryDir sincronizada;
    ASSERT_TRUE(sincronizada.isValid());
    const QString destino = sincronizada.filePath("ajustes_velmora.ini");
    const QByteArray suyo = "; synced\n[Observador]\nTiene=1\nLat=43.25\nLon=-2.5\n[Servidores]\nosm=https://a.example\n";
    {
        QFile f(destino);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(suyo), suyo.size());
    }
    ASSERT_EQ(::chmod(QFile::encodeName(destino).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(destino, RutaINI()));
    ConfigPorDefecto();
    CargarConfig();
    EXPECT_DOUBLE_EQ(Configuracion.ObservadorLat, 43.25);
    Configuracion.ObservadorLat = 10;
    Configuracion.Idioma = "fr";
    ASSERT_TRUE(GuardarConfig(MomentoGuardado::AlSalir));
    EXPECT_TRUE(avisos_.isEmpty());
    EXPECT_EQ(QFileInfo(RutaINI()).symLinkTarget(), destino);
    EXPECT_EQ(LeerINI(destino, "Observador", "Lat", {}), "10");
    EXPECT_EQ(LeerINI(destino, "Interfaz", "Idioma", {}), "fr");
    QFile f(destino);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith(
        "; synced\n[Observador]\nTiene=1\nLat=10\nLon=-2.5\n[Servidores]\nosm=https://a.example\n"));
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions{});
    EXPECT_EQ(QDir(sincronizada.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ajustes_velmora.ini"});
    EXPECT_EQ(QDir(Carpeta()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"VelmoraFotoQuintel.ini"});
}

// At exit, a save that fails although the file already holds exactly what it would write (nothing
// changed in this session, a program started on a full disk) loses nothing: nothing is said. Once
// something changed, the loss is said.
TEST_F(Config, AtExitAFailedSaveOfAnUnchangedFileSaysNothing) {
    EstablecerCarpetaPrograma(VELMORA_SOURCE_DIR);
    modI18n::CargarIdioma("en");
    EstablecerCarpetaPrograma(Carpeta());
    Cargar("; my notes\n[Observador]\nTiene=1\nLat=43.25\nLon=-2.5\n");
    ASSERT_TRUE(GuardarConfig());  // the file as this run writes it
    const QByteArray guardado = LeerArchivo();
    avisos_.clear();
    EXPECT_FALSE(apoyo_disco::ConDiscoLleno(0, [] { return GuardarConfig(MomentoGuardado::AlSalir); }));
    EXPECT_TRUE(avisos_.isEmpty()) << avisos_.join(u'\n').toStdString();
    Configuracion.ObservadorLat = 10;
    EXPECT_FALSE(apoyo_disco::ConDiscoLleno(0, [] { return GuardarConfig(MomentoGuardado::AlSalir); }));
    ASSERT_EQ(avisos_.size(), 1);
    EXPECT_TRUE(avisos_[0].contains(QStringLiteral("are lost as the program closes"))) << avisos_[0].toStdString();
    EXPECT_EQ(LeerArchivo(), guardado);
    modI18n::DescargarIdiomas();
}

// The message names the file that could not be written: for a settings link, the link's target,
// since the reason (a full disk) is about the target's disk; during the run and at exit.
TEST_F(Config, TheMessageNamesTheLinksTarget) {
    QTemporaryDir otroDisco;
    ASSERT_TRUE(otroDisco.isValid());
    const QString destino = QFileInfo(otroDisco.path()).canonicalFilePath() + "/ajustes_velmora.ini";
    {
        QFile f(destino);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write("[Observador]\nLat=43.25\n"), 23);
    }
    ASSERT_TRUE(QFile::link(destino, RutaINI()));
    EstablecerCarpetaPrograma(VELMORA_SOURCE_DIR);
    modI18n::CargarIdioma("en");
    EstablecerCarpetaPrograma(Carpeta());
    ConfigPorDefecto();
    CargarConfig();
    Configuracion.ObservadorLat = 10;
    for (const MomentoGuardado momento : {MomentoGuardado::DuranteLaSesion, MomentoGuardado::AlSalir})
        EXPECT_FALSE(apoyo_disco::ConDiscoLleno(0, [momento] { return GuardarConfig(momento); }));
    ASSERT_EQ(avisos_.size(), 2);
    for (const QString& aviso : avisos_) {
        EXPECT_TRUE(aviso.contains(QDir::toNativeSeparators(destino))) << aviso.toStdString();
        EXPECT_FALSE(aviso.contains(QDir::toNativeSeparators(RutaINI()))) << aviso.toStdString();
    }
    modI18n::DescargarIdiomas();
}

// A file-size limit (ulimit -f) below the settings: the program goes on and says that the file
// would be too large, instead of being ended by the system (SIGXFSZ) without a word. In a child
// process, whose signal has the default action a program starts with.
TEST_F(Config, AFileSizeLimitIsSaidAsFileTooLarge) {
    EstablecerCarpetaPrograma(VELMORA_SOURCE_DIR);
    modI18n::CargarIdioma("en");
    EstablecerCarpetaPrograma(Carpeta());
    const QByteArray suyo = "; my notes\n[Observador]\nTiene=1\nLat=43.25\nLon=-2.5\n";
    Cargar(suyo);
    Configuracion.TexturaGlobo = Carpeta() + "/" + QString(3000, u'x') + ".jpg";  // a longer file
    const int codigo = apoyo_proceso_hijo::EnHijo([this] {
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limite{};
        ::getrlimit(RLIMIT_FSIZE, &limite);
        limite.rlim_cur = 1024;
        if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) return 2;
        const bool guardado = GuardarConfig(MomentoGuardado::AlSalir);
        const bool dicho = avisos_.size() == 1 &&
                           avisos_[0].contains(QStringLiteral("the file would exceed the largest size allowed")) &&
                           avisos_[0].contains(QStringLiteral("are lost as the program closes"));
        return !guardado && dicho ? 0 : 1;
    });
    EXPECT_EQ(codigo, 0) << "-" << SIGXFSZ << ": ended by SIGXFSZ";
    EXPECT_EQ(LeerArchivo(), suyo);
    EXPECT_EQ(QDir(Carpeta()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("VelmoraFotoQuintel.ini")});
    modI18n::DescargarIdiomas();
}

// A program folder the user cannot write into (an administrator's install) with a settings file
// the user may write: the settings are saved; on a full disk the file keeps every line, and the
// user hears why.
TEST_F(Config, AReadOnlyProgramFolderWithAWritableFileIsSaved) {
    const QByteArray suyo = "; my notes\n[Observador]\nTiene=1\nLat=43.25\nLon=-2.5\n[Servidores]\nosm=https://a.example\n";
    EstablecerCarpetaPrograma(VELMORA_SOURCE_DIR);
    modI18n::CargarIdioma("es");
    EstablecerCarpetaPrograma(Carpeta());
    Cargar(suyo);
    apoyo_disco::CarpetaSoloLectura soloLectura(Carpeta());
    ASSERT_TRUE(soloLectura.Activo());
    apoyo_disco::ComoUsuarioComun comun;
    Configuracion.ObservadorLat = 10;
    ASSERT_TRUE(GuardarConfig(MomentoGuardado::AlSalir));
    EXPECT_TRUE(avisos_.isEmpty());
    EXPECT_EQ(LeerINI(RutaINI(), "Observador", "Lat", {}), "10");
    EXPECT_EQ(LeerINI(RutaINI(), "Servidores", "osm", {}), "https://a.example");
    const QByteArray guardado = LeerArchivo();
    EXPECT_TRUE(guardado.startsWith("; my notes\n")) << guardado.toStdString();

    Configuracion.TexturaGlobo = Carpeta() + "/" + QString(300, u'x') + ".jpg";  // a longer file
    const bool lleno = apoyo_disco::ConDiscoLleno(static_cast<rlim_t>(guardado.size()),
                                                  [] { return GuardarConfig(MomentoGuardado::AlSalir); });
    EXPECT_FALSE(lleno);
    EXPECT_EQ(LeerArchivo(), guardado);
    ASSERT_EQ(avisos_.size(), 1);
    EXPECT_TRUE(avisos_[0].contains(QStringLiteral("se pierden al cerrar el programa"))) << avisos_[0].toStdString();
    EXPECT_EQ(QDir(Carpeta()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"VelmoraFotoQuintel.ini"});
    modI18n::DescargarIdiomas();
}

// A settings file far beyond any settings file's size (a hole here, so that it costs no disk)
// is not read: the defaults run, the user is told why, and no save replaces the file.
TEST_F(Config, OversizedFileRunsOnDefaultsAndIsNotReplaced) {
    ASSERT_TRUE(apoyo_disco::CrearArchivoDisperso(RutaINI(), qint64{8} << 30));
    const apoyo_disco::Ocupacion antes = apoyo_disco::OcupacionDe(RutaINI());
    Configuracion.ObservadorLat = 1;
    Arrancar("en");
    EXPECT_EQ(Configuracion, TipoConfiguracion{});
    ASSERT_EQ(avisos_.size(), 1);
    EXPECT_TRUE(avisos_[0].contains(QDir::toNativeSeparators(RutaINI()))) << avisos_[0].toStdString();
    EXPECT_TRUE(avisos_[0].contains(QStringLiteral("far larger than any settings file"))) << avisos_[0].toStdString();
    Configuracion.ObservadorLat = 10;
    EXPECT_FALSE(GuardarConfig());  // the language switch, the settings dialog
    EXPECT_FALSE(GuardarConfig(MomentoGuardado::AlSalir));  // nothing more to say at exit
    ASSERT_EQ(avisos_.size(), 2);
    EXPECT_TRUE(avisos_[1].contains(QStringLiteral("The changes of this session are not saved")))
        << avisos_[1].toStdString();
    EXPECT_EQ(apoyo_disco::OcupacionDe(RutaINI()), antes);
    modI18n::DescargarIdiomas();
}

// A named pipe as the settings file: start-up does not wait on it; the defaults run, the user
// is told once in the chosen language, and the pipe is never replaced.
TEST_F(Config, NamedPipeRunsOnDefaultsAndIsNotReplaced) {
    ASSERT_EQ(mkfifo(QFile::encodeName(RutaINI()).constData(), 0600), 0);
    Configuracion.Idioma = QStringLiteral("fr");
    ConfigPorDefecto();
    ASSERT_TRUE(apoyo_tuberia::TerminaSinEsperar({RutaINI()}, [] { CargarConfig(); })) << "start-up waited on the pipe";
    EXPECT_EQ(Configuracion, TipoConfiguracion{});
    EXPECT_TRUE(avisos_.isEmpty()) << "told once the language is known";

    EstablecerCarpetaPrograma(VELMORA_SOURCE_DIR);
    modI18n::CargarIdioma("fr");
    EstablecerCarpetaPrograma(Carpeta());
    AvisarSiNoSeLeyo();
    AvisarSiNoSeLeyo();
    ASSERT_EQ(avisos_.size(), 1);
    EXPECT_TRUE(avisos_[0].contains(QDir::toNativeSeparators(RutaINI()))) << avisos_[0].toStdString();
    EXPECT_TRUE(avisos_[0].contains(QStringLiteral("ce n'est pas un fichier ordinaire"))) << avisos_[0].toStdString();
    EXPECT_FALSE(avisos_[0].contains("regular")) << "the system's English stays out";

    EXPECT_FALSE(GuardarConfig());  // nothing changed in the session: nothing to say
    EXPECT_EQ(avisos_.size(), 1);
    Configuracion.ObservadorLat = 10;
    EXPECT_FALSE(GuardarConfig());
    EXPECT_FALSE(GuardarConfig());
    ASSERT_EQ(avisos_.size(), 2);
    EXPECT_TRUE(avisos_[1].contains(QStringLiteral("Les modifications de cette session ne sont pas enregistrées")))
        << avisos_[1].toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(RutaINI()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    modI18n::DescargarIdiomas();
}

// A settings file start-up could not read, for a reason that later clears (another program held
// it longer than the read waits, its read permission was off): the defaults run, and no save of
// that run ever writes over the user's own values, though the file can be read again by then.
// Start-up says why in the program's language; the first save during the run with a change of
// the session says, once, that this session's changes are not kept; the file keeps every byte.
TEST_F(Config, AFileStartUpCouldNotReadIsNeverWrittenThatRun) {
    const QByteArray suyo = "; my notes\n[Colores]\nCurvaSol=112233\n[Observador]\nTiene=1\nLat=43.25\nLon=-2.5\n"
                            "[Mapa]\nTransicion=2\n[Interfaz]\nInfoConsejos=0\nIdioma=fr\n";
    struct Caso {
        const char* nombre;
        const char* motivo;  // in English
        // Makes the file unreadable until the returned function is called.
        std::function<std::function<void()>(const QByteArray& ruta)> impedir;
    };
    const Caso casos[] = {
        {"another program holds it past the wait", "another program is saving this file",
         [](const QByteArray& ruta) -> std::function<void()> {
             const int fd = ::open(ruta.constData(), O_RDONLY | O_CLOEXEC);  // as a rewrite in place holds it
             EXPECT_EQ(::flock(fd, LOCK_EX), 0);
             return [fd] { ::close(fd); };
         }},
        {"its read permission is off", "the file cannot be opened for reading",
         [](const QByteArray& ruta) -> std::function<void()> {
             EXPECT_EQ(::chmod(ruta.constData(), 0200), 0);
             auto comun = std::make_shared<apoyo_disco::ComoUsuarioComun>();  // root reads it all the same
             return [ruta, comun]() mutable {
                 comun.reset();
                 ::chmod(ruta.constData(), 0644);
             };
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EstablecerCarpetaPrograma(Carpeta());
        EscribirArchivo(suyo);
        avisos_.clear();
        std::function<void()> liberar = c.impedir(QFile::encodeName(RutaINI()));
        Arrancar("en");
        liberar();
        EXPECT_EQ(Configuracion, TipoConfiguracion{});
        ASSERT_EQ(avisos_.size(), 1);
        EXPECT_TRUE(avisos_[0].contains(QString::fromLatin1(c.motivo))) << avisos_[0].toStdString();
        EXPECT_TRUE(avisos_[0].contains(QStringLiteral("leaves that file as it is"))) << avisos_[0].toStdString();

        EXPECT_FALSE(GuardarConfig());  // nothing changed yet: nothing to lose, nothing said
        EXPECT_EQ(avisos_.size(), 1);
        Configuracion.Idioma = QStringLiteral("en");
        EXPECT_FALSE(GuardarConfig(MomentoGuardado::AlSalir));  // an exit adds nothing to start-up's word
        EXPECT_EQ(avisos_.size(), 1);
        EXPECT_FALSE(GuardarConfig());  // the language switch
        EXPECT_EQ(LeerArchivo(), suyo);
        ASSERT_EQ(avisos_.size(), 2);
        EXPECT_TRUE(avisos_[1].contains(QStringLiteral("The changes of this session are not saved")))
            << avisos_[1].toStdString();
        EXPECT_TRUE(avisos_[1].contains(QDir::toNativeSeparators(RutaINI()))) << avisos_[1].toStdString();
        Configuracion.ObservadorLat = 10;  // the settings dialog, then the exit
        EXPECT_FALSE(GuardarConfig());
        EXPECT_FALSE(GuardarConfig(MomentoGuardado::AlSalir));
        EXPECT_EQ(avisos_.size(), 2) << "said once";
        EXPECT_EQ(LeerArchivo(), suyo);
        EXPECT_EQ(QDir(Carpeta()).entryList(QDir::Files | QDir::Hidden), QStringList{"VelmoraFotoQuintel.ini"});

        // The next run reads the user's values again, and saves them.
        ConfigPorDefecto();
        CargarConfig();
        EXPECT_EQ(Configuracion.Idioma, "fr");
        EXPECT_EQ(Configuracion.Transicion, 2);
        Configuracion.ObservadorLat = 10;
        EXPECT_TRUE(GuardarConfig(MomentoGuardado::AlSalir));
        EXPECT_EQ(LeerINI(RutaINI(), "Observador", "Lat", {}), "10");
        EXPECT_EQ(LeerINI(RutaINI(), "Colores", "CurvaSol", {}), "112233");
        modI18n::DescargarIdiomas();
        QFile::remove(RutaINI());
        Configuracion = TipoConfiguracion{};
    }
}

// A settings file start-up could not reach: its folder cannot be searched (a share's rights, a
// private folder of another account behind a link), or its links form a loop. Only "no such file"
// means no file: start-up says why in the program's language, the defaults run, and no save of
// the run writes the file, though it can be reached by then; the next run reads the user's values.
TEST_F(Config, AFileStartUpCouldNotReachIsNeverWrittenThatRun) {
    const QByteArray suyo = "; my notes\n[Colores]\nCurvaSol=112233\n[Observador]\nTiene=1\nLat=43.25\nLon=-2.5\n"
                            "[Mapa]\nTransicion=2\n[Interfaz]\nInfoConsejos=0\nIdioma=fr\n";
    QTemporaryDir fuera;
    ASSERT_TRUE(fuera.isValid());
    const QString privada = fuera.filePath("privada");
    const QString enlazado = fuera.filePath("enlazado.ini");
    struct Caso {
        const char* nombre;
        const char* motivo;  // in English
        // Puts the user's file out of reach until the returned function is called.
        std::function<std::function<void()>()> impedir;
    };
    const auto escribir = [](const QString& ruta, const QByteArray& bytes) {
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const Caso casos[] = {
        {"its folder cannot be searched", "permission denied",
         [&]() -> std::function<void()> {
             escribir(RutaINI(), suyo);
             const QByteArray carpeta = QFile::encodeName(Carpeta());
             EXPECT_EQ(::chmod(carpeta.constData(), 0600), 0);
             auto comun = std::make_shared<apoyo_disco::ComoUsuarioComun>();  // root searches it all the same
             return [carpeta, comun]() mutable {
                 comun.reset();
                 ::chmod(carpeta.constData(), 0700);
             };
         }},
        {"the link leads into another account's private folder", "permission denied",
         [&]() -> std::function<void()> {
             EXPECT_TRUE(QDir().mkpath(privada));
             escribir(privada + "/ajustes.ini", suyo);
             const QByteArray carpeta = QFile::encodeName(privada);
             // Another account's (only root can give it away; for anyone else, one closed to all).
             const bool root = ::geteuid() == 0;
             if (root) {
                 EXPECT_EQ(::chown(carpeta.constData(), apoyo_proceso_hijo::NADIE, apoyo_proceso_hijo::GRUPO_NADIE), 0);
             }
             EXPECT_EQ(::chmod(carpeta.constData(), root ? 0700 : 0), 0);
             EXPECT_TRUE(QFile::link(privada + "/ajustes.ini", RutaINI()));
             auto comun = std::make_shared<apoyo_disco::ComoUsuarioComun>();
             return [carpeta, comun, root]() mutable {
                 comun.reset();
                 if (root) {
                     EXPECT_EQ(::chown(carpeta.constData(), ::getuid(), ::getgid()), 0);
                 }
                 ::chmod(carpeta.constData(), 0700);
             };
         }},
        {"its links form a loop", "the symbolic links form a loop",
         [&]() -> std::function<void()> {
             EXPECT_TRUE(QFile::link(RutaINI(), enlazado));
             EXPECT_TRUE(QFile::link(enlazado, RutaINI()));
             return [&] {  // the user mends the link
                 QFile::remove(enlazado);
                 escribir(enlazado, suyo);
             };
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        avisos_.clear();
        std::function<void()> liberar = c.impedir();
        Arrancar("en");
        liberar();
        EXPECT_EQ(Configuracion, TipoConfiguracion{});
        ASSERT_EQ(avisos_.size(), 1);
        EXPECT_TRUE(avisos_[0].contains(QString::fromLatin1(c.motivo))) << avisos_[0].toStdString();
        EXPECT_TRUE(avisos_[0].contains(QStringLiteral("leaves that file as it is"))) << avisos_[0].toStdString();
        EXPECT_TRUE(avisos_[0].contains(QDir::toNativeSeparators(RutaINI()))) << avisos_[0].toStdString();

        Configuracion.Idioma = QStringLiteral("en");  // the language switch
        EXPECT_FALSE(GuardarConfig());
        Configuracion.ObservadorLat = 10;  // the settings dialog, then the exit
        EXPECT_FALSE(GuardarConfig());
        EXPECT_FALSE(GuardarConfig(MomentoGuardado::AlSalir));
        EXPECT_EQ(LeerArchivo(), suyo);
        ASSERT_EQ(avisos_.size(), 2);
        EXPECT_TRUE(avisos_[1].contains(QStringLiteral("The changes of this session are not saved")))
            << avisos_[1].toStdString();

        // The next run reads the user's values.
        ConfigPorDefecto();
        CargarConfig();
        EXPECT_EQ(Configuracion.Idioma, "fr");
        EXPECT_EQ(Configuracion.Transicion, 2);
        EXPECT_DOUBLE_EQ(Configuracion.ObservadorLat, 43.25);
        modI18n::DescargarIdiomas();
        QFile::remove(RutaINI());
        QFile::remove(enlazado);
        Configuracion = TipoConfiguracion{};
    }
}

// No settings file when the program started, one that appears during the run (another copy of the
// program saved first, the user copied one in, the link's synced folder or share came later), or
// the file start-up read, edited by hand or saved by another copy during the run: no save writes
// this run's values over the user's. A save that changed nothing leaves that file as it is, byte
// for byte and without waiting for the disk; the language switch and the settings dialog write
// only what they changed (a place whole), and so does every later save, the exit's too.
TEST_F(Config, AFileThatAppearsOrChangesDuringTheRunKeepsTheUsersValues) {
    const QByteArray suyo = "; my notes\n[Colores]\nCurvaSol=112233\nCurvaLuna=445566\n"
                            "[Observador]\nTiene=1\nLat=43.25\nLon=-2.5\n[Objetivo]\nTiene=1\nLat=10.5\nLon=20.25\n"
                            "[Mapa]\nTransicion=2\n[Interfaz]\nInfoConsejos=0\nIdioma=fr\n[Servidores]\nosm=https://a.example\n";
    const QByteArray windows = QByteArray(suyo).replace("\n", "\r\n");
    QTemporaryDir fuera;
    ASSERT_TRUE(fuera.isValid());
    const QString sincronizada = fuera.filePath("sincronizada");
    const QString montaje = fuera.filePath("recurso/montaje");
    const auto escribir = [](const QString& ruta, const QByteArray& bytes) {
        QFile f(ruta + ".nuevo");  // whole, as another program's save or a copy puts it there
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        EXPECT_EQ(::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(ruta).constData()), 0);
    };
    struct Caso {
        const char* nombre;
        std::function<void()> alArrancar;  // the path as start-up finds it
        std::function<void()> aparecer;    // the user's file appears or changes
        QByteArray archivo;                // what the user's file holds then
    };
    const Caso casos[] = {
        {"another copy of the program saved first", [] {}, [&] { escribir(RutaINI(), suyo); }, suyo},
        {"the user copied a file in", [] {}, [&] { escribir(RutaINI(), windows); }, windows},
        {"a link to the file elsewhere is made", [] {},
         [&] {
             escribir(fuera.filePath("ajustes.ini"), suyo);
             EXPECT_TRUE(QFile::link(fuera.filePath("ajustes.ini"), RutaINI()));
         },
         suyo},
        {"the link's synced folder fills later",
         [&] {
             EXPECT_TRUE(QDir().mkpath(sincronizada));
             EXPECT_TRUE(QFile::link(sincronizada + "/ajustes.ini", RutaINI()));
         },
         [&] { escribir(sincronizada + "/ajustes.ini", suyo); }, suyo},
        {"the link's share is mounted later",
         [&] {
             EXPECT_TRUE(QDir().mkpath(fuera.filePath("recurso")));
             EXPECT_TRUE(QFile::link(montaje + "/ajustes.ini", RutaINI()));
         },
         [&] {
             EXPECT_TRUE(QDir().mkpath(fuera.filePath("servidor")));
             escribir(fuera.filePath("servidor/ajustes.ini"), suyo);
             EXPECT_EQ(::rename(QFile::encodeName(fuera.filePath("servidor")).constData(),
                                QFile::encodeName(montaje).constData()),
                       0);
         },
         suyo},
        {"the file read at start-up is edited by hand", [&] { escribir(RutaINI(), ArchivoPorDefecto); },
         [&] {
             QFile f(RutaINI());
             EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(suyo);
         },
         suyo},
        {"another copy saves over the file read at start-up", [&] { escribir(RutaINI(), ArchivoPorDefecto); },
         [&] { escribir(RutaINI(), windows); }, windows},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        avisos_.clear();
        c.alArrancar();
        Arrancar("en");
        EXPECT_EQ(Configuracion, TipoConfiguracion{});
        c.aparecer();
        ASSERT_EQ(LeerArchivo(), c.archivo);

        // The settings dialog accepted as it was, an exit: nothing this run set differs.
        const std::int64_t sincronizaciones = SincronizacionesHechas();
        EXPECT_TRUE(GuardarConfig());
        EXPECT_TRUE(GuardarConfig(MomentoGuardado::AlSalir));
        EXPECT_EQ(LeerArchivo(), c.archivo);
        EXPECT_EQ(SincronizacionesHechas(), sincronizaciones) << "nothing written, nothing synced";

        // The language switch, then the settings dialog with a colour and the observer moved east.
        const QByteArray nl = c.archivo.contains("\r\n") ? "\r\n" : "\n";
        QByteArray esperado = c.archivo;
        Configuracion.Idioma = QStringLiteral("en");
        EXPECT_TRUE(GuardarConfig());
        esperado.replace("Idioma=fr", "Idioma=en");
        EXPECT_EQ(LeerArchivo(), esperado);
        Configuracion.ColorCurvaSol = ColorRGB(10, 11, 12);
        Configuracion.ObservadorLon = 5;
        EXPECT_TRUE(GuardarConfig());
        esperado.replace("CurvaSol=112233", "CurvaSol=0A0B0C");
        esperado.replace("Lat=43.25" + nl + "Lon=-2.5", "Lat=40.4168" + nl + "Lon=5");  // the run's place, whole
        EXPECT_EQ(LeerArchivo(), esperado);
        const std::int64_t antesDeSalir = SincronizacionesHechas();
        EXPECT_TRUE(GuardarConfig(MomentoGuardado::AlSalir));  // nothing changed since the last save
        EXPECT_EQ(LeerArchivo(), esperado);
        EXPECT_EQ(SincronizacionesHechas(), antesDeSalir);
        EXPECT_TRUE(avisos_.isEmpty()) << avisos_.join(u'\n').toStdString();

        // The next run: the user's values, and those this run set.
        ConfigPorDefecto();
        CargarConfig();
        const TipoConfiguracion& leida = Configuracion;
        EXPECT_EQ(leida.ColorCurvaSol, ColorRGB(10, 11, 12));
        EXPECT_EQ(leida.ColorCurvaLuna, ColorRGB(0x44, 0x55, 0x66));
        EXPECT_TRUE(leida.TieneObservador);
        EXPECT_DOUBLE_EQ(leida.ObservadorLat, 40.4168);
        EXPECT_DOUBLE_EQ(leida.ObservadorLon, 5);
        EXPECT_TRUE(leida.TieneObjetivo);
        EXPECT_DOUBLE_EQ(leida.ObjetivoLat, 10.5);
        EXPECT_DOUBLE_EQ(leida.ObjetivoLon, 20.25);
        EXPECT_EQ(leida.Transicion, 2);
        EXPECT_FALSE(leida.InfoConsejos);
        EXPECT_EQ(leida.Idioma, "en");

        modI18n::DescargarIdiomas();
        QFile::remove(RutaINI());
        QDir(fuera.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(fuera.path()));
        Configuracion = TipoConfiguracion{};
    }
}

// A save that meets another program's rewrite in place, held longer than the wait: the file is
// left whole and the user reads why in the program's language, not in the system's English.
TEST_F(Config, ASaveThatMeetsAnotherProgramsSaveSaysSo) {
    const QByteArray suyo = "[Observador]\nTiene=1\nLat=43.25\nLon=-2.5\n";
    Cargar(suyo);
    EstablecerCarpetaPrograma(VELMORA_SOURCE_DIR);
    modI18n::CargarIdioma("fr");
    EstablecerCarpetaPrograma(Carpeta());
    const int otro = ::open(QFile::encodeName(RutaINI()).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(otro, LOCK_EX), 0);
    Configuracion.ObservadorLat = 10;
    EXPECT_FALSE(GuardarConfig(MomentoGuardado::AlSalir));
    ::close(otro);
    ASSERT_EQ(avisos_.size(), 1);
    EXPECT_TRUE(avisos_[0].contains(QStringLiteral("un autre programme est en train d'enregistrer ce fichier")))
        << avisos_[0].toStdString();
    EXPECT_TRUE(avisos_[0].contains(QStringLiteral("perdues à la fermeture"))) << avisos_[0].toStdString();
    EXPECT_FALSE(avisos_[0].contains(QStringLiteral("unavailable"), Qt::CaseInsensitive)) << avisos_[0].toStdString();
    EXPECT_FALSE(avisos_[0].contains(QStringLiteral("saving the file"))) << avisos_[0].toStdString();
    EXPECT_EQ(LeerArchivo(), suyo);
    modI18n::DescargarIdiomas();
}

// The user's file as these tests write it: every value other than the defaults.
const QByteArray ArchivoDelUsuario =
    "; my notes\n[Colores]\nCurvaSol=112233\nCurvaLuna=445566\n"
    "[Observador]\nTiene=1\nLat=43.25\nLon=-2.5\n[Objetivo]\nTiene=1\nLat=10.5\nLon=20.25\n"
    "[Mapa]\nTransicion=2\n[Interfaz]\nInfoConsejos=0\nIdioma=fr\n[Servidores]\nosm=https://a.example\n";

// A disk that takes its time to sync (a USB stick, a share), in copy una of turnos: each sync of a
// save ends only once the other copy has found this one's lock held and waits (or is done), so
// that the two saves overlap, however the machine runs them.
void SincronizacionLenta(const apoyo_pausa_cerrojo::Turnos& turnos, int una) {
    EstablecerSincronizacion([&turnos, otra = 1 - una](int fd) {
        apoyo_espera::HastaSinBucle([&] { return turnos.PausoOTermino(otra); });
        return ::fsync(fd) == 0 ? 0 : errno;
    });
}

// Two copies of the program with the same settings file (two windows open when the user logs
// out, or closed together), each with a change of its own, saving at the same moment on a disk
// that syncs slowly: no save comes between another's read and its replacement, so every change
// of both copies is kept, every round; and so in a read-only folder, where the file is rewritten
// in place, and when one copy's save is its language switch. The copy that waits for the other's
// lock waits its turn (apoyo_pausa_cerrojo::Turnos): until the other is done, never until its
// wait runs out of time on a slow machine.
TEST_F(Config, TwoCopiesSavingAtOnceKeepEveryChange) {
    struct Copia {
        std::function<void()> cambiar;
        MomentoGuardado momento;
    };
    const Copia observador{[] {
                               Configuracion.ObservadorLat = 64.5;
                               Configuracion.ObservadorLon = -21.75;
                           },
                           MomentoGuardado::AlSalir};
    const Copia transicion{[] { Configuracion.Transicion = 0; }, MomentoGuardado::AlSalir};
    const Copia idioma{[] { Configuracion.Idioma = QStringLiteral("en"); }, MomentoGuardado::DuranteLaSesion};
    struct Caso {
        const char* nombre;
        Copia una, otra;
        bool soloLectura;
        QByteArray esperado;
    };
    QByteArray ambos = ArchivoDelUsuario;
    ambos.replace("Lat=43.25\nLon=-2.5", "Lat=64.5\nLon=-21.75").replace("Transicion=2", "Transicion=0");
    QByteArray conIdioma = ArchivoDelUsuario;
    conIdioma.replace("Lat=43.25\nLon=-2.5", "Lat=64.5\nLon=-21.75").replace("Idioma=fr", "Idioma=en");
    const Caso casos[] = {
        {"both exit", observador, transicion, false, ambos},
        {"one switches its language as the other exits", idioma, observador, false, conIdioma},
        {"both exit, the folder read-only", observador, transicion, true, ambos},
    };
    constexpr int RONDAS = 20;
    apoyo_pausa_cerrojo::Turnos turnos(2);
    ASSERT_TRUE(turnos.Valido());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        int perdidas = 0;
        for (int ronda = 0; ronda < RONDAS; ++ronda) {
            EscribirArchivo(ArchivoDelUsuario);
            std::optional<apoyo_disco::CarpetaSoloLectura> soloLectura;
            if (c.soloLectura) soloLectura.emplace(Carpeta());
            turnos.NuevaRonda();
            int listas[2], salir[2];
            ASSERT_EQ(::pipe(listas), 0);
            ASSERT_EQ(::pipe(salir), 0);
            auto copia = [&](const Copia& cp, int i) {
                return apoyo_proceso_hijo::Bifurcar([&, i] {
                    ::close(listas[0]);
                    ::close(salir[1]);
                    std::optional<apoyo_disco::ComoUsuarioComun> comun;
                    if (c.soloLectura) comun.emplace();
                    ConfigPorDefecto();
                    CargarConfig();
                    cp.cambiar();
                    SincronizacionLenta(turnos, i);
                    turnos.PausasPorTurno(i);
                    char b = 0;
                    const bool aLaVez = ::write(listas[1], "l", 1) == 1 && ::read(salir[0], &b, 1) == 0;
                    const bool guardada = aLaVez && GuardarConfig(cp.momento);
                    turnos.Terminada(i);
                    if (!aLaVez) return 3;
                    return guardada && avisos_.isEmpty() ? 0 : 1;
                });
            };
            const pid_t copias[] = {copia(c.una, 0), copia(c.otra, 1)};
            ::close(listas[1]);
            ::close(salir[0]);
            char b = 0;
            int listasYa = 0;
            while (listasYa < 2 && ::read(listas[0], &b, 1) == 1) ++listasYa;
            EXPECT_EQ(listasYa, 2) << "the copies did not start";
            ::close(salir[1]);  // both save at the same moment
            ::close(listas[0]);
            for (const pid_t p : copias) {
                const int estado = apoyo_proceso_hijo::Esperar(p);
                EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "a save failed: " << estado;
            }
            soloLectura.reset();
            perdidas += LeerArchivo() != c.esperado;
        }
        EXPECT_EQ(perdidas, 0) << "rounds of " << RONDAS << " in which a change was lost";
        EXPECT_EQ(LeerArchivo(), c.esperado);
        EXPECT_EQ(QDir(Carpeta()).entryList(QDir::Files | QDir::Hidden), QStringList{"VelmoraFotoQuintel.ini"});
    }
}

// A file that appears or is replaced while a save writes and syncs its new file (a slow disk: a USB
// stick, a share): the run started without a file and switches its language as the user's file is
// copied in or the link's synced folder fills; or the file start-up read is replaced or edited by
// another program meanwhile. The save never puts its file over one it did not read: it reads the
// file that is there and writes only this run's change into it, whether the file system has
// unnamed files or not (NFS, FUSE). The next run reads every value of the user's.
TEST_F(Config, AFileThatAppearsDuringASaveIsReadAndKept) {
    QTemporaryDir fuera;
    ASSERT_TRUE(fuera.isValid());
    const QString sincronizada = fuera.filePath("sincronizada");
    const auto ponerEntero = [](const QString& ruta, const QByteArray& bytes) {  // as a copy or a save puts it
        QFile f(ruta + ".nuevo");
        const bool ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        f.close();
        return ok && ::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(ruta).constData()) == 0;
    };
    struct Caso {
        const char* nombre;
        std::function<void()> alArrancar;  // the path as start-up finds it
        std::function<bool()> aparecer;    // another program, while the save syncs
    };
    const Caso casos[] = {
        {"the user's file is copied in", [] {}, [&] { return ponerEntero(RutaINI(), ArchivoDelUsuario); }},
        {"the link's synced folder fills",
         [&] {
             EXPECT_TRUE(QDir().mkpath(sincronizada));
             EXPECT_TRUE(QFile::link(sincronizada + "/ajustes.ini", RutaINI()));
         },
         [&] { return ponerEntero(sincronizada + "/ajustes.ini", ArchivoDelUsuario); }},
        {"another copy's save replaces the file read at start-up", [&] { EscribirArchivo(ArchivoPorDefecto); },
         [&] { return ponerEntero(RutaINI(), ArchivoDelUsuario); }},
        {"the file read at start-up is edited by hand", [&] { EscribirArchivo(ArchivoPorDefecto); },
         [&] {
             QFile f(RutaINI());
             return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(ArchivoDelUsuario) > 0;
         }},
    };
    const QByteArray esperado = QByteArray(ArchivoDelUsuario).replace("Idioma=fr", "Idioma=en");
    for (const bool sinNombre : {false, true}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nombre) + (sinNombre ? ", no unnamed files" : ""));
            c.alArrancar();
            const int codigo = apoyo_proceso_hijo::EnHijo([&] {
                if (sinNombre && !apoyo_proceso_hijo::SinArchivosSinNombre()) return 77;
                Arrancar("es");
                bool aparecio = false;
                EstablecerSincronizacion([&](int fd) {
                    if (!aparecio) aparecio = apoyo_proceso_hijo::EnHijo([&] { return c.aparecer() ? 0 : 1; }) == 0;
                    return ::fsync(fd) == 0 ? 0 : errno;
                });
                Configuracion.Idioma = QStringLiteral("en");  // the language switch
                const bool guardado = GuardarConfig();
                if (!aparecio) return 2;
                return guardado && avisos_.isEmpty() ? 0 : 1;
            });
            if (codigo == 77) GTEST_SKIP() << "no system call filter here";
            EXPECT_EQ(codigo, 0) << "1: the save failed or said something; 2: the file did not appear";
            EXPECT_EQ(LeerArchivo(), esperado);

            ConfigPorDefecto();
            CargarConfig();
            EXPECT_EQ(Configuracion.ColorCurvaSol, ColorRGB(0x11, 0x22, 0x33));
            EXPECT_DOUBLE_EQ(Configuracion.ObservadorLat, 43.25);
            EXPECT_TRUE(Configuracion.TieneObjetivo);
            EXPECT_EQ(Configuracion.Transicion, 2);
            EXPECT_FALSE(Configuracion.InfoConsejos);
            EXPECT_EQ(Configuracion.Idioma, "en");
            QFile::remove(RutaINI());
            QDir(fuera.path()).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(fuera.path()));
            Configuracion = TipoConfiguracion{};
        }
    }
}

// Another copy of the program stopped in the middle of its save (a debugger, a frozen session)
// holds a save no longer than the wait: the save fails, the user reads that another program is
// saving the file, and the file is left as it is. Start-up never waits for a save: it reads the
// file at once.
TEST_F(Config, AnotherCopysStoppedSaveHoldsThisOneOnlyForTheWait) {
    EscribirArchivo(ArchivoDelUsuario);
    // Stopped, and holding the save's lock, before this copy goes on.
    apoyo_proceso_hijo::GuardadoParado otra(RutaINI());
    ASSERT_TRUE(otra.Sostiene()) << otra.Motivo();
    Arrancar("fr");
    EXPECT_EQ(Configuracion.Transicion, 2) << "start-up did not read the file";
    EXPECT_TRUE(avisos_.isEmpty()) << avisos_.join(u'\n').toStdString();
    Configuracion.Transicion = 1;
    EXPECT_FALSE(GuardarConfig(MomentoGuardado::AlSalir));
    otra.Terminar();
    ASSERT_EQ(avisos_.size(), 1);
    EXPECT_TRUE(avisos_[0].contains(QStringLiteral("un autre programme est en train d'enregistrer ce fichier")))
        << avisos_[0].toStdString();
    EXPECT_EQ(LeerArchivo(), ArchivoDelUsuario);
    EXPECT_TRUE(GuardarConfig(MomentoGuardado::AlSalir)) << "the other copy is gone";
    EXPECT_EQ(LeerINI(RutaINI(), "Mapa", "Transicion", {}), "1");
    modI18n::DescargarIdiomas();
}

// The zero filler a rewrite in place killed part-way leaves, then a section the user added at the
// end by hand: its header is read as one and its values with it, and a save keeps the section in
// its place, once, without the zeros.
TEST_F(Config, ZeroBytesLeftByAKilledSaveAreNotText) {
    Cargar("[Mapa]\nTransicion=2\n" + QByteArray(4096, '\0') + "[Interfaz]\nInfoConsejos=0\nIdioma=fr\n");
    EXPECT_EQ(Configuracion.Transicion, 2);
    EXPECT_FALSE(Configuracion.InfoConsejos);
    EXPECT_EQ(Configuracion.Idioma, "fr");
    Configuracion.Idioma = QStringLiteral("en");
    ASSERT_TRUE(GuardarConfig());
    const QByteArray guardado = LeerArchivo();
    EXPECT_FALSE(guardado.contains('\0'));
    EXPECT_EQ(guardado.count("[Interfaz]"), 1);
    EXPECT_TRUE(guardado.startsWith("[Mapa]\nTransicion=2\n[Interfaz]\nInfoConsejos=0\nIdioma=en\n"))
        << guardado.toStdString();
}

// A settings file a Windows editor saved as "Unicode" (UTF-16 with its mark, CR LF): start-up
// reads every value, the first section's beside the mark too, and a save (the language switched)
// writes it back in UTF-16, a Polish place name and comment as they were, only Idioma changed, no
// section written twice.
TEST_F(Config, AUnicodeSettingsFileStaysUnicode) {
    const QString antes = QStringLiteral(u"[Colores]\r\n"
                                         u"CurvaSol=00FF00\r\n"
                                         u"CurvaLuna=EBEBDC\r\n"
                                         u"[Observador]\r\n"
                                         u"; Kraków, Wawel – zachód słońca nad Wisłą\r\n"
                                         u"Miejsce=Kraków – Bulwar Czerwieński\r\n"
                                         u"Tiene=1\r\n"
                                         u"Lat=50.0535\r\n"
                                         u"Lon=19.9334\r\n"
                                         u"[Objetivo]\r\n"
                                         u"Tiene=0\r\n"
                                         u"[Mapa]\r\n"
                                         u"Transicion=2\r\n"
                                         u"[Interfaz]\r\n"
                                         u"InfoConsejos=1\r\n"
                                         u"Idioma=fr\r\n");
    for (const bool grandeAlFinal : {false, true}) {
        SCOPED_TRACE(grandeAlFinal ? "big-endian" : "little-endian");
        Cargar(apoyo_utf16::EnUtf16(antes, grandeAlFinal));
        EXPECT_EQ(Configuracion.ColorCurvaSol, ColorRGB(0, 255, 0)) << "the section beside the mark";
        EXPECT_DOUBLE_EQ(Configuracion.ObservadorLat, 50.0535);
        EXPECT_EQ(Configuracion.Transicion, 2);
        EXPECT_EQ(Configuracion.Idioma, "fr");
        Configuracion.Idioma = QStringLiteral("en");
        ASSERT_TRUE(GuardarConfig()) << avisos_.join(u'\n').toStdString();
        EXPECT_EQ(LeerArchivo(), apoyo_utf16::EnUtf16(QString(antes).replace(QStringLiteral("Idioma=fr"), QStringLiteral("Idioma=en")), grandeAlFinal));
    }
}

// A settings file an earlier version wrote back from a "Unicode" one: 8-bit text after the UTF-16
// mark (its first section beside the mark, unread, and the program's sections added after it),
// with the zero bytes a killed rewrite in place left after the text or inside it. Start-up reads
// the user's values (Lat=43.25, Idioma=en, their own tile server kept), never the defaults, and a
// save writes 8-bit text: the zeros gone, the mark and every other byte kept, only the value
// changed, never UTF-16; for either order of the mark.
TEST_F(Config, EightBitTextAfterAUnicodeMarkStaysEightBitWhateverZerosItHolds) {
    const QByteArray cabeza = "[Interfaz]\r\nIdioma=fr\r\n"
                              "[Servidores]\r\nTeselas=https://teselas.example/{z}/{x}/{y}.png\r\n"
                              "[Colores]\r\nCurvaSol=00FF00\r\nCurvaLuna=EBEBDC\r\n"
                              "[Observador]\r\nTiene=1\r\nLat=43.25\r\nLon=-2.93\r\n"
                              "[Objetivo]\r\nTiene=0\r\n"
                              "[Mapa]\r\nTransicion=2\r\n"
                              "[Interfaz]\r\nInfoConsejos=1\r\nIdioma=";
    const QByteArray antes = cabeza + "en\r\n";
    const qsizetype lat = antes.indexOf("43.25");
    for (const QByteArray& marca : {QByteArray("\xFF\xFE"), QByteArray("\xFE\xFF")}) {
        const std::pair<const char*, QByteArray> archivos[] = {
            {"one zero at the end", marca + antes + QByteArray(1, '\0')},
            {"filler at the end", marca + antes + QByteArray(297, '\0')},
            {"zeros inside a line", marca + antes.left(lat + 2) + QByteArray(2, '\0') + antes.mid(lat + 2)},
        };
        for (const auto& [nombre, archivo] : archivos) {
            SCOPED_TRACE(testing::Message() << (marca.startsWith('\xFF') ? "FF FE, " : "FE FF, ") << nombre);
            Cargar(archivo);
            EXPECT_EQ(Configuracion.ColorCurvaSol, ColorRGB(0, 255, 0));
            EXPECT_DOUBLE_EQ(Configuracion.ObservadorLat, 43.25);
            EXPECT_EQ(Configuracion.Transicion, 2);
            EXPECT_EQ(Configuracion.Idioma, "en");
            Configuracion.Idioma = QStringLiteral("fr");
            ASSERT_TRUE(GuardarConfig()) << avisos_.join(u'\n').toStdString();
            EXPECT_EQ(LeerArchivo(), marca + cabeza + "fr\r\n");
        }
    }
}

// ---- read rules -----------------------------------------------------------------------

struct CasoLectura {
    const char* nombre;
    QByteArray archivo;
    std::function<void(const TipoConfiguracion&)> comprobar;
};

// The test log names the case and shows its file, line ends escaped.
void PrintTo(const CasoLectura& c, std::ostream* os) {
    *os << c.nombre << ": \"" << QByteArray(c.archivo).replace("\r", "\\r").replace("\n", "\\n").toStdString() << '"';
}

class LecturaConfig : public Config, public ::testing::WithParamInterface<CasoLectura> {};

TEST_P(LecturaConfig, ReadsAsTheRulesSay) {
    Cargar(GetParam().archivo);
    GetParam().comprobar(Configuracion);
}

const TipoConfiguracion Defecto{};

// Checks of the saved observer and target.
std::function<void(const TipoConfiguracion&)> Observador(double lat, double lon) {
    return [=](const TipoConfiguracion& c) {
        EXPECT_DOUBLE_EQ(c.ObservadorLat, lat);
        EXPECT_DOUBLE_EQ(c.ObservadorLon, lon);
    };
}
std::function<void(const TipoConfiguracion&)> Objetivo(bool tiene, double lat, double lon) {
    return [=](const TipoConfiguracion& c) {
        EXPECT_EQ(c.TieneObjetivo, tiene);
        EXPECT_DOUBLE_EQ(c.ObjetivoLat, lat);
        EXPECT_DOUBLE_EQ(c.ObjetivoLon, lon);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LecturaConfig,
    ::testing::Values(
        CasoLectura{"ColourUpperHex", "[Colores]\nCurvaSol=FFC800\n",
                    [](auto& c) { EXPECT_EQ(c.ColorCurvaSol, ColorRGB(255, 200, 0)); }},
        CasoLectura{"ColourLowerHex", "[Colores]\nCurvaSol=ffc800\n",
                    [](auto& c) { EXPECT_EQ(c.ColorCurvaSol, ColorRGB(255, 200, 0)); }},
        CasoLectura{"ColourDecimal", "[Colores]\nCurvaLuna=51455\n",
                    [](auto& c) { EXPECT_EQ(c.ColorCurvaLuna, 51455); }},
        CasoLectura{"ColourSixDecimalDigitsIsHex", "[Colores]\nCurvaSol=123456\n",
                    [](auto& c) { EXPECT_EQ(c.ColorCurvaSol, ColorRGB(0x12, 0x34, 0x56)); }},
        CasoLectura{"ColourAmpH", "[Colores]\nCurvaSol=&HC8FF\n",
                    [](auto& c) { EXPECT_EQ(c.ColorCurvaSol, 51455); }},
        CasoLectura{"ColourFourHexDigitsIsBlack", "[Colores]\nCurvaSol=FFC8\n",
                    [](auto& c) { EXPECT_EQ(c.ColorCurvaSol, 0); }},
        CasoLectura{"ColourEmptyKeeps", "[Colores]\nCurvaSol=\n",
                    [](auto& c) { EXPECT_EQ(c.ColorCurvaSol, Defecto.ColorCurvaSol); }},
        CasoLectura{"LatDecimalComma", "[Observador]\nLat=40,4168\nLon=-3,5\n", Observador(40.4168, -3.5)},
        CasoLectura{"LatWithoutLeadingZero", "[Observador]\nLat=.5\n",
                    [](auto& c) { EXPECT_DOUBLE_EQ(c.ObservadorLat, 0.5); }},
        CasoLectura{"LatWithoutNumberIsZero", "[Observador]\nLat=norte\n",
                    [](auto& c) { EXPECT_DOUBLE_EQ(c.ObservadorLat, 0); }},
        CasoLectura{"LatEmptyKeeps", "[Observador]\nLat=\nLon=2\n", Observador(Defecto.ObservadorLat, 2)},
        CasoLectura{"FlagYesIsFalse", "[Observador]\nTiene=yes\n",
                    [](auto& c) { EXPECT_FALSE(c.TieneObservador); }},
        CasoLectura{"FlagEmptyIsFalse", "[Observador]\nTiene=\n[Interfaz]\nInfoConsejos=\n",
                    [](auto& c) {
                        EXPECT_FALSE(c.TieneObservador);
                        EXPECT_FALSE(c.InfoConsejos);
                    }},
        CasoLectura{"FlagMissingIsDefault", "[Observador]\nLat=1\n",
                    [](auto& c) {
                        EXPECT_TRUE(c.TieneObservador);
                        EXPECT_FALSE(c.TieneObjetivo);
                        EXPECT_TRUE(c.InfoConsejos);
                    }},
        CasoLectura{"TargetRead", "[Objetivo]\nTiene=1\nLat=-12.5\nLon=170\n", Objetivo(true, -12.5, 170)},
        CasoLectura{"TargetInactiveIgnoresPosition", "[Objetivo]\nTiene=0\nLat=5\nLon=6\n", Objetivo(false, 0, 0)},
        CasoLectura{"TransitionHalfToEvenDown", "[Mapa]\nTransicion=2.5\n",
                    [](auto& c) { EXPECT_EQ(c.Transicion, 2); }},
        CasoLectura{"TransitionHalfToEvenUp", "[Mapa]\nTransicion=3.5\n",
                    [](auto& c) { EXPECT_EQ(c.Transicion, 4); }},
        CasoLectura{"TransitionEmptyKeeps", "[Mapa]\nTransicion=\n",
                    [](auto& c) { EXPECT_EQ(c.Transicion, 1); }},
        CasoLectura{"TransitionHugeSaturates", "[Mapa]\nTransicion=1e20\n",
                    [](auto& c) { EXPECT_EQ(c.Transicion, std::numeric_limits<std::int32_t>::max()); }},
        CasoLectura{"TransitionOverflowKeeps", "[Mapa]\nTransicion=1e999\n",
                    [](auto& c) { EXPECT_EQ(c.Transicion, 1); }},
        CasoLectura{"LanguageEmptyStaysEmpty", "[Interfaz]\nIdioma=\n",
                    [](auto& c) { EXPECT_EQ(c.Idioma, ""); }},
        CasoLectura{"LanguageAsRead", "[Interfaz]\nIdioma=EN\n",
                    [](auto& c) { EXPECT_EQ(c.Idioma, "EN"); }},
        CasoLectura{"CrLfFile", "[Interfaz]\r\nIdioma=fr\r\n[Mapa]\r\nTransicion=0\r\n",
                    [](auto& c) {
                        EXPECT_EQ(c.Idioma, "fr");
                        EXPECT_EQ(c.Transicion, 0);
                    }}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Saved places that are not places keep the defaults.
INSTANTIATE_TEST_SUITE_P(
    InvalidCoordinates, LecturaConfig,
    ::testing::Values(
        CasoLectura{"LatAbove90", "[Observador]\nLat=90.5\nLon=10\n", Observador(Defecto.ObservadorLat, Defecto.ObservadorLon)},
        CasoLectura{"LonBelowMinus180", "[Observador]\nLat=10\nLon=-180.01\n", Observador(Defecto.ObservadorLat, Defecto.ObservadorLon)},
        CasoLectura{"LatNotFinite", "[Observador]\nLat=1e999\nLon=5\n", Observador(Defecto.ObservadorLat, Defecto.ObservadorLon)},
        CasoLectura{"LimitsAccepted", "[Observador]\nLat=-90\nLon=180\n", Observador(-90, 180)},
        CasoLectura{"TargetOutOfRangeIsDropped", "[Objetivo]\nTiene=1\nLat=45\nLon=200\n", Objetivo(false, 0, 0)},
        CasoLectura{"TargetNotFiniteIsDropped", "[Objetivo]\nTiene=1\nLat=-1e999\nLon=2\n", Objetivo(false, 0, 0)}),
    [](const auto& info) { return std::string(info.param.nombre); });

// ---- value encodings ------------------------------------------------------------------

TEST(ConfigCodec, ColourText) {
    struct Caso {
        const char* texto;
        ColorVB color;
    };
    for (const Caso& k : {Caso{"FFC800", 51455}, Caso{"ffc800", 51455}, Caso{" FFC800 ", 51455},
                          Caso{"51455", 51455}, Caso{"&HC8FF", 51455}, Caso{"FFC8", 0}, Caso{"", 0},
                          Caso{"verde", 0}, Caso{"123456", ColorRGB(0x12, 0x34, 0x56)},
                          Caso{"2.5", 2}, Caso{"1e30", 0}, Caso{"1e999", 0}})
        EXPECT_EQ(LeerColor(k.texto), k.color) << k.texto;
    EXPECT_EQ(ColorAHex(51455), "FFC800");
    EXPECT_EQ(ColorAHex(14478315), "EBEBDC");
    EXPECT_EQ(ColorAHex(ColorRGB(1, 2, 3)), "010203");
    EXPECT_EQ(ColorAHex(0), "000000");
    EXPECT_EQ(HexAColor("EBEBDC"), 14478315);
    EXPECT_EQ(HexAColor("ZZ00FF"), ColorRGB(0, 0, 255));
    EXPECT_TRUE(EsHexadecimal(""));
    EXPECT_TRUE(EsHexadecimal("09afAF"));
    EXPECT_FALSE(EsHexadecimal("0x12"));
}

TEST(ConfigCodec, NumberText) {
    struct Caso {
        double v;
        const char* texto;
    };
    for (const Caso& k : {Caso{0.5, ".5"}, Caso{-0.25, "-.25"}, Caso{40.4168, "40.4168"}, Caso{-3.7038, "-3.7038"},
                          Caso{0, "0"}, Caso{-0.0, "0"}, Caso{180, "180"}, Caso{1.0 / 3.0, ".333333333333333"},
                          Caso{123456789.123, "123456789.123"}})
        EXPECT_EQ(NumeroATexto(k.v), k.texto) << k.v;
    EXPECT_DOUBLE_EQ(TextoANumero("40,4168"), 40.4168);
    EXPECT_DOUBLE_EQ(TextoANumero(".5"), 0.5);
    EXPECT_DOUBLE_EQ(TextoANumero("  -3.7 grados"), -3.7);
    EXPECT_DOUBLE_EQ(TextoANumero("abc"), 0);
    EXPECT_DOUBLE_EQ(TextoANumero(NumeroATexto(1e-7)), 1e-7);
}

// ---- path rules -----------------------------------------------------------------------

TEST_F(Config, TexturePathIsRelativeInsideTheProgramFolder) {
    EXPECT_EQ(RutaRelativaApp(Carpeta() + "/recursos/mundo_texturas/a.jpg"), "recursos/mundo_texturas/a.jpg");
    EXPECT_EQ(RutaRelativaApp("/otra/carpeta/a.jpg"), "/otra/carpeta/a.jpg");
    EXPECT_EQ(RutaRelativaApp(Carpeta() + "x/a.jpg"), Carpeta() + "x/a.jpg");  // a sibling folder
#ifndef Q_OS_WIN
    // Another letter case is another folder here.
    EXPECT_EQ(RutaRelativaApp(Carpeta().toUpper() + "/a.jpg"), Carpeta().toUpper() + "/a.jpg");
#endif
}

TEST_F(Config, StoredTexturePathIsMadeAbsolute) {
    struct Caso {
        QString guardada, leida;
    };
    const QString base = Carpeta() + "/recursos/mundo_texturas/mundo_200401.jpg";
    for (const Caso& k : {Caso{"recursos\\mundo_texturas\\mundo_200401.jpg", base},
                          Caso{"\\recursos\\mundo_texturas\\mundo_200401.jpg", base},
                          Caso{"recursos/mundo_texturas/mundo_200401.jpg", base},
                          Caso{"D:\\img\\mundo_200401.jpg", "D:\\img\\mundo_200401.jpg"},
                          Caso{"\\\\server\\share\\mundo_200401.jpg", "\\\\server\\share\\mundo_200401.jpg"},
#ifndef Q_OS_WIN
                          Caso{"/home/ana/mundo.jpg", "/home/ana/mundo.jpg"},
#endif
                          Caso{"//server/share/m.jpg", "//server/share/m.jpg"}})
        EXPECT_EQ(RutaAbsolutaApp(k.guardada), k.leida) << k.guardada.toStdString();
}

// ---- colour picker --------------------------------------------------------------------

TEST_F(Config, ColourPickerReturnsTheChoiceOrTheInitialColour) {
    std::optional<QColor> respuesta = QColor(10, 20, 30);
    QColor inicialVisto;
    EstablecerDialogoColor([&](QWidget*, const QColor& inicial, std::array<ColorVB, 16>& pers) {
        inicialVisto = inicial;
        pers[0] += 1;  // the user edits a custom colour each time
        return respuesta;
    });
    EXPECT_EQ(ElegirColor(nullptr, ColorRGB(255, 200, 0)), ColorRGB(10, 20, 30));
    EXPECT_EQ(inicialVisto, QColor(255, 200, 0));
    respuesta.reset();
    EXPECT_EQ(ElegirColor(nullptr, 77), 77);
    EXPECT_EQ(Configuracion.ColoresPersonalizados[0], 2);  // kept between openings
}

// Once the dialog's event loop runs, hands the open colour dialog to accion. When there is
// none, the test fails there and then, and every open dialog is closed so that nothing waits.
void AlAbrirseElDialogoDeColor(std::function<void(QColorDialog*)> accion) {
    QTimer::singleShot(0, [accion = std::move(accion)] {
        auto* dlg = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        const QWidgetList ventanas = QApplication::topLevelWidgets();
        for (QWidget* w : ventanas)
            if (auto* d = qobject_cast<QColorDialog*>(w); !dlg && d && d->isVisible()) dlg = d;
        if (dlg != nullptr) {
            accion(dlg);
            return;
        }
        ADD_FAILURE() << "the colour dialog is not open";
        for (QWidget* w : ventanas)
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
    });
}

TEST_F(Config, ColourPickerUsesQtDialogWithTheCustomColours) {
    Configuracion.ColoresPersonalizados[2] = ColorRGB(9, 8, 7);
    QColor personalizadaVista;
    AlAbrirseElDialogoDeColor([&](QColorDialog* dlg) {
        personalizadaVista = QColorDialog::customColor(2);
        QColorDialog::setCustomColor(4, QColor(1, 2, 3));
        dlg->setCurrentColor(QColor(200, 100, 50));
        dlg->accept();
    });
    EXPECT_EQ(ElegirColor(nullptr, 0), ColorRGB(200, 100, 50));
    EXPECT_EQ(personalizadaVista, QColor(9, 8, 7));
    EXPECT_EQ(Configuracion.ColoresPersonalizados[4], ColorRGB(1, 2, 3));

    AlAbrirseElDialogoDeColor([](QColorDialog* dlg) { dlg->reject(); });
    EXPECT_EQ(ElegirColor(nullptr, 4242), 4242);
}

}  // namespace
