#include "views3d/frmVista3D.h"

#include "map/SuperficieMapa.h"
#include "map/modDEM.h"
#include "services/EstiloOscuro.h"
#include "services/NombresHerramientas.h"
#include "services/modI18n.h"
#include "services/modPantalla.h"
#include "views3d/Avisos3D.h"
#include "views3d/SuperficieGL3D.h"
#include "views3d/modDibujo3D.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

using modI18n::T;

namespace {

modTerreno3D::FuncionAltura alturaTerreno_;
frmVista3D::FuncionPreparacion preparacionTerreno_;

// Heights from the tiles the preparation put in memory: the build never downloads.
double Altura(double lat, double lon) {
    return alturaTerreno_ ? alturaTerreno_(lat, lon) : modDEM::AlturaEnMemoria(lat, lon);
}

// The zone's tiles fetched (but for those failed lately) and decoded, held while the answer
// lives; listo(faltan) with the count of those missing.
std::unique_ptr<QObject> PrepararZona(double lat, double lon, double radio, std::function<void(int)> listo) {
    if (preparacionTerreno_) return preparacionTerreno_(lat, lon, radio, std::move(listo));
    return std::make_unique<modDEM::PreparacionZonaDEM>(
        lat, lon, radio, [listo = std::move(listo)](std::int32_t faltan) { listo(faltan); });
}

}  // namespace

void frmVista3D::EstablecerFuentesTerreno(modTerreno3D::FuncionAltura altura, FuncionPreparacion preparacion) {
    alturaTerreno_ = std::move(altura);
    preparacionTerreno_ = std::move(preparacion);
}

frmVista3D::frmVista3D(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(NombresHerramientas::VISTA3D);
    setWindowTitle(QStringLiteral("Vista 3D del horizonte real"));
    // Only the window's own label and check box are light: the message boxes it owns keep their
    // own colours.
    setStyleSheet(EstiloOscuro::HojaEstilo(objectName()));
    setAttribute(Qt::WA_StyledBackground);
    if (SuperficieMapa::OpenGLDisponible()) {
        gl_ = new SuperficieGL3D(this);
        gl_->EstablecerPintar([this](int W, int H) { Pintar(W, H); });
        picVista_ = gl_;
    } else {
        picVista_ = new QWidget(this);
    }
    picVista_->setObjectName(QStringLiteral("picVista"));
    picVista_->setMouseTracking(true);
    picVista_->installEventFilter(this);
    chkCenital_ = new QCheckBox(QStringLiteral("Vista cenital"), this);
    chkCenital_->setObjectName(QStringLiteral("chkCenital"));
    lblEstado_ = new QLabel(QStringLiteral("Arrastra para girar la camara"), this);
    lblEstado_->setObjectName(QStringLiteral("lblEstado"));
    connect(chkCenital_, &QCheckBox::toggled, this, [this](bool marcado) {
        e_.Camara.Cenital = marcado;
        Redibujar();
    });
    // Form_Load
    Retraducir();
    e_.Camara = modVista3D::Camara3D{};
    // Its layout shrinks with the window: on a small screen it opens as large as the screen allows.
    modPantalla::AjustarAPantalla(this, QSize(960, 640));
}

frmVista3D::~frmVista3D() {
    // (As the main window's unload destroys it.) The preparation stops here, before anything of
    // the window goes.
    cerrado_ = true;
    preparacion_.reset();
}

void frmVista3D::Retraducir() {
    PonerTitulo();
    chkCenital_->setText(T(QStringLiteral("vista3d.chk.cenital")));
    PonerEstado(T(QStringLiteral("vista3d.lbl.estado")));
}

// The observer the view shows, once it has one, whatever the language: a switch of language
// keeps it, and a new observer rewrites it.
void frmVista3D::PonerTitulo() {
    setWindowTitle(e_.HayObservador ? modVista3D::TituloObservador(e_.ObsLat, e_.ObsLon)
                                    : T(QStringLiteral("vista3d.titulo")));
}

QString frmVista3D::TextoEstado() const { return lblEstado_->text(); }

void frmVista3D::PonerEstado(const QString& texto) {
    if (tilesFaltan_ <= 0) {
        lblEstado_->setText(texto);
        return;
    }
    const QString aviso = modI18n::TF(QStringLiteral("vista3d.estado.sin_relieve"), tilesFaltan_);
    lblEstado_->setText(texto.isEmpty() ? aviso : aviso + QStringLiteral("  ·  ") + texto);
}

// ---------------------------------------------------------------- the main window's calls

void frmVista3D::RuedaEvento(int delta) {
    modVista3D::PasoRueda(e_.Camara, delta);
    PonerEstado(modVista3D::TextoEstadoCamara(e_.Camara));
    Redibujar();
}

void frmVista3D::ActualizarHora(double hLocal) {
    e_.Hora = hLocal;
    Redibujar();
}

void frmVista3D::ActualizarFecha(int yyyy, int mm, int dd, double tzH, double hLocal) {
    modVista3D::AplicarFecha(e_, yyyy, mm, dd, tzH, hLocal);
    CalcularTrayectorias();
    Redibujar();
}

void frmVista3D::ActualizarYaw(double yawDeg, double pitchDeg) {
    modVista3D::AplicarYaw(e_, yawDeg, pitchDeg);
    Redibujar();
}

void frmVista3D::ActualizarObservador(double lat, double lon, double yawDeg, double pitchDeg) {
    modVista3D::AplicarObservador(e_, lat, lon, yawDeg, pitchDeg);
    ++generacionObservador_;
    PonerTitulo();
    PrepararTerreno();
    Redibujar();
}

void frmVista3D::mostrar(double lat, double lon, double yawInicial, double pitchInicial, int yyyy, int mm, int dd,
                         double tzH, double hLocal) {
    modVista3D::AplicarMostrar(e_, lat, lon, yawInicial, pitchInicial, yyyy, mm, dd, tzH, hLocal);
    ++generacionObservador_;
    show();
    raise();
    activateWindow();
    PonerTitulo();
    PrepararTerreno();
    Redibujar();
}

// ---------------------------------------------------------------- activation, terrain, paths

void frmVista3D::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    QTimer::singleShot(0, this, &frmVista3D::Form_Activate);
}

void frmVista3D::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        QTimer::singleShot(0, this, &frmVista3D::Form_Activate);
}

void frmVista3D::Form_Activate() {
    if (cerrado_ || !isVisible()) return;
    if (!gl_) {
        Avisos3D::Mostrar(this, QMessageBox::Warning, T(QStringLiteral("msg.titulo_v3d")), T(QStringLiteral("msg.v3d_opengl_error")));
        close();
        return;
    }
    PrepararTerreno();
    Redibujar();
}

void frmVista3D::PrepararTerreno() {
    // A build under way takes the latest observer itself when its present pass ends. Without
    // OpenGL nothing could show it: the window closes on its activation.
    if (construyendo_ || cerrado_ || !gl_) return;
    if (e_.TerrenoListo || !e_.HayObservador) return;
    construyendo_ = true;
    setCursor(Qt::WaitCursor);
    EmpezarPasada();
}

void frmVista3D::EmpezarPasada() {
    const std::uint64_t pasada = ++pasada_;
    generacionPasada_ = generacionObservador_;
    latPasada_ = e_.ObsLat;
    lonPasada_ = e_.ObsLon;
    tilesFaltan_ = 0;
    lblEstado_->setText(QStringLiteral("Descargando tiles DEM..."));
    preparacion_.reset();  // the previous pass's zone
    // The answer is for this window and this pass only: one that comes late finds neither.
    auto listo = [vivo = QPointer<frmVista3D>(this), pasada](int faltan) {
        if (vivo) vivo->ZonaPreparada(pasada, faltan);
    };
    preparacion_ = PrepararZona(latPasada_, lonPasada_, modTerreno3D::RADIO_DESCARGA_M, std::move(listo));
}

void frmVista3D::ZonaPreparada(std::uint64_t pasada, int faltan) {
    if (cerrado_ || !construyendo_ || pasada != pasada_) return;
    if (faltan == 0 && generacionPasada_ == generacionObservador_)
        lblEstado_->setText(QStringLiteral("Construyendo terreno..."));
    // Told from inside the preparation's own report: the pass ends on the next turn of the loop,
    // where the preparation, and the zone it holds, can be let go at once (the line shown meanwhile).
    QTimer::singleShot(0, this, [this, pasada, faltan] { TerminarPasada(pasada, faltan); });
}

void frmVista3D::TerminarPasada(std::uint64_t pasada, int faltan) {
    if (cerrado_ || !construyendo_ || pasada != pasada_) return;
    if (generacionPasada_ != generacionObservador_) {
        EmpezarPasada();  // a newer observer came meanwhile: no mesh for this one
        return;
    }
    if (faltan > 0) {
        // Missing tiles would stand as flat ground at sea level: no terrain is shown.
        malla_.reset();
        tilesFaltan_ = faltan;
    } else {
        // In one go, while the zone is held: 121 x 121 heights from memory take milliseconds.
        auto malla = std::make_unique<modTerreno3D::MallaTerreno>();
        modTerreno3D::ConstruirTerreno(latPasada_, lonPasada_, &Altura, *malla);
        malla_ = std::move(malla);
    }
    e_.TerrenoListo = true;
    TerminarConstruccion();
}

void frmVista3D::TerminarConstruccion() {
    preparacion_.reset();
    construyendo_ = false;
    unsetCursor();
    PonerEstado(tilesFaltan_ > 0 ? QString() : QStringLiteral("Vista 3D - arrastra para girar la camara"));
    CalcularTrayectorias();
    Redibujar();
}

void frmVista3D::CalcularTrayectorias() {
    if (e_.TrayectoriasListas || e_.Anio == 0 || !e_.HayObservador) return;
    trayectorias_ = modTrayectorias3D::CalcularTrayectorias(e_.Anio, e_.Mes, e_.Dia, e_.Huso, e_.ObsLat, e_.ObsLon);
    e_.TrayectoriasListas = true;
}

// ---------------------------------------------------------------- drawing

void frmVista3D::Redibujar() {
    if (gl_ && !cerrado_) gl_->update();
}

void frmVista3D::Pintar(int W, int H) {
    const float escala = gl_ ? static_cast<float>(gl_->devicePixelRatioF()) : 1.0f;
    modDibujo3D::RenderizarVista3D(e_, Malla(), Trayectorias(), W, H, escala);
}

QImage frmVista3D::Captura() {
    if (!gl_ || !gl_->Listo()) return {};
    return gl_->grabFramebuffer();
}

// ---------------------------------------------------------------- window events

void frmVista3D::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (isMinimized()) return;
    Disponer();
    Redibujar();
}

void frmVista3D::Disponer() {
    const modVista3D::Disposicion3D d = modVista3D::Disponer(width(), height(), lblEstado_->sizeHint().height());
    picVista_->setGeometry(d.picVista);
    chkCenital_->setGeometry(d.chkCenital.adjusted(0, -2, 0, 2));
    lblEstado_->setGeometry(d.lblEstado);
}

void frmVista3D::closeEvent(QCloseEvent* e) {
    // The build, if one runs, stops here: its requests aborted, nothing more comes to the window.
    cerrado_ = true;
    preparacion_.reset();
    if (construyendo_) {
        construyendo_ = false;
        unsetCursor();
    }
    arrastrando_ = false;
    QWidget::closeEvent(e);
}

bool frmVista3D::eventFilter(QObject* objeto, QEvent* e) {
    if (objeto != picVista_) return QWidget::eventFilter(objeto, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton) {
            arrastrando_ = true;
            ratonX_ = qRound(m->position().x());
            ratonY_ = qRound(m->position().y());
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        const float x = static_cast<float>(m->position().x()), y = static_cast<float>(m->position().y());
        if (!arrastrando_) {
            ActualizarInfoRaton(x, y);
            return true;
        }
        const int X = qRound(x), Y = qRound(y);
        modVista3D::PasoArrastre(e_.Camara, X - ratonX_, Y - ratonY_);
        ratonX_ = X;
        ratonY_ = Y;
        PonerEstado(modVista3D::TextoEstadoCamara(e_.Camara));
        Redibujar();
        return true;
    }
    case QEvent::MouseButtonRelease:
        arrastrando_ = false;
        return true;
    case QEvent::Wheel: {
        const int delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
        if (delta != 0) RuedaEvento(delta);
        return true;
    }
    default:
        return QWidget::eventFilter(objeto, e);
    }
}

void frmVista3D::ActualizarInfoRaton(float X, float Y) {
    PonerEstado(modVista3D::TextoHover(e_.Camara, Trayectorias(), e_.Hora, X, Y, picVista_->width(),
                                       picVista_->height()));
}
