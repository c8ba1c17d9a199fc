#include "platform/ZonaHoraria.h"

#include "platform/Reloj.h"

#include <cmath>
#include <ctime>

bool FechaCivilValida(int anio, int mes, int dia) {
    if (mes < 1 || mes > 12 || dia < 1) return false;
    static constexpr int diasMes[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bisiesto = (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0;
    const int maximo = (mes == 2 && bisiesto) ? 29 : diasMes[mes - 1];
    return dia <= maximo;
}

std::optional<double> DesfaseHorasUTC(int anio, int mes, int dia, int hora, int minuto) {
    // timegm normalises impossible dates (31 April becomes 1 May), so check first.
    if (!FechaCivilValida(anio, mes, dia) || hora < 0 || hora > 23 || minuto < 0 || minuto > 59)
        return std::nullopt;
    std::tm ut{};
    ut.tm_year = anio - 1900;
    ut.tm_mon = mes - 1;
    ut.tm_mday = dia;
    ut.tm_hour = hora;
    ut.tm_min = minuto;
    const std::time_t instante = timegm(&ut);

    tzset();  // localtime_r need not notice a changed zone by itself
    std::tm local{};
    if (!localtime_r(&instante, &local)) return std::nullopt;
    local.tm_sec = 0;  // seconds are ignored on both sides (old local mean times)
    local.tm_isdst = 0;
    const std::time_t relojLocal = timegm(&local);
    const double minutos = std::nearbyint(std::difftime(relojLocal, instante) / 60.0);
    return minutos / 60.0;
}

int DesfaseLocalUTCSegundos() {
    const auto ahora = static_cast<std::time_t>(Reloj::Ahora().toSecsSinceEpoch());
    tzset();
    std::tm local{};
    localtime_r(&ahora, &local);
    // The zone's own offset at this one instant: a clock-of-day difference wrapped to ±12 h
    // would turn the +13 h and +14 h zones of the Pacific into -11 h and -10 h.
    return static_cast<int>(std::lround(static_cast<double>(local.tm_gmtoff) / 60.0)) * 60;
}
