// Shared by the terrain and horizon suites: a temporary tile cache, generated Terrarium tiles
// and a terrain server on 127.0.0.1 that runs on its own thread (the blocking downloads keep the
// test's thread waiting).
#pragma once

#include "app/modGDIPlus.h"
#include "map/modDEM.h"
#include "map/modHTTP.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace apoyo_dem {

// A ground height in metres of a world pixel (px, py) at zoom 12.
using AlturaMundo = std::function<double(std::int64_t px, std::int64_t py)>;

// Terrarium bytes of a height.
inline void CodificarTerrarium(double h, int& r, int& g, int& b) {
    const double v = h + 32768.0;
    const double entero = std::floor(v);
    r = static_cast<int>(entero) / 256;
    g = static_cast<int>(entero) % 256;
    b = static_cast<int>((v - entero) * 256.0);
}

// A tile image (ancho x alto) whose pixel (c, f) holds altura(tx * 256 + c, ty * 256 + f).
inline QImage ImagenTile(std::int32_t tx, std::int32_t ty, const AlturaMundo& altura, int ancho = 256, int alto = 256) {
    QImage img(ancho, alto, QImage::Format_RGB32);
    for (int f = 0; f < alto; ++f)
        for (int c = 0; c < ancho; ++c) {
            int r = 0, g = 0, b = 0;
            CodificarTerrarium(altura(std::int64_t{tx} * 256 + c, std::int64_t{ty} * 256 + f), r, g, b);
            img.setPixel(c, f, qRgb(r, g, b));
        }
    return img;
}

inline QByteArray Png(const QImage& img) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

inline void GuardarTile(std::int32_t tx, std::int32_t ty, const QByteArray& png) {
    const QString ruta = modHTTP::RutaTileDEM(modDEM::ZOOM_DEM, tx, ty);
    QDir().mkpath(QFileInfo(ruta).path());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png);
}

// A closed port: downloads fail at once, never reaching the Internet.
inline constexpr char SERVIDOR_CERRADO[] = "http://127.0.0.1:9";

// A temporary cache root for modHTTP, with the terrain server pointed at a closed port, the image
// services started and no tile nor profile in memory.
class CacheTemporal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(modGDIPlus::IniciarGDIPlus());
        modHTTP::InicializarHTTP(dir_.path());
        servidoresPrevios_ = modHTTP::Servidores();
        ApuntarServidorDEM(QString::fromLatin1(SERVIDOR_CERRADO));
        modDEM::LiberarTilesDEM();
        modDEM::OlvidarPerfil();
    }
    void TearDown() override {
        modDEM::LiberarTilesDEM();
        modDEM::OlvidarPerfil();
        modHTTP::EstablecerServidores(servidoresPrevios_);
    }
    static void ApuntarServidorDEM(const QString& base) {
        modHTTP::ServidoresTiles s = modHTTP::Servidores();
        s.dem = base;
        modHTTP::EstablecerServidores(s);
    }
    QString Raiz() const { return modHTTP::RutaCache(); }

    QTemporaryDir dir_;
    modHTTP::ServidoresTiles servidoresPrevios_;
};

// A tiny HTTP/1.1 server on 127.0.0.1 answering "/elevation-tiles-prod/terrarium/12/x/y.png"
// with the tile of a height function, counting the requests of every tile. One connection at a
// time, closed after each answer; every wait is bounded.
class ServidorTerreno {
public:
    explicit ServidorTerreno(AlturaMundo altura) : altura_(std::move(altura)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int uno = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
        sockaddr_in dir{};
        dir.sin_family = AF_INET;
        dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        dir.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&dir), sizeof dir);
        ::listen(fd_, 16);
        socklen_t largo = sizeof dir;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&dir), &largo);
        puerto_ = ntohs(dir.sin_port);
        hilo_ = std::thread([this] { Servir(); });
    }
    ~ServidorTerreno() {
        parar_ = true;
        hilo_.join();
        ::close(fd_);
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(puerto_); }
    int Peticiones(std::int32_t tx, std::int32_t ty) const {
        std::lock_guard<std::mutex> l(m_);
        const auto it = cuenta_.find({tx, ty});
        return it == cuenta_.end() ? 0 : it->second;
    }
    int PeticionesTotales() const {
        std::lock_guard<std::mutex> l(m_);
        int n = 0;
        for (const auto& [t, c] : cuenta_) n += c;
        return n;
    }

private:
    void Servir() {
        while (!parar_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            Atender(c);
            ::close(c);
        }
    }
    void Atender(int c) {
        std::string pedido;
        char buf[2048];
        while (pedido.find("\r\n\r\n") == std::string::npos && pedido.size() < 16384) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            pedido.append(buf, static_cast<std::size_t>(n));
        }
        int z = 0, x = 0, y = 0;
        QByteArray cuerpo;
        int estado = 404;
        if (std::sscanf(pedido.c_str(), "GET /elevation-tiles-prod/terrarium/%d/%d/%d.png", &z, &x, &y) == 3 && z == 12) {
            {
                std::lock_guard<std::mutex> l(m_);
                ++cuenta_[{x, y}];
            }
            cuerpo = Png(ImagenTile(x, y, altura_));
            estado = 200;
        }
        std::string cabecera = "HTTP/1.1 " + std::to_string(estado) + (estado == 200 ? " OK" : " Not Found") +
                               "\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                               std::to_string(cuerpo.size()) + "\r\n\r\n";
        std::string todo = cabecera + std::string(cuerpo.constData(), static_cast<std::size_t>(cuerpo.size()));
        std::size_t enviado = 0;
        while (enviado < todo.size()) {
            const ssize_t n = ::send(c, todo.data() + enviado, todo.size() - enviado, MSG_NOSIGNAL);
            if (n <= 0) return;
            enviado += static_cast<std::size_t>(n);
        }
    }

    AlturaMundo altura_;
    int fd_ = -1;
    int puerto_ = 0;
    std::atomic<bool> parar_{false};
    std::thread hilo_;
    mutable std::mutex m_;
    std::map<std::pair<int, int>, int> cuenta_;
};

}  // namespace apoyo_dem

namespace apoyo_dem {

// Flat ground at 0 m with a north-south ridge of alturaM metres between the world pixel columns
// desdePx and hastaPx (zoom 12), and every tile of the 50 km zone of (lat, lon) written into the
// cache except those in omitir.
struct Cresta {
    std::int64_t desdePx = 0, hastaPx = 0;
    double alturaM = 0;
    double operator()(std::int64_t px, std::int64_t) const { return px >= desdePx && px <= hastaPx ? alturaM : 0.0; }
};

// A ridge from kmDesde to kmHasta east of the point (approximate: the pixel size at its latitude).
inline Cresta CrestaAlEste(double lat, double lon, double kmDesde, double kmHasta, double alturaM) {
    double x = 0, y = 0;
    modDEM::LatLonAPixelDEM(lon, lat, x, y);
    const double mPorPixel = 40075016.686 * std::cos(lat * modDEM::PI / 180.0) / modDEM::ANCHO_MUNDO_DEM;
    return Cresta{static_cast<std::int64_t>(x + kmDesde * 1000.0 / mPorPixel),
                  static_cast<std::int64_t>(x + kmHasta * 1000.0 / mPorPixel), alturaM};
}

inline void GuardarZona(double lat, double lon, const Cresta& cresta,
                        const std::set<std::pair<std::int32_t, std::int32_t>>& omitir = {}) {
    std::vector<std::int32_t> txs, tys;
    const int n = modDEM::ListaTilesDEMZona(lat, lon, modDEM::RADIO_HORIZONTE_M, txs, tys);
    const QByteArray llano = Png(ImagenTile(0, 0, [](std::int64_t, std::int64_t) { return 0.0; }));
    for (int k = 0; k < n; ++k) {
        if (omitir.count({txs[k], tys[k]})) continue;
        const std::int64_t x0 = std::int64_t{txs[k]} * 256, x1 = x0 + 255;
        const bool toca = x1 >= cresta.desdePx && x0 <= cresta.hastaPx;
        GuardarTile(txs[k], tys[k], toca ? Png(ImagenTile(txs[k], tys[k], cresta)) : llano);
    }
}

}  // namespace apoyo_dem
