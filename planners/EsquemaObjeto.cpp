/*
 * Paints the object window's framing sketch on a PictureBox. Dibujar clears the picture and stops
 * early on a tiny picture or an invalid geometry. Otherwise it turns the Escena into a Cuerpo and
 * asks AlineacionObjeto::Disponer for the mapping from degrees (azimuth offset from the object,
 * altitude) to pixels. It then paints back to front: sky, track, body, ground, object, frame,
 * scales and bands. Each step maps through the Disposicion's X and Y and skips coordinates that
 * Cerca rejects. Fill style, fill colour, draw width and font size are state shared on the
 * picture, so steps that change them set them back, or Dibujar resets them between steps.
 */
#include "planners/EsquemaObjeto.h"

#include "platform/Numeros.h"
#include "platform/PictureBox.h"
#include "services/DiscoLunar.h"

#include <algorithm>
#include <cmath>

namespace AO = AlineacionObjeto;

namespace EsquemaObjeto {
namespace {

// A coordinate the picture can take: finite and not absurdly far outside it (a huge scale
// would otherwise overflow the drawing calls).
constexpr double LIMITE_PX = 100000;
// Rejects NaN, infinities and anything at LIMITE_PX or beyond, on either side of zero.
bool Cerca(double v) { return std::isfinite(v) && std::fabs(v) < LIMITE_PX; }
bool Cerca(double x, double y) { return Cerca(x) && Cerca(y); }

int Canal(double v) { return static_cast<int>(std::lround(v)); }

// A band of text across the picture, its top at y.
void Banda(PictureBox& pic, double y, const QString& texto, ColorVB color) {
    // The band is the text height plus 4 px: 2 px above the text and 2 px below it.
    const double h = pic.TextHeight(texto);
    pic.FilledBox(0, y, pic.ScaleWidth(), y + h + 4, ColorRGB(0, 0, 0));
    pic.SetForeColor(color);
    pic.DrawText(6, y + 2, texto);
}

}  // namespace

Cuerpo CuerpoDe(const Escena& e) {
    Cuerpo c;
    const AO::Instante& sim = e.sim;
    // There are three cases: a computed instant (jd > 0), an instant holding only stored angles,
    // or no instant at all.
    if (sim.valida) {
        c.D = sim.diam;
        c.esSol = sim.esSol;
        // With a Julian day, the position is recomputed from fuente, the same source
        // DibujarTrayectoria samples, so the body lies on its drawn track.
        if (sim.jd > 0) {
            double az;
            AO::PosicionAparente(e.fuente, sim.jd, c.a, az);
            // The offset is measured from the object's azimuth, so 0 is the object's centre line,
            // matching DibujarObjeto's X(±semiAncho).
            c.d = AO::Normalizar180(az - e.geo.azObj);
        } else {
            c.a = sim.alt;
            c.d = sim.difAz;
        }
    } else {
        c.D = e.diametro;
        // Without an instant, the body is placed beside the object. Example: semiAncho 1° and D
        // 0.5° give d = 2.5°, so the body's near edge is 1.25° past the object's edge.
        c.d = 2 * e.geo.semiAncho + c.D;
        c.a = (e.geo.elevBase + e.geo.elevCima) / 2;
        // Without an instant, the body is the Sun unless the window chose the Moon.
        c.esSol = !e.luna;
    }
    return c;
}

QString TextoBandaSuperior(const Escena& e, const AO::Disposicion& o, double bx, double by) {
    const AO::Instante& sim = e.sim;
    if (!sim.valida) return QStringLiteral("Calcula o elige una fila de la lista");
    const QString nombre = AO::NombreAstroMay(e.luna);
    if (o.camara) {
        // The body counts as outside when its centre is beyond any edge of the frame rectangle. A
        // centre exactly on an edge counts as inside.
        const bool fuera = bx < o.fx0 || bx > o.fx0 + o.fw || by < o.fy0 || by > o.fy0 + o.fh;
        return nombre + (fuera ? QStringLiteral(" FUERA del encuadre") : QStringLiteral(" en el encuadre"));
    }
    // In the fitted view, TrasObjeto decides from the instant's azimuth difference and altitude.
    return AO::TrasObjeto(e.geo, sim.difAz, sim.alt) ? nombre + QStringLiteral(" TRAS el objeto")
                                                     : nombre + QStringLiteral(": ") + AO::TextoPosicion(e.geo, sim.alt);
}

QString TextoBandaInferior(const AO::Instante& sim) {
    // A negative trasIni means the instant's day has no time behind the object. The empty result
    // makes DibujarBandaInferior draw nothing.
    if (!sim.valida || sim.trasIni < 0) return {};
    return AO::TextoVentanaTras(sim.trasIni, sim.trasFin);
}

void DibujarCielo(PictureBox& pic, double yHorizonte, double altitudCuerpo, bool esSol) {
    const AO::Colores c = AO::ColoresCielo(altitudCuerpo, esSol);
    // The gradient stops at the horizon or at the picture's bottom, whichever comes first.
    const double Yb = std::min(yHorizonte, static_cast<double>(pic.ScaleHeight()));
    // If the horizon is above the picture or is NaN, there are no sky rows.
    if (!(Yb > 0.5)) return;
    const int W = pic.ScaleWidth();
    for (int y = 0; y <= Yb; ++y) {
        // t runs from 0 at the top to 1 at the horizon. Example: Yb 200 and y 100 give the colour
        // halfway between the two ends.
        const double t = y / Yb;
        pic.Line(0, y, W, y,
                 ColorRGB(Canal(c.r1 + (c.r2 - c.r1) * t), Canal(c.g1 + (c.g2 - c.g1) * t),
                          Canal(c.b1 + (c.b2 - c.b1) * t)));
    }
}

void DibujarTrayectoria(PictureBox& pic, const AO::Disposicion& o, const Escena& e) {
    if (!e.sim.valida || !(e.sim.jd > 0)) return;
    double px = 0, py = 0;
    bool hay = false;
    // 21 samples, one every two minutes, from 20 minutes before to 20 minutes after; m/1440
    // converts minutes to days.
    for (int m = -20; m <= 20; m += 2) {
        double al, az;
        AO::PosicionAparente(e.fuente, e.sim.jd + m / 1440.0, al, az);
        const double x = o.X(AO::Normalizar180(az - e.geo.azObj)), y = o.Y(al);
        // A segment is drawn only when both its ends pass Cerca. A far point breaks the track
        // instead of joining across it.
        const bool cerca = Cerca(x, y);
        if (hay && cerca) pic.Line(px, py, x, y, ColorRGB(140, 160, 220));
        px = x;
        py = y;
        hay = cerca;
    }
}

void DibujarCuerpo(PictureBox& pic, const Cuerpo& cuerpo, double bx, double by, double rho, const AO::Instante& sim) {
    if (!Cerca(bx, by) || !Cerca(rho)) return;
    const int W = pic.ScaleWidth(), H = pic.ScaleHeight();
    pic.SetFillStyle(PictureBox::EstiloRelleno::Solido);
    if (!cuerpo.esSol) {
        pic.SetFillColor(ColorRGB(70, 76, 96));
        // The halo, 1.55 times the radius, is drawn first so that the disc covers its middle.
        pic.Circle(bx, by, 1.55 * rho, ColorRGB(70, 76, 96));
        // Its own colours and halo, the illuminated fraction of the instant, rows clipped to the
        // picture; the terminator is the phase disc's.
        const bool conFase = sim.valida && sim.ilum >= 0;
        // Without an instant, or with a negative ilum, k is 1 and f is 0.5, which gives a fully
        // lit disc.
        const double k = conFase ? sim.ilum : 1, f = conFase ? sim.fase : 0.5;
        // c goes from 1 at k = 0 through 0 at k = 0.5 to -1 at k = 1. It is passed negated to
        // TramoIluminado, with the lit side chosen by whether f is at most 0.5.
        const double c = 1 - 2 * k;
        // One line per row, only the rows inside the picture.
        const int y0 = static_cast<int>(std::max(std::ceil(by - rho), 0.0));
        const int y1 = static_cast<int>(std::min(by + rho, static_cast<double>(H)));
        for (int yi = y0; yi <= y1; ++yi) {
            const double dy = yi - by;
            if (rho * rho < dy * dy) continue;
            const double w = std::sqrt(rho * rho - dy * dy);
            // The whole dark disc is drawn first, then the lit span over it. X is clamped to one
            // pixel past each side of the picture.
            pic.Line(std::max(bx - w, -1.0), yi, std::min(bx + w, W + 1.0), yi, ColorRGB(52, 56, 72));
            const auto [a1, a2] = DiscoLunar::TramoIluminado(w, -c, f <= 0.5);
            const double x1 = bx + a1, x2 = bx + a2;
            // The lit span is drawn only when it is wider than half a pixel.
            if (x1 + 0.5 < x2) pic.Line(std::max(x1, -1.0), yi, std::min(x2, W + 1.0), yi, ColorRGB(232, 232, 236));
        }
    } else {
        // The Sun's glow is five circles, from radius 3.5·rho (t = 0.13) down to 1.5·rho (t =
        // 0.61). Each brighter, smaller ring covers the one before it.
        for (int i = 5; i >= 1; --i) {
            const double t = 0.13 + 0.12 * (5 - i);
            const ColorVB col = ColorRGB(Canal(255 * t), Canal(222 * t), Canal(130 * t));
            pic.SetFillColor(col);
            pic.Circle(bx, by, (1 + 0.5 * i) * rho, col);
        }
        const ColorVB disco = AO::ColorDiscoSol(cuerpo.a);
        pic.SetFillColor(disco);
        pic.Circle(bx, by, rho, disco);
    }
}

void DibujarSuelo(PictureBox& pic, double yHorizonte) {
    const double Y0 = yHorizonte;
    const int W = pic.ScaleWidth(), H = pic.ScaleHeight();
    // If the horizon is at or below the bottom, or is far off, there is no ground to draw.
    if (!(Y0 < H) || !Cerca(Y0)) return;
    // When the horizon is above the picture, the box starts at -1 and the whole picture becomes
    // ground.
    pic.FilledBox(0, std::max(Y0, -1.0), W, H, ColorRGB(22, 20, 16));
    if (Y0 >= 0) pic.Line(0, Y0, W, Y0, ColorRGB(60, 66, 60));
}

void DibujarObjeto(PictureBox& pic, const AO::Disposicion& o, const AO::Geometria& g) {
    double xl = o.X(-g.semiAncho), xr = o.X(g.semiAncho);
    const double yt = o.Y(g.elevCima), yb = o.Y(g.elevBase);
    if (!Cerca(xl, xr) || !Cerca(yt, yb)) return;
    // An object narrower than 2 px is widened to 2 px around its middle so that it stays visible.
    if (xr - xl < 2) {
        const double m = (xl + xr) / 2;
        xl = m - 1;
        xr = m + 1;
    }
    // The part of the object below the line of sight to the horizon, hatched.
    const double Y0 = o.Y(0);
    // Pixel y grows downward, so this holds when the base stands above altitude 0. The hatch then
    // fills from the base down to the horizon line.
    if (yb < Y0 && Cerca(Y0)) {
        pic.SetFillStyle(PictureBox::EstiloRelleno::DiagonalDescendente);
        pic.SetFillColor(ColorRGB(74, 68, 52));
        pic.Box(xl, yb, xr, Y0, ColorRGB(122, 110, 84));
        // Reset so that later Box calls draw outlines only.
        pic.SetFillStyle(PictureBox::EstiloRelleno::Transparente);
    }
    pic.FilledBox(xl, yt, xr, yb, ColorRGB(9, 8, 12));
}

void DibujarMarco(PictureBox& pic, const AO::Disposicion& o) {
    const int W = pic.ScaleWidth(), H = pic.ScaleHeight();
    if (!o.camara) {
        pic.Box(0, 0, W - 1, H - 1, ColorRGB(120, 120, 132));
        return;
    }
    const double fx1 = o.fx0 + o.fw, fy1 = o.fy0 + o.fh;
    // Every other row outside the frame darkened.
    for (int y = 0; y <= H; y += 2) {
        if (y < o.fy0 || y >= fy1) {
            pic.Line(0, y, W, y, ColorRGB(6, 6, 10));
        } else {
            if (o.fx0 > 0) pic.Line(0, y, o.fx0, y, ColorRGB(6, 6, 10));
            if (fx1 < W) pic.Line(fx1, y, W, y, ColorRGB(6, 6, 10));
        }
    }
    // A dark outer outline and a light inner one keep the frame's edge visible against any sky.
    pic.Box(o.fx0, o.fy0, fx1 - 1, fy1 - 1, ColorRGB(18, 18, 22));
    pic.Box(o.fx0 + 1, o.fy0 + 1, fx1 - 2, fy1 - 2, ColorRGB(240, 240, 246));
    // The corners.
    const double c = 0.09 * std::min(o.fw, o.fh);
    const ColorVB am = ColorRGB(255, 220, 90);
    pic.SetDrawWidth(2);
    pic.Line(o.fx0, o.fy0, o.fx0 + c, o.fy0, am);
    pic.Line(o.fx0, o.fy0, o.fx0, o.fy0 + c, am);
    pic.Line(fx1, o.fy0, fx1 - c, o.fy0, am);
    pic.Line(fx1, o.fy0, fx1, o.fy0 + c, am);
    pic.Line(o.fx0, fy1, o.fx0 + c, fy1, am);
    pic.Line(o.fx0, fy1, o.fx0, fy1 - c, am);
    pic.Line(fx1, fy1, fx1 - c, fy1, am);
    pic.Line(fx1, fy1, fx1, fy1 - c, am);
    pic.SetDrawWidth(1);
}

void DibujarEscalas(PictureBox& pic, const AO::Disposicion& o, double letra) {
    const int W = pic.ScaleWidth(), H = pic.ScaleHeight();
    // The tick spacing comes from the scale o.p, which is pixels per degree (as rho = D/2·o.p
    // shows).
    const double paso = AO::PasoEscala(o.p);
    const double tx0 = o.camara ? o.fx0 : 0, ty0 = o.camara ? o.fy0 : 0;
    const double tx1 = o.camara ? o.fx0 + o.fw : W, ty1 = o.camara ? o.fy0 + o.fh : H;
    pic.SetFontSize(6);
    const ColorVB col = ColorRGB(160, 160, 140);
    pic.SetForeColor(col);
    auto etiqueta = [](double v) { return ConComaDecimal(FormatoNumeroPunto(v, u"0.##")); };
    // The azimuth marks along the horizon, kept inside the frame.
    const double yT = std::clamp(o.Y(0), ty0 + 2, std::max(ty0 + 2, ty1 - 18));
    for (int i = -25; i <= 25; ++i) {
        // 51 candidate values around the view's centre. Example: paso 5 and xc 12 give floor(2.4)
        // = 2, so the values run from -115 to 135.
        const double v = (std::floor(o.xc / paso) + i) * paso;
        const double x = o.X(v);
        // The negated test also drops NaN positions.
        if (!(x >= tx0 + 2 && x <= tx1 - 2)) continue;
        pic.Line(x, yT, x, yT + 5, col);
        const QString t = etiqueta(v);
        pic.DrawText(x - pic.TextWidth(t) / 2, yT + 6, t);
    }
    // The altitude marks along the left side.
    for (int i = -25; i <= 25; ++i) {
        const double v = (std::floor(o.yc / paso) + i) * paso;
        const double y = o.Y(v);
        if (!(y >= ty0 + 2 && y <= ty1 - 2)) continue;
        pic.Line(tx0, y, tx0 + 5, y, col);
        const QString t = etiqueta(v);
        pic.DrawText(tx0 + 7, y - pic.TextHeight(t) / 2, t);
    }
    pic.SetFontSize(letra);
}

void DibujarBandaSuperior(PictureBox& pic, const QString& texto) { Banda(pic, 0, texto, ColorRGB(255, 255, 255)); }

void DibujarBandaInferior(PictureBox& pic, const QString& texto) {
    if (texto.isEmpty()) return;
    // The band's top is the picture height minus the band height, so the band sits flush with the
    // bottom.
    Banda(pic, pic.ScaleHeight() - (pic.TextHeight(texto) + 4), texto, ColorRGB(120, 255, 140));
}

void Dibujar(PictureBox& pic, const Escena& e) {
    pic.Cls();
    const int W = pic.ScaleWidth(), H = pic.ScaleHeight();
    if (W < 30 || H < 30) {
        pic.update();
        return;
    }
    // The font size scales with the height: H = 240 gives 10, always kept within 8..14.
    const double letra = std::clamp(H / 24.0, 8.0, 14.0);
    pic.SetFontSize(letra);
    if (!e.geo.valida) {
        pic.SetForeColor(ColorRGB(160, 144, 144));
        pic.DrawText(6, H / 2.0 - 6, QStringLiteral("Introduce observador y objeto"));
        pic.update();
        return;
    }
    const Cuerpo c = CuerpoDe(e);
    const std::optional<AO::Disposicion> disp =
        AO::Disponer(W, H, e.geo, c.d, c.a, c.D, e.focal, e.sensor.anchoMm, e.sensor.altoMm, e.vertical);
    // Disponer gives nothing when no layout fits, which leaves the picture cleared.
    if (!disp) {
        pic.update();
        return;
    }
    const AO::Disposicion& o = *disp;
    const double bx = o.X(c.d), by = o.Y(c.a);
    // Half the diameter in degrees times pixels per degree, never below 1.2 px, so a tiny body
    // still shows.
    const double rho = std::max(c.D / 2 * o.p, 1.2);

    // The order matters: the ground covers a body below the horizon, the object covers the body
    // behind it, and the frame, scales and bands go on top.
    DibujarCielo(pic, o.Y(0), c.a, c.esSol);
    DibujarTrayectoria(pic, o, e);
    DibujarCuerpo(pic, c, bx, by, rho, e.sim);
    // DibujarCuerpo leaves the fill style solid. Without this reset, the later Box outlines would
    // be filled.
    pic.SetFillStyle(PictureBox::EstiloRelleno::Transparente);
    DibujarSuelo(pic, o.Y(0));
    DibujarObjeto(pic, o, e.geo);
    DibujarMarco(pic, o);
    DibujarEscalas(pic, o, letra);
    DibujarBandaSuperior(pic, TextoBandaSuperior(e, o, bx, by));
    DibujarBandaInferior(pic, TextoBandaInferior(e.sim));
    pic.update();
}

}  // namespace EsquemaObjeto
