/*
 * Builds a 31-by-12 day grid from a picture size, maps days to pixels and pixels back to days, and
 * turns an events text into coloured day markers. GeometriaDe must succeed first. Its Geometria
 * feeds CentroX, CentroY, MarcaX, MarcaY and CeldaEnPunto, which all share the same origin
 * (calIzq, calSup) and cell size. Marcas reads the day and month from fixed columns of each line,
 * and ColorMarcador picks the colour from the line's words.
 */
#include "planners/CalendarioEventos.h"

#include "planners/TextoResultados.h"
#include "planners/frmFasesLuna.h"
#include "platform/Numeros.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace CalendarioEventos {

// Each abbreviation is three characters long, so month m starts at offset (m-1)*3. For example,
// month 3 reads "Mar" from offset 6. A month outside 1..12 gives an empty string.
QString Abreviatura(int mes) { return mes >= 1 && mes <= 12 ? MESES_ABREVIADOS.mid((mes - 1) * 3, 3) : QString(); }

std::optional<Geometria> GeometriaDe(float ancho, float alto, float anchoAbreviatura, float altoNumero) {
    Geometria g;
    // The left margin is the abbreviation's width plus 8 px. The top margin is the day numbers'
    // height plus 5 px.
    g.calIzq = anchoAbreviatura + 8;
    g.calSup = altoNumero + 5;
    // Example: ancho 400 with anchoAbreviatura 24 gives calIzq 32 and celdaAncho (400-32)/31 ≈
    // 11.87.
    g.celdaAncho = (ancho - g.calIzq) / COLUMNAS;
    g.celdaAlto = (alto - g.calSup) / FILAS;
    // The negated comparisons also reject NaN, since every comparison with NaN is false.
    if (!(g.celdaAncho > 0) || !(g.celdaAlto > 0) || !std::isfinite(g.celdaAncho) || !std::isfinite(g.celdaAlto))
        return std::nullopt;
    // The Moon radius fits the smaller side of the cell with 1.5 px to spare, and it never goes
    // below RADIO_MIN_LUNA_PX.
    g.radioLuna = std::max(std::min(g.celdaAncho / 2 - 1.5f, g.celdaAlto / 2 - 1.5f), RADIO_MIN_LUNA_PX);
    return g;
}

float CentroX(const Geometria& g, int dia) { return (dia - 1) * g.celdaAncho + g.calIzq + g.celdaAncho / 2; }
float CentroY(const Geometria& g, int mes) { return (mes - 1) * g.celdaAlto + g.calSup + g.celdaAlto / 2; }

std::optional<Celda> CeldaEnPunto(const Geometria& g, int anio, float x, float y) {
    // Written negated so that NaN coordinates give nothing.
    if (!(x >= g.calIzq) || !(y >= g.calSup)) return std::nullopt;
    // Example: with calIzq 32 and celdaAncho 11.87, x = 50 gives floor(18/11.87)+1 = day 2.
    const double dia = std::floor((x - g.calIzq) / g.celdaAncho) + 1;
    const double mes = std::floor((y - g.calSup) / g.celdaAlto) + 1;
    if (mes < 1 || mes > FILAS || dia < 1 || dia > COLUMNAS) return std::nullopt;
    const Celda c{static_cast<int>(dia), static_cast<int>(mes)};
    // The grid has 31 columns in every row, so a day such as 30 February is refused here, using
    // the year for leap years.
    if (c.dia > RuedaFases::DiasDelMes(c.mes, anio)) return std::nullopt;
    return c;
}

std::optional<ColorVB> ColorMarcador(const QString& linea) {
    if (linea.contains(QLatin1String("Eclipse de Sol"))) return ColorRGB(255, 70, 60);
    if (linea.contains(QLatin1String("Eclipse de Luna"))) return ColorRGB(255, 150, 50);
    if (linea.contains(QLatin1String("Lluvia de meteoros"))) return ColorRGB(80, 210, 230);
    if (linea.contains(QLatin1String("Equinoccio")) || linea.contains(QLatin1String("Solsticio")))
        return ColorRGB(120, 230, 120);
    if (linea.contains(QLatin1String("SUPERLUNA"))) return ColorRGB(255, 230, 90);
    return std::nullopt;
}

std::vector<Marca> Marcas(const QString& textoEventos) {
    std::vector<Marca> marcas;
    for (const QString& linea : textoEventos.split(TextoResultados::FIN_LINEA)) {
        // The day is read from the first two characters and the month from the two characters at
        // index 3. A shorter line cannot hold both.
        if (linea.size() < 10) continue;
        const double dia = RedondearPar(ValorNumero(QStringView(linea).mid(0, 2)));
        const double mes = RedondearPar(ValorNumero(QStringView(linea).mid(3, 2)));
        // Only the 1..31 range is checked here, not the month's own length.
        if (dia < 1 || dia > COLUMNAS || mes < 1 || mes > FILAS) continue;
        // A line that matches no keyword gives no marker.
        if (const std::optional<ColorVB> c = ColorMarcador(linea))
            marcas.push_back({static_cast<int>(dia), static_cast<int>(mes), *c});
    }
    return marcas;
}

// The marker sits 4 px left of the cell's right edge and 1 px below its top.
float MarcaX(const Geometria& g, int dia) { return (dia - 1) * g.celdaAncho + g.calIzq + g.celdaAncho - 4; }
float MarcaY(const Geometria& g, int mes) { return (mes - 1) * g.celdaAlto + g.calSup + 1; }

QString TextoDia(int anio, int mes, int dia, const QLocale& locale) {
    const QDate d(anio, mes, dia);
    // An impossible date, such as 31 April, gives an empty tooltip.
    if (!d.isValid()) return {};
    // The weekday and month names come from the locale through the "dddd" and "MMMM" formats.
    return locale.toString(d, QStringLiteral("dddd")) + QStringLiteral(", ") + QString::number(dia) +
           QStringLiteral(" de ") + locale.toString(d, QStringLiteral("MMMM")) + QStringLiteral(" de ") +
           QString::number(anio);
}

}  // namespace CalendarioEventos
