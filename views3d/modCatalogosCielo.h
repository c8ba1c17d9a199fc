// modCatalogosCielo: the globe's star and constellation files and the catalogues read from them.
//
// Star file "recursos/estrellas.dat", little-endian, no header but the count:
//   count int32 (1..200000), then per star: ra float32 (degrees), dec float32 (degrees),
//   magnitude float32, name length int16 L, and L name bytes (Windows-1252) when 1 <= L <= 299
//   (any other L: no name, no bytes).
// Constellation file "recursos/constelaciones.dat":
//   name count int32 (1..500), per name: length int16 (0..200) and its bytes; segment count
//   int32 (1..50000), per segment: constellation int16 (0..names-1), ra1, dec1, ra2, dec2
//   float32 (degrees).
// Bytes after the last record are not read.
//
// A read goes into a fresh catalogue and is handed over only when the whole file was sound:
// counts are checked against the bytes left before anything is allocated, a value that is not
// finite or an index out of range refuses the file, and a file that ends early is refused.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace modGlobo {

inline constexpr std::int32_t MAX_ESTRELLAS = 200000;
inline constexpr std::int16_t MAX_NOMBRE_ESTRELLA = 299;     // bytes
inline constexpr std::int32_t MAX_CONSTELACIONES = 500;
inline constexpr std::int16_t MAX_NOMBRE_CONSTELACION = 200;  // bytes
inline constexpr std::int32_t MAX_SEGMENTOS = 50000;
inline constexpr int BYTES_ESTRELLA = 14;    // a record without its name
inline constexpr int BYTES_SEGMENTO = 18;
inline constexpr float MAGNITUD_BRILLANTE = 2.5f;  // brighter than this: the large points
// The longest file of each format (every count and name at its largest), in bytes: a reader
// never reads further, since the bytes after the last record are not read anyway.
inline constexpr std::int64_t MAX_BYTES_ESTRELLAS =
    4 + std::int64_t{MAX_ESTRELLAS} * (BYTES_ESTRELLA + MAX_NOMBRE_ESTRELLA);
inline constexpr std::int64_t MAX_BYTES_CONSTELACIONES = 4 + std::int64_t{MAX_CONSTELACIONES} * (2 + MAX_NOMBRE_CONSTELACION) +
                                                         4 + std::int64_t{MAX_SEGMENTOS} * BYTES_SEGMENTO;

// How a read ended.
enum class LecturaCatalogo {
    Correcta,
    SinFichero,        // no file at the path: no error text
    CuentaFueraRango,  // a count or a name length outside its range: no error text
    Defectuoso,        // anything else (short file, non-finite value, bad index, not a regular
                       // file such as a named pipe, unreadable): error text
};

struct CatalogoEstrellas {
    std::vector<float> EstrellaX, EstrellaY, EstrellaZ;  // sky unit vectors
    std::vector<float> EstrellaMag;                       // visual magnitude
    std::vector<float> EstrellaBrillo;                    // grey level of the point, 0.14..1
    std::vector<QString> EstrellaNombre;                  // "" when the record has none
    std::int32_t Num() const { return static_cast<std::int32_t>(EstrellaX.size()); }
};

struct CatalogoConstelaciones {
    std::vector<QString> ConstelNombre;
    std::vector<float> SegX1, SegY1, SegZ1, SegX2, SegY2, SegZ2;  // sky unit vectors of the ends
    std::vector<std::int16_t> SegConstel;
    std::vector<float> EtiquetaX, EtiquetaY, EtiquetaZ;  // name direction; (0, 0, 0) none
    std::int32_t NumConstelaciones() const { return static_cast<std::int32_t>(ConstelNombre.size()); }
    std::int32_t NumSegmentos() const { return static_cast<std::int32_t>(SegConstel.size()); }
};

// Grey level of a star's point: (6.5 - magnitude) / 8.2 within 0.14..1.
float BrilloEstrella(float magnitud);

// Windows-1252 bytes as text.
QString DesdeWindows1252(const QByteArray& bytes);

// The sky unit vector of right ascension and declination in degrees:
// (cos d sin a, sin d, cos d cos a), computed in double.
void VectorCielo(double raGrados, double decGrados, float& x, float& y, float& z);

// Reads the bytes of a file; `cat` is written only when the result is Correcta.
LecturaCatalogo LeerEstrellas(const QByteArray& datos, CatalogoEstrellas& cat);
LecturaCatalogo LeerConstelaciones(const QByteArray& datos, CatalogoConstelaciones& cat);
// The same from a file: only a regular file, and at most MAX_BYTES_ESTRELLAS or
// MAX_BYTES_CONSTELACIONES bytes of it.
LecturaCatalogo LeerFicheroEstrellas(const QString& ruta, CatalogoEstrellas& cat);
LecturaCatalogo LeerFicheroConstelaciones(const QString& ruta, CatalogoConstelaciones& cat);

}  // namespace modGlobo
