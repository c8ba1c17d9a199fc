// Cache cleaning: kinds, the cut-off date, counts and megabytes, links, and the dialog.
#include "services/modI18n.h"
#include "ayuda_tiles.h"
#include "map/frmCache.h"
#include "map/modHTTP.h"
#include "platform/Numeros.h"
#include "tests/support/apoyo_ventanas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class ArbolCache : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Each test gets its own empty cache tree under a fresh temporary folder; relative paths
        // are appended straight onto raiz_, with no separator added.
        modHTTP::InicializarHTTP(dir_.path() + "/cache_tiles");
        raiz_ = modHTTP::RutaCache();
    }
    // A file of n bytes modified at that local time (now when invalid).
    void Archivo(const QString& relativa, int n, const QDateTime& modificado = {}) {
        ASSERT_TRUE(ayuda::Escribir(raiz_ + relativa, QByteArray(n, 'x')));
        if (modificado.isValid()) {
            QFile f(raiz_ + relativa);
            // setFileTime needs the file open, so it is opened read-write and its content is left
            // untouched.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(modificado, QFileDevice::FileModificationTime));
        }
    }
    bool Existe(const QString& relativa) const { return QFileInfo::exists(raiz_ + relativa); }
    // A local date and time at hour h, matching the local time the cut-off date is compared in.
    static QDateTime Dia(int a, int m, int d, int h = 0) { return QDateTime(QDate(a, m, d), QTime(h, 0)); }

    QTemporaryDir dir_;
    QString raiz_;
};

// Every folder kind is picked with no date limit, so six tiles go. The horizon profile is outside
// those kinds and stays. The expected text divides the 1063576 bytes by 1048576, giving about
// 1.0143 MB.
TEST_F(ArbolCache, TodosLosTiposYTodasLasFechas) {
    Archivo("osm/6/31/24.png", 1000);
    Archivo("osm/6/31/25.png", 2000);
    Archivo("topo/7/1/2.png", 3000);
    Archivo("esri/8/3/4.png", 4000);
    Archivo("lp/5/6/7.png", 5000);
    Archivo("dem/12/2005/1544.png", 1048576);
    Archivo("horizonte/h_40.4168_-3.7038.dat", 9000);
    std::int32_t n = -1;
    double bytes = -1;
    // The false and the empty date mean no cut-off: every file of the chosen kinds counts,
    // whatever its age.
    modHTTP::LimpiarCache(LimpiezaCache::ListaCarpetas({true, true, true, true, true}), false, {}, n, bytes);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(bytes, 1000 + 2000 + 3000 + 4000 + 5000 + 1048576);
    for (const char* tipo : {"osm", "topo", "esri", "lp", "dem"}) {
        EXPECT_TRUE(QDir(raiz_ + tipo).exists()) << tipo;  // the kind folders stay, emptied
        EXPECT_TRUE(QDir(raiz_ + tipo).isEmpty()) << tipo;
    }
    EXPECT_TRUE(Existe("horizonte/h_40.4168_-3.7038.dat"));
    EXPECT_EQ(LimpiezaCache::TextoResultado(n, bytes),
              "Borrados 6 archivos (" + FormatoNumero(1.0143051147460938, u"0.00") + " MB).");
}

TEST_F(ArbolCache, SoloLosTiposElegidos) {
    Archivo("osm/6/31/24.png", 100);
    Archivo("dem/12/1/1.png", 100);
    std::int32_t n = 0;
    double bytes = 0;
    // Only "dem" names a kind here. Empty entries, "/", ".." and "../osm" clean nothing, so the
    // osm tile stays and n is 1.
    modHTTP::LimpiarCache("|dem||../osm|/|..|", false, {}, n, bytes);
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(Existe("osm/6/31/24.png"));
    // The emptied subfolders under the kind folder go as well.
    EXPECT_FALSE(Existe("dem/12/1"));
}

TEST_F(ArbolCache, FechaDeCorteConArrastre) {
    // February 2024 has 29 days, so day 31 carries two days over into 2 March.
    const auto corte = LimpiezaCache::FechaCorte("2024", "2", "31");
    ASSERT_TRUE(corte);
    EXPECT_EQ(*corte, Dia(2024, 3, 2));
    Archivo("osm/10/500/1.png", 10, Dia(2024, 3, 1, 23));  // before: goes
    Archivo("osm/10/500/2.png", 20, Dia(2024, 3, 2, 8));   // after: stays, with its folders
    Archivo("osm/10/501/3.png", 30, Dia(2020, 1, 1));      // goes, and its emptied folder
    // A file modified exactly at the cut-off is not older than it, so it stays.
    Archivo("osm/11/7/7.png", 40, Dia(2024, 3, 2, 0));     // at the cut-off: stays
    std::int32_t n = 0;
    double bytes = 0;
    // Only the two files strictly older than midnight on 2 March are removed: 10 + 30 = 40 bytes.
    modHTTP::LimpiarCache("osm|", true, *corte, n, bytes);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(bytes, 40);
    EXPECT_FALSE(Existe("osm/10/500/1.png"));
    EXPECT_TRUE(Existe("osm/10/500/2.png"));
    EXPECT_FALSE(Existe("osm/10/501"));
    EXPECT_TRUE(Existe("osm/11/7/7.png"));
}

// A link to a folder, a link to a file and a kind folder that is itself a link: only the one real
// tile is counted and removed, and the three links stay as links.
TEST_F(ArbolCache, LosEnlacesNoSeSiguenNiSeBorran) {
    const QString fuera = dir_.path() + "/fuera";
    ASSERT_TRUE(ayuda::Escribir(fuera + "/valioso/foto.jpg", QByteArray(500, 'f')));
    ASSERT_TRUE(ayuda::Escribir(fuera + "/suelto.txt", QByteArray(50, 's')));
    Archivo("osm/6/1/1.png", 100);
    QDir().mkpath(raiz_ + "topo");
    std::error_code ec;
    fs::create_directory_symlink(fuera.toStdString(), (raiz_ + "osm/6/enlace").toStdString(), ec);
    ASSERT_FALSE(ec);
    fs::create_symlink((fuera + "/suelto.txt").toStdString(), (raiz_ + "topo/suelto.png").toStdString(), ec);
    ASSERT_FALSE(ec);
    fs::create_directory_symlink(fuera.toStdString(), (raiz_ + "lp").toStdString(), ec);  // a kind folder that is a link
    ASSERT_FALSE(ec);

    std::int32_t n = 0;
    double bytes = 0;
    modHTTP::LimpiarCache("osm|topo|lp|", false, {}, n, bytes);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(bytes, 100);
    EXPECT_TRUE(QFileInfo::exists(fuera + "/valioso/foto.jpg"));
    EXPECT_TRUE(QFileInfo::exists(fuera + "/suelto.txt"));
    EXPECT_TRUE(QFileInfo(raiz_ + "osm/6/enlace").isSymLink());
    EXPECT_TRUE(QFileInfo(raiz_ + "topo/suelto.png").isSymLink());
    EXPECT_TRUE(QFileInfo(raiz_ + "lp").isSymLink());
}

// Days and months past their end carry over into the next month. Trailing junk after a number
// ("3x") and leading spaces are accepted, and a fractional year is rounded ("2025.5" gives 2026).
// Years outside 1990 to 2100, months outside 1 to 12, a day past 31, an empty field and numbers
// that are too large or unreadable are refused.
TEST(FechaCorteCache, Tabla) {
    const struct {
        const char *a, *m, *d;
        QDate fecha;  // invalid: refused
    } casos[] = {
        {"2026", "1", "1", QDate(2026, 1, 1)},    {"2024", "2", "31", QDate(2024, 3, 2)},
        {"2023", "2", "29", QDate(2023, 3, 1)},   {"2024", "4", "31", QDate(2024, 5, 1)},
        {"2024", "3x", "1", QDate(2024, 3, 1)},   {" 2024", " 2", " 9", QDate(2024, 2, 9)},
        {"2024.5", "1", "1", QDate(2024, 1, 1)},  {"2025.5", "1", "1", QDate(2026, 1, 1)},
        {"1990", "1", "1", QDate(1990, 1, 1)},    {"2100", "12", "31", QDate(2100, 12, 31)},
        {"1989", "1", "1", QDate()},              {"2101", "1", "1", QDate()},
        {"2024", "13", "1", QDate()},             {"2024", "0", "1", QDate()},
        {"2024", "1", "32", QDate()},             {"2024", "1", "", QDate()},
        {"99999", "1", "1", QDate()},             {"abc", "1", "1", QDate()},
        {"1e999", "1", "1", QDate()},
    };
    for (const auto& c : casos) {
        const auto corte = LimpiezaCache::FechaCorte(c.a, c.m, c.d);
        EXPECT_EQ(corte.has_value(), c.fecha.isValid()) << c.a << "/" << c.m << "/" << c.d;
        // An accepted date becomes that day's local midnight.
        if (corte && c.fecha.isValid()) { EXPECT_EQ(*corte, QDateTime(c.fecha, QTime(0, 0))) << c.a << "/" << c.m; }
    }
}

// ---- the dialog ------------------------------------------------------------------------

class DialogoCache : public ArbolCache {
protected:
    // Spanish texts are loaded because the expected strings are Spanish. The confirmation box is
    // replaced by a lambda that records "texto|titulo" and returns respuesta_, so no modal box
    // ever opens.
    void SetUp() override {
        ArbolCache::SetUp();
        modI18n::CargarIdioma("es");
        dlg_ = std::make_unique<frmCache>();
        dlg_->EstablecerPregunta([this](const QString& texto, const QString& titulo) {
            preguntas_ << texto + "|" + titulo;
            return respuesta_;
        });
    }
    std::unique_ptr<frmCache> dlg_;
    QStringList preguntas_;
    QMessageBox::StandardButton respuesta_ = QMessageBox::No;
};

TEST_F(DialogoCache, AlCargar) {
    // On load, all five kinds are listed and selected, and "all dates" is chosen.
    EXPECT_EQ(dlg_->lstCache->count(), 5);
    EXPECT_EQ(dlg_->lstCache->item(2)->text(), QString::fromUtf8("Esri satélite"));
    EXPECT_EQ(dlg_->lstCache->selectedItems().size(), 5);
    EXPECT_TRUE(dlg_->optFechaTodas->isChecked());
    EXPECT_EQ(dlg_->txtAno->text() + "/" + dlg_->txtMes->text() + "/" + dlg_->txtDia->text(), "2026/1/1");
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("Limpiar la caché"));
    EXPECT_FALSE(dlg_->HuboLimpieza);
}

TEST_F(DialogoCache, LimpiezasSeguidasYPerfiles) {
    Archivo("osm/6/1/1.png", 1048576);
    Archivo("horizonte/h_1.0000_2.0000.dat", 100);
    // With "all dates" chosen, an unreadable year raises no date error.
    dlg_->txtAno->setText("no se lee");  // all dates: the boxes are not read
    dlg_->cmdLimpiar_Click();
    EXPECT_EQ(dlg_->lblResultado->text(), LimpiezaCache::TextoResultado(1, 1048576));
    EXPECT_TRUE(dlg_->HuboLimpieza);
    // The second click finds nothing to remove, so it shows 0 files and clears HuboLimpieza: the
    // flag follows the last cleaning, not every cleaning so far.
    dlg_->cmdLimpiar_Click();
    EXPECT_EQ(dlg_->lblResultado->text(), LimpiezaCache::TextoResultado(0, 0));
    EXPECT_FALSE(dlg_->HuboLimpieza);

    const QString antes = dlg_->lblResultado->text();
    respuesta_ = QMessageBox::No;
    dlg_->cmdBorrarPerfiles_Click();
    ASSERT_EQ(preguntas_.size(), 1);
    // The question joins its two sentences with "\r\n"; the "|" and the title come from the
    // recording lambda.
    EXPECT_EQ(preguntas_[0], QStringLiteral("¿Borrar todos los perfiles de horizonte guardados?") + "\r\n" + QStringLiteral("Se volverán a calcular, descargando el relieve, la próxima vez que actives el horizonte real.") +
                                 "|" + QStringLiteral("Perfiles de horizonte"));
    EXPECT_TRUE(Existe("horizonte/h_1.0000_2.0000.dat"));
    // Answering No deletes nothing and leaves the label and the flag as they were.
    EXPECT_EQ(dlg_->lblResultado->text(), antes);
    EXPECT_FALSE(dlg_->HuboLimpieza);

    respuesta_ = QMessageBox::Yes;
    dlg_->cmdBorrarPerfiles_Click();
    EXPECT_FALSE(Existe("horizonte/h_1.0000_2.0000.dat"));
    EXPECT_EQ(dlg_->lblResultado->text(), QStringLiteral("Borrados 1 perfiles (") + LimpiezaCache::TextoMegabytes(100) + QStringLiteral(" MB)."));
    EXPECT_TRUE(dlg_->HuboLimpieza);
    dlg_->cmdBorrarPerfiles_Click();  // nothing left: can only set the flag
    EXPECT_TRUE(dlg_->HuboLimpieza);
}

TEST_F(DialogoCache, ErroresDeEntrada) {
    Archivo("osm/6/1/1.png", 100);
    dlg_->cmdLimpiar_Click();  // deletes a first file
    ASSERT_TRUE(dlg_->HuboLimpieza);
    Archivo("osm/6/1/1.png", 100);
    dlg_->optFechaAnterior->setChecked(true);
    dlg_->txtMes->setText("13");
    dlg_->cmdLimpiar_Click();
    // An invalid month stops the cleaning before anything is deleted.
    EXPECT_EQ(dlg_->lblResultado->text(), "Fecha invalida.");
    dlg_->txtMes->setText("1");
    dlg_->cmdDesmarcarTodos_Click();
    dlg_->cmdLimpiar_Click();
    EXPECT_EQ(dlg_->lblResultado->text(), QString::fromUtf8("Marca al menos un elemento."));
    // Neither input error touches the flag set by the first cleaning.
    EXPECT_TRUE(dlg_->HuboLimpieza);  // unchanged
    EXPECT_TRUE(Existe("osm/6/1/1.png"));
    dlg_->lstCache->item(0)->setSelected(true);
    dlg_->txtAno->setText("2100");
    // The day box still holds 1, so the cut-off is 1 January 2100; the tile written just now is
    // older than that and goes.
    dlg_->cmdLimpiar_Click();  // the file is older than 2100
    EXPECT_FALSE(Existe("osm/6/1/1.png"));
}

TEST_F(DialogoCache, CerrarSoloOculta) {
    apoyo::ComprobarCierreSoloOculta(
        *dlg_, [this] { dlg_->lstCache->item(1)->setSelected(false); },
        [this] { return !dlg_->lstCache->item(1)->isSelected(); });
    dlg_->show();
    // Closing only hides the dialog: the selection change made above survives, and the window
    // stays registered under "frmCache".
    dlg_->cmdCerrar_Click();
    EXPECT_FALSE(dlg_->isVisible());
    EXPECT_FALSE(dlg_->lstCache->item(1)->isSelected());  // the choices persist
    EXPECT_EQ(RegistroVentanas::Buscar(u"frmCache"), dlg_.get());
}

}  // namespace
