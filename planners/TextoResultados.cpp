#include "planners/TextoResultados.h"

#include "engine/modAstro.h"
#include "platform/Numeros.h"

#include <QDate>
#include <cmath>

namespace TextoResultados {

namespace {

// Julian day numbers (noon) of 1 January of year 1 and 31 December 9999: the dates a list shows.
constexpr double JDN_MIN = 1721426;
constexpr double JDN_MAX = 5373484;

// x brought into the turn (-m, m] when above m, or [-m, m) when below -m, by whole turns of
// `vuelta` (= 2m): what subtracting and adding turns one at a time gives, without the long loop,
// so any finite size ends at once. fmod is exact, so a multiple of the turn lands where the loop
// would land; at most one more turn is left to take.
double PlegarEnVuelta(double x, double m, double vuelta) {
    if (!std::isfinite(x)) return std::nan("");
    if (x > m) {
        x = std::fmod(x, vuelta);  // [0, vuelta)
        while (x > m) x -= vuelta;
    } else if (x < -m) {
        x = std::fmod(x, vuelta);  // (-vuelta, 0]
        while (x < -m) x += vuelta;
    }
    return x;
}

int LeerPieza(const QString& linea, int desde, int largo) {
    const LecturaNumero n = LeerNumero(QStringView(linea).mid(desde, largo));
    return n.valido() ? RedondearAEntero(n.valor) : 0;
}

QString DosCifras(int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); }

}  // namespace

QString Columna(const QString& texto, int ancho) {
    if (ancho <= 0) return {};
    return texto.size() >= ancho ? texto.left(ancho) : texto.leftJustified(ancho, u' ');
}

QString TextoFecha(int anio, int mes, int dia) {
    return DosCifras(dia) + u'/' + DosCifras(mes) + u'/' + QStringLiteral("%1").arg(anio, 4, 10, QChar(u'0'));
}

QString Prefijo(const FechaHora& f, bool conHora) {
    return TextoFecha(f.anio, f.mes, f.dia) + u' ' +
           (conHora ? DosCifras(f.hora) + u':' + DosCifras(f.minuto) : QStringLiteral("     "));
}

std::optional<FechaHora> FechaHoraLocal(double jd, double tz) {
    const double local = jd + tz / 24.0 + 0.5;  // days from the midnight that starts JD 0
    if (!std::isfinite(local)) return std::nullopt;
    double dia = std::floor(local);
    if (dia < JDN_MIN || dia > JDN_MAX) return std::nullopt;
    double segundos = std::nearbyint((local - dia) * 86400.0);
    if (segundos >= 86400) {
        dia += 1;
        segundos = 0;
    }
    const QDate d = QDate::fromJulianDay(static_cast<qint64>(dia));
    if (!d.isValid()) return std::nullopt;
    const int s = static_cast<int>(segundos);
    return FechaHora{d.year(), d.month(), d.day(), s / 3600, (s % 3600) / 60};
}

std::optional<FechaHora> LeerLinea(const QString& linea) {
    if (linea.size() < LARGO_PREFIJO) return std::nullopt;
    FechaHora f;
    f.dia = LeerPieza(linea, 0, 2);
    f.mes = LeerPieza(linea, 3, 2);
    f.anio = LeerPieza(linea, 6, 4);
    f.hora = LeerPieza(linea, 11, 2);
    f.minuto = LeerPieza(linea, 14, 2);
    if (f.anio < ANIO_MIN) return std::nullopt;
    return f;
}

QStringList PartirLineas(const QString& texto) {
    QStringList items;
    for (const QString& pieza : texto.split(FIN_LINEA))
        if (!pieza.isEmpty()) items.append(pieza);
    return items;
}

double DiferenciaAzimut(double a, double b) { return PlegarEnVuelta(a - b, 180.0, 360.0); }

double Normalizar360(double grados) {
    if (!std::isfinite(grados)) return std::nan("");
    double r = std::fmod(grados, 360.0);
    if (r < 0) r += 360.0;
    return r >= 360.0 ? 0.0 : r;  // a tiny negative angle plus a turn rounds to 360
}

QString RumboCardinal(double az) {
    static const char* const RUMBOS[8] = {"N", "NE", "E", "SE", "S", "SO", "O", "NO"};
    const double a = Normalizar360(az);
    if (std::isnan(a)) return {};
    const int i = static_cast<int>(std::floor((a + 22.5) / 45.0)) % 8;
    return QString::fromLatin1(RUMBOS[i]);
}

double NormalizarPi(double x) { return PlegarEnVuelta(x, modAstro::PI, modAstro::DOS_PI); }

QString HoraLocalTexto(double jd, double tz) {
    const std::optional<FechaHora> f = FechaHoraLocal(jd, tz);
    return f ? DosCifras(f->hora) + u':' + DosCifras(f->minuto) : QString();
}

}  // namespace TextoResultados
