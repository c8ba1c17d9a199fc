// frmMain: the main window. It holds the program's instant (date boxes, hour slider, UTC
// offset), the observer and the target, the map view and the globe state, and runs the three
// refresh paths every other part of the program uses:
//
//   ActualizarPanelInfo(rapido)  the day's astronomy, the current-sky state, the panel texts,
//                                the Moon disc, the tool notifications; unless rapido, the day
//                                curves and the timeline. Nothing without an observer.
//   RedibujarMapa                the map or globe with its overlays and the scrub bar.
//   RefrescarTodo                guarded by Ocupado and Cerrando: both of the above, the tiles,
//                                then the title. A request while one runs is dropped.
//
// Life: constructed (controls only), Form_Load (the start-up sequence, shows the window),
// running, then closing (Cerrando) from the exit menu's Yes or any close request; the settings
// are written in the unload. A close asked for while a full refresh or a question of the
// window is on the stack, or while any window's code runs a loop of its own (a modal window, a
// file chooser, a message, a wait, processed events: NivelBucle), waits until it has returned:
// the unload deletes every window and runs only from the event loop's own level. One asked for
// by the system
// (CerrarPorElSistema) turns down the open dialogs, so that they return, and no window it opens
// waits for a user.
//
// The window's logic that needs no widget lives beside it: InstantePrograma (the instant and
// the offset), PanelInfo (the panel texts), DisposicionMain (the layout); the Moon disc is
// services/DiscoLunar, shared with the planners. The member functions are spread over
// frmMain_*.cpp files by concern.
#pragma once

#include "app/InstantePrograma.h"
#include "app/BarraScrub.h"
#include "app/PanelInfo.h"
#include "app/TarjetasEvento.h"
#include "map/RepintadoMapa.h"
#include "map/modMap.h"
#include "platform/RegistroVentanas.h"
#include "services/ServiciosMain.h"
#include "views3d/modGlobo.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QDialog;
class QFrame;
class QMenu;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTimer;
class QVBoxLayout;
class PictureBox;
class frmCdV;
class RatonMain;
class RechazoModales;

class frmMain : public QMainWindow, public VentanaTraducible, public ServiciosMain {
    Q_OBJECT
public:
    // A Yes/No question: text, title and the default button; answers the button pressed.
    using FuncionPregunta = std::function<QMessageBox::StandardButton(
        const QString& texto, const QString& titulo, QMessageBox::StandardButton predeterminado)>;
    // A critical message with an OK button: text and title.
    using FuncionAviso = std::function<void(const QString& texto, const QString& titulo)>;

    // How many times each refresh path has run (tests and diagnostics).
    struct ContadoresRefresco {
        int panel = 0;        // ActualizarPanelInfo(false) that got past the observer check
        int panelRapido = 0;  // ActualizarPanelInfo(true) likewise
        int repintados = 0;   // RedibujarMapa that drew
        int completos = 0;    // RefrescarTodo that ran
    };

    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // ---------------------------------------------------------------- life cycle
    // The start-up sequence: settings and language, services, observer, instant and offset,
    // shows the window, first full refresh, globe resources.
    void Form_Load();
    // Guarded full refresh.
    void RefrescarTodo();
    // Caption: the program title, and " - " and the detail when there is one.
    void ActualizarTitulo(const QString& sDetalle);
    // The exit menu: asks, then closes (deferred while a refresh or a question runs).
    void mnuSalir_Click();
    // The system ends the program (logout, shutdown, the terminal closed, Ctrl+C): the close
    // box's close, without a question. Every dialog, message box and progress window is turned
    // down as its Cancel does (platform/RechazoModales: a dialog's reject(), so the settings
    // dialog puts back the values of its opening; Escape or No; a job stopped), the one on top
    // first, so that the close need not wait for a user; it still runs only once the code they
    // held has returned. Nor does any window opened from then on wait: a save that fails says
    // why on standard error, and the program ends. A request while the close runs starts no
    // second close. False once the window has been unloaded: nothing is left to close, but a
    // window still on the screen (the close box's message about a failed save) is turned down,
    // so that the close box's close ends at once.
    bool CerrarPorElSistema();

    // ---------------------------------------------------------------- public operations
    // The planners' searches on the window's current instant and observer (planners/).
    QString BuscarAzimut(bool esLuna, double azObj, int nDias) const;
    int RutaCielo(bool esLuna, std::span<double> az, std::span<double> alt) const;
    QString EventosCelestes(int anio) const;
    QString CircunstanciasEclipseSol(double jdNew) const;
    QString CircunstanciasEclipseLuna(double jdFull) const;
    QString MejoresNochesVL(int anio) const;
    bool SerieAnualVL(int anio, std::span<std::int16_t> q) const;
    void Retraducir() override;
    double obsLat() const override { return obsLat_; }
    double obsLon() const override { return obsLon_; }
    bool TieneObs() const override { return TieneObs_; }
    double TgtLat() const override { return TgtLat_; }
    double TgtLon() const override { return TgtLon_; }
    bool TieneTgt() const override { return TieneTgt_; }
    // Moves the program to a moment: the date boxes, the slider (kept within 0..1440), then a
    // full refresh.
    void IrAFechaHora(int yy, int mm, int dd, int hh, int mn) override;
    // Places the observer (degrees); the caller refreshes.
    // lonMapa: where the user put it on the map, a copy of lon (NaN when not put there).
    void EstablecerObservador(double lat, double lon, double lonMapa = std::numeric_limits<double>::quiet_NaN());
    double obsLonMapa() const { return obsLonMapa_; }
    double TgtLonMapa() const { return TgtLonMapa_; }
    // The view's centre moved by whole turns: the copies the markers were put on move with it.
    void DesplazarCopiasMarcadores(double grados);
    // Places the target and marks it active or not; the caller refreshes.
    void EstablecerObjetivo(double lat, double lon, bool activo,
                            double lonMapa = std::numeric_limits<double>::quiet_NaN());

    // ---------------------------------------------------------------- the instant
    // The program's instant as a UT Julian day (2451545.0 for a year outside 1900..2200).
    double ObtenerJDControles() const override;
    // The controls as they stand (what tool windows read).
    QString TextoAnio() const override;
    QString TextoMes() const override;
    QString TextoDia() const override;
    int MinutosHora() const override;
    QString TextoHuso() const override;
    double HusoHorarioFecha(int anio, int mes, int dia) const override;
    bool HusoEsAutomatico() const override;
    double HusoHorarioActual() const;
    int DesfaseLocalUTCSegundos() const;
    void ActualizarHusoAutomatico();
    bool ValidarCambioHuso();
    // The date boxes read (empty parts when a box holds a number beyond 16 bits).
    InstantePrograma::FechaLeida FechaControles() const;
    // The offset box read, hours.
    double HusoControles() const;

    // ---------------------------------------------------------------- panel, map, disc
    void ActualizarPanelInfo(bool rapido);
    void RedibujarMapa();
    // The map's frame alone (tiles, overlays or globe, presented): also what the map surface's
    // paint event draws into a framebuffer that lost its frame.
    void DibujarFrameMapa();
    // The tile downloads (frmMain_Mapa.cpp): queue the visible tiles with neither texture
    // nor usable file; optionally empty the queue first, then switch the pump on when anything
    // is pending; the pump's tick.
    void EncolarTilesVisibles();
    void ProgramarDescargas(bool vaciar);
    void tmrDescargas_Timer();
    void DibujarLunaPanel(double phase);
    void ActualizarEtiquetaVelocidad();
    void NotificarCalcSombra();
    void NotificarAstroObjeto();

    // ---------------------------------------------------------------- menus (frmMain_Menus.cpp)
    // The language switch: the setting, the tables, this window and every loaded window
    // re-translated, the settings file written, the map repainted.
    void CambiarIdioma(const QString& codigo);
    // Opens the manual of the current language with the desktop's handler (Spanish fallback).
    void AbrirManualAyuda();
    // Degrees under which the observer's eye sees the foot of the target; 0 without both.
    double AnguloElevacionObjetivo() const;
    bool Vista3DAbierta() const;
    void SincronizarFechaVista3D();
    // completo: the observer moved (else only the target).
    void SincronizarVista3D(bool completo);
    // The tool window of that name, created (and registered) on first use; nullptr when this
    // build has no such window.
    QWidget* InstanciaHerramienta(const QString& nombre);
    // Enables each tool entry whose window exists in this build.
    void ActualizarMenusHerramientas();
    // Each tool entry of the menus with the name of the window it opens.
    std::vector<std::pair<QAction*, QStringView>> EntradasHerramientas() const;
    // How a modal dialog is run (exec() by default; tests drive the dialog instead).
    using FuncionModal = std::function<int(QDialog& dialogo)>;
    void EstablecerEjecucionModal(FuncionModal f);

    void mnuHerrSombra_Click();
    void mnuHerrCdV_Click();
    void mnuHerrPdC_Click();
    void mnuHerrBuscar_Click();
    void mnuHerrEventos_Click();
    void mnuHerrMejorVL_Click();
    void mnuHerrFases_Click();
    void mnuHerrAstroSujeto_Click();
    void mnuHerrAstroObjeto_Click();
    void mnuHerrSolarigrafia_Click();
    void mnuHerrVista3D_Click();
    void mnuFotoEsfera_Click();
    void mnuConfigGeneral_Click();
    void mnuCache_Click();
    void mnuIdES_Click();
    void mnuIdEN_Click();
    void mnuIdFR_Click();
    void mnuAyudaUso_Click();
    void mnuAcerca_Click();

    // ---------------------------------------------------------------- field of view
    // (frmMain_CampoVision.cpp)
    // The target becomes active (whatever TgtLat/TgtLon hold) and the map is repainted.
    void ActivarDestino();
    // The options window's label and sketch, the check box's tooltip, then the repaint.
    void RefrescarFOV();
    // The footprint on the map surface (called by the repaint while chkCdV is checked).
    void DibujarCampoVision();
    void chkCdV_Click();
    void mnuCdV_Click();
    void cmdCampoVision_Click();
    // The options window (loaded hidden at start-up; created here when missing).
    frmCdV* VentanaCdV();
    bool FOVRecortado = false;  // the last footprint drawn had its vertical angle reduced

    // ---------------------------------------------------------------- terrain, light pollution
    // (frmMain_Terreno.cpp)
    // The real-horizon and light-pollution check boxes of the panel and the ground heights of the
    // elevation angle (terrain tiles already in memory).
    void CrearControlesTerreno();
    // The real-horizon option: ticked, the observer's profile is made ready (refused beyond 85
    // degrees of latitude, with a status text); in every case the panel is refreshed.
    void chkHorizonteReal_Click();
    // Makes sure the horizon profile of the observer is loaded: from its file, else downloading
    // the terrain with the progress window frmDEMProgreso and computing it. A download stopped by
    // hand, or terrain tiles that could not all be had, leave no profile: the status line says
    // which (until a profile is had), and the box is cleared.
    void PrepararHorizonteDEM();
    // Switches the light-pollution layer (forgetting the tiles that failed) and repaints.
    void chkCapaLP_Click();
    // While the layer is on: fetches the missing tiles of the view (progress window frmProgresoLP),
    // loads their textures, then preloads the base map and repaints. Called by the check box, the
    // full refresh and the end of a pan; a call while one runs returns at once.
    void CargarCapaLP();
    // The layer over the base tiles, at opacity 0.65 (the repaint, while CapaLPActiva).
    void DibujarCapaLP();
    QCheckBox* chkHorizonteReal = nullptr;  // the rise and set times follow the real horizon
    QCheckBox* chkCapaLP = nullptr;         // the light-pollution layer on the map
    bool CapaLPActiva = false;              // the layer is on; false at every start
    bool CapaLPOcupada = false;             // CargarCapaLP is running

    // ---------------------------------------------------------------- hooks for tests
    void EstablecerPregunta(FuncionPregunta f);
    void EstablecerAviso(FuncionAviso f);
    const ContadoresRefresco& Contadores() const { return contadores_; }
    void ReiniciarContadores() { contadores_ = {}; }
    // What RedibujarMapa draws (the map surface installs its painter; tests a probe).
    void EstablecerDibujoMapa(std::function<void()> dibujo);

    // ---------------------------------------------------------------- map overlays and mouse
    // frmMain_Repintado.cpp: installs the overlays as the repaint's drawing; the display
    // switches of the map (each check box sets its field, then RedibujarMapa).
    void ConectarSuperposiciones();
    void DibujarSuperposicionesMapa();
    void EstablecerOpcionesMapa(const RepintadoMapa::OpcionesMapa& opciones);
    RepintadoMapa::OpcionesMapa OpcionesMapa;
    // frmMain_Raton.cpp: the pointer on picMap, tmrClick and tmrInercia, the wheel hook
    // (ConectarRatonMapa after the controls exist, InstalarRuedaMapa once the map has its
    // context; QuitarRatonMapa when closing), the zoom,
    // globe/map and centre buttons and the base-map choice.
    void ConectarRatonMapa();
    void InstalarRuedaMapa();  // the main window's wheel hook
    void QuitarRatonMapa();
    // Takes this window's pointer filter off picMap and its wheel hook off (closing, destructor).
    void QuitarFiltrosMapa();
    // The upper frame's height from its rows and the window's minimum size from the panel's
    // lines and the screen (after every re-translation: the texts decide it; and when the
    // window's frame or screen turns out other than the last time).
    void AjustarTamanoMinimo();
    void RuedaEvento(int delta);
    // The star and constellation labels follow what is under the pointer in the sky of the
    // frame about to be drawn (an hour, a zoom step, the animation moved it).
    void RepicarCielo();
    void cmdZoomIn_Click();
    void cmdZoomOut_Click();
    void cmdGloboMapa_Click();
    void cmdCentrar_Click();
    void cmbProvider_Click(int indice);
    RatonMain* ratonMapa_ = nullptr;  // child object of the window

    // ---------------------------------------------------------------- globe (frmMain_Globo.cpp)
    // The globe shows at zoom 1 while it has its Earth texture.
    bool GloboVisible() const;
    // One globe frame: the scene of the program instant, then the drawing with the camera.
    void RenderizarGlobo();
    void DibujarGloboMapa();
    // The place in view carried across a globe/map switch, and the configured effect.
    void SincronizarVistaGloboMapa(int zoomAnterior);
    void AnimarTransicion(int zoomAnterior);
    bool TransicionEnCurso = false;  // the switch's effect runs: its button, the wheel and zoom wait

    // ---------------------------------------------------------------- public fields
    QString NombrePrograma, VersionPrograma, Copyright, Web, email;

    bool Ocupado = false;        // a full refresh (or the tile pump's reload) is running
    bool Cerrando = false;       // the exit has begun; never set back
    bool HusoPorCodigo = false;  // the program is writing txtTZ: its handler stays quiet
    double HusoAutomatico = 0;   // hours, the automatic offset of the last date worked out
    QString TextoHusoAceptado;   // the last offset text written by the program or confirmed
    BarraScrub::EstadoScrub Scrub;            // the scrub bar's buffer, its dirty flag, the drag
    TarjetasEvento::EstadoTarjetas Tarjetas;  // the timeline cards of the last drawing, for the click

    VistaMapa Vista;
    std::int16_t ZoomMapaGuardado = 6;
    modGlobo::EstadoGlobo Globo;
    bool GLListo = false;  // the map surface has an OpenGL context

    // ---------------------------------------------------------------- controls
    QMenu* mnuHerr = nullptr;
    QAction* mnuHerrSombra = nullptr;
    QAction* mnuHerrCdV = nullptr;
    QAction* mnuHerrPdC = nullptr;
    QAction* mnuHerrBuscar = nullptr;
    QAction* mnuHerrEventos = nullptr;
    QAction* mnuHerrMejorVL = nullptr;
    QAction* mnuHerrFases = nullptr;
    QAction* mnuHerrAstroSujeto = nullptr;
    QAction* mnuHerrAstroObjeto = nullptr;
    QAction* mnuHerrSolarigrafia = nullptr;
    QAction* mnuHerrSep = nullptr;
    QAction* mnuHerrVista3D = nullptr;
    QAction* mnuFotoEsfera = nullptr;
    QMenu* mnuConfig = nullptr;
    QAction* mnuConfigGeneral = nullptr;
    QAction* mnuCdV = nullptr;
    QAction* mnuCache = nullptr;
    QMenu* mnuIdioma = nullptr;
    QAction* mnuIdES = nullptr;
    QAction* mnuIdEN = nullptr;
    QAction* mnuIdFR = nullptr;
    QMenu* mnuAyuda = nullptr;
    QAction* mnuAyudaUso = nullptr;
    QAction* mnuAcerca = nullptr;
    QAction* mnuSalir = nullptr;
    QCheckBox* chkCdV = nullptr;          // field-of-view footprint on the map
    QPushButton* cmdCampoVision = nullptr;  // "Conf.": the footprint's options window

    QFrame* frameGeneral = nullptr;  // date, hour, offset, animation, go-to
    QLabel* lblYear = nullptr;
    QLineEdit* txtYear = nullptr;
    QLabel* lblMonth = nullptr;
    QLineEdit* txtMonth = nullptr;
    QLabel* lblDay = nullptr;
    QLineEdit* txtDay = nullptr;
    QPushButton* cmdAhora = nullptr;
    QLabel* lblHour = nullptr;
    QScrollBar* hsbHour = nullptr;  // minutes since local midnight, 0..1440
    QLabel* lblTZ = nullptr;
    QLineEdit* txtTZ = nullptr;     // hours east of UTC
    QPushButton* cmdAnimDia = nullptr;
    QLabel* lblVelocidad = nullptr;
    QScrollBar* hsbAnimVel = nullptr;  // minutes per animation step, 1..60
    QLabel* lblVelocidadValor = nullptr;
    QTimer* tmrAnimDia = nullptr;      // 200 ms while the animation runs
    QLabel* lblBuscar = nullptr;
    QLineEdit* txtGoto = nullptr;
    QPushButton* cmdGoto = nullptr;

    QFrame* Frame1 = nullptr;           // the information panel
    QVBoxLayout* layoutFrame1 = nullptr;  // other parts append their rows here
    QLabel* lblSecSol = nullptr;
    QLabel* lblSunRise = nullptr;
    QLabel* lblSunTransit = nullptr;
    QLabel* lblSunSet = nullptr;
    QLabel* lblSunAz = nullptr;
    QLabel* lblSunAlt = nullptr;
    QLabel* lblGold = nullptr;
    QLabel* lblBlue = nullptr;
    QLabel* lblCivil = nullptr;
    QLabel* lblNaut = nullptr;
    QLabel* lblAstro = nullptr;
    QLabel* lblSecLuna = nullptr;
    PictureBox* picLuna = nullptr;
    QLabel* lblMoonRise = nullptr;
    QLabel* lblMoonTransit = nullptr;
    QLabel* lblMoonSet = nullptr;
    QLabel* lblMoonAz = nullptr;
    QLabel* lblMoonAlt = nullptr;
    QLabel* lblMoonPhase = nullptr;
    QLabel* lblMoonIllum = nullptr;
    QLabel* lblMoonDist = nullptr;
    QLabel* lblSecGeo = nullptr;
    QLabel* lblObsTitulo = nullptr;
    QLabel* lblObsCoord = nullptr;
    QLabel* lblTgtTitulo = nullptr;
    QLabel* lblTgtCoord = nullptr;
    QLabel* lblDist = nullptr;
    QLabel* lblBearing = nullptr;
    QLabel* lblCursor = nullptr;

    QWidget* picMap = nullptr;          // the map or globe surface
    PictureBox* picTimeline = nullptr;  // the 24-hour timeline
    PictureBox* picScrub = nullptr;     // the scrub bar
    QTimer* tmrInercia = nullptr;       // globe inertia, 16 ms (driven by the mouse code)
    QTimer* tmrDescargas = nullptr;     // tile download pump, 140 ms while tiles are pending

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    // frmMain.cpp
    void CrearControles();
    void CrearPanelGeneral();
    void CrearPanelInfo();
    void ConectarEventos();
    void Form_Resize();
    void Form_QueryUnload();
    void Form_Unload();
    bool SalidaDebeEsperar() const;
    void ReanudarSalidaPendiente();
    void VigilarSalidaPendiente();
    QMessageBox::StandardButton Preguntar(const QString& texto, const QString& titulo,
                                          QMessageBox::StandardButton predeterminado);
    void Avisar(const QString& texto, const QString& titulo);
    void EscribirTextosDia(const PanelInfo::TextosDia& t);
    void EscribirTextosLugar(const PanelInfo::TextosLugar& t);

    // frmMain_Instante.cpp
    void hsbHour_Change();
    void hsbHour_Scroll();
    void hsbHour_ValorCambiado();
    void txtYear_Change();
    void txtMonth_Change();
    void txtDay_Change();
    void CambioFecha();
    void txtTZ_Change();
    void txtTZ_LostFocus();
    void cmdAhora_Click();
    void EscribirHusoPorCodigo(const QString& texto);
    void PonerAhoraEnControles();
    void NotificarHoraVista3D();

    // frmMain_Animacion.cpp
    void cmdAnimDia_Click();
    void tmrAnimDia_Timer();

    // frmMain_Menus.cpp
    void CrearMenus();
    void AbrirHerramienta(QStringView nombre, bool modal);
    int EjecutarModal(QDialog& dialogo);
    FuncionModal ejecutarModal_;

    // frmMain_CampoVision.cpp
    void CrearControlesCampoVision();
    QPointer<frmCdV> frmCdV_;

    // frmMain_Goto.cpp
    void cmdGoto_Click();

    // frmMain_Mapa.cpp: the map surface's share of start-up, refresh and exit.
    void IniciarServiciosMapa();
    bool CrearSuperficieMapa(QString& error);
    void RefrescarTeselas();
    void LiberarServiciosMapa();
    bool HorizonteRealMarcado() const;  // the real-horizon option (chkHorizonteReal) is ticked

    // frmMain_LineaTiempo.cpp: the timeline of the panel refresh's full form, the scrub bar
    // at the end of the map repaint, and their mouse handlers.
    void ConectarLineaTiempo();
    void DibujarTimelinePanel(const modAstro::DatosDia& dia, double tz, double hora);
    void DibujarScrub();
    void picTimeline_MouseDown(int button, int shift, float x, float y);
    void picScrub_MouseDown(int button, int shift, float x, float y);
    void picScrub_MouseMove(int button, int shift, float x, float y);
    void picScrub_MouseUp(int button, int shift, float x, float y);

    double obsLat_ = 0, obsLon_ = 0;
    double obsLonMapa_ = std::numeric_limits<double>::quiet_NaN();
    double TgtLonMapa_ = std::numeric_limits<double>::quiet_NaN();
    bool TieneObs_ = false;
    double TgtLat_ = 0, TgtLon_ = 0;
    bool TieneTgt_ = false;
    QString avisoHorizonte_;       // the status text of the last real horizon refused, until one is had

    bool cargando_ = false;        // inside Form_Load
    bool mostrada_ = false;        // the window has been shown: full refreshes may run
    QSize areaMinimo_;             // the client area the minimum size was worked out for
    bool descargada_ = false;      // the unload has run
    bool salidaPendiente_ = false; // a close waits for the stack to unwind
    // From the system's first request to end the program: no window waits for a user.
    RechazoModales* rechazoModales_ = nullptr;
    int preguntasAbiertas_ = 0;    // questions of this window on the stack
    FuncionPregunta pregunta_;
    FuncionAviso aviso_;
    ContadoresRefresco contadores_;
    std::function<void()> dibujoMapa_;
};
