// The registry of loaded windows.
#include "platform/RegistroVentanas.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class VentanaPrueba : public QWidget, public VentanaTraducible {
public:
    explicit VentanaPrueba(const QString& nombre) {
        setObjectName(nombre);
        RegistroVentanas::Registrar(this);
    }
    void Retraducir() override { ++traducciones; }
    int traducciones = 0;
};

TEST(RegistroVentanas, OrdenDeCreacionYBajaAlDestruir) {
    auto a = std::make_unique<VentanaPrueba>(QStringLiteral("frmMain"));
    auto b = std::make_unique<QWidget>();
    b->setObjectName(QStringLiteral("frmCache"));
    RegistroVentanas::Registrar(b.get());
    RegistroVentanas::Registrar(b.get());  // a second registration is ignored
    auto c = std::make_unique<VentanaPrueba>(QStringLiteral("frmVista3D"));

    EXPECT_EQ(RegistroVentanas::Ventanas(), (QList<QWidget*>{a.get(), b.get(), c.get()}));
    EXPECT_EQ(RegistroVentanas::Buscar(u"frmCache"), b.get());
    EXPECT_EQ(RegistroVentanas::BuscarComo<VentanaPrueba>(u"frmVista3D"), c.get());
    EXPECT_EQ(RegistroVentanas::BuscarComo<VentanaPrueba>(u"frmCache"), nullptr);
    EXPECT_EQ(RegistroVentanas::Buscar(u"frmvista3d"), nullptr);  // names compare exactly

    c.reset();  // an unloaded window drops out by itself
    EXPECT_EQ(RegistroVentanas::Buscar(u"frmVista3D"), nullptr);
    EXPECT_EQ(RegistroVentanas::Ventanas(), (QList<QWidget*>{a.get(), b.get()}));
}

// Only a window with a Retraducir is reached through the interface, and it is that window's.
TEST(RegistroVentanas, ComoTraducibleSoloParaVentanasQueSeTraducen) {
    auto a = std::make_unique<VentanaPrueba>(QStringLiteral("frmConfig"));
    auto b = std::make_unique<QWidget>();
    RegistroVentanas::Registrar(b.get());
    VentanaTraducible* t = RegistroVentanas::ComoTraducible(a.get());
    ASSERT_NE(t, nullptr);
    t->Retraducir();
    EXPECT_EQ(a->traducciones, 1);
    EXPECT_EQ(RegistroVentanas::ComoTraducible(b.get()), nullptr);
    EXPECT_EQ(RegistroVentanas::ComoTraducible(nullptr), nullptr);
}

}  // namespace
