// modFotoEsfera: what the spherical-panorama viewer does without a window: the camera (zoom
// steps, drag, inertia), the wheel's notches, the image list of a folder and the texts of the
// loaded file; and the sphere's drawing into the current OpenGL context.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace modFotoEsfera {

// ---- constants ------------------------------------------------------------------------

inline constexpr float DISTANCIA_INICIAL = 2.5f;  // camera to the centre of a sphere of radius 1
inline constexpr float DISTANCIA_MIN = 1.5f, DISTANCIA_MAX = 6.0f;
inline constexpr float FACTOR_ZOOM = 0.82f;
inline constexpr float GRADOS_POR_PIXEL = 0.4f;
inline constexpr float FRENO_INERCIA = 0.88f;     // velocity factor every 16 ms
inline constexpr float UMBRAL_SOLTAR = 0.1f;      // degrees per step: at or below, no glide
inline constexpr float UMBRAL_PARAR = 0.05f;      // degrees per step: below, the glide stops
inline constexpr int INTERVALO_INERCIA_MS = 16;
inline constexpr int UNIDADES_MUESCA = 120;       // wheel units of one notch
inline constexpr int MAX_ANCHO_TEXTURA = 4096, MAX_ALTO_TEXTURA = 2048;  // pixels
inline constexpr int AVISO_ANCHO = 8192, AVISO_ALTO = 4096;              // larger: the size notice

// ---- records --------------------------------------------------------------------------

struct CamaraEsfera {
    float Pitch = 0;   // degrees, about the screen's horizontal axis, within -180..180
    float Yaw = 0;     // degrees, about the sphere's own vertical axis; never wrapped
    float VelPitch = 0, VelYaw = 0;  // degrees per step, the last drag step
    float Distancia = DISTANCIA_INICIAL;
};

// The wheel's notches from its deltas: deltas add up until they reach a whole notch either way;
// a turn the other way starts afresh.
class AcumuladorRueda {
public:
    // Notches made by this delta: positive forward (nearer), negative backward.
    int Sumar(int deltaY);
    int Resto() const { return resto_; }

private:
    int resto_ = 0;
};

struct ListaImagenes {
    QStringList Lineas;    // the list's lines
    QStringList Archivos;  // the file name of each line, empty for a notice line
};

// ---- camera ---------------------------------------------------------------------------

// One zoom step: nearer (x 0.82, not below 1.5) or farther (/ 0.82, not above 6.0).
float PasoZoom(float distancia, bool acercar);
// Turns by the steps (degrees): the yaw turns the other way while the sphere is upside down
// (|pitch| > 90 after the pitch step); the pitch is brought back into -180..180.
void Girar(CamaraEsfera& c, float pasoPitch, float pasoYaw);
// A drag of dx, dy pixels: turns and keeps the steps as the velocities.
void PasoArrastre(CamaraEsfera& c, int dx, int dy);
// The release: true when the glide starts; a slow drag stops at once (velocities zeroed).
bool Soltar(CamaraEsfera& c);
// One tick of the glide: true when it moved, false when it stopped (velocities zeroed).
bool PasoInercia(CamaraEsfera& c);

// ---- files ----------------------------------------------------------------------------

// The images (*.jpg, *.jpeg, *.png, *.bmp, in this order, each by name) of a folder, or one
// notice line: "(carpeta no encontrada)", "(sin imágenes)".
ListaImagenes ListarImagenes(const QString& carpeta);
// "Fotosfera | " + the file name.
QString TituloConArchivo(const QString& ruta);
// "Tamaño: 3,2 MB | 4096x2048 pixels" (the system's separator; "--" for an unknown size).
QString TextoInfoImagen(qint64 bytes, bool hayTamano, int ancho, int alto);

// ---- drawing (the viewer's context current) -------------------------------------------

// The frame for a W x H picture: the textured sphere (textura non-zero), or the shaded one
// with its grid. Nothing when W or H is below 1.
void DibujarEsfera(const CamaraEsfera& c, unsigned textura, int W, int H);
// A texture from RGBA bytes (rows from the top): linear filters, repeat across, clamped at the
// poles; 0 when it cannot be made.
unsigned CrearTextura(int ancho, int alto, const std::vector<std::uint8_t>& rgba);
void BorrarTextura(unsigned textura);

}  // namespace modFotoEsfera
