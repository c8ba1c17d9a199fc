// modAstro: the astronomy of the program.
//
// Julian days and sidereal time; the Sun (Meeus ch. 25, low accuracy), the Moon (Meeus ch. 47,
// full periodic terms, arguments linear in time) and the five bright planets (JPL approximate
// Keplerian elements); equatorial to horizontal coordinates; the two-minute rise, transit and set
// scan and the day record `DatosDia`; the Moon's phase; the galactic frame.
//
// Units at every interface: Julian days in universal time; latitude, longitude (east positive),
// azimuth (from north through east) and altitude in degrees; right ascension, declination and
// sidereal time of the Sun and Moon routines in radians; planet positions in degrees. Altitudes are
// geometric (no refraction). The UTC offset `tz` is in hours east of universal time.
// Special values: -1 no event (or no azimuth), -999 no altitude.
//
// Every routine is a pure function of its arguments, except that the rise/set scan asks the
// real-horizon hook below for the terrain altitude when asked to use the horizon.
#pragma once

#include <functional>
#include <span>
#include <string>

namespace modAstro {

// ---------------------------------------------------------------- constants

// The program's pi, to fifteen significant digits (not the closest double), and its double.
inline constexpr double PI = 3.14159265358979;
inline constexpr double DOS_PI = 6.28318530717958;
// Degrees to radians (PI / 180) and radians to degrees.
inline constexpr double GRAD_A_RAD = 0.017453292519943278;
inline constexpr double RAD_A_GRAD = 57.29577951308238;
// Radians to degrees to fifteen significant digits, as some formulas write the factor (eleven
// units of the last place below RAD_A_GRAD).
inline constexpr double GRADOS_POR_RADIAN_15_CIFRAS = 57.2957795130823;

// The ways the program's formulas turn radians into degrees. They agree to fifteen digits, but a
// figure that falls on an exact decimal tie (a coverage of 18.75 m, shown with one decimal) is
// rounded by its last bit, so each figure keeps the conversion of its own formula.
enum class ConversionGrados {
    POR_RAD_A_GRAD,     // × RAD_A_GRAD
    POR_15_CIFRAS,      // × GRADOS_POR_RADIAN_15_CIFRAS
    POR_180_ENTRE_PI,   // × 180, then / PI: two roundings
};
constexpr double RadianesAGrados(double radianes, ConversionGrados c) {
    switch (c) {
    case ConversionGrados::POR_15_CIFRAS: return radianes * GRADOS_POR_RADIAN_15_CIFRAS;
    case ConversionGrados::POR_180_ENTRE_PI: return radianes * 180 / PI;
    case ConversionGrados::POR_RAD_A_GRAD: break;
    }
    return radianes * RAD_A_GRAD;
}

// Radii and distances, km. The Earth has two radii on purpose: the equatorial one of the IAU 1976
// system (Meeus, Astronomical Algorithms, ch. 11) for parallaxes and the eclipse geometry, and
// the mean one R1 of the IUGG (Moritz, Geodetic Reference System 1980) for great-circle distances
// on a sphere. The Moon's mean radius (IAU Working Group on Cartographic Coordinates) gives its
// angular size in the planners and the eclipse shadow; the topocentric semidiameter keeps its own
// ratio to the equatorial radius, 0.272384 (1737.3 km), which the worked example of the Moon seen
// from Madrid holds to 5e-6 degree (1737.4 km would move it by 1.6e-5 degree).
inline constexpr double RADIO_TIERRA_ECUATORIAL_KM = 6378.14;
inline constexpr double RADIO_TIERRA_MEDIO_KM = 6371.0088;
inline constexpr double RADIO_LUNA_KM = 1737.4;
inline constexpr double RADIO_LUNA_EN_RADIOS_TIERRA = 0.272384;  // of RADIO_TIERRA_ECUATORIAL_KM
inline constexpr double RADIO_SOL_KM = 696000.0;  // Allen, Astrophysical Quantities
inline constexpr double UA_KM = 149597870.7;      // astronomical unit (IAU 2012, Resolution B2)

inline constexpr double JD_J2000 = 2451545.0;          // Julian day of J2000.0 (2000-01-01 12:00)
inline constexpr double DIAS_SIGLO_JULIANO = 36525.0;  // days per Julian century

inline constexpr double SIN_EVENTO = -1.0;    // event time or azimuth: the event does not happen
inline constexpr double SIN_ALTURA = -999.0;  // altitude: no value

inline constexpr double UMBRAL_ORTO_OCASO = -0.833;  // degrees, rise/set of the Sun's and Moon's centre
inline constexpr int MUESTRAS_DIA = 720;             // two-minute steps of the rise/set scan per day

// ---------------------------------------------------------------- records

// The astronomical summary of one civil day at one place. Event times are UT clock fractions
// (universal time of day in [0, 1), no date), -1 when the event does not happen in the local day.
struct DatosDia {
    double SolAz;              // Sun azimuth at the given hour, degrees
    double SolAlt;             // Sun altitude at the given hour, degrees
    double SolOrto;            // sunrise (through -0.833 deg, plus the horizon when used), UT fraction or -1
    double SolTransito;        // Sun transit (highest point of the local day), UT fraction or -1
    double SolOcaso;           // sunset, UT fraction or -1
    double CrepCivilManana;    // Sun rising through -6 deg, UT fraction or -1
    double CrepCivilTarde;     // Sun setting through -6 deg
    double CrepNauticoManana;  // Sun rising through -12 deg
    double CrepNauticoTarde;   // Sun setting through -12 deg
    double CrepAstroManana;    // Sun rising through -18 deg
    double CrepAstroTarde;     // Sun setting through -18 deg
    double HoraDoradaManana;   // Sun rising through +6 deg (end of the morning golden hour)
    double HoraDoradaTarde;    // Sun setting through +6 deg (start of the evening golden hour)
    double HoraAzulManana;     // Sun rising through -4 deg (end of the morning blue hour)
    double HoraAzulTarde;      // Sun setting through -4 deg (start of the evening blue hour)
    double LunaAz;             // Moon azimuth at the given hour (topocentric), degrees
    double LunaAlt;            // Moon altitude at the given hour (topocentric), degrees
    double LunaOrto;           // moonrise, UT fraction or -1
    double LunaTransito;       // Moon transit, UT fraction or -1
    double LunaOcaso;          // moonset, UT fraction or -1
    double LunaFase;           // phase-cycle fraction: 0 new, 0.25 first quarter, 0.5 full, 0.75 last quarter
    double LunaIluminada;      // illuminated fraction of the disc, 0 to 1
    double LunaDistKm;         // Earth-Moon centre distance, km
    double SolOrtoAz;          // Sun azimuth at sunrise, degrees, -1 without sunrise
    double SolOcasoAz;         // Sun azimuth at sunset, degrees, -1 without sunset
    double LunaOrtoAz;         // Moon azimuth at moonrise, degrees, -1 without moonrise
    double LunaOcasoAz;        // Moon azimuth at moonset, degrees, -1 without moonset
    double SolTransitoAz;      // Sun azimuth at transit, degrees, -1 without transit
    double SolTransitoAlt;     // Sun altitude at transit, degrees, -999 without transit
    double LunaTransitoAz;     // Moon azimuth at transit, degrees, -1 without transit
    double LunaTransitoAlt;    // Moon altitude at transit, degrees, -999 without transit
};
static_assert(sizeof(DatosDia) == 31 * sizeof(double), "DatosDia holds exactly 31 doubles");

// One row of Meeus table 47.A: multipliers of D, M, M', F and the coefficients of the Moon's
// longitude (millionths of a degree) and distance (metres).
struct FilaLunaLR {
    int D, M, Mp, F;
    double CoefL;  // millionths of a degree
    double CoefR;  // metres (0 where the book leaves it blank)
};

// One row of Meeus table 47.B: multipliers of D, M, M', F and the coefficient of the latitude.
struct FilaLunaB {
    int D, M, Mp, F;
    double CoefB;  // millionths of a degree
};

// ---------------------------------------------------------------- real horizon hook

// The terrain horizon altitude, degrees, in the direction azGrados (0 to 360 from north).
// Supplied by the map subsystem once a horizon profile exists; the engine does not own it.
using FuenteHorizonte = std::function<double(double azGrados)>;

// Sets (or, with an empty function, removes) the horizon source. Not thread-safe: set it from the
// user-interface thread while no scan runs.
void EstablecerFuenteHorizonte(FuenteHorizonte fuente);

// The horizon altitude in degrees at an azimuth in degrees; 0 while no source is set.
double AlturaHorizonte(double azGrados);

// ---------------------------------------------------------------- time scales and angles

// Julian day of the Gregorian date plus a day fraction (Meeus 7.1, Gregorian always).
// Month and day are not validated: 30 February counts on to 2 March.
double DiaJuliano(int anio, int mes, int dia, double fraccionDia);

// Julian centuries since J2000.0.
double SiglosJ2000(double jd);

double Normalizar360(double grados);   // into [0, 360)
double Normalizar2Pi(double radianes); // into [0, DOS_PI)

double Atan2(double y, double x);  // radians in (-PI, PI]; 0 at the origin
double ArcoSeno(double x);         // radians in [-PI/2, PI/2]; clamps |x| >= 1
double ArcoCoseno(double x);       // radians in [0, PI]; clamps |x| >= 1

// A local-day fraction t (days since the UT Julian day of local midnight) turned into the UT clock
// fraction of the same instant, in [0, 1); a negative t (no event) is returned unchanged.
double FraccionDiaUT(double t, double tzHoras);

// The local clock time "hh:mm" of a UT clock fraction with the offset added back; "--:--" for a
// negative fraction (no event) or a non-finite argument. Minutes of 1440 wrap to 00:00.
std::string FormatearHoraLocal(double fraccionUT, double tzHoras);

// Terrestrial minus universal time: a fixed 69 s, in days. The argument is not used.
double DeltaT(double jd);

// ---------------------------------------------------------------- Sun, sidereal time, horizontal

// Apparent geocentric Sun: ra radians in (-PI, PI], dec radians, distUA astronomical units,
// gmst Greenwich mean sidereal time at jd, radians in [0, DOS_PI).
void PosicionSol(double jd, double& ra, double& dec, double& distUA, double& gmst);

// Greenwich mean sidereal time (Meeus 12.4), radians in [0, DOS_PI).
double TiempoSidereoGreenwich(double jd);

// Equatorial (radians) to horizontal for an observer (degrees): az degrees in [0, 360) from north,
// alt degrees, geometric. Note the output order: azimuth, then altitude.
void EcuatorialAHorizontal(double ra, double dec, double gmst, double lat, double lon,
                           double& az, double& alt);

// Altitude and azimuth, degrees, of the Sun (cuerpo 0, geocentric) or the Moon (any other value,
// topocentric). Note the output order: altitude, then azimuth.
void AltAzCuerpo(double jd, double lat, double lon, int cuerpo, double& alt, double& az);

// The point where the Sun stands at the zenith: latitude and longitude in degrees,
// longitude in (-180, 180].
void PuntoSubsolar(double jd, double& lat, double& lon);

// ---------------------------------------------------------------- Moon

// Geocentric Moon: ra radians in [0, DOS_PI), dec radians, distKm Earth-Moon centre distance, km.
void PosicionLuna(double jd, double& ra, double& dec, double& distKm);

// Adds one row of table 47.A: sumaL += E^|cM| coefL sin(a), sumaR += E^|cM| coefR cos(a), with
// a = cD D + cM M + cMp M' + cF F. D, M, Mp, F in radians.
void SumarTerminoLunaLR(double& sumaL, double& sumaR, double D, double M, double Mp, double F,
                        double E, int cD, int cM, int cMp, int cF, double coefL, double coefR);

// Adds one row of table 47.B: sumaB += E^|cM| coefB sin(a).
void SumarTerminoLunaB(double& sumaB, double D, double M, double Mp, double F, double E,
                       int cD, int cM, int cMp, int cF, double coefB);

// 1 when the multiplier of M is 0, E when it is +-1, E squared otherwise.
double PotenciaE(double E, int multiplicadorM);

// The Moon's ecliptic latitude in degrees from the eight largest latitude terms.
double LatitudEclipticaLuna(double jd);

// Topocentric Moon for an observer at sea level (lat, lon degrees; gmst radians): ra radians in
// (-PI, PI], dec radians, semidiametro apparent semidiameter in degrees.
void PosicionLunaTopocentrica(double jd, double lat, double lon, double gmst,
                              double& ra, double& dec, double& semidiametro);

// Sun and Moon for the globe and the planners: positions at jd + DeltaT, sidereal time at jd
// (universal time). Radians, astronomical units, km.
void PosicionesSolLuna(double jd, double& solRA, double& solDec, double& solDistUA, double& gmst,
                       double& lunaRA, double& lunaDec, double& lunaDistKm);

// The printed lunar term tables, 60 rows each, in the book's order.
std::span<const FilaLunaLR> TablaLunaLR();
std::span<const FilaLunaB> TablaLunaB();

// ---------------------------------------------------------------- rise, transit, set; the day

// The day record for a civil date, a local hour (hours since local midnight), a UTC offset (hours
// east) and a place (degrees). usarHorizonte measures the Sun's and Moon's rise and set against
// AlturaHorizonte instead of the flat horizon.
DatosDia CalcularDia(int anio, int mes, int dia, double hora, double tz, double lat, double lon,
                     bool usarHorizonte);

// The two-minute scan of one body over the local day from jd0 (UT Julian day of local midnight):
// first upward crossing (orto), culmination (transito) and first downward crossing (ocaso) of
// umbral degrees, as local-day fractions in [0, 1], or -1. cuerpo: 0 Sun, other Moon.
void BuscarOrtoTransitoOcaso(double jd0, double lat, double lon, double umbral, int cuerpo,
                             double& orto, double& transito, double& ocaso, bool usarHorizonte);

// Halvings of a crossing's bracket: a two-minute bracket ends about 0.1 ms wide.
inline constexpr int MITADES_CRUCE = 20;

// The zero of f between t1 and t2, which bracket a sign change (f1 is f(t1)), by MITADES_CRUCE
// halvings: the middle of the last bracket. Every scan of the program refines its crossings so.
template <class Diferencia>
double Biseccion(Diferencia f, double t1, double t2, double f1) {
    for (int k = 0; k < MITADES_CRUCE; ++k) {
        const double tm = (t1 + t2) / 2;
        const double fm = f(tm);
        if (f1 * fm <= 0) {
            t2 = tm;
        } else {
            t1 = tm;
            f1 = fm;
        }
    }
    return (t1 + t2) / 2;
}

// The crossing of umbral between the local-day fractions t1 and t2 (which bracket it), refined by
// Biseccion; a local-day fraction.
double RefinarCruceAltura(double jd0, double t1, double t2, double umbral, double lat, double lon,
                          int cuerpo, bool usarHorizonte);

// Altitude and azimuth, degrees, of the Sun (cuerpo 0) or the Moon (any other value) at the n + 1
// equally spaced instants jdInicio + i (jdFin - jdInicio) / n, i = 0..n, as AltAzCuerpo gives them
// (to some 1e-6 degree), for scans that sample many instants: the bodies' geocentric places come
// from interpolants through a few nodes of each day of the span instead of the full theories.
// alt and az must hold n + 1 values; nothing is written when n < 1 or the span is not finite.
void AltAzCuerpoMuestras(double jdInicio, double jdFin, int n, double lat, double lon, int cuerpo,
                         std::span<double> alt, std::span<double> az);

// ---------------------------------------------------------------- Moon phase

// fraccionCiclo 0 to 1 (0 new, 0.5 full), iluminada 0 to 1, distKm geocentric Moon distance, km.
void FaseLuna(double jd, double& fraccionCiclo, double& iluminada, double& distKm);

// ---------------------------------------------------------------- planets

// Geocentric position of planet 1 Mercury, 2 Venus, 3 Mars, 4 Jupiter, 5 Saturn (J2000 frame used
// as of date): raGrados in [0, 360), decGrados. Another index gives the Sun's direction.
void PosicionPlaneta(double jd, int planeta, double& raGrados, double& decGrados);

// Heliocentric ecliptic J2000 position, astronomical units, of body 0 (Earth-Moon barycentre) to
// 5 (Saturn); any other index gives the origin.
void PosicionHeliocentrica(double jd, int planeta, double& x, double& y, double& z);

// ---------------------------------------------------------------- galactic frame

// Galactic longitude and latitude (degrees) to J2000 equatorial coordinates: ra radians in
// [0, DOS_PI), dec radians.
void GalacticaAEcuatorial(double l, double b, double& ra, double& dec);

}  // namespace modAstro
