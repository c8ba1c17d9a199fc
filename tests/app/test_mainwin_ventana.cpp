// The main window as a whole: start-up, the refresh paths each change runs, the guards of the
// full refresh, the offset box, the go-to box, the animation and the exit with its settings.
// Each test starts the window in a temporary program folder holding the language files.
#include "app/frmMain.h"
#include "app/AyudaManual.h"
#include "apoyo_programa_sin_red.h"
#include "map/frmCdV.h"
#include "services/modConfig.h"
#include "services/modI18n.h"
#include "app/modRueda.h"
#include "engine/modAstro.h"
#include "platform/IniFile.h"
#include "platform/Intentar.h"
#include "platform/PictureBox.h"
#include "platform/Reloj.h"
#include "tests/support/apoyo_avisos.h"
#include "tests/support/apoyo_disco.h"
#include "tests/support/apoyo_espera.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// The moment the window starts at: half a minute before midnight, so that a test that read the
// real clock after the window did would see another day now and then.
const QDateTime AHORA(QDate(2026, 8, 31), QTime(23, 59, 30));

class VentanaPrincipal : public ::testing::Test {
protected:
    void SetUp() override {
        Reloj::EstablecerAhora([] { return AHORA; });
        if (const char* v = std::getenv("TZ")) tzAnterior_ = std::string(v);
        setenv("TZ", "Europe/Madrid", 1);
        tzset();
        ASSERT_TRUE(carpeta_.isValid());
        // A program folder of its own with the language files; the map's tile downloads go to a
        // closed port on this machine, never out.
        ASSERT_TRUE(apoyo_programa_sin_red::Preparar(carpeta_.path()));
        modConfig::EstablecerAviso([this](const QString& t) { avisosConfig_ << t; });
    }

    void TearDown() override {
        ventana_.reset();
        modConfig::EstablecerAviso({});
        apoyo_programa_sin_red::Dejar();
        if (tzAnterior_)
            setenv("TZ", tzAnterior_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Creates and starts the window, answering questions with `respuesta`.
    frmMain& Iniciar() {
        ventana_ = std::make_unique<frmMain>();
        ventana_->EstablecerPregunta([this](const QString&, const QString& titulo,
                                            QMessageBox::StandardButton) {
            preguntas_ << titulo;
            return respuesta_;
        });
        ventana_->EstablecerAviso([this](const QString& t, const QString&) { avisos_ << t; });
        ventana_->Form_Load();
        return *ventana_;
    }

    QString RutaIni() const { return carpeta_.path() + "/VelmoraFotoQuintel.ini"; }

    QString LeerIni(const char* seccion, const char* clave) const {
        return modConfig::LeerINI(RutaIni(), seccion, clave, "<none>");
    }

    void Escribir(QLineEdit* caja, const QString& texto) { caja->setText(texto); }

    QTemporaryDir carpeta_;
    std::unique_ptr<frmMain> ventana_;
    QMessageBox::StandardButton respuesta_ = QMessageBox::Yes;
    QStringList preguntas_, avisos_, avisosConfig_;
    std::optional<std::string> tzAnterior_;
};

}  // namespace

// ---------------------------------------------------------------- start-up

TEST_F(VentanaPrincipal, ArranqueMuestraElPanelDelObservadorPorDefecto) {
    frmMain& v = Iniciar();
    EXPECT_TRUE(v.isVisible());
    EXPECT_TRUE(v.TieneObs());
    EXPECT_DOUBLE_EQ(v.obsLat(), 40.4168);
    EXPECT_DOUBLE_EQ(v.obsLon(), -3.7038);
    EXPECT_FALSE(v.TieneTgt());
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Velmora Foto Quintel"));
    EXPECT_TRUE(avisos_.isEmpty());

    // The panel shows the engine's sunrise for the boxes' date, hour and offset: now.
    const QDate hoy = AHORA.date();
    EXPECT_EQ(v.txtYear->text(), "2026");
    EXPECT_EQ(v.txtMonth->text(), "8");
    EXPECT_EQ(v.txtDay->text(), "31");
    EXPECT_EQ(v.hsbHour->value(), 23 * 60 + 59);
    const double tz = InstantePrograma::HusoHorarioFecha(hoy.year(), hoy.month(), hoy.day());
    EXPECT_DOUBLE_EQ(v.HusoControles(), tz);
    EXPECT_EQ(v.TextoHusoAceptado, v.txtTZ->text());
    const modAstro::DatosDia dia = modAstro::CalcularDia(hoy.year(), hoy.month(), hoy.day(),
                                                         v.hsbHour->value() / 60.0, tz,
                                                         40.4168, -3.7038, false);
    EXPECT_EQ(v.lblSunRise->text(),
              QStringLiteral("Salida: ") + QString::fromStdString(modAstro::FormatearHoraLocal(dia.SolOrto, tz)));
    EXPECT_EQ(v.lblTgtCoord->text(), "--, --");
    EXPECT_GE(v.Contadores().completos, 1);
    EXPECT_FALSE(v.Ocupado);
}

TEST_F(VentanaPrincipal, NingunRefrescoCompletoAntesDeMostrarse) {
    ventana_ = std::make_unique<frmMain>();
    frmMain& v = *ventana_;
    int completosOcultos = 0;
    v.EstablecerDibujoMapa([&] {
        if (v.Ocupado && !v.isVisible()) ++completosOcultos;
    });
    v.EstablecerAviso([](const QString&, const QString&) {});
    v.RefrescarTodo();  // e.g. from the base-map list filled by the re-translation
    EXPECT_EQ(v.Contadores().completos, 0);
    EXPECT_NE(modRueda::VentanaConRueda(), &v);  // the wheel hook waits for the map's context
    v.Form_Load();
    EXPECT_EQ(completosOcultos, 0);
    EXPECT_EQ(modRueda::VentanaConRueda(), &v);
    EXPECT_GE(v.Contadores().completos, 1);
}

TEST_F(VentanaPrincipal, ObjetivoGuardadoEmpiezaInactivo) {
    modConfig::EscribirINI(RutaIni(), "Objetivo", "Tiene", "1");
    modConfig::EscribirINI(RutaIni(), "Objetivo", "Lat", "41.5");
    modConfig::EscribirINI(RutaIni(), "Objetivo", "Lon", "2.25");
    frmMain& v = Iniciar();
    EXPECT_FALSE(v.TieneTgt());
    EXPECT_DOUBLE_EQ(v.TgtLat(), 41.5);
    EXPECT_DOUBLE_EQ(v.TgtLon(), 2.25);
    EXPECT_EQ(v.lblTgtCoord->text(), "--, --");
}

TEST_F(VentanaPrincipal, RetraducirCambiaTextosYRehaceElPanel) {
    frmMain& v = Iniciar();
    v.cmdAnimDia->click();  // running: the stop caption
    modI18n::CargarIdioma("en");
    v.ReiniciarContadores();
    v.Retraducir();
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Velmora Foto Quintel"));
    EXPECT_EQ(v.cmdAnimDia->text(), QStringLiteral("Stop"));
    EXPECT_EQ(v.cmdAhora->text(), QStringLiteral("Now"));
    EXPECT_EQ(v.lblTZ->text(), QStringLiteral("UTC offset (h):"));
    EXPECT_TRUE(v.lblSunRise->text().startsWith("Sunrise: "));
    EXPECT_FALSE(v.lblSunRise->text().contains("--:--")) << "values, not placeholders";
    // Once by the base-map list's handler (its full refresh), once by the re-translation itself.
    EXPECT_EQ(v.Contadores().panel, 2);
    v.cmdAnimDia->click();
    EXPECT_EQ(v.cmdAnimDia->text(), QStringLiteral("Play"));
}

// ---------------------------------------------------------------- what each change runs

TEST_F(VentanaPrincipal, CaminosDeCadaCambio) {
    frmMain& v = Iniciar();
    v.txtYear->setText("2026");
    v.txtMonth->setText("3");
    v.txtDay->setText("10");
    struct Esperado {
        int panel, panelRapido, repintados, completos;
    };
    auto comprobar = [&](const char* cambio, Esperado e) {
        const frmMain::ContadoresRefresco& c = v.Contadores();
        EXPECT_EQ(c.panel, e.panel) << cambio;
        EXPECT_EQ(c.panelRapido, e.panelRapido) << cambio;
        EXPECT_EQ(c.repintados, e.repintados) << cambio;
        EXPECT_EQ(c.completos, e.completos) << cambio;
        v.ReiniciarContadores();
    };
    v.ReiniciarContadores();
    // A full refresh of the tile map repaints three times: with the panel, once the cached
    // tiles are loaded, and once more while the missing ones are downloading.

    v.hsbHour->setValue(600);
    comprobar("hour slider set", {1, 0, 1, 0});

    v.hsbHour->setSliderDown(true);
    v.hsbHour->setValue(610);
    comprobar("hour slider dragged", {0, 1, 1, 0});
    v.hsbHour->setSliderDown(false);  // release: the set path
    comprobar("hour slider released", {1, 0, 1, 0});

    // The map's lines, day paths, terminator and scrub bar follow the date and the offset.
    v.txtDay->setText("11");
    comprobar("date box", {1, 0, 1, 0});
    v.txtMonth->setText("6");
    comprobar("month box", {1, 0, 1, 0});
    v.txtYear->setText("2027");
    comprobar("year box", {1, 0, 1, 0});

    respuesta_ = QMessageBox::Yes;
    v.txtTZ->setText("3");
    comprobar("offset accepted", {1, 0, 1, 0});

    respuesta_ = QMessageBox::No;
    v.txtTZ->setText("4");
    EXPECT_EQ(v.txtTZ->text(), "3");
    comprobar("offset refused", {0, 0, 0, 0});

    // Not a number: refused with the status text, no question, the accepted offset stays.
    respuesta_ = QMessageBox::Yes;
    preguntas_.clear();
    v.txtTZ->setText("a");
    EXPECT_TRUE(preguntas_.isEmpty());
    EXPECT_EQ(v.txtTZ->text(), "3");
    EXPECT_DOUBLE_EQ(v.HusoControles(), 3);
    EXPECT_EQ(v.statusBar()->currentMessage(), QStringLiteral("Huso horario no válido: entre -24 y 24 horas"));
    comprobar("offset not a number", {0, 0, 0, 0});

    v.txtGoto->setText("48.8566, 2.3522");
    v.cmdGoto->click();
    comprobar("go-to box", {1, 0, 3, 1});

    v.resize(v.width() + 40, v.height());
    QApplication::processEvents();
    comprobar("resize", {1, 0, 3, 1});

    v.cmdAhora->click();
    EXPECT_EQ(v.Contadores().completos, 0);
    EXPECT_GE(v.Contadores().panel, 2);  // its own, plus the slider's and date boxes' handlers
    v.ReiniciarContadores();

    v.IrAFechaHora(2026, 8, 12, 25, 0);
    EXPECT_EQ(v.hsbHour->value(), 1440);
    EXPECT_EQ(v.Contadores().completos, 1);
    EXPECT_LE(v.Contadores().panel, 5);
    v.ReiniciarContadores();
    v.IrAFechaHora(2026, 8, 12, 24, 0);  // nothing changes, still a full refresh
    comprobar("IrAFechaHora unchanged", {1, 0, 3, 1});
}

TEST_F(VentanaPrincipal, AnimacionMueveSoloLaHora) {
    frmMain& v = Iniciar();
    v.txtDay->setText("10");
    const QString diaAntes = v.txtDay->text();
    v.hsbHour->setValue(1438);
    v.hsbAnimVel->setValue(5);
    EXPECT_EQ(v.lblVelocidadValor->text(), "05");
    v.cmdAnimDia->click();
    EXPECT_EQ(v.cmdAnimDia->text(), QStringLiteral("Parar"));
    EXPECT_TRUE(v.tmrAnimDia->isActive());
    EXPECT_EQ(v.tmrAnimDia->interval(), 200);
    v.ReiniciarContadores();
    // One tick of the timer, without waiting for it.
    ASSERT_TRUE(QMetaObject::invokeMethod(v.tmrAnimDia, "timeout"));
    EXPECT_EQ(v.hsbHour->value(), 3);
    EXPECT_EQ(v.txtDay->text(), diaAntes);
    EXPECT_GE(v.Contadores().repintados, 1);
    v.cmdAnimDia->click();
    EXPECT_EQ(v.cmdAnimDia->text(), QStringLiteral("Play"));
}

TEST_F(VentanaPrincipal, BarraScrubYTarjetasMuevenLaHora) {
    frmMain& v = Iniciar();
    v.txtYear->setText("2026");
    v.txtMonth->setText("6");
    v.txtDay->setText("21");
    v.hsbHour->setValue(100);
    const int ancho = v.picScrub->ScaleWidth();
    ASSERT_GT(ancho, 0);
    v.ReiniciarContadores();

    emit v.picScrub->MouseDown(PictureBox::BotonIzquierdo, 0, ancho / 2.0f, 5);
    EXPECT_EQ(v.hsbHour->value(), BarraScrub::MinutoEnX(ancho / 2.0, ancho));
    emit v.picScrub->MouseMove(PictureBox::BotonIzquierdo, 0, ancho / 4.0f, 5);
    EXPECT_EQ(v.hsbHour->value(), BarraScrub::MinutoEnX(ancho / 4.0, ancho));
    v.ReiniciarContadores();
    emit v.picScrub->MouseUp(PictureBox::BotonIzquierdo, 0, ancho / 4.0f, 5);
    EXPECT_EQ(v.Contadores().panel, 1);
    EXPECT_EQ(v.Contadores().repintados, 1);

    // The timeline drew its cards; a left click on the first one moves the hour to it.
    ASSERT_GT(v.Tarjetas.NumTarjetas, 0);
    const int x = (v.Tarjetas.TarjetasXIni[0] + v.Tarjetas.TarjetasXFin[0]) / 2;
    emit v.picTimeline->MouseDown(PictureBox::BotonIzquierdo, 0, x, 10);
    EXPECT_EQ(v.hsbHour->value(), static_cast<int>(std::nearbyint(v.Tarjetas.TarjetasHora[0] * 60)));
}

// ---------------------------------------------------------------- guards of the full refresh

TEST_F(VentanaPrincipal, RefrescoDentroDeOtroSeDescarta) {
    frmMain& v = Iniciar();
    int anidados = 0;
    v.EstablecerDibujoMapa([&] {
        if (v.Ocupado && anidados++ == 0) v.RefrescarTodo();
    });
    v.ReiniciarContadores();
    v.RefrescarTodo();
    EXPECT_EQ(v.Contadores().completos, 1);
    EXPECT_FALSE(v.Ocupado);
}

TEST_F(VentanaPrincipal, OcupadoSeLiberaTrasUnFallo) {
    frmMain& v = Iniciar();
    OlvidarFallosAvisados();
    CapturaAvisos avisos;
    v.EstablecerDibujoMapa([] { throw std::runtime_error("surface lost"); });
    v.setWindowTitle("x");
    v.RefrescarTodo();
    EXPECT_FALSE(v.Ocupado);
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Velmora Foto Quintel"));  // the steps after the failure ran
    // The log says which step failed and why, once for a failure that comes back.
    v.RefrescarTodo();
    EXPECT_EQ(avisos.Contar("RedibujarMapa: surface lost"), 1) << avisos.Avisos().join('\n').toStdString();
    OlvidarFallosAvisados();
    v.EstablecerDibujoMapa({});
    v.ReiniciarContadores();
    v.RefrescarTodo();
    EXPECT_EQ(v.Contadores().completos, 1);
}

TEST_F(VentanaPrincipal, NadaTrasCerrando) {
    frmMain& v = Iniciar();
    v.Cerrando = true;
    v.ReiniciarContadores();
    v.RefrescarTodo();
    v.RedibujarMapa();
    EXPECT_EQ(v.Contadores().completos, 0);
    EXPECT_EQ(v.Contadores().repintados, 0);
}

// ---------------------------------------------------------------- the offset box

TEST_F(VentanaPrincipal, HusoAutomaticoSigueLaFechaHastaQueElUsuarioLoCambia) {
    frmMain& v = Iniciar();
    v.txtYear->setText("2026");
    v.txtMonth->setText("1");
    v.txtDay->setText("15");
    ASSERT_EQ(v.txtTZ->text(), "1");
    preguntas_.clear();
    v.ReiniciarContadores();

    v.txtMonth->setText("7");
    EXPECT_EQ(v.txtTZ->text(), "2");
    EXPECT_DOUBLE_EQ(v.HusoAutomatico, 2);
    EXPECT_TRUE(v.HusoEsAutomatico());  // what the planners' searches ask
    EXPECT_TRUE(preguntas_.isEmpty());
    EXPECT_EQ(v.Contadores().panel, 1);  // the box's rewrite adds no refresh of its own

    respuesta_ = QMessageBox::Yes;
    v.txtTZ->setText("3");
    EXPECT_EQ(preguntas_.size(), 1);
    v.txtMonth->setText("1");
    EXPECT_EQ(v.txtTZ->text(), "3");
    EXPECT_DOUBLE_EQ(v.HusoAutomatico, 2);
    EXPECT_FALSE(v.HusoEsAutomatico());

    // Typing the automatic value back lets it follow the dates again.
    v.txtTZ->setText("2");
    v.txtMonth->setText("2");
    EXPECT_EQ(v.txtTZ->text(), "1");
}

TEST_F(VentanaPrincipal, ValidarCambioHusoPreguntaSoloConNumeroCompleto) {
    frmMain& v = Iniciar();
    const QString antes = v.txtTZ->text();
    respuesta_ = QMessageBox::No;
    preguntas_.clear();

    v.txtTZ->setText("-");
    EXPECT_TRUE(preguntas_.isEmpty());
    EXPECT_EQ(v.txtTZ->text(), "-");
    v.txtTZ->setText("-3");
    EXPECT_EQ(preguntas_.size(), 1);
    EXPECT_EQ(preguntas_.front(), QStringLiteral("Cambiar el huso horario"));
    EXPECT_EQ(v.txtTZ->text(), antes);  // No restores the accepted text
    EXPECT_EQ(v.TextoHusoAceptado, antes);

    v.txtTZ->setText("1e400");  // refused without a question
    EXPECT_EQ(preguntas_.size(), 1);
    EXPECT_EQ(v.txtTZ->text(), antes);
    EXPECT_FALSE(v.statusBar()->currentMessage().isEmpty());

    respuesta_ = QMessageBox::Yes;
    v.txtTZ->setText("5,5");
    EXPECT_EQ(v.TextoHusoAceptado, "5,5");
    EXPECT_DOUBLE_EQ(v.HusoControles(), 5.5);
    v.HusoPorCodigo = true;
    EXPECT_TRUE(v.ValidarCambioHuso());
    v.HusoPorCodigo = false;
}

TEST_F(VentanaPrincipal, FechaFueraDeRangoNoCalculaElPanel) {
    frmMain& v = Iniciar();
    v.txtYear->setText("2026");
    v.txtMonth->setText("6");
    v.txtDay->setText("21");
    const QString salida = v.lblSunRise->text();
    v.txtYear->setText("99999");
    EXPECT_EQ(v.lblSunRise->text(), salida);
    EXPECT_DOUBLE_EQ(v.ObtenerJDControles(), 2451545.0);
    v.hsbHour->setValue(1440);
    EXPECT_EQ(v.lblHour->text(), QStringLiteral("Hora local: 24:00"));
    EXPECT_EQ(v.lblSunRise->text(), salida);
}

// ---------------------------------------------------------------- go-to box

TEST_F(VentanaPrincipal, IrAConTextoNoValidoNoMueveNada) {
    frmMain& v = Iniciar();
    v.ReiniciarContadores();
    for (const char* texto : {"40,4168, -3,7038", "a, b", "40.4168", "95, 0"}) {
        v.txtGoto->setText(texto);
        v.cmdGoto->click();
        EXPECT_DOUBLE_EQ(v.obsLat(), 40.4168) << texto;
        EXPECT_DOUBLE_EQ(v.obsLon(), -3.7038) << texto;
        EXPECT_FALSE(v.statusBar()->currentMessage().isEmpty()) << texto;
    }
    EXPECT_EQ(v.Contadores().completos, 0);

    v.txtGoto->setText("48.8566, 2.3522");
    v.cmdGoto->click();
    EXPECT_DOUBLE_EQ(v.obsLat(), 48.8566);
    EXPECT_DOUBLE_EQ(v.Vista.CentroLon, 2.3522);
    EXPECT_EQ(v.lblObsCoord->text().left(2), "48");
}

// ---------------------------------------------------------------- exit

TEST_F(VentanaPrincipal, DeInicioACierreComoElGestorDeVentanas) {
    frmMain& v = Iniciar();
    const modAstro::DatosDia dia = modAstro::CalcularDia(
        v.FechaControles().anio.value(), v.FechaControles().mes.value(),
        v.FechaControles().dia.value(), v.hsbHour->value() / 60.0, v.HusoControles(), 40.4168,
        -3.7038, false);
    EXPECT_TRUE(v.lblSunRise->text().endsWith(QString::fromStdString(
        modAstro::FormatearHoraLocal(dia.SolOrto, v.HusoControles()))));
    ASSERT_NE(v.windowHandle(), nullptr);
    // What a window manager's close box delivers to the window.
    QCloseEvent cierre;
    QCoreApplication::sendEvent(v.windowHandle(), &cierre);
    QApplication::processEvents();
    EXPECT_FALSE(v.isVisible());
    EXPECT_TRUE(preguntas_.isEmpty());
    EXPECT_TRUE(QFile::exists(RutaIni()));
    EXPECT_EQ(LeerIni("Observador", "Lat"), "40.4168");
    EXPECT_EQ(LeerIni("Interfaz", "Idioma"), "es");
}

TEST_F(VentanaPrincipal, CierreGuardaAjustesConObjetivoInactivo) {
    frmMain& v = Iniciar();
    v.EstablecerObservador(43.25, -2.5);
    v.EstablecerObjetivo(43.5, -2.0, true);
    ASSERT_TRUE(v.TieneTgt());
    preguntas_.clear();
    EXPECT_TRUE(v.close());  // the close box: no question
    EXPECT_TRUE(preguntas_.isEmpty());
    EXPECT_TRUE(v.Cerrando);
    EXPECT_EQ(LeerIni("Objetivo", "Tiene"), "0");
    EXPECT_EQ(LeerIni("Objetivo", "Lat"), "<none>");
    EXPECT_EQ(LeerIni("Observador", "Tiene"), "1");
    EXPECT_EQ(LeerIni("Observador", "Lat"), "43.25");
    EXPECT_EQ(LeerIni("Observador", "Lon"), "-2.5");
    EXPECT_TRUE(avisosConfig_.isEmpty());
}

TEST_F(VentanaPrincipal, MenuSalirPregunta) {
    frmMain& v = Iniciar();
    respuesta_ = QMessageBox::No;
    v.mnuSalir_Click();
    EXPECT_FALSE(v.Cerrando);
    EXPECT_TRUE(v.isVisible());
    EXPECT_FALSE(QFile::exists(RutaIni()));

    respuesta_ = QMessageBox::Yes;
    v.mnuSalir_Click();
    EXPECT_EQ(preguntas_.last(), QStringLiteral("Salir"));
    EXPECT_TRUE(v.Cerrando);
    EXPECT_FALSE(v.isVisible());
    EXPECT_TRUE(QFile::exists(RutaIni()));
}

TEST_F(VentanaPrincipal, CierreDuranteUnRefrescoEsperaASuFin) {
    frmMain& v = Iniciar();
    bool guardadoDentro = true;
    v.EstablecerDibujoMapa([&] {
        if (!v.Ocupado) return;
        v.close();  // e.g. the close box handled inside a progress dialog of the refresh
        guardadoDentro = QFile::exists(RutaIni());
        EXPECT_TRUE(v.isVisible());
    });
    v.RefrescarTodo();
    EXPECT_FALSE(guardadoDentro);
    EXPECT_TRUE(v.Cerrando);
    EXPECT_TRUE(apoyo_espera::Hasta([&] { return !v.isVisible(); })) << "the window never closed";
    EXPECT_TRUE(QFile::exists(RutaIni()));
}

TEST_F(VentanaPrincipal, CierreConUnaVentanaModalEsperaASuFin) {
    frmMain& v = Iniciar();
    QDialog dialogo(&v);
    bool visibleTrasCerrar = false;
    bool guardadoDentro = true;
    QTimer::singleShot(0, &dialogo, [&] {
        v.close();  // the close box while a tool's modal window runs its own loop
        visibleTrasCerrar = v.isVisible();
        guardadoDentro = QFile::exists(RutaIni());
        dialogo.accept();
    });
    dialogo.exec();
    EXPECT_TRUE(visibleTrasCerrar);
    EXPECT_FALSE(guardadoDentro);
    EXPECT_TRUE(apoyo_espera::Hasta([&] { return !v.isVisible(); })) << "the window never closed";
    EXPECT_TRUE(QFile::exists(RutaIni()));
}

// The pointer's filter on the map surface calls into the main window; once the window's own
// destructor has run, an event reaching the dying surface must find no filter of it. A right
// double click is what the filter swallows without doing anything else with it.
TEST_F(VentanaPrincipal, FiltroDelRatonSeQuitaAntesDeMorirLaSuperficie) {
    frmMain& v = Iniciar();
    QWidget* mapa = v.picMap;
    ASSERT_NE(mapa, nullptr);
    auto dobleDerecho = [mapa] {
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(5, 5), mapa->mapToGlobal(QPointF(5, 5)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(mapa, &e);
        return e.isAccepted();
    };
    ASSERT_TRUE(dobleDerecho()) << "the live window's filter takes the map's mouse events";

    std::optional<bool> tragadoAlMorir;
    auto* sonda = new QObject(mapa);  // dies inside the surface's destructor
    QObject::connect(sonda, &QObject::destroyed, [&] { tragadoAlMorir = dobleDerecho(); });
    ventana_.reset();
    ASSERT_TRUE(tragadoAlMorir.has_value());
    EXPECT_FALSE(*tragadoAlMorir);
}

// Help with no browser: a message that names the manual's file, in the program's language.
TEST_F(VentanaPrincipal, AyudaSinNavegadorNombraElManual) {
    frmMain& v = Iniciar();
    QStringList intentadas;
    AyudaManual::EstablecerAbridor([&](const QString& ruta) {
        intentadas << ruta;
        return false;
    });
    avisos_.clear();
    v.mnuAyudaUso->trigger();
    AyudaManual::EstablecerAbridor({});
    ASSERT_EQ(intentadas.size(), 1);
    ASSERT_EQ(avisos_.size(), 1);
    EXPECT_TRUE(avisos_[0].contains(QDir::toNativeSeparators(intentadas[0]))) << avisos_[0].toStdString();
    EXPECT_TRUE(avisos_[0].contains("velmora_foto_quintel_manual_es.html")) << avisos_[0].toStdString();
    EXPECT_FALSE(avisos_[0].contains("[msg.")) << avisos_[0].toStdString();

    // A handler that takes it: no message.
    AyudaManual::EstablecerAbridor([](const QString&) { return true; });
    v.mnuAyudaUso->trigger();
    AyudaManual::EstablecerAbridor({});
    EXPECT_EQ(avisos_.size(), 1);
}

// A language switch re-translates the field-of-view window: its label keeps the angle of the
// current settings rather than going back to "FOV: --".
TEST_F(VentanaPrincipal, CampoVisionConservaSuAnguloAlCambiarDeIdioma) {
    frmMain& v = Iniciar();
    frmCdV* cdv = v.VentanaCdV();
    ASSERT_NE(cdv, nullptr);
    cdv->txtFocal->setText("24");  // full frame: 73.7° across
    const QString antes = cdv->lblFOVInfo->text();
    ASSERT_TRUE(antes.contains(QString::fromUtf8("73,7°")) || antes.contains(QString::fromUtf8("73.7°")))
        << antes.toStdString();
    for (const char* idioma : {"en", "fr", "es"}) {
        v.CambiarIdioma(QString::fromLatin1(idioma));
        EXPECT_EQ(cdv->lblFOVInfo->text(), antes) << idioma;
    }
}

// The map options have their title, in the program's language, above their rows.
TEST_F(VentanaPrincipal, OpcionesDelMapaConSuTitulo) {
    frmMain& v = Iniciar();
    auto* titulo = v.findChild<QLabel*>("lblPanelTitulo");
    ASSERT_NE(titulo, nullptr);
    EXPECT_TRUE(titulo->isVisible());
    EXPECT_EQ(titulo->text(), QStringLiteral("Opciones del mapa"));
    auto* cdv = v.findChild<QWidget*>("chkCdV");
    ASSERT_NE(cdv, nullptr);
    const auto y = [&v](QWidget* w) { return w->mapTo(&v, QPoint(0, 0)).y(); };
    EXPECT_GT(y(titulo), y(v.lblCursor));
    EXPECT_LT(y(titulo), y(cdv));
    v.CambiarIdioma("fr");
    EXPECT_EQ(titulo->text(), QString::fromUtf8("Options de la carte"));
}

// ---------------------------------------------------------------- small screens

namespace {

// Every text line of the two panel frames at its full height, inside its frame, and no two of
// them on top of each other: what "readable" means for the panel. Lists the faults.
QStringList LineasIlegibles(frmMain& v) {
    QStringList fallos;
    for (QWidget* marco : {static_cast<QWidget*>(v.frameGeneral), static_cast<QWidget*>(v.Frame1)}) {
        QList<QPair<QRect, QString>> vistas;
        for (QWidget* w : marco->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) &&
                !qobject_cast<QComboBox*>(w))
                continue;
            const QRect r(w->mapTo(marco, QPoint(0, 0)), w->size());
            const QString nombre = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
            if (w->height() < w->minimumSizeHint().height())
                fallos << QStringLiteral("%1 squeezed to %2 px").arg(nombre).arg(w->height());
            if (qobject_cast<QLabel*>(w) && w->width() < w->minimumSizeHint().width())
                fallos << QStringLiteral("%1 cut to %2 px wide").arg(nombre).arg(w->width());
            if (!marco->rect().contains(r)) fallos << QStringLiteral("%1 outside its frame").arg(nombre);
            for (const auto& [otro, nombreOtro] : vistas)
                if (otro.intersects(r)) fallos << QStringLiteral("%1 over %2").arg(nombre, nombreOtro);
            vistas.append({r, nombre});
        }
    }
    return fallos;
}

}  // namespace

TEST_F(VentanaPrincipal, PanelLegibleEnUnPortatil) {
    frmMain& v = Iniciar();
    const char* capturas = std::getenv("VELMORA_CAPTURAS");  // a folder for pictures to look at
    for (const char* idioma : {"es", "en", "fr"}) {
        v.CambiarIdioma(QString::fromLatin1(idioma));
        // A 1366 x 720 screen, the smallest window the program allows, and an 800 x 600 request,
        // which the minimum size holds up.
        for (const QSize tam : {QSize(1366, 720), v.minimumSize(), QSize(800, 600)}) {
            v.resize(tam);
            QApplication::processEvents();
            ASSERT_EQ(v.size(), tam.expandedTo(v.minimumSize()));
            EXPECT_EQ(LineasIlegibles(v).join("; ").toStdString(), "") << idioma << " " << tam.width() << "x"
                                                                       << tam.height();
            if (capturas)
                v.grab().save(QStringLiteral("%1/panel_%2_%3x%4.png")
                                  .arg(QString::fromLocal8Bit(capturas), QString::fromLatin1(idioma))
                                  .arg(v.width())
                                  .arg(v.height()));
        }
    }
    EXPECT_LE(v.minimumWidth(), 1366);
    EXPECT_LE(v.minimumHeight(), 720);
    // The base-map list shows its longest item whole.
    auto* lista = v.findChild<QComboBox*>("cmbProvider");
    ASSERT_NE(lista, nullptr);
    for (int i = 0; i < lista->count(); ++i)
        EXPECT_GE(lista->width(), lista->fontMetrics().horizontalAdvance(lista->itemText(i)) + 24)
            << lista->itemText(i).toStdString();
}

// A settings path that is no file the program can read (a folder here; a named pipe behaves
// alike): start-up runs on the defaults, says so once in the program's language, and the exit
// leaves the path as it was.
TEST_F(VentanaPrincipal, AjustesIlegiblesArrancaConLosValoresPorDefecto) {
    ASSERT_TRUE(QDir().mkpath(RutaIni()));
    frmMain& v = Iniciar();
    EXPECT_DOUBLE_EQ(v.obsLat(), 40.4168);
    ASSERT_EQ(avisosConfig_.size(), 1);
    EXPECT_TRUE(avisosConfig_[0].contains(QDir::toNativeSeparators(RutaIni()))) << avisosConfig_[0].toStdString();
    EXPECT_TRUE(avisosConfig_[0].contains(QStringLiteral("no es un archivo normal")))
        << avisosConfig_[0].toStdString();
    v.EstablecerObservador(43.25, -2.5);
    EXPECT_TRUE(v.close());
    EXPECT_EQ(avisosConfig_.size(), 1);
    EXPECT_TRUE(QFileInfo(RutaIni()).isDir());
}

// The disk is full when the settings are saved at exit: the file keeps every line it had, and
// the user is told that the settings could not be saved and this session's changes are lost.
TEST_F(VentanaPrincipal, DiscoLlenoAlSalirConservaLosAjustesYLoDice) {
    const QByteArray suyo = "; my notes\n[Observador]\nTiene=1\nLat=43.25\nLon=-2.5\n[Mio]\nclave=valor\n";
    {
        QFile f(RutaIni());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(suyo), suyo.size());
    }
    frmMain& v = Iniciar();
    EXPECT_DOUBLE_EQ(v.obsLat(), 43.25);
    v.EstablecerObservador(41.5, 2.25);
    const bool cerrada = apoyo_disco::ConDiscoLleno(0, [&v] { return v.close(); });
    EXPECT_TRUE(cerrada);
    EXPECT_TRUE(v.Cerrando);
    QFile f(RutaIni());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), suyo);
    EXPECT_EQ(QDir(carpeta_.path()).entryList({"VelmoraFotoQuintel.ini*", ".VelmoraFotoQuintel.ini*"},
                                              QDir::Files | QDir::Hidden),
              QStringList{"VelmoraFotoQuintel.ini"});
    ASSERT_EQ(avisosConfig_.size(), 1);
    EXPECT_TRUE(avisosConfig_[0].startsWith(QStringLiteral("No se pudo guardar la configuración")))
        << avisosConfig_[0].toStdString();
    EXPECT_TRUE(avisosConfig_[0].contains(QDir::toNativeSeparators(RutaIni()))) << avisosConfig_[0].toStdString();
    EXPECT_TRUE(avisosConfig_[0].contains(QStringLiteral("Los cambios de esta sesión se pierden al cerrar el programa")))
        << avisosConfig_[0].toStdString();
}

// The settings file kept elsewhere through a link (a synced folder): after a run the link is
// still the user's link, and its target holds the saved settings, every line of other sections
// and its permissions.
TEST_F(VentanaPrincipal, AjustesEnlazadosSeGuardanEnSuDestino) {
    QTemporaryDir sincronizada;
    ASSERT_TRUE(sincronizada.isValid());
    const QString destino = sincronizada.filePath("VelmoraFotoQuintel.ini");
    {
        QFile f(destino);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; my notes\n[Observador]\nTiene=1\nLat=43.25\nLon=-2.5\n[Mio]\nclave=valor\n");
    }
    ASSERT_TRUE(QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::link(destino, RutaIni()));
    frmMain& v = Iniciar();
    EXPECT_DOUBLE_EQ(v.obsLat(), 43.25);
    v.EstablecerObservador(41.5, 2.25);
    EXPECT_TRUE(v.close());
    EXPECT_TRUE(avisosConfig_.isEmpty()) << avisosConfig_.join(u'\n').toStdString();
    EXPECT_EQ(QFileInfo(RutaIni()).symLinkTarget(), destino);
    EXPECT_EQ(LeerIni("Observador", "Lat"), "41.5");
    EXPECT_EQ(modConfig::LeerINI(destino, "Mio", "clave", "<none>"), "valor");
    QFile f(destino);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("; my notes\n[Observador]\nTiene=1\nLat=41.5\nLon=2.25\n[Mio]\nclave=valor\n"));
    EXPECT_EQ(QFile::permissions(destino) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// An administrator's install: the program folder is read-only for the user, the settings file
// writable. After a run the settings are saved, every other line kept.
TEST_F(VentanaPrincipal, CarpetaDelProgramaSoloLecturaGuardaLosAjustes) {
    {
        QFile f(RutaIni());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; my notes\n[Observador]\nTiene=1\nLat=43.25\nLon=-2.5\n[Mio]\nclave=valor\n");
    }
    apoyo_disco::CarpetaSoloLectura soloLectura(carpeta_.path());
    ASSERT_TRUE(soloLectura.Activo());
    apoyo_disco::ComoUsuarioComun comun;
    frmMain& v = Iniciar();
    v.EstablecerObservador(41.5, 2.25);
    EXPECT_TRUE(v.close());
    EXPECT_TRUE(avisosConfig_.isEmpty()) << avisosConfig_.join(u'\n').toStdString();
    EXPECT_EQ(LeerIni("Observador", "Lat"), "41.5");
    EXPECT_EQ(LeerIni("Mio", "clave"), "valor");
}

// The same install on a full disk: the settings file keeps every line, and the exit says why it
// could not be saved and that this session's changes are lost.
TEST_F(VentanaPrincipal, CarpetaSoloLecturaYDiscoLlenoConservanCadaLinea) {
    const QByteArray suyo = "; my notes\n[Observador]\nTiene=1\nLat=43.25\nLon=-2.5\n[Mio]\nclave=valor\n";
    {
        QFile f(RutaIni());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(suyo), suyo.size());
    }
    apoyo_disco::CarpetaSoloLectura soloLectura(carpeta_.path());
    apoyo_disco::ComoUsuarioComun comun;
    frmMain& v = Iniciar();
    v.EstablecerObservador(-33.856784, 151.215297);
    const bool cerrada = apoyo_disco::ConDiscoLleno(suyo.size(), [&v] { return v.close(); });
    EXPECT_TRUE(cerrada);
    QFile f(RutaIni());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), suyo);
    ASSERT_EQ(avisosConfig_.size(), 1);
    EXPECT_TRUE(avisosConfig_[0].contains(QStringLiteral("se pierden al cerrar el programa")))
        << avisosConfig_[0].toStdString();
    EXPECT_TRUE(avisosConfig_[0].contains(QStringLiteral("el archivo superaría el tamaño máximo permitido")))
        << avisosConfig_[0].toStdString();
}

// Qt's own texts switch with the program's language.
TEST_F(VentanaPrincipal, CajasDeQtEnElIdiomaDelPrograma) {
    frmMain& v = Iniciar();
    auto si = [] {
        QMessageBox caja(QMessageBox::Question, "t", "?", QMessageBox::Yes | QMessageBox::No);
        return caja.button(QMessageBox::Yes)->text().remove(u'&');
    };
    v.CambiarIdioma("fr");
    EXPECT_EQ(si(), "Oui");
    v.CambiarIdioma("en");
    EXPECT_EQ(si(), "Yes");
    v.CambiarIdioma("es");
    EXPECT_EQ(si(), QString::fromUtf8("Sí"));
}
