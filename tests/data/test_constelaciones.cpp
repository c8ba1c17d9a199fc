// The committed constellation file recursos/constelaciones.dat: the 88 figures drawn between stars
// of the star file.
#include "ficheros_cielo.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <utility>

using namespace ficheros_cielo;

namespace {

const Constelaciones& Figuras() {
    static const auto c = LeerConstelaciones(Recurso("constelaciones.dat"));
    if (!c)
        ADD_FAILURE() << "constelaciones.dat is missing or not a well-formed constellation file";
    static const Constelaciones vacio;
    return c ? *c : vacio;
}

const QList<Estrella>& Estrellas() {
    static const QList<Estrella> e = LeerEstrellas(Recurso("estrellas.dat")).value_or(QList<Estrella>());
    return e;
}

using Punto = std::pair<float, float>;  // right ascension, declination in degrees

TEST(Constelaciones, EightyEightNamedFiguresWithValidIndices) {
    const auto& c = Figuras();
    ASSERT_EQ(c.nombres.size(), 88);
    EXPECT_EQ(QSet<QByteArray>(c.nombres.begin(), c.nombres.end()).size(), 88) << "names repeat";
    for (const char* nombre : {"Orion", "Ursa Major", "Crux", "Scorpius", "Andromeda"})
        EXPECT_TRUE(c.nombres.contains(nombre)) << nombre;

    QList<int> porConstelacion(c.nombres.size(), 0);
    for (qsizetype i = 0; i < c.segmentos.size(); ++i) {
        const int k = c.segmentos[i].constelacion;
        ASSERT_TRUE(k >= 0 && k < c.nombres.size()) << "segment " << i << " index " << k;
        ++porConstelacion[k];
    }
    for (qsizetype k = 0; k < c.nombres.size(); ++k)
        EXPECT_GT(porConstelacion[k], 0) << c.nombres[k].constData() << " has no lines";
}

TEST(Constelaciones, EveryLineEndIsAStar) {
    QSet<QByteArray> estrellas;  // exact bit patterns: an end must sit on a star, not near it
    const auto clave = [](float ra, float dec) {
        return QByteArray(reinterpret_cast<const char*>(&ra), 4) + QByteArray(reinterpret_cast<const char*>(&dec), 4);
    };
    for (const Estrella& e : Estrellas())
        estrellas.insert(clave(e.ra, e.dec));
    ASSERT_FALSE(estrellas.isEmpty());
    const auto& c = Figuras();
    for (qsizetype i = 0; i < c.segmentos.size(); ++i) {
        const Segmento& s = c.segmentos[i];
        EXPECT_TRUE(estrellas.contains(clave(s.ra1, s.dec1))) << "segment " << i << " first end";
        EXPECT_TRUE(estrellas.contains(clave(s.ra2, s.dec2))) << "segment " << i << " second end";
    }
}

// Whether the figure's lines lead from one star to the other, directly or through other stars.
bool Unidas(const Constelaciones& c, int k, Punto a, Punto b) {
    QList<Punto> alcanzadas{a};
    for (qsizetype n = 0; n < alcanzadas.size(); ++n)
        for (const Segmento& s : c.segmentos) {
            if (s.constelacion != k)
                continue;
            const Punto p1{s.ra1, s.dec1}, p2{s.ra2, s.dec2};
            for (const auto& [desde, hasta] : {std::pair{p1, p2}, std::pair{p2, p1}})
                if (desde == alcanzadas[n] && !alcanzadas.contains(hasta))
                    alcanzadas << hasta;
        }
    return alcanzadas.contains(b);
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
    const auto& estrellas = Estrellas();
    const auto posicion = [&](const char* nombre) -> std::optional<Punto> {
        const auto it = std::find_if(estrellas.begin(), estrellas.end(),
                                     [&](const Estrella& e) { return e.nombre == nombre; });
        return it == estrellas.end() ? std::nullopt : std::optional<Punto>({it->ra, it->dec});
    };
    for (const auto& caso : casos) {
        const int k = static_cast<int>(c.nombres.indexOf(caso.constelacion));
        const auto a = posicion(caso.estrella1), b = posicion(caso.estrella2);
        ASSERT_GE(k, 0) << caso.constelacion;
        ASSERT_TRUE(a && b) << caso.estrella1 << " or " << caso.estrella2 << " is not in the star file";
        EXPECT_TRUE(Unidas(c, k, *a, *b)) << caso.constelacion << ": " << caso.estrella1 << " - " << caso.estrella2;
    }
}

}  // namespace
