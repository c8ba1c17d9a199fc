// Colours as the drawing code and the settings keep them: R + 256·G + 65536·B,
// red in the low byte and the top byte 0.
#pragma once

#include <QColor>
#include <cstdint>

using ColorVB = std::int32_t;  // R + 256·G + 65536·B

// The colour of three channels 0..255 (values outside are masked to their low byte).
constexpr ColorVB ColorRGB(int r, int g, int b) {
    return (r & 255) + 256 * (g & 255) + 65536 * (b & 255);
}

constexpr int RojoDe(ColorVB c) { return c & 255; }
constexpr int VerdeDe(ColorVB c) { return (c >> 8) & 255; }
constexpr int AzulDe(ColorVB c) { return (c >> 16) & 255; }

// Opaque QColor of a colour value; the top byte is ignored.
inline QColor AQColor(ColorVB c) { return QColor(RojoDe(c), VerdeDe(c), AzulDe(c)); }

// Colour value of a QColor; alpha is dropped.
inline ColorVB DeQColor(const QColor& q) { return ColorRGB(q.red(), q.green(), q.blue()); }
