// TarjetasEvento: the band of event cards at the top of the timeline.
//
// The day's events (twilights, sunrise, golden hour, transits, sunset, moonrise, moonset) become a
// row of equal cards in order of their local time. Each drawing rebuilds the band and remembers
// where every card went (EstadoTarjetas, kept by the caller), so that a left click on a card can
// move the hour slider to the event's minute.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "engine/modAstro.h"
#include "platform/Color.h"

class PictureBox;

namespace TarjetasEvento {

inline constexpr int MAX_TARJETAS = 14;  // there are exactly fourteen candidate events

// One card.
struct TarjetaEvento {
    QString Nombre;        // internal Spanish name ("Salida sol"): selects title and bar
    double Hora = 0;       // local hour of the event, 0 <= Hora < 24
    QString Linea1;        // first detail line, may be empty
    QString Linea2;        // second detail line, may be empty
    ColorVB ColorFondo = 0;
    ColorVB ColorTexto = 0;

    bool operator==(const TarjetaEvento&) const = default;
};

// The work list of one drawing.
struct ListaTarjetas {
    std::array<TarjetaEvento, MAX_TARJETAS> Tarjetas;
    int Num = 0;
};

// What the last drawing with cards left for the click; owned by the caller (the main window).
struct EstadoTarjetas {
    int NumTarjetas = 0;        // cards of the last drawing; 0 when it had none
    int AltoBandaTarjetas = 0;  // height of the band, pixels
    std::vector<QString> TarjetasNombre;
    std::vector<int> TarjetasXIni;    // left column of each card
    std::vector<int> TarjetasXFin;    // right column of each card
    std::vector<double> TarjetasHora; // local hour of each card
};

// Left and right pixel column of a card.
struct ColumnasTarjeta {
    int XIni = 0;
    int XFin = 0;
    bool operator==(const ColumnasTarjeta&) const = default;
};

// ---------------------------------------------------------------- rules

// Local hour (0 <= h < 24) of a universal-time day fraction with the UTC offset tz (hours east);
// -1 for an absent event (negative fraction) or a value that is not finite.
double FraccionUTaHoraLocal(double frac, double tz);

// Detail texts, always with a decimal comma: "123,45°"; empty for an absent value (azimuth below
// 0, altitude below -180). The illumination text of a fraction 0..1 reads "25,00%".
QString TextoAzimut(double v);
QString TextoAltitud(double v);
QString TextoIluminacion(double fraccion);

// Appends a card; false (and nothing added) when the list already holds MAX_TARJETAS.
bool AgregarTarjetaEvento(ListaTarjetas& lista, const QString& nombre, double hora,
                          const QString& linea1, const QString& linea2, ColorVB colorFondo,
                          ColorVB colorTexto);

// Sorts by Hora, ascending; cards with equal hours keep their order.
void OrdenarTarjetas(ListaTarjetas& lista);

// The cards of a day in time order: the fourteen candidates with their texts and colours, those
// whose event does not happen left out.
ListaTarjetas ConstruirTarjetas(const modAstro::DatosDia& dia, double tz);

// Columns of card i of n sharing a band ancho pixels wide in equal parts, with one free column
// before each card.
ColumnasTarjeta ColumnasDeTarjeta(int i, int n, int ancho);

// The time on a card: hora rounded to the whole minute (halves up), "hh:mm"; 24:00 reads "00:00".
QString TextoHoraTarjeta(double hora);

// The translated title of an internal name; an unknown name is returned unchanged.
QString TraducirNombreEvento(const QString& nombre);

// The short form of a title that does not fit ("Inicio náut.", "Fin náut.", "H. dorada"): only
// when anchoTexto (its width in the card's font) exceeds anchoMax, and only for those three titles.
QString AbreviarNombreEvento(const QString& texto, int anchoTexto, int anchoMax);

// Colour of the bar at the foot of the rise and set cards; none for the other cards.
std::optional<ColorVB> ColorBarraEvento(const QString& nombre);

// Index of the card under a click at (x, y), or -1: only the left button alone (button exactly 1,
// Qt::LeftButton), within the band's rows 0..AltoBandaTarjetas and a card's columns (a gap
// between cards hits nothing).
int TarjetaEnPunto(const EstadoTarjetas& estado, int button, double x, double y);

// The slider minute that a click sets: the hit card's hour × 60, rounded half to even and kept
// within minimo..maximo; none when the click hits no card or the program is closing.
std::optional<int> MinutoDeClicTarjeta(const EstadoTarjetas& estado, bool cerrando, int button,
                                       double x, double y, int minimo, int maximo);

// ---------------------------------------------------------------- drawing

// One card between columns x1 and x2 of the band, alto pixels high.
void DibujarTarjetaEvento(PictureBox& pic, const TarjetaEvento& t, int x1, int x2, int alto);

// Builds, sorts, draws and remembers the day's cards across ancho pixels, alto high. A day
// without events draws nothing and leaves NumTarjetas at 0. Leaves the font regular 8.25 points.
void DibujarTarjetasEventos(PictureBox& pic, const modAstro::DatosDia& dia, double tz, int ancho,
                            int alto, EstadoTarjetas& estado);

}  // namespace TarjetasEvento
