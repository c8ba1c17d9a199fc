// Paths beside the program.
#include "platform/Rutas.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// An empty folder reverts CarpetaPrograma to the application's own folder, and a set folder loses
// its trailing slash.
TEST(Rutas, CarpetaDelProgramaYSustituto) {
    EstablecerCarpetaPrograma({});
    EXPECT_EQ(CarpetaPrograma(), QCoreApplication::applicationDirPath());
    EstablecerCarpetaPrograma(QStringLiteral("/tmp/velmora/"));
    EXPECT_EQ(CarpetaPrograma(), QStringLiteral("/tmp/velmora"));
    // RutaJuntoPrograma accepts backslashes and a leading separator and yields a slash-separated
    // path under the set folder.
    EXPECT_EQ(RutaJuntoPrograma(u"\\recursos\\lang_es.ini"), QStringLiteral("/tmp/velmora/recursos/lang_es.ini"));
    EXPECT_EQ(RutaJuntoPrograma(u"VelmoraFotoQuintel.ini"), QStringLiteral("/tmp/velmora/VelmoraFotoQuintel.ini"));
    EstablecerCarpetaPrograma({});
    EXPECT_EQ(CarpetaPrograma(), QCoreApplication::applicationDirPath());
}

TEST(Rutas, UnirConAmbosSeparadores) {
    const struct {
        const char* carpeta;
        const char* relativa;
        const char* esperado;
    } casos[] = {
        {"/a/b", "recursos\\mundo_texturas\\luna.jpg", "/a/b/recursos/mundo_texturas/luna.jpg"},
        {"/a/b/", "\\recursos/x.dat", "/a/b/recursos/x.dat"},
        {"/a/b", "//x", "/a/b/x"},
        {"/a/b", "", "/a/b"},
        {"/", "x", "/x"},
        {"", "x/y", "x/y"},
    };
    // The streamed message names the failing folder and relative pair.
    for (const auto& c : casos)
        EXPECT_EQ(UnirRuta(QString::fromUtf8(c.carpeta), QString::fromUtf8(c.relativa)), QString::fromUtf8(c.esperado))
            << c.carpeta << " + " << c.relativa;
}

}  // namespace
