// The main window's unload deletes every window of the program. A close that comes while a
// window's code runs a loop of its own (a modal dialog, a message, a file chooser, a wait in a
// QEventLoop, events processed between the steps of a job) waits until that code has returned,
// also when the close has already turned the modal window down and its exec() has not returned
// yet: the window and what lives on its stack are never deleted under its own code. Then the
// window unloads as at its close box and the session's settings are saved.
#include "app/frmMain.h"
#include "apoyo_programa_sin_red.h"
#include "map/modHTTP.h"
#include "platform/NivelBucle.h"
#include "platform/RegistroVentanas.h"
#include "platform/Rutas.h"
#include "services/modConfig.h"
#include "services/modI18n.h"
#include "tests/support/apoyo_espera.h"
#include "tests/support/apoyo_idiomas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace {

// What the tool window's code finds when its loop returns.
struct AlVolver {
    bool volvio = false;        // the code ran to its end
    bool ventanaViva = false;   // its window was still there
    bool yaDescargada = false;  // the main window's unload had already run (its save written)
};

// A tool window of the program whose code runs a nested loop, as the viewers and planners do.
class HerramientaConBucle : public QWidget {
public:
    HerramientaConBucle() {
        setObjectName(QStringLiteral("HerramientaConBucle"));
        RegistroVentanas::Registrar(this);
    }

    // Runs bucle (its own code on the stack all the while), then tells what it found on return.
    static void Trabajar(HerramientaConBucle* herramienta, const std::function<void(QWidget&)>& bucle,
                         const std::function<bool()>& descargada, AlVolver& al) {
        QPointer<HerramientaConBucle> yo(herramienta);
        bucle(*herramienta);
        al.volvio = true;
        al.ventanaViva = !yo.isNull();
        al.yaDescargada = descargada();
    }
};

// The main window of the case, which loops that end by themselves look at.
const frmMain* gPrincipal = nullptr;

// A loop that the code ends by itself once the main window is closing (or its own window is
// gone), as a job between its steps does.
void HastaQueCierre(QWidget& herramienta, const std::function<void()>& paso) {
    QPointer<QWidget> yo(&herramienta);
    while (yo && gPrincipal != nullptr && !gPrincipal->Cerrando) paso();
}

struct CasoBucle {
    const char* nombre;
    std::function<void(QWidget&)> bucle;
};

const CasoBucle CASOS[] = {
    {"modal dialog", [](QWidget& h) {
         QDialog dialogo(&h);
         dialogo.exec();
     }},
    {"message", [](QWidget& h) { QMessageBox::warning(&h, QStringLiteral("Aviso"), QStringLiteral("Una imagen")); }},
    {"file chooser", [](QWidget& h) {
         QFileDialog::getOpenFileName(&h, QStringLiteral("Imagen"), QString(), QString(), nullptr,
                                      QFileDialog::DontUseNativeDialog);
     }},
    {"wait in an event loop", [](QWidget& h) {
         HastaQueCierre(h, [] {
             QEventLoop espera;
             QTimer::singleShot(1, &espera, &QEventLoop::quit);
             espera.exec();
         });
     }},
    {"events processed between steps", [](QWidget& h) { HastaQueCierre(h, [] { NivelBucle::ProcesarEventos(); }); }},
};

enum class Cierre { CasillaDeCierre, Sistema };

class CierreConBuclesAnidados : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta_.isValid());
        ASSERT_TRUE(apoyo_programa_sin_red::Preparar(carpeta_.path()));
    }

    void TearDown() override {
        delete herramienta_.data();
        ventana_.reset();
        gPrincipal = nullptr;
        apoyo_programa_sin_red::Dejar();
    }

    // The unload has run: its save has written the session's observer.
    bool Descargada() const { return LeerIni("Observador", "Lat") != "<none>"; }

    QString LeerIni(const char* seccion, const char* clave) const {
        return modConfig::LeerINI(carpeta_.path() + "/VelmoraFotoQuintel.ini", seccion, clave, "<none>");
    }

    // The main window started, its observer moved in this session (saved only at the unload),
    // and a tool window open beside it.
    void Iniciar() {
        ventana_ = std::make_unique<frmMain>();
        ventana_->Form_Load();
        ventana_->EstablecerObservador(43.25, -2.5);
        gPrincipal = ventana_.get();
        herramienta_ = new HerramientaConBucle;
        herramienta_->show();
    }

    // From the event loop, the tool window's code runs its loop; from inside that loop, the close
    // comes. Waits until the main window has gone.
    void CerrarDentroDelBucle(const CasoBucle& caso, Cierre cierre) {
        frmMain& v = *ventana_;
        QTimer::singleShot(0, herramienta_.data(), [this, &caso, &v, cierre] {
            // Once the tool's loop runs: the modal window it opened is on top, or its steps go on.
            QTimer::singleShot(0, &v, [this, &v, cierre] {
                enBucle_ = NivelBucle::Anidado();
                if (cierre == Cierre::Sistema) {
                    v.CerrarPorElSistema();
                } else {
                    // As a close box: the modal window is turned down first (its Escape), then the
                    // main window is asked to close in the same turn of the loop.
                    if (QWidget* arriba = QApplication::activeModalWidget()) arriba->close();
                    v.close();
                }
                descargadaAlPedir_ = Descargada();
            });
            HerramientaConBucle::Trabajar(herramienta_.data(), caso.bucle, [this] { return Descargada(); }, alVolver_);
        });
        ASSERT_TRUE(apoyo_espera::Hasta([&v] { return !v.isVisible(); })) << "the main window never closed";
    }

    QTemporaryDir carpeta_;
    std::unique_ptr<frmMain> ventana_;
    QPointer<HerramientaConBucle> herramienta_;
    std::optional<bool> enBucle_, descargadaAlPedir_;
    AlVolver alVolver_;
};

}  // namespace

TEST_F(CierreConBuclesAnidados, LaDescargaEsperaAQueElCodigoDeLaVentanaVuelva) {
    for (const Cierre cierre : {Cierre::CasillaDeCierre, Cierre::Sistema}) {
        for (const CasoBucle& caso : CASOS) {
            SCOPED_TRACE(std::string(caso.nombre) + (cierre == Cierre::Sistema ? ", system close" : ", close box"));
            QFile::remove(carpeta_.path() + "/VelmoraFotoQuintel.ini");
            enBucle_.reset();
            descargadaAlPedir_.reset();
            alVolver_ = {};
            ASSERT_NO_FATAL_FAILURE(Iniciar());
            ASSERT_NO_FATAL_FAILURE(CerrarDentroDelBucle(caso, cierre));
            ASSERT_TRUE(enBucle_.has_value()) << "the close never came";
            EXPECT_TRUE(*enBucle_) << "the close came outside the tool's loop";
            EXPECT_EQ(descargadaAlPedir_, std::optional<bool>(false)) << "the unload ran inside the tool's loop";
            // The tool's code returned to its live window, before the unload.
            EXPECT_TRUE(alVolver_.volvio);
            EXPECT_TRUE(alVolver_.ventanaViva);
            EXPECT_FALSE(alVolver_.yaDescargada);
            // Then the unload ran: the tool window deleted, the session saved.
            EXPECT_TRUE(herramienta_.isNull());
            EXPECT_EQ(LeerIni("Observador", "Lat"), "43.25");
            EXPECT_EQ(LeerIni("Observador", "Lon"), "-2.5");
            ventana_.reset();
            gPrincipal = nullptr;
        }
    }
}
