/*
 * Builds a non-modal dialog that works out when the Sun or the Moon stands behind a real object as
 * seen from an observer. Edits to the coordinate, size and focal boxes, the sensor combo and the
 * framing radio buttons run Recalcular. Recalcular reads the boxes into AlineacionObjeto inputs,
 * refills the geometry `geo` and the five result labels, and redraws the sketch. The day button
 * scans the main window's date into the instant `sim`, and the range button fills `tabla`, which
 * RellenarLista filters into lstAlin. Choosing a row recomputes `sim` for that pass, and
 * double-clicking it moves the main window to the pass's date and time. The `cargando` flag holds
 * off recalculation while code rather than the user fills the boxes.
 */
#include "planners/frmAstroObjeto.h"

#include "engine/modAstro.h"
#include "planners/EsquemaObjeto.h"
#include "planners/PanelResultados.h"
#include "platform/Numeros.h"
#include "platform/PictureBox.h"
#include "services/CursorEspera.h"
#include "services/DiscoLunar.h"
#include "services/EstiloOscuro.h"
#include "services/NombresHerramientas.h"
#include "services/ServiciosMain.h"
#include "services/modGrafico.h"
#include "services/modI18n.h"
#include "services/modPantalla.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>

using modI18n::T;
namespace AO = AlineacionObjeto;

namespace {


// Creates a line edit with the given initial text, capped at `ancho` pixels wide (90 unless
// given), and names the object from a Latin-1 literal.
QLineEdit* Caja(QWidget* padre, const char* nombre, const QString& texto, int ancho = 90) {
    auto* c = new QLineEdit(texto, padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setMaximumWidth(ancho);
    return c;
}

// A frame's rows of a label and its box, one under the other.
void FilasEtiquetaCaja(QWidget* marco, std::initializer_list<std::pair<QLabel*, QLineEdit*>> filas) {
    // The grid is installed on `marco` itself, so the frame must not already have a layout. Four
    // pairs fill rows 0 to 3, each with the label in column 0 and the box in column 1.
    auto* rejilla = new QGridLayout(marco);
    int fila = 0;
    for (const auto& [etiqueta, caja] : filas) {
        rejilla->addWidget(etiqueta, fila, 0);
        rejilla->addWidget(caja, fila, 1);
        ++fila;
    }
}

// autoDefault is turned off so that pressing Enter in one of the dialog's boxes does not press
// this button.
QPushButton* Boton(QWidget* padre, const char* nombre, const QString& texto) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setAutoDefault(false);
    return b;
}

// The group box takes a light grey title through the WindowText role of its palette, so the title
// reads on the dark background.
QGroupBox* Marco(QWidget* padre, const char* nombre, const QString& texto) {
    auto* g = new QGroupBox(texto, padre);
    g->setObjectName(QString::fromLatin1(nombre));
    QPalette p = g->palette();
    p.setColor(QPalette::WindowText, QColor(224, 224, 224));
    g->setPalette(p);
    return g;
}

// Only the `valor` field of the reading is used, so text that does not parse yields whatever value
// LeerNumeroCaja puts there, with no error reported.
double Numero(const QLineEdit* c) { return LeerNumeroCaja(c->text()).valor; }

}  // namespace

// Builds four frames, the buttons, the list and the sketch box, lays them out in two columns, and
// wires the signals. Form_Load runs only after the wiring, and it sets `cargando` while it fills
// the combos so the slots just connected do not recalculate on half-filled inputs.
frmAstroObjeto::frmAstroObjeto(ServiciosMain& principal, QWidget* propietario)
    : QDialog(propietario), principal_(principal) {
    using EstiloPlanners::Etiqueta;
    setObjectName(NombresHerramientas::ASTRO_OBJETO);
    setWindowTitle(QStringLiteral("Sol / Luna tras un objeto real"));
    setModal(false);
    EstiloPlanners::AplicarFondo(this);

    // Observer.
    frObs = Marco(this, "frObs", QStringLiteral("Observador"));
    lblObsLat = Etiqueta(frObs, "lblObsLat", QStringLiteral("Latitud:"));
    lblObsLon = Etiqueta(frObs, "lblObsLon", QStringLiteral("Longitud:"));
    lblObsAlt = Etiqueta(frObs, "lblObsAlt", QStringLiteral("Altitud (msnm):"));
    lblObsCam = Etiqueta(frObs, "lblObsCam", QStringLiteral("Altura camara (m):"));
    txtObsLat = Caja(frObs, "txtObsLat", QString());
    txtObsLon = Caja(frObs, "txtObsLon", QString());
    txtObsAlt = Caja(frObs, "txtObsAlt", QStringLiteral("0"));
    txtObsCam = Caja(frObs, "txtObsCam", QStringLiteral("1,6"));
    FilasEtiquetaCaja(frObs, {{lblObsLat, txtObsLat}, {lblObsLon, txtObsLon}, {lblObsAlt, txtObsAlt}, {lblObsCam, txtObsCam}});

    // Object.
    frObj = Marco(this, "frObj", QStringLiteral("Objeto"));
    lblObjLat = Etiqueta(frObj, "lblObjLat", QStringLiteral("Latitud:"));
    lblObjLon = Etiqueta(frObj, "lblObjLon", QStringLiteral("Longitud:"));
    lblObjAlt = Etiqueta(frObj, "lblObjAlt", QStringLiteral("Altitud base (msnm):"));
    lblObjH = Etiqueta(frObj, "lblObjH", QStringLiteral("Altura (m):"));
    lblObjW = Etiqueta(frObj, "lblObjW", QStringLiteral("Anchura (m):"));
    txtObjLat = Caja(frObj, "txtObjLat", QString());
    txtObjLon = Caja(frObj, "txtObjLon", QString());
    txtObjAlt = Caja(frObj, "txtObjAlt", QStringLiteral("0"));
    txtObjH = Caja(frObj, "txtObjH", QStringLiteral("30"));
    txtObjW = Caja(frObj, "txtObjW", QStringLiteral("10"));
    FilasEtiquetaCaja(frObj, {{lblObjLat, txtObjLat}, {lblObjLon, txtObjLon}, {lblObjAlt, txtObjAlt}, {lblObjH, txtObjH},
                              {lblObjW, txtObjW}});

    // Options.
    frOpc = Marco(this, "frOpc", QStringLiteral("Opciones"));
    lblAstro = Etiqueta(frOpc, "lblAstro", QStringLiteral("Astro:"));
    lblSensor = Etiqueta(frOpc, "lblSensor", QStringLiteral("Sensor:"));
    lblEncuadre = Etiqueta(frOpc, "lblEncuadre", QStringLiteral("Encuadre:"));
    lblFocal = Etiqueta(frOpc, "lblFocal", QStringLiteral("Focal (mm):"));
    lblDias = Etiqueta(frOpc, "lblDias", QStringLiteral("Dias a escanear:"));
    cmbAstro = new QComboBox(frOpc);
    cmbAstro->setObjectName(QStringLiteral("cmbAstro"));
    cmbSensor = new QComboBox(frOpc);
    cmbSensor->setObjectName(QStringLiteral("cmbSensor"));
    optVertical = new QRadioButton(QStringLiteral("Vertical"), frOpc);
    optVertical->setObjectName(QStringLiteral("optVertical"));
    optHorizontal = new QRadioButton(QStringLiteral("Horizontal"), frOpc);
    optHorizontal->setObjectName(QStringLiteral("optHorizontal"));
    txtFocal = Caja(frOpc, "txtFocal", QStringLiteral("24"), 60);
    txtDias = Caja(frOpc, "txtDias", QStringLiteral("365"), 60);
    chkLlena = new QCheckBox(QStringLiteral("Ilum.>="), frOpc);
    chkLlena->setObjectName(QStringLiteral("chkLlena"));
    txtIlumMin = Caja(frOpc, "txtIlumMin", QStringLiteral("0"), 50);
    // The radio buttons and the checkbox get the dark style's text colour, so their captions stay
    // readable on the dark frame.
    for (QWidget* w : {static_cast<QWidget*>(optVertical), static_cast<QWidget*>(optHorizontal),
                       static_cast<QWidget*>(chkLlena)})
        EstiloOscuro::Colorear(w, QPalette::WindowText, EstiloOscuro::TEXTO);
    auto* gOpc = new QGridLayout(frOpc);
    gOpc->addWidget(lblAstro, 0, 0);
    gOpc->addWidget(cmbAstro, 0, 1);
    gOpc->addWidget(lblSensor, 1, 0);
    gOpc->addWidget(cmbSensor, 1, 1);
    gOpc->addWidget(lblEncuadre, 2, 0);
    auto* hOr = new QHBoxLayout;
    hOr->addWidget(optHorizontal);
    hOr->addWidget(optVertical);
    gOpc->addLayout(hOr, 2, 1);
    gOpc->addWidget(lblFocal, 3, 0);
    gOpc->addWidget(txtFocal, 3, 1);
    gOpc->addWidget(lblDias, 4, 0);
    gOpc->addWidget(txtDias, 4, 1);
    auto* hIl = new QHBoxLayout;
    hIl->addWidget(chkLlena);
    hIl->addWidget(txtIlumMin);
    hIl->addStretch(1);
    // The threshold row spans both grid columns, and its trailing stretch keeps the checkbox and
    // its box packed at the left.
    gOpc->addLayout(hIl, 5, 0, 1, 2);

    // Results.
    frRes = Marco(this, "frRes", QStringLiteral("Resultado"));
    lblDistN = Etiqueta(frRes, "lblDistN", QStringLiteral("Distancia:"));
    lblAzN = Etiqueta(frRes, "lblAzN", QStringLiteral("Azimut al objeto:"));
    lblElevN = Etiqueta(frRes, "lblElevN", QStringLiteral("Elevacion base/cima:"));
    lblAngObjN = Etiqueta(frRes, "lblAngObjN", QStringLiteral("Tamaño angular objeto:"));
    lblAngAstN = Etiqueta(frRes, "lblAngAstN", QStringLiteral("Tamaño angular astro:"));
    lblDistV = Etiqueta(frRes, "lblDistV", QStringLiteral("--"));
    lblAzV = Etiqueta(frRes, "lblAzV", QStringLiteral("--"));
    lblElevV = Etiqueta(frRes, "lblElevV", QStringLiteral("--"));
    lblAngObjV = Etiqueta(frRes, "lblAngObjV", QStringLiteral("--"));
    lblAngAstV = Etiqueta(frRes, "lblAngAstV", QStringLiteral("--"));
    auto* gRes = new QGridLayout(frRes);
    QLabel* nombres[] = {lblDistN, lblAzN, lblElevN, lblAngObjN, lblAngAstN};
    QLabel* valores[] = {lblDistV, lblAzV, lblElevV, lblAngObjV, lblAngAstV};
    // The 5 matches the length of both label arrays, and each pair goes on row i.
    for (int i = 0; i < 5; ++i) {
        gRes->addWidget(nombres[i], i, 0);
        gRes->addWidget(valores[i], i, 1);
    }
    // Column 1 takes any extra width, so long result strings widen the value column rather than
    // the name column.
    gRes->setColumnStretch(1, 1);

    cmdDia = Boton(this, "cmdDia", QStringLiteral("Calcular dia de hoy"));
    cmdRango = Boton(this, "cmdRango", QStringLiteral("Escanear rango"));
    cmdVerTodos = Boton(this, "cmdVerTodos", QStringLiteral("Ver todos"));
    cmdVerCoinc = Boton(this, "cmdVerCoinc", QStringLiteral("Ver solo coincidencias"));
    cmdCerrar = Boton(this, "cmdCerrar", QStringLiteral("Cerrar"));
    lblEstado = Etiqueta(this, "lblEstado", QString());
    lblEstado->setWordWrap(true);
    lblLista = Etiqueta(this, "lblLista", QStringLiteral("Pasos del astro (doble clic para ir a la fecha):"), true);
    lblCabecera = Etiqueta(this, "lblCabecera", QString());
    EstiloPlanners::FuenteFija(lblCabecera);
    lstAlin = new QListWidget(this);
    lstAlin->setObjectName(QStringLiteral("lstAlin"));
    EstiloPlanners::FuenteFija(lstAlin);
    lstAlin->setMinimumHeight(120);

    frEsq = Marco(this, "frEsq", QStringLiteral("Simulación de la foto"));
    picEsq = new PictureBox(frEsq);
    picEsq->setObjectName(QStringLiteral("picEsq"));
    picEsq->setMinimumSize(240, 160);
    picEsq->SetBackColor(ColorRGB(32, 20, 24));
    // Filtering the picture's events lets eventFilter see its Resize events and redraw the sketch
    // at the new size.
    picEsq->installEventFilter(this);
    auto* vEsq = new QVBoxLayout(frEsq);
    vEsq->addWidget(picEsq);

    // Left column: inputs and results; right column: the sketch, the scans and the list.
    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(frObs);
    izquierda->addWidget(frObj);
    izquierda->addWidget(frOpc);
    izquierda->addStretch(1);
    auto* botones = new QHBoxLayout;
    botones->addWidget(cmdDia);
    botones->addWidget(cmdRango);
    botones->addStretch(1);
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(lblLista, 1);
    filtros->addWidget(cmdVerTodos);
    filtros->addWidget(cmdVerCoinc);
    auto* derecha = new QVBoxLayout;
    derecha->addWidget(frRes);
    // The sketch frame and the pass list share any extra height in the ratio 3 to 2.
    derecha->addWidget(frEsq, 3);
    derecha->addLayout(botones);
    derecha->addWidget(lblEstado);
    derecha->addLayout(filtros);
    derecha->addWidget(lblCabecera);
    derecha->addWidget(lstAlin, 2);
    auto* cierre = new QHBoxLayout;
    cierre->addStretch(1);
    cierre->addWidget(cmdCerrar);
    derecha->addLayout(cierre);
    auto* principalH = new QHBoxLayout(this);
    principalH->addLayout(izquierda);
    principalH->addLayout(derecha, 1);

    // A body change goes through cmbAstro_Click rather than straight to Recalcular, because it
    // must also enable or disable the illumination controls and swap the list header.
    connect(cmbAstro, &QComboBox::currentIndexChanged, this, &frmAstroObjeto::cmbAstro_Click);
    connect(cmbSensor, &QComboBox::currentIndexChanged, this, &frmAstroObjeto::Recalcular);
    connect(optVertical, &QRadioButton::toggled, this, &frmAstroObjeto::Recalcular);
    // txtDias and txtIlumMin are left out of this list, because the day count is read only when a
    // range scan starts and the threshold only refilters the list.
    for (QLineEdit* c : {txtFocal, txtObsLat, txtObsLon, txtObsAlt, txtObsCam, txtObjLat, txtObjLon, txtObjAlt,
                         txtObjH, txtObjW})
        connect(c, &QLineEdit::textChanged, this, &frmAstroObjeto::Recalcular);
    // The threshold box is enabled only while the checkbox is both checked and enabled, which
    // cmbAstro_Click allows only for the Moon. The list is then refiltered with the new threshold.
    connect(chkLlena, &QCheckBox::toggled, this, [this] {
        txtIlumMin->setEnabled(chkLlena->isChecked() && chkLlena->isEnabled());
        RellenarLista();
    });
    connect(txtIlumMin, &QLineEdit::textChanged, this, [this] {
        // RellenarLista does not check `cargando` itself, so the guard here keeps threshold edits
        // made during loading from refilling the list.
        if (!cargando) RellenarLista();
    });
    connect(cmdVerTodos, &QPushButton::clicked, this, [this] {
        soloCoinc = false;
        RellenarLista();
    });
    connect(cmdVerCoinc, &QPushButton::clicked, this, [this] {
        soloCoinc = true;
        RellenarLista();
    });
    connect(cmdDia, &QPushButton::clicked, this, &frmAstroObjeto::cmdDia_Click);
    connect(cmdRango, &QPushButton::clicked, this, &frmAstroObjeto::cmdRango_Click);
    connect(lstAlin, &QListWidget::itemClicked, this, &frmAstroObjeto::lstAlin_Click);
    // Both signals reach lstAlin_Click so that a mouse click and a keyboard move both select a
    // pass. RellenarLista blocks the list's signals while refilling, so clearing the list does not
    // fire this slot.
    connect(lstAlin, &QListWidget::currentRowChanged, this, &frmAstroObjeto::lstAlin_Click);
    connect(lstAlin, &QListWidget::itemDoubleClicked, this, &frmAstroObjeto::lstAlin_DblClick);
    // Cerrar only hides the dialog, just as closeEvent does, so its state is kept for the next
    // showing.
    connect(cmdCerrar, &QPushButton::clicked, this, &QWidget::hide);
    Form_Load();
    // On a screen too low for the whole window its content scrolls.
    modPantalla::EnvolverEnDesplazable(this);
    modPantalla::AjustarAPantalla(this);
}

void frmAstroObjeto::Form_Load() {
    // Translated texts are set before the combos are filled. The Sun header set at the end then
    // replaces the translated header that Retraducir puts on lblCabecera.
    Retraducir();
    modGrafico::ModernizarFuentes(this);
    // While `cargando` is true, the currentIndexChanged slots leave out the recalculation, so
    // cmbAstro_Click is called explicitly to set the enabled states and the header.
    cargando = true;
    cmbAstro->addItems({QStringLiteral("Sol"), QStringLiteral("Luna")});
    cmbAstro->setCurrentIndex(0);
    cmbAstro_Click();
    for (const AO::Sensor& s : AO::SENSORES) cmbSensor->addItem(QString::fromUtf8(s.nombre));
    cmbSensor->setCurrentIndex(0);
    optHorizontal->setChecked(true);
    CopiarDesdeMain();
    // The table starts empty, so the list has no passes until a range scan runs.
    tabla = {};
    cargando = false;
    lblCabecera->setText(AO::CABECERA_SOL);
    // A single recalculation runs after loading, once every box holds its final text.
    Recalcular();
}

void frmAstroObjeto::Retraducir() {
    // Each entry pairs a setter with a translation key, and the loop below passes T(key) to every
    // setter.
    struct Clave {
        std::function<void(const QString&)> poner;
        const char* clave;
    };
    // `texto` is generic, so this one helper serves labels, push buttons, radio buttons and the
    // checkbox, while `titulo` serves the group boxes.
    auto texto = [](auto* w) { return [w](const QString& s) { w->setText(s); }; };
    auto titulo = [](QGroupBox* g) { return [g](const QString& s) { g->setTitle(s); }; };
    const Clave claves[] = {
        {[this](const QString& s) { setWindowTitle(s); }, "astroobjeto.titulo"},
        {titulo(frObs), "astroobjeto.fr.obs"},
        {texto(lblObsLat), "astroobjeto.lbl.lat"},
        {texto(lblObsLon), "astroobjeto.lbl.lon"},
        {texto(lblObsAlt), "astroobjeto.lbl.msnm"},
        {texto(lblObsCam), "astroobjeto.lbl.h_cam"},
        {titulo(frObj), "astroobjeto.fr.obj"},
        {texto(lblObjLat), "astroobjeto.lbl.obj_lat"},
        {texto(lblObjLon), "astroobjeto.lbl.obj_lon"},
        {texto(lblObjAlt), "astroobjeto.lbl.obj_base"},
        {texto(lblObjH), "astroobjeto.lbl.obj_h"},
        {texto(lblObjW), "astroobjeto.lbl.obj_w"},
        {titulo(frOpc), "astroobjeto.fr.opc"},
        {texto(optVertical), "astroobjeto.opt.vertical"},
        {texto(optHorizontal), "astroobjeto.opt.horizontal"},
        {texto(chkLlena), "astroobjeto.chk.ilum_min"},
        {texto(lblEncuadre), "astroobjeto.lbl.encuadre"},
        {texto(lblDias), "astroobjeto.lbl.dias"},
        {texto(lblAstro), "astroobjeto.lbl.astro"},
        {texto(lblFocal), "astroobjeto.lbl.focal"},
        {texto(lblSensor), "astroobjeto.lbl.sensor"},
        {texto(cmdDia), "astroobjeto.btn.dia"},
        {texto(cmdRango), "astroobjeto.btn.rango"},
        {titulo(frRes), "astroobjeto.fr.res"},
        {texto(lblDistN), "astroobjeto.lbl.distancia"},
        {texto(lblAzN), "astroobjeto.lbl.az_obj"},
        {texto(lblElevN), "astroobjeto.lbl.elev_bc"},
        {texto(lblAngObjN), "astroobjeto.lbl.ang_obj"},
        {texto(lblAngAstN), "astroobjeto.lbl.ang_ast"},
        {titulo(frEsq), "astroobjeto.fr.simu"},
        {texto(cmdVerTodos), "astroobjeto.btn.ver_todos"},
        {texto(cmdVerCoinc), "astroobjeto.btn.ver_coinc"},
        {texto(cmdCerrar), "astroobjeto.btn.cerrar"},
        {texto(lblCabecera), "astroobjeto.lbl.cabecera"},
    };
    for (const Clave& c : claves) c.poner(T(QString::fromLatin1(c.clave)));
}

void frmAstroObjeto::CopiarDesdeMain() {
    // A box is overwritten only when the main window has an observer, or a target. Otherwise the
    // boxes keep whatever the user typed.
    if (principal_.TieneObs()) {
        txtObsLat->setText(AO::TextoCoordenada(principal_.obsLat()));
        txtObsLon->setText(AO::TextoCoordenada(principal_.obsLon()));
    }
    if (principal_.TieneTgt()) {
        txtObjLat->setText(AO::TextoCoordenada(principal_.TgtLat()));
        txtObjLon->setText(AO::TextoCoordenada(principal_.TgtLon()));
    }
}

void frmAstroObjeto::RefrescarDesdeMapa() {
    // With `cargando` set, each of the four setText calls does not trigger its own Recalcular
    // through textChanged. A single recalculation follows.
    cargando = true;
    CopiarDesdeMain();
    cargando = false;
    Recalcular();
}

AO::Entradas frmAstroObjeto::LeerEntradas() const {
    const auto coordenada = [](const QLineEdit* c) { return AO::LeerCoordenada(c->text()); };
    // The order inside the braces must follow the field order of AO::Entradas: observer latitude,
    // longitude, altitude and camera height, then object latitude, longitude, base altitude,
    // height and width. Coordinates go through LeerCoordenada and plain numbers through Numero.
    return {coordenada(txtObsLat), coordenada(txtObsLon), Numero(txtObsAlt), Numero(txtObsCam), coordenada(txtObjLat),
            coordenada(txtObjLon), Numero(txtObjAlt),    Numero(txtObjH),   Numero(txtObjW)};
}

// Index 1 is "Luna" as filled by Form_Load. An empty combo gives -1, which counts as the Sun.
bool frmAstroObjeto::EsLuna() const { return cmbAstro->currentIndex() == 1; }

AO::Fuente frmAstroObjeto::FuenteObservador(bool luna) const {
    // The source is built from the observer latitude and longitude boxes, each read with Numero.
    return AO::FuenteCuerpo(Numero(txtObsLat), Numero(txtObsLon), luna);
}

void frmAstroObjeto::cmbAstro_Click() {
    const bool luna = EsLuna();
    // The checkbox is enabled only for the Moon, and the threshold box only for the Moon with the
    // box ticked.
    chkLlena->setEnabled(luna);
    txtIlumMin->setEnabled(luna && chkLlena->isChecked());
    lblCabecera->setText(luna ? AO::CABECERA_LUNA : AO::CABECERA_SOL);
    if (!cargando) Recalcular();
}

void frmAstroObjeto::Recalcular() {
    if (cargando) return;
    // Only `geo` and the labels change here, while `sim` and `tabla` keep their values from
    // earlier scans.
    AO::Recalcular(LeerEntradas(), geo);
    const AO::Fecha f = AO::FechaDeMain(principal_);
    const AO::TextosResultado t =
        AO::Textos(geo, AO::DiametroAstro(EsLuna(), modAstro::DiaJuliano(f.anio, f.mes, f.dia, 0.5)));
    lblDistV->setText(t.distancia);
    lblAzV->setText(t.azimut);
    lblElevV->setText(t.elevacion);
    lblAngObjV->setText(t.angObjeto);
    lblAngAstV->setText(t.angAstro);
    DibujarEsquema();
}

void frmAstroObjeto::cmdDia_Click() {
    // Recalculating first makes `geo` match the boxes as they are now. If it is not valid, the
    // REVISA message is shown and no scan runs.
    Recalcular();
    if (!geo.valida) {
        lblEstado->setText(AO::REVISA);
        return;
    }
    const bool luna = EsLuna();
    const AO::Fecha f = AO::FechaDeMain(principal_);
    const std::optional<AO::ResultadoDia> r =
        AO::EscanearDia(geo, f, AO::HusoDeFecha(principal_, f), luna, FuenteObservador(luna));
    // When the scan finds nothing, both `sim` and the status text stay as they were.
    if (!r) return;
    sim = r->instante;
    lblEstado->setText(r->estado);
    DibujarEsquema();
}

void frmAstroObjeto::cmdRango_Click() {
    Recalcular();
    if (!geo.valida) {
        lblEstado->setText(AO::REVISA);
        return;
    }
    // The day count is read only here, clamped by AO::LeerDias.
    const int n = AO::LeerDias(txtDias->text());
    const AO::Fecha inicio = AO::FechaDeMain(principal_);
    const bool luna = EsLuna();
    lstAlin->clear();
    // The list and the table are emptied before the scan, so a new scan never shows passes from
    // the previous one.
    tabla = {};
    {
        // The wait cursor lasts only as long as this block, so it is restored before the list is
        // filled. repaint() forces "Escaneando..." to appear before the blocking scan starts.
        const CursorEspera espera;
        lblEstado->setText(QStringLiteral("Escaneando..."));
        lblEstado->repaint();
        tabla = AO::EscanearRango(
            geo, inicio, n, [this](const AO::Fecha& f) { return AO::HusoDeFecha(principal_, f); }, luna,
            FuenteObservador(luna));
    }
    // A new scan always starts with the unfiltered view.
    soloCoinc = false;
    RellenarLista();
    // This status replaces the count that RellenarLista has just written.
    lblEstado->setText(AO::EstadoRango(tabla, luna, n));
}

void frmAstroObjeto::RellenarLista() {
    const double u = AO::UmbralIlum(EsLuna(), chkLlena->isChecked(), txtIlumMin->text());
    // Signals stay blocked while the list is rebuilt, so neither clearing nor adding rows runs
    // lstAlin_Click.
    lstAlin->blockSignals(true);
    lstAlin->clear();
    for (int k : AO::FiltrarPasos(tabla, soloCoinc, u)) {
        auto* item = new QListWidgetItem(tabla.pasos[k].texto, lstAlin);
        // Each row keeps its index into tabla.pasos. If FiltrarPasos returns {2, 5}, row 0 holds 2
        // and row 1 holds 5, so a click maps back to the right pass after filtering.
        item->setData(Qt::UserRole, k);
    }
    lstAlin->blockSignals(false);
    lblEstado->setText(AO::EstadoLista(lstAlin->count()));
}

void frmAstroObjeto::lstAlin_Click() {
    const QListWidgetItem* item = lstAlin->currentItem();
    if (!item) return;
    const int k = item->data(Qt::UserRole).toInt();
    // An index outside the current table is ignored.
    if (k < 0 || k >= static_cast<int>(tabla.pasos.size())) return;
    const AO::Paso& p = tabla.pasos[k];
    const bool luna = EsLuna();
    // `sim` is recomputed for the chosen pass, using the time zone of that pass's date.
    sim = AO::SeleccionarPaso(p, geo, AO::HusoDeFecha(principal_, p.fecha), luna, FuenteObservador(luna));
    lblEstado->setText(AO::EstadoSeleccion(p, luna, sim.alt));
    DibujarEsquema();
}

void frmAstroObjeto::lstAlin_DblClick() {
    const QListWidgetItem* item = lstAlin->currentItem();
    if (!item) return;
    const int k = item->data(Qt::UserRole).toInt();
    if (k < 0 || k >= static_cast<int>(tabla.pasos.size())) return;
    const AO::Paso& p = tabla.pasos[k];
    // Only the main window's date and time change here. `sim` and the sketch stay as set by the
    // last selection.
    principal_.IrAFechaHora(p.fecha.anio, p.fecha.mes, p.fecha.dia, p.hora, p.minuto);
}

void frmAstroObjeto::closeEvent(QCloseEvent* e) {
    // The close is refused and the dialog only hidden, so this instance and its inputs, list and
    // sketch are reused.
    e->ignore();
    hide();
}

bool frmAstroObjeto::eventFilter(QObject* objeto, QEvent* e) {
    // The picture keeps what was drawn at its old size; the whole sketch follows the new one.
    if (objeto == picEsq && e->type() == QEvent::Resize && !cargando) DibujarEsquema();
    return QDialog::eventFilter(objeto, e);
}

// ---------------------------------------------------------------- the sketch

void frmAstroObjeto::DibujarEsquema() {
    EsquemaObjeto::Escena e;
    e.geo = geo;
    e.sim = sim;
    // The source follows the body of the simulated instant (`sim.cuerpo`), while `e.luna` follows
    // the combo.
    e.fuente = AO::FuenteCuerpo(Numero(txtObsLat), Numero(txtObsLon), sim.cuerpo != 0);
    e.luna = EsLuna();
    // Without a valid instant, the diameter comes from the main window's date, computed in the
    // same way as in Recalcular.
    if (!sim.valida) {
        const AO::Fecha f = AO::FechaDeMain(principal_);
        e.diametro = AO::DiametroAstro(e.luna, modAstro::DiaJuliano(f.anio, f.mes, f.dia, 0.5));
    }
    e.focal = Numero(txtFocal);
    // A currentIndex of -1 is clamped to 0. An index past the end of SENSORES leaves `e.sensor` at
    // its default.
    const int iSensor = std::max(0, cmbSensor->currentIndex());
    if (iSensor < static_cast<int>(AO::SENSORES.size())) e.sensor = AO::SENSORES[iSensor];
    e.vertical = optVertical->isChecked();
    EsquemaObjeto::Dibujar(*picEsq, e);
}
