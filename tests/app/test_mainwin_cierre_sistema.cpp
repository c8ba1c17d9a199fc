// The system ends the program (a signal, the session manager's end of the session) while a window
// waits for the user: a question, a dialog, a message box, a progress window. Each is turned down,
// the main window closes as at its close box and the session's settings are saved. Each of these
// cases runs in a process of its own, where the signal's handler and Qt's Quit event are the
// program's (the same steps as main()'s), a few side by side. A dialog with edits of its own is
// cancelled, as its Cancel button does: the settings dialog's colours go back to those of its
// opening, also from under the colour picker and after a picker cancelled. And a request that
// comes while the close saves changes nothing.
#include "app/frmConfig.h"
#include "app/frmMain.h"
#include "apoyo_programa_sin_red.h"
#include "map/DialogoProgreso.h"
#include "map/modHTTP.h"
#include "platform/ArchivoSeguro.h"
#include "platform/FinDelSistema.h"
#include "platform/Rutas.h"
#include "services/modConfig.h"
#include "services/modI18n.h"
#include "tests/support/apoyo_espera.h"
#include "tests/support/apoyo_idiomas.h"
#include "tests/support/apoyo_proceso_hijo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDeadlineTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <unistd.h>

namespace {

// The time a case may take, from the opening of its waiting window to the main window's close,
// before the test gives up and closes the windows itself (a window that the system's request left
// open): a safety net far beyond what a busy machine takes (seconds), one for both steps, so that
// with the start-up of the case's child process it stays within the two minutes the child is
// given (apoyo_proceso_hijo::EjecutarEnHijos), and the case says what stayed open.
constexpr int RESCATE_MS = 90000;

// A progress window whose job runs until it is stopped (a download from a server that stalls):
// its reports come from the window's own loop, as a download's do, until the stop ends it.
class ProgresoSinFin : public DialogoProgreso {
public:
    explicit ProgresoSinFin(QWidget* owner)
        : DialogoProgreso(QStringLiteral("ProgresoSinFin"), QStringLiteral("app.titulo"), QStringLiteral("app.titulo"), owner) {
        QObject::connect(&informes_, &QTimer::timeout, this, [this] {
            if (!Detenido()) {
                Avanzar(QStringLiteral("..."), 0.5);
                return;
            }
            informes_.stop();
            Terminar();
        });
    }

protected:
    void Trabajo() override { informes_.start(5); }

private:
    QTimer informes_;
};

// The windows that wait for the user, each opened as the program opens it.
const std::map<QString, std::function<void(frmMain&)>>& VentanasQueEsperan() {
    static const std::map<QString, std::function<void(frmMain&)>> ventanas{
        {"pregunta_salir", [](frmMain& v) { v.mnuSalir_Click(); }},
        {"dialogo_ajustes", [](frmMain& v) { v.mnuConfigGeneral_Click(); }},
        {"aviso", [](frmMain& v) { QMessageBox::critical(&v, QStringLiteral("Aviso"), QStringLiteral("Un aviso")); }},
        {"progreso", [](frmMain& v) {
             ProgresoSinFin progreso(&v);
             progreso.exec();
         }},
    };
    return ventanas;
}

// The requests of the system, made from inside the waiting window's loop.
const std::map<QString, std::function<void()>>& PeticionesDelSistema() {
    static const std::map<QString, std::function<void()>> peticiones{
        {"sigterm", [] { ::kill(::getpid(), SIGTERM); }},
        {"sighup", [] { ::kill(::getpid(), SIGHUP); }},
        {"sigint", [] { ::kill(::getpid(), SIGINT); }},
        // What Qt does when the session manager tells the program to die.
        {"sesion", [] {
             QEvent fin(QEvent::Quit);
             QCoreApplication::sendEvent(QCoreApplication::instance(), &fin);
         }},
    };
    return peticiones;
}

// The colour picker when the system's request comes: never opened, open over the settings dialog
// with a colour chosen in it, or opened, a colour chosen, and cancelled (the dialog on top again).
enum class Selector { Ninguno, Abierto, Cancelado };

// The settings dialog's edits that no OK has accepted, each made as the user makes it, and the
// colour picker then.
struct EdicionSinAceptar {
    std::function<void(frmConfig&)> editar;
    Selector selector;
};

const std::map<QString, EdicionSinAceptar>& EdicionesSinAceptar() {
    static const std::map<QString, EdicionSinAceptar> ediciones{
        {"restaurar", {[](frmConfig& d) { d.cmdRestaurar->click(); }, Selector::Ninguno}},
        {"color_elegido", {[](frmConfig& d) {
             modConfig::EstablecerDialogoColor([](QWidget*, const QColor&, std::array<ColorVB, 16>&) {
                 return std::optional<QColor>(QColor(0, 0, 255));
             });
             d.cmdPickSol->click();
             modConfig::EstablecerDialogoColor({});
         }, Selector::Ninguno}},
        {"restaurar_y_selector", {[](frmConfig& d) { d.cmdRestaurar->click(); }, Selector::Abierto}},
        {"restaurar_y_selector_cancelado", {[](frmConfig& d) { d.cmdRestaurar->click(); }, Selector::Cancelado}},
    };
    return ediciones;
}

// The user's own colours in the settings file: a green Sun curve and a blue Moon curve.
const QByteArray COLORES_DEL_USUARIO = "[Colores]\nCurvaSol=00FF00\nCurvaLuna=0000FF\n";

// Runs the disabled test prueba in a process of its own for each case "<name>/<request>": each name
// of the table casos with each of the system's requests, a few processes side by side.
template <class Tabla>
void EjecutarConCadaPeticion(const Tabla& casos, const char* prueba) {
    std::vector<apoyo_proceso_hijo::CasoEnHijo> hijos;
    for (const auto& caso : casos) {
        for (const auto& peticion : PeticionesDelSistema()) {
            const QString nombre = caso.first + u'/' + peticion.first;
            QProcessEnvironment entorno;
            entorno.insert(QStringLiteral("VELMORA_CASO_CIERRE"), nombre);
            hijos.push_back({nombre, entorno});
        }
    }
    apoyo_proceso_hijo::EjecutarEnHijos(QString::fromLatin1(prueba), hijos);
}

class CierreDelSistema : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta_.isValid());
        ASSERT_TRUE(apoyo_programa_sin_red::Preparar(carpeta_.path()));
        modConfig::EstablecerAviso([this](const QString& t) { avisosConfig_ << t; });
    }

    void TearDown() override {
        ventana_.reset();
        FinDelSistema::Atender({});
        EstablecerSincronizacion({});
        modConfig::EstablecerAviso({});
        apoyo_programa_sin_red::Dejar();
    }

    // The window started, its observer moved in this session (saved only at exit).
    frmMain& Iniciar() {
        ventana_ = std::make_unique<frmMain>();
        ventana_->Form_Load();
        ventana_->EstablecerObservador(43.25, -2.5);
        return *ventana_;
    }

    // Started as from a desktop (a script's background job would ignore Ctrl+C); then as main()
    // does: the signals noted first, the window told once it exists.
    frmMain& IniciarComoElPrograma() {
        for (const int senal : FinDelSistema::SENALES) std::signal(senal, SIG_DFL);
        EXPECT_TRUE(FinDelSistema::AnotarSenales());
        frmMain& v = Iniciar();
        FinDelSistema::Atender([this] { return ventana_ && ventana_->CerrarPorElSistema(); });
        return v;
    }

    // Opens the waiting window with abrir (the test's timers run in its loop), then waits for the
    // main window to close. A window the request left open is closed by the test once RESCATE_MS
    // have passed since the opening, and the case fails; so does a main window still open then.
    static void AbrirYEsperarElCierre(frmMain& v, const std::function<void()>& abrir) {
        const QDeadlineTimer tope(RESCATE_MS);
        bool rescatada = false;
        QTimer rescate;
        rescate.setSingleShot(true);
        QObject::connect(&rescate, &QTimer::timeout, [&rescatada] {
            rescatada = true;
            while (QWidget* m = QApplication::activeModalWidget()) {
                if (auto* d = dynamic_cast<ProgresoSinFin*>(m)) d->Detener();
                m->hide();
            }
        });
        rescate.start(RESCATE_MS);
        abrir();
        EXPECT_FALSE(rescatada) << "the window stayed open";
        const auto resto = std::chrono::milliseconds(std::max<qint64>(tope.remainingTime(), 0));
        EXPECT_TRUE(apoyo_espera::Hasta([&v] { return !v.isVisible(); }, resto)) << "the main window stayed open";
    }

    QString LeerIni(const char* seccion, const char* clave) const {
        return modConfig::LeerINI(carpeta_.path() + "/VelmoraFotoQuintel.ini", seccion, clave, "<none>");
    }

    QTemporaryDir carpeta_;
    std::unique_ptr<frmMain> ventana_;
    QStringList avisosConfig_;
};

}  // namespace

// Run in a process of its own by the test below: the case named by VELMORA_CASO_CIERRE,
// "<window>/<request>".
TEST_F(CierreDelSistema, DISABLED_UnaPeticionConUnaVentanaAbierta) {
    const QStringList caso = qEnvironmentVariable("VELMORA_CASO_CIERRE").split(u'/');
    ASSERT_EQ(caso.size(), 2);
    const auto abrir = VentanasQueEsperan().at(caso[0]);
    const auto pedir = PeticionesDelSistema().at(caso[1]);
    frmMain& v = IniciarComoElPrograma();

    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() == nullptr) return;
        vigia.stop();
        pedir();
    });
    vigia.start(10);
    AbrirYEsperarElCierre(v, [&] { abrir(v); });
    EXPECT_TRUE(v.Cerrando);
    EXPECT_EQ(LeerIni("Observador", "Lat"), "43.25");
    EXPECT_EQ(LeerIni("Observador", "Lon"), "-2.5");
    EXPECT_EQ(LeerIni("Objetivo", "Tiene"), "0");
    EXPECT_TRUE(avisosConfig_.isEmpty()) << avisosConfig_.join('\n').toStdString();
}

// Run in a process of its own by the test below: the case named by VELMORA_CASO_CIERRE,
// "<edit>/<request>".
TEST_F(CierreDelSistema, DISABLED_UnaPeticionConAjustesSinAceptar) {
    const QStringList caso = qEnvironmentVariable("VELMORA_CASO_CIERRE").split(u'/');
    ASSERT_EQ(caso.size(), 2);
    const EdicionSinAceptar edicion = EdicionesSinAceptar().at(caso[0]);
    const auto pedir = PeticionesDelSistema().at(caso[1]);
    {
        QFile ajustes(carpeta_.path() + "/VelmoraFotoQuintel.ini");
        ASSERT_TRUE(ajustes.open(QIODevice::WriteOnly));
        ASSERT_EQ(ajustes.write(COLORES_DEL_USUARIO), COLORES_DEL_USUARIO.size());
    }
    frmMain& v = IniciarComoElPrograma();

    // The edits once the dialog is up; the request once the window meant to be on top is.
    bool editado = false, selectorCancelado = false;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QWidget* arriba = QApplication::activeModalWidget();
        auto* dialogo = qobject_cast<frmConfig*>(arriba);
        if (dialogo && !editado) {
            editado = true;
            edicion.editar(*dialogo);
            // From the dialog's own loop, as a click on its button.
            if (edicion.selector != Selector::Ninguno) QTimer::singleShot(0, dialogo->cmdPickSol, &QPushButton::click);
            return;
        }
        auto* selector = qobject_cast<QColorDialog*>(arriba);
        if (selector) {
            selector->setCurrentColor(QColor(255, 0, 255));
            if (edicion.selector == Selector::Cancelado) {
                selectorCancelado = true;
                selector->reject();  // its Cancel button
                return;
            }
        }
        const bool listo = edicion.selector == Selector::Ninguno ? editado
                           : edicion.selector == Selector::Abierto ? selector != nullptr
                                                                   : selectorCancelado && dialogo != nullptr;
        if (!listo) return;
        vigia.stop();
        pedir();
    });
    vigia.start(10);
    AbrirYEsperarElCierre(v, [&] { v.mnuConfigGeneral_Click(); });
    // What the dialog's Cancel, then the close box, give: the colours of the dialog's opening.
    EXPECT_EQ(LeerIni("Colores", "CurvaSol"), "00FF00");
    EXPECT_EQ(LeerIni("Colores", "CurvaLuna"), "0000FF");
    EXPECT_EQ(LeerIni("Observador", "Lat"), "43.25");
    EXPECT_TRUE(avisosConfig_.isEmpty()) << avisosConfig_.join('\n').toStdString();
}

TEST(CierreDelSistemaConVentanas, CadaVentanaQueEsperaSeCierraYLaSesionSeGuarda) {
    EjecutarConCadaPeticion(VentanasQueEsperan(), "CierreDelSistema.DISABLED_UnaPeticionConUnaVentanaAbierta");
}

TEST(CierreDelSistemaConVentanas, LosAjustesSinAceptarSeCancelanComoConCancelar) {
    EjecutarConCadaPeticion(EdicionesSinAceptar(), "CierreDelSistema.DISABLED_UnaPeticionConAjustesSinAceptar");
}

// A request that arrives while the close is saving (the logout's second SIGTERM) changes nothing:
// the window says it has nothing left to close, and the save ends as it began.
TEST_F(CierreDelSistema, PeticionDuranteElGuardadoNoLoCorta) {
    frmMain& v = Iniciar();
    std::optional<bool> respuestaDurante;
    EstablecerSincronizacion([&v, &respuestaDurante](int fd) {
        if (!respuestaDurante) respuestaDurante = v.CerrarPorElSistema();
        return ::fsync(fd) == 0 ? 0 : errno;
    });
    EXPECT_TRUE(v.CerrarPorElSistema());
    ASSERT_TRUE(respuestaDurante.has_value()) << "the save synced nothing";
    EXPECT_FALSE(*respuestaDurante);
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(LeerIni("Observador", "Lat"), "43.25");
    EXPECT_FALSE(v.CerrarPorElSistema());
}
