/*
 * Works out how large a subject of a given height and distance looks beside the Sun or the Moon,
 * and lays out a sketch of both to the same scale. Calcular takes a body's diameter from the
 * static Astros table and gets the subject's angle from modCamara::AnguloVision. Textos turns the
 * result into texts, or "--" when it is not valid. Frase and Escena take the two angles from a
 * valid result to build the sentence and the picture.
 */
#include "calculators/modCalcAstroSujeto.h"

#include "engine/modAstro.h"
#include "map/modCamara.h"
#include "platform/Numeros.h"

#include <cmath>

namespace modCalcAstroSujeto {

namespace {

using modAstro::PI;
const QString GUIONES = QStringLiteral("--");

bool Positivo(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

const std::array<Astro, NUM_ASTROS>& Astros() {
    static const std::array<Astro, NUM_ASTROS> tabla{{
        {"Luna (media)", 0.52, "La Luna"},
        {"Superluna", 0.56, "La Luna"},
        {"Sol", 0.53, "El Sol"},
    }};
    return tabla;
}

ResultadoAstroSujeto Calcular(double alturaM, double distanciaM, int indiceAstro) {
    ResultadoAstroSujeto r;
    // Any index outside 0..NUM_ASTROS-1, such as -1 or 3, falls back to entry 0, so
    // diamAstroGrados is filled even when the inputs are rejected just below.
    const int i = indiceAstro >= 0 && indiceAstro < NUM_ASTROS ? indiceAstro : 0;
    r.diamAstroGrados = Astros()[static_cast<std::size_t>(i)].diametroGrados;
    if (!Positivo(alturaM) || !Positivo(distanciaM)) return r;
    const double ang = modCamara::AnguloVision(alturaM, distanciaM, modAstro::ConversionGrados::POR_180_ENTRE_PI);
    const double q = r.diamAstroGrados / ang;
    // This is the distance at which the subject's full height spans the body's diameter: half the
    // height over the tangent of half the diameter. For a 10 m subject and the mean Moon (0.52°),
    // 5 / tan(0.26°) gives about 1102 m.
    const double e = (alturaM / 2) / std::tan(r.diamAstroGrados / 2 * PI / 180);
    // A subject so small or far that its angle vanishes gives no ratio.
    if (!Positivo(ang) || !std::isfinite(q) || !std::isfinite(e)) return r;
    r.angSujetoGrados = ang;
    r.relacion = q;
    r.distanciaIgualM = e;
    r.valido = true;
    return r;
}

TextosAstroSujeto Textos(const ResultadoAstroSujeto& r) {
    if (!r.valido) return {GUIONES, GUIONES, GUIONES, GUIONES};
    return {FormatoComaDecimal(r.angSujetoGrados, u"0.000") + QChar(0xB0),
            FormatoComaDecimal(r.diamAstroGrados, u"0.00") + QChar(0xB0),
            FormatoComaDecimal(r.relacion, u"0.00") + QStringLiteral(" x"),
            FormatoComaDecimal(r.distanciaIgualM, u"0") + QStringLiteral(" m")};
}

QString Frase(double angSujetoGrados, double diamAstroGrados, const QString& nombreAstro) {
    const double q = diamAstroGrados / angSujetoGrados;
    // A ratio below 1 means the body looks smaller, so the sentence turns the ratio round: q =
    // 0.25 reads "El sujeto se ve 4,0 x el astro".
    if (q < 1)
        return QStringLiteral("El sujeto se ve ") + FormatoComaDecimal(1 / q, u"0.0") + QStringLiteral(" x el astro");
    return nombreAstro + QStringLiteral(" se ve ") + FormatoComaDecimal(q, u"0.0") + QStringLiteral(" x el sujeto");
}

std::optional<EscenaAstro> Escena(double w, double h, double angSujetoGrados, double diamAstroGrados) {
    if (w < LADO_MINIMO || h < LADO_MINIMO) return std::nullopt;
    EscenaAstro e;
    e.yHorizonte = h - 16;
    e.altoCielo = e.yHorizonte - 26;
    // Scaling by the larger angle makes the bigger of subject and disc fill 82% of the sky height.
    const double m = diamAstroGrados > angSujetoGrados ? diamAstroGrados : angSujetoGrados;
    if (!(e.altoCielo > 0) || !(m > 0) || !std::isfinite(m)) return std::nullopt;
    // For example, h = 200 gives a horizon at 184 and a sky of 158, so the larger object is 129.56
    // px tall; with the Sun's 0.53° that is about 244 px per degree.
    const float p = static_cast<float>(e.altoCielo * 0.82 / m);
    e.hPx = static_cast<float>(p * angSujetoGrados);
    e.dPx = static_cast<float>(p * diamAstroGrados);
    e.c = w / 2;
    e.r = e.dPx / 2;
    // The centre sits one radius above the horizon line, so the disc rests on it.
    e.yc = e.yHorizonte - e.r;
    return e;
}

}  // namespace modCalcAstroSujeto
