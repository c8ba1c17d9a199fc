// The committed star file recursos/estrellas.dat: the Bright Star Catalogue with names.
#include "engine/modAstro.h"
#include "ficheros_cielo.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>

using namespace ficheros_cielo;
using modGlobo::CatalogoEstrellas;

namespace {

const CatalogoEstrellas& Catalogo() {
    static CatalogoEstrellas c;
    static const bool leido = [] {
        return modGlobo::LeerFicheroEstrellas(Recurso("estrellas.dat"), c) == modGlobo::LecturaCatalogo::Correcta;
    }();
    if (!leido) ADD_FAILURE() << "estrellas.dat is missing or not a well-formed star file";
    return c;
}

int PorNombre(const QString& nombre) {
    const auto& n = Catalogo().EstrellaNombre;
    const auto it = std::find(n.begin(), n.end(), nombre);
    return it == n.end() ? -1 : static_cast<int>(it - n.begin());
}

TEST(Estrellas, EveryStarOfTheBrightStarCatalogueInRange) {
    const auto& c = Catalogo();
    EXPECT_EQ(c.Num(), 9096);
    for (std::size_t i = 0; i < c.EstrellaNombre.size(); ++i) {
        const float x = c.EstrellaX[i], y = c.EstrellaY[i], z = c.EstrellaZ[i];
        ASSERT_NEAR(x * x + y * y + z * z, 1.0, 1e-5) << "star " << i;
        ASSERT_TRUE(c.EstrellaMag[i] > -2 && c.EstrellaMag[i] < 8) << "star " << i << " magnitude " << c.EstrellaMag[i];
        ASSERT_FALSE(c.EstrellaNombre[i].isEmpty()) << "star " << i << " has no name";
    }
    // Nothing after the last record: one byte a letter in the names.
    qint64 bytes = 4;
    for (const QString& n : c.EstrellaNombre) bytes += modGlobo::BYTES_ESTRELLA + n.size();
    EXPECT_EQ(QFileInfo(Recurso("estrellas.dat")).size(), bytes);
    // Brightest first, as the catalogue is ordered.
    ASSERT_GT(c.Num(), 0);
    EXPECT_EQ(c.EstrellaNombre.front(), QStringLiteral("Sirius"));
}

TEST(Estrellas, BrightStarsCarryTheirProperNamesAndPositions) {
    const struct {
        const char* nombre;
        double ra, dec;
        float mag;
    } casos[] = {
        {"Sirius", 101.29, -16.72, -1.46f},
        {"Canopus", 95.99, -52.70, -0.72f},
        {"Betelgeuse", 88.79, 7.41, 0.50f},
        {"Vega", 279.23, 38.78, 0.03f},
        {"Polaris", 37.95, 89.26, 2.02f},
        {"Rigil Kentaurus", 219.90, -60.84, -0.01f},
    };
    const auto& c = Catalogo();
    for (const auto& k : casos) {
        const int i = PorNombre(QString::fromLatin1(k.nombre));
        ASSERT_GE(i, 0) << k.nombre;
        const auto j = static_cast<std::size_t>(i);
        double ra = 0, dec = 0;
        RaDec(c.EstrellaX[j], c.EstrellaY[j], c.EstrellaZ[j], ra, dec);
        // Near the pole a right ascension is a short arc: compare on the sky.
        EXPECT_NEAR((ra - k.ra) * std::cos(dec * modAstro::GRAD_A_RAD), 0, 0.011) << k.nombre;
        EXPECT_NEAR(dec, k.dec, 0.011) << k.nombre;
        EXPECT_NEAR(c.EstrellaMag[j], k.mag, 0.001) << k.nombre;
    }
}

TEST(Estrellas, UnnamedStarsFallBackToTheirDesignation) {
    // Bayer letter and constellation, Flamsteed number, else the Bright Star number.
    for (const char* nombre : {"Rho For", "Xi2 Sgr", "Nu2 CMa", "18 Pup", "HR 1760"})
        EXPECT_GE(PorNombre(QString::fromLatin1(nombre)), 0) << nombre;
}

TEST(Estrellas, NamesAreWindows1252) {
    // An accented name is one byte per letter in the file, read as that letter.
    EXPECT_GE(PorNombre(QStringLiteral("Cital\u00e1")), 0);
    for (const QString& nombre : Catalogo().EstrellaNombre) {
        for (const QChar ch : nombre) {
            const char16_t u = ch.unicode();
            // Control characters and the five bytes the code page leaves undefined.
            ASSERT_FALSE(u < 0x20 || u == 0x7F || u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D)
                << nombre.toStdString();
        }
    }
}

}  // namespace
