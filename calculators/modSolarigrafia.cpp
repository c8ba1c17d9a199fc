/*
 * Turns the solargraphy window's boxes into a day-by-day drawing of the Sun's arcs on a pinhole
 * camera's film. LeerEntradas checks the typed texts and yields ParametrosPreview or a Rechazo.
 * CalcularPreview then builds the camera's right and up vectors once. For every day it samples the
 * Sun with modAstro::AltAzCuerpo, projects each direction with ProyectarDireccion and joins
 * neighbouring film points into coloured segments. Days run on up to eight threads, each writing
 * its own slot, and are concatenated in day order. DibujarFondoPreview clears the surface, so it
 * must come before DibujarSegmentos.
 */
#include "calculators/modSolarigrafia.h"

#include "engine/modAstro.h"
#include "engine/modGeo.h"
#include "map/modCamara.h"
#include "platform/EstadoVectorial.h"
#include "platform/Numeros.h"
#include "platform/PictureBox.h"
#include "services/modI18n.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>

namespace modSolarigrafia {

using modAstro::GRAD_A_RAD;
using modAstro::RAD_A_GRAD;
// Picks the radians-to-degrees conversion that modCamara::AnguloVision applies to the field of
// view.
constexpr auto POR_RAD_A_GRAD = modAstro::ConversionGrados::POR_RAD_A_GRAD;

// ---------------------------------------------------------------- vectors

double ProductoEscalar(const Vector3D& a, const Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Right-handed: north (0,1,0) × zenith (0,0,1) gives east (1,0,0), which BaseCamara relies on to
// find the camera's right.
Vector3D ProductoVectorial(const Vector3D& a, const Vector3D& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double NormaVector(const Vector3D& a) { return std::sqrt(ProductoEscalar(a, a)); }

Vector3D NormalizarVector(const Vector3D& a) {
    const double n = NormaVector(a);
    // Written as !(n > 0) so that a NaN norm also yields the zero vector, not NaNs.
    if (!(n > 0)) return {};
    return {a.x / n, a.y / n, a.z / n};
}

Vector3D EscalarVector(const Vector3D& a, double k) { return {k * a.x, k * a.y, k * a.z}; }

Vector3D SumarVectores(const Vector3D& a, const Vector3D& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Azimuth 0 gives north (0,1,0); azimuth 90 at altitude 0 gives east (1,0,0); altitude 90 gives
// the zenith whatever the azimuth.
Vector3D VectorDesdeAzAlt(double azGrados, double altGrados) {
    const double az = azGrados * GRAD_A_RAD, alt = altGrados * GRAD_A_RAD;
    return {std::sin(az) * std::cos(alt), std::cos(az) * std::cos(alt), std::sin(alt)};
}

// ---------------------------------------------------------------- camera and film

BaseCamaraResultado BaseCamara(const Vector3D& adelante, double rollGrados) {
    // Forward × zenith is the horizontal right: facing south (0,-1,0) it gives (-1,0,0), west.
    Vector3D r0 = NormalizarVector(ProductoVectorial(adelante, {0, 0, 1}));
    // Only an axis exactly along the vertical leaves no horizontal right: take it from north.
    if (NormaVector(r0) < 0.001) r0 = NormalizarVector(ProductoVectorial(adelante, {0, 1, 0}));
    // Up is right × forward, so a level camera facing north gets (0,0,1).
    const Vector3D u0 = NormalizarVector(ProductoVectorial(r0, adelante));
    // Turns right and up together within the film plane: at roll 90 right becomes the unrolled up
    // and up becomes the unrolled left.
    const double c = std::cos(rollGrados * GRAD_A_RAD), s = std::sin(rollGrados * GRAD_A_RAD);
    return {NormalizarVector(SumarVectores(EscalarVector(r0, c), EscalarVector(u0, s))),
            NormalizarVector(SumarVectores(EscalarVector(u0, c), EscalarVector(r0, -s)))};
}

PuntoPelicula ProyectarDireccion(const Vector3D& direccion, const Vector3D& derecha, const Vector3D& arriba,
                                 const Vector3D& adelante, int proyeccion, double distMm, double anchoMm,
                                 double altoMm) {
    // The direction's components in the camera frame; z is the depth along the viewing axis.
    const double x = ProductoEscalar(direccion, derecha);
    const double y = ProductoEscalar(direccion, arriba);
    const double z = ProductoEscalar(direccion, adelante);
    if (!(z > 0)) return {};  // behind the pinhole (or no direction at all)

    double X, Y;
    // On the cylinder X is arc length (radius distMm times the horizontal angle) and Y is height
    // over the horizontal distance. A level direction 45° right with distMm 40 lands at X ≈ 31.4
    // mm; on a flat film it lands at 40 mm.
    if (proyeccion == PROY_CILINDRICA) {
        X = distMm * modAstro::Atan2(x, z);
        const double r = std::sqrt(x * x + z * z);
        if (!(r > 0)) return {};
        Y = distMm * y / r;
    } else {
        X = distMm * x / z;
        Y = distMm * y / z;
    }
    // Edges count as inside; a NaN coordinate fails the test and is refused.
    if (!(std::fabs(X) <= anchoMm / 2 && std::fabs(Y) <= altoMm / 2)) return {};

    PuntoPelicula p;
    // v is flipped because Y grows upward while v runs from the top. With a 120 × 60 mm film, X
    // 31.4 and Y 15 give u ≈ 0.762 and v = 0.25.
    p.u = X / anchoMm + 0.5;
    p.v = 0.5 - Y / altoMm;
    p.visible = p.u >= 0 && p.u <= 1 && p.v >= 0 && p.v <= 1;
    return p;
}

// t runs 0..1 over the range, and a single day gets t = 0. The channels give (180, 90, 85) on the
// first day, (235, 145, 60) in the middle and (180, 200, 35) on the last; RedondearPar rounds half
// to even and the clamp keeps each channel within 0..255.
ColorVB ColorDia(int i, int n) {
    const double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0.0;
    const auto canal = [](double base, double v) {
        return static_cast<int>(std::clamp(base + RedondearPar(v), 0.0, 255.0));
    };
    return ColorRGB(canal(180, 55 * std::sin(modAstro::PI * t)), canal(90, 110 * t), canal(35, 50 * (1 - t)));
}

std::pair<QString, QString> TextosCampoVision(int proyeccion, double distMm, double anchoMm, double altoMm) {
    // A curved film spreads the width along an arc: its angle is the arc's length over the radius.
    const double horizontal = proyeccion == PROY_PLANA ? modCamara::AnguloVision(anchoMm, distMm, POR_RAD_A_GRAD)
                                                       : anchoMm / distMm * RAD_A_GRAD;
    const double vertical = modCamara::AnguloVision(altoMm, distMm, POR_RAD_A_GRAD);
    const auto texto = [](double grados) { return FormatoComaDecimal(grados, u"0.0") + QChar(0x00B0); };
    return {texto(horizontal), texto(vertical)};
}

// ---------------------------------------------------------------- reading the boxes

double ParsearNumero(const QString& texto) {
    const LecturaNumero l = LeerNumero(texto.trimmed());
    return l.valido() ? l.valor : 0.0;  // a number beyond a double's range shows as 0, never as "inf"
}

namespace {

constexpr double ENTERO16_MIN = -32768, ENTERO16_MAX = 32767;

// A date part: its leading number rounded half to even (0 without one); nothing beyond 16 bits.
std::optional<int> ParteFecha(const QString& texto) {
    const LecturaNumero l = LeerNumero(texto);
    // A part with no number reads 0, which ParsearFecha's range checks then refuse.
    if (!l.hayNumero) return 0;
    if (!l.finito) return std::nullopt;
    const double v = RedondearPar(l.valor);
    if (!(v >= ENTERO16_MIN && v <= ENTERO16_MAX)) return std::nullopt;
    return static_cast<int>(v);
}

// A number box for the checks: 0 without a leading number, nothing when it overflows.
std::optional<double> NumeroFinito(const QString& texto) {
    const LecturaNumero l = LeerNumero(texto.trimmed());
    // An empty box reads 0: the film sizes and the step then fail their checks, while the place
    // and the angles accept it.
    if (!l.hayNumero) return 0.0;
    if (!l.finito) return std::nullopt;
    return l.valor;
}

}  // namespace

std::optional<QDate> FechaRodada(int anio, int mes, int dia) {
    for (const int parte : {anio, mes, dia})
        if (parte < ENTERO16_MIN || parte > ENTERO16_MAX) return std::nullopt;
    // Months beyond 1..12 move the year; then the day counts on from the first of the month.
    const std::int64_t meses = std::int64_t{anio} * 12 + (mes - 1);
    // Floors towards minus infinity, so meses = -1 gives year -1 and month 12, which the year
    // check refuses. Year 2026 and month 14 give 2027-02.
    const std::int64_t a = meses >= 0 ? meses / 12 : -((-meses + 11) / 12);
    const int m = static_cast<int>(meses - a * 12) + 1;
    if (a < 1 || a > 9999) return std::nullopt;
    // Counting days from the first of the month rolls overflowing days: 2026-02-30 becomes 1
    // February plus 29 days, 2 March.
    const QDate fecha = QDate(static_cast<int>(a), m, 1).addDays(dia - 1);
    // Checked again because the day count can carry the date outside 1..9999.
    if (!fecha.isValid() || fecha.year() < 1 || fecha.year() > 9999) return std::nullopt;
    return fecha;
}

std::optional<QDate> ParsearFecha(const QString& texto) {
    QString t = texto;
    // A minus sign inside a part adds a field, so the three-part count refuses it.
    t.replace(u'/', u'-');
    const QStringList partes = t.trimmed().split(u'-');
    if (partes.size() != 3) return std::nullopt;
    const auto anio = ParteFecha(partes[0]), mes = ParteFecha(partes[1]), dia = ParteFecha(partes[2]);
    if (!anio || !mes || !dia) return std::nullopt;
    // Ranges are checked before rolling, so day 31 of a 30-day month is accepted and becomes the
    // 1st of the next month.
    if (*anio < 1900 || *anio > 2200 || *mes < 1 || *mes > 12 || *dia < 1 || *dia > 31) return std::nullopt;
    return FechaRodada(*anio, *mes, *dia);
}

// ---------------------------------------------------------------- the prefill

QString TextoHuso(double tzHoras) {
    // -5 counts as whole; -5.5 has floor -6 and a difference of 0.5, so it is written "-5,5".
    const bool entero = std::fabs(tzHoras - std::floor(tzHoras)) < 0.0001;
    return FormatoComaDecimal(tzHoras, entero ? u"0" : u"0.##");
}

TextosPrefijo Prefijar(double lat, double lon, double tz, int anio, int mes, int dia, double tgtLat, double tgtLon,
                       const QDate& hoy) {
    // Falls back to hoy only when the parts lie beyond 16 bits or the date leaves the years
    // 1..9999.
    const QDate inicio = FechaRodada(anio, mes, dia).value_or(hoy);
    const QDate fin = inicio.addMonths(6);  // clamps 31 August to the end of February
    TextosPrefijo t;
    t.lat = FormatoComaDecimal(lat, u"0.0000");
    t.lon = FormatoComaDecimal(lon, u"0.0000");
    t.tz = TextoHuso(tz);
    t.fechaIni = inicio.toString(u"yyyy-MM-dd");
    t.fechaFin = fin.toString(u"yyyy-MM-dd");
    // Both coordinates must differ from the sentinel; otherwise azCam stays empty.
    if (tgtLat != SIN_OBJETIVO && tgtLon != SIN_OBJETIVO)
        t.azCam = FormatoComaDecimal(modGeo::RumboInicial(lat, lon, tgtLat, tgtLon), u"0.00");
    return t;
}

// ---------------------------------------------------------------- the checks

Lectura LeerEntradas(const EntradasPreview& e) {
    Lectura r;
    // Starts as Error, so every early return below reports Error; only the day count switches it
    // to Rango.
    r.rechazo = Rechazo::Error;
    const auto inicio = ParsearFecha(e.fechaIni);
    if (!inicio) return r;
    const auto fin = ParsearFecha(e.fechaFin);
    if (!fin || *fin < *inicio) return r;
    // Inclusive: equal dates give 1 day. From 2026-01-01, the end 2028-01-02 gives 732 days and is
    // accepted; 2028-01-03 gives 733 and returns Rango.
    const qint64 nDias = inicio->daysTo(*fin) + 1;
    if (nDias > MAX_DIAS) {
        r.rechazo = Rechazo::Rango;
        return r;
    }

    const auto dist = NumeroFinito(e.dist), ancho = NumeroFinito(e.ancho), alto = NumeroFinito(e.alto);
    const auto paso = NumeroFinito(e.paso);
    // Checked in this order, so a bad date hides a bad size, and a bad size hides a bad step.
    if (!dist || !(*dist > 0) || !ancho || !(*ancho > 0) || !alto || !(*alto > 0)) return r;
    // A shorter step would freeze the window for minutes over a long range.
    if (!paso || !(*paso >= PASO_MINIMO_MIN)) return r;
    const auto lat = NumeroFinito(e.lat), lon = NumeroFinito(e.lon), tz = NumeroFinito(e.tz);
    const auto az = NumeroFinito(e.az), elev = NumeroFinito(e.elev), roll = NumeroFinito(e.roll);
    if (!lat || !lon || !tz || !az || !elev || !roll) return r;

    ParametrosPreview p;
    p.lat = *lat;
    p.lon = *lon;
    p.tz = *tz;
    p.inicio = *inicio;
    p.nDias = static_cast<int>(nDias);
    p.pasoMin = *paso;
    p.proyeccion = e.proyeccion;
    p.azCam = *az;
    p.elevCam = *elev;
    p.rollCam = *roll;
    p.distMm = *dist;
    p.anchoMm = *ancho;
    p.altoMm = *alto;
    r.parametros = p;
    r.rechazo = Rechazo::Ninguno;
    return r;
}

QString TextoRechazo(Rechazo r) {
    switch (r) {
        case Rechazo::Ninguno: break;
        // Ninguno falls through to an empty string.
        case Rechazo::Error: return modI18n::T(QStringLiteral("solarigrafia.info.err"));
        case Rechazo::Rango: return modI18n::TF(QStringLiteral("solarigrafia.info.range"), QString::number(MAX_DIAS));
    }
    return {};
}

// ---------------------------------------------------------------- the preview run

namespace {

// The arcs of one day: whether a sample reached the film, and the joined segments.
struct ArcosDia {
    bool visto = false;
    std::vector<Segmento> segmentos;
};

ArcosDia CalcularDia(const ParametrosPreview& p, const Vector3D& adelante, const BaseCamaraResultado& base, int i,
                     float aw, float ah) {
    ArcosDia d;
    // A 10-minute step is 1/144 of a day, giving 145 samples from one local midnight to the next.
    const double s = p.pasoMin / 1440;  // step, days
    // A jump of 48 % of the film area or more, such as the wrap of a cylindrical film, breaks the
    // arc instead of drawing a line across the film.
    const float saltoX = 0.48f * aw, saltoY = 0.48f * ah;  // longer jumps are never joined
    const QDate fecha = p.inicio.addDays(i);
    // The UT Julian day of local midnight: with tz 2, local midnight is 22:00 UT on the previous
    // date.
    const double jd0 = modAstro::DiaJuliano(fecha.year(), fecha.month(), fecha.day(), 0) - p.tz / 24;
    const ColorVB color = ColorDia(i, p.nDias);
    bool hayPrevio = false;
    float px0 = 0, py0 = 0;
    // Half a step of slack takes the sample at the next local midnight despite rounding.
    for (double t = 0; t <= 1 + s / 2; t += s) {
        double alt, az;
        modAstro::AltAzCuerpo(jd0 + t, p.lat, p.lon, 0, alt, az);
        // The engine's -999 for no altitude also lands here.
        if (!(alt > 0)) {  // below the horizon, or no altitude at all
            hayPrevio = false;
            continue;
        }
        const PuntoPelicula pp = ProyectarDireccion(VectorDesdeAzAlt(az, alt), base.derecha, base.arriba, adelante,
                                                    p.proyeccion, p.distMm, p.anchoMm, p.altoMm);
        if (!pp.visible) {
            hayPrevio = false;
            continue;
        }
        const float px = static_cast<float>(pp.u) * aw + MARGEN_PX;
        const float py = static_cast<float>(pp.v) * ah + MARGEN_PX;
        d.visto = true;
        // Joins only to the sample just before; any gap, horizon crossing or off-film sample in
        // between has cleared hayPrevio.
        if (hayPrevio && std::fabs(px - px0) < saltoX && std::fabs(py - py0) < saltoY)
            d.segmentos.push_back({px0, py0, px, py, color});
        hayPrevio = true;
        px0 = px;
        py0 = py;
    }
    return d;
}

}  // namespace

ResultadoPreview CalcularPreview(const ParametrosPreview& p, float anchoPx, float altoPx) {
    EstadoVectorial::Limpiar();  // the window has just cleared its preview
    const Vector3D adelante = VectorDesdeAzAlt(p.azCam, p.elevCam);
    const BaseCamaraResultado base = BaseCamara(adelante, p.rollCam);
    // The film's area in pixels, inside the MARGEN_PX border that DibujarFondoPreview also uses,
    // so the arcs land on the drawn outline.
    const float aw = anchoPx - 2 * MARGEN_PX, ah = altoPx - 2 * MARGEN_PX;
    // A negative day count gives an empty run, not a negative vector size.
    const int n = std::max(p.nDias, 0);

    // Days are independent and the engine is re-entrant: long ranges are shared among threads,
    // each day kept in its own slot so that the result is the same as one pass in day order.
    std::vector<ArcosDia> dias(static_cast<std::size_t>(n));
    // hardware_concurrency may report 0; the clamp keeps 1..8 threads.
    const int hilos = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    // At least 32 days per chunk, so a range of 32 days or fewer runs on the calling thread alone.
    // With 732 days and 8 threads, chunks are 92 days: seven workers from day 92 on, the caller
    // days 0..91.
    const int porHilo = std::max(32, (n + hilos - 1) / hilos);
    {
        std::vector<std::jthread> trabajadores;
        // Each worker writes only dias[desde..desde+porHilo), so no lock is needed. The captured
        // references stay alive until the workers join at the end of the block.
        for (int desde = porHilo; desde < n; desde += porHilo)
            trabajadores.emplace_back([&, desde] {
                EstadoVectorial::Limpiar();  // a thread may start with its creator's registers
                for (int i = desde; i < std::min(n, desde + porHilo); ++i) dias[i] = CalcularDia(p, adelante, base, i, aw, ah);
            });
        // The calling thread computes the first chunk while the workers run.
        for (int i = 0; i < std::min(n, porHilo); ++i) dias[i] = CalcularDia(p, adelante, base, i, aw, ah);
    }  // the workers join here

    ResultadoPreview r;
    r.nDias = p.nDias;
    std::size_t total = 0;
    // Counted first so that the concatenation below allocates once.
    for (const ArcosDia& d : dias) total += d.segmentos.size();
    r.segmentos.reserve(total);
    // Walking dias in index order keeps the segments in day order whatever thread computed them.
    for (const ArcosDia& d : dias) {
        if (d.visto) ++r.diasVistos;
        r.segmentos.insert(r.segmentos.end(), d.segmentos.begin(), d.segmentos.end());
    }
    return r;
}

QString TextoResumen(const ParametrosPreview& p, const ResultadoPreview& r) {
    const auto [horizontal, vertical] = TextosCampoVision(p.proyeccion, p.distMm, p.anchoMm, p.altoMm);
    // The summary and the field of view are joined by four spaces on one line.
    return modI18n::TF(QStringLiteral("solarigrafia.info.summary"), r.nDias, r.diasVistos,
                       static_cast<qsizetype>(r.segmentos.size())) +
           QStringLiteral("    ") + modI18n::TF(QStringLiteral("solarigrafia.info.fov"), horizontal, vertical);
}

// ---------------------------------------------------------------- drawings

namespace {

constexpr ColorVB FONDO_INDICADOR = ColorRGB(24, 24, 24);
constexpr ColorVB GRIS_CAMARA = ColorRGB(170, 170, 170);
constexpr ColorVB TEXTO_INDICADOR = ColorRGB(220, 220, 220);

// Clears the surface and paints it dark; outlines drawn after it stay hollow.
void PrepararFondo(PictureBox& pic, float w, float h) {
    pic.Cls();
    pic.SetFillStyle(PictureBox::EstiloRelleno::Transparente);
    pic.FilledBox(0, 0, w, h, FONDO_INDICADOR);
}

}  // namespace

std::pair<float, float> RotarPunto(double x, double y, double aRad) {
    return {static_cast<float>(x * std::cos(aRad) - y * std::sin(aRad)),
            static_cast<float>(x * std::sin(aRad) + y * std::cos(aRad))};
}

QString TextoAnguloIndicador(double grados) { return FormatoComaDecimal(grados, u"0.0") + QChar(0x00BA); }

void DibujarIndicadorElevacion(PictureBox& pic, double elevGrados) {
    const float w = pic.ScaleWidth(), h = pic.ScaleHeight();
    // A surface with no size is left untouched, not even cleared.
    if (w <= 0 || h <= 0) return;
    PrepararFondo(pic, w, h);
    pic.Line(6, h - 8, w - 6, h - 8, ColorRGB(70, 70, 70));  // the ground
    const float b = h - 12;
    pic.Box(10, b - 4, 26, b, GRIS_CAMARA);  // body
    pic.Line(26, b - 2, 34, b - 6, GRIS_CAMARA);  // lens
    // The arrow is 28 px long from (20, b - 6); dy is subtracted because screen y grows downward,
    // so elevation 90 points straight up and 0 points right.
    const float dx = static_cast<float>(28 * std::cos(elevGrados * GRAD_A_RAD));
    const float dy = static_cast<float>(28 * std::sin(elevGrados * GRAD_A_RAD));
    constexpr ColorVB AMARILLO = ColorRGB(255, 210, 90);
    pic.Line(20, b - 6, 20 + dx, b - 6 - dy, AMARILLO);
    // The two arrowhead strokes start at the tip and run 4 px back, 3 px above and below.
    pic.Line(20 + dx, b - 6 - dy, 16 + dx, b - 3 - dy, AMARILLO);
    pic.Line(20 + dx, b - 6 - dy, 16 + dx, b - 9 - dy, AMARILLO);
    pic.SetForeColor(TEXTO_INDICADOR);
    pic.DrawText(30, 4, TextoAnguloIndicador(elevGrados));
}

void DibujarIndicadorGiro(PictureBox& pic, double rollGrados) {
    const float w = pic.ScaleWidth(), h = pic.ScaleHeight();
    if (w <= 0 || h <= 0) return;
    PrepararFondo(pic, w, h);
    const float cx = w / 2, cy = h / 2;
    const double a = rollGrados * GRAD_A_RAD;
    // A 32 × 20 px rectangle centred on the surface, turned corner by corner.
    const double esquinas[4][2] = {{-16, -10}, {16, -10}, {16, 10}, {-16, 10}};
    float px[4], py[4];
    for (int k = 0; k < 4; ++k) {
        const auto [x, y] = RotarPunto(esquinas[k][0], esquinas[k][1], a);
        px[k] = x + cx;
        py[k] = y + cy;
    }
    // (k + 1) % 4 closes the outline from the last corner back to the first.
    for (int k = 0; k < 4; ++k) pic.Line(px[k], py[k], px[(k + 1) % 4], py[(k + 1) % 4], GRIS_CAMARA);
    constexpr ColorVB CRUZ = ColorRGB(60, 60, 60);
    // The cross is not rotated, so it shows the unrolled level against the turned frame.
    pic.Line(cx - 22, cy, cx + 22, cy, CRUZ);
    pic.Line(cx, cy - 14, cx, cy + 14, CRUZ);
    pic.SetForeColor(TEXTO_INDICADOR);
    pic.DrawText(4, 4, TextoAnguloIndicador(rollGrados));
}

void DibujarFondoPreview(PictureBox& pic) {
    const float w = pic.ScaleWidth(), h = pic.ScaleHeight();
    // Cleared before the size check, so a surface too small for a film ends up blank rather than
    // keeping an old drawing.
    pic.Cls();
    if (w < LADO_MINIMO_PELICULA || h < LADO_MINIMO_PELICULA) return;
    PrepararFondo(pic, w, h);
    const float m = MARGEN_PX;
    // The film outline sits MARGEN_PX inside each edge, matching the offset CalcularDia adds to
    // every point.
    pic.Box(m, m, w - m, h - m, ColorRGB(55, 55, 55));
    constexpr ColorVB CENTRO = ColorRGB(45, 45, 45), CUARTOS = ColorRGB(36, 36, 36);
    pic.Line(m, h / 2, w - m, h / 2, CENTRO);
    pic.Line(w / 2, m, w / 2, h - m, CENTRO);
    const float aw = w - 2 * m, ah = h - 2 * m;
    // Quarter lines at 25 % and 75 % of the film area in both directions.
    for (const float f : {0.25f, 0.75f}) {
        pic.Line(m + f * aw, m, m + f * aw, h - m, CUARTOS);
        pic.Line(m, m + f * ah, w - m, m + f * ah, CUARTOS);
    }
}

void DibujarSegmentos(PictureBox& pic, const std::vector<Segmento>& segmentos) {
    std::vector<PictureBox::Trazo> trazos;
    trazos.reserve(segmentos.size());
    // Copies the segments into one batch so the surface draws them all in a single Lineas call.
    for (const Segmento& s : segmentos) trazos.push_back({s.x1, s.y1, s.x2, s.y2, s.color});
    pic.Lineas(trazos);
}

}  // namespace modSolarigrafia
