// The Moon-phase discs a planner drew on its picture, told by the disc's rim colour.
#pragma once

#include "platform/Color.h"
#include "services/DiscoLunar.h"

#include <QImage>
#include <QPointF>

#include <algorithm>

#include <cmath>
#include <vector>

// True when a pixel within r + 1 of the centre has the rim colour.
inline bool DiscoEn(const QImage& img, QPointF centro, double r) {
    for (int y = static_cast<int>(std::floor(centro.y() - r - 1)); y <= std::ceil(centro.y() + r + 1); ++y)
        for (int x = static_cast<int>(std::floor(centro.x() - r - 1)); x <= std::ceil(centro.x() + r + 1); ++x)
            if (img.valid(x, y) && DeQColor(img.pixelColor(x, y)) == DiscoLunar::COLOR_BORDE) return true;
    return false;
}

// How many of the centres carry a disc of radius r.
inline int DiscosDibujados(const QImage& img, const std::vector<QPointF>& centros, double r) {
    int n = 0;
    for (const QPointF& c : centros) n += DiscoEn(img, c, r) ? 1 : 0;
    return n;
}

// True when the picture shows no disc anywhere.
inline bool SinDiscos(const QImage& img) {
    return !DiscoEn(img, QPointF(img.width() / 2.0, img.height() / 2.0), std::max(img.width(), img.height()));
}
