#include "services/modConfig.h"

#include "services/modI18n.h"
#include "platform/IniFile.h"
#include "platform/Numeros.h"
#include "platform/Rutas.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QMessageBox>
#include <cerrno>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace modConfig {

TipoConfiguracion Configuracion;

namespace {

AvisoFn Aviso;
DialogoColorFn DialogoColor;

void Avisar(const QString& texto) {
    if (Aviso) {
        Aviso(texto);
        return;
    }
    QMessageBox::warning(QApplication::activeWindow(), modI18n::T(QStringLiteral("app.titulo")), texto);
}

// Qt's colour dialog with the run's custom colours.
std::optional<QColor> DialogoColorQt(QWidget* propietario, const QColor& inicial,
                                     std::array<ColorVB, 16>& personalizados) {
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, AQColor(personalizados[i]));
    QColorDialog dlg(inicial, propietario);
    const bool aceptado = dlg.exec() == QDialog::Accepted;
    for (int i = 0; i < 16; ++i) personalizados[i] = DeQColor(QColorDialog::customColor(i));
    if (!aceptado || !dlg.selectedColor().isValid()) return std::nullopt;
    return dlg.selectedColor();
}

// A save has failed and the user knows; cleared by the next save that succeeds.
bool FalloAvisado = false;
// The settings file that could not be read at start-up, until the user is told.
std::optional<IniFile> LecturaFallida;
// Start-up could not read the file, so the defaults run and, as the user hears, the file is left
// as it is: no save of the run writes it, even once it can be read again (another program let it
// go, its rights came back), since the record holds defaults, not the user's own values.
bool ArchivoApartado = false;
// What start-up left in the record of such a run: the changes a save would lose are what differs.
TipoConfiguracion RegistroInicial;
// A save of such a run has told the user that this session's changes are not kept.
bool SesionNoGuardadaAvisada = false;

// What this run last read from the settings file or wrote into it (start-up, a save): the file's
// bytes then (nothing: there was no file) and the record as it came out or went in. A save that
// finds the file so is the file's only writer; any other file appeared, or was edited by hand or
// by another copy of the program, during the run.
struct LecturaOEscritura {
    std::optional<QByteArray> bytes;
    TipoConfiguracion registro;
    // The file holds the whole record: start-up read the record from it, or a save wrote the
    // whole record. False once a save wrote only this run's changes into another's file.
    bool completo = true;
};
LecturaOEscritura Conocido;

// Why the file could not be read or written, in the user's language (the system's own text
// is English).
QString MotivoFallo(const IniFile& ini) {
    switch (ini.fallo()) {
    case IniFile::Fallo::NoEsArchivo:
        return modI18n::T(QStringLiteral("msg.config.motivo.no_archivo"));
    case IniFile::Fallo::NoLegible:
        // A path that cannot be reached (its folder, a loop of links, the disk) says why.
        if (ini.errorSistema() != 0) return MotivoErrorSistema(ini.errorSistema());
        return modI18n::T(QStringLiteral("msg.config.motivo.no_legible"));
    case IniFile::Fallo::ArchivoProtegido:
        return modI18n::T(QStringLiteral("msg.config.motivo.protegido"));
    case IniFile::Fallo::DemasiadoGrande:
        return modI18n::T(QStringLiteral("msg.config.motivo.demasiado_grande"));
    case IniFile::Fallo::NoEscribible:
        return MotivoErrorSistema(ini.errorSistema());
    case IniFile::Fallo::Ocupado:
    case IniFile::Fallo::Cambiado:  // changed again at every try: another program keeps saving it
        return modI18n::T(QStringLiteral("msg.config.motivo.ocupado"));
    case IniFile::Fallo::Ninguno:
        break;
    }
    return modI18n::T(QStringLiteral("msg.config.motivo.no_escribible"));
}

// The file the message names, with native separators: the one that could not be written (for a
// settings link, its target: a full disk is the target's).
QString ArchivoFallido(const IniFile& ini) { return QDir::toNativeSeparators(ini.archivoFallido()); }

// True when the settings file, read again, already holds exactly datos: a save that failed then
// loses nothing.
bool ArchivoYaContiene(const QString& ruta, const QByteArray& datos) {
    IniFile actual(ruta);
    return actual.load() && actual.existe() && actual.bytes() == datos;
}

// texto: a message built from the file's path ruta. The file is named, with detalle (the
// system's text), even when no language table is loaded.
void AvisarNombrandoArchivo(QString texto, const QString& ruta, const QString& detalle = {}) {
    if (!texto.contains(ruta)) texto += u' ' + ruta + (detalle.isEmpty() ? QString() : u' ' + detalle);
    Avisar(texto);
}

// texto: the message built from the file's path (ArchivoFallido) and MotivoFallo.
void AvisarFalloArchivo(const IniFile& ini, const QString& texto) {
    AvisarNombrandoArchivo(texto, ArchivoFallido(ini), ini.error());
}

QString ComoFlag(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

// One key of the settings file with the text a save writes for it.
struct ClaveGuardada {
    QStringView seccion;
    QStringView clave;
    QString valor;
    bool operator==(const ClaveGuardada&) const = default;
};
// One of the values the user sets, as its keys are saved: a place (the observer, the target) is
// one value with its flag, so that no save pairs one run's latitude with another's longitude.
using ValorGuardado = std::vector<ClaveGuardada>;

// The record's values in the order a save writes them: the colours of the Sun and the Moon, the
// globe's texture (no key when none is chosen), the observer, the target (its place only when it
// has one), the transition, the tips and the language.
std::vector<ValorGuardado> ValoresGuardados(const TipoConfiguracion& c) {
    std::vector<ValorGuardado> v;
    v.push_back({{u"Colores", u"CurvaSol", ColorAHex(c.ColorCurvaSol)}});
    v.push_back({{u"Colores", u"CurvaLuna", ColorAHex(c.ColorCurvaLuna)}});
    ValorGuardado textura;
    if (!c.TexturaGlobo.isEmpty()) textura.push_back({u"Globo", u"Textura", RutaRelativaApp(c.TexturaGlobo)});
    v.push_back(std::move(textura));
    v.push_back({{u"Observador", u"Tiene", ComoFlag(c.TieneObservador)},
                 {u"Observador", u"Lat", NumeroATexto(c.ObservadorLat)},
                 {u"Observador", u"Lon", NumeroATexto(c.ObservadorLon)}});
    ValorGuardado objetivo{{u"Objetivo", u"Tiene", ComoFlag(c.TieneObjetivo)}};
    if (c.TieneObjetivo) {
        objetivo.push_back({u"Objetivo", u"Lat", NumeroATexto(c.ObjetivoLat)});
        objetivo.push_back({u"Objetivo", u"Lon", NumeroATexto(c.ObjetivoLon)});
    }
    v.push_back(std::move(objetivo));
    v.push_back({{u"Mapa", u"Transicion", QString::number(c.Transicion)}});
    v.push_back({{u"Interfaz", u"InfoConsejos", ComoFlag(c.InfoConsejos)}});
    v.push_back({{u"Interfaz", u"Idioma", c.Idioma.trimmed().toLower()}});
    return v;
}

void EscribirValor(IniFile& ini, const ValorGuardado& valor) {
    for (const ClaveGuardada& k : valor) ini.setValue(k.seccion, k.clave, k.valor);
}

// The record's keys into the file's lines (every other line stays).
void EscribirRegistro(IniFile& ini, const TipoConfiguracion& c) {
    for (const ValorGuardado& valor : ValoresGuardados(c)) EscribirValor(ini, valor);
}

// Only the values of c that differ from antes into the file's lines (every other line and value
// stays as the file holds it).
void EscribirCambios(IniFile& ini, const TipoConfiguracion& antes, const TipoConfiguracion& c) {
    const std::vector<ValorGuardado> previos = ValoresGuardados(antes);
    const std::vector<ValorGuardado> actuales = ValoresGuardados(c);
    for (std::size_t i = 0; i < actuales.size(); ++i)
        if (actuales[i] != previos[i]) EscribirValor(ini, actuales[i]);
}

// True when a save writes the whole record into the file as read now (ini): there is no file (it
// holds no value), or the file is as this run last read or wrote it and holds the whole record
// (the run is its only writer), as every save did before a file could change under the run.
bool GuardarRegistroEntero(const IniFile& ini) {
    if (!ini.existe()) return true;
    return Conocido.completo && Conocido.bytes == ini.bytes();
}

// Writes the record into the file ini holds as read for this save: the whole record into the file
// this run last read or wrote, or where there is none; only this run's changes into any other
// (one that appeared during the run, one edited by hand or saved by another copy of the program):
// no value this run did not set replaces one the file holds, and a run that changed nothing leaves
// that file as it is. True when it is written, or holds every value already.
bool EscribirRegistroEn(IniFile& ini) {
    const bool completo = GuardarRegistroEntero(ini);
    const QByteArray comoEsta = ini.bytes();
    if (completo) EscribirRegistro(ini, Configuracion);
    else EscribirCambios(ini, Conocido.registro, Configuracion);
    // That file may already hold every value this run set: nothing to write, nothing synced.
    const bool nadaQueEscribir = !completo && ini.bytes() == comoEsta;
    const bool ok = nadaQueEscribir || ini.save();
    if (ok) Conocido = {ini.bytes(), Configuracion, completo};
    return ok;
}

// True when a save of the record would write something a save of the start-up record would not:
// this session changed a saved value.
bool SesionConCambios() {
    IniFile actual, inicial;
    EscribirRegistro(actual, Configuracion);
    EscribirRegistro(inicial, RegistroInicial);
    return actual.bytes() != inicial.bytes();
}

// A save of a run whose file start-up could not read: the file is left as it is, as the user was
// told then. The first save of the run (the language switch, the settings dialog) with changes to
// lose says, once, that they are not kept; the exit adds nothing to what start-up said.
bool SesionSinGuardar(MomentoGuardado momento) {
    if (momento == MomentoGuardado::AlSalir || SesionNoGuardadaAvisada || !SesionConCambios()) return false;
    SesionNoGuardadaAvisada = true;
    const QString ruta = QDir::toNativeSeparators(RutaINI());
    AvisarNombrandoArchivo(modI18n::TF(QStringLiteral("msg.config_sesion_no_guardada"), ruta), ruta);
    return false;
}

bool CoordenadasValidas(double lat, double lon) {
    return std::isfinite(lat) && std::isfinite(lon) && std::abs(lat) <= 90 && std::abs(lon) <= 180;
}

// Reads a saved position: an empty key keeps the current value; the pair is taken only when
// both coordinates are usable. False when the stored pair is not.
bool LeerPosicion(const IniFile& ini, const QString& seccion, double& lat, double& lon) {
    double nLat = lat, nLon = lon;
    bool finitos = true;
    for (auto [clave, destino] : {std::pair{QStringLiteral("Lat"), &nLat}, std::pair{QStringLiteral("Lon"), &nLon}}) {
        const QString v = ini.value(seccion, clave, QString());
        if (v.isEmpty()) continue;
        const LecturaNumero n = LeerNumero(v);
        finitos = finitos && n.finito;
        *destino = n.valor;
    }
    if (!finitos || !CoordenadasValidas(nLat, nLon)) return false;
    lat = nLat;
    lon = nLon;
    return true;
}

// The values of the file ini into c: fields whose key yields a value are replaced.
void LeerRegistro(const IniFile& ini, TipoConfiguracion& c) {
    auto leer = [&ini](const char16_t* seccion, const char16_t* clave, const QString& porDefecto) {
        return ini.value(QStringView(seccion), QStringView(clave), porDefecto);
    };
    if (QString v = leer(u"Colores", u"CurvaSol", {}); !v.isEmpty()) c.ColorCurvaSol = LeerColor(v);
    if (QString v = leer(u"Colores", u"CurvaLuna", {}); !v.isEmpty()) c.ColorCurvaLuna = LeerColor(v);

    c.TieneObservador = leer(u"Observador", u"Tiene", QStringLiteral("1")) == u"1";
    LeerPosicion(ini, QStringLiteral("Observador"), c.ObservadorLat, c.ObservadorLon);

    if (QString v = leer(u"Globo", u"Textura", {}); !v.isEmpty()) c.TexturaGlobo = RutaAbsolutaApp(v);

    if (QString v = leer(u"Mapa", u"Transicion", QStringLiteral("1")); !v.isEmpty()) {
        const LecturaNumero n = LeerNumero(v);
        if (n.finito) c.Transicion = RedondearAEntero(n.valor);
    }

    c.TieneObjetivo = leer(u"Objetivo", u"Tiene", QStringLiteral("0")) == u"1";
    // A target whose stored place is unusable is not restored.
    if (c.TieneObjetivo && !LeerPosicion(ini, QStringLiteral("Objetivo"), c.ObjetivoLat, c.ObjetivoLon))
        c.TieneObjetivo = false;

    c.InfoConsejos = leer(u"Interfaz", u"InfoConsejos", QStringLiteral("1")) == u"1";
    c.Idioma = leer(u"Interfaz", u"Idioma", QStringLiteral("es"));
}

QString CarpetaConBarra() {
    QString c = CarpetaPrograma();
    if (!c.endsWith(u'/')) c += u'/';
    return c;
}

}  // namespace

// ---- settings file --------------------------------------------------------------------

void ConfigPorDefecto() {
    const auto personalizados = Configuracion.ColoresPersonalizados;
    Configuracion = TipoConfiguracion{};
    Configuracion.ColoresPersonalizados = personalizados;
}

void ReiniciarConfig() {
    Configuracion = TipoConfiguracion{};
    FalloAvisado = false;
    LecturaFallida.reset();
    ArchivoApartado = false;
    RegistroInicial = TipoConfiguracion{};
    SesionNoGuardadaAvisada = false;
    Conocido = {};
    Aviso = {};
    DialogoColor = {};
}

QString RutaINI() { return RutaJuntoPrograma(QString::fromLatin1(NombreArchivoINI)); }

void CargarConfig() {
    LecturaFallida.reset();
    SesionNoGuardadaAvisada = false;
    IniFile ini(RutaINI());
    ArchivoApartado = !ini.load();
    if (ArchivoApartado) {
        // The defaults run, and the file is left as it is for the whole run. The user is told
        // once, in the language chosen after this.
        LecturaFallida = ini;
        RegistroInicial = Configuracion;
        return;
    }
    if (ini.existe()) LeerRegistro(ini, Configuracion);
    Conocido = {ini.existe() ? std::optional(ini.bytes()) : std::nullopt, Configuracion, true};
}

void AvisarSiNoSeLeyo() {
    if (!LecturaFallida) return;
    const IniFile ini = *std::exchange(LecturaFallida, std::nullopt);
    AvisarFalloArchivo(ini, modI18n::TF(QStringLiteral("msg.config_no_leida"), ArchivoFallido(ini), MotivoFallo(ini)));
}

bool GuardarConfig(MomentoGuardado momento) {
    if (ArchivoApartado) return SesionSinGuardar(momento);
    IniFile ini(RutaINI());
    bool leido = false, ok = false;
    // The file is read for this save: no other save of the program writes it until this one's
    // file has the name. One another program put there or changed after the read (a copy that
    // finished, a synced folder filled during a slow sync) is never replaced unread: it is read
    // again and this run's changes go into it.
    for (int intento = 0; intento < IniFile::MAX_INTENTOS_GUARDADO; ++intento) {
        // An existing file that cannot be read is not overwritten: its other lines would be lost.
        leido = ini.load(IniFile::Lectura::ParaGuardar);
        ok = leido && EscribirRegistroEn(ini);
        if (ok || ini.fallo() != IniFile::Fallo::Cambiado) break;
    }
    const QString ruta = ArchivoFallido(ini);
    if (!ok && momento == MomentoGuardado::AlSalir) {
        // Said even after a message of the run, which promised the changes only while the program
        // stays open.
        // Nothing is lost when the file already holds what the save would write (nothing changed
        // in this session, on a disk that stayed full). A file another program holds is not read
        // again: that would be a second wait as the window closes, and that program's save
        // decides what the file will hold.
        const bool comprobable =
            leido && ini.fallo() != IniFile::Fallo::Ocupado && ini.fallo() != IniFile::Fallo::Cambiado;
        if (!comprobable || !ArchivoYaContiene(ini.ruta(), ini.bytes()))
            AvisarFalloArchivo(ini,
                               modI18n::TF(QStringLiteral("msg.config_no_guardada_salir"), ruta, MotivoFallo(ini)));
    } else if (!ok && !FalloAvisado) {
        // Told once: a folder that stays read-only does not bring the same message at every save.
        AvisarFalloArchivo(ini, modI18n::TF(QStringLiteral("msg.config_no_guardada"), ruta, MotivoFallo(ini)));
    }
    FalloAvisado = !ok;
    return ok;
}

QString MotivoErrorSistema(int error) {
    switch (error) {
    case 0:
        return modI18n::T(QStringLiteral("msg.config.motivo.no_escribible"));
    case ENOSPC:
        return modI18n::T(QStringLiteral("msg.config.motivo.sin_espacio"));
    case EACCES:
    case EPERM:
        return modI18n::T(QStringLiteral("msg.config.motivo.permiso"));
    case EROFS:
        return modI18n::T(QStringLiteral("msg.config.motivo.solo_lectura"));
#ifdef EDQUOT
    case EDQUOT:
        return modI18n::T(QStringLiteral("msg.config.motivo.cuota"));
#endif
    case EFBIG:
        return modI18n::T(QStringLiteral("msg.config.motivo.limite_tamano"));
    case EIO:
        return modI18n::T(QStringLiteral("msg.config.motivo.entrada_salida"));
    case EWOULDBLOCK:  // the lock another program's rewrite in place held longer than the wait
        return modI18n::T(QStringLiteral("msg.config.motivo.ocupado"));
    case ENOENT:
    case ENOTDIR:
        return modI18n::T(QStringLiteral("msg.config.motivo.carpeta_ausente"));
#ifdef ELOOP
    case ELOOP:
        return modI18n::T(QStringLiteral("msg.config.motivo.enlaces"));
#endif
    default:
        break;
    }
    // The system's own text is English: a general reason in the user's language, with the number.
    return modI18n::TF(QStringLiteral("msg.config.motivo.error_sistema"), QString::number(error));
}

QString LeerINI(const QString& ruta, const QString& seccion, const QString& clave, const QString& porDefecto) {
    return LeerPerfil(ruta, seccion, clave, porDefecto);
}

bool EscribirINI(const QString& ruta, const QString& seccion, const QString& clave, const QString& valor) {
    return EscribirPerfil(ruta, seccion, clave, valor);
}

void EstablecerAviso(AvisoFn aviso) { Aviso = std::move(aviso); }

// ---- value encodings ------------------------------------------------------------------

QString NumeroATexto(double v) {
    if (v == 0) return QStringLiteral("0");  // also -0
    QString s = QString::number(v, 'G', 15);
    if (s.startsWith(u"0.")) s.remove(0, 1);
    else if (s.startsWith(u"-0.")) s.remove(1, 1);
    return s;
}

double TextoANumero(const QString& texto) { return ValorNumero(texto); }

QString ColorAHex(ColorVB color) {
    return QStringLiteral("%1%2%3")
        .arg(RojoDe(color), 2, 16, QLatin1Char('0'))
        .arg(VerdeDe(color), 2, 16, QLatin1Char('0'))
        .arg(AzulDe(color), 2, 16, QLatin1Char('0'))
        .toUpper();
}

ColorVB HexAColor(const QString& texto) {
    auto par = [&texto](int i) {
        bool ok = false;
        const int v = texto.mid(i, 2).toInt(&ok, 16);
        return ok ? v : 0;
    };
    return ColorRGB(par(0), par(2), par(4));
}

ColorVB LeerColor(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.size() == 6 && EsHexadecimal(t)) return HexAColor(t);
    const LecturaNumero n = LeerNumero(t);
    if (!n.finito) return 0;
    const double r = RedondearPar(n.valor);
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max()) return 0;
    return static_cast<ColorVB>(r);
}

bool EsHexadecimal(const QString& texto) {
    for (QChar ch : texto) {
        const char16_t u = ch.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
        if (!hex) return false;
    }
    return true;
}

// ---- paths ----------------------------------------------------------------------------

QString RutaRelativaApp(const QString& ruta) {
#ifdef Q_OS_WIN
    const QString p = QDir::fromNativeSeparators(ruta);
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const QString& p = ruta;
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    const QString carpeta = CarpetaConBarra();
    if (p.startsWith(carpeta, cs)) return p.mid(carpeta.size());
    return ruta;
}

QString RutaAbsolutaApp(const QString& ruta) {
    const bool unidad = ruta.size() >= 2 && ruta[1] == u':';
    const bool red = ruta.startsWith(u"\\\\") || ruta.startsWith(u"//");
    if (unidad || red) return ruta;
#ifndef Q_OS_WIN
    if (ruta.startsWith(u'/')) return ruta;
#endif
    return UnirRuta(CarpetaPrograma(), ruta);
}

// ---- colour picker --------------------------------------------------------------------

ColorVB ElegirColor(QWidget* propietario, ColorVB colorInicial) {
    const DialogoColorFn& dialogo = DialogoColor ? DialogoColor : DialogoColorFn(DialogoColorQt);
    const std::optional<QColor> elegido =
        dialogo(propietario, AQColor(colorInicial), Configuracion.ColoresPersonalizados);
    return elegido ? DeQColor(*elegido) : colorInicial;
}

void EstablecerDialogoColor(DialogoColorFn dialogo) { DialogoColor = std::move(dialogo); }

}  // namespace modConfig
