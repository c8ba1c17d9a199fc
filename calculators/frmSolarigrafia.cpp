/*
 * Builds a standalone solarigraph preview window: place, date range, sampling step, camera pose
 * and material size stay raw text until Previsualizar copies them into
 * modSolarigrafia::EntradasPreview. LeerEntradas either refuses them, and the refusal text
 * replaces the summary, or yields parameters that CalcularPreview turns into segments drawn over a
 * fresh background on picPreview. Form_Load fills the projection list, prefills place and dates
 * through PrefijarDesdeContexto, and draws the empty preview and both gauges. Only the elevation
 * and roll boxes redraw live, each change updating its gauge.
 */
#include "calculators/frmSolarigrafia.h"

#include "platform/PictureBox.h"
#include "services/EstiloOscuro.h"
#include "services/NombresHerramientas.h"
#include "services/modConfig.h"
#include "services/modGrafico.h"
#include "services/modI18n.h"
#include "services/modPantalla.h"
#include "platform/Reloj.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using modI18n::T;

namespace {

using EstiloOscuro::Colorear;
using EstiloOscuro::NOTA;
using EstiloOscuro::TEXTO;

constexpr int ANCHO_PREVIEW = 560, ALTO_PREVIEW = 280;    // pixels; 2:1 like the default material
constexpr int ANCHO_INDICADOR = 104, ALTO_INDICADOR = 60;  // pixels

// The label text is read as UTF-8 and the object name as Latin-1.
QLabel* Etiqueta(QWidget* padre, const char* nombre, const char* texto) {
    auto* l = new QLabel(QString::fromUtf8(texto), padre);
    l->setObjectName(QString::fromLatin1(nombre));
    return l;
}

QLineEdit* Caja(QWidget* padre, const char* nombre, const QString& texto = {}) {
    auto* c = new QLineEdit(texto, padre);
    c->setObjectName(QString::fromLatin1(nombre));
    c->setMaximumWidth(110);
    return c;
}

// Fixed size, so the drawing area keeps the pixel size it is created with whatever the layout
// does.
PictureBox* Superficie(QWidget* padre, const char* nombre, int ancho, int alto) {
    auto* p = new PictureBox(padre);
    p->setObjectName(QString::fromLatin1(nombre));
    p->setFixedSize(ancho, alto);
    p->SetBackColor(ColorRGB(64, 64, 64));
    return p;
}

// A label-and-box row for each pair, in a grid filling the frame.
QGridLayout* Filas(QWidget* marco, std::initializer_list<std::pair<QLabel*, QWidget*>> filas) {
    // Rows are numbered from 0 in the order given; the grid is installed on marco and returned so
    // the caller can add more cells.
    auto* g = new QGridLayout(marco);
    int f = 0;
    for (const auto& [etiqueta, control] : filas) {
        g->addWidget(etiqueta, f, 0);
        g->addWidget(control, f++, 1);
    }
    return g;
}

QGroupBox* Marco(QWidget* padre, const char* nombre, const char* titulo) {
    auto* g = new QGroupBox(QString::fromUtf8(titulo), padre);
    g->setObjectName(QString::fromLatin1(nombre));
    return g;
}

}  // namespace

// Qt::Window makes it a separate top-level window; with WA_DeleteOnClose closing destroys the
// object, so any pointer kept to it is invalid afterwards.
frmSolarigrafia::frmSolarigrafia(QWidget* propietario) : QWidget(propietario, Qt::Window) {
    setObjectName(NombresHerramientas::SOLARIGRAFIA);
    setAttribute(Qt::WA_DeleteOnClose);
    RegistroVentanas::Registrar(this);
    CrearControles();
    Form_Load();
}

void frmSolarigrafia::CrearControles() {
    setWindowTitle(QStringLiteral("Previsualizador de solarigrafia"));
    EstiloOscuro::AplicarFondo(this);
    Colorear(this, QPalette::WindowText, TEXTO);

    // The default inputs give the starting text of the step, camera and material boxes; place and
    // date boxes start empty and Form_Load fills them.
    const modSolarigrafia::EntradasPreview defecto;
    frLugar = Marco(this, "frLugar", "Lugar");
    lblLat = Etiqueta(frLugar, "lblLat", "Latitud:");
    lblLon = Etiqueta(frLugar, "lblLon", "Longitud:");
    lblTZ = Etiqueta(frLugar, "lblTZ", "Huso horario (UTC±h):");
    txtLat = Caja(frLugar, "txtLat");
    txtLon = Caja(frLugar, "txtLon");
    txtTZ = Caja(frLugar, "txtTZ");
    Filas(frLugar, {{lblLat, txtLat}, {lblLon, txtLon}, {lblTZ, txtTZ}});

    frFechas = Marco(this, "frFechas", "Fechas y muestreo");
    lblFechaIni = Etiqueta(frFechas, "lblFechaIni", "Inicio (yyyy-mm-dd):");
    lblFechaFin = Etiqueta(frFechas, "lblFechaFin", "Fin (yyyy-mm-dd):");
    lblPaso = Etiqueta(frFechas, "lblPaso", "Paso (min):");
    txtFechaIni = Caja(frFechas, "txtFechaIni");
    txtFechaFin = Caja(frFechas, "txtFechaFin");
    txtPasoMin = Caja(frFechas, "txtPasoMin", defecto.paso);
    Filas(frFechas, {{lblFechaIni, txtFechaIni}, {lblFechaFin, txtFechaFin}, {lblPaso, txtPasoMin}});

    frCamara = Marco(this, "frCamara", "Camara y material");
    lblProyeccion = Etiqueta(frCamara, "lblProyeccion", "Proyeccion:");
    lblAzCam = Etiqueta(frCamara, "lblAzCam", "Azimut camara (º):");
    lblElevCam = Etiqueta(frCamara, "lblElevCam", "Elevacion camara (º):");
    lblRollCam = Etiqueta(frCamara, "lblRollCam", "Giro/roll (º):");
    lblDist = Etiqueta(frCamara, "lblDist", "Distancia estenopeica (mm):");
    lblMatW = Etiqueta(frCamara, "lblMatW", "Ancho material (mm):");
    lblMatH = Etiqueta(frCamara, "lblMatH", "Alto material (mm):");
    cmbProyeccion = new QComboBox(frCamara);
    cmbProyeccion->setObjectName(QStringLiteral("cmbProyeccion"));
    txtAzCam = Caja(frCamara, "txtAzCam", defecto.az);
    txtElevCam = Caja(frCamara, "txtElevCam", defecto.elev);
    txtRollCam = Caja(frCamara, "txtRollCam", defecto.roll);
    txtDist = Caja(frCamara, "txtDist", defecto.dist);
    txtMatW = Caja(frCamara, "txtMatW", defecto.ancho);
    txtMatH = Caja(frCamara, "txtMatH", defecto.alto);
    picElevCam = Superficie(frCamara, "picElevCam", ANCHO_INDICADOR, ALTO_INDICADOR);
    picRollCam = Superficie(frCamara, "picRollCam", ANCHO_INDICADOR, ALTO_INDICADOR);
    QGridLayout* gc = Filas(frCamara, {{lblProyeccion, cmbProyeccion},
                                       {lblAzCam, txtAzCam},
                                       {lblElevCam, txtElevCam},
                                       {lblRollCam, txtRollCam},
                                       {lblDist, txtDist},
                                       {lblMatW, txtMatW},
                                       {lblMatH, txtMatH}});
    // Each gauge beside its box, spanning the rows around it.
    gc->addWidget(picElevCam, 1, 2, 2, 1, Qt::AlignCenter);
    // Rows count from 0 in the Filas order: the elevation gauge covers rows 1–2 (azimuth,
    // elevation) and the roll gauge rows 3–4 (roll, distance), so reordering that list moves them.
    gc->addWidget(picRollCam, 3, 2, 2, 1, Qt::AlignCenter);

    frPreview = Marco(this, "frPreview", "Vista previa acumulada");
    picPreview = Superficie(frPreview, "picPreview", ANCHO_PREVIEW, ALTO_PREVIEW);
    auto* gp = new QHBoxLayout(frPreview);
    gp->addWidget(picPreview, 0, Qt::AlignCenter);

    // Starts empty; Form_Load puts the empty-state text in it.
    lblResumen = Etiqueta(this, "lblResumen", "");
    lblResumen->setWordWrap(true);
    // Room for a refusal of two lines, so that the window does not have to grow for it.
    lblResumen->setMinimumHeight(2 * lblResumen->fontMetrics().lineSpacing());
    lblResumen->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblHint = Etiqueta(this, "lblHint", "Sin horizonte real ni obstaculos: solo geometria solar y proyeccion.");
    lblHint->setWordWrap(true);
    Colorear(lblHint, QPalette::WindowText, NOTA);
    cmdPrevisualizar = new QPushButton(QStringLiteral("Previsualizar"), this);
    cmdPrevisualizar->setObjectName(QStringLiteral("cmdPrevisualizar"));
    cmdCerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cmdCerrar->setObjectName(QStringLiteral("cmdCerrar"));

    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(frLugar);
    izquierda->addWidget(frFechas);
    izquierda->addStretch();
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(cmdPrevisualizar);
    botones->addWidget(cmdCerrar);
    // Place and dates stack on the left with a stretch beneath, the camera frame sits on the
    // right, and preview, summary, hint and buttons each span both columns.
    auto* g = new QGridLayout(this);
    g->addLayout(izquierda, 0, 0);
    g->addWidget(frCamara, 0, 1);
    g->addWidget(frPreview, 1, 0, 1, 2);
    g->addWidget(lblResumen, 2, 0, 1, 2);
    g->addWidget(lblHint, 3, 0, 1, 2);
    g->addLayout(botones, 4, 0, 1, 2);

    // The drawings are measured in fixed pixels: on a screen too small for the whole window the
    // content scrolls instead of being squeezed.
    modPantalla::EnvolverEnDesplazable(this);

    // The preview is computed only on this button; cmdCerrar uses QWidget::close, which with
    // WA_DeleteOnClose also deletes the window.
    connect(cmdPrevisualizar, &QPushButton::clicked, this, &frmSolarigrafia::Previsualizar);
    connect(cmdCerrar, &QPushButton::clicked, this, &QWidget::close);
    // The gauges follow every change of their two boxes, independent of the preview.
    connect(txtElevCam, &QLineEdit::textChanged, this, &frmSolarigrafia::DibujarIndicadores);
    connect(txtRollCam, &QLineEdit::textChanged, this, &frmSolarigrafia::DibujarIndicadores);
}

void frmSolarigrafia::Form_Load() {
    // Retraducir runs before the projection list is filled, so its renaming branch is skipped and
    // the entries get their texts from the addItem calls below.
    Retraducir();
    modGrafico::ModernizarFuentes(this);
    // Entries go in as plane, then cylindrical, and Entradas reports currentIndex as the
    // projection, so this order is what setCurrentIndex(PROY_CILINDRICA) and Retraducir's
    // setItemText(0) and setItemText(1) rely on.
    cmbProyeccion->addItem(T("solarigrafia.proy.plana"));
    cmbProyeccion->addItem(T("solarigrafia.proy.cil"));
    cmbProyeccion->setCurrentIndex(modSolarigrafia::PROY_CILINDRICA);
    const QDate hoy = Reloj::Hoy();
    // Place from the configured observer, today's date, and SIN_OBJETIVO for both target
    // coordinates.
    PrefijarDesdeContexto(modConfig::Configuracion.ObservadorLat, modConfig::Configuracion.ObservadorLon, 1,
                          hoy.year(), hoy.month(), hoy.day(), modSolarigrafia::SIN_OBJETIVO,
                          modSolarigrafia::SIN_OBJETIVO);
    // The empty background is drawn before any preview exists, so the surface is not blank until
    // the first Previsualizar.
    modSolarigrafia::DibujarFondoPreview(*picPreview);
    lblResumen->setText(T("solarigrafia.info.empty"));
    DibujarIndicadores();
    // Measured with the texts and fonts it shows.
    modPantalla::AjustarAPantalla(this);
}

void frmSolarigrafia::Retraducir() {
    // A missing control is skipped; the others still get their texts.
    const auto poner = [](auto* control, const QString& texto) {
        if (control) control->setText(texto);
    };
    setWindowTitle(T("solarigrafia.titulo"));
    const auto titulo = [](QGroupBox* marco, const QString& texto) {
        if (marco) marco->setTitle(texto);
    };
    titulo(frLugar, T("solarigrafia.fr.lugar"));
    titulo(frFechas, T("solarigrafia.fr.fechas"));
    titulo(frCamara, T("solarigrafia.fr.camara"));
    titulo(frPreview, T("solarigrafia.fr.preview"));
    poner(lblLat, T("solarigrafia.lbl.lat"));
    poner(lblLon, T("solarigrafia.lbl.lon"));
    poner(lblTZ, T("solarigrafia.lbl.tz"));
    poner(lblFechaIni, T("solarigrafia.lbl.ini"));
    poner(lblFechaFin, T("solarigrafia.lbl.fin"));
    poner(lblPaso, T("solarigrafia.lbl.paso"));
    poner(lblProyeccion, T("solarigrafia.lbl.proyeccion"));
    poner(lblAzCam, T("solarigrafia.lbl.az"));
    poner(lblElevCam, T("solarigrafia.lbl.elev"));
    poner(lblRollCam, T("solarigrafia.lbl.roll"));
    poner(lblDist, T("solarigrafia.lbl.dist"));
    poner(lblMatW, T("solarigrafia.lbl.ancho"));
    poner(lblMatH, T("solarigrafia.lbl.alto"));
    poner(lblHint, T("solarigrafia.info.hint"));
    poner(cmdPrevisualizar, T("solarigrafia.btn.preview"));
    poner(cmdCerrar, T("solarigrafia.btn.cerrar"));
    // Renaming the entries keeps the selection; during the first load the list is still empty.
    if (cmbProyeccion && cmbProyeccion->count() == 2) {
        cmbProyeccion->setItemText(0, T("solarigrafia.proy.plana"));
        cmbProyeccion->setItemText(1, T("solarigrafia.proy.cil"));
    }
}

void frmSolarigrafia::PrefijarDesdeContexto(double lat, double lon, double tz, int anio, int mes, int dia,
                                            double tgtLat, double tgtLon) {
    // Prefijar turns the numbers into box texts and also receives today's date; the azimuth box
    // changes only when it returns an azimuth, otherwise it keeps its text, the default at load.
    const modSolarigrafia::TextosPrefijo t =
        modSolarigrafia::Prefijar(lat, lon, tz, anio, mes, dia, tgtLat, tgtLon, Reloj::Hoy());
    txtLat->setText(t.lat);
    txtLon->setText(t.lon);
    txtTZ->setText(t.tz);
    txtFechaIni->setText(t.fechaIni);
    txtFechaFin->setText(t.fechaFin);
    if (t.azCam) txtAzCam->setText(*t.azCam);
}

modSolarigrafia::EntradasPreview frmSolarigrafia::Entradas() const {
    // Copies the raw texts without parsing; LeerEntradas does all the checking.
    modSolarigrafia::EntradasPreview e;
    e.lat = txtLat->text();
    e.lon = txtLon->text();
    e.tz = txtTZ->text();
    e.fechaIni = txtFechaIni->text();
    e.fechaFin = txtFechaFin->text();
    e.paso = txtPasoMin->text();
    e.az = txtAzCam->text();
    e.elev = txtElevCam->text();
    e.roll = txtRollCam->text();
    e.dist = txtDist->text();
    e.ancho = txtMatW->text();
    e.alto = txtMatH->text();
    e.proyeccion = cmbProyeccion->currentIndex();
    return e;
}

void frmSolarigrafia::Previsualizar() {
    const modSolarigrafia::EntradasPreview e = Entradas();
    // The background is redrawn before validation, so a refused input leaves an empty preview
    // rather than the previous segments beside the refusal text.
    modSolarigrafia::DibujarFondoPreview(*picPreview);
    const modSolarigrafia::Lectura l = modSolarigrafia::LeerEntradas(e);
    if (!l.parametros) {
        lblResumen->setText(modSolarigrafia::TextoRechazo(l.rechazo));
        return;
    }
    const modSolarigrafia::ResultadoPreview r =
        modSolarigrafia::CalcularPreview(*l.parametros, picPreview->ScaleWidth(), picPreview->ScaleHeight());
    modSolarigrafia::DibujarSegmentos(*picPreview, r.segmentos);
    lblResumen->setText(modSolarigrafia::TextoResumen(*l.parametros, r));
}

void frmSolarigrafia::DibujarIndicadores() {
    // Each box is parsed with ParsearNumero on every change; what an unparsable text draws is up
    // to the gauge functions.
    modSolarigrafia::DibujarIndicadorElevacion(*picElevCam, modSolarigrafia::ParsearNumero(txtElevCam->text()));
    modSolarigrafia::DibujarIndicadorGiro(*picRollCam, modSolarigrafia::ParsearNumero(txtRollCam->text()));
}
