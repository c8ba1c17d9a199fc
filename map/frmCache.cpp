/*
 * Cleans the map's cache folders and runs the dialog that chooses what to clean. The modHTTP
 * functions walk each chosen folder below the cache root, deleting its files (all of them, or only
 * those modified before a cut-off) and then the sub-folders left empty, adding every deletion to
 * two running counts. The LimpiezaCache helpers turn the dialog's list selection into a "|"-joined
 * key string, its three date boxes into a cut-off, and the counts into result text. frmCache
 * builds the controls, fills the list in Form_Load, and on each button passes those helpers'
 * output to modHTTP::LimpiarCache.
 */
#include "map/frmCache.h"

#include "services/CursorEspera.h"
#include "services/NombresHerramientas.h"
#include "services/modGrafico.h"
#include "services/modI18n.h"
#include "map/modHTTP.h"
#include "platform/Numeros.h"
#include "platform/Reloj.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Qt paths go through QFile's local file-name encoding so that std::filesystem receives the same
// bytes Qt would use.
fs::path RutaFS(const QString& ruta) {
    return fs::path(QFile::encodeName(ruta).toStdString());
}

// Reverse of RutaFS, used to hand a std::filesystem entry back to QFileInfo.
QString RutaQt(const fs::path& ruta) {
    return QFile::decodeName(ruta.c_str());
}

// A real folder (not a link to one).
bool EsCarpetaReal(const fs::path& ruta) {
    // symlink_status describes the link itself, so a link to a folder is not a directory here; any
    // error also answers false.
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(ruta, ec)) && !ec;
}

// A key names one folder right below the cache root.
bool ClaveValida(const QString& clave) {
    // Rejecting ".", ".." and both separators keeps every key to a single folder name, so root
    // plus key cannot point above or outside the root.
    return !clave.isEmpty() && clave != u"." && clave != u".." && !clave.contains(u'/') && !clave.contains(u'\\');
}

// Recursive worker that adds to nArchivos and bytes and never resets them. It never removes
// carpeta itself, only what lies inside it.
void LimpiarArbol(const fs::path& carpeta, bool soloAnteriores, const QDateTime& fechaLimite, std::int32_t& nArchivos,
                  double& bytes) {
    std::error_code ec;
    // The listing is copied out before anything is removed, so deleting entries cannot disturb the
    // iteration. A listing error ends the copy quietly, and only what was read by then is cleaned.
    std::vector<fs::directory_entry> entradas;
    for (fs::directory_iterator it(carpeta, fs::directory_options::skip_permission_denied, ec), fin; !ec && it != fin;
         it.increment(ec))
        entradas.push_back(*it);

    // Files first. Links are neither followed nor deleted.
    for (const fs::directory_entry& e : entradas) {
        std::error_code ec2;
        // Links, sockets and the like fail is_regular_file on their own status and are left in
        // place.
        if (!fs::is_regular_file(e.symlink_status(ec2)) || ec2) continue;
        if (soloAnteriores) {
            const QDateTime modificado = QFileInfo(RutaQt(e.path())).lastModified();
            // A file whose time cannot be read is kept. Only times strictly before the cut-off
            // qualify, so a file modified exactly at 00:00 of the cut-off date stays.
            if (!modificado.isValid() || modificado >= fechaLimite) continue;
        }
        const std::uintmax_t tamano = fs::file_size(e.path(), ec2);
        // A failed size read still lets the file be deleted; it just adds 0 bytes.
        const double contado = ec2 ? 0.0 : static_cast<double>(tamano);
        if (fs::remove(e.path(), ec2) && !ec2) {
            // The count saturates at the int32 maximum instead of overflowing. bytes is a double,
            // so huge totals only lose precision.
            if (nArchivos < std::numeric_limits<std::int32_t>::max()) ++nArchivos;
            bytes += contado;
        }
    }
    // Then the sub-folders, each deleted when nothing is left in it.
    for (const fs::directory_entry& e : entradas) {
        // Only real folders are entered, so a link to a folder is neither followed nor removed.
        if (!EsCarpetaReal(e.path())) continue;
        LimpiarArbol(e.path(), soloAnteriores, fechaLimite, nArchivos, bytes);
        std::error_code ec2;
        // A folder that still holds kept files or links is not empty and stays. Removal errors are
        // ignored.
        if (fs::is_empty(e.path(), ec2) && !ec2) fs::remove(e.path(), ec2);
    }
}

}  // namespace

// ---- cache cleaning -------------------------------------------------------------------

namespace modHTTP {

void LimpiarCarpeta(const QString& ruta, bool soloAnteriores, const QDateTime& fechaLimite, std::int32_t& nArchivos,
                    double& bytes) {
    // An empty path or anything but a real folder, including a kind folder that is a link, is
    // skipped without touching the counts.
    if (ruta.isEmpty() || !EsCarpetaReal(RutaFS(ruta))) return;
    LimpiarArbol(RutaFS(ruta), soloAnteriores, fechaLimite, nArchivos, bytes);
}

void LimpiarCache(const QString& carpetas, bool soloAnteriores, const QDateTime& fechaLimite, std::int32_t& nArchivos,
                  double& bytes) {
    // The counts start at zero even when the root is missing, so callers always get a defined
    // result.
    nArchivos = 0;
    bytes = 0;
    const QString raiz = RutaCache();
    if (raiz.isEmpty()) return;  // no cache root yet: nothing relative to the working folder
    // The key is appended to the root text with no separator added here. A trailing "|", as
    // ListaCarpetas produces, yields an empty last key that ClaveValida drops: "osm|dem|" cleans
    // only osm and dem.
    for (const QString& clave : carpetas.split(u'|')) {
        if (!ClaveValida(clave)) continue;
        LimpiarCarpeta(raiz + clave, soloAnteriores, fechaLimite, nArchivos, bytes);
    }
}

}  // namespace modHTTP

// ---- the dialog's logic ---------------------------------------------------------------

namespace LimpiezaCache {

QString TextoTipo(int indice) {
    // Same order as the claves table in ClaveTipo, so list row i, its text and its folder key
    // match.
    static const char* const textos[NUM_TIPOS] = {"OSM", "OpenTopoMap", "Esri satélite", "Contaminación lumínica",
                                                  "Elevación (tiles DEM)"};
    // An index outside 0..NUM_TIPOS-1 gives an empty string instead of reading past the table.
    return indice >= 0 && indice < NUM_TIPOS ? QString::fromUtf8(textos[indice]) : QString();
}

QString ClaveTipo(int indice) {
    static const char* const claves[NUM_TIPOS] = {"osm", "topo", "esri", "lp", "dem"};
    return indice >= 0 && indice < NUM_TIPOS ? QString::fromLatin1(claves[indice]) : QString();
}

// Each selected kind contributes its key plus "|": selecting rows 0 and 4 gives "osm|dem|". With
// nothing selected the result is empty, which cmdLimpiar_Click treats as "nothing marked".
QString ListaCarpetas(const std::array<bool, NUM_TIPOS>& seleccion) {
    QString lista;
    for (int i = 0; i < NUM_TIPOS; ++i)
        if (seleccion[i]) lista += ClaveTipo(i) + u'|';
    return lista;
}

std::optional<QDateTime> FechaCorte(const QString& ano, const QString& mes, const QString& dia) {
    // Each box: a 16-bit whole number, or the date is invalid.
    auto leer = [](const QString& texto) -> std::optional<int> {
        const LecturaNumero l = LeerNumero(texto);
        // Text LeerNumero cannot read counts as 0, which then fails the range checks below.
        const double v = l.valido() ? RedondearPar(l.valor) : 0.0;
        // The negated test also rejects NaN, since every comparison with NaN is false.
        if (!(v >= -32768.0 && v <= 32767.0)) return std::nullopt;
        return static_cast<int>(v);
    };
    const auto a = leer(ano), m = leer(mes), d = leer(dia);
    if (!a || !m || !d || *a < 1990 || *a > 2100 || *m < 1 || *m > 12 || *d < 1 || *d > 31) return std::nullopt;
    // Starting from day 1 and adding days lets a day past the month's end roll forward: day 31 in
    // a 30-day month gives the first of the next month, where QDate(a, m, 31) would be invalid.
    const QDate fecha = QDate(*a, *m, 1).addDays(*d - 1);
    if (!fecha.isValid()) return std::nullopt;
    return QDateTime(fecha, QTime(0, 0));
}

QString TextoMegabytes(double bytes) {
    // Divides by 1024 x 1024, so 3145728 bytes shows as 3 with two decimals.
    return FormatoNumero(bytes / (1024.0 * 1024.0), u"0.00");
}

QString TextoResultado(std::int32_t nArchivos, double bytes) {
    return QStringLiteral("Borrados %1 archivos (%2 MB).").arg(nArchivos).arg(TextoMegabytes(bytes));
}

}  // namespace LimpiezaCache

// ---- the dialog -----------------------------------------------------------------------

frmCache::frmCache(QWidget* owner) : QDialog(owner) {
    setObjectName(NombresHerramientas::CACHE);
    RegistroVentanas::Registrar(this);
    // Default Yes/No question with No preselected. EstablecerPregunta can replace it, for example
    // to answer without a real message box.
    pregunta_ = [this](const QString& texto, const QString& titulo) {
        return QMessageBox::question(this, titulo, texto, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    };
    // Controls must exist before Form_Load fills and selects them.
    CrearControles();
    Form_Load();
}

void frmCache::CrearControles() {
    auto boton = [this](const char* nombre) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nombre));
        // With autoDefault off, none of these buttons becomes the default button that Enter in a
        // date box would press.
        b->setAutoDefault(false);
        return b;
    };
    auto etiqueta = [this](const char* nombre, const QString& texto = {}) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QString::fromLatin1(nombre));
        return l;
    };
    auto caja = [this](const char* nombre, const char* texto) {
        auto* t = new QLineEdit(QString::fromLatin1(texto), this);
        t->setObjectName(QString::fromLatin1(nombre));
        t->setMaximumWidth(60);
        return t;
    };

    frQue = new QGroupBox(this);
    frQue->setObjectName(QStringLiteral("frQue"));
    lstCache = new QListWidget(frQue);
    lstCache->setObjectName(QStringLiteral("lstCache"));
    // MultiSelection lets each click toggle one row without modifier keys; the rows' selected
    // state is what cmdLimpiar_Click reads.
    lstCache->setSelectionMode(QAbstractItemView::MultiSelection);
    cmdMarcarTodos = boton("cmdMarcarTodos");
    cmdDesmarcarTodos = boton("cmdDesmarcarTodos");
    auto* filaMarcar = new QHBoxLayout;
    filaMarcar->addWidget(cmdMarcarTodos);
    filaMarcar->addWidget(cmdDesmarcarTodos);
    auto* capaQue = new QVBoxLayout(frQue);
    capaQue->addWidget(lstCache);
    capaQue->addLayout(filaMarcar);

    frFecha = new QGroupBox(this);
    frFecha->setObjectName(QStringLiteral("frFecha"));
    optFechaTodas = new QRadioButton(frFecha);
    optFechaTodas->setObjectName(QStringLiteral("optFechaTodas"));
    optFechaAnterior = new QRadioButton(frFecha);
    optFechaAnterior->setObjectName(QStringLiteral("optFechaAnterior"));
    txtAno = caja("txtAno", "2026");
    lblBarra1 = etiqueta("lblBarra1", QStringLiteral("/"));
    txtMes = caja("txtMes", "1");
    lblBarra2 = etiqueta("lblBarra2", QStringLiteral("/"));
    txtDia = caja("txtDia", "1");
    lblFechaAyuda = etiqueta("lblFechaAyuda");
    auto* filaFecha = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{txtAno, lblBarra1, txtMes, lblBarra2, txtDia, lblFechaAyuda})
        filaFecha->addWidget(w);
    filaFecha->addStretch();
    auto* capaFecha = new QVBoxLayout(frFecha);
    capaFecha->addWidget(optFechaTodas);
    capaFecha->addWidget(optFechaAnterior);
    capaFecha->addLayout(filaFecha);

    cmdLimpiar = boton("cmdLimpiar");
    cmdBorrarPerfiles = boton("cmdBorrarPerfiles");
    cmdCerrar = boton("cmdCerrar");
    lblResultado = etiqueta("lblResultado");
    lblResultado->setWordWrap(true);
    auto* filaBotones = new QHBoxLayout;
    filaBotones->addWidget(cmdLimpiar);
    filaBotones->addWidget(cmdBorrarPerfiles);
    filaBotones->addStretch();
    filaBotones->addWidget(cmdCerrar);

    auto* capa = new QVBoxLayout(this);
    capa->addWidget(frQue);
    capa->addWidget(frFecha);
    capa->addLayout(filaBotones);
    capa->addWidget(lblResultado);

    // The click handlers run synchronously on the dialog's thread; the cleaning blocks the window
    // until it returns.
    connect(cmdMarcarTodos, &QPushButton::clicked, this, &frmCache::cmdMarcarTodos_Click);
    connect(cmdDesmarcarTodos, &QPushButton::clicked, this, &frmCache::cmdDesmarcarTodos_Click);
    connect(cmdLimpiar, &QPushButton::clicked, this, &frmCache::cmdLimpiar_Click);
    connect(cmdBorrarPerfiles, &QPushButton::clicked, this, &frmCache::cmdBorrarPerfiles_Click);
    connect(cmdCerrar, &QPushButton::clicked, this, &frmCache::cmdCerrar_Click);
}

void frmCache::Form_Load() {
    Retraducir();
    modGrafico::ModernizarFuentes(this);
    // Called only from the constructor, so the reset covers a fresh dialog. Hiding and showing
    // again keeps the previous result.
    HuboLimpieza = false;
    lstCache->clear();
    for (int i = 0; i < LimpiezaCache::NUM_TIPOS; ++i) lstCache->addItem(LimpiezaCache::TextoTipo(i));
    // Every kind starts selected, and "all files" starts checked, so the date boxes are ignored
    // until the user picks the other option.
    cmdMarcarTodos_Click();
    optFechaTodas->setChecked(true);
}

void frmCache::Retraducir() {
    using modI18n::T;
    setWindowTitle(T(QStringLiteral("cache.titulo")));
    frQue->setTitle(T(QStringLiteral("cache.fr.que")));
    cmdMarcarTodos->setText(T(QStringLiteral("cache.btn.marcar_todos")));
    cmdDesmarcarTodos->setText(T(QStringLiteral("cache.btn.desmarcar_todos")));
    frFecha->setTitle(T(QStringLiteral("cache.fr.fecha")));
    optFechaTodas->setText(T(QStringLiteral("cache.opt.todas")));
    optFechaAnterior->setText(T(QStringLiteral("cache.opt.anteriores")));
    lblFechaAyuda->setText(T(QStringLiteral("cache.lbl.fecha_ayuda")));
    cmdLimpiar->setText(T(QStringLiteral("cache.btn.limpiar")));
    cmdBorrarPerfiles->setText(T(QStringLiteral("cache.btn.borrar_perfiles")));
    cmdCerrar->setText(T(QStringLiteral("cache.btn.cerrar")));
}

void frmCache::cmdMarcarTodos_Click() {
    for (int i = 0; i < lstCache->count(); ++i) lstCache->item(i)->setSelected(true);
}

void frmCache::cmdDesmarcarTodos_Click() {
    for (int i = 0; i < lstCache->count(); ++i) lstCache->item(i)->setSelected(false);
}

void frmCache::cmdLimpiar_Click() {
    // The date is checked first: an invalid date stops here even when no kind is selected.
    const bool soloAnteriores = optFechaAnterior->isChecked();
    // Stays a default, invalid QDateTime when every file is to go; LimpiarArbol compares it only
    // when soloAnteriores is true.
    QDateTime corte;
    if (soloAnteriores) {
        const auto fecha = LimpiezaCache::FechaCorte(txtAno->text(), txtMes->text(), txtDia->text());
        if (!fecha) {
            lblResultado->setText(QStringLiteral("Fecha invalida."));
            return;
        }
        corte = *fecha;
    }
    std::array<bool, LimpiezaCache::NUM_TIPOS> seleccion{};
    // Bounded by both the array size and the row count, so a shorter list leaves the remaining
    // kinds unselected.
    for (int i = 0; i < LimpiezaCache::NUM_TIPOS && i < lstCache->count(); ++i)
        seleccion[i] = lstCache->item(i)->isSelected();
    const QString lista = LimpiezaCache::ListaCarpetas(seleccion);
    if (lista.isEmpty()) {
        lblResultado->setText(QStringLiteral("Marca al menos un elemento."));
        return;
    }
    std::int32_t n = 0;
    double bytes = 0;
    {
        // The block limits the CursorEspera object's lifetime to the cleaning call, ending before
        // the result label is written.
        const CursorEspera espera;
        modHTTP::LimpiarCache(lista, soloAnteriores, corte, n, bytes);
    }
    lblResultado->setText(LimpiezaCache::TextoResultado(n, bytes));
    // Replaces any earlier value, so a cleaning that deletes nothing sets it back to false.
    HuboLimpieza = n >= 1;
}

void frmCache::cmdBorrarPerfiles_Click() {
    using modI18n::T;
    const QString texto = T(QStringLiteral("cache.msg.borrar_pregunta")) + QStringLiteral("\r\n") +
                          T(QStringLiteral("cache.msg.borrar_aviso"));
    // Anything but Yes, including closing the box, cancels without touching files.
    if (pregunta_(texto, T(QStringLiteral("cache.msg.borrar_titulo"))) != QMessageBox::Yes) return;
    std::int32_t n = 0;
    double bytes = 0;
    {
        const CursorEspera espera;
        // Removes every horizon profile file: soloAnteriores is false, so the time passed is never
        // compared.
        modHTTP::LimpiarCache(QStringLiteral("horizonte"), false, Reloj::Ahora(), n, bytes);
    }
    lblResultado->setText(modI18n::TF(QStringLiteral("cache.msg.borrados_n"), n, LimpiezaCache::TextoMegabytes(bytes)));
    // Only ORs in, so a file cleaning earlier in the session still counts.
    HuboLimpieza = HuboLimpieza || n > 0;
}

void frmCache::cmdCerrar_Click() {
    // Hiding instead of closing keeps the choices, the result text and HuboLimpieza for the next
    // opening.
    hide();
}
