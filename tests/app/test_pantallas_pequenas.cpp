// Every window of the program on a laptop's and a netbook's screen, in each language: opened from
// its menu, it fits the screen's available area; on 1366 x 720 nothing in it is cut, squeezed or
// scrolled; on 1024 x 600 every control lies whole inside the window or inside a scroll area's
// content, never squeezed below its smallest size nor on top of another control.
#include "apoyo_ventana.h"
#include "map/SuperficieMapa.h"
#include "platform/PictureBox.h"
#include "platform/RegistroVentanas.h"
#include "services/modI18n.h"
#include "services/modPantalla.h"
#include "tests/support/apoyo_espera.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <functional>

namespace {

// A control a user reads or works: its inner parts (a combo's box, a list's scroll bars) go
// with it.
bool EsControl(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p))
            return false;
    if (auto* l = qobject_cast<const QLabel*>(w)) return !l->text().isEmpty() || l->pixmap().cacheKey() != 0;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const PictureBox*>(w);
}

// The content of the nearest scroll area around the control, or the window.
QWidget* Contenedor(QWidget* w, QWidget* ventana) {
    for (QWidget* p = w->parentWidget(); p && p != ventana; p = p->parentWidget()) {
        QWidget* vista = p->parentWidget();
        auto* area = vista ? qobject_cast<QScrollArea*>(vista->parentWidget()) : nullptr;
        if (area && area->widget() == p) return p;
    }
    return ventana;
}

// Shown and exposed by the display server. Before that the server may still report the size the
// window was created with (100 x 30) and Qt lays the window out at it for a moment: a loaded
// machine measured windows squeezed that way.
void EsperarExpuesta(QWidget* ventana) {
    QApplication::processEvents();
    EXPECT_TRUE(apoyo_espera::Hasta([ventana] { return !ventana->windowHandle() || ventana->windowHandle()->isExposed(); }))
        << ventana->objectName().toStdString() << " was never exposed";
    QApplication::processEvents();
}

QString Nombre(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// What keeps a part of the window out of reach on a screen of this available area; with
// `entera`, also what scrolls. Empty when all is well.
QStringList Defectos(QWidget* ventana, bool entera) {
    QStringList fallos;
    if (modPantalla::CabeEnPantalla(ventana->size(), ventana) != ventana->size())
        fallos << QStringLiteral("window %1x%2 larger than the screen").arg(ventana->width()).arg(ventana->height());
    struct Visto {
        QWidget* w;
        QWidget* contenedor;
        QRect r;
    };
    QList<Visto> vistos;
    for (QWidget* w : ventana->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(ventana) || !EsControl(w)) continue;
        QWidget* contenedor = Contenedor(w, ventana);
        const QRect r(w->mapTo(contenedor, QPoint(0, 0)), w->size());
        const QString n = Nombre(w);
        if (!contenedor->rect().contains(r)) fallos << n + QStringLiteral(" outside its window or scroll area") + QStringLiteral(" %1,%2 %3x%4 in %5x%6").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(contenedor->width()).arg(contenedor->height());
        const int minimo = w->hasHeightForWidth() ? std::max(w->minimumSizeHint().height(), w->heightForWidth(w->width()))
                                                   : w->minimumSizeHint().height();
        if (w->height() < minimo) fallos << QStringLiteral("%1 squeezed to %2 px of %3").arg(n).arg(w->height()).arg(minimo);
        for (const Visto& o : vistos)
            if (o.contenedor == contenedor && o.r.intersects(r) && !o.w->isAncestorOf(w) && !w->isAncestorOf(o.w))
                fallos << n + QStringLiteral(" over ") + Nombre(o.w);
        vistos.append({w, contenedor, r});
    }
    if (entera)
        for (QScrollArea* a : ventana->findChildren<QScrollArea*>())
            if (a->verticalScrollBar()->maximum() > 0 || a->horizontalScrollBar()->maximum() > 0)
                fallos << Nombre(a) + QStringLiteral(" scrolls");
    return fallos;
}

struct Caso {
    QSize area;
    const char* idioma;
    QSize marco = modPantalla::MARCO_PX;  // the window manager's frame
};
// A light window manager's frame (openbox: 1 px at the sides, a 20 px title bar, a 5 px handle).
constexpr QSize MARCO_LIGERO{2, 25};
void PrintTo(const Caso& c, std::ostream* os) { *os << c.area.width() << "x" << c.area.height() << " " << c.idioma; }

class VentanasEnPantalla : public PruebaVentanaConServidor, public ::testing::WithParamInterface<Caso> {
protected:
    void SetUp() override {
        if (!SuperficieMapa::OpenGLDisponible()) GTEST_SKIP() << "no OpenGL on this display";
        modPantalla::FijarAreaDisponible(GetParam().area, GetParam().marco);
        // Terrarium (130, 88, 0) is 600 m: the 3D view builds flat ground from the test server.
        ASSERT_NO_FATAL_FAILURE(PrepararEntorno(QColor(130, 88, 0)));
        ventana_ = std::make_unique<frmMain>();
        ventana_->EstablecerAviso([](const QString&, const QString&) {});
        // A modal window is shown, laid out and handed back to the test.
        ventana_->EstablecerEjecucionModal([this](QDialog& d) {
            d.show();
            EsperarExpuesta(&d);
            modal_ = &d;
            d.hide();
            return 0;
        });
        ventana_->Form_Load();
        ventana_->CambiarIdioma(QString::fromLatin1(GetParam().idioma));
        ventana_->EstablecerObservador(40.4168, -3.7038);
        QApplication::processEvents();
    }
    void TearDown() override {
        PruebaVentanaConServidor::TearDown();
        modPantalla::FijarAreaDisponible({});
        modI18n::DescargarIdiomas();
    }

    QPointer<QDialog> modal_;
};

// Each window of the menus: its entry, and the name it is registered under (empty: the modal
// window handed to the test).
struct Entrada {
    QAction* frmMain::*accion;
    const char* ventana;
};
const Entrada ENTRADAS[] = {
    {&frmMain::mnuHerrSombra, "frmCalcSombra"},
    {&frmMain::mnuHerrCdV, ""},
    {&frmMain::mnuHerrPdC, ""},
    {&frmMain::mnuHerrBuscar, "frmBuscarSolLunaAzimut"},
    {&frmMain::mnuHerrEventos, "frmEventos"},
    {&frmMain::mnuHerrMejorVL, "frmMejorVL"},
    {&frmMain::mnuHerrFases, "frmFasesLuna"},
    {&frmMain::mnuHerrAstroSujeto, "frmCalcAstroSujeto"},
    {&frmMain::mnuHerrAstroObjeto, "frmAstroObjeto"},
    {&frmMain::mnuHerrSolarigrafia, "frmSolarigrafia"},
    {&frmMain::mnuHerrVista3D, "frmVista3D"},
    {&frmMain::mnuFotoEsfera, "frmFotoEsfera"},
    {&frmMain::mnuConfigGeneral, ""},
    {&frmMain::mnuCdV, "frmCdV"},
    {&frmMain::mnuCache, ""},
    {&frmMain::mnuAcerca, ""},
};

TEST_P(VentanasEnPantalla, CadaVentanaCabeYSeAlcanza) {
    frmMain& v = *ventana_;
    const Caso c = GetParam();
    // A laptop's screen shows every window whole; a netbook's lets every control be reached.
    const bool entera = c.area.height() >= 720;
    const QString caso = QStringLiteral("%1x%2 %3").arg(c.area.width()).arg(c.area.height()).arg(c.idioma);
    v.show();
    EsperarExpuesta(&v);
    const auto revisar = [&](QWidget* w) {
        const QStringList d = Defectos(w, entera);
        if (!d.isEmpty()) ADD_FAILURE() << caso.toStdString() << " " << Nombre(w).toStdString() << ": " << d.join("; ").toStdString();
    };
    revisar(&v);
    for (const Entrada& e : ENTRADAS) {
        QAction* accion = v.*(e.accion);
        modal_ = nullptr;
        accion->trigger();
        QApplication::processEvents();
        QWidget* w = *e.ventana ? RegistroVentanas::Buscar(QString::fromLatin1(e.ventana)) : modal_.data();
        ASSERT_NE(w, nullptr) << accion->objectName().toStdString();
        if (*e.ventana) EsperarExpuesta(w);
        revisar(w);
        // The windows without an owner go with their closing, so that no later test finds them.
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

INSTANTIATE_TEST_SUITE_P(Pantallas, VentanasEnPantalla,
                         ::testing::Values(Caso{{1366, 720}, "es", MARCO_LIGERO}, Caso{{1366, 720}, "en", MARCO_LIGERO},
                                           Caso{{1366, 720}, "fr", MARCO_LIGERO},
                                           Caso{{1366, 768}, "fr"}, Caso{{1024, 600}, "es"}, Caso{{1024, 600}, "fr"},
                                           Caso{{1024, 570}, "en"}),
                         [](const ::testing::TestParamInfo<Caso>& i) {
                             return QStringLiteral("%1x%2_%3")
                                 .arg(i.param.area.width())
                                 .arg(i.param.area.height())
                                 .arg(i.param.idioma)
                                 .toStdString();
                         });

}  // namespace
