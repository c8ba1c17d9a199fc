// The committed star file recursos/estrellas.dat: the Bright Star Catalogue with names.
#include "ficheros_cielo.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ficheros_cielo;

namespace {

const QList<Estrella>& Catalogo() {
    static const auto estrellas = LeerEstrellas(Recurso("estrellas.dat"));
    if (!estrellas)
        ADD_FAILURE() << "estrellas.dat is missing or not a well-formed star file";
    static const QList<Estrella> vacio;
    return estrellas ? *estrellas : vacio;
}

const Estrella* PorNombre(const QByteArray& nombre) {
    const auto& c = Catalogo();
    const auto it = std::find_if(c.begin(), c.end(), [&](const Estrella& e) { return e.nombre == nombre; });
    return it == c.end() ? nullptr : &*it;
}

TEST(Estrellas, EveryStarOfTheBrightStarCatalogueInRange) {
    const auto& c = Catalogo();
    EXPECT_EQ(c.size(), 9096);
    for (qsizetype i = 0; i < c.size(); ++i) {
        const Estrella& e = c[i];
        ASSERT_TRUE(e.ra >= 0 && e.ra < 360 && e.dec >= -90 && e.dec <= 90 && e.mag > -2 && e.mag < 8)
            << "star " << i << " at " << e.ra << ", " << e.dec << " magnitude " << e.mag;
        ASSERT_FALSE(e.nombre.isEmpty()) << "star " << i << " has no name";
    }
    // Brightest first, as the catalogue is ordered.
    ASSERT_FALSE(c.isEmpty());
    EXPECT_EQ(c.front().nombre, "Sirius");
}

TEST(Estrellas, BrightStarsCarryTheirProperNamesAndPositions) {
    const struct {
        const char* nombre;
        float ra, dec, mag;
    } casos[] = {
        {"Sirius", 101.29f, -16.72f, -1.46f},
        {"Canopus", 95.99f, -52.70f, -0.72f},
        {"Betelgeuse", 88.79f, 7.41f, 0.50f},
        {"Vega", 279.23f, 38.78f, 0.03f},
        {"Polaris", 37.95f, 89.26f, 2.02f},
        {"Rigil Kentaurus", 219.90f, -60.84f, -0.01f},
    };
    for (const auto& k : casos) {
        const Estrella* e = PorNombre(k.nombre);
        ASSERT_NE(e, nullptr) << k.nombre;
        EXPECT_NEAR(e->ra, k.ra, 0.01) << k.nombre;
        EXPECT_NEAR(e->dec, k.dec, 0.01) << k.nombre;
        EXPECT_NEAR(e->mag, k.mag, 0.001) << k.nombre;
    }
}

TEST(Estrellas, UnnamedStarsFallBackToTheirDesignation) {
    // Bayer letter and constellation, Flamsteed number, else the Bright Star number.
    for (const char* nombre : {"Rho For", "Xi2 Sgr", "Nu2 CMa", "18 Pup", "HR 1760"})
        EXPECT_NE(PorNombre(nombre), nullptr) << nombre;
}

TEST(Estrellas, NamesAreWindows1252) {
    // An accented name is one byte per letter, not UTF-8.
    EXPECT_NE(PorNombre("Cital\xE1"), nullptr);
    for (const Estrella& e : Catalogo()) {
        for (char b : e.nombre) {
            const auto u = static_cast<unsigned char>(b);
            // Control characters and the five bytes the code page leaves undefined.
            ASSERT_FALSE(u < 0x20 || u == 0x7F || u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D)
                << e.nombre.toHex().constData();
        }
    }
}

}  // namespace
