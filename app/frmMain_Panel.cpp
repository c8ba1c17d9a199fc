// frmMain: the information panel refresh and the notifications of the tool windows.
#include "app/frmMain.h"

#include "services/HerramientasNotificadas.h"
#include "services/NombresHerramientas.h"
#include "engine/modAstroEstado.h"
#include "map/modDEM.h"
#include "platform/EstadoVectorial.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <cmath>

// rapido counts in its own counter and stops after the place texts, skipping the curve check and
// the timeline drawing.
void frmMain::ActualizarPanelInfo(bool rapido) {
    if (!TieneObs_) return;
    ++(rapido ? contadores_.panelRapido : contadores_.panel);

    const InstantePrograma::FechaLeida f = FechaControles();
    const double tz = HusoControles();
    const int minutos = hsbHour->value();
    // Minutes become fractional hours: 90 gives 1.5.
    const double hora = minutos / 60.0;

    // The hour label is written before the checks, so it follows the bar even when the date or
    // zone is invalid and the rest of the panel keeps its previous values.
    lblHour->setText(PanelInfo::TextoHoraLocal(minutos));
    if (!InstantePrograma::FechaPanelValida(f) || !std::isfinite(tz)) return;

    // The profile is asked about whatever the option holds.
    const bool perfilVigente = modDEM::HorizonteVigente(obsLat_, obsLon_);
    // The real horizon is used only when both the profile is current for the observer and the
    // option is checked.
    const bool usarHorizonte = perfilVigente && HorizonteRealMarcado();
    EstadoVectorial::Limpiar();  // the handler may have drawn just before (scrub bar, map, pictures)
    const modAstro::DatosDia dia =
        modAstro::CalcularDia(*f.anio, *f.mes, *f.dia, hora, tz, obsLat_, obsLon_, usarHorizonte);

    // The global state is replaced before the two tool windows are notified.
    modAstroEstado::Estado = modAstroEstado::EstadoDesdeDia(dia);
    NotificarCalcSombra();
    NotificarAstroObjeto();

    const PanelInfo::TextosDia t = PanelInfo::TextosDeDia(dia, tz);
    lblSunRise->setText(t.SunRise);
    lblSunTransit->setText(t.SunTransit);
    lblSunSet->setText(t.SunSet);
    lblSunAz->setText(t.SunAz);
    lblSunAlt->setText(t.SunAlt);
    lblGold->setText(t.Gold);
    lblBlue->setText(t.Blue);
    lblCivil->setText(t.Civil);
    lblNaut->setText(t.Naut);
    lblAstro->setText(t.Astro);
    lblMoonRise->setText(t.MoonRise);
    lblMoonTransit->setText(t.MoonTransit);
    lblMoonSet->setText(t.MoonSet);
    lblMoonAz->setText(t.MoonAz);
    lblMoonAlt->setText(t.MoonAlt);
    lblMoonPhase->setText(t.MoonPhase);
    // The Moon's disc is drawn between the phase and illumination labels, from the phase value of
    // the same day.
    DibujarLunaPanel(dia.LunaFase);
    lblMoonIllum->setText(t.MoonIllum);
    lblMoonDist->setText(t.MoonDist);

    EscribirTextosLugar(PanelInfo::TextosDeLugar(obsLat_, obsLon_, TieneTgt_, TgtLat_, TgtLon_));

    if (rapido) return;
    EstadoVectorial::Limpiar();  // the Moon's disc above was drawn with Qt's AVX2 routines
    // The curves are recomputed only when stale for this date, place and zone; the scrub bar's
    // buffer is then marked dirty for redrawing.
    if (modAstroEstado::CurvasDesactualizadas(*f.anio, *f.mes, *f.dia, obsLat_, obsLon_, tz)) {
        modAstroEstado::CalcularCurvasDia(*f.anio, *f.mes, *f.dia, obsLat_, obsLon_, tz);
        Scrub.BufferScrubSucio = true;
    }
    DibujarTimelinePanel(dia, tz, hora);
}

// Writes the 18 day labels from a TextosDia, without drawing the Moon's disc.
void frmMain::EscribirTextosDia(const PanelInfo::TextosDia& t) {
    lblSunAlt->setText(t.SunAlt);
    lblSunAz->setText(t.SunAz);
    lblSunRise->setText(t.SunRise);
    lblSunTransit->setText(t.SunTransit);
    lblSunSet->setText(t.SunSet);
    lblMoonAlt->setText(t.MoonAlt);
    lblMoonAz->setText(t.MoonAz);
    lblMoonRise->setText(t.MoonRise);
    lblMoonTransit->setText(t.MoonTransit);
    lblMoonSet->setText(t.MoonSet);
    lblMoonPhase->setText(t.MoonPhase);
    lblMoonIllum->setText(t.MoonIllum);
    lblMoonDist->setText(t.MoonDist);
    lblCivil->setText(t.Civil);
    lblNaut->setText(t.Naut);
    lblAstro->setText(t.Astro);
    lblBlue->setText(t.Blue);
    lblGold->setText(t.Gold);
}

// Writes the four place labels: both coordinates, bearing and distance.
void frmMain::EscribirTextosLugar(const PanelInfo::TextosLugar& t) {
    lblObsCoord->setText(t.ObsCoord);
    lblTgtCoord->setText(t.TgtCoord);
    lblBearing->setText(t.Bearing);
    lblDist->setText(t.Dist);
}

// ---------------------------------------------------------------- tool notifications

void frmMain::NotificarCalcSombra() {
    // Does nothing unless the tool is open and implements ReceptorSol.
    if (auto* w = RegistroVentanas::BuscarComo<ReceptorSol>(NombresHerramientas::CALC_SOMBRA)) w->ActualizarDesdeSol();
}

void frmMain::NotificarAstroObjeto() {
    // Does nothing unless the tool is open and implements ReceptorMapa.
    if (auto* w = RegistroVentanas::BuscarComo<ReceptorMapa>(NombresHerramientas::ASTRO_OBJETO)) w->RefrescarDesdeMapa();
}
