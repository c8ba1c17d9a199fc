#include "platform/IniFile.h"

#include "platform/ArchivoRegular.h"
#include "platform/ArchivoSeguro.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

// Every line is decoded alone: a U+FEFF it begins with is text (the file's own byte-order mark
// is taken off its first line before).
QString decodificar(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString s = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : s;
}

// The name of a section header line ("[ name ]"), or nothing for other lines.
std::optional<QString> nombreSeccion(const QByteArray& linea) {
    const QByteArray t = linea.trimmed();
    if (!t.startsWith('[')) return std::nullopt;
    const qsizetype cierre = t.indexOf(']');
    if (cierre < 0) return std::nullopt;
    return decodificar(t.mid(1, cierre - 1).trimmed());
}

// 0 when something is at ruta (a link followed to its target), else the system's error number:
// ENOENT or ENOTDIR when there is nothing.
int ErrorDeRuta(const QString& ruta) {
    if (ruta.isEmpty()) return ENOENT;
#ifdef Q_OS_UNIX
    struct stat st {};
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? 0 : errno;
#else
    return QFileInfo::exists(ruta) ? 0 : ENOENT;
#endif
}

bool esComentario(const QByteArray& t) { return t.startsWith(';') || t.startsWith('#'); }

// The key of a "key=value" line, or nothing.
std::optional<QString> claveDe(const QByteArray& linea) {
    const QByteArray t = linea.trimmed();
    if (t.isEmpty() || esComentario(t) || t.startsWith('[')) return std::nullopt;
    const qsizetype igual = linea.indexOf('=');
    if (igual < 0) return std::nullopt;
    return decodificar(linea.left(igual).trimmed());
}

QString valorDe(const QByteArray& linea) {
    QByteArray v = linea.mid(linea.indexOf('=') + 1).trimmed();
    // A value enclosed in matching quotes is read without them.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.mid(1, v.size() - 2);
    return decodificar(v);
}

// The file's bytes without its zero bytes: the filler a rewrite in place writes (platform/
// ArchivoSeguro), left after the new text when it is killed before it cuts the file, or after the
// old text when killed before it writes the text of a file that grows; and then whatever the user
// added after it by hand. Never text: a section header after them is still one.
QByteArray sinCeros(QByteArray datos) {
    datos.removeIf([](char c) { return c == '\0'; });
    return datos;
}

// The byte-order marks of a file saved as "Unicode" (UTF-16, little-endian, as Windows' editors
// write it) and as big-endian UTF-16.
const QByteArray kMarcaUtf16LE("\xFF\xFE");
const QByteArray kMarcaUtf16BE("\xFE\xFF");

QStringConverter::Encoding codificacionUtf16(IniFile::Codificacion c) {
    return c == IniFile::Codificacion::Utf16BE ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
}

// True when one of the lines of texto (UTF-8, or 8-bit) is a section header.
bool tieneCabecera(const QByteArray& texto) {
    const QList<QByteArray> lineas = texto.split('\n');
    return std::any_of(lineas.begin(), lineas.end(), [](const QByteArray& l) { return nombreSeccion(l).has_value(); });
}

// Whether the bytes after a UTF-16 mark are UTF-16 text, decided by the text, never by zero
// filler. An earlier version of the program wrote a "Unicode" file back as 8-bit text after its
// mark, and a rewrite in place killed part-way leaves zero bytes after the text (or a killed
// rewrite's filler and then lines added by hand): zeros alone never make such a file UTF-16.
// comoUtf16 is what the units read as UTF-16 give (UTF-8, the zero units dropped: the filler
// of a UTF-16 file). UTF-16 text has its section headers and line ends as 16-bit units:
// - nothing after the mark: no text says otherwise, the mark stands;
// - no zero byte: 8-bit (a 16-bit "[" or line end holds one);
// - a section header among the lines of the units: UTF-16 ("[" and "]" as units, the "[" at the
//   start of a line; a run of zeros makes at most one unit of a basic Latin character of 8-bit
//   text, at one of its ends, and a header needs two);
// - else a section header among the lines of the bytes, the zeros dropped: 8-bit;
// - a file without sections either way: UTF-16 when every line feed of its bytes is a 16-bit
//   line end (and so when it holds nothing but zeros: no text, the mark stands).
bool esTextoUtf16(QByteArrayView trasMarca, const QByteArray& comoUtf16) {
    if (trasMarca.isEmpty()) return true;
    if (!trasMarca.contains('\0')) return false;
    if (tieneCabecera(comoUtf16)) return true;
    const QByteArray comoOchoBits = sinCeros(trasMarca.toByteArray());
    if (tieneCabecera(comoOchoBits)) return false;
    return comoUtf16.count('\n') == comoOchoBits.count('\n');
}

// Times a load for a save looks again when the path names another file once the file it opened
// is locked (another save put its file there meanwhile).
constexpr int MAX_REAPERTURAS_GUARDADO = 8;

bool igualSinCaso(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool tieneSalto(QStringView s) { return s.contains(u'\n') || s.contains(u'\r'); }

}  // namespace

QByteArray IniFile::finDeLineaNativo() {
#ifdef Q_OS_WIN
    return QByteArrayLiteral("\r\n");
#else
    return QByteArrayLiteral("\n");
#endif
}

bool IniFile::load(Lectura lectura) {
    error_.clear();
    fallo_ = Fallo::Ninguno;
    errorSistema_ = 0;
    archivoFallido_ = ruta_;
    leidoParaGuardar_.reset();
    cerrojoGuardado_.reset();
    const bool paraGuardar = lectura == Lectura::ParaGuardar;
    // Another save of the program, or another program's rewrite in place, held the file past the wait.
    const auto ocupado = [this] {
        error_ = QStringLiteral("another program is still saving the file");
        fallo_ = Fallo::Ocupado;
        return false;
    };
    for (int apertura = 0;; ++apertura) {
        // Only "no such file" is no file. A path that cannot be reached (a folder that cannot be
        // searched, a loop of links, a disk error) may hold the user's file: it cannot be read.
        if (const int e = ErrorDeRuta(ruta_); e == ENOENT || e == ENOTDIR) {
            existe_ = false;
            setBytes({});
            if (paraGuardar) leidoParaGuardar_ = ArchivoLeido{};  // a save then makes a file only where none is
            return true;
        } else if (e != 0) {
            error_ = qt_error_string(e);
            errorSistema_ = e;
            fallo_ = Fallo::NoLegible;
            return false;
        }
        // Opening a named pipe waits for a writer for ever; a device never ends.
        auto f = std::make_shared<QFile>();
        const AccesoArchivo acceso = paraGuardar ? AccesoArchivo::EscrituraSiSePuede : AccesoArchivo::Lectura;
        switch (AbrirArchivoRegular(*f, ruta_, &error_, acceso)) {
        case AperturaArchivo::Abierto:
            break;
        case AperturaArchivo::NoEsArchivo:
            error_ = QStringLiteral("not a regular file");
            fallo_ = Fallo::NoEsArchivo;
            return false;
        case AperturaArchivo::NoExiste:  // gone since it was looked at
            error_ = QStringLiteral("no such file");
            fallo_ = Fallo::NoLegible;
            return false;
        case AperturaArchivo::NoLegible:
            fallo_ = Fallo::NoLegible;
            return false;
        }
        // Never half of another program's rewrite in place. A writer that holds the file too long
        // (stopped, stuck on a dead disk) makes the file unreadable for now, as any read failure
        // does: the defaults run and the file is left as it is.
        if (!EsperarReescrituraEnSitio(f->handle())) return ocupado();
        bool conCerrojo = false;  // the save's lock held, not gone on without
        if (paraGuardar) {
            // The wait's lock goes before the save's is taken, never after: where flock stands in
            // for a lock on all the file's bytes owned by the open file (NFS), letting go of it
            // would let go of the save's lock too. Every rewrite in place of the program is a
            // save's, which holds the save's lock until it is done: once this save holds it, none
            // is going on.
            TerminarEsperaReescritura(f->handle());
            // A save reads the file no other save is writing over, and the one the path names
            // once it holds the lock: a save that held it before may have put its new file there.
            if (!TomarCerrojoDeGuardado(f->handle(), &conCerrojo)) return ocupado();
            if (!RutaNombraArchivo(ruta_, f->handle())) {
                if (apertura < MAX_REAPERTURAS_GUARDADO) continue;
                return ocupado();
            }
        }
        // Described before it is read: a change while it is read makes the save's check fail.
        ArchivoLeido leido = DescribirArchivoLeido(f->handle());
        leido.conCerrojo = conCerrojo;
        // Held whole in memory: a file beyond any settings file's size is refused, never read.
        QByteArray datos;
        if (f->size() <= MAX_BYTES_ARCHIVO_TEXTO) datos = f->read(MAX_BYTES_ARCHIVO_TEXTO + 1);
        if (f->size() > MAX_BYTES_ARCHIVO_TEXTO || datos.size() > MAX_BYTES_ARCHIVO_TEXTO) {
            error_ = QStringLiteral("larger than %1 bytes").arg(MAX_BYTES_ARCHIVO_TEXTO);
            fallo_ = Fallo::DemasiadoGrande;
            return false;
        }
        if (f->error() != QFileDevice::NoError) {
            error_ = f->errorString();
            fallo_ = Fallo::NoLegible;
            return false;
        }
        if (paraGuardar) {
            leidoParaGuardar_ = leido;
            cerrojoGuardado_ = std::move(f);
        }
        existe_ = true;
        setBytes(datos);
        return true;
    }
}

void IniFile::setBytes(const QByteArray& datos) {
    // A UTF-16 file is held as UTF-8 text, its mark apart, and written back as it came (bytes()).
    // Its zero bytes are half of its characters; a character U+0000 is never text, as a zero byte
    // in any other file is not (sinCeros).
    codificacion_ = Codificacion::Utf8;
    if (datos.startsWith(kMarcaUtf16LE)) codificacion_ = Codificacion::Utf16LE;
    if (datos.startsWith(kMarcaUtf16BE)) codificacion_ = Codificacion::Utf16BE;
    if (codificacion_ == Codificacion::Utf8) {
        partirLineas(sinCeros(datos));
        return;
    }
    const QByteArrayView trasMarca = QByteArrayView(datos).sliced(kMarcaUtf16LE.size());
    QStringDecoder utf16(codificacionUtf16(codificacion_),
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString texto = utf16(trasMarca);
    texto.remove(QChar(u'\0'));
    const QByteArray comoUtf16 = texto.toUtf8();
    if (esTextoUtf16(trasMarca, comoUtf16)) {
        partirLineas(comoUtf16);
        return;
    }
    // 8-bit text after the mark: read as it was before UTF-16 files were read, the mark kept.
    codificacion_ = Codificacion::Utf8;
    partirLineas(sinCeros(datos));
}

void IniFile::partirLineas(const QByteArray& bytes) {
    lineas_.clear();
    finDeLinea_ = finDeLineaNativo();
    bool finElegido = false;
    qsizetype inicio = 0;
    while (inicio < bytes.size()) {
        const qsizetype salto = bytes.indexOf('\n', inicio);
        Linea l;
        if (salto < 0) {
            l.texto = bytes.mid(inicio);
            inicio = bytes.size();
        } else {
            const bool cr = salto > inicio && bytes[salto - 1] == '\r';
            l.texto = bytes.mid(inicio, salto - inicio - (cr ? 1 : 0));
            l.fin = cr ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
            if (!finElegido) {
                finDeLinea_ = l.fin;
                finElegido = true;
            }
            inicio = salto + 1;
        }
        lineas_.push_back(std::move(l));
    }
}

QByteArray IniFile::bytes() const {
    QByteArray r;
    for (const Linea& l : lineas_) r += l.texto + l.fin;
    if (codificacion_ == Codificacion::Utf8) return r;
    QStringEncoder utf16(codificacionUtf16(codificacion_), QStringEncoder::Flag::Stateless);
    const QByteArray texto = utf16(QString::fromUtf8(r));
    return (codificacion_ == Codificacion::Utf16LE ? kMarcaUtf16LE : kMarcaUtf16BE) + texto;
}

int IniFile::buscarSeccion(QStringView seccion) const {
    for (int i = 0; i < static_cast<int>(lineas_.size()); ++i) {
        QByteArray texto = lineas_[i].texto;
        if (i == 0 && texto.startsWith(kBom)) texto = texto.mid(kBom.size());
        if (const auto nombre = nombreSeccion(texto); nombre && igualSinCaso(*nombre, seccion)) return i;
    }
    return -1;
}

int IniFile::finSeccion(int cabecera) const {
    int i = cabecera + 1;
    while (i < static_cast<int>(lineas_.size()) && !nombreSeccion(lineas_[i].texto)) ++i;
    return i;
}

int IniFile::buscarClave(int cabecera, QStringView clave) const {
    const int fin = finSeccion(cabecera);
    for (int i = cabecera + 1; i < fin; ++i)
        if (const auto c = claveDe(lineas_[i].texto); c && igualSinCaso(*c, clave)) return i;
    return -1;
}

std::optional<QString> IniFile::value(QStringView seccion, QStringView clave) const {
    const int cabecera = buscarSeccion(seccion.trimmed());
    if (cabecera < 0) return std::nullopt;
    const int linea = buscarClave(cabecera, clave.trimmed());
    if (linea < 0) return std::nullopt;
    return valorDe(lineas_[linea].texto);
}

QString IniFile::value(QStringView seccion, QStringView clave, const QString& porDefecto) const {
    return value(seccion, clave).value_or(porDefecto);
}

bool IniFile::setValue(QStringView seccionBruta, QStringView claveBruta, const QString& valor) {
    const QStringView seccion = seccionBruta.trimmed();
    const QStringView clave = claveBruta.trimmed();
    // A leading U+FEFF is invisible and other readers take it for a byte-order mark.
    const auto nombreValido = [](QStringView n) {
        return !n.isEmpty() && !tieneSalto(n) && !n.contains(u'[') && !n.contains(u']') && !n.contains(u'=') &&
               !n.startsWith(QChar(0xFEFF));
    };
    const bool claveComentario = clave.startsWith(u'#') || clave.startsWith(u';');
    if (!nombreValido(seccion) || !nombreValido(clave) || claveComentario || tieneSalto(valor)) return false;

    const QByteArray valorBytes = valor.toUtf8();
    int cabecera = buscarSeccion(seccion);
    if (cabecera >= 0) {
        if (const int linea = buscarClave(cabecera, clave); linea >= 0) {
            // Keep the key as spelled in the file, up to the "=" and the blanks after it.
            QByteArray& texto = lineas_[linea].texto;
            qsizetype inicioValor = texto.indexOf('=') + 1;
            while (inicioValor < texto.size() && (texto[inicioValor] == ' ' || texto[inicioValor] == '\t')) ++inicioValor;
            texto = texto.left(inicioValor) + valorBytes;
            return true;
        }
    }

    // Whatever is added goes after a line that has its line ending.
    const auto nuevaLinea = [this](QByteArray texto) { return Linea{std::move(texto), finDeLinea_}; };
    if (!lineas_.empty() && lineas_.back().fin.isEmpty()) lineas_.back().fin = finDeLinea_;
    const Linea lineaClave = nuevaLinea(clave.toUtf8() + '=' + valorBytes);

    if (cabecera < 0) {
        lineas_.push_back(nuevaLinea('[' + seccion.toUtf8() + ']'));
        lineas_.push_back(lineaClave);
        return true;
    }
    // After the last key of the section (or right after its header).
    int despues = cabecera;
    const int fin = finSeccion(cabecera);
    for (int i = cabecera + 1; i < fin; ++i)
        if (claveDe(lineas_[i].texto)) despues = i;
    lineas_.insert(lineas_.begin() + despues + 1, lineaClave);
    return true;
}

bool IniFile::save() {
    error_.clear();
    fallo_ = Fallo::Ninguno;
    errorSistema_ = 0;
    archivoFallido_ = ruta_;
    // The save's lock is held until this save ends, whatever its end: then the next save may read.
    const std::optional<ArchivoLeido> leido = std::exchange(leidoParaGuardar_, std::nullopt);
    const std::shared_ptr<QFile> cerrojo = std::exchange(cerrojoGuardado_, nullptr);
    const QFileInfo info(ruta_);
    if (info.exists() && !info.isFile()) {  // the rename would replace the pipe or device
        error_ = QStringLiteral("not a regular file");
        fallo_ = Fallo::NoEsArchivo;
        return false;
    }
    const QByteArray datos = bytes();
    MotivoEscritura motivo;
    const ReemplazoArchivo r =
        ReemplazarArchivo(ruta_, {datos}, ModoReemplazo::DelUsuario, &motivo, leido ? &*leido : nullptr);
    error_ = motivo.texto;
    errorSistema_ = motivo.error;
    archivoFallido_ = motivo.archivo;
    switch (r) {
    case ReemplazoArchivo::Hecho:
        existe_ = true;
        return true;
    case ReemplazoArchivo::NoEsArchivo:
        fallo_ = Fallo::NoEsArchivo;
        break;
    case ReemplazoArchivo::Protegido:
        fallo_ = Fallo::ArchivoProtegido;
        break;
    case ReemplazoArchivo::NoEscrito:
        // A rewrite in place waits for another program's as a read does.
        fallo_ = motivo.error == EWOULDBLOCK ? Fallo::Ocupado : Fallo::NoEscribible;
        break;
    case ReemplazoArchivo::Cambiado:
        fallo_ = Fallo::Cambiado;
        break;
    }
    return false;
}

QString LeerPerfil(const QString& ruta, QStringView seccion, QStringView clave, const QString& porDefecto) {
    IniFile ini(ruta);
    if (!ini.load()) return porDefecto;
    return ini.value(seccion, clave, porDefecto);
}

bool EscribirPerfil(const QString& ruta, QStringView seccion, QStringView clave, const QString& valor,
                    QString* error) {
    IniFile ini(ruta);
    // A file another program changed between the read and the replacement is read again.
    for (int intento = 0; intento < IniFile::MAX_INTENTOS_GUARDADO; ++intento) {
        if (!ini.load(IniFile::Lectura::ParaGuardar)) break;
        if (!ini.setValue(seccion, clave, valor)) {
            if (error) *error = QStringLiteral("invalid section, key or value");
            return false;
        }
        if (ini.save()) return true;
        if (ini.fallo() != IniFile::Fallo::Cambiado) break;
    }
    if (error) *error = ini.error();
    return false;
}
