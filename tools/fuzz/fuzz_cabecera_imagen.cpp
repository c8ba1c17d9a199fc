// The structure checks on any bytes: each reads the same bytes as a PNG, a JPEG (with and
// without arithmetic-coded frames), a BMP, a TIFF and a GIF (the checks must hold whatever the
// signature says), then by their signature.
#include "services/CabeceraImagen.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* datos, std::size_t n) {
    const QByteArray bytes(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(n));
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    CabeceraImagen::InfoPng png;
    CabeceraImagen::InfoJpeg jpeg;
    CabeceraImagen::InfoBmp bmp;
    CabeceraImagen::InfoTiff tiff;
    CabeceraImagen::InfoGif gif;
    CabeceraImagen::ExaminarPng(b, &png);
    CabeceraImagen::ExaminarJpeg(b, &jpeg);
    CabeceraImagen::ExaminarJpeg(b, &jpeg, true);
    CabeceraImagen::ExaminarBmp(b, &bmp);
    CabeceraImagen::ExaminarTiff(b, &tiff);
    CabeceraImagen::ExaminarGif(b, &gif);
    CabeceraImagen::PantallaGif(bytes);
    CabeceraImagen::NombreFormato(CabeceraImagen::FormatoPorFirma(bytes));
    return 0;
}
