// The committed constellation file recursos/constelaciones.dat: the 88 figures drawn between stars
// of the star file.
#include "ficheros_cielo.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <utility>

using namespace ficheros_cielo;
using modGlobo::CatalogoConstelaciones;
using modGlobo::CatalogoEstrellas;

namespace {

// The catalogue is read on the first call only, through the static lambda. The check runs on every
// call, so each test that asks for the figures records its own failure when the read went wrong,
// not just the first one.
const CatalogoConstelaciones& Figuras() {
    static CatalogoConstelaciones c;
    static const bool leido = [] {
        return modGlobo::LeerFicheroConstelaciones(Recurso("constelaciones.dat"), c) ==
               modGlobo::LecturaCatalogo::Correcta;
    }();
    if (!leido) ADD_FAILURE() << "constelaciones.dat is missing or not a well-formed constellation file";
    return c;
}

// Read once, like the figures, but no failure is reported here. A missing or bad star file only
// shows up in the checks that follow: an empty star set, or a star name that is not found.
const CatalogoEstrellas& Estrellas() {
    static CatalogoEstrellas e;
    static const bool leido = modGlobo::LeerFicheroEstrellas(Recurso("estrellas.dat"), e) ==
                              modGlobo::LecturaCatalogo::Correcta;
    (void)leido;
    return e;
}

// A sky point by its exact float components: an end must sit on a star, not near it.
using Punto = std::array<float, 3>;

// A linear search for an exact match. It returns the first position when a name repeats, and -1
// when the name is absent, which callers test with `>= 0`.
int Indice(const std::vector<QString>& v, const char* nombre) {
    const auto it = std::find(v.begin(), v.end(), QString::fromLatin1(nombre));
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

TEST(Constelaciones, EightyEightNamedFiguresWithValidIndices) {
    const auto& c = Figuras();
    ASSERT_EQ(c.NumConstelaciones(), 88);
    EXPECT_EQ(QSet<QString>(c.ConstelNombre.begin(), c.ConstelNombre.end()).size(), 88) << "names repeat";
    // The expected file size has 8 bytes before the segments, a fixed record per segment, and for
    // each name 2 bytes plus one byte per letter. A file holding one segment and the single name
    // "Crux" would be 8 + BYTES_SEGMENTO + 6 bytes. Equality means nothing trails the last name.
    qint64 bytes = 8 + static_cast<qint64>(c.NumSegmentos()) * modGlobo::BYTES_SEGMENTO;
    for (const QString& n : c.ConstelNombre) bytes += 2 + n.size();
    EXPECT_EQ(QFileInfo(Recurso("constelaciones.dat")).size(), bytes) << "bytes after the last segment";
    for (const char* nombre : {"Orion", "Ursa Major", "Crux", "Scorpius", "Andromeda"})
        EXPECT_GE(Indice(c.ConstelNombre, nombre), 0) << nombre;

    // The figure index is asserted to be in range before it is used as a subscript, so a bad index
    // stops the test rather than writing outside the vector.
    std::vector<int> porConstelacion(c.ConstelNombre.size(), 0);
    for (std::size_t i = 0; i < c.SegConstel.size(); ++i) {
        const int k = c.SegConstel[i];
        ASSERT_TRUE(k >= 0 && k < c.NumConstelaciones()) << "segment " << i << " index " << k;
        ++porConstelacion[static_cast<std::size_t>(k)];
    }
    for (std::size_t k = 0; k < c.ConstelNombre.size(); ++k) {
        EXPECT_GT(porConstelacion[k], 0) << c.ConstelNombre[k].toStdString() << " has no lines";
        // Every figure then has the direction its name is written at.
        const float x = c.EtiquetaX[k], y = c.EtiquetaY[k], z = c.EtiquetaZ[k];
        EXPECT_NEAR(x * x + y * y + z * z, 1.0, 1e-5) << c.ConstelNombre[k].toStdString();
    }
}

TEST(Constelaciones, EveryLineEndIsAStar) {
    const auto& e = Estrellas();
    std::set<Punto> estrellas;
    // std::array compares element by element, so it can key a std::set. A lookup then needs
    // bit-equal floats: an end that is a rounding step away from its star is not found.
    for (std::size_t i = 0; i < e.EstrellaX.size(); ++i) estrellas.insert({e.EstrellaX[i], e.EstrellaY[i], e.EstrellaZ[i]});
    ASSERT_FALSE(estrellas.empty());
    const auto& c = Figuras();
    for (std::size_t i = 0; i < c.SegConstel.size(); ++i) {
        EXPECT_TRUE(estrellas.count({c.SegX1[i], c.SegY1[i], c.SegZ1[i]})) << "segment " << i << " first end";
        EXPECT_TRUE(estrellas.count({c.SegX2[i], c.SegY2[i], c.SegZ2[i]})) << "segment " << i << " second end";
    }
}

// Whether the figure's lines lead from one star to the other, directly or through other stars.
bool Unidas(const CatalogoConstelaciones& c, int k, Punto a, Punto b) {
    // A breadth-first walk. The list grows while it is read by index, because push_back would
    // invalidate iterators. With lines A-B and B-C and start A, pass 0 adds B, pass 1 adds C, and
    // pass 2 adds nothing, so the loop ends and C counts as joined.
    std::vector<Punto> alcanzadas{a};
    for (std::size_t n = 0; n < alcanzadas.size(); ++n)
        for (std::size_t i = 0; i < c.SegConstel.size(); ++i) {
            if (c.SegConstel[i] != k) continue;
            const Punto p1{c.SegX1[i], c.SegY1[i], c.SegZ1[i]}, p2{c.SegX2[i], c.SegY2[i], c.SegZ2[i]};
            // Lines have no direction, so each one is tried both ways.
            for (const auto& [desde, hasta] : {std::pair{p1, p2}, std::pair{p2, p1}})
                if (desde == alcanzadas[n] && std::find(alcanzadas.begin(), alcanzadas.end(), hasta) == alcanzadas.end())
                    alcanzadas.push_back(hasta);
        }
    return std::find(alcanzadas.begin(), alcanzadas.end(), b) != alcanzadas.end();
}

TEST(Constelaciones, FiguresJoinTheirNamedStars) {
    const struct {
        const char* constelacion;
        const char* estrella1;
        const char* estrella2;
    } casos[] = {
        {"Orion", "Betelgeuse", "Bellatrix"},
        {"Orion", "Betelgeuse", "Rigel"},
        {"Ursa Major", "Dubhe", "Merak"},
        {"Cygnus", "Deneb", "Sadr"},
        {"Scorpius", "Antares", "Shaula"},
        {"Crux", "Acrux", "Gacrux"},
    };
    const auto& c = Figuras();
    const auto& e = Estrellas();
    // Gives nullopt for a name missing from the star file, so the assertion below can tell a
    // missing star from a missing line.
    const auto posicion = [&](const char* nombre) -> std::optional<Punto> {
        const int i = Indice(e.EstrellaNombre, nombre);
        if (i < 0) return std::nullopt;
        const auto j = static_cast<std::size_t>(i);
        return Punto{e.EstrellaX[j], e.EstrellaY[j], e.EstrellaZ[j]};
    };
    for (const auto& caso : casos) {
        const int k = Indice(c.ConstelNombre, caso.constelacion);
        const auto a = posicion(caso.estrella1), b = posicion(caso.estrella2);
        // Both lookups run before either assertion; the first failing case ends the test.
        ASSERT_GE(k, 0) << caso.constelacion;
        ASSERT_TRUE(a && b) << caso.estrella1 << " or " << caso.estrella2 << " is not in the star file";
        EXPECT_TRUE(Unidas(c, k, *a, *b)) << caso.constelacion << ": " << caso.estrella1 << " - " << caso.estrella2;
    }
}

}  // namespace
