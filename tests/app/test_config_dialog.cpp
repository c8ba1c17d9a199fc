// The settings dialog: the globe-image list and its preselection, what OK, Cancel and the close
// box do to the settings, the effect list; with a fake colour picker and a fake globe reload.
#include "app/frmConfig.h"
#include "services/modConfig.h"
#include "services/modI18n.h"
#include "platform/Rutas.h"
#include "tests/support/apoyo_idiomas.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The images delivered with the program: the Earth and, in the same folder, the Moon, the Sun
// and the Milky Way.
const QStringList IMAGENES{"vialactea.jpg", "sol.jpg", "mundo_200401.jpg", "luna.jpg", "Tierra_Noche.PNG"};

class DialogoConfig : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta_.isValid());
        QDir(carpeta_.path()).mkpath("recursos/mundo_texturas");
        for (const QString& n : IMAGENES) Crear("recursos/mundo_texturas/" + n);
        Crear("recursos/mundo_texturas/leeme.txt");
        ASSERT_TRUE(apoyo::CopiarIdiomas(carpeta_.path()));
        EstablecerCarpetaPrograma(carpeta_.path());
        modI18n::DescargarIdiomas();
        modI18n::CargarIdioma("es");
        modConfig::ConfigPorDefecto();
        modConfig::EstablecerAviso([](const QString&) {});
        modConfig::EstablecerDialogoColor(
            [this](QWidget*, const QColor&, std::array<ColorVB, 16>&) -> std::optional<QColor> { return colorElegido_; });
    }

    void TearDown() override {
        dialogo_.reset();
        modConfig::EstablecerDialogoColor({});
        modConfig::EstablecerAviso({});
        modI18n::DescargarIdiomas();
        EstablecerCarpetaPrograma(QString());
    }

    void Crear(const QString& relativa) {
        QFile f(carpeta_.path() + "/" + relativa);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

    // Creates (first time) and opens the dialog as the menu does.
    frmConfig& Abrir() {
        if (!dialogo_) {
            dialogo_ = std::make_unique<frmConfig>(nullptr, [this](const QString& ruta) {
                recargas_ << ruta;
                momentos_ << QStringLiteral("reload, ") + Cursor();
                if (recargaLanza_) throw std::runtime_error("no memory for the picture");
                return falloRecarga_;
            });
            dialogo_->EstablecerAviso([this](const QString& texto) {
                avisos_ << texto;
                momentos_ << QStringLiteral("warning, ") + Cursor();
            });
            dialogo_->Form_Load();
        }
        dialogo_->PrepararApertura();
        dialogo_->show();
        return *dialogo_;
    }

    // The cursor over the whole program now.
    static QString Cursor() {
        const QCursor* c = QGuiApplication::overrideCursor();
        if (c == nullptr) return QStringLiteral("own cursor");
        return c->shape() == Qt::WaitCursor ? QStringLiteral("hourglass") : QStringLiteral("another cursor");
    }

    QString Textura(const char* nombre) const { return carpeta_.path() + "/recursos/mundo_texturas/" + nombre; }
    QString LeerIni(const char* seccion, const char* clave) const {
        return modConfig::LeerINI(modConfig::RutaINI(), seccion, clave, "<none>");
    }

    QTemporaryDir carpeta_;
    std::unique_ptr<frmConfig> dialogo_;
    std::optional<QColor> colorElegido_;
    QStringList recargas_;
    modGDIPlus::FalloImagen falloRecarga_ = modGDIPlus::FalloImagen::Ninguno;
    bool recargaLanza_ = false;
    QStringList avisos_;
    QStringList momentos_;  // the reloads and warnings, each with the cursor it met
};

}  // namespace

// ---------------------------------------------------------------- plain rules

TEST(ConfigDialogoReglas, NombreArchivoDeRuta) {
    const std::pair<const char*, const char*> casos[] = {
        {"C:\\fotos\\tierra.jpg", "tierra.jpg"}, {"/home/a/tierra.jpg", "tierra.jpg"}, {"tierra.jpg", "tierra.jpg"},
        {"", ""}, {"carpeta\\", ""},
    };
    for (const auto& [ruta, nombre] : casos) EXPECT_EQ(ConfigDialogo::NombreArchivoDeRuta(ruta), nombre) << ruta;
}

TEST(ConfigDialogoReglas, ImagenEnUsoYCambioAlAceptar) {
    const QStringList n{"luna.jpg", "mundo_200401.jpg", "sol.jpg"};
    EXPECT_EQ(ConfigDialogo::IndiceTexturaEnUso(n, ""), 1);  // the default Earth, not the first file
    EXPECT_EQ(ConfigDialogo::IndiceTexturaEnUso(n, "/x/SOL.JPG"), 2);
    EXPECT_EQ(ConfigDialogo::IndiceTexturaEnUso(n, "/x/otra.jpg"), -1);
    EXPECT_EQ(ConfigDialogo::IndiceTexturaEnUso({}, ""), -1);

    // What the dialog selects when it opens: the image in use, else the default Earth, else the
    // first image.
    EXPECT_EQ(ConfigDialogo::IndiceSeleccionInicial(n, "/x/SOL.JPG"), 2);
    EXPECT_EQ(ConfigDialogo::IndiceSeleccionInicial(n, "/x/otra.jpg"), 1);
    EXPECT_EQ(ConfigDialogo::IndiceSeleccionInicial({"luna.jpg", "sol.jpg"}, "/x/otra.jpg"), 0);
    EXPECT_EQ(ConfigDialogo::IndiceSeleccionInicial({}, "/x/otra.jpg"), -1);

    EXPECT_FALSE(ConfigDialogo::TexturaAlAceptar(n, 1, 1, "/p", ""));  // untouched
    EXPECT_FALSE(ConfigDialogo::TexturaAlAceptar(n, 1, -1, "/p", ""));
    EXPECT_EQ(ConfigDialogo::TexturaAlAceptar(n, 1, 2, "/p", ""), QString("/p/sol.jpg"));
    EXPECT_FALSE(ConfigDialogo::TexturaAlAceptar(n, -1, 2, "/p", "/p/sol.jpg"));  // the same file
}

TEST(ConfigDialogoReglas, IndiceEfecto) {
    const std::tuple<int, int, int> casos[] = {{-1, 1, 1}, {-1, 5, 2}, {-1, -3, 0}, {0, 2, 0}, {2, 0, 2}};
    for (const auto& [previa, transicion, esperado] : casos)
        EXPECT_EQ(ConfigDialogo::IndiceEfecto(previa, transicion), esperado) << previa << " " << transicion;
}

// ---------------------------------------------------------------- the dialog

// The .jpg files, then .jpeg, .png, .tif and .bmp, each kind by name; other files are left out.
TEST_F(DialogoConfig, ListaOrdenadaConLaTierraPreseleccionada) {
    for (const char* n : {"relieve.tif", "azul.BMP", "antigua.jpeg", "noche.tiff", "Abril.TIF"})
        Crear(QStringLiteral("recursos/mundo_texturas/") + n);
    frmConfig& d = Abrir();
    QStringList items;
    for (int i = 0; i < d.cmbGloboTextura->count(); ++i) items << d.cmbGloboTextura->itemText(i);
    EXPECT_EQ(items, (QStringList{"luna.jpg", "mundo_200401.jpg", "sol.jpg", "vialactea.jpg", "antigua.jpeg",
                                  "Tierra_Noche.PNG", "Abril.TIF", "relieve.tif", "azul.BMP"}));
    EXPECT_EQ(d.cmbGloboTextura->currentText(), "mundo_200401.jpg");

    modConfig::Configuracion.TexturaGlobo = Textura("Tierra_Noche.PNG");
    Abrir();
    EXPECT_EQ(d.cmbGloboTextura->currentText(), "Tierra_Noche.PNG");
}

TEST_F(DialogoConfig, AceptarTrasCambiarSoloUnColorNoTocaElGlobo) {
    frmConfig& d = Abrir();
    colorElegido_ = QColor(10, 20, 30);
    d.cmdPickSol->click();
    EXPECT_EQ(modConfig::Configuracion.ColorCurvaSol, ColorRGB(10, 20, 30));
    EXPECT_EQ(d.lblSwatchSol->palette().color(QPalette::Window), QColor(10, 20, 30));
    d.cmdAceptar->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(recargas_.isEmpty());
    EXPECT_EQ(modConfig::Configuracion.TexturaGlobo, "");
    EXPECT_EQ(LeerIni("Colores", "CurvaSol").toUpper(), "0A141E");
    EXPECT_EQ(LeerIni("Globo", "Textura"), "<none>");
}

TEST_F(DialogoConfig, OtraImagenSeAplicaYRecargaUnaVez) {
    frmConfig& d = Abrir();
    d.cmbGloboTextura->setCurrentText("Tierra_Noche.PNG");
    d.cmdAceptar->click();
    EXPECT_EQ(recargas_, QStringList{Textura("Tierra_Noche.PNG")});
    EXPECT_EQ(modConfig::Configuracion.TexturaGlobo, Textura("Tierra_Noche.PNG"));

    // The image already in use, chosen again: no reload.
    Abrir();
    d.cmbGloboTextura->setCurrentText("Tierra_Noche.PNG");
    d.cmdAceptar->click();
    EXPECT_EQ(recargas_.size(), 1);
}

// An image the globe cannot load is said, with the reason, in the program's language; it stays
// the chosen image and the other settings are accepted. A good one brings no message.
TEST_F(DialogoConfig, ImagenQueElGloboNoCargaSeDiceConSuMotivo) {
    using modGDIPlus::FalloImagen;
    const std::pair<FalloImagen, const char*> casos[] = {
        {FalloImagen::Formato, "msg.imagen.motivo.formato"},
        {FalloImagen::Tamano, "msg.imagen.motivo.tamano"},
        {FalloImagen::Danada, "msg.imagen.motivo.danada"},
        {FalloImagen::NoLegible, "msg.imagen.motivo.no_legible"},
    };
    for (const char* idioma : {"es", "en"}) {
        modI18n::CargarIdioma(idioma);
        for (const auto& [fallo, motivo] : casos) {
            modConfig::Configuracion.TexturaGlobo.clear();
            falloRecarga_ = fallo;
            avisos_.clear();
            frmConfig& d = Abrir();
            d.cmbGloboTextura->setCurrentText("Tierra_Noche.PNG");
            d.cmbTransicion->setCurrentIndex(2);
            d.cmdAceptar->click();
            ASSERT_EQ(avisos_.size(), 1) << idioma << " " << motivo;
            EXPECT_EQ(avisos_[0], modI18n::TF("msg.tierra_no_cargar", "Tierra_Noche.PNG", modI18n::T(motivo)));
            EXPECT_TRUE(avisos_[0].contains(modI18n::T(motivo))) << avisos_[0].toStdString();
            EXPECT_FALSE(d.isVisible());
            EXPECT_EQ(modConfig::Configuracion.TexturaGlobo, Textura("Tierra_Noche.PNG"));
            EXPECT_EQ(modConfig::Configuracion.Transicion, 2);
        }
    }
    EXPECT_NE(modI18n::TF("msg.tierra_no_cargar", "a.jpg", "b"), modI18n::TF("msg.tierra_no_cargar", "a.jpg", "c"));
    modI18n::CargarIdioma("es");
    falloRecarga_ = FalloImagen::Ninguno;
    avisos_.clear();
    modConfig::Configuracion.TexturaGlobo.clear();
    Abrir().cmbGloboTextura->setCurrentText("sol.jpg");
    dialogo_->cmdAceptar->click();
    EXPECT_TRUE(avisos_.isEmpty());
}

// The globe's reload (seconds for a large Earth image) runs under the hourglass, which is gone
// when it ends, whether the image loaded, failed or its decode threw, and before a warning.
TEST_F(DialogoConfig, LaRecargaDelGloboVaBajoElRelojDeArena) {
    using modGDIPlus::FalloImagen;
    struct Caso {
        FalloImagen fallo;
        bool lanza;
        QStringList momentos;
    };
    const Caso casos[] = {
        {FalloImagen::Ninguno, false, {"reload, hourglass"}},
        {FalloImagen::Danada, false, {"reload, hourglass", "warning, own cursor"}},
        {FalloImagen::Ninguno, true, {"reload, hourglass"}},
    };
    for (const Caso& c : casos) {
        modConfig::Configuracion.TexturaGlobo.clear();
        falloRecarga_ = c.fallo;
        recargaLanza_ = c.lanza;
        momentos_.clear();
        frmConfig& d = Abrir();
        d.cmbGloboTextura->setCurrentText("Tierra_Noche.PNG");
        d.cmdAceptar->click();
        EXPECT_EQ(momentos_, c.momentos) << momentos_.join(" | ").toStdString();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(d.isVisible());
    }
}

// An Earth image in use that the list does not hold (a file deleted since, one in another
// folder): the default Earth image is selected, never the Moon listed first, and OK gives it to
// the globe; with the default gone too, the first image. One the list holds is selected without
// regard to case and left alone.
TEST_F(DialogoConfig, ImagenQueNoEstaEnLaListaSeleccionaLaTierraYAceptarLaAplica) {
    struct Caso {
        const char* nombre;
        QString textura;
        bool borrarTierra;
        QString seleccion;
        QStringList recargas;
    };
    const Caso casos[] = {
        {"deleted", Textura("borrada.jpg"), false, "mundo_200401.jpg", {Textura("mundo_200401.jpg")}},
        {"another folder", "/otra/carpeta/tierra_propia.png", false, "mundo_200401.jpg",
         {Textura("mundo_200401.jpg")}},
        {"deleted, default gone", Textura("borrada.jpg"), true, "luna.jpg", {Textura("luna.jpg")}},
        {"none, default gone", "", true, "luna.jpg", {Textura("luna.jpg")}},
        {"listed, other case", Textura("SOL.JPG"), false, "sol.jpg", {}},
        {"none, default there", "", false, "mundo_200401.jpg", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.borrarTierra) {
            ASSERT_TRUE(QFile::remove(Textura("mundo_200401.jpg")));
        }
        modConfig::Configuracion.TexturaGlobo = c.textura;
        recargas_.clear();
        frmConfig& d = Abrir();
        EXPECT_EQ(d.cmbGloboTextura->currentText(), c.seleccion);
        d.cmdAceptar->click();
        EXPECT_EQ(recargas_, c.recargas);
        EXPECT_EQ(modConfig::Configuracion.TexturaGlobo, c.recargas.isEmpty() ? c.textura : c.recargas[0]);
        if (c.borrarTierra) Crear("recursos/mundo_texturas/mundo_200401.jpg");
    }
}

TEST_F(DialogoConfig, SinImagenesLaListaDiceNinguna) {
    QDir(carpeta_.path() + "/recursos/mundo_texturas").removeRecursively();
    frmConfig& d = Abrir();
    EXPECT_EQ(d.cmbGloboTextura->count(), 1);
    EXPECT_EQ(d.cmbGloboTextura->itemText(0), "(ninguna)");
    EXPECT_EQ(d.cmbGloboTextura->currentIndex(), -1);
    d.cmdAceptar->click();
    EXPECT_TRUE(recargas_.isEmpty());
    EXPECT_EQ(modConfig::Configuracion.TexturaGlobo, "");
}

TEST_F(DialogoConfig, CancelarRestauraYLaCruzConserva) {
    const ColorVB solInicial = modConfig::Configuracion.ColorCurvaSol;
    frmConfig& d = Abrir();
    colorElegido_ = QColor(1, 2, 3);
    d.cmdPickSol->click();
    d.cmdRestaurar->click();
    d.cmdCancelar->click();
    EXPECT_EQ(modConfig::Configuracion.ColorCurvaSol, solInicial);
    EXPECT_FALSE(QFile::exists(modConfig::RutaINI())) << "Cancel writes nothing";

    // Changed, OK; reopened and cancelled: the colour of the first opening stays.
    Abrir();
    d.cmdPickSol->click();
    d.cmdAceptar->click();
    Abrir();
    colorElegido_ = QColor(200, 0, 0);
    d.cmdPickSol->click();
    d.reject();  // Escape
    EXPECT_EQ(modConfig::Configuracion.ColorCurvaSol, ColorRGB(1, 2, 3));

    // The close box hides and keeps what was picked.
    Abrir();
    colorElegido_ = QColor(9, 9, 9);
    d.cmdPickLuna->click();
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(modConfig::Configuracion.ColorCurvaLuna, ColorRGB(9, 9, 9));
}

TEST_F(DialogoConfig, TransicionFueraDeRangoYConsejos) {
    modConfig::Configuracion.Transicion = 5;
    modConfig::Configuracion.InfoConsejos = false;
    frmConfig& d = Abrir();
    EXPECT_EQ(d.cmbTransicion->currentIndex(), 2);
    EXPECT_FALSE(d.chkMostrarInfoConsejos->isChecked());
    d.chkMostrarInfoConsejos->setChecked(true);
    d.cmdAceptar->click();
    EXPECT_EQ(modConfig::Configuracion.Transicion, 2);
    EXPECT_TRUE(modConfig::Configuracion.InfoConsejos);

    // A language change keeps the effect shown.
    Abrir();
    d.cmbTransicion->setCurrentIndex(0);
    modI18n::CargarIdioma("en");
    d.Retraducir();
    EXPECT_EQ(d.cmbTransicion->currentIndex(), 0);
    EXPECT_EQ(d.cmbTransicion->itemText(1), QStringLiteral("Cross-fade"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Settings"));
}
