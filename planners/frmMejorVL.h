// frmMejorVL: which nights of a year are good for the core of the Milky Way from the observer's
// place. Two views of one judgement: the list of recommended nights (a double click moves the
// main window to a night's best moment) and a band with one coloured column per night of the year
// (the mouse names the night; a click moves the main window to 01:00 of that night).
//
// Column i of the band is the night around the local midnight that begins day i, so the night
// of an evening belongs to the next date's column. The band is drawn once per calculation; the
// year, the list and the band stay until the next calculation (the window is only hidden).
#pragma once

#include "platform/Color.h"
#include "platform/RegistroVentanas.h"

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class PanelResultados;
class PictureBox;
class ServiciosMain;

namespace FranjaVL {

// ---------------------------------------------------------------- constants

inline constexpr float ALTO_MESES_PX = 14;  // under the band: the month initials
inline constexpr ColorVB COLOR_FONDO = ColorRGB(224, 224, 224);
inline constexpr ColorVB COLOR_LINEA_MES = ColorRGB(150, 150, 150);
// Texts on the band: the usual window-text black, whatever the desktop theme, so that they stay
// readable on the light background.
inline constexpr ColorVB COLOR_TEXTO = ColorRGB(0, 0, 0);

// ---------------------------------------------------------------- records

// The band in a picture of W × H pixels: columns from y = 1 down to the bottom B = H - 14.
struct Geometria {
    float W, H, B;
    int dias;  // columns
};

// A month's mark: its line at x, its initial centred between x and the next month's line.
struct MarcaMes {
    float x, xSiguiente;
    QChar inicial;
};

// ---------------------------------------------------------------- procedures

// The band of a picture for a year of `dias` nights. Nothing for a picture without width or too
// low to hold a column above the month initials, or without nights: nothing is drawn there and
// the mouse is ignored.
std::optional<Geometria> GeometriaDe(int w, int h, int dias);

// The left and right edges of night i's column.
std::pair<float, float> Columna(const Geometria& g, int i);

// The night under x: floor(x / W · dias), kept within the year (left of the band the 1st of
// January, right of it the 31st of December).
int IndiceEnX(const Geometria& g, float x);

// The month lines and initials of a year ("EFMAMJJASOND"); December's next line is the right edge.
std::array<MarcaMes, 12> MarcasMeses(const Geometria& g, int anio);

// The band colour of a level; the dark colour for 0 or any value outside 1..4.
ColorVB ColorNivel(int nivel);

// The text of night i of a year with its level: "dd/mm/yyyy  -  " and the level's word.
QString TextoNoche(int anio, int indice, int nivel);

// The night of the band a list line belongs to: its date (characters 1-10) as a night index of
// the year; a line at 12:00 or later belongs to the night that starts that evening, i.e. to the
// next date's column. Nothing for a line shorter than 10 characters, one that is no date, or a
// night outside the year's `dias`.
std::optional<int> IndiceDeLinea(const QString& linea, int anio, int dias);

// The column header over the result lines (Spanish, as built into the window).
QString Cabecera();

}  // namespace FranjaVL

class frmMejorVL : public QDialog, public VentanaTraducible {
    Q_OBJECT
public:
    frmMejorVL(ServiciosMain& principal, QWidget* propietario = nullptr);

    void Retraducir() override;
    void cmdCalcular_Click();
    void cmdCerrar_Click();
    void DibujarFranja();
    void picFranja_MouseMove(int button, int shift, float x, float y);
    void picFranja_MouseDown(int button, int shift, float x, float y);
    void lstNoches_Click();

    QLineEdit* txtAno;
    QPushButton* cmdCalcular;
    QPushButton* cmdCerrar;
    PanelResultados* panel;
    QListWidget* lstNoches;  // the panel's list, its header and its status line
    QLabel* lblCabecera;
    QLabel* lblEstado;
    PictureBox* picFranja;
    QLabel *lblFranjaInfo, *lblTitulo, *lblFranja, *lblAno;

    int anioSerie = 0;                // year of the band; 0 = none (never computed, or refused)
    int diasAnio = 0;                 // nights of that year, 365 or 366
    std::vector<std::int16_t> calidad;  // level 0..4 of each night, index 0 = 1 January

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    // The night under the mouse, when there is a band and it has room.
    std::optional<int> IndiceBajoRaton(float x) const;

    ServiciosMain& principal_;
};
