// A main window for the planner tests: its boxes and observer are plain fields, and the moves
// it is asked for are recorded.
#pragma once

#include "services/ServiciosMain.h"

#include <QString>
#include <functional>
#include <vector>

// One recorded move, its fields in the order IrAFechaHora receives them; the defaulted equality
// lets a test compare a whole move at once.
struct Movimiento {
    int anio, mes, dia, hora, minuto;
    bool operator==(const Movimiento&) const = default;
};

class PrincipalFalso : public ServiciosMain {
public:
    bool tieneObs = true;
    double lat = 40.4168, lon = -3.7038;  // Madrid
    // The date and offset boxes are kept as text, as the window's boxes give them, so a test can
    // enter unreadable or out-of-range values.
    QString anio = "2026", mes = "1", dia = "1", huso = "1";
    int minutos = 720;
    bool automatico = false;
    // Answers HusoHorarioFecha; by default every date gets +1, and a test can swap in its own
    // rule.
    std::function<double(int, int, int)> husoDeFecha = [](int, int, int) { return 1.0; };
    double jd = 2461042.0;
    std::vector<Movimiento> movimientos;

    double obsLat() const override { return lat; }
    double obsLon() const override { return lon; }
    bool TieneObs() const override { return tieneObs; }
    // No target here: both coordinates read 0 and TieneTgt is false.
    double TgtLat() const override { return 0; }
    double TgtLon() const override { return 0; }
    bool TieneTgt() const override { return false; }
    QString TextoAnio() const override { return anio; }
    QString TextoMes() const override { return mes; }
    QString TextoDia() const override { return dia; }
    int MinutosHora() const override { return minutos; }
    QString TextoHuso() const override { return huso; }
    double ObtenerJDControles() const override { return jd; }
    bool HusoEsAutomatico() const override { return automatico; }
    double HusoHorarioFecha(int a, int m, int d) const override { return husoDeFecha(a, m, d); }
    // Each call only appends, so movimientos keeps every move in call order.
    void IrAFechaHora(int yy, int mm, int dd, int hh, int mn) override { movimientos.push_back({yy, mm, dd, hh, mn}); }
};
