// The engine against an independent ephemeris (astronomy-engine), over place-days and instants
// from 1950 to 2100 and latitudes up to 72 degrees. The fixtures in data/ref_*.csv come from
// tools/reference/gen_fixtures.js; see there for what the reference values mean (apparent,
// topocentric, geometric altitude, events as crossings of the body centre's altitude).
//
// A failure names the fixture row and the quantity; every test prints the RMS and the maximum
// error of each quantity so that drift shows before it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/modAstro.h"

namespace {

using modAstro::DatosDia;

// ---------------------------------------------------------------- fixtures

// A CSV with a header line; cells are read by column name.
class Tabla {
public:
    explicit Tabla(const std::string& nombre) {
        const std::string ruta = std::string(VELMORA_TEST_DATA_DIR) + "/" + nombre;
        std::ifstream f(ruta);
        if (!f) throw std::runtime_error("cannot open " + ruta);
        std::string linea;
        std::getline(f, linea);
        int i = 0;
        for (const auto& c : Partir(linea)) columnas_[c] = i++;
        while (std::getline(f, linea))
            if (!linea.empty()) filas_.push_back(Partir(linea));
    }
    std::size_t size() const { return filas_.size(); }
    const std::string& Texto(std::size_t fila, const std::string& col) const {
        return filas_.at(fila).at(columnas_.at(col));
    }
    double Num(std::size_t fila, const std::string& col) const { return std::stod(Texto(fila, col)); }

private:
    static std::vector<std::string> Partir(const std::string& linea) {
        std::vector<std::string> celdas;
        std::stringstream ss(linea);
        std::string c;
        while (std::getline(ss, c, ',')) celdas.push_back(c);
        return celdas;
    }
    std::map<std::string, int> columnas_;
    std::vector<std::vector<std::string>> filas_;
};

// ---------------------------------------------------------------- error statistics

// RMS and maximum of one quantity over the rows compared, with the row of the maximum.
class Resumen {
public:
    Resumen(std::string nombre, std::string unidad) : nombre_(std::move(nombre)), unidad_(std::move(unidad)) {}
    void Anotar(double error, const std::string& fila) {
        ++n_;
        suma2_ += error * error;
        if (std::abs(error) > std::abs(max_)) { max_ = error; filaMax_ = fila; }
    }
    ~Resumen() {
        if (n_ == 0) return;
        std::printf("  %-26s n=%4d  rms=%-10.4g max=%-10.4g %s (%s)\n", nombre_.c_str(), n_,
                    std::sqrt(suma2_ / n_), std::abs(max_), unidad_.c_str(), filaMax_.c_str());
    }

private:
    std::string nombre_, unidad_, filaMax_;
    int n_ = 0;
    double suma2_ = 0, max_ = 0;
};

// ---------------------------------------------------------------- angles and tolerances

double DifAngulo(double a, double b) {  // degrees, wrapped into [-180, 180)
    double d = std::fmod(a - b, 360.0);
    if (d >= 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

double DifFraccion(double a, double b) {  // fractions of a turn or a day, wrapped into [-0.5, 0.5]
    const double d = a - b;
    return d - std::nearbyint(d);
}

// An azimuth error measured along the horizon's parallel at that altitude, in degrees of arc:
// the azimuth itself is singular at the zenith, where any tiny error turns it freely.
double ErrorAzimut(double azMotor, double azRef, double altRef) {
    return DifAngulo(azMotor, azRef) * std::cos(altRef * modAstro::GRAD_A_RAD);
}

double AnioDe(double jd) { return 2000.0 + (jd - modAstro::JD_J2000) / 365.25; }

// Tolerances of the engine's positions against the reference, degrees. The Moon's theory (arguments
// linear in time, a fixed 69 s for TT - UT) loses accuracy away from the present.
constexpr double kTolSol = 0.02;
double TolLuna(double anio) { return (anio >= 1990 && anio <= 2060) ? 0.03 : 0.1; }
constexpr double kTolIluminada = 0.001;
constexpr double kTolFase = 3e-4;
constexpr double kTolDistKm = 60;

// Event times, seconds.
constexpr double kTolSolSeg = 10;
constexpr double kTolLunaSeg = 45;

// Events are compared in full only within this latitude; beyond it the days are long and the
// crossings slow, so a small position error moves a time by minutes: there only presence counts.
constexpr double kLatitudPlena = 60;

// ---------------------------------------------------------------- positions at instants

struct Posiciones {
    double solAz, solAlt, lunaAz, lunaAlt, fase, iluminada, distKm;
};

// Compares one set of positions with the reference row; `fila` names the row in failures.
struct ComparadorPosiciones {
    Resumen solAlt{"Sun altitude", "deg"}, solAz{"Sun azimuth (arc)", "deg"};
    Resumen lunaAlt{"Moon altitude", "deg"}, lunaAz{"Moon azimuth (arc)", "deg"};
    Resumen fase{"phase fraction", ""}, iluminada{"illuminated fraction", ""};
    Resumen dist{"Moon distance", "km"};

    void Comparar(const Posiciones& m, const Tabla& t, std::size_t i, double anio) {
        const std::string fila = t.Texto(i, "case");
        const double tolLuna = TolLuna(anio);
        const double refSolAlt = t.Num(i, "sun_alt"), refLunaAlt = t.Num(i, "moon_alt");
        Verificar(solAlt, m.solAlt - refSolAlt, kTolSol, fila, "Sun altitude");
        Verificar(solAz, ErrorAzimut(m.solAz, t.Num(i, "sun_az"), refSolAlt), kTolSol, fila, "Sun azimuth");
        Verificar(lunaAlt, m.lunaAlt - refLunaAlt, tolLuna, fila, "Moon altitude");
        Verificar(lunaAz, ErrorAzimut(m.lunaAz, t.Num(i, "moon_az"), refLunaAlt), tolLuna, fila, "Moon azimuth");
        Verificar(fase, DifFraccion(m.fase, t.Num(i, "phase")), kTolFase, fila, "phase fraction");
        Verificar(iluminada, m.iluminada - t.Num(i, "illum"), kTolIluminada, fila, "illuminated fraction");
        Verificar(dist, m.distKm - t.Num(i, "dist_km"), kTolDistKm, fila, "Moon distance km");
    }

    static void Verificar(Resumen& r, double error, double tol, const std::string& fila, const char* que) {
        r.Anotar(error, fila);
        EXPECT_LE(std::abs(error), tol) << "row " << fila << ": " << que << " off by " << error;
    }
};

TEST(ReferenciaPosiciones, SolLunaYFaseEnInstantes) {
    const Tabla t("ref_instants.csv");
    ASSERT_GT(t.size(), 100u);
    ComparadorPosiciones c;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double jd = t.Num(i, "jd"), lat = t.Num(i, "lat"), lon = t.Num(i, "lon");
        Posiciones m{};
        modAstro::AltAzCuerpo(jd, lat, lon, 0, m.solAlt, m.solAz);
        modAstro::AltAzCuerpo(jd, lat, lon, -1, m.lunaAlt, m.lunaAz);
        modAstro::FaseLuna(jd, m.fase, m.iluminada, m.distKm);
        c.Comparar(m, t, i, AnioDe(jd));
    }
}

// The "now" fields of the day record: the same quantities at the local hour of the row, which also
// checks that the hour and the offset make the right instant.
TEST(ReferenciaPosiciones, ValoresAhoraDelDia) {
    const Tabla t("ref_days.csv");
    ASSERT_GT(t.size(), 100u);
    ComparadorPosiciones c;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const int anio = static_cast<int>(t.Num(i, "year"));
        const DatosDia d = modAstro::CalcularDia(anio, static_cast<int>(t.Num(i, "month")),
                                                 static_cast<int>(t.Num(i, "day")), t.Num(i, "hour"),
                                                 t.Num(i, "tz"), t.Num(i, "lat"), t.Num(i, "lon"), false);
        c.Comparar({d.SolAz, d.SolAlt, d.LunaAz, d.LunaAlt, d.LunaFase, d.LunaIluminada, d.LunaDistKm},
                   t, i, anio);
    }
}

// ---------------------------------------------------------------- planets

// Angular distance between two directions, degrees.
double Separacion(double ra1, double dec1, double ra2, double dec2) {
    const double k = modAstro::GRAD_A_RAD;
    const double c = std::sin(dec1 * k) * std::sin(dec2 * k) +
                     std::cos(dec1 * k) * std::cos(dec2 * k) * std::cos((ra1 - ra2) * k);
    return std::acos(std::clamp(c, -1.0, 1.0)) / k;
}

TEST(ReferenciaPlanetas, DireccionJ2000) {
    struct Planeta { const char* nombre; double tol; };  // tolerance: degrees of arc
    const Planeta planetas[] = {{"", 0}, {"Mercury", 0.1}, {"Venus", 0.1}, {"Mars", 0.1},
                                {"Jupiter", 0.3}, {"Saturn", 0.6}};
    std::vector<Resumen> resumen;
    for (int p = 1; p <= 5; ++p) resumen.emplace_back(planetas[p].nombre, "deg");

    const Tabla t("ref_planets.csv");
    ASSERT_GT(t.size(), 100u);
    for (std::size_t i = 0; i < t.size(); ++i) {
        const int p = static_cast<int>(t.Num(i, "planet"));
        ASSERT_TRUE(p >= 1 && p <= 5);
        double ra = 0, dec = 0;
        modAstro::PosicionPlaneta(t.Num(i, "jd"), p, ra, dec);
        const double err = Separacion(ra, dec, t.Num(i, "ra_deg"), t.Num(i, "dec_deg"));
        resumen[p - 1].Anotar(err, t.Texto(i, "case"));
        EXPECT_LE(err, planetas[p].tol) << "row " << t.Texto(i, "case") << ": " << planetas[p].nombre
                                        << " is " << err << " deg from the reference";
    }
}

// ---------------------------------------------------------------- events of the day

// One event field of the day record, with the azimuth or altitude field that goes with it.
struct CampoEvento {
    const char* nombre;
    double DatosDia::*tiempo;
    double DatosDia::*az;   // azimuth at the event, or null
    double DatosDia::*alt;  // altitude at the transit, or null
    bool luna;
};

const CampoEvento kCampos[] = {
    {"SolOrto", &DatosDia::SolOrto, &DatosDia::SolOrtoAz, nullptr, false},
    {"SolTransito", &DatosDia::SolTransito, nullptr, &DatosDia::SolTransitoAlt, false},
    {"SolOcaso", &DatosDia::SolOcaso, &DatosDia::SolOcasoAz, nullptr, false},
    {"CrepCivilManana", &DatosDia::CrepCivilManana, nullptr, nullptr, false},
    {"CrepCivilTarde", &DatosDia::CrepCivilTarde, nullptr, nullptr, false},
    {"CrepNauticoManana", &DatosDia::CrepNauticoManana, nullptr, nullptr, false},
    {"CrepNauticoTarde", &DatosDia::CrepNauticoTarde, nullptr, nullptr, false},
    {"CrepAstroManana", &DatosDia::CrepAstroManana, nullptr, nullptr, false},
    {"CrepAstroTarde", &DatosDia::CrepAstroTarde, nullptr, nullptr, false},
    {"HoraDoradaManana", &DatosDia::HoraDoradaManana, nullptr, nullptr, false},
    {"HoraDoradaTarde", &DatosDia::HoraDoradaTarde, nullptr, nullptr, false},
    {"HoraAzulManana", &DatosDia::HoraAzulManana, nullptr, nullptr, false},
    {"HoraAzulTarde", &DatosDia::HoraAzulTarde, nullptr, nullptr, false},
    {"LunaOrto", &DatosDia::LunaOrto, &DatosDia::LunaOrtoAz, nullptr, true},
    {"LunaTransito", &DatosDia::LunaTransito, nullptr, &DatosDia::LunaTransitoAlt, true},
    {"LunaOcaso", &DatosDia::LunaOcaso, &DatosDia::LunaOcasoAz, nullptr, true},
};

const CampoEvento& Campo(const std::string& nombre) {
    for (const auto& c : kCampos)
        if (nombre == c.nombre) return c;
    throw std::runtime_error("unknown event field " + nombre);
}

bool EsTransito(const CampoEvento& c) { return c.alt != nullptr; }

// Place-days of the fixture and the engine's record for each (computed once for all tests).
struct Dia {
    double lat, tz, anio;
    DatosDia datos;
};

const std::map<std::string, Dia>& Dias() {
    static const std::map<std::string, Dia> dias = [] {
        std::map<std::string, Dia> m;
        const Tabla t("ref_days.csv");
        for (std::size_t i = 0; i < t.size(); ++i) {
            const int anio = static_cast<int>(t.Num(i, "year"));
            const double tz = t.Num(i, "tz"), lat = t.Num(i, "lat");
            m[t.Texto(i, "case")] = {lat, tz, static_cast<double>(anio),
                                     modAstro::CalcularDia(anio, static_cast<int>(t.Num(i, "month")),
                                                           static_cast<int>(t.Num(i, "day")), t.Num(i, "hour"),
                                                           tz, lat, t.Num(i, "lon"), false)};
        }
        return m;
    }();
    return dias;
}

// How far (days) an event lies from the nearest edge of its local day; the UT clock fraction plus
// the offset is the local-day fraction.
double DistanciaAlBorde(double fraccionUT, double tz) {
    double t = fraccionUT + tz / 24.0;
    t -= std::floor(t);
    return std::min(t, 1.0 - t);
}

// Why a fixture event is not compared. A crossing is only well defined when the altitude passes
// the threshold briskly: where the reference's nearest extreme altitude lies within `margen` of the
// threshold, a position error within tolerance can add or remove the event (a grazing dawn at
// midsummer, a Moon that barely rises), so such rows are left out. So are events within a few
// minutes of midnight, which a small time error moves into the neighbouring day (the engine then
// reports the next crossing or none).
enum class Omision { Ninguna, Umbral, Borde };

struct Comparacion {
    Omision omision;
    bool soloPresencia;
};

Comparacion Decidir(const CampoEvento& c, const Dia& dia, double utRef, double utMotor, double holgura) {
    const double margen = 2 * (c.luna ? TolLuna(dia.anio) : kTolSol);
    // The scan's transit needs a sample above both neighbours, so a culmination in the first or
    // last sample step of the day is ambiguous: a wider edge for transits.
    const double borde = (EsTransito(c) ? 5.0 : c.luna ? 2.0 : 1.0) / 1440.0;
    if (holgura < margen) return {Omision::Umbral, false};
    if ((utRef >= 0 && DistanciaAlBorde(utRef, dia.tz) < borde) ||
        (utMotor >= 0 && DistanciaAlBorde(utMotor, dia.tz) < borde))
        return {Omision::Borde, false};
    return {Omision::Ninguna, std::abs(dia.lat) > kLatitudPlena};
}

// Event azimuth tolerance, degrees. At a fixed altitude the azimuth moves along the path by
// tan(lat) / sin(az) per degree of altitude, so an altitude error of tol shifts the azimuth at the
// crossing by that much more than tol itself.
double TolAzimutEvento(double tol, double lat, double azRef) {
    const double s = std::abs(std::sin(azRef * modAstro::GRAD_A_RAD));
    return tol * (1 + std::abs(std::tan(lat * modAstro::GRAD_A_RAD)) / std::max(s, 0.05));
}

struct Cuenta {
    int comparados = 0, soloPresencia = 0, omitidosUmbral = 0, omitidosBorde = 0;
};

// Compares every event row of one body with the engine's day records.
Cuenta CompararEventos(bool luna) {
    const Tabla t("ref_day_events.csv");
    const auto& dias = Dias();
    Resumen tiempoOrtoOcaso{luna ? "Moon rise/set time" : "Sun crossing times", "s"};
    Resumen tiempoTransito{luna ? "Moon transit time" : "Sun transit time", "s"};
    Resumen azimut{luna ? "Moon rise/set azimuth" : "Sun rise/set azimuth", "deg"};
    Resumen altura{luna ? "Moon transit altitude" : "Sun transit altitude", "deg"};
    Cuenta cuenta;

    for (std::size_t i = 0; i < t.size(); ++i) {
        const CampoEvento& c = Campo(t.Texto(i, "field"));
        if (c.luna != luna) continue;
        const std::string caso = t.Texto(i, "case");
        const std::string fila = caso + " " + c.nombre;
        const Dia& dia = dias.at(caso);
        const double utRef = t.Num(i, "ut"), utMotor = dia.datos.*c.tiempo;

        const Comparacion cmp = Decidir(c, dia, utRef, utMotor, t.Num(i, "clear"));
        if (cmp.omision == Omision::Umbral) { ++cuenta.omitidosUmbral; continue; }
        if (cmp.omision == Omision::Borde) { ++cuenta.omitidosBorde; continue; }

        if ((utMotor >= 0) != (utRef >= 0)) {
            ADD_FAILURE() << "row " << fila << ": engine " << utMotor << ", reference " << utRef
                          << " (UT fraction, -1 no event)";
            continue;
        }
        if (utRef < 0) {
            // A missing event carries missing companions.
            if (c.az) { EXPECT_EQ(dia.datos.*c.az, -1) << "row " << fila << ": azimuth of a missing event"; }
            if (c.alt) { EXPECT_EQ(dia.datos.*c.alt, -999) << "row " << fila << ": altitude of a missing transit"; }
            ++cuenta.comparados;
            continue;
        }
        if (cmp.soloPresencia) { ++cuenta.soloPresencia; continue; }
        ++cuenta.comparados;

        const double tol = luna ? TolLuna(dia.anio) : kTolSol;
        const double errSeg = DifFraccion(utMotor, utRef) * 86400.0;
        (EsTransito(c) ? tiempoTransito : tiempoOrtoOcaso).Anotar(errSeg, fila);
        EXPECT_LE(std::abs(errSeg), luna ? kTolLunaSeg : kTolSolSeg) << "row " << fila << ": time off by " << errSeg << " s";
        if (c.az) {
            const double azRef = t.Num(i, "az");
            const double err = DifAngulo(dia.datos.*c.az, azRef);
            azimut.Anotar(err, fila);
            EXPECT_LE(std::abs(err), TolAzimutEvento(tol, dia.lat, azRef))
                << "row " << fila << ": azimuth off by " << err << " deg";
        }
        if (c.alt) {
            const double err = dia.datos.*c.alt - t.Num(i, "alt");
            altura.Anotar(err, fila);
            EXPECT_LE(std::abs(err), tol) << "row " << fila << ": transit altitude off by " << err << " deg";
        }
    }
    std::printf("  compared %d, presence only (beyond %g deg) %d, left out: near threshold %d, at midnight %d\n",
                cuenta.comparados, kLatitudPlena, cuenta.soloPresencia, cuenta.omitidosUmbral, cuenta.omitidosBorde);
    return cuenta;
}

TEST(ReferenciaEventos, SolOrtoTransitoOcasoYCrepusculos) {
    const Cuenta c = CompararEventos(false);
    // The exclusions are for the odd grazing or midnight event, not a way to hide a fault.
    EXPECT_GT(c.comparados, 20 * (c.omitidosUmbral + c.omitidosBorde));
}

TEST(ReferenciaEventos, LunaOrtoTransitoOcaso) {
    const Cuenta c = CompararEventos(true);
    EXPECT_GT(c.comparados, 10 * (c.omitidosUmbral + c.omitidosBorde));
}

// Madrid days on which the Moon's culmination falls outside the local day or close to its end:
// the transit is the culmination inside the day, or none (-1, altitude -999), never the first or
// last sample of the day.
TEST(ReferenciaEventos, TransitoLunarAlBordeDelDia) {
    const Tabla t("ref_day_events.csv");
    const auto& dias = Dias();
    int vistos = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const std::string caso = t.Texto(i, "case");
        if (caso.rfind("madrid-", 0) != 0 || t.Texto(i, "field") != "LunaTransito") continue;
        ++vistos;
        const DatosDia& d = dias.at(caso).datos;
        const double utRef = t.Num(i, "ut");
        if (utRef < 0) {
            EXPECT_EQ(d.LunaTransito, -1) << "row " << caso << ": LunaTransito, no culmination in the local day";
            EXPECT_EQ(d.LunaTransitoAz, -1) << "row " << caso << ": LunaTransitoAz without a transit";
            EXPECT_EQ(d.LunaTransitoAlt, -999) << "row " << caso << ": LunaTransitoAlt without a transit";
        } else {
            ASSERT_GE(d.LunaTransito, 0) << "row " << caso << ": LunaTransito, culmination inside the local day missed";
            EXPECT_LE(std::abs(DifFraccion(d.LunaTransito, utRef)) * 86400.0, kTolLunaSeg)
                << "row " << caso << ": LunaTransito " << d.LunaTransito << ", reference " << utRef;
            EXPECT_NEAR(d.LunaTransitoAlt, t.Num(i, "alt"), TolLuna(2024)) << "row " << caso << ": LunaTransitoAlt";
            // Near the meridian the azimuth turns fast; a degree covers the time tolerance.
            EXPECT_NEAR(DifAngulo(d.LunaTransitoAz, t.Num(i, "az")), 0, 1) << "row " << caso << ": LunaTransitoAz";
        }
    }
    EXPECT_EQ(vistos, 3);
}

// The sampled positions of a span (the planners' dense scans) against the reference: each row's
// instant is made sample 11 of 14 steps of a span of 1.4 days, so that it falls in the second
// day's interpolant of the span.
TEST(ReferenciaPosiciones, MuestrasDeUnTramo) {
    const Tabla t("ref_instants.csv");
    ASSERT_GT(t.size(), 100u);
    ComparadorPosiciones c;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double jd = t.Num(i, "jd"), lat = t.Num(i, "lat"), lon = t.Num(i, "lon");
        std::vector<double> alt(15), az(15);
        Posiciones m{};
        modAstro::AltAzCuerpoMuestras(jd - 1.1, jd + 0.3, 14, lat, lon, 0, alt, az);
        m.solAlt = alt[11], m.solAz = az[11];
        modAstro::AltAzCuerpoMuestras(jd - 1.1, jd + 0.3, 14, lat, lon, -1, alt, az);
        m.lunaAlt = alt[11], m.lunaAz = az[11];
        modAstro::FaseLuna(jd, m.fase, m.iluminada, m.distKm);
        c.Comparar(m, t, i, AnioDe(jd));
    }
}

}  // namespace
