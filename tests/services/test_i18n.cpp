// Language tables: the line grammar of the files, where the files are looked for, the Spanish
// fallback, language codes, and the placeholders of TF.
#include "services/modI18n.h"
#include "platform/ArchivoRegular.h"
#include "platform/Rutas.h"

#include "apoyo_tuberia.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace modI18n;

namespace {

class I18n : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        EstablecerCarpetaPrograma(dir_.path());
        DescargarIdiomas();
    }
    void TearDown() override {
        DescargarIdiomas();
        EstablecerCarpetaPrograma({});
    }
    // Writes a file under the program folder ("recursos/lang_es.ini", "lang_fr.ini").
    void Escribir(const QString& relativa, const QByteArray& bytes) {
        const QString ruta = dir_.path() + "/" + relativa;
        QDir().mkpath(QFileInfo(ruta).path());
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir_;
};

TEST_F(I18n, LineGrammar) {
    Escribir("recursos/lang_es.ini",
             "# comentario=no\n"
             "a = b = c\n"
             "   espacios   =    valor con espacios   \n"
             "=sin clave\n"
             "[seccion]\n"
             "sin igual\n"
             "\n"
             "x=primero\n"
             "X=segundo\n"
             "\tcon.tab=t\n"
             "acentos=Vía Láctea ¿sí?\n");
    EXPECT_TRUE(CargarIdioma("es"));
    const TablaTextos t = LeerArchivoIdioma("recursos/lang_es.ini");
    EXPECT_EQ(t.size(), 5);
    EXPECT_EQ(T("a"), "b = c");
    EXPECT_EQ(T("espacios"), "valor con espacios");
    EXPECT_EQ(T("x"), "segundo");
    EXPECT_EQ(T("\tcon.tab"), "t");  // tabs are not trimmed
    EXPECT_EQ(T("acentos"), "Vía Láctea ¿sí?");
    EXPECT_EQ(T("#"), "[#]");
    EXPECT_EQ(T(""), "[]");
}

TEST_F(I18n, KeysCompareWithoutCase) {
    Escribir("recursos/lang_es.ini", "main.lbl.tz=Huso\n");
    CargarIdioma("es");
    EXPECT_EQ(T("MAIN.LBL.TZ"), "Huso");
}

TEST_F(I18n, WindowsFilesLoad) {
    // A byte-order mark before the first key and CR LF line endings.
    Escribir("recursos/lang_es.ini", "\xEF\xBB\xBF" "app.titulo=Hola\r\nmenu.salir = Salir \r\nfin=1\r");
    CargarIdioma("es");
    EXPECT_EQ(T("app.titulo"), "Hola");
    EXPECT_EQ(T("menu.salir"), "Salir");
    EXPECT_EQ(T("fin"), "1");
}

TEST_F(I18n, SpanishFallbackAndMissingKeys) {
    Escribir("recursos/lang_es.ini", "vacia.en.ingles=Texto\nsolo.es=Sólo español\nambas=Ambas\n");
    Escribir("recursos/lang_en.ini", "vacia.en.ingles=\nambas=Both\n");
    EXPECT_TRUE(CargarIdioma("en"));
    EXPECT_EQ(T("ambas"), "Both");
    EXPECT_EQ(T("vacia.en.ingles"), "Texto");
    EXPECT_EQ(T("solo.es"), "Sólo español");
    EXPECT_EQ(T("main.lbl.tz"), "[main.lbl.tz]");
}

TEST_F(I18n, BeforeAnyLoad) {
    EXPECT_EQ(T("app.titulo"), "[app.titulo]");
    EXPECT_EQ(IdiomaActual(), "es");
}

TEST_F(I18n, LanguageCodes) {
    Escribir("recursos/lang_es.ini", "hola=Hola\n");
    Escribir("recursos/lang_en.ini", "hola=Hello\n");
    Escribir("recursos/lang_fr.ini", "hola=Bonjour\n");
    struct Caso {
        const char* codigo;
        const char* idioma;
        const char* texto;
    };
    for (const Caso& k : {Caso{" EN ", "en", "Hello"}, Caso{"Fr", "fr", "Bonjour"}, Caso{"de", "es", "Hola"},
                          Caso{"", "es", "Hola"}, Caso{"es", "es", "Hola"}}) {
        EXPECT_TRUE(CargarIdioma(k.codigo)) << k.codigo;
        EXPECT_EQ(IdiomaActual(), k.idioma) << k.codigo;
        EXPECT_EQ(T("hola"), k.texto) << k.codigo;
    }
}

TEST_F(I18n, FileBesideTheProgramWhenRecursosHasNone) {
    Escribir("lang_fr.ini", "hola=Bonjour\n");
    EXPECT_TRUE(CargarIdioma("fr"));
    EXPECT_EQ(T("hola"), "Bonjour");
}

TEST_F(I18n, FileBesideTheProgramWhenRecursosFileIsEmpty) {
    Escribir("recursos/lang_en.ini", "# only comments\n\n");
    Escribir("lang_en.ini", "hola=Hello\n");
    EXPECT_TRUE(CargarIdioma("en"));
    EXPECT_EQ(T("hola"), "Hello");
}

// A language file made a named pipe (or a folder) is not waited on: the file beside the
// program is read instead, as for a missing one.
TEST_F(I18n, PipeOrFolderIsPassedOver) {
    ASSERT_TRUE(QDir(dir_.path()).mkpath("recursos/lang_en.ini"));
    ASSERT_TRUE(apoyo_tuberia::CrearTuberia(dir_.path() + "/recursos/lang_fr.ini"));
    Escribir("lang_fr.ini", "hola=Bonjour\n");
    Escribir("lang_en.ini", "hola=Hello\n");
    TablaTextos fr, en;
    EXPECT_TRUE(apoyo_tuberia::TerminaSinEsperar({dir_.path() + "/recursos/lang_fr.ini"}, [&] {
        fr = LeerArchivoIdioma("recursos/lang_fr.ini");
        en = LeerArchivoIdioma("recursos/lang_en.ini");
    })) << "the reader waited on the pipe";
    EXPECT_EQ(fr.value("hola"), "Bonjour");
    EXPECT_EQ(en.value("hola"), "Hello");
}

// No language file is megabytes long: a longer one (a first line, then a hole that costs no
// disk) counts as missing and is never read. The file beside the program is used instead; with
// none, Spanish; with no Spanish either, the keys show in brackets.
TEST_F(I18n, OversizedFileCountsAsMissing) {
    const auto escribirLargo = [this](const QString& relativa, qint64 longitud) {
        Escribir(relativa, "hola=Gigante\n");
        ASSERT_TRUE(QFile::resize(dir_.path() + "/" + relativa, longitud));
    };
    for (const qint64 longitud : {MAX_BYTES_ARCHIVO_TEXTO + 1, qint64{8} << 30}) {
        SCOPED_TRACE(longitud);
        DescargarIdiomas();
        escribirLargo("recursos/lang_es.ini", longitud);
        escribirLargo("recursos/lang_en.ini", longitud);
        Escribir("lang_en.ini", "hola=Hello\n");
        EXPECT_TRUE(CargarIdioma("en"));
        EXPECT_EQ(T("hola"), "Hello");
        EXPECT_FALSE(CargarIdioma("es"));
        EXPECT_EQ(T("hola"), "[hola]");
        EXPECT_TRUE(LeerArchivoIdioma("recursos/lang_es.ini").isEmpty());
        EXPECT_EQ(QFileInfo(dir_.path() + "/recursos/lang_es.ini").size(), longitud);
    }
    // Up to the limit a file is read.
    escribirLargo("recursos/lang_fr.ini", MAX_BYTES_ARCHIVO_TEXTO);
    EXPECT_TRUE(CargarIdioma("fr"));
    EXPECT_EQ(T("hola"), "Gigante");
}

TEST_F(I18n, NoFileAnywhere) {
    EXPECT_FALSE(CargarIdioma("en"));
    EXPECT_EQ(IdiomaActual(), "en");
    EXPECT_EQ(T("hola"), "[hola]");
    EXPECT_TRUE(LeerArchivoIdioma("recursos/lang_en.ini").isEmpty());
}

TEST_F(I18n, SpanishIsReadOnceARun) {
    Escribir("recursos/lang_es.ini", "solo.es=Primero\n");
    Escribir("recursos/lang_en.ini", "hola=Hello\n");
    CargarIdioma("en");
    Escribir("recursos/lang_es.ini", "solo.es=Cambiado\n");
    CargarIdioma("en");
    EXPECT_EQ(T("solo.es"), "Primero");
    CargarIdioma("es");  // Spanish chosen: its own table is read again
    EXPECT_EQ(T("solo.es"), "Cambiado");
}

// ---- placeholders ---------------------------------------------------------------------

TEST(Marcadores, FilledInOnePass) {
    struct Caso {
        const char* plantilla;
        QStringList valores;
        const char* resultado;
    };
    const QStringList diez{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    for (const Caso& k : {
             Caso{"%2/%1%1", {"5", "x"}, "x/55"},
             Caso{"%1 y %2", {"%2", "b"}, "%2 y b"},   // a value is never substituted again
             Caso{"%1", {"%1%1"}, "%1%1"},
             Caso{"%10", {"5", "x"}, "50"},             // only two values: %1 then "0"
             Caso{"%10-%1", diez, "j-a"},               // ten values: the tenth
             Caso{"100 % %0 %3 %", {"a", "b"}, "100 % %0 %3 %"},
             Caso{"sin valores %1", {}, "sin valores %1"},
             Caso{"%%1%", {"v"}, "%v%"},
         })
        EXPECT_EQ(RellenarMarcadores(k.plantilla, k.valores), k.resultado) << k.plantilla;
}

TEST_F(I18n, TFFillsTheTranslatedText) {
    Escribir("recursos/lang_es.ini", "cache.msg.borrados_n=Borrados %1 perfiles (%2 MB).\nmain.dyn.deg=%1°\n");
    CargarIdioma("es");
    EXPECT_EQ(TF("cache.msg.borrados_n", 12, QStringLiteral("3,50")), "Borrados 12 perfiles (3,50 MB).");
    EXPECT_EQ(TF("main.dyn.deg", "-0,5"), "-0,5°");
    EXPECT_EQ(TF("main.dyn.deg"), "%1°");
    EXPECT_EQ(TF("no.existe", 1), "[no.existe]");
}

TEST(Marcadores, TextOfValues) {
    EXPECT_EQ(TextoValor(42), "42");
    EXPECT_EQ(TextoValor(-7LL), "-7");
    EXPECT_EQ(TextoValor("texto"), "texto");
    EXPECT_EQ(TextoValor(QStringView(u"vista")), "vista");
    EXPECT_EQ(TextoValor(QLatin1String("latin")), "latin");
    EXPECT_EQ(TextoValor(true), "True");
    const QString medio = TextoValor(0.5);
    EXPECT_TRUE(medio == "0.5" || medio == "0,5") << medio.toStdString();
    EXPECT_FALSE(TextoValor(1234567.25).contains(u' '));
}

}  // namespace

// Qt's own texts follow the program's language: a question box says Oui/Non in French, Sí/No
// in Spanish and Yes/No again in English.
TEST(TraduccionQt, BotonesDeLaCajaDePreguntaEnElIdioma) {
    auto botones = [] {
        QMessageBox caja(QMessageBox::Question, "t", "?", QMessageBox::Yes | QMessageBox::No);
        auto texto = [&caja](QMessageBox::StandardButton b) { return caja.button(b)->text().remove(u'&'); };
        return std::pair{texto(QMessageBox::Yes), texto(QMessageBox::No)};
    };
    ASSERT_TRUE(CargarTraduccionQt("fr")) << "qt6-translations-l10n is not installed";
    EXPECT_EQ(botones(), (std::pair{QStringLiteral("Oui"), QStringLiteral("Non")}));
    if (const char* capturas = std::getenv("VELMORA_CAPTURAS")) {  // a folder for pictures to look at
        QMessageBox caja(QMessageBox::Question, "Quitter", "Voulez-vous quitter le programme ?",
                         QMessageBox::Yes | QMessageBox::No);
        caja.show();
        caja.grab().save(QString::fromLocal8Bit(capturas) + "/question_fr.png");
        QColorDialog couleur;
        couleur.setOption(QColorDialog::DontUseNativeDialog);
        couleur.show();
        couleur.grab().save(QString::fromLocal8Bit(capturas) + "/couleur_fr.png");
    }
    ASSERT_TRUE(CargarTraduccionQt(" ES "));
    EXPECT_EQ(botones(), (std::pair{QString::fromUtf8("Sí"), QStringLiteral("No")}));
    EXPECT_FALSE(CargarTraduccionQt("en"));
    EXPECT_EQ(botones(), (std::pair{QStringLiteral("Yes"), QStringLiteral("No")}));
    EXPECT_FALSE(CargarTraduccionQt("xx"));  // no such file: Qt's English
    EXPECT_EQ(botones(), (std::pair{QStringLiteral("Yes"), QStringLiteral("No")}));
}
