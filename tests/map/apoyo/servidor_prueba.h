// A small HTTP server on 127.0.0.1 for the download tests, running on its own thread (a blocking
// download waits on the test's thread). Each path gets a scripted answer; every request is
// recorded.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

class ServidorPrueba {
public:
    struct Respuesta {
        enum class Modo {
            Normal,   // status line, headers, the whole body, then close
            Mudo,     // reads the request and never answers
            Cortado,  // announces longitudAnunciada bytes, sends enviar bytes, then closes
            Reiniciado,  // reads the request and resets the connection, answering nothing
            SinFin,   // status 200, Transfer-Encoding: chunked, chunks without end (see TOPE_SIN_FIN);
                      // with demoraMs, one chunk of TROZO_PAUSADO bytes every demoraMs
            Goteo,    // the whole answer, a few bytes every demoraMs, then closes; with
                      // retenerFinal, its last byte held until the client closes the connection
        };
        int estado = 200;
        QByteArray tipo = "image/png";
        QByteArray cuerpo;
        Modo modo = Modo::Normal;
        qint64 longitudAnunciada = -1;  // Content-Length; -1: the body's length
        qint64 enviar = -1;             // bytes of the body sent in Cortado
        int demoraMs = 0;               // the answer leaves this long after the request (others meanwhile);
                                        // in Goteo and a paced SinFin, the pause between two pieces of it
        bool retenerFinal = false;      // Goteo: all but the last byte, then nothing until the client goes

        static Respuesta Con(int estado, QByteArray cuerpo, QByteArray tipo = "image/png");
        static Respuesta Muda();
        static Respuesta Reiniciada();
        // Announces `anunciada` bytes, sends the first `enviar` of cuerpo and closes.
        static Respuesta Cortada(QByteArray cuerpo, qint64 anunciada, qint64 enviar);
        // An answer that never ends: 16 KiB chunks written as fast as the client reads them.
        static Respuesta SinFin();
        // An answer that never ends, at the pace of a real link: a chunk of TROZO_PAUSADO bytes
        // every pausaMs (none while the client leaves the last ones unread).
        static Respuesta SinFinPausado(int pausaMs);
        // The whole answer of cuerpo, GOTEO_BYTES bytes every pausaMs.
        static Respuesta Goteo(QByteArray cuerpo, int pausaMs);
        // The answer of cuerpo dripped as Goteo does, but for its last byte, which is held with the
        // connection open until the client closes it: the download can only end by the client's
        // giving it up (a client's inactivity time-out counts from the last byte dripped).
        static Respuesta GoteoRetenido(QByteArray cuerpo, int pausaMs);
    };

    // An endless answer stops growing once this much has been written to its connection (which
    // stays open): a client that reads without limit holds the bytes, not the test machine. Far
    // beyond what a client that limits its reading takes in while its limit is on the way to its
    // network thread, on a machine however loaded (seen: 128 MiB in 0.3 s).
    static constexpr qint64 TOPE_SIN_FIN = 1024LL * 1024 * 1024;
    static constexpr qint64 GOTEO_BYTES = 64;
    static constexpr qint64 TROZO_PAUSADO = 64 * 1024;

    // The scripted answers both download paths are checked against, with what each path does:
    // the blocking one (terrain tiles, PNG only, exactly 256 x 256, at least 100 bytes) and the
    // queued one (PNG or JPEG, at least 101 bytes).
    struct Caso {
        const char* nombre;
        Respuesta respuesta;
        bool guardaSincrona;
        bool guardaCola;
    };
    static std::vector<Caso> CasosDeRespuesta();

    ServidorPrueba();
    ~ServidorPrueba();

    // "http://127.0.0.1:<port>"
    QString Base() const;
    void Responder(const QString& ruta, const Respuesta& respuesta);
    void ResponderPorDefecto(const Respuesta& respuesta);

    QStringList Rutas() const;          // paths requested, in order
    QList<QByteArray> Agentes() const;  // User-Agent of each request
    QList<QByteArray> Aceptan() const;  // Accept of each request
    // Paths of the requests whose connection the client closed before the answer was complete
    // (a request given up, a body refused), in the order the closes came.
    QStringList CerradasPorElCliente() const;
    // Paths of the requests whose connection the server closed itself (its answer written, whole or
    // cut, or a reset), in that order.
    QStringList Completas() const;
    // Bytes written for the answers to that path so far (status line and headers included).
    qint64 Enviados(const QString& ruta) const;
    // The client has stopped reading the answer to ruta: the receive window its system announces
    // for that connection is shut (its buffers are full), so no more of the answer can leave. False
    // when there is no such connection open; nothing when this system does not tell the window.
    std::optional<bool> ClienteSinLeer(const QString& ruta) const;

    // While held, an endless answer sends its status line and headers and no chunk until the
    // bodies are let go: the test knows the client has done all it does before its body comes.
    void RetenerCuerpos();
    void SoltarCuerpos();

    // A port on 127.0.0.1 where nothing listens.
    static quint16 PuertoCerrado();

private:
    void AlConectar();

    QThread hilo_;
    QObject* contexto_ = nullptr;     // lives in hilo_
    QTcpServer* servidor_ = nullptr;  // lives in hilo_
    quint16 puerto_ = 0;
    mutable QMutex mutex_;
    QMap<QString, Respuesta> respuestas_;
    Respuesta porDefecto_;
    QStringList rutas_;
    QList<QByteArray> agentes_;
    QList<QByteArray> aceptan_;
    QStringList cerradas_;
    QStringList completas_;
    QMap<QString, qint64> enviados_;
    std::atomic<bool> retenidos_{false};
    std::vector<std::function<void()>> alimentadores_;  // of the endless answers; used in hilo_
    QMap<QString, QTcpSocket*> conexiones_;  // the open connection answering each path; used in hilo_
};
