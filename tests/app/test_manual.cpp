// The help manual: which file opens for each language, through an injected opener.
#include "app/AyudaManual.h"
#include "platform/Rutas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The fixture builds a temporary program folder that holds only the Spanish and French manuals. It
// points the program folder at it and replaces the opener with a lambda that records every path it
// is given and reports success. TearDown puts back an empty opener and an empty folder, because
// the lambda captures this, and leaving it installed after the fixture is gone would leave it
// pointing at a dead object.
class ManualAyuda : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta_.isValid());
        // Leaving out an English manual is what makes the "en" case below fall back to Spanish.
        for (const char* idioma : {"es", "fr"}) Crear(idioma);  // no English manual here
        EstablecerCarpetaPrograma(carpeta_.path());
        AyudaManual::EstablecerAbridor([this](const QString& ruta) {
            abiertas_ << ruta;
            return true;
        });
    }
    void TearDown() override {
        AyudaManual::EstablecerAbridor({});
        EstablecerCarpetaPrograma(QString());
    }
    void Crear(const char* idioma) {
        const QString dir = carpeta_.path() + "/ayuda/" + idioma;
        QDir().mkpath(dir);
        // The file name is ayuda/<code>/velmora_foto_quintel_manual_<code>.html, so "fr" writes
        // ayuda/fr/velmora_foto_quintel_manual_fr.html.
        QFile f(dir + QStringLiteral("/velmora_foto_quintel_manual_%1.html").arg(idioma));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    }
    QString Manual(const char* idioma) const {
        // The single arg fills both %1 markers, which gives the same path that Crear writes.
        return carpeta_.path() + QStringLiteral("/ayuda/%1/velmora_foto_quintel_manual_%1.html").arg(idioma);
    }

    QTemporaryDir carpeta_;
    QStringList abiertas_;
};

}  // namespace

TEST_F(ManualAyuda, CadaIdiomaAbreSuManualOElEspanol) {
    // Each pair is a requested code and the manual it must open. " FR " opening the French file
    // shows that codes are trimmed and matched without regard to case. Unknown, empty and
    // path-like codes all end on Spanish.
    const std::pair<const char*, const char*> casos[] = {
        {"fr", "fr"}, {" FR ", "fr"}, {"es", "es"}, {"en", "es"},  // no English file: Spanish
        {"de", "es"}, {"", "es"}, {"../../etc", "es"},
    };
    for (const auto& [codigo, manual] : casos) {
        // The list is cleared for every case, so each case must cause exactly one opening.
        abiertas_.clear();
        AyudaManual::AbrirManual(QString::fromLatin1(codigo));
        EXPECT_EQ(abiertas_, QStringList{Manual(manual)}) << "'" << codigo << "'";
    }
}

TEST_F(ManualAyuda, SinManualEspanolSeIntentaIgualmente) {
    // With the whole ayuda folder gone, the Spanish path is still handed to the opener. The
    // opener's false result comes back out of AbrirManual, and the path is reported through the
    // out-parameter.
    QDir(carpeta_.path() + "/ayuda").removeRecursively();
    AyudaManual::EstablecerAbridor([this](const QString& ruta) {
        abiertas_ << ruta;
        return false;  // the desktop refuses: nothing is shown
    });
    QString ruta;
    EXPECT_FALSE(AyudaManual::AbrirManual("fr", &ruta));
    EXPECT_EQ(abiertas_, QStringList{Manual("es")});
    EXPECT_EQ(ruta, Manual("es"));  // the caller names it to the user
}

TEST_F(ManualAyuda, AperturaAceptadaDevuelveVerdadero) {
    QString ruta;
    EXPECT_TRUE(AyudaManual::AbrirManual("fr", &ruta));
    EXPECT_EQ(ruta, Manual("fr"));
}

// This test uses no fixture. It checks the real source tree named by VELMORA_SOURCE_DIR, where
// each language, English included, must resolve to its own file.
TEST(ManualAyudaEntregado, LosTresManualesExisten) {
    for (const char* idioma : {"es", "en", "fr"})
        EXPECT_EQ(AyudaManual::RutaManual(idioma, VELMORA_SOURCE_DIR),
                  QStringLiteral(VELMORA_SOURCE_DIR "/ayuda/%1/velmora_foto_quintel_manual_%1.html").arg(idioma))
            << idioma;
}
