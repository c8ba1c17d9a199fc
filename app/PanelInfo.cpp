/*
 * Builds the captions of the information panel from a day record and the language tables. Each
 * caption is a translated modI18n template filled with formatted values: event times go through
 * modAstro's local-time formatter at offset tz, angles through G with one decimal, and the Moon
 * phase through a fraction-to-key table. TextosDeLugar adds distance and bearing from modGeo only
 * when there is a target, and TextosDeMarcadores fills every field with dash texts for the state
 * before any computation. No state is kept between calls.
 */
#include "app/PanelInfo.h"

#include "services/modI18n.h"
#include "engine/modGeo.h"
#include "platform/Numeros.h"

namespace PanelInfo {

using modI18n::T;
using modI18n::TF;

namespace {

// H(t): local clock time of a UT fraction, "--:--" when the event does not happen.
QString H(double t, double tz) { return QString::fromStdString(modAstro::FormatearHoraLocal(t, tz)); }

// G(x): degrees with one decimal inside the degree text.
QString G(double x) { return TF(QStringLiteral("main.dyn.deg"), FormatoNumero(x, u"0.0")); }

// Latitude first, four decimals each, as "lat, lon".
QString Coordenadas(double lat, double lon) {
    return FormatoNumero(lat, u"0.0000") + QStringLiteral(", ") + FormatoNumero(lon, u"0.0000");
}

}  // namespace

// Integer division splits the minutes: 605 gives 10:05 and 1440 gives 24:00.
QString TextoHoraLocal(int minutos) {
    const QString hhmm = FormatoNumero(minutos / 60, u"00") + QStringLiteral(":") +
                         FormatoNumero(minutos % 60, u"00");
    return TF(QStringLiteral("main.dyn.hora_local"), hhmm);
}

// Narrow windows around 0.25, 0.5 and 0.75 name the quarters and the full Moon, and the new Moon
// covers both ends of the cycle. Example: 0.25 is cuarto_creciente, 0.98 is nueva. NaN fails every
// test and falls to menguante_vieja.
QString ClaveFaseLunar(double f) {
    if (f < 0.03 || f > 0.97) return QStringLiteral("nueva");
    if (f < 0.22) return QStringLiteral("creciente_joven");
    if (f < 0.28) return QStringLiteral("cuarto_creciente");
    if (f < 0.47) return QStringLiteral("gibosa_creciente");
    if (f < 0.53) return QStringLiteral("llena");
    if (f < 0.72) return QStringLiteral("gibosa_menguante");
    if (f < 0.78) return QStringLiteral("cuarto_menguante");
    return QStringLiteral("menguante_vieja");
}

// The key is appended to "main.moon.phase.", so each suffix ClaveFaseLunar can return needs an
// entry in the language tables.
QString NombreFaseLunar(double f) { return T(QStringLiteral("main.moon.phase.") + ClaveFaseLunar(f)); }

// Every field of TextosDia is set here; the two-time captions, such as the twilights, get the
// morning time first and the evening time second.
TextosDia TextosDeDia(const modAstro::DatosDia& d, double tz) {
    TextosDia t;
    t.SunRise = TF(QStringLiteral("main.dyn.sun.rise"), H(d.SolOrto, tz));
    t.SunTransit = TF(QStringLiteral("main.dyn.sun.transit"), H(d.SolTransito, tz));
    t.SunSet = TF(QStringLiteral("main.dyn.sun.set"), H(d.SolOcaso, tz));
    t.SunAz = TF(QStringLiteral("main.dyn.sun.az"), G(d.SolAz));
    t.SunAlt = TF(QStringLiteral("main.dyn.sun.alt"), G(d.SolAlt));
    t.Gold = TF(QStringLiteral("main.dyn.hora_dorada"), H(d.HoraDoradaManana, tz),
                H(d.HoraDoradaTarde, tz));
    t.Blue = TF(QStringLiteral("main.dyn.hora_azul"), H(d.HoraAzulManana, tz), H(d.HoraAzulTarde, tz));
    t.Civil = TF(QStringLiteral("main.dyn.crep_civil"), H(d.CrepCivilManana, tz),
                 H(d.CrepCivilTarde, tz));
    t.Naut = TF(QStringLiteral("main.dyn.crep_naut"), H(d.CrepNauticoManana, tz),
                H(d.CrepNauticoTarde, tz));
    t.Astro = TF(QStringLiteral("main.dyn.crep_astro"), H(d.CrepAstroManana, tz),
                 H(d.CrepAstroTarde, tz));
    t.MoonRise = TF(QStringLiteral("main.dyn.moon.rise"), H(d.LunaOrto, tz));
    t.MoonTransit = TF(QStringLiteral("main.dyn.moon.transit"), H(d.LunaTransito, tz));
    t.MoonSet = TF(QStringLiteral("main.dyn.moon.set"), H(d.LunaOcaso, tz));
    t.MoonAz = TF(QStringLiteral("main.dyn.moon.az"), G(d.LunaAz));
    t.MoonAlt = TF(QStringLiteral("main.dyn.moon.alt"), G(d.LunaAlt));
    // Nested templates: the phase value gets the translated phase name and the phase as a whole
    // percentage of the cycle, so 0.25 gives the first quarter's name with 25.
    t.MoonPhase = TF(QStringLiteral("main.dyn.moon.phase"),
                     TF(QStringLiteral("main.dyn.moon.phase_val"), NombreFaseLunar(d.LunaFase),
                        FormatoNumero(d.LunaFase * 100, u"0")));
    // Illuminated fraction as a percentage with one decimal: 0.5 gives 50.0.
    t.MoonIllum = TF(QStringLiteral("main.dyn.moon.illum"),
                     TF(QStringLiteral("main.dyn.percent"), FormatoNumero(d.LunaIluminada * 100, u"0.0")));
    // Distance in whole kilometres with digit grouping.
    t.MoonDist = TF(QStringLiteral("main.dyn.moon.dist"),
                    TF(QStringLiteral("main.dyn.km"), FormatoNumero(d.LunaDistKm, u"#,##0")));
    return t;
}

TextosLugar TextosDeLugar(double obsLat, double obsLon, bool tieneTgt, double tgtLat,
                          double tgtLon) {
    TextosLugar t;
    t.ObsCoord = Coordenadas(obsLat, obsLon);
    // Without a target the distance and bearing are not computed, and dash texts take their place.
    if (tieneTgt) {
        t.TgtCoord = Coordenadas(tgtLat, tgtLon);
        // The distance gets two decimals; the bearing from observer to target uses the same
        // one-decimal degree text as the Sun and Moon angles.
        const double dist = modGeo::DistanciaKm(obsLat, obsLon, tgtLat, tgtLon);
        const double rumbo = modGeo::RumboInicial(obsLat, obsLon, tgtLat, tgtLon);
        t.Dist = TF(QStringLiteral("main.dyn.distancia"),
                    TF(QStringLiteral("main.dyn.km"), FormatoNumero(dist, u"0.00")));
        t.Bearing = TF(QStringLiteral("main.dyn.bearing"), G(rumbo));
    } else {
        t.TgtCoord = T(QStringLiteral("main.dyn.dashes_coord"));
        t.Dist = TF(QStringLiteral("main.dyn.distancia"), T(QStringLiteral("main.dyn.dashes")));
        t.Bearing = TF(QStringLiteral("main.dyn.bearing"), T(QStringLiteral("main.dyn.dashes")));
    }
    return t;
}

// D marks values, DT times and DC coordinates; all eighteen day captions are set, so no field
// keeps its default empty text.
TextosMarcadores TextosDeMarcadores() {
    const QString D = T(QStringLiteral("main.dyn.dashes"));
    const QString DT = T(QStringLiteral("main.dyn.dashes_time"));
    const QString DC = T(QStringLiteral("main.dyn.dashes_coord"));
    TextosMarcadores m;
    m.lugar.ObsCoord = DC;
    m.lugar.TgtCoord = DC;
    m.lugar.Bearing = TF(QStringLiteral("main.dyn.bearing"), D);
    m.lugar.Dist = TF(QStringLiteral("main.dyn.distancia"), D);
    // The hour caption shows a fixed 12:00, not a dash text.
    m.Hour = TF(QStringLiteral("main.dyn.hora_local"), QStringLiteral("12:00"));
    m.Cursor = TF(QStringLiteral("main.dyn.cursor"), D, D);
    TextosDia& t = m.dia;
    t.SunAlt = TF(QStringLiteral("main.dyn.sun.alt"), D);
    t.SunAz = TF(QStringLiteral("main.dyn.sun.az"), D);
    t.SunRise = TF(QStringLiteral("main.dyn.sun.rise"), DT);
    t.SunTransit = TF(QStringLiteral("main.dyn.sun.transit"), DT);
    t.SunSet = TF(QStringLiteral("main.dyn.sun.set"), DT);
    t.MoonAlt = TF(QStringLiteral("main.dyn.moon.alt"), D);
    t.MoonAz = TF(QStringLiteral("main.dyn.moon.az"), D);
    t.MoonRise = TF(QStringLiteral("main.dyn.moon.rise"), DT);
    t.MoonTransit = TF(QStringLiteral("main.dyn.moon.transit"), DT);
    t.MoonSet = TF(QStringLiteral("main.dyn.moon.set"), DT);
    t.MoonPhase = TF(QStringLiteral("main.dyn.moon.phase"), D);
    t.MoonIllum = TF(QStringLiteral("main.dyn.moon.illum"), D);
    t.MoonDist = TF(QStringLiteral("main.dyn.moon.dist"), D);
    t.Civil = TF(QStringLiteral("main.dyn.crep_civil"), D, D);
    t.Naut = TF(QStringLiteral("main.dyn.crep_naut"), D, D);
    t.Astro = TF(QStringLiteral("main.dyn.crep_astro"), D, D);
    t.Blue = TF(QStringLiteral("main.dyn.hora_azul"), D, D);
    t.Gold = TF(QStringLiteral("main.dyn.hora_dorada"), D, D);
    return m;
}

}  // namespace PanelInfo
