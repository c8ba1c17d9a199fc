// What an image file's own bytes say before a decoder sees it: its format, the size it
// declares, and whether its data could fill that size at all.
//
// A decoder believes a file's header: a few hundred bytes that claim 65500 × 32750 pixels make
// it allocate and paint them, in grey where the data runs out, and call it a success. These
// checks read only the file's structure (PNG chunks, JPEG markers and scans, TIFF directories,
// BMP run-length codes, GIF sub-blocks and the lengths of their LZW strings), never a pixel, and
// refuse before decoding:
// - a file that declares more pixels than MAX_PIXELES, read from its header before anything
//   after it (as too large, Estructura::Enorme);
// - a PNG whose chunks run past the end of the file, that never reaches IEND, or whose
//   compressed pixel data is too short for its rows (deflate cannot shrink data more than
//   1032 : 1);
// - a JPEG that never reaches its end marker, or, Huffman-coded, whose entropy-coded data is
//   shorter than any complete image of its size could be: every 8 × 8 block of every
//   component costs at least one bit in the first scan that holds the component (arithmetic
//   coding has no such floor);
// - an uncompressed BMP shorter than its rows, or a run-length one whose codes end before the
//   picture does (the file ends with neither an end-of-picture code nor the last pixel reached);
// - a GIF whose first frame (the one shown) is cut short: its LZW codes, up to the end code, the
//   end of its data or of the file, give fewer pixels than the frame has on the screen;
// - a TIFF whose first directory, or the offsets of its strips or tiles, lie past the end of
//   the file, whose directories loop, or whose table of strips or tiles (offsets, and byte
//   counts where it has them) holds fewer than its size needs: a table cut short, or a height
//   patched past its strips, which a decoder would fill from whatever it finds; one whose
//   strips or tiles include one of no bytes or one said to start inside the file's header;
//   one whose ExtraSamples name more samples than a pixel holds after its colours (a decoder
//   would read samples no row holds); one that does not hold whole an array its decode uses
//   (ArrayUsadoTiff: a palette's colour map, strip and tile tables...), which a decoder drops
//   and reads on without (a palette's indices shown as grey levels).
// They also refuse a structure that would cost its decoder far more than any real encoder's
// file does (the limits below): the decoders keep every comment, text and colour profile they
// meet, pass over every block once per scan, and spend microseconds on each strip or tile of a
// TIFF, though the program shows none of the first and needs no more than a few dozen of the
// second.
// The tile downloader and the image services share them (the downloader takes no arithmetic-
// coded JPEG).
#pragma once

#include <QIODevice>
#include <QSize>

#include <cstdint>

namespace CabeceraImagen {

// ---- sizes from declared sides --------------------------------------------------------

// Products and sums of counts a file declares (sides, rows, bytes), never negative: one that
// would pass INT64_MAX stays there, so that sides near 2^31 read as far too large instead of
// wrapping round to a small or negative count.
std::int64_t MultiplicarSaturado(std::int64_t a, std::int64_t b);
std::int64_t SumarSaturado(std::int64_t a, std::int64_t b);

// ---- limits ---------------------------------------------------------------------------

// Pixels a decode reads at most, whatever it gives: a decoder's time goes with the pixels it
// reads, even where it keeps none of them (a 1-bit PNG of 100000 × 100000 zero rows, 1.2 MB,
// takes 12 s to read into 4096 × 4096). The largest pictures the program is for are the largest
// published Earth maps, 43200 × 21600 (933 million pixels), which the globe shows at
// 8192 × 4096; 2^30 holds them with 15 % to spare. A file that declares more is refused as too
// large (Estructura::Enorme) as soon as its header declares the size (a BMP of a kind no reader
// here reads is that, NoAdmitida, whatever size it declares).
inline constexpr std::int64_t MAX_PIXELES = std::int64_t{1} << 30;
// Whether sides that large are past MAX_PIXELES.
bool PixelesExcesivos(std::int64_t ancho, std::int64_t alto);

// Each of the limits below well above what real encoders write, well below what makes a decoder
// slow: a file past one is refused as damaged (Estructura::Desmedida), whatever decoder would
// read it.

// Scans of a JPEG that hold a component. Each costs the decoder a pass over every block of the
// component (at 8192 × 4096 a few ms), and a progressive decoder reads them all before the
// first row comes out. libjpeg's progressive scripts hold a component in at most 6 scans;
// mozjpeg and jpegtran's optimisers choose a few more; the finest script jpegtran -scans takes
// from a user codes each of a component's 64 coefficients in a scan of its own.
inline constexpr int MAX_ESCANEOS_COMPONENTE_JPEG = 64;
// Markers of a JPEG outside its entropy-coded data (segments, and the stray markers a decoder
// passes over). libjpeg appends every comment and APP1 or APP2 segment to a list it walks from
// its head each time, so n of them cost n² / 2 steps (65,500 take seconds). A real file holds
// a dozen: the tables of each scan, EXIF, XMP (its extension a segment every 64 KB), an ICC
// profile in at most 255 segments, Photoshop's resources; 1,024 leaves room for them all.
inline constexpr int MAX_MARCAS_JPEG = 1024;
// Metadata a decoder keeps whole: a JPEG's APPn and comment segments (which of them depends on
// the decoder: all count); a PNG's text (tEXt, zTXt and iTXt, compressed ones as they
// inflate), colour profile (iCCP, inflated), EXIF (eXIf) and suggested palettes (sPLT). The
// decoders copy each into memory and text into strings, several times over: 100 MB of JPEG
// comments took 900 MB, a thousand PNG comments of 4 MB once inflated (4 KB each in the file)
// 22 s. The largest real metadata are colour profiles (printer profiles with tables, a few MB)
// and XMP with a depth map or the original picture embedded (a few MB): 16 MiB holds any.
// Chunks no decoder keeps (a PNG's private chunks) cost only their reading and are not counted.
inline constexpr std::int64_t MAX_BYTES_METADATOS = std::int64_t{16} << 20;  // bytes
// Metadata chunks of a PNG: libpng keeps the first 1,000 text, palette and private chunks and
// passes over the rest with a warning each; real files hold a handful.
inline constexpr int MAX_TROZOS_METADATOS_PNG = 1000;
// Chunks of a PNG in all. Real files split their pixel data into chunks of 8 KB (libpng) to
// 1 MB: a 21600 × 10800 RGB picture, 700 MB of rows, in 8 KB chunks of its compressed data is
// fewer than 90,000; 262,144 hold 2 GB. A million empty chunks cost a decoder a second.
inline constexpr int MAX_TROZOS_PNG = 1 << 18;
// Strips or tiles of a TIFF's picture (the first directory's, the one decoded). libtiff's decoder
// spends 5 to 7 µs on each whatever it holds: a million strips of one row, 8 MB of offsets to
// the same bytes, took 5.6 s and 416 MB; 65,536 take 0.4 to 0.5 s, 32,768 under a quarter of a
// second. Real encoders write fewer: for a 43200 × 21600 RGB Earth map tiffcp and ImageMagick
// write 16 rows a strip (1,350 strips), GraphicsMagick 8 (2,700), Pillow with LZW or deflate one
// row a strip (21,600, as tiffcp -r 1 does), tiffcp -t tiles of 256 × 256 (14,365); for a
// 64 × 100000 RGB strip 19 (tiffcp, ImageMagick, GraphicsMagick) to 294 (Pillow); libtiff's
// strips of 8 KB give the largest picture the memory budget decodes (256 MiB) 32,768, the limit.
inline constexpr std::int64_t MAX_TROZOS_TIFF = std::int64_t{1} << 15;
// Directories (pages) of a TIFF, in the chain from the header. Qt's decoder reads only the first
// (a million cost it nothing), but libtiff walks them all where pages are counted, and so does
// this check to find the chain's end: 65,536 take it 17 ms. Real files hold one to a few
// thousand (scanned documents, image stacks: tiffcp and convert write as many as they are given).
inline constexpr int MAX_DIRECTORIOS_TIFF = 1 << 16;

// ---- formats --------------------------------------------------------------------------

enum class Formato { Ninguno, Jpeg, Png, Bmp, Tiff, Gif };

// The format by the file's first bytes (8 are enough); Ninguno for anything else. TIFF is
// classic ("II*\0", "MM\0*") or BigTIFF ("II+\0", "MM\0+"), which its decoder reads alike.
Formato FormatoPorFirma(const QByteArray& primeros);
// The decoder's name of the format ("jpeg", "png"...); empty for Ninguno.
const char* NombreFormato(Formato f);

// ---- structure ------------------------------------------------------------------------

enum class Estructura {
    Completa,    // every part the size needs is there
    Danada,      // cut short, inconsistent, or too little data for the size it declares
    NoAdmitida,  // a kind of the format the decoders do not take (lossless or hierarchical JPEG...)
    Desmedida,   // past one of the limits above: far more work for a decoder than any real file
    Enorme,      // more pixels than MAX_PIXELES: the size is known (in the info), nothing after it
                 // is read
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
    bool Aritmetica = false;              // arithmetic-coded (SOF9, SOF10), not Huffman-coded
    std::int64_t BytesCoeficientes = 0;  // what the decoder keeps whole while decoding
                                         // (progressive, or scans of fewer than all
                                         // components); 0 otherwise
};

struct InfoBmp {
    std::uint32_t Cabecera = 0;       // the info header's size in bytes (12, or 40 and more)
    QSize Tamano;                     // pixels (the height without its sign)
    bool DesdeArriba = false;         // a negative height: the first row in the file is the top
    int Bits = 0;                     // a pixel
    std::uint32_t Compresion = 0;     // 0 none, 1 and 2 run-length 8- and 4-bit, 3 and 6 masks...
    std::int64_t InicioPixeles = 0;   // the file position of the pixel data
    std::int64_t InicioPaleta = 0;    // the file position of the palette
    int Colores = 0;                  // entries in the palette (at most 256)
    int BytesColor = 4;               // bytes an entry (3 in the old core header)
};

struct InfoGif {
    QSize Pantalla;  // the logical screen: the picture its first frame is painted on
    QSize Marco;     // the first frame's own size
};

struct InfoTiff {
    QSize Tamano;                // pixels, from the first directory
    std::int64_t Trozos = 0;     // strips or tiles of the first directory's picture
    bool Mosaico = false;        // tiles rather than strips
    int Directorios = 0;         // in the chain from the header
};

// The PNG read from the device's position 0 (the device is left anywhere).
Estructura ExaminarPng(QIODevice& d, InfoPng* info = nullptr);
// The JPEG read from the device's position 0 (the device is left anywhere). Arithmetic-coded
// frames are a kind no decoder takes (NoAdmitida) unless aritmetica says the decoder reads them;
// then they meet the same limits as Huffman-coded ones.
Estructura ExaminarJpeg(QIODevice& d, InfoJpeg* info = nullptr, bool aritmetica = false);
// The TIFF (classic or BigTIFF, either byte order) read from the device's position 0: the
// directory chain, which must end without a loop within MAX_DIRECTORIOS_TIFF, and the first
// directory, which must lie in the file with its strip or tile offsets and the other arrays
// its decode uses, and declare a size and at most MAX_TROZOS_TIFF strips or tiles, and at least
// as many offsets and byte counts as its size needs, no count 0 and no offset inside the header
// (Danada otherwise), and an ExtraSamples that names no more samples than a pixel holds after
// its colours (a pixel of fewer samples than its colour model and no ExtraSamples, L* alone or
// two inks, is a kind no decoder reads, not damaged).
// Directories after the first are counted, not read: one whose place is past the end of the
// file ends the chain, as the decoder ends it.
Estructura ExaminarTiff(QIODevice& d, InfoTiff* info = nullptr);
// Whether the decode of a TIFF's picture of this photometric interpretation, compression and
// planar configuration uses the array of this tag, so that a file without it whole is damaged:
// its strip or tile tables always; a palette's colour map; CIE L*a*b*'s white point (libtiff
// converts L*a*b* to RGB by it); YCbCr's subsampling, and its coefficients and reference black
// and white where libtiff converts YCbCr itself (not JPEG in one plane, which libjpeg converts
// by its own constants); JPEG's tables. No decode here uses a transfer function or primaries,
// nor any of these arrays on another kind (a white point on RGB). False for any other tag.
bool ArrayUsadoTiff(std::uint16_t etiqueta, std::uint64_t fotometrica, std::uint64_t compresion, bool unPlano);
// The logical screen a GIF declares in its first 10 bytes: the picture its decoder paints the
// first frame on, whatever the frame's own size (invalid when the bytes are too few).
QSize PantallaGif(const QByteArray& primeros);
// The GIF read from the device's position 0 up to its first frame's image data: a screen past
// MAX_PIXELES is too large; a file that ends before that frame's data, or holds no frame, is
// damaged, and so is a frame whose LZW codes give fewer pixels than it has on the screen, as
// its decoder counts them (the strings' lengths, never a pixel; the walk stops once they are
// all there, so a frame costs at most one read of its data). What its decoder paints then is
// what it never had: transparent or the background, 96 % of a picture cut early. Neither the
// end code, the empty block after the data nor the trailer is needed where every pixel is
// there: encoders leave them out, and the decoder shows such a frame whole. Codes that are not
// a well-formed LZW stream are left to the decoder.
Estructura ExaminarGif(QIODevice& d, InfoGif* info = nullptr);
// The BMP read from the device's position 0: its headers, whether it is a kind BmpLeible says
// yes to (NoAdmitida otherwise, whatever size it declares: the kind is read before the size),
// and whether its data reaches the end of the picture: every row for uncompressed pixels; for
// run-length codes an end-of-picture code, or codes that reach the last row's last pixel (the
// pixels they leave unset on the way are transparent; only the codes are read). Sides that do
// not fit an int are damaged.
Estructura ExaminarBmp(QIODevice& d, InfoBmp* info = nullptr);
// Whether the program's BMP reader (services/LectorBmp) reads a BMP of this info header size,
// bits a pixel and compression: run-length codes at 8 bits (RLE8) or 4 (RLE4), after a header
// of any size; with a header of 12, 40, 52, 56, 64, 108 or 124 bytes, uncompressed pixels of 1,
// 4, 8, 16, 24 or 32 bits, and bit masks, without alpha (3) or with (6), at 16 or 32 bits. Not:
// OS/2's shortened headers and other sizes, 2 or 64 bits a pixel, JPEG or PNG inside, CMYK,
// OS/2's Huffman or 24-bit run-length coding. The planes field is not read: every BMP has one.
bool BmpLeible(std::uint32_t cabecera, int bits, std::uint32_t compresion);

}  // namespace CabeceraImagen
