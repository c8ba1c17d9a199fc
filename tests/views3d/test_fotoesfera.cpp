// The panorama viewer without a window: zoom steps, drag and glide, the wheel's notches, the
// folder listing and the texts of a loaded file.
#include "views3d/modFotoEsfera.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace modFotoEsfera;

TEST(FotoEsfera, PasosDeZoom) {
    float d = DISTANCIA_INICIAL;
    const float cerca[] = {2.05f, 1.681f, 1.5f, 1.5f};
    for (float esperado : cerca) {
        d = PasoZoom(d, true);
        EXPECT_NEAR(d, esperado, 1e-3);
    }
    d = DISTANCIA_INICIAL;
    const float lejos[] = {3.049f, 3.718f, 4.534f, 5.529f, 6.0f, 6.0f};
    for (float esperado : lejos) {
        d = PasoZoom(d, false);
        EXPECT_NEAR(d, esperado, 1e-3);
    }
}

TEST(FotoEsfera, ArrastreMasAllaDelPoloInvierteElGiro) {
    CamaraEsfera c;
    PasoArrastre(c, 10, 200);  // 80 degrees of pitch: still upright
    EXPECT_FLOAT_EQ(c.Pitch, 80);
    EXPECT_FLOAT_EQ(c.Yaw, 4);
    PasoArrastre(c, 10, 50);  // 100: upside down, the yaw turns the other way
    EXPECT_FLOAT_EQ(c.Pitch, 100);
    EXPECT_FLOAT_EQ(c.Yaw, 0);
    EXPECT_FLOAT_EQ(c.VelPitch, 20);
    EXPECT_FLOAT_EQ(c.VelYaw, 4);
    PasoArrastre(c, 0, 250);  // 200 -> -160
    EXPECT_FLOAT_EQ(c.Pitch, -160);
    for (int i = 0; i < 10; ++i) PasoArrastre(c, 100, 0);  // the yaw is never wrapped
    EXPECT_FLOAT_EQ(c.Yaw, -400);
}

TEST(FotoEsfera, InerciaSoloTrasUnArrastreRapido) {
    CamaraEsfera lenta;
    lenta.VelPitch = 0.1f;
    lenta.VelYaw = -0.1f;
    EXPECT_FALSE(Soltar(lenta));
    EXPECT_EQ(lenta.VelPitch, 0);

    CamaraEsfera c;
    PasoArrastre(c, 5, 0);  // 2 degrees a step
    ASSERT_TRUE(Soltar(c));
    int pasos = 0;
    float yaw = c.Yaw;
    while (PasoInercia(c)) {
        ++pasos;
        EXPECT_GT(c.Yaw, yaw);
        yaw = c.Yaw;
        ASSERT_LT(pasos, 1000);
    }
    // 2 x 0.88^n < 0.05 first at n = 29: 28 moving ticks.
    EXPECT_EQ(pasos, 28);
    EXPECT_EQ(c.VelYaw, 0);
}

TEST(FotoEsfera, RuedaPorMuescasCompletasYSinDesplazamientoHorizontal) {
    AcumuladorRueda r;
    EXPECT_EQ(r.Sumar(120), 1);
    EXPECT_EQ(r.Sumar(-240), -2);
    // A touchpad's small deltas add up to one notch.
    int total = 0;
    for (int i = 0; i < 8; ++i) total += r.Sumar(15);
    EXPECT_EQ(total, 1);
    EXPECT_EQ(r.Sumar(100), 0);
    EXPECT_EQ(r.Sumar(-30), 0);  // turning back drops what had gathered the other way
    EXPECT_EQ(r.Sumar(-90), -1);
    EXPECT_EQ(r.Sumar(0), 0);     // horizontal scrolling: no vertical delta
    EXPECT_EQ(r.Resto(), 0);
    // Three notches forward from the start reach 1.5.
    float d = DISTANCIA_INICIAL;
    for (int i = 0; i < 3; ++i) {
        const int muescas = r.Sumar(120);
        for (int k = 0; k < muescas; ++k) d = PasoZoom(d, true);
    }
    EXPECT_FLOAT_EQ(d, 1.5f);
}

TEST(FotoEsfera, ListaDeImagenesDeUnaCarpeta) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ListaImagenes ninguna = ListarImagenes(dir.path() + "/no_existe");
    EXPECT_EQ(ninguna.Lineas, QStringList{QStringLiteral("(carpeta no encontrada)")});
    EXPECT_EQ(ninguna.Archivos, QStringList{QString()});

    const ListaImagenes vacia = ListarImagenes(dir.path());
    EXPECT_EQ(vacia.Lineas, QStringList{QStringLiteral("(sin imágenes)")});
    EXPECT_EQ(vacia.Archivos, QStringList{QString()});

    for (const char* n : {"b.png", "a.jpg", "c.JPEG", "d.bmp", "e.txt", "f.gif"}) {
        QFile f(dir.path() + "/" + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir(dir.path()).mkdir("g.jpg");  // a folder is no image
    const ListaImagenes l = ListarImagenes(dir.path());
    EXPECT_EQ(l.Lineas, (QStringList{"a.jpg", "c.JPEG", "b.png", "d.bmp"}));
    EXPECT_EQ(l.Archivos, l.Lineas);
}

TEST(FotoEsfera, TextosDelArchivoCargado) {
    EXPECT_EQ(TituloConArchivo(QStringLiteral("/fotos/esferas/playa.jpg")), QStringLiteral("Fotosfera | playa.jpg"));
    const QString sep = QLocale::system().decimalPoint();
    EXPECT_EQ(TextoInfoImagen(3355443, true, 4096, 2048),
              QStringLiteral("Tamaño: 3%1%2 MB | 4096x2048 pixels").arg(sep).arg(2));
    EXPECT_EQ(TextoInfoImagen(0, false, 0, 0), QStringLiteral("Tamaño: 0%1%2 MB | --x-- pixels").arg(sep).arg(0));
}
