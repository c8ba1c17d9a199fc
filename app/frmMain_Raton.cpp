// frmMain: the pointer on the map picture, the click and inertia timers, the wheel hook, and
// the zoom, globe/map, centre and base-map controls. The gestures themselves are RatonMapa's,
// the globe's own steps GestosGlobo's; RatonMain turns picMap's mouse events into the pointer
// control's calls, answers what it asks of the window and hands it the globe.
#include "app/frmMain.h"

#include "services/modI18n.h"
#include "app/modRueda.h"
#include "map/GeometriaMapa.h"
#include "map/RatonMapa.h"
#include "map/modHTTP.h"
#include "map/modMap.h"
#include "map/modOpenGL.h"
#include "views3d/GestosGlobo.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <cmath>

// Child QObject of the main window, so it is deleted with it; adapts picMap's Qt events to
// ControlRaton and answers ControlRaton's questions from the window's state.
class RatonMain : public QObject, public RatonMapa::VentanaRaton {
public:
    explicit RatonMain(frmMain& v) : QObject(&v), v_(v), globo(v.Globo, v.Vista), control(*this, globo) {
        tmrClick = new QTimer(this);
        tmrClick->setObjectName(QStringLiteral("tmrClick"));
        // The timer is started and stopped only by ArmarClic and DesarmarClic below; its timeout
        // goes straight to the pointer control.
        connect(tmrClick, &QTimer::timeout, this, [this] { control.tmrClick_Timer(); });
    }

    // ---- picMap's mouse events
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // Events of any other object pass through untouched.
        if (objeto != v_.picMap) return false;
        switch (evento->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(evento);
            const float x = static_cast<float>(m->position().x());
            const float y = static_cast<float>(m->position().y());
            // Shift is the only modifier passed on, as RatonMapa::TECLA_SHIFT or 0.
            const int shift = (m->modifiers() & Qt::ShiftModifier) ? RatonMapa::TECLA_SHIFT : 0;
            if (evento->type() == QEvent::MouseButtonPress) control.MouseDown(Boton(m->button()), shift, x, y);
            if (evento->type() == QEvent::MouseButtonRelease) control.MouseUp(Boton(m->button()), shift, x, y);
            if (evento->type() == QEvent::MouseMove) control.MouseMove(Botones(m->buttons()), shift, x, y);
            if (evento->type() == QEvent::MouseButtonDblClick && m->button() == Qt::LeftButton) control.DblClick();
            // Press, release, move and double-click are all consumed, so picMap's own handlers
            // never see them; a double-click with a button other than the left one is swallowed
            // without a call.
            return true;
        }
        case QEvent::Leave:
            // Leave is reported but not consumed.
            control.MouseLeave();
            return false;
        default:
            return false;
        }
    }

    // ---- RatonMapa::VentanaRaton
    bool Ocupado() const override { return v_.Ocupado; }
    bool Cerrando() const override { return v_.Cerrando; }
    int Zoom() const override { return v_.Vista.Zoom; }
    std::int32_t AnchoPx() const override { return v_.Vista.AnchoPx; }
    std::int32_t AltoPx() const override { return v_.Vista.AltoPx; }
    bool TieneObs() const override { return v_.TieneObs(); }
    bool TieneTgt() const override { return v_.TieneTgt(); }
    bool CercaDeObservador(std::int32_t x, std::int32_t y) const override {
        return GeometriaMapa::PuntoCercaDe(v_.Vista, x, y, v_.obsLat(), v_.obsLon(), v_.obsLonMapa());
    }
    bool CercaDeObjetivo(std::int32_t x, std::int32_t y) const override {
        return GeometriaMapa::PuntoCercaDe(v_.Vista, x, y, v_.TgtLat(), v_.TgtLon(), v_.TgtLonMapa());
    }
    void PixelALatLon(std::int32_t x, std::int32_t y, double& lon, double& lat) const override {
        modMap::PixelVistaALatLon(v_.Vista, x, y, lon, lat);
    }
    void EstablecerObservador(double lat, double lon, double lonMapa) override {
        v_.EstablecerObservador(lat, lon, lonMapa);
    }
    void EstablecerObjetivo(double lat, double lon, double lonMapa) override {
        v_.EstablecerObjetivo(lat, lon, true, lonMapa);
    }
    void MostrarObjetivo() override {
        // Nothing happens if the target is already shown; ticking the checkbox keeps it in step
        // with the option, and the direct option change is used only when the box does not exist.
        if (v_.OpcionesMapa.mostrarObjetivo) return;
        if (auto* c = v_.findChild<QCheckBox*>(QStringLiteral("chkMostrarObjetivo"))) {
            c->setChecked(true);  // its handler repaints
            return;
        }
        RepintadoMapa::OpcionesMapa o = v_.OpcionesMapa;
        o.mostrarObjetivo = true;
        v_.EstablecerOpcionesMapa(o);
    }
    void ApagarHorizonteReal() override {
        if (v_.chkHorizonteReal) v_.chkHorizonteReal->setChecked(false);  // its handler reacts
    }
    void MoverVista(std::int32_t dx, std::int32_t dy) override {
        // For instance, if normalisation takes a centre of 190 to -170, the markers' copies move
        // by -360, staying where they were drawn.
        modMap::MoverVista(v_.Vista, dx, dy);
        // Whole turns only: the same tiles, and the pixel range never runs out.
        const double antes = v_.Vista.CentroLon;
        v_.Vista.CentroLon = GeometriaMapa::NormalizarLongitud(v_.Vista.CentroLon);
        v_.DesplazarCopiasMarcadores(v_.Vista.CentroLon - antes);
    }
    void ZoomVistaEnPunto(std::int32_t x, std::int32_t y, int delta) override {
        // The step is narrowed to 16 bits for modMap.
        modMap::ZoomVistaEnPunto(v_.Vista, x, y, static_cast<std::int16_t>(delta));
    }
    void ZoomVistaEnCentro(int delta) override { modMap::ZoomVistaEnCentro(v_.Vista, static_cast<std::int16_t>(delta)); }
    void ActualizarPanelInfo(bool rapido) override { v_.ActualizarPanelInfo(rapido); }
    void RedibujarMapa() override { v_.RedibujarMapa(); }
    void RefrescarTodo() override { v_.RefrescarTodo(); }
    void SincronizarVista3D(bool completo) override { v_.SincronizarVista3D(completo); }
    void PrecargarTexturasVisibles() override { modMap::PrecargarTexturasVisibles(v_.Vista); }
    void ProgramarDescargas(bool vaciar) override { v_.ProgramarDescargas(vaciar); }
    void CargarCapaLPSiActiva() override {
        if (v_.CapaLPActiva) v_.CargarCapaLP();
    }
    void EscribirCursor(const QString& texto) override {
        if (v_.lblCursor) v_.lblCursor->setText(texto);
    }
    void EscribirCoordObservador(const QString& texto) override {
        if (v_.lblObsCoord) v_.lblObsCoord->setText(texto);
    }
    void EscribirCoordObjetivo(const QString& texto) override {
        if (v_.lblTgtCoord) v_.lblTgtCoord->setText(texto);
    }
    int TiempoDobleClic() const override { return QApplication::doubleClickInterval(); }
    // Calling start on a running QTimer restarts it, so each arming counts the interval from now.
    void ArmarClic(int intervaloMs) override {
        tmrClick->setInterval(intervaloMs);
        tmrClick->start();
    }
    void DesarmarClic() override { tmrClick->stop(); }
    void IniciarInercia() override {
        if (v_.tmrInercia) v_.tmrInercia->start();
    }
    void DetenerInercia() override {
        if (v_.tmrInercia) v_.tmrInercia->stop();
    }
    // The point may lie outside the picture (negative or beyond its size); true is returned
    // whenever picMap exists.
    bool PunteroEnMapa(std::int32_t& x, std::int32_t& y) const override {
        if (!v_.picMap) return false;
        const QPoint p = v_.picMap->mapFromGlobal(QCursor::pos());
        x = p.x();
        y = p.y();
        return true;
    }

    QTimer* tmrClick = nullptr;
    frmMain& v_;
    // Declared before control, and C++ builds members in declaration order, so control receives an
    // already-built globe.
    GestosGlobo::ControlGlobo globo;
    RatonMapa::ControlRaton control;

private:
    // Any other button maps to 0.
    static int Boton(Qt::MouseButton b) {
        if (b == Qt::LeftButton) return RatonMapa::BOTON_IZQUIERDO;
        if (b == Qt::RightButton) return RatonMapa::BOTON_DERECHO;
        if (b == Qt::MiddleButton) return RatonMapa::BOTON_CENTRAL;
        return 0;
    }
    // The held buttons are OR-ed as flags: left and right together give BOTON_IZQUIERDO |
    // BOTON_DERECHO.
    static int Botones(Qt::MouseButtons b) {
        return ((b & Qt::LeftButton) ? RatonMapa::BOTON_IZQUIERDO : 0) |
               ((b & Qt::RightButton) ? RatonMapa::BOTON_DERECHO : 0) |
               ((b & Qt::MiddleButton) ? RatonMapa::BOTON_CENTRAL : 0);
    }
};

void frmMain::ConectarRatonMapa() {
    // Runs once: a second call, or one before picMap exists, does nothing.
    if (ratonMapa_ != nullptr || picMap == nullptr) return;
    ratonMapa_ = new RatonMain(*this);
    if (Frame1 != nullptr && layoutFrame1 != nullptr) {
        // Zoom, globe/map, centre and base map; captions and list items until the
        // re-translation sets the language's.
        auto* fila = new QHBoxLayout;
        auto boton = [&](const char* nombre, const QString& texto, void (frmMain::*clic)()) {
            auto* b = new QPushButton(texto, Frame1);
            b->setObjectName(QString::fromLatin1(nombre));
            fila->addWidget(b);
            connect(b, &QPushButton::clicked, this, clic);
            return b;
        };
        // One sign each: narrow buttons, leaving the row's width to the captions.
        for (QPushButton* b : {boton("cmdZoomOut", QStringLiteral("−"), &frmMain::cmdZoomOut_Click),
                               boton("cmdZoomIn", QStringLiteral("+"), &frmMain::cmdZoomIn_Click)})
            b->setFixedWidth(b->sizeHint().height() + 6);
        boton("cmdGloboMapa", modI18n::T(QStringLiteral("main.btn.globo_mapa")), &frmMain::cmdGloboMapa_Click);
        boton("cmdCentrar", modI18n::T(QStringLiteral("main.btn.centrar")), &frmMain::cmdCentrar_Click);
        auto* lista = new QComboBox(Frame1);
        lista->setObjectName(QStringLiteral("cmbProvider"));
        lista->addItems({modI18n::T(QStringLiteral("main.provider.osm")), modI18n::T(QStringLiteral("main.provider.topo")),
                         modI18n::T(QStringLiteral("main.provider.esri"))});
        // A row of its own, as wide as its longest item needs.
        lista->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        auto* filaLista = new QHBoxLayout;
        filaLista->addWidget(lista, 1);
        connect(lista, &QComboBox::currentIndexChanged, this, [this](int i) {
            // -1 comes when the list is left empty and is ignored.
            if (i >= 0) cmbProvider_Click(i);
        });
        // Both rows go before the layout's last item: with three items the buttons row lands at 2
        // and the list row at 3, ahead of the original last item.
        layoutFrame1->insertLayout(layoutFrame1->count() - 1, fila);
        layoutFrame1->insertLayout(layoutFrame1->count() - 1, filaLista);
    }
    picMap->setMouseTracking(true);  // the cursor label and the globe's hover
    picMap->installEventFilter(ratonMapa_);
    if (tmrInercia) {
        tmrInercia->setInterval(RatonMapa::INTERVALO_INERCIA_MS);
        // The connection's context is ratonMapa_, so it ends when that object is destroyed.
        connect(tmrInercia, &QTimer::timeout, ratonMapa_, [this] { ratonMapa_->control.tmrInercia_Timer(); });
    }
}

void frmMain::InstalarRuedaMapa() {
    modRueda::InstalarRuedaMapa(this, [this](int delta) { RuedaEvento(delta); });
}

void frmMain::QuitarRatonMapa() {
    // The wheel hook is removed, then the picture's filter, and the pending click timer is
    // stopped.
    modRueda::QuitarRuedaMapa();
    QuitarFiltrosMapa();
    if (ratonMapa_ != nullptr) ratonMapa_->tmrClick->stop();
}

void frmMain::QuitarFiltrosMapa() {
    // The wheel hook is removed only if this window holds it, so another window's hook stays.
    if (modRueda::VentanaConRueda() == this) modRueda::QuitarRuedaMapa();
    if (picMap != nullptr && ratonMapa_ != nullptr) picMap->removeEventFilter(ratonMapa_);
}

void frmMain::RuedaEvento(int delta) {
    if (TransicionEnCurso) return;  // a switch's effect is playing
    if (ratonMapa_ != nullptr) ratonMapa_->control.RuedaEvento(delta);
}

void frmMain::RepicarCielo() {
    if (ratonMapa_ != nullptr) ratonMapa_->control.Repicar();
}

void frmMain::cmdZoomIn_Click() {
    if (TransicionEnCurso) return;  // a switch's effect is playing
    if (ratonMapa_ != nullptr) ratonMapa_->control.cmdZoomIn_Click();
}

void frmMain::cmdZoomOut_Click() {
    if (TransicionEnCurso) return;  // a switch's effect is playing
    if (ratonMapa_ != nullptr) ratonMapa_->control.cmdZoomOut_Click();
}

void frmMain::cmdGloboMapa_Click() {
    // The effect lets the message loop run: a second press then would start a switch inside it.
    if (TransicionEnCurso) return;
    // The old zoom is kept so the view synchronisation and the transition effect can start from
    // it.
    const int anterior = Vista.Zoom;
    const RatonMapa::CambioGloboMapa c = RatonMapa::CalcularCambioGloboMapa(Vista.Zoom, ZoomMapaGuardado);
    Vista.Zoom = c.zoom;
    ZoomMapaGuardado = c.zoomGuardado;
    SincronizarVistaGloboMapa(anterior);
    AnimarTransicion(anterior);
    // The caption key comes from the switch's result, so the button names the mode the next press
    // leads to.
    if (auto* boton = findChild<QPushButton*>(QStringLiteral("cmdGloboMapa"))) boton->setText(modI18n::T(c.claveTitulo));
    modOpenGL::EstablecerSinSwap(false);
    RefrescarTodo();
}

void frmMain::cmdCentrar_Click() {
    if (!TieneObs()) return;
    // On the copy of the world the observer was put on, where the picture shows several.
    Vista.CentroLon = std::isfinite(obsLonMapa_) ? obsLonMapa_ : obsLon();
    Vista.CentroLat = obsLat();
    RefrescarTodo();
}

void frmMain::cmbProvider_Click(int indice) {
    // The list's order fixes the numbers: 0 for the first item, then 1 and 2.
    modHTTP::EstablecerProveedor(static_cast<std::int16_t>(indice));
    modMap::LiberarTexturasMapa();  // every texture belongs to the previous base map
    RefrescarTodo();
}
