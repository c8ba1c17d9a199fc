// The globe's pictures under recursos/mundo_texturas/: equirectangular maps the globe wraps as they
// are, so their orientation is checked on landmarks.
#include "ficheros_cielo.h"

#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

QImage Cargar(const char* nombre) {
    QImageReader r(ficheros_cielo::Recurso("mundo_texturas/") + QString::fromUtf8(nombre));
    r.setAllocationLimit(256);  // MB: the globe accepts maps up to 8192 x 4096
    return r.read().convertToFormat(QImage::Format_RGB32);
}

struct Color {
    double r = 0, g = 0, b = 0;
    double Luminancia() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
};

// Mean colour of the 5 x 5 pixels around the point at fractions (u, v) of the width and height.
Color Parche(const QImage& img, double u, double v) {
    const int cx = static_cast<int>(u * img.width()), cy = static_cast<int>(v * img.height());
    Color c;
    int n = 0;
    for (int y = std::max(0, cy - 2); y <= std::min(img.height() - 1, cy + 2); ++y)
        for (int dx = -2; dx <= 2; ++dx) {
            const QRgb p = img.pixel((cx + dx + img.width()) % img.width(), y);
            c.r += qRed(p);
            c.g += qGreen(p);
            c.b += qBlue(p);
            ++n;
        }
    c.r /= n;
    c.g /= n;
    c.b /= n;
    return c;
}

TEST(Texturas, EveryPictureDecodesAsATwoToOneMap) {
    for (const char* nombre : {"mundo_200401.jpg", "luna.jpg", "sol.jpg", "vialactea.jpg"}) {
        const QImage img = Cargar(nombre);
        ASSERT_FALSE(img.isNull()) << nombre;
        EXPECT_EQ(img.width(), 2 * img.height()) << nombre;
        EXPECT_LE(img.width(), 8192) << nombre;
    }
}

TEST(Texturas, EarthHasLongitudeMinus180AtTheLeftAndNorthUp) {
    enum Superficie { Arena, Mar };
    const struct {
        const char* lugar;
        double lon, lat;  // degrees, east and north positive
        Superficie es;
    } casos[] = {
        {"Sahara", 15, 23, Arena},
        {"central Australia", 134, -25, Arena},
        {"Arabia", 45, 22, Arena},
        {"mid Pacific", -150, 10, Mar},
        {"mid Atlantic", -35, 30, Mar},
        {"Indian Ocean", 75, -20, Mar},
    };
    const QImage tierra = Cargar("mundo_200401.jpg");
    ASSERT_FALSE(tierra.isNull());
    for (const auto& c : casos) {
        const Color p = Parche(tierra, (c.lon + 180) / 360, (90 - c.lat) / 180);
        if (c.es == Arena)
            EXPECT_GT(p.r, p.b + 20) << c.lugar << " should be land: " << p.r << ' ' << p.g << ' ' << p.b;
        else
            EXPECT_GT(p.b, p.r + 20) << c.lugar << " should be sea: " << p.r << ' ' << p.g << ' ' << p.b;
    }
}

// Milky Way: galactic longitude +180 at the left edge through 0 in the middle, growing to the left;
// latitude +90 at the top row.
double UMilkyWay(double l) { return (180 - std::remainder(l, 360.0)) / 360; }
double VMilkyWay(double b) { return (90 - b) / 180; }

// The largest value of a circular moving sum of `ancho` samples, and where its window is centred.
int CentroDelMaximo(const std::vector<double>& perfil, int ancho, bool circular) {
    const int n = static_cast<int>(perfil.size());
    double mejor = -1;
    int centro = 0;
    for (int i = 0; i < n; ++i) {
        double s = 0;
        for (int k = -ancho / 2; k <= ancho / 2; ++k) {
            const int j = i + k;
            if (circular)
                s += perfil[(j % n + n) % n];
            else if (j >= 0 && j < n)
                s += perfil[j];
        }
        if (s > mejor) {
            mejor = s;
            centro = i;
        }
    }
    return centro;
}

TEST(Texturas, MilkyWayBandLiesAlongTheMiddleRowAndPeaksAtTheCentre) {
    const QImage mw = Cargar("vialactea.jpg");
    ASSERT_FALSE(mw.isNull());
    const int w = mw.width(), h = mw.height();
    std::vector<double> filas(h, 0), columnas(w, 0);
    for (int y = 0; y < h; ++y) {
        const double b = 90 - (y + 0.5) * 180 / h;
        for (int x = 0; x < w; ++x) {
            const double lum = Color{double(qRed(mw.pixel(x, y))), double(qGreen(mw.pixel(x, y))),
                                     double(qBlue(mw.pixel(x, y)))}.Luminancia();
            filas[y] += lum;
            if (std::abs(b) <= 20)
                columnas[x] += lum;
        }
    }
    // Brightest 4° of latitude, and brightest 30° of longitude along the band.
    const double bPico = 90 - (CentroDelMaximo(filas, h * 4 / 180, false) + 0.5) * 180 / h;
    const double lPico = 180 - (CentroDelMaximo(columnas, w * 30 / 360, true) + 0.5) * 360 / w;
    EXPECT_NEAR(bPico, 0, 3) << "the band is not along the middle row";
    EXPECT_NEAR(lPico, 0, 15) << "the brightest part of the band is not at the galactic centre";
}

TEST(Texturas, MilkyWayIsNotMirrored) {
    // Longitude grows to the left: the Magellanic Clouds, at negative longitudes, lie right of the
    // centre; the mirrored place shows dark sky.
    const struct {
        const char* nombre;
        double l, b;  // degrees
    } nubes[] = {
        {"Large Magellanic Cloud", 280.5, -32.9},
        {"Small Magellanic Cloud", 302.8, -44.3},
    };
    const QImage mw = Cargar("vialactea.jpg");
    ASSERT_FALSE(mw.isNull());
    for (const auto& n : nubes) {
        const double aqui = Parche(mw, UMilkyWay(n.l), VMilkyWay(n.b)).Luminancia();
        const double espejo = Parche(mw, UMilkyWay(-n.l), VMilkyWay(n.b)).Luminancia();
        EXPECT_GT(aqui, 2 * espejo + 5) << n.nombre << ": " << aqui << " against " << espejo << " mirrored";
    }
}

}  // namespace
