/*
 * Draws a polar sky compass and searches the days from the program's date for those on which the
 * Sun or the Moon reaches a given azimuth. The BrujulaCielo helpers map azimuth and altitude to
 * points, with the zenith at the centre, the horizon on the ring, north at the top and azimuth
 * increasing clockwise. They also read the azimuth and day boxes and build the results header. The
 * dialog passes a search closure to PanelResultados, which lists the results. DibujarBrujula draws
 * the day's path of the chosen body and a line toward the typed azimuth.
 */
#include "planners/frmBuscarSolLunaAzimut.h"

#include "engine/modAstro.h"
#include "planners/PanelResultados.h"
#include "platform/Numeros.h"
#include "platform/PictureBox.h"
#include "services/NombresHerramientas.h"
#include "services/ServiciosMain.h"
#include "services/modGrafico.h"
#include "services/modI18n.h"
#include "services/modPantalla.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using modI18n::T;

namespace BrujulaCielo {

namespace {

using modAstro::GRAD_A_RAD;
constexpr ColorVB COLOR_ANILLO = ColorRGB(120, 125, 140);
constexpr ColorVB COLOR_ANILLO_INTERIOR = ColorRGB(72, 76, 90);
constexpr ColorVB COLOR_SOL = ColorRGB(255, 200, 60);
constexpr ColorVB COLOR_LUNA = ColorRGB(215, 215, 230);
constexpr ColorVB COLOR_DIRECCION = ColorRGB(90, 200, 255);
constexpr ColorVB COLOR_ETIQUETA = ColorRGB(224, 224, 224);
// COLOR_FONDO is also the compass picture's background colour, which the constructor sets.
constexpr ColorVB COLOR_FONDO = ColorRGB(32, 32, 40);

}  // namespace

// R is half the smaller side minus MARGEN_PX, so a 240x160 picture gives a centre of (120, 80) and
// R = 80 − MARGEN_PX. When R is not greater than TIC_PX, the ticks would reach the centre, so no
// geometry is returned. The negated test also rejects NaN.
std::optional<Geometria> GeometriaDe(int w, int h) {
    const float R = std::min(w / 2.0f - MARGEN_PX, h / 2.0f - MARGEN_PX);
    if (!(R > TIC_PX)) return std::nullopt;
    return Geometria{w / 2.0f, h / 2.0f, R};
}

QPointF Punto(const Geometria& g, double azGrados, double r) {
    const double a = azGrados * GRAD_A_RAD;
    // Screen y grows downward, so y takes −cos. Azimuth 0 lands at (cx, cy − r) at the top, and
    // azimuth 90 at (cx + r, cy) on the right.
    return {g.cx + r * std::sin(a), g.cy - r * std::cos(a)};
}

QPointF PuntoCielo(const Geometria& g, double azGrados, double altGrados) {
    // The radius grows linearly with zenith distance: altitude 90 maps to the centre, 45 to R/2
    // and 0 to R.
    return Punto(g, azGrados, (90.0 - altGrados) / 90.0 * g.R);
}

std::vector<QLineF> TramosRuta(const Geometria& g, std::span<const double> az, std::span<const double> alt) {
    std::vector<QLineF> tramos;
    const std::size_t n = std::min(az.size(), alt.size());
    bool anteriorArriba = false;
    QPointF anterior;
    for (std::size_t i = 0; i < n; ++i) {
        // A sample counts only if both its values are finite and its altitude is at least 0. A
        // segment is added only between two such samples in a row, so the path never crosses below
        // the horizon. Altitudes {10, −5, 20, 30} yield one segment, between the last two samples.
        const bool arriba = std::isfinite(az[i]) && std::isfinite(alt[i]) && alt[i] >= 0;
        if (arriba) {
            const QPointF p = PuntoCielo(g, az[i], alt[i]);
            if (anteriorArriba) tramos.emplace_back(anterior, p);
            anterior = p;
        }
        anteriorArriba = arriba;
    }
    return tramos;
}

std::optional<double> LeerAzimut(const QString& texto) {
    const LecturaNumero n = LeerNumero(texto);
    // Only a non-finite reading is refused. The value is not wrapped into 0–360, so Punto receives
    // it as typed.
    if (!n.finito) return std::nullopt;
    return n.valor;
}

int LeerDias(const QString& texto) {
    const double v = RedondearPar(ValorNumero(texto));  // +-inf stay, and are clamped below
    // Clamping before the cast keeps the int conversion within MIN_DIAS..MAX_DIAS.
    return static_cast<int>(std::clamp(v, double(BusquedaAzimut::MIN_DIAS), double(BusquedaAzimut::MAX_DIAS)));
}

QString CabeceraResultados() {
    // The column widths come from BusquedaAzimut's ANCHO_FECHA and ANCHO_ALTURA, and the azimuth
    // column comes last with no padding.
    return TextoResultados::Columna(QStringLiteral("Fecha y hora"), BusquedaAzimut::ANCHO_FECHA) +
           TextoResultados::Columna(QStringLiteral("Elev (") + TextoResultados::GRADO + u')',
                                    BusquedaAzimut::ANCHO_ALTURA) +
           QStringLiteral("Azimut");
}

}  // namespace BrujulaCielo

frmBuscarSolLunaAzimut::frmBuscarSolLunaAzimut(ServiciosMain& principal, QWidget* propietario)
    : QDialog(propietario), principal_(principal) {
    using EstiloPlanners::Etiqueta;
    setObjectName(NombresHerramientas::BUSCAR);
    setWindowTitle(QStringLiteral("Buscar Sol / Luna en azimut"));
    setModal(false);
    EstiloPlanners::AplicarFondo(this);

    lblTitulo = Etiqueta(this, "lblTitulo", QStringLiteral("Resultados (doble clic en una fila para ir a esa fecha):"));
    lblCuerpo = Etiqueta(this, "lblCuerpo", QStringLiteral("Cuerpo:"));
    lblAz = Etiqueta(this, "lblAz", QStringLiteral("Azimut (grados):"));
    lblAzAyuda = Etiqueta(this, "lblAzAyuda", QStringLiteral("0=N  90=E  180=S  270=O"), true);
    lblDias = Etiqueta(this, "lblDias", QStringLiteral("Días a explorar:"));
    lblDiasAyuda = Etiqueta(this, "lblDiasAyuda", QStringLiteral("(desde la fecha del programa)"), true);
    lblBrujula = Etiqueta(this, "lblBrujula", QStringLiteral("Trayectoria del dia y azimut buscado:"));
    lblBrujulaInfo = Etiqueta(this, "lblBrujulaInfo", QStringLiteral("Centro = cenit   Borde = horizonte"), true);
    for (QLabel* l : {lblTitulo, lblBrujula, lblBrujulaInfo, lblAzAyuda, lblDiasAyuda}) l->setWordWrap(true);

    cmbCuerpo = new QComboBox(this);
    cmbCuerpo->setObjectName(QStringLiteral("cmbCuerpo"));
    txtAzimut = new QLineEdit(QStringLiteral("90"), this);
    txtAzimut->setObjectName(QStringLiteral("txtAzimut"));
    txtDias = new QLineEdit(QStringLiteral("365"), this);
    txtDias->setObjectName(QStringLiteral("txtDias"));
    cmdBuscar = new QPushButton(QStringLiteral("Buscar"), this);
    cmdBuscar->setObjectName(QStringLiteral("cmdBuscar"));
    cmdBuscar->setAutoDefault(false);
    cmdCerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cmdCerrar->setObjectName(QStringLiteral("cmdCerrar"));
    cmdCerrar->setAutoDefault(false);
    panel = new PanelResultados(principal_, this);
    picBrujula = new PictureBox(this);
    picBrujula->setObjectName(QStringLiteral("picBrujula"));
    // A fixed size means GeometriaDe gets the same dimensions on every redraw.
    picBrujula->setFixedSize(240, 240);
    picBrujula->SetBackColor(BrujulaCielo::COLOR_FONDO);

    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(lblTitulo);
    izquierda->addWidget(panel, 1);

    auto* entradas = new QGridLayout;
    entradas->addWidget(lblCuerpo, 0, 0);
    entradas->addWidget(cmbCuerpo, 0, 1);
    entradas->addWidget(lblAz, 1, 0);
    entradas->addWidget(txtAzimut, 1, 1);
    entradas->addWidget(lblAzAyuda, 2, 0, 1, 2);
    entradas->addWidget(lblDias, 3, 0);
    entradas->addWidget(txtDias, 3, 1);
    entradas->addWidget(lblDiasAyuda, 4, 0, 1, 2);

    auto* derecha = new QVBoxLayout;
    derecha->addLayout(entradas);
    derecha->addWidget(cmdBuscar);
    derecha->addSpacing(6);
    derecha->addWidget(lblBrujula);
    derecha->addWidget(picBrujula, 0, Qt::AlignHCenter);
    derecha->addWidget(lblBrujulaInfo);
    derecha->addStretch(1);
    derecha->addWidget(cmdCerrar);

    auto* fila = new QHBoxLayout(this);
    fila->addLayout(izquierda, 1);
    fila->addLayout(derecha);

    connect(cmdBuscar, &QPushButton::clicked, this, &frmBuscarSolLunaAzimut::cmdBuscar_Click);
    connect(cmdCerrar, &QPushButton::clicked, this, &frmBuscarSolLunaAzimut::cmdCerrar_Click);
    // Form_Load runs before the scroll wrapping and the screen fitting, with 760x480 passed to
    // AjustarAPantalla.
    Form_Load();
    // On a screen too low for the whole window its content scrolls.
    modPantalla::EnvolverEnDesplazable(this);
    modPantalla::AjustarAPantalla(this, QSize(760, 480));
}

void frmBuscarSolLunaAzimut::Form_Load() {
    Retraducir();
    modGrafico::ModernizarFuentes(this);
    // Clearing the combo first means a repeated load does not add "Sol" and "Luna" twice.
    cmbCuerpo->clear();
    cmbCuerpo->addItems({QStringLiteral("Sol"), QStringLiteral("Luna")});
    cmbCuerpo->setCurrentIndex(0);
    panel->lblEstado->clear();
    // The built header replaces the translated one that Retraducir has just set.
    panel->lblCabecera->setText(BrujulaCielo::CabeceraResultados());
    DibujarBrujula();
}

void frmBuscarSolLunaAzimut::Retraducir() {
    setWindowTitle(T(QStringLiteral("buscarsollunaazimut.titulo")));
    cmdBuscar->setText(T(QStringLiteral("buscarsollunaazimut.btn.buscar")));
    cmdCerrar->setText(T(QStringLiteral("buscarsollunaazimut.btn.cerrar")));
    panel->lblCabecera->setText(T(QStringLiteral("buscarsollunaazimut.lbl.cabecera")));
    lblBrujula->setText(T(QStringLiteral("buscarsollunaazimut.lbl.brujula")));
    lblBrujulaInfo->setText(T(QStringLiteral("buscarsollunaazimut.lbl.brujula_info")));
    lblCuerpo->setText(T(QStringLiteral("buscarsollunaazimut.lbl.cuerpo")));
    lblAz->setText(T(QStringLiteral("buscarsollunaazimut.lbl.az")));
    lblAzAyuda->setText(T(QStringLiteral("buscarsollunaazimut.lbl.az_ayuda")));
    lblDias->setText(T(QStringLiteral("buscarsollunaazimut.lbl.dias")));
    lblDiasAyuda->setText(T(QStringLiteral("buscarsollunaazimut.lbl.dias_ayuda")));
    lblTitulo->setText(T(QStringLiteral("buscarsollunaazimut.lbl.titulo")));
}

void frmBuscarSolLunaAzimut::cmdBuscar_Click() {
    const std::optional<double> az = BrujulaCielo::LeerAzimut(txtAzimut->text());
    if (!az) {
        // A number too large to hold: say so and keep the box and the last list as they are.
        panel->lblEstado->setText(T(QStringLiteral("buscarsollunaazimut.msg.az_invalido")));
        return;
    }
    // The body is index 1 for the Moon and anything else for the Sun. The day count is clamped by
    // LeerDias.
    const int dias = BrujulaCielo::LeerDias(txtDias->text());
    const bool luna = cmbCuerpo->currentIndex() == 1;
    panel->Buscar(
        [&] {
            // The closure captures the local `az`, `luna` and `dias` by reference. The second
            // closure, passed to the panel as well, redraws the compass.
            return BusquedaAzimut::BuscarAzimut(BusquedaAzimut::TomarContexto(principal_), luna, *az, dias);
        },
        [this] { DibujarBrujula(); });
}

void frmBuscarSolLunaAzimut::cmdCerrar_Click() { hide(); }

void frmBuscarSolLunaAzimut::closeEvent(QCloseEvent* e) {
    // The close is refused and the dialog only hidden, so the last search results survive.
    e->ignore();
    hide();
}

void frmBuscarSolLunaAzimut::EtiquetarPuntoCardinal(const BrujulaCielo::Geometria& g, double azGrados,
                                                    const QString& texto) {
    const QPointF p = BrujulaCielo::Punto(g, azGrados, g.R + BrujulaCielo::SEPARACION_ETIQUETA_PX);
    // The label is set SEPARACION_ETIQUETA_PX outside the ring and centred on that point by
    // subtracting half its width and height.
    picBrujula->DrawText(p.x() - picBrujula->TextWidth(texto) / 2, p.y() - picBrujula->TextHeight(texto) / 2, texto);
}

void frmBuscarSolLunaAzimut::DibujarBrujula() {
    using namespace BrujulaCielo;
    picBrujula->Cls();
    const std::optional<Geometria> geo = GeometriaDe(picBrujula->ScaleWidth(), picBrujula->ScaleHeight());
    // A picture too small for any geometry is left blank after being cleared.
    if (!geo) {
        picBrujula->update();
        return;
    }
    const Geometria& g = *geo;
    const PictureBox::EstiloRelleno relleno = picBrujula->FillStyle();
    // Fill is set to transparent so the circles are drawn as outlines, and the earlier fill style
    // is restored afterwards.
    picBrujula->SetFillStyle(PictureBox::EstiloRelleno::Transparente);
    picBrujula->Circle(g.cx, g.cy, g.R, COLOR_ANILLO);
    // Because the radius is (90 − alt)/90·R, the rings at 2R/3 and R/3 mark altitudes 30 and 60.
    picBrujula->Circle(g.cx, g.cy, g.R * 2 / 3, COLOR_ANILLO_INTERIOR);
    picBrujula->Circle(g.cx, g.cy, g.R / 3, COLOR_ANILLO_INTERIOR);
    picBrujula->SetFillStyle(relleno);
    // Twelve ticks, one every 30°, run inward TIC_PX from the outer ring.
    for (int a = 0; a < 360; a += 30) {
        const QPointF p1 = Punto(g, a, g.R - TIC_PX), p2 = Punto(g, a, g.R);
        picBrujula->Line(p1.x(), p1.y(), p2.x(), p2.y(), COLOR_ANILLO);
    }
    picBrujula->SetForeColor(COLOR_ETIQUETA);
    EtiquetarPuntoCardinal(g, 0, QStringLiteral("N"));
    EtiquetarPuntoCardinal(g, 90, QStringLiteral("E"));
    EtiquetarPuntoCardinal(g, 180, QStringLiteral("S"));
    EtiquetarPuntoCardinal(g, 270, QStringLiteral("O"));

    const bool luna = cmbCuerpo->currentIndex() == 1;
    std::vector<double> az(BusquedaAzimut::MUESTRAS_RUTA), alt(BusquedaAzimut::MUESTRAS_RUTA);
    // Both buffers hold MUESTRAS_RUTA samples, and only the first n that RutaCielo reports are
    // drawn.
    const int n = BusquedaAzimut::RutaCielo(BusquedaAzimut::TomarContexto(principal_), luna, az, alt);
    if (n > 0) {
        const ColorVB color = luna ? COLOR_LUNA : COLOR_SOL;
        for (const QLineF& t : TramosRuta(g, std::span(az).first(n), std::span(alt).first(n)))
            picBrujula->Line(t.x1(), t.y1(), t.x2(), t.y2(), color);
    }
    // The direction line is drawn from the centre to the ring only when the azimuth box holds a
    // readable number.
    if (const std::optional<double> a = LeerAzimut(txtAzimut->text())) {
        const QPointF p = Punto(g, *a, g.R);
        picBrujula->Line(g.cx, g.cy, p.x(), p.y(), COLOR_DIRECCION);
    }
    picBrujula->update();
}
