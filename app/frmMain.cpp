// frmMain: controls, start-up, layout, the full refresh, the title, re-translation and exit.
#include "app/frmMain.h"

#include "map/modHTTP.h"

#include "app/Cableado.h"
#include "services/DiscoLunar.h"
#include "app/DisposicionMain.h"
#include "app/LineaTiempo.h"
#include "services/modConfig.h"
#include "services/modGDIPlus.h"
#include "services/modGrafico.h"
#include "services/modI18n.h"
#include "services/modPantalla.h"
#include "engine/modAstroEstado.h"
#include "map/SuperficieMapa.h"
#include "platform/PictureBox.h"
#include "platform/Intentar.h"
#include "platform/NivelBucle.h"
#include "platform/RechazoModales.h"
#include "platform/Rutas.h"
#include "views3d/modGloboTexturas.h"
#include "platform/Reloj.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#ifndef VELMORA_COPYRIGHT
#define VELMORA_COPYRIGHT "Copyright (C) Velmora Zude Quintel"
#endif
#ifndef VELMORA_WEB
#define VELMORA_WEB "https://velmora.example.org"
#endif
#ifndef VELMORA_EMAIL
#define VELMORA_EMAIL "contacto@velmora.example.org"
#endif

using modI18n::T;
using modI18n::TF;

namespace {

QLabel* NuevaEtiqueta(QWidget* padre, const char* nombre, const QString& texto = {}) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    return l;
}

QLineEdit* NuevaCaja(QWidget* padre, const char* nombre, const QString& texto, int ancho) {
    auto* t = new QLineEdit(texto, padre);
    t->setObjectName(QString::fromLatin1(nombre));
    t->setFixedWidth(ancho);
    return t;
}

QPushButton* NuevoBoton(QWidget* padre, const char* nombre, const QString& texto) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    return b;
}

QScrollBar* NuevaBarra(QWidget* padre, const char* nombre, int min, int max, int paso, int pagina,
                       int valor) {
    auto* s = new QScrollBar(Qt::Horizontal, padre);
    s->setObjectName(QString::fromLatin1(nombre));
    s->setRange(min, max);
    s->setSingleStep(paso);
    s->setPageStep(pagina);
    s->setValue(valor);
    return s;
}

}  // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    RegistroVentanas::Registrar(this);
    Cableado::RegistrarVentanasHerramienta(*this);
    Cableado::InstalarGanchos();
    CrearControles();
    ConectarEventos();
    // A laptop screen gets a window it can show whole (the frame's decorations come on top,
    // hence the margin); the minimum size still holds.
    const QSize disponible = modPantalla::AreaCliente(this);
    const DisposicionMain::TamanoPx t =
        DisposicionMain::TamanoInicial({disponible.width(), disponible.height()});
    resize(t.ancho, t.alto);
}

frmMain::~frmMain() {
    // The pointer's and the wheel's filters call into this window: they go before the map
    // surface and the other children die with the base class, when this part is gone already.
    QuitarFiltrosMapa();
}

// ---------------------------------------------------------------- controls

void frmMain::CrearControles() {
    CrearMenus();
    mnuSalir = menuBar()->addAction(QStringLiteral("&Salir"));
    mnuSalir->setObjectName(QStringLiteral("mnuSalir"));

    auto* cliente = new QWidget(this);
    cliente->setObjectName(QStringLiteral("cliente"));
    setCentralWidget(cliente);
    cliente->installEventFilter(this);

    // The OpenGL map surface, or a plain picture where the platform has no OpenGL.
    picMap = SuperficieMapa::OpenGLDisponible() ? new SuperficieMapa(cliente) : new QWidget(cliente);
    picMap->setObjectName(QStringLiteral("picMap"));
    picMap->setAutoFillBackground(true);
    QPalette pm = picMap->palette();
    pm.setColor(QPalette::Window, QColor(30, 34, 44));
    picMap->setPalette(pm);

    picTimeline = new PictureBox(cliente);
    picTimeline->setObjectName(QStringLiteral("picTimeline"));
    picScrub = new PictureBox(cliente);
    picScrub->setObjectName(QStringLiteral("picScrub"));
    picTimeline->SetBackColor(LineaTiempo::COLOR_FONDO_TIMELINE);
    picScrub->SetBackColor(LineaTiempo::COLOR_FONDO_TIMELINE);

    CrearPanelGeneral();
    CrearPanelInfo();
    CrearControlesCampoVision();
    CrearControlesTerreno();

    tmrAnimDia = new QTimer(this);
    tmrAnimDia->setObjectName(QStringLiteral("tmrAnimDia"));
    tmrAnimDia->setInterval(200);
    tmrInercia = new QTimer(this);
    tmrInercia->setObjectName(QStringLiteral("tmrInercia"));
    tmrInercia->setInterval(16);
    // The map's check boxes, buttons and mouse need picMap and tmrInercia.
    ConectarSuperposiciones();
    ConectarRatonMapa();

    statusBar()->setSizeGripEnabled(true);

    // Design sizes of the two panel frames (twips at 15 per pixel).
    const int anchoPanel = DisposicionMain::TwipsAPixeles(DisposicionMain::ANCHO_PANEL);
    frameGeneral->setGeometry(0, 0, anchoPanel,
                              DisposicionMain::TwipsAPixeles(DisposicionMain::ALTO_FRAME_GENERAL));
    Frame1->setGeometry(0, frameGeneral->height(), anchoPanel, 600);
}

void frmMain::CrearPanelGeneral() {
    frameGeneral = new QFrame(centralWidget());
    frameGeneral->setObjectName(QStringLiteral("frameGeneral"));
    frameGeneral->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(frameGeneral);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(3);

    lblYear = NuevaEtiqueta(frameGeneral, "lblYear", QStringLiteral("Año"));
    txtYear = NuevaCaja(frameGeneral, "txtYear", QString(), 48);
    lblMonth = NuevaEtiqueta(frameGeneral, "lblMonth", QStringLiteral("Mes"));
    txtMonth = NuevaCaja(frameGeneral, "txtMonth", QString(), 30);
    lblDay = NuevaEtiqueta(frameGeneral, "lblDay", QStringLiteral("Día"));
    txtDay = NuevaCaja(frameGeneral, "txtDay", QString(), 30);
    cmdAhora = NuevoBoton(frameGeneral, "cmdAhora", QStringLiteral("Ahora"));
    auto* filaFecha = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(lblYear), static_cast<QWidget*>(txtYear),
                       static_cast<QWidget*>(lblMonth), static_cast<QWidget*>(txtMonth),
                       static_cast<QWidget*>(lblDay), static_cast<QWidget*>(txtDay)})
        filaFecha->addWidget(w);
    filaFecha->addStretch(1);
    filaFecha->addWidget(cmdAhora);
    g->addLayout(filaFecha, 0, 0, 1, 4);

    lblHour = NuevaEtiqueta(frameGeneral, "lblHour");
    lblTZ = NuevaEtiqueta(frameGeneral, "lblTZ", QStringLiteral("UTC"));
    txtTZ = NuevaCaja(frameGeneral, "txtTZ", QStringLiteral("2"), 44);
    txtTZ->installEventFilter(this);
    auto* filaHora = new QHBoxLayout;
    filaHora->addWidget(lblHour, 1);
    filaHora->addWidget(lblTZ);
    filaHora->addWidget(txtTZ);
    g->addLayout(filaHora, 1, 0, 1, 4);

    hsbHour = NuevaBarra(frameGeneral, "hsbHour", InstantePrograma::MINUTOS_MIN,
                         InstantePrograma::MINUTOS_MAX, 1, 60, 720);
    g->addWidget(hsbHour, 2, 0, 1, 4);

    cmdAnimDia = NuevoBoton(frameGeneral, "cmdAnimDia", QStringLiteral("Play"));
    lblVelocidad = NuevaEtiqueta(frameGeneral, "lblVelocidad");
    hsbAnimVel = NuevaBarra(frameGeneral, "hsbAnimVel", 1, 60, 1, 5, 5);
    lblVelocidadValor = NuevaEtiqueta(frameGeneral, "lblVelocidadValor", QStringLiteral("05"));
    auto* filaAnim = new QHBoxLayout;
    filaAnim->addWidget(cmdAnimDia);
    filaAnim->addWidget(lblVelocidad);
    filaAnim->addWidget(hsbAnimVel, 1);
    filaAnim->addWidget(lblVelocidadValor);
    g->addLayout(filaAnim, 3, 0, 1, 4);

    lblBuscar = NuevaEtiqueta(frameGeneral, "lblBuscar", QStringLiteral("Ir a (lat, lon):"));
    txtGoto = NuevaCaja(frameGeneral, "txtGoto", QStringLiteral("40.4168, -3.7038"), 130);
    // It gives way to a longer caption in other languages, keeping room for a place's pair.
    txtGoto->setMinimumWidth(txtGoto->fontMetrics().horizontalAdvance(txtGoto->text()) + 12);
    txtGoto->setMaximumWidth(QWIDGETSIZE_MAX);
    cmdGoto = NuevoBoton(frameGeneral, "cmdGoto", QStringLiteral("Ir"));
    auto* filaGoto = new QHBoxLayout;
    filaGoto->addWidget(lblBuscar);
    filaGoto->addWidget(txtGoto, 1);
    filaGoto->addWidget(cmdGoto);
    g->addLayout(filaGoto, 4, 0, 1, 4);
    g->setRowStretch(5, 1);
}

void frmMain::CrearPanelInfo() {
    Frame1 = new QFrame(centralWidget());
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    layoutFrame1 = new QVBoxLayout(Frame1);
    layoutFrame1->setContentsMargins(8, 4, 8, 4);
    layoutFrame1->setSpacing(1);

    QFont negrita = font();
    negrita.setBold(true);
    auto seccion = [&](const char* nombre) {
        QLabel* l = NuevaEtiqueta(Frame1, nombre);
        l->setFont(negrita);
        l->setContentsMargins(0, 3, 0, 0);
        layoutFrame1->addWidget(l);
        return l;
    };
    auto valorEn = [&](QVBoxLayout* columna, const char* nombre) {
        QLabel* l = NuevaEtiqueta(Frame1, nombre);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        columna->addWidget(l);
        return l;
    };
    auto valor = [&](const char* nombre) { return valorEn(layoutFrame1, nombre); };
    // Two short values side by side on one line: the panel fits a laptop's screen.
    auto parValores = [&](const char* izquierdo, const char* derecho, QLabel*& a, QLabel*& b) {
        auto* fila = new QHBoxLayout;
        fila->setSpacing(8);
        auto* columnaA = new QVBoxLayout;
        auto* columnaB = new QVBoxLayout;
        a = valorEn(columnaA, izquierdo);
        b = valorEn(columnaB, derecho);
        fila->addLayout(columnaA, 1);
        fila->addLayout(columnaB, 1);
        layoutFrame1->addLayout(fila);
    };

    lblSecSol = seccion("lblSecSol");
    lblSunRise = valor("lblSunRise");
    lblSunTransit = valor("lblSunTransit");
    lblSunSet = valor("lblSunSet");
    parValores("lblSunAz", "lblSunAlt", lblSunAz, lblSunAlt);
    lblGold = valor("lblGold");
    lblBlue = valor("lblBlue");
    lblCivil = valor("lblCivil");
    lblNaut = valor("lblNaut");
    lblAstro = valor("lblAstro");

    // The Moon's rows sit beside its picture.
    lblSecLuna = seccion("lblSecLuna");
    auto* filaLuna = new QHBoxLayout;
    auto* columnaLuna = new QVBoxLayout;
    columnaLuna->setSpacing(1);
    auto valorLuna = [&](const char* nombre) { return valorEn(columnaLuna, nombre); };
    lblMoonRise = valorLuna("lblMoonRise");
    lblMoonTransit = valorLuna("lblMoonTransit");
    lblMoonSet = valorLuna("lblMoonSet");
    lblMoonAz = valorLuna("lblMoonAz");
    lblMoonAlt = valorLuna("lblMoonAlt");
    picLuna = new PictureBox(Frame1);
    picLuna->setObjectName(QStringLiteral("picLuna"));
    picLuna->setFixedSize(72, 72);
    picLuna->SetBackColor(DiscoLunar::COLOR_FONDO_PANEL);
    filaLuna->addLayout(columnaLuna, 1);
    filaLuna->addWidget(picLuna, 0, Qt::AlignTop);
    layoutFrame1->addLayout(filaLuna);
    lblMoonPhase = valor("lblMoonPhase");
    lblMoonIllum = valor("lblMoonIllum");
    lblMoonDist = valor("lblMoonDist");

    lblSecGeo = seccion("lblSecGeo");
    parValores("lblObsTitulo", "lblObsCoord", lblObsTitulo, lblObsCoord);
    parValores("lblTgtTitulo", "lblTgtCoord", lblTgtTitulo, lblTgtCoord);
    parValores("lblDist", "lblBearing", lblDist, lblBearing);
    lblCursor = valor("lblCursor");
    // The map's switches, field of view, terrain and zoom rows go under this title.
    seccion("lblPanelTitulo");
    layoutFrame1->addStretch(1);
    // On a screen too low for the whole panel its lines scroll (the rows added later go into
    // the same layout).
    modPantalla::EnvolverEnDesplazable(Frame1);
}

void frmMain::ConectarEventos() {
    connect(mnuSalir, &QAction::triggered, this, &frmMain::mnuSalir_Click);
    connect(hsbHour, &QScrollBar::valueChanged, this, &frmMain::hsbHour_ValorCambiado);
    connect(hsbHour, &QScrollBar::sliderReleased, this, &frmMain::hsbHour_Change);
    connect(txtYear, &QLineEdit::textChanged, this, &frmMain::txtYear_Change);
    connect(txtMonth, &QLineEdit::textChanged, this, &frmMain::txtMonth_Change);
    connect(txtDay, &QLineEdit::textChanged, this, &frmMain::txtDay_Change);
    connect(txtTZ, &QLineEdit::textChanged, this, &frmMain::txtTZ_Change);
    connect(cmdAhora, &QPushButton::clicked, this, &frmMain::cmdAhora_Click);
    connect(cmdAnimDia, &QPushButton::clicked, this, &frmMain::cmdAnimDia_Click);
    connect(hsbAnimVel, &QScrollBar::valueChanged, this, &frmMain::ActualizarEtiquetaVelocidad);
    connect(tmrAnimDia, &QTimer::timeout, this, &frmMain::tmrAnimDia_Timer);
    connect(cmdGoto, &QPushButton::clicked, this, &frmMain::cmdGoto_Click);
    ConectarLineaTiempo();
}

// ---------------------------------------------------------------- start-up

void frmMain::Form_Load() {
    cargando_ = true;
    modGrafico::ModernizarFuentes(this);

    NombrePrograma = QStringLiteral("Velmora Zude Quintel");
    VersionPrograma = QStringLiteral("1.05");
    Copyright = QStringLiteral(VELMORA_COPYRIGHT);
    Web = QStringLiteral(VELMORA_WEB);
    email = QStringLiteral(VELMORA_EMAIL);

    modConfig::ConfigPorDefecto();
    modConfig::CargarConfig();
    modI18n::CargarIdioma(modConfig::Configuracion.Idioma);
    modI18n::CargarTraduccionQt(modI18n::IdiomaActual());
    modConfig::AvisarSiNoSeLeyo();

    Vista.Zoom = 6;
    Retraducir();

    if (!modGDIPlus::IniciarGDIPlus())
        Avisar(TF(QStringLiteral("msg.gdi_error"), modGDIPlus::UltimoErrorGDIP),
               T(QStringLiteral("app.titulo")));

    IniciarServiciosMapa();

    const modConfig::TipoConfiguracion& cfg = modConfig::Configuracion;
    obsLat_ = cfg.ObservadorLat;
    obsLon_ = cfg.ObservadorLon;
    TieneObs_ = cfg.TieneObservador;
    TgtLat_ = cfg.ObjetivoLat;
    TgtLon_ = cfg.ObjetivoLon;
    TieneTgt_ = false;  // a target never carries over from the last run
    Vista.CentroLon = obsLon_;
    Vista.CentroLat = obsLat_;
    Vista.Zoom = 6;
    ZoomMapaGuardado = 6;
    modGlobo::ReiniciarEstadoGlobo(Globo);

    Vista.AnchoPx = picMap->width();
    Vista.AltoPx = picMap->height();

    modAstroEstado::Estado = modAstroEstado::EstadoAstroActual{};

    PonerAhoraEnControles();

    const QDate hoy = Reloj::Hoy();
    HusoAutomatico = HusoHorarioFecha(hoy.year(), hoy.month(), hoy.day());
    EscribirHusoPorCodigo(InstantePrograma::TextoHuso(HusoAutomatico));
    TextoHusoAceptado = txtTZ->text();

    // From here full refreshes may run: the services they use are set up.
    mostrada_ = true;
    show();
    NivelBucle::ProcesarEventos();

    if (QString errorGL; !CrearSuperficieMapa(errorGL))
        Avisar(TF(QStringLiteral("msg.opengl_error"), errorGL), NombrePrograma);
    // The wheel zooms the map: hooked once the map surface has its context.
    InstalarRuedaMapa();

    RefrescarTodo();
    NivelBucle::ProcesarEventos();

    if (GLListo && !Cerrando) {
        const QString textura = cfg.TexturaGlobo.isEmpty()
                                    ? RutaJuntoPrograma(u"recursos/mundo_texturas/mundo_200401.jpg")
                                    : cfg.TexturaGlobo;
        modGlobo::InicializarGlobo(textura);
        modGlobo::InicializarLuna(RutaJuntoPrograma(u"recursos/mundo_texturas/luna.jpg"));
        modGlobo::InicializarSol(RutaJuntoPrograma(u"recursos/mundo_texturas/sol.jpg"));
        modGlobo::InicializarEstrellas(RutaJuntoPrograma(u"recursos/estrellas.dat"));
        modGlobo::InicializarViaLactea(RutaJuntoPrograma(u"recursos/mundo_texturas/vialactea.jpg"));
        modGlobo::InicializarConstelaciones(RutaJuntoPrograma(u"recursos/constelaciones.dat"));
    }
    if (!Cerrando) VentanaCdV();  // the field-of-view options, loaded hidden

    cargando_ = false;
    ReanudarSalidaPendiente();
}

// ---------------------------------------------------------------- layout

bool frmMain::eventFilter(QObject* obj, QEvent* e) {
    if (obj == centralWidget() && e->type() == QEvent::Resize) {
        Form_Resize();
    } else if (obj == txtTZ && e->type() == QEvent::FocusOut) {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        // A question box taking the focus must not ask the question again.
        if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason ||
            r == Qt::OtherFocusReason)
            txtTZ_LostFocus();
    }
    return QMainWindow::eventFilter(obj, e);
}

void frmMain::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // Restoring a minimised window keeps its size, so no resize arrives: lay out here.
    if (e->type() == QEvent::WindowStateChange &&
        (static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized) &&
        !isMinimized())
        Form_Resize();
}

void frmMain::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    // The window manager's frame is known once it has taken the window, and another screen
    // has another height: the panel scrolls only when the screen is really too low for it.
    if (modPantalla::AreaCliente(this) != areaMinimo_) AjustarTamanoMinimo();
}

void frmMain::AjustarTamanoMinimo() {
    using namespace DisposicionMain;
    if (frameGeneral == nullptr || Frame1 == nullptr || centralWidget() == nullptr) return;
    // The upper frame as tall as its rows; the client area no smaller than what shows every
    // line of the panel at its full height while the screen has room for it (below that the
    // panel scrolls), and than what gets laid out at all.
    const int altoGeneral = frameGeneral->minimumSizeHint().height();
    const bool cambiaMarco = altoGeneral != frameGeneral->height();
    frameGeneral->resize(frameGeneral->width(), altoGeneral);
    const int altoPanel = altoGeneral + layoutFrame1->parentWidget()->minimumSizeHint().height() + 2 * Frame1->frameWidth();
    const QSize area = modPantalla::AreaCliente(this);
    areaMinimo_ = area;
    const int cabe = area.isValid() ? area.height() - menuBar()->sizeHint().height() - statusBar()->sizeHint().height()
                                    : QWIDGETSIZE_MAX;
    // A scrolling lower frame still shows a few of its lines.
    const int altoDesplazado = altoGeneral + 2 * Frame1->frameWidth() + 4 * Frame1->fontMetrics().lineSpacing();
    const int alto = AltoMinimoCliente(altoPanel, cabe, altoDesplazado);
    const int panel = std::max(Frame1->width(), frameGeneral->width());
    const int ancho = std::max(panel + TwipsAPixeles(SEPARACION + MAPA_MIN) + 1, TwipsAPixeles(CLIENTE_MIN_ANCHO) + 1);
    centralWidget()->setMinimumSize(ancho, alto);  // a window that grows gets its own resize
    if (cambiaMarco) Form_Resize();
}

void frmMain::Form_Resize() {
    using namespace DisposicionMain;
    if (isMinimized()) return;
    const QWidget* cliente = centralWidget();
    const Disposicion d =
        CalcularDisposicion(PixelesATwips(cliente->width()), PixelesATwips(cliente->height()),
                            PixelesATwips(Frame1->width()), PixelesATwips(frameGeneral->width()),
                            PixelesATwips(frameGeneral->height()));
    auto colocar = [](QWidget* w, const Rect& r) {
        w->setGeometry(TwipsAPixeles(r.left), TwipsAPixeles(r.top), TwipsAPixeles(r.width),
                       TwipsAPixeles(r.height));
    };
    if (!d.marcos) return;
    colocar(frameGeneral, d.frameGeneral);
    colocar(Frame1, d.frame1);
    if (!d.superficies) return;
    colocar(picMap, d.picMap);
    colocar(picTimeline, d.picTimeline);
    colocar(picScrub, d.picScrub);
    Vista.AnchoPx = picMap->width();
    Vista.AltoPx = picMap->height();
    RefrescarTodo();
}

// ---------------------------------------------------------------- full refresh and title

void frmMain::RefrescarTodo() {
    // Before the window is shown the tile cache and the other services are not set up yet.
    if (Cerrando || Ocupado || !mostrada_) return;
    Ocupado = true;
    ++contadores_.completos;
    ActualizarPanelInfo(false);
    // The map's redraw reads the globe's pictures and the tiles from disk and the network: a
    // failure there leaves the map as it is and the title still follows.
    Intentar("frmMain::RefrescarTodo: RedibujarMapa", [this] { RedibujarMapa(); });
    if (Vista.Zoom > 1) Intentar("frmMain::RefrescarTodo: RefrescarTeselas", [this] { RefrescarTeselas(); });
    ActualizarTitulo(QString());
    Ocupado = false;
    ReanudarSalidaPendiente();
}

void frmMain::ActualizarTitulo(const QString& sDetalle) {
    const QString titulo = T(QStringLiteral("app.titulo"));
    setWindowTitle(sDetalle.isEmpty() ? titulo : titulo + QStringLiteral(" - ") + sDetalle);
}

// The re-translation lives in frmMain_Retraducir.cpp.

// ---------------------------------------------------------------- observer and target

void frmMain::EstablecerObservador(double lat, double lon, double lonMapa) {
    obsLat_ = lat;
    obsLon_ = lon;
    obsLonMapa_ = lonMapa;
    TieneObs_ = true;
}

void frmMain::DesplazarCopiasMarcadores(double grados) {
    obsLonMapa_ += grados;
    TgtLonMapa_ += grados;
}

void frmMain::EstablecerObjetivo(double lat, double lon, bool activo, double lonMapa) {
    TgtLat_ = lat;
    TgtLon_ = lon;
    TgtLonMapa_ = lonMapa;
    if (activo) TieneTgt_ = true;
}

// ---------------------------------------------------------------- questions and messages

void frmMain::EstablecerPregunta(FuncionPregunta f) { pregunta_ = std::move(f); }
void frmMain::EstablecerAviso(FuncionAviso f) { aviso_ = std::move(f); }

QMessageBox::StandardButton frmMain::Preguntar(const QString& texto, const QString& titulo,
                                               QMessageBox::StandardButton predeterminado) {
    ++preguntasAbiertas_;
    QMessageBox::StandardButton r = QMessageBox::No;
    if (pregunta_) {
        r = pregunta_(texto, titulo, predeterminado);
    } else {
        r = QMessageBox::question(this, titulo, texto, QMessageBox::Yes | QMessageBox::No,
                                  predeterminado);
    }
    --preguntasAbiertas_;
    ReanudarSalidaPendiente();
    return r;
}

void frmMain::Avisar(const QString& texto, const QString& titulo) {
    ++preguntasAbiertas_;
    if (aviso_)
        aviso_(texto, titulo);
    else
        QMessageBox::critical(this, titulo, texto);
    --preguntasAbiertas_;
    ReanudarSalidaPendiente();
}

// ---------------------------------------------------------------- exit

void frmMain::mnuSalir_Click() {
    if (Preguntar(T(QStringLiteral("msg.salir.pregunta")), T(QStringLiteral("msg.salir.titulo")),
                  QMessageBox::Yes) != QMessageBox::Yes)
        return;
    Cerrando = true;
    close();
}

bool frmMain::SalidaDebeEsperar() const {
    // A nested loop of any window counts, also one whose modal window is already turned down
    // (its exec() has not returned yet): the unload would delete what lives on that stack.
    return Ocupado || cargando_ || preguntasAbiertas_ > 0 ||
           QApplication::activeModalWidget() != nullptr || NivelBucle::Anidado();
}

void frmMain::ReanudarSalidaPendiente() {
    if (!salidaPendiente_ || SalidaDebeEsperar()) return;
    salidaPendiente_ = false;
    // Close from the event loop, once the code that held the exit back has returned.
    QTimer::singleShot(0, this, [this] { close(); });
}

bool frmMain::CerrarPorElSistema() {
    // Also after the unload: the close box's message about a failed save may be on the screen.
    const bool primera = rechazoModales_ == nullptr;
    if (primera)
        rechazoModales_ = new RechazoModales(this);
    else
        rechazoModales_->Ronda();
    if (descargada_) return false;
    if (primera) close();
    return true;
}

void frmMain::VigilarSalidaPendiente() {
    // A modal window of another part may hold the exit back without telling: look again.
    if (!salidaPendiente_) return;
    if (SalidaDebeEsperar())
        QTimer::singleShot(50, this, &frmMain::VigilarSalidaPendiente);
    else
        ReanudarSalidaPendiente();
}

void frmMain::closeEvent(QCloseEvent* e) {
    if (descargada_) {
        e->accept();
        return;
    }
    Cerrando = true;
    // A zone download (a stalled server waits 15 s a tile) ends at once; its window then closes.
    modHTTP::DetenerDescargas();
    if (SalidaDebeEsperar()) {
        // Unloading now would pull the window's services from under code still running.
        e->ignore();
        if (!salidaPendiente_) {
            salidaPendiente_ = true;
            QTimer::singleShot(50, this, &frmMain::VigilarSalidaPendiente);
        }
        return;
    }
    Form_QueryUnload();
    Form_Unload();
    e->accept();
}

void frmMain::Form_QueryUnload() {
    Cerrando = true;
    QuitarRatonMapa();
    tmrInercia->stop();
    tmrAnimDia->stop();
    // Unload every other window, the last loaded first.
    const QList<QWidget*> ventanas = RegistroVentanas::Ventanas();
    for (auto it = ventanas.crbegin(); it != ventanas.crend(); ++it) {
        QPointer<QWidget> v = *it;
        if (!v || v == this) continue;
        v->hide();
        delete v.data();
    }
}

void frmMain::Form_Unload() {
    Cerrando = true;
    descargada_ = true;
    tmrInercia->stop();
    modConfig::TipoConfiguracion& cfg = modConfig::Configuracion;
    cfg.ObservadorLat = obsLat_;
    cfg.ObservadorLon = obsLon_;
    cfg.TieneObservador = TieneObs_;
    cfg.ObjetivoLat = TgtLat_;
    cfg.ObjetivoLon = TgtLon_;
    cfg.TieneObjetivo = false;  // the target is never kept from one run to the next
    // A file it cannot write is told to the user: this session's changes go with the program.
    // At the system's end of the program the message goes to standard error (RechazoModales).
    modConfig::GuardarConfig(modConfig::MomentoGuardado::AlSalir);
    // The map's services (network replies, the OpenGL driver) can fail on the way out: the
    // failure is said in the log and the window closes all the same.
    Intentar("frmMain::Form_Unload: LiberarServiciosMapa", [this] { LiberarServiciosMapa(); });
    modGDIPlus::CerrarGDIPlus();
}
