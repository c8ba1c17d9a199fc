// The queue of base-map downloads and its pump, against a server on 127.0.0.1.
#include "apoyo_bomba.h"
#include "apoyo_red.h"
#include "ayuda_tiles.h"
#include "map/modDescargas.h"
#include "map/modHTTP.h"
#include "platform/ArchivoSeguro.h"
#include "platform/Intentar.h"
#include "servidor_prueba.h"
#include "tests/support/apoyo_avisos.h"
#include "tests/support/apoyo_espera.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace {

using Respuesta = ServidorPrueba::Respuesta;
using namespace modDescargas;

class ColaDeDescargas : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta_.valida());
        modHTTP::ServidoresTiles s;
        s.osm = servidor_.Base();
        modHTTP::EstablecerServidores(s);
        Reiniciar();
    }
    void TearDown() override { Reiniciar(); }
    static void Reiniciar() {
        for (int i = 0; i < NUM_SLOTS; ++i) LiberarSlotDescarga(i);
        VaciarColaDescargas();
        OlvidarFallos();
        EstablecerReloj({});
        ReiniciarAvisoCache();
    }
    // Pump steps (with the event loop running between them) until nothing is pending, or until
    // the condition holds. A step is taken only when it has something to do (a request finished,
    // a slot free for a waiting entry): a request's polls run out only where a test counts them
    // itself, never because a busy machine answers slowly.
    static void BombearHastaVaciar() { BombearHasta([] { return !HayDescargasPendientes(); }); }
    static void BombearHasta(const std::function<bool()>& condicion) {
        EXPECT_TRUE(apoyo_espera::Hasta([&] {
            if (condicion()) return true;
            if (apoyo_bomba::PasoConTrabajo()) ProcesarDescargas();
            return condicion();
        })) << "the downloads never got there";
    }
    static QString Ruta(int x) { return QStringLiteral("/5/%1/3.png").arg(x); }
    // The paths the server has been asked for, or has seen closed by the client, once there are
    // n of them (what the wait saw); the test fails when the safety net runs out first.
    QStringList PedidasAlLlegarA(int n) const { return AlLlegarA(n, [this] { return servidor_.Rutas(); }); }
    QStringList CerradasAlLlegarA(int n) const {
        return AlLlegarA(n, [this] { return servidor_.CerradasPorElCliente(); });
    }
    static QStringList AlLlegarA(int n, const std::function<QStringList()>& lista) {
        QStringList vista;
        EXPECT_TRUE(apoyo_espera::Hasta([&] {
            vista = lista();
            return vista.size() >= n;
        })) << "only " << vista.size() << " of " << n << " came";
        return vista;
    }
    QString Destino(int x) const { return modHTTP::RutaTileCache(5, x, 3); }
    void Encolar(int x) { EncolarDescarga(modHTTP::URLTile(5, x, 3), Destino(x)); }
    void Mudo(int x) { servidor_.Responder(Ruta(x), Respuesta::Muda()); }

    ServidorPrueba servidor_;
    ayuda::CarpetaTemporal carpeta_;
};

TEST_F(ColaDeDescargas, UnaRutaNuncaDosVeces) {
    Encolar(1);
    Encolar(1);
    EncolarDescarga("https://otra.example.org/x", Destino(1).toUpper());  // same path, other case
    EXPECT_EQ(ColaDescargas.ColaCuenta, 1);
    // Once running, the path is not queued again either.
    Mudo(1);
    ProcesarDescargas();
    EXPECT_EQ(ColaDescargas.ColaCuenta, 0);
    Encolar(1);
    EXPECT_EQ(ColaDescargas.ColaCuenta, 0);
    EXPECT_EQ(NumDescargasEnCurso(), 1);
}

TEST_F(ColaDeDescargas, CreceDe512En512) {
    for (int x = 0; x < 513; ++x) EncolarDescarga("u" + QString::number(x), "d" + QString::number(x));
    EXPECT_EQ(ColaDescargas.ColaCuenta, 513);
    EXPECT_EQ(ColaDescargas.ColaURL.size(), 1024u);
    EXPECT_EQ(ColaDescargas.ColaDestino.size(), 1024u);
    EXPECT_EQ(ColaDescargas.ColaDestino[0], "d0");
    EXPECT_EQ(ColaDescargas.ColaDestino[511], "d511");
    EXPECT_EQ(ColaDescargas.ColaDestino[512], "d512");
}

TEST_F(ColaDeDescargas, UnTileFallidoEsperaUnMinutoAntesDePedirseOtraVez) {
    std::int64_t ahora = 0;  // a fake clock, milliseconds
    EstablecerReloj([&ahora] { return ahora; });
    servidor_.Responder(Ruta(1), Respuesta::Con(404, "no"));
    Mudo(2);
    Encolar(1);
    Encolar(2);
    // The refused one done; the unanswered one asked for, and still holding its slot.
    BombearHasta([this] { return servidor_.Rutas().size() >= 2 && NumDescargasEnCurso() == 1; });
    for (int t = 0; t <= TICKS_MAXIMOS; ++t) ProcesarDescargas();
    EXPECT_FALSE(HayDescargasPendientes());
    EXPECT_EQ(servidor_.Rutas().size(), 2);
    // A view change (or every pump tick) asks for neither again...
    Encolar(1);
    Encolar(2);
    EXPECT_EQ(ColaDescargas.ColaCuenta, 0);
    ahora += ESPERA_FALLIDO_MS - 1;
    Encolar(1);
    EXPECT_EQ(ColaDescargas.ColaCuenta, 0);
    // ...until its wait is over.
    ahora += 1;
    Encolar(1);
    Encolar(2);
    EXPECT_EQ(ColaDescargas.ColaCuenta, 2);
}

TEST_F(ColaDeDescargas, SeisALaVezLaMasNuevaPrimeroYAbortoTras90Ticks) {
    for (int x = 0; x < 20; ++x) {
        Mudo(x);
        Encolar(x);
    }
    ProcesarDescargas();
    for (int i = 0; i < NUM_SLOTS; ++i) {
        EXPECT_TRUE(ColaDescargas.SlotOcupado[i]);
        EXPECT_EQ(ColaDescargas.SlotDestino[i], Destino(19 - i)) << "slot " << i;
    }
    EXPECT_EQ(ColaDescargas.ColaCuenta, 14);
    EXPECT_EQ(NumDescargasEnCurso(), 20);
    // The server sees those six, and the queue's network holds no other request: no seventh can
    // reach the server (Qt would keep one waiting for a connection anyway, so the server alone
    // could not tell).
    const QStringList rutas = PedidasAlLlegarA(NUM_SLOTS);
    ASSERT_GE(rutas.size(), NUM_SLOTS) << "the six never reached the server";
    EXPECT_EQ(QSet<QString>(rutas.begin(), rutas.end()),
              (QSet<QString>{Ruta(19), Ruta(18), Ruta(17), Ruta(16), Ruta(15), Ruta(14)}));
    ASSERT_NE(ColaDescargas.SlotHTTP[0].data(), nullptr);
    const QNetworkAccessManager* red = ColaDescargas.SlotHTTP[0]->manager();
    EXPECT_EQ(red->findChildren<QNetworkReply*>().size(), NUM_SLOTS);
    EXPECT_EQ(servidor_.Agentes().value(0), AGENTE_COLA);
    // 90 polls pass; the 91st aborts every request and hands the slots the next entries.
    for (int t = 0; t < TICKS_MAXIMOS; ++t) ProcesarDescargas();
    EXPECT_EQ(ColaDescargas.SlotDestino[0], Destino(19));
    EXPECT_EQ(ColaDescargas.SlotTicks[0], TICKS_MAXIMOS);
    ProcesarDescargas();
    for (int i = 0; i < NUM_SLOTS; ++i) EXPECT_EQ(ColaDescargas.SlotDestino[i], Destino(13 - i)) << "slot " << i;
    EXPECT_EQ(ColaDescargas.ColaCuenta, 8);
}

// A server that never answers the first six tiles asked and answers every later one at once: the
// six given up after 90 polls are cancelled at their connections (the server sees each closed),
// which frees the server's connections for the six queued after them; those are asked for and
// saved, and no request given up is ever sent again.
TEST_F(ColaDeDescargas, UnaPeticionAbandonadaSeCancelaEnSuConexion) {
    servidor_.ResponderPorDefecto(Respuesta::Con(200, ayuda::PngSolido(256, 256, Qt::darkBlue)));
    for (int x = 0; x < 2 * NUM_SLOTS; ++x) {
        if (x >= NUM_SLOTS) Mudo(x);  // the newest, asked first
        Encolar(x);
    }
    ProcesarDescargas();
    const QStringList pedidas = PedidasAlLlegarA(NUM_SLOTS);
    ASSERT_EQ(pedidas.size(), NUM_SLOTS);
    for (int t = 0; t < TICKS_MAXIMOS; ++t) ProcesarDescargas();
    // Ninety polls give up nothing: each of the six still holds its slot and its request.
    for (int i = 0; i < NUM_SLOTS; ++i) {
        EXPECT_EQ(ColaDescargas.SlotTicks[i], TICKS_MAXIMOS) << i;
        EXPECT_EQ(ColaDescargas.SlotDestino[i], Destino(2 * NUM_SLOTS - 1 - i)) << i;
        EXPECT_TRUE(ColaDescargas.SlotHTTP[i] && !ColaDescargas.SlotHTTP[i]->isFinished()) << i;
    }
    EXPECT_TRUE(servidor_.CerradasPorElCliente().isEmpty());
    ProcesarDescargas();  // the 91st poll gives the six up and sends the next six
    for (int i = 0; i < NUM_SLOTS; ++i) EXPECT_EQ(ColaDescargas.SlotDestino[i], Destino(NUM_SLOTS - 1 - i)) << i;

    const QStringList cerradas = CerradasAlLlegarA(NUM_SLOTS);
    QSet<QString> abandonadas;
    for (int x = NUM_SLOTS; x < 2 * NUM_SLOTS; ++x) abandonadas << Ruta(x);
    EXPECT_EQ(QSet<QString>(cerradas.begin(), cerradas.end()), abandonadas);

    BombearHastaVaciar();
    for (int x = 0; x < NUM_SLOTS; ++x) EXPECT_TRUE(modHTTP::TileEnCache(5, x, 3)) << x;
    for (int x = NUM_SLOTS; x < 2 * NUM_SLOTS; ++x) EXPECT_FALSE(QFile::exists(Destino(x))) << x;
    const QStringList rutas = servidor_.Rutas();
    EXPECT_EQ(rutas.size(), 2 * NUM_SLOTS);
    EXPECT_EQ(QSet<QString>(rutas.begin(), rutas.end()).size(), 2 * NUM_SLOTS);  // each path once
}

// The queue's network closed, as the main window's unload and the tests' reset close it: the
// running requests are cancelled at their connections, the pending ones dropped, and the network
// manager goes with its thread; nothing is left for the application object's destructor. A later
// request opens a new one.
TEST_F(ColaDeDescargas, CerrarLaRedCancelaLoQueCorreYNoDejaNadaALaAplicacion) {
    for (int x = 0; x < NUM_SLOTS + 2; ++x) {
        Mudo(x);
        Encolar(x);
    }
    ProcesarDescargas();
    const QStringList pedidas = PedidasAlLlegarA(NUM_SLOTS);
    ASSERT_EQ(pedidas.size(), NUM_SLOTS);
    EXPECT_TRUE(RedDescargasAbierta());

    CerrarDescargas();
    EXPECT_FALSE(RedDescargasAbierta());
    EXPECT_FALSE(HayDescargasPendientes());
    EXPECT_EQ(apoyo_red::RedesBajoLaAplicacion(), 0);
    // Joined; the system may list a joined thread a moment more.
    QStringList hilos;
    EXPECT_TRUE(apoyo_espera::Hasta([&] {
        hilos = apoyo_red::HilosDeRed();
        return !hilos.contains(QStringLiteral("QNetworkAccessM"));
    })) << hilos.join(", ").toStdString();
    const QStringList cerradas = CerradasAlLlegarA(NUM_SLOTS);
    EXPECT_EQ(cerradas.size(), NUM_SLOTS);

    servidor_.Responder(Ruta(30), Respuesta::Con(200, ayuda::PngSolido(256, 256, Qt::magenta)));
    Encolar(30);
    BombearHastaVaciar();
    EXPECT_TRUE(modHTTP::TileEnCache(5, 30, 3));
    EXPECT_EQ(servidor_.Rutas().size(), NUM_SLOTS + 1);
}

TEST_F(ColaDeDescargas, SoloSeGuardanRespuestasBuenas) {
    const std::vector<ServidorPrueba::Caso> casos = ServidorPrueba::CasosDeRespuesta();
    int x = 0;
    for (const ServidorPrueba::Caso& c : casos) {
        servidor_.Responder(Ruta(x), c.respuesta);
        Encolar(x++);
    }
    BombearHastaVaciar();
    EXPECT_FALSE(HayDescargasPendientes());
    x = 0;
    int guardados = 0;
    for (const ServidorPrueba::Caso& c : casos) {
        const QString destino = Destino(x++);
        EXPECT_EQ(QFile::exists(destino), c.guardaCola) << c.nombre;
        if (c.guardaCola) {
            ++guardados;
            QFile f(destino);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.respuesta.cuerpo) << c.nombre;  // a JPEG too, under ".png"
        }
    }
    EXPECT_EQ(QDir(carpeta_.raiz() + "osm/5").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), guardados);
}

TEST_F(ColaDeDescargas, VaciarDejaTerminarLoQueCorre) {
    servidor_.ResponderPorDefecto([] {
        Respuesta r;
        r.cuerpo = ayuda::PngSolido(256, 256, Qt::blue);
        return r;
    }());
    for (int x = 0; x < 10; ++x) Encolar(x);
    ProcesarDescargas();
    VaciarColaDescargas();
    EXPECT_EQ(ColaDescargas.ColaCuenta, 0);
    EXPECT_TRUE(HayDescargasPendientes());
    BombearHastaVaciar();
    for (int x = 0; x < 10; ++x) EXPECT_EQ(QFile::exists(Destino(x)), x >= 4) << x;
    EXPECT_EQ(servidor_.Rutas().size(), 6);
}

TEST_F(ColaDeDescargas, GuardarRechazaSinEscribir) {
    const QString destino = Destino(40);
    EXPECT_FALSE(GuardarTileDescargado(destino, QByteArray()));
    EXPECT_FALSE(GuardarTileDescargado(destino, QByteArray(300, 'x')));
    EXPECT_FALSE(QFile::exists(destino));
    EXPECT_TRUE(GuardarTileDescargado(destino, ayuda::PngSolido(256, 256, Qt::cyan)));
    EXPECT_TRUE(modHTTP::TileEnCache(5, 40, 3));
}

// ---- the pump -------------------------------------------------------------------------

class BombaDeDescargas : public ColaDeDescargas {
protected:
    void SetUp() override {
        ColaDeDescargas::SetUp();
        Respuesta r;
        r.cuerpo = ayuda::PngSolido(256, 256, Qt::darkGreen);
        servidor_.ResponderPorDefecto(r);
        vista_.CentroLon = 0;
        vista_.CentroLat = 0;
        vista_.Zoom = 3;
        vista_.AnchoPx = 512;
        vista_.AltoPx = 512;
        bomba_.vista = &vista_;
        bomba_.tmrDescargas = TemporizadorDe(&tmr_);
        bomba_.Cerrando = &cerrando_;
        bomba_.Ocupado = &ocupado_;
        bomba_.RedibujarMapa = [this] { ++repintados_; };
        bomba_.ActualizarTitulo = [this] { ++titulos_; };
    }
    void TearDown() override {
        tmr_.stop();
        while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
        ColaDeDescargas::TearDown();
    }
    // The pump's ticks while its timer is on, each when it has something to do, until it has
    // switched itself off.
    void EsperarBomba() {
        EXPECT_TRUE(apoyo_bomba::HastaQueSeApague([this] { return tmr_.isActive(); }, [this] { tmrDescargas_Timer(bomba_); }))
            << "the pump never stopped";
    }

    VistaMapa vista_;
    QTimer tmr_;  // the pump switches it on and off; its ticks are the test's (EsperarBomba)
    bool cerrando_ = false;
    bool ocupado_ = false;
    int repintados_ = 0;
    int titulos_ = 0;
    BombaDescargas bomba_;
};

TEST_F(BombaDeDescargas, DescargaLoVisibleYSeApaga) {
    // Zoom 3, 512 x 512 at (0, 0): columns 3..5 and rows 3..5 (the edges fall on boundaries).
    const std::int64_t sincronizaciones = SincronizacionesHechas();
    ProgramarDescargas(bomba_, true);
    EXPECT_TRUE(tmr_.isActive());
    EXPECT_EQ(tmr_.interval(), INTERVALO_BOMBA_MS);
    EXPECT_EQ(NumDescargasEnCurso(), 9);
    EsperarBomba();
    EXPECT_FALSE(tmr_.isActive());
    EXPECT_FALSE(HayDescargasPendientes());
    for (int x = 3; x <= 5; ++x)
        for (int y = 3; y <= 5; ++y) EXPECT_TRUE(modHTTP::TileEnCache(3, x, y)) << x << "," << y;
    // The tiles are a cache, saved on the window's thread: it never waits for the disk.
    EXPECT_EQ(SincronizacionesHechas() - sincronizaciones, 0);
    EXPECT_GE(repintados_, 2);  // after saved tiles, and once more to remove the notice
    EXPECT_GE(titulos_, 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(ocupado_);
    // Everything is on disk now: nothing to queue, the pump stays off.
    ProgramarDescargas(bomba_, true);
    EXPECT_FALSE(tmr_.isActive());
    EXPECT_EQ(servidor_.Rutas().size(), 9);
}

TEST_F(BombaDeDescargas, EncolaSoloFilasDelMundoYColumnasEnvueltas) {
    // Zoom 2 (4 x 4 tiles), a picture wider than the world centred near the north edge.
    vista_.Zoom = 2;
    vista_.CentroLat = 80;
    vista_.AnchoPx = 1500;
    vista_.AltoPx = 300;
    ASSERT_TRUE(ayuda::Escribir(modHTTP::RutaTileCache(2, 1, 0), ayuda::PngSolido(256, 256, Qt::red)));
    EncolarTilesVisibles(vista_);
    QSet<QString> destinos;
    for (int k = 0; k < ColaDescargas.ColaCuenta; ++k) destinos << ColaDescargas.ColaDestino[k];
    QSet<QString> esperados;
    for (int x = 0; x < 4; ++x)
        if (x != 1) esperados << modHTTP::RutaTileCache(2, x, 0);
    for (int x = 0; x < 4; ++x) esperados << modHTTP::RutaTileCache(2, x, 1);
    EXPECT_EQ(destinos, esperados);
    EXPECT_EQ(ColaDescargas.ColaCuenta, esperados.size());
}

TEST_F(BombaDeDescargas, ElGloboParaLaBomba) {
    for (int x = 0; x < 20; ++x) Mudo(x);
    ProgramarDescargas(bomba_, true);
    ASSERT_TRUE(tmr_.isActive());
    tmrDescargas_Timer(bomba_);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    vista_.Zoom = 1;
    tmrDescargas_Timer(bomba_);
    EXPECT_FALSE(tmr_.isActive());
    EXPECT_EQ(ColaDescargas.ColaCuenta, 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // At the globe, scheduling does nothing and leaves the timer as it was.
    ProgramarDescargas(bomba_, true);
    EXPECT_FALSE(tmr_.isActive());
    tmr_.start(INTERVALO_BOMBA_MS);
    ProgramarDescargas(bomba_, true);
    EXPECT_TRUE(tmr_.isActive());
}

TEST_F(BombaDeDescargas, CerrandoApagaSinMasTrabajo) {
    ProgramarDescargas(bomba_, true);
    cerrando_ = true;
    tmrDescargas_Timer(bomba_);
    EXPECT_FALSE(tmr_.isActive());
    EXPECT_EQ(ColaDescargas.ColaCuenta, 9);  // nothing was sent
    EXPECT_EQ(repintados_, 0);
}

TEST_F(BombaDeDescargas, OcupadoDejaLosTilesEnDisco) {
    ocupado_ = true;
    ProgramarDescargas(bomba_, true);
    EsperarBomba();
    EXPECT_EQ(titulos_, 0);    // no reload while another refresh runs
    EXPECT_EQ(repintados_, 1); // only the last repaint that removes the notice
    EXPECT_TRUE(modHTTP::TileEnCache(3, 4, 4));
}

// A redraw that fails with every saved tile (a picture that cannot be read): the pump goes on to
// the end, gives Ocupado back, the title still follows, and the log says so once.
TEST_F(BombaDeDescargas, UnRepintadoQueFallaSeDiceUnaVezYLaBombaSigue) {
    OlvidarFallosAvisados();
    CapturaAvisos avisos;
    bomba_.RedibujarMapa = [this] {
        ++repintados_;
        throw std::runtime_error("textura ilegible");
    };
    ProgramarDescargas(bomba_, true);
    EsperarBomba();
    EXPECT_FALSE(tmr_.isActive());
    EXPECT_FALSE(ocupado_);
    EXPECT_GE(repintados_, 2);
    EXPECT_GE(titulos_, 1);
    for (int x = 3; x <= 5; ++x)
        for (int y = 3; y <= 5; ++y) EXPECT_TRUE(modHTTP::TileEnCache(3, x, y)) << x << "," << y;
    EXPECT_EQ(avisos.Contar("textura ilegible"), 1) << avisos.Avisos().join('\n').toStdString();
    EXPECT_EQ(avisos.Contar("modDescargas"), 1);
    OlvidarFallosAvisados();
}

TEST_F(BombaDeDescargas, ReprogramarNoRetrasaElTick) {
    // A fake clock: the next tick falls due at `vence`; starting the timer again would move it.
    int ahora = 0;
    std::optional<int> vence;
    int arranques = 0;
    bomba_.tmrDescargas = {[&] { return vence.has_value(); },
                           [&](int ms) {
                               ++arranques;
                               vence = ahora + ms;
                           },
                           [&] { vence.reset(); }};
    ProgramarDescargas(bomba_, true);
    ASSERT_EQ(vence, INTERVALO_BOMBA_MS);
    ahora = 60;
    ProgramarDescargas(bomba_, true);  // a pan step while the pump runs
    EXPECT_EQ(vence, INTERVALO_BOMBA_MS);
    EXPECT_EQ(arranques, 1);
}

}  // namespace
