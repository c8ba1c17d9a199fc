// Star catalogue and constellation figures for the globe, built from the distribution's packaged
// data: the Yale Bright Star Catalogue as xplanet ships it, and the western sky culture of
// stellarium-data (proper names, figures, constellation names).
//
// Life of a star: a BSC line (RA hours, Dec, magnitude, designation, HR) -> `Estrella` with RA in
// degrees and a name (proper name through HR -> Hipparcos -> star_names.fab, else the designation,
// else "HR nnnn") -> one record of estrellas.dat. A figure end is a Hipparcos number resolved to the
// first catalogue star carrying it, so every line end lies exactly on a drawn star.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <stdexcept>

namespace skydata {

// Any malformed or missing input: the converter stops and writes nothing more.
struct ErrorDatos : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- records

struct Estrella {
    float raGrados = 0;   // right ascension J2000, degrees [0, 360)
    float decGrados = 0;  // declination J2000, degrees [-90, 90]
    float magnitud = 0;   // visual magnitude
    int hr = 0;           // Bright Star (Harvard Revised) number
    QString designacion;  // the catalogue's 10-character Flamsteed/Bayer field, as read
    QString nombre;       // name written to the file
};

struct Segmento {
    qint16 constelacion = 0;  // index into the constellation names
    float ra1 = 0, dec1 = 0;  // first end, degrees
    float ra2 = 0, dec2 = 0;  // second end, degrees
};

struct Constelaciones {
    QStringList nombres;
    QList<Segmento> segmentos;
};

// ---------------------------------------------------------------- readers

// xplanet's stars/BSC: "Dec RA(hours) Mag "designation" HR HD SAO", '#' comments.
QList<Estrella> LeerBSC(const QString& ruta);

// stellarium's cross-id.dat: HIP, an empty column, SAO, HD, HR separated by tabs. HR -> Hipparcos
// numbers in file order (a Bright Star entry that Hipparcos resolved into components has several).
QHash<int, QList<int>> LeerHRaHIP(const QString& ruta);

// star_names.fab: `HIP|_("Name") refs`; the first name listed for a star is kept.
QHash<int, QString> LeerNombresPropios(const QString& ruta);

// constellation_names.eng.fab: `Abr "Name" _("Name")` -> abbreviation -> name.
QHash<QString, QString> LeerNombresConstelaciones(const QString& ruta);

// ---------------------------------------------------------------- building

// "  9Alp CMa" -> "Alp CMa", "   Alp1Cen" -> "Alp1 Cen", " 41    Ari" -> "41 Ari"; empty when
// the field is blank.
QString DesignacionLegible(const QString& campo);

// Gives every star its name: proper name, else readable designation, else "HR nnnn".
void Nombrar(QList<Estrella>& estrellas, const QHash<int, QList<int>>& hrAHip,
             const QHash<int, QString>& nombresPropios);

// The figures of constellationship.fab (`Abr n hip1 hip2 ...`, n pairs), one constellation per
// figure in file order, ends placed on the catalogue's stars.
Constelaciones LeerFiguras(const QString& ruta, const QList<Estrella>& estrellas,
                           const QHash<int, QList<int>>& hrAHip,
                           const QHash<QString, QString>& nombres);

// ---------------------------------------------------------------- writers

// Windows-1252 bytes of a text; a character outside the code page loses its accents (ā -> a) or,
// failing that, becomes '?'.
QByteArray ACp1252(const QString& texto);

QByteArray FicheroEstrellas(const QList<Estrella>& estrellas);
QByteArray FicheroConstelaciones(const Constelaciones& c);

}  // namespace skydata
