// The structure checks on any bytes: each reads the same bytes as a PNG, a JPEG and a BMP (the
// checks must hold whatever the signature says), then by their signature.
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
    CabeceraImagen::ExaminarPng(b, &png);
    CabeceraImagen::ExaminarJpeg(b, &jpeg);
    CabeceraImagen::ExaminarBmp(b, &bmp);
    CabeceraImagen::PantallaGif(bytes);
    CabeceraImagen::NombreFormato(CabeceraImagen::FormatoPorFirma(bytes));
    return 0;
}
