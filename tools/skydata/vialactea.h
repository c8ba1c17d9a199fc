// The Milky Way panorama for the globe: stellarium-data's all-sky picture, which is laid out in
// equatorial coordinates, resampled into the galactic layout the globe wraps on its sky sphere
// (longitude +180 at the left edge through 0 in the middle to -180 at the right, latitude +90 at
// the top row).
#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace skydata {

// Where an equirectangular equatorial panorama puts the sky: declination +90 at the top row, -90
// at the bottom; the right ascension of the left edge and the way it runs across the picture.
struct DisposicionEcuatorial {
    double raBordeIzquierdoGrados = 0;
    bool raCreceHaciaLaDerecha = true;
};

// stellarium-data's textures/milkyway.png: the sky as seen from inside, right ascension 90° at
// the left edge and falling to the right. Pinned by the landmarks below (`MedirHitos`), which the
// converter checks on every run: the Large Magellanic Cloud's centroid falls 0.5° from its place,
// the galactic centre's 2.8° (the bright star clouds beside it pull it off); resampled with this
// layout the band keeps to within a degree of the galactic equator, and mirrored it falls apart.
inline constexpr DisposicionEcuatorial kPanoramaStellarium{90.0, false};

struct Hito {
    QString nombre;
    double raGrados = 0, decGrados = 0;  // where the landmark is on the sky, J2000
    double radioGrados = 0;              // size of the patch searched around it
    double toleranciaGrados = 0;         // farthest its centroid may lie from it
};

// The galactic centre (the engine's frame puts l = 0, b = 0 there) and the Large Magellanic Cloud.
// The centre is a broad glow cut by dust lanes, so its centroid is allowed more slack than the
// Cloud's compact patch.
QList<Hito> HitosPanorama();

struct MedidaHito {
    Hito hito;
    double raGrados = 0, decGrados = 0;  // brightness centroid found in the picture
    double errorGrados = 0;              // its distance on the sky from the landmark
};

// The brightness centroid of each landmark's patch, where the layout says the landmark lies.
QList<MedidaHito> MedirHitos(const QImage& fuente, const DisposicionEcuatorial& d);

// Resamples the panorama (bilinear, wrapping in right ascension) into the galactic layout.
QImage AGalacticas(const QImage& fuente, const DisposicionEcuatorial& d, QSize salida);

// Mean brightness within 10° of the galactic equator over that beyond 30°: a picture in the
// right layout has its band along the middle rows and scores high.
double ContrasteDelPlano(const QImage& galactica);

}  // namespace skydata
