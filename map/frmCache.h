// frmCache: the cache-cleaning dialog, and the cleaning itself.
//
// The cleaning walks the kind folders of the tile cache (osm, topo, esri, lp, dem, and horizonte
// for the saved horizon profiles) below modHTTP::RutaCache(): it deletes the files, or only those
// modified before a cut-off, then the sub-folders left empty. It never follows a symbolic link:
// a link found in the cache (to a file or a folder, inside or outside it) is left as it is, and a
// kind folder that is itself a link is skipped. The kind folders themselves are never deleted.
//
// The dialog is created at its first opening and only hidden afterwards, so its choices, the last
// result and HuboLimpieza last the whole run. The main window's cache menu opens it modally and,
// when HuboLimpieza is true, drops its tile textures and refreshes everything.
#pragma once

#include "platform/RegistroVentanas.h"

#include <QDateTime>
#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace modHTTP {

// ---- cache cleaning (beside the cache layout of modHTTP.h) ----------------------------

// Cleans the kind folders named in carpetas (keys joined by "|"; empty keys skipped, a key that
// is not a plain folder name ignored). With soloAnteriores only files modified before
// fechaLimite go. nArchivos and bytes are reset first, then count what was deleted.
void LimpiarCache(const QString& carpetas, bool soloAnteriores, const QDateTime& fechaLimite, std::int32_t& nArchivos,
                  double& bytes);

// Cleans one folder tree, adding to the counts: its files (or the old ones), then each
// sub-folder, which is deleted when it ends up empty. The folder itself stays.
void LimpiarCarpeta(const QString& ruta, bool soloAnteriores, const QDateTime& fechaLimite, std::int32_t& nArchivos,
                    double& bytes);

}  // namespace modHTTP

namespace LimpiezaCache {

// The five kinds of the list, in order: item texts and folder keys.
inline constexpr int NUM_TIPOS = 5;
QString TextoTipo(int indice);   // "OSM", "OpenTopoMap", "Esri satélite", "Contaminación lumínica", "Elevación (tiles DEM)"
QString ClaveTipo(int indice);   // "osm", "topo", "esri", "lp", "dem"

// The keys of the selected kinds, each followed by "|"; empty when none is selected.
QString ListaCarpetas(const std::array<bool, NUM_TIPOS>& seleccion);

// The cut-off (00:00 local time of the date) from the three date boxes: each read as the number
// its text starts with (0 when none), rounded half to even; year 1990..2100, month 1..12, day
// 1..31, a day past the month's end running into the next month. Nothing for an invalid date.
std::optional<QDateTime> FechaCorte(const QString& ano, const QString& mes, const QString& dia);

// Megabytes with two decimals in the user's number format.
QString TextoMegabytes(double bytes);
// "Borrados <n> archivos (<MB> MB)."
QString TextoResultado(std::int32_t nArchivos, double bytes);

}  // namespace LimpiezaCache

class frmCache : public QDialog, public VentanaTraducible {
    Q_OBJECT
public:
    // A Yes/No question with the question icon: text and title; answers the button pressed.
    using FuncionPregunta = std::function<QMessageBox::StandardButton(const QString& texto, const QString& titulo)>;

    explicit frmCache(QWidget* owner = nullptr);

    void Retraducir() override;
    void EstablecerPregunta(FuncionPregunta f) { pregunta_ = std::move(f); }

    // Some files were deleted by the latest cleaning (or profiles by any): textures in memory may
    // refer to deleted files.
    bool HuboLimpieza = false;

    QGroupBox* frQue = nullptr;
    QListWidget* lstCache = nullptr;
    QPushButton* cmdMarcarTodos = nullptr;
    QPushButton* cmdDesmarcarTodos = nullptr;
    QGroupBox* frFecha = nullptr;
    QRadioButton* optFechaTodas = nullptr;
    QRadioButton* optFechaAnterior = nullptr;
    QLineEdit* txtAno = nullptr;
    QLabel* lblBarra1 = nullptr;
    QLineEdit* txtMes = nullptr;
    QLabel* lblBarra2 = nullptr;
    QLineEdit* txtDia = nullptr;
    QLabel* lblFechaAyuda = nullptr;
    QPushButton* cmdLimpiar = nullptr;
    QPushButton* cmdBorrarPerfiles = nullptr;
    QPushButton* cmdCerrar = nullptr;
    QLabel* lblResultado = nullptr;

    void cmdMarcarTodos_Click();
    void cmdDesmarcarTodos_Click();
    void cmdLimpiar_Click();
    void cmdBorrarPerfiles_Click();
    void cmdCerrar_Click();

private:
    void CrearControles();
    void Form_Load();

    FuncionPregunta pregunta_;
};
