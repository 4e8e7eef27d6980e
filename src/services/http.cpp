#include "services/http.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

#include "model/app.h"
#include "services/request_checks.h"

namespace Pelora {
namespace {

constexpr int default_timeout_ms = 30000;

QByteArray bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// "30 s" for whole seconds, "300 ms" otherwise.
std::string duration_text(int ms)
{
    if (ms % 1000 == 0)
        return std::to_string(ms / 1000) + " s";
    return std::to_string(ms) + " ms";
}

// "64 MB" for whole megabytes, else bytes.
std::string size_text(std::size_t size)
{
    if (size % (1u << 20) == 0)
        return std::to_string(size >> 20) + " MB";
    return std::to_string(size) + " bytes";
}

// Only web addresses are fetched: Qt would also answer file:, data: and qrc: addresses from
// local files and resources. Empty when the address may be sent.
std::string url_fault(const QUrl& url)
{
    if (!url.isValid())
        return "invalid URL";
    const QString scheme = url.scheme();
    if (scheme.isEmpty())
        return "URL has no scheme; only http and https are fetched";
    if (scheme != u"http" && scheme != u"https")
        return "unsupported URL scheme \"" + scheme.toStdString() + "\"; only http and https are fetched";
    if (url.host().isEmpty())
        return "URL has no host";
    return {};
}

QNetworkReply* send(QNetworkAccessManager& manager, const QUrl& url, const HttpRequest& request)
{
    QNetworkRequest qrequest(url);
    // The whole exchange has one deadline of our own (below); Qt's time-out restarts with
    // every byte, so a server dripping bytes would never be cut off by it.
    qrequest.setTransferTimeout(0);
    if (!request.content_type.empty())
        qrequest.setHeader(QNetworkRequest::ContentTypeHeader, bytes(request.content_type));
    for (const auto& [name, value] : request.headers)
        qrequest.setRawHeader(bytes(name), bytes(value));

    const std::string& method = request.method;
    if (method.empty() || method == "GET")
        return manager.get(qrequest);
    // Qt's own POST invents a Content-Type (with a warning) when the caller gave none; the same
    // verb sent as a custom one goes out with exactly the caller's headers.
    if (method == "POST" && !request.content_type.empty())
        return manager.post(qrequest, bytes(request.body));
    if (method == "DELETE")
        return manager.deleteResource(qrequest);
    return manager.sendCustomRequest(qrequest, bytes(method), bytes(request.body));
}

// One request in flight: the body read so far and why it was cut short, if it was.
struct Transfer {
    QNetworkReply* reply = nullptr;
    QByteArray body;
    std::size_t limit = 0;
    std::string failure;  // set when we abort the reply ourselves

    void abort_with(std::string why)
    {
        if (!failure.empty())
            return;
        failure = std::move(why);
        reply->abort();
    }

    void check_declared_length()
    {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toULongLong() > limit)
            abort_with(too_large());
    }

    void read_available()
    {
        if (!failure.empty())
            return;
        const qint64 available = reply->bytesAvailable();
        if (available <= 0)
            return;
        if (static_cast<std::size_t>(body.size()) + static_cast<std::size_t>(available) > limit) {
            abort_with(too_large());
            return;
        }
        body += reply->readAll();
    }

    std::string too_large() const { return "response body is larger than " + size_text(limit); }

    HttpResponse response()
    {
        HttpResponse response;
        if (!failure.empty()) {
            response.error = failure;
            return response;
        }
        read_available();
        if (!failure.empty()) {
            response.error = failure;
            return response;
        }
        response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.body = body.toStdString();
        if (reply->error() != QNetworkReply::NoError && response.status == 0)
            response.error = reply->errorString().toStdString();
        return response;
    }
};

}  // namespace

void install_qt_http(PApp& app)
{
    install_qt_http(app, default_timeout_ms);
}

void install_qt_http(PApp& app, int timeout_ms, std::size_t body_limit)
{
    // Owned by the application object, so it outlives every reply it creates.
    auto* manager = new QNetworkAccessManager(QCoreApplication::instance());
    app.set_http_hook([&app, manager, timeout_ms, body_limit](const HttpRequest& request,
                                                              PApp::HttpCompletion done) {
        const auto complete = [&app, done = std::move(done)](const HttpResponse& response) {
            if (done)
                done(response);
            if (app.render_hook)
                app.render_hook();
        };
        const QUrl url(QString::fromStdString(request.url), QUrl::TolerantMode);
        std::string fault = request_fault(request.method, request.headers, request.content_type);
        if (fault.empty())
            fault = url_fault(url);
        if (!fault.empty()) {
            // Refused like a failed connection, and just as asynchronously.
            QTimer::singleShot(0, manager, [complete, fault = std::move(fault)] {
                complete({0, {}, fault});
            });
            return;
        }
        auto transfer = std::make_shared<Transfer>();
        transfer->reply = send(*manager, url, request);
        transfer->limit = request.max_body_bytes ? std::min(request.max_body_bytes, body_limit) : body_limit;
        QNetworkReply* reply = transfer->reply;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                         [transfer] { transfer->check_declared_length(); });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [transfer] { transfer->read_available(); });
        if (timeout_ms > 0) {
            auto* deadline = new QTimer(reply);
            deadline->setSingleShot(true);
            QObject::connect(deadline, &QTimer::timeout, reply, [transfer, timeout_ms] {
                transfer->abort_with("timed out after " + duration_text(timeout_ms));
            });
            deadline->start(timeout_ms);
        }
        QObject::connect(reply, &QNetworkReply::finished, reply, [transfer, complete] {
            const HttpResponse response = transfer->response();
            transfer->reply->deleteLater();
            complete(response);
        });
    });
}

void install_qt_http(PApp& app, int timeout_ms)
{
    install_qt_http(app, timeout_ms, default_body_limit);
}

}  // namespace Pelora
