/*
 * Builds and runs the window of a year's celestial events. The constructor lays out the year box,
 * the buttons, the result panel and the calendar picture in a five-column grid, then sizes the
 * window so the longest possible line fits. cmdCalcular_Click reads the year, computes the events
 * text, stores the year and text in anioCal and textoEventos, draws the calendar from them, and
 * only then fills the list. DibujarCalendario clears geometria and hover first, so both mouse
 * handlers, through CeldaBajo, answer only for the last drawing that produced a geometry. Closing
 * only hides the window, so all this state persists.
 */
#include "planners/frmEventos.h"

#include "engine/modAstro.h"
#include "planners/BusquedaAzimut.h"
#include "planners/EventosCelestes.h"
#include "planners/PanelResultados.h"
#include "planners/frmFasesLuna.h"
#include "platform/PictureBox.h"
#include "services/CursorEspera.h"
#include "services/DiscoLunar.h"
#include "services/NombresHerramientas.h"
#include "services/ServiciosMain.h"
#include "services/modGrafico.h"
#include "services/modI18n.h"
#include "services/modPantalla.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cmath>

using modI18n::T;

frmEventos::frmEventos(ServiciosMain& principal, QWidget* propietario) : QDialog(propietario), principal_(principal) {
    using EstiloPlanners::Etiqueta;
    setObjectName(NombresHerramientas::EVENTOS);
    setWindowTitle(QStringLiteral("Eventos celestes del año"));
    setModal(false);
    EstiloPlanners::AplicarFondo(this);

    lblAno = Etiqueta(this, "lblAno", QStringLiteral("Año:"));
    txtAno = new QLineEdit(QStringLiteral("2026"), this);
    txtAno->setObjectName(QStringLiteral("txtAno"));
    txtAno->setMaximumWidth(80);
    cmdCalcular = new QPushButton(QStringLiteral("Calcular"), this);
    cmdCalcular->setObjectName(QStringLiteral("cmdCalcular"));
    cmdCalcular->setAutoDefault(false);
    cmdCerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cmdCerrar->setObjectName(QStringLiteral("cmdCerrar"));
    cmdCerrar->setAutoDefault(false);
    lblTitulo = Etiqueta(this, "lblTitulo", QStringLiteral("Doble clic en un evento para ir a esa fecha:"));
    panel = new PanelResultados(principal_, this);
    panel->lstResultados->setObjectName(QStringLiteral("lstEventos"));
    panel->lblCabecera->setText(QStringLiteral("Fecha       Hora   Evento"));
    lblCal = Etiqueta(this, "lblCal", QStringLiteral("Calendario del año  (clic en un día para ir a esa fecha):"));
    picCal = new PictureBox(this);
    picCal->setObjectName(QStringLiteral("picCal"));
    picCal->setMinimumSize(400, 200);  // still a legible grid on a laptop screen
    picCal->SetBackColor(ColorRGB(0, 0, 0));
    // Mouse tracking lets MouseMove arrive with no button held, so the day tooltip follows the
    // pointer.
    picCal->setMouseTracking(true);
    lblLeyenda = Etiqueta(this, "lblLeyenda",
                          QStringLiteral("Marcadores: rojo = eclipse de Sol / naranja = eclipse de Luna / cian = lluvia "
                                         "de meteoros / verde = solsticio/equinoccio / amarillo = superluna"),
                          true);
    lblLeyenda->setWordWrap(true);

    auto* g = new QGridLayout(this);
    g->addWidget(lblAno, 0, 0);
    g->addWidget(txtAno, 0, 1);
    g->addWidget(cmdCalcular, 0, 2);
    g->addWidget(cmdCerrar, 0, 4);
    g->addWidget(lblTitulo, 1, 0, 1, 5);
    g->addWidget(panel, 2, 0, 1, 5);
    g->addWidget(lblCal, 3, 0, 1, 5);
    g->addWidget(picCal, 4, 0, 1, 5);
    g->addWidget(lblLeyenda, 5, 0, 1, 5);
    // Column 3 is the only stretching column, so it pushes cmdCerrar in column 4 to the right
    // edge, away from the year controls.
    g->setColumnStretch(3, 1);
    g->setRowStretch(2, 1);
    g->setRowStretch(4, 1);

    connect(cmdCalcular, &QPushButton::clicked, this, &frmEventos::cmdCalcular_Click);
    connect(cmdCerrar, &QPushButton::clicked, this, &frmEventos::cmdCerrar_Click);
    connect(picCal, &PictureBox::MouseDown, this, &frmEventos::picCal_MouseDown);
    connect(picCal, &PictureBox::MouseMove, this, &frmEventos::picCal_MouseMove);
    // Form_Load runs before the width below is measured, so the measurement sees the fonts as
    // Form_Load leaves them.
    Form_Load();

    // It opens wide enough for the longest line of a year, so that no event needs sideways
    // scrolling; on a screen too small for the whole window its content scrolls.
    const QListWidget* lista = panel->lstResultados;
    // The widest line is measured as CARACTERES_LINEA_MAX zeros in the list's font. To that are
    // added the frame on both sides, the focus margin on both sides and the width of one vertical
    // scroll bar.
    const int anchoLineas = lista->fontMetrics().horizontalAdvance(QString(EventosAnio::CARACTERES_LINEA_MAX, u'0')) +
                            2 * lista->frameWidth() + 2 * lista->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) +
                            lista->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QMargins margenes = g->contentsMargins();
    QSize usual = modPantalla::TamanoUsual(this);
    // The usual width is kept when it is already wider; otherwise it grows to the lines' width
    // plus the layout's left and right margins.
    usual.setWidth(std::max(usual.width(), anchoLineas + margenes.left() + margenes.right()));
    modPantalla::EnvolverEnDesplazable(this);
    modPantalla::AjustarAPantalla(this, usual);
}

void frmEventos::Form_Load() {
    Retraducir();
    modGrafico::ModernizarFuentes(this);
    // The year starts from the main window's year text. Nothing is calculated until the user
    // presses cmdCalcular.
    txtAno->setText(principal_.TextoAnio());
    panel->lblEstado->clear();
}

void frmEventos::Retraducir() {
    setWindowTitle(T(QStringLiteral("eventos.titulo")));
    cmdCalcular->setText(T(QStringLiteral("eventos.btn.calcular")));
    cmdCerrar->setText(T(QStringLiteral("eventos.btn.cerrar")));
    lblAno->setText(T(QStringLiteral("eventos.lbl.ano")));
    lblCal->setText(T(QStringLiteral("eventos.lbl.cal")));
    lblTitulo->setText(T(QStringLiteral("eventos.lbl.titulo")));
    // This translated header replaces the literal header set in the constructor.
    panel->lblCabecera->setText(T(QStringLiteral("eventos.lbl.cabecera")));
}

void frmEventos::cmdCalcular_Click() {
    // LeerAnio rounds half to even and accepts only 1900..2200. On rejection only the status
    // changes; the list, the calendar and anioCal keep the previous year.
    const std::optional<int> anio = RuedaFases::LeerAnio(txtAno->text());
    if (!anio) {
        panel->lblEstado->setText(QStringLiteral("Año no válido."));
        return;
    }
    panel->lstResultados->clear();
    panel->lblEstado->setText(QStringLiteral("Calculando..."));
    // repaint() paints at once, so "Calculando..." is visible during the blocking calculation that
    // follows.
    panel->lblEstado->repaint();
    QString texto;
    {
        // The scope of CursorEspera covers the calculation and the drawing, and ends before the
        // list is filled.
        const CursorEspera espera;
        texto = EventosAnio::EventosCelestes(BusquedaAzimut::TomarContexto(principal_), *anio);
        // Both fields must be set before DibujarCalendario, which reads the year and parses the
        // markers from this text.
        anioCal = *anio;
        textoEventos = texto;
        DibujarCalendario();
    }
    // MostrarTexto returns the number of lines shown, which becomes the event count in the status.
    const int n = panel->MostrarTexto(texto);
    panel->lblEstado->setText(QString::number(n) + QStringLiteral(" evento(s)"));
}

void frmEventos::DibujarCalendario() {
    using namespace CalendarioEventos;
    picCal->Cls();
    // Clearing geometry, hover and tooltip before any early return keeps clicks and hovering from
    // using a previous drawing.
    geometria.reset();
    hover = {0, 0};
    picCal->setToolTip({});
    // anioCal is 0 until a year is accepted, so before the first calculation the calendar stays
    // cleared.
    if (anioCal < TextoResultados::ANIO_MIN) return;
    const double tz = BusquedaAzimut::HusoCaja(principal_);

    float anchoAbreviatura = 0;
    // The widest of the FILAS month abbreviations lets GeometriaDe reserve a left column that fits
    // every label.
    for (int m = 1; m <= FILAS; ++m)
        anchoAbreviatura = std::max(anchoAbreviatura, static_cast<float>(picCal->TextWidth(Abreviatura(m))));
    geometria = GeometriaDe(picCal->ScaleWidth(), picCal->ScaleHeight(), anchoAbreviatura,
                            static_cast<float>(picCal->TextHeight(QStringLiteral("8"))));
    // With no geometry the picture is shown blank, and the empty geometria makes both mouse
    // handlers ignore it.
    if (!geometria) {
        picCal->update();
        return;
    }
    const Geometria& g = *geometria;
    picCal->SetForeColor(ColorRGB(224, 224, 224));
    // Day numbers 1, 6, 11, ... are centred over their columns in the strip above calSup.
    for (int d = 1; d <= COLUMNAS; d += 5) {
        const QString n = QString::number(d);
        picCal->DrawText(CentroX(g, d) - picCal->TextWidth(n) / 2, (g.calSup - picCal->TextHeight(n)) / 2, n);
    }
    for (int m = 1; m <= FILAS; ++m) {
        const QString a = Abreviatura(m);
        // Each abbreviation ends 4 pixels left of calIzq and is centred on its row using the
        // height of "X".
        picCal->DrawText(g.calIzq - 4 - picCal->TextWidth(a), CentroY(g, m) - picCal->TextHeight(QStringLiteral("X")) / 2, a);
        // Only the month's real days get a moon; February 2025 gives 28, so the row's cells
        // 29..COLUMNAS stay empty.
        const int dias = RuedaFases::DiasDelMes(m, anioCal);
        for (int d = 1; d <= dias; ++d) {
            double fase, iluminada, distKm;
            // The phase is taken at local noon: for tz = +2, JDMediodiaLocal gives 12:00 minus 2
            // hours, that is 10:00 UT.
            modAstro::FaseLuna(RuedaFases::JDMediodiaLocal(anioCal, m, d, tz), fase, iluminada, distKm);
            DiscoLunar::DibujarLunaEn(*picCal, CentroX(g, d), CentroY(g, m), g.radioLuna, fase);
        }
    }
    // Markers are drawn after the moons so they lie on top of them.
    MarcarEventosCalendario(g);
    picCal->update();
}

void frmEventos::MarcarEventosCalendario(const CalendarioEventos::Geometria& g) {
    // The markers come from textoEventos, the same text as the list, so list and calendar show the
    // same events.
    for (const CalendarioEventos::Marca& m : CalendarioEventos::Marcas(textoEventos)) {
        const float x = CalendarioEventos::MarcaX(g, m.dia), y = CalendarioEventos::MarcaY(g, m.mes);
        picCal->FilledBox(x, y, x + CalendarioEventos::LADO_MARCA_PX, y + CalendarioEventos::LADO_MARCA_PX, m.color);
    }
}

std::optional<CalendarioEventos::Celda> frmEventos::CeldaBajo(float x, float y) const {
    if (anioCal < TextoResultados::ANIO_MIN || !geometria) return std::nullopt;
    return CalendarioEventos::CeldaEnPunto(*geometria, anioCal, x, y);
}

void frmEventos::picCal_MouseDown(int /*button*/, int /*shift*/, float x, float y) {
    // A click on a day moves the main window to 12:00 of that day; a click outside every cell does
    // nothing.
    if (const std::optional<CalendarioEventos::Celda> c = CeldaBajo(x, y))
        principal_.IrAFechaHora(anioCal, c->mes, c->dia, 12, 0);
}

void frmEventos::picCal_MouseMove(int /*button*/, int /*shift*/, float x, float y) {
    if (anioCal < TextoResultados::ANIO_MIN || !geometria) return;
    // A point outside every cell maps to {0, 0}, the value hover starts with. Leaving the grid
    // therefore clears the tooltip once, and later moves outside change nothing.
    const CalendarioEventos::Celda c = CeldaBajo(x, y).value_or(CalendarioEventos::Celda{0, 0});
    // The tooltip is rewritten only when the pointer enters a different cell.
    if (c == hover) return;
    hover = c;
    picCal->setToolTip(c.dia == 0 ? QString() : CalendarioEventos::TextoDia(anioCal, c.mes, c.dia));
}

void frmEventos::cmdCerrar_Click() { hide(); }

void frmEventos::closeEvent(QCloseEvent* e) {
    // Ignoring the close event keeps the window alive; hiding it preserves the year, list and
    // calendar for the next opening.
    e->ignore();
    hide();
}
