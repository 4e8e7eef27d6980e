#pragma once

// A small real HTTP/1.1 server on a loopback port, for testing the network services against a
// peer that parses what they send. It records every request and answers with what the test
// chose; it can also accept a connection and stay silent. One request per connection: every
// answer closes the connection.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <utility>
#include <vector>

class QTcpSocket;

namespace PeloraTest {

using RawHeaders = std::vector<std::pair<QByteArray, QByteArray>>;

struct ReceivedRequest {
    QByteArray method;
    QByteArray target;   // path and query as sent
    RawHeaders headers;  // in the order received
    QByteArray body;

    // Value of the last header with this name (case-insensitive), empty when absent.
    QByteArray header(const QByteArray& name) const;
    int header_count(const QByteArray& name) const;
};

struct CannedResponse {
    int status = 200;
    QByteArray body;
    RawHeaders headers;
    bool silent = false;  // accept the request and never answer
    // Hostile peers: send the body one byte every drip_ms milliseconds, or leave out the
    // Content-Length header (the body then ends when the connection closes), or declare a length
    // and send only what `body` holds, keeping the connection open.
    int drip_ms = 0;
    bool send_length = true;
    qint64 declared_length = -1;
};

class LocalHttpServer : public QObject {
public:
    LocalHttpServer();
    ~LocalHttpServer() override;

    // "http://127.0.0.1:<port>" + path.
    QString url(const QString& path = QStringLiteral("/")) const;
    quint16 port() const;

    void set_response(CannedResponse response);
    void set_handler(std::function<CannedResponse(const ReceivedRequest&)> handler);

    const std::vector<ReceivedRequest>& requests() const { return requests_; }

private:
    void on_connection();
    void on_data(QTcpSocket* socket);
    // Returns true once a whole request has been taken from `buffer` into `out`.
    static bool parse(QByteArray& buffer, ReceivedRequest& out, bool& malformed);
    void answer(QTcpSocket* socket, const CannedResponse& response);
    void drip(QTcpSocket* socket, QByteArray rest, int interval_ms);

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    std::function<CannedResponse(const ReceivedRequest&)> handler_;
    std::vector<ReceivedRequest> requests_;
};

}  // namespace PeloraTest
