// The year's calendar of the events window: twelve rows (months) by 31 columns (days) under a
// row of day numbers, a Moon picture in every day cell and a small coloured square in the top
// right corner of the days of marked events. Plain geometry and text rules, tested without a
// window; frmEventos draws with them and reads the mouse through them.
#pragma once

#include "platform/Color.h"

#include <QLocale>
#include <QString>
#include <optional>
#include <vector>

namespace CalendarioEventos {

// ---------------------------------------------------------------- constants

inline constexpr int COLUMNAS = 31;
inline constexpr int FILAS = 12;
inline constexpr float RADIO_MIN_LUNA_PX = 1;
inline constexpr float LADO_MARCA_PX = 3;
inline const QString MESES_ABREVIADOS = QStringLiteral("EneFebMarAbrMayJunJulAgoSepOctNovDic");

// ---------------------------------------------------------------- records

// The day grid in the calendar picture, pixels.
struct Geometria {
    float calIzq, calSup;          // left and top margins of the grid
    float celdaAncho, celdaAlto;   // one day cell
    float radioLuna;               // the Moon pictures
};

struct Celda {
    int dia, mes;
    bool operator==(const Celda&) const = default;
};

// A marker: the day and month of an event line and the colour that line earns.
struct Marca {
    int dia, mes;
    ColorVB color;
};

// ---------------------------------------------------------------- procedures

// The three-letter abbreviation of month 1..12.
QString Abreviatura(int mes);

// The grid of a picture of ancho × alto pixels, with the widest month abbreviation and the height
// of the day numbers in pixels. Nothing when the picture leaves no room for a cell (the calendar
// then draws nothing and ignores the mouse).
std::optional<Geometria> GeometriaDe(float ancho, float alto, float anchoAbreviatura, float altoNumero);

// The centre of a day cell.
float CentroX(const Geometria& g, int dia);
float CentroY(const Geometria& g, int mes);

// The day cell under a point; nothing in the margins, past the grid or on a day the month lacks.
std::optional<Celda> CeldaEnPunto(const Geometria& g, int anio, float x, float y);

// The marker colour of an event line: red for a solar eclipse, orange for a lunar one, cyan for
// a meteor shower, green for an equinox or solstice, yellow for a supermoon, the first match
// deciding (exact case); nothing for another line.
std::optional<ColorVB> ColorMarcador(const QString& linea);

// The markers of an events text in its order (a later marker on the same day paints over an
// earlier one). The line's year is not read.
std::vector<Marca> Marcas(const QString& textoEventos);

// The top left corner of the marker square of a day cell.
float MarcaX(const Geometria& g, int dia);
float MarcaY(const Geometria& g, int mes);

// The tooltip of a day: "<weekday>, <d> de <month> de <yyyy>" in the locale's language.
QString TextoDia(int anio, int mes, int dia, const QLocale& locale = QLocale::system());

}  // namespace CalendarioEventos
