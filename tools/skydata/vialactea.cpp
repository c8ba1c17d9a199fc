/*
 * Converts stellarium's equatorial Milky Way panorama into the galactic layout and checks the
 * result. Each public function first converts its picture to RGB32, because the scanlines are read
 * as QRgb. MedirHitos finds the brightness centroid around each landmark and measures how far it
 * lies from that landmark. AGalacticas maps each output pixel from galactic to equatorial
 * coordinates and samples the source bilinearly, and ContrasteDelPlano scores the picture it
 * produces.
 */
#include "vialactea.h"

#include "engine/modAstro.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace skydata {

namespace {

constexpr double kGradARad = modAstro::GRAD_A_RAD;

// Continuous pixel position of a sky direction in the panorama; pixel i spans [i, i + 1).
QPointF PixelFuente(double raGrados, double decGrados, const DisposicionEcuatorial& d, QSize s) {
    // With kPanoramaStellarium (left edge 90°, falling rightwards), RA 80° gives u = -10/360,
    // which is negated to 0.028, about 114 px into a 4096-wide picture; RA 100° gives -0.028,
    // which the floor wraps to 0.972, near the right edge.
    double u = (raGrados - d.raBordeIzquierdoGrados) / 360.0;
    if (!d.raCreceHaciaLaDerecha)
        u = -u;
    u -= std::floor(u);
    return {u * s.width(), (90.0 - decGrados) / 180.0 * s.height()};
}

// Sky direction at the centre of pixel (x, y) of the panorama.
void CieloDePixel(int x, int y, const DisposicionEcuatorial& d, QSize s, double& ra, double& dec) {
    // This is the inverse of PixelFuente at pixel centres, with no wrapping, so RA may fall
    // outside [0, 360); callers absorb that through DiferenciaRa.
    const double u = (x + 0.5) / s.width() * 360.0;
    ra = d.raBordeIzquierdoGrados + (d.raCreceHaciaLaDerecha ? u : -u);
    dec = 90.0 - (y + 0.5) / s.height() * 180.0;
}

double Luminancia(QRgb c) {
    return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
}

// Difference of two right ascensions brought into [-180, 180).
double DiferenciaRa(double a, double b) {
    // remainder rounds to the nearest multiple of 360, so 350 minus 10 gives -20, not 340.
    return std::remainder(a - b, 360.0);
}

struct Muestreador {
    // The sampler holds a reference, so the image must outlive it.
    const QImage& img;  // Format_RGB32

    // Bilinear between the four nearest pixel centres; columns wrap, rows stop at the edges.
    std::array<double, 3> Color(QPointF p) const {
        const int w = img.width(), h = img.height();
        // Pixel centres sit at i + 0.5, so after the half-pixel shift x0, y0 name the upper-left
        // centre. For example, (10.75, 5.5) blends 0.75 of column 10 with 0.25 of column 11 on row
        // 5.
        const double x = p.x() - 0.5, y = p.y() - 0.5;
        const double x0 = std::floor(x), y0 = std::floor(y);
        const double fx = x - x0, fy = y - y0;
        // The double modulo maps column -1 to w - 1, so sampling blends across the RA seam; rows
        // repeat the top or bottom row instead.
        const auto columna = [w](double c) { return ((static_cast<int>(c) % w) + w) % w; };
        const auto fila = [h](double f) { return std::clamp(static_cast<int>(f), 0, h - 1); };
        const int c0 = columna(x0), c1 = columna(x0 + 1), f0 = fila(y0), f1 = fila(y0 + 1);
        const auto* arriba = reinterpret_cast<const QRgb*>(img.constScanLine(f0));
        const auto* abajo = reinterpret_cast<const QRgb*>(img.constScanLine(f1));
        const QRgb q[4] = {arriba[c0], arriba[c1], abajo[c0], abajo[c1]};
        const double peso[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
        std::array<double, 3> r{0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            r[0] += peso[k] * qRed(q[k]);
            r[1] += peso[k] * qGreen(q[k]);
            r[2] += peso[k] * qBlue(q[k]);
        }
        return r;
    }
};

// Brightness centroid of the patch of radius `radio` degrees around (ra0, dec0), counting only
// what stands above the patch's median so that the sky background does not pull it to the middle.
void Centroide(const QImage& img, const DisposicionEcuatorial& d, double ra0, double dec0,
               double radio, double& ra, double& dec) {
    const QSize s = img.size();
    const double cosDec0 = std::cos(dec0 * kGradARad);
    struct Punto { double dx, dy, y; };
    std::vector<Punto> parche;
    // Only the declination band is scanned, widened by one row each way. Every column is visited
    // because a patch near a pole spans a wide range of RA.
    const int yMin = std::max(0, static_cast<int>((90.0 - dec0 - radio) / 180.0 * s.height()) - 1);
    const int yMax = std::min(s.height() - 1, static_cast<int>((90.0 - dec0 + radio) / 180.0 * s.height()) + 1);
    for (int y = yMin; y <= yMax; ++y) {
        const auto* linea = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < s.width(); ++x) {
            double r = 0, de = 0;
            CieloDePixel(x, y, d, s, r, de);
            // The RA difference is shrunk by cos(dec0), so the circle test approximates the true
            // angular radius.
            const double dx = DiferenciaRa(r, ra0) * cosDec0, dy = de - dec0;
            if (dx * dx + dy * dy <= radio * radio)
                parche.push_back({dx, dy, Luminancia(linea[x])});
        }
    }
    std::vector<double> lum;
    for (const Punto& p : parche)
        lum.push_back(p.y);
    // The median luminance is the background level, and it falls back to 0 for an empty patch.
    std::nth_element(lum.begin(), lum.begin() + lum.size() / 2, lum.end());
    const double fondo = lum.empty() ? 0 : lum[lum.size() / 2];
    double sx = 0, sy = 0, sw = 0;
    for (const Punto& p : parche) {
        const double w = std::max(0.0, p.y - fondo);
        sx += w * p.dx;
        sy += w * p.dy;
        sw += w;
    }
    // When no pixel stands above the median (an empty or uniform patch), the centroid stays on the
    // landmark. Dividing by cos(dec0) turns the flat offset back into RA degrees.
    ra = ra0 + (sw > 0 ? sx / sw / cosDec0 : 0);
    dec = dec0 + (sw > 0 ? sy / sw : 0);
}

double Separacion(double ra1, double dec1, double ra2, double dec2) {
    const double a1 = ra1 * kGradARad, d1 = dec1 * kGradARad, a2 = ra2 * kGradARad, d2 = dec2 * kGradARad;
    // This is the spherical law of cosines; the clamp keeps rounding slightly past ±1 from making
    // acos return NaN.
    const double c = std::sin(d1) * std::sin(d2) + std::cos(d1) * std::cos(d2) * std::cos(a1 - a2);
    return std::acos(std::clamp(c, -1.0, 1.0)) * modAstro::RAD_A_GRAD;
}

}  // namespace

QList<Hito> HitosPanorama() {
    double ra = 0, dec = 0;
    modAstro::GalacticaAEcuatorial(0.0, 0.0, ra, dec);
    // The fields are name, RA, Dec, search radius and tolerance. The centre searches 5° and
    // accepts 4°, while the Cloud searches 6° and accepts 1.5°.
    return {
        {QStringLiteral("galactic centre"), ra * modAstro::RAD_A_GRAD, dec * modAstro::RAD_A_GRAD, 5.0, 4.0},
        {QStringLiteral("Large Magellanic Cloud"), 80.9, -69.8, 6.0, 1.5},
    };
}

QList<MedidaHito> MedirHitos(const QImage& fuente, const DisposicionEcuatorial& d) {
    const QImage img = fuente.convertToFormat(QImage::Format_RGB32);
    QList<MedidaHito> r;
    for (const Hito& h : HitosPanorama()) {
        MedidaHito m{h};
        Centroide(img, d, h.raGrados, h.decGrados, h.radioGrados, m.raGrados, m.decGrados);
        m.errorGrados = Separacion(m.raGrados, m.decGrados, h.raGrados, h.decGrados);
        r << m;
    }
    return r;
}

QImage AGalacticas(const QImage& fuente, const DisposicionEcuatorial& d, QSize salida) {
    const QImage img = fuente.convertToFormat(QImage::Format_RGB32);
    const Muestreador m{img};
    QImage r(salida, QImage::Format_RGB888);
    for (int j = 0; j < salida.height(); ++j) {
        const double b = 90.0 - (j + 0.5) * 180.0 / salida.height();
        uchar* linea = r.scanLine(j);
        for (int i = 0; i < salida.width(); ++i) {
            // Longitude falls from left to right: in a 4096-wide output, column 0 is l ≈ 179.96°
            // and column 2048 is l ≈ -0.04°.
            const double l = 180.0 - (i + 0.5) * 360.0 / salida.width();
            double ra = 0, dec = 0;
            modAstro::GalacticaAEcuatorial(l, b, ra, dec);
            const auto c = m.Color(PixelFuente(ra * modAstro::RAD_A_GRAD, dec * modAstro::RAD_A_GRAD, d, img.size()));
            for (int k = 0; k < 3; ++k)
                linea[3 * i + k] = static_cast<uchar>(std::lround(std::clamp(c[k], 0.0, 255.0)));
        }
    }
    return r;
}

double ContrasteDelPlano(const QImage& galactica) {
    const QImage img = galactica.convertToFormat(QImage::Format_RGB32);
    double plano = 0, nPlano = 0, alto = 0, nAlto = 0;
    for (int j = 0; j < img.height(); ++j) {
        const double b = 90.0 - (j + 0.5) * 180.0 / img.height();
        // Each row is weighted by cos b, its share of the sky, so the thin polar rows do not
        // dominate; rows with |b| between 10° and 30° are counted in neither group.
        const double area = std::cos(b * kGradARad);
        const auto* linea = reinterpret_cast<const QRgb*>(img.constScanLine(j));
        double suma = 0;
        for (int i = 0; i < img.width(); ++i)
            suma += Luminancia(linea[i]);
        if (std::abs(b) < 10) {
            plano += area * suma;
            nPlano += area * img.width();
        } else if (std::abs(b) > 30) {
            alto += area * suma;
            nAlto += area * img.width();
        }
    }
    // The floor keeps an all-black high-latitude sky from causing a division by zero.
    return (plano / nPlano) / std::max(alto / nAlto, 1e-9);
}

}  // namespace skydata
