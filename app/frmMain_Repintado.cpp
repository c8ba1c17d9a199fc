// frmMain: the overlays of the map repaint and their display switches. The repaint draws the
// tiles and presents the frame; in between it calls the drawing installed here, which reads
// the window's observer, target, instant, map view and switches and the current-sky state.
#include "app/frmMain.h"

#include "engine/modAstroEstado.h"
#include "map/RepintadoMapa.h"
#include "views3d/modGlobo.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

bool Marcada(const frmMain& v, const char* nombre) {
    const auto* c = v.findChild<QCheckBox*>(QString::fromLatin1(nombre));
    return c != nullptr && c->isChecked();
}

}  // namespace

void frmMain::ConectarSuperposiciones() {
    if (findChild<QCheckBox*>(QStringLiteral("chkTerminador")) == nullptr && Frame1 != nullptr && layoutFrame1 != nullptr) {
        // Captions until the re-translation sets the language's.
        const std::pair<const char*, const char*> casillas[] = {
            {"chkMostrarObjetivo", "Mostrar objetivo"}, {"chkViaLactea", "V\u00eda L\u00e1ctea"},
            {"chkTerminador", "D\u00eda y noche"},     {"chkTerminadorFases", ""},
            {"chkTrayectoriaCeleste", "Trayectoria Sol/Luna"},
        };
        auto* filaA = new QHBoxLayout;
        auto* filaB = new QHBoxLayout;
        for (const auto& [nombre, texto] : casillas) {
            auto* c = new QCheckBox(QString::fromUtf8(texto), Frame1);
            c->setObjectName(QString::fromLatin1(nombre));
            (filaA->count() < 2 ? filaA : filaB)->addWidget(c);
            // Every switch: its field, then the repaint (which does nothing while closing).
            connect(c, &QCheckBox::toggled, this, [this] {
                RepintadoMapa::OpcionesMapa o = OpcionesMapa;
                o.mostrarObjetivo = Marcada(*this, "chkMostrarObjetivo");
                o.viaLactea = Marcada(*this, "chkViaLactea");
                o.terminadorActivo = Marcada(*this, "chkTerminador");
                o.terminadorFases = Marcada(*this, "chkTerminadorFases");
                o.trayectorias = Marcada(*this, "chkTrayectoriaCeleste");
                EstablecerOpcionesMapa(o);
            });
        }
        filaA->addStretch(1);
        filaB->addStretch(1);
        layoutFrame1->insertLayout(layoutFrame1->count() - 1, filaA);
        layoutFrame1->insertLayout(layoutFrame1->count() - 1, filaB);
    }
    EstablecerDibujoMapa([this] { DibujarSuperposicionesMapa(); });
}

void frmMain::DibujarSuperposicionesMapa() {
    if (Cerrando || !GLListo) return;
    if (Vista.Zoom <= 1 && modGlobo::GloboTieneTextura()) return;  // the globe's frame
    RepintadoMapa::EntradaRepintado e;
    e.vista = Vista;
    e.jd = ObtenerJDControles();
    e.obsLat = obsLat();
    e.obsLon = obsLon();
    e.tieneObs = TieneObs();
    e.tgtLat = TgtLat();
    e.tgtLon = TgtLon();
    e.tieneTgt = TieneTgt();
    e.obsLonMapa = obsLonMapa_;
    e.tgtLonMapa = TgtLonMapa_;
    e.astro = modAstroEstado::Estado;
    e.opciones = OpcionesMapa;
    e.opciones.campoVision = Marcada(*this, "chkCdV");
    e.opciones.capaLPActiva = CapaLPActiva;
    e.dibujarCampoVision = [this] { DibujarCampoVision(); };
    e.dibujarCapaLP = [this](const VistaMapa&) { DibujarCapaLP(); };
    RepintadoMapa::DibujarSuperposiciones(e);
}

void frmMain::EstablecerOpcionesMapa(const RepintadoMapa::OpcionesMapa& opciones) {
    OpcionesMapa = opciones;
    RedibujarMapa();  // does nothing while closing
}
