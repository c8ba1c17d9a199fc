#include "servidor_prueba.h"

#include "ayuda_tiles.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

ServidorPrueba::ServidorPrueba() {
    porDefecto_.estado = 404;
    porDefecto_.tipo = "text/html";
    porDefecto_.cuerpo = "<html>no</html>";
    contexto_ = new QObject;
    contexto_->moveToThread(&hilo_);
    QObject::connect(&hilo_, &QThread::finished, contexto_, &QObject::deleteLater);
    hilo_.start();
    QMetaObject::invokeMethod(
        contexto_,
        [this] {
            servidor_ = new QTcpServer;
            servidor_->listen(QHostAddress::LocalHost, 0);
            puerto_ = servidor_->serverPort();
            QObject::connect(servidor_, &QTcpServer::newConnection, servidor_, [this] { AlConectar(); });
        },
        Qt::BlockingQueuedConnection);
}

ServidorPrueba::~ServidorPrueba() {
    QMetaObject::invokeMethod(
        contexto_, [this] { delete servidor_; }, Qt::BlockingQueuedConnection);
    hilo_.quit();
    hilo_.wait();
}

QString ServidorPrueba::Base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(puerto_);
}

void ServidorPrueba::Responder(const QString& ruta, const Respuesta& respuesta) {
    QMutexLocker l(&mutex_);
    respuestas_[ruta] = respuesta;
}

void ServidorPrueba::ResponderPorDefecto(const Respuesta& respuesta) {
    QMutexLocker l(&mutex_);
    porDefecto_ = respuesta;
}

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

void ServidorPrueba::AlConectar() {
    while (QTcpSocket* s = servidor_->nextPendingConnection()) {
        s->setParent(servidor_);
        auto* pedido = new QByteArray;
        QObject::connect(s, &QObject::destroyed, [pedido] { delete pedido; });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, pedido] {
            pedido->append(s->readAll());
            const qsizetype fin = pedido->indexOf("\r\n\r\n");
            if (fin < 0) return;
            const QList<QByteArray> lineas = pedido->left(fin).split('\n');
            pedido->remove(0, fin + 4);
            const QList<QByteArray> primera = lineas.value(0).trimmed().split(' ');
            const QString ruta = QString::fromLatin1(primera.value(1));
            QByteArray agente, acepta;
            for (const QByteArray& linea : lineas) {
                const QByteArray l = linea.trimmed();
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
            if (r.modo == Respuesta::Modo::Mudo) return;
            if (r.modo == Respuesta::Modo::Reiniciado) {
                // No lingering: the close sends a reset, not an orderly end.
                const linger sinEspera{1, 0};
                setsockopt(static_cast<int>(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &sinEspera, sizeof sinEspera);
                s->abort();
                return;
            }
            const qint64 anunciada = r.longitudAnunciada >= 0 ? r.longitudAnunciada : r.cuerpo.size();
            QByteArray salida = "HTTP/1.1 " + QByteArray::number(r.estado) + " Respuesta\r\n";
            salida += "Content-Type: " + r.tipo + "\r\n";
            salida += "Content-Length: " + QByteArray::number(anunciada) + "\r\n";
            salida += "Connection: close\r\n\r\n";
            salida += r.modo == Respuesta::Modo::Cortado ? r.cuerpo.left(r.enviar) : r.cuerpo;
            const QPointer<QTcpSocket> destino(s);
            const auto enviar = [destino, salida] {
                if (!destino) return;
                destino->write(salida);
                destino->disconnectFromHost();
            };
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

ServidorPrueba::Respuesta ServidorPrueba::Respuesta::Cortada(QByteArray cuerpo, qint64 anunciada, qint64 enviar) {
    Respuesta r = Con(200, std::move(cuerpo));
    r.modo = Modo::Cortado;
    r.longitudAnunciada = anunciada;
    r.enviar = enviar;
    return r;
}

std::vector<ServidorPrueba::Caso> ServidorPrueba::CasosDeRespuesta() {
    using R = Respuesta;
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
    };
}
