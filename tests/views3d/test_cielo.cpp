// The globe's sky without a window: the star and constellation files, the sky projection, the
// Earth's occlusion, picking, the layer panel's rows and the hover labels' placement.
#include "engine/modAstro.h"
#include "views3d/modCatalogosCielo.h"
#include "views3d/modCielo.h"
#include "map/modOpenGL.h"

#include "apoyo_tuberia.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QMatrix4x4>
#include <QVector4D>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace modGlobo;

namespace {

// ---------------------------------------------------------------- file fixtures

class Fichero {
public:
    Fichero& I32(qint32 v) { return Poner(v); }
    Fichero& I16(qint16 v) { return Poner(v); }
    Fichero& F32(float v) {
        quint32 b = 0;
        std::memcpy(&b, &v, 4);
        return Poner(b);
    }
    Fichero& Bytes(const QByteArray& b) {
        d.append(b);
        return *this;
    }
    QByteArray d;

private:
    template <typename T>
    Fichero& Poner(T v) {
        char b[sizeof(T)];
        qToLittleEndian<T>(v, b);
        d.append(b, sizeof(T));
        return *this;
    }
};

Fichero& Estrella(Fichero& f, float ra, float dec, float mag, const QByteArray& nombre, qint16 largo) {
    f.F32(ra).F32(dec).F32(mag).I16(largo);
    if (largo >= 1 && largo <= 299) f.Bytes(nombre.left(largo));
    return f;
}

TEST(FicheroEstrellas, ElEjemploDeUnaEstrellaLlamadaA) {
    const QByteArray ejemplo = QByteArray::fromHex("01000000" "0000b442" "00000000" "0000803f" "0100" "41");
    CatalogoEstrellas c;
    ASSERT_EQ(LeerEstrellas(ejemplo, c), LecturaCatalogo::Correcta);
    ASSERT_EQ(c.Num(), 1);
    EXPECT_NEAR(c.EstrellaX[0], 1, 1e-6);  // ra 90, dec 0: +X
    EXPECT_NEAR(c.EstrellaY[0], 0, 1e-6);
    EXPECT_NEAR(c.EstrellaZ[0], 0, 1e-6);
    EXPECT_EQ(c.EstrellaMag[0], 1.0f);
    EXPECT_NEAR(c.EstrellaBrillo[0], 5.5 / 8.2, 1e-6);
    EXPECT_EQ(c.EstrellaNombre[0], QStringLiteral("A"));
}

TEST(FicheroEstrellas, LargosDeNombreSinNombreYLimites) {
    // 0, negative and 300 carry no bytes; the next record starts right after the length.
    const QByteArray largo299(299, 'n');
    Fichero f;
    f.I32(5);
    Estrella(f, 0, 0, 1, "x", 0);
    Estrella(f, 10, 0, 1, "x", -3);
    Estrella(f, 20, 0, 1, "x", 300);
    Estrella(f, 30, 0, 1, largo299, 299);
    Estrella(f, 40, 0, 1, "\xE9t\x80", 3);  // Windows-1252: é, t, €
    CatalogoEstrellas c;
    ASSERT_EQ(LeerEstrellas(f.d, c), LecturaCatalogo::Correcta);
    ASSERT_EQ(c.Num(), 5);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(c.EstrellaNombre[static_cast<std::size_t>(i)].isEmpty()) << i;
    EXPECT_EQ(c.EstrellaNombre[3], QString(299, u'n'));
    EXPECT_EQ(c.EstrellaNombre[4], QStringLiteral("\u00e9t\u20ac"));
    EXPECT_NEAR(c.EstrellaX[4], std::sin(40 * modAstro::GRAD_A_RAD), 1e-6);  // records stayed in step
}

TEST(FicheroEstrellas, FicherosRechazadosDejanElCatalogoComoEstaba) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* caso;
        QByteArray datos;
        LecturaCatalogo esperado;
    } casos[] = {
        {"count 0", Fichero().I32(0).d, LecturaCatalogo::CuentaFueraRango},
        {"count 200001", Fichero().I32(200001).d, LecturaCatalogo::CuentaFueraRango},
        {"count -1", Fichero().I32(-1).d, LecturaCatalogo::CuentaFueraRango},
        {"no count", QByteArray("\x01\x00", 2), LecturaCatalogo::Defectuoso},
        {"count beyond the bytes", Fichero().I32(200000).F32(0).F32(0).F32(1).I16(0).d, LecturaCatalogo::Defectuoso},
        {"name runs past the end", Fichero().I32(1).F32(0).F32(0).F32(1).I16(5).Bytes("ab").d,
         LecturaCatalogo::Defectuoso},
        {"NaN declination", Fichero().I32(1).F32(0).F32(nan).F32(1).I16(0).d, LecturaCatalogo::Defectuoso},
        {"infinite magnitude", Fichero().I32(1).F32(0).F32(0).F32(inf).I16(0).d, LecturaCatalogo::Defectuoso},
    };
    for (const auto& k : casos) {
        CatalogoEstrellas c;
        c.EstrellaNombre = {QStringLiteral("antes")};
        EXPECT_EQ(LeerEstrellas(k.datos, c), k.esperado) << k.caso;
        EXPECT_EQ(c.EstrellaNombre.size(), 1u) << k.caso;
    }
}

TEST(FicheroEstrellas, DoscientasMilEstrellasSeLeen) {
    Fichero f;
    f.I32(200000);
    for (int i = 0; i < 200000; ++i) f.F32(static_cast<float>(i % 360)).F32(0).F32(6).I16(0);
    CatalogoEstrellas c;
    ASSERT_EQ(LeerEstrellas(f.d, c), LecturaCatalogo::Correcta);
    EXPECT_EQ(c.Num(), 200000);
}

TEST(FicheroEstrellas, BrilloPorMagnitud) {
    const struct {
        float mag, brillo;
    } casos[] = {{-1.7f, 1}, {-3, 1}, {5.352f, 0.14f}, {8, 0.14f}, {2.5f, 4.0f / 8.2f}, {0, 6.5f / 8.2f}};
    for (const auto& k : casos) EXPECT_NEAR(BrilloEstrella(k.mag), k.brillo, 1e-5) << k.mag;
}

Fichero& Segmento(Fichero& f, qint16 k, float ra1, float dec1, float ra2, float dec2) {
    return f.I16(k).F32(ra1).F32(dec1).F32(ra2).F32(dec2);
}

TEST(FicheroConstelaciones, ElEjemploConUnSegmento) {
    const QByteArray ejemplo = QByteArray::fromHex(
        "01000000" "0100" "41" "01000000" "0000" "00000000" "00000000" "00002041" "00000000");
    CatalogoConstelaciones c;
    ASSERT_EQ(LeerConstelaciones(ejemplo, c), LecturaCatalogo::Correcta);
    ASSERT_EQ(c.NumConstelaciones(), 1);
    ASSERT_EQ(c.NumSegmentos(), 1);
    EXPECT_EQ(c.ConstelNombre[0], QStringLiteral("A"));
    EXPECT_NEAR(c.SegZ1[0], 1, 1e-6);
    EXPECT_NEAR(c.SegX2[0], std::sin(10 * modAstro::GRAD_A_RAD), 1e-6);
    // The name at the middle of the line: right ascension 5 degrees.
    EXPECT_NEAR(c.EtiquetaX[0], std::sin(5 * modAstro::GRAD_A_RAD), 1e-6);
    EXPECT_NEAR(c.EtiquetaZ[0], std::cos(5 * modAstro::GRAD_A_RAD), 1e-6);
}

TEST(FicheroConstelaciones, EtiquetasNombresVaciosYFigurasSinLineas) {
    Fichero f;
    f.I32(3).I16(0).I16(3).Bytes("Ori").I16(1).Bytes("\xE9");
    f.I32(2);
    Segmento(f, 1, 0, 10, 0, 20);
    Segmento(f, 2, 0, 0, 180, 0);  // ends opposite: the sum cancels out, no label
    CatalogoConstelaciones c;
    ASSERT_EQ(LeerConstelaciones(f.d, c), LecturaCatalogo::Correcta);
    EXPECT_TRUE(c.ConstelNombre[0].isEmpty());
    EXPECT_EQ(c.ConstelNombre[2], QStringLiteral("\u00e9"));
    EXPECT_EQ(c.EtiquetaX[0] + c.EtiquetaY[0] + c.EtiquetaZ[0], 0.0f);  // no lines
    EXPECT_NEAR(c.EtiquetaY[1], std::sin(15 * modAstro::GRAD_A_RAD), 1e-6);
    EXPECT_EQ(std::abs(c.EtiquetaX[2]) + std::abs(c.EtiquetaY[2]) + std::abs(c.EtiquetaZ[2]), 0.0f);
}

TEST(FicheroConstelaciones, FicherosRechazados) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto base = [](qint32 nS) { return Fichero().I32(1).I16(1).Bytes("A").I32(nS); };
    auto uno = [&base](qint16 k, float dec1) {
        Fichero f = base(1);
        return Segmento(f, k, 0, dec1, 1, 1).d;
    };
    const struct {
        const char* caso;
        QByteArray datos;
        LecturaCatalogo esperado;
    } casos[] = {
        {"no names", Fichero().I32(0).d, LecturaCatalogo::CuentaFueraRango},
        {"501 names", Fichero().I32(501).d, LecturaCatalogo::CuentaFueraRango},
        {"name length 201", Fichero().I32(1).I16(201).Bytes(QByteArray(201, 'a')).d, LecturaCatalogo::CuentaFueraRango},
        {"name length -1", Fichero().I32(1).I16(-1).d, LecturaCatalogo::CuentaFueraRango},
        {"no segments", base(0).d, LecturaCatalogo::CuentaFueraRango},
        {"50001 segments", base(50001).d, LecturaCatalogo::CuentaFueraRango},
        {"names beyond the bytes", Fichero().I32(500).I16(0).d, LecturaCatalogo::Defectuoso},
        {"segments beyond the bytes", base(2).I16(0).F32(0).F32(0).F32(1).F32(1).d, LecturaCatalogo::Defectuoso},
        {"index 1 of one name", uno(1, 0), LecturaCatalogo::Defectuoso},
        {"index -1", uno(-1, 0), LecturaCatalogo::Defectuoso},
        {"NaN end", uno(0, nan), LecturaCatalogo::Defectuoso},
    };
    for (const auto& k : casos) {
        CatalogoConstelaciones c;
        c.ConstelNombre = {QStringLiteral("antes")};
        EXPECT_EQ(LeerConstelaciones(k.datos, c), k.esperado) << k.caso;
        EXPECT_EQ(c.ConstelNombre.size(), 1u) << k.caso;
        EXPECT_EQ(c.NumSegmentos(), 0) << k.caso;
    }
}

// The globe's loaders: a refused file leaves no stars and, past the counts, says which file; the
// first sound file is kept for the run.
TEST(CargaCatalogos, UnFicheroDefectuosoNoDejaNadaYElBuenoSeLeeUnaVez) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto escribir = [&dir](const char* nombre, const QByteArray& d) {
        QFile f(dir.filePath(QString::fromLatin1(nombre)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(d);
        return f.fileName();
    };
    auto& error = modOpenGL::ContextoGL.UltimoErrorGL;
    error = QStringLiteral("antes");
    EXPECT_FALSE(InicializarEstrellas(dir.filePath(QStringLiteral("no_existe.dat"))));
    EXPECT_FALSE(InicializarEstrellas(escribir("cero.dat", Fichero().I32(0).d)));
    EXPECT_EQ(error, QStringLiteral("antes"));  // neither says anything
    // Two stars announced, one and a half there.
    Fichero corto;
    corto.I32(2);
    Estrella(corto, 0, 0, 1, "Uno", 3).F32(10).F32(0);
    const QString rutaCorta = escribir("corto.dat", corto.d);
    EXPECT_FALSE(InicializarEstrellas(rutaCorta));
    EXPECT_EQ(error, QStringLiteral("InicializarEstrellas fallo: ") + rutaCorta);
    EXPECT_EQ(Estrellas().Num(), 0);
    Fichero malo;  // one unnamed constellation, one segment of constellation 3
    malo.I32(1).I16(0).I32(1);
    Segmento(malo, 3, 0, 0, 1, 1);
    const QString rutaMala = escribir("indice.dat", malo.d);
    EXPECT_FALSE(InicializarConstelaciones(rutaMala));
    EXPECT_EQ(error, QStringLiteral("InicializarConstelaciones fallo: ") + rutaMala);
    EXPECT_EQ(Constelaciones().NumSegmentos(), 0);
    EXPECT_EQ(Constelaciones().NumConstelaciones(), 0);

    Fichero bueno;
    bueno.I32(1);
    Estrella(bueno, 90, 0, 1, "A", 1);
    EXPECT_TRUE(InicializarEstrellas(escribir("bueno.dat", bueno.d)));
    EXPECT_EQ(Estrellas().Num(), 1);
    EXPECT_TRUE(InicializarEstrellas(rutaCorta));  // read once: the catalogue stays
    EXPECT_EQ(Estrellas().Num(), 1);
    EXPECT_EQ(Hover().EstrellaHover, -1);
}

// A catalogue path that is a named pipe or a folder is refused as a damaged file, without
// waiting for a writer; a file longer than its format can hold is read only as far as that.
TEST(CargaCatalogos, SoloFicherosRegularesYHastaSuTamanoMaximo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tuberia = dir.filePath(QStringLiteral("tuberia.dat"));
    ASSERT_TRUE(apoyo_tuberia::CrearTuberia(tuberia));
    for (const QString& ruta : {tuberia, dir.path()}) {
        CatalogoEstrellas e;
        CatalogoConstelaciones c;
        LecturaCatalogo re = LecturaCatalogo::Correcta, rc = LecturaCatalogo::Correcta;
        EXPECT_TRUE(apoyo_tuberia::TerminaSinEsperar({tuberia}, [&] {
            re = LeerFicheroEstrellas(ruta, e);
            rc = LeerFicheroConstelaciones(ruta, c);
        })) << "a reader waited on the pipe";
        EXPECT_EQ(re, LecturaCatalogo::Defectuoso) << ruta.toStdString();
        EXPECT_EQ(rc, LecturaCatalogo::Defectuoso) << ruta.toStdString();
    }

    // The largest files the formats hold.
    EXPECT_EQ(MAX_BYTES_ESTRELLAS, 4 + 200000LL * (14 + 299));
    EXPECT_EQ(MAX_BYTES_CONSTELACIONES, 4 + 500LL * (2 + 200) + 4 + 50000LL * 18);
    // One sound constellation, then zeros past the largest file: what lies beyond is not read.
    Fichero una;
    una.I32(1).I16(3).Bytes("Ori").I32(1);
    Segmento(una, 0, 80, 0, 85, 5);
    QFile f(dir.filePath(QStringLiteral("enorme.dat")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(una.d);
    ASSERT_TRUE(f.resize(3 * MAX_BYTES_CONSTELACIONES));
    f.close();
    CatalogoConstelaciones c;
    ASSERT_EQ(LeerFicheroConstelaciones(f.fileName(), c), LecturaCatalogo::Correcta);
    EXPECT_EQ(c.NumSegmentos(), 1);
}

// ---------------------------------------------------------------- projection and occlusion

TEST(ProyeccionCielo, IgualQueLaMatrizDeLaEscena) {
    const int W = 1000, H = 600;
    const struct {
        float x, y, z;
        double angulo;
        float tilt, spin, dist;
    } casos[] = {{0, 0, 1, 0, 0, 0, 2.5f},     {0.6f, 0.0f, 0.8f, 1.2, 30, -40, 3},
                 {0.0f, 0.8f, -0.6f, 4, -60, 200, 1.35f}, {0.48f, -0.6f, 0.64f, 2.5, 85, 10, 5}};
    for (const auto& k : casos) {
        QMatrix4x4 m;
        m.perspective(50, static_cast<float>(W) / H, 0.1f, 30);
        m.translate(0, 0, -k.dist);
        m.rotate(k.tilt, 1, 0, 0);
        m.rotate(k.spin, 0, 1, 0);
        m.rotate(static_cast<float>(-k.angulo * modAstro::RAD_A_GRAD), 0, 1, 0);
        const QVector4D c = m * QVector4D(7 * k.x, 7 * k.y, 7 * k.z, 1);
        const PuntoCielo p = ProyectarCielo(k.x, k.y, k.z, 7, k.angulo, k.tilt, k.spin, k.dist, W, H);
        ASSERT_EQ(p.delante, c.w() > 0.1f);
        if (!p.delante) continue;
        EXPECT_NEAR(p.sx, (c.x() / c.w() + 1) / 2 * W, 0.05) << k.tilt;
        EXPECT_NEAR(p.sy, (1 - c.y() / c.w()) / 2 * H, 0.05) << k.tilt;
        EXPECT_NEAR(p.z3, -c.w(), 1e-4);
    }
}

// The Milky Way's texels already sit on the empty sky, as the old additive pass put them:
// the sky colour (10.2, 10.2, 30.6 of 255) plus 0.9 of the image, rounded, at most 255, opaque.
TEST(ViaLacteaSobreElCielo, NueveDecimosDeLaImagenSobreElColorDelCielo) {
    struct Caso {
        std::uint8_t r, g, b, a;
        std::uint8_t R, G, B;
    };
    const Caso casos[] = {
        {0, 0, 0, 0, 10, 10, 31},           // black, even transparent: the sky itself
        {100, 100, 100, 255, 100, 100, 121},
        {1, 2, 3, 255, 11, 12, 33},
        {255, 255, 255, 255, 240, 240, 255},  // white: blue held at the top
        {250, 0, 251, 17, 235, 10, 255},
    };
    for (const Caso& c : casos) {
        std::vector<std::uint8_t> rgba{c.r, c.g, c.b, c.a};
        MezclarViaLacteaConFondo(rgba);
        EXPECT_EQ(rgba, (std::vector<std::uint8_t>{c.R, c.G, c.B, 255}))
            << int(c.r) << " " << int(c.g) << " " << int(c.b);
    }
    std::vector<std::uint8_t> vacio;
    MezclarViaLacteaConFondo(vacio);
    EXPECT_TRUE(vacio.empty());
}

TEST(PuntoOcultoPorTierra, Casos) {
    const float D = 2.5f;
    const struct {
        const char* caso;
        float x, y, z;
        bool oculto;
    } casos[] = {
        {"behind the Earth on the axis", 0, 0, -9.5f, true},
        {"in front of the Earth on the axis", 0, 0, -1.0f, false},
        {"on the near surface", 0, 0, -1.5f, false},
        {"beside the limb", 5, 0, -9.5f, false},
        {"grazing, just outside the limb", 0.41f * 7, 0, -0.9121f * 7, false},
        {"just inside the limb", 0.39f * 7, 0, -0.9208f * 7, true},
        {"behind the camera", 0, 0, 4, false},
        {"at the eye", 0, 0, 0, false},
    };
    for (const auto& k : casos) EXPECT_EQ(PuntoOcultoPorTierra(k.x, k.y, k.z, D), k.oculto) << k.caso;
}

TEST(DistanciaPuntoSegmento, Casos) {
    EXPECT_FLOAT_EQ(DistanciaPuntoSegmento2(5, 3, 0, 0, 10, 0), 9);     // over the middle
    EXPECT_FLOAT_EQ(DistanciaPuntoSegmento2(-3, 4, 0, 0, 10, 0), 25);   // beyond the first end
    EXPECT_FLOAT_EQ(DistanciaPuntoSegmento2(13, 4, 0, 0, 10, 0), 25);   // beyond the second end
    EXPECT_FLOAT_EQ(DistanciaPuntoSegmento2(3, 4, 0, 0, 0, 0), 25);     // a point-like segment
}

// ---------------------------------------------------------------- picking

// A camera looking at the Earth from +Z at distance 3: the sky directions towards the camera lie
// in front of the Earth, those behind it along -Z hidden by it.
constexpr int W = 800, H = 600;
constexpr float D = 3;

CatalogoEstrellas Cielo(std::initializer_list<std::array<float, 3>> dirs) {
    CatalogoEstrellas c;
    for (const auto& d : dirs) {
        const float n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        c.EstrellaX.push_back(d[0] / n);
        c.EstrellaY.push_back(d[1] / n);
        c.EstrellaZ.push_back(d[2] / n);
        c.EstrellaMag.push_back(1);
        c.EstrellaBrillo.push_back(1);
        c.EstrellaNombre.push_back(QStringLiteral("s%1").arg(c.EstrellaNombre.size()));
    }
    return c;
}

TEST(PicadoEstrellas, LaMasCercanaVisibleDentroDeOchoPixeles) {
    // Star 0 exactly behind the Earth; stars 1 and 2 beside it, right of the limb.
    const CatalogoEstrellas c = Cielo({{0, 0, -1}, {0.6f, 0, -1}, {0.63f, 0, -1}});
    const PuntoCielo oculta = ProyectarCielo(0, 0, -1, 7, 0, 0, 0, D, W, H);
    ASSERT_TRUE(oculta.delante);
    EXPECT_EQ(PicarEstrella(c, 0, oculta.sx, oculta.sy, W, H, 0, 0, D).indice, -1);
    const PuntoCielo p1 = ProyectarCielo(c.EstrellaX[1], c.EstrellaY[1], c.EstrellaZ[1], 7, 0, 0, 0, D, W, H);
    const PuntoCielo p2 = ProyectarCielo(c.EstrellaX[2], c.EstrellaY[2], c.EstrellaZ[2], 7, 0, 0, 0, D, W, H);
    ASSERT_GT(std::abs(p2.sx - p1.sx), 2);
    const Picado r = PicarEstrella(c, 0, p1.sx - 1, p1.sy, W, H, 0, 0, D);
    EXPECT_EQ(r.indice, 1);
    EXPECT_FLOAT_EQ(r.x, p1.sx);
    EXPECT_FLOAT_EQ(r.y, p1.sy);
    EXPECT_EQ(PicarEstrella(c, 0, p2.sx, p2.sy, W, H, 0, 0, D).indice, 2);
    // Eight pixels away: not picked; 7.9: picked.
    const CatalogoEstrellas sola = Cielo({{0.6f, 0, -1}});
    EXPECT_EQ(PicarEstrella(sola, 0, p1.sx, p1.sy + 8, W, H, 0, 0, D).indice, -1);
    EXPECT_EQ(PicarEstrella(sola, 0, p1.sx, p1.sy + 7.9f, W, H, 0, 0, D).indice, 0);
    // The sky turned by its sidereal angle moves the star away from that pixel.
    EXPECT_EQ(PicarEstrella(sola, 0.5, p1.sx, p1.sy, W, H, 0, 0, D).indice, -1);
}

TEST(PicadoEstrellas, EmpateParaElIndiceMenorYCatalogoVacio) {
    const CatalogoEstrellas c = Cielo({{0.2f, 0.6f, -1}, {0.2f, 0.6f, -1}});
    const PuntoCielo p = ProyectarCielo(c.EstrellaX[0], c.EstrellaY[0], c.EstrellaZ[0], 7, 0, 0, 0, D, W, H);
    EXPECT_EQ(PicarEstrella(c, 0, p.sx, p.sy, W, H, 0, 0, D).indice, 0);
    EXPECT_EQ(PicarEstrella(CatalogoEstrellas{}, 0, p.sx, p.sy, W, H, 0, 0, D).indice, -1);
    EXPECT_EQ(PicarEstrella(c, 0, p.sx, p.sy, 0, H, 0, 0, D).indice, -1);
}

TEST(PicadoConstelaciones, LineaVisibleDevuelveSuConstelacionYElPuntero) {
    CatalogoConstelaciones c;
    c.ConstelNombre = {QStringLiteral("A"), QStringLiteral("B")};
    auto linea = [&c](std::int16_t k, std::array<float, 3> a, std::array<float, 3> b) {
        auto n = [](std::array<float, 3> v) {
            const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            return std::array<float, 3>{v[0] / l, v[1] / l, v[2] / l};
        };
        a = n(a);
        b = n(b);
        c.SegConstel.push_back(k);
        c.SegX1.push_back(a[0]), c.SegY1.push_back(a[1]), c.SegZ1.push_back(a[2]);
        c.SegX2.push_back(b[0]), c.SegY2.push_back(b[1]), c.SegZ2.push_back(b[2]);
    };
    linea(1, {-0.3f, 0.6f, -1}, {0.3f, 0.6f, -1});   // above the Earth: segment 0 of B
    linea(0, {-0.3f, 0.0f, -1}, {0.3f, 0.6f, -1});   // one end behind the Earth
    const PuntoCielo a = ProyectarCielo(c.SegX1[0], c.SegY1[0], c.SegZ1[0], 7, 0, 0, 0, D, W, H);
    const PuntoCielo b = ProyectarCielo(c.SegX2[0], c.SegY2[0], c.SegZ2[0], 7, 0, 0, 0, D, W, H);
    const float mx = (a.sx + b.sx) / 2, my = (a.sy + b.sy) / 2;
    const Picado r = PicarConstelacion(c, 0, mx, my + 3, W, H, 0, 0, D);
    EXPECT_EQ(r.indice, 1);
    EXPECT_FLOAT_EQ(r.x, mx);
    EXPECT_FLOAT_EQ(r.y, my + 3);
    EXPECT_EQ(PicarConstelacion(c, 0, mx, my + 7, W, H, 0, 0, D).indice, -1);  // seven pixels: no
    // The line with one end hidden is never picked, even over its visible part near B's end: the
    // point lies some 3.5 pixels from that line and some 50 below B's, so nothing is picked.
    const PuntoCielo e = ProyectarCielo(c.SegX1[1], c.SegY1[1], c.SegZ1[1], 7, 0, 0, 0, D, W, H);
    const float qx = 0.2f * e.sx + 0.8f * b.sx, qy = 0.2f * e.sy + 0.8f * b.sy;
    ASSERT_GT(qy - b.sy, 40);
    EXPECT_EQ(PicarConstelacion(c, 0, qx + 5, qy, W, H, 0, 0, D).indice, -1);
}

// ---------------------------------------------------------------- panel and labels

TEST(PanelCapas, FilasDe800x600) {
    const CasillasCapas c = CalcularCasillasCapas(800, 600);
    EXPECT_FLOAT_EQ(c[0].Y, 476);  // the Sun's box
    const struct {
        float x, y;
        int indice;
    } casos[] = {
        {12, 472, 0},  {117, 493, 0}, {11.9f, 480, -1}, {117.1f, 480, -1}, {50, 471.9f, -1},
        {50, 494, 1},  {50, 560, 10}, {50, 581, 10},    {756, 570, 9},     {788, 570, 9},
        {626, 570, 8}, {748, 570, 8}, {750, 570, -1},   {626, 472, 4},     {700, 516, 6},
    };
    for (const auto& k : casos) EXPECT_EQ(IndiceCasillaEn(c, k.x, k.y), k.indice) << k.x << ", " << k.y;
    // Before any frame every row is at the origin.
    EXPECT_EQ(IndiceCasillaEn(CasillasCapas{}, 400, 300), -1);
}

TEST(EtiquetasHover, Colocacion) {
    float x = 0, y = 0;
    PosicionEtiquetaEstrella(100, 100, 50, 800, 600, x, y);
    EXPECT_FLOAT_EQ(x, 112);
    EXPECT_FLOAT_EQ(y, 91);
    PosicionEtiquetaEstrella(780, 100, 50, 800, 600, x, y);  // near the right edge: to the left
    EXPECT_FLOAT_EQ(x, 780 - 50 - 18);
    PosicionEtiquetaEstrella(100, 595, 50, 800, 600, x, y);  // near the bottom: bottom at the edge
    EXPECT_FLOAT_EQ(y, 580);
    PosicionEtiquetaEstrella(1, 3, 5, 800, 600, x, y);       // top left: within 2 px, width >= 12
    EXPECT_FLOAT_EQ(x, 13);
    EXPECT_FLOAT_EQ(y, 2);
    PosicionEtiquetaConstelacion(100, 100, 50, 800, 600, x, y);
    EXPECT_FLOAT_EQ(x, 114);
    EXPECT_FLOAT_EQ(y, 112);
    PosicionEtiquetaConstelacion(100, 580, 50, 800, 600, x, y);  // near the bottom: above the pointer
    EXPECT_FLOAT_EQ(y, 556);
    PosicionEtiquetaConstelacion(790, 100, 50, 800, 600, x, y);
    EXPECT_FLOAT_EQ(x, 790 - 50 - 20);
}

TEST(Planetas, CuentaLimitada) {
    const double ra[7] = {0, 10, 20, 30, 40, 50, 60}, dec[7] = {};
    EstablecerPlanetas(ra, dec, 7);
    EXPECT_EQ(NumPlanetas(), 5);
    EstablecerPlanetas(ra, dec, -1);
    EXPECT_EQ(NumPlanetas(), 0);
}

}  // namespace
