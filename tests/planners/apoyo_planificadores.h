// What the planner tests share: the reference files of independent ephemerides under data/, read
// the same whatever the regional settings, the European offset rule of the main window's proposed
// offsets, and the instant a result line moves the main window to.
#pragma once

#include "engine/modAstro.h"
#include "planners/TextoResultados.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace apoyo_planificadores {

// A number of a reference file, always with a decimal point (std::stod would follow the C
// library's locale, which the application object sets from the user's: "0.39" is 0 in Swedish).
// NaN for a cell that is not a whole number.
inline double Numero(const std::string& celda) {
    double v = std::nan("");
    const char* fin = celda.data() + celda.size();
    const auto [resto, error] = std::from_chars(celda.data(), fin, v);
    return error == std::errc() && resto == fin ? v : std::nan("");
}

// The rows of data/<nombre> below its header line, each split at the commas.
inline std::vector<std::vector<std::string>> LeerCsv(const std::string& nombre) {
    std::vector<std::vector<std::string>> filas;
    std::ifstream f(std::string(VELMORA_TEST_DATA_DIR) + "/" + nombre);
    if (!f) {
        ADD_FAILURE() << "cannot open " << nombre;
        return filas;
    }
    std::string linea;
    std::getline(f, linea);
    while (std::getline(f, linea)) {
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        std::vector<std::string> celdas;
        std::stringstream ss(linea);
        std::string celda;
        while (std::getline(ss, celda, ',')) celdas.push_back(celda);
        if (!linea.empty() && linea.back() == ',') celdas.emplace_back();
        filas.push_back(std::move(celdas));
    }
    return filas;
}

// The European rule the main window proposes for 2026 and the years around: summer time (+2) from
// the last Sunday of March to the last Sunday of October, +1 otherwise.
inline double HusoEuropeo(int anio, int mes, int dia) {
    const QDate d(anio, mes, dia);
    QDate marzo(anio, 3, 31), octubre(anio, 10, 31);
    while (marzo.dayOfWeek() != 7) marzo = marzo.addDays(-1);
    while (octubre.dayOfWeek() != 7) octubre = octubre.addDays(-1);
    return d >= marzo && d < octubre ? 2.0 : 1.0;
}

// The UT Julian day a result line moves the main window to, its date taking the offset huso
// gives (hours east); NaN for a line without a date and time.
inline double JDDeLinea(const QString& linea, const std::function<double(const TextoResultados::FechaHora&)>& huso) {
    const std::optional<TextoResultados::FechaHora> f = TextoResultados::LeerLinea(linea);
    if (!f) return std::nan("");
    return modAstro::DiaJuliano(f->anio, f->mes, f->dia, (f->hora * 60 + f->minuto) / 1440.0) - huso(*f) / 24.0;
}
inline double JDDeLinea(const QString& linea, double tz) {
    return JDDeLinea(linea, [tz](const TextoResultados::FechaHora&) { return tz; });
}

}  // namespace apoyo_planificadores
