#include "servidor_prueba.h"

#include "ayuda_tiles.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <cstddef>
#include <memory>

#include <netinet/in.h>
#include <linux/tcp.h>
#include <sys/socket.h>

// Paths with no answer of their own get this 404 page.
ServidorPrueba::ServidorPrueba() {
    porDefecto_.estado = 404;
    porDefecto_.tipo = "text/html";
    porDefecto_.cuerpo = "<html>no</html>";
    contexto_ = new QObject;
    contexto_->moveToThread(&hilo_);
    // The context is deleted on the server thread once that thread's loop ends.
    QObject::connect(&hilo_, &QThread::finished, contexto_, &QObject::deleteLater);
    hilo_.start();
    QMetaObject::invokeMethod(
        contexto_,
        [this] {
            // Made inside the server thread, so the listener and its sockets deliver their events
            // there; port 0 lets the system choose a free one.
            servidor_ = new QTcpServer;
            // Without a port every request fails at once, as if the server were down: say why.
            if (!servidor_->listen(QHostAddress::LocalHost, 0))
                qWarning("test server: no port on 127.0.0.1: %s", qUtf8Printable(servidor_->errorString()));
            // Stays 0 when listening failed, so Base() then names port 0.
            puerto_ = servidor_->serverPort();
            QObject::connect(servidor_, &QTcpServer::newConnection, servidor_, [this] { AlConectar(); });
        },
        Qt::BlockingQueuedConnection);
}

// Deleting the listener on its own thread also takes the sockets still parented to it; only then
// is the thread stopped.
ServidorPrueba::~ServidorPrueba() {
    QMetaObject::invokeMethod(
        contexto_, [this] { delete servidor_; }, Qt::BlockingQueuedConnection);
    hilo_.quit();
    hilo_.wait();
}

QString ServidorPrueba::Base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(puerto_);
}

// A later call replaces the answer for the same path; a request copies its answer when it arrives,
// so only later requests see the change.
void ServidorPrueba::Responder(const QString& ruta, const Respuesta& respuesta) {
    QMutexLocker l(&mutex_);
    respuestas_[ruta] = respuesta;
}

void ServidorPrueba::ResponderPorDefecto(const Respuesta& respuesta) {
    QMutexLocker l(&mutex_);
    porDefecto_ = respuesta;
}

void ServidorPrueba::RetenerCuerpos() {
    retenidos_ = true;
}

// Clearing the flag alone would not resume the feeders, which run on bytesWritten and that no
// longer fires once the buffer drained; so each one is called on the server thread. Feeders of
// closed sockets do nothing, their QPointer being null.
void ServidorPrueba::SoltarCuerpos() {
    retenidos_ = false;
    QMetaObject::invokeMethod(
        contexto_,
        [this] {
            for (const std::function<void()>& alimentar : alimentadores_) alimentar();
        },
        Qt::BlockingQueuedConnection);
}

// Each accessor returns a copy taken under the mutex; paths, agents and Accept values are appended
// together, so one index describes one request.
QStringList ServidorPrueba::Rutas() const {
    QMutexLocker l(&mutex_);
    return rutas_;
}

QList<QByteArray> ServidorPrueba::Agentes() const {
    QMutexLocker l(&mutex_);
    return agentes_;
}

QList<QByteArray> ServidorPrueba::Aceptan() const {
    QMutexLocker l(&mutex_);
    return aceptan_;
}

quint16 ServidorPrueba::PuertoCerrado() {
    // A port below the ephemeral range: a port freed by a probe could be taken at once by the
    // server of a test running in parallel, which would then answer the "closed" requests.
    return 1;
}

QStringList ServidorPrueba::CerradasPorElCliente() const {
    QMutexLocker l(&mutex_);
    return cerradas_;
}

QStringList ServidorPrueba::Completas() const {
    QMutexLocker l(&mutex_);
    return completas_;
}

// Summed over every connection that answered this path; 0 for a path never seen.
qint64 ServidorPrueba::Enviados(const QString& ruta) const {
    QMutexLocker l(&mutex_);
    return enviados_.value(ruta, 0);
}

// False when the path has no open connection or the socket query fails, empty when the system's
// structure lacks the field, otherwise whether the client's window is shut. Runs on the server
// thread, which owns the sockets.
std::optional<bool> ServidorPrueba::ClienteSinLeer(const QString& ruta) const {
    std::optional<bool> sinLeer = false;
    QMetaObject::invokeMethod(
        contexto_,
        [&] {
            const QTcpSocket* s = conexiones_.value(ruta, nullptr);
            tcp_info info{};
            socklen_t largo = sizeof info;
            if (s == nullptr || ::getsockopt(static_cast<int>(s->socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &largo) != 0)
                return;
            // A system older than the field fills less of the structure.
            if (largo < offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd) {
                sinLeer.reset();
                return;
            }
            // The window the client announces is shut, or too small for one more segment.
            sinLeer = info.tcpi_snd_wnd < info.tcpi_snd_mss;
        },
        Qt::BlockingQueuedConnection);
    return sinLeer;
}

namespace {

// What the server knows of one connection.
struct Conexion {
    QByteArray pedido;         // bytes of the request read so far
    QString ruta;              // path of the request being answered; empty before one came
    bool completa = false;     // the server has ended its answer and closes the connection
};

// One HTTP chunk: size in hex, CRLF, data, CRLF; 16384 bytes give the size line "4000" and 16392
// bytes in all.
QByteArray Trozo(const QByteArray& datos) {
    return QByteArray::number(datos.size(), 16) + "\r\n" + datos + "\r\n";
}

}  // namespace

void ServidorPrueba::AlConectar() {
    // Drains every queued connection, since several can arrive before one signal.
    while (QTcpSocket* s = servidor_->nextPendingConnection()) {
        s->setParent(servidor_);
        // Freed when its socket is destroyed; the handlers below use it only while the socket
        // lives.
        auto* con = new Conexion;
        QObject::connect(s, &QObject::destroyed, [con] { delete con; });
        // Bytes written before a request was read count under the empty path.
        QObject::connect(s, &QTcpSocket::bytesWritten, s, [this, con](qint64 n) {
            QMutexLocker l(&mutex_);
            enviados_[con->ruta] += n;
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, [this, s, con] {
            // A later connection for the same path may have replaced this one in the map, so only
            // this socket's own entry is removed. A connection that never sent a whole request
            // head records nothing.
            if (conexiones_.value(con->ruta) == s) conexiones_.remove(con->ruta);
            if (!con->ruta.isEmpty()) {
                QMutexLocker l(&mutex_);
                (con->completa ? completas_ : cerradas_) << con->ruta;
            }
            s->deleteLater();
        });
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, con] {
            con->pedido.append(s->readAll());
            // A head can arrive over several reads; nothing is answered until its blank line is
            // in.
            const qsizetype fin = con->pedido.indexOf("\r\n\r\n");
            if (fin < 0) return;
            const QList<QByteArray> lineas = con->pedido.left(fin).split('\n');
            // Bytes after the head stay for a next request on the same connection.
            con->pedido.remove(0, fin + 4);
            const QList<QByteArray> primera = lineas.value(0).trimmed().split(' ');
            // The second word of the request line: "GET /z/x.png HTTP/1.1" gives "/z/x.png"; an
            // empty path when it is missing.
            const QString ruta = QString::fromLatin1(primera.value(1));
            QByteArray agente, acepta;
            for (const QByteArray& linea : lineas) {
                const QByteArray l = linea.trimmed();
                // Header names match in any case; 11 and 7 are the lengths of the two prefixes,
                // and the last of repeated headers wins.
                if (l.toLower().startsWith("user-agent:")) agente = l.mid(11).trimmed();
                if (l.toLower().startsWith("accept:")) acepta = l.mid(7).trimmed();
            }
            Respuesta r;
            {
                QMutexLocker l(&mutex_);
                rutas_ << ruta;
                agentes_ << agente;
                aceptan_ << acepta;
                r = respuestas_.value(ruta, porDefecto_);
            }
            con->ruta = ruta;
            // Reset so a second request on the same connection is not taken as finished.
            con->completa = false;
            conexiones_[ruta] = s;
            // Nothing is written: the connection stays open until the client drops it, which
            // records the path as closed by the client.
            if (r.modo == Respuesta::Modo::Mudo) return;
            if (r.modo == Respuesta::Modo::Reiniciado) {
                // No lingering: the close sends a reset, not an orderly end.
                con->completa = true;  // closed by the server
                const linger sinEspera{1, 0};
                setsockopt(static_cast<int>(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &sinEspera, sizeof sinEspera);
                s->abort();
                return;
            }
            QByteArray salida = "HTTP/1.1 " + QByteArray::number(r.estado) + " Respuesta\r\n";
            salida += "Content-Type: " + r.tipo + "\r\n";
            // Timers and feeders can fire after the socket was deleted on disconnect; the guarded
            // pointer turns them into no-ops.
            const QPointer<QTcpSocket> destino(s);
            // No length and no closing zero-size chunk, so the body never ends for the client;
            // only TOPE_SIN_FIN bounds what is written.
            if (r.modo == Respuesta::Modo::SinFin) {
                salida += "Transfer-Encoding: chunked\r\n\r\n";
                s->write(salida);
                // Written as the client takes it: never more than 64 KiB waiting in this process.
                const auto alimentar = [this, destino] {
                    // The count of written bytes lives on the socket as a dynamic property, 0
                    // before the first write, and includes each chunk's framing.
                    static const QByteArray trozo = Trozo(QByteArray(16 * 1024, 'v'));
                    if (retenidos_) return;
                    while (destino && destino->state() == QAbstractSocket::ConnectedState &&
                           destino->bytesToWrite() < 64 * 1024 &&
                           destino->property("escritos").toLongLong() < TOPE_SIN_FIN) {
                        destino->write(trozo);
                        destino->setProperty("escritos", destino->property("escritos").toLongLong() + trozo.size());
                    }
                };
                if (r.demoraMs > 0) {
                    // A chunk a pause, as long as the last ones have left this process.
                    auto* ritmo = new QTimer(s);
                    ritmo->setTimerType(Qt::PreciseTimer);
                    QObject::connect(ritmo, &QTimer::timeout, s, [this, destino] {
                        static const QByteArray trozo = Trozo(QByteArray(TROZO_PAUSADO, 'p'));
                        if (retenidos_ || !destino || destino->state() != QAbstractSocket::ConnectedState ||
                            destino->bytesToWrite() > 0 || destino->property("escritos").toLongLong() >= TOPE_SIN_FIN)
                            return;
                        destino->write(trozo);
                        destino->setProperty("escritos", destino->property("escritos").toLongLong() + trozo.size());
                    });
                    ritmo->start(r.demoraMs);
                    return;
                }
                // Runs again each time queued bytes leave, is kept for SoltarCuerpos, and is
                // called once now to start the flow.
                QObject::connect(s, &QTcpSocket::bytesWritten, s, alimentar);
                alimentadores_.push_back(alimentar);
                alimentar();
                return;
            }
            // A negative announced length means the real body size; Cortada(body of 5000, 5000,
            // 2000) announces 5000 and sends 2000 before closing.
            const qint64 anunciada = r.longitudAnunciada >= 0 ? r.longitudAnunciada : r.cuerpo.size();
            salida += "Content-Length: " + QByteArray::number(anunciada) + "\r\n";
            salida += "Connection: close\r\n\r\n";
            salida += r.modo == Respuesta::Modo::Cortado ? r.cuerpo.left(r.enviar) : r.cuerpo;
            if (r.modo == Respuesta::Modo::Goteo) {
                auto* goteo = new QTimer(s);
                // What is left to write; a held last byte never leaves.
                auto resto = std::make_shared<QByteArray>(r.retenerFinal ? salida.chopped(1) : salida);
                const bool retener = r.retenerFinal;
                QObject::connect(goteo, &QTimer::timeout, s, [destino, con, goteo, resto, retener] {
                    if (!destino) return;
                    // Each tick of demoraMs sends at most GOTEO_BYTES of what is left.
                    destino->write(resto->left(GOTEO_BYTES));
                    resto->remove(0, GOTEO_BYTES);
                    if (!resto->isEmpty()) return;
                    goteo->stop();
                    if (retener) return;  // open until the client closes it
                    con->completa = true;
                    destino->disconnectFromHost();
                });
                goteo->start(r.demoraMs);
                return;
            }
            // disconnectFromHost closes only after the queued answer has been written, and the
            // connection then counts as complete.
            const auto enviar = [destino, con, salida] {
                if (!destino) return;
                con->completa = true;
                destino->write(salida);
                destino->disconnectFromHost();
            };
            // With the socket as context the delayed send is dropped if the socket is gone first.
            if (r.demoraMs > 0)
                QTimer::singleShot(r.demoraMs, s, enviar);
            else
                enviar();
        });
    }
}

ServidorPrueba::Respuesta ServidorPrueba::Respuesta::Con(int estado, QByteArray cuerpo, QByteArray tipo) {
    Respuesta r;
    r.estado = estado;
    r.cuerpo = std::move(cuerpo);
    r.tipo = std::move(tipo);
    return r;
}

ServidorPrueba::Respuesta ServidorPrueba::Respuesta::Muda() {
    Respuesta r;
    r.modo = Modo::Mudo;
    return r;
}

ServidorPrueba::Respuesta ServidorPrueba::Respuesta::Reiniciada() {
    Respuesta r;
    r.modo = Modo::Reiniciado;
    return r;
}

// A 200 whose header announces anunciada bytes while only the first enviar bytes of the body are
// sent.
ServidorPrueba::Respuesta ServidorPrueba::Respuesta::Cortada(QByteArray cuerpo, qint64 anunciada, qint64 enviar) {
    Respuesta r = Con(200, std::move(cuerpo));
    r.modo = Modo::Cortado;
    r.longitudAnunciada = anunciada;
    r.enviar = enviar;
    return r;
}

ServidorPrueba::Respuesta ServidorPrueba::Respuesta::SinFin() {
    Respuesta r;
    r.modo = Modo::SinFin;
    return r;
}

// The pause is the gap between chunks; each chunk waits until the previous one has left the
// process.
ServidorPrueba::Respuesta ServidorPrueba::Respuesta::SinFinPausado(int pausaMs) {
    Respuesta r = SinFin();
    r.demoraMs = pausaMs;
    return r;
}

ServidorPrueba::Respuesta ServidorPrueba::Respuesta::Goteo(QByteArray cuerpo, int pausaMs) {
    Respuesta r = Con(200, std::move(cuerpo));
    r.modo = Modo::Goteo;
    r.demoraMs = pausaMs;
    return r;
}

ServidorPrueba::Respuesta ServidorPrueba::Respuesta::GoteoRetenido(QByteArray cuerpo, int pausaMs) {
    Respuesta r = Goteo(std::move(cuerpo), pausaMs);
    r.retenerFinal = true;
    return r;
}

std::vector<ServidorPrueba::Caso> ServidorPrueba::CasosDeRespuesta() {
    using R = Respuesta;
    // 430 bytes of HTML, for the error and wrong-type cases.
    const QByteArray html = QByteArray("<html><body>No hay tal tesela</body></html>").repeated(10);
    return {
        {"good png", R::Con(200, ayuda::PngSolido(256, 256, QColor(1, 134, 160))), true, true},
        {"404 with a png body", R::Con(404, ayuda::PngSolido(256, 256, Qt::red)), false, false},
        {"500 with html", R::Con(500, html, "text/html"), false, false},
        {"200 with html", R::Con(200, html, "text/html"), false, false},
        {"jpeg", R::Con(200, ayuda::JpegSolido(256, 256, Qt::green), "image/jpeg"), false, true},
        {"99-byte png", R::Con(200, ayuda::CabeceraPng(256, 256, 99)), false, false},
        {"100-byte png", R::Con(200, ayuda::CabeceraPng(256, 256, 100)), true, false},
        {"101-byte png", R::Con(200, ayuda::CabeceraPng(256, 256, 101)), true, true},
        {"Content-Length 5000 closed at 2000", R::Cortada(ayuda::CabeceraPng(256, 256, 5000), 5000, 2000), false,
         false},
        {"600 KiB", R::Con(200, ayuda::CabeceraPng(256, 256, 600 * 1024)), false, false},
        {"30000 x 30000 png header", R::Con(200, ayuda::CabeceraPng(30000, 30000)), false, false},
        {"512 x 512 png", R::Con(200, ayuda::PngSolido(512, 512, Qt::black)), false, true},
        {"chunk longer than the body", R::Con(200, ayuda::PngTrozoDesmedido()), false, false},
        // The body limit itself, 524288 bytes: kept; one byte more: refused.
        {"512 KiB png", R::Con(200, ayuda::CabeceraPng(256, 256, 512 * 1024)), true, true},
        {"512 KiB and 1 byte png", R::Con(200, ayuda::CabeceraPng(256, 256, 512 * 1024 + 1)), false, false},
    };
}
