// Boxes the program fills with a number and reads back (the object window's coordinates copied
// from the map, the shadow calculator's Sun altitude, the main window's offset box that the
// planners read): written and read back under regional settings with their own digits, decimal
// separator and minus sign.
//
// CajasDelPrograma runs each box's writer and reader under the settings by name. CajasVentanas
// drives the real windows under the settings the process runs with: ctest runs it again under
// each of the regional settings ./test.sh compiles (tests/app/CMakeLists.txt).
#include "apoyo_menu_herramientas.h"
#include "app/InstantePrograma.h"
#include "app/frmMain.h"
#include "calculators/frmCalcSombra.h"
#include "calculators/modCalcSombra.h"
#include "engine/modAstroEstado.h"
#include "engine/modGeo.h"
#include "planners/AlineacionObjeto.h"
#include "planners/BusquedaAzimut.h"
#include "planners/frmAstroObjeto.h"
#include "platform/Numeros.h"
#include "platform/RegistroVentanas.h"
#include "services/ServiciosMain.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace AO = AlineacionObjeto;

namespace {

// A main window that only holds an offset box.
class PrincipalConHuso : public ServiciosMain {
public:
    QString huso;
    double obsLat() const override { return 0; }
    double obsLon() const override { return 0; }
    bool TieneObs() const override { return false; }
    double TgtLat() const override { return 0; }
    double TgtLon() const override { return 0; }
    bool TieneTgt() const override { return false; }
    QString TextoAnio() const override { return QStringLiteral("2026"); }
    QString TextoMes() const override { return QStringLiteral("1"); }
    QString TextoDia() const override { return QStringLiteral("1"); }
    int MinutosHora() const override { return 720; }
    QString TextoHuso() const override { return huso; }
    double ObtenerJDControles() const override { return 2461042.0; }
    void IrAFechaHora(int, int, int, int, int) override {}
};

// The value a box's text shows: the value rounded to the box's decimals.
double Mostrado(double v, int decimales) { return QString::number(v, 'f', decimales).toDouble(); }

// Every character is an ASCII digit, "-" or the setting's decimal separator.
bool SoloCifrasAscii(const QString& texto, const QLocale& l) {
    for (QChar c : texto)
        if (!((c >= u'0' && c <= u'9') || c == u'-' || QString(c) == l.decimalPoint())) return false;
    return true;
}

const std::vector<double> COORDENADAS = {35.6892, 51.389,   -33.8688, 151.2093, -34.6037,
                                         -58.3816, 40.7128, -74.006,  0.5,      -0.25};
const std::vector<double> ALTITUDES_SOL = {10.75, 2.9, 45, -3.2, 89.99, 0.004};
const std::vector<double> HUSOS = {4.5, -3.5, 5.75, -9.5, 12.75, 0, -0.25};

}  // namespace

// ---------------------------------------------------------------- each box under each setting

TEST(CajasDelPrograma, CadaCajaLeeLoQueEscribeElPrograma) {
    PrincipalConHuso principal;
    struct Caja {
        const char* nombre;
        const std::vector<double>* valores;
        int decimales;
        std::function<QString(double, const QLocale&)> escribir;
        std::function<double(const QString&, const QLocale&)> leer;
    } cajas[] = {
        {"frmAstroObjeto: coordenadas del mapa", &COORDENADAS, 6, AO::TextoCoordenada, AO::LeerCoordenada},
        {"frmCalcSombra: altitud del Sol", &ALTITUDES_SOL, 2, modCalcSombra::TextoAltitudSol,
         [](const QString& t, const QLocale& l) { return LeerNumeroCaja(t, l).valor; }},
        {"frmMain: huso", &HUSOS, 10, InstantePrograma::TextoHuso, InstantePrograma::LeerHuso},
        {"planificadores: huso de la ventana principal", &HUSOS, 10, InstantePrograma::TextoHuso,
         [&principal](const QString& t, const QLocale& l) {
             principal.huso = t;
             return BusquedaAzimut::HusoCaja(principal, l);
         }},
    };
    for (const char* nombre : {"fa_IR", "ar_EG", "sv_SE", "es_ES", "fr_FR", "C"}) {
        const QLocale l(QString::fromLatin1(nombre));
        for (const Caja& caja : cajas)
            for (double v : *caja.valores) {
                const QString texto = caja.escribir(v, l);
                const std::string donde = std::string(nombre) + " " + caja.nombre + " \"" + texto.toStdString() + "\"";
                EXPECT_TRUE(SoloCifrasAscii(texto, l)) << donde;
                EXPECT_DOUBLE_EQ(caja.leer(texto, l), Mostrado(v, caja.decimales)) << donde;
            }
        // The offset box also takes its own text as a finished number.
        for (double h : HUSOS)
            EXPECT_EQ(InstantePrograma::ClasificarTextoHuso(InstantePrograma::TextoHuso(h, l), QStringLiteral("99"), l),
                      InstantePrograma::DecisionHuso::Preguntar)
                << nombre << " " << h;
    }
}

// ---------------------------------------------------------------- the windows

namespace {

class CajasVentanas : public apoyo_menu::VentanaPrincipalConIdiomas {
protected:
    void SetUp() override {
        VentanaPrincipalConIdiomas::SetUp();
        if (HasFatalFailure()) return;
        estadoAnterior_ = modAstroEstado::Estado;
        ventana_->EstablecerPregunta(
            [](const QString&, const QString&, QMessageBox::StandardButton) { return QMessageBox::Yes; });
    }
    void TearDown() override {
        modAstroEstado::Estado = estadoAnterior_;
        VentanaPrincipalConIdiomas::TearDown();
    }

    modAstroEstado::EstadoAstroActual estadoAnterior_;
};

}  // namespace

// The object window takes the observer and the target from the main window and measures the
// distance and bearing between the places the map holds, in both hemispheres.
TEST_F(CajasVentanas, ElObjetoLeeLasCoordenadasQueCopia) {
    frmMain& v = *ventana_;
    struct Par {
        double obsLat, obsLon, objLat, objLon;
    } pares[] = {
        {35.6892, 51.389, 35.7011, 51.4213},      // Tehran: both within one whole degree
        {-33.8688, 151.2093, -33.8568, 151.2153},  // Sydney
        {-34.6037, -58.3816, -34.5921, -58.3712},  // Buenos Aires
        {40.7128, -74.006, 40.6892, -74.0445},     // New York
        {0.4, -0.3, -0.2, 0.6},                    // across the equator and the prime meridian
    };
    v.EstablecerObservador(pares[0].obsLat, pares[0].obsLon);
    v.EstablecerObjetivo(pares[0].objLat, pares[0].objLon, true);
    v.mnuHerrAstroObjeto->trigger();
    auto* w = qobject_cast<frmAstroObjeto*>(RegistroVentanas::Buscar(u"frmAstroObjeto"));
    ASSERT_NE(w, nullptr);
    for (const Par& p : pares) {
        v.EstablecerObservador(p.obsLat, p.obsLon);
        v.EstablecerObjetivo(p.objLat, p.objLon, true);
        w->RefrescarDesdeMapa();
        AO::Geometria esperada;
        AO::Recalcular({p.obsLat, p.obsLon, 0, 1.6, p.objLat, p.objLon, 0, 30, 10}, esperada);
        const std::string donde = QLocale::system().name().toStdString() + " " + w->txtObsLat->text().toStdString() +
                                  " " + w->txtObjLon->text().toStdString();
        ASSERT_TRUE(esperada.valida);
        EXPECT_TRUE(w->geo.valida) << donde;
        EXPECT_NEAR(w->geo.distM, modGeo::DistanciaKm(p.obsLat, p.obsLon, p.objLat, p.objLon) * 1000, 0.01) << donde;
        EXPECT_NEAR(w->geo.azObj, esperada.azObj, 1e-6) << donde;
        EXPECT_EQ(w->lblDistV->text(), AO::Textos(esperada, 0).distancia) << donde;
        EXPECT_EQ(w->lblAzV->text(), AO::Textos(esperada, 0).azimut) << donde;
    }
}

// The shadow calculator reads the Sun's altitude it writes at every refresh.
TEST_F(CajasVentanas, LaSombraLeeLaAltitudQueEscribe) {
    frmMain& v = *ventana_;
    v.mnuHerrSombra->trigger();
    auto* sombra = qobject_cast<frmCalcSombra*>(RegistroVentanas::Buscar(u"frmCalcSombra"));
    ASSERT_NE(sombra, nullptr);
    for (double a : ALTITUDES_SOL) {
        modAstroEstado::Estado.SolAlt = a;
        sombra->ActualizarDesdeSol();
        const std::string donde = QLocale::system().name().toStdString() + " " + sombra->txtAltSol->text().toStdString();
        EXPECT_DOUBLE_EQ(sombra->Resultado().altitudSol, Mostrado(a, 2)) << donde;
        EXPECT_EQ(sombra->Resultado().textoSombra, modCalcSombra::CalcularSombra(1.7, Mostrado(a, 2)).textoSombra) << donde;
    }
}

// An offset in the main window's box, as the program writes it under the user's settings, is the
// offset of every planner.
TEST_F(CajasVentanas, LosPlanificadoresLeenElHusoDeLaVentanaPrincipal) {
    frmMain& v = *ventana_;
    for (double h : HUSOS) {
        v.txtTZ->setText(InstantePrograma::TextoHuso(h));
        const std::string donde = QLocale::system().name().toStdString() + " " + v.txtTZ->text().toStdString();
        ASSERT_EQ(v.TextoHusoAceptado, v.txtTZ->text()) << donde;
        EXPECT_DOUBLE_EQ(v.HusoControles(), h) << donde;
        EXPECT_DOUBLE_EQ(BusquedaAzimut::TomarContexto(v).tz, h) << donde;
        EXPECT_DOUBLE_EQ(BusquedaAzimut::HusoCaja(v), h) << donde;
    }
}
