// The tool windows' names: once the main window has wired the program, every name of the table
// has a factory whose window calls itself by that name, and every tool entry of the menus opens
// the window of the name that enables it.
#include "apoyo_menu_herramientas.h"
#include "app/Cableado.h"
#include "services/HerramientasMenu.h"
#include "services/NombresHerramientas.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QScopeGuard>

#include <set>

namespace {

using NombresTabla = apoyo_menu::VentanaPrincipalConIdiomas;

TEST_F(NombresTabla, CadaVentanaSeLlamaComoSuFabrica) {
    for (const QStringView nombre : NombresHerramientas::TODAS) {
        const HerramientasMenu::Fabrica fabrica = HerramientasMenu::FabricaDe(nombre);
        ASSERT_TRUE(fabrica) << nombre.toString().toStdString();
        QWidget* w = fabrica(nullptr);
        ASSERT_NE(w, nullptr) << nombre.toString().toStdString();
        EXPECT_EQ(w->objectName().toStdString(), nombre.toString().toStdString());
        delete w;
    }
}

TEST_F(NombresTabla, CadaEntradaAbreLaVentanaDeSuNombre) {
    frmMain& v = *ventana_;
    const auto entradas = v.EntradasHerramientas();

    // Every entry of the tools menu, and the cache entry, is in the list.
    std::set<QAction*> listadas;
    for (const auto& [accion, nombre] : entradas) listadas.insert(accion);
    std::set<QAction*> menu{v.mnuCache};
    for (QAction* a : v.mnuHerr->actions())
        if (!a->isSeparator()) menu.insert(a);
    EXPECT_EQ(listadas, menu);

    // Each entry asks for the window of its own name: stand-ins record who was built.
    QStringList construidas;
    for (const auto& [accion, nombre] : entradas) {
        HerramientasMenu::RegistrarFabrica(nombre.toString(), [&construidas, n = nombre.toString()](QWidget* p) {
            construidas << n;
            return new QDialog(p);
        });
    }
    // The stand-ins go (the panorama viewer's has no owner to take it) and the real windows return.
    const auto restaurar = qScopeGuard([&] {
        for (const auto& [accion, nombre] : entradas) delete RegistroVentanas::Buscar(nombre);
        Cableado::RegistrarVentanasHerramienta(v);
    });
    v.EstablecerEjecucionModal([](QDialog&) { return 0; });
    v.ActualizarMenusHerramientas();
    for (const auto& [accion, nombre] : entradas) {
        construidas.clear();
        ASSERT_TRUE(accion->isEnabled()) << accion->objectName().toStdString();
        accion->trigger();
        EXPECT_EQ(construidas.join(u' ').toStdString(), nombre.toString().toStdString())
            << accion->objectName().toStdString();
    }
}

}  // namespace
