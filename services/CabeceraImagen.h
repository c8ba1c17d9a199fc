// What an image file's own bytes say before a decoder sees it: its format, the size it
// declares, and whether its data could fill that size at all.
//
// A decoder believes a file's header: a few hundred bytes that claim 65500 × 32750 pixels make
// it allocate and paint them, in grey where the data runs out, and call it a success. These
// checks read only the file's structure (PNG chunks, JPEG markers and scans), never a pixel,
// and refuse before decoding:
// - a PNG whose chunks run past the end of the file, that never reaches IEND, or whose
//   compressed pixel data is too short for its rows (deflate cannot shrink data more than
//   1032 : 1);
// - a Huffman-coded JPEG that never reaches its end marker, or whose entropy-coded data is
//   shorter than any complete image of its size could be: every 8 × 8 block of every
//   component costs at least one bit in the first scan that holds the component;
// - an uncompressed BMP shorter than its rows.
// The tile downloader and the image services share them.
#pragma once

#include <QIODevice>
#include <QSize>

#include <cstdint>

namespace CabeceraImagen {

// ---- formats --------------------------------------------------------------------------

enum class Formato { Ninguno, Jpeg, Png, Bmp, Tiff, Gif };

// The format by the file's first bytes (8 are enough); Ninguno for anything else.
Formato FormatoPorFirma(const QByteArray& primeros);
// The decoder's name of the format ("jpeg", "png"...); empty for Ninguno.
const char* NombreFormato(Formato f);

// ---- structure ------------------------------------------------------------------------

enum class Estructura {
    Completa,    // every part the size needs is there
    Danada,      // cut short, inconsistent, or too little data for the size it declares
    NoAdmitida,  // a kind of the format the decoders do not take (lossless or arithmetic JPEG...)
};

struct InfoPng {
    QSize Tamano;                 // pixels, from IHDR
    int BitsPorMuestra = 0;       // 1, 2, 4, 8 or 16
    bool Entrelazada = false;     // Adam7
    std::int64_t BytesDatos = 0;  // IDAT bytes in all
};

struct InfoJpeg {
    QSize Tamano;                         // pixels, from the frame header
    bool Progresiva = false;
    std::int64_t BytesCoeficientes = 0;  // what the decoder keeps whole while decoding
                                         // (progressive, or scans of fewer than all
                                         // components); 0 otherwise
};

// The PNG read from the device's position 0 (the device is left anywhere).
Estructura ExaminarPng(QIODevice& d, InfoPng* info = nullptr);
// The JPEG read from the device's position 0 (the device is left anywhere).
Estructura ExaminarJpeg(QIODevice& d, InfoJpeg* info = nullptr);
// The logical screen a GIF declares in its first 10 bytes: the picture its decoder paints the
// first frame on, whatever the frame's own size (invalid when the bytes are too few).
QSize PantallaGif(const QByteArray& primeros);
// The BMP read from the device's position 0: its headers, and for uncompressed pixels whether
// the file holds every row (run-length coded pixels are not measured).
Estructura ExaminarBmp(QIODevice& d);

}  // namespace CabeceraImagen
