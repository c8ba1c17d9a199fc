// The language files delivered with the program: every key the program asks for, in every
// language, not empty, with the placeholders its TF calls fill.
#include "services/modI18n.h"
#include "platform/Rutas.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Keys of the main window, its dialogs and the map, with the number of values their TF calls
// pass (0: read with T). Windows added later are found in the sources.
const QMap<QString, int> ClavesConocidas{
    {"app.titulo", 0}, {"menu.herramientas", 0}, {"menu.herr.sombra", 0}, {"menu.herr.cdv", 0},
    {"menu.herr.pdc", 0}, {"menu.herr.buscar", 0}, {"menu.herr.eventos", 0}, {"menu.herr.mejorvl", 0},
    {"menu.herr.fases", 0}, {"menu.herr.astro_sujeto", 0}, {"menu.herr.astro_objeto", 0},
    {"menu.herr.solarigrafia", 0}, {"menu.herr.vista3d", 0}, {"menu.foto_esfera", 0}, {"menu.config", 0},
    {"menu.cache", 0}, {"menu.idioma", 0}, {"menu.idioma.es", 0}, {"menu.idioma.en", 0},
    {"menu.idioma.fr", 0}, {"menu.ayuda", 0}, {"menu.ayuda.usar", 0}, {"menu.acerca", 0}, {"menu.salir", 0},
    {"main.sec.sol", 0}, {"main.sec.luna", 0}, {"main.sec.geo", 0}, {"main.lbl.tz", 0}, {"main.lbl.year", 0},
    {"main.lbl.month", 0}, {"main.lbl.day", 0}, {"main.lbl.buscar", 0}, {"main.lbl.obs_titulo", 0},
    {"main.lbl.tgt_titulo", 0}, {"main.lbl.panel.mapa", 0}, {"main.lbl.velocidad", 0},
    {"main.chk.mostrar_objetivo", 0}, {"main.chk.via_lactea", 0}, {"main.chk.terminador", 0},
    {"main.chk.terminador_fases_tip", 0}, {"main.chk.capa_lp", 0}, {"main.chk.cdv", 0},
    {"main.chk.horizonte_real", 0}, {"main.chk.trayectoria", 0}, {"main.btn.centrar", 0},
    {"main.btn.ahora", 0}, {"main.btn.play", 0}, {"main.btn.parar", 0}, {"main.tip.anim_dia", 0},
    {"main.btn.goto", 0}, {"main.btn.globo_mapa", 0}, {"main.btn.mapa", 0}, {"main.provider.osm", 0},
    {"main.provider.topo", 0}, {"main.provider.esri", 0}, {"main.dyn.dashes", 0}, {"main.dyn.dashes_time", 0},
    {"main.dyn.dashes_coord", 0}, {"main.dyn.hora_local", 1}, {"main.dyn.cursor", 2}, {"main.dyn.sun.alt", 1},
    {"main.dyn.sun.az", 1}, {"main.dyn.sun.rise", 1}, {"main.dyn.sun.transit", 1}, {"main.dyn.sun.set", 1},
    {"main.dyn.moon.alt", 1}, {"main.dyn.moon.az", 1}, {"main.dyn.moon.rise", 1},
    {"main.dyn.moon.transit", 1}, {"main.dyn.moon.set", 1}, {"main.dyn.moon.phase", 1},
    {"main.dyn.moon.phase_val", 2}, {"main.dyn.moon.illum", 1}, {"main.dyn.moon.dist", 1},
    {"main.dyn.crep_civil", 2}, {"main.dyn.crep_naut", 2}, {"main.dyn.crep_astro", 2},
    {"main.dyn.hora_azul", 2}, {"main.dyn.hora_dorada", 2}, {"main.dyn.distancia", 1},
    {"main.dyn.bearing", 1}, {"main.dyn.deg", 1}, {"main.dyn.km", 1}, {"main.dyn.percent", 1},
    {"main.card.inicio_astro", 0}, {"main.card.inicio_naut", 0}, {"main.card.inicio_civil", 0},
    {"main.card.salida_sol", 0}, {"main.card.hora_dorada", 0}, {"main.card.transito_sol", 0},
    {"main.card.puesta_sol", 0}, {"main.card.fin_civil", 0}, {"main.card.fin_naut", 0},
    {"main.card.fin_astro", 0}, {"main.card.salida_luna", 0}, {"main.card.transito_luna", 0},
    {"main.card.puesta_luna", 0}, {"main.moon.phase.nueva", 0}, {"main.moon.phase.creciente_joven", 0},
    {"main.moon.phase.cuarto_creciente", 0}, {"main.moon.phase.gibosa_creciente", 0},
    {"main.moon.phase.llena", 0}, {"main.moon.phase.gibosa_menguante", 0},
    {"main.moon.phase.cuarto_menguante", 0}, {"main.moon.phase.menguante_vieja", 0}, {"msg.gdi_error", 1},
    {"msg.opengl_error", 1}, {"msg.no_observador", 0}, {"msg.titulo_v3d", 0}, {"msg.salir.pregunta", 0},
    {"msg.salir.titulo", 0}, {"msg.tz.confirmar.pregunta", 0}, {"msg.tz.confirmar.titulo", 0},
    {"descarga.aviso_0", 0}, {"descarga.aviso_1", 0}, {"descarga.aviso_n", 1}, {"config.titulo", 0},
    {"config.fr.varios", 0}, {"config.chk.consejos", 0}, {"config.fr.colores", 0},
    {"config.btn.restaurar", 0}, {"config.btn.cambiar", 0}, {"config.lbl.color_sol", 0},
    {"config.lbl.color_luna", 0}, {"config.fr.globo", 0}, {"config.lbl.textura", 0},
    {"config.lbl.globo_info", 0}, {"config.fr.transicion", 0}, {"config.lbl.efecto", 0},
    {"config.btn.aceptar", 0}, {"config.btn.cancelar", 0}, {"config.tr.0", 0}, {"config.tr.1", 0},
    {"config.tr.2", 0}, {"acercade.titulo", 0}, {"cache.titulo", 0}, {"cache.fr.que", 0},
    {"cache.btn.marcar_todos", 0}, {"cache.btn.desmarcar_todos", 0}, {"cache.fr.fecha", 0},
    {"cache.opt.todas", 0}, {"cache.opt.anteriores", 0}, {"cache.lbl.fecha_ayuda", 0},
    {"cache.btn.limpiar", 0}, {"cache.btn.borrar_perfiles", 0}, {"cache.btn.cerrar", 0},
    {"cache.msg.borrar_pregunta", 0}, {"cache.msg.borrar_titulo", 0}, {"cache.msg.borrar_aviso", 0},
    {"cache.msg.borrados_n", 2}, {"cdv.titulo", 0}, {"cdv.btn.cerrar", 0}, {"cdv.chk.vertical", 0},
    {"cdv.lbl.sensor", 0}, {"cdv.lbl.focal", 0}, {"cdv.lbl.apuntar", 0}, {"cdv.lbl.az_manual", 0},
    {"cdv.lbl.radio", 0}, {"cdv.lbl.fov_info", 0}, {"demprogreso.titulo", 0}, {"demprogreso.lbl.estado", 0},
    {"progresolp.titulo", 0}, {"progresolp.lbl.estado", 0},
    {"msg.config_no_guardada", 2},
};

// key → largest number of values passed to it (0 for T).
using Usos = QMap<QString, int>;

// Number of arguments after the key literal, from just past it to the call's ")".
int ContarValores(const QString& s, qsizetype i) {
    // Counts the call's arguments after the key by counting commas at bracket depth 0. For the
    // text after "a.b" in the test below, `, v, f(y, z), "s,)t", QStringList{p, q})`, there are 4
    // such commas and the final ")" ends the scan. If the scan starts on ")", the result is 0. If
    // no closer is ever found, counting runs to the end of the text.
    int profundidad = 0, comas = 0;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'"' || c == u'\'') {
            // Skips a quoted string up to its matching quote, and a backslash also skips the
            // character it escapes. This keeps the comma and ")" inside "s,)t" from being counted
            // or from ending the call.
            for (++i; i < s.size() && s[i] != c; ++i)
                if (s[i] == u'\\') ++i;
        } else if (c == u'(' || c == u'[' || c == u'{') {
            ++profundidad;
        } else if (c == u')' || c == u']' || c == u'}') {
            // The post-decrement tests the depth before lowering it. A closer met at depth 0 can
            // only be the call's own ")", so the scan stops there; any other closer just leaves
            // one level.
            if (profundidad-- == 0) break;
        } else if (c == u',' && profundidad == 0) {
            // Commas inside f(y, z) or QStringList{p, q} sit at depth 1 and belong to one value.
            // Only depth-0 commas separate the values passed after the key.
            ++comas;
        }
    }
    return comas;
}

// T("key") and TF("key", ...) calls with a literal key (plain, u"..." or QStringLiteral).
void BuscarLlamadas(const QString& texto, Usos& usos) {
    // The lookbehind rejects T or TF that ends a longer name, so QT("g.h") is skipped. modI18n::T
    // still matches, because ':' is not in the class. Group 1 is the function, group 2 an optional
    // QStringLiteral( wrapper, and group 3 the key. A key needs at least one dot and lowercase
    // segments only. The expression is static, so it is compiled once.
    static const QRegularExpression llamada(
        R"re((?<![A-Za-z0-9_])(TF|T)\s*\(\s*(QStringLiteral\s*\(\s*)?u?"([a-z0-9_]+(?:\.[a-z0-9_]+)+)"\s*)re");
    for (auto it = llamada.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // capturedEnd lies past any whitespace after the key's closing quote.
        qsizetype p = m.capturedEnd();
        // With the QStringLiteral wrapper, its own ")" must come next. Spaces after it are then
        // skipped to reach the outer call's next character.
        if (m.capturedLength(2) > 0) {
            if (p >= texto.size() || texto[p] != u')') continue;
            for (++p; p < texto.size() && texto[p].isSpace(); ++p) {}
        }
        // Only a "," or ")" right after the literal shows the whole key was written out. In
        // `"main.moon.phase." + nombre` the next character is '+', so that call is ignored.
        if (p >= texto.size() || (texto[p] != u',' && texto[p] != u')')) continue;  // a key built at run time
        // T never passes values, so it always counts 0. TF("i.j") with no values also gives 0,
        // because the scan starts on ")".
        const int n = m.captured(1) == u"TF" ? ContarValores(texto, p) : 0;
        // When a key is used several times, the largest number of values passed wins.
        usos[m.captured(3)] = std::max(usos.value(m.captured(3), 0), n);
    }
}

// Scans every .cpp and .h under the listed source folders, subfolders included. A file that fails
// to open is skipped without a failure.
Usos UsosEnFuentes() {
    Usos usos;
    for (const char* carpeta : {"services", "map", "views3d", "planners", "calculators", "app"}) {
        QDirIterator it(QStringLiteral(VELMORA_SOURCE_DIR "/") + carpeta, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) BuscarLlamadas(QString::fromUtf8(f.readAll()), usos);
        }
    }
    return usos;
}

// Returns the set of placeholder numbers in a text. "%1 of %2 (%1)" gives {1, 2}, since repeats
// collapse. "%10" gives 10, and an empty text gives an empty set.
QSet<int> Marcadores(const QString& texto) {
    static const QRegularExpression marcador(R"(%(\d+))");
    QSet<int> r;
    for (auto it = marcador.globalMatch(texto); it.hasNext();) r.insert(it.next().captured(1).toInt());
    return r;
}

class ArchivosIdioma : public ::testing::Test {
protected:
    // Runs once for the whole suite. The three files are read by relative path with the source
    // tree set as the program folder, and the folder is cleared again before the sources are
    // scanned.
    static void SetUpTestSuite() {
        EstablecerCarpetaPrograma(QStringLiteral(VELMORA_SOURCE_DIR));
        for (const char* codigo : {"es", "en", "fr"})
            tablas_[codigo] = modI18n::LeerArchivoIdioma(QStringLiteral("recursos/lang_%1.ini").arg(codigo));
        EstablecerCarpetaPrograma({});
        usos_ = UsosEnFuentes();
        // Keys the code asks for, and the keys listed above with their values.
        claves_ = ClavesConocidas;
        // Each key ends up with the larger of its listed count and its count found in the sources.
        // A listed key that the scan never finds keeps its listed count.
        for (auto it = usos_.cbegin(); it != usos_.cend(); ++it)
            claves_[it.key()] = std::max(claves_.value(it.key(), 0), it.value());
    }

    // These are shared by every test of the suite and filled once by SetUpTestSuite.
    static inline QMap<QString, modI18n::TablaTextos> tablas_;
    static inline Usos usos_;
    static inline Usos claves_;
};

// This traces each rule. The key "a.b" gets 4 values despite nested brackets and a quoted comma.
// "c.d" is found through modI18n::T and QStringLiteral, and "e.f" through the u prefix with 1
// value. The run-time key and QT("g.h") are left out, and TF("i.j") gets 0.
TEST(BuscarLlamadas, FindsLiteralKeysAndCountsValues) {
    Usos u;
    BuscarLlamadas(R"(x = TF("a.b", v, f(y, z), "s,)t", QStringList{p, q});
                      y = modI18n::T(QStringLiteral("c.d")) + TF(u"e.f", 1);
                      z = T("main.moon.phase." + nombre); QT("g.h"); TF("i.j"))",
                   u);
    EXPECT_EQ(u, (Usos{{"a.b", 4}, {"c.d", 0}, {"e.f", 1}, {"i.j", 0}}));
}

// The default -1 tells "not found" apart from a T use counted 0. This shows the scan reached real
// sources.
TEST_F(ArchivosIdioma, SourcesAreScanned) {
    // The settings module reports a failed save through TF with two values.
    EXPECT_EQ(usos_.value("msg.config_no_guardada", -1), 2);
    EXPECT_EQ(usos_.value("app.titulo", -1), 0);
}

// A table that read as empty fails with ASSERT, which ends the whole test. A key missing from a
// table and a key with an empty value both show as an empty string.
TEST_F(ArchivosIdioma, EveryKeyIsTranslatedInEveryLanguage) {
    for (auto t = tablas_.cbegin(); t != tablas_.cend(); ++t) {
        ASSERT_FALSE(t.value().isEmpty()) << "lang_" << t.key().toStdString() << ".ini";
        for (const QString& clave : claves_.keys())
            EXPECT_FALSE(t.value().value(clave).isEmpty())
                << clave.toStdString() << " missing or empty in lang_" << t.key().toStdString() << ".ini";
    }
}

// Expects exactly %1..%n for a key passed n values. An extra %3, a missing %2 or any %digit in a
// value read with T (n = 0) fails. A missing key yields an empty text, which fails here only when
// n > 0.
TEST_F(ArchivosIdioma, PlaceholdersMatchTheValuesPassed) {
    for (auto c = claves_.cbegin(); c != claves_.cend(); ++c) {
        QSet<int> esperados;
        for (int i = 1; i <= c.value(); ++i) esperados.insert(i);
        for (auto t = tablas_.cbegin(); t != tablas_.cend(); ++t) {
            const QString texto = t.value().value(c.key());
            EXPECT_EQ(Marcadores(texto), esperados)
                << c.key().toStdString() << " in lang_" << t.key().toStdString() << ".ini: " << texto.toStdString();
        }
    }
}

// Spanish is the reference. The sorted key lists must be equal, so a key present in only one
// language fails.
TEST_F(ArchivosIdioma, LanguagesHoldTheSameKeys) {
    const auto claves = [](const modI18n::TablaTextos& t) {
        QStringList k = t.keys();
        k.sort();
        return k;
    };
    EXPECT_EQ(claves(tablas_["en"]), claves(tablas_["es"]));
    EXPECT_EQ(claves(tablas_["fr"]), claves(tablas_["es"]));
}

// A value holding U+FFFD marks bytes that were replaced while the file's text was decoded.
TEST_F(ArchivosIdioma, FilesAreUtf8) {
    for (auto t = tablas_.cbegin(); t != tablas_.cend(); ++t)
        for (auto e = t.value().cbegin(); e != t.value().cend(); ++e)
            EXPECT_FALSE(e.value().contains(QChar::ReplacementCharacter))
                << e.key().toStdString() << " in lang_" << t.key().toStdString() << ".ini";
}

}  // namespace
