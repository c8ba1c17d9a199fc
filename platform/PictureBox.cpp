/*
 * Draws into a persistent image rather than straight onto the widget. asegurarImagen keeps that
 * image at the widget's size before each use, and paintEvent only copies the exposed part of it to
 * the screen. Each drawing call first rejects non-finite coordinates, then clips or culls against
 * the image rectangle widened by a margin, so the painter never receives huge values. It then
 * paints with a pen from pluma and, for shapes, a brush from brochaRelleno, and finally calls
 * update(). Most calls also move the current position that Print and DrawText start from. Mouse
 * events become signals carrying the button and modifier bit sets.
 */
#include "platform/PictureBox.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Coordinates are clipped to the surface plus this margin: far enough that outlines of
// clipped shapes stay out of sight, small enough for the painter's fixed-point maths.
constexpr double kMargen = 64.0;
// Radii above this are drawn as this: bigger circles cannot be told apart on a surface.
constexpr double kRadioMaximo = 1.0e5;

// True only when every value is finite; an empty list gives true.
bool finitos(std::initializer_list<double> vs) {
    return std::all_of(vs.begin(), vs.end(), [](double v) { return std::isfinite(v); });
}

// Clips the segment a-b to the rectangle (Cohen-Sutherland); false when nothing of it is
// inside. A clipped end lies exactly on the boundary it was moved to, so a horizontal or
// vertical line keeps its row or column however far its ends were.
bool recortarSegmento(QPointF& a, QPointF& b, const QRectF& r) {
    // Outcode of a point: bit 1 left of, 2 right of, 4 above and 8 below the rectangle; 0 means
    // inside.
    const auto codigo = [&r](const QPointF& p) {
        return (p.x() < r.left() ? 1 : 0) | (p.x() > r.right() ? 2 : 0) | (p.y() < r.top() ? 4 : 0) |
               (p.y() > r.bottom() ? 8 : 0);
    };
    int ca = codigo(a), cb = codigo(b);
    // Each pass moves one outside end onto one boundary. Eight passes bound the work, and a
    // segment whose codes are still nonzero after them is treated as not visible.
    for (int paso = 0; paso < 8; ++paso) {
        if ((ca | cb) == 0) return true;
        if (ca & cb) return false;
        QPointF& p = ca ? a : b;
        const QPointF& q = ca ? b : a;
        const int c = ca ? ca : cb;
        const double dx = q.x() - p.x(), dy = q.y() - p.y();
        // The division cannot be by zero: an end carrying a bit means the other end lacks it, or
        // the test above would have returned. Example: a = (-100, 50), b = (100, 50), left 0: dx =
        // 200, so a becomes (0, 50 + 0) and keeps its row.
        if (c & 1) p = QPointF(r.left(), p.y() + dy * ((r.left() - p.x()) / dx));
        else if (c & 2) p = QPointF(r.right(), p.y() + dy * ((r.right() - p.x()) / dx));
        else if (c & 4) p = QPointF(p.x() + dx * ((r.top() - p.y()) / dy), r.top());
        else p = QPointF(p.x() + dx * ((r.bottom() - p.y()) / dy), r.bottom());
        // With extreme but finite coordinates the interpolation can overflow to infinity; such a
        // segment is dropped.
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return false;
        (ca ? ca : cb) = codigo(p);
    }
    // Reached only after eight passes: accepted only if both ends have landed inside.
    return (ca | cb) == 0;
}

// Buttons other than these three contribute no bits.
int boton(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? PictureBox::BotonIzquierdo : 0) |
           (b & Qt::RightButton ? PictureBox::BotonDerecho : 0) |
           (b & Qt::MiddleButton ? PictureBox::BotonCentral : 0);
}

// Modifiers other than Shift, Control and Alt contribute no bits.
int teclas(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? PictureBox::TeclaMayus : 0) |
           (m & Qt::ControlModifier ? PictureBox::TeclaControl : 0) |
           (m & Qt::AltModifier ? PictureBox::TeclaAlt : 0);
}

Qt::BrushStyle patronDe(PictureBox::EstiloRelleno e) {
    using E = PictureBox::EstiloRelleno;
    switch (e) {
    case E::Solido: return Qt::SolidPattern;
    case E::Transparente: return Qt::NoBrush;
    case E::Horizontal: return Qt::HorPattern;
    case E::Vertical: return Qt::VerPattern;
    case E::DiagonalAscendente: return Qt::BDiagPattern;
    case E::DiagonalDescendente: return Qt::FDiagPattern;
    case E::Cruz: return Qt::CrossPattern;
    case E::CruzDiagonal: return Qt::DiagCrossPattern;
    }
    // Reached only for a value outside the enumerators, which then draws no fill.
    return Qt::NoBrush;
}

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    // Every exposed pixel is painted from the image, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);  // moves without a button pressed are reported too
}

void PictureBox::asegurarImagen() const {
    // At least 1×1, so a widget with no size still has a non-null image to paint into.
    const QSize tam = size().expandedTo(QSize(1, 1));
    if (imagen_.size() == tam) return;
    // The drawing is kept where it was; new area gets the back colour.
    QImage nueva(tam, QImage::Format_RGB32);
    nueva.fill(AQColor(backColor_));
    if (!imagen_.isNull()) {
        QPainter p(&nueva);
        // Copied at the top left; shrinking crops the right and bottom, and growing again later
        // does not bring that part back.
        p.drawImage(0, 0, imagen_);
    }
    imagen_ = std::move(nueva);
}

QPen PictureBox::pluma(ColorVB color) const {
    QPen pen(AQColor(color));
    pen.setWidth(drawWidth_);
    // Dashes and dots apply only at width 1; wider pens stay solid whatever drawStyle_ says.
    if (drawWidth_ == 1 && drawStyle_ == EstiloLinea::Punteado) pen.setStyle(Qt::DotLine);
    else if (drawWidth_ == 1 && drawStyle_ == EstiloLinea::Discontinuo) pen.setStyle(Qt::DashLine);
    pen.setCapStyle(drawWidth_ > 1 ? Qt::RoundCap : Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QBrush PictureBox::brochaRelleno() const { return QBrush(AQColor(fillColor_), patronDe(fillStyle_)); }

void PictureBox::Cls() {
    asegurarImagen();
    imagen_.fill(AQColor(backColor_));
    currentX_ = currentY_ = 0;
    update();
}

void PictureBox::SetBackColor(ColorVB c) {
    backColor_ = c;
    Cls();
}

// SetDrawWidth(0) or SetDrawWidth(-3) stores 1.
void PictureBox::SetDrawWidth(int w) { drawWidth_ = std::max(1, w); }

void PictureBox::Line(double x1, double y1, double x2, double y2) { Line(x1, y1, x2, y2, foreColor_); }

void PictureBox::Line(double x1, double y1, double x2, double y2, ColorVB color) {
    // Non-finite coordinates draw nothing and leave the current position unchanged.
    if (!finitos({x1, y1, x2, y2})) return;
    currentX_ = x2;
    currentY_ = y2;
    asegurarImagen();
    QPointF a(x1, y1), b(x2, y2);
    // The margin grows with the line width, so that the clipped end of a thick line, with its cap,
    // stays out of view.
    const double m = kMargen + drawWidth_;
    // A segment wholly outside draws nothing, yet the current position has already moved to (x2,
    // y2).
    if (!recortarSegmento(a, b, QRectF(imagen_.rect()).adjusted(-m, -m, m, m))) return;
    QPainter p(&imagen_);
    p.setPen(pluma(color));
    p.drawLine(a, b);
    update();
}

void PictureBox::Lineas(std::span<const Trazo> trazos) {
    asegurarImagen();
    const double m = kMargen + drawWidth_;
    const QRectF limite = QRectF(imagen_.rect()).adjusted(-m, -m, m, m);
    QPainter p(&imagen_);
    bool conPluma = false;
    ColorVB colorPluma = 0;
    for (const Trazo& t : trazos) {
        if (!finitos({t.x1, t.y1, t.x2, t.y2})) continue;
        // The position follows every finite stroke, including ones then clipped away, as Line
        // does.
        currentX_ = t.x2;
        currentY_ = t.y2;
        QPointF a(t.x1, t.y1), b(t.x2, t.y2);
        if (!recortarSegmento(a, b, limite)) continue;
        // A new pen is made only when the colour differs from the last stroke actually drawn;
        // width and style cannot change during the loop.
        if (!conPluma || t.color != colorPluma) {
            p.setPen(pluma(t.color));
            conPluma = true;
            colorPluma = t.color;
        }
        p.drawLine(a, b);
    }
    // One update for the whole batch, even when every stroke was skipped.
    update();
}

QRect PictureBox::cajaEnPixeles(double x1, double y1, double x2, double y2, int margen) const {
    asegurarImagen();
    const QRect limite = imagen_.rect().adjusted(-margen, -margen, margen, margen);
    const auto acotar = [](double v, int menor, int mayor) {
        // nearbyint in the default rounding mode sends halves to even (2.5 to 2, 3.5 to 4).
        // Clamping before the int cast turns a value such as 1e300 into the margin's edge instead
        // of overflowing the conversion.
        return static_cast<int>(std::clamp(std::nearbyint(v), double(menor), double(mayor)));
    };
    const int ax = acotar(x1, limite.left(), limite.right()), bx = acotar(x2, limite.left(), limite.right());
    const int ay = acotar(y1, limite.top(), limite.bottom()), by = acotar(y2, limite.top(), limite.bottom());
    // Ordered by hand: QRect::normalized() of reversed corners drops one pixel on each side.
    return QRect(QPoint(std::min(ax, bx), std::min(ay, by)), QPoint(std::max(ax, bx), std::max(ay, by)));
}

void PictureBox::Box(double x1, double y1, double x2, double y2, ColorVB color) {
    if (!finitos({x1, y1, x2, y2})) return;
    currentX_ = x2;
    currentY_ = y2;
    // The outline needs the full margin so that a clamped side stays off the surface.
    const QRect caja = cajaEnPixeles(x1, y1, x2, y2, static_cast<int>(kMargen));
    QPainter p(&imagen_);
    p.setPen(pluma(color));
    p.setBrush(brochaRelleno());
    // An outline rectangle of size w × h covers w + 1 columns: the corners stay included.
    p.drawRect(QRectF(caja.left(), caja.top(), caja.width() - 1, caja.height() - 1));
    update();
}

void PictureBox::FilledBox(double x1, double y1, double x2, double y2, ColorVB color) {
    if (!finitos({x1, y1, x2, y2})) return;
    currentX_ = x2;
    currentY_ = y2;
    // A fill has no outline to hide: clamping one pixel beyond the surface still covers its edge
    // pixels.
    const QRect caja = cajaEnPixeles(x1, y1, x2, y2, 1);
    QPainter p(&imagen_);
    // fillRect of an integer QRect fills exactly its width × height pixels, so both corners are
    // included without Box's −1.
    p.fillRect(caja, AQColor(color));
    update();
}

void PictureBox::Circle(double cx, double cy, double radio, ColorVB color, double aspect) {
    // A negative radius or a non-positive aspect draws nothing; a radius of 0 is still drawn.
    if (!finitos({cx, cy, radio, aspect}) || radio < 0 || aspect <= 0) return;
    currentX_ = cx;
    currentY_ = cy;
    double rx = radio, ry = radio;
    // Example: radio 100 with aspect 2 gives rx 50 and ry 100; with aspect 0.5 it gives rx 100 and
    // ry 50.
    if (aspect > 1) rx = radio / aspect;
    else ry = radio * aspect;
    rx = std::min(rx, kRadioMaximo);
    ry = std::min(ry, kRadioMaximo);
    asegurarImagen();
    const QRectF caja(cx - rx, cy - ry, 2 * rx, 2 * ry);
    const double m = kMargen + drawWidth_;
    // Culled by bounding box only: a huge circle around the surface is still drawn, and its fill
    // may cover everything.
    if (!caja.intersects(QRectF(imagen_.rect()).adjusted(-m, -m, m, m))) return;
    QPainter p(&imagen_);
    p.setPen(pluma(color));
    p.setBrush(brochaRelleno());
    p.drawEllipse(QPointF(cx, cy), rx, ry);
    update();
}

void PictureBox::PSet(double x, double y, ColorVB color) {
    if (!finitos({x, y})) return;
    currentX_ = x;
    currentY_ = y;
    asegurarImagen();
    // The margin is the dot's width, so a dot centred just outside can still touch the edge.
    const double m = drawWidth_;
    // Outside means nothing is drawn, but the current position has already moved.
    if (!QRectF(imagen_.rect()).adjusted(-m, -m, m, m).contains(x, y)) return;
    QPainter p(&imagen_);
    if (drawWidth_ == 1) {
        p.setPen(AQColor(color));
        p.drawPoint(QPointF(x, y));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(AQColor(color));
        p.drawEllipse(QPointF(x, y), drawWidth_ / 2.0, drawWidth_ / 2.0);
    }
    update();
}

void PictureBox::DrawText(double x, double y, const QString& texto) {
    if (!finitos({x, y})) return;
    // Measured before the cull, so the current position advances even when the text falls off the
    // surface.
    const double ancho = TextWidth(texto);
    asegurarImagen();
    const QRectF limite = QRectF(imagen_.rect()).adjusted(-kMargen, -kMargen, kMargen, kMargen);
    // The height is one line of the current font whatever the text, since TextHeight ignores its
    // argument.
    if (QRectF(x, y, ancho, TextHeight(texto)).intersects(limite)) {
        QPainter p(&imagen_);
        p.setFont(font());
        p.setPen(AQColor(foreColor_));
        // The painter places text by its baseline; the position here is the top-left corner.
        p.drawText(QPointF(x, y + QFontMetricsF(font()).ascent()), texto);
        update();
    }
    currentX_ = x + ancho;
    currentY_ = y;
}

void PictureBox::Print(const QString& texto) {
    const double y = currentY_;
    DrawText(currentX_, y, texto);
    // Example: from (0, 0) with a 16-pixel line height, the next Print starts at (0, 16).
    currentX_ = 0;
    currentY_ = y + TextHeight(texto);
}

double PictureBox::TextWidth(const QString& texto) const { return QFontMetricsF(font()).horizontalAdvance(texto); }

// The argument is unused: every text has the height of one line in the current font.
double PictureBox::TextHeight(const QString&) const { return QFontMetricsF(font()).height(); }

bool PictureBox::DibujarARGB(const std::uint32_t* pixeles, int ancho, int alto) {
    if (!pixeles || ancho <= 0 || alto <= 0) return false;
    asegurarImagen();
    // Wraps the caller's buffer without copying it; 0xAARRGGBB is QImage's ARGB32.
    const QImage origen(reinterpret_cast<const uchar*>(pixeles), ancho, alto, ancho * 4, QImage::Format_ARGB32);
    QPainter p(&imagen_);
    // origen only points into the caller's buffer, which must stay valid until this call returns.
    // It is composited over the existing drawing, and whatever extends beyond the surface is cut
    // off.
    p.drawImage(0, 0, origen);
    update();
    return true;
}

void PictureBox::DibujarImagen(const QRectF& destino, const QImage& imagen) {
    // A null image or a non-finite rectangle draws nothing.
    if (imagen.isNull() || !finitos({destino.x(), destino.y(), destino.width(), destino.height()})) return;
    asegurarImagen();
    const QRectF limite = QRectF(imagen_.rect()).adjusted(-kMargen, -kMargen, kMargen, kMargen);
    // normalized() lets a rectangle with a negative width or height still be tested; the drawing
    // itself uses destino as given.
    if (!destino.normalized().intersects(limite)) return;
    QPainter p(&imagen_);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(destino, imagen);
    update();
}

void PictureBox::SetFontName(const QString& nombre) {
    QFont f = font();
    f.setFamily(nombre);
    setFont(f);
}

void PictureBox::SetFontSize(double puntos) {
    // Non-finite, zero or negative sizes are ignored and the previous font stays.
    if (!std::isfinite(puntos) || puntos <= 0) return;
    QFont f = font();
    f.setPointSizeF(puntos);
    setFont(f);
}

void PictureBox::SetFontBold(bool negrita) {
    QFont f = font();
    f.setBold(negrita);
    setFont(f);
}

void PictureBox::paintEvent(QPaintEvent* e) {
    asegurarImagen();
    QPainter p(this);
    // Only the exposed rectangle is copied. Because the image matches the widget's size, it covers
    // every pixel that the opaque-paint attribute leaves uncleared.
    p.drawImage(e->rect(), imagen_, e->rect());
}

void PictureBox::resizeEvent(QResizeEvent* e) {
    asegurarImagen();
    QWidget::resizeEvent(e);
}

void PictureBox::mousePressEvent(QMouseEvent* e) {
    const QPointF pos = e->position();
    // button() is the single button that caused the event; MouseMove uses buttons(), the set held
    // down.
    emit MouseDown(boton(e->button()), teclas(e->modifiers()), float(pos.x()), float(pos.y()));
}

void PictureBox::mouseMoveEvent(QMouseEvent* e) {
    const QPointF pos = e->position();
    emit MouseMove(boton(e->buttons()), teclas(e->modifiers()), float(pos.x()), float(pos.y()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF pos = e->position();
    emit MouseUp(boton(e->button()), teclas(e->modifiers()), float(pos.x()), float(pos.y()));
}
