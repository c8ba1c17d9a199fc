#include "app/InstantePrograma.h"

#include "engine/modAstro.h"
#include "platform/Numeros.h"
#include "platform/ZonaHoraria.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace InstantePrograma {

std::optional<int> LeerCajaEntera(const QString& texto) {
    // Only the time-zone box takes a decimal comma; in a date box a comma ends the number.
    const LecturaNumero n = LeerNumero(QStringView(texto).left(texto.indexOf(u',') < 0
                                                                   ? texto.size()
                                                                   : texto.indexOf(u',')));
    if (!n.finito) return std::nullopt;
    const double v = RedondearPar(n.valor);
    if (v < -32768.0 || v > 32767.0) return std::nullopt;
    return static_cast<int>(v);
}

FechaLeida LeerFecha(const QString& anio, const QString& mes, const QString& dia) {
    return FechaLeida{LeerCajaEntera(anio), LeerCajaEntera(mes), LeerCajaEntera(dia)};
}

double LeerHuso(const QString& texto, const QLocale& locale) { return LeerNumeroCaja(texto, locale).valor; }

bool EsNumeroHuso(const QString& texto, const QLocale& locale) {
    // The marks LeerNumeroCaja takes for the decimals: comma, point and the locale's separator
    // (a class opening with "[." would be read as a collating element).
    QString punto = QStringLiteral("[,.");
    if (const QString s = locale.decimalPoint(); s != u"." && s != u",") punto += QRegularExpression::escape(s);
    punto += u']';
    const QRegularExpression numero(
        QStringLiteral("^[+-]?(\\d+(%1\\d*)?|%1\\d+)([eE][+-]?\\d+)?$").arg(punto));
    return numero.match(texto.trimmed()).hasMatch();
}

double JDInstante(const FechaLeida& f, int minutos, double tz) {
    if (!f.Representable() || *f.anio < ANIO_MIN || *f.anio > ANIO_MAX) return JD_FECHA_INVALIDA;
    if (!std::isfinite(tz)) tz = 0;  // the box never keeps such a text; stay defined anyway
    int d = *f.dia;
    double ut = minutos / 60.0 - tz;
    if (ut < 0) {
        ut += 24;
        d -= 1;
    }
    if (ut >= 24) {
        ut -= 24;
        d += 1;
    }
    return modAstro::DiaJuliano(*f.anio, *f.mes, d, ut / 24.0);
}

bool FechaPanelValida(const FechaLeida& f) {
    return f.Representable() && *f.anio >= ANIO_MIN && *f.anio <= ANIO_MAX &&
           FechaCivilValida(*f.anio, *f.mes, *f.dia);
}

double HusoHorarioFecha(int anio, int mes, int dia) {
    if (const std::optional<double> h = DesfaseHorasUTC(anio, mes, dia, 12, 0)) return *h;
    return HusoHorarioActual();
}

double HusoHorarioActual() { return DesfaseLocalUTCSegundos() / 3600.0; }

int DesfaseLocalUTCSegundos() {
    // Both clocks come from one instant; whole minutes, as zone offsets are.
    return static_cast<int>(RedondearPar(::DesfaseLocalUTCSegundos() / 60.0)) * 60;
}

PropuestaHuso ProponerHuso(const FechaLeida& f, double tzCaja, double husoAutomatico,
                           const std::function<double(int, int, int)>& husoDeFecha) {
    PropuestaHuso p;
    if (!f.Representable() || *f.anio < ANIO_MIN || *f.anio > ANIO_MAX || *f.mes < 1 ||
        *f.mes > 12 || *f.dia < 1 || *f.dia > 31)
        return p;
    // An offset of the user's own stays through every date change.
    if (!(std::fabs(tzCaja - husoAutomatico) <= TOLERANCIA_HUSO)) return p;
    p.nuevo = husoDeFecha(*f.anio, *f.mes, *f.dia);
    p.actualizarAutomatico = true;
    p.reescribirCaja = !(std::fabs(tzCaja - p.nuevo) <= TOLERANCIA_HUSO);
    return p;
}

DecisionHuso ClasificarTextoHuso(const QString& texto, const QString& textoAceptado,
                                 const QLocale& locale) {
    const QString s = texto.trimmed();
    if (s == textoAceptado.trimmed()) return DecisionHuso::Aceptar;
    if (s.isEmpty() || s == u"+" || s == u"-" || s.endsWith(u'.') || s.endsWith(u',') ||
        s.endsWith(locale.decimalPoint()))
        return DecisionHuso::Esperar;
    if (!EsNumeroHuso(s, locale)) return DecisionHuso::Rechazar;  // "a" is no offset, not UTC+0
    const double v = LeerHuso(s, locale);
    if (!std::isfinite(v) || std::fabs(v) > HUSO_MAX_HORAS) return DecisionHuso::Rechazar;
    return DecisionHuso::Preguntar;
}

QString TextoHuso(double horas, const QLocale& locale) {
    // Offsets are whole minutes: ten decimals of an hour read back within the tolerance.
    return TextoNumeroCaja(horas, u"0.##########", locale);
}

int MinutosDeHora(int hh, int mn) {
    const long long v = static_cast<long long>(hh) * 60 + mn;
    if (v < MINUTOS_MIN) return MINUTOS_MIN;
    if (v > MINUTOS_MAX) return MINUTOS_MAX;
    return static_cast<int>(v);
}

int SiguienteMinutoAnimacion(int minutos, int velocidad) {
    int v = minutos + velocidad;
    if (v >= MINUTOS_MAX) v %= MINUTOS_MAX;
    return v;
}

}  // namespace InstantePrograma
