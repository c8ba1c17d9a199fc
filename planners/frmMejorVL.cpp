/*
 * Shows a year's Milky Way quality as a band with one column per night, and the recommended nights
 * as a list. The FranjaVL functions give the band's geometry, column edges, the night under an x,
 * the month marks, the level colours, the hover text and the night of a list line.
 * cmdCalcular_Click fills calidad through SerieAnualVL and sets anioSerie to 0 when the series
 * fails, then draws the band and fills the list. Hovering the band or selecting a line writes
 * lblFranjaInfo, and a click on the band moves the main window. Every band lookup rebuilds the
 * geometry from the picture's size and diasAnio.
 */
#include "planners/frmMejorVL.h"

#include "engine/modAstro.h"
#include "planners/BusquedaAzimut.h"
#include "planners/NochesViaLactea.h"
#include "planners/PanelResultados.h"
#include "planners/TextoResultados.h"
#include "planners/frmFasesLuna.h"
#include "platform/PictureBox.h"
#include "services/CursorEspera.h"
#include "services/NombresHerramientas.h"
#include "services/ServiciosMain.h"
#include "services/modGrafico.h"
#include "services/modI18n.h"
#include "services/modPantalla.h"

#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using modI18n::T;

namespace FranjaVL {

namespace {

// Index 0 is 1 January; in a leap year index 59 is 29 February.
QDate Dia(int anio, int indice) { return QDate(anio, 1, 1).addDays(indice); }

}  // namespace

std::optional<Geometria> GeometriaDe(int w, int h, int dias) {
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    // The band fills the height above a strip of ALTO_MESES_PX kept for the month initials; B is
    // its lower edge.
    const float B = H - ALTO_MESES_PX;
    if (!(W >= 1) || !(B > 1) || dias < 1) return std::nullopt;
    return Geometria{W, H, B, dias};
}

// Edges are proportional to the width, so columns tile it exactly. In the 732 px picture, 366
// nights give column i from 2i to 2i+2, and 365 nights give columns slightly wider than 2 px.
std::pair<float, float> Columna(const Geometria& g, int i) {
    return {g.W * static_cast<float>(i) / static_cast<float>(g.dias),
            g.W * static_cast<float>(i + 1) / static_cast<float>(g.dias)};
}

int IndiceEnX(const Geometria& g, float x) {
    // For W = 732, 366 nights and x = 100: 100/732·366 = 50, so the pointer is over night 50.
    const float f = std::floor(x / g.W * static_cast<float>(g.dias));
    if (!(f >= 0)) return 0;  // also a non-finite position
    // x = W would give index dias, so the result is capped at the last night.
    return f > static_cast<float>(g.dias - 1) ? g.dias - 1 : static_cast<int>(f);
}

std::array<MarcaMes, 12> MarcasMeses(const Geometria& g, int anio) {
    // One initial per month in calendar order; several months share a letter.
    static const QString iniciales = QStringLiteral("EFMAMJJASOND");
    const QDate d0(anio, 1, 1);
    // A date's x uses the same scale as Columna, so each month line falls on the left edge of its
    // first night's column.
    auto xDe = [&](const QDate& d) { return g.W * static_cast<float>(d0.daysTo(d)) / static_cast<float>(g.dias); };
    std::array<MarcaMes, 12> marcas{};
    for (int m = 1; m <= 12; ++m) {
        // December ends at 1 January of the next year, which lands on the right edge when dias is
        // the year's length.
        const QDate siguiente = m == 12 ? QDate(anio + 1, 1, 1) : QDate(anio, m + 1, 1);
        marcas[m - 1] = MarcaMes{xDe(QDate(anio, m, 1)), xDe(siguiente), iniciales[m - 1]};
    }
    return marcas;
}

ColorVB ColorNivel(int nivel) {
    // Level 4 is green and the colours warm down to level 1; any other level, 0 included, is dark
    // grey.
    switch (nivel) {
        case 4: return ColorRGB(60, 200, 90);
        case 3: return ColorRGB(165, 205, 70);
        case 2: return ColorRGB(230, 200, 60);
        case 1: return ColorRGB(205, 115, 50);
        default: return ColorRGB(58, 60, 72);
    }
}

QString TextoNoche(int anio, int indice, int nivel) {
    const QDate d = Dia(anio, indice);
    return TextoResultados::TextoFecha(d.year(), d.month(), d.day()) + QStringLiteral("  -  ") +
           NochesViaLactea::PalabraNivel(nivel);
}

std::optional<int> IndiceDeLinea(const QString& linea, int anio, int dias) {
    // Lines shorter than 10 characters are rejected before parsing.
    if (linea.size() < 10) return std::nullopt;
    // A short line reads with no time of day.
    const std::optional<TextoResultados::FechaHora> f =
        TextoResultados::LeerLinea(linea.leftJustified(TextoResultados::LARGO_PREFIJO, u' '));
    if (!f || f->mes < 1 || f->mes > 12 || f->dia < 1) return std::nullopt;
    // The two Julian days at 0 h differ by whole days. For example, 5 January at 22:00 gives 4,
    // the evening adds 1, and the result is index 5, the night of 6 January.
    double indice = modAstro::DiaJuliano(f->anio, f->mes, f->dia, 0) - modAstro::DiaJuliano(anio, 1, 1, 0);
    if (f->hora >= 12) indice += 1;  // the evening opens the next date's night
    // Rounding removes any fractional residue left by subtracting the two Julian days.
    indice = std::nearbyint(indice);
    // Dates of another year, or a 31 December evening pushed past the last index, match no night.
    if (indice < 0 || indice > dias - 1) return std::nullopt;
    return static_cast<int>(indice);
}

QString Cabecera() {
    using NochesViaLactea::ANCHO_AZIMUT;
    using NochesViaLactea::ANCHO_FECHA;
    using NochesViaLactea::ANCHO_LUNA;
    using NochesViaLactea::ANCHO_VL;
    using TextoResultados::Columna;
    // Each title is padded to the column width NochesViaLactea uses for its lines; Retraducir
    // later replaces this header with the translated one.
    return Columna(QStringLiteral("Fecha y hora"), ANCHO_FECHA) + Columna(QStringLiteral("V.Lactea"), ANCHO_VL) +
           Columna(QStringLiteral("Azimut"), ANCHO_AZIMUT) + Columna(QStringLiteral("Luna"), ANCHO_LUNA) +
           QStringLiteral("Calidad");
}

}  // namespace FranjaVL

frmMejorVL::frmMejorVL(ServiciosMain& principal, QWidget* propietario) : QDialog(propietario), principal_(principal) {
    using EstiloPlanners::Etiqueta;
    setObjectName(NombresHerramientas::MEJOR_VL);
    setWindowTitle(QStringLiteral("Mejores noches de Vía Láctea"));
    setModal(false);
    EstiloPlanners::AplicarFondo(this);

    lblAno = Etiqueta(this, "lblAno", QStringLiteral("Año:"));
    txtAno = new QLineEdit(this);
    txtAno->setObjectName(QStringLiteral("txtAno"));
    txtAno->setMaximumWidth(80);
    cmdCalcular = new QPushButton(QStringLiteral("Calcular"), this);
    cmdCalcular->setObjectName(QStringLiteral("cmdCalcular"));
    cmdCalcular->setAutoDefault(false);
    cmdCerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cmdCerrar->setObjectName(QStringLiteral("cmdCerrar"));
    cmdCerrar->setAutoDefault(false);
    lblFranja = Etiqueta(this, "lblFranja",
                         QStringLiteral("Calidad de la Vía Láctea noche a noche  (clic en la franja para ir a esa fecha):"));
    lblFranja->setWordWrap(true);
    picFranja = new PictureBox(this);
    picFranja->setObjectName(QStringLiteral("picFranja"));
    picFranja->setFixedSize(732, 84);  // two pixels a night
    picFranja->SetBackColor(FranjaVL::COLOR_FONDO);
    // Mouse tracking delivers MouseMove with no button held, so the night's text follows the
    // pointer.
    picFranja->setMouseTracking(true);
    picFranja->setCursor(Qt::PointingHandCursor);
    lblFranjaInfo = Etiqueta(this, "lblFranjaInfo", QString());
    lblTitulo = Etiqueta(this, "lblTitulo", QStringLiteral("Doble clic en una noche para ir a esa fecha:"));
    lblTitulo->setWordWrap(true);
    panel = new PanelResultados(principal_, this);
    // These members are the panel's own list, header and status, kept under the names used in this
    // window.
    lstNoches = panel->lstResultados;
    lstNoches->setObjectName(QStringLiteral("lstNoches"));
    lblCabecera = panel->lblCabecera;
    lblCabecera->setText(FranjaVL::Cabecera());
    lblEstado = panel->lblEstado;

    auto* arriba = new QHBoxLayout;
    arriba->addWidget(lblAno);
    arriba->addWidget(txtAno);
    arriba->addWidget(cmdCalcular);
    arriba->addStretch(1);
    auto* abajo = new QHBoxLayout;
    abajo->addStretch(1);
    abajo->addWidget(cmdCerrar);
    auto* v = new QVBoxLayout(this);
    v->addLayout(arriba);
    v->addWidget(lblFranja);
    v->addWidget(picFranja, 0, Qt::AlignHCenter);
    v->addWidget(lblFranjaInfo);
    v->addSpacing(4);
    v->addWidget(lblTitulo);
    v->addWidget(panel, 1);
    v->addLayout(abajo);

    connect(cmdCalcular, &QPushButton::clicked, this, &frmMejorVL::cmdCalcular_Click);
    connect(cmdCerrar, &QPushButton::clicked, this, &frmMejorVL::cmdCerrar_Click);
    connect(picFranja, &PictureBox::MouseMove, this, &frmMejorVL::picFranja_MouseMove);
    connect(picFranja, &PictureBox::MouseDown, this, &frmMejorVL::picFranja_MouseDown);
    // Reacting to selection changes rather than clicks also updates the info when the selection
    // moves by keyboard.
    connect(lstNoches, &QListWidget::itemSelectionChanged, this, &frmMejorVL::lstNoches_Click);
    Form_Load();
    // On a screen too low for the whole window its content scrolls.
    modPantalla::EnvolverEnDesplazable(this);
    // 780 × 560 is the size asked of AjustarAPantalla before any fitting to the screen.
    modPantalla::AjustarAPantalla(this, QSize(780, 560));
}

void frmMejorVL::Form_Load() {
    Retraducir();
    modGrafico::ModernizarFuentes(this);
    txtAno->setText(principal_.TextoAnio());
    lblEstado->clear();
    lblFranjaInfo->clear();
}

void frmMejorVL::Retraducir() {
    setWindowTitle(T(QStringLiteral("mejorvl.titulo")));
    cmdCalcular->setText(T(QStringLiteral("mejorvl.btn.calcular")));
    cmdCerrar->setText(T(QStringLiteral("mejorvl.btn.cerrar")));
    lblAno->setText(T(QStringLiteral("mejorvl.lbl.ano")));
    lblTitulo->setText(T(QStringLiteral("mejorvl.lbl.titulo")));
    lblCabecera->setText(T(QStringLiteral("mejorvl.lbl.cabecera")));
    lblFranja->setText(T(QStringLiteral("mejorvl.lbl.franja")));
}

void frmMejorVL::cmdCalcular_Click() {
    const std::optional<int> anio = RuedaFases::LeerAnio(txtAno->text());
    if (!anio) {
        lblEstado->setText(QStringLiteral("Año no válido."));
        return;
    }
    lstNoches->clear();
    lblFranjaInfo->clear();  // it named a night of the band about to be replaced
    lblEstado->setText(QStringLiteral("Calculando..."));
    lblEstado->repaint();
    QString texto;
    {
        const CursorEspera espera;
        const BusquedaAzimut::ContextoBusqueda c = BusquedaAzimut::TomarContexto(principal_);
        // calidad is zero-filled to the year's 365 or 366 nights before SerieAnualVL fills it, so
        // a failed series leaves level 0.
        diasAnio = NochesViaLactea::DiasDelAnio(*anio);
        calidad.assign(static_cast<std::size_t>(diasAnio), 0);
        // A failed series sets anioSerie to 0; the band then shows the hint, and every band and
        // list lookup refuses.
        anioSerie = NochesViaLactea::SerieAnualVL(c, *anio, calidad) ? *anio : 0;
        // The band is drawn before the list's calculation, both still under the wait cursor.
        DibujarFranja();
        // The list is computed even when the series failed.
        texto = NochesViaLactea::MejoresNochesVL(c, *anio);
    }
    const int n = panel->MostrarTexto(texto);
    lblEstado->setText(QString::number(n) + QStringLiteral(" noche(s) recomendada(s)"));
}

void frmMejorVL::cmdCerrar_Click() { hide(); }

void frmMejorVL::closeEvent(QCloseEvent* e) {
    e->ignore();
    hide();
}

void frmMejorVL::DibujarFranja() {
    using namespace FranjaVL;
    picFranja->Cls();
    const std::optional<Geometria> geo = GeometriaDe(picFranja->ScaleWidth(), picFranja->ScaleHeight(), diasAnio);
    picFranja->SetForeColor(COLOR_TEXTO);
    // The hint is drawn only when the picture is large enough for a one-night geometry.
    if (anioSerie < TextoResultados::ANIO_MIN) {
        if (GeometriaDe(picFranja->ScaleWidth(), picFranja->ScaleHeight(), 1))
            picFranja->DrawText(6, 6, QStringLiteral("(Calcula un anyo; requiere un observador en el mapa)"));
        picFranja->update();
        return;
    }
    // A calidad shorter than diasAnio is never indexed; the band is left empty.
    if (!geo || static_cast<int>(calidad.size()) < diasAnio) {
        picFranja->update();
        return;
    }
    const Geometria& g = *geo;
    for (int i = 0; i < diasAnio; ++i) {
        const auto [x0, x1] = Columna(g, i);
        // Each night's column runs from y = 1 down to the band's lower edge B.
        picFranja->FilledBox(x0, 1, x1, g.B, ColorNivel(calidad[static_cast<std::size_t>(i)]));
    }
    for (const MarcaMes& m : MarcasMeses(g, anioSerie)) {
        picFranja->Line(m.x, 1, m.x, g.B, COLOR_LINEA_MES);
        const QString inicial(m.inicial);
        // The initial is centred between this month's line and the next month's, just below the
        // band.
        picFranja->DrawText((m.x + m.xSiguiente) / 2 - picFranja->TextWidth(inicial) / 2, g.B + 1, inicial);
    }
    picFranja->update();
}

std::optional<int> frmMejorVL::IndiceBajoRaton(float x) const {
    if (anioSerie < TextoResultados::ANIO_MIN) return std::nullopt;
    const std::optional<FranjaVL::Geometria> g =
        FranjaVL::GeometriaDe(picFranja->ScaleWidth(), picFranja->ScaleHeight(), diasAnio);
    // The geometry is rebuilt from the current picture size, the same way DibujarFranja builds it.
    if (!g || static_cast<int>(calidad.size()) < diasAnio) return std::nullopt;
    return FranjaVL::IndiceEnX(*g, x);
}

void frmMejorVL::picFranja_MouseMove(int /*button*/, int /*shift*/, float x, float /*y*/) {
    // The text names the night under the pointer and its quality word; a refused position leaves
    // the previous text.
    if (const std::optional<int> i = IndiceBajoRaton(x))
        lblFranjaInfo->setText(FranjaVL::TextoNoche(anioSerie, *i, calidad[static_cast<std::size_t>(*i)]));
}

void frmMejorVL::picFranja_MouseDown(int /*button*/, int /*shift*/, float x, float /*y*/) {
    if (const std::optional<int> i = IndiceBajoRaton(x)) {
        const QDate d = QDate(anioSerie, 1, 1).addDays(*i);
        // 01:00 of date i falls inside night i, since the evening before opens that night, as
        // IndiceDeLinea counts it.
        principal_.IrAFechaHora(d.year(), d.month(), d.day(), 1, 0);
    }
}

void frmMejorVL::lstNoches_Click() {
    const QListWidgetItem* item = lstNoches->currentItem();
    // The current item can remain after its selection is cleared, so an unselected item is
    // ignored.
    if (!item || !item->isSelected() || anioSerie < TextoResultados::ANIO_MIN) return;
    // A line that matches no night of the series leaves the info text unchanged.
    if (const std::optional<int> i = FranjaVL::IndiceDeLinea(item->text(), anioSerie, diasAnio))
        lblFranjaInfo->setText(FranjaVL::TextoNoche(anioSerie, *i, calidad[static_cast<std::size_t>(*i)]));
}
