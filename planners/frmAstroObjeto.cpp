#include "planners/frmAstroObjeto.h"

#include "engine/modAstro.h"
#include "planners/PanelResultados.h"
#include "platform/Intentar.h"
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

// A coordinate the picture can take: finite and not absurdly far outside it (a huge scale
// would otherwise overflow the drawing calls).
constexpr double LIMITE_PX = 100000;
bool Cerca(double v) { return std::isfinite(v) && std::fabs(v) < LIMITE_PX; }
bool Cerca(double x, double y) { return Cerca(x) && Cerca(y); }

QLineEdit* Caja(QWidget* padre, const char* nombre, const QString& texto, int ancho = 90) {
    auto* c = new QLineEdit(texto, padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setMaximumWidth(ancho);
    return c;
}

// A frame's rows of a label and its box, one under the other.
void FilasEtiquetaCaja(QWidget* marco, std::initializer_list<std::pair<QLabel*, QLineEdit*>> filas) {
    auto* rejilla = new QGridLayout(marco);
    int fila = 0;
    for (const auto& [etiqueta, caja] : filas) {
        rejilla->addWidget(etiqueta, fila, 0);
        rejilla->addWidget(caja, fila, 1);
        ++fila;
    }
}

QPushButton* Boton(QWidget* padre, const char* nombre, const QString& texto) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setAutoDefault(false);
    return b;
}

QGroupBox* Marco(QWidget* padre, const char* nombre, const QString& texto) {
    auto* g = new QGroupBox(texto, padre);
    g->setObjectName(QString::fromLatin1(nombre));
    QPalette p = g->palette();
    p.setColor(QPalette::WindowText, QColor(224, 224, 224));
    g->setPalette(p);
    return g;
}

double Numero(const QLineEdit* c) { return LeerNumeroCaja(c->text()).valor; }

}  // namespace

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
    for (int i = 0; i < 5; ++i) {
        gRes->addWidget(nombres[i], i, 0);
        gRes->addWidget(valores[i], i, 1);
    }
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

    connect(cmbAstro, &QComboBox::currentIndexChanged, this, &frmAstroObjeto::cmbAstro_Click);
    connect(cmbSensor, &QComboBox::currentIndexChanged, this, &frmAstroObjeto::Recalcular);
    connect(optVertical, &QRadioButton::toggled, this, &frmAstroObjeto::Recalcular);
    for (QLineEdit* c : {txtFocal, txtObsLat, txtObsLon, txtObsAlt, txtObsCam, txtObjLat, txtObjLon, txtObjAlt,
                         txtObjH, txtObjW})
        connect(c, &QLineEdit::textChanged, this, &frmAstroObjeto::Recalcular);
    connect(chkLlena, &QCheckBox::toggled, this, [this] {
        txtIlumMin->setEnabled(chkLlena->isChecked() && chkLlena->isEnabled());
        RellenarLista();
    });
    connect(txtIlumMin, &QLineEdit::textChanged, this, [this] {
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
    connect(lstAlin, &QListWidget::currentRowChanged, this, &frmAstroObjeto::lstAlin_Click);
    connect(lstAlin, &QListWidget::itemDoubleClicked, this, &frmAstroObjeto::lstAlin_DblClick);
    connect(cmdCerrar, &QPushButton::clicked, this, &QWidget::hide);
    Form_Load();
    // On a screen too low for the whole window its content scrolls.
    modPantalla::EnvolverEnDesplazable(this);
    modPantalla::AjustarAPantalla(this);
}

void frmAstroObjeto::Form_Load() {
    Retraducir();
    modGrafico::ModernizarFuentes(this);
    cargando = true;
    cmbAstro->addItems({QStringLiteral("Sol"), QStringLiteral("Luna")});
    cmbAstro->setCurrentIndex(0);
    cmbAstro_Click();
    for (const AO::Sensor& s : AO::SENSORES) cmbSensor->addItem(QString::fromUtf8(s.nombre));
    cmbSensor->setCurrentIndex(0);
    optHorizontal->setChecked(true);
    CopiarDesdeMain();
    tabla = {};
    cargando = false;
    lblCabecera->setText(AO::CABECERA_SOL);
    Recalcular();
}

void frmAstroObjeto::Retraducir() {
    struct Clave {
        std::function<void(const QString&)> poner;
        const char* clave;
    };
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
    for (const Clave& c : claves) Intentar([&] { c.poner(T(QString::fromLatin1(c.clave))); });
}

void frmAstroObjeto::CopiarDesdeMain() {
    Intentar([&] {
        if (principal_.TieneObs()) {
            txtObsLat->setText(AO::TextoCoordenada(principal_.obsLat()));
            txtObsLon->setText(AO::TextoCoordenada(principal_.obsLon()));
        }
        if (principal_.TieneTgt()) {
            txtObjLat->setText(AO::TextoCoordenada(principal_.TgtLat()));
            txtObjLon->setText(AO::TextoCoordenada(principal_.TgtLon()));
        }
    });
}

void frmAstroObjeto::RefrescarDesdeMapa() {
    cargando = true;
    CopiarDesdeMain();
    cargando = false;
    Recalcular();
}

AO::Entradas frmAstroObjeto::LeerEntradas() const {
    const auto coordenada = [](const QLineEdit* c) { return AO::LeerCoordenada(c->text()); };
    return {coordenada(txtObsLat), coordenada(txtObsLon), Numero(txtObsAlt), Numero(txtObsCam), coordenada(txtObjLat),
            coordenada(txtObjLon), Numero(txtObjAlt),    Numero(txtObjH),   Numero(txtObjW)};
}

bool frmAstroObjeto::EsLuna() const { return cmbAstro->currentIndex() == 1; }

AO::Fuente frmAstroObjeto::FuenteObservador(bool luna) const {
    return AO::FuenteCuerpo(Numero(txtObsLat), Numero(txtObsLon), luna);
}

void frmAstroObjeto::cmbAstro_Click() {
    const bool luna = EsLuna();
    chkLlena->setEnabled(luna);
    txtIlumMin->setEnabled(luna && chkLlena->isChecked());
    lblCabecera->setText(luna ? AO::CABECERA_LUNA : AO::CABECERA_SOL);
    if (!cargando) Recalcular();
}

void frmAstroObjeto::Recalcular() {
    if (cargando) return;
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
    Recalcular();
    if (!geo.valida) {
        lblEstado->setText(AO::REVISA);
        return;
    }
    const bool luna = EsLuna();
    const AO::Fecha f = AO::FechaDeMain(principal_);
    const std::optional<AO::ResultadoDia> r =
        AO::EscanearDia(geo, f, AO::HusoDeFecha(principal_, f), luna, FuenteObservador(luna));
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
    const int n = AO::LeerDias(txtDias->text());
    const AO::Fecha inicio = AO::FechaDeMain(principal_);
    const bool luna = EsLuna();
    lstAlin->clear();
    tabla = {};
    {
        const CursorEspera espera;
        lblEstado->setText(QStringLiteral("Escaneando..."));
        lblEstado->repaint();
        tabla = AO::EscanearRango(
            geo, inicio, n, [this](const AO::Fecha& f) { return AO::HusoDeFecha(principal_, f); }, luna,
            FuenteObservador(luna));
    }
    soloCoinc = false;
    RellenarLista();
    lblEstado->setText(AO::EstadoRango(tabla, luna, n));
}

void frmAstroObjeto::RellenarLista() {
    const double u = AO::UmbralIlum(EsLuna(), chkLlena->isChecked(), txtIlumMin->text());
    lstAlin->blockSignals(true);
    lstAlin->clear();
    for (int k : AO::FiltrarPasos(tabla, soloCoinc, u)) {
        auto* item = new QListWidgetItem(tabla.pasos[k].texto, lstAlin);
        item->setData(Qt::UserRole, k);
    }
    lstAlin->blockSignals(false);
    lblEstado->setText(AO::EstadoLista(lstAlin->count()));
}

void frmAstroObjeto::lstAlin_Click() {
    const QListWidgetItem* item = lstAlin->currentItem();
    if (!item) return;
    const int k = item->data(Qt::UserRole).toInt();
    if (k < 0 || k >= static_cast<int>(tabla.pasos.size())) return;
    const AO::Paso& p = tabla.pasos[k];
    const bool luna = EsLuna();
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
    principal_.IrAFechaHora(p.fecha.anio, p.fecha.mes, p.fecha.dia, p.hora, p.minuto);
}

void frmAstroObjeto::closeEvent(QCloseEvent* e) {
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
    PictureBox& pic = *picEsq;
    pic.Cls();
    const int W = pic.ScaleWidth(), H = pic.ScaleHeight();
    if (W < 30 || H < 30) {
        pic.update();
        return;
    }
    const double s = std::clamp(H / 24.0, 8.0, 14.0);
    pic.SetFontSize(s);
    if (!geo.valida) {
        pic.SetForeColor(ColorRGB(160, 144, 144));
        pic.DrawText(6, H / 2.0 - 6, QStringLiteral("Introduce observador y objeto"));
        pic.update();
        return;
    }

    // The body.
    double a = 0, d = 0, D = 0;
    bool esSol = true;
    const double lat = Numero(txtObsLat), lon = Numero(txtObsLon);
    const AO::Fuente fuente = AO::FuenteCuerpo(lat, lon, sim.cuerpo != 0);
    if (sim.valida) {
        D = sim.diam;
        esSol = sim.esSol;
        if (sim.jd > 0) {
            double az;
            AO::PosicionAparente(fuente, sim.jd, a, az);
            d = AO::Normalizar180(az - geo.azObj);
        } else {
            a = sim.alt;
            d = sim.difAz;
        }
    } else {
        const AO::Fecha f = AO::FechaDeMain(principal_);
        D = AO::DiametroAstro(EsLuna(), modAstro::DiaJuliano(f.anio, f.mes, f.dia, 0.5));
        d = 2 * geo.semiAncho + D;
        a = (geo.elevBase + geo.elevCima) / 2;
        esSol = !EsLuna();
    }
    const int iSensor = std::max(0, cmbSensor->currentIndex());
    const AO::Sensor sensor = iSensor < static_cast<int>(AO::SENSORES.size()) ? AO::SENSORES[iSensor] : AO::Sensor{"", 0, 0};
    const std::optional<AO::Disposicion> disp = AO::Disponer(W, H, geo, d, a, D, Numero(txtFocal), sensor.anchoMm,
                                                             sensor.altoMm, optVertical->isChecked());
    if (!disp) {
        pic.update();
        return;
    }
    const AO::Disposicion& o = *disp;
    const double Y0 = o.Y(0);
    const double bx = o.X(d), by = o.Y(a);
    const double rho = std::max(D / 2 * o.p, 1.2);
    const bool cuerpoVisible = Cerca(bx, by) && Cerca(rho);

    // Sky.
    Intentar([&] {
        const AO::Colores c = AO::ColoresCielo(a, esSol);
        const double Yb = std::min(Y0, static_cast<double>(H));
        if (!(Yb > 0.5)) return;
        for (int y = 0; y <= Yb; ++y) {
            const double t = y / Yb;
            pic.Line(0, y, W, y,
                     ColorRGB(static_cast<int>(std::lround(c.r1 + (c.r2 - c.r1) * t)),
                              static_cast<int>(std::lround(c.g1 + (c.g2 - c.g1) * t)),
                              static_cast<int>(std::lround(c.b1 + (c.b2 - c.b1) * t))));
        }
    });

    // Track, 20 minutes either side.
    Intentar([&] {
        if (!sim.valida || !(sim.jd > 0)) return;
        double px = 0, py = 0;
        bool hay = false;
        for (int m = -20; m <= 20; m += 2) {
            double al, az;
            AO::PosicionAparente(fuente, sim.jd + m / 1440.0, al, az);
            const double x = o.X(AO::Normalizar180(az - geo.azObj)), y = o.Y(al);
            const bool cerca = Cerca(x, y);
            if (hay && cerca) pic.Line(px, py, x, y, ColorRGB(140, 160, 220));
            px = x;
            py = y;
            hay = cerca;
        }
    });

    // The body.
    Intentar([&] {
        if (!cuerpoVisible) return;
        pic.SetFillStyle(PictureBox::EstiloRelleno::Solido);
        if (!esSol) {
            pic.SetFillColor(ColorRGB(70, 76, 96));
            pic.Circle(bx, by, 1.55 * rho, ColorRGB(70, 76, 96));
            // Its own colours and halo, the illuminated fraction of the instant, rows clipped to the
            // picture; the terminator is the phase disc's.
            const bool conFase = sim.valida && sim.ilum >= 0;
            const double k = conFase ? sim.ilum : 1, f = conFase ? sim.fase : 0.5;
            const double c = 1 - 2 * k;
            // One line per row, only the rows inside the picture.
            const int y0 = static_cast<int>(std::max(std::ceil(by - rho), 0.0));
            const int y1 = static_cast<int>(std::min(by + rho, static_cast<double>(H)));
            for (int yi = y0; yi <= y1; ++yi) {
                const double dy = yi - by;
                if (rho * rho < dy * dy) continue;
                const double w = std::sqrt(rho * rho - dy * dy);
                pic.Line(std::max(bx - w, -1.0), yi, std::min(bx + w, W + 1.0), yi, ColorRGB(52, 56, 72));
                const auto [a1, a2] = DiscoLunar::TramoIluminado(w, -c, f <= 0.5);
                const double x1 = bx + a1, x2 = bx + a2;
                if (x1 + 0.5 < x2) pic.Line(std::max(x1, -1.0), yi, std::min(x2, W + 1.0), yi, ColorRGB(232, 232, 236));
            }
        } else {
            for (int i = 5; i >= 1; --i) {
                const double t = 0.13 + 0.12 * (5 - i);
                const ColorVB col = ColorRGB(static_cast<int>(std::lround(255 * t)), static_cast<int>(std::lround(222 * t)),
                                             static_cast<int>(std::lround(130 * t)));
                pic.SetFillColor(col);
                pic.Circle(bx, by, (1 + 0.5 * i) * rho, col);
            }
            const ColorVB disco = AO::ColorDiscoSol(a);
            pic.SetFillColor(disco);
            pic.Circle(bx, by, rho, disco);
        }
    });
    pic.SetFillStyle(PictureBox::EstiloRelleno::Transparente);

    // Ground.
    Intentar([&] {
        if (!(Y0 < H) || !Cerca(Y0)) return;
        pic.FilledBox(0, std::max(Y0, -1.0), W, H, ColorRGB(22, 20, 16));
        if (Y0 >= 0) pic.Line(0, Y0, W, Y0, ColorRGB(60, 66, 60));
    });

    // The object.
    Intentar([&] {
        double xl = o.X(-geo.semiAncho), xr = o.X(geo.semiAncho);
        const double yt = o.Y(geo.elevCima), yb = o.Y(geo.elevBase);
        if (!Cerca(xl, xr) || !Cerca(yt, yb)) return;
        if (xr - xl < 2) {
            const double m = (xl + xr) / 2;
            xl = m - 1;
            xr = m + 1;
        }
        if (yb < Y0 && Cerca(Y0)) {
            pic.SetFillStyle(PictureBox::EstiloRelleno::DiagonalDescendente);
            pic.SetFillColor(ColorRGB(74, 68, 52));
            pic.Box(xl, yb, xr, Y0, ColorRGB(122, 110, 84));
            pic.SetFillStyle(PictureBox::EstiloRelleno::Transparente);
        }
        pic.FilledBox(xl, yt, xr, yb, ColorRGB(9, 8, 12));
    });

    // Frame.
    const double fx1 = o.fx0 + o.fw, fy1 = o.fy0 + o.fh;
    Intentar([&] {
        if (o.camara) {
            for (int y = 0; y <= H; y += 2) {
                if (y < o.fy0 || y >= fy1) {
                    pic.Line(0, y, W, y, ColorRGB(6, 6, 10));
                } else {
                    if (o.fx0 > 0) pic.Line(0, y, o.fx0, y, ColorRGB(6, 6, 10));
                    if (fx1 < W) pic.Line(fx1, y, W, y, ColorRGB(6, 6, 10));
                }
            }
            pic.Box(o.fx0, o.fy0, fx1 - 1, fy1 - 1, ColorRGB(18, 18, 22));
            pic.Box(o.fx0 + 1, o.fy0 + 1, fx1 - 2, fy1 - 2, ColorRGB(240, 240, 246));
            const double c = 0.09 * std::min(o.fw, o.fh);
            const ColorVB am = ColorRGB(255, 220, 90);
            pic.SetDrawWidth(2);
            pic.Line(o.fx0, o.fy0, o.fx0 + c, o.fy0, am);
            pic.Line(o.fx0, o.fy0, o.fx0, o.fy0 + c, am);
            pic.Line(fx1, o.fy0, fx1 - c, o.fy0, am);
            pic.Line(fx1, o.fy0, fx1, o.fy0 + c, am);
            pic.Line(o.fx0, fy1, o.fx0 + c, fy1, am);
            pic.Line(o.fx0, fy1, o.fx0, fy1 - c, am);
            pic.Line(fx1, fy1, fx1 - c, fy1, am);
            pic.Line(fx1, fy1, fx1, fy1 - c, am);
            pic.SetDrawWidth(1);
        } else {
            pic.Box(0, 0, W - 1, H - 1, ColorRGB(120, 120, 132));
        }
    });

    // Scales.
    Intentar([&] {
        const double paso = AO::PasoEscala(o.p);
        const double tx0 = o.camara ? o.fx0 : 0, ty0 = o.camara ? o.fy0 : 0;
        const double tx1 = o.camara ? fx1 : W, ty1 = o.camara ? fy1 : H;
        pic.SetFontSize(6);
        const ColorVB col = ColorRGB(160, 160, 140);
        pic.SetForeColor(col);
        auto etiqueta = [](double v) { return ConComaDecimal(FormatoNumeroPunto(v, u"0.##")); };
        const double yT = std::clamp(Y0, ty0 + 2, std::max(ty0 + 2, ty1 - 18));
        for (int i = -25; i <= 25; ++i) {
            const double v = (std::floor(o.xc / paso) + i) * paso;
            const double x = o.X(v);
            if (!(x >= tx0 + 2 && x <= tx1 - 2)) continue;
            pic.Line(x, yT, x, yT + 5, col);
            const QString t = etiqueta(v);
            pic.DrawText(x - pic.TextWidth(t) / 2, yT + 6, t);
        }
        for (int i = -25; i <= 25; ++i) {
            const double v = (std::floor(o.yc / paso) + i) * paso;
            const double y = o.Y(v);
            if (!(y >= ty0 + 2 && y <= ty1 - 2)) continue;
            pic.Line(tx0, y, tx0 + 5, y, col);
            const QString t = etiqueta(v);
            pic.DrawText(tx0 + 7, y - pic.TextHeight(t) / 2, t);
        }
        pic.SetFontSize(s);
    });
    pic.SetFontSize(s);

    // Top band.
    Intentar([&] {
        QString texto;
        if (!sim.valida) {
            texto = QStringLiteral("Calcula o elige una fila de la lista");
        } else if (o.camara) {
            const bool fuera = bx < o.fx0 || bx > fx1 || by < o.fy0 || by > fy1;
            texto = AO::NombreAstroMay(EsLuna()) +
                    (fuera ? QStringLiteral(" FUERA del encuadre") : QStringLiteral(" en el encuadre"));
        } else {
            texto = AO::TrasObjeto(geo, sim.difAz, sim.alt)
                        ? AO::NombreAstroMay(EsLuna()) + QStringLiteral(" TRAS el objeto")
                        : AO::NombreAstroMay(EsLuna()) + QStringLiteral(": ") + AO::TextoPosicion(geo, sim.alt);
        }
        const double h = pic.TextHeight(texto);
        pic.FilledBox(0, 0, W, h + 4, ColorRGB(0, 0, 0));
        pic.SetForeColor(ColorRGB(255, 255, 255));
        pic.DrawText(6, 2, texto);
    });

    // Bottom band.
    Intentar([&] {
        if (!sim.valida || sim.trasIni < 0) return;
        const QString texto = AO::TextoVentanaTras(sim.trasIni, sim.trasFin);
        const double h = pic.TextHeight(texto);
        pic.FilledBox(0, H - (h + 4), W, H, ColorRGB(0, 0, 0));
        pic.SetForeColor(ColorRGB(120, 255, 140));
        pic.DrawText(6, H - (h + 4) + 2, texto);
    });
    pic.update();
}
