/*
 * Serves HTTP/1.1 requests from Qt signals and timers, so the test must run the event loop for
 * anything to happen. Bytes gather per socket in buffers_ until parse() can take a whole request;
 * on_data() then records it, asks handler_ for the response and passes that to answer(), which
 * writes it at once or leaves the body to drip(). The keys of buffers_ are also the list of open
 * sockets, which the destructor relies on. The response must be chosen before the request arrives.
 */
#include "local_http_server.h"

#include <QPointer>
#include <QTimer>

#include <QHostAddress>
#include <QTcpSocket>

namespace PeloraTest {
namespace {

// Codes not listed, such as the 400 for a malformed request, get the placeholder "Status".
QByteArray reason_phrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Decodes a chunked body from the front of `data`; returns false while it is incomplete.
bool take_chunked(QByteArray& data, QByteArray& body)
{
    // Collected apart from body, and data is cut only at the end, because an incomplete body is
    // decoded again from the front when more bytes arrive.
    QByteArray decoded;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype line_end = data.indexOf("\r\n", pos);
        if (line_end < 0)
            return false;
        bool ok = false;
        // The size is hexadecimal and anything after a semicolon is ignored: "1A;x=1" gives 26.
        const qsizetype size = data.mid(pos, line_end - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok)
            return false;
        pos = line_end + 2;
        if (size == 0) {
            const qsizetype trailer_end = data.indexOf("\r\n", pos);
            if (trailer_end < 0)
                return false;
            data.remove(0, trailer_end + 2);
            body = decoded;
            return true;
        }
        // The 2 is the line break after the chunk. For "5", "hello", "0" and an empty line, pos
        // goes from 3 to 10, then to 13, and 15 bytes are removed.
        if (data.size() < pos + size + 2)
            return false;
        decoded += data.mid(pos, size);
        pos += size + 2;
    }
}

}  // namespace

QByteArray ReceivedRequest::header(const QByteArray& name) const
{
    QByteArray value;
    for (const auto& [key, text] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            value = text;
    }
    return value;
}

// Tells a repeated header from a single one and a missing one from an empty one, which header()
// cannot.
int ReceivedRequest::header_count(const QByteArray& name) const
{
    int count = 0;
    for (const auto& header : headers)
        count += header.first.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}

LocalHttpServer::LocalHttpServer()
{
    // Without set_response() the answer is 200 with an empty body.
    handler_ = [](const ReceivedRequest&) { return CannedResponse{}; };
    // Port 0 lets the system choose a free port, which url() and port() read back.
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { on_connection(); });
}

LocalHttpServer::~LocalHttpServer()
{
    server_.close();
    // Sockets would otherwise report their disconnection into members already destroyed.
    for (QTcpSocket* socket : buffers_.keys()) {
        socket->disconnect();
        // Deleted here because the QObject base would delete its children only after buffers_ is
        // gone.
        delete socket;
    }
}

QString LocalHttpServer::url(const QString& path) const
{
    // The path is inserted last, so a percent sign in it is not taken for a placeholder.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
}

quint16 LocalHttpServer::port() const
{
    return server_.serverPort();
}

void LocalHttpServer::set_response(CannedResponse response)
{
    handler_ = [response](const ReceivedRequest&) { return response; };
}

void LocalHttpServer::set_handler(std::function<CannedResponse(const ReceivedRequest&)> handler)
{
    handler_ = std::move(handler);
}

void LocalHttpServer::on_connection()
{
    // One signal may stand for several waiting connections.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        buffers_.insert(socket, {});
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { on_data(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            // Deleted later because this runs inside the socket's own signal.
            socket->deleteLater();
        });
    }
}

void LocalHttpServer::on_data(QTcpSocket* socket)
{
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    ReceivedRequest request;
    bool malformed = false;
    // False means either incomplete or malformed; the flag tells which.
    if (!parse(buffer, request, malformed)) {
        if (malformed)
            answer(socket, CannedResponse{400, "malformed request", {}, false});
        return;
    }
    // Recorded before the handler runs, so silent requests are listed too.
    requests_.push_back(request);
    const CannedResponse response = handler_(requests_.back());
    if (!response.silent)
        answer(socket, response);
}

bool LocalHttpServer::parse(QByteArray& buffer, ReceivedRequest& out, bool& malformed)
{
    const qsizetype head_end = buffer.indexOf("\r\n\r\n");
    if (head_end < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(head_end).split('\n');
    const QList<QByteArray> request_line = lines.first().trimmed().split(' ');
    if (request_line.size() != 3) {
        malformed = true;
        return false;
    }
    ReceivedRequest request;
    request.method = request_line[0];
    request.target = request_line[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        // Covers a missing colon (-1) and an empty name (0).
        if (colon <= 0) {
            malformed = true;
            return false;
        }
        request.headers.emplace_back(line.left(colon), line.mid(colon + 1).trimmed());
    }
    // Works on a copy, so an incomplete body leaves buffer whole for the next call.
    QByteArray rest = buffer.mid(head_end + 4);
    if (request.header("Transfer-Encoding").compare("chunked", Qt::CaseInsensitive) == 0) {
        if (!take_chunked(rest, request.body))
            return false;
    } else {
        // A missing header converts to 0, so a request without a body is complete at the blank
        // line.
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (rest.size() < length)
            return false;
        request.body = rest.left(length);
        rest.remove(0, length);
    }
    buffer = rest;
    out = std::move(request);
    return true;
}

void LocalHttpServer::answer(QTcpSocket* socket, const CannedResponse& response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reason_phrase(response.status) + "\r\nConnection: close\r\n";
    // A declared length takes precedence over send_length.
    if (response.declared_length >= 0)
        head += "Content-Length: " + QByteArray::number(response.declared_length) + "\r\n";
    else if (response.send_length)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    if (response.drip_ms > 0) {
        socket->write(head);
        drip(socket, response.body, response.drip_ms);
        return;
    }
    socket->write(head + response.body);
    // Pending bytes are still written before the socket closes. After a declared length it stays
    // open, so the client keeps waiting.
    if (response.declared_length < 0)
        socket->disconnectFromHost();
}

void LocalHttpServer::drip(QTcpSocket* socket, QByteArray rest, int interval_ms)
{
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(1));
    // Becomes null if the socket is deleted between two bytes. With "abc" at 50 ms, the bytes go
    // out at 0, 50 and 100 ms and the connection closes at 150 ms.
    QPointer<QTcpSocket> alive(socket);
    QTimer::singleShot(interval_ms, this, [this, alive, rest = rest.mid(1), interval_ms] {
        if (alive && alive->state() == QAbstractSocket::ConnectedState)
            drip(alive, rest, interval_ms);
    });
}

}  // namespace PeloraTest
