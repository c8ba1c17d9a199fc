#include "services/modPantalla.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace modPantalla {

namespace {

struct Fijada {
    QSize area, marco;
};
Fijada& fijada() {
    static Fijada f;
    return f;
}

// The frame the window manager put around a shown window; empty without one.
QSize MarcoMedido(const QWidget* w) {
    if (!w || !w->isWindow() || !w->isVisible()) return {};
    const QSize m = w->frameGeometry().size() - w->geometry().size();
    return m.height() > 0 ? m : QSize();
}

// The size hint with the height a content of word-wrapped texts needs at the hint's width.
QSize HintConAltura(const QWidget* w) {
    QSize s = w->sizeHint();
    if (w->hasHeightForWidth()) s.setHeight(std::max(s.height(), w->heightForWidth(s.width())));
    return s;
}

// A frameless scroll area whose size hints are its content's, the minimum bounded by the
// screen: a window laid out around it grows with its content until the screen is full.
class DesplazableAjustado : public QScrollArea {
public:
    explicit DesplazableAjustado(QWidget* padre) : QScrollArea(padre) {
        setObjectName(QStringLiteral("desplazable"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
    }

    QSize sizeHint() const override { return widget() ? HintConAltura(widget()) : QScrollArea::sizeHint(); }

    QSize minimumSizeHint() const override {
        const QWidget* c = widget();
        if (!c) return QScrollArea::minimumSizeHint();
        const QSize minimo = c->minimumSizeHint().expandedTo(c->minimumSize());
        const QSize cabe = CabeEnPantalla(minimo, this);
        // A side that scrolls puts its scroll bar across the other one.
        const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        QSize m = cabe;
        if (cabe.height() < minimo.height()) m.rwidth() += barra;
        if (cabe.width() < minimo.width()) m.rheight() += barra;
        return CabeEnPantalla(m, this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // The content's layout changed (a new text, another language): the window's minimum
        // is worked out again.
        if (o == widget() && e->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(o, e);
    }
};

}  // namespace

QSize TamanoQueCabe(QSize deseado, QSize disponible, QSize marco) {
    QSize t = deseado;
    if (disponible.width() > 0) t.setWidth(std::min(t.width(), std::max(disponible.width() - marco.width(), 1)));
    if (disponible.height() > 0) t.setHeight(std::min(t.height(), std::max(disponible.height() - marco.height(), 1)));
    return t;
}

QSize AreaDisponible(const QWidget* w) {
    if (fijada().area.isValid()) return fijada().area;
    const QScreen* pantalla = w ? w->screen() : nullptr;
    if (!pantalla) pantalla = QGuiApplication::primaryScreen();
    return pantalla ? pantalla->availableGeometry().size() : QSize();
}

QSize Marco(const QWidget* ventana) {
    if (fijada().area.isValid()) return fijada().marco;
    if (const QSize m = MarcoMedido(ventana ? ventana->window() : nullptr); m.isValid()) return m;
    // The window manager draws every frame alike.
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (const QSize m = MarcoMedido(w); m.isValid()) return m;
    return MARCO_PX;
}

QSize AreaCliente(const QWidget* w) {
    const QSize area = AreaDisponible(w);
    return area.isValid() ? TamanoQueCabe(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), area, Marco(w)) : QSize();
}

QSize CabeEnPantalla(QSize deseado, const QWidget* w) { return TamanoQueCabe(deseado, AreaDisponible(w), Marco(w)); }

void FijarAreaDisponible(QSize area, QSize marco) { fijada() = {area, marco}; }

QScrollArea* EnvolverEnDesplazable(QWidget* ventana) {
    QLayout* disposicion = ventana->layout();
    if (!disposicion) return nullptr;
    auto* contenido = new QWidget;
    contenido->setObjectName(QStringLiteral("contenidoDesplazable"));
    // The layout leaves the window and takes its controls along into the content.
    contenido->setLayout(disposicion);
    auto* area = new DesplazableAjustado(ventana);
    area->setWidget(contenido);
    auto* v = new QVBoxLayout(ventana);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(area);
    return area;
}

QSize TamanoUsual(QWidget* ventana) {
    ventana->ensurePolished();
    return HintConAltura(ventana);
}

void AjustarAPantalla(QWidget* ventana, QSize deseado) {
    if (!deseado.isValid()) deseado = TamanoUsual(ventana);
    ventana->resize(CabeEnPantalla(deseado, ventana));
}

}  // namespace modPantalla
