// The information panel's refresh as the main window runs it, from Madrid: the quick refresh of
// the hour scroll bar (the day record, CalcularDia, the current sky, the texts and the Moon's
// disc) and the whole one with the timeline; each alone and after the window was repainted and a
// picture drawn (bench/apoyo_bench_ventana.h). Tile servers point at a closed port.
#include "app/frmMain.h"
#include "bench/apoyo_bench_ventana.h"
#include "map/modDescargas.h"
#include "map/modHTTP.h"
#include "platform/Rutas.h"
#include "services/modConfig.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<frmMain> gMain;

void BM_ActualizarPanelInfo(benchmark::State& state) {
    const bool rapido = state.range(1) != 0;
    apoyo_bench::Llamadas ll(state, apoyo_bench::Previo::RepintadoYDibujo);
    for (auto _ : state) {
        ll.Antes();
        gMain->ActualizarPanelInfo(rapido);
        ll.Despues();
    }
}
BENCHMARK(BM_ActualizarPanelInfo)->ArgsProduct({{0, 1}, {1, 0}})->ArgNames({"", "rapido"})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir dir;
    return apoyo_bench::Ejecutar(
        argc, argv,
        [&dir] {
            const QString recursos = RutaJuntoPrograma(u"recursos");
            if (!dir.isValid() || !QFile::link(recursos, dir.path() + "/recursos")) {
                std::fprintf(stderr, "could not prepare the program folder\n");
                return false;
            }
            EstablecerCarpetaPrograma(dir.path());
            modConfig::EstablecerAviso([](const QString&) {});
            modHTTP::ServidoresTiles s;
            s.osm = s.topo = s.esri = s.lp = s.dem = QStringLiteral("http://127.0.0.1:9");
            modHTTP::FijarServidores(s);
            gMain = std::make_unique<frmMain>();
            gMain->EstablecerAviso([](const QString&, const QString&) {});
            gMain->Form_Load();
            gMain->EstablecerObservador(40.4168, -3.7038);
            return true;
        },
        [] {
            gMain.reset();
            // The window was not unloaded: its network goes here, while the application lives.
            modDescargas::CerrarDescargas();
            modHTTP::CerrarHTTP();
        });
}
