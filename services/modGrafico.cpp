#include "services/modGrafico.h"

#include <QFont>
#include <QWidget>

namespace modGrafico {

namespace {

const QString FuenteAntigua = QStringLiteral("MS Sans Serif");
const QString FuenteNueva = QStringLiteral("Verdana");

bool EsSuperficieExenta(const QWidget* w) {
    const QString n = w->objectName();
    return n == u"picMap" || n == u"picTimeline" || n == u"picScrub";
}

// The controls of a window in creation order, without the windows it owns.
void ReunirControles(QWidget* padre, QList<QWidget*>& controles) {
    for (QObject* o : padre->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow()) continue;
        controles << w;
        ReunirControles(w, controles);
    }
}

void CambiarFamilia(QWidget* w, const QString& familia) {
    QFont f = w->font();
    f.setFamily(familia);
    w->setFont(f);
}

}  // namespace

void ModernizarFuentes(QWidget* ventana) {
    if (!ventana) return;
    QList<QWidget*> controles;
    ReunirControles(ventana, controles);
    // Controls inherit the window's font: the exempt surfaces hold on to theirs first.
    for (QWidget* w : controles)
        if (EsSuperficieExenta(w) && w->font().family() == FuenteAntigua) CambiarFamilia(w, FuenteAntigua);
    if (ventana->font().family() == FuenteAntigua) CambiarFamilia(ventana, FuenteNueva);
    for (QWidget* w : controles)
        if (!EsSuperficieExenta(w) && w->font().family() == FuenteAntigua) CambiarFamilia(w, FuenteNueva);
}

}  // namespace modGrafico
