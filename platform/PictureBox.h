// The drawing surface of the windows: a widget over a persistent image that keeps what is
// drawn on it until it is cleared, with the operations of a classic picture box in pixel
// scale (origin at the top left, y downwards). Every coordinate is checked before it reaches
// the painter: non-finite values draw nothing and huge ones are clipped.
//
// Drawing state (colours, fill, line width and style, font, current position) persists
// between calls, as callers change it and restore it.
#pragma once

#include "platform/Color.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <span>

class PictureBox : public QWidget {
    Q_OBJECT
public:
    // Fill of boxes drawn with Box() and of circles.
    enum class EstiloRelleno {
        Solido = 0,
        Transparente = 1,
        Horizontal = 2,
        Vertical = 3,
        DiagonalAscendente = 4,   // lines from bottom left to top right
        DiagonalDescendente = 5,  // lines from top left to bottom right
        Cruz = 6,
        CruzDiagonal = 7,
    };
    // Style of lines and outlines (dashes and dots only show with a line width of 1).
    enum class EstiloLinea { Solido = 0, Discontinuo = 1, Punteado = 2 };

    // Mouse buttons and modifier keys in the signals, as bit sets.
    static constexpr int BotonIzquierdo = 1, BotonDerecho = 2, BotonCentral = 4;
    static constexpr int TeclaMayus = 1, TeclaControl = 2, TeclaAlt = 4;

    explicit PictureBox(QWidget* parent = nullptr);

    // Size of the drawing area in pixels (the widget's size).
    int ScaleWidth() const { return width(); }
    int ScaleHeight() const { return height(); }

    // Clears the whole surface to the back colour and puts the current position at (0, 0).
    void Cls();

    // A line from (x1, y1) to (x2, y2) in the colour, with the line width and style.
    // The current position moves to (x2, y2).
    void Line(double x1, double y1, double x2, double y2, ColorVB color);
    // A line in the fore colour.
    void Line(double x1, double y1, double x2, double y2);
    // Many lines, each in its own colour, drawn as Line would draw them one after the other but
    // with one painter for all (thousands of short arcs stay fast).
    struct Trazo {
        double x1, y1, x2, y2;
        ColorVB color;
    };
    void Lineas(std::span<const Trazo> trazos);

    // A box (x1, y1)-(x2, y2), corners included: outline in the colour, inside filled with
    // the fill colour and fill style.
    void Box(double x1, double y1, double x2, double y2, ColorVB color);
    // A box filled completely with the colour, corners included.
    void FilledBox(double x1, double y1, double x2, double y2, ColorVB color);

    // A circle or an ellipse centred on (cx, cy): outline in the colour, inside filled with
    // the fill colour and fill style. aspect is height / width: above 1 the vertical radius
    // is radio and the horizontal radio / aspect; below 1 the horizontal radius is radio and
    // the vertical radio · aspect.
    void Circle(double cx, double cy, double radio, ColorVB color, double aspect = 1.0);

    // One pixel in the colour (the line width makes it a dot of that diameter).
    void PSet(double x, double y, ColorVB color);

    // Text in the fore colour with its top-left corner at the current position; then the
    // current position goes to the start of the next text line (x 0, y one text height lower).
    void Print(const QString& texto);
    // Text in the fore colour with its top-left corner at (x, y); the current position is
    // left after it on the same line.
    void DrawText(double x, double y, const QString& texto);

    // Width and height in pixels of a text in the current font.
    double TextWidth(const QString& texto) const;
    double TextHeight(const QString& texto = QStringLiteral("X")) const;

    // A buffer of width × height 32-bit values 0xAARRGGBB, rows top to bottom, drawn at (0, 0)
    // at its own size and composited by alpha. False when a size is 0 or less or the buffer
    // is null.
    bool DibujarARGB(const std::uint32_t* pixeles, int ancho, int alto);
    // An image scaled into a rectangle (smooth scaling), composited by alpha.
    void DibujarImagen(const QRectF& destino, const QImage& imagen);

    // The persistent image (what the surface shows).
    const QImage& Imagen() const {
        asegurarImagen();
        return imagen_;
    }

    // Drawing state.
    ColorVB ForeColor() const { return foreColor_; }
    void SetForeColor(ColorVB c) { foreColor_ = c; }
    ColorVB BackColor() const { return backColor_; }
    void SetBackColor(ColorVB c);  // clears the surface to the new colour, like Cls
    ColorVB FillColor() const { return fillColor_; }
    void SetFillColor(ColorVB c) { fillColor_ = c; }
    EstiloRelleno FillStyle() const { return fillStyle_; }
    void SetFillStyle(EstiloRelleno e) { fillStyle_ = e; }
    int DrawWidth() const { return drawWidth_; }
    void SetDrawWidth(int w);  // at least 1
    EstiloLinea DrawStyle() const { return drawStyle_; }
    void SetDrawStyle(EstiloLinea e) { drawStyle_ = e; }
    double CurrentX() const { return currentX_; }
    double CurrentY() const { return currentY_; }
    void SetCurrentX(double x) { currentX_ = x; }
    void SetCurrentY(double y) { currentY_ = y; }

    // The text font is the widget's own font().
    QString FontName() const { return font().family(); }
    void SetFontName(const QString& nombre);
    double FontSize() const { return font().pointSizeF(); }
    void SetFontSize(double puntos);
    bool FontBold() const { return font().bold(); }
    void SetFontBold(bool negrita);

signals:
    // Mouse events in pixels of the surface; button and shift are the bit sets above.
    // For MouseMove, button holds the buttons held down.
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void asegurarImagen() const;  // the image follows the widget's size
    // Corners rounded to pixels, clamped to the surface plus a margin, in order (both included).
    QRect cajaEnPixeles(double x1, double y1, double x2, double y2, int margen) const;
    QPen pluma(ColorVB color) const;
    QBrush brochaRelleno() const;

    mutable QImage imagen_;
    ColorVB foreColor_ = 0;
    ColorVB backColor_ = ColorRGB(255, 255, 255);
    ColorVB fillColor_ = 0;
    EstiloRelleno fillStyle_ = EstiloRelleno::Transparente;
    int drawWidth_ = 1;
    EstiloLinea drawStyle_ = EstiloLinea::Solido;
    double currentX_ = 0;
    double currentY_ = 0;
};
