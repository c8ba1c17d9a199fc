// The framing sketch of the object window (frmAstroObjeto): what the camera sees at the chosen
// instant, drawn in named steps on the picture it is given: the sky, the body's track, the body,
// the ground, the object, the camera's frame, the scales and the two status bands. The window
// reads its boxes into an Escena and calls Dibujar; the steps know no window.
//
// Every word drawn is the program's own Spanish literal and is never translated.
#pragma once

#include "planners/AlineacionObjeto.h"

#include <QString>

class PictureBox;

namespace EsquemaObjeto {

// ---------------------------------------------------------------- records

// What the sketch shows.
struct Escena {
    AlineacionObjeto::Geometria geo;  // the object seen from the camera
    AlineacionObjeto::Instante sim;   // the instant shown (valida false before a scan)
    AlineacionObjeto::Fuente fuente;  // the body of the instant seen from the observer (its track)
    bool luna = false;                // the body chosen in the window (the bands' words)
    double diametro = 0;  // degrees: the chosen body's apparent diameter on the main window's date,
                          // drawn when no instant is chosen
    double focal = 0;     // mm; no finite positive focal shows the fitted view without a frame
    AlineacionObjeto::Sensor sensor{"", 0, 0};
    bool vertical = false;  // portrait frame
};

// The body in the scene: its azimuth offset from the object d and its apparent altitude a, its
// apparent diameter D (degrees), and whether it is the Sun. Without an instant the body stands
// just beside the object, half-way up it.
struct Cuerpo {
    double d = 0, a = 0, D = 0;
    bool esSol = true;
};
Cuerpo CuerpoDe(const Escena& e);

// ---------------------------------------------------------------- the status bands

// The top band: "Calcula o elige una fila de la lista" without an instant; with a camera frame
// whether the body centre (bx, by, pixels) lies in it ("El Sol en el encuadre", "La Luna FUERA
// del encuadre"); in the fitted view whether the body stands behind the object ("El Sol TRAS el
// objeto") or how far above or below it ("La Luna: 2,3° por encima").
QString TextoBandaSuperior(const Escena& e, const AlineacionObjeto::Disposicion& o, double bx, double by);
// The bottom band: the minutes behind the object of the instant's day, empty without them.
QString TextoBandaInferior(const AlineacionObjeto::Instante& sim);

// ---------------------------------------------------------------- the steps

// Each step draws on the whole picture; coordinates far outside it are not drawn.
void DibujarCielo(PictureBox& pic, double yHorizonte, double altitudCuerpo, bool esSol);
// The track 20 minutes either side of a computed instant.
void DibujarTrayectoria(PictureBox& pic, const AlineacionObjeto::Disposicion& o, const Escena& e);
// The body of radius rho pixels centred at (bx, by): the Sun with its glow and a disc coloured by
// its altitude, the Moon with the phase of the instant (full without one).
void DibujarCuerpo(PictureBox& pic, const Cuerpo& cuerpo, double bx, double by, double rho,
                   const AlineacionObjeto::Instante& sim);
void DibujarSuelo(PictureBox& pic, double yHorizonte);
void DibujarObjeto(PictureBox& pic, const AlineacionObjeto::Disposicion& o, const AlineacionObjeto::Geometria& g);
// The camera's frame with the area outside it darkened, or the picture's outline in the fitted view.
void DibujarMarco(PictureBox& pic, const AlineacionObjeto::Disposicion& o);
// Degree marks along the horizon and the frame's left side, in small type; the font size comes
// back to letra.
void DibujarEscalas(PictureBox& pic, const AlineacionObjeto::Disposicion& o, double letra);
void DibujarBandaSuperior(PictureBox& pic, const QString& texto);
void DibujarBandaInferior(PictureBox& pic, const QString& texto);

// The whole sketch: nothing on a picture under 30 pixels a side, a hint without a valid geometry.
void Dibujar(PictureBox& pic, const Escena& e);

}  // namespace EsquemaObjeto
