// The texts of the main window's information panel: the day's times and directions of the
// Sun and the Moon, the Moon's phase, the observer and the target, and the placeholders shown
// before the first computation. Plain functions over a day record and the language tables.
#pragma once

#include "engine/modAstro.h"

#include <QString>

namespace PanelInfo {

// ---------------------------------------------------------------- records

// Captions of the day's value labels, named after their labels.
struct TextosDia {
    QString SunRise, SunTransit, SunSet, SunAz, SunAlt;
    QString Gold, Blue, Civil, Naut, Astro;
    QString MoonRise, MoonTransit, MoonSet, MoonAz, MoonAlt;
    QString MoonPhase, MoonIllum, MoonDist;
    bool operator==(const TextosDia&) const = default;
};

// Captions of the observer and target labels.
struct TextosLugar {
    QString ObsCoord, TgtCoord, Dist, Bearing;
    bool operator==(const TextosLugar&) const = default;
};

// The placeholders written by the re-translation before any value is known.
struct TextosMarcadores {
    TextosDia dia;
    TextosLugar lugar;
    QString Hour, Cursor;
};

// ---------------------------------------------------------------- procedures

// "main.dyn.hora_local" with the slider's minutes as hh:mm (1440 shows 24:00).
QString TextoHoraLocal(int minutos);

// Translated name of the Moon phase for a phase-cycle fraction (0 new, 0.5 full).
QString NombreFaseLunar(double fraccion);

// Key suffix of the phase name ("nueva", "creciente_joven"...), for the fraction.
QString ClaveFaseLunar(double fraccion);

// Every day caption for a day record whose event times are UT fractions, shown at offset tz.
TextosDia TextosDeDia(const modAstro::DatosDia& dia, double tz);

// Observer coordinates and, with a target, its coordinates, distance and bearing; the dash
// texts without one (distance and bearing are then not computed).
TextosLugar TextosDeLugar(double obsLat, double obsLon, bool tieneTgt, double tgtLat,
                          double tgtLon);

// The placeholders of the re-translation.
TextosMarcadores TextosDeMarcadores();


}  // namespace PanelInfo
