/*
 * Lays out the main window in twips. The wider of the two frame widths sets the right-hand column;
 * the upper frame takes its height from the top and the lower frame takes the rest. The map,
 * timeline and scrub bar share the column to the left. A client area below the minimums leaves
 * marcos or superficies false, and the caller then skips placing those parts.
 */
#include "app/DisposicionMain.h"

#include <algorithm>
#include <cmath>

namespace DisposicionMain {

Disposicion CalcularDisposicion(double clienteAncho, double clienteAlto, double anchoFrame1,
                                double anchoFrameGeneral, double altoFrameGeneral) {
    Disposicion d;
    if (clienteAncho < CLIENTE_MIN_ANCHO || clienteAlto < CLIENTE_MIN_ALTO) return d;
    double w = std::nearbyint(anchoFrame1);
    if (std::nearbyint(anchoFrameGeneral) > w) w = std::nearbyint(anchoFrameGeneral);
    const double x = std::nearbyint(clienteAncho - w);
    const double h = std::nearbyint(altoFrameGeneral);
    d.marcos = true;
    d.frameGeneral = {x, 0, w, altoFrameGeneral};
    d.frame1 = {x, h, w, clienteAlto - h};
    const double mw = std::nearbyint(x - SEPARACION);
    // Example: a client 6000 twips high leaves 6000 − 293 − 3090 = 2617 twips for the map.
    const double mh = std::nearbyint(clienteAlto - ALTO_SCRUB - ALTO_TIMELINE);
    if (mw < MAPA_MIN || mh < MAPA_MIN) return d;
    d.superficies = true;
    d.picMap = {0, 0, mw, mh};
    d.picTimeline = {0, mh, mw, ALTO_TIMELINE};
    d.picScrub = {0, mh + ALTO_TIMELINE, mw, ALTO_SCRUB};
    return d;
}

int TwipsAPixeles(double twips) { return static_cast<int>(std::nearbyint(twips / TWIPS_POR_PIXEL)); }

double PixelesATwips(int pixeles) { return pixeles * TWIPS_POR_PIXEL; }

int AltoMinimoCliente(int altoPanel, int altoQueCabe, int altoMinimo) {
    // Whole pixels that hold the twips (the layout refuses a hair less).
    const auto pixelesQueCubren = [](double twips) { return static_cast<int>(std::ceil(twips / TWIPS_POR_PIXEL)); };
    // Example: 293 + 3090 + 200 = 3583 twips is 238.9 pixels, so 239; the client's 3001 twips
    // gives 201.
    const int columnaMapa = pixelesQueCubren(ALTO_SCRUB + ALTO_TIMELINE + MAPA_MIN);
    const int cliente = pixelesQueCubren(CLIENTE_MIN_ALTO + 1);
    return std::max({std::min(altoPanel, altoQueCabe), altoMinimo, columnaMapa, cliente});
}

TamanoPx TamanoInicial(TamanoPx disponible) {
    TamanoPx t = TAMANO_INICIAL_PX;
    if (disponible.ancho > 0 && disponible.ancho < t.ancho) t.ancho = disponible.ancho;
    if (disponible.alto > 0 && disponible.alto < t.alto) t.alto = disponible.alto;
    return t;
}

}  // namespace DisposicionMain
