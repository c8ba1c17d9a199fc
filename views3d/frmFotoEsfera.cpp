/*
 * Spherical-panorama window: it lists the images of a folder, loads the one chosen from the list
 * or the file dialog into a texture on its GL surface, and turns and zooms a camera that the
 * surface's paint function reads at each repaint. A load runs through CargarTextura (examine,
 * scale, upload, swap textures), then ActualizarInfoImagen, then a repaint request. Mouse and
 * wheel events on the picture are filtered here into drag steps, glide ticks and zoom steps on
 * camara_. The texture name lives in texId_: cleared when the context goes, deleted on close and
 * destruction.
 */
#include "views3d/frmFotoEsfera.h"

#include "map/SuperficieMapa.h"
#include "platform/Rutas.h"
#include "services/EstiloOscuro.h"
#include "services/NombresHerramientas.h"
#include "services/modGDIPlus.h"
#include "services/modGrafico.h"
#include "services/modI18n.h"
#include "services/modPantalla.h"
#include "views3d/Avisos3D.h"
#include "views3d/SuperficieGL3D.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

using modI18n::T;
using modI18n::TF;

namespace {

// Shared by every window; while empty, the Qt file dialog is used.
frmFotoEsfera::FuncionDialogo dialogo_;

QString DialogoPorDefecto(QWidget* padre, const QString& carpeta) {
    return QFileDialog::getOpenFileName(padre, QStringLiteral("Seleccionar imagen esférica"), carpeta,
                                        QStringLiteral("Imágenes (*.jpg *.jpeg *.png *.bmp)"));
}

}  // namespace

void frmFotoEsfera::EstablecerDialogo(FuncionDialogo f) { dialogo_ = std::move(f); }

frmFotoEsfera::frmFotoEsfera(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Fotoesfera"));
    setObjectName(NombresHerramientas::FOTO_ESFERA);
    setAttribute(Qt::WA_StyledBackground);
    // Only the window's own labels are light: the message boxes and the file dialog it owns keep
    // their own colours.
    setStyleSheet(EstiloOscuro::HojaEstilo(objectName()));
    // Without OpenGL the picture is a plain widget and gl_ stays null: CargarTextura returns false
    // without a message, and repaints and captures do nothing.
    if (SuperficieMapa::OpenGLDisponible()) {
        gl_ = new SuperficieGL3D(this);
        // The frame is drawn from camara_ and texId_ as they stand, so changing them and asking
        // for update() is all a redraw needs.
        gl_->EstablecerPintar([this](int W, int H) { modFotoEsfera::DibujarEsfera(camara_, texId_, W, H); });
        gl_->EstablecerContexto([this](bool creado) {
            // Zeroed so LiberarGL never deletes a name that belonged to the lost context.
            if (!creado) texId_ = 0;  // the names die with the context
        });
        picEsfera_ = gl_;
    } else {
        picEsfera_ = new QWidget(this);
    }
    picEsfera_->setObjectName(QStringLiteral("picEsfera"));
    // Routes the picture's mouse and wheel events to eventFilter.
    picEsfera_->installEventFilter(this);
    lblTitulo_ = new QLabel(QStringLiteral("Imágenes esféricas"), this);
    lstImagenes_ = new QListWidget(this);
    lstImagenes_->setObjectName(QStringLiteral("lstImagenes"));
    lstImagenes_->setFont(QFont(QStringLiteral("Courier New"), 9));
    cmdAbrirImagen_ = new QPushButton(QStringLiteral("Abrir imagen..."), this);
    cmdAbrirImagen_->setObjectName(QStringLiteral("cmdAbrirImagen"));
    lblZoomLabel_ = new QLabel(QStringLiteral("Zoom:"), this);
    cmdZoomIn_ = new QPushButton(QStringLiteral("+"), this);
    cmdZoomIn_->setObjectName(QStringLiteral("cmdZoomIn"));
    cmdZoomOut_ = new QPushButton(QStringLiteral("-"), this);
    cmdZoomOut_->setObjectName(QStringLiteral("cmdZoomOut"));
    lblInfo_ = new QLabel(this);
    lblInfo_->setObjectName(QStringLiteral("lblInfo"));
    lblInfo_->setWordWrap(true);
    tmrInerciaE_ = new QTimer(this);
    // Started only by a release fast enough to glide.
    tmrInerciaE_->setInterval(modFotoEsfera::INTERVALO_INERCIA_MS);

    connect(cmdAbrirImagen_, &QPushButton::clicked, this, &frmFotoEsfera::cmdAbrirImagen_Click);
    // A line chosen with the mouse or the keyboard; a click on the line already chosen, or the
    // list taking the focus, loads nothing again.
    connect(lstImagenes_, &QListWidget::itemSelectionChanged, this, &frmFotoEsfera::lstImagenes_Click);
    connect(cmdZoomIn_, &QPushButton::clicked, this, [this] { AplicarZoom(true); });
    connect(cmdZoomOut_, &QPushButton::clicked, this, [this] { AplicarZoom(false); });
    connect(tmrInerciaE_, &QTimer::timeout, this, &frmFotoEsfera::tmrInerciaE_Timer);

    // Form_Load
    Retraducir();
    modGrafico::ModernizarFuentes(this);
    camara_ = modFotoEsfera::CamaraEsfera{};
    carpeta_ = RutaJuntoPrograma(u"imag/esferas");
    ListarImagenes(carpeta_);
    // Its layout shrinks with the window: on a small screen it opens as large as the screen allows.
    modPantalla::AjustarAPantalla(this, QSize(1000, 620));
}

// For a window destroyed without closing; after closeEvent texId_ is 0 and this does nothing.
frmFotoEsfera::~frmFotoEsfera() { LiberarGL(); }

void frmFotoEsfera::Retraducir() {
    setWindowTitle(T(QStringLiteral("fotoesfera.titulo")));
    cmdAbrirImagen_->setText(T(QStringLiteral("fotoesfera.btn.abrir")));
    lblTitulo_->setText(T(QStringLiteral("fotoesfera.lbl.titulo")));
    lblZoomLabel_->setText(T(QStringLiteral("fotoesfera.lbl.zoom")));
}

bool frmFotoEsfera::InerciaActiva() const { return tmrInerciaE_->isActive(); }

// ---------------------------------------------------------------- OpenGL

void frmFotoEsfera::LiberarGL() {
    // Needs a working context and a texture; otherwise nothing is deleted.
    if (!gl_ || !gl_->Listo() || !texId_) return;
    gl_->makeCurrent();
    modFotoEsfera::BorrarTextura(texId_);
    gl_->doneCurrent();
    texId_ = 0;
}

bool frmFotoEsfera::CargarTextura(const QString& ruta) {
    if (!gl_ || !gl_->Listo()) return false;
    // Warns with the path and returns false; shared by the three failure points below.
    const auto noSeCarga = [this, &ruta] {
        Avisos3D::Mostrar(this, QMessageBox::Warning, T(QStringLiteral("app.titulo")),
                          TF(QStringLiteral("msg.foto_no_cargar"), ruta));
        return false;
    };
    // A picture that will be decoded and is larger than the viewer takes is announced first; a
    // file that cannot be decoded gets only its own message.
    const modGDIPlus::ExamenImagen examen =
        modGDIPlus::ExaminarImagen(ruta, modFotoEsfera::MAX_ANCHO_TEXTURA, modFotoEsfera::MAX_ALTO_TEXTURA);
    // An image that cannot be decoded gets the warning only, never the size notice.
    if (examen.Fallo != modGDIPlus::FalloImagen::Ninguno) return noSeCarga();
    const QSize tamano = examen.Tamano;
    // The size notice only informs: the load goes on after it.
    if (tamano.width() > modFotoEsfera::AVISO_ANCHO || tamano.height() > modFotoEsfera::AVISO_ALTO)
        Avisos3D::Mostrar(this, QMessageBox::Information, T(QStringLiteral("app.titulo")),
                          TF(QStringLiteral("msg.foto_size"), QStringLiteral("%1x%2").arg(tamano.width()).arg(tamano.height())));
    int ancho = 0, alto = 0;
    std::vector<std::uint8_t> bytes;
    if (!modGDIPlus::ObtenerBytesRGBAEscalado(ruta, modFotoEsfera::MAX_ANCHO_TEXTURA, modFotoEsfera::MAX_ALTO_TEXTURA,
                                              ancho, alto, bytes))
        return noSeCarga();
    // Texture creation and deletion need this surface's context current.
    gl_->makeCurrent();
    const unsigned nueva = modFotoEsfera::CrearTextura(ancho, alto, bytes);
    // The old texture is deleted only once the new one exists: a failed upload keeps the previous
    // image on show.
    if (nueva) {
        modFotoEsfera::BorrarTextura(texId_);
        texId_ = nueva;
    }
    gl_->doneCurrent();
    // A zero name shows the warning and the result is false.
    return nueva != 0 || noSeCarga();
}

void frmFotoEsfera::DibujarEsfera() {
    // update() only schedules the repaint; paintGL runs later.
    if (gl_) gl_->update();
}

QImage frmFotoEsfera::Captura() {
    if (!gl_ || !gl_->Listo()) return {};
    return gl_->grabFramebuffer();
}

// ---------------------------------------------------------------- list, files

void frmFotoEsfera::ListarImagenes(const QString& carpeta) {
    // Lines and file names go in parallel: row i of the list is archivos_[i].
    const modFotoEsfera::ListaImagenes l = modFotoEsfera::ListarImagenes(carpeta);
    lstImagenes_->clear();
    lstImagenes_->addItems(l.Lineas);
    archivos_ = l.Archivos;
}

void frmFotoEsfera::ActualizarInfoImagen(const QString& ruta) {
    setWindowTitle(modFotoEsfera::TituloConArchivo(ruta));
    int w = 0, h = 0;
    // When the size cannot be read, the info text is made without it.
    const bool hay = modGDIPlus::TamanoImagen(ruta, w, h);
    lblInfo_->setText(modFotoEsfera::TextoInfoImagen(QFileInfo(ruta).size(), hay, w, h));
}

void frmFotoEsfera::cmdAbrirImagen_Click() {
    // An empty path means the dialog was cancelled: nothing changes.
    const QString ruta = dialogo_ ? dialogo_(this, carpeta_) : DialogoPorDefecto(this, carpeta_);
    if (ruta.isEmpty()) return;
    // The folder follows the dialog only once its image is shown, so the list's names stay
    // those of carpeta_.
    if (!CargarTextura(ruta)) return;
    // Folder and list change only after a successful load, so they always name the same files.
    carpeta_ = QFileInfo(ruta).absolutePath();
    ActualizarInfoImagen(ruta);
    DibujarEsfera();
    ListarImagenes(carpeta_);
}

void frmFotoEsfera::lstImagenes_Click() {
    const QList<QListWidgetItem*> elegidas = lstImagenes_->selectedItems();
    // With no line selected, as when the list is emptied, nothing loads.
    if (elegidas.isEmpty()) return;
    const int i = lstImagenes_->row(elegidas.first());
    // An index outside archivos_ or an empty name loads nothing.
    if (i < 0 || i >= archivos_.size() || archivos_[i].isEmpty()) return;
    const QString ruta = UnirRuta(carpeta_, archivos_[i]);
    if (!CargarTextura(ruta)) return;
    ActualizarInfoImagen(ruta);
    DibujarEsfera();
}

// ---------------------------------------------------------------- camera

void frmFotoEsfera::AplicarZoom(bool acercar) {
    // One step per button press; the wheel applies the same step once per notch.
    camara_.Distancia = modFotoEsfera::PasoZoom(camara_.Distancia, acercar);
    DibujarEsfera();
}

void frmFotoEsfera::tmrInerciaE_Timer() {
    // Once PasoInercia reports a stop, the timer stops and no repaint follows.
    if (!modFotoEsfera::PasoInercia(camara_)) {
        tmrInerciaE_->stop();
        return;
    }
    DibujarEsfera();
}

bool frmFotoEsfera::eventFilter(QObject* objeto, QEvent* e) {
    if (objeto != picEsfera_) return QWidget::eventFilter(objeto, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        // Other buttons are swallowed so they do nothing on the picture.
        if (m->button() != Qt::LeftButton) return true;
        // A press stops any glide and zeroes both velocities, so the drag starts from rest.
        tmrInerciaE_->stop();
        camara_.VelPitch = camara_.VelYaw = 0;
        ultimoX_ = qRound(m->position().x());
        ultimoY_ = qRound(m->position().y());
        arrastrando_ = true;
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        // Moves with no left button down, or after the release, are swallowed.
        if (!arrastrando_ || !(m->buttons() & Qt::LeftButton)) return true;
        const int x = qRound(m->position().x()), y = qRound(m->position().y());
        // Example: from (100,50) to (106,47) the step is dx 6, dy -3.
        modFotoEsfera::PasoArrastre(camara_, x - ultimoX_, y - ultimoY_);
        ultimoX_ = x;
        ultimoY_ = y;
        DibujarEsfera();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) return true;
        arrastrando_ = false;
        // Soltar decides from the last velocities whether a glide starts.
        if (modFotoEsfera::Soltar(camara_)) tmrInerciaE_->start();
        return true;
    }
    case QEvent::Wheel: {
        // Horizontal scrolling has no vertical delta and does nothing.
        const int muescas = rueda_.Sumar(static_cast<QWheelEvent*>(e)->angleDelta().y());
        for (int k = 0; k < std::abs(muescas); ++k) camara_.Distancia = modFotoEsfera::PasoZoom(camara_.Distancia, muescas > 0);
        // No repaint when the delta made no whole step.
        if (muescas != 0) DibujarEsfera();
        return true;
    }
    default:
        return QWidget::eventFilter(objeto, e);
    }
}

// ---------------------------------------------------------------- layout, closing

void frmFotoEsfera::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Laid out on show and on every resize.
    Disponer();
}

void frmFotoEsfera::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Disponer();
    DibujarEsfera();
}

void frmFotoEsfera::Disponer() {
    // Below 333 x 200 pixels the window keeps its previous layout.
    const int W = width(), H = height();
    if (W < 333 || H < 200) return;
    const int izq = 8, anchoLista = 232;
    lblTitulo_->setGeometry(izq, 8, anchoLista, 18);
    const int topLista = 30;
    // Example at 1000 x 620: the list is 420 high, Open sits at 461, zoom at 495, info at 537, and
    // the picture spans x 248 to 1000.
    const int altoLista = std::max(H - topLista - 170, 32);
    lstImagenes_->setGeometry(izq, topLista, anchoLista, altoLista);
    const int topAbrir = topLista + altoLista + 11;
    cmdAbrirImagen_->setGeometry(izq, topAbrir, anchoLista, 28);
    const int topZoom = topAbrir + 28 + 6;
    lblZoomLabel_->setGeometry(izq, topZoom + 4, 60, 20);
    cmdZoomIn_->setGeometry(izq + 64, topZoom, 40, 28);
    cmdZoomOut_->setGeometry(izq + 110, topZoom, 40, 28);
    lblInfo_->setGeometry(izq, topZoom + 42, anchoLista, 48);
    const int izqPic = izq + anchoLista + 8;
    picEsfera_->setGeometry(izqPic, 0, std::max(W - izqPic, 0), H);
}

void frmFotoEsfera::closeEvent(QCloseEvent* e) {
    // Glide and drag end, and the texture is freed while the context still lives; WA_DeleteOnClose
    // then destroys the window.
    tmrInerciaE_->stop();
    arrastrando_ = false;
    LiberarGL();
    QWidget::closeEvent(e);
}
