// modDEM, horizon part: the profile of the skyline around an observer, its file and the hook
// through which the engine's rise and set scan reads it.
#include "engine/modAstro.h"
#include "engine/modGeo.h"
#include "map/modDEM.h"
#include "map/modHTTP.h"
#include "platform/ArchivoRegular.h"
#include "platform/ArchivoSeguro.h"
#include "platform/Intentar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <limits>
#include <string>
#include <vector>

namespace modDEM {
namespace {

// The one loaded profile, shared module state. AlturaHorizonte reads it through the engine's hook,
// EstablecerPerfil replaces it whole and OlvidarPerfil clears it.
PerfilHorizonte gPerfil;

// 0.5 degree per index, so index 90 is azimuth 45 and index 719 is azimuth 359.5.
constexpr double GRADOS_POR_INDICE = 360.0 / AZIMUTS_HORIZONTE;

// Eye height in centimetres as the file's header holds it (halves to even).
long long CentimetrosOjo(double alturaOjoM) {
    // Writing and checking a file both use this rounding, so a header matches only the eye height
    // it was written for: 1.6 m gives 160.
    return static_cast<long long>(std::nearbyint(alturaOjoM * 100.0));
}

// A coordinate in ten-thousandths, as its decimal writing with four decimals rounds it (from the
// exact value, not from a product rounded once more).
long long Diezmilesimas(double v) {
    // The digits come from the exact binary value, rounded by to_chars, and the point is then
    // dropped: -12.34567 gives "-12.3457" and then -123457.
    char buf[64];
    const auto escrito = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    std::string cifras;
    for (const char* p = buf; p != escrito.ptr; ++p)
        if (*p != '.') cifras += *p;
    long long q = 0;
    std::from_chars(cifras.data(), cifras.data() + cifras.size(), q);
    return q;
}

// A coordinate with four decimals and a point, from its value in ten-thousandths.
QString TextoDiezmilesimas(long long q) {
    // The sign is handled apart from the magnitude so that small negatives keep it: -5 gives
    // "-0.0005", 123457 gives "12.3457".
    const bool negativo = q < 0;
    const unsigned long long a = negativo ? static_cast<unsigned long long>(-q) : static_cast<unsigned long long>(q);
    return (negativo ? QStringLiteral("-") : QString()) + QString::number(a / 10000) + u'.' +
           QStringLiteral("%1").arg(a % 10000, 4, 10, QLatin1Char('0'));
}

bool EsBlanco(QChar c) {
    return c == u' ' || c == u'\t';
}

}  // namespace

// ---- horizon profile ------------------------------------------------------------------

bool HorizontePermitido(double lat, double lon) {
    // A NaN latitude is refused by isfinite before its comparison is reached.
    return std::isfinite(lat) && std::isfinite(lon) && std::abs(lat) <= LATITUD_MAXIMA_HORIZONTE;
}

std::int32_t MuestrasPorAzimut(double* ultimaDistanciaM) {
    std::int32_t n = 0;
    double d = PRIMER_PASO_M, ultima = d;
    do {
        ++n;
        ultima = d;
        d = d + PRIMER_PASO_M + CRECIMIENTO_PASO * d;
    } while (d <= RADIO_HORIZONTE_M);
    if (ultimaDistanciaM) *ultimaDistanciaM = ultima;
    return n;
}

std::array<double, AZIMUTS_HORIZONTE> CalcularPerfilPorAzimuts(double lat, double lon, double alturaOjoM,
                                                               const FuncionAlturas& alturas) {
    // The distances are the same for every azimuth, so they are built once. The do-while keeps at
    // least one sample.
    std::vector<double> distancias;
    double d = PRIMER_PASO_M;
    do {
        distancias.push_back(d);
        d = d + PRIMER_PASO_M + CRECIMIENTO_PASO * d;
    } while (d <= RADIO_HORIZONTE_M);
    const int n = static_cast<int>(distancias.size());
    std::vector<double> lats(n), lons(n), h(n);

    std::array<double, AZIMUTS_HORIZONTE> perfil{};
    // Metres east are turned into degrees of longitude by dividing by cos(lat). The floor keeps a
    // direct call at a pole finite. At lat 60, c = 0.5, so 1000 m east adds about 0.018 degree.
    const double c = std::max(std::cos(lat * PI / 180.0), 1e-6);
    double suelo = 0.0;
    // The observer's ground is asked for alone and first, before any ray; the eye is alturaOjoM
    // above it.
    alturas(&lat, &lon, 1, &suelo);
    const double h0 = suelo + alturaOjoM;
    for (int i = 0; i < AZIMUTS_HORIZONTE; ++i) {
        // Azimuth 0 is north and 90 is east: cos moves latitude and sin moves longitude, on a flat
        // local approximation.
        const double az = i * GRADOS_POR_INDICE * PI / 180.0;
        const double a = std::cos(az) / METROS_POR_GRADO;
        const double b = std::sin(az) / (c * METROS_POR_GRADO);
        for (int k = 0; k < n; ++k) {
            lats[k] = lat + distancias[k] * a;
            lons[k] = lon + distancias[k] * b;
        }
        // The samples of a whole ray are asked for in one call.
        alturas(lats.data(), lons.data(), n, h.data());
        // The highest elevation is the one of the highest slope (atan grows with it).
        double mejor = -std::numeric_limits<double>::infinity();
        for (int k = 0; k < n; ++k) {
            const double dk = distancias[k];
            // The slope from the eye to the sample, after the drop given by
            // modGeo::CaidaCurvaturaM at that distance. A sample 1000 m away and 100 m above the
            // eye, with no drop, has slope 0.1, giving 5.71 degrees.
            const double pendiente = (h[k] - h0 - modGeo::CaidaCurvaturaM(dk, modGeo::RADIO_TIERRA_EFECTIVO_087_M)) / dk;
            if (pendiente > mejor) mejor = pendiente;
        }
        // The value stays -infinity only when no slope compares greater, as with NaN heights; then
        // the azimuth gets -90.
        perfil[i] = mejor == -std::numeric_limits<double>::infinity() ? -90.0 : std::atan(mejor) * 180.0 / PI;
    }
    return perfil;
}

std::array<double, AZIMUTS_HORIZONTE> CalcularPerfil(double lat, double lon, double alturaOjoM,
                                                     const FuncionAltura& altura) {
    // A single-point function is adapted to the batch form by calling it for each point in order.
    return CalcularPerfilPorAzimuts(lat, lon, alturaOjoM, [&altura](const double* la, const double* lo, int n, double* h) {
        for (int k = 0; k < n; ++k) h[k] = altura(la[k], lo[k]);
    });
}

double AlturaHorizonte(double azimut) {
    if (!gPerfil.HorizonteCargado || !std::isfinite(azimut)) return 0.0;
    // fmod keeps the sign, so -10 becomes 350. A tiny negative plus 360 can round to exactly 360,
    // hence the second check.
    double a = std::fmod(azimut, 360.0);
    if (a < 0) a += 360.0;
    if (a >= 360.0) a -= 360.0;
    // At 359.8, p = 719.6, i = 719, j wraps to 0 and f = 0.6: the value blends the last and the
    // first azimuth.
    const double p = a * AZIMUTS_HORIZONTE / 360.0;
    int i = static_cast<int>(std::floor(p));
    const double f = p - i;
    if (i >= AZIMUTS_HORIZONTE) i -= AZIMUTS_HORIZONTE;
    const int j = i + 1 == AZIMUTS_HORIZONTE ? 0 : i + 1;
    return gPerfil.AlturasHorizonte[i] + (gPerfil.AlturasHorizonte[j] - gPerfil.AlturasHorizonte[i]) * f;
}

bool HorizonteVigente(double lat, double lon) {
    // 0.0001 degree is about 11 m of latitude, and less of longitude away from the equator.
    return gPerfil.HorizonteCargado && std::abs(gPerfil.HorizonteLat - lat) < 0.0001 &&
           std::abs(gPerfil.HorizonteLon - lon) < 0.0001;
}

const PerfilHorizonte& Perfil() {
    return gPerfil;
}

void EstablecerPerfil(double lat, double lon, const std::array<double, AZIMUTS_HORIZONTE>& alturas) {
    gPerfil.AlturasHorizonte = alturas;
    gPerfil.HorizonteLat = lat;
    gPerfil.HorizonteLon = lon;
    gPerfil.HorizonteCargado = true;
    // The hook is set on every load, from a file or a computation.
    modAstro::EstablecerFuenteHorizonte(&AlturaHorizonte);
}

void OlvidarPerfil() {
    // HorizonteCargado goes false, so AlturaHorizonte returns 0 from then on.
    gPerfil = PerfilHorizonte{};
}

bool CalcularHorizonte(double lat, double lon, double alturaOjoM, const ConjuntoTiles* fallidosPrevios,
                       std::int32_t* tilesFaltan) {
    // Cleared first, so every false return not caused by missing tiles leaves 0.
    if (tilesFaltan) *tilesFaltan = 0;
    if (!HorizontePermitido(lat, lon) || !std::isfinite(alturaOjoM)) return false;
    // A valid file skips the fetching and decoding of the whole zone.
    if (CargarHorizonteArchivo(lat, lon, alturaOjoM)) return true;
    // Held before the fetch, so room made by another build cannot drop this zone's tiles.
    ReservaZonaDEM reserva;
    // At the end the zone's tiles go, and any other no running build holds.
    const auto liberar = [&reserva] {
        reserva.Soltar();
        LiberarTilesDEM();
    };
    try {
        // The zone first (the tiles that failed earlier in this job are not asked for again),
        // then its tiles decoded from the disk; the sampling never downloads.
        reserva.Reservar(lat, lon, RADIO_HORIZONTE_M);
        // A copy: the caller's set is never modified.
        ConjuntoTiles fallidos = fallidosPrevios ? *fallidosPrevios : ConjuntoTiles{};
        // The returned count is not used: DecodificarZonaDEM's count covers tiles never downloaded
        // as well as files that do not decode.
        DescargarTilesDEMZona(lat, lon, RADIO_HORIZONTE_M, &fallidos);
        // A tile missing or corrupt would stand for flat ground at sea level: no profile from it.
        const std::int32_t faltan = DecodificarZonaDEM(lat, lon, RADIO_HORIZONTE_M);
        if (faltan > 0) {
            if (tilesFaltan) *tilesFaltan = faltan;
            liberar();
            return false;
        }
        // AlturasEnMemoria reads memory only. Every zone tile was decoded just above and stays
        // held by the reservation.
        const auto perfil = CalcularPerfilPorAzimuts(lat, lon, alturaOjoM, &AlturasEnMemoria);
        // The profile is set before GuardarHorizonte is called, because GuardarHorizonte writes
        // gPerfil.
        EstablecerPerfil(lat, lon, perfil);
        GuardarHorizonte(lat, lon, alturaOjoM);
        liberar();
        return true;
    } catch (const std::exception& e) {
        // Out of memory for the zone's tiles, or a tile that cannot be handled.
        AvisarFalloUnaVez("modDEM::CalcularHorizonte", e.what());
        liberar();
        return false;
    }
}

// ---- profile file ---------------------------------------------------------------------

QString NombreArchivoHorizonte(double lat, double lon) {
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::abs(lat) > 90.0) return {};
    const long long qLat = Diezmilesimas(lat);
    // Rounding comes before the wrap, so 179.99996 becomes 1800000 and stays 180. A longitude of
    // -180 becomes 180 and 540 becomes 180. For example, 40.41677, -3.70379 gives
    // "h_40.4168_-3.7038.dat".
    long long qLon = Diezmilesimas(std::fmod(lon, 360.0));
    while (qLon > 1800000) qLon -= 3600000;
    while (qLon <= -1800000) qLon += 3600000;
    return QStringLiteral("h_") + TextoDiezmilesimas(qLat) + u'_' + TextoDiezmilesimas(qLon) + QStringLiteral(".dat");
}

QString RutaArchivoHorizonte(double lat, double lon) {
    const QString nombre = NombreArchivoHorizonte(lat, lon);
    if (nombre.isEmpty()) return {};
    return modHTTP::RutaCache() + QStringLiteral("horizonte/") + nombre;
}

bool ExisteArchivoHorizonte(double lat, double lon) {
    const QString ruta = RutaArchivoHorizonte(lat, lon);
    // A directory of that name does not count as a file.
    return !ruta.isEmpty() && QFileInfo(ruta).isFile();
}

QString TextoValorHorizonte(double v) {
    // Zero, including -0, and non-finite values are all written as " 0".
    if (v == 0.0 || !std::isfinite(v)) return QStringLiteral(" 0");
    // to_chars: the point whatever the C library's locale (which the application takes from the
    // user's regional settings).
    char buf[40];
    // to_chars writes 0.35 as "0.35" and 1e-5 as "1e-05", which become " .35" and " 1E-05" below.
    const auto escrito = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    std::string s(buf, escrito.ptr);
    for (char& ch : s)
        if (ch == 'e') ch = 'E';
    const bool negativo = s[0] == '-';
    std::string cifras = negativo ? s.substr(1) : s;
    // Only a 0 followed by the point is removed, so "0" alone and "10.5" stay.
    if (cifras.size() > 1 && cifras[0] == '0' && cifras[1] == '.') cifras.erase(0, 1);
    return QString::fromLatin1((negativo ? "-" : " ") + cifras);
}

bool LeerValorHorizonte(QStringView linea, double& valor) {
    qsizetype i = 0;
    while (i < linea.size() && EsBlanco(linea[i])) ++i;
    std::string numero;
    // The sign is kept as written. Without a following digit, the line reads 0 below.
    if (i < linea.size() && (linea[i] == u'-' || linea[i] == u'+')) numero += static_cast<char>(linea[i++].unicode());
    const QStringView resto = linea.mid(i);
    // Spelled-out NaN and infinity are refused, whatever their case.
    if (resto.startsWith(u"nan", Qt::CaseInsensitive) || resto.startsWith(u"inf", Qt::CaseInsensitive)) return false;
    auto digitos = [&] {
        qsizetype n = 0;
        while (i < linea.size() && linea[i] >= u'0' && linea[i] <= u'9') {
            numero += static_cast<char>(linea[i++].unicode());
            ++n;
        }
        return n;
    };
    qsizetype cifras = digitos();
    if (i < linea.size() && linea[i] == u'.') {
        numero += '.';
        ++i;
        cifras += digitos();
    }
    // A line with no digits on either side of the point, the empty line included, reads 0.
    if (cifras == 0) {
        valor = 0.0;
        return true;
    }
    // An exponent is taken only when a digit follows its optional sign: "5E" reads 5, "1E-05"
    // reads 0.00001.
    if (i + 1 < linea.size() && (linea[i] == u'e' || linea[i] == u'E')) {
        qsizetype j = i + 1;
        if (linea[j] == u'-' || linea[j] == u'+') ++j;
        if (j < linea.size() && linea[j] >= u'0' && linea[j] <= u'9') {
            for (qsizetype k = i; k < j; ++k) numero += static_cast<char>(linea[k].unicode());
            i = j;
            digitos();
        }
    }
    // from_chars, not strtod: a point is the decimal point whatever the locale.
    const char* desde = numero.data();
    const char* hasta = desde + numero.size();
    // from_chars does not accept a leading '+'.
    if (*desde == '+') ++desde;
    const auto leido = std::from_chars(desde, hasta, valor);
    // from_chars leaves valor unchanged when out of range, hence the reset. "1E-400" reads 0 and
    // succeeds, "1E400" fails.
    if (leido.ec == std::errc::result_out_of_range) {
        // Too small reads 0; too large is refused.
        valor = 0.0;
        const std::size_t e = numero.find_first_of("eE");
        return e != std::string::npos && e + 1 < numero.size() && numero[e + 1] == '-';
    }
    return leido.ec == std::errc() && std::isfinite(valor);
}

QByteArray TextoArchivoHorizonte(const std::array<double, AZIMUTS_HORIZONTE>& alturas, double alturaOjoM) {
    QByteArray texto;
    // Only a reservation, about 22 bytes per line.
    texto.reserve(AZIMUTS_HORIZONTE * 22 + 40);
    texto += FIRMA_HORIZONTE;
    texto += "\r\n";
    // Besides the 720 values, the file holds a signature line and a header line, for example "720
    // 50000 12 160".
    texto += QStringLiteral("%1 %2 %3 %4\r\n")
                 .arg(AZIMUTS_HORIZONTE)
                 .arg(static_cast<int>(RADIO_HORIZONTE_M))
                 .arg(ZOOM_DEM)
                 .arg(CentimetrosOjo(alturaOjoM))
                 .toLatin1();
    for (const double v : alturas) {
        texto += TextoValorHorizonte(v).toLatin1();
        texto += "\r\n";
    }
    return texto;
}

bool LeerTextoArchivoHorizonte(const QByteArray& texto, double alturaOjoM,
                               std::array<double, AZIMUTS_HORIZONTE>& alturas) {
    // LF or CRLF endings are both accepted. A final newline adds no empty line. Lines after the
    // 722nd and fields after the fourth are ignored.
    QList<QByteArray> lineas = texto.split('\n');
    if (texto.endsWith('\n')) lineas.removeLast();
    for (QByteArray& l : lineas)
        if (l.endsWith('\r')) l.chop(1);
    if (lineas.size() < 2 + AZIMUTS_HORIZONTE || lineas[0] != FIRMA_HORIZONTE) return false;
    const QList<QByteArray> campos = lineas[1].split(' ');
    if (campos.size() < 4) return false;
    const long long esperados[4] = {AZIMUTS_HORIZONTE, static_cast<long long>(RADIO_HORIZONTE_M), ZOOM_DEM,
                                    CentimetrosOjo(alturaOjoM)};
    for (int k = 0; k < 4; ++k) {
        bool ok = false;
        // Fields are split on single spaces, so a double space makes an empty field, which fails
        // to parse.
        const long long v = campos[k].trimmed().toLongLong(&ok);
        if (!ok || v != esperados[k]) return false;
    }
    // The values are read into a temporary, so alturas is left untouched on any failure.
    std::array<double, AZIMUTS_HORIZONTE> leidas{};
    for (int k = 0; k < AZIMUTS_HORIZONTE; ++k)
        if (!LeerValorHorizonte(QString::fromLatin1(lineas[2 + k]), leidas[k])) return false;
    alturas = leidas;
    return true;
}

void GuardarHorizonte(double lat, double lon, double alturaOjoM) {
    const QString ruta = RutaArchivoHorizonte(lat, lon);
    // The file holds whatever profile is loaded, under the name of (lat, lon), so the profile of
    // that position must be set first.
    if (ruta.isEmpty() || !gPerfil.HorizonteCargado || !std::isfinite(alturaOjoM)) return;
    // Creates the "horizonte" folder when it does not exist yet.
    QDir().mkpath(QFileInfo(ruta).path());
    // A file that cannot be written is computed again at the next request for this place.
    ReemplazarArchivo(ruta, {TextoArchivoHorizonte(gPerfil.AlturasHorizonte, alturaOjoM)}, ModoReemplazo::Cache);
}

bool CargarHorizonteArchivo(double lat, double lon, double alturaOjoM) {
    if (!HorizontePermitido(lat, lon) || !std::isfinite(alturaOjoM)) return false;
    QByteArray texto;
    // Up to one byte beyond the limit is read, so an oversized file is refused by its size and
    // never parsed as a truncated one.
    if (LeerArchivoRegular(RutaArchivoHorizonte(lat, lon), MAX_BYTES_ARCHIVO_HORIZONTE + 1, texto) !=
            AperturaArchivo::Abierto ||
        texto.size() > MAX_BYTES_ARCHIVO_HORIZONTE)
        return false;
    std::array<double, AZIMUTS_HORIZONTE> alturas{};
    if (!LeerTextoArchivoHorizonte(texto, alturaOjoM, alturas)) return false;
    EstablecerPerfil(lat, lon, alturas);
    return true;
}

}  // namespace modDEM
