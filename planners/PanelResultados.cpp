/*
 * Builds the result panel the planners share: header, list and status stacked without margins,
 * with header and list in a fixed-pitch font so the columns line up. Buscar empties the list,
 * paints the status before the blocking service runs and keeps the wait cursor up through the
 * service and the optional callback; MostrarTexto then fills the list. A double click reads the
 * line's date back and sends the main window there.
 */
#include "planners/PanelResultados.h"

#include "planners/TextoResultados.h"
#include "services/CursorEspera.h"
#include "services/ServiciosMain.h"

#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace EstiloPlanners {

QLabel* Etiqueta(QWidget* padre, const char* nombre, const QString& texto, bool nota) {
    return EstiloOscuro::Etiqueta(padre, nombre, texto, nota ? EstiloOscuro::NOTA : EstiloOscuro::TEXTO);
}

void FuenteFija(QWidget* w) {
    // The style hint and fixed pitch let Qt substitute another monospace font when this family is
    // absent.
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    w->setFont(f);
}

}  // namespace EstiloPlanners

PanelResultados::PanelResultados(ServiciosMain& principal, QWidget* padre) : QWidget(padre), principal_(principal) {
    lblCabecera = EstiloPlanners::Etiqueta(this, "lblCabecera", QString());
    EstiloPlanners::FuenteFija(lblCabecera);
    lstResultados = new QListWidget(this);
    lstResultados->setObjectName(QStringLiteral("lstResultados"));
    EstiloPlanners::FuenteFija(lstResultados);
    lblEstado = EstiloPlanners::Etiqueta(this, "lblEstado", QString());
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(lblCabecera);
    v->addWidget(lstResultados, 1);
    v->addWidget(lblEstado);
    connect(lstResultados, &QListWidget::itemDoubleClicked, this, &PanelResultados::lstResultados_DblClick);
}

void PanelResultados::Buscar(const std::function<QString()>& servicio, const std::function<void()>& antesDeListar) {
    lstResultados->clear();
    lblEstado->setText(QStringLiteral("Buscando..."));
    // repaint paints at once, since the service blocks the event loop until it returns.
    lblEstado->repaint();
    QString texto;
    {
        // The scope ends the wait cursor before the lines are added and counted.
        const CursorEspera espera;
        texto = servicio();
        if (antesDeListar) antesDeListar();
    }
    MostrarTexto(texto);
}

int PanelResultados::MostrarTexto(const QString& texto) {
    const QStringList lineas = TextoResultados::PartirLineas(texto);
    lstResultados->addItems(lineas);
    lblEstado->setText(QString::number(lineas.size()) + QStringLiteral(" resultado(s)"));
    return static_cast<int>(lineas.size());
}

void PanelResultados::lstResultados_DblClick() {
    const QListWidgetItem* item = lstResultados->currentItem();
    // Nothing happens without a current item or when it is not selected.
    if (!item || !item->isSelected()) return;
    if (const auto f = TextoResultados::LeerLinea(item->text()))
        principal_.IrAFechaHora(f->anio, f->mes, f->dia, f->hora, f->minuto);
}
