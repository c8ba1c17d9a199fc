/*
 * Implements the settings dialog and, in ConfigDialogo, the widget-free rules it uses for the
 * globe image list, the effect list and the load-failure message. The dialog edits the shared
 * modConfig::Configuracion record directly. The colour buttons write to it at once,
 * PrepararApertura snapshots what Cancel restores and refills the lists, and OK applies the
 * texture through the reload callback given at construction before saving the file. Form_Load is
 * the one-time translation and font step, and Retraducir also rebuilds the effect list while
 * keeping its selection.
 */
#include "app/frmConfig.h"

#include "services/CursorEspera.h"
#include "services/modConfig.h"
#include "services/modGrafico.h"
#include "services/modI18n.h"
#include "platform/Intentar.h"
#include "platform/Rutas.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using modI18n::T;

namespace ConfigDialogo {

// Both separators are searched and the later one wins: "a\b/c.jpg" gives "c.jpg". With neither
// present both searches give -1 and the path comes back whole, and a trailing separator yields an
// empty name.
QString NombreArchivoDeRuta(const QString& ruta) {
    const qsizetype barra = std::max(ruta.lastIndexOf(u'\\'), ruta.lastIndexOf(u'/'));
    return barra < 0 ? ruta : ruta.mid(barra + 1);
}

QString CarpetaTexturas() { return RutaJuntoPrograma(u"recursos/mundo_texturas"); }

// The outer loop fixes the order of kinds, so every .jpg name precedes any .jpeg name whatever the
// names. Only readable regular files with one of these suffixes count, and a missing folder gives
// an empty list.
QStringList ListarTexturasGlobo(const QString& carpeta) {
    static const char* const EXTENSIONES[] = {"jpg", "jpeg", "png", "tif", "bmp"};
    const QFileInfoList archivos = QDir(carpeta).entryInfoList(QDir::Files | QDir::Readable);
    QStringList nombres;
    for (const char* extension : EXTENSIONES) {
        QStringList deEsta;
        for (const QFileInfo& f : archivos)
            if (f.suffix().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0) deEsta << f.fileName();
        // Case is ignored first. Names that differ only in case, such as "A.jpg" and "a.jpg", fall
        // back to the case-sensitive comparison, so their relative order is always the same.
        std::sort(deEsta.begin(), deEsta.end(), [](const QString& a, const QString& b) {
            const int c = QString::compare(a, b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        });
        nombres << deEsta;
    }
    return nombres;
}

// Only the file name of the configured path is compared, so a path in another folder still matches
// a listed file of the same name.
int IndiceTexturaEnUso(const QStringList& nombres, const QString& texturaGlobo) {
    const QString nombre = texturaGlobo.isEmpty() ? QString::fromLatin1(TEXTURA_POR_DEFECTO)
                                                  : NombreArchivoDeRuta(texturaGlobo);
    for (qsizetype i = 0; i < nombres.size(); ++i)
        if (QString::compare(nombres[i], nombre, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// Fall-back chain: first the image in use, then the default image (an empty path makes
// IndiceTexturaEnUso look it up), then entry 0, because std::max turns that lookup's -1 into 0.
int IndiceSeleccionInicial(const QStringList& nombres, const QString& texturaGlobo) {
    if (nombres.isEmpty()) return -1;
    if (const int enUso = IndiceTexturaEnUso(nombres, texturaGlobo); enUso >= 0) return enUso;
    return std::max(IndiceTexturaEnUso(nombres, QString()), 0);
}

std::optional<QString> TexturaAlAceptar(const QStringList& nombres, int indicePreseleccion, int indiceElegido,
                                        const QString& carpeta, const QString& texturaInicial) {
    // An index out of range, including -1 for no selection, or one still equal to the
    // preselection, means the user changed nothing.
    if (indiceElegido < 0 || indiceElegido >= nombres.size() || indiceElegido == indicePreseleccion)
        return std::nullopt;
    const QString ruta = UnirRuta(carpeta, nombres[indiceElegido]);
    // The joined path is compared exactly with the opening texture, case included.
    if (ruta == texturaInicial) return std::nullopt;
    return ruta;
}

// Example: a previous selection of -1 (the list was just cleared) with Transicion 5 gives min(5,
// 2) = 2, and both negative give 0. A previous selection wins over the record, so a retranslation
// keeps a choice not yet accepted.
int IndiceEfecto(int seleccionPrevia, int transicion) {
    int i = seleccionPrevia;
    if (i < 0) i = transicion;
    if (i < 0) i = 0;
    return std::min(i, EFECTO_MAXIMO);
}

QString TextoTexturaNoCargada(const QString& ruta, modGDIPlus::FalloImagen fallo) {
    using modGDIPlus::FalloImagen;
    // The damaged-file reason is the default and the three tests override it, so any other failure
    // value reads as damaged; only the file name goes into the message.
    const char* motivo = "msg.imagen.motivo.danada";
    if (fallo == FalloImagen::NoLegible) motivo = "msg.imagen.motivo.no_legible";
    if (fallo == FalloImagen::Formato) motivo = "msg.imagen.motivo.formato";
    if (fallo == FalloImagen::Tamano) motivo = "msg.imagen.motivo.tamano";
    return modI18n::TF(QStringLiteral("msg.tierra_no_cargar"), NombreArchivoDeRuta(ruta), T(QLatin1String(motivo)));
}

}  // namespace ConfigDialogo

namespace {

// Colour swatch: the automatic background fill paints the palette's Window colour set by
// PintarFondo, and the fixed 48×20 size keeps the swatch visible with no text.
QLabel* Muestra(QWidget* padre, const char* nombre) {
    auto* l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setAutoFillBackground(true);
    l->setFrameShape(QFrame::Box);
    l->setFixedSize(48, 20);
    return l;
}

// Sets the object name and returns the same widget, so creation and naming fit in one assignment.
template <class W>
W* Nombrado(W* w, const char* nombre) {
    w->setObjectName(QString::fromLatin1(nombre));
    return w;
}

void PintarFondo(QLabel* l, ColorVB color) {
    QPalette p = l->palette();
    p.setColor(QPalette::Window, AQColor(color));
    l->setPalette(p);
}

}  // namespace

frmConfig::frmConfig(QWidget* propietario, RecargaGlobo recargar)
    : QDialog(propietario), recargar_(std::move(recargar)) {
    setObjectName(QStringLiteral("frmConfig"));
    setModal(true);
    RegistroVentanas::Registrar(this);
    CrearControles();
}

void frmConfig::CrearControles() {
    frColores = Nombrado(new QGroupBox(this), "frColores");
    lblColorSol = Nombrado(new QLabel(frColores), "lblColorSol");
    lblSwatchSol = Muestra(frColores, "lblSwatchSol");
    cmdPickSol = Nombrado(new QPushButton(frColores), "cmdPickSol");
    lblColorLuna = Nombrado(new QLabel(frColores), "lblColorLuna");
    lblSwatchLuna = Muestra(frColores, "lblSwatchLuna");
    cmdPickLuna = Nombrado(new QPushButton(frColores), "cmdPickLuna");
    cmdRestaurar = Nombrado(new QPushButton(frColores), "cmdRestaurar");
    auto* gc = new QGridLayout(frColores);
    gc->addWidget(lblColorSol, 0, 0);
    gc->addWidget(lblSwatchSol, 0, 1);
    gc->addWidget(cmdPickSol, 0, 2);
    gc->addWidget(lblColorLuna, 1, 0);
    gc->addWidget(lblSwatchLuna, 1, 1);
    gc->addWidget(cmdPickLuna, 1, 2);
    gc->addWidget(cmdRestaurar, 2, 0, 1, 3, Qt::AlignRight);

    frGlobo = Nombrado(new QGroupBox(this), "frGlobo");
    lblTexLabel = Nombrado(new QLabel(frGlobo), "lblTexLabel");
    cmbGloboTextura = Nombrado(new QComboBox(frGlobo), "cmbGloboTextura");
    lblGloboInfo = Nombrado(new QLabel(frGlobo), "lblGloboInfo");
    lblGloboInfo->setWordWrap(true);
    auto* gg = new QGridLayout(frGlobo);
    gg->addWidget(lblTexLabel, 0, 0);
    gg->addWidget(cmbGloboTextura, 0, 1);
    gg->addWidget(lblGloboInfo, 1, 0, 1, 2);

    frTransicion = Nombrado(new QGroupBox(this), "frTransicion");
    lblTransLabel = Nombrado(new QLabel(frTransicion), "lblTransLabel");
    cmbTransicion = Nombrado(new QComboBox(frTransicion), "cmbTransicion");
    auto* gt = new QHBoxLayout(frTransicion);
    gt->addWidget(lblTransLabel);
    gt->addWidget(cmbTransicion, 1);

    frameVarios = Nombrado(new QGroupBox(this), "frameVarios");
    chkMostrarInfoConsejos = Nombrado(new QCheckBox(frameVarios), "chkMostrarInfoConsejos");
    auto* gv = new QHBoxLayout(frameVarios);
    gv->addWidget(chkMostrarInfoConsejos);

    cmdAceptar = Nombrado(new QPushButton(this), "cmdAceptar");
    cmdAceptar->setDefault(true);
    cmdCancelar = Nombrado(new QPushButton(this), "cmdCancelar");
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(cmdAceptar);
    botones->addWidget(cmdCancelar);

    auto* v = new QVBoxLayout(this);
    v->addWidget(frColores);
    v->addWidget(frGlobo);
    v->addWidget(frTransicion);
    v->addWidget(frameVarios);
    v->addLayout(botones);

    // Only the buttons are connected. The two lists and the check box are read when OK is pressed,
    // so changing them alone alters nothing in the record.
    connect(cmdPickSol, &QPushButton::clicked, this, &frmConfig::cmdPickSol_Click);
    connect(cmdPickLuna, &QPushButton::clicked, this, &frmConfig::cmdPickLuna_Click);
    connect(cmdRestaurar, &QPushButton::clicked, this, &frmConfig::cmdRestaurar_Click);
    connect(cmdAceptar, &QPushButton::clicked, this, &frmConfig::cmdAceptar_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmConfig::cmdCancelar_Click);
}

void frmConfig::Form_Load() {
    Retraducir();
    modGrafico::ModernizarFuentes(this);
}

void frmConfig::Retraducir() {
    setWindowTitle(T(QStringLiteral("config.titulo")));
    frameVarios->setTitle(T(QStringLiteral("config.fr.varios")));
    chkMostrarInfoConsejos->setText(T(QStringLiteral("config.chk.consejos")));
    frColores->setTitle(T(QStringLiteral("config.fr.colores")));
    cmdRestaurar->setText(T(QStringLiteral("config.btn.restaurar")));
    cmdPickSol->setText(T(QStringLiteral("config.btn.cambiar")));
    cmdPickLuna->setText(T(QStringLiteral("config.btn.cambiar")));
    lblColorSol->setText(T(QStringLiteral("config.lbl.color_sol")));
    lblColorLuna->setText(T(QStringLiteral("config.lbl.color_luna")));
    frGlobo->setTitle(T(QStringLiteral("config.fr.globo")));
    lblTexLabel->setText(T(QStringLiteral("config.lbl.textura")));
    lblGloboInfo->setText(T(QStringLiteral("config.lbl.globo_info")));
    frTransicion->setTitle(T(QStringLiteral("config.fr.transicion")));
    lblTransLabel->setText(T(QStringLiteral("config.lbl.efecto")));
    cmdAceptar->setText(T(QStringLiteral("config.btn.aceptar")));
    cmdCancelar->setText(T(QStringLiteral("config.btn.cancelar")));
    // The effect names are translated texts, so the list is rebuilt on every retranslation.
    CargarEfectosTransicion();
}

// Must run before each showing, because the snapshot taken here is what Cancel puts back. The
// effect selection is cleared to -1 first so that CargarEfectosTransicion takes Transicion from
// the record instead of the last showing's choice.
void frmConfig::PrepararApertura() {
    const modConfig::TipoConfiguracion& c = modConfig::Configuracion;
    ColorSolInicial = c.ColorCurvaSol;
    ColorLunaInicial = c.ColorCurvaLuna;
    TexturaInicial = c.TexturaGlobo;
    TransicionInicial = c.Transicion;
    PintarMuestrasColor();
    ListarTexturasGlobo();
    cmbTransicion->setCurrentIndex(-1);
    CargarEfectosTransicion();
    chkMostrarInfoConsejos->setChecked(c.InfoConsejos);
}

void frmConfig::PintarMuestrasColor() {
    PintarFondo(lblSwatchSol, modConfig::Configuracion.ColorCurvaSol);
    PintarFondo(lblSwatchLuna, modConfig::Configuracion.ColorCurvaLuna);
}

void frmConfig::ListarTexturasGlobo() {
    cmbGloboTextura->clear();
    texturas_ = ConfigDialogo::ListarTexturasGlobo(ConfigDialogo::CarpetaTexturas());
    // With no images the placeholder entry is added but left unselected. TexturaAlAceptar then
    // sees -1, and an empty texturas_ makes any index out of range, so OK leaves TexturaGlobo
    // alone.
    if (texturas_.isEmpty()) {
        cmbGloboTextura->addItem(QString::fromLatin1(ConfigDialogo::SIN_IMAGENES));
        cmbGloboTextura->setCurrentIndex(-1);
        indiceTexturaInicial_ = -1;
        return;
    }
    cmbGloboTextura->addItems(texturas_);
    // This index, not the selection, is what TexturaAlAceptar compares against; it is -1 when the
    // image in use is not listed.
    indiceTexturaInicial_ = ConfigDialogo::IndiceTexturaEnUso(texturas_, modConfig::Configuracion.TexturaGlobo);
    // An image in use that is not listed (deleted since, or in another folder) cannot be
    // preselected: the default Earth image is selected instead, and OK applies it.
    cmbGloboTextura->setCurrentIndex(ConfigDialogo::IndiceSeleccionInicial(texturas_, modConfig::Configuracion.TexturaGlobo));
}

void frmConfig::CargarEfectosTransicion() {
    // Read before clear(), which resets the index to -1.
    const int previa = cmbTransicion->currentIndex();
    cmbTransicion->clear();
    cmbTransicion->addItems({T(QStringLiteral("config.tr.0")), T(QStringLiteral("config.tr.1")),
                             T(QStringLiteral("config.tr.2"))});
    cmbTransicion->setCurrentIndex(ConfigDialogo::IndiceEfecto(previa, modConfig::Configuracion.Transicion));
}

void frmConfig::cmdPickSol_Click() {
    // The chosen colour goes into the record at once, before OK; Cancel undoes it from
    // ColorSolInicial.
    modConfig::Configuracion.ColorCurvaSol = modConfig::ElegirColor(this, modConfig::Configuracion.ColorCurvaSol);
    PintarMuestrasColor();
}

void frmConfig::cmdPickLuna_Click() {
    modConfig::Configuracion.ColorCurvaLuna = modConfig::ElegirColor(this, modConfig::Configuracion.ColorCurvaLuna);
    PintarMuestrasColor();
}

void frmConfig::cmdRestaurar_Click() {
    // A default-constructed record supplies the default colours; only these two are reset, and
    // like the pick buttons this writes before OK.
    const modConfig::TipoConfiguracion porDefecto;
    modConfig::Configuracion.ColorCurvaSol = porDefecto.ColorCurvaSol;
    modConfig::Configuracion.ColorCurvaLuna = porDefecto.ColorCurvaLuna;
    PintarMuestrasColor();
}

void frmConfig::cmdAceptar_Click() {
    modConfig::TipoConfiguracion& c = modConfig::Configuracion;
    // The chosen picture is decoded again for the globe: a file that fails there is said to the
    // user, stays chosen, and the other settings are still accepted.
    Intentar("frmConfig::cmdAceptar_Click: globe texture", [&] {
        const std::optional<QString> ruta =
            ConfigDialogo::TexturaAlAceptar(texturas_, indiceTexturaInicial_, cmbGloboTextura->currentIndex(),
                                            ConfigDialogo::CarpetaTexturas(), TexturaInicial);
        if (ruta) {
            // TexturaGlobo is set before the reload, so a path the globe fails on is still the one
            // GuardarConfig saves. Without a callback the path is only recorded, fallo stays
            // Ninguno and no warning follows.
            c.TexturaGlobo = *ruta;
            modGDIPlus::FalloImagen fallo = modGDIPlus::FalloImagen::Ninguno;
            if (recargar_) {
                // A large Earth image takes seconds to decode: the hourglass until the globe has
                // it, gone before any warning.
                const CursorEspera espera;
                fallo = recargar_(*ruta);
            }
            if (fallo != modGDIPlus::FalloImagen::Ninguno) Avisar(ConfigDialogo::TextoTexturaNoCargada(*ruta, fallo));
        }
    });
    // An unselected effect list (-1) is saved as 0.
    c.Transicion = std::max(cmbTransicion->currentIndex(), 0);
    c.InfoConsejos = chkMostrarInfoConsejos->isChecked();
    // Only OK writes the settings file, and the colours already written by the pick buttons reach
    // the file here too.
    modConfig::GuardarConfig();
    done(QDialog::Accepted);
}

// An empty function brings back the message box, since Avisar tests aviso_ on every call.
void frmConfig::EstablecerAviso(FuncionAviso aviso) { aviso_ = std::move(aviso); }

void frmConfig::Avisar(const QString& texto) {
    if (aviso_)
        aviso_(texto);
    else
        QMessageBox::warning(this, T(QStringLiteral("app.titulo")), texto);
}

// Restores the four values snapshotted by PrepararApertura. The tips option needs no restore
// because the check box only reaches the record on OK, and nothing is saved.
void frmConfig::cmdCancelar_Click() {
    modConfig::TipoConfiguracion& c = modConfig::Configuracion;
    c.ColorCurvaSol = ColorSolInicial;
    c.ColorCurvaLuna = ColorLunaInicial;
    c.TexturaGlobo = TexturaInicial;
    c.Transicion = TransicionInicial;
    done(QDialog::Rejected);
}

// Escape and any other reject path go through Cancel's restore.
void frmConfig::reject() { cmdCancelar_Click(); }

void frmConfig::closeEvent(QCloseEvent* e) {
    // The close box hides without restoring: colours already picked stay in the record.
    e->accept();
    // done() is called directly instead of reject(), so cmdCancelar_Click's restore does not run.
    done(QDialog::Rejected);
}
