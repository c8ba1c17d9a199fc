// The names of the tool windows. Each is three things at once: the object name the window gives
// itself, the name its factory is registered under (app/Cableado.cpp) and the name by which the
// main window's menus open it and find it among the loaded windows. Written once here, so that a
// misspelling cannot leave a menu entry disabled.
#pragma once

#include <QStringView>

namespace NombresHerramientas {

inline constexpr QStringView CALC_SOMBRA = u"frmCalcSombra";
inline constexpr QStringView CALC_CDV = u"frmCalcCdV";
inline constexpr QStringView CALC_PDC = u"frmCalcPdC";
inline constexpr QStringView BUSCAR = u"frmBuscarSolLunaAzimut";
inline constexpr QStringView EVENTOS = u"frmEventos";
inline constexpr QStringView MEJOR_VL = u"frmMejorVL";
inline constexpr QStringView FASES = u"frmFasesLuna";
inline constexpr QStringView ASTRO_SUJETO = u"frmCalcAstroSujeto";
inline constexpr QStringView ASTRO_OBJETO = u"frmAstroObjeto";
inline constexpr QStringView SOLARIGRAFIA = u"frmSolarigrafia";
inline constexpr QStringView VISTA3D = u"frmVista3D";
inline constexpr QStringView FOTO_ESFERA = u"frmFotoEsfera";
inline constexpr QStringView CACHE = u"frmCache";

// Every tool window, in the order of the menus.
inline constexpr QStringView TODAS[] = {CALC_SOMBRA, CALC_CDV,     CALC_PDC,     BUSCAR,       EVENTOS,
                                        MEJOR_VL,    FASES,        ASTRO_SUJETO, ASTRO_OBJETO, SOLARIGRAFIA,
                                        VISTA3D,     FOTO_ESFERA,  CACHE};

}  // namespace NombresHerramientas
