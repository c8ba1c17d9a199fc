#include "planners/PanelResultados.h"

#include "planners/TextoResultados.h"
#include "services/ServiciosMain.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace EstiloPlanners {

void AplicarFondo(QWidget* ventana) {
    ventana->setAutoFillBackground(true);
    QPalette p = ventana->palette();
    p.setColor(QPalette::Window, QColor(64, 64, 64));
    ventana->setPalette(p);
}

QLabel* Etiqueta(QWidget* padre, const char* nombre, const QString& texto, bool nota) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setAutoFillBackground(false);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, nota ? QColor(192, 192, 192) : QColor(224, 224, 224));
    l->setPalette(p);
    return l;
}

void FuenteFija(QWidget* w) {
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    w->setFont(f);
}

}  // namespace EstiloPlanners

namespace {

// The hourglass for the life of a search.
struct CursorEspera {
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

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
    lblEstado->repaint();
    QString texto;
    {
        CursorEspera espera;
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
    if (!item || !item->isSelected()) return;
    if (const auto f = TextoResultados::LeerLinea(item->text()))
        principal_.IrAFechaHora(f->anio, f->mes, f->dia, f->hora, f->minuto);
}
