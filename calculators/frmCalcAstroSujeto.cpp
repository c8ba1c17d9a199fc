/*
 * Builds the window comparing a subject with the Sun or Moon behind it and keeps it in step with
 * its inputs. Editing the height or distance, or changing the body, runs Calcular, which asks
 * modCalcAstroSujeto for the angles and texts. Calcular stores the body's diameter, its name,
 * whether it is the Sun and the subject's last valid angle, then redraws. DibujarEsquema reads
 * only those stored fields. It paints a sky gradient, the ground, the body's disc and a tapered
 * subject silhouette, placed by M::Escena. The cargando flag keeps the combo's signals from
 * recomputing while Form_Load fills it.
 */
#include "calculators/frmCalcAstroSujeto.h"

#include "calculators/AspectoCalculadora.h"
#include "platform/Numeros.h"
#include "platform/PictureBox.h"
#include "services/NombresHerramientas.h"
#include "services/modGrafico.h"
#include "services/modI18n.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

using modI18n::T;
namespace A = AspectoCalculadora;
namespace M = modCalcAstroSujeto;

namespace {

// Rounds a computed colour channel to the nearest integer; for example 8 + 30 × 0.5 = 23.
int Canal(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

frmCalcAstroSujeto::frmCalcAstroSujeto(QWidget* propietario) : QDialog(propietario) {
    setObjectName(NombresHerramientas::ASTRO_SUJETO);
    // The controls must exist before Form_Load translates them and fills the combo.
    CrearControles();
    Form_Load();
}

void frmCalcAstroSujeto::CrearControles() {
    A::PrepararVentana(this);
    setWindowTitle(QStringLiteral("Sol / Luna detrás de un sujeto"));

    frDatos = A::Marco(this, "frDatos", QStringLiteral("Datos"));
    lblAltura = A::Etiqueta(frDatos, "lblAltura", QStringLiteral("Altura del sujeto (m):"));
    txtAltura = A::Caja(frDatos, "txtAltura", QStringLiteral("20"));
    lblDist = A::Etiqueta(frDatos, "lblDist", QStringLiteral("Distancia al sujeto (m):"));
    txtDist = A::Caja(frDatos, "txtDist", QStringLiteral("500"));
    lblAstro = A::Etiqueta(frDatos, "lblAstro", QStringLiteral("Astro:"));
    cmbAstro = new QComboBox(frDatos);
    cmbAstro->setObjectName(QStringLiteral("cmbAstro"));
    A::Filas(frDatos, {{lblAltura, txtAltura}, {lblDist, txtDist}, {lblAstro, cmbAstro}});

    frResult = A::Marco(this, "frResult", QStringLiteral("Resultado"));
    lblAngSubN = A::Etiqueta(frResult, "lblAngSubN", QStringLiteral("Tamaño angular del sujeto:"));
    lblAngSubVal = A::EtiquetaValor(frResult, "lblAngSubVal");
    lblAngAstroN = A::Etiqueta(frResult, "lblAngAstroN", QStringLiteral("Tamaño angular del astro:"));
    lblAngAstroVal = A::EtiquetaValor(frResult, "lblAngAstroVal");
    lblRelN = A::Etiqueta(frResult, "lblRelN", QStringLiteral("Tamaño astro / sujeto:"));
    lblRelVal = A::EtiquetaValor(frResult, "lblRelVal");
    lblDeqN = A::Etiqueta(frResult, "lblDeqN", QStringLiteral("Distancia para igualarlos:"));
    lblDeqVal = A::EtiquetaValor(frResult, "lblDeqVal");
    A::Filas(frResult, {{lblAngSubN, lblAngSubVal}, {lblAngAstroN, lblAngAstroVal}, {lblRelN, lblRelVal},
                        {lblDeqN, lblDeqVal}});

    frEsquema = A::Marco(this, "frEsquema", QStringLiteral("Esquema gráfico"));
    picEsq = A::Superficie(frEsquema, "picEsq", 360, 200, ColorRGB(0, 0, 0));

    cmdCerrar = A::Boton(this, "cmdCerrar", QStringLiteral("Cerrar"));

    A::Disponer(this, frDatos, frResult, frEsquema, cmdCerrar, false);

    connect(txtAltura, &QLineEdit::textChanged, this, &frmCalcAstroSujeto::Calcular);
    connect(txtDist, &QLineEdit::textChanged, this, &frmCalcAstroSujeto::Calcular);
    // The combo goes through cmbAstro_Click rather than Calcular so the cargando flag can filter
    // the signals emitted while the list is filled.
    connect(cmbAstro, &QComboBox::currentIndexChanged, this, &frmCalcAstroSujeto::cmbAstro_Click);
}

void frmCalcAstroSujeto::Form_Load() {
    Retraducir();
    modGrafico::ModernizarFuentes(this);
    // Adding the first item to an empty combo moves its index from −1 to 0 and emits
    // currentIndexChanged. The flag makes cmbAstro_Click skip that, and the single Calcular below
    // runs once the list is complete.
    cargando = true;
    for (const M::Astro& a : M::Astros()) cmbAstro->addItem(QString::fromUtf8(a.item));
    cmbAstro->setCurrentIndex(0);
    cargando = false;
    Calcular();
}

void frmCalcAstroSujeto::Retraducir() {
    A::PonerTexto(frDatos, T("calcastrosujeto.fr.datos"));
    A::PonerTexto(lblAltura, T("calcastrosujeto.lbl.altura"));
    A::PonerTexto(lblDist, T("calcastrosujeto.lbl.dist"));
    A::PonerTexto(lblAstro, T("calcastrosujeto.lbl.astro"));
    A::PonerTexto(frResult, T("calcastrosujeto.fr.result"));
    A::PonerTexto(lblAngSubN, T("calcastrosujeto.lbl.ang_sub"));
    A::PonerTexto(lblAngAstroN, T("calcastrosujeto.lbl.ang_astro"));
    A::PonerTexto(lblRelN, T("calcastrosujeto.lbl.rel"));
    A::PonerTexto(lblDeqN, T("calcastrosujeto.lbl.deq"));
    A::PonerTexto(frEsquema, T("calcastrosujeto.fr.esquema"));
    A::PonerTexto(cmdCerrar, T("calcastrosujeto.btn.cerrar"));
}

void frmCalcAstroSujeto::cmbAstro_Click() {
    if (!cargando) Calcular();
}

void frmCalcAstroSujeto::Calcular() {
    // currentIndex is −1 when nothing is selected; that case is treated as the first body.
    const int i = std::max(cmbAstro->currentIndex(), 0);
    const M::ResultadoAstroSujeto r = M::Calcular(ValorNumero(txtAltura->text()), ValorNumero(txtDist->text()), i);
    diamAstro = r.diamAstroGrados;
    esSol = i == M::ASTRO_SOL;
    // The index is clamped to the table's last entry before the name is read.
    nombreAstro = QString::fromUtf8(M::Astros()[static_cast<std::size_t>(std::min(i, M::NUM_ASTROS - 1))].nombre);
    const M::TextosAstroSujeto t = M::Textos(r);
    lblAngSubVal->setText(t.angSujeto);
    lblAngAstroVal->setText(t.angAstro);
    lblRelVal->setText(t.relacion);
    lblDeqVal->setText(t.distanciaIgual);
    datosValidos = r.valido;
    // When the input is invalid the previous angle is kept. datosValidos is false, so the drawing
    // shows the prompt text instead of using it.
    if (r.valido) angSujeto = r.angSujetoGrados;
    DibujarEsquema();
}

// The fill colour is set before each circle so the fill and the outline share one colour. The
// caller chooses the fill style.
void frmCalcAstroSujeto::Disco(double x, double y, double radio, ColorVB color) {
    picEsq->SetFillColor(color);
    picEsq->Circle(x, y, radio, color);
}

void frmCalcAstroSujeto::DibujarEsquema() {
    PictureBox& p = *picEsq;
    p.Cls();
    const double W = p.ScaleWidth(), H = p.ScaleHeight();
    // A surface smaller than M::LADO_MINIMO on either side is left cleared.
    if (W < M::LADO_MINIMO || H < M::LADO_MINIMO) {
        p.update();
        return;
    }
    if (!datosValidos) {
        A::TextoCentrado(p, H / 2, QStringLiteral("Introduce datos válidos"), ColorRGB(160, 144, 144));
        p.update();
        return;
    }
    // Escena returns an empty optional when it cannot place the scene; the surface is then left
    // blank.
    const std::optional<M::EscenaAstro> e = M::Escena(W, H, angSujeto, diamAstro);
    if (!e) {
        p.update();
        return;
    }
    const double yh = e->yHorizonte;
    // One line is drawn per pixel row down to the horizon, with t running from 0 at the top to 1
    // at the horizon. The colour goes from (8, 12, 26) to (38, 46, 76).
    for (double y = 0; y <= yh; y += 1) {
        const double t = y / yh;
        p.Line(0, y, W, y, ColorRGB(Canal(8 + 30 * t), Canal(12 + 34 * t), Canal(26 + 50 * t)));
    }
    p.FilledBox(0, yh, W, H, ColorRGB(18, 20, 16));
    p.Line(0, yh, W, yh, ColorRGB(70, 78, 70));

    const double c = e->c, r = e->r, yc = e->yc;
    p.SetFillStyle(PictureBox::EstiloRelleno::Solido);
    if (!esSol) {
        Disco(c, yc, r, ColorRGB(226, 227, 233));
        // The three darker spots are drawn only above a 6 px radius; at 6 px the smallest one
        // would be 0.13 × 6 ≈ 0.8 px.
        if (r > 6) {
            const ColorVB mancha = ColorRGB(196, 198, 207);
            Disco(c - 0.32 * r, yc - 0.26 * r, 0.22 * r, mancha);
            Disco(c + 0.34 * r, yc + 0.12 * r, 0.16 * r, mancha);
            Disco(c + 0.04 * r, yc + 0.42 * r, 0.13 * r, mancha);
        }
    } else {
        // The halo rings are painted from the largest outward ring inward, so each smaller,
        // brighter ring covers the previous one. At k = 5 the radius is 1.8 r and a = 0.16, giving
        // (41, 35, 18); at k = 1 the radius is 1.16 r and a = 0.56, giving (143, 123, 62).
        for (int k = 5; k >= 1; --k) {
            const double a = (5 - k) * 0.1 + 0.16;
            Disco(c, yc, (1 + 0.16 * k) * r, ColorRGB(Canal(255 * a), Canal(220 * a), Canal(110 * a)));
        }
        Disco(c, yc, r, ColorRGB(255, 244, 200));
    }
    // Solid fill is switched off again so the silhouette lines and the caption are not filled.
    p.SetFillStyle(PictureBox::EstiloRelleno::Transparente);

    const double hPx = e->hPx;
    // The silhouette narrows from the base to the top. The floors of 1.5 and 3 px keep a tiny
    // subject visible. For example, hPx = 40 gives a top 6 px wide and a base 12 px wide.
    const double wTop = std::max(0.15 * hPx, 1.5), wBase = std::max(0.3 * hPx, 3.0);
    const double yTop = yh - hPx;
    // One line is drawn per row from the top down to the horizon, with the width interpolated
    // linearly. With hPx = 40, halfway down the half width is (6 × 0.5 + 6) / 2 = 4.5.
    for (double y = yTop; y <= yh; y += 1) {
        const double t = (y - yTop) / hPx;
        const double mitad = ((wBase - wTop) * t + wTop) / 2;
        p.Line(c - mitad, y, c + mitad, y, ColorRGB(13, 14, 19));
    }

    A::TextoCentrado(p, 4, M::Frase(angSujeto, diamAstro, nombreAstro), ColorRGB(240, 240, 240));
    p.update();
}

void frmCalcAstroSujeto::closeEvent(QCloseEvent* e) { A::CerrarOcultando(this, e); }
