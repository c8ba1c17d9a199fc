/*
 * Draws a month's Moon phases as a wheel and lets a click on a day open that date. The RuedaFases
 * functions find a month's length, read the year box, place each day on a circle and find the day
 * nearest a point. DibujarRueda stores the wheel's anioRueda, mesRueda and diasRueda.
 * picRueda_MouseDown rebuilds the geometry from the same picture size and diasRueda, so a click
 * falls on the positions that were drawn, whatever the boxes hold now. A diasRueda of 0 disables
 * clicks.
 */
#include "planners/frmFasesLuna.h"

#include "engine/modAstro.h"
#include "planners/BusquedaAzimut.h"
#include "planners/PanelResultados.h"
#include "platform/Numeros.h"
#include "platform/PictureBox.h"
#include "services/DiscoLunar.h"
#include "services/NombresHerramientas.h"
#include "services/ServiciosMain.h"
#include "services/modGrafico.h"
#include "services/modI18n.h"
#include "platform/Reloj.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

using modI18n::T;

namespace RuedaFases {

namespace {
using modAstro::PI;
}

// These names are literals, not passed through T, and the wheel's title shows them as they appear
// in cmbMes.
QStringList NombresMeses() {
    return {QStringLiteral("Enero"),      QStringLiteral("Febrero"), QStringLiteral("Marzo"),
            QStringLiteral("Abril"),      QStringLiteral("Mayo"),    QStringLiteral("Junio"),
            QStringLiteral("Julio"),      QStringLiteral("Agosto"),  QStringLiteral("Septiembre"),
            QStringLiteral("Octubre"),    QStringLiteral("Noviembre"), QStringLiteral("Diciembre")};
}

int DiasDelMes(int mes, int anio) {
    // December rolls over to 1 January of the next year. For example, mes 2 of 2024 gives 1 March
    // 2024, whose previous day is the 29th, so the month has 29 days. A next-month date that QDate
    // rejects gives 0.
    const QDate primero = mes == 12 ? QDate(anio + 1, 1, 1) : QDate(anio, mes + 1, 1);
    return primero.isValid() ? primero.addDays(-1).day() : 0;
}

std::optional<int> LeerAnio(const QString& texto) {
    const LecturaNumero n = LeerNumero(texto);
    // A reading that is not finite is no year.
    if (!n.finito) return std::nullopt;
    // Rounding is half to even: "2024.5" reads as 2024 and "2025.5" as 2026; the range check
    // applies to the rounded value.
    const double v = RedondearPar(n.valor);
    if (v < ANIO_MIN || v > ANIO_MAX) return std::nullopt;
    return static_cast<int>(v);
}

std::optional<Geometria> GeometriaDe(int w, int h, int dias) {
    // Fewer than one day is rejected before dias is used as a divisor below.
    if (dias < 1) return std::nullopt;
    const float cx = w / 2.0f, cy = h / 2.0f;
    const float R = std::min(cx, cy) - MARGEN_PX;
    // The negated test also rejects a NaN radius.
    if (!(R > 0)) return std::nullopt;
    // The days share the circumference 2πR, so the spacing is 2πR/dias and r is 0.42 of it,
    // leaving a gap between neighbours. In the 420 px picture R = 174: 31 days give about 14.8 px
    // and 28 days about 16.4, both under the 17 px cap.
    const float r = std::min(static_cast<float>(0.84 * PI * R / dias), RADIO_MAX_LUNA_PX);
    return Geometria{cx, cy, R, r, dias};
}

QPointF CentroDia(const Geometria& g, int d) {
    // Screen y grows downward, so −π/2 points straight up and growing angles turn clockwise. With
    // 28 days, day 8 gets a = 2π·7/28 − π/2 = 0, straight right of the centre.
    const double a = 2 * PI * (d - 1) / g.dias - PI / 2;
    return {g.cx + g.R * std::cos(a), g.cy + g.R * std::sin(a)};
}

std::optional<int> DiaEnPunto(const Geometria& g, float x, float y) {
    // The start is a squared distance of 1000 px. The strict < below keeps the lower day on a tie.
    double mejor = 1000000;
    int dia = 0;
    for (int d = 1; d <= g.dias; ++d) {
        const QPointF c = CentroDia(g, d);
        const double d2 = (x - c.x()) * (x - c.x()) + (y - c.y()) * (y - c.y());
        if (d2 < mejor) {
            mejor = d2;
            dia = d;
        }
    }
    // The squared distance is compared with 30² = 900, so a point 30 px or more from the nearest
    // centre selects nothing.
    if (dia == 0 || !(mejor < DISTANCIA_CLIC_PX * DISTANCIA_CLIC_PX)) return std::nullopt;
    return dia;
}

double JDMediodiaLocal(int anio, int mes, int dia, double tz) {
    // The day fraction 0.5 gives 12:00, and subtracting tz/24 turns local noon into UT.
    return modAstro::DiaJuliano(anio, mes, dia, 0.5) - tz / 24.0;
}

}  // namespace RuedaFases

frmFasesLuna::frmFasesLuna(ServiciosMain& principal, QWidget* propietario)
    : QDialog(propietario), principal_(principal) {
    using EstiloPlanners::Etiqueta;
    setObjectName(NombresHerramientas::FASES);
    setWindowTitle(QStringLiteral("Fases de la Luna del mes"));
    setModal(false);
    EstiloPlanners::AplicarFondo(this);

    lblMes = Etiqueta(this, "lblMes", QStringLiteral("Mes:"));
    lblAno = Etiqueta(this, "lblAno", QStringLiteral("Año:"));
    lblInstr = Etiqueta(this, "lblInstr", QStringLiteral("Clic en un día para ir a esa fecha."), true);
    lblInstr->setWordWrap(true);
    cmbMes = new QComboBox(this);
    cmbMes->setObjectName(QStringLiteral("cmbMes"));
    cmbMes->setEditable(false);
    txtAno = new QLineEdit(this);
    txtAno->setObjectName(QStringLiteral("txtAno"));
    txtAno->setMaximumWidth(80);
    cmdMostrar = new QPushButton(QStringLiteral("Mostrar"), this);
    cmdMostrar->setObjectName(QStringLiteral("cmdMostrar"));
    cmdMostrar->setAutoDefault(false);
    cmdCerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cmdCerrar->setObjectName(QStringLiteral("cmdCerrar"));
    cmdCerrar->setAutoDefault(false);
    picRueda = new PictureBox(this);
    picRueda->setObjectName(QStringLiteral("picRueda"));
    // The fixed size keeps the geometry the same between drawing and clicking; 420 px gives R =
    // 210 − 36 = 174.
    picRueda->setFixedSize(420, 420);
    picRueda->SetBackColor(ColorRGB(0, 0, 0));

    auto* g = new QGridLayout(this);
    g->addWidget(lblMes, 0, 0);
    g->addWidget(cmbMes, 0, 1);
    g->addWidget(lblAno, 0, 2);
    g->addWidget(txtAno, 0, 3);
    g->addWidget(cmdMostrar, 0, 4);
    g->addWidget(picRueda, 1, 0, 1, 5, Qt::AlignHCenter);
    g->addWidget(lblInstr, 2, 0, 1, 4);
    g->addWidget(cmdCerrar, 2, 4);
    g->setColumnStretch(1, 1);

    connect(cmdMostrar, &QPushButton::clicked, this, &frmFasesLuna::DibujarRueda);
    connect(cmdCerrar, &QPushButton::clicked, this, &frmFasesLuna::cmdCerrar_Click);
    connect(picRueda, &PictureBox::MouseDown, this, &frmFasesLuna::picRueda_MouseDown);
    Form_Load();
}

void frmFasesLuna::Form_Load() {
    Retraducir();
    modGrafico::ModernizarFuentes(this);
    cmbMes->clear();
    cmbMes->addItems(RuedaFases::NombresMeses());
    const QDate hoy = Reloj::Hoy();
    // The year comes from the main window when it reads as a valid year, else from today. The
    // month always starts at today's month.
    txtAno->setText(QString::number(RuedaFases::LeerAnio(principal_.TextoAnio()).value_or(hoy.year())));
    cmbMes->setCurrentIndex(hoy.month() - 1);
}

void frmFasesLuna::Retraducir() {
    setWindowTitle(T(QStringLiteral("fasesluna.titulo")));
    cmdMostrar->setText(T(QStringLiteral("fasesluna.btn.mostrar")));
    cmdCerrar->setText(T(QStringLiteral("fasesluna.btn.cerrar")));
    lblMes->setText(T(QStringLiteral("fasesluna.lbl.mes")));
    lblAno->setText(T(QStringLiteral("fasesluna.lbl.ano")));
    lblInstr->setText(T(QStringLiteral("fasesluna.lbl.instr")));
}

void frmFasesLuna::DibujarRueda() {
    // Clearing first leaves the invalid-year message alone in the picture.
    picRueda->Cls();
    const std::optional<int> anio = RuedaFases::LeerAnio(txtAno->text());
    if (!anio) {
        picRueda->SetForeColor(ColorRGB(255, 255, 255));
        picRueda->DrawText(8, 8, QStringLiteral("Año no válido"));
        // With no wheel on screen, clicks are ignored.
        diasRueda = 0;
        picRueda->update();
        return;
    }
    anioRueda = *anio;
    // An empty combo has index −1, which the clamp turns into month 1.
    mesRueda = std::clamp(cmbMes->currentIndex(), 0, 11) + 1;
    diasRueda = RuedaFases::DiasDelMes(mesRueda, anioRueda);
    const double tz = BusquedaAzimut::HusoCaja(principal_);

    const std::optional<RuedaFases::Geometria> geo =
        RuedaFases::GeometriaDe(picRueda->ScaleWidth(), picRueda->ScaleHeight(), diasRueda);
    if (!geo) {
        picRueda->update();
        return;
    }
    const RuedaFases::Geometria& g = *geo;
    const QString titulo = cmbMes->currentText() + u' ' + QString::number(anioRueda);
    picRueda->SetForeColor(ColorRGB(224, 224, 224));
    picRueda->DrawText(g.cx - picRueda->TextWidth(titulo) / 2, g.cy - picRueda->TextHeight(titulo) / 2, titulo);
    for (int d = 1; d <= diasRueda; ++d) {
        const QPointF c = RuedaFases::CentroDia(g, d);
        double fase, iluminada, distKm;
        modAstro::FaseLuna(RuedaFases::JDMediodiaLocal(anioRueda, mesRueda, d, tz), fase, iluminada, distKm);
        DiscoLunar::DibujarLunaEn(*picRueda, static_cast<float>(c.x()), static_cast<float>(c.y()), g.r, fase);
        const QString numero = QString::number(d);
        const double tx = c.x() - picRueda->TextWidth(numero) / 2, ty = c.y() - picRueda->TextHeight(numero) / 2;
        picRueda->SetForeColor(ColorRGB(0, 0, 0));
        // A black copy one pixel down and right sits under the white number, keeping it readable
        // over bright moon pictures.
        picRueda->DrawText(tx + 1, ty + 1, numero);
        picRueda->SetForeColor(ColorRGB(255, 255, 255));
        picRueda->DrawText(tx, ty, numero);
    }
    picRueda->update();
}

void frmFasesLuna::picRueda_MouseDown(int /*button*/, int /*shift*/, float x, float y) {
    if (diasRueda < 1) return;
    const std::optional<RuedaFases::Geometria> g =
        RuedaFases::GeometriaDe(picRueda->ScaleWidth(), picRueda->ScaleHeight(), diasRueda);
    if (!g) return;
    // The day found opens at 12:00 of the wheel's month and year.
    if (const std::optional<int> dia = RuedaFases::DiaEnPunto(*g, x, y))
        principal_.IrAFechaHora(anioRueda, mesRueda, *dia, 12, 0);
}

void frmFasesLuna::cmdCerrar_Click() { hide(); }

void frmFasesLuna::closeEvent(QCloseEvent* e) {
    // The close is ignored and the window only hidden, so the wheel and the boxes persist.
    e->ignore();
    hide();
}
