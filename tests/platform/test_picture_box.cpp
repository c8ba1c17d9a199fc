// The drawing surface: what each operation leaves in the persistent image.
#include "platform/PictureBox.h"

#include <QMouseEvent>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Black background: any pixel a test still reads as kFondo was left untouched by the drawing under
// test.
constexpr ColorVB kFondo = ColorRGB(0, 0, 0);
constexpr ColorVB kRojo = ColorRGB(255, 0, 0);
constexpr ColorVB kVerde = ColorRGB(0, 255, 0);
constexpr ColorVB kAzul = ColorRGB(0, 0, 255);

// Each test gets a fresh 200×120 surface cleared to black. SetBackColor is relied on to repaint
// the whole image, which ClsPintaElFondo checks.
class Superficie : public ::testing::Test {
protected:
    void SetUp() override {
        pic.resize(200, 120);
        pic.SetBackColor(kFondo);
    }
    // Reads the persistent image, not the widget on screen, and converts the QColor back to the
    // ColorVB encoding so it compares directly with kRojo and the rest.
    ColorVB pixel(int x, int y) const { return DeQColor(pic.Imagen().pixelColor(x, y)); }
    // Counts pixels of one exact colour over the whole image. Tests use it to pin the area a
    // primitive covered, for example 21*21 for an inclusive 10..30 box.
    int contar(ColorVB c) const {
        int n = 0;
        for (int y = 0; y < pic.Imagen().height(); ++y)
            for (int x = 0; x < pic.Imagen().width(); ++x) n += pixel(x, y) == c;
        return n;
    }
    PictureBox pic;
};

// ColorVB packs red in the lowest byte, then green, then blue: 255 + 200*256 = 51455, and 235 +
// 235*256 + 220*65536 = 14478315. RojoDe, VerdeDe and AzulDe undo that packing.
TEST(Color, ValorYQColor) {
    EXPECT_EQ(ColorRGB(255, 200, 0), 51455);
    EXPECT_EQ(ColorRGB(235, 235, 220), 14478315);
    EXPECT_EQ(AQColor(51455), QColor(255, 200, 0));
    EXPECT_EQ(DeQColor(QColor(12, 34, 56)), ColorRGB(12, 34, 56));
    EXPECT_EQ(RojoDe(14478315), 235);
    EXPECT_EQ(VerdeDe(14478315), 235);
    EXPECT_EQ(AzulDe(14478315), 220);
}

// SetBackColor acts as a clear. The earlier red box is gone, all 200*120 pixels take the new
// colour, and CurrentX returns to 0.
TEST_F(Superficie, ClsPintaElFondo) {
    pic.FilledBox(0, 0, 50, 50, kRojo);
    pic.SetCurrentX(10);
    pic.SetBackColor(kAzul);
    EXPECT_EQ(contar(kAzul), 200 * 120);
    EXPECT_EQ(pic.CurrentX(), 0);
}

// Both corners are inclusive: 10..30 is 21 columns and 20..40 is 21 rows, so exactly 441 red
// pixels. Neighbours one past each edge stay background.
TEST_F(Superficie, CajaRellenaIncluyeAmbasEsquinas) {
    pic.FilledBox(10, 20, 30, 40, kRojo);
    EXPECT_EQ(pixel(10, 20), kRojo);
    EXPECT_EQ(pixel(30, 40), kRojo);
    EXPECT_EQ(pixel(20, 30), kRojo);
    EXPECT_EQ(pixel(31, 30), kFondo);
    EXPECT_EQ(pixel(20, 41), kFondo);
    EXPECT_EQ(pixel(9, 20), kFondo);
    EXPECT_EQ(contar(kRojo), 21 * 21);
    pic.FilledBox(60, 40, 50, 30, kVerde);  // corners in any order, both still included
    EXPECT_EQ(pixel(55, 35), kVerde);
    EXPECT_EQ(pixel(60, 40), kVerde);
    EXPECT_EQ(pixel(50, 30), kVerde);
    EXPECT_EQ(pixel(61, 35), kFondo);
}

// Box draws the outline in the colour argument and fills the interior according to the current
// FillStyle and FillColor. Each block below checks one style.
TEST_F(Superficie, CajaConRellenoSolidoTransparenteYRayado) {
    pic.SetFillColor(kVerde);
    pic.SetFillStyle(PictureBox::EstiloRelleno::Solido);
    pic.Box(10, 10, 50, 50, kRojo);
    EXPECT_EQ(pixel(10, 30), kRojo);  // outline
    EXPECT_EQ(pixel(50, 30), kRojo);
    EXPECT_EQ(pixel(30, 10), kRojo);
    EXPECT_EQ(pixel(30, 50), kRojo);
    EXPECT_EQ(pixel(30, 30), kVerde);  // inside
    EXPECT_EQ(pixel(51, 30), kFondo);

    pic.SetFillStyle(PictureBox::EstiloRelleno::Transparente);
    pic.Box(60, 10, 100, 50, kRojo);
    EXPECT_EQ(pixel(60, 30), kRojo);
    // Transparente leaves the interior at (80, 30) as it was.
    EXPECT_EQ(pixel(80, 30), kFondo);
    pic.Box(100, 105, 60, 65, kAzul);  // reversed corners: the same outline
    EXPECT_EQ(pixel(60, 85), kAzul);
    EXPECT_EQ(pixel(100, 85), kAzul);
    EXPECT_EQ(pixel(80, 65), kAzul);
    EXPECT_EQ(pixel(80, 105), kAzul);

    // Diagonal hatch: fill-colour lines with the background showing between them.
    pic.SetFillStyle(PictureBox::EstiloRelleno::CruzDiagonal);
    // The probe window 120..179 × 20..79 stays 10 pixels inside the outline, so only fill pixels
    // are counted. Each must be hatch or background, with hatch over a tenth and background over
    // half of the 3600.
    pic.Box(110, 10, 190, 90, kRojo);
    int rayas = 0, huecos = 0;
    for (int y = 20; y < 80; ++y)
        for (int x = 120; x < 180; ++x) {
            rayas += pixel(x, y) == kVerde;
            huecos += pixel(x, y) == kFondo;
        }
    EXPECT_GT(rayas, 60 * 60 / 10);
    EXPECT_GT(huecos, 60 * 60 / 2);
    EXPECT_EQ(rayas + huecos, 60 * 60);
    EXPECT_EQ(pixel(110, 50), kRojo);
    // Diagonal lines: along a row, hatch pixels are spread out, not a solid run.
    int enFila = 0;
    // Row 50 crosses the diagonals. Between 4 and 39 hatch pixels out of 60 rules out both an
    // empty row and a horizontal hatch line.
    for (int x = 120; x < 180; ++x) enFila += pixel(x, 50) == kVerde;
    EXPECT_GT(enFila, 3);
    EXPECT_LT(enFila, 40);
}

TEST_F(Superficie, CirculoConAspecto) {
    pic.SetFillStyle(PictureBox::EstiloRelleno::Solido);
    pic.SetFillColor(kVerde);
    // aspect 0.35: the horizontal radius is 40, the vertical 14.
    pic.Circle(100, 60, 40, kRojo, 0.35);
    EXPECT_EQ(pixel(100, 60), kVerde);
    EXPECT_EQ(pixel(135, 60), kVerde);
    EXPECT_EQ(pixel(65, 60), kVerde);
    EXPECT_EQ(pixel(100, 70), kVerde);
    EXPECT_EQ(pixel(100, 80), kFondo);   // beyond 14 vertically
    EXPECT_EQ(pixel(100, 40), kFondo);
    EXPECT_EQ(pixel(145, 60), kFondo);   // beyond 40 horizontally
    EXPECT_EQ(pixel(140, 60), kRojo);    // the outline at the horizontal radius
    // 60 - 14 = 46 is the top of the ellipse.
    EXPECT_EQ(pixel(100, 46), kRojo);    // and at the vertical one

    // aspect 2: the vertical radius is 40, the horizontal 20.
    pic.Cls();
    pic.Circle(100, 60, 40, kRojo, 2.0);
    EXPECT_EQ(pixel(100, 95), kVerde);
    EXPECT_EQ(pixel(115, 60), kVerde);
    // 25 pixels right is past the 20-pixel horizontal radius; (115, 60) at 15 was inside.
    EXPECT_EQ(pixel(125, 60), kFondo);
    EXPECT_EQ(pixel(100, 20), kRojo);
}

// Without a fill only the outline is drawn: radius 30 puts it at x 70 and 130 and at y 30, while
// the centre stays background.
TEST_F(Superficie, CirculoTransparenteSoloContorno) {
    pic.SetFillStyle(PictureBox::EstiloRelleno::Transparente);
    pic.Circle(100, 60, 30, kAzul);
    EXPECT_EQ(pixel(100, 60), kFondo);
    EXPECT_EQ(pixel(130, 60), kAzul);
    EXPECT_EQ(pixel(70, 60), kAzul);
    EXPECT_EQ(pixel(100, 30), kAzul);
}

// After Line, CurrentX and CurrentY hold the end point, so a following relative draw starts there.
TEST_F(Superficie, LineaGrosorYPunteado) {
    pic.Line(10, 10, 190, 10, kRojo);
    for (int x : {10, 100, 189}) EXPECT_EQ(pixel(x, 10), kRojo) << x;
    EXPECT_EQ(pixel(100, 11), kFondo);
    EXPECT_EQ(pic.CurrentX(), 190);
    EXPECT_EQ(pic.CurrentY(), 10);

    // Width 3 centred on y = 50 covers rows 49 and 51 but not 54.
    pic.SetDrawWidth(3);
    pic.Line(10, 50, 190, 50, kVerde);
    EXPECT_EQ(pixel(100, 49), kVerde);
    EXPECT_EQ(pixel(100, 51), kVerde);
    EXPECT_EQ(pixel(100, 54), kFondo);
    // A width below 1 is clamped to 1.
    pic.SetDrawWidth(0);
    EXPECT_EQ(pic.DrawWidth(), 1);

    pic.SetDrawStyle(PictureBox::EstiloLinea::Punteado);
    // A dotted line lights between 31 and 149 of the 180 pixels, so it is neither solid nor
    // missing.
    pic.Line(10, 90, 190, 90, kAzul);
    int puntos = 0;
    for (int x = 10; x < 190; ++x) puntos += pixel(x, 90) == kAzul;
    EXPECT_GT(puntos, 30);
    EXPECT_LT(puntos, 150);

    pic.SetDrawStyle(PictureBox::EstiloLinea::Solido);
    // Without a colour argument Line uses ForeColor.
    pic.Line(10, 100, 190, 100);  // fore colour
    EXPECT_EQ(pixel(100, 100), pic.ForeColor());
}

TEST_F(Superficie, VariasLineasComoUnaAUna) {
    // Lineas must leave the same image and final position as calling Line once per stroke. The
    // strokes include one running far past both sides, one with a NaN end and one entirely at
    // 1e15.
    const PictureBox::Trazo trazos[] = {
        {10, 10, 150, 90, kRojo}, {150, 90, 20, 100, kRojo}, {-500, 60, 900, 60, kVerde},
        {5, 5, NAN, 7, kAzul},    {30, 110, 30, 5, kAzul},   {1e15, 1e15, 1e16, 1e15, kVerde},
    };
    // A second surface with the same size and background serves as the reference.
    PictureBox una;
    una.resize(200, 120);
    una.SetBackColor(kFondo);
    for (const auto& t : trazos) una.Line(t.x1, t.y1, t.x2, t.y2, t.color);
    pic.Lineas(trazos);
    EXPECT_EQ(pic.Imagen(), una.Imagen());
    EXPECT_EQ(pic.CurrentX(), una.CurrentX());
    EXPECT_EQ(pic.CurrentY(), una.CurrentY());
    EXPECT_GT(contar(kRojo), 100);
    // An empty list is accepted and draws nothing.
    pic.Lineas({});  // nothing to draw
}

TEST_F(Superficie, PuntoSuelto) {
    // PSet sets exactly one pixel; the count of 1 proves nothing around it changed.
    pic.PSet(7, 9, kRojo);
    EXPECT_EQ(pixel(7, 9), kRojo);
    EXPECT_EQ(contar(kRojo), 1);
}

// DrawText takes (x, y) as the top-left of the text box. Inked pixels start at or below y = 30,
// within the top half of TextHeight, and within 4 pixels of x = 40, and they end inside one
// TextHeight.
TEST_F(Superficie, TextoConEsquinaSuperiorIzquierda) {
    pic.SetFontSize(14);
    pic.SetFontBold(true);
    pic.SetForeColor(ColorRGB(255, 255, 255));
    pic.DrawText(40, 30, QStringLiteral("HHHH"));
    int minX = 1000, minY = 1000, maxY = -1;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            if (pixel(x, y) != kFondo) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_LT(minY, 1000) << "nothing drawn";
    EXPECT_GE(minY, 30);  // nothing above the given top
    EXPECT_LT(minY, 30 + pic.TextHeight() / 2);
    EXPECT_GE(minX, 40);
    EXPECT_LE(minX, 44);
    EXPECT_LE(maxY, 30 + pic.TextHeight());
    EXPECT_TRUE(pic.FontBold());
    EXPECT_DOUBLE_EQ(pic.FontSize(), 14);
}

// Print writes at the current position, then returns to column 0 and moves down by one TextHeight,
// like a newline.
TEST_F(Superficie, PrintBajaUnaLinea) {
    pic.SetCurrentX(25);
    pic.SetCurrentY(5);
    const double alto = pic.TextHeight();
    EXPECT_GT(alto, 0);
    pic.Print(QStringLiteral("Sol"));
    EXPECT_EQ(pic.CurrentX(), 0);
    EXPECT_DOUBLE_EQ(pic.CurrentY(), 5 + alto);
    // A longer string measures wider, and an empty one measures 0.
    EXPECT_GT(pic.TextWidth(QStringLiteral("Sol  123,45°")), pic.TextWidth(QStringLiteral("Sol")));
    EXPECT_EQ(pic.TextWidth(QString()), 0);
}

// A non-finite coordinate, radius or aspect, or a negative radius, makes every call draw nothing,
// so all 24000 pixels stay background.
TEST_F(Superficie, CoordenadasNoFinitasOExtremas) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    pic.SetFillStyle(PictureBox::EstiloRelleno::Solido);
    pic.SetFillColor(kVerde);
    pic.Line(nan, 0, 10, 10, kRojo);
    pic.Line(0, 0, inf, 10, kRojo);
    pic.Box(0, 0, nan, 10, kRojo);
    pic.FilledBox(-inf, 0, 10, 10, kRojo);
    pic.Circle(nan, 50, 10, kRojo);
    pic.Circle(50, 50, inf, kRojo);
    pic.Circle(50, 50, 10, kRojo, nan);
    pic.Circle(50, 50, -5, kRojo);
    pic.PSet(nan, 3, kRojo);
    pic.DrawText(inf, 3, QStringLiteral("x"));
    pic.DibujarImagen(QRectF(0, 0, nan, 10), QImage(4, 4, QImage::Format_RGB32));
    EXPECT_EQ(contar(kFondo), 200 * 120);

    // Huge but finite: clipped, and what is visible is where it should be.
    pic.Line(-1e300, 60, 1e300, 60, kRojo);
    EXPECT_EQ(pixel(0, 60), kRojo);
    EXPECT_EQ(pixel(199, 60), kRojo);
    EXPECT_EQ(pixel(100, 59), kFondo);
    pic.Line(-1e12, -1e12, 1e12, 1e12, kAzul);  // the diagonal through (50, 50)
    EXPECT_EQ(pixel(50, 50), kAzul);
    pic.SetFillStyle(PictureBox::EstiloRelleno::Transparente);
    // A circle centred far off the surface with an even larger radius only has to return.
    pic.Circle(1e200, 1e200, 1e250, kRojo);
    // With Transparente and the outline far away, the interior point (100, 90) stays background.
    pic.Circle(100, 60, 1e30, kRojo);  // its outline lies far outside
    EXPECT_EQ(pixel(100, 90), kFondo);
    // The box from -1e15 to 1e15 is clipped to rows 100..119 across the full width; row 99 stays
    // background.
    pic.FilledBox(-1e15, 100, 1e15, 1e15, kVerde);
    EXPECT_EQ(pixel(0, 119), kVerde);
    EXPECT_EQ(pixel(199, 100), kVerde);
    EXPECT_EQ(pixel(100, 99), kFondo);
    // Text at extreme finite coordinates only has to return.
    pic.DrawText(-1e200, 1e200, QStringLiteral("x"));
}

// Resizing keeps drawn pixels in place and paints any new area in the back colour. Shrinking
// crops, and ScaleWidth/ScaleHeight follow the new pixel size.
TEST_F(Superficie, ElDibujoSobreviveAlRedimensionado) {
    pic.FilledBox(5, 5, 20, 20, kRojo);
    pic.resize(300, 200);
    ASSERT_EQ(pic.Imagen().size(), QSize(300, 200));
    EXPECT_EQ(pixel(10, 10), kRojo);
    EXPECT_EQ(pixel(250, 150), kFondo);  // new area in the back colour
    pic.resize(100, 50);
    EXPECT_EQ(pixel(10, 10), kRojo);
    EXPECT_EQ(pic.ScaleWidth(), 100);
    EXPECT_EQ(pic.ScaleHeight(), 50);
}

// DibujarARGB places a width×height buffer of 0xAARRGGBB words at the top-left at its own size,
// blending by alpha. 0xFF replaces, 0x00 leaves the blue, and 0x80 gives about half green over
// half blue.
TEST_F(Superficie, BufferARGBCompuestoPorAlfa) {
    pic.FilledBox(0, 0, 199, 119, kAzul);
    std::vector<std::uint32_t> buf(4 * 2, 0xFFFF0000u);  // opaque red
    buf[1] = 0x00000000u;                                // fully transparent
    buf[2] = 0x8000FF00u;                                // half-transparent green
    EXPECT_TRUE(pic.DibujarARGB(buf.data(), 4, 2));
    EXPECT_EQ(pixel(0, 0), kRojo);
    EXPECT_EQ(pixel(1, 0), kAzul);
    const QColor mezcla = pic.Imagen().pixelColor(2, 0);
    EXPECT_NEAR(mezcla.green(), 128, 2);
    EXPECT_NEAR(mezcla.blue(), 127, 2);
    EXPECT_EQ(pixel(3, 1), kRojo);
    EXPECT_EQ(pixel(4, 0), kAzul);  // drawn at its own size
    // A zero or negative size, or a null buffer, returns false.
    EXPECT_FALSE(pic.DibujarARGB(buf.data(), 0, 2));
    EXPECT_FALSE(pic.DibujarARGB(buf.data(), 4, -1));
    EXPECT_FALSE(pic.DibujarARGB(nullptr, 4, 2));
}

// DibujarImagen stretches the image to the rectangle: the 2×2 red image covers 50..89 × 40..59, so
// the probes at x 95 and y 65 fall outside it.
TEST_F(Superficie, ImagenEscaladaEnRectangulo) {
    QImage img(2, 2, QImage::Format_ARGB32);
    img.fill(QColor(255, 0, 0));
    pic.DibujarImagen(QRectF(50, 40, 40, 20), img);
    EXPECT_EQ(pixel(70, 50), kRojo);
    EXPECT_EQ(pixel(95, 50), kFondo);
    EXPECT_EQ(pixel(70, 65), kFondo);
}

// Each signal carries (button, shift, x, y). The button codes are left 1 and right 2, the shift
// bits are Shift 1, Ctrl 2 and Alt 4, and the coordinates are local floats.
TEST_F(Superficie, SenalesDeRaton) {
    std::vector<std::tuple<char, int, int, float, float>> recibidas;
    const auto apuntar = [&](char tipo) {
        // The inner lambda copies the kind character, so each connection records its own tag.
        return [&recibidas, tipo](int b, int s, float x, float y) { recibidas.emplace_back(tipo, b, s, x, y); };
    };
    QObject::connect(&pic, &PictureBox::MouseDown, &pic, apuntar('d'));
    QObject::connect(&pic, &PictureBox::MouseMove, &pic, apuntar('m'));
    QObject::connect(&pic, &PictureBox::MouseUp, &pic, apuntar('u'));

    const QPointF p(12.5, 7);
    QMouseEvent baja(QEvent::MouseButtonPress, p, pic.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    QMouseEvent mueve(QEvent::MouseMove, p + QPointF(3, 1), pic.mapToGlobal(p), Qt::NoButton,
                      Qt::LeftButton | Qt::RightButton, Qt::ControlModifier);
    QMouseEvent sube(QEvent::MouseButtonRelease, p, pic.mapToGlobal(p), Qt::RightButton, Qt::NoButton, Qt::AltModifier);
    QCoreApplication::sendEvent(&pic, &baja);
    QCoreApplication::sendEvent(&pic, &mueve);
    QCoreApplication::sendEvent(&pic, &sube);

    ASSERT_EQ(recibidas.size(), 3u);
    EXPECT_EQ(recibidas[0], std::make_tuple('d', 1, 1, 12.5f, 7.0f));
    // For MouseMove the button argument is the set of held buttons, left|right = 3, not the
    // event's own button.
    EXPECT_EQ(recibidas[1], std::make_tuple('m', 3, 2, 15.5f, 8.0f));
    EXPECT_EQ(recibidas[2], std::make_tuple('u', 2, 4, 12.5f, 7.0f));
}

// The shown widget paints its persistent image, so a grab reads back the green fill.
TEST_F(Superficie, SeMuestraComoSuImagen) {
    pic.FilledBox(0, 0, 199, 119, kVerde);
    pic.show();
    const QImage captura = pic.grab().toImage();
    ASSERT_FALSE(captura.isNull());
    EXPECT_EQ(DeQColor(captura.pixelColor(100, 60)), kVerde);
}

}  // namespace
