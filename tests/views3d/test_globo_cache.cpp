// The globe's raw texture cache: its name rule, the round trip, and the files it refuses.
#include "platform/ArchivoSeguro.h"
#include "platform/Rutas.h"
#include "views3d/modGloboTexturas.h"

#include "apoyo_tuberia.h"
#include "tests/support/apoyo_disco.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <numeric>

namespace {

using modGlobo::MAX_ALTO_TEXTURA_GLOBO;
using modGlobo::MAX_ANCHO_TEXTURA_GLOBO;

class CacheGlobo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        EstablecerCarpetaPrograma(dir_.path());
    }
    void TearDown() override { EstablecerCarpetaPrograma(QString()); }

    QString Ruta(const QString& nombre) const { return dir_.path() + "/recursos/" + nombre; }

    // A cache file written by hand: header fields as given, then n pixel bytes.
    QString Escribir(const QString& nombre, qint32 ancho, qint32 alto, const char etiqueta[4], qint64 n) {
        QDir().mkpath(dir_.path() + "/recursos");
        QFile f(Ruta(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        char c[12];
        qToLittleEndian<qint32>(ancho, c);
        qToLittleEndian<qint32>(alto, c + 4);
        std::memcpy(c + 8, etiqueta, 4);
        f.write(c, 12);
        f.write(QByteArray(static_cast<int>(n), '\x7f'));
        return Ruta(nombre);
    }

    bool Leer(const QString& ruta) {
        int w = -1, h = -1;
        std::vector<std::uint8_t> b;
        return modGlobo::LeerCacheRaw(ruta, MAX_ANCHO_TEXTURA_GLOBO, MAX_ALTO_TEXTURA_GLOBO, w, h, b);
    }

    QTemporaryDir dir_;
};

TEST_F(CacheGlobo, NombreDelArchivo) {
    const QString imagen = dir_.path() + "/img/mundo_200401.jpg";
    QDir().mkpath(dir_.path() + "/img");
    QFile f(imagen);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1000000, 'x'));
    f.close();
    EXPECT_EQ(modGlobo::RutaCacheGlobo(imagen, 8192, 4096),
              dir_.path() + "/recursos/cache_globo_mundo_200401_1000000_8192x4096.raw");
    // Only the last extension goes; a file that cannot be read counts 0 bytes.
    EXPECT_EQ(modGlobo::RutaCacheGlobo(dir_.path() + "/nada/tierra.v2.png", 8192, 4096),
              dir_.path() + "/recursos/cache_globo_tierra.v2_0_8192x4096.raw");
}

TEST_F(CacheGlobo, IdaYVuelta) {
    std::vector<std::uint8_t> bytes(5 * 3 * 4);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    const QString ruta = Ruta("cache_globo_a_1_8192x4096.raw");
    const std::int64_t sincronizaciones = SincronizacionesHechas();
    ASSERT_TRUE(modGlobo::GuardarCacheRaw(ruta, 5, 3, bytes));
    // Read back without a check of its pixels: the file and its folder wait until on the disk.
    EXPECT_EQ(SincronizacionesHechas() - sincronizaciones, 2);
    EXPECT_EQ(QFile(ruta).size(), 12 + 60);
    int w = 0, h = 0;
    std::vector<std::uint8_t> leidos;
    ASSERT_TRUE(modGlobo::LeerCacheRaw(ruta, MAX_ANCHO_TEXTURA_GLOBO, MAX_ALTO_TEXTURA_GLOBO, w, h, leidos));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(leidos, bytes);
    // The header as the format gives it, little-endian.
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(12), QByteArray("\x05\x00\x00\x00\x03\x00\x00\x00RGBA", 12));
}

TEST_F(CacheGlobo, RechazaLosArchivosQueNoCuadran) {
    struct Caso {
        const char* nombre;
        qint32 ancho, alto;
        const char* etiqueta;
        qint64 bytes;
    } casos[] = {
        {"un_byte_de_mas", 4, 2, "RGBA", 33},
        {"un_byte_de_menos", 4, 2, "RGBA", 31},
        {"etiqueta_desordenada", 4, 2, "ABGR", 32},
        {"ancho_cero", 0, 2, "RGBA", 0},
        {"ancho_negativo", -4, 2, "RGBA", 32},
        {"ancho_16385", 16385, 1, "RGBA", 16385 * 4},
        {"ancho_sobre_el_limite", 8193, 1, "RGBA", 8193 * 4},
        {"alto_sobre_el_limite", 1, 4097, "RGBA", 4097 * 4},
        // width x height x 4 overflows 32 bits to a small number: the length must not match it
        {"desborde", 65536, 16384, "RGBA", 0},
    };
    for (const Caso& c : casos) EXPECT_FALSE(Leer(Escribir(c.nombre, c.ancho, c.alto, c.etiqueta, c.bytes))) << c.nombre;
    EXPECT_TRUE(Leer(Escribir("justo", 4, 2, "RGBA", 32)));
    EXPECT_TRUE(Leer(Escribir("en_el_limite", 8192, 1, "RGBA", 8192 * 4)));
    EXPECT_FALSE(Leer(Ruta("no_existe.raw")));
}

// A cache path that is a named pipe or a folder is not a cache file: it is refused without
// waiting for a writer, and the image is decoded instead.
TEST_F(CacheGlobo, UnaTuberiaOUnaCarpetaNoSeLeen) {
    ASSERT_TRUE(QDir().mkpath(Ruta("carpeta.raw")));
    ASSERT_TRUE(apoyo_tuberia::CrearTuberia(Ruta("tuberia.raw")));
    bool leida = true, carpeta = true;
    EXPECT_TRUE(apoyo_tuberia::TerminaSinEsperar({Ruta("tuberia.raw")}, [&] {
        leida = Leer(Ruta("tuberia.raw"));
        carpeta = Leer(Ruta("carpeta.raw"));
    })) << "the reader waited on the pipe";
    EXPECT_FALSE(leida);
    EXPECT_FALSE(carpeta);
}

TEST_F(CacheGlobo, LaEscrituraSustituyeEnteroONada) {
    const QString ruta = Ruta("cache_globo_b_1_8192x4096.raw");
    ASSERT_TRUE(modGlobo::GuardarCacheRaw(ruta, 2, 1, std::vector<std::uint8_t>(8, 9)));
    ASSERT_TRUE(modGlobo::GuardarCacheRaw(ruta, 1, 1, std::vector<std::uint8_t>(4, 3)));
    EXPECT_EQ(QFile(ruta).size(), 16);
    // Fewer bytes than the size says: nothing is written and the old file stays whole.
    EXPECT_FALSE(modGlobo::GuardarCacheRaw(ruta, 4, 4, std::vector<std::uint8_t>(10, 1)));
    EXPECT_EQ(QFile(ruta).size(), 16);
    EXPECT_TRUE(Leer(ruta));
    // No temporary file left beside it.
    EXPECT_EQ(QDir(dir_.path() + "/recursos").entryList(QDir::Files), QStringList{"cache_globo_b_1_8192x4096.raw"});
}

// The disk fills up while a new cache file is written, early (in the header) or late (in the
// pixels), for a small picture (all of it still in a write buffer when the disk refuses it) and a
// larger one: the call fails, the old cache file stays whole and valid, nothing is left beside it.
TEST_F(CacheGlobo, DiscoLlenoConservaLaCacheAnterior) {
    const QString ruta = Ruta("cache_globo_c_1_8192x4096.raw");
    ASSERT_TRUE(modGlobo::GuardarCacheRaw(ruta, 2, 1, std::vector<std::uint8_t>(8, 9)));
    struct Caso {
        rlim_t limite;
        int lado;
    };
    for (const Caso& c : {Caso{0, 4}, Caso{20, 4}, Caso{0, 128}, Caso{6, 128}, Caso{50'000, 128}}) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limite << ", side " << c.lado);
        const std::vector<std::uint8_t> nuevos(c.lado * c.lado * 4, 1);
        const bool guardado = apoyo_disco::ConDiscoLleno(
            c.limite, [&] { return modGlobo::GuardarCacheRaw(ruta, c.lado, c.lado, nuevos); });
        EXPECT_FALSE(guardado);
        EXPECT_EQ(QFile(ruta).size(), 12 + 8);
        int w = 0, h = 0;
        std::vector<std::uint8_t> leidos;
        EXPECT_TRUE(modGlobo::LeerCacheRaw(ruta, MAX_ANCHO_TEXTURA_GLOBO, MAX_ALTO_TEXTURA_GLOBO, w, h, leidos));
        EXPECT_EQ(leidos, std::vector<std::uint8_t>(8, 9));
        EXPECT_EQ(QDir(dir_.path() + "/recursos").entryList(QDir::Files | QDir::Hidden),
                  QStringList{"cache_globo_c_1_8192x4096.raw"});
    }
}

// A cache file that is a link to another file of the user's: the writer replaces the link with
// its own cache file and leaves the other file as it was.
TEST_F(CacheGlobo, UnEnlaceNoLlevaLaEscrituraASuDestino) {
    const QString ajeno = dir_.path() + "/fotos/mi_foto.jpg";
    ASSERT_TRUE(QDir().mkpath(dir_.path() + "/fotos"));
    ASSERT_TRUE(QDir().mkpath(dir_.path() + "/recursos"));
    {
        QFile f(ajeno);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's photo");
    }
    const QString ruta = Ruta("cache_globo_d_1_8192x4096.raw");
    ASSERT_TRUE(QFile::link(ajeno, ruta));
    ASSERT_TRUE(modGlobo::GuardarCacheRaw(ruta, 1, 1, std::vector<std::uint8_t>(4, 7)));
    QFile f(ajeno);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the user's photo"));
    EXPECT_FALSE(QFileInfo(ruta).isSymLink());
    EXPECT_TRUE(Leer(ruta));
}

}  // namespace
