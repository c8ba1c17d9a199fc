/*
 * Applies the main window's requests to the horizon view's state and does the view's window-free
 * work. The Aplicar functions write into EstadoVista3D and clear TerrenoListo or
 * TrayectoriasListas, so the view rebuilds what changed; an angle at or below ANGULO_CONSERVAR
 * leaves the camera's value as it is. Drag and wheel steps update Camara3D. ProyectarPunto maps
 * scene points to pixels through that camera, and TextoHover projects every candidate marker to
 * find the one under the pointer.
 */
#include "views3d/modVista3D.h"

#include "engine/modAstro.h"
#include "platform/Numeros.h"

#include <algorithm>
#include <cmath>

namespace modVista3D {

namespace {
using modAstro::PI;
const QString GRADO = QString(QChar(0x00B0));
}  // namespace

// Strictly above: a value equal to the threshold also keeps the present angle.
bool AnguloDado(double grados) { return grados > ANGULO_CONSERVAR; }

void AplicarObservador(EstadoVista3D& e, double lat, double lon, double yaw, double pitch) {
    e.ObsLat = lat;
    e.ObsLon = lon;
    e.HayObservador = true;
    // Only the terrain is dropped; TrayectoriasListas stays, so the old paths remain until
    // AplicarFecha.
    e.TerrenoListo = false;
    if (AnguloDado(yaw)) e.Camara.Yaw = static_cast<float>(yaw);
    if (AnguloDado(pitch)) e.Camara.Pitch = static_cast<float>(pitch);
}

void AplicarYaw(EstadoVista3D& e, double yaw, double pitch) {
    e.Camara.Yaw = static_cast<float>(yaw);
    if (AnguloDado(pitch)) e.Camara.Pitch = static_cast<float>(pitch);
}

void AplicarFecha(EstadoVista3D& e, int anio, int mes, int dia, double husoH, double horaLocal) {
    e.Anio = anio;
    e.Mes = mes;
    e.Dia = dia;
    e.Huso = husoH;
    e.Hora = horaLocal;
    e.TrayectoriasListas = false;
}

void AplicarMostrar(EstadoVista3D& e, double lat, double lon, double yaw, double pitch, int anio, int mes, int dia,
                    double husoH, double horaLocal) {
    AplicarObservador(e, lat, lon, yaw, pitch);
    // A year of 0 or less leaves the date, time and paths as they were.
    if (anio > 0) AplicarFecha(e, anio, mes, dia, husoH, horaLocal);
}

void PasoArrastre(Camara3D& c, int dx, int dy) {
    // 0.25 degrees per pixel: dragging 40 px right turns the heading 10 degrees left, and dragging
    // down raises the pitch.
    c.Yaw -= 0.25f * static_cast<float>(dx);
    c.Pitch += 0.25f * static_cast<float>(dy);
    c.Pitch = std::clamp(c.Pitch, -PITCH_MAX_ARRASTRE, PITCH_MAX_ARRASTRE);
    // Reset before fmod, which would keep a NaN; then 370 becomes 10, 200 becomes -160 and -190
    // becomes 170.
    if (!std::isfinite(c.Yaw)) c.Yaw = 0;
    c.Yaw = std::fmod(c.Yaw, 360.0f);
    if (c.Yaw > 180) c.Yaw -= 360;
    if (c.Yaw < -180) c.Yaw += 360;
}

void PasoRueda(Camara3D& c, int delta) {
    // One notch (120) narrows the view by 5 degrees; -240 widens it by 10.
    c.Fov -= static_cast<float>(delta / 120.0 * 5.0);
    c.Fov = std::clamp(c.Fov, FOV_MIN, FOV_MAX);
}

QString TextoEstadoCamara(const Camara3D& c) {
    return QStringLiteral("Mirando az ") + FormatoNumero(c.Yaw, u"0") + GRADO + QStringLiteral("  inclinacion ") +
           FormatoNumero(c.Pitch, u"0") + GRADO + QStringLiteral("  FOV ") + FormatoNumero(c.Fov, u"0") + GRADO;
}

QString TituloObservador(double lat, double lon) {
    return QStringLiteral("Vista 3D del horizonte  -  Observador ") + FormatoNumero(lat, u"0.0000") +
           QStringLiteral(", ") + FormatoNumero(lon, u"0.0000");
}

Proyeccion ProyectarPunto(const Camara3D& c, float x, float y, float z, int W, int H) {
    Proyeccion p;
    // A picture without area shows nothing: no point can land on it.
    if (W <= 0 || H <= 0) return p;
    const double yaw = c.Yaw * PI / 180.0, pitch = c.Pitch * PI / 180.0;
    // Turns about the vertical by the heading so that the view direction lies along -Z: with yaw
    // 90, the point (1, 0, 0) maps to z1 = -1, straight ahead.
    const double x1 = std::cos(yaw) * x + std::sin(yaw) * z;
    const double z1 = -std::sin(yaw) * x + std::cos(yaw) * z;
    const double y0 = y - ALTURA_OJO_M;
    // Then turns about the horizontal axis by the pitch around the eye, whose height is taken off
    // first.
    const double y2 = std::cos(pitch) * y0 + std::sin(pitch) * z1;
    const double z2 = -std::sin(pitch) * y0 + std::cos(pitch) * z1;
    // The negated test also rejects NaN.
    if (!(z2 < -0.1)) return p;
    const double a = static_cast<double>(W) / H;
    const double t = std::tan(c.Fov / 2.0 * PI / 180.0);
    // Horizontal scale includes the aspect ratio because Fov is vertical. For an 800 x 600 picture
    // with Fov 60, a point 1 m right and 10 m ahead at eye level gives ndcX of about 0.13, so sx
    // is about 452 and sy is 300.
    const double ndcX = x1 / (-z2 * a * t);
    const double ndcY = y2 / (-z2 * t);
    p.sx = static_cast<float>((ndcX + 1) / 2 * W);
    p.sy = static_cast<float>((1 - ndcY) / 2 * H);
    p.visible = std::isfinite(p.sx) && std::isfinite(p.sy);
    return p;
}

QString TextoHover(const Camara3D& c, const modTrayectorias3D::TrayectoriasDia* tr, double hora, float X, float Y,
                   int W, int H) {
    using namespace modTrayectorias3D;
    // Starts at the 25 px limit and only strictly nearer candidates replace it, so ties keep the
    // earlier one: events, then the Sun, then the Moon.
    double mejor = DISTANCIA_HOVER_PX;
    QString texto;
    auto probar = [&](const Punto3D& p, auto&& textoDe) {
        const Proyeccion q = ProyectarPunto(c, p.x, p.y, p.z, W, H);
        if (!q.visible) return;
        const double d = std::hypot(q.sx - X, q.sy - Y);
        if (d < mejor) {
            mejor = d;
            // Text is built only for a new best candidate.
            texto = textoDe();
        }
    };
    if (tr) {
        for (int i = 0; i < tr->NumEventos; ++i) {
            const EventoVista3D& e = tr->Eventos[i];
            probar(AzAltAXYZ(e.Az, e.Alt), [&e] { return TextoEvento(e); });
        }
        const PosicionCuerpo sol = PosicionActual(tr->SolAlt, tr->SolAz, hora);
        const PosicionCuerpo luna = PosicionActual(tr->LunaAlt, tr->LunaAz, hora);
        probar(AzAltAXYZ(sol.Az, sol.Alt), [&sol] {
            return QStringLiteral("Sol ahora - az=") + TextoAzimut(sol.Az) + QStringLiteral("  alt=") + TextoAltura(sol.Alt);
        });
        probar(AzAltAXYZ(luna.Az, luna.Alt), [&luna] {
            return QStringLiteral("Luna ahora - az=") + TextoAzimut(luna.Az) + QStringLiteral("  alt=") +
                   TextoAltura(luna.Alt);
        });
    }
    // Empty when no paths are given or no marker lies within 25 px.
    return texto.isEmpty() ? TextoEstadoCamara(c) : texto;
}

Disposicion3D Disponer(int ancho, int alto, int altoEtiqueta) {
    // Margins of the window's design (8 px around the picture, a 40 px band below it).
    const int W = std::max(ancho, 14), H = std::max(alto, 14);
    Disposicion3D d;
    d.picVista = QRect(8, 8, std::max(W - 16, 0), std::max(H - 40, 0));
    d.chkCenital = QRect(std::max(W - 136, 8), H - 24, 128, 16);
    d.lblEstado = QRect(8, H - 24, std::max(W - 148, 0), std::max(altoEtiqueta, 0));
    return d;
}

}  // namespace modVista3D
