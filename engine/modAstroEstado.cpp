// The current-sky state and the day curves of modAstroEstado.
#include "engine/modAstroEstado.h"

#include <cmath>

namespace modAstroEstado {

// Estado and Curvas are shared by every function below; CalcularCurvasDia fills Curvas, and
// ReiniciarEstado value-initializes both.
EstadoAstroActual Estado;
CurvasDia Curvas;

namespace {
constexpr double TOLERANCIA_LUGAR_GRADOS = 0.0001;  // a smaller move keeps the curves
constexpr double TOLERANCIA_TZ_HORAS = 0.001;
constexpr int CUERPO_SOL = 0;
constexpr int CUERPO_LUNA = -1;
}  // namespace

void ReiniciarEstado() {
    Estado = {};
    Curvas = {};
}

// Only the current altitudes and azimuths and the rise and set azimuths are copied; every other
// field of e keeps its default.
EstadoAstroActual EstadoDesdeDia(const modAstro::DatosDia& d) {
    EstadoAstroActual e;
    e.SolAz = d.SolAz;
    e.LunaAz = d.LunaAz;
    e.SolAlt = d.SolAlt;
    e.LunaAlt = d.LunaAlt;
    e.SolOrtoAz = d.SolOrtoAz;
    e.SolOcasoAz = d.SolOcasoAz;
    e.LunaOrtoAz = d.LunaOrtoAz;
    e.LunaOcasoAz = d.LunaOcasoAz;
    return e;
}

void CalcularCurvasDia(int anio, int mes, int dia, double lat, double lon, double tz) {
    // Local midnight in UT, e.g. tz = 2 puts jd0 two hours (2/24 day) before the UT midnight of
    // that date.
    const double jd0 = modAstro::DiaJuliano(anio, mes, dia, 0) - tz / 24.0;
    // The samples cover [jd0, jd0 + 1) in steps of 1/MUESTRAS_CURVA, so the last sample falls one
    // step before the next local midnight.
    for (int i = 0; i < MUESTRAS_CURVA; ++i) {
        const double jd = jd0 + static_cast<double>(i) / MUESTRAS_CURVA;
        modAstro::AltAzCuerpo(jd, lat, lon, CUERPO_SOL, Curvas.CurvaSolAlt[i], Curvas.CurvaSolAz[i]);
        modAstro::AltAzCuerpo(jd, lat, lon, CUERPO_LUNA, Curvas.CurvaLunaAlt[i], Curvas.CurvaLunaAz[i]);
    }
    // The key is stored so that CurvasDesactualizadas can compare later requests against the day
    // and place just computed.
    Curvas.CurvasValidas = true;
    Curvas.CurvasAnio = anio;
    Curvas.CurvasMes = mes;
    Curvas.CurvasDiaMes = dia;
    Curvas.CurvasLat = lat;
    Curvas.CurvasLon = lon;
    Curvas.CurvasTz = tz;
}

bool CurvasDesactualizadas(int anio, int mes, int dia, double lat, double lon, double tz) {
    if (!Curvas.CurvasValidas) return true;
    if (anio != Curvas.CurvasAnio || mes != Curvas.CurvasMes || dia != Curvas.CurvasDiaMes) return true;
    if (std::fabs(Curvas.CurvasLat - lat) > TOLERANCIA_LUGAR_GRADOS) return true;
    if (std::fabs(Curvas.CurvasLon - lon) > TOLERANCIA_LUGAR_GRADOS) return true;
    return std::fabs(Curvas.CurvasTz - tz) > TOLERANCIA_TZ_HORAS;
}

}  // namespace modAstroEstado
