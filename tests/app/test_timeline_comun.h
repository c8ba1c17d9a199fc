// Helpers shared by the timeline, card and scrub-bar suites.
#pragma once

#include <QColor>
#include <ostream>

#include "engine/modAstro.h"
#include "platform/Color.h"
#include "platform/PictureBox.h"

// A colour as three channels, printed readably when a check fails.
struct RGB {
    int r, g, b;
    bool operator==(const RGB&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const RGB& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline RGB DeColor(ColorVB c) { return {RojoDe(c), VerdeDe(c), AzulDe(c)}; }

inline RGB PixelEn(const PictureBox& pic, int x, int y) {
    const QColor q = pic.Imagen().pixelColor(x, y);
    return {q.red(), q.green(), q.blue()};
}

// A day record in which no event happens (times and azimuths -1, transit altitudes -999).
inline modAstro::DatosDia DiaSinEventos() {
    modAstro::DatosDia d{};
    double* campos = reinterpret_cast<double*>(&d);
    for (int i = 0; i < 31; ++i) campos[i] = modAstro::SIN_EVENTO;
    d.SolTransitoAlt = modAstro::SIN_ALTURA;
    d.LunaTransitoAlt = modAstro::SIN_ALTURA;
    return d;
}
