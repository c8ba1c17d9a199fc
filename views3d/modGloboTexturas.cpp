/*
 * Loads the globe's Earth, Moon, Sun and Milky Way textures on the map surface's context: each
 * image's pixels come from a raw cache file, or from decoding the image and then writing that
 * cache, and are uploaded once the driver confirms the size fits. Texturas holds the live texture
 * names and gOrigenes the path each came from; a successful load sets both. After a context loss
 * has zeroed Texturas, ReponerTexturasGlobo reloads from gOrigenes. The local TexturasDelGlobo
 * object is handed to modOpenGL before a load, so modOpenGL can either drop the names or delete
 * them.
 */
#include "views3d/modGloboTexturas.h"

#include "map/modOpenGL.h"
#include "platform/ArchivoRegular.h"
#include "platform/ArchivoSeguro.h"
#include "platform/Rutas.h"
#include "services/CursorEspera.h"
#include "services/modGDIPlus.h"
#include "views3d/modCielo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

#include <GL/gl.h>

namespace modGlobo {

TexturasGlobo Texturas;

namespace {

// The globe's textures as modOpenGL sees them: told when the map surface's context goes.
class TexturasDelGlobo : public modOpenGL::TexturasAjenas {
public:
    // Drops the names without calling glDeleteTextures; gOrigenes is kept, so ReponerTexturasGlobo
    // can load the same images again.
    void OlvidarTexturas() override { Texturas = {}; }
    // Deletes each nonzero name and then zeroes the whole record; gOrigenes stays as it was.
    void BorrarTexturas() override {
        for (const std::uint32_t t :
             {Texturas.TexturaTierra, Texturas.TexturaLuna, Texturas.TexturaSol, Texturas.TexturaViaLactea}) {
            // Copied into a GLuint because glDeleteTextures takes a pointer to GLuint.
            const GLuint nombre = t;
            if (nombre != 0) glDeleteTextures(1, &nombre);
        }
        Texturas = {};
    }
} gTexturasDelGlobo;

// Called before every load, so the object is registered from the first texture on.
void Registrar() { modOpenGL::EstablecerTexturasAjenas(&gTexturasDelGlobo); }

// Tag stored at offset 8 of the cache header, after the width and height.
constexpr char ETIQUETA[4] = {'R', 'G', 'B', 'A'};

// The images the textures came from, to load them again on a new context ("" none).
struct Origenes {
    QString tierra, luna, sol, viaLactea;
} gOrigenes;

// Computed in 64 bits so no product of two int sizes can overflow; the largest cache allowed, 8192
// x 4096, holds 134,217,728 pixel bytes.
std::int64_t BytesPixeles(int ancho, int alto) {
    return static_cast<std::int64_t>(ancho) * static_cast<std::int64_t>(alto) * 4;
}

// Loads the texture of one body once; records its image for a new context.
bool Inicializar(std::uint32_t& textura, QString& origen, const char* prefijo, const QString& ruta,
                 AjusteTexeles ajustar = nullptr) {
    auto& gl = modOpenGL::ContextoGL;
    if (!modOpenGL::GLListo()) return false;
    // A texture already loaded is kept as it is; only RecargarGlobo replaces the Earth's.
    if (textura != 0) return true;
    Registrar();
    if (!modOpenGL::ActivarContextoGL()) {
        gl.UltimoErrorGL = QString::fromLatin1(prefijo) + ruta;
        return false;
    }
    // The upload goes into the context that was just made current.
    textura = CargarTexturaGlobo(ruta, ajustar);
    if (textura == 0) {
        gl.UltimoErrorGL = QString::fromLatin1(prefijo) + ruta;
        // With its origin cleared, a failed image is not tried again by ReponerTexturasGlobo.
        origen.clear();
        return false;
    }
    origen = ruta;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- cache file

QString RutaCacheGlobo(const QString& ruta, int maxAncho, int maxAlto) {
    const QFileInfo info(ruta);
    // The file length is part of the cache name, so a changed image under the same name gets a new
    // cache; a missing image gives length 0.
    const qint64 longitud = info.exists() ? info.size() : 0;
    return RutaJuntoPrograma(u"recursos") + QStringLiteral("/cache_globo_") + info.completeBaseName() + u'_' +
           QString::number(longitud) + u'_' + QString::number(maxAncho) + u'x' + QString::number(maxAlto) +
           QStringLiteral(".raw");
}

bool LeerCacheRaw(const QString& ruta, int maxAncho, int maxAlto, int& ancho, int& alto,
                  std::vector<std::uint8_t>& bytes) {
    QFile f;
    // Any result other than Abierto, including a missing file, means there is no cache and the
    // caller decodes the image instead.
    if (AbrirArchivoRegular(f, ruta) != AperturaArchivo::Abierto) return false;
    char cabecera[CABECERA_CACHE_RAW];
    if (f.read(cabecera, CABECERA_CACHE_RAW) != CABECERA_CACHE_RAW) return false;
    // Header layout: bytes 0..3 hold the width, 4..7 the height, both little-endian, and 8..11 the
    // tag.
    const std::int32_t w = qFromLittleEndian<qint32>(cabecera);
    const std::int32_t h = qFromLittleEndian<qint32>(cabecera + 4);
    if (std::memcmp(cabecera + 8, ETIQUETA, 4) != 0) return false;
    if (w < 1 || h < 1 || w > maxAncho || h > maxAlto) return false;
    const std::int64_t n = BytesPixeles(w, h);
    // The length must match exactly, so a truncated or padded file is rejected; for example, 2 x 1
    // pixels needs 12 + 8 = 20 bytes.
    if (f.size() != CABECERA_CACHE_RAW + n) return false;
    // Reads into a local buffer, so ancho, alto and bytes are left untouched on any failure.
    std::vector<std::uint8_t> leidos(static_cast<std::size_t>(n));
    if (f.read(reinterpret_cast<char*>(leidos.data()), n) != n) return false;
    ancho = w;
    alto = h;
    bytes = std::move(leidos);
    return true;
}

bool GuardarCacheRaw(const QString& ruta, int ancho, int alto, const std::vector<std::uint8_t>& bytes) {
    if (ancho < 1 || alto < 1) return false;
    const std::int64_t n = BytesPixeles(ancho, alto);
    // Bytes beyond width x height x 4 are never written.
    if (static_cast<std::int64_t>(bytes.size()) < n) return false;
    QDir().mkdir(QFileInfo(ruta).absolutePath());  // one level, as "recursos" beside the program
    char cabecera[CABECERA_CACHE_RAW];
    qToLittleEndian<qint32>(ancho, cabecera);
    qToLittleEndian<qint32>(alto, cabecera + 4);
    std::memcpy(cabecera + 8, ETIQUETA, 4);
    // Writes the header and the pixels as two pieces of one replacement in Duradero mode; true
    // only when ReemplazarArchivo reports Hecho.
    return ReemplazarArchivo(ruta, {QByteArrayView(cabecera, CABECERA_CACHE_RAW),
                                    QByteArrayView(reinterpret_cast<const char*>(bytes.data()), n)},
                              ModoReemplazo::Duradero) ==
           ReemplazoArchivo::Hecho;
}

// ---------------------------------------------------------------- textures

std::uint32_t SubirTexturaGlobo(const std::vector<std::uint8_t>& bytes, int ancho, int alto) {
    // Too few bytes or a size below 1 returns 0 before any GL call.
    if (ancho < 1 || alto < 1 || static_cast<std::int64_t>(bytes.size()) < BytesPixeles(ancho, alto)) return 0;
    GLint maximo = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximo);
    if (ancho > maximo || alto > maximo) return 0;
    // Drains pending GL errors, so the check after the upload sees only this upload's errors.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Ask the driver first: a size it cannot hold gives a proxy width of 0.
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, GL_RGBA, ancho, alto, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint anchoProxy = 0;
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &anchoProxy);
    if (anchoProxy == 0) return 0;

    GLuint nombre = modOpenGL::SubirTexturaRGBA(bytes.data(), ancho, alto);
    if (nombre == 0) return 0;
    GLint anchoSubido = 0;
    // Reads back the level-0 width of the texture bound to GL_TEXTURE_2D; any GL error, or a width
    // other than ancho, deletes the name and returns 0.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &anchoSubido);
    if (glGetError() != GL_NO_ERROR || anchoSubido != ancho) {
        glDeleteTextures(1, &nombre);
        return 0;
    }
    return nombre;
}

std::uint32_t CargarTexturaGlobo(const QString& ruta, AjusteTexeles ajustar, modGDIPlus::FalloImagen* fallo) {
    // The cache name records the same fixed 8192 x 4096 limits that the read then checks.
    const QString cache = RutaCacheGlobo(ruta, MAX_ANCHO_TEXTURA_GLOBO, MAX_ALTO_TEXTURA_GLOBO);
    int ancho = 0, alto = 0;
    std::vector<std::uint8_t> bytes;
    // Reset first, so a successful load reports Ninguno.
    if (fallo != nullptr) *fallo = modGDIPlus::FalloImagen::Ninguno;
    if (!LeerCacheRaw(cache, MAX_ANCHO_TEXTURA_GLOBO, MAX_ALTO_TEXTURA_GLOBO, ancho, alto, bytes)) {
        // Without its cache (the first start, another Earth image) the image is decoded, seconds
        // for a large one: the hourglass until it is decoded and cached, or has failed.
        const CursorEspera espera;
        if (!modGDIPlus::ObtenerBytesRGBAEscalado(ruta, MAX_ANCHO_TEXTURA_GLOBO, MAX_ALTO_TEXTURA_GLOBO, ancho, alto,
                                                  bytes, fallo)) {
            modOpenGL::ContextoGL.UltimoErrorGL = QStringLiteral("CargarTexturaGlobo: ObtenerBytesRGBAEscalado fallo");
            return 0;
        }
        GuardarCacheRaw(cache, ancho, alto, bytes);  // a cache that cannot be written costs only time
    }
    // The adjustment runs after caching, so the cache keeps the plain image and every load adjusts
    // the bytes again.
    if (ajustar != nullptr) ajustar(bytes);
    const std::uint32_t nombre = SubirTexturaGlobo(bytes, ancho, alto);
    // The driver refuses a picture for its size or for the memory it takes.
    if (nombre == 0 && fallo != nullptr) *fallo = modGDIPlus::FalloImagen::Tamano;
    if (nombre == 0)
        modOpenGL::ContextoGL.UltimoErrorGL = QStringLiteral("CargarTexturaGlobo: glTexImage2D fallo (%1 x %2)")
                                                  .arg(ancho)
                                                  .arg(alto);
    return nombre;
}

bool InicializarGlobo(const QString& ruta) {
    return Inicializar(Texturas.TexturaTierra, gOrigenes.tierra, "InicializarGlobo fallo: ", ruta);
}

bool InicializarLuna(const QString& ruta) {
    return Inicializar(Texturas.TexturaLuna, gOrigenes.luna, "InicializarLuna fallo: ", ruta);
}

bool InicializarSol(const QString& ruta) {
    return Inicializar(Texturas.TexturaSol, gOrigenes.sol, "InicializarSol fallo: ", ruta);
}

bool InicializarViaLactea(const QString& ruta) {
    // The only loader that passes an adjustment.
    return Inicializar(Texturas.TexturaViaLactea, gOrigenes.viaLactea, "InicializarViaLactea fallo: ",
                       ruta, MezclarViaLacteaConFondo);
}

modGDIPlus::FalloImagen RecargarGlobo(const QString& ruta) {
    using modGDIPlus::FalloImagen;
    auto& gl = modOpenGL::ContextoGL;
    // Without GL, the current texture is left as it was and Ninguno is returned.
    if (!modOpenGL::GLListo()) return FalloImagen::Ninguno;
    if (!modOpenGL::ActivarContextoGL()) {
        gl.UltimoErrorGL = QStringLiteral("wglMakeCurrent fallo en RecargarGlobo");
        return FalloImagen::Ninguno;
    }
    // The old texture and its origin are removed before loading, so a failed load leaves no Earth
    // texture and nothing for ReponerTexturasGlobo to restore.
    if (Texturas.TexturaTierra != 0) {
        const GLuint nombre = Texturas.TexturaTierra;
        glDeleteTextures(1, &nombre);
        Texturas.TexturaTierra = 0;
    }
    gOrigenes.tierra.clear();
    if (ruta.isEmpty()) return FalloImagen::Ninguno;
    Registrar();
    FalloImagen fallo = FalloImagen::Ninguno;
    Texturas.TexturaTierra = CargarTexturaGlobo(ruta, nullptr, &fallo);
    if (Texturas.TexturaTierra == 0)
        gl.UltimoErrorGL = QStringLiteral("RecargarGlobo fallo: ") + ruta;
    else
        gOrigenes.tierra = ruta;
    // Ninguno on success, otherwise the decoder's reason or Tamano.
    return fallo;
}

// Texturas is not touched here.
void ReiniciarTexturasGlobo() { gOrigenes = Origenes{}; }

void ReponerTexturasGlobo() {
    const TexturasGlobo& gl = Texturas;
    const bool falta = (gl.TexturaTierra == 0 && !gOrigenes.tierra.isEmpty()) ||
                       (gl.TexturaLuna == 0 && !gOrigenes.luna.isEmpty()) ||
                       (gl.TexturaSol == 0 && !gOrigenes.sol.isEmpty()) ||
                       (gl.TexturaViaLactea == 0 && !gOrigenes.viaLactea.isEmpty());
    if (!falta || !modOpenGL::GLListo()) return;
    // Each image once more; one that fails now is not tried again at every frame.
    const Origenes antes = gOrigenes;
    // An image whose texture is still present costs nothing: Inicializar returns true at once.
    if (!antes.tierra.isEmpty()) InicializarGlobo(antes.tierra);
    if (!antes.luna.isEmpty()) InicializarLuna(antes.luna);
    if (!antes.sol.isEmpty()) InicializarSol(antes.sol);
    if (!antes.viaLactea.isEmpty()) InicializarViaLactea(antes.viaLactea);
}

}  // namespace modGlobo
