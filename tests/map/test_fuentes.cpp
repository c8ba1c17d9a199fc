// Tile sources: addresses, cache paths, usable files, the Servidores settings, saving bodies.
#include "ayuda_tiles.h"
#include "map/modHTTP.h"

#include "apoyo_imagenes.h"
#include "apoyo_tuberia.h"
#include "tests/support/apoyo_disco.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

class FuentesTiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(carpeta_.valida()); }
    QString Raiz() const { return carpeta_.raiz(); }

    ayuda::CarpetaTemporal carpeta_;
};

TEST_F(FuentesTiles, DireccionesDeCadaFuente) {
    using modHTTP::Fuente;
    struct Caso {
        Fuente fuente;
        const char* url;
    };
    const Caso casos[] = {
        {Fuente::Osm, "https://tile.openstreetmap.org/7/63/42.png"},
        {Fuente::Topo, "https://tile.opentopomap.org/7/63/42.png"},
        {Fuente::Esri, "https://server.arcgisonline.com/ArcGIS/rest/services/World_Imagery/MapServer/tile/7/42/63"},
        {Fuente::Lp, "https://gibs.earthdata.nasa.gov/wmts/epsg3857/best/VIIRS_Black_Marble/default/2016-01-01/"
                     "GoogleMapsCompatible_Level8/7/42/63.png"},
        {Fuente::Dem, "https://s3.amazonaws.com/elevation-tiles-prod/terrarium/7/63/42.png"},
    };
    for (const Caso& c : casos) EXPECT_EQ(modHTTP::URLFuente(c.fuente, 7, 63, 42), QString::fromLatin1(c.url));
}

TEST_F(FuentesTiles, ProveedorEligeCarpetaYDireccion) {
    struct Caso {
        std::int16_t p;
        const char* carpeta;
        const char* url;
    };
    const Caso casos[] = {
        {0, "osm", "https://tile.openstreetmap.org/3/5/2.png"},
        {1, "topo", "https://tile.opentopomap.org/3/5/2.png"},
        {2, "esri", "https://server.arcgisonline.com/ArcGIS/rest/services/World_Imagery/MapServer/tile/3/2/5"},
        {5, "osm", "https://tile.openstreetmap.org/3/5/2.png"},
        {-1, "osm", "https://tile.openstreetmap.org/3/5/2.png"},
    };
    for (const Caso& c : casos) {
        modHTTP::EstablecerProveedor(c.p);
        EXPECT_EQ(modHTTP::CarpetaProveedor(), QString::fromLatin1(c.carpeta)) << c.p;
        EXPECT_EQ(modHTTP::URLTile(3, 5, 2), QString::fromLatin1(c.url)) << c.p;
        // Column before row, ".png", whatever the service's own order and extension.
        EXPECT_EQ(modHTTP::RutaTileCache(3, 5, 2), Raiz() + c.carpeta + "/3/5/2.png") << c.p;
    }
    EXPECT_EQ(modHTTP::RutaTileLP(8, 200, 99), Raiz() + "lp/8/200/99.png");
    EXPECT_EQ(modHTTP::RutaTileDEM(12, 2047, 1500), Raiz() + "dem/12/2047/1500.png");
}

TEST_F(FuentesTiles, RaizConYSinBarraFinal) {
    modHTTP::InicializarHTTP(carpeta_.ruta() + "/otra");
    EXPECT_EQ(modHTTP::RutaCache(), carpeta_.ruta() + "/otra/");
    modHTTP::InicializarHTTP(carpeta_.ruta() + "/otra/");
    EXPECT_EQ(modHTTP::RutaCache(), carpeta_.ruta() + "/otra/");
}

TEST_F(FuentesTiles, ServidoresDelArchivoDeAjustes) {
    ASSERT_TRUE(ayuda::Escribir(carpeta_.ruta() + "/VelmoraFotoQuintel.ini",
                                "[Mapa]\r\nZoom=6\r\n[servidores]\r\nOSM=http://127.0.0.1:8123\r\n"
                                "topo=https://topo.example.net/\r\nesri=ftp://esri.example.net\r\n"
                                "lp=https://user:clave@lp.example.net\r\ndem=https://dem.example.net/ruta\r\n"));
    modHTTP::InicializarHTTP(carpeta_.ruta() + "/cache_tiles");
    const modHTTP::ServidoresTiles s = modHTTP::Servidores();
    const modHTTP::ServidoresTiles porDefecto;
    EXPECT_EQ(s.osm, "http://127.0.0.1:8123");
    EXPECT_EQ(s.topo, "https://topo.example.net");
    EXPECT_EQ(s.esri, porDefecto.esri);  // not http or https
    EXPECT_EQ(s.lp, porDefecto.lp);      // a user name has no place in a base address
    EXPECT_EQ(s.dem, porDefecto.dem);    // only scheme, host and port
    EXPECT_EQ(modHTTP::URLTile(2, 1, 3), "http://127.0.0.1:8123/2/1/3.png");
}

TEST_F(FuentesTiles, BaseDeServidor) {
    struct Caso {
        const char* valor;
        const char* base;  // nullptr: refused
    };
    const Caso casos[] = {
        {"https://a.example.org", "https://a.example.org"},
        {"  HTTPS://A.example.org:8443/  ", "https://a.example.org:8443"},
        {"http://[::1]:9000", "http://[::1]:9000"},
        {"", nullptr},
        {"a.example.org", nullptr},
        {"file:///etc", nullptr},
        {"https://a.example.org/tiles", nullptr},
        {"https://a.example.org/?x=1", nullptr},
        {"https://a.example.org/#f", nullptr},
    };
    for (const Caso& c : casos) {
        const auto base = modHTTP::BaseServidor(QString::fromLatin1(c.valor));
        if (c.base == nullptr)
            EXPECT_FALSE(base.has_value()) << c.valor;
        else
            EXPECT_EQ(base.value_or("(refused)"), QString::fromLatin1(c.base)) << c.valor;
    }
}

TEST_F(FuentesTiles, ArchivoUsableSegunSuLongitud) {
    struct Caso {
        const char* ruta;
        int bytes;
        std::int64_t minimo;
        bool usable;
    };
    const Caso casos[] = {
        {"osm/5/1/1.png", 100, modHTTP::USABLE_MAPA, false}, {"osm/5/1/2.png", 101, modHTTP::USABLE_MAPA, true},
        {"dem/12/1/1.png", 100, modHTTP::USABLE_MAPA, false}, {"lp/5/1/1.png", 50, modHTTP::USABLE_LP, false},
        {"lp/5/1/2.png", 51, modHTTP::USABLE_LP, true},
    };
    for (const Caso& c : casos) {
        ASSERT_TRUE(ayuda::Escribir(Raiz() + c.ruta, QByteArray(c.bytes, 'x')));
        EXPECT_EQ(modHTTP::ArchivoUsable(Raiz() + c.ruta, c.minimo), c.usable) << c.ruta;
    }
    EXPECT_FALSE(modHTTP::TileEnCache(5, 1, 1));
    EXPECT_TRUE(modHTTP::TileEnCache(5, 1, 2));
    EXPECT_TRUE(modHTTP::TileLPEnCache(5, 1, 2));
    EXPECT_FALSE(modHTTP::TileDEMEnCache(12, 1, 1));
    // A folder where the file should be is not a tile.
    QDir().mkpath(Raiz() + "osm/5/1/3.png");
    EXPECT_FALSE(modHTTP::TileEnCache(5, 1, 3));
    EXPECT_FALSE(modHTTP::TileEnCache(5, 9, 9));
}

TEST_F(FuentesTiles, CrearCarpetasCreaTodoElCamino) {
    const QString carpeta = Raiz() + "dem/12/2047";
    modHTTP::CrearCarpetas(carpeta);
    EXPECT_TRUE(QDir(carpeta).exists());
    modHTTP::CrearCarpetas(carpeta);  // again: nothing to do, no error
    // A file in the way is left alone and the call does not fail.
    ASSERT_TRUE(ayuda::Escribir(Raiz() + "bloqueo", "x"));
    modHTTP::CrearCarpetas(Raiz() + "bloqueo/1/2");
    EXPECT_EQ(ayuda::Tamano(Raiz() + "bloqueo"), 1);
}

TEST_F(FuentesTiles, LuzNocturnaPorEncimaDeZoom8NoSePide) {
    EXPECT_FALSE(modHTTP::ObtenerTileLP(9, 0, 0));
    EXPECT_FALSE(modHTTP::DescargarTileLP(9, 0, 0));
    EXPECT_FALSE(QDir(Raiz() + "lp").exists());
}

TEST_F(FuentesTiles, SinSesionNoSeDescarga) {
    modHTTP::CerrarHTTP();
    EXPECT_FALSE(modHTTP::SesionAbierta());
    EXPECT_FALSE(modHTTP::DescargarTileDEM(12, 1, 1));
    EXPECT_FALSE(modHTTP::ObtenerTileLP(3, 1, 1));
}

TEST(CuerpoDeTile, SoloImagenesPlausibles) {
    struct Caso {
        const char* nombre;
        QByteArray cuerpo;
        std::int64_t minimo;
        bool jpeg;
        int lado;
        bool aceptado;
    };
    const QByteArray png = ayuda::PngSolido(256, 256, Qt::red);
    const QByteArray jpeg = ayuda::JpegSolido(256, 256, Qt::blue);
    const Caso casos[] = {
        {"png", png, 100, false, 0, true},
        {"png of terrain", png, 100, false, 256, true},
        {"512 png as terrain", ayuda::PngSolido(512, 512, Qt::red), 100, false, 256, false},
        {"512 png", ayuda::PngSolido(512, 512, Qt::red), 100, false, 0, true},
        {"513 png", ayuda::PngSolido(513, 10, Qt::red), 100, false, 0, false},
        {"30000 x 30000 header", ayuda::CabeceraPng(30000, 30000), 100, true, 0, false},
        {"256 header only", ayuda::CabeceraPng(256, 256, 100), 100, false, 256, true},
        {"300 header only", ayuda::CabeceraPng(300, 300), 100, false, 0, true},
        {"jpeg where png only", jpeg, 100, false, 0, false},
        {"jpeg allowed", jpeg, 101, true, 0, true},
        {"html", QByteArray("<html><body>Not found</body></html>").repeated(10), 100, true, 0, false},
        {"short png", png.left(99), 100, false, 0, false},
        {"png signature, garbage header", QByteArray("\x89PNG").append(QByteArray(200, 'x')), 100, false, 0, false},
        {"empty", QByteArray(), 100, true, 0, false},
        {"chunk claiming 2 GiB", ayuda::PngTrozoDesmedido(), 100, false, 256, false},
        {"png cut inside its data", png.left(png.size() - 20), 100, false, 0, false},
        {"png without its closing chunk", png.left(png.size() - 12), 100, false, 0, false},
        {"bytes after the closing chunk", png + QByteArray(30, 'x'), 100, false, 0, true},
        // Chunks in place, but too little pixel data for 256 x 256 RGBA even at deflate's best.
        {"png too short for its rows", [] {
             QByteArray b = apoyo_imagenes::InicioPng(256, 256, 6, 8);
             apoyo_imagenes::AnadirTrozoPng(b, QByteArray("IDAT") + QByteArray(200, '\0'));
             apoyo_imagenes::AnadirTrozoPng(b, QByteArray("IEND"));
             return b;
         }(), 100, false, 0, false},
        {"jpeg cut short", jpeg.left(jpeg.size() - 10), 100, true, 0, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(modHTTP::CuerpoTileAceptable(c.cuerpo, c.minimo, c.jpeg, c.lado), c.aceptado) << c.nombre;
}

TEST(CuerpoDeTile, LaCabeceraSeLeeSinDecodificador) {
    int ancho = 0, alto = 0;
    EXPECT_TRUE(modHTTP::PngBienFormado(ayuda::CabeceraPng(300, 200), &ancho, &alto));
    EXPECT_EQ(ancho, 300);
    EXPECT_EQ(alto, 200);
    EXPECT_FALSE(modHTTP::PngBienFormado(ayuda::PngTrozoDesmedido()));
    // What no decoder may see decodes to nothing; a good tile decodes whole.
    EXPECT_TRUE(modHTTP::DecodificarTile(ayuda::PngTrozoDesmedido(), false).isNull());
    const QImage bueno = modHTTP::DecodificarTile(ayuda::PngSolido(256, 256, Qt::red), false);
    ASSERT_EQ(bueno.size(), QSize(256, 256));
    EXPECT_EQ(bueno.pixel(100, 100), qRgb(255, 0, 0));
    EXPECT_TRUE(modHTTP::DecodificarTile(ayuda::JpegSolido(64, 64, Qt::blue), false).isNull());
    EXPECT_FALSE(modHTTP::DecodificarTile(ayuda::JpegSolido(64, 64, Qt::blue), true).isNull());
}

// ---- decoding a tile body ----------------------------------------------------------------

// What every caller of DecodificarTile makes of a tile (the texture upload and the terrain reader
// convert it to RGBA8888 and copy its rows), and where two of those first differ.
using apoyo_imagenes::BytesRGBA;
using apoyo_imagenes::PrimeraDiferencia;

// What a tile body gave before PNG tiles were read here: Qt's decoder, straight on the body.
std::vector<std::uint8_t> BytesDeQt(const QByteArray& cuerpo, const char* formato) {
    QBuffer buffer;
    buffer.setData(cuerpo);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer, formato);
    return BytesRGBA(lector.read());
}

// A tile of every kind of PNG, interlaced or not, reaches its callers with the very bytes Qt's
// decoder gave them: the map looks as it did. The one exception is a 16-bit RGB picture with a
// transparent colour, whose pixels Qt's decoder mixes up: it now shows its own pixels.
TEST(CuerpoDeTile, CadaClaseDePngDaLosPixelesDeAntes) {
    using apoyo_imagenes::EmpaquetarMuestras;
    constexpr std::uint32_t ancho = 61, alto = 19;
    std::mt19937 azar(31);
    for (const apoyo_imagenes::ClasePng& c : apoyo_imagenes::ClasesDePng()) {
        const std::vector<std::uint32_t> muestras = apoyo_imagenes::MuestrasDe(c, ancho, alto, azar);
        const QByteArray png =
            apoyo_imagenes::PngDeFilas(ancho, alto, c.tipo, c.bits, EmpaquetarMuestras(muestras, c.bits, ancho * c.canales), c.trozos);
        const QByteArray entrelazada = apoyo_imagenes::PngEntrelazada(ancho, alto, c.tipo, c.bits, c.canales, muestras, c.trozos);
        for (const auto& [nombre, cuerpo] : {std::pair{std::string(c.nombre), png}, std::pair{std::string(c.nombre) + " interlaced", entrelazada}}) {
            const std::vector<std::uint8_t> antes =
                c.revueltaPorQt ? apoyo_imagenes::RgbaSinRevolver(muestras) : BytesDeQt(cuerpo, "png");
            ASSERT_EQ(antes.size(), std::size_t{ancho} * alto * 4) << nombre << ": Qt did not decode it";
            const QImage tile = modHTTP::DecodificarTile(cuerpo, false);
            ASSERT_EQ(tile.size(), QSize(ancho, alto)) << nombre;
            const std::vector<std::uint8_t> ahora = BytesRGBA(tile);
            EXPECT_TRUE(ahora == antes) << nombre << ": first difference at " << PrimeraDiferencia(ahora, antes);
        }
    }
}

// A PNG's pixel data may go on after the last row (megabytes of zeros in a few kilobytes): the
// tile loads with its rows' pixels, interlaced or not, from a body or from the cache.
TEST(CuerpoDeTile, UnPngTerminaEnSuUltimaFila) {
    using namespace apoyo_imagenes;
    // A map-like picture with transparent parts, as RGBA rows, then 4 MB of zeros.
    const QImage terreno = TerrenoReal(256, 256, true).convertToFormat(QImage::Format_RGBA8888);
    QByteArray datos;
    for (int y = 0; y < terreno.height(); ++y)
        datos.append('\0').append(reinterpret_cast<const char*>(terreno.constScanLine(y)), terreno.width() * 4);
    QByteArray conCola = InicioPng(256, 256, 6, 8);
    AnadirTrozoPng(conCola, QByteArray("IDAT") + qCompress(datos + QByteArray(4 << 20, '\0')).mid(4));
    AnadirTrozoPng(conCola, QByteArray("IEND"));
    std::vector<std::uint8_t> negro;
    for (int i = 0; i < 256 * 256; ++i) negro.insert(negro.end(), {0, 0, 0, 255});
    const struct {
        const char* nombre;
        QByteArray cuerpo;
        std::vector<std::uint8_t> pixeles;
    } casos[] = {
        {"rgba, 4 MB after its rows", conCola, BytesRGBA(terreno)},
        {"palette, 32 MB after its rows", PngNegro(256, 256, 3, 8, false, 32u << 20), negro},
        {"interlaced grey, 32 MB after its rows", PngNegro(256, 256, 0, 8, true, 32u << 20), negro},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : casos) {
        ASSERT_LE(c.cuerpo.size(), modHTTP::TAMANO_MAXIMO_CUERPO) << c.nombre;
        EXPECT_TRUE(modHTTP::CuerpoTileAceptable(c.cuerpo, modHTTP::USABLE_MAPA, true, 256)) << c.nombre;
        const std::vector<std::uint8_t> deCuerpo = BytesRGBA(modHTTP::DecodificarTile(c.cuerpo, true));
        EXPECT_TRUE(deCuerpo == c.pixeles) << c.nombre << ": first difference at " << PrimeraDiferencia(deCuerpo, c.pixeles);
        const QString ruta = dir.path() + "/tile.png";
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.cuerpo);
        f.close();
        EXPECT_TRUE(BytesRGBA(modHTTP::DecodificarArchivoTile(ruta, true)) == c.pixeles) << c.nombre << " from a file";
    }
}

// A damaged PNG tile is refused whole, whether its structure shows it (chunks cut short) or only
// its rows do (a bad filter, a broken zlib stream, rows missing, no palette): never part of a
// picture. What lies after the last row is not checked.
TEST(CuerpoDeTile, UnPngDanadoSeRechaza) {
    const apoyo_imagenes::PngsDanados pngs = apoyo_imagenes::PngsDanadosDe(64, 32, 5);
    const std::vector<std::uint8_t> pixeles = BytesRGBA(modHTTP::DecodificarTile(pngs.bueno, false));
    ASSERT_EQ(pixeles.size(), std::size_t{64} * 32 * 4);
    std::vector<std::pair<const char*, QByteArray>> danados = pngs.danados;
    danados.emplace_back("cut inside its chunks", pngs.bueno.left(pngs.bueno.size() - 20));
    for (const auto& [nombre, cuerpo] : danados) EXPECT_TRUE(modHTTP::DecodificarTile(cuerpo, true).isNull()) << nombre;
    // Readable, as an image file is: the read ends with the last row, so the CRC of the chunk
    // that holds it and IEND's are never read (Qt's decoder refused these two).
    for (const auto& [nombre, cuerpo] : pngs.trasLaUltimaFila)
        EXPECT_TRUE(BytesRGBA(modHTTP::DecodificarTile(cuerpo, false)) == pixeles) << nombre;
}

// Arithmetic-coded JPEG tiles are kept and decoded where the system's decoder reads them, with
// its pixels; they meet the limits of any JPEG tile (complete, at most 512 pixels a side, a
// kind the decoder reads: a lossless frame is refused).
TEST(CuerpoDeTile, UnJpegAritmeticoSeAceptaSiElDecodificadorLoLee) {
    using namespace apoyo_imagenes;
    if (BytesDeQt(JpegAritmetica(), "jpeg").empty())
        GTEST_SKIP() << "this system's JPEG decoder does not read arithmetic-coded files";
    for (const auto& [nombre, jpeg] : {std::pair{"sequential", JpegAritmetica()}, std::pair{"progressive", JpegAritmeticaProgresiva()},
                                       std::pair{"grey with restarts", JpegAritmeticaGrisReinicios()}}) {
        EXPECT_TRUE(modHTTP::CuerpoTileAceptable(jpeg, 100, true)) << nombre;
        EXPECT_FALSE(modHTTP::CuerpoTileAceptable(jpeg, 100, false)) << nombre;
        const std::vector<std::uint8_t> tile = BytesRGBA(modHTTP::DecodificarTile(jpeg, true));
        const std::vector<std::uint8_t> qt = BytesDeQt(jpeg, "jpeg");
        EXPECT_EQ(tile.size(), std::size_t{24} * 16 * 4) << nombre;
        EXPECT_TRUE(tile == qt) << nombre << ": first difference at " << PrimeraDiferencia(tile, qt);
    }
    const QByteArray entera = JpegAritmetica();
    QByteArray sinPerdidas = entera;
    const qsizetype sof = sinPerdidas.indexOf(QByteArray("\xFF\xC9", 2));
    ASSERT_GT(sof, 0);
    sinPerdidas[sof + 1] = '\xCB';  // the same frame, lossless
    const struct {
        const char* nombre;
        QByteArray cuerpo;
    } rechazados[] = {
        {"cut before its end marker", entera.left(entera.size() - 2)},
        {"2048 x 1024", JpegAritmeticaLisa()},
        {"lossless", sinPerdidas},
    };
    for (const auto& c : rechazados) {
        EXPECT_FALSE(modHTTP::CuerpoTileAceptable(c.cuerpo, 100, true)) << c.nombre;
        EXPECT_TRUE(modHTTP::DecodificarTile(c.cuerpo, true).isNull()) << c.nombre;
    }
}

// A tile file is read only when it is a regular file: a named pipe in the cache is not waited on.
TEST(CuerpoDeTile, ArchivoDeTileSoloSiEsRegular) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tuberia = dir.path() + "/1.png", bueno = dir.path() + "/2.png";
    ASSERT_TRUE(apoyo_tuberia::CrearTuberia(tuberia));
    QFile f(bueno);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ayuda::PngSolido(256, 256, Qt::red));
    f.close();
    QImage deTuberia, deArchivo;
    EXPECT_TRUE(apoyo_tuberia::TerminaSinEsperar({tuberia}, [&] {
        deTuberia = modHTTP::DecodificarArchivoTile(tuberia, true);
        deArchivo = modHTTP::DecodificarArchivoTile(bueno, true);
    })) << "the reader waited on the pipe";
    EXPECT_TRUE(deTuberia.isNull());
    EXPECT_EQ(deArchivo.size(), QSize(256, 256));
}

TEST(EscrituraAtomica, ReemplazaEnteroSinRestos) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/1.png";
    ASSERT_TRUE(modHTTP::EscribirArchivoAtomico(ruta, QByteArray(1000, 'a')));
    ASSERT_TRUE(modHTTP::EscribirArchivoAtomico(ruta, QByteArray(200, 'b')));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(200, 'b'));  // no tail of the longer file left
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_FALSE(modHTTP::EscribirArchivoAtomico(dir.path() + "/no/existe/1.png", "x"));
}

// A full disk while a tile is saved: the call fails and the tile already in the cache stays whole.
TEST(EscrituraAtomica, DiscoLlenoConservaElTileAnterior) {
    QTemporaryDir dir;
    const QString ruta = dir.path() + "/1.png";
    const QByteArray anterior = ayuda::PngSolido(256, 256, Qt::red);
    ASSERT_TRUE(modHTTP::EscribirArchivoAtomico(ruta, anterior));
    for (const rlim_t limite : {rlim_t{0}, rlim_t{100}}) {
        const bool escrito = apoyo_disco::ConDiscoLleno(
            limite, [&] { return modHTTP::EscribirArchivoAtomico(ruta, ayuda::PngSolido(256, 256, Qt::blue)); });
        EXPECT_FALSE(escrito) << limite;
    }
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), anterior);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"1.png"});
}

// A tile path that is a link to a file elsewhere: the tile replaces the link, the other file stays.
TEST(EscrituraAtomica, UnEnlaceNoLlevaLaEscrituraASuDestino) {
    QTemporaryDir dir;
    const QString ajeno = dir.path() + "/ajeno.txt", ruta = dir.path() + "/1.png";
    {
        QFile f(ajeno);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
    }
    ASSERT_TRUE(QFile::link(ajeno, ruta));
    ASSERT_TRUE(modHTTP::EscribirArchivoAtomico(ruta, QByteArray(300, 't')));
    QFile f(ajeno);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the user's own file"));
    EXPECT_FALSE(QFileInfo(ruta).isSymLink());
    EXPECT_EQ(QFileInfo(ruta).size(), 300);
}

TEST(PeticionDeTile, CabecerasYRedirecciones) {
    const QNetworkRequest p = modHTTP::PeticionTile(QUrl("https://a.example.org/1/2/3.png"), "Agente/1", true);
    EXPECT_EQ(p.header(QNetworkRequest::UserAgentHeader).toByteArray(), "Agente/1");
    EXPECT_EQ(p.rawHeader("Accept"), "image/png");
    // Redirects may never go from https to http.
    EXPECT_EQ(p.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(), QNetworkRequest::NoLessSafeRedirectPolicy);
    EXPECT_FALSE(modHTTP::PeticionTile(QUrl("https://a/"), "A", false).hasRawHeader("Accept"));
}

}  // namespace
